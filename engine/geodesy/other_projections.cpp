// Geographic, Mercator, oblique stereographic, polyconic and Swiss grid projections.
//
// Methods and accuracy:
// - Lat/long and both Mercators are closed forms, exact to rounding. The ellipsoidal Mercator inverse
//   uses the series of the isometric-to-geodetic latitude for the WGS 84 eccentricity (to 8th order,
//   well under a millimetre); its eccentricity is fixed, only the semi-major axis follows the datum.
// - Oblique stereographic: the EPSG method 9809 (Gauss conformal sphere, then the stereographic of
//   the sphere); the inverse latitude iterates at least 20 times and on while a step exceeds 1e-5 rad,
//   with a hard bound; agrees with PROJ's sterea to a millimetre near the origin.
// - Polyconic: the spherical American polyconic; the inverse takes at most ten Newton steps to 1e-10.
// - Swiss grid: the published polynomial approximation, about 1 m inside Switzerland.
#include "geodesy/other_projections.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums.h"
#include "geodesy/projection_defs.h"
#include "geodesy/rect_coord.h"

namespace {
// Converts geographic degrees to plane coordinates and back for six projections, each with its own
// pair of formulas. All but the Swiss grid take the ellipsoid from the datum index passed to the
// call, so a point must go out and come back with the same datum. The oblique stereographic keeps
// constants derived for one datum and origin and derives them again when the datum changes; the
// others compute from their parameters on each call. Conversions answer false where the formula
// has no finite or settled result.
constexpr double kGradARadProyecciones = 0.017453292519943295;
constexpr double kRadAGradProyecciones = 57.29577951308232;
constexpr double kCuartoPi = 0.7853981633974483;
// Metres per degree of longitude at the equator on the WGS 84 sphere (lat/long scale factors).
constexpr double kMetrosGradoProyecciones = 111323.87156969607;
// Below this tan(pi/4 + phi/2) the Mercator y is infinite (the south pole).
constexpr double kMinimoTangente = 1e-9;
// Beyond this |y / a| the Mercator inverse is refused.
constexpr double kMaximoMercator = 500.0;
// WGS 84 first eccentricity, fixed for the ellipsoidal Mercator, and its half.
constexpr double kExcentricidadWGS84 = 0.08181919084262188;
// Must stay half of the eccentricity above: it is the exponent of the conformal correction.
constexpr double kMitadExcentricidad = 0.04090959542131094;
// Stereographic: the antipode of the origin has no image.
constexpr double kMinimoB = 1e-10;
constexpr int kRondasMinimas = 20;
constexpr int kRondasMaximas = 100;
constexpr double kToleranciaLatitudProyecciones = 1e-5;
// Polyconic.
constexpr double kCeroPolyconic = 1e-10;
constexpr int kPasosNewton = 10;

// The index is handed on as it comes, negative values included, with no check that the datum
// exists.
const TDatum& Elipsoide(int datum) {
    return DatumPorIndice(datum);
}
} // namespace

// ---- Lat/long -------------------------------------------------------------------------------------------------

TProyeccionLatLon::TProyeccionLatLon() : TProyeccionVirtual(kProyLatLon, "Lat/Long") {
    metros = 0;
}

// With metros set, degrees are multiplied by the length of a degree on the equator: for a =
// 6378137 that is 111319.49 m, so 10 degrees give 1113194.9. Longitudes are not shortened away
// from the equator; Factores_Escala accounts for that.
bool TProyeccionLatLon::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.altitude;
    if (metros) {
        double k = Elipsoide(datum).a * kGradARadProyecciones;
        out.x *= k;
        out.y *= k;
    }
    return true;
}

bool TProyeccionLatLon::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    // The same switch as in the forward direction: with metros off, the plane coordinates are
    // already degrees.
    double k = metros ? 1.0 / (Elipsoide(datum).a * kGradARadProyecciones) : 1.0;
    out.x = v.x * k;
    out.y = v.y * k;
    out.altitude = static_cast<float>(v.z);
    return true;
}

const char* TProyeccionLatLon::Nombre_Visible() const {
    return Texto_Proyecciones("Mapas", 21);
}

// The metres switch is offered as a parameter only when flag is false.
void TProyeccionLatLon::Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) {
    if (!flag) Anyade_Param_Flag(lista, metros, "Meters");
}

// Ground metres per projected unit. At 60 degrees of latitude, in degrees, ky is 111323.87 and kx
// half of it; in metres they are 1 and 0.5. The constant is the same for each datum.
bool TProyeccionLatLon::Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const {
    double f = metros ? 1.0 : kMetrosGradoProyecciones;
    TPuntoReal r = p.A_PuntoReal();
    kx = std::cos(r.y * kGradARadProyecciones) * f;
    ky = f;
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionLatLon::Clona() const {
    auto c = std::make_unique<TProyeccionLatLon>();
    Copia_Identidad(*c);
    return c;
}

// ---- Spherical Mercator ----------------------------------------------------------------------------------------

TProyeccionMercator::TProyeccionMercator() : TProyeccionVirtual(kProyMercator, "Mercator") {}

bool TProyeccionMercator::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    double a = Elipsoide(datum).a;
    // The tangent is 1 at the equator, so y = 0 there, and falls to 0 at the south pole, where the
    // logarithm has no finite value.
    double t = std::tan(kCuartoPi + p.y * kGradARadProyecciones / 2);
    out.z = p.altitude;
    // Written as a negation so that a NaN latitude is refused too. On failure out.z has been set
    // but x and y have not.
    if (!(t >= kMinimoTangente)) return false;
    out.x = a * p.x * kGradARadProyecciones;
    out.y = a * std::log(t);
    return true;
}

bool TProyeccionMercator::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    double a = Elipsoide(datum).a;
    double w = v.y / a;
    out.altitude = static_cast<float>(v.z);
    // The limit keeps exp(w) well inside the range of a double, which overflows near w = 709, and
    // the negated test also refuses NaN.
    if (!(std::fabs(w) <= kMaximoMercator)) return false;
    out.x = v.x / a * kRadAGradProyecciones;
    // Inverse of the logarithm of the tangent. The last factor is two times 180 / pi, since the
    // formula yields half the latitude: w = 0 gives atan(1) minus a quarter of pi, which is 0.
    out.y = (std::atan(std::exp(w)) - kCuartoPi) * 114.59155902616465;
    return true;
}

// Ground metres per projected metre, equal in both directions because the projection is conformal:
// 0.5 at 60 degrees, where the map is stretched to double size.
bool TProyeccionMercator::Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const {
    kx = ky = std::cos(p.A_PuntoReal().y * kGradARadProyecciones);
    return true;
}

// There are no parameters to carry over, so a new object with the same identity is a full copy.
std::unique_ptr<TProyeccionVirtual> TProyeccionMercator::Clona() const {
    auto c = std::make_unique<TProyeccionMercator>();
    Copia_Identidad(*c);
    return c;
}

// ---- Ellipsoidal Mercator --------------------------------------------------------------------------------------

TProyeccionMercatorElliptical::TProyeccionMercatorElliptical()
    : TProyeccionVirtual(kProyMercatorEliptica, "Elliptical Mercator") {}

bool TProyeccionMercatorElliptical::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    double a = Elipsoide(datum).a;
    double phi = p.y * kGradARadProyecciones;
    double t = std::tan(kCuartoPi + phi / 2);
    out.z = p.altitude;
    if (!(t >= kMinimoTangente)) return false;
    double es = kExcentricidadWGS84 * std::sin(phi);
    out.x = a * p.x * kGradARadProyecciones;
    // The power factor turns the geodetic latitude into the conformal one. It is 1 at the equator
    // and pulls y towards the equator elsewhere, which is how this form differs from the spherical
    // one.
    out.y = a * std::log(t * std::pow((1 - es) / (1 + es), kMitadExcentricidad));
    return true;
}

bool TProyeccionMercatorElliptical::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    double a = Elipsoide(datum).a;
    double w = v.y / a;
    out.altitude = static_cast<float>(v.z);
    if (!(std::fabs(w) <= kMaximoMercator)) return false;
    // Conformal latitude in radians; the series below then adds the difference to the geodetic
    // latitude.
    double chi = M_PI / 2 - 2 * std::atan(std::exp(-w));
    out.x = v.x / a * kRadAGradProyecciones;
    // The coefficients are in degrees, while the sines take chi in radians. At chi = 45 degrees
    // the first term adds 0.1923, the second vanishes and the result is about 45.1923.
    out.y = chi * kRadAGradProyecciones + 0.19231623288524355 * std::sin(2 * chi) +
            0.00037654056982577356 * std::sin(4 * chi) + 1.011020892869177e-06 * std::sin(6 * chi) +
            3.0529932612493172e-09 * std::sin(8 * chi);
    return true;
}

// Uses the cosine of the geodetic latitude, as the spherical form does, without a term for the
// ellipsoid.
bool TProyeccionMercatorElliptical::Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const {
    kx = ky = std::cos(p.A_PuntoReal().y * kGradARadProyecciones);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionMercatorElliptical::Clona() const {
    auto c = std::make_unique<TProyeccionMercatorElliptical>();
    Copia_Identidad(*c);
    return c;
}

// ---- Oblique stereographic -------------------------------------------------------------------------------------

namespace {
using TEstereo = TProyeccionObliqueStereographic;
// Latitude and longitude of origin act through values that Inicializa derives, so a change to them
// needs that call. The false origin and k0 are read directly by the conversions.
constexpr TParametroProy<TEstereo> kFilasEstereo[] = {
    {"Latitude of Origin", &TEstereo::lat0, TClaseParametro::kLatitud, 1, &TDatosProyeccion::lat_origen},
    {"Longitud of Origin", &TEstereo::lon0, TClaseParametro::kLongitud, 2, &TDatosProyeccion::lon_origen},
    {"False Easting", &TEstereo::FE, TClaseParametro::kNumero, 3, &TDatosProyeccion::FE},
    {"False Northing", &TEstereo::FN, TClaseParametro::kNumero, 4, &TDatosProyeccion::FN},
    {"Scale Factor", &TEstereo::k0, TClaseParametro::kNumero, 5, &TDatosProyeccion::factor_escala},
};
} // namespace

const TTablaParametros<TEstereo> TEstereo::kParametros = {kFilasEstereo, TDatosProyeccion::kMascaraUnParalelo,
                                                          kParamMarcaDefinida | kParamTomaDatum | kParamOcultaDefinida};

TProyeccionObliqueStereographic::TProyeccionObliqueStereographic()
    : TProyeccionTabulada(kProyObliqueStereographic, "Oblique Stereographic") {}

// Prepares the Gauss sphere: n and c map ellipsoid latitudes and longitudes to the sphere, and
// chi0 is the origin's latitude on it.
bool TProyeccionObliqueStereographic::Inicializa() {
    const TDatum& d = Elipsoide(datum_ < 0 ? -1 : datum_);
    a = d.a;
    e = d.e;
    e2 = d.e2;
    phi0 = lat0 * kGradARadProyecciones;
    lam0 = lon0 * kGradARadProyecciones;
    sen0 = std::sin(phi0);
    cos0 = std::cos(phi0);
    // Ratio of longitude differences on the sphere to those on the ellipsoid: 1 for an origin at a
    // pole, about 1.0034 for one on the equator with the WGS 84 ellipsoid.
    n = std::sqrt(1 + e2 * std::pow(cos0, 4) / (1 - e2));
    chi0 = std::asin(sen0 / n);
    double es = e * sen0;
    // Chosen so that the latitude formula in Proyecta_Real returns exactly chi0 at the latitude of
    // origin.
    c = std::tan(kCuartoPi + chi0 / 2) /
        (std::pow(std::tan(kCuartoPi + phi0 / 2), n) * std::pow((1 - es) / (1 + es), n * e / 2));
    return true;
}

// A negative index stands for the configured datum and is resolved before the comparison. Only a
// change of datum triggers Inicializa here, not a change of the parameters.
void TProyeccionObliqueStereographic::Datum(int datum) {
    if (datum < 0) datum = Indice_Datum_Configurado();
    if (datum == datum_) return;
    datum_ = datum;
    Inicializa();
}

bool TProyeccionObliqueStereographic::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    Datum(datum);
    out.z = p.altitude;
    double phi = p.y * kGradARadProyecciones;
    double L = n * (p.x * kGradARadProyecciones - lam0);
    double es = e * std::sin(phi);
    // First step: the point's latitude on the sphere. L above is its longitude difference there.
    double chi =
        2 * std::atan(c * std::pow(std::tan(kCuartoPi + phi / 2), n) * std::pow((1 - es) / (1 + es), n * e / 2)) -
        M_PI / 2;
    // Radius of the sphere, the geometric mean of the ellipsoid's two radii of curvature at the
    // origin.
    double R = a * std::sqrt(1 - e2) / (1 - e2 * sen0 * sen0);
    double sin_chi0 = std::sin(chi0), cos_chi0 = std::cos(chi0);
    // One plus the cosine of the angle between the point and the origin on the sphere: 2 at the
    // origin, where the scale is therefore k0, and 0 at the opposite point, where the division
    // below would fail.
    double B = 1 + std::sin(chi) * sin_chi0 + std::cos(chi) * cos_chi0 * std::cos(L);
    if (!(std::fabs(B) > kMinimoB)) return false;
    out.x = FE + 2 * R * k0 * std::cos(chi) * std::sin(L) / B;
    out.y = FN + 2 * R * k0 * (std::sin(chi) * cos_chi0 - std::cos(chi) * sin_chi0 * std::cos(L)) / B;
    return true;
}

bool TProyeccionObliqueStereographic::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    Datum(datum);
    out.altitude = static_cast<float>(v.z);
    double es0 = e * sen0;
    // These three lines build the constant c2 for the logarithmic form of the latitude formula
    // used below; it plays the part that c has in the forward direction.
    double w1 = std::pow(((1 + sen0) / (1 - sen0)) * std::pow((1 - es0) / (1 + es0), e), n);
    double s = (w1 - 1) / (w1 + 1);
    double c2 = (n + sen0) * (1 - s) / ((n - sen0) * (1 + s));
    double R = a * std::sqrt(1 - e2) / (1 - e2 * sen0 * sen0);
    // g and h are auxiliary distances along the central meridian. Both are positive for an origin
    // between the poles, so at the false origin the two angles below are 0 and the result is chi0
    // and lam0.
    double g = 2 * R * k0 * std::tan(kCuartoPi - chi0 / 2);
    double h = 4 * R * k0 * std::tan(chi0) + g;
    double dE = v.x - FE, dN = v.y - FN;
    double i = std::atan2(dE, h + dN);
    double j = std::atan2(dE, g - dN) - i;
    // j + 2i is the longitude difference on the sphere; dividing by n brings it back to the
    // ellipsoid.
    double lam = (j + 2 * i) / n + lam0;
    double chi = chi0 + 2 * std::atan((dN - dE * std::tan(j / 2)) / (2 * R * k0));
    // Isometric latitude on the ellipsoid, which the loop below turns into the geodetic one.
    double psi = std::log((1 + std::sin(chi)) / (c2 * (1 - std::sin(chi)))) / (2 * n);
    // The latitude a sphere would have for this psi is a close first guess.
    double phi = 2 * std::atan(std::exp(psi)) - M_PI / 2;
    for (int k = 0; k < kRondasMaximas; ++k) {
        double es = e * std::sin(phi);
        double psi_i = std::log(std::tan(phi / 2 + kCuartoPi) * std::pow((1 - es) / (1 + es), e / 2));
        // A Newton step: the error in psi multiplied by the derivative of phi with respect to psi.
        double paso = (psi_i - psi) * std::cos(phi) * (1 - es * es) / (1 - e2);
        phi -= paso;
        // The earliest exit is after 20 rounds. The negated comparison lets a NaN step leave there
        // too instead of running all 100; the finite check below then refuses it.
        if (k + 1 >= kRondasMinimas && !(std::fabs(paso) > kToleranciaLatitudProyecciones)) break;
    }
    if (!std::isfinite(phi) || !std::isfinite(lam)) return false;
    out.x = lam * kRadAGradProyecciones;
    out.y = phi * kRadAGradProyecciones;
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionObliqueStereographic::Clona() const {
    return Clona_Tabulada(std::make_unique<TProyeccionObliqueStereographic>());
}

// ---- Polyconic -------------------------------------------------------------------------------------------------

namespace {
// The central meridian is the one parameter; SetParametros refuses records that ask for other
// values in the rest.
constexpr TParametroProy<TProyeccionPolyconic> kFilasPolyconic[] = {
    {"Lon Origin", &TProyeccionPolyconic::lon0, TClaseParametro::kLongitud, 1, &TDatosProyeccion::lon_origen},
};
} // namespace

// A definition record names the central meridian; other keys may come along (see SetParametros).
const TTablaParametros<TProyeccionPolyconic> TProyeccionPolyconic::kParametros = {
    kFilasPolyconic,
    TDatosProyeccion::kVersion | TDatosProyeccion::kProjection | TDatosProyeccion::kName | TDatosProyeccion::kLonOrigin,
    kParamTomaDatum | kParamMascaraMinima};

TProyeccionPolyconic::TProyeccionPolyconic() : TProyeccionTabulada(kProyPolyconic, "Polyconic") {}

bool TProyeccionPolyconic::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    double a = Elipsoide(datum).a;
    double phi = p.y * kGradARadProyecciones;
    double dl = (p.x - lon0) * kGradARadProyecciones;
    double x, y;
    // On the equator the cotangent is infinite, so its limit is used: x is the longitude
    // difference itself.
    if (std::fabs(phi) <= kCeroPolyconic) {
        x = dl;
        y = M_PI;
    } else {
        // Each parallel is drawn as an arc of its own, with radius cot(phi) and opening angle E.
        // On the central meridian E = 0, which leaves x = 0 and y = phi plus the shift.
        double E = dl * std::sin(phi);
        double cot = 1 / std::tan(phi);
        x = cot * std::sin(E);
        // The added pi puts the equator at y = pi times a, 20037508 m for a = 6378137. The inverse
        // takes the same amount off, so the two must change together.
        y = phi + cot * (1 - std::cos(E)) + M_PI;
    }
    out.x = x * a;
    out.y = y * a;
    out.z = p.altitude;
    return true;
}

bool TProyeccionPolyconic::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    double a = Elipsoide(datum).a;
    double x = v.x / a, y = v.y / a - M_PI;
    out.altitude = static_cast<float>(v.z);
    double phi, lam;
    if (std::fabs(y) <= kCeroPolyconic) {
        phi = 0;
        lam = x;
    } else {
        double B = x * x + y * y;
        // Starting from y, exact on the central meridian, makes the denominator of the first
        // Newton step -1, so it cannot divide by zero.
        phi = y;
        bool converge = false;
        for (int k = 0; k < kPasosNewton && !converge; ++k) {
            double t = std::tan(phi);
            // Newton correction for the equation in phi left after eliminating the longitude; B is
            // the squared distance from the crossing of the equator and the central meridian.
            double d = (y * (phi * t + 1) - phi - (phi * phi + B) * t / 2) / ((phi - y) / t - 1);
            phi -= d;
            converge = std::fabs(d) <= kCeroPolyconic;
        }
        // Ten steps without a correction below 1e-10, or a NaN on the way, count as no solution.
        if (!converge) return false;
        // Beyond the hemisphere of the central meridian there is no longitude.
        double seno = x * std::tan(phi);
        if (!(std::fabs(seno) <= 1 + kCeroPolyconic)) return false;
        // The clamp absorbs the small excess over 1 that the test above lets through, for which
        // asin would give NaN. Dividing by sin(phi) turns the arc angle E back into longitude.
        lam = std::asin(std::clamp(seno, -1.0, 1.0)) / std::sin(phi);
    }
    if (!std::isfinite(phi) || !std::isfinite(lam)) return false;
    out.x = lam * kRadAGradProyecciones + lon0;
    out.y = phi * kRadAGradProyecciones;
    return true;
}

bool TProyeccionPolyconic::SetParametros(const TDatosProyeccion& d, int32_t t, DString& error) {
    // The grid has its origin on the equator, no false origin and scale 1: a record asking for other
    // values would be drawn in the wrong place.
    if (d.lat_origen != 0.0 || d.FE != 0.0 || d.FN != 0.0 || d.factor_escala != 1.0) {
        error = "parameter value not supported";
        return false;
    }
    return TProyeccionTabulada::SetParametros(d, t, error);
}

// Only field 2 is used, so three fields are enough. Nothing has to be derived afterwards, since
// the conversions read lon0 directly.
bool TProyeccionPolyconic::Lee_Parametros_MAP(const VectorS<DString>& w) {
    if (w.Count() < 3) return false;
    lon0 = w[2]->atof();
    return true;
}

// The same hemisphere the inverse accepts: for lon0 = -54 it runs from -144 to 36.
bool TProyeccionPolyconic::Limita_Rect(TRectCoord& r) const {
    r.Limita_Longitudes(lon0 - 90, lon0 + 90);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionPolyconic::Clona() const {
    return Clona_Tabulada(std::make_unique<TProyeccionPolyconic>());
}

// ---- Swiss grid ------------------------------------------------------------------------------------------------

TProyeccionSuiza::TProyeccionSuiza() : TProyeccionVirtual(kProySuiza, "Swiss Grid") {
    // The polynomials have their reference ellipsoid built into their coefficients and ignore the
    // datum argument, so this is the datum the points should be in.
    datum_preferido = DatumIndicePorNombre("CH-1903");
}

bool TProyeccionSuiza::Proyecta_Real(const TPuntoReal& p, vector3D& out, int) {
    // Latitude and longitude become offsets from the grid's origin in units of 10000 arc seconds.
    // The origin is 169028.66 and 26782.5 seconds, about 46.9524 north and 7.4396 east; there f
    // and l are 0 and the result is 600000, 200000.
    double f = p.y * 3600 * 0.0001 - 16.902866;
    double l = p.x * 3600 * 0.0001 - 2.67825;
    double f2 = f * f, f3 = f2 * f, l2 = l * l, l3 = l2 * l, l4 = l2 * l2;
    // The leading term gives the size: 0.30877 times 1000000 m for 10000 seconds is about 30.88 m
    // of northing per arc second.
    out.y = 200000 + 1000000 * (0.3087707463 * f + 0.0037454089 * l2 + 7.5028e-05 * f2 + 0.000120435 * f3 -
                                0.0001937927 * l2 * f + 4.34e-06 * l2 * f2 - 3.76e-07 * l2 * f3 - 7.346e-07 * l4 +
                                1.444e-07 * l4 * f + 7e-08 * f2 * f3);
    // Each term has an odd power of l, so points at equal distances east and west of the origin
    // meridian lie symmetrically about 600000.
    out.x = 600000 + 1000000 * (0.2114285339 * l - 0.010939608 * l * f - 2.658e-06 * l * f2 - 8.53e-06 * l * f3 -
                                4.42327e-05 * l3 + 4.291e-06 * l3 * f - 3.09e-07 * l3 * f2 + 1.97e-08 * l4 * l);
    return true;
}

bool TProyeccionSuiza::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int) {
    // Offsets from the origin in units of 1000 km, the scale the inverse coefficients expect.
    double y = (v.y - 200000) * 1e-06;
    double x = (v.x - 600000) * 1e-06;
    double x2 = x * x, x3 = x2 * x, y2 = y * y, y3 = y2 * y;
    // A polynomial of its own, not the algebraic inverse of the forward one, so a round trip
    // leaves a small difference. The outer factor is 10000 / 3600, from units of 10000 seconds to
    // degrees: at the origin 2.67825 times 2.7778 gives 7.4396.
    out.x = 2.7777777777777777 * (2.67825 + 4.72973056 * x + 0.7925714 * x * y + 0.132812 * x * y2 + 0.0255 * x * y3 -
                                  0.04427 * x3 - 0.0255 * x3 * y - 0.0096 * x3 * y2 - 0.00096 * x3 * x2);
    out.y = 2.7777777777777777 *
            (16.902866 + 3.23864877 * y - 0.0025486 * y2 - 0.013245 * y3 + 4.8e-05 * y2 * y2 - 0.27135379 * x2 -
             0.0450442 * x2 * y - 0.007553 * x2 * y2 - 0.00146 * x2 * y3 + 0.002442 * x2 * x2 + 0.00132 * x2 * x2 * y);
    return true;
}

// Fixed bounds, as the grid has no parameters to derive them from; they reach far beyond
// Switzerland.
bool TProyeccionSuiza::Limita_Rect(TRectCoord& r) const {
    r.Limita_Longitudes(-38, 53);
    r.Limita_Latitudes(35, 90);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionSuiza::Clona() const {
    auto c = std::make_unique<TProyeccionSuiza>();
    Copia_Identidad(*c);
    return c;
}
