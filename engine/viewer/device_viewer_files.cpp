// The device viewer's side of opening files and workspaces (device_viewer.h, "The view of opened files and
// workspaces"): the view takes the current map's projection, fits a rectangle of data, and is read from and
// written into workspaces. User-interface thread.
//
// Fitting a rectangle: the view centres on it and the scale (pixels per metre) is the smaller of the two ratios
// of the drawing rectangle to the rectangle's width and height on the ground, times 0.9 so that about 5 per
// cent stays free on each side; a rectangle under 1 m both ways moves nothing. Ground metres stand for projected
// ones: over the extent of a data set the projections' scale error is far below what a fit needs.
#include <algorithm>
#include <cmath>

#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "maps/map.h"
#include "model/dataset/data_set.h"
#include "vectormaps/vector_map_fast.h"
#include "model/dataset/workspace_files.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// The primary map mode in which the view keeps the projection of "PrimaryProjection".
constexpr int kModoProyeccionPrimaria = 3;
// The share of the view the fitted rectangle takes.
constexpr double kFactorMargen = 0.9;
// A rectangle of at most this size (metres) is widened by the caller's margin first.
constexpr double kRectPequenyo = 50.0;
// The view modes: 1 perspective, 2 3D over terrain; the 3D button value that keeps mode 2.
constexpr int kModoPerspectiva = 1;
constexpr int kModoTerreno = 2;
constexpr int kBoton3DMantiene = 4;

} // namespace

void TVisor_OrvandalDuvari::Aplica_Proyeccion_Vista() {
    if (!Datos()) return;
    if (int(Config().PrimaryMapMode) == kModoProyeccionPrimaria && contexto_->GetProyeccion()) return;
    TCjtoChartsBase& mapas = Datos()->Mapas();
    if (mapas.NumMapas() == 0) return;
    TElementoGPS* actual = mapas.Mapa(0);
    // A vector map draws in its own projection; other maps in that of their calibration.
    if (auto* m = dynamic_cast<TMapa*>(actual); m && m->Tiene_Vectorial()) {
        if (auto* v = dynamic_cast<TMapaVectorialFast*>(m->vectorial.get())) {
            contexto_->SetProyeccion(v->proyeccion);
            return;
        }
    }
    TProyeccion p;
    if (actual && actual->GetProyeccion(p)) contexto_->SetProyeccion(p);
}

void TVisor_OrvandalDuvari::Encuadra_Rect_Datos(const TRectCoord& rect_in, double margen) {
    if (!rect_in.Rellenado()) return;
    TRectCoord rect = rect_in;
    if (margen > 0.0 && rect.Ancho_Metros() <= kRectPequenyo && rect.Alto_Metros() <= kRectPequenyo)
        rect.Incrementa_Margen(float(margen));
    if (!contexto_->GetProyeccion()) Aplica_Proyeccion_Vista();
    TPuntoCoord centro;
    if (!rect.Centro(centro)) return;
    const double ancho = rect.Ancho_Metros();
    const double alto = rect.Alto_Metros();
    const TRectIG r = contexto_->GetDrawRect();
    const double px = std::max(1.0, double(r.right - r.left) > 0 ? double(r.right - r.left) : double(contexto_->width));
    const double py =
        std::max(1.0, double(r.bottom - r.top) > 0 ? double(r.bottom - r.top) : double(contexto_->height));
    if (ancho < 1.0 && alto < 1.0) return;
    double escala;
    if (ancho < 1.0)
        escala = py / alto;
    else if (alto < 1.0)
        escala = px / ancho;
    else
        escala = std::min(px / ancho, py / alto);
    contexto_->CenterOn(centro, float(escala * kFactorMargen));
    encuadre_pendiente_.activo =
        !contexto_->fixedRectOn && contexto_->GetCentreAndScale(encuadre_pendiente_.centro, encuadre_pendiente_.escala);
    if (encuadre_pendiente_.activo) {
        encuadre_pendiente_.rect = rect_in;
        encuadre_pendiente_.margen = margen;
    }
    Repinta_Visor();
}

void TVisor_OrvandalDuvari::Restaura_Vista_Workspace(const TEspacioTrabajo& w) {
    if (!w.vista_definida) return;
    Config().Preferred_3Dmode = w.modo3D;
    if (w.rect_vista.Rellenado()) {
        Aplica_Proyeccion_Vista();
        if (contexto_->GetProyeccion()) Encuadra_Rect_Datos(w.rect_vista, 0.0);
    }
}

bool TVisor_OrvandalDuvari::Rellena_Vista_Workspace(TEspacioTrabajo& w) {
    if (!contexto_->GetProyeccion()) return false;
    TRectIG r = contexto_->GetDrawRect();
    // Before the first paint the drawing rectangle is not known: the window's size stands for it.
    if (r.right <= r.left || r.bottom <= r.top) r = TRectIG(0, 0, int(contexto_->width), int(contexto_->height));
    if (r.right <= r.left || r.bottom <= r.top) return false;
    TPuntoCoord a, b;
    if (!contexto_->ScreenToGeo(TPointIG(r.left, r.top), a) || !contexto_->ScreenToGeo(TPointIG(r.right, r.bottom), b))
        return false;
    w.rect_vista.Vacia();
    w.rect_vista.Incrementa(a);
    w.rect_vista.Incrementa(b);
    w.vista_definida = w.rect_vista.Rellenado();
    w.modo3D = contexto_->mode;
    w.angulo_z = contexto_->GetHeading();
    w.angulo_x = contexto_->GetPitch();
    return w.vista_definida;
}

void TVisor_OrvandalDuvari::Tras_Quitar_Relieve() {
    if (!Datos() || contexto_->mode != kModoTerreno || int(Config().Mode3Dbutton3) == kBoton3DMantiene) return;
    if (Datos()->HasAltitudeData() || Datos()->Mapas().TieneAltitud()) return;
    contexto_->mode = kModoPerspectiva;
    contexto_->ZoomBy(1.0f, nullptr);
}
