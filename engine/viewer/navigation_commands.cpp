// The viewer's track log switch, the end of a navigation and the free-training command with the reading of
// the training goal answers (viewer.h). User-interface thread.
//
// Track log modes ("TiempoReal"/"GravarTrack_MovingMap"): 1 recording, -1 paused, 0 stopped, -2 continuing
// the last track log; a requested 2 means 1.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "geodesy/units.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/fleet_trip_operations.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/navigation_targets.h"
#include "viewer/usage_events.h"
#include "viewer/replay_mobiles.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

constexpr int kGrabando = 1;
constexpr int kPausado = -1;
constexpr int kParado = 0;
// Recording goes on into the last track log (the track-log continue command's first step).
constexpr int kContinuando = -2;
// Texts of "Menu": paused, resumed, stopped, started.
constexpr int kTextoPausa = 655;
constexpr int kTextoReanuda = 656;
constexpr int kTextoParada = 1126;
constexpr int kTextoInicio = 684;
constexpr const char* kSeccionMenu = "Menu";
constexpr const char* kSeccionTitulo = "DezorOZI";
// The close-page callback's "every page", and the page the trip review keeps.
constexpr int kTodasPaginasNavegacion = -1;
constexpr const char* kPaginaRevision = "pageMenu3";

} // namespace

void TVisor_Orvandal_Comun::Reporta_Inicio_Navegacion(const char* actividad) {
    if (Datos() != nullptr) ReportaEvento_StartNavigating(Datos()->ReportadorUso(), actividad);
}

void TVisor_Orvandal_Comun::Para_Navegacion(bool simuladas, bool para_track_log) {
    if (TDatos_Orvandal* datos = Datos()) {
        // A replay of the navigated element ends with it (the replay's stop comes back here with no replay).
        TElementoGPS* propio = datos->Flota().MovilEnIndice(0);
        const auto& enlace = EnlaceMovilesReplay();
        TElementoGPS* replay = datos->GetAnimationTrack();
        if (replay != nullptr && propio != nullptr && enlace.elemento_navegado != nullptr &&
            enlace.elemento_navegado(propio) == replay)
            Para_Reproduccion();
        datos->Flota().ParaNavegacion();
        if (TPasosPosicionViva* pasos = PasosPosicionViva()) pasos->Cancela_Calculo_Ruta();
        // The calculated navigation route stays for the next navigation to reuse (the stop command closes
        // it); the simulator's routes go when asked.
        if (simuladas) Quita_Rutas_Simulador();
    }
    if (para_track_log) Set_GravaTrack("0", false);
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::Set_GravaTrack(const char* texto, bool interactivo) {
    const int actual = int(Config().GravarTrack_MovingMap);
    int nuevo;
    bool deja_navegacion = false;
    if (texto == nullptr || *texto == '\0') {
        nuevo = actual == kGrabando ? kPausado : kGrabando;
    } else {
        nuevo = std::atoi(texto);
        if (nuevo == 2) nuevo = kGrabando;
        if (nuevo != kGrabando && nuevo != kPausado && nuevo != kContinuando) nuevo = kParado;
        deja_navegacion = nuevo == kParado && actual != kParado && !bool(Config().NavigateStopWhenTriplogStop);
    }
    if (nuevo == actual && interactivo) {
        // A stop asked for again ends what still runs: the replays and the navigation.
        if (nuevo == kParado && Datos() != nullptr) {
            Datos()->Flota().ParaAnimaciones();
            Para_Navegacion(false, false);
        }
        return;
    }
    auto aviso = [&](int numero) {
        if (Datos() == nullptr) return;
        const char* t = Texto_Idioma_Seccion(kSeccionMenu, numero);
        const char* titulo = Texto_Idioma_Seccion(kSeccionTitulo, 1);
        Datos()->MessageBox(t ? t : "", titulo ? titulo : "", MENSAJE_AVISO_SISTEMA);
    };
    if (nuevo == kPausado && actual != kPausado) {
        aviso(kTextoPausa);
        Guarda_Track_Vivo();
    } else if (nuevo == kGrabando && actual == kPausado) {
        aviso(kTextoReanuda);
    } else if (nuevo == kParado && actual != kParado) {
        const bool revisa = interactivo && bool(Config().ShowTripReviewWhenTriplogStop);
        // The stop's notice does not wait for its answer: with the trip review it comes after the review's
        // page, which would otherwise cover it.
        if (interactivo && !revisa) aviso(kTextoParada);
        DString resultado;
        TextoResultadoCarrera(resultado);
        if (!deja_navegacion && Datos() != nullptr) Datos()->Flota().ParaNavegacion();
        Guarda_Track_Vivo();
        if (revisa) {
            // The trip review: the pages close, the program shows the review, the notice and then the race's
            // result.
            auto& cierra = Callbacks().close_page;
            if (cierra) cierra.funcion(cierra.app, kTodasPaginasNavegacion, kPaginaRevision, nullptr);
            TCommandOrvandaladv revision(COMANDA_PROPIEDADES_CAMPO_356);
            Comanda_A_Programa(revision);
            aviso(kTextoParada);
            if (!resultado.IsEmpty()) {
                TCommandOrvandaladv carrera(COMANDA_AVISO_TEXTO, resultado.c_str());
                Comanda_A_Programa(carrera);
            }
        }
    } else if (nuevo == kGrabando && actual == kParado && interactivo) {
        if (bool(Config().NavigateWhenTriplogStart2)) {
            TCommandOrvandaladv navega(COMANDA_MENU_NAVEGAR);
            Comanda_A_Programa(navega);
            if (bool(Config().TriplogStartWhenNavigate2)) return; // the navigation start records
        } else {
            aviso(kTextoInicio);
        }
    }
    if (actual == kParado && nuevo == kGrabando) Config().ReengancharConElAnterior = false;
    // The own mobile's live track follows, except between stopped and paused.
    const bool parado_pausado = (actual == kParado || actual == kPausado) && (nuevo == kParado || nuevo == kPausado);
    if (nuevo != actual && !parado_pausado && Datos() != nullptr) {
        if (NavegacionMoviles() == nullptr)
            RegistraComun((std::string("Comanda_Track_Log: ") + kSinNavegacionMoviles + "\n").c_str(), true);
        else if (TElementoGPS* movil = Datos()->Flota().MovilActual())
            NavegacionMoviles()->CambiaModoGrabacion(movil, nuevo);
    }
    Config().GravarTrack_MovingMap = nuevo;
    if (nuevo == kGrabando) Repinta_Visor();
    Actu_Checks();
}

void TVisor_Orvandal_Comun::Entrenamiento_Libre(const char* argumento) {
    const bool plano = argumento != nullptr && std::strcmp(argumento, "0") == 0;
    Reporta_Inicio_Navegacion(plano ? "Free" : "TrainingFree");
    Para_Navegacion(false, !plano);
    if (!plano) {
        // Free training leaves the navigation it ends and has no goal.
        Inicio_Navegacion(false, true);
        auto* flota = Datos() != nullptr ? dynamic_cast<TOperacionesViajeFlota*>(&Datos()->Flota()) : nullptr;
        if (flota != nullptr) flota->ParaEntrenamiento();
    }
    Inicio_Navegacion(true, !plano);
}

bool TVisor_Orvandal_Comun::Lee_Objetivo_Entrenamiento(int tipo, const char* texto, double& valor) {
    if (texto == nullptr) return false;
    switch (tipo) {
    case kPeticionObjetivoTiempo: {
        TDifTemps t;
        if (!t.Lee_Hora(texto)) return false;
        valor = t.Segundos();
        return std::isfinite(valor);
    }
    case kPeticionObjetivoDistancia: {
        char* fin = nullptr;
        const double x = std::strtod(texto, &fin);
        if (fin == texto || !std::isfinite(x)) return false;
        valor = Unidades().Convierte_a_Metrico(x, MAG_DISTANCIA);
        return true;
    }
    case kPeticionObjetivoCalorias: {
        char* fin = nullptr;
        const long n = std::strtol(texto, &fin, 10);
        if (fin == texto) return false;
        valor = double(n);
        return true;
    }
    default:
        return false;
    }
}
