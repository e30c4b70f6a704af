// Small services of the viewer that the track log, the friends commands and the remote data downloads call
// (viewer.h, "Race result and message services"): the result text of a race against a recorded track, a
// message box through the data set, and the data-modified notice with its repaint; and the navigation's
// services (the detailing thread, the preview, the goto waypoint's check, the fleet's restart). The time
// request is the questions part's (text_input.cpp). User-interface thread.
#include <cmath>

#include "base/program_language.h"
#include "base/time_values.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer.h"

namespace {

// "Menu" texts of the race result: arrived first, the partner arrived first, no result; the own time, the
// partner's time, the difference.
constexpr const char* kSeccionMenuServicios = "Menu";
constexpr int kTextoGanadaServicios = 1282;
constexpr int kTextoPerdidaServicios = 1283;
constexpr int kTextoSinResultadoServicios = 1284;
constexpr int kTextoTiempoPropioServicios = 1285;
constexpr int kTextoTiempoCompaneroServicios = 1286;
constexpr int kTextoDiferenciaServicios = 1287;
constexpr const char* kSaltoServicios = "\r\n";
// The program log's line for a goto waypoint that went away behind the navigation's back.
constexpr const char* kBalizaGotoPerdida = "movil->BalizaGoto = WRONG!\n";
// Durations at least this long come from an unset end (about 2^28 s).
constexpr double kSinTiempoServicios = 268435455.0 / 2;

const char* TextoServicios(int numero) {
    const char* t = Texto_Idioma_Seccion(kSeccionMenuServicios, numero);
    return t != nullptr ? t : "";
}

// The duration of a track element as hours, minutes and seconds; 0 when the element is no track or has no
// two timed ends.
double DuracionServicios(TElementoGPS* elemento) {
    auto* track = dynamic_cast<TTrackRutaBase*>(elemento);
    if (track == nullptr || elemento->Tipo_Obj() != OBJ_TRACK || track->NumPuntos() < 2) return 0.0;
    const double d = track->Duracion().Segundos();
    // An unset end gives a duration of about 2^28 s: no duration at all.
    return std::abs(d) < kSinTiempoServicios ? d : 0.0;
}

void LineaTiempoServicios(DString& texto, int numero, double segundos) {
    DString hora;
    TDifTemps(segundos).A_str_Hora(hora, true, true, true, false);
    texto << kSaltoServicios << TextoServicios(numero) << " " << hora.c_str();
}

} // namespace

void TVisor_Orvandal_Comun::TextoResultadoCarrera(DString& texto) {
    if (estado_carrera == kCarreraNinguna) return;
    if (estado_carrera == kCarreraGanada) estado_carrera = kCarreraMostrada;
    if (estado_carrera == kCarreraMostrada) {
        texto = TextoServicios(kTextoGanadaServicios);
    } else if (estado_carrera == kCarreraPerdida) {
        texto = TextoServicios(kTextoPerdidaServicios);
    } else {
        texto = TextoServicios(kTextoSinResultadoServicios);
        return;
    }
    TElementoGPS* movil = Datos() != nullptr ? Datos()->Flota().MovilActual() : nullptr;
    if (movil == nullptr) return;
    const double propio = DuracionServicios(Datos()->Flota().TrackDeMovil(movil));
    LineaTiempoServicios(texto, kTextoTiempoPropioServicios, propio);
    TNavegacionMoviles* nav = NavegacionMoviles();
    TElementoGPS* companero = nav != nullptr ? nav->ElementoNavegado(movil) : nullptr;
    if (companero == nullptr || companero->Tipo_Obj() != OBJ_TRACK) return;
    const double ajeno = DuracionServicios(companero);
    LineaTiempoServicios(texto, kTextoTiempoCompaneroServicios, ajeno);
    if (propio > 0.0 && ajeno > 0.0) LineaTiempoServicios(texto, kTextoDiferenciaServicios, propio - ajeno);
}

int TVisor_Orvandal_Comun::MuestraMensaje(const char* texto, const char* titulo, int estilo) {
    return Datos() != nullptr ? Datos()->MessageBox(texto, titulo, uint32_t(estilo)) : 0;
}

void TVisor_Orvandal_Comun::DatosModificadosRepinta(TElementoGPS* elemento) {
    Datos_Modificados(elemento, 0);
    Repinta_Visor();
}

bool TVisor_Orvandal_Comun::DatosVacios(int /*valor*/) {
    return Datos() == nullptr || Datos()->IsEmpty();
}

bool TVisor_Orvandal_Comun::Obten_Texto_Extra(DString& texto) {
    texto = "";
    return false;
}

bool TVisor_Orvandal_Comun::Start_Thread_Detallado(TRuta* ruta) {
    TPasosPosicionViva* pasos = PasosPosicionViva();
    return ruta != nullptr && pasos != nullptr && pasos->Inicia_Detallado(*ruta);
}

void TVisor_Orvandal_Comun::Stop_Thread_Detallado() {
    if (TPasosPosicionViva* pasos = PasosPosicionViva()) pasos->Para_Detallado();
}

bool TVisor_Orvandal_Comun::MuestraPrevisualizacion() {
    TElementoGPS* movil = Datos() != nullptr ? Datos()->Flota().MovilActual() : nullptr;
    if (movil == nullptr) return false;
    TDatosNavigationPreview& previa = Datos()->NavigationPreview();
    previa.movil = dynamic_cast<TMovilNavegacion*>(movil);
    return Muestra_Propiedades(&previa, false, -1);
}

void TVisor_Orvandal_Comun::ValidaBalizaGoto() {
    if (Datos() == nullptr) return;
    TControlFlotaBase& flota = Datos()->Flota();
    TElementoGPS* baliza = flota.BalizaGotoAjena();
    if (baliza == nullptr || Es_Elemento_Vivo(baliza, -1)) return;
    flota.SueltaBalizaGoto();
    RegistraComun(kBalizaGotoPerdida, false);
}

int TVisor_Orvandal_Comun::Reinicia_Navegacion_Flota() {
    return Datos() != nullptr ? Datos()->Flota().ReiniciaNavegacion() : 0;
}
