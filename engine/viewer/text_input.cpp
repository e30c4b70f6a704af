// The common viewer's pending request and text input requests (the questions part, TPreguntasVisor in
// viewer_questions.h) and the common answer handler (the viewer's Fin_Pide_Texto). The engine never waits: a
// request records the pending kind and element; the program's input page answers through the engine
// interface's EndInputText, which the device viewer passes here for the kinds it does not handle itself
// (viewer_answers.cpp).
//
// Typed values are read whole: a text that is not entirely a finite number ("1:xx", "", "-", "1e999")
// is refused with a message and nothing changes.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "geodesy/units.h"
#include "model/commands/command_catalogue.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/track_reduction.h"
#include "tracks/tracks.h"
#include "viewer/viewer.h"
#include "viewer/viewer_questions.h"

namespace {

// Language texts: {E1} the caption, {I232} points to keep, {J36} route points, {I223} overwrite the
// times?, {E5} speed, {E255} new waypoint file's name.
constexpr int kTextoTituloTextInput = 1;
constexpr int kTextoReduccion = 232;
constexpr int kTextoRutaTrack = 36;
constexpr int kTextoSobrescribirTiempos = 223;
constexpr int kTextoVelocidad = 5;
constexpr int kTextoNombreBalizas = 255;
// The initial text of the route-points question.
constexpr const char* kPuntosRutaInicial = "10";
// Degrees to radians, and the turn above which the map follows the heading.
constexpr double kGradosARadianes = 0.0174533;
constexpr double kGiroMinimo = 0.01;
// The track-to-route conversion's mode of straight legs.
constexpr int kModoRutaRecta = 5;
// Kinds the text answer leaves to others: the friends service's and the training goals'.
constexpr int kPeticionAmigosRespuesta = 58; // ':'
constexpr int kPeticionAmigosMensaje = 59;   // ';'
constexpr int kPeticionDebug = 44;

// The whole text as a finite number; false for anything else.
bool LeeNumero(const char* texto, double& valor) {
    if (!texto) return false;
    while (*texto == ' ')
        ++texto;
    if (!*texto) return false;
    char* fin = nullptr;
    errno = 0;
    valor = std::strtod(texto, &fin);
    if (fin == texto || errno == ERANGE || !std::isfinite(valor)) return false;
    while (*fin == ' ')
        ++fin;
    return *fin == '\0';
}

// A whole number within int's range; false for anything else.
bool LeeEntero(const char* texto, int& valor) {
    double v = 0.0;
    if (!LeeNumero(texto, v) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    valor = int(v);
    return true;
}

TTrack* TrackDe(TElementoGPS* elemento) {
    return dynamic_cast<TTrack*>(elemento);
}

struct TReduccion {
    TTrack* track;
    int puntos;
};

bool Proceso_Reduccion(void* valor, DString& /*error*/, TMonitorProc* monitor) {
    auto* r = static_cast<TReduccion*>(valor);
    TReduccionTrack reduccion(r->track);
    reduccion.Reduce_Puntos(r->puntos);
    r->track->Recalculate(true, true, true, monitor);
    return true;
}

} // namespace

// ---- The pending request ------------------------------------------------------------------------------

void TPreguntasVisor::SetPeticionPendiente(int tipo, TElementoGPS* elemento, TElementoGPS* elemento2) {
    tipo_ = tipo;
    elemento_ = elemento;
    elemento2_ = elemento2;
}

void TPreguntasVisor::Olvida(const TElementoGPS* elemento) {
    if (elemento_ == elemento) elemento_ = nullptr;
    if (elemento2_ == elemento) elemento2_ = nullptr;
    // Steps that wait for an answer must find no element that died meanwhile.
    for (TElemPilaDlgStats& paso : pila_)
        if (paso.elemento == elemento) paso.elemento = nullptr;
}

// ---- Text input requests --------------------------------------------------------------------------------

bool TPreguntasVisor::PideTexto(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                                const char* inicial, TFuncEvent* continuacion) {
    TCallbacksVisorComun& callbacks = visor_.Callbacks();
    if (!callbacks.input_text) return false;
    SetPeticionPendiente(tipo_peticion, elemento);
    callbacks.input_text.funcion(callbacks.input_text.app, titulo, texto, inicial, "", 0, false, continuacion);
    return true;
}

bool TPreguntasVisor::PideHora(const char* titulo, const char* texto, const char* inicial) {
    auto& cb = visor_.Callbacks().input_time;
    if (!cb) return false;
    cb.funcion(cb.app, titulo, texto, inicial);
    return true;
}

bool TPreguntasVisor::PideTextoModo(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                                    const char* inicial, const char* unidad, int modo) {
    if (!visor_.Callbacks().input_text) return false;
    SetPeticionPendiente(tipo_peticion, elemento);
    visor_.Callbacks().input_text.funcion(visor_.Callbacks().input_text.app, titulo, texto, inicial,
                                          unidad ? unidad : "", modo, false, nullptr);
    return true;
}

bool TPreguntasVisor::Pide_Reduccion_Puntos(TElementoGPS* elemento) {
    TTrack* track = TrackDe(elemento);
    if (!track || !track->Pregunta_Firma_Editable(true)) return false;
    DString inicial;
    inicial << track->NumPuntos();
    return PideTextoModo(TVisor_Orvandal_Comun::kPeticionReduccion, elemento,
                         IdiomaGPS().gps[kTextoTituloTextInput].c_str(), IdiomaGPS().vuelos[kTextoReduccion].c_str(),
                         inicial.c_str(), "", TVisor_Orvandal_Comun::kEntradaTexto);
}

bool TPreguntasVisor::Pide_Ruta_Desde_Track(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos() || !visor_.Datos()->ContainsElement(elemento)) return false;
    return PideTextoModo(TVisor_Orvandal_Comun::kPeticionRutaDesdeTrack, elemento,
                         IdiomaGPS().gps[kTextoTituloTextInput].c_str(), IdiomaGPS().rutas[kTextoRutaTrack].c_str(),
                         kPuntosRutaInicial, "", TVisor_Orvandal_Comun::kEntradaEntero);
}

bool TPreguntasVisor::Pide_Velocidad_Track(TElementoGPS* elemento) {
    TTrack* track = TrackDe(elemento);
    if (!track || !visor_.Datos() || !visor_.Datos()->ContainsElement(elemento)) return false;
    const char* titulo = IdiomaGPS().gps[kTextoTituloTextInput].c_str();
    // A track that has times already is only overwritten on the user's yes.
    if (track->Duracion().Segundos() > 1.0 &&
        visor_.Datos()->MessageBox(IdiomaGPS().vuelos[kTextoSobrescribirTiempos].c_str(), titulo, MENSAJE_SI_NO) !=
            RESPUESTA_SI)
        return false;
    if (!track->Pregunta_Firma_Editable(true)) return false;
    DString inicial;
    inicial << track->NumPuntos();
    return PideTextoModo(TVisor_Orvandal_Comun::kPeticionVelocidad, elemento, titulo,
                         IdiomaGPS().gps[kTextoVelocidad].c_str(), inicial.c_str(),
                         Unidades().Nombre_Unidad_Mag(MAG_VELOCIDAD), TVisor_Orvandal_Comun::kEntradaUnidad);
}

bool TPreguntasVisor::Pide_Nombre_Fichero_Balizas() {
    return PideTextoModo(TVisor_Orvandal_Comun::kPeticionNombreBalizas, nullptr,
                         IdiomaGPS().gps[kTextoTituloTextInput].c_str(), IdiomaGPS().gps[kTextoNombreBalizas].c_str(),
                         "", "", TVisor_Orvandal_Comun::kEntradaTexto);
}

void TVisor_Orvandal_Comun::Fin_Pide_Texto(int ok, const char* texto) {
    const int tipo = PeticionPendiente();
    TElementoGPS* elemento = ElementoPeticion();
    const bool aceptado = ok == 1;
    const char* t = texto ? texto : "";
    // A typed value that is no number is refused here; the request ends like a cancel.
    auto rechaza = [this, t]() {
        DString error("Not a valid number: ");
        error << t;
        ShowError(error.c_str());
    };

    if (tipo == kPeticionClaveCanal) {
        Respuesta_Clave_Canal(ok, t);
        return;
    }
    if (tipo == kPeticionMensajeAmigo) {
        SetPeticionPendiente(0, nullptr);
        if (aceptado && elemento && *t) Friends_SendMessage(elemento, t, kMensajeTexto, nullptr, nullptr, nullptr);
        return;
    }
    if (aceptado) switch (tipo) {
        case kPeticionReduccion: {
            TTrack* track = TrackDe(elemento);
            int puntos = 0;
            if (!track) break;
            if (!LeeEntero(t, puntos) || puntos < 0) {
                rechaza();
                break;
            }
            if (puntos >= track->NumPuntos()) break;
            DString titulo;
            NomComanda(COMANDA_REDUCIR_PUNTOS, titulo, nullptr);
            TReduccion r{track, puntos};
            DString error;
            ServiciosFachada().Ejecuta_Proceso_Lento(&Proceso_Reduccion, &r, error, titulo.c_str(),
                                                     IdiomaGPS().gps[kTextoTituloTextInput].c_str());
            Actu_Rect_Datos(false, track, 0);
            break;
        }
        case kPeticionRutaDesdeTrack: {
            int puntos = 0;
            if (!elemento || !Datos()) break;
            if (!LeeEntero(t, puntos)) {
                rechaza();
                break;
            }
            if (puntos < kMinPuntosRuta) puntos = kMinPuntosRuta;
            if (Datos()->Crea_Ruta_De(elemento, kModoRutaRecta, puntos, 0)) {
                Actu_Rect_Datos(false, nullptr, 0);
                Repinta_Visor();
            }
            break;
        }
        case kPeticionVelocidad: {
            TTrack* track = TrackDe(elemento);
            double velocidad = 0.0;
            if (!track) break;
            if (!LeeNumero(t, velocidad) || velocidad <= 0.0) {
                rechaza();
                break;
            }
            TTempsUTC ahora;
            ahora.Set_Ahora();
            track->Asigna_Tiempos_Velocidad(ahora, Unidades().Convierte_a_Metrico(velocidad, MAG_VELOCIDAD));
            Actu_Rect_Datos(false, track, 0);
            break;
        }
        case kPeticionGiro: {
            double grados = 0.0;
            if (!LeeNumero(t, grados)) {
                rechaza();
                break;
            }
            const double radianes = grados * kGradosARadianes;
            IniciaGiroAnimado(float(radianes));
            if (std::fabs(radianes) > kGiroMinimo) Config().TrackUp_MovingMap = 1;
            Actu_Checks();
            break;
        }
        case kPeticionDebug: {
            DString linea("Debug Input: ");
            linea << t;
            RegistraComun(linea.c_str(), true);
            break;
        }
        case kPeticionNombreBalizas:
            if (aceptado) Nuevo_Fichero_Balizas(t);
            break;
        case kPeticionNombreRuta:
            if (aceptado) Nuevo_Fichero_Rutas(t);
            break;
        case kPeticionRutaDesdePunto:
            Nueva_Ruta_Desde_Punto(elemento, t);
            break;
        case kPeticionObjetivoTiempo:
        case kPeticionObjetivoDistancia:
        case kPeticionObjetivoCalorias:
            Respuesta_Objetivo_Entrenamiento(tipo, t);
            break;
        default:
            // New files, training goals and the friends' answers belong to their own parts: they are
            // logged until those parts answer here.
            if (tipo != 0 && tipo != kPeticionAmigosA && tipo != kPeticionAmigosRespuesta &&
                tipo != kPeticionAmigosMensaje) {
                DString linea("Fin_Pide_Texto: no operation for pending request ");
                linea << tipo;
                RegistraComun(linea.c_str(), true);
            }
            break;
        }

    // The friends list choice outlives its text answers; every other request ends here.
    if (tipo == kPeticionAmigosA) return;
    SetPeticionPendiente(0, nullptr);
}
