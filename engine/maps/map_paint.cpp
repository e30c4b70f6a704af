// Painting one map into the map view (map.h): the visibility test, the overlay, the raster image warped
// from the map's pixels onto the screen (whole, or in pieces with a fit of their own when a large map is
// drawn in another projection at a small scale), the border and the tile grid.
//
// Method: the pixel -> screen transform of a rectangle is the affine map through three of its corners
// (pixel -> geographic point in the configured datum -> the view's screen point). It is exact when the
// map's projection is the view's; otherwise each piece gets its own fit. A cell-source image is read at
// the screen's resolution into a temporary image; a plain bitmap is drawn directly.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "geodesy/rect_coord.h"
#include "graphics/idc.h"
#include "graphics/idc_opengl.h"
#include "graphics/image_format.h"
#include "graphics/large_bitmaps.h"
#include "maps/map.h"
#include "maps/raster_cell_3d.h"
#include "model/elements/element_selection.h"
#include "settings/config.h"

namespace {

constexpr double kPiMapa = std::numbers::pi;
// Limits of the piece split.
constexpr double kLadoMinimoTrozos = 100000.0; // metres
constexpr double kEscalaMinimaTrozos = 300.0;
constexpr double kMetrosPorTrozo = 0.0000025; // one piece per 400 km
// The largest temporary image a piece is read into, a side.
constexpr int kLadoMaximoTemporal = 4096;
// The selected border.
constexpr uint32_t kColorSeleccion = 0xFF00F0u;
constexpr int kAnchoSeleccion = 8;
constexpr uint32_t kColorSeleccion2 = 0xFF0000u;
constexpr int kAnchoSeleccion2 = 2;

bool Finito(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// The 3D view drawn on OpenGL, where cells are drawn as meshes (the perspective view and the software 3D
// view warp the image read at the screen's resolution, as the plan view does).
bool En3D_MapPaint(IDCcoord& dc) {
    return dc.mode == 2 && dc.UsandoIDC3D() && dynamic_cast<IDCOpenGL*>(dc.Get3D()) != nullptr;
}

// Map pixels to the view's projection units, through three corners of the rectangle drawn.
bool Pixel_A_Proyeccion_MapPaint(const TMapa& mapa, IDCcoord& dc, const TRectIG& origen, TMatriz3& out) {
    TProyeccion* vista = dc.GetProyeccion();
    const double l = origen.left, r = origen.right, t = origen.top, b = origen.bottom;
    if (!vista || r <= l || b <= t) return false;
    const double px[3][2] = {{l, t}, {r, t}, {l, b}};
    vector3D w[3];
    for (int k = 0; k < 3; ++k) {
        TPuntoCoordE g;
        if (!mapa.Pixel_A_Coord(px[k][0], px[k][1], g, -1) || !vista->Proyecta_PuntoE(g, w[k]) ||
            !Finito(w[k].x, w[k].y))
            return false;
    }
    out = TMatriz3();
    out.m[0][0] = (w[1].x - w[0].x) / (r - l);
    out.m[0][1] = (w[2].x - w[0].x) / (b - t);
    out.m[0][2] = w[0].x - out.m[0][0] * l - out.m[0][1] * t;
    out.m[1][0] = (w[1].y - w[0].y) / (r - l);
    out.m[1][1] = (w[2].y - w[0].y) / (b - t);
    out.m[1][2] = w[0].y - out.m[1][0] * l - out.m[1][1] * t;
    return true;
}

// The part of pixeles (map pixels) that the corners of the client rectangle show, through the view's
// projection: 1 with visto set; 0 when that part is empty; -1 when a corner shows no point of the map (the
// sky of a 3D view, a point outside the projection).
int PixelesVistos_MapPaint(const TMapa& mapa, IDCcoord& dc, const TRectIG& cliente, const TRectIG& pixeles,
                           TRectIG& visto) {
    double pxmin = 1e300, pxmax = -1e300, pymin = 1e300, pymax = -1e300;
    for (const auto& [x, y] : {std::pair{cliente.left, cliente.top},
                               {cliente.right, cliente.top},
                               {cliente.left, cliente.bottom},
                               {cliente.right, cliente.bottom}}) {
        TPuntoCoord g;
        double pixel[2];
        if (!dc.ScreenToGeoD(x, y, g) || !mapa.Coord_A_Pixel(TPuntoCoordE(g), pixel, -1) || !Finito(pixel[0], pixel[1]))
            return -1;
        pxmin = std::min(pxmin, pixel[0]);
        pxmax = std::max(pxmax, pixel[0]);
        pymin = std::min(pymin, pixel[1]);
        pymax = std::max(pymax, pixel[1]);
    }
    visto = TRectIG(int(std::clamp(std::floor(pxmin), double(pixeles.left), double(pixeles.right))),
                    int(std::clamp(std::floor(pymin), double(pixeles.top), double(pixeles.bottom))),
                    int(std::clamp(std::ceil(pxmax), double(pixeles.left), double(pixeles.right))),
                    int(std::clamp(std::ceil(pymax), double(pixeles.top), double(pixeles.bottom))));
    return visto.right > visto.left && visto.bottom > visto.top ? 1 : 0;
}

} // namespace

bool TMapa::Visible_En(double escala_inversa, double rotacion) {
    if (!IsVisible()) return false;
    if (orientacion > -0.5f && orientacion_rango > -0.5f) {
        double d = std::fmod(std::fabs(rotacion - double(orientacion)), 2.0 * kPiMapa);
        if (d > kPiMapa) d = 2.0 * kPiMapa - d;
        if (d >= double(orientacion_rango)) return false;
    }
    if (zoom_maximo > 1e-6f && escala_inversa > double(zoom_maximo)) return false;
    if (zoom_minimo > 1e-6f && escala_inversa < double(zoom_minimo)) return false;
    return true;
}

double TMapa::Rotacion_Vista(IDCcoord& dc) {
    // North (projected +y) on the screen: (0, -s) in a north-up view, turned clockwise by the rotation.
    const double x = dc.W.m[0][1], y = -dc.W.m[1][1];
    if (!Finito(x, y) || (x == 0.0 && y == 0.0)) return 0.0;
    return std::atan2(x, y);
}

char TMapa::Letra_Orientacion(double rotacion) {
    double r = std::remainder(rotacion, 2.0 * kPiMapa); // -pi..pi
    const double a = r + kPiMapa;
    if (a >= 7.0 * kPiMapa / 4.0 || a <= kPiMapa / 4.0) return 'S';
    if (a <= 3.0 * kPiMapa / 4.0) return 'E';
    if (a <= 5.0 * kPiMapa / 4.0) return 'N';
    return 'W';
}

void TMapa::Trozos(double dx, double dy, double escala_inversa, int& columnas, int& filas) {
    float b = float(int(float(dx * kMetrosPorTrozo + 1.0)));
    float c = float(int(float(dy * kMetrosPorTrozo + 1.0)));
    const float limite = escala_inversa < 1000.0 ? 16.0f : 8.0f;
    const float mayor = std::max(b, c);
    if (mayor > limite) {
        b = float(int(b * limite / mayor));
        c = float(int(c * limite / mayor));
    }
    columnas = std::max(1, int(b));
    filas = std::max(1, int(c));
}

void TMapa::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) {
    if (dc.mode != 0) return;
    if (sels && sels->flags != 0) {
        Pinta_Borde(dc, sels->flags);
        if (sels->flags & 4) Pinta_Capas(dc, sub, 0xFFFFFFFFu);
    }
    if (vectorial) vectorial->Pinta_Elemento(dc, sub, sels);
}

bool TMapa::Pinta_Capas(IDCcoord& dc, TParamsSubTDib* sub, uint32_t flags) {
    if (!Visible_En(dc.GetInverseScale(), Rotacion_Vista(dc))) return false;
    if (NumHijos() > 0) return false;
    bool raster = false;
    if (flags & kCapaRaster) raster = Pinta_Raster(dc, sub);
    bool vector = false;
    if (vectorial) {
        vector = true;
        vectorial->Pinta_Mapa(dc, int(flags), nivel_forzado);
    }
    tiempo_capas = GetTickCountAdv();
    return !(flags & kCapaRaster) || raster || vector;
}

bool TMapa::Pinta_Raster(IDCcoord& dc, TParamsSubTDib* sub) {
    if (!imagen) return false;
    if (fichero_bitmap.strlen() == 0 && Nombre().strlen() > 0) return false;
    imagen_uso = imagen.get();
    const TProyeccion* vista = dc.GetProyeccion();
    if (!vista) return false;
    const int w = imagen->Width(), h = std::abs(imagen->Height());
    if (w < 1 || h < 1) return false;
    const TRectIG todo(0, 0, w, h);

    const double mpp = MetrosPorPixel();
    const bool grande = std::max(double(w) * mpp, double(h) * mpp) > kLadoMinimoTrozos;
    if (!(Config().UseTrapezoidMatrix && dc.mode == 0 && grande && dc.GetInverseScale() > kEscalaMinimaTrozos &&
          !proyeccion.Igual(*vista))) {
        trozos_pintados = 0;
        return Pinta_Trozo(dc, todo, false, sub);
    }

    // The part of the image within the latitudes the view can show.
    TRectIG zona = todo;
    const double banda = proyeccion.GetTipo() == 2 ? 70.0 : 80.0;
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    bool ok = true;
    for (double lat : {-banda, 0.0, banda})
        for (double lon = -180.0; lon <= 180.0 && ok; lon += 30.0) {
            double pixel[2];
            TPuntoReal real;
            real.x = lon;
            real.y = lat;
            TPuntoCoordE p;
            p.De_PuntoReal(real);
            if (!Coord_A_Pixel(p, pixel, -1)) continue;
            xmin = std::min(xmin, pixel[0]);
            xmax = std::max(xmax, pixel[0]);
            ymin = std::min(ymin, pixel[1]);
            ymax = std::max(ymax, pixel[1]);
        }
    if (xmin < xmax && ymin < ymax) {
        TRectIG r(int(std::clamp(std::floor(xmin), 0.0, double(w))), int(std::clamp(std::floor(ymin), 0.0, double(h))),
                  int(std::clamp(std::ceil(xmax), 0.0, double(w))), int(std::clamp(std::ceil(ymax), 0.0, double(h))));
        if (r.right > r.left && r.bottom > r.top) zona = r;
    }
    int columnas = 1, filas = 1;
    Trozos(double(zona.Width()) * mpp, double(zona.Height()) * mpp, dc.GetInverseScale(), columnas, filas);
    trozos_pintados = columnas * filas;
    const int aw = std::max(1, zona.Width() / columnas), ah = std::max(1, zona.Height() / filas);
    // Drawn when any piece drew (pieces off the screen draw nothing).
    bool alguno = false;
    for (int i = 0; i < columnas; ++i)
        for (int j = 0; j < filas; ++j) {
            TRectIG t(zona.left + i * aw, zona.top + j * ah, zona.left + (i + 1) * aw, zona.top + (j + 1) * ah);
            if (i == columnas - 1) t.right = zona.right;
            if (j == filas - 1) t.bottom = zona.bottom;
            t.right = std::min(t.right, w);
            t.bottom = std::min(t.bottom, h);
            alguno = Pinta_Trozo(dc, t, true, sub) || alguno;
        }
    return alguno;
}

bool TMapa::Rect_Pantalla(IDCcoord& dc, TRectIG& origen, TRectIG& pantalla, bool trozo, const TRectIG& pixeles) {
    if (pixeles.right <= pixeles.left || pixeles.bottom <= pixeles.top) return false;
    const TRectIG cliente = dc.GetClientRect();
    if (En3D_MapPaint(dc)) {
        // The cells are chosen by what the 3D view sees: the part of the image under the screen's corners,
        // or all of it when a corner shows no ground (the sky).
        pantalla = cliente;
        origen = pixeles;
        TRectIG visto;
        const int vistos = PixelesVistos_MapPaint(*this, dc, cliente, pixeles, visto);
        if (vistos == 0) return false;
        if (vistos > 0) origen = visto;
        return pantalla.right > pantalla.left && pantalla.bottom > pantalla.top;
    }
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    auto anyade = [&](double px, double py) {
        TPuntoCoordE g;
        double x, y;
        if (!Pixel_A_Coord(px, py, g, -1) || !dc.GeoToScreenE(g, x, y) || !Finito(x, y)) return false;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        return true;
    };
    const double l = pixeles.left, r = pixeles.right, t = pixeles.top, b = pixeles.bottom;
    if (!anyade(l, t) || !anyade(r, b)) return false;
    anyade(r, t);
    anyade(l, b);
    anyade((l + r) / 2, t);
    anyade((l + r) / 2, b);
    anyade(l, (t + b) / 2);
    anyade(r, (t + b) / 2);
    pantalla = TRectIG(
        int(std::max(std::floor(xmin), double(cliente.left))), int(std::max(std::floor(ymin), double(cliente.top))),
        int(std::min(std::ceil(xmax), double(cliente.right))), int(std::min(std::ceil(ymax), double(cliente.bottom))));
    if (pantalla.right <= pantalla.left || pantalla.bottom <= pantalla.top) return false;

    origen = pixeles;
    if (trozo) return true;
    TRectIG visto;
    const int vistos = PixelesVistos_MapPaint(*this, dc, cliente, pixeles, visto);
    if (vistos == 0) return false;
    if (vistos > 0) origen = visto;
    return true;
}

bool TMapa::Pinta_Trozo(IDCcoord& dc, const TRectIG& pixeles, bool trozo, TParamsSubTDib* sub) {
    const TProyeccion* vista = dc.GetProyeccion();
    if (!vista || !imagen_uso) return false;
    const bool misma = proyeccion.Igual(*vista) && datum == Indice_Datum_Configurado();
    TRectIG origen, pantalla;
    if (!Rect_Pantalla(dc, origen, pantalla, trozo, pixeles)) return false;

    letra_orientacion = Nombre().es_extension("CBIR") ? Letra_Orientacion(Rotacion_Vista(dc)) : '*';

    // Pixel -> screen through three corners of the part drawn.
    const double l = origen.left, r = origen.right, t = origen.top, b = origen.bottom;
    double s[3][2];
    const double px[3][2] = {{l, t}, {r, t}, {l, b}};
    // The 3D view on OpenGL draws a cell source's cells on the ground itself: a corner behind the camera,
    // which has no place on the screen, does not stop it.
    bool en_pantalla = true;
    for (int k = 0; k < 3 && en_pantalla; ++k) {
        TPuntoCoordE g;
        en_pantalla = Pixel_A_Coord(px[k][0], px[k][1], g, -1) && dc.GeoToScreenE(g, s[k][0], s[k][1]) &&
                      Finito(s[k][0], s[k][1]);
    }
    if (!en_pantalla && !(En3D_MapPaint(dc) && imagen_uso->Visor())) return false;
    TMatriz3 m;
    if (en_pantalla) {
        m.m[0][0] = (s[1][0] - s[0][0]) / (r - l);
        m.m[0][1] = (s[2][0] - s[0][0]) / (b - t);
        m.m[0][2] = s[0][0] - m.m[0][0] * l - m.m[0][1] * t;
        m.m[1][0] = (s[1][1] - s[0][1]) / (r - l);
        m.m[1][1] = (s[2][1] - s[0][1]) / (b - t);
        m.m[1][2] = s[0][1] - m.m[1][0] * l - m.m[1][1] * t;
    }

    TParamsSubTDib propios;
    TParamsSubTDib params = sub ? *sub : propios;
    // Mode 1 transparent colour, 2 opacity, 3 both; the matrix is always given (alpha 255 when opaque).
    TAdvStetchDIBitsData datos;
    modo_pintado = 0;
    if (color_transparente != -1) {
        modo_pintado |= TAdvStetchDIBitsData::kTransparente;
        datos.key_color = TColorIG(uint32_t(color_transparente));
    }
    if (opacidad != 255) modo_pintado |= TAdvStetchDIBitsData::kAlpha;
    datos.flags = modo_pintado | TAdvStetchDIBitsData::kAlpha;
    datos.alpha = std::clamp(int(opacidad), 0, 255);

    bool dibujado = false;
    const TRectIG cliente = dc.GetClientRect();
    if (imagen_uso->Visor()) {
        // Read at the screen's resolution, never finer than the image.
        const double ancho_pantalla = std::hypot(s[1][0] - s[0][0], s[1][1] - s[0][1]);
        const double alto_pantalla = std::hypot(s[2][0] - s[0][0], s[2][1] - s[0][1]);
        const int tw = int(std::clamp(std::ceil(std::min(r - l, ancho_pantalla)), 1.0, double(kLadoMaximoTemporal)));
        const int th = int(std::clamp(std::ceil(std::min(b - t, alto_pantalla)), 1.0, double(kLadoMaximoTemporal)));
        TDibIGformat temporal;
        params.dib = &temporal;
        int32_t nivel = nivel_forzado == kSinNivel ? -1 : nivel_forzado;
        params.nivel = &nivel;
        // The view the level is chosen for: the readers never read finer than twice what the centre of
        // the screen shows.
        params.dc = &dc;
        params.transformacion_vista = &m;
        // The 3D view on OpenGL draws the cells as meshes over the ground: the record carries the view, and
        // every painted cell gets its own transform.
        TMatriz3 proyectada;
        TAltServerRaster3D registro(dc.altServer);
        if (En3D_MapPaint(dc) && Pixel_A_Proyeccion_MapPaint(*this, dc, origen, proyectada) &&
            Registro3D_Mapa(dc, proyectada, 1.0 / std::max(double(MetrosPorPixel()), 1e-12), &registro, params))
            params.transformacion = &m;
        else if (!en_pantalla)
            return false;
        TRectIG zona = origen;
        // A source that drew its cells onto the context itself (3D) leaves the temporary image empty.
        const bool leido = imagen_uso->Genera_SubTdib2(TRectIG(0, 0, tw, th), zona, params);
        const bool en_contexto = leido && params.pintado == 2;
        if (!leido || (!en_contexto && !temporal.GetBits())) {
            texto_aviso = params.error;
            return false;
        }
        nivel_forzado = nivel;
        factor_pintado[0] = float(params.completitud);
        factor_pintado[1] = float(params.valor_informado);
        if (params.error.strlen() > 0)
            texto_aviso = params.error;
        else if (params.estado.strlen() > 0)
            texto_aviso = params.estado;
        if (en_contexto) {
            Pinta_Tiles(dc, m, misma, dc.mode == 2);
            return true;
        }
        const double fx = (r - l) / double(temporal.Width()), fy = (b - t) / double(temporal.AHeight());
        TMatriz3 local = m;
        // The image read has no place on the screen: only what the cells drew on the ground counts.
        if (!en_pantalla) return params.pintado == 2;
        local.m[0][2] = m.m[0][0] * l + m.m[0][1] * t + m.m[0][2];
        local.m[1][2] = m.m[1][0] * l + m.m[1][1] * t + m.m[1][2];
        local.m[0][0] *= fx;
        local.m[1][0] *= fx;
        local.m[0][1] *= fy;
        local.m[1][1] *= fy;
        datos.matrix = &local;
        dibujado = dc.StretchDIBits_Adv(cliente, TRectIG(0, 0, temporal.Width(), temporal.AHeight()), temporal, &datos);
    } else {
        datos.matrix = &m;
        dibujado = dc.StretchDIBits_Adv(cliente, origen, *imagen_uso, &datos);
        // A picture that cannot be drawn whole is read by cells from then on.
        if (!dibujado && imagen_uso == imagen.get() && imagen->FragmentaEnCeldas()) factor_pintado[0] = 0.5f;
    }
    Pinta_Tiles(dc, m, misma, dc.mode == 2);
    return dibujado;
}

void TMapa::Pinta_Borde(IDCcoord& dc, uint32_t flags) {
    if (dc.mode == 2 || es_mundo) return;
    TColorIG color;
    int ancho = 1;
    if (flags & 1) {
        color = TColorIG(kColorSeleccion | 0xFF000000u);
        ancho = kAnchoSeleccion;
    } else if (flags & 2) {
        color = TColorIG(kColorSeleccion2 | 0xFF000000u);
        ancho = kAnchoSeleccion2;
    } else {
        color = TColorIG(Config().Color_Marco_Mapas.AsTColorIG().col | 0xFF000000u);
    }
    if (borde_coords.puntos.empty() && fichero_vectorial.strlen() == 0) {
        Borde_Por_Defecto();
        borde_pixels.clear();
    }
    const std::vector<TPuntoCoord>& puntos = borde_coords.puntos;
    if (puntos.empty()) return;
    std::vector<TPointIG> pantalla;
    pantalla.reserve(puntos.size() + 1);
    for (const TPuntoCoord& p : puntos) {
        TPointIG s;
        if (dc.GeoToScreen(p, s)) pantalla.push_back(s);
    }
    if (pantalla.size() < 2) return;
    pantalla.push_back(pantalla.front());
    dc.SetPen(color, ancho);
    dc.Polyline(pantalla.data(), int(pantalla.size()), nullptr, ancho, false);
}
