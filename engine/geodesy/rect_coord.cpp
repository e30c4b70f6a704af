// Geographic rectangles: growing, testing and measuring extents in degrees, UTM or projections.
//
// Widths in degrees use a sphere of the configured datum's semi-major axis at the latitude nearest
// the equator; heights go through UTM northings. Both are estimates good to a fraction of a percent
// for the extents of maps and views, not survey measures.
#include "geodesy/rect_coord.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "geodesy/datums.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"

namespace {
// Margins of 0.1 m or more are applied in UTM metres.
constexpr double kMargenMinimoUTM = 0.1;
// Radius used to turn a margin in metres into degrees.
constexpr double kRadioMargen = 6300000.0;
// Zone numbers further apart than this make a UTM rectangle be handled in degrees.
constexpr int kDiferenciaZonasUTM = 2;
// Sides below this many metres make a rectangle small.
constexpr double kLadoPequenyo = 50.0;

// Copy of a point with another y, keeping its x, kind, zone and altitude; `y` must be in the same
// kind of coordinates as the point.
TPuntoCoordE Con_Y(const TPuntoCoordE& p, double y) {
    TPuntoCoordE r = p;
    r.y = y;
    return r;
}

TPuntoCoordE UTM_Extendido(const TPuntoUTM& u) {
    TPuntoCoordE e;
    e.De_PuntoUTM(u);
    return e;
}

// The corner held as UTM from its UTM coordinates, its altitude kept.
void A_UTM(TPuntoCoordE& esquina, const TPuntoUTM& u) {
    // Saved and put back around De_PuntoUTM, so that changing the coordinates does not cost the
    // corner its altitude.
    float altitud = esquina.altitude;
    esquina.De_PuntoUTM(u);
    esquina.altitude = altitud;
}
} // namespace

// The corners are taken in the order given. Callers that cannot promise south-west then north-east
// have to call Normaliza.
TRectCoord::TRectCoord(const TPuntoCoord& a, const TPuntoCoord& b) : esquina1(a), esquina2(b), estado(1) {
    esquina1.Limita_Y();
    esquina2.Limita_Y();
}

// Tells whether the rectangle can be worked in metres. Zones 30 and 32 qualify, 30 and 33 do not.
// Zones 60 and 1 are neighbours on the ground but differ by 59, so they are handled in degrees.
bool TRectCoord::Manejo_UTM() const {
    if (esquina1.kind != kTipoUTM) return false;
    return std::abs(static_cast<int>(esquina1.zone) - static_cast<int>(esquina2.zone)) <= kDiferenciaZonasUTM;
}

void TRectCoord::Mundo() {
    esquina1.x = -180.0;
    esquina1.y = -90.0;
    esquina2.x = 180.0;
    esquina2.y = 90.0;
    estado = 1;
}

void TRectCoord::Incrementa(const TPuntoCoord& p, double margen, bool plausible) {
    if (plausible && !p.En_Rango()) return;
    // The first point becomes both corners and fixes the kind of coordinates. There is no return
    // here, because the margin still has to be applied around it.
    if (estado == 0) {
        esquina1 = TPuntoCoordE(p);
        esquina2 = esquina1;
        estado = 1;
    }
    // The point is brought to the rectangle's own kind before comparing, since degrees and metres
    // cannot be compared with each other.
    TPuntoCoordE r(p);
    TPuntoUTM ur;
    if (esquina1.kind != kTipoUTM)
        r.Convierte(esquina1.kind, true, -1);
    else if (r.A_PuntoUTM_Extendido(ur)) // a UTM rectangle near the poles carries on its planes
        A_UTM(r, ur);
    float alt1 = esquina1.altitude, alt2 = esquina2.altitude;
    // A margin under 0.1 m is dropped altogether, and the rectangle grows in the coordinates it
    // already has.
    if (margen < kMargenMinimoUTM) {
        TPuntoCoordE mn = TPuntoCoordE::Min_X(r, esquina1);
        TPuntoCoordE mx = TPuntoCoordE::Max_X(r, esquina2);
        // An easting means something only within its zone, so x moves together with kind, zone and
        // band. The y is chosen separately, as the southernmost and the westernmost points may be
        // different ones.
        esquina1.x = mn.x;
        esquina1.kind = mn.kind;
        esquina1.zone = mn.zone;
        esquina1.band = mn.band;
        esquina2.x = mx.x;
        esquina2.kind = mx.kind;
        esquina2.zone = mx.zone;
        esquina2.band = mx.band;
        esquina1.y = TPuntoCoordE::Min_Y(r, esquina1);
        esquina2.y = TPuntoCoordE::Max_Y(r, esquina2);
    } else {
        TPuntoUTM u, c1, c2;
        r.A_PuntoUTM_Extendido(u);
        // Metres can be added only in UTM, so both corners are converted first. A rectangle held
        // in degrees stays in UTM after growing with a margin.
        if (esquina1.A_PuntoUTM_Extendido(c1)) A_UTM(esquina1, c1);
        if (esquina2.A_PuntoUTM_Extendido(c2)) A_UTM(esquina2, c2);
        TPuntoUTM v = u;
        v.easting = u.easting - margen;
        // The candidate takes the corner's y so that the two differ in x alone. For a point at
        // easting 500000 with a margin of 100, the candidates are 499900 here and 500100 for the
        // other corner.
        TPuntoCoordE mn = TPuntoCoordE::Min_X(Con_Y(UTM_Extendido(v), esquina1.y), esquina1);
        esquina1.x = mn.x;
        esquina1.zone = mn.zone;
        esquina1.band = mn.band;
        v.easting = u.easting + margen;
        TPuntoCoordE mx = TPuntoCoordE::Max_X(Con_Y(UTM_Extendido(v), esquina2.y), esquina2);
        esquina2.x = mx.x;
        esquina2.zone = mx.zone;
        esquina2.band = mx.band;
        // Starts again from the point itself, so the easting shift does not carry over to the
        // northing candidates.
        v = u;
        v.northing = u.northing - margen;
        esquina1.y = TPuntoCoordE::Min_Y(UTM_Extendido(v), esquina1);
        v.northing = u.northing + margen;
        esquina2.y = TPuntoCoordE::Max_Y(UTM_Extendido(v), esquina2);
    }
    // Altitudes are restored and then widened by the point alone: corner 1 holds the lowest and
    // corner 2 the highest, whichever corners they came from. The margin does not affect them.
    esquina1.altitude = alt1;
    esquina2.altitude = alt2;
    if (r.altitude < esquina1.altitude) esquina1.altitude = p.altitude;
    if (r.altitude > esquina2.altitude) esquina2.altitude = p.altitude;
    if (plausible) {
        esquina1.Limita_Y();
        esquina2.Limita_Y();
    }
}

void TRectCoord::Incrementa(const TPuntoCoordE& p, double margen, bool plausible) {
    Incrementa(p.A_PuntoCoord(-1), margen, plausible);
}

int32_t TRectCoord::Incrementa_Rect(const TRectCoord& otro) {
    // An empty rectangle adds nothing, and the returned zero tells the caller so. Corners are
    // added as plausible, so one out of range is skipped.
    if (otro.estado) {
        Incrementa(otro.esquina1.A_PuntoCoord(-1), 0.0, true);
        Incrementa(otro.esquina2.A_PuntoCoord(-1), 0.0, true);
    }
    return otro.estado;
}

bool TRectCoord::Incrementa_RectI(const TRectCoordI& r) {
    if (!r.Rellenado()) return false;
    Incrementa(r.Esquina_1(), 0.0, true);
    Incrementa(r.Esquina_2(), 0.0, true);
    return true;
}

// Borders count as inside. Corners in one UTM zone are compared in that zone's plane; mixed zones
// or degrees go through the general comparisons of TPuntoCoordE.
bool TRectCoord::Contiene(const TPuntoCoord& p) const {
    TPuntoCoordE e(p);
    if (esquina1.kind != kTipoUTM || esquina2.kind != kTipoUTM || esquina1.zone != esquina2.zone) {
        return TPuntoCoordE::Compara_X(e, esquina1) >= 0 && TPuntoCoordE::Compara_X(e, esquina2) <= 0 &&
               TPuntoCoordE::Compara_Y(e, esquina1) >= 0 && TPuntoCoordE::Compara_Y(e, esquina2) <= 0;
    }
    TPuntoUTM u, u1, u2;
    e.A_PuntoUTM_Extendido(u);
    // A point from a neighbouring zone is re-expressed in the rectangle's zone, because eastings
    // of two zones have different origins.
    if (u.zone != esquina1.zone) TPuntoUTM::Cambia_Zona(u, esquina1.Zona());
    esquina1.A_PuntoUTM_Extendido(u1);
    esquina2.A_PuntoUTM_Extendido(u2);
    return TPuntoUTM::Compara_X(u1, u) <= 0 && TPuntoUTM::Compara_X(u, u2) <= 0 && u1.northing <= u.northing &&
           u.northing <= u2.northing;
}

// Works on a copy converted to this rectangle's kind. They are disjoint when one lies wholly to
// one side of the other; the comparisons are strict, so rectangles that only touch do intersect.
bool TRectCoord::Intersecta(const TRectCoord& otro) const {
    TRectCoord o = otro;
    o.esquina1.Convierte(esquina1.kind, true, -1);
    o.esquina2.Convierte(esquina1.kind, true, -1);
    if (TPuntoCoordE::Compara_X(o.esquina2, esquina1) < 0 || TPuntoCoordE::Compara_X(esquina2, o.esquina1) < 0)
        return false;
    if (TPuntoCoordE::Compara_Y(o.esquina2, esquina1) < 0 || TPuntoCoordE::Compara_Y(esquina2, o.esquina1) < 0)
        return false;
    return true;
}

void TRectCoord::Normaliza() {
    if (!Manejo_UTM()) {
        if (esquina1.x > esquina2.x) std::swap(esquina1.x, esquina2.x);
    } else {
        TPuntoUTM u1, u2;
        esquina1.A_PuntoUTM_Extendido(u1);
        esquina2.A_PuntoUTM_Extendido(u2);
        // In UTM the whole corner is swapped, to keep each easting with its zone, and y is put
        // right afterwards. In one zone, (600000, 100) and (500000, 200) become (500000, 200) and
        // (600000, 100), then (500000, 100) and (600000, 200).
        if (TPuntoUTM::Compara_X(u1, u2) > 0) std::swap(esquina1, esquina2);
    }
    if (esquina1.y > esquina2.y) std::swap(esquina1.y, esquina2.y);
    esquina1.Limita_Y();
    esquina2.Limita_Y();
}

// Mean of the corners, in degrees or in the plane of the first corner's zone. `p` is written only
// on success; the result is false for an empty rectangle or a failed conversion.
bool TRectCoord::Centro(TPuntoCoord& p) const {
    if (estado == 0) return false;
    if (!Manejo_UTM()) {
        TPuntoReal a, b;
        if (!esquina1.A_PuntoReal(a, -1) || !esquina2.A_PuntoReal(b, -1)) return false;
        TPuntoCoord r;
        r.De_Doubles((a.x + b.x) / 2, (a.y + b.y) / 2);
        r.altitude = 0.0f;
        p = r;
        return true;
    }
    TPuntoUTM u2;
    esquina2.A_PuntoUTM_Extendido(u2);
    // Both eastings must belong to one zone before they are averaged.
    if (u2.zone != esquina1.zone && !TPuntoUTM::Cambia_Zona(u2, esquina1.Zona())) return false;
    TPuntoCoordE e;
    e.kind = esquina1.kind;
    e.zone = esquina1.zone;
    e.band = esquina1.band;
    e.x = (esquina1.x + u2.easting) / 2;
    e.y = (esquina1.y + u2.northing) / 2;
    p = e.A_PuntoCoord(-1);
    return true;
}

// Returns -1 when a corner cannot be converted. In degrees, a rectangle 1 degree wide between
// latitudes 60 and 61 measures cos(60) = 0.5 times a degree of the equator, about 55.7 km.
double TRectCoord::Ancho_Metros() const {
    if (!Manejo_UTM()) {
        TPuntoReal a, b;
        if (!esquina1.A_PuntoReal(a, -1) || !esquina2.A_PuntoReal(b, -1)) return -1.0;
        // The parallel nearest the equator is the longest one, so the width is that of the widest
        // side. A rectangle crossing the equator is measured on it.
        double phi = std::fabs(a.y) < std::fabs(b.y) ? a.y : b.y;
        if ((a.y < 0 && b.y > 0) || (a.y > 0 && b.y < 0)) phi = 0.0;
        double semieje = DatumPorIndice(-1).a;
        return std::fabs(a.x - b.x) * std::cos(phi * kPi / 180.0) * semieje * kPi / 180.0;
    }
    TPuntoUTM u2;
    esquina2.A_PuntoUTM_Extendido(u2);
    if (u2.zone != esquina1.zone && !TPuntoUTM::Cambia_Zona(u2, esquina1.Zona())) return -1.0;
    return std::fabs(esquina1.x - u2.easting);
}

double TRectCoord::Alto_Metros() const {
    if (estado == 0) return 0.0;
    TPuntoUTM u1, u2;
    esquina1.A_PuntoUTM_Extendido(u1);
    esquina2.A_PuntoUTM_Extendido(u2);
    // UTM northings south of the equator carry an offset of 10 000 000 m. Both go through
    // Norte_Continuo before subtracting, as a raw difference across the equator would include that
    // offset.
    u1.Norte_Continuo();
    u2.Norte_Continuo();
    return std::fabs(u1.northing - u2.northing);
}

double TRectCoord::Lado_Mayor() const {
    if (estado == 0) return 0.0;
    double w = Ancho_Metros(), h = Alto_Metros();
    // A failed width of -1 loses to the height, which is not negative.
    return w > h ? w : h;
}

bool TRectCoord::Es_Pequenyo() const {
    // The test of `estado` comes first because an empty rectangle has height 0 and could otherwise
    // pass as small.
    return estado != 0 && Ancho_Metros() < kLadoPequenyo && Alto_Metros() < kLadoPequenyo;
}

double TRectCoord::Rango_Altitud() const {
    return std::fabs(static_cast<double>(esquina1.altitude) - static_cast<double>(esquina2.altitude));
}

void TRectCoord::Incrementa_Margen(float metros) {
    double s = metros;
    // Metres become an angle on the margin sphere, the same for both axes: 1000 m gives about
    // 0.0091 degrees. A UTM rectangle takes the metres as they are.
    if (esquina1.kind != kTipoUTM) s = metros / kRadioMargen * 180.0 / kPi;
    esquina1.x -= s;
    esquina1.y -= s;
    esquina2.x += s;
    esquina2.y += s;
    esquina1.Limita_Y();
    esquina2.Limita_Y();
}

void TRectCoord::Cambia_Sistema(int desde, int hasta) {
    if (!estado) return;
    esquina1.Cambia_Sistema(desde, hasta);
    esquina2.Cambia_Sistema(desde, hasta);
}

void TRectCoord::Limita_Latitudes(double minimo, double maximo) {
    TPuntoReal a, b;
    // Both corners are converted before either is changed, so a failure leaves the rectangle
    // intact.
    if (!esquina1.A_PuntoReal(a, -1) || !esquina2.A_PuntoReal(b, -1)) return;
    // Each corner is clamped on its own, so a rectangle wholly outside collapses onto the limit:
    // latitudes 70 to 80 limited to 0..60 become 60 to 60.
    for (TPuntoReal* p : {&a, &b}) {
        if (p->y < minimo) p->y = minimo;
        if (p->y > maximo) p->y = maximo;
    }
    esquina1.De_PuntoReal(a);
    esquina2.De_PuntoReal(b);
}

void TRectCoord::Limita_Longitudes(double minimo, double maximo) {
    TPuntoReal a, b;
    // As in Limita_Latitudes, nothing changes unless both corners can be converted.
    if (!esquina1.A_PuntoReal(a, -1) || !esquina2.A_PuntoReal(b, -1)) return;
    for (TPuntoReal* p : {&a, &b}) {
        if (p->x < minimo) p->x = minimo;
        if (p->x > maximo) p->x = maximo;
    }
    esquina1.De_PuntoReal(a);
    esquina2.De_PuntoReal(b);
}

// Gives the corners in datum 0, converted from the configured one; Asigna_Grados makes the
// opposite change. An empty rectangle gives four zeros, so callers that must tell it from a real
// one at the origin have to check `estado`.
void TRectCoord::Obten_Grados(double& x1, double& y1, double& x2, double& y2) const {
    if (!estado) {
        x1 = y1 = x2 = y2 = 0.0;
        return;
    }
    TPuntoCoord a = esquina1.A_PuntoCoord(-1);
    TPuntoCoord b = esquina2.A_PuntoCoord(-1);
    a.Cambia_Sistema(-1, 0);
    b.Cambia_Sistema(-1, 0);
    x1 = a.Longitud();
    y1 = a.Latitud();
    x2 = b.Longitud();
    y2 = b.Latitud();
}

void TRectCoord::Obten_Grados_Rec(TRectIGd& r) const {
    double x1, y1, x2, y2;
    Obten_Grados(x1, y1, x2, y2);
    r.x1 = x1;
    r.x2 = x2;
    // The y values cross over: y1 receives the latitude of corner 2 and y2 that of corner 1, so a
    // normalised rectangle has north in y1.
    r.y1 = y2;
    r.y2 = y1;
}

// The points are not reordered, so x1, y1 should be the south-west corner. Altitudes are cleared
// before the datum change.
void TRectCoord::Asigna_Grados(double x1, double y1, double x2, double y2) {
    TPuntoCoord a, b;
    a.De_Doubles(x1, y1);
    b.De_Doubles(x2, y2);
    a.altitude = b.altitude = 0.0f;
    a.Cambia_Sistema(0, -1);
    b.Cambia_Sistema(0, -1);
    esquina1 = TPuntoCoordE(a);
    esquina2 = TPuntoCoordE(b);
    estado = 1;
}

// Copies the raw coordinates with no conversion: a UTM rectangle gives eastings and northings, and
// its zones are lost.
void TRectCoord::A_RectIGd(TRectIGd& r) const {
    r.x1 = esquina1.x;
    r.x2 = esquina2.x;
    r.y1 = esquina2.y;
    r.y2 = esquina1.y;
    r.Normalize();
}

// The corners go round the rectangle: south-west, south-east, north-east, north-west. The two
// southern ones take the altitude of corner 1 and the two northern ones that of corner 2.
void TRectCoord::Esquinas(TPuntoCoord out[4]) const {
    out[0] = esquina1.A_PuntoCoord(-1);
    out[1] = Con_Y(esquina2, esquina1.y).A_PuntoCoord(-1);
    out[2] = esquina2.A_PuntoCoord(-1);
    out[3] = Con_Y(esquina1, esquina2.y).A_PuntoCoord(-1);
    out[0].altitude = out[1].altitude = esquina1.altitude;
    out[2].altitude = out[3].altitude = esquina2.altitude;
}

TPuntoCoord TRectCoord::Esquina_SO() const {
    return esquina1.A_PuntoCoord(-1);
}

TPuntoCoord TRectCoord::Esquina_NE() const {
    return esquina2.A_PuntoCoord(-1);
}

TPuntoCoord TRectCoord::Esquina_NO() const {
    return Con_Y(esquina1, esquina2.y).A_PuntoCoord(-1);
}

TPuntoCoord TRectCoord::Esquina_SE() const {
    return Con_Y(esquina2, esquina1.y).A_PuntoCoord(-1);
}

TPuntoCoord TRectCoord::Centro_Esquinas() const {
    // Averages longitudes and latitudes even for a UTM rectangle, where Centro averages metres, so
    // the two centres can differ slightly.
    TPuntoCoord no = Esquina_NO(), se = Esquina_SE();
    // The word of the mean: (a + b) * 2^31/720 truncated.
    TPuntoCoord r;
    r.De_Enteros(Grados_a_Unidades((no.Longitud() + se.Longitud()) / 2),
                 Grados_a_Unidades((no.Latitud() + se.Latitud()) / 2));
    r.altitude = 0.0f;
    return r;
}

// ---- TRectCoordF --------------------------------------------------------------------------------

void TRectCoordF::De_RectCoord(const TRectCoord& r) {
    if (!r.estado) {
        Inicializa();
        return;
    }
    // Coordinates are copied unconverted, while Contiene and Puede_Cortar compare them with
    // degrees, so the source must be held in degrees. Near longitude 180 a float advances in steps
    // of about 0.000015 degrees, some 1.7 m at the equator.
    x1 = static_cast<float>(r.esquina1.x);
    y1 = static_cast<float>(r.esquina1.y);
    x2 = static_cast<float>(r.esquina2.x);
    y2 = static_cast<float>(r.esquina2.y);
}

bool TRectCoordF::Contiene(const TPuntoCoord& p, float m) const {
    float lon = static_cast<float>(p.Longitud()), lat = static_cast<float>(p.Latitud());
    // Borders are excluded: with `m` = 0 a point exactly on a side is outside. The margin is in
    // degrees.
    return x1 - m < lon && lon < x2 + m && y1 - m < lat && lat < y2 + m;
}

// Quick rejection. False means that both ends lie beyond the same side and the segment cannot
// cross; true only means that it may. With a rectangle 0..10 on both axes, the segment (-5, 8) to
// (2, 15) gives true yet passes outside the corner.
bool TRectCoordF::Puede_Cortar(const TPuntoCoord& a, const TPuntoCoord& b) const {
    double ax = a.Longitud(), ay = a.Latitud(), bx = b.Longitud(), by = b.Latitud();
    if (ax < x1 && bx < x1) return false;
    if (ax > x2 && bx > x2) return false;
    if (ay < y1 && by < y1) return false;
    if (ay > y2 && by > y2) return false;
    return true;
}

TRectCoordI TRectCoordF::A_Enteros() const {
    TRectCoordI r;
    r.x1 = Grados_a_Unidades(x1);
    r.y1 = Grados_a_Unidades(y1);
    r.x2 = Grados_a_Unidades(x2);
    r.y2 = Grados_a_Unidades(y2);
    return r;
}

// ---- TRectCoordI --------------------------------------------------------------------------------

void TRectCoordI::Incrementa(const TPuntoCoord& p) {
    // The first point sets all four sides, so the values of an empty rectangle never enter the
    // comparisons. Altitude is not kept.
    if (!Rellenado()) {
        x1 = x2 = p.lon;
        y1 = y2 = p.lat;
        return;
    }
    if (p.lon < x1) x1 = p.lon;
    if (p.lat < y1) y1 = p.lat;
    if (p.lon > x2) x2 = p.lon;
    if (p.lat > y2) y2 = p.lat;
}

bool TRectCoordI::Contiene(const TPuntoCoord& p, int32_t margen) const {
    // Sums in 64 bits: a wide margin on a rectangle at the edge of the word range cannot wrap.
    int64_t m = margen;
    return int64_t(x1) - m < p.lon && p.lon < int64_t(x2) + m && int64_t(y1) - m < p.lat && p.lat < int64_t(y2) + m;
}

bool TRectCoordI::Intersecta(const TRectCoordI& o) const {
    // Rectangles sharing just an edge intersect, whereas Contiene with no margin leaves out points
    // on the border.
    return !(o.x2 < x1 || x2 < o.x1 || o.y2 < y1 || y2 < o.y1);
}

bool TRectCoordI::Centro(TPuntoCoord& p) const {
    if (!Rellenado()) return false;
    // Sums in 64 bits: two words near 180 degrees would wrap in 32.
    p.De_Enteros(static_cast<int32_t>((int64_t(x1) + x2) / 2), static_cast<int32_t>((int64_t(y1) + y2) / 2));
    return true;
}

TPuntoCoord TRectCoordI::Esquina_1() const {
    TPuntoCoord p;
    p.De_Enteros(x1, y1);
    p.altitude = 0.0f;
    return p;
}

TPuntoCoord TRectCoordI::Esquina_2() const {
    TPuntoCoord p;
    p.De_Enteros(x2, y2);
    p.altitude = 0.0f;
    return p;
}

// ---- TRectIGd corners ---------------------------------------------------------------------------

vector2D Esquina_1(const TRectIGd& r, bool invierte_y) {
    // Corners 1 to 4 go round the rectangle, and `invierte_y` starts from the y2 side. For x 0..10
    // and y 0..5 they are (0,0), (10,0), (10,5), (0,5), or inverted (0,5), (10,5), (10,0), (0,0).
    return vector2D(r.x1, invierte_y ? r.y2 : r.y1);
}

vector2D Esquina_2(const TRectIGd& r, bool invierte_y) {
    return vector2D(r.x2, invierte_y ? r.y2 : r.y1);
}

vector2D Esquina_3(const TRectIGd& r, bool invierte_y) {
    return vector2D(r.x2, invierte_y ? r.y1 : r.y2);
}

vector2D Esquina_4(const TRectIGd& r, bool invierte_y) {
    return vector2D(r.x1, invierte_y ? r.y1 : r.y2);
}
