// Distances and bearings.
//
// Methods:
// - the UTM plane: exact within a zone; zones up to two apart and points across the equator are
//   brought together, farther zones go by great circle; beyond 84 N and 80 S the zone's plane is
//   carried on;
// - the great circle on a sphere of 6,371,000 m: about 0.5% off the ellipsoid, handing over to the
//   flat method below 10 m;
// - the ellipsoid of datum 0: an Andoyer-Lambert style first-order correction up to 1,000 km (within
//   about 7e-5 there), beyond it GeographicLib's rigorous inverse geodesic (to the nanometre,
//   antipodes included);
// - flat: degree differences scaled by the cosine of the first latitude (short distances only);
// - fast: a single-precision sum 0.7 |dlon| + |dlat| for proximity tests (a bound, not a distance).
// Bearings on the ellipsoid use the same split: the first-order auxiliary quantities (within 0.01
// degree up to 1,000 km), then the inverse geodesic. Points along a course use the sphere. Every
// method takes the shorter way round: longitude differences are brought into (-180, 180] degrees.
// Degrees that are not finite, or latitudes beyond +-90, have no distance.
#include "geodesy/distances.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/dstring.h"
#include "geodesy/datums.h"
#include "geodesy/great_circle.h"
#include "geodesy/transverse_mercator.h"

namespace {
constexpr double kGradARadDistancia = 0.017453292519943295;
constexpr double kRadAGradDistancia = 57.29577951308232;
constexpr double kRadioEsfera = 6371000.0;
constexpr double kInversoRadioEsfera = 1.5696123057604772e-07;
constexpr double kMetrosPorGradoPlano = 111194.92664455874;
constexpr float kMetrosPorGradoRapido = 111194.93f;
constexpr double kMinimoCirculoMaximo = 10.0;
constexpr double kCosenoMaximo = 0.999999999999999;
constexpr double kDosPi = 6.283185307179586;
// Altitudes below this count as none in slant distances.
constexpr float kAltitudMinima = -950.0f;
// Beyond 2^24 word units (about 1.4 degrees) the integer estimate gives up.
constexpr int64_t kLimiteAprox = 1 << 24;
// Beyond this many metres the ellipsoid's first-order formulas hand over to the inverse geodesic.
constexpr double kLimiteSerieElipsoide = 1000000.0;

// A longitude difference in degrees brought into (-180, 180].
double Diferencia_Longitud(double d) {
    if (d > -180.0 && d <= 180.0) return d;
    return -Normaliza_Longitud(-d);
}

// The inverse geodesic on a datum's ellipsoid. Building the solver costs about as much as one
// solution, so each thread keeps the last one it built.
bool Geodesica_Inversa(const TDatum& d, const TPuntoReal& a, const TPuntoReal& b, double& s12, double& azi1) {
    thread_local std::optional<GeographicLib::Geodesic> geodesica;
    thread_local double semieje = 0.0, inv_f = 0.0;
    if (!geodesica || semieje != d.a || inv_f != d.inv_f) {
        geodesica.reset();
        try {
            geodesica.emplace(d.a, d.inv_f > 0.0 ? 1.0 / d.inv_f : 0.0);
        } catch (...) {
            return false; // an ellipsoid the solver refuses (no positive axis)
        }
        semieje = d.a;
        inv_f = d.inv_f;
    }
    double azi2;
    geodesica->Inverse(a.y, a.x, b.y, b.x, s12, azi1, azi2);
    return std::isfinite(s12) && std::isfinite(azi1);
}

// Both points valid.
double Circulo_Maximo(const TPuntoCirculo& a, const TPuntoCirculo& b) {
    double v = std::cos(a.lon_rad - b.lon_rad) * b.cos_lat * a.cos_lat + b.sin_lat * a.sin_lat;
    if (v >= 1.0) return 0.0;
    double angulo = v < kCosenoMaximo ? std::acos(v) : 0.0;
    double d = kRadioEsfera * angulo;
    if (d < kMinimoCirculoMaximo) return Distancia_Grados(a.grados, b.grados, 4);
    return d;
}

double Plana(const TPuntoReal& a, const TPuntoReal& b) {
    double dy = a.y - b.y;
    double dx = Diferencia_Longitud(a.x - b.x) * std::cos(a.y * kGradARadDistancia);
    return std::sqrt(dy * dy + dx * dx) * kMetrosPorGradoPlano;
}

double Rapida(const TPuntoReal& a, const TPuntoReal& b) {
    float dx = static_cast<float>(Diferencia_Longitud(a.x - b.x) * 0.7);
    float dy = static_cast<float>(a.y - b.y);
    float suma = static_cast<float>(std::fabs(static_cast<double>(dx)) + std::fabs(static_cast<double>(dy)));
    return static_cast<double>(suma * kMetrosPorGradoRapido);
}

// Auxiliary quantities shared by the ellipsoid distance and azimuth.
struct TAuxiliares {
    double F, K, V, L, Fi, m, n, t, q;
    TAuxiliares(double f1, double l1, double f2, double l2, double e2) {
        F = (f1 + f2) / 2;
        double cf = std::cos(F);
        K = e2 * cf * cf;
        V = 1 + K;
        L = (l2 - l1) / 2;
        Fi = (f2 - f1) / (2 * V);
        m = std::cos(L) * std::sin(Fi);
        n = cf * std::sin(L);
        double tf = std::tan(F);
        t = tf * tf;
        q = m * m * K;
    }
};

// b's longitude moved by whole turns to lie within half a turn east or west of a's.
double Longitud_Cercana(const TPuntoReal& a, const TPuntoReal& b) {
    double d = b.x - a.x;
    return (d > -180.0 && d <= 180.0) ? b.x : a.x + Diferencia_Longitud(d);
}

// The first-order distance on an ellipsoid from the auxiliary quantities (longitudes in radians on
// either sign convention).
double Distancia_Serie(const TDatum& d, const TAuxiliares& x) {
    double P = x.m * (1 - x.n * x.n * x.K / 3 + x.q * (x.V - (5 - 4 * x.V) * x.t) / 2);
    double Q = x.n * (1 + x.q * (1 + (2 * x.V + 7) * x.t) / 6);
    double s = std::sqrt(P * P + Q * Q);
    double sigma = s < 1.0 ? std::atan(s / std::sqrt(1 - s * s)) : M_PI / 2;
    return 2 * d.c * sigma / std::sqrt(x.V);
}

double Elipsoide(const TPuntoReal& a, const TPuntoReal& b) {
    const TDatum& d = DatumPorIndice(0);
    TAuxiliares x(a.y * kGradARadDistancia, a.x * kGradARadDistancia, b.y * kGradARadDistancia,
                  Longitud_Cercana(a, b) * kGradARadDistancia, d.e2);
    double s = Distancia_Serie(d, x);
    if (s <= kLimiteSerieElipsoide) return s;
    double azi1;
    if (!Geodesica_Inversa(d, a, b, s, azi1)) return -1.0;
    return s;
}
} // namespace

double Distancia_Grados(const TPuntoReal& a, const TPuntoReal& b, int metodo) {
    if (!a.Valido() || !b.Valido()) return -1.0;
    switch (metodo) {
    case kDistanciaCirculoMaximo:
    case kDistanciaCirculoMaximo2:
        return Circulo_Maximo(TPuntoCirculo(a), TPuntoCirculo(b));
    case kDistanciaElipsoide:
        return Elipsoide(a, b);
    case kDistanciaPlana:
        return Plana(a, b);
    case kDistanciaRapida:
        return Rapida(a, b);
    default:
        return 0.0;
    }
}

TPuntoCirculo::TPuntoCirculo(const TPuntoReal& p) : grados(p) {
    const double f = p.y * kGradARadDistancia;
    lon_rad = p.x * kGradARadDistancia;
    cos_lat = std::cos(f);
    sin_lat = std::sin(f);
}

double Distancia_Circulo_Maximo(const TPuntoCirculo& a, const TPuntoCirculo& b) {
    if (!a.grados.Valido() || !b.grados.Valido()) return -1.0;
    return Circulo_Maximo(a, b);
}

bool Distancia_Elipsoide(const TPuntoReal& a, const TPuntoReal& b, double& azimut) {
    if (!a.Valido() || !b.Valido()) {
        azimut = -1.0;
        return false;
    }
    const TDatum& d = DatumPorIndice(-1);
    // Longitudes counted west-positive, b's on a's side of the antimeridian.
    double l1 = -a.x * kGradARadDistancia, l2 = -Longitud_Cercana(a, b) * kGradARadDistancia;
    TAuxiliares x(a.y * kGradARadDistancia, l1, b.y * kGradARadDistancia, l2, d.e2);
    if (Distancia_Serie(d, x) > kLimiteSerieElipsoide) {
        double s12, azi1;
        if (!Geodesica_Inversa(d, a, b, s12, azi1)) {
            azimut = -1.0;
            return false;
        }
        // (-180, 180] to (0, 360]: north is a full turn, as below.
        if (azi1 <= 0.0) azi1 += 360.0;
        azimut = azi1 * kGradARadDistancia;
        return true;
    }
    double sf = std::sin(x.F);
    if (1 - d.e2 * sf * sf < 0) {
        azimut = -1.0;
        return false;
    }
    double P = x.m * (1 + x.q * (x.V - (5 - 4 * x.V) * x.t) / 2);
    double Q = x.n;
    double s = std::sqrt(P * P + Q * Q);
    if (1 - s * s < 0) {
        azimut = -1.0;
        return false;
    }
    double H = std::atan(sf * std::tan(x.V * x.L) / std::cos(x.V * x.Fi));
    double G = std::atan(Q / (P + 1e-13));
    double A = (G - H / std::sqrt(x.V)) * kRadAGradDistancia;
    if (A < 0 && l2 < l1) {
        A = -A;
    } else if (A <= 0) {
        if (A < 0 && l2 > l1) A = 180 - A;
    } else {
        if (l2 < l1)
            A = 180 - A;
        else if (l2 > l1)
            A = 360 - A;
    }
    if (A == 0) {
        if (P > 0) A = 360;
        if (A == 0 && P < 0) A = 180;
    }
    azimut = A * kGradARadDistancia;
    return true;
}

float Rumbo_Plano(const vector3D& a, const vector3D& b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) + std::fabs(dy) < 0.1) return 0.0f;
    return static_cast<float>(M_PI / 2 - std::atan2(dy, dx));
}

void Desplaza_Plano(const vector3D& p, vector3D& r, double rumbo, double distancia) {
    r.x = p.x + distancia * std::cos(M_PI / 2 - rumbo);
    r.y = p.y + distancia * std::sin(M_PI / 2 - rumbo);
    r.z = p.z;
}

double TPuntoUTM::Distancia(const TPuntoUTM& a, const TPuntoUTM& b) {
    if (a.zone == b.zone && Zona_UTM_Es_Sur(a.Zona()) == Zona_UTM_Es_Sur(b.Zona()))
        return std::hypot(b.easting - a.easting, b.northing - a.northing);
    DString error;
    if (std::abs(static_cast<int>(a.zone) - static_cast<int>(b.zone)) > 2) {
        TPuntoReal pa, pb;
        if (!TM_a_Grados(a, pa, -1, -1, error) || !TM_a_Grados(b, pb, -1, -1, error)) return -1.0;
        return Distancia_Grados(pa, pb, kDistanciaCirculoMaximo2);
    }
    // b in a's zone and hemisphere (within one zone number only the false northing changes).
    TPuntoUTM c = b;
    if (!Cambia_Zona_UTM(c, a.Zona(), error)) return -1.0;
    return std::hypot(c.easting - a.easting, c.northing - a.northing);
}

namespace {
// A point's UTM for measuring: beyond 84 N and 80 S its zone's plane carried on, so that lines near
// the poles keep their length (TPuntoCoordE::A_PuntoUTM_Extendido).
bool UTM_Para_Medir(const TPuntoCoord& p, TPuntoUTM& u) {
    return p.Rellenado() && TPuntoCoordE(p).A_PuntoUTM_Extendido(u);
}
} // namespace

double TPuntoCoord::Distancia(const TPuntoCoord& b, int metodo) const {
    if (metodo == kDistanciaUTM) {
        TPuntoUTM ua, ub;
        if (!UTM_Para_Medir(*this, ua) || !UTM_Para_Medir(b, ub)) return -1.0;
        const double d = TPuntoUTM::Distancia(ua, ub);
        // Near the poles one zone's plane cannot take the other's point (beyond its northing limit): the
        // great circle measures them, as it does points of zones far apart.
        if (d >= 0.0 || !Rellenado() || !b.Rellenado()) return d;
        return Distancia_Grados(A_PuntoReal(), b.A_PuntoReal(), kDistanciaCirculoMaximo2);
    }
    if (!Rellenado() || !b.Rellenado()) return -1.0;
    return Distancia_Grados(A_PuntoReal(), b.A_PuntoReal(), metodo);
}

int32_t TPuntoCoord::Distancia_Aprox(const TPuntoCoord& b) const {
    int64_t c = std::llabs((11 * (static_cast<int64_t>(lon) - b.lon)) >> 4);
    int64_t d = std::llabs(static_cast<int64_t>(lat) - b.lat);
    if (c > kLimiteAprox || d > kLimiteAprox) return -1;
    return static_cast<int32_t>((((c + d) >> 8) * 1221) >> 8);
}

float TPuntoCoord::Distancia_3D(const TPuntoCoord& b, double horizontal) const {
    float ha = altitude < kAltitudMinima ? 0.0f : altitude;
    float hb = b.altitude < kAltitudMinima ? 0.0f : b.altitude;
    float h = ha - hb;
    float h2 = h * h;
    return static_cast<float>(std::sqrt(static_cast<double>(h2) + horizontal * horizontal));
}

bool TPuntoCoord::Vector_UTM(const TPuntoCoord& b, vector2D& v) const {
    v = vector2D(0.0, 0.0);
    if (!En_Rango() || !b.En_Rango()) return false;
    try {
        TPuntoUTM ua, ub;
        if (!UTM_Para_Medir(*this, ua) || !UTM_Para_Medir(b, ub)) return false;
        // Into a's zone and hemisphere; nothing moves when they already agree.
        DString error;
        if (!Cambia_Zona_UTM(ub, ua.Zona(), error)) return false;
        v = vector2D(ub.easting - ua.easting, ub.northing - ua.northing);
        return true;
    } catch (...) {
        v = vector2D(0.0, 0.0);
        return false;
    }
}

float TPuntoCoord::Rumbo(const TPuntoCoord& b, bool plano) const {
    if (!Rellenado() || !b.Rellenado()) return -1.0f;
    if (plano) {
        double f1 = Latitud() * kGradARadDistancia;
        double dx = Diferencia_Longitud(b.Longitud() - Longitud()) * std::cos(f1);
        double dy = b.Latitud() - Latitud();
        if (std::fabs(dx) < 1e-8 && std::fabs(dy) < 1e-8) return -1.0f;
        double beta = M_PI / 2 - std::atan2(dy, dx);
        while (beta > kDosPi)
            beta -= kDosPi;
        while (beta < 0)
            beta += kDosPi;
        return static_cast<float>(beta);
    }
    double az;
    if (!Distancia_Elipsoide(A_PuntoReal(), b.A_PuntoReal(), az)) return -1.0f;
    return static_cast<float>(az);
}

void TPuntoCoord::Punto_Por_Rumbo_Distancia(TPuntoCoord& r, double rumbo, double distancia) const {
    double delta = distancia * kInversoRadioEsfera;
    double f1 = Latitud() * kGradARadDistancia, l1 = Longitud() * kGradARadDistancia;
    double f2 = std::asin(std::sin(f1) * std::cos(delta) + std::cos(f1) * std::sin(delta) * std::cos(rumbo));
    double l2 = l1 + std::atan2(std::sin(rumbo) * std::sin(delta) * std::cos(f1),
                                std::cos(delta) - std::sin(f1) * std::sin(f2));
    TPuntoReal p;
    p.x = l2 * kRadAGradDistancia;
    p.y = f2 * kRadAGradDistancia;
    p.altitude = 0.0f;
    r.De_PuntoReal(p);
}

void TPuntoCoord::Interpola(const TPuntoCoord& a, float t, const TPuntoCoord& b) {
    lon = static_cast<int32_t>(static_cast<float>(a.lon) * t + static_cast<float>(b.lon) * (1.0f - t));
    lat = static_cast<int32_t>(static_cast<float>(a.lat) * t + static_cast<float>(b.lat) * (1.0f - t));
}
