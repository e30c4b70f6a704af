// The map's calibration (map.h): its control points checked and projected, the matrix between projected
// coordinates and pixels fitted from them, the conversions through it, the mean calibration error, the
// resolution, frame calibrations for maps without an image and the two border polygons.
//
// Method: the matrix takes a projected point P (plus the calibration offset) to (px, -py), the pixel
// column and the negated row; it is fitted by ComputeTransformFromControlPoints (graphics), exact for
// two or three points (or four in projective mode) and least squares above. Its accuracy is that of
// the points and the projection; a fit that leaves a singular or non-finite matrix is refused, so a
// map never converts through NaN. Conversions apply the matrix to the projected point without the
// offset, as the maps written by other programs expect.

#include <algorithm>
#include <cmath>

#include "base/program_language.h"
#include "base/program_log.h"
#include "geodesy/datums.h"
#include "geodesy/distances.h"
#include "geodesy/rect_coord.h"
#include "graphics/control_points.h"
#include "maps/map.h"

namespace {

// Warning of a fit that gave no usable matrix.
constexpr int kWarningMatriz = 37001;
// A resolution closer to zero than this is no resolution.
constexpr float kResolucionMinima = 1e-7f;
// "MapScale" is used only above this many metres per pixel.
constexpr float kEscalaMinima = 0.01f;
// Border edges longer than this get intermediate points, about one every 200 km.
constexpr double kLadoBordeMaximo = 400000.0;
// At this rate an edge of 1,100,000 m gives int(5.5) = 5 stretches, so 4 points are added between
// its ends.
constexpr double kPuntosBordePorMetro = 0.000005;
// Text K143: the name of a new, blank map.
constexpr int kTextoMapaNuevo = 143;

// A negative index stands for the configured datum. Resolving it first lets -1 and that datum's
// own index compare as equal, so no needless conversion is made between them.
int Datum_Real(int d) {
    return d < 0 ? Indice_Datum_Configurado() : d;
}

bool Matriz_Finita(const TMatriz3& m) {
    for (const auto& fila : m.m)
        for (double v : fila)
            if (!std::isfinite(v)) return false;
    return true;
}

// Degrees of a point in a datum, converted from another when they differ.
bool Grados_En(const TPuntoCoordE& p, int desde, int hasta, TPuntoReal& r) {
    // The point is read in its own datum first. The conversion then works on r in place, so r can
    // hold a partial result when this returns false.
    if (!p.A_PuntoReal(r, desde)) return false;
    if (Datum_Real(desde) != Datum_Real(hasta)) {
        DString e;
        if (!Transforma_Grados_Datum(r, desde, hasta, e)) return false;
    }
    return std::isfinite(r.x) && std::isfinite(r.y);
}

} // namespace

// Fills proy_x and proy_y of the usable points, which Calcula_Matriz and Calcula_PixelsPorMetro
// read, so it has to run again whenever the projection, its zone or a point's coordinates change.
// With fewer than two points it fails without writing a message.
bool TMapa::Verifica_Calibracion(DString& error) {
    if (puntos.size() < 2) return false;
    const int32_t tipo_proy = proyeccion.GetTipo();
    if (tipo_proy == kProyUTM || tipo_proy == kProyDefault) {
        char zona[2] = {0, 0};
        proyeccion.GetZona(zona);
        // A zone byte of zero or less means that no zone is set yet. The cast gives the same test
        // whether plain char is signed or not. The zone is then taken from the mean position:
        // points at longitudes 2 and 4 give 3.
        if (static_cast<signed char>(zona[0]) <= 0) {
            double lon = 0.0, lat = 0.0;
            int n = 0;
            for (const TPuntoCalibracion& p : puntos) {
                TPuntoReal r;
                if (!p.Usable() || !p.coord.A_PuntoReal(r, -1) || !r.Valido()) continue;
                lon += r.x;
                lat += r.y;
                ++n;
            }
            if (n > 1) {
                TPuntoCoord medio;
                medio.De_Doubles(lon / n, lat / n);
                proyeccion.SetZona_Punto(medio);
            }
        }
    }
    // Two points in degrees get the same transformation type that Calibra_Rectangulo sets for its
    // two corners. The member is changed, so the choice stays for later fits.
    if (tipo_proy == kProyLatLon && puntos.size() == 2) tipo_transformacion = 1;
    int usables = 0;
    for (size_t i = 0; i < puntos.size(); ++i) {
        TPuntoCalibracion& p = puntos[i];
        if (!p.Usable()) continue;
        ++usables;
        // In this mode the projected values are the input and coord was derived from them in
        // Finaliza_Calibracion, so projecting again would overwrite what was given.
        if (modo_coordenadas == 1) continue;
        vector3D v;
        // The first point that fails ends the check, and the points before it already carry their
        // new projected values. The index in the message counts unusable points too.
        if (!proyeccion.Proyecta_PuntoE(p.coord, v, datum) || !std::isfinite(v.x) || !std::isfinite(v.y)) {
            DString def;
            proyeccion.Guarda_Definicion(def);
            error = "Error calculating projection point: ";
            error << int(i) << "  Projection: " << def << "  Point: " << p.coord.x << "," << p.coord.y;
            return false;
        }
        p.proy_x = v.x;
        p.proy_y = v.y;
    }
    if (usables < 2) {
        error = "Map with wrong calibration points";
        return false;
    }
    return true;
}

// Fits into local matrices and assigns the members only after the checks, so a failed fit leaves
// the previous pair in place. It relies on projected values already computed by
// Verifica_Calibracion.
bool TMapa::Calcula_Matriz() {
    std::vector<vector2D> origen, destino;
    for (const TPuntoCalibracion& p : puntos) {
        if (!p.Usable()) continue;
        origen.emplace_back(p.proy_x + offset_x, p.proy_y + offset_y);
        // Rows grow downwards while projected y normally grows upwards, hence the sign: pixel
        // (100, 250) becomes (100, -250). Proyectado_A_Pixel and Pixel_A_Proyectado undo the same
        // negation, so the three must change together.
        destino.emplace_back(double(p.pixel_x), -double(p.pixel_y));
    }
    if (origen.size() < 2) return false;
    for (size_t i = 0; i < origen.size(); ++i)
        if (!std::isfinite(origen[i].x) || !std::isfinite(origen[i].y) || !std::isfinite(destino[i].x) ||
            !std::isfinite(destino[i].y))
            return false;
    TMatriz3 m, inversa;
    bool ok = ComputeTransformFromControlPoints(int(origen.size()), origen.data(), destino.data(), tipo_transformacion,
                                                m) != 0;
    // Duplicate or degenerate points can leave a matrix that cannot be inverted or holds no number:
    // such a fit is a failure, never a map converting through it.
    if (ok) ok = Matriz_Finita(m) && m.Inverse(inversa) && Matriz_Finita(inversa);
    if (!ok) {
        Warning_Orvandal(kWarningMatriz, "Error Calculando Transf. Matrix", 0);
        return false;
    }
    // Both directions must be applied in the same mode, so the inverse takes the flag of the
    // fitted matrix.
    inversa.projective = m.projective;
    matriz = m;
    matriz_inversa = inversa;
    return true;
}

// Prepares the points for Calcula_Matriz but does not promise a current matrix: for most
// projections none is fitted here, and after the zone search matriz may still belong to the last
// zone tried.
bool TMapa::Finaliza_Calibracion(DString& error) {
    if (NumHijos() > 0) {
        bool ok = true;
        // The call stands to the left of &&, so the remaining children are still finalized after
        // one has failed.
        for (int i = 0; i < NumHijos(); ++i)
            if (TMapa* h = Hijo(i)) ok = h->Finaliza_Calibracion(error) && ok;
        return ok;
    }
    // Here the points come with projected values, and their coordinates are derived before
    // Verifica_Calibracion reads them.
    if (modo_coordenadas == 1) {
        for (size_t i = 0; i < puntos.size(); ++i) {
            TPuntoCalibracion& p = puntos[i];
            TPuntoCoordE c;
            if (!proyeccion.Desproyecta_PuntoE(vector3D(p.proy_x, p.proy_y, 0.0), c, datum)) {
                error = "Error calculating coordinate point: ";
                error << int(i) << " (" << p.proy_x << "," << p.proy_y << ")";
                return false;
            }
            p.coord = c;
        }
    }
    if (!Verifica_Calibracion(error)) return false;
    if (proyeccion.GetTipo() == kProyDefault) {
        DString e;
        // The zone search starts only when the fit from the central zone misses by more than a
        // millionth of the map's longer side. With exactly two points Error_Medio leaves
        // error_medio unchanged, so no neighbour can be lower and the central zone stays.
        if (Calcula_Matriz() && Error_Medio(e) && error_medio > 1e-6) {
            char zona[2] = {0, 0};
            proyeccion.GetZona(zona);
            const int centro = static_cast<signed char>(zona[0]);
            int mejor = centro;
            double menor = error_medio;
            // Tries the zones on either side, since the mean position may fall next to the zone
            // the map was drawn in. Centre 30 tries 29 and 31; centre 1 tries just 2, as the range
            // does not wrap round.
            for (int z = centro - 1; z <= centro + 1; ++z) {
                if (z < 1 || z > 60 || z == centro) continue;
                char prueba[2] = {char(z), zona[1]};
                proyeccion.SetZona(prueba);
                // The order matters: the points are projected again in the trial zone, then the
                // matrix is fitted, then its error is measured through that matrix.
                if (Verifica_Calibracion(e) && Calcula_Matriz() && Error_Medio(e) && error_medio < menor) {
                    menor = error_medio;
                    mejor = z;
                }
            }
            // The projection still holds the last zone tried, so the best one is set back and the
            // points are projected in it once more.
            char elegida[2] = {char(mejor), zona[1]};
            proyeccion.SetZona(elegida);
        }
        return Verifica_Calibracion(error);
    }
    return true;
}

// Measures how far the fitted matrix puts the points from their given coordinates, as a fraction
// of the map's longer side. The first two points are left out of the mean, and with no more than
// two error_medio is not touched.
bool TMapa::Error_Medio(DString& error) {
    if (puntos.size() <= 2) return true;
    double suma = 0.0;
    for (size_t i = 2; i < puntos.size(); ++i) {
        const TPuntoCalibracion& p = puntos[i];
        TPuntoCoordE c;
        TPuntoReal a, b;
        if (!Pixel_A_Coord(p.pixel_x, p.pixel_y, c, datum) || !c.A_PuntoReal(a, datum) ||
            !p.coord.A_PuntoReal(b, datum)) {
            error = "Error in the projection calculations. (proy=>coords)";
            return false;
        }
        // A negative distance is treated as a failed calculation; adding it would lower the mean.
        const double d = Distancia_Grados(a, b, 1);
        if (d < 0.0) {
            error = "Error in the projection calculations. (proy=>coords)";
            return false;
        }
        suma += d;
    }
    const double media = suma / double(puntos.size() - 2);
    const float r = Resolucion();
    const double mpp = std::fabs(r) > kResolucionMinima ? 1.0 / r : 1.0;
    // The longer side in metres: 5000 pixels at 0.5 pixels per metre are 10000 m, so a mean miss
    // of 50 m gives 0.005. A map without a size keeps the plain mean distance.
    const double lado = std::max(double(std::max(ancho, 0)), double(std::max(alto, 0))) * mpp;
    error_medio = lado > 0.0 ? media / lado : media;
    return true;
}

// ---- Conversions ----

bool TMapa::Proyectado_A_Pixel(double x, double y, double pixel[2]) const {
    const vector2D v = matriz.Transform(vector2D(x, y));
    // The output is written only after this test, so on failure the caller's pixel keeps its old
    // values.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    pixel[0] = v.x;
    pixel[1] = -v.y;
    return true;
}

// Goes from the point's datum to degrees in the map's datum, then to projected coordinates, then
// through the matrix. The result is not limited to the image: a point off the map gives negative
// or too large pixels.
bool TMapa::Coord_A_Pixel(const TPuntoCoordE& punto, double pixel[2], int datum_punto) const {
    if (!punto.Rellenado()) return false;
    TPuntoReal r;
    if (!Grados_En(punto, datum_punto, datum, r)) return false;
    TPuntoCoordE q;
    q.De_PuntoReal(r);
    vector3D v;
    if (!proyeccion.Proyecta_PuntoE(q, v, datum)) return false;
    return Proyectado_A_Pixel(v.x, v.y, pixel);
}

// The row is negated on the way in because matriz_inversa starts from the (px, -py) plane of the
// fit.
bool TMapa::Pixel_A_Proyectado(double x, double y, double xy[2]) const {
    const vector2D v = matriz_inversa.Transform(vector2D(x, -y));
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    xy[0] = v.x;
    xy[1] = v.y;
    return true;
}

bool TMapa::Pixel_A_Coord(double x, double y, TPuntoCoordE& punto, int datum_deseado) const {
    double xy[2];
    if (!Pixel_A_Proyectado(x, y, xy)) return false;
    TPuntoCoordE c;
    if (!proyeccion.Desproyecta_PuntoE(vector3D(xy[0], xy[1], 0.0), c, datum)) return false;
    // Some projections answer in their own zoned form: the answer is always degrees.
    TPuntoReal r;
    if (!Grados_En(c, datum, datum_deseado, r)) return false;
    // The output is cleared and filled after the last step that can fail, so a false return leaves
    // it as it was.
    punto = TPuntoCoordE();
    punto.De_PuntoReal(r);
    return true;
}

bool TMapa::Rect_Pixel_A_Coord(const TRectIGd& pixeles, TRectCoord& geo) const {
    double a[2], b[2];
    if (proyeccion.Es_Vacia() || !Pixel_A_Proyectado(pixeles.x1, pixeles.y1, a) ||
        !Pixel_A_Proyectado(pixeles.x2, pixeles.y2, b))
        return false;
    const TRectIGd proyectado(vector2D(a[0], a[1]), vector2D(b[0], b[1]));
    TRectCoord r;
    if (!proyeccion.Desproyecta_Rect(proyectado, r)) return false;
    // The result enlarges geo instead of replacing it, so a caller can gather several rectangles
    // and must start from a suitable one.
    geo.Incrementa_Rect(r);
    return true;
}

// ---- Resolution ----

float TMapa::Calcula_PixelsPorMetro(int /*modo*/) {
    // The sources are tried in order and the first that applies answers: the given scale, the
    // vector map, the stored value, the world measure, the children, the first two points. A scale
    // of 2.5 metres per pixel returns 0.4.
    if (escala_mapa > kEscalaMinima) return 1.0f / escala_mapa;
    if (vectorial) {
        const float s = vectorial->MetrosPorPixel();
        return std::fabs(s) > kResolucionMinima ? 1.0f / s : 1.0f;
    }
    // A stored value wins over the points, so moving them does not change the answer until this
    // member is reset.
    if (pixeles_por_metro > 0.0f) return pixeles_por_metro;
    if (es_mundo) {
        // Half the equator, between longitudes -90 and 90, against its length on datum 0.
        TPuntoCoordE este, oeste;
        este.x = 90.0;
        este.y = 0.0;
        oeste.x = -90.0;
        oeste.y = 0.0;
        double a[2], b[2];
        // Needs a fitted matrix, since Coord_A_Pixel goes through it. The datum's existence is
        // tested before its axis is read.
        if (DatumExiste(0) && Coord_A_Pixel(este, a, datum) && Coord_A_Pixel(oeste, b, datum))
            return float(std::hypot(a[0] - b[0], a[1] - b[1]) / (DatumPorIndice(0).a * M_PI));
        return 1.0f;
    }
    if (NumHijos() > 0) {
        float mayor = 0.0f;
        // A group takes the largest value among its children, that is, its finest map, and stores
        // it for later calls.
        for (int i = 0; i < NumHijos(); ++i)
            if (TMapa* h = Hijo(i)) mayor = std::max(mayor, h->Calcula_PixelsPorMetro(0));
        if (mayor > 0.0f) pixeles_por_metro = mayor;
        return mayor > 0.0f ? mayor : 1.0f;
    }
    if (puntos.size() < 2) return 1.0f;
    const TPuntoCalibracion& p0 = puntos[0];
    const TPuntoCalibracion& p1 = puntos[1];
    const double pixeles = std::hypot(double(p0.pixel_x) - p1.pixel_x, double(p0.pixel_y) - p1.pixel_y);
    double metros = std::hypot(p0.proy_x - p1.proy_x, p0.proy_y - p1.proy_y);
    double kx = 1.0, ky = 1.0;
    // The mean factor at the first point turns projected length into ground length: with both at
    // 0.5, 2000 projected units count as 1000 m. Without usable factors the projected length
    // stands.
    if (proyeccion.Factores_Escala(p0.coord.A_PuntoCoord(datum), kx, ky) && std::isfinite(kx) && std::isfinite(ky))
        metros *= (kx + ky) / 2.0;
    // The floor of one metre avoids dividing by zero when the two points coincide. 500 pixels over
    // 1000 m give 0.5.
    const double r = pixeles / std::max(1.0, metros);
    // The fallback of 1 is returned without being stored, so a later call measures again.
    if (!std::isfinite(r) || std::fabs(r) < kResolucionMinima) return 1.0f;
    pixeles_por_metro = float(r);
    return pixeles_por_metro;
}

float TMapa::MetrosPorPixel() {
    if (vectorial) return vectorial->MetrosPorPixel();
    const float r = Calcula_PixelsPorMetro(0);
    // A value too close to zero is returned as it is, because its inverse would be huge or
    // infinite.
    return std::fabs(r) > kResolucionMinima ? 1.0f / r : r;
}

float TMapa::Resolucion() {
    // Pixels per metre. A vector map with no bitmap answers from its own scale, ahead of
    // escala_mapa, which Calcula_PixelsPorMetro would prefer.
    if (fichero_bitmap.strlen() == 0 && vectorial) {
        const float s = vectorial->MetrosPorPixel();
        if (s > kResolucionMinima) return 1.0f / s;
    }
    return Calcula_PixelsPorMetro(0);
}

// ---- Frame calibrations ----

bool TMapa::Calibra_Rectangulo(const TPuntoCoordE& esquina0, const TPuntoCoordE& esquina1, int w, int h,
                               const TProyeccion* proyeccion_dada) {
    // Fits the two corners into a frame of at most w by h pixels with one scale for both axes, so
    // one side usually comes out shorter. The first corner lands at the bottom left and the second
    // at the top right.
    tipo_transformacion = 1;
    datum = Indice_Datum_Configurado();
    if (puntos.size() < 2) puntos.resize(2);
    puntos[0] = TPuntoCalibracion();
    puntos[1] = TPuntoCalibracion();
    puntos[0].coord = esquina0;
    puntos[1].coord = esquina1;
    bool polar = false;
    for (const TPuntoCoordE* e : {&esquina0, &esquina1}) {
        TPuntoUTM u;
        // A northing of 8,000,000 m lies at roughly 72 degrees of latitude. Mercator stretches
        // without limit towards the poles, so beyond that degrees are used, even when the caller
        // supplied a Mercator projection.
        if (e->kind == kTipoUTM ? std::fabs(e->y) > 8000000.0
                                : (e->A_PuntoUTM_Extendido(u) && std::fabs(u.northing) > 8000000.0))
            polar = true;
    }
    if (proyeccion_dada && !proyeccion_dada->Es_Vacia() && !(polar && proyeccion_dada->GetTipo() == kProyMercator))
        proyeccion.Copia(proyeccion_dada);
    else
        proyeccion.Crea_Por_Id(polar ? kProyLatLon : kProyMercator);
    puntos[0].pixel_x = puntos[0].pixel_y = puntos[1].pixel_x = puntos[1].pixel_y = 0.0f;
    DString e;
    if (!Verifica_Calibracion(e)) return false;
    double dx = puntos[0].proy_x - puntos[1].proy_x;
    double dy = puntos[0].proy_y - puntos[1].proy_y;
    // Corners that share a coordinate would otherwise divide by zero below. The sign lost here
    // does not matter, as the scales use absolute values.
    if (std::fabs(dx) < 0.0001) dx = 0.0001;
    if (std::fabs(dy) < 0.0001) dy = 0.0001;
    const double sx = w / std::fabs(dx);
    const double sy = h / std::fabs(dy);
    // The smaller scale is the one at which both sides fit. With w = h = 800, dx = 1600 and dy =
    // 800, sx is 0.5 and sy is 1, so the width stays 800 and the height becomes 400.
    if (sx < sy) {
        if (sy < 1e-8) return false;
        puntos[0].pixel_y = float(sx / sy * h);
        puntos[1].pixel_x = float(w);
        ancho = w;
        alto = int32_t(sx / sy * h);
    } else {
        if (sx < 1e-8) return false;
        puntos[1].pixel_x = float(sy / sx * w);
        puntos[0].pixel_y = float(h);
        ancho = int32_t(sy / sx * w);
        alto = h;
    }
    if (!hijos) {
        mapa_blanco = 1;
        SetNombre(TStringNomFitx(IdiomaGPS().mapas[kTextoMapaNuevo].c_str()));
        fichero_bitmap.Vacia();
    }
    // Comes last because the fit needs both the projected values from Verifica_Calibracion and the
    // pixel corners set after it.
    return Calcula_Matriz();
}

// ---- Borders ----

void TMapa::Borde_Por_Defecto() {
    // An existing border is kept and marked with borde_dentro; otherwise the border is the whole
    // image, clockwise on screen from the top left. With neither border nor size, the call below
    // finds nothing to convert.
    if (!borde_pixels.empty()) {
        borde_dentro = 1;
    } else if (ancho > 0 && alto > 0) {
        borde_pixels = {vector2D(0, 0), vector2D(ancho, 0), vector2D(ancho, alto), vector2D(0, alto)};
        borde_dentro = 0;
    }
    Borde_Coords_Desde_Pixels();
}

// All or nothing: if one point cannot be converted the coordinate border ends up empty, not
// missing a corner. An empty pixel border leaves the old coordinates untouched.
void TMapa::Borde_Coords_Desde_Pixels() {
    if (borde_pixels.empty()) return;
    std::vector<TPuntoCoord>& salida = borde_coords.puntos;
    salida.clear();
    auto convierte = [this](const vector2D& px, TPuntoCoord& out) {
        TPuntoCoordE c;
        if (!Pixel_A_Coord(px.x, px.y, c, -1)) return false;
        TPuntoReal r;
        if (!c.A_PuntoReal(r, -1) || !r.Valido()) return false;
        out.De_Doubles(r.x, r.y);
        out.altitude = -1.0f;
        return out.Rellenado();
    };
    // Intermediate points along the pixel edge from a to b, when the edge is long on the ground.
    auto intermedios = [&](const vector2D& a, const vector2D& b, const TPuntoCoord& ca, const TPuntoCoord& cb) {
        TPuntoReal ra, rb;
        ra.x = ca.Longitud();
        ra.y = ca.Latitud();
        rb.x = cb.Longitud();
        rb.y = cb.Latitud();
        const double d = Distancia_Grados(ra, rb, 1);
        // Written as a negation so that a distance that is not a number also adds no points.
        if (!(d > kLadoBordeMaximo)) return true;
        const int n = int(d * kPuntosBordePorMetro);
        // Runs from 1 to n - 1 because the main loop adds the ends. The steps are even in pixels,
        // so the points follow the straight image edge, which may be curved on the ground.
        for (int k = 1; k < n; ++k) {
            const double f = double(k) / n;
            TPuntoCoord c;
            if (!convierte(vector2D(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f), c)) return false;
            salida.push_back(c);
        }
        return true;
    };
    bool ok = true;
    TPuntoCoord primero, anterior;
    for (size_t i = 0; ok && i < borde_pixels.size(); ++i) {
        TPuntoCoord c;
        if (!convierte(borde_pixels[i], c)) {
            ok = false;
            break;
        }
        // The intermediate points go in before the corner they lead to, which keeps the polygon in
        // order.
        if (i > 0)
            ok = intermedios(borde_pixels[i - 1], borde_pixels[i], anterior, c);
        else
            primero = c;
        salida.push_back(c);
        anterior = c;
    }
    // Closes the ring from the last corner to the first. The first is not added again, as the line
    // is marked closed below. With two corners this edge would only retrace the other.
    if (ok && borde_pixels.size() > 2) ok = intermedios(borde_pixels.back(), borde_pixels.front(), anterior, primero);
    if (!ok) {
        salida.clear();
        return;
    }
    borde_coords.Calcula_Rect();
    borde_coords.tipo = TPolilineaCoords::kCerrada;
}

void TMapa::Borde_Pixels_Desde_Coords() {
    if (borde_coords.puntos.empty()) return;
    borde_pixels.clear();
    for (const TPuntoCoord& p : borde_coords.puntos) {
        double px[2];
        // Unlike the opposite conversion, a point that fails is dropped and the rest are kept.
        if (!Coord_A_Pixel(TPuntoCoordE(p), px, -1)) continue;
        borde_pixels.emplace_back(px[0], px[1]);
        // One coordinate more than a pixel inside the frame is enough. On a 1000 by 800 map (0, 0)
        // and (1000, 800) leave the flag alone, while (500, 0) sets it; it is not cleared here.
        if ((px[0] > 1 && px[0] < ancho - 1) || (px[1] > 1 && px[1] < alto - 1)) borde_dentro = 1;
    }
}
