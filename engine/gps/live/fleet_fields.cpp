// The fleet's own live data fields (GPS state, clocks, the selected mobile, the simulation against the own
// mobile, the alarm list) and the hand-over of every other field to the current mobile with the alarm check.
// The pages ask on the UI thread.
#include <cstdio>

#include "base/program_language.h"
#include "base/time_values.h"
#include "facade/engine_interface.h"
#include "gps/live/fleet.h"
#include "model/fields/field_alarms.h"
#include "model/fields/field_values.h"

namespace {

constexpr const char* kSinHora = "--:--:--";
constexpr const char* kSinHoraCorta = "--:--";
constexpr const char* kSinHoraFecha = "--:-- ---- -- --";
constexpr const char* kSinFecha = "---- -- --";
// The device clock counts as unset before this year.
constexpr int kAnyoMinimo = 2009;
// The alarm on the distance off the line, left out of the list while nothing is navigated.
constexpr int kCampoFueraLinea = 317;
// The text of an empty alarm list.
constexpr const char* kSeccionVacia = "Balizas";
constexpr int kTextoVacia = 12;

enum : int {
    F_FRASES = 49,
    F_SATELITES = 90,
    F_ESTADO = 330,
    F_ENVIO = 391,
    F_CRONO = 346,
    F_SIN_PAQUETES = 601,
    F_HORA = 86,
    F_HORA_REF = 549,
    F_HORA_SEG = 366,
    F_FECHA = 349,
    F_MOVIL = 602,
    F_DIF_DISTANCIA = 320,
    F_DIF_TIEMPO = 322,
    F_SIM_RECORRIDO = 324,
    F_ALARMAS = 520,
    F_RECORRIDO = 309,
};

void Numero(TValCampo& v, int n) {
    v.valor = n;
    v.texto = "";
    v.texto << n;
}

TListaAlarmas* AlarmasMotor(TListaAlarmas* propia) {
    if (propia != nullptr) return propia;
    TOrvandalEngineInterface* motor = TOrvandalEngineInterface::Instancia();
    return motor != nullptr ? &motor->Alarmas() : nullptr;
}

} // namespace

bool TControlFlota::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& v, const TParamsRetValCampo& params) {
    const int c = int(campo);
    TTempsLocal ahora;
    switch (c) {
    case F_FRASES: {
        const TDatosGPSActual d = DatosGPS();
        v.texto = d.frasesSatelites;
        v.texto << d.frasesGSA.c_str();
        return true;
    }
    case F_SATELITES: {
        const TDatosGPSActual d = DatosGPS();
        Numero(v, d.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos ? 0 : d.satelites);
        return true;
    }
    case F_ESTADO:
        Numero(v, EstadoGPS());
        return true;
    case F_ENVIO:
        Numero(v, EstadoEnvioPosiciones(nullptr));
        return true;
    case F_CRONO:
        v.valor = CronometroGrabacion() / 1000.0;
        TDifTemps(v.valor).A_str_Hora(v.texto, true, true, true, false);
        return true;
    case F_SIN_PAQUETES: {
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
    case F_HORA:
    case F_HORA_REF:
    case F_HORA_SEG:
    case F_FECHA:
        if (c == F_HORA_REF)
            ahora.Set_Ahora_Referencia();
        else
            ahora.Set_Ahora();
        if (ahora.anyo < kAnyoMinimo) {
            v.texto = c == F_HORA ? kSinHoraCorta : c == F_FECHA ? kSinFecha : kSinHoraFecha;
            return true;
        }
        v.valor = ahora.Segs1970();
        if (c == F_FECHA)
            ahora.A_str_aaaa_mm_dd(v.texto);
        else
            ahora.A_str_Hora(v.texto, true, true, c == F_HORA_SEG, false);
        return true;
    case F_MOVIL: {
        TDatosMovilMovingMap* m = Movil(indice_actual_);
        if (m != nullptr) v.texto = m->identificador;
        return true;
    }
    case F_DIF_DISTANCIA:
    case F_DIF_TIEMPO: {
        TDatosMovilMovingMap* propio = MovilPropio();
        TDatosMovilMovingMap* sim = MovilSimulacion();
        if (propio == nullptr || sim == nullptr) break;
        if (c == F_DIF_DISTANCIA) {
            v.valor = double(sim->distancia_recorrida) - double(propio->distancia_recorrida);
            Prepara_String_Campo(campo, v, params);
            return true;
        }
        auto* track = dynamic_cast<TTrack*>(propio->objetivo);
        if (track == nullptr || track->proyeccion_stock == 0) return false;
        v.valor = track->Tiempo_Entre_Distancias(propio->distancia_recorrida, sim->distancia_recorrida);
        Prepara_String_Campo(campo, v, params);
        return true;
    }
    case F_SIM_RECORRIDO: {
        TDatosMovilMovingMap* sim = MovilSimulacion();
        if (sim == nullptr) return false;
        const bool r = sim->Retorna_Val_Campo_Global2(TEnumCampo(F_RECORRIDO), v, params);
        v.valido = r ? 1 : 0;
        return r;
    }
    case F_ALARMAS: {
        v.texto = "";
        TDatosMovilMovingMap* propio = MovilPropio();
        const bool sin_linea = propio == nullptr || propio->objetivo == nullptr || propio->objetivo_terminado;
        if (TListaAlarmas* lista = AlarmasMotor(alarmas)) {
            for (int i = 0; i < lista->Count(); ++i) {
                TAlarmaCampo* a = (*lista)[i];
                if (a == nullptr || !a->IsVisible() || !(a->superior_on || a->inferior_on)) continue;
                if (int(a->campo) == kCampoFueraLinea && sin_linea) continue;
                DString nombre;
                Nombre_Campo(a->campo, nombre, 0);
                v.texto << nombre.c_str() << "\r\n";
            }
        }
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
    if (TListaAlarmas* lista = AlarmasMotor(alarmas)) lista->Comprueba_Alarma(campo, v, params.SI(), false);
    return true;
}

void TControlFlota::Elemento_Destruido(const TElementoGPS* elemento) {
    for (const auto& m : moviles_)
        if (m && m.get() != elemento) m->Elemento_Destruido(elemento);
}
