// Albers equal-area conic.
//
// Method: Snyder, Map Projections: A Working Manual (USGS Professional Paper 1395), the qsfn, msfn
// and phi1z functions as in the USGS General Cartographic Transformation Package; the inverse
// latitude iterates at most 25 times to 1e-7 rad. Exact on the ellipsoid to the iteration's
// tolerance. Standard parallels symmetric about the equator (no cone) are refused.
#include "geodesy/albers_azimuthal.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums.h"
#include "geodesy/projection_defs.h"

namespace {
// Converts between longitude and latitude in degrees and projected or earth-centred coordinates in
// metres, with radians used inside. The two equal-area classes derive constants from their
// parameters and the datum, so a conversion first settles the datum, recomputing if it changed,
// and then refuses to work unless valida is set. The earth-centred and equirectangular classes
// keep no such constants and compute directly from each point. The automatic class takes its
// conversions from its UTM base and changes only identity, parameters and cloning.
constexpr double kGradARad = 0.017453292519943295;
constexpr double kRadAGrad = 57.29577951308232;
constexpr int kRondasLatitud = 25;
constexpr double kToleranciaLatitud = 1e-7;
constexpr double kMinimoCono = 1e-10;
} // namespace

namespace {
constexpr TParametroProy<TProyeccionAlbers> kFilasAlbers[] = {
    {"Standard Parallel 1", &TProyeccionAlbers::lat1, TClaseParametro::kLatitud, 1, &TDatosProyeccion::lat1},
    {"Standard Parallel 2", &TProyeccionAlbers::lat2, TClaseParametro::kLatitud, 2, &TDatosProyeccion::lat2},
    {"Latitude of Origin", &TProyeccionAlbers::lat0, TClaseParametro::kLatitud, 3, &TDatosProyeccion::lat_origen},
    {"Longitud of Origin", &TProyeccionAlbers::lon0, TClaseParametro::kLongitud, 4, &TDatosProyeccion::lon_origen},
    {"False Easting", &TProyeccionAlbers::FE, TClaseParametro::kNumero, 5, &TDatosProyeccion::FE},
    {"False Northing", &TProyeccionAlbers::FN, TClaseParametro::kNumero, 6, &TDatosProyeccion::FN},
};
} // namespace

// A definition record gives all six like the two-parallel Lambert's, with its preferred datum.
const TTablaParametros<TProyeccionAlbers> TProyeccionAlbers::kParametros = {
    kFilasAlbers, TDatosProyeccion::kMascaraDosParalelos, kParamTomaDatum};

TProyeccionAlbers::TProyeccionAlbers() : TProyeccionTabulada(kProyAlbers, "Albers") {
    alias = "Albers Conical Equal Area";
}

// Radius of the parallel divided by the semi-major axis: 1 on the equator, falling to 0 at the
// poles.
double TProyeccionAlbers::Calcula_M(double e, double sen, double cos) {
    double c = e * sen;
    return cos / std::sqrt(1 - c * c);
}

// q grows with the ellipsoid's area between the equator and the latitude, which is what makes the
// projection equal-area. The closed form divides by 2e, so a nearly round ellipsoid takes the
// limit 2 sin(phi) instead.
double TProyeccionAlbers::Calcula_Q(double e, double sen) {
    if (e <= 1e-7) return 2 * sen;
    double c = e * sen;
    return (1 - e * e) * (sen / (1 - c * c) - (1 / (2 * e)) * std::log((1 - c) / (1 + c)));
}

// Inverts Calcula_Q by Newton steps, starting from the sphere's answer asin(q / 2); the clamp
// keeps rounding just past 2 from giving NaN. For a round ellipsoid the start is already the
// result. False means the latitude ran away or did not settle within the rounds.
bool TProyeccionAlbers::Latitud_Desde_Q(double e, double q, double& phi) {
    phi = std::asin(std::clamp(q / 2, -1.0, 1.0));
    if (e < 1e-10) return true;
    for (int i = 0; i < kRondasLatitud; ++i) {
        if (std::fabs(phi) > 1e15) return false;
        double s = std::sin(phi), c = e * s, k = 1 - c * c;
        // The bracket is the remaining error in q divided by 1 - e²; the factor before it is the
        // matching inverse slope. It divides by cos(phi), so the caller settles the poles
        // beforehand.
        double d = 0.5 * k * k / std::cos(phi) * (q / (1 - e * e) - s / k + (0.5 / e) * std::log((1 - c) / (1 + c)));
        phi += d;
        if (std::fabs(d) <= kToleranciaLatitud) return true;
    }
    return false;
}

bool TProyeccionAlbers::Inicializa() {
    lat1_rad = lat1 * kGradARad;
    lat2_rad = lat2 * kGradARad;
    lat0_rad = lat0 * kGradARad;
    lon0_rad = lon0 * kGradARad;
    int indice = datum_ < 0 ? Indice_Datum_Configurado() : datum_;
    // Cleared before the datum lookup, so an early return leaves the conversions refusing points
    // instead of using older constants.
    valida = false;
    if (!DatumExiste(indice)) return false;
    const TDatum& d = DatumPorIndice(indice);
    a = d.a;
    b = d.b;
    es = 1 - (b / a) * (b / a);
    e = std::sqrt(es);
    double ms1 = Calcula_M(e, std::sin(lat1_rad), std::cos(lat1_rad)), qs1 = Calcula_Q(e, std::sin(lat1_rad));
    double ms2 = Calcula_M(e, std::sin(lat2_rad), std::cos(lat2_rad)), qs2 = Calcula_Q(e, std::sin(lat2_rad));
    double qs0 = Calcula_Q(e, std::sin(lat0_rad));
    // Equal parallels would give 0 / 0, so the limit sin(lat1) is used: both at 30 degrees give a
    // cone constant of 0.5. Parallels at 20 and -20 have equal ms values, which gives 0 and fails
    // the next test.
    ns0 = std::fabs(lat1_rad - lat2_rad) > 1e-10 ? (ms1 * ms1 - ms2 * ms2) / (qs2 - qs1) : std::sin(lat1_rad);
    valida = std::fabs(ns0) > kMinimoCono && std::isfinite(ns0);
    if (!valida) return false;
    c = ms1 * ms1 + ns0 * qs1;
    // Radius of the origin's parallel on the unrolled cone. A negative root argument yields NaN,
    // which the isfinite test turns into a refusal.
    rh = a * std::sqrt(c - ns0 * qs0) / ns0;
    valida = std::isfinite(rh);
    return valida;
}

// Recomputes only when the index differs, so a run of points on one datum pays once. A change to
// the parameters alone is not noticed here and needs its own Inicializa call.
void TProyeccionAlbers::Datum(int datum) {
    if (datum == datum_) return;
    datum_ = datum;
    Inicializa();
}

bool TProyeccionAlbers::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    Datum(datum);
    out.z = p.altitude;
    if (!valida) return false;
    double theta = ns0 * (p.x * kGradARad - lon0_rad);
    double qs = Calcula_Q(e, std::sin(p.y * kGradARad));
    double rh1 = a * std::sqrt(c - ns0 * qs) / ns0;
    out.x = rh1 * std::sin(theta) + FE;
    // At the origin rh1 equals rh and theta is 0, so the result is exactly FE, FN. Latitudes that
    // make the root negative give NaN and are refused by the return.
    out.y = rh - rh1 * std::cos(theta) + FN;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool TProyeccionAlbers::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    Datum(datum);
    out.altitude = static_cast<float>(v.z);
    if (!valida) return false;
    double x = v.x - FE, y = rh - (v.y - FN);
    // A cone opening south has negative ns0, and so negative radii. Taking the sign out of both
    // atan2 arguments keeps theta measured from the central meridian instead of half a turn away.
    double s = ns0 >= 0 ? 1.0 : -1.0;
    double rh1 = s * std::sqrt(x * x + y * y);
    double theta = rh1 != 0 ? std::atan2(s * x, s * y) : 0.0;
    double k = rh1 * ns0 / a;
    // Solves the forward radius formula rh1 = a sqrt(c - ns0 qs) / ns0 for qs.
    double qs = (c - k * k) / ns0;
    double phi;
    if (e >= 1e-10) {
        // The value of q at the pole. When qs matches it, the latitude is set to 90 degrees north
        // or south by sign, because the iteration would divide by a cosine of nearly 0.
        double polo = 1 - 0.5 * (1 - es) / e * std::log((1 - e) / (1 + e));
        if (std::fabs(std::fabs(polo) - std::fabs(qs)) > 1e-10) {
            if (!Latitud_Desde_Q(e, qs, phi)) return false;
        } else {
            phi = qs >= 0 ? M_PI / 2 : -M_PI / 2;
        }
    } else if (!Latitud_Desde_Q(e, qs, phi)) {
        return false;
    }
    out.x = (theta / ns0 + lon0_rad) * kRadAGrad;
    out.y = phi * kRadAGrad;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

std::unique_ptr<TProyeccionVirtual> TProyeccionAlbers::Clona() const {
    return Clona_Tabulada(std::make_unique<TProyeccionAlbers>());
}

// ---- Lambert azimuthal equal-area ------------------------------------------------------------------------
//
// Method: the EPSG guidance, method Lambert Azimuthal Equal Area (ellipsoidal), the authalic
// latitude series in the inverse (to e^6). The constants are those of the datum of the conversion.

namespace {
using TLAEA = TProyeccionLambert_AzimuthalEqualArea;
constexpr TParametroProy<TLAEA> kFilasAzimutal[] = {
    {"Latitude of Origin", &TLAEA::lat0, TClaseParametro::kLatitud, 1, &TDatosProyeccion::lat_origen},
    {"Longitud of Origin", &TLAEA::lon0, TClaseParametro::kLongitud, 2, &TDatosProyeccion::lon_origen},
    {"False Easting", &TLAEA::FE, TClaseParametro::kNumero, 3, &TDatosProyeccion::FE},
    {"False Northing", &TLAEA::FN, TClaseParametro::kNumero, 4, &TDatosProyeccion::FN},
};
} // namespace

const TTablaParametros<TLAEA> TLAEA::kParametros = {kFilasAzimutal, TDatosProyeccion::kMascaraDosParalelos,
                                                    kParamTomaDatum};

TProyeccionLambert_AzimuthalEqualArea::TProyeccionLambert_AzimuthalEqualArea()
    : TProyeccionTabulada(kProyLambertAzimutal, "Lambert AzimuthalEqualArea") {
    alias = "(A)Lambert Azimuthual Equal Area";
}

// The same q as in the Albers class, taken from a latitude and the stored eccentricity. The local
// es here is e sin(phi), not the squared eccentricity that Albers keeps under that name.
double TProyeccionLambert_AzimuthalEqualArea::Calcula_Q(double phi) const {
    if (e == 0) return 0.0;
    double s = std::sin(phi), es = e * s;
    return (1 - e2) * (s / (1 - es * es) - (1 / (2 * e)) * std::log((1 - es) / (1 + es)));
}

bool TProyeccionLambert_AzimuthalEqualArea::Inicializa() {
    valida = false;
    lat0_rad = lat0 * kGradARad;
    lon0_rad = lon0 * kGradARad;
    const TDatum* d = Elipsoide();
    if (!d) return false;
    a = d->a;
    e = d->e;
    e2 = e * e;
    e4 = e2 * e2;
    e6 = e4 * e2;
    // Set before the sphere is refused, so Prepara does not repeat the work for each point on such
    // a datum. A first lookup that finds no datum returns earlier, and the next call tries again.
    inicializada = 1;
    // A sphere has no authalic q (it is 0 throughout): no usable constants.
    if (e <= 0) return false;
    q0 = Calcula_Q(lat0_rad);
    qp = Calcula_Q(M_PI / 2);
    // Radius of the sphere with the ellipsoid's surface area. On a sphere qp would be 2 and Rq
    // would equal a; flattening lowers qp, so Rq falls slightly below a.
    Rq = a * std::sqrt(qp / 2);
    valida = std::isfinite(Rq) && Rq > 0;
    return valida;
}

bool TProyeccionLambert_AzimuthalEqualArea::Prepara(int d) {
    // The configured datum is resolved before the comparison, so a changed setting also triggers a
    // recomputation.
    if (d < 0) d = Indice_Datum_Configurado();
    if (d != datum || !inicializada) {
        datum = d;
        Inicializa();
    }
    return valida;
}

bool TProyeccionLambert_AzimuthalEqualArea::Proyecta_Real(const TPuntoReal& p, vector3D& out, int d) {
    out.z = p.altitude;
    if (!Prepara(d)) return false;
    double phi = p.y * kGradARad, dl = p.x * kGradARad - lon0_rad;
    double sb = Calcula_Q(phi) / qp, sb0 = q0 / qp;
    // Sines of the authalic latitudes. An origin at a pole would make cos(b0) 0, and D divides by
    // it; a point at a pole is refused as well.
    if (std::fabs(sb) > 0.9999999999999 || std::fabs(sb0) > 0.9999999999999) return false;
    double b = std::asin(sb), b0 = std::asin(sb0);
    double s0 = std::sin(lat0_rad);
    // Stretches x by D and shrinks y by the same factor, which keeps area unchanged while
    // correcting the scale at the origin. For an origin on the equator it reduces to a / Rq.
    double D = a * std::cos(lat0_rad) / std::sqrt(1 - e2 * s0 * s0) / (Rq * std::cos(b0));
    // The denominator goes to 0 for the point opposite the origin, so B grows without limit there;
    // a result that is not finite is refused at the end.
    double B = Rq * std::sqrt(2 / (1 + std::sin(b0) * std::sin(b) + std::cos(b0) * std::cos(b) * std::cos(dl)));
    out.x = FE + B * D * std::cos(b) * std::sin(dl);
    out.y = FN + (B / D) * (std::cos(b0) * std::sin(b) - std::sin(b0) * std::cos(b) * std::cos(dl));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool TProyeccionLambert_AzimuthalEqualArea::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int d) {
    out.altitude = static_cast<float>(v.z);
    if (!Prepara(d)) return false;
    double sb0 = q0 / qp;
    if (std::fabs(sb0) > 0.9999999999999) return false;
    double b0 = std::asin(sb0);
    double s0 = std::sin(lat0_rad);
    double D = a * std::cos(lat0_rad) / std::sqrt(1 - e2 * s0 * s0) / (Rq * std::cos(b0));
    double x = v.x - FE, y = v.y - FN;
    double rho = std::sqrt((x / D) * (x / D) + (D * y) * (D * y));
    // Half the chord over the sphere's radius. No point of the sphere maps farther out than 2 Rq,
    // so a larger s has no inverse and would make asin return NaN.
    double s = rho / (2 * Rq);
    if (std::fabs(s) > 1 || rho < 0.0001) return false;
    double C = 2 * std::asin(s);
    double bp = std::asin(std::cos(C) * sb0 + D * y * std::sin(C) * std::cos(b0) / rho);
    // Turns the authalic latitude back into the geodetic one. All terms are sines of even
    // multiples, so the correction vanishes at the equator and the poles.
    double phi = bp + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * std::sin(2 * bp) +
                 (23 * e4 / 360 + 251 * e6 / 3780) * std::sin(4 * bp) + (761 * e6 / 45360) * std::sin(6 * bp);
    double lam =
        lon0_rad + std::atan(x * std::sin(C) / (D * rho * std::cos(b0) * std::cos(C) - D * D * y * sb0 * std::sin(C)));
    out.x = lam * kRadAGrad;
    out.y = phi * kRadAGrad;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Needs at least three words, skips the first and reads latitude, then longitude, in degrees:
// words 1 and 2 holding 45 and 10 put the origin at 45 north, 10 east. Further words are ignored
// and the false offsets return to 0.
bool TProyeccionLambert_AzimuthalEqualArea::Lee_Parametros_MAP(const VectorS<DString>& w) {
    if (w.Count() < 3) return false;
    lat0 = w[1]->atof();
    lon0 = w[2]->atof();
    FE = FN = 0.0;
    return Inicializa();
}

std::unique_ptr<TProyeccionVirtual> TProyeccionLambert_AzimuthalEqualArea::Clona() const {
    return Clona_Tabulada(std::make_unique<TProyeccionLambert_AzimuthalEqualArea>());
}

// ---- Earth-centred cartesian coordinates --------------------------------------------------------------------

namespace {
// In radians of latitude, about 3 mm on the ground.
constexpr double kToleranciaECEF = 4.84813681109536e-10;
constexpr int kRondasECEF = 20;
} // namespace

TProyeccionECEF::TProyeccionECEF(bool s)
    : TProyeccionVirtual(s ? kProyECEFEsfera : kProyECEF, "ECEF"), esfera(s ? 1 : 0) {}

// The datum argument is ignored: datum 0 supplies the axes, and the sphere variant keeps its
// semi-major axis but drops the eccentricity. At latitude, longitude and height 0 the result is
// (a, 0, 0); at the north pole z comes to a sqrt(1 - e2), the semi-minor axis.
bool TProyeccionECEF::Proyecta_Real(const TPuntoReal& p, vector3D& out, int) {
    if (!DatumExiste(0)) return false;
    const TDatum& d = DatumPorIndice(0);
    double e2 = esfera ? 0.0 : d.e2;
    double phi = p.y * kGradARad, lam = p.x * kGradARad, h = p.altitude;
    double s = std::sin(phi);
    double N = d.a / std::sqrt(1 - e2 * s * s);
    out.x = (N + h) * std::cos(phi) * std::cos(lam);
    out.y = (N + h) * std::cos(phi) * std::sin(lam);
    out.z = (N * (1 - e2) + h) * s;
    return true;
}

bool TProyeccionECEF::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int) {
    // On the earth's axis the longitude is undefined and the height formula below would divide by
    // a cosine of about 0, so such points are refused.
    if ((v.x == 0 && v.y == 0) || !DatumExiste(0)) return false;
    const TDatum& d = DatumPorIndice(0);
    double e2 = esfera ? 0.0 : d.e2;
    double lam = std::atan2(v.y, v.x);
    double p = std::sqrt(v.x * v.x + v.y * v.y);
    // This first latitude is exact for height 0; the rounds correct it for points above or below
    // the ellipsoid.
    double phi = std::atan2(v.z, p * (1 - e2)), nuevo = phi, N = d.a;
    for (int i = 0; i < kRondasECEF; ++i) {
        double s = std::sin(phi);
        N = d.a / std::sqrt(1 - e2 * s * s);
        // N depends on the latitude being sought, so both are refined in turn. With e2 = 0 the
        // first round repeats the start and the loop ends. If the rounds run out, the last value
        // is used without reporting failure.
        nuevo = std::atan2(v.z + e2 * N * s, p);
        if (std::fabs(nuevo - phi) < kToleranciaECEF) break;
        phi = nuevo;
    }
    out.x = lam * kRadAGrad;
    out.y = nuevo * kRadAGrad;
    // Comes from p = (N + h) cos(latitude). It uses nuevo because phi is one round behind when the
    // loop breaks.
    out.altitude = static_cast<float>(p / std::cos(nuevo) - N);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionECEF::Clona() const {
    auto c = std::make_unique<TProyeccionECEF>(esfera != 0);
    Copia_Identidad(*c);
    return c;
}

// ---- Equirectangular ----------------------------------------------------------------------------------------

namespace {
// Metres per degree and the standard parallel (radians) of the equirectangular projection.
constexpr double kMetrosGrado = 111319.49389102063;
// 46.5 degrees, whose cosine is about 0.688: a degree of longitude becomes some 76.6 km, against
// 111.3 km for a degree of latitude.
constexpr double kParaleloEstandar = 0.8115781247615814;
constexpr double kSemicirculo = 20037508.90038371; // 180 kMetrosGrado
constexpr double kGradosMetro = 8.98315259121622e-06;
} // namespace

TProyeccionEquirectangular::TProyeccionEquirectangular()
    : TProyeccionVirtual(kProyEquirectangular, "Equirectangular") {}

bool TProyeccionEquirectangular::Proyecta_Real(const TPuntoReal& p, vector3D& out, int) {
    out.x = p.x * std::cos(kParaleloEstandar) * kMetrosGrado;
    out.y = p.y * kMetrosGrado;
    out.z = p.altitude;
    return true;
}

bool TProyeccionEquirectangular::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int) {
    // 180 / kSemicirculo equals 1 / kMetrosGrado, so this undoes the forward scaling of x, just as
    // kGradosMetro does for y.
    out.x = v.x * 180.0 / (std::cos(kParaleloEstandar) * kSemicirculo);
    out.y = v.y * kGradosMetro;
    out.altitude = static_cast<float>(v.z);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionEquirectangular::Clona() const {
    auto c = std::make_unique<TProyeccionEquirectangular>();
    Copia_Identidad(*c);
    return c;
}

// ---- Automatic UTM --------------------------------------------------------------------------------------------

TProyeccionDefault::TProyeccionDefault() : TProyeccionUTM(0, true) {
    // Assigned in the body, after the UTM base constructor has run, so these values replace the
    // identity it was given.
    tipo = kProyDefault;
    nombre = "Automatic";
}

const char* TProyeccionDefault::Nombre_Visible() const {
    return Texto_Proyecciones("Mapas", 74);
}

void TProyeccionDefault::Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) {
    // With flag set the list is left untouched; otherwise the rows are those of plain UTM.
    if (!flag) TProyeccionUTM::Anyade_Parametros(lista, flag);
}

std::unique_ptr<TProyeccionVirtual> TProyeccionDefault::Clona() const {
    auto c = std::make_unique<TProyeccionDefault>();
    // The new object is built from zone argument 0, so the current zone has to be carried over by
    // hand.
    c->zona = zona;
    Copia_Identidad(*c);
    return c;
}
