// The fleet's own live data fields (GPS state, clocks, the selected mobile, the simulation against the own
// mobile, the alarm list) and the hand-over of every other field to the current mobile with the alarm check.
// The pages ask on the UI thread.
#include <cstdio>

#include "base/program_language.h"
#include "base/time_values.h"
#include "gps/live/alarm_list.h"
#include "gps/live/fleet.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/protocol_list.h"
#include "model/elements/field_alarms.h"
#include "model/fields/field_values.h"

namespace {

constexpr const char* kSinHora = "--:--:--";
constexpr const char* kSinHoraCorta = "--:--";
constexpr const char* kSinHoraFecha = "--:-- ---- -- --";
constexpr const char* kSinFecha = "---- -- --";
// The device clock counts as unset before this year.
constexpr int kAnyoMinimo = 2009;
// The text of an empty alarm list.
constexpr const char* kSeccionVacia = "Balizas";
constexpr int kTextoVacia = 12;

void Numero(TValCampo& v, int n) {
    v.valor = n;
    // The stream operator appends, so the old text has to be emptied first.
    v.texto = "";
    v.texto << n;
}

// The fleet's own list goes before the shared one, the same choice as in Alarmas(), and the result
// may be null.
TListaAlarmas* AlarmasMotor(TListaAlarmas* propia) {
    if (propia != nullptr) return propia;
    return AlarmasFlota();
}

} // namespace

// Fields of the fleet are answered inside the switch. A case that breaks instead of returning
// falls to the end, where the current mobile is asked and the alarm is checked; fields answered in
// the switch skip that check.
bool TControlFlota::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& v, const TParamsRetValCampo& params) {
    const int c = int(campo);
    TTempsLocal ahora;
    switch (c) {
    case CAMPO_FRASES_SATELITES: {
        // Both texts come from this one copy, so they belong to the same state of the GPS data.
        const TDatosGPSActual d = DatosGPS();
        v.texto = d.frasesSatelites;
        v.texto << d.frasesGSA.c_str();
        return true;
    }
    case CAMPO_SATELITES_MOVIL: {
        const TDatosGPSActual d = DatosGPS();
        // Without data on the link the count shown is 0, not the last number received.
        Numero(v, d.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos ? 0 : d.satelites);
        return true;
    }
    case CAMPO_ESTADO_GPS:
        Numero(v, EstadoGPS());
        return true;
    case CAMPO_ESTADO_AMIGOS:
        Numero(v, EstadoEnvioPosiciones(nullptr));
        return true;
    case CAMPO_MENU_346:
        // The stopwatch counts milliseconds and the field seconds: 90500 becomes 90.5.
        v.valor = CronometroGrabacion() / 1000.0;
        TDifTemps(v.valor).A_str_Hora(v.texto, true, true, true, false);
        return true;
    case CAMPO_TIEMPO_SIN_PAQUETES: {
        // Before the first reception there is no time to subtract from, so only the placeholder
        // text is set and valor keeps its former content.
        if (!ultima_recepcion_.Es_Valido()) {
            v.texto = kSinHora;
            return true;
        }
        TTempsUTC t;
        t.Set_Ahora();
        v.valor = (t - ultima_recepcion_).Segundos();
        TDifTemps(v.valor).A_str_Hora(v.texto, true, true, true, false);
        return true;
    }
    case CAMPO_HORA_PC:
    case CAMPO_HORA_NMEA:
    case CAMPO_HORA_PC_SEGUNDOS:
    case CAMPO_FECHA_PC:
        // Only this field reads the reference clock; the other three use the device's.
        if (c == CAMPO_HORA_NMEA)
            ahora.Set_Ahora_Referencia();
        else
            ahora.Set_Ahora();
        if (ahora.anyo < kAnyoMinimo) {
            v.texto = c == CAMPO_HORA_PC ? kSinHoraCorta : c == CAMPO_FECHA_PC ? kSinFecha : kSinHoraFecha;
            return true;
        }
        v.valor = ahora.Segs1970();
        if (c == CAMPO_FECHA_PC)
            ahora.A_str_aaaa_mm_dd(v.texto);
        else
            ahora.A_str_Hora(v.texto, true, true, c == CAMPO_HORA_PC_SEGUNDOS, false);
        return true;
    case CAMPO_MENSAJES_NO_TRATADOS:
    case CAMPO_MENSAJES_ULTIMOS: {
        // The last unrecognised and the last received text of the first device's protocol; the reader
        // thread writes them, the accessors copy them under the protocol's lock.
        const TProtocolo* p = ProtocoloConfiguradoPrincipal(ListaProtocolos());
        v.texto = "";
        if (p != nullptr) v.texto = c == CAMPO_MENSAJES_ULTIMOS ? p->UltimaLinea() : p->LineaDesconocida();
        return true;
    }
    case CAMPO_MOVIL_ELEGIDO: {
        TDatosMovilMovingMap* m = Movil(indice_actual_);
        if (m != nullptr) v.texto = m->identificador;
        return true;
    }
    case CAMPO_DISTANCIA_SIMULACION:
    case CAMPO_DIFERENCIA_SIMULACION: {
        TDatosMovilMovingMap* propio = MovilPropio();
        TDatosMovilMovingMap* sim = MovilSimulacion();
        // Without both mobiles the question goes on to the current mobile instead of failing here.
        if (propio == nullptr || sim == nullptr) break;
        if (c == CAMPO_DISTANCIA_SIMULACION) {
            // Positive when the simulation is ahead: 1500 m against the own mobile's 1200 m gives
            // 300.
            v.valor = double(sim->distancia_recorrida) - double(propio->distancia_recorrida);
            Prepara_String_Campo(campo, v, params);
            return true;
        }
        auto* track = dynamic_cast<TTrack*>(propio->objetivo);
        // The time difference is read from the followed track between the two distances, so a
        // target that is no track, or has proyeccion_stock at 0, gives no value.
        if (track == nullptr || track->proyeccion_stock == 0) return false;
        v.valor = track->Tiempo_Entre_Distancias(propio->distancia_recorrida, sim->distancia_recorrida);
        Prepara_String_Campo(campo, v, params);
        return true;
    }
    case CAMPO_DISTANCIA_HECHA_SIMULACION: {
        TDatosMovilMovingMap* sim = MovilSimulacion();
        if (sim == nullptr) return false;
        // The simulation answers with its own distance covered, and valido repeats whether it
        // could.
        const bool r = sim->Retorna_Val_Campo_Global2(TEnumCampo(CAMPO_DISTANCIA_HECHA), v, params);
        v.valido = r ? 1 : 0;
        return r;
    }
    case CAMPO_PREVIEW_ULTIMO: {
        v.texto = "";
        TDatosMovilMovingMap* propio = MovilPropio();
        // True when the own mobile follows no line or has finished it; the off-line distance alarm
        // is then left out of the list.
        const bool sin_linea = propio == nullptr || propio->objetivo == nullptr || propio->objetivo_terminado;
        if (TListaAlarmas* lista = AlarmasMotor(alarmas)) {
            for (int i = 0; i < lista->Count(); ++i) {
                TAlarmaCampo* a = (*lista)[i];
                // Listed are the visible alarms with at least one of their two limits switched on,
                // one name to a line.
                if (a == nullptr || !a->IsVisible() || !(a->superior_on || a->inferior_on)) continue;
                if (int(a->campo) == CAMPO_DISTANCIA_FUERA_LINEA && sin_linea) continue;
                DString nombre;
                Nombre_Campo(a->campo, nombre, 0);
                v.texto << nombre.c_str() << "\r\n";
            }
        }
        // An empty text also covers the case of no alarm list at all.
        if (v.texto.IsEmpty()) {
            if (const char* t = Texto_Idioma_Seccion(kSeccionVacia, kTextoVacia)) v.texto = t;
        }
        return true;
    }
    default:
        break;
    }
    TDatosMovilMovingMap* m = MovilActual(false);
    if (m == nullptr) return false;
    if (!m->Retorna_Val_Campo_Global2(campo, v, params)) return false;
    // The check comes after the value was obtained, so a field without a value raises nothing. It
    // passes dispara as false, while ComprobarAlarmas passes true.
    if (TListaAlarmas* lista = AlarmasMotor(alarmas)) lista->Comprueba_Alarma(campo, v, params.SI(), false);
    return true;
}

void TControlFlota::Elemento_Destruido(const TElementoGPS* elemento) {
    // The mobile that is itself being destroyed is skipped, so it gets no call while it goes away.
    for (const auto& m : moviles_)
        if (m && m.get() != elemento) m->Elemento_Destruido(elemento);
}
