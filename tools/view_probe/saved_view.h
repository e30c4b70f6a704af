// The map view a workspace saved, rebuilt on a map view context: the projection of the workspace's first
// vector map, the drawing rectangle the caller knows, and the scale and centre that put the saved corners
// (the geographic points under the drawing rectangle's top-left and bottom-right corners) back on the
// rectangle's corners. Used by
// orvan_view_probe; header-only so that its test compiles it too.
#pragma once

#include <cmath>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "model/dataset/workspace_files.h"
#include "model/elements/polyline.h"
#include "vectormaps/vector_map_fast.h"
#include "viewer/map_view_context.h"

namespace view_probe {

// Fitting rounds: each corrects the scale and the centre; on a plan view the first meets the corners,
// the others take up rounding.
constexpr int kRondasAjuste = 3;
// The corners' horizontal and vertical scales differ by more than this (relative) in a view that is
// not a plan view of the projection.
constexpr double kDiferenciaEscalas = 0.01;
// Pixels a fitted corner may lie from the rectangle's corner.
constexpr double kErrorEsquina = 0.5;

// The projection of the workspace's first map that reads as a vector map; false with the reason.
inline bool ProyeccionDelMapa(const TEspacioTrabajo& w, TProyeccion& proyeccion, std::string& error) {
    error.clear();
    for (int i = 0; i < w.mapas.Count(); ++i) {
        const TStringNomFitx& nombre = w.mapas[i]->nom;
        TMapaVectorialFast mapa;
        TPolilineaCoords borde;
        DString e;
        if (!mapa.Lee_Cabecera(nombre, e, nullptr, borde, true)) {
            if (error.empty()) error = std::string(nombre.c_str()) + ": " + e.c_str();
            continue;
        }
        proyeccion = mapa.proyeccion;
        return true;
    }
    if (error.empty()) error = "the workspace lists no map";
    return false;
}

// A context of the window's size up to the rectangle's far corner that draws into the rectangle, on the
// projection, as the map page's context does.
inline void PreparaContexto(IDC_RazudiRAZ& dc, const TRectIG& rect, const TProyeccion& proyeccion) {
    dc.width = float(rect.right);
    dc.height = float(rect.bottom);
    dc.BindWindow(nullptr, nullptr);
    dc.fixedRect = rect;
    dc.fixedRectOn = true;
    dc.viewRect = rect;
    dc.SetProyeccion(proyeccion);
}

// Sets the context's view (its projection and drawing rectangle already set) to the one the workspace
// saved (turned as saved); false with the reason when the workspace holds no view, or one that its
// corners do not fix (tilted, 3D).
inline bool AjustaVista(IDC_Orvandal& dc, const TEspacioTrabajo& w, std::string& error) {
    if (!w.vista_definida || !w.rect_vista.Rellenado()) {
        error = "the workspace holds no view";
        return false;
    }
    if (w.modo3D != 0 || w.angulo_x != 0.0f) {
        error = "the workspace holds a tilted or 3D view: its corners do not fix the screen";
        return false;
    }
    if (!dc.GetProyeccion()) {
        error = "the view has no projection";
        return false;
    }
    // A turned plan view (the follow turns the map course up) is rebuilt turned the same; the saved
    // rectangle then bounds the two screen corners' points, which may be any pair of its opposite corners:
    // the pair that fits is the one.
    dc.SetHeading(w.angulo_z);
    const TRectIG r = dc.GetDrawRect();
    const double ancho = r.right - r.left;
    const double alto = r.bottom - r.top;
    const TPuntoCoord pares[4][2] = {{w.rect_vista.Esquina_NO(), w.rect_vista.Esquina_SE()},
                                     {w.rect_vista.Esquina_SE(), w.rect_vista.Esquina_NO()},
                                     {w.rect_vista.Esquina_NE(), w.rect_vista.Esquina_SO()},
                                     {w.rect_vista.Esquina_SO(), w.rect_vista.Esquina_NE()}};
    const int num_pares = w.angulo_z == 0.0f ? 1 : 4;
    error = "the saved corners are not those of a plan view on this projection";
    for (int par = 0; par < num_pares; ++par) {
        const TPuntoCoord& no = pares[par][0];
        const TPuntoCoord& se = pares[par][1];
        double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
        no.A_Doubles(lon1, lat1);
        se.A_Doubles(lon2, lat2);
        TPuntoCoord centro;
        centro.De_Doubles((lon1 + lon2) / 2, (lat1 + lat2) / 2);
        float escala = 1.0f;
        dc.CenterOn(centro, escala);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool encaja = true;
        for (int ronda = 0; ronda < kRondasAjuste && encaja; ++ronda) {
            if (!dc.GeoToScreenReal(no, x1, y1) || !dc.GeoToScreenReal(se, x2, y2)) {
                error = "the saved corners do not project";
                return false;
            }
            const double fx = ancho / (x2 - x1);
            const double fy = alto / (y2 - y1);
            if (!(fx > 0) || !(fy > 0) || std::fabs(fx / fy - 1.0) > kDiferenciaEscalas) {
                encaja = false;
                break;
            }
            // On a plan view the corners' screen middle is the image of their projected middle: centred on
            // the point under it at the corrected scale, the corners land on the rectangle's corners.
            TPuntoCoord medio;
            if (!dc.ScreenToGeoD((x1 + x2) / 2, (y1 + y2) / 2, medio)) {
                error = "the saved corners do not project back";
                return false;
            }
            escala = float(double(escala) * (fx + fy) / 2);
            dc.CenterOn(medio, escala);
        }
        if (!encaja) continue;
        // The context's zoom limits could have kept the scale from the one asked for.
        if (!dc.GeoToScreenReal(no, x1, y1) || !dc.GeoToScreenReal(se, x2, y2) ||
            std::fabs(x1 - r.left) > kErrorEsquina || std::fabs(y1 - r.top) > kErrorEsquina ||
            std::fabs(x2 - r.right) > kErrorEsquina || std::fabs(y2 - r.bottom) > kErrorEsquina) {
            error = "the view could not be fitted to the saved corners";
            return false;
        }
        error.clear();
        return true;
    }
    return false;
}

} // namespace view_probe
