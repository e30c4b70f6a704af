// A mobile's speed alert and the training alarms it sets up in the field-alarm list: goals of distance,
// time and pace, arrival, and the track-leg alarms. The speed alert runs inside the fix intake (reader or
// user-interface thread) and only queues a sound; the alarms are set up on the user-interface thread.
#include <string>

#include "base/known_folders.h"
#include "base/time_values.h"
#include "gps/live/alarm_list.h"
#include "gps/live/mobile.h"
#include "model/elements/field_alarms.h"
#include "model/fields/sound_queue.h"
#include "base/file_utils.h"
#include "routing/guidance/spoken_instructions.h"
#include "settings/config.h"

namespace {

// Speed alert types that switch the alert on.
constexpr int kAvisoVelocidad3 = 3, kAvisoVelocidad4 = 4;
// The speed alert's sound: "splimit." and "wav" in the program's symbols/sounds/current.
constexpr const char* kSonidoLimite = "splimit.";
constexpr const char* kExtensionLimite = "wav";
constexpr const char* kCarpetaSonidos = "symbols/sounds";
// Fields of the training and lap alarms.
constexpr int kCampoNeutro = -1;
// Reinicia_Alarmas_Entrenamiento blanks the alarms of these fields. CAMPO_VUELTA is among them
// although it is always wanted, because that method sets it up again right after the loop.
constexpr int kCamposReinicio[] = {
    CAMPO_DISTANCIA_FINAL,    CAMPO_DISTANCIA_DESTINO,       CAMPO_CONTADOR,        CAMPO_ODOMETRO_PARCIAL,
    CAMPO_TIEMPO_CONTADOR,    CAMPO_TIEMPO_ODOMETRO_PARCIAL, CAMPO_NOMBRE_SEGMENTO, CAMPO_VUELTA,
    CAMPO_DISTANCIA_SEGMENTO, CAMPO_VUELTA_DISTANCIA,        CAMPO_TIEMPO_SEGMENTO, CAMPO_VUELTA_TIEMPO};
// The manoeuvre code whose voice word says "arrived".
constexpr int kCodigoLlegadaMobileSounds = 402;
// Track-leg modes: legs by distance, legs by time.
constexpr int kTramosDistancia = 2, kTramosTiempo = 3;
// A bound that is off.
constexpr float kSinLimite = -1.0f;

// The mobile's own list takes precedence over the fleet's. The result can still be null, so
// callers test it before use.
TListaAlarmas* ListaAlarmas(TListaAlarmas* propia) {
    if (propia != nullptr) return propia;
    return AlarmasFlota();
}

} // namespace

void TDatosMovilMovingMap::Aviso_Velocidad() {
    Aviso_Velocidad(GetTickCountAdv());
}

// A configured maximum above zero wins and is converted with kKmhAMs. Otherwise the street's limit
// is used as stored, and without a known street limit there is no alert.
void TDatosMovilMovingMap::Aviso_Velocidad(uint32_t ahora) {
    TConfig& c = Config();
    const int modo = int(c.SpeedAlertType);
    if (modo != kAvisoVelocidad3 && modo != kAvisoVelocidad4) return;
    const float usuario = float(c.UserMaxSpeed);
    float limite;
    if (usuario <= 0.0f) {
        if (!calle_encontrada || limite_velocidad_calle <= 0.0f) return;
        limite = limite_velocidad_calle;
    } else {
        limite = usuario * kKmhAMs;
    }
    // Only a speed strictly above the limit counts; driving exactly at it stays silent.
    if (!(limite < velocidad)) return;
    // hay_aviso_velocidad lets the first alert through whatever the tick counter holds. After
    // that, an alert needs more than kMsEntreAvisosVelocidad since the last one.
    if (hay_aviso_velocidad && ahora - tick_aviso_velocidad <= kMsEntreAvisosVelocidad) return;
    std::string nombre = kSonidoLimite;
    nombre += kExtensionLimite;
    TStringNomFitx fichero(nombre.c_str());
    TCarpetasConocidas::Set_Path_ExeD(fichero, kCarpetaVozActual);
    TThreadPitidos& cola = pitidos != nullptr ? *pitidos : Pitidos();
    cola.Ejecuta_WAV(fichero, false, kWavAlarma, 0);
    // The tick is stored only when a sound was queued. Suppressed calls therefore do not lengthen
    // the wait, and a mobile that stays too fast is warned again after each interval.
    tick_aviso_velocidad = ahora;
    hay_aviso_velocidad = true;
}

// Mind the parameter order: the "segundo" pair comes first and is the lower bound, the "primero"
// pair is the upper one. Returns null when there is no list or the list gives no alarm for the
// field.
TAlarmaCampo* TDatosMovilMovingMap::Prepara_Alarma(int campo, int comanda, bool segundo_on, float segundo,
                                                   bool primero_on, float primero, int repeticion) {
    TListaAlarmas* lista = ListaAlarmas(alarmas);
    if (lista == nullptr) return nullptr;
    TAlarmaCampo* a = lista->Alarma(TEnumCampo(campo));
    if (a == nullptr) return nullptr;
    // The alarm is cleared first because the branches below set only some of its members; the rest
    // must not carry over from an earlier use of the same field.
    a->Inicializa();
    a->superior_on = primero_on;
    a->limite_superior = double(primero);
    a->inferior_on = segundo_on;
    a->limite_inferior = double(segundo);
    a->repeticion = repeticion;
    a->comanda = comanda;
    if (comanda == COMANDA_OBJETIVO_ALCANZADO) {
        TStringNomFitx voz;
        SonidoManiobra(kCodigoLlegadaMobileSounds, voz);
        a->fichero_sonido = voz;
        a->sonido_on = true;
        a->mensaje_on = true;
        // A goal overrides the caller's repeticion with 0.
        a->repeticion = 0;
        a->aviso_extra = false;
    } else if (comanda == COMANDA_LLEGADA_SIMULACION) {
        a->sonido_on = false;
        a->mensaje_on = true;
        a->repeticion = 0;
        a->aviso_extra = false;
    } else if (comanda == COMANDA_FIN_VUELTA) {
        // The lap alarm itself brings the sound and the message. The alarms on lap distance and
        // lap time only get a repetition of 1, and their sound and message stay as Inicializa left
        // them.
        if (campo == CAMPO_VUELTA) {
            TStringNomFitx fichero(DString(Config().TrackLegChangeAlarmFitx).c_str());
            // The configured path is tried as it stands. If no file is there, only its name and
            // extension are kept and looked for in symbols/sounds, so a path such as
            // other/bell.wav becomes bell.wav in that folder.
            if (!TFitxUtils::Verifica_Existencia_Archivo(fichero)) {
                TStringNomFitx enSimbolos(fichero.nom_fitx_ext());
                TCarpetasConocidas::Set_Path_ExeD(enSimbolos, kCarpetaSonidos);
                fichero = enSimbolos;
            }
            a->fichero_sonido = fichero;
            a->sonido_on = true;
            a->mensaje_on = true;
            a->repeticion = 0;
        } else {
            a->repeticion = 1;
        }
        a->aviso_extra = false;
    }
    return a;
}

TAlarmaCampo* TDatosMovilMovingMap::Nueva_Alarma(int campo, int comanda, bool segundo_on, float segundo,
                                                 bool primero_on, float primero, int repeticion) {
    // The previous goal is cleared before the pointer moves on, otherwise it would stay armed in
    // the list with nothing here pointing to it. If the new alarm cannot be had, the pointer ends
    // up null and ModoEntrenamiento gives 0.
    if (alarma_entrenamiento != nullptr) alarma_entrenamiento->Inicializa();
    alarma_entrenamiento = Prepara_Alarma(campo, comanda, segundo_on, segundo, primero_on, primero, repeticion);
    return alarma_entrenamiento;
}

// The three goals use only the upper bound. For 5000 metres, limite_superior is 5000 with
// superior_on set, while the lower bound holds -1 and is off.
void TDatosMovilMovingMap::Alarma_Distancia(float metros) {
    Nueva_Alarma(CAMPO_ODOMETRO_PARCIAL, COMANDA_OBJETIVO_ALCANZADO, false, kSinLimite, true, metros, 0);
}

void TDatosMovilMovingMap::Alarma_Tiempo(float segundos) {
    Nueva_Alarma(CAMPO_TIEMPO_ODOMETRO_PARCIAL, COMANDA_OBJETIVO_ALCANZADO, false, kSinLimite, true, segundos, 0);
}

// The goal is set on CAMPO_ENERGIA_ODOMETRO_PARCIAL, so valor must be in that field's unit.
void TDatosMovilMovingMap::Alarma_Ritmo(float valor) {
    Nueva_Alarma(CAMPO_ENERGIA_ODOMETRO_PARCIAL, COMANDA_OBJETIVO_ALCANZADO, false, kSinLimite, true, valor, 0);
}

// Selects training without a goal: it points at the alarm of field -1 and sets no bounds. An
// earlier goal is not cleared here.
void TDatosMovilMovingMap::Selecciona_Entrenamiento() {
    TListaAlarmas* lista = ListaAlarmas(alarmas);
    alarma_entrenamiento = lista != nullptr ? lista->Alarma(TEnumCampo(kCampoNeutro)) : nullptr;
}

// The field number serves as the mode: -1 is training without a goal, 0 means no training alarm is
// selected, and other values are the goal's field.
int TDatosMovilMovingMap::ModoEntrenamiento() const {
    return alarma_entrenamiento != nullptr ? int(alarma_entrenamiento->campo) : 0;
}

void TDatosMovilMovingMap::Reinicia_Alarmas_Entrenamiento() {
    if (alarma_entrenamiento != nullptr) {
        alarma_entrenamiento->Inicializa();
        // Training without a goal survives the reset, while a goal is dropped. campo is read after
        // Inicializa, so this relies on Inicializa leaving it as it was.
        if (int(alarma_entrenamiento->campo) != kCampoNeutro) alarma_entrenamiento = nullptr;
    }
    TListaAlarmas* lista = ListaAlarmas(alarmas);
    if (lista == nullptr) return;
    // Busca may find no alarm for a field; such fields are skipped.
    for (int campo : kCamposReinicio)
        if (TAlarmaCampo* a = lista->Busca(TEnumCampo(campo))) a->Inicializa();
    // Set up before TrackLegChangeAlarm is tested, so the lap alarm exists even when the leg
    // alarms are switched off.
    Prepara_Alarma(CAMPO_VUELTA, COMANDA_FIN_VUELTA, false, kSinLimite, false, kSinLimite, 1);
    TConfig& c = Config();
    if (!bool(c.TrackLegChangeAlarm)) return;
    const int modo = int(c.TrackLegMode2);
    // At most one of the two leg alarms is left set, by distance or by time. A mode other than 2
    // or 3 leaves both cleared.
    if (modo == kTramosDistancia) {
        Prepara_Alarma(CAMPO_VUELTA_DISTANCIA, COMANDA_FIN_VUELTA, false, kSinLimite, true,
                       float(c.TrackLegDistanceInterval), 1);
        if (TAlarmaCampo* a = lista->Busca(TEnumCampo(CAMPO_VUELTA_TIEMPO))) a->Inicializa();
    } else if (modo == kTramosTiempo) {
        Prepara_Alarma(CAMPO_VUELTA_TIEMPO, COMANDA_FIN_VUELTA, false, kSinLimite, true,
                       float(int(c.TrackLegTimeInterval)), 1);
        if (TAlarmaCampo* a = lista->Busca(TEnumCampo(CAMPO_VUELTA_DISTANCIA))) a->Inicializa();
    }
}
