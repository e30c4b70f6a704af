// The live position part's end of a GPS fix (viewer_live.h): the real-time message of the readers
// (MsgTiempoReal), the processing of the current mobile's latest fix (NuevoPuntoGPS) and the repaint that
// follows it, paced by the cost of painting. User-interface thread.
#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "model/dataset/data_set.h"
#include "model/dataset/gps_events.h"
#include "model/fields/sound_queue.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_live.h"
#include "viewer/viewer_services.h"

namespace {

std::atomic<TVisor_Orvandal_Comun::TPasosPosicionViva*> pasos_posicion{nullptr};
// The re-entry guard of MsgTiempoReal: the handler may run again from a message loop it opens itself (a
// message box), on the one user-interface thread.
bool ocupado_tiempo_real = false;
int reentradas_tiempo_real = 0;

constexpr int kSonidoErrorGPS = 5;
constexpr const char* kSeccionTituloViewerLive = "DezorOZI";
constexpr int kPuertosConTexto = 10; // slots 0 to 9 show the status text after their prefix
// A stop longer than this (s) on battery power raises the GPS warning.
constexpr double kParadaDesconectaGPS = 180.0;

std::atomic<TConsultaCalculoRuta> g_consulta_calculo_ruta_live{nullptr};

} // namespace

void SetConsultaCalculoRuta(TConsultaCalculoRuta consulta) {
    g_consulta_calculo_ruta_live = consulta;
}

TConsultaCalculoRuta ConsultaCalculoRuta() {
    return g_consulta_calculo_ruta_live;
}

void TServiciosVisor::SetPasosPosicionViva(TPasosPosicionViva* pasos) {
    pasos_posicion = pasos;
}

TServiciosVisor::TPasosPosicionViva* TServiciosVisor::PasosPosicionViva() {
    return pasos_posicion;
}

int TPosicionVivaVisor::ReentradasTiempoReal() {
    return reentradas_tiempo_real;
}

DString TPosicionVivaVisor::TextoEstadoGPS(int puerto, const char* texto) {
    DString r;
    if (texto == nullptr || *texto == '\0') return r;
    if (puerto != 0) r << "GPS #" << (puerto + 1) << " ";
    if (puerto >= 0 && puerto < kPuertosConTexto) r << texto;
    return r;
}

int TPosicionVivaVisor::MsgTiempoReal(int tipo, intptr_t parametro) {
    if (ocupado_tiempo_real) {
        if (++reentradas_tiempo_real < TVisor_Orvandal_Comun::kMaxLineasReentrada)
            RegistraComun("Reentra en TVisor_Orvandal_Comun::MsgTiempoReal", true);
    } else {
        reentradas_tiempo_real = 0;
    }
    ocupado_tiempo_real = true;
    TDatos_Orvandal* datos = visor_.Datos();
    int marca = 0;
    // A status record is the viewer's from here on, whatever happens below.
    std::unique_ptr<TMensajeEstadoGPS> estado;
    if (tipo == int(kTiempoRealEstado)) estado.reset(reinterpret_cast<TMensajeEstadoGPS*>(parametro));
    try {
        marca = 1;
        if (tipo == int(kTiempoRealFix)) {
            const uint32_t ahora = GetTickCountAdv();
            TControlFlotaBase* flota = datos != nullptr ? &datos->Flota() : nullptr;
            if (flota != nullptr && flota->IndiceMovilActual() >= 0 && parametro == 0) {
                marca = 2;
                const int indice = flota->IndiceMovilActual();
                NuevoPuntoGPS(flota->MovilEnIndice(indice), true, false);
                Desconecta_GPS_Parado(indice);
                marca = 3;
            }
            marca = 4;
            if (visor_.Ventana_Visible()) {
                const uint32_t umbral =
                    uint32_t(float(visor_.duracion_ultimo_pintado) * TVisor_Orvandal_Comun::kFactorRepintadoFix);
                if (ahora - visor_.tick_ultimo_pintado > umbral) visor_.Invalida_Mapa();
            }
        } else if (tipo == int(kTiempoRealCambioEstado)) {
            TVisor_Orvandal_Comun::Notifica(nullptr);
        } else if (tipo == int(kTiempoRealEstado) && estado != nullptr) {
            const int puerto = estado->puerto;
            const DString texto = TextoEstadoGPS(puerto, estado->texto.c_str());
            const DString detalle = estado->texto2;
            estado.reset();
            if (datos != nullptr) datos->Flota().ParaFuente(puerto);
            visor_.Actu_Checks();
            visor_.Repinta_Visor();
            Pitidos().SonidoEstadoGPS(kSonidoErrorGPS);
            if (!texto.IsEmpty() && reentradas_tiempo_real <= 0 && datos != nullptr) {
                const char* titulo =
                    Texto_Idioma_Seccion(kSeccionTituloViewerLive, TVisor_Orvandal_Comun::kTextoTituloEstado);
                datos->MessageBox(texto.c_str(), titulo != nullptr ? titulo : "", MENSAJE_ERROR);
            }
            // "FriendsRetry<n>": the friends' reconnection is the friends list's, which is not reached from
            // here yet; the detail is logged so that the retry is not lost silently.
            if (std::string(detalle.c_str()).rfind("FriendsRetry", 0) == 0)
                RegistraComun((std::string("MsgTiempoReal: ") + detalle.c_str()).c_str(), true);
        }
    } catch (...) {
        const std::string linea = "catch(...) en  TVisor_OrvandalDuvari::MsgTiempoReal " + std::to_string(tipo) + " " +
                                  std::to_string(int64_t(parametro)) + " " + std::to_string(marca);
        RegistraComun(linea.c_str(), true);
    }
    ocupado_tiempo_real = false;
    return 0;
}

void TPosicionVivaVisor::Desconecta_GPS_Parado(int indice) {
    TDatos_Orvandal* datos = visor_.Datos();
    if (indice != 0 || datos == nullptr || !bool(Config().DisconectGPSwhenStop)) return;
    double desde = 0.0;
    if (!datos->Flota().ParadoDesde(indice, desde)) return;
    // Read afresh (a fix a second at most); a reading that fails counts as battery power.
    TCacheBateria bateria;
    bool ac = false;
    int porcentaje = 0, estado = 0;
    if (Estado_Bateria(bateria, ac, porcentaje, estado) && ac) return;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    if (ahora.Segs1970() - desde > kParadaDesconectaGPS) visor_.Muestra_Aviso_GPS("");
}

int TPosicionVivaVisor::NuevoPuntoGPS(TElementoGPS* movil, bool /*usa_fix*/, bool sin_verificar_visible) {
    TDatos_Orvandal* datos = visor_.Datos();
    if (datos == nullptr || movil == nullptr) return 0;
    TControlFlotaBase& flota = datos->Flota();
    if (flota.MovilActual() != movil) return 0;
    TPuntoCoord fix;
    float rumbo = 0.0f;
    int fuente = 0;
    if (!flota.FixMovil(movil, fix, rumbo, fuente)) return 0;
    // Following ahead of the position is not offered: the follow position is the fix itself.
    const TPuntoCoord& seguida = fix;
    const bool primera = flota.MarcaFixProcesado(movil);
    TVisor_Orvandal_Comun::TPasosPosicionViva* pasos = pasos_posicion;
    if (primera && pasos != nullptr) pasos->Automapas_Posicion(seguida, sin_verificar_visible);
    const bool en_ui = TThreadZVK::InMainThreadNow();
    const TCallbacksVisorComun& callbacks = visor_.Callbacks();
    if (callbacks.update_graph && en_ui) callbacks.update_graph.funcion(callbacks.update_graph.app);
    if (!primera) return 0;
    if (fuente != 0 && fuente != 3) return 0;
    if (pasos == nullptr) return 0;
    if (en_ui) {
        const bool multiple = bool(Config().InfoCurrentMultiple) && int(Config().OffRoadOnRoadMode2) == 0;
        pasos->Proximidad(fix, movil, multiple);
    }
    pasos->Actu_Thread_Routing(movil);
    return 0;
}
