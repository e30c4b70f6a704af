// The data refresh of the view (viewer.h) and the fit of the map view context to a geographic rectangle
// (map_view_context.h). After a change of the data the view keeps still whenever it shows something:
// it is fitted only when asked, when it shows nothing yet or when no centre is known. While no map is
// loaded, an empty placeholder chart over the data gives the view a projection.
#include <cmath>

#include "base/program_log.h"
#include "geodesy/projection.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

// The fit with margin leaves about 5 % on each side in the limiting direction.
constexpr float kFactorMargenViewFitting = 0.9f;
constexpr float kEscalaMinima = 1e-8f;

} // namespace

void IDC_Orvandal::ZoomToRectCoord(const TRectCoord& rect, bool margen) {
    TPuntoCoord centro;
    double ancho, alto;
    if (const TProyeccion* proyeccion = GetProyeccion()) {
        TRectIGd caja;
        if (!proyeccion->Proyecta_Rect(rect, caja)) return;
        ancho = std::fabs(caja.x2 - caja.x1);
        alto = std::fabs(caja.y2 - caja.y1);
        const double xy[2] = {(caja.x1 + caja.x2) / 2.0, (caja.y1 + caja.y2) / 2.0};
        if (!proyeccion->Desproyecta_XY(xy, centro)) return;
    } else {
        if (!rect.Centro(centro)) return;
        ancho = rect.Ancho_Metros();
        alto = rect.Alto_Metros();
    }
    if (!std::isfinite(ancho) || !std::isfinite(alto)) return;
    SetViewRect();
    const TRectIG r = GetDrawRect();
    const float pw = std::max(1.0f, float(r.right - r.left));
    const float ph = std::max(1.0f, float(r.bottom - r.top));
    double escala;
    if (ancho < 1.0 && alto < 1.0) return;
    if (ancho < 1.0)
        escala = ph / alto;
    else if (alto < 1.0)
        escala = pw / ancho;
    else
        escala = std::min(pw / ancho, ph / alto);
    if (margen) escala *= kFactorMargenViewFitting;
    CenterOn(centro, float(escala));
    InvalidateView(nullptr);
}

void TVisor_Orvandal_Comun::Actu_Rect_Datos(bool forzar, TElementoGPS* elemento, int flags) {
    if (AbriendoFicheros()) return;
    TRectCoord rect;
    ActualizaExtension(rect, true);
    Ajusta_Vista_Rect(rect, forzar, elemento, flags);
}

void TVisor_Orvandal_Comun::Ajusta_Vista_Rect(const TRectCoord& rect, bool forzar, TElementoGPS* elemento, int flags) {
    if (AbriendoFicheros()) return;
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || !datos_) {
        Datos_Modificados(elemento, flags);
        return;
    }
    TPuntoCoord centro;
    float escala = 0.0f;
    const bool hay_centro = dc->GetCentreAndScale(centro, escala);
    TCjtoChartsBase& mapas = datos_->Mapas();
    const bool hay_mapas = !mapas.SinMapas();
    // Without a map (the placeholder is none) and without a live position every refresh fits.
    const bool solo_chart_vacia = !hay_mapas && !datos_->Flota().EsActivo();
    if (SinPosicionVista() || !hay_centro || solo_chart_vacia) {
        dc->SetProjectionCentre(TPointIG(0, 0));
        forzar = true;
    }
    vista_.MarcaVistaReajustada();
    Antes_Ajuste_Vista();
    Antes_Ajuste_Vista2();
    dc->InvalidateView(nullptr);

    if (hay_mapas || chart_vacia_.activa) {
        // Quick path: the data shows (or no fit is asked) and the view stays.
        if (!forzar) {
            TRectCoord visible;
            if (RectanguloVisible(visible, 1.0f)) {
                Datos_Modificados(elemento, flags);
                return;
            }
        }
    }
    if (chart_vacia_.activa) {
        dc->BorraProyeccion();
        chart_vacia_ = TChartVacia();
    }
    if (!hay_mapas && rect.Rellenado()) {
        // The placeholder over the data: sized to the view (500 x 500 before it has a size), on a
        // transverse Mercator through the data's centre.
        TPuntoCoord medio;
        if (rect.Centro(medio)) {
            const TRectIG cliente = dc->GetClientRectV();
            chart_vacia_.activa = true;
            chart_vacia_.rect = rect;
            chart_vacia_.ancho = cliente.right - cliente.left > 0 ? cliente.right - cliente.left : kLadoChartVacia;
            chart_vacia_.alto = cliente.bottom - cliente.top > 0 ? cliente.bottom - cliente.top : kLadoChartVacia;
            TProyeccion proyeccion;
            proyeccion.Crea_TM(medio.Longitud());
            dc->SetProyeccion(proyeccion);
            dc->SetResolutionFactor(1.0f);
        } else {
            Warning_Orvandal(kWarningChartVacia, "Recarga_Chart_Vacia falla!", 0);
            dc->BorraProyeccion();
        }
    }
    Datos_Modificados(elemento, flags);
    if (forzar) {
        if (rect.Rellenado()) dc->ZoomToRectCoord(rect, true);
    } else if (escala > kEscalaMinima) {
        dc->CenterOn(centro, escala);
    }
}
