// Lambert conformal conic projections.
//
// Method: the Lambert Conic Conformal (1SP) and (2SP) methods of the EPSG guidance on coordinate
// conversions (ellipsoidal, with t, m, n, F and r); the inverse latitude iterates the conformal
// latitude to 4.8e-7 rad (0.1 arc second), at most 100 rounds. Exact on the ellipsoid to that
// tolerance. A two-parallel cone with equal standard parallels is refused.
#include "geodesy/lambert.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums.h"
#include "geodesy/projection_defs.h"
#include "geodesy/rect_coord.h"

namespace {
// Turns geographic degrees into metres on a cone and back, on the ellipsoid of a datum. Inicializa
// derives the cone constants n, F and r0 from the parameters in degrees and sets valida; both
// conversions rest on them, so a changed latitude or origin longitude has no effect until it runs
// again. The one-parallel form works on the datum it stores, while the two-parallel form derives
// its constants anew when a conversion passes another datum. The fixed French zones are the
// two-parallel form with set numbers. Conversions can thus write to the object, so two threads
// must not share one.
constexpr double kGradARadLambert = 0.017453292519943295;
constexpr double kRadAGradLambert = 57.29577951308232;
constexpr double kToleranciaLatitudLambert = 4.84813681109536e-07;
// The conformal-latitude iteration converges in a handful of rounds; more means a bad input.
constexpr int kRondasLatitudLambert = 100;
// Longitude of the Paris meridian east of Greenwich, degrees.
constexpr double kParis = 2.337229166666667;

// Latitude from t' by the conformal iteration; false when it does not settle.
bool Latitud_Conforme(double tp, double e, double& phi) {
    // Starting at 0 makes es = 0 in the first round, so the first value is the latitude on a
    // sphere, and later rounds add the ellipsoid's correction. For tp = 1 that value is 0 and the
    // loop settles at once; for tp = 0 it is the north pole, confirmed in the second round.
    phi = 0.0;
    for (int i = 0; i < kRondasLatitudLambert; ++i) {
        double es = e * std::sin(phi);
        double s = (1 - es) / (1 + es);
        if (s < 0) return false;
        double nuevo = M_PI / 2 - 2 * std::atan(tp * std::pow(s, e / 2));
        // The test compares two successive values. A NaN input makes it false in each round, so
        // the loop runs out and the caller gets false.
        if (std::fabs(nuevo - phi) <= kToleranciaLatitudLambert) {
            phi = nuevo;
            return std::isfinite(phi);
        }
        phi = nuevo;
    }
    return false;
}

using T1SP = TProyeccionLambert_1SP;
// Each row ties a label to a member of the class and to a field of the definition record. A new
// parameter needs a row here, or two projections that differ in it alone would compare equal.
constexpr TParametroProy<T1SP> kFilas1SP[] = {
    {"Latitude of Origin", &T1SP::lat0, TClaseParametro::kLatitud, 1, &TDatosProyeccion::lat_origen},
    {"Longitud of Origin", &T1SP::lon0, TClaseParametro::kLongitud, 2, &TDatosProyeccion::lon_origen},
    {"False Easting", &T1SP::FE, TClaseParametro::kNumero, 3, &TDatosProyeccion::FE},
    {"False Northing", &T1SP::FN, TClaseParametro::kNumero, 4, &TDatosProyeccion::FN},
    {"Scale Factor", &T1SP::k0, TClaseParametro::kNumero, 5, &TDatosProyeccion::factor_escala},
};

using T2SP = TProyeccionLambert_2SP;
// The standard parallels come first, so the latitude of origin is row 3 here and row 1 in the
// one-parallel table.
constexpr TParametroProy<T2SP> kFilas2SP[] = {
    {"Standard Parallel 1", &T2SP::lat1, TClaseParametro::kLatitud, 1, &TDatosProyeccion::lat1},
    {"Standard Parallel 2", &T2SP::lat2, TClaseParametro::kLatitud, 2, &TDatosProyeccion::lat2},
    {"Latitude of Origin", &T2SP::lat0, TClaseParametro::kLatitud, 3, &TDatosProyeccion::lat_origen},
    {"Longitud of Origin", &T2SP::lon0, TClaseParametro::kLongitud, 4, &TDatosProyeccion::lon_origen},
    {"False Easting", &T2SP::FE, TClaseParametro::kNumero, 5, &TDatosProyeccion::FE},
    {"False Northing", &T2SP::FN, TClaseParametro::kNumero, 6, &TDatosProyeccion::FN},
};
} // namespace

// ---- Shared base ----------------------------------------------------------------------------------

const TDatum* TBaseLambert::Elipsoide() const {
    return DatumExiste(datum) ? &DatumPorIndice(datum) : nullptr;
}

// For a southern cone n and F are both negative, so the radius is negative too; the conversions
// carry that sign through. Without an ellipsoid the result is 0.
double TBaseLambert::Radio(double t) const {
    const TDatum* d = Elipsoide();
    return d ? d->a * F * std::pow(t, n) : 0.0;
}

// Radius of the parallel at phi divided by the semi-major axis. Without an ellipsoid e2 is 0 and
// it falls back to the sphere: cos(phi), 0.5 at 60 degrees.
double TBaseLambert::Calcula_M(double phi) const {
    const TDatum* d = Elipsoide();
    double e2 = d ? d->e2 : 0.0, s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1 - e2 * s * s);
}

// t is 1 at the equator, falls to 0 at the north pole and grows without limit towards the south
// pole, where the tangent passes 1e10 and t is left unwritten.
bool TBaseLambert::Calcula_T(double phi, double& t) const {
    const TDatum* d = Elipsoide();
    double e = d ? d->e : 0.0;
    double tg = std::tan(M_PI / 4 - phi / 2);
    if (std::fabs(tg) > 1e10) return false;
    double es = e * std::sin(phi);
    t = tg / std::pow((1 - es) / (1 + es), e / 2);
    return true;
}

// ---- One standard parallel ------------------------------------------------------------------------

const TTablaParametros<T1SP> T1SP::kParametros = {kFilas1SP, TDatosProyeccion::kMascaraUnParalelo,
                                                  kParamMarcaDefinida | kParamTomaDatum};

// The origin longitude and false origin belong to TBaseLambert, so they are assigned in the body.
// Inicializa must come last because it reads them; with the default latitude of 18 degrees it
// gives n = sin(18) = 0.309.
TProyeccionLambert_1SP::TProyeccionLambert_1SP() : TProyeccionTabulada(kProyLambert1SP, "Lambert 1SP") {
    lon0 = -77.0;
    FE = 250000.0;
    FN = 150000.0;
    Inicializa();
}

// Adding k0 here puts it into r0 as well as into the forward radius. The inverse does not call
// this method and divides by k0 itself.
double TProyeccionLambert_1SP::Radio(double t) const {
    return TBaseLambert::Radio(t) * k0;
}

bool TProyeccionLambert_1SP::Inicializa() {
    // Cleared first, so that an early return leaves the object invalid and the next conversion
    // tries again.
    valida = false;
    if (!Elipsoide()) return false;
    lat0_rad = lat0 * kGradARadLambert;
    lon0_rad = lon0 * kGradARadLambert;
    if (!Calcula_T(lat0_rad, t0)) return false;
    n = std::sin(lat0_rad);
    m0 = Calcula_M(lat0_rad);
    // An origin near the north pole has t0 close to 0, and one on the equator has n = 0, where the
    // cone opens into a cylinder and the divisions by n below would fail.
    if (t0 < 1e-5 || std::fabs(n) < 1e-10) return false;
    // This choice of F makes a F t0^n equal to a m0 / n, the cone radius that gives scale k0 along
    // the origin parallel once Radio multiplies by k0.
    F = m0 / (n * std::pow(t0, n));
    r0 = Radio(t0);
    valida = std::isfinite(F) && std::isfinite(r0);
    return valida;
}

// The datum argument is unused: the constants of the stored datum apply. The altitude is passed on
// before the tests, so it is set even when the answer is false.
bool TProyeccionLambert_1SP::Proyecta_Real(const TPuntoReal& p, vector3D& out, int) {
    out.z = p.altitude;
    if (!valida && !Inicializa()) return false;
    double t;
    if (!Calcula_T(p.y * kGradARadLambert, t) || t < 0) return false;
    // The cone squeezes longitude by n: with n = 0.309, a point 10 degrees east of the origin is
    // turned by 3.09 degrees.
    double r = Radio(t), theta = n * (p.x * kGradARadLambert - lon0_rad);
    out.x = r * std::sin(theta) + FE;
    // Northing is measured from the origin parallel up, while r is measured from the apex down. At
    // the origin itself r = r0 and theta = 0, which leaves FE and FN: 250000 and 150000 with the
    // defaults.
    out.y = (r0 + FN) - r * std::cos(theta);
    return true;
}

bool TProyeccionLambert_1SP::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int) {
    out.altitude = static_cast<float>(v.z);
    if (!valida && !Inicializa()) return false;
    const TDatum* d = Elipsoide();
    // Moves the point to coordinates centred on the apex, with y growing away from it, which
    // undoes the forward formula.
    double y = r0 - (v.y - FN), x = v.x - FE;
    double r = std::sqrt(x * x + y * y);
    // The square root loses the sign of a southern cone. Restoring it keeps r / F positive, as the
    // power below needs.
    if (n < 0) r = -r;
    if (std::fabs(F * d->a) < 1e-6) return false;
    // Radio solved for t, with k0 taken out again.
    double tp = std::pow(r / (d->a * F * k0), 1 / n);
    double phi;
    if (!Latitud_Conforme(tp, d->e, phi)) return false;
    // The quotient x / y, unlike atan2, cancels the negative radius that both share on a southern
    // cone. Dividing by n undoes the squeeze of the longitudes.
    out.x = (std::atan(x / y) / n + lon0_rad) * kRadAGradLambert;
    out.y = phi * kRadAGradLambert;
    // Latitud_Conforme has already checked the latitude. At the apex x and y are both 0, the
    // quotient is NaN and the point is refused here.
    return std::isfinite(out.x);
}

std::unique_ptr<TProyeccionVirtual> TProyeccionLambert_1SP::Clona() const {
    return Clona_Tabulada(std::make_unique<TProyeccionLambert_1SP>());
}

// ---- Two standard parallels ---------------------------------------------------------------------------

const TTablaParametros<T2SP> T2SP::kParametros = {kFilas2SP, TDatosProyeccion::kMascaraDosParalelos,
                                                  kParamMarcaDefinida | kParamTomaDatum};

// No constants are derived here: valida stays false and the first conversion calls Inicializa
// through Cambia_Datum.
TProyeccionLambert_2SP::TProyeccionLambert_2SP() : TProyeccionTabulada(kProyLambert2SP, "Lambert 2SP") {}

// Common setup of the fixed forms, called from their constructors; it replaces the type and name
// given by the generic constructor. The datum name only sets datum_preferido and leaves datum
// alone, so the constants made here are for the stored datum and follow the one passed to a
// conversion later.
void TProyeccionLambert_2SP::Fija(int32_t t, const char* nom, double la0, double la1, double la2, double lo0, double fe,
                                  double fn, const char* datum_nombre) {
    tipo = t;
    nombre = nom;
    lat0 = la0;
    lat1 = la1;
    lat2 = la2;
    lon0 = lo0;
    FE = fe;
    FN = fn;
    datum_preferido = DatumIndicePorNombre(datum_nombre);
    Inicializa();
}

// Only the generic name is replaced for display; a fixed or renamed form shows its own.
const char* TProyeccionLambert_2SP::Nombre_Visible() const {
    return nombre == "Lambert 2SP" ? "Lambert Conformal Conic" : nombre.c_str();
}

bool TProyeccionLambert_2SP::Inicializa() {
    valida = false;
    if (!Elipsoide()) return false;
    lat1_rad = lat1 * kGradARadLambert;
    lat2_rad = lat2 * kGradARadLambert;
    lat0_rad = lat0 * kGradARadLambert;
    lon0_rad = lon0 * kGradARadLambert;
    // Equal parallels would make both logarithm differences below 0, and n would be 0 / 0.
    if (std::fabs(lat1_rad - lat2_rad) < 1e-10) return false;
    m1 = Calcula_M(lat1_rad);
    m2 = Calcula_M(lat2_rad);
    if (!Calcula_T(lat1_rad, t1) || !Calcula_T(lat2_rad, t2)) return false;
    if (m1 < 0 || m2 < 0 || t1 < 0 || t2 < 0) return false;
    // This n gives both parallels true scale. For 10 and 20 degrees on a sphere it is 0.0469 /
    // 0.1810 = 0.259, close to the sine of the middle latitude.
    n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
    // Parallels mirrored about the equator, such as -20 and 20, have equal m and so n = 0, which
    // is no cone.
    if (!std::isfinite(n) || std::fabs(n) < 1e-8) return false;
    F = m1 / (n * std::pow(t1, n));
    if (!std::isfinite(F) || std::fabs(F) < 1e-9) return false;
    // The origin latitude affects r0 alone. On a northern cone 90 degrees is accepted: t0 and r0
    // are 0 and the origin is the apex.
    if (!Calcula_T(lat0_rad, t0)) return false;
    r0 = Radio(t0);
    valida = std::isfinite(r0);
    return valida;
}

void TProyeccionLambert_2SP::Cambia_Datum(int d) {
    if (d < 0) d = Indice_Datum_Configurado();
    // The constants are kept for one datum, so a run of conversions on the same datum costs one
    // comparison each. When valida is false the work is tried again even for the same datum.
    if (d == datum && valida) return;
    datum = d;
    Inicializa();
}

bool TProyeccionLambert_2SP::Proyecta_Real(const TPuntoReal& p, vector3D& out, int d) {
    Cambia_Datum(d);
    out.z = p.altitude;
    if (!valida) return false;
    double t;
    // The lower limit on t refuses the north pole and points within about 2e-8 rad of it.
    if (!Calcula_T(p.y * kGradARadLambert, t) || t < 1e-8) return false;
    double r = Radio(t), theta = n * (p.x * kGradARadLambert - lon0_rad);
    out.x = r * std::sin(theta) + FE;
    out.y = (r0 + FN) - r * std::cos(theta);
    return true;
}

bool TProyeccionLambert_2SP::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int d) {
    out.altitude = static_cast<float>(v.z);
    Cambia_Datum(d);
    if (!valida || std::fabs(n) < 1e-9) return false;
    const TDatum* e = Elipsoide();
    double norte = v.y;
    // A derived class can adjust the northing here, before the false northing is removed; the base
    // version changes nothing. It works on a copy because v is const.
    Corrige_Norte(norte);
    double y = r0 - (norte - FN), x = v.x - FE;
    double r = std::sqrt(x * x + y * y);
    if (n < 0) r = -r;
    if (std::fabs(F * e->a) < 0.0001) return false;
    // No scale factor appears, since the two parallels already fix the scale.
    double tp = std::pow(r / (e->a * F), 1 / n);
    double phi;
    if (!Latitud_Conforme(tp, e->e, phi)) return false;
    out.x = (std::atan(x / y) / n + lon0_rad) * kRadAGradLambert;
    out.y = phi * kRadAGradLambert;
    return std::isfinite(out.x);
}

// Field 7 is the last one read, hence at least eight fields. A shorter list changes nothing; with
// enough fields the members are overwritten even if Inicializa then refuses them, as it does for
// equal parallels.
bool TProyeccionLambert_2SP::Lee_Parametros_MAP(const VectorS<DString>& w) {
    if (w.Count() < 8) return false;
    lon0 = w[2]->atof();
    FE = w[4]->atof();
    FN = w[5]->atof();
    lat1 = w[6]->atof();
    lat2 = w[7]->atof();
    lat0 = (lat1 + lat2) / 2;
    return Inicializa();
}

// Clipped at the poles: parallels of 44 and 49 have the mean 46.5, so the band runs from 1.5 to
// 90, not to 91.5.
bool TProyeccionLambert_2SP::Limita_Rect(TRectCoord& r) const {
    double medio = (lat1 + lat2) / 2;
    r.Limita_Latitudes(std::max(medio - 45, -90.0), std::min(medio + 45, 90.0));
    return true;
}

// Clona starts from this object, so a derived class that does not override it would be cloned as
// its base class.
std::unique_ptr<TProyeccionLambert_2SP> TProyeccionLambert_2SP::Nuevo() const {
    return std::make_unique<TProyeccionLambert_2SP>();
}

std::unique_ptr<TProyeccionVirtual> TProyeccionLambert_2SP::Clona() const {
    // Each national form makes its own class (Nuevo); the adjustment travels with plain copies too.
    auto c = Clona_Tabulada(Nuevo());
    c->ajuste.Copia(ajuste);
    return c;
}

// ---- Fixed forms --------------------------------------------------------------------------------------------

TProyeccionLambert_I::TProyeccionLambert_I() {
    // The origin, 49.5 degrees on the Paris meridian, maps to 600000, 1200000. In these four zones
    // the millions digit of the false northing is the zone number.
    Fija(kProyLambertI, "France Lambert I", 49.5, 48.59852277777778, 50.39591166666666, kParis, 600000, 1200000,
         "NTF France");
}

TProyeccionLambert_II::TProyeccionLambert_II() {
    Fija(kProyLambertII, "France Lambert II", 46.8, 45.898918888888886, 47.696014444444444, kParis, 600000, 2200000,
         "NTF France");
}

TProyeccionLambert_III::TProyeccionLambert_III() {
    Fija(kProyLambertIII, "France Lambert III", 44.1, 43.19929138888889, 44.99609388888889, kParis, 600000, 3200000,
         "NTF France");
}

TProyeccionLambert_IV::TProyeccionLambert_IV() {
    // With so small a false easting, points more than about 234 m west of the Paris meridian have
    // negative eastings.
    Fija(kProyLambertIV, "France Lambert IV", 42.165, 41.56038777777778, 42.76766333333333, kParis, 234.358,
         4185861.369, "NTF France");
}

TProyeccionLambert_II_etendu::TProyeccionLambert_II_etendu() {
    // The Lambert II constructor has already run; this second call keeps its numbers and changes
    // the type and the name, so both forms give the same coordinates.
    Fija(kProyLambertIIEtendu, Texto_Proyecciones("Mapas", 263), 46.8, 45.898918888888886, 47.696014444444444, kParis,
         600000, 2200000, "NTF France");
}

TProyeccionLambert_93::TProyeccionLambert_93() {
    // Unlike the other zones, the central meridian is counted from Greenwich and the preferred
    // datum is WGS84. The origin latitude of 46.5 is the mean of the two parallels.
    Fija(kProyLambert93, "Lambert 93", 46.5, 44.0, 49.0, 3.0, 700000, 6600000, "WGS84");
}
