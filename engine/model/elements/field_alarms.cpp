// Field alarms, their list and the sound queue (field_alarms.h).
//
// Settings text of an alarm (section: the alarm's, key: the watched field in decimal, per profile):
//   item 1  "1", a format version, not read
//   item 2  upper limit on, "0" or "1"       item 3  upper limit, 8 decimals, metric base unit
//   item 4  lower limit on                   item 5  lower limit
//   item 6  sound on                         item 7  sound file name
//   item 8  repeat seconds                   item 9  further notification flag
// Older texts stop after item 5 (no sound) or item 7 (repeat 60); items past the ninth are not read.

#include "model/elements/field_alarms.h"

#include "base/quoted_fields.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/file_utils.h"
#include "base/time_values.h"
#include "geodesy/units.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/elements/field_painting.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// The lap alarm's field, whose sound is of its own kind, and the field read from the second source.
// The repeat that a seven-item text implies.
constexpr int kRepeticionAntigua = 60;
constexpr int kIconoAlarma = 22;
// Fields of sensors that only count with ANT+ on.
constexpr TEnumCampo kCamposSensor[] = {
    CAMPO_PULSO,          CAMPO_CADENCIA,     CAMPO_VELOCIDAD_SENSOR, CAMPO_SENSOR_PORCENTAJE, CAMPO_SENSOR_PORCENTAJE2,
    CAMPO_SENSOR_CUENTA2, CAMPO_SENSOR_CUENTA};

// Alarms on these fields are kept out of view by IsVisible. The last test covers a run of ids,
// both ends included, so a field numbered between them becomes private too.
bool EsCampoPrivado(TEnumCampo c) {
    return c == CAMPO_NINGUNO || c == CAMPO_VUELTA || c == CAMPO_VUELTA_DISTANCIA || c == CAMPO_VUELTA_TIEMPO ||
           (c >= CAMPO_DISTANCIA_DESTINO && c <= CAMPO_SEGUNDA_FUENTE);
}

// The item i (from 0) of a split text.
const DString& Item(const VectorS<DString>& items, int i) {
    return *items[i + items.Base()];
}

void PonBooleano(TValCampo& valor, bool b) {
    valor.SetInteger(b ? 1 : 0);
}

} // namespace

// ---- TAlarmaCampo ----

bool TAlarmaCampo::Es_Campo_Profundidad(TEnumCampo c) {
    return c == CAMPO_PROFUNDIDAD || c == CAMPO_PROFUNDIDAD_SIGUIENTE || c == CAMPO_PROFUNDIDAD_PROA;
}

TAlarmaCampo::TAlarmaCampo(const char* nombre_seccion, TElementoGPS* padre)
    : TElementoGPS(kTipo, padre), seccion(nombre_seccion ? nombre_seccion : "") {}

void TAlarmaCampo::Inicializa() {
    superior_on = false;
    inferior_on = false;
    vigila_texto = 0;
    // This marks that no text has been seen yet, so Evalua takes the next non-empty one as its
    // baseline. The limit values, sound and repetition survive this reset.
    ultimo_texto = kTextoVacio;
    armada = true;
    // Zero means no signal yet, which lets a repeating alarm fire at once.
    ultima_senyal = 0;
}

bool TAlarmaCampo::Lee_Texto_Config(const DString& texto) {
    if (texto.IsEmpty()) return false;
    VectorS<DString> items;
    texto.Separa_En_Palabras(",", items, -1, true);
    const int n = items.Count();
    // Too short a text is refused before any field changes, so the alarm keeps its current
    // settings. Indices below count from 0: Item(items, 1) is item 2 of the format.
    if (n < 5) return false;
    superior_on = Item(items, 1).atoi() != 0;
    limite_superior = Item(items, 2).atof();
    inferior_on = Item(items, 3).atoi() != 0;
    limite_inferior = Item(items, 4).atof();
    if (n < 7) {
        sonido_on = false;
    } else {
        sonido_on = Item(items, 5).atoi() != 0;
        fichero_sonido = CampoSinComillas(Item(items, 6).c_str()).c_str();
        // The old repetition is put in first and replaced only when an eighth item follows. A text
        // of five or six items leaves the repetition and the sound name untouched.
        repeticion = kRepeticionAntigua;
    }
    if (n > 7) repeticion = Item(items, 7).atoi();
    if (n > 8) aviso_extra = Item(items, 8).atoi() != 0;
    return true;
}

namespace {

// A limit with 8 decimals, however large.
std::string OchoDecimales(double x) {
    // The first call only measures and the second writes, so the length has no fixed bound: 12.5
    // gives "12.50000000", 11 characters. The extra byte in the second size is the string's own
    // terminator, and a failed measurement gives an empty text.
    const int n = std::snprintf(nullptr, 0, "%.8f", x);
    std::string t(size_t(n > 0 ? n : 0), '\0');
    std::snprintf(t.data(), t.size() + 1, "%.8f", x);
    return t;
}

} // namespace

DString TAlarmaCampo::Texto_Config() const {
    DString t;
    // The order must match the indices in Lee_Texto_Config. The sound name goes through
    // CampoEntrecomillado here and back through CampoSinComillas there.
    t << "1," << (superior_on ? 1 : 0) << "," << OchoDecimales(limite_superior).c_str() << "," << (inferior_on ? 1 : 0)
      << "," << OchoDecimales(limite_inferior).c_str() << "," << (sonido_on ? 1 : 0) << ","
      << CampoEntrecomillado(fichero_sonido.c_str()).c_str() << "," << repeticion << "," << (aviso_extra ? 1 : 0);
    return t;
}

void TAlarmaCampo::Lee_Config(TEnumCampo c) {
    campo = c;
    const std::string clave = std::to_string(int(c));
    TstringConfig ajuste(true, seccion.c_str(), clave.c_str(), &Config(), "", true);
    Lee_Texto_Config(ajuste.d_str());
}

void TAlarmaCampo::Guarda_Config() {
    const std::string clave = std::to_string(int(campo));
    TstringConfig ajuste(true, seccion.c_str(), clave.c_str(), &Config(), "", true);
    ajuste = Texto_Config();
}

double TAlarmaCampo::LimiteInferior() const {
    // Depth fields are measured against the boat's draught, read from the configuration at each
    // call, so a change there takes effect without touching the alarm.
    return Es_Campo_Profundidad(campo) ? double(float(Config().CaladoBarco)) : limite_inferior;
}

bool TAlarmaCampo::LimiteInferiorOn() const {
    return inferior_on;
}

// Answers 1 for a value above the upper limit or a changed text, -1 for a value too low, and 0
// otherwise. Only the 0 path arms the alarm again. Comparisons are strict: with an upper limit of
// 10, a value of 10 passes and 10.1 answers 1.
int TAlarmaCampo::Evalua(double valor, const char* texto, bool recuerda) {
    if (Es_Campo_Profundidad(campo) && valor < LimiteInferior()) return -1;
    if (superior_on && valor > limite_superior) return 1;
    if (inferior_on && valor < limite_inferior) return -1;
    if (texto) {
        const bool vacio = ultimo_texto.Strcmp(kTextoVacio) == 0;
        // Only a text that differs from a remembered one counts as a change. With recuerda the new
        // text replaces the old, so one change is reported once; without it, the same change is
        // reported again on the next call.
        if (vigila_texto && !vacio && ultimo_texto.Strcmp(texto) != 0) {
            if (recuerda) ultimo_texto = texto;
            return 1;
        }
        if (vacio && *texto) ultimo_texto = texto;
    }
    armada = true;
    return 0;
}

void TAlarmaCampo::Limita(double& minimo, double& maximo) const {
    if (superior_on && maximo > limite_superior) maximo = limite_superior;
    if (inferior_on && minimo < limite_inferior) minimo = limite_inferior;
}

void TAlarmaCampo::Nom__Elemento(DString& texto) const {
    Nombre_Campo(campo, texto, 0);
}

bool TAlarmaCampo::Retorna_Val_Campo_Global2(TEnumCampo c, TValCampo& valor, const TParamsRetValCampo& params) {
    auto limite = [&](bool on, double x) {
        if (!on) {
            valor.SetString("--");
            return;
        }
        valor.SetDouble(x);
        valor.unidad = UNI_NULA;
        Prepara_String_Campo(c, valor, params);
    };
    switch (int(c)) {
    case CAMPO_ALARMA_VIGILADO:
        Nombre_Campo(campo, valor.texto, 0);
        valor.tipo = TValCampo::kTexto;
        return true;
    case CAMPO_ALARMA_SUPERIOR_ON:
        PonBooleano(valor, superior_on);
        break;
    case CAMPO_ALARMA_SUPERIOR:
        limite(superior_on, limite_superior);
        return true;
    case CAMPO_ALARMA_INFERIOR_ON:
    case CAMPO_ALARMA_CALADO_ON:
        PonBooleano(valor, inferior_on);
        break;
    case CAMPO_ALARMA_INFERIOR:
        if (Es_Campo_Profundidad(campo))
            limite(true, LimiteInferior());
        else
            limite(inferior_on, limite_inferior);
        return true;
    case CAMPO_ALARMA_SONIDO_ON:
        PonBooleano(valor, sonido_on);
        break;
    case CAMPO_ALARMA_SONIDO:
        valor.SetString(fichero_sonido.nom_fitx_ext());
        return true;
    case CAMPO_ALARMA_REPITE_ON:
        PonBooleano(valor, repeticion >= 1);
        break;
    case CAMPO_ALARMA_REPITE:
        valor.SetInteger(repeticion);
        valor.texto.Vacia();
        valor.texto << repeticion;
        return true;
    case CAMPO_ALARMA_AVISO_EXTRA:
        PonBooleano(valor, aviso_extra);
        break;
    default:
        return false;
    }
    // Reached by the on/off cases only; the others have their text already.
    Prepara_String_Campo(c, valor, params);
    return true;
}

bool TAlarmaCampo::Retorna_Descripcion_Listas(DString& texto, bool) {
    for (TEnumCampo c : {CAMPO_ALARMA_SUPERIOR, CAMPO_ALARMA_INFERIOR}) {
        DString abreviacion;
        Abreviacion_Campo(c, abreviacion);
        TValCampo v;
        Retorna_Val_Campo_Global2(c, v, TParamsRetValCampo(false, true, 0, 1, 0));
        texto << abreviacion.c_str() << ": " << v.texto.c_str() << "  ";
    }
    return true;
}

bool TAlarmaCampo::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos.Anyade(CAMPO_ALARMA_SUPERIOR);
    campos.Anyade(CAMPO_ALARMA_INFERIOR);
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

TDibIG* TAlarmaCampo::GetIcon(int& indice, TStringNomFitx&) {
    indice = kIconoAlarma;
    return nullptr;
}

void TAlarmaCampo::Obten_Campos_Props(TCampos& campos) {
    campos.Anyade(CAMPO_ALARMA_VIGILADO);
    campos.Anyade(CAMPO_ALARMA_SUPERIOR_ON);
    if (superior_on) campos.Anyade(CAMPO_ALARMA_SUPERIOR);
    campos.Anyade(Es_Campo_Profundidad(campo) ? CAMPO_ALARMA_CALADO_ON : CAMPO_ALARMA_INFERIOR_ON);
    if (inferior_on) campos.Anyade(CAMPO_ALARMA_INFERIOR);
    // Sound and repetition are offered only once a limit is on, and the repetition only with sound
    // or the further notice.
    if (!superior_on && !inferior_on) return;
    campos.Anyade(CAMPO_ALARMA_SONIDO_ON);
    if (sonido_on) campos.Anyade(CAMPO_ALARMA_SONIDO);
    if (sonido_on || aviso_extra) {
        campos.Anyade(CAMPO_ALARMA_REPITE_ON);
        if (repeticion >= 1) campos.Anyade(CAMPO_ALARMA_REPITE);
    }
}

int TAlarmaCampo::Campo_Global_Editable(TEnumCampo c) const {
    if (c == CAMPO_ALARMA_VIGILADO) return 0;
    // This limit comes from the boat's draught, so it cannot be edited on the alarm.
    if (c == CAMPO_ALARMA_INFERIOR && Es_Campo_Profundidad(campo)) return 0;
    return 1;
}

bool TAlarmaCampo::Campo_Global_Visible(TEnumCampo c) const {
    if (Es_Campo_Profundidad(campo) &&
        (c == CAMPO_ALARMA_SUPERIOR_ON || c == CAMPO_ALARMA_SUPERIOR || c == CAMPO_ALARMA_INFERIOR_ON))
        return false;
    return true;
}

bool TAlarmaCampo::Modifica_Campo_Global2(TEnumCampo c, const TValCampo& valor, DString&) {
    const bool si = valor.AsDouble() != 0.0;
    // Limits are entered in the user's units and stored in metric ones, converted by the magnitude
    // of the watched field. The :: is needed because the member Magnitud_Campo would otherwise
    // hide the free function.
    auto metrico = [&] { return Unidades().Convierte_a_Metrico(valor.AsDouble(), ::Magnitud_Campo(campo), -1); };
    switch (int(c)) {
    case CAMPO_ALARMA_SUPERIOR_ON:
        superior_on = si;
        break;
    case CAMPO_ALARMA_SUPERIOR:
        limite_superior = metrico();
        break;
    case CAMPO_ALARMA_INFERIOR:
        limite_inferior = metrico();
        break;
    case CAMPO_ALARMA_INFERIOR_ON:
    case CAMPO_ALARMA_CALADO_ON:
        inferior_on = si;
        break;
    case CAMPO_ALARMA_SONIDO_ON:
        sonido_on = si;
        break;
    case CAMPO_ALARMA_SONIDO:
        fichero_sonido = valor.texto.c_str();
        break;
    case CAMPO_ALARMA_REPITE_ON:
        // There is no separate flag for repeating: below 1 means off, so switching it on writes 60
        // seconds and discards an earlier period.
        repeticion = si ? kRepeticionAntigua : 0;
        break;
    case CAMPO_ALARMA_REPITE:
        repeticion = int(std::trunc(valor.AsDouble()));
        break;
    case CAMPO_ALARMA_AVISO_EXTRA:
        aviso_extra = si;
        break;
    default:
        break;
    }
    return true;
}

TEnumTipoMagnitudes TAlarmaCampo::Magnitud_Campo(TEnumCampo c) const {
    if (c == CAMPO_ALARMA_SUPERIOR || c == CAMPO_ALARMA_INFERIOR) return ::Magnitud_Campo(campo);
    return ::Magnitud_Campo(c);
}

bool TAlarmaCampo::IsVisible() {
    return !EsCampoPrivado(campo);
}

bool TAlarmaCampo::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int) {
    if ((int(flags) & MENU_SOLO_PROPIEDADES) == 0) return false;
    comandas << COMANDA_PROPIEDADES;
    return true;
}

// ---- TListaAlarmas ----

TListaAlarmas::TListaAlarmas(TElementoGPS* padre) : TElementoGPS(kTipo, padre) {}

TListaAlarmas::~TListaAlarmas() {
    alarmas_.Vacia(true);
}

TAlarmaCampo* TListaAlarmas::Busca(TEnumCampo campo) const {
    for (int i = 0; i < alarmas_.Count(); ++i)
        if (alarmas_[i]->campo == campo) return alarmas_[i];
    return nullptr;
}

TAlarmaCampo* TListaAlarmas::Alarma(TEnumCampo campo) {
    if (TAlarmaCampo* a = Busca(campo)) return a;
    auto* a = new TAlarmaCampo(kSeccionAlarmas, this);
    // Lee_Config sets the field that Busca compares, so it runs before the alarm joins the list.
    // The list owns the result, and Recarga or the destructor ends its life.
    a->Lee_Config(campo);
    alarmas_.Inserta(a);
    return a;
}

void TListaAlarmas::Carga() {
    if (cargada_) return;
    cargada_ = true;
    TConfig& c = Config();
    DString lista = c.Predefined_Alarms.d_str();
    lista << "," << c.Activated_Alarms.d_str().c_str();
    VectorS<DString> items;
    lista.Separa_En_Palabras(",", items, -1, false);
    const bool ant = c.IsANTPlus;
    for (int i = 0; i < items.Count(); ++i) {
        const DString& item = Item(items, i);
        char* fin = nullptr;
        const long n = std::strtol(item.c_str(), &fin, 10);
        // Only whole non-negative numbers name a field; anything else in the list is passed over.
        if (fin == item.c_str() || *fin != '\0' || n < 0 || n > INT32_MAX) continue;
        const TEnumCampo campo = TEnumCampo(n);
        if (!ant) {
            bool sensor = false;
            for (int s : kCamposSensor)
                sensor = sensor || s == campo;
            if (sensor) continue;
        }
        // A field in both lists is loaded once: predefined "5,7" and activated "7,9" give alarms
        // for 5, 7 and 9.
        if (Busca(campo)) continue;
        Alarma(campo);
    }
}

void TListaAlarmas::Recarga() {
    // All alarms are deleted, so pointers from Alarma or Busca become invalid and unsaved changes
    // are lost. The flag below must be cleared or Carga would return at once.
    alarmas_.Vacia(true);
    cargada_ = false;
    Carga();
}

void TListaAlarmas::Guarda() {
    DString activadas;
    for (int i = 0; i < alarmas_.Count(); ++i) {
        // Each alarm stores its own text, then the list of field numbers is written, as in "5,7,",
        // and one flush follows them all. Carga passes over an empty piece after the last comma.
        alarmas_[i]->Guarda_Config();
        activadas << int(alarmas_[i]->campo) << ",";
    }
    Config().Activated_Alarms = activadas;
    Config().Flush();
}

bool TListaAlarmas::BuscaSonido(const TStringNomFitx& fichero, TStringNomFitx& encontrado) {
    if (fichero.strlen() == 0) return false;
    if (TFitxUtils::Verifica_Existencia_Archivo(fichero)) {
        encontrado = fichero;
        return true;
    }
    // Only the file name is kept, so a path from elsewhere is looked up in the configured sound
    // folder first and then under the macro folder. encontrado is written only when a file exists.
    const DString nombre(fichero.nom_fitx_ext());
    DString carpetas[2] = {Config().carpeta_sonidos, Config().MacroFolder(1)};
    if (!carpetas[1].IsEmpty()) carpetas[1] << "/symbols/sounds";
    for (DString& carpeta : carpetas) {
        if (carpeta.IsEmpty()) continue;
        std::string ruta(carpeta.c_str());
        if (ruta.back() != '/' && ruta.back() != '\\') ruta += '/';
        ruta += nombre.c_str();
        const TStringNomFitx candidato(ruta.c_str());
        if (TFitxUtils::Verifica_Existencia_Archivo(candidato)) {
            encontrado = candidato;
            return true;
        }
    }
    return false;
}

void TListaAlarmas::Comprueba_Alarma(TEnumCampo campo, TValCampo& valor, bool metrico, bool notifica) {
    TAlarmaCampo* a = Busca(campo);
    if (!a) return;
    double x = float(valor.valor);
    if (!metrico) x = Unidades().Convierte_a_Metrico(x, ::Magnitud_Campo(campo), -1);
    // "--" stands for no value, so it neither trips the alarm nor arms it again.
    if (valor.texto.Strcmp("--") == 0) return;
    const int r = a->Evalua(x, valor.texto.c_str(), notifica);
    if (r == 0) return;
    // The direction goes back in valor even when notifica is false; such a call ends below without
    // disarming or signalling.
    valor.reservado = r;
    if (!notifica) return;

    // The earlier state is saved before it is cleared, since the one-shot test below needs to know
    // whether this breach is new. It stays cleared until the alarm is armed again.
    const bool estaba_armada = a->armada;
    a->armada = false;
    TStringNomFitx sonido;
    const bool hay_sonido = BuscaSonido(a->fichero_sonido, sonido);

    const uint32_t ahora = GetTickCountAdv();
    const uint32_t edad = ahora - a->ultima_senyal; // modulo 2^32: the tick's wrap-around is harmless
    bool dispara;
    // Without repetition the alarm fires once per breach. With it, the first signal goes out at
    // once and later ones when the period has passed, 60 seconds being 60000 ticks; the 64-bit
    // product keeps long periods from overflowing.
    if (a->repeticion < 1)
        dispara = edad != 0 && estaba_armada;
    else
        dispara = a->ultima_senyal == 0 || uint64_t(edad) >= uint64_t(a->repeticion) * 1000u;
    if (!dispara) return;

    // The signal time is set only by a channel that really runs, so a repeating alarm whose sound
    // is missing or whose notices are inactive tries again at the next check.
    if (a->sonido_on && hay_sonido) {
        a->ultima_senyal = ahora;
        (pitidos ? *pitidos : Pitidos())
            .Ejecuta_WAV(sonido, false,
                         campo == CAMPO_VUELTA ? TThreadPitidos::kTipoAlarmaVuelta : TThreadPitidos::kTipoAlarma, 0);
    }
    if (a->mensaje_on && int(Config().PopupWake_Alert) != 0 && avisos.activo && avisos.activo()) {
        a->ultima_senyal = ahora;
        if (avisos.despierta) avisos.despierta();
        if (avisos.alerta) {
            DString titulo;
            Nombre_Campo(campo, titulo, 1);
            VectorS<DString> palabras;
            // The text is split at spaces into number and unit, as with "12.5 kn"; a missing part
            // is passed as empty text, and the last argument is false only for a value too low.
            valor.texto.Separa_En_Palabras(" ", palabras, -1, false);
            const DString vacio;
            const DString& numero = palabras.Count() > 0 ? Item(palabras, 0) : vacio;
            const DString& unidad = palabras.Count() > 1 ? Item(palabras, 1) : vacio;
            avisos.alerta(titulo.c_str(), numero.c_str(), unidad.c_str(), r > 0);
        }
    }
    if (a->comanda != -1) {
        a->ultima_senyal = ahora;
        if (avisos.despierta) avisos.despierta();
        if (avisos.comanda) avisos.comanda(a->comanda, std::to_string(int(campo)).c_str());
        // Reaching the target switches both limits and the text watch off, while the alarm itself
        // stays in the list.
        if (a->comanda == COMANDA_OBJETIVO_ALCANZADO) a->Inicializa();
    }
}

void TListaAlarmas::Comprueba_Alarmas(TElementoGPS* movil, TElementoGPS* segunda_fuente) {
    if (int(Config().GravarTrack_MovingMap) != 1) return;
    for (int i = 0; i < alarmas_.Count(); ++i) {
        const TEnumCampo campo = alarmas_[i]->campo;
        // One field is read from the second source and the rest from movil; a null source or a
        // refused field just skips that alarm. The false passed for metrico has each value
        // converted before it is compared.
        TElementoGPS* fuente = campo == CAMPO_SEGUNDA_FUENTE ? segunda_fuente : movil;
        if (!fuente) continue;
        TValCampo valor;
        if (fuente->Retorna_Val_Campo_Global2(campo, valor, TParamsRetValCampo(false, true, 0, 1, 0)))
            Comprueba_Alarma(campo, valor, false, true);
    }
}

int TListaAlarmas::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams*) {
    for (int i = 0; i < alarmas_.Count(); ++i)
        hijos.Inserta(alarmas_[i]);
    // This counts what hijos held on entry as well, not only the alarms added.
    return hijos.Count();
}
