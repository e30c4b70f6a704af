// Transverse Mercator series and the UTM conversions of points.
//
// Method: the ellipsoidal transverse Mercator series of the USGS projection manual (Snyder,
// Professional Paper 1395): meridian distance to e^6, forward series to A^6, inverse through the
// footpoint latitude. Accuracy is about a millimetre within 3 degrees of the central meridian and
// degrades quickly beyond some 10 degrees; zones are plain 6-degree strips with no exceptions.
#include "geodesy/transverse_mercator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "geodesy/projection_defs.h"
#include "geodesy/projection_params.h"
#include "geodesy/rect_coord.h"

namespace {
constexpr double kGradARadMercator = 0.017453292519943295;
constexpr double kRadAGradMercator = 57.29577951308232;
constexpr double kFalsoNorteSurMercator = 10000000.0;
constexpr double kNorteMaximoMercator = 9886785.0;
constexpr double kEsteMaximo = 40000000.0;

// Meridian distance from phi and its sine and cosine. The multiple-angle sines come from them by
// the angle-sum identities (the series itself is unchanged).
double Arco_Meridiano(const TDatum& d, double phi, double s, double c) {
    if (std::fabs(phi) < 1e-10) return 0.0;
    double e2 = d.e2, e4 = e2 * e2, e6 = e4 * e2;
    double s2 = 2 * s * c, c2 = 1 - 2 * s * s;
    double s4 = 2 * s2 * c2, c4 = 1 - 2 * s2 * s2;
    double s6 = s4 * c2 + c4 * s2;
    return d.a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi - (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * s2 +
                  (15 * e4 / 256 + 45 * e6 / 1024) * s4 - (35 * e6 / 3072) * s6);
}

double Arco_Meridiano(const TDatum& d, double phi) {
    if (std::fabs(phi) < 1e-10) return 0.0;
    return Arco_Meridiano(d, phi, std::sin(phi), std::cos(phi));
}

// Radius in the prime vertical from sin phi; false when 1 - e2 sin2 phi is negative.
bool Radio_Primer_Vertical(const TDatum& d, double s, double& n) {
    double w = 1 - d.e2 * s * s;
    if (w < 0) return false;
    n = d.a / std::sqrt(w);
    return true;
}

int Datum_Efectivo(int datum) {
    return datum < 0 ? Indice_Datum_Configurado() : datum;
}
} // namespace

bool TM_Directa(const TPuntoReal& p, const TParamTM& par, int datum, double& este, double& norte) {
    // Without the datum table (or with an index it does not hold) there is no ellipsoid: false.
    const TDatum* elipsoide = DatumSiExiste(Datum_Efectivo(datum));
    if (!elipsoide) return false;
    const TDatum& d = *elipsoide;
    double phi0 = par.lat0 * kGradARadMercator;
    double phi = p.y * kGradARadMercator;
    // A longitude and the same plus or minus 360 are one place: the series wants the difference on the
    // central meridian's side (zone 1 seen from 179.9 E).
    double dl = p.x - par.lon0;
    if (dl < -180.0 || dl >= 180.0) dl = Normaliza_Longitud(dl);
    dl *= kGradARadMercator;
    double sphi = std::sin(phi), cphi = std::cos(phi), tphi = sphi / cphi;
    double n;
    if (!Radio_Primer_Vertical(d, sphi, n)) return false;
    double A = cphi * dl;
    double T = tphi * tphi;
    double C = d.ep2 * cphi * cphi;
    double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    este = par.FE + par.k0 * n * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * d.ep2) * A5 / 120);
    norte = par.FN + par.k0 * (Arco_Meridiano(d, phi, sphi, cphi) - Arco_Meridiano(d, phi0) +
                               n * tphi *
                                   (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                                    (61 - 58 * T + T * T + 600 * C - 330 * d.ep2) * A6 / 720));
    return true;
}

namespace {
bool TM_Inversa_Elipsoide(const TDatum& d, double este, double norte, const TParamTM& par, TPuntoReal& p) {
    double e2 = d.e2, e4 = e2 * e2, e6 = e4 * e2;
    double m = Arco_Meridiano(d, par.lat0 * kGradARadMercator) + (norte - par.FN) / par.k0;
    double mu = m / (d.a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
    double e1 = d.e1, e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    double s2 = std::sin(2 * mu), c2 = std::cos(2 * mu);
    double s4 = 2 * s2 * c2, c4 = 1 - 2 * s2 * s2;
    double s6 = s4 * c2 + c4 * s2, s8 = 2 * s4 * c4;
    double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * s2 + (21 * e1_2 / 16 - 55 * e1_4 / 32) * s4 +
                  (151 * e1_3 / 96) * s6 + (1097 * e1_4 / 512) * s8;
    double s1 = std::sin(phi1), c1 = std::cos(phi1), t1 = s1 / c1;
    double n1;
    if (!Radio_Primer_Vertical(d, s1, n1)) return false;
    double T1 = t1 * t1;
    double C1 = d.ep2 * c1 * c1;
    double w1 = 1 - e2 * s1 * s1;
    double R1 = d.a * (1 - e2) / (w1 * std::sqrt(w1));
    double D = (este - par.FE) / (n1 * par.k0);
    double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
    double phi =
        phi1 - (n1 * t1 / R1) * (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * d.ep2) * D4 / 24 +
                                 (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * d.ep2 - 3 * C1 * C1) * D6 / 720);
    double lam =
        par.lon0 * kGradARadMercator +
        (D - (1 + 2 * T1 + C1) * D3 / 6 + (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * d.ep2 + 24 * T1 * T1) * D5 / 120) /
            c1;
    p.y = phi * kRadAGradMercator;
    p.x = lam * kRadAGradMercator;
    return std::fabs(p.y) < 90.01 && std::fabs(p.x) < 1800.0;
}
} // namespace

bool TM_Inversa(double este, double norte, const TParamTM& par, int datum, TPuntoReal& p) {
    const TDatum* elipsoide = DatumSiExiste(Datum_Efectivo(datum));
    return elipsoide && TM_Inversa_Elipsoide(*elipsoide, este, norte, par, p);
}

TParamTM Parametros_Zona_UTM(const TZonaUTM& zona) {
    TParamTM par;
    par.lon0 = 6.0 * static_cast<int8_t>(zona.numero) - 183.0;
    par.lat0 = 0.0;
    par.k0 = 0.9996;
    par.FE = 500000.0;
    par.FN = Zona_UTM_Es_Sur(zona) ? kFalsoNorteSurMercator : 0.0;
    return par;
}

bool Grados_a_TM(const TPuntoReal& p, TPuntoUTM& u, int datum_desde, int datum_hasta, DString& error,
                 const TZonaUTM* zona) {
    u = TPuntoUTM();
    if (!p.Valido()) {
        error = "coordinates out of range";
        return false;
    }
    datum_desde = Datum_Efectivo(datum_desde);
    datum_hasta = Datum_Efectivo(datum_hasta);
    TPuntoReal q = p;
    if (datum_desde != datum_hasta && !Transforma_Grados_Datum(q, datum_desde, datum_hasta, error)) return false;
    // A longitude a turn or more from Greenwich is no place (a point word cannot hold it): refused, not
    // wrapped into some zone. Within a turn it is brought into [-180, 180).
    if (!q.Valido() || !(std::fabs(q.x) < kGradosMaximosPalabra)) {
        error = "coordinates out of range";
        return false;
    }
    q.x = Normaliza_Longitud(q.x);
    TZonaUTM z;
    if (zona) {
        z = *zona;
    } else {
        if (!(q.y >= kLatitudMinimaUTM && q.y <= kLatitudMaximaUTM)) {
            error = "latitude outside UTM";
            return false;
        }
        z.numero = static_cast<uint8_t>(static_cast<int>(std::floor(q.x / 6.0)) + 31);
        Banda_Por_Latitud(z, q.y);
    }
    TParamTM par = Parametros_Zona_UTM(z);
    TPuntoUTM r;
    if (!TM_Directa(q, par, datum_hasta, r.easting, r.northing)) return false;
    r.altitude = q.altitude;
    r.SetZona(z);
    u = r;
    return true;
}

bool TM_a_Grados(const TPuntoUTM& u, TPuntoReal& p, int datum_desde, int datum_hasta, DString& error) {
    datum_desde = Datum_Efectivo(datum_desde);
    datum_hasta = Datum_Efectivo(datum_hasta);
    bool sur = Zona_UTM_Es_Sur(u.Zona());
    // Written as "not within" so that NaN is refused too.
    if (!(std::fabs(u.northing) <= (sur ? 2 * kNorteMaximoMercator : kNorteMaximoMercator))) {
        error = "utm.y superior a 9886785";
        return false;
    }
    if (!(std::fabs(u.easting) <= kEsteMaximo)) {
        error = "utm.x big out of domail value";
        return false;
    }
    p.altitude = u.altitude;
    if (!TM_Inversa(u.easting, u.northing, Parametros_Zona_UTM(u.Zona()), datum_desde, p)) {
        error = "error in TM_a_Grados";
        return false;
    }
    if (datum_desde != datum_hasta && !Transforma_Grados_Datum(p, datum_desde, datum_hasta, error)) return false;
    return true;
}

bool Cambia_Zona_UTM(TPuntoUTM& u, const TZonaUTM& zona, DString& error) {
    if (u.zone == zona.numero) {
        // One central meridian: the two hemispheres differ only by the southern false northing.
        bool sur = Zona_UTM_Es_Sur(u.Zona());
        if (sur != Zona_UTM_Es_Sur(zona)) {
            u.northing += sur ? -kFalsoNorteSurMercator : kFalsoNorteSurMercator;
            u.band = zona.banda;
        }
        return true;
    }
    TPuntoReal p;
    if (!TM_a_Grados(u, p, -1, -1, error)) return false;
    TPuntoUTM r;
    if (!Grados_a_TM(p, r, -1, -1, error, &zona)) return false;
    r.altitude = u.altitude;
    u = r;
    return true;
}

// ---- Projection classes ---------------------------------------------------------------------------

namespace {
// The national grids' letter table, rows from south to north; row r, column c is the square r
// squares north and c squares east of the south-west square.
constexpr const char* kTablaGB[5] = {"VWXYZ", "QRSTU", "LMNOP", "FGHJK", "ABCDE"};
constexpr double kCuadro500km = 500000.0;
constexpr double kCuadro100km = 100000.0;
// MGRS alphabets: 100 km square letters (no I, O) and latitude bands from C.
constexpr const char* kLetrasMGRS = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr const char* kBandasMGRS = "CDEFGHJKLMNPQRSTUVWXX";
// Distance from the central meridian beyond which the series are not offered, degrees.
constexpr double kMargenTM = 40.1;
constexpr double kMargenUTMEste = 50.1;

bool Busca_Letra_GB(char letra, int& fila, int& columna, int columnas = 5) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < columnas; ++c)
            if (kTablaGB[r][c] == letra) {
                fila = r;
                columna = c;
                return true;
            }
    return false;
}

int Modulo(int64_t a, int m) {
    return static_cast<int>(((a % m) + m) % m);
}

// Splits a coordinate into its 100 km index and the metres inside the square, through the decimal
// text of v + 10,000,000 padded to eight digits (exact for any whole value).
void Divide_Coordenada_MGRS(int64_t v, int& k, int& r) {
    char t[32];
    std::snprintf(t, sizeof t, "%lld", static_cast<long long>(v + 10000000));
    size_t n = std::strlen(t);
    while (n < 8)
        t[n++] = '0';
    t[n] = 0;
    char kk[3] = {t[1], t[2], 0};
    char rr[6] = {t[3], t[4], t[5], t[6], t[7], 0};
    k = std::atoi(kk);
    r = std::atoi(rr);
}

double Lee_Decimal(const DString& s) {
    return s.atof(false);
}
} // namespace

namespace {
// Definition texts hold lon0, lat0, FN, FE, k0; the descriptor list runs lat0, lon0, FE, FN, k0.
constexpr TParametroProy<TParamTM> kFilasTM[] = {
    {"Latitude of Origin", &TParamTM::lat0, TClaseParametro::kLatitud, 2, &TDatosProyeccion::lat_origen},
    {"Longitud of Origin", &TParamTM::lon0, TClaseParametro::kLongitud, 1, &TDatosProyeccion::lon_origen},
    {"False Easting", &TParamTM::FE, TClaseParametro::kNumero, 4, &TDatosProyeccion::FE},
    {"False Northing", &TParamTM::FN, TClaseParametro::kNumero, 3, &TDatosProyeccion::FN},
    {"Scale Factor", &TParamTM::k0, TClaseParametro::kNumero, 5, &TDatosProyeccion::factor_escala},
};
} // namespace

const TTablaParametros<TParamTM> TProyeccionTransversalMercator::kParametros = {
    kFilasTM, TDatosProyeccion::kMascaraUnParalelo, kParamMarcaDefinida | kParamOcultaDefinida};

TProyeccionTransversalMercator::TProyeccionTransversalMercator()
    : TProyeccionVirtual(kProyTransversalMercator, "Transversal Mercator") {}

TProyeccionTransversalMercator::TProyeccionTransversalMercator(int32_t t, const char* n, const TParamTM& p)
    : TProyeccionVirtual(t, n), param(p) {}

void TProyeccionTransversalMercator::Escribe_Parametros(DString& texto) const {
    texto.SetPrecision_Floats(8);
    Escribe_Tabla_Parametros(param, kParametros, texto);
}

bool TProyeccionTransversalMercator::Lee_Parametros(const VectorS<DString>& w) {
    return Lee_Tabla_Parametros(param, kParametros, w) && Inicializa();
}

bool TProyeccionTransversalMercator::Lee_Parametros_MAP(const VectorS<DString>& w) {
    if (w.Count() < 6) return false;
    param.lat0 = Lee_Decimal(*w[1]);
    param.lon0 = Lee_Decimal(*w[2]);
    param.k0 = Lee_Decimal(*w[3]);
    param.FE = Lee_Decimal(*w[4]);
    param.FN = Lee_Decimal(*w[5]);
    return true;
}

bool TProyeccionTransversalMercator::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    out.z = p.altitude;
    return TM_Directa(p, param, datum, out.x, out.y);
}

bool TProyeccionTransversalMercator::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    out.altitude = static_cast<float>(v.z);
    return TM_Inversa(v.x, v.y, param, datum, out);
}

void TProyeccionTransversalMercator::Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) {
    Anyade_Tabla_Parametros(*this, param, kParametros, lista, flag);
}

bool TProyeccionTransversalMercator::SetParametros(const TDatosProyeccion& d, int32_t t, DString& error) {
    return Toma_Registro_Parametros(*this, param, kParametros, d, t, error);
}

bool TProyeccionTransversalMercator::Limita_Rect(TRectCoord& r) const {
    r.Limita_Longitudes(param.lon0 - kMargenTM, param.lon0 + kMargenTM);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionTransversalMercator::Clona() const {
    auto c = std::make_unique<TProyeccionTransversalMercator>();
    c->param = param;
    Copia_Identidad(*c);
    return c;
}

// British National Grid on the datum "Ord Srvy Grt Britn".
TProyeccion_TM_BNG::TProyeccion_TM_BNG()
    : TProyeccionTransversalMercator(kProyBNG, "BGN (British National Grid)",
                                     TParamTM{-2.0, 49.0, -100000.0, 400000.0, 0.9996013}) {
    datum_preferido = DatumIndicePorNombre("Ord Srvy Grt Britn");
}

void Letras_Cuadricula_GB(TPuntoProyZona& p) {
    p.norte = 1;
    double e = p.x, n = p.y;
    int i5 = static_cast<int>(e * 0.000002), j5 = static_cast<int>(n * 0.000002);
    if (e < 0 || n < 0 || i5 > 2 || j5 > 3) {
        p.zona = "--";
        return;
    }
    char z[3] = {kTablaGB[j5 + 1][i5 + 2], 0, 0};
    e -= kCuadro500km * i5;
    n -= kCuadro500km * j5;
    int i1 = static_cast<int>(e * 0.00001), j1 = static_cast<int>(n * 0.00001);
    z[1] = kTablaGB[j1][i1];
    p.x = e - kCuadro100km * i1;
    p.y = n - kCuadro100km * j1;
    p.zona = z;
}

void Cuadricula_GB_a_Metros(const TPuntoProyZona& p, vector3D& out) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    int r, c;
    if (Busca_Letra_GB(p.zona[0], r, c)) {
        out.x += kCuadro500km * (c - 2);
        out.y += kCuadro500km * (r - 1);
    }
    if (p.zona[0] && Busca_Letra_GB(p.zona[1], r, c)) {
        out.x += kCuadro100km * c;
        out.y += kCuadro100km * r;
    }
}

bool TProyeccion_TM_BNG::A_Zona(const vector3D& v, TPuntoProyZona& out) const {
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    Letras_Cuadricula_GB(out);
    return true;
}

bool TProyeccion_TM_BNG::De_Zona(const TPuntoProyZona& p, vector3D& out) {
    Cuadricula_GB_a_Metros(p, out);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccion_TM_BNG::Clona() const {
    auto c = std::make_unique<TProyeccion_TM_BNG>();
    c->param = param;
    Copia_Identidad(*c);
    return c;
}

// Irish Grid on the datum "Ireland 1965".
TProyeccion_TM_Irish::TProyeccion_TM_Irish()
    : TProyeccionTransversalMercator(kProyIrish, "Irish Grid", TParamTM{-8.0, 53.5, 250000.0, 200000.0, 1.000035}) {
    datum_preferido = DatumIndicePorNombre("Ireland 1965");
}

void Letra_Cuadricula_IE(TPuntoProyZona& p) {
    p.norte = 1;
    int i1 = static_cast<int>(p.x * 0.00001), j1 = static_cast<int>(p.y * 0.00001);
    if (i1 < 0 || j1 < 0 || i1 > 3 || j1 > 4 || p.x < 0 || p.y < 0) {
        p.zona = "--";
        return;
    }
    char z[2] = {kTablaGB[j1][i1], 0};
    p.x -= kCuadro100km * i1;
    p.y -= kCuadro100km * j1;
    p.zona = z;
}

void Cuadricula_IE_a_Metros(const TPuntoProyZona& p, vector3D& out) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    int r, c;
    if (Busca_Letra_GB(p.zona[0], r, c, 4)) {
        out.x += kCuadro100km * c;
        out.y += kCuadro100km * r;
    }
}

bool TProyeccion_TM_Irish::A_Zona(const vector3D& v, TPuntoProyZona& out) const {
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    Letra_Cuadricula_IE(out);
    return true;
}

bool TProyeccion_TM_Irish::De_Zona(const TPuntoProyZona& p, vector3D& out) {
    Cuadricula_IE_a_Metros(p, out);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccion_TM_Irish::Clona() const {
    auto c = std::make_unique<TProyeccion_TM_Irish>();
    c->param = param;
    Copia_Identidad(*c);
    return c;
}

// ---- Projection files -------------------------------------------------------------------------------
//
// "OrvanTMProy_*.dat": text, one KEY=VALUE per line (CR and/or LF, blank lines skipped); keys are
// upper-cased, values keep their case; numbers take "." or ",".
//   VERSION          must be 1
//   PROJECTION       "Transversal Mercator" (or the old spelling "Transveral Mercator")
//   NAME             the projection's name
//   LON_ORIGIN, LAT_ORIGIN, SCALE_FACTOR, FN, FE   the parameters
//   PREFERED_DATUM   datum name of the datum table
//   OTHER_NAMES      aliases, accumulated with ";" (the line may repeat)
// A file must name its projection (PROJECTION and NAME); other keys default to the object's values.

TProyeccion_TM_File::TProyeccion_TM_File(int32_t t)
    : TProyeccionTransversalMercator(t, "", TParamTM{5.38763, 0.0, -5316592.0, 155000.0, 0.9999079}) {}

std::unique_ptr<TProyeccionVirtual> TProyeccion_TM_File::Clona() const {
    auto c = std::make_unique<TProyeccion_TM_File>(tipo);
    c->param = param;
    Copia_Identidad(*c);
    return c;
}

bool Lee_Fichero_TM(TProyeccion_TM_File& proy, const char* ruta, DString& error) {
    DString texto;
    if (!TFicheroZVK::LeeTodoAString(TStringNomFitx(ruta), texto, &error)) return false;
    TStringNomFitx nombre(ruta);
    proy.fichero = nombre.nom_fitx_ext();
    return Lee_Texto_TM(proy, texto, error);
}

bool Lee_Texto_TM(TProyeccion_TM_File& proy, const DString& texto, DString& error) {
    enum : int { kVersion = 1, kProyeccion = 2, kNombre = 4, kLon = 8, kLat = 16, kEscala = 32, kFN = 64, kFE = 128 };
    VectorS<DString> lineas;
    if (!texto.Separa_En_Palabras("\r\n", lineas)) {
        error = "Error in ";
        error << texto;
        return false;
    }
    int leidos = 0;
    for (int i = 0; i < lineas.Count(); ++i) {
        const DString& linea = *lineas[i];
        DString clave, valor;
        if (!linea.Separa_Por_Asignacion(clave, valor)) {
            error = "Error in ";
            error << linea;
            return false;
        }
        clave.A_Mayusculas();
        if (clave == "VERSION") {
            if (valor.atoi() != 1) {
                error = "Error in 'VERSION'";
                return false;
            }
            leidos |= kVersion;
        } else if (clave == "PROJECTION") {
            if (valor != "Transversal Mercator" && valor != "Transveral Mercator") {
                error = "Error in 'PROJECTION'";
                return false;
            }
            leidos |= kProyeccion;
        } else if (clave == "NAME") {
            proy.nombre = valor;
            leidos |= kNombre;
        } else if (clave == "LON_ORIGIN") {
            proy.param.lon0 = valor.atof(true);
            leidos |= kLon;
        } else if (clave == "LAT_ORIGIN") {
            proy.param.lat0 = valor.atof(true);
            leidos |= kLat;
        } else if (clave == "SCALE_FACTOR") {
            proy.param.k0 = valor.atof(true);
            leidos |= kEscala;
        } else if (clave == "FN") {
            proy.param.FN = valor.atof(true);
            leidos |= kFN;
        } else if (clave == "FE") {
            proy.param.FE = valor.atof(true);
            leidos |= kFE;
        } else if (clave == "PREFERED_DATUM") {
            proy.datum_preferido = DatumIndicePorNombre(valor.c_str());
        } else if (clave == "OTHER_NAMES") {
            proy.alias << valor << ";";
        } else {
            return false;
        }
    }
    if ((leidos & (kProyeccion | kNombre)) != (kProyeccion | kNombre)) {
        error = "Error, some fields missing";
        return false;
    }
    return proy.Inicializa();
}

// ---- UTM ------------------------------------------------------------------------------------------

TProyeccionUTM::TProyeccionUTM(int z, bool n)
    : TProyeccionVirtual(kProyUTM, "UTM"), zona(static_cast<int8_t>(z)), banda(n ? 'T' : 'D'), norte(n ? 1 : 0) {}

void TProyeccionUTM::Escribe_Parametros(DString& texto) const {
    texto << static_cast<int>(zona) << "," << (norte ? "N" : "S") << ",";
}

bool TProyeccionUTM::Lee_Parametros(const VectorS<DString>& w) {
    if (w.Count() < 2) return false;
    int z = w[1]->atoi();
    if (z <= 0 && zona >= 1) return true;
    zona = static_cast<int8_t>(z);
    if (w.Count() > 2) {
        char c = (*w[2])[0];
        norte = (c != 'S' && c != 's') ? 1 : 0;
    }
    return Inicializa();
}

bool TProyeccionUTM::Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) {
    // Grados_a_TM in the projection's zone with one datum on both sides, which is the series alone.
    out.z = p.altitude;
    return TM_Directa(p, Parametros_Zona_UTM(Zona()), datum, out.x, out.y);
}

bool TProyeccionUTM::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    TPuntoUTM u;
    u.easting = v.x;
    u.northing = v.y;
    u.SetZona(Zona());
    u.altitude = static_cast<float>(v.z);
    DString error;
    return TM_a_Grados(u, out, datum, datum, error);
}

const char* TProyeccionUTM::Nombre_Visible() const {
    return Texto_Proyecciones("Mapas", 19);
}

void TProyeccionUTM::Nombre_Completo(DString& texto) const {
    DString etiqueta = Texto_Proyecciones("DezorOZI", 12);
    etiqueta.Elimina_Umpersand();
    texto = Nombre_Visible();
    texto << " " << etiqueta << " " << static_cast<int>(zona);
    if (!norte) texto << " South";
}

void TProyeccionUTM::Anyade_Parametros(VectorP<TParamProy>& lista, bool) {
    Anyade_Param_Entero(lista, reinterpret_cast<uint8_t&>(zona), Texto_Proyecciones("DezorOZI", 12), 1, 60);
    Anyade_Param_Flag(lista, norte, Texto_Proyecciones("DezorOZI", 230));
}

bool TProyeccionUTM::Proyecta_PuntoE(const TPuntoCoordE& p, vector3D& out, int datum) {
    if (p.kind != kTipoUTM || datum != -1) return TProyeccionVirtual::Proyecta_PuntoE(p, out, datum);
    if (zona == 0) return false;
    TPuntoUTM u;
    if (!p.A_PuntoUTM(u)) return false;
    if (u.zone != static_cast<uint8_t>(zona)) {
        DString error;
        if (!Cambia_Zona_UTM(u, Zona(), error)) return false;
    }
    out.x = u.easting;
    out.y = u.northing;
    return true;
}

bool TProyeccionUTM::Desproyecta_PuntoE(const vector3D& v, TPuntoCoordE& out, int) {
    out.kind = kTipoUTM;
    out.zone = static_cast<uint8_t>(zona);
    out.band = banda;
    out.x = v.x;
    out.y = v.y;
    out.altitude = static_cast<float>(v.z);
    return true;
}

bool TProyeccionUTM::Inicializa() {
    banda = norte ? 'T' : 'G';
    return true;
}

bool TProyeccionUTM::SetZona(const char z[2]) {
    zona = static_cast<int8_t>(z[0]);
    banda = z[1];
    norte = Zona_UTM_Es_Sur(Zona()) ? 0 : 1;
    return !norte;
}

void TProyeccionUTM::GetZona(char z[2]) const {
    z[0] = static_cast<char>(zona);
    z[1] = banda ? banda : (norte ? 'T' : 'D');
}

void TProyeccionUTM::SetZona_Punto(const TPuntoCoord& p) {
    TPuntoCoordE e(p);
    if (!e.Convierte(kTipoUTM, true)) return;
    zona = static_cast<int8_t>(e.zone);
    banda = e.band;
    norte = Zona_UTM_Es_Sur(Zona()) ? 0 : 1;
}

bool TProyeccionUTM::A_Zona(const vector3D& v, TPuntoProyZona& out) const {
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    TZonaUTM z = Zona();
    Banda_Por_Norte(z, v.y, norte != 0);
    Zona_UTM_a_String(z, out.zona);
    out.norte = norte;
    return true;
}

bool TProyeccionUTM::De_Zona(const TPuntoProyZona& p, vector3D& out) {
    out.z = p.z;
    if (p.norte == norte && p.zona.atoi() == zona) {
        out.x = p.x;
        out.y = p.y;
        return true;
    }
    TZonaUTM z;
    Lee_Zona_UTM(z, p.zona.c_str());
    z.banda = p.norte ? 'T' : 'G';
    TPuntoUTM u;
    u.easting = p.x;
    u.northing = p.y;
    u.SetZona(z);
    DString error;
    // A point that cannot be brought into this zone is a failure, not the unconverted metres.
    if (!Cambia_Zona_UTM(u, Zona(), error)) return false;
    out.x = u.easting;
    out.y = u.northing;
    return true;
}

bool TProyeccionUTM::Limita_Rect(TRectCoord& r) const {
    double lon0 = 6.0 * zona - 183.0;
    r.Limita_Longitudes(lon0 - kMargenTM, lon0 + kMargenUTMEste);
    return true;
}

std::unique_ptr<TProyeccionVirtual> TProyeccionUTM::Clona() const {
    auto c = std::make_unique<TProyeccionUTM>(zona, norte != 0);
    Copia_Identidad(*c);
    return c;
}

// ---- MGRS -----------------------------------------------------------------------------------------

TProyeccionMGRS::TProyeccionMGRS()
    : TProyeccionUTM(0, true), letras_cuadricula(kLetrasMGRS), letras_banda(kBandasMGRS) {
    tipo = kProyMGRS;
    nombre = "MGRS";
}

// A reference is the grid zone (zone number and band letter), the 100 km square (column and row
// letters) and the position inside the square as two digit strings of equal length:
//   zone      1 or 2 digits, 1..60
//   band      "C".."X" without "I" and "O": 8 degrees of latitude each from 80 S, "X" 12 (72 N..84 N)
//   column    one letter of a set of eight that repeats every three zones
//   row       one letter of "A".."V" (no "I", "O"), repeating every 2,000 km; the band says which turn
//   digits    0 to 5 of easting, then as many of northing: 100 km down to 1 m
// Letters may be lower case and blanks may separate the parts. The row letter names a square in every
// 2,000 km of northing; the one meant is the turn nearest the band's middle, and it must reach the band.

namespace {
// Eastings and northings a reference can carry, metres (the southern false northing included).
constexpr double kMaximoMGRS = 10000000.0;
// Digits of each coordinate at 1 m.
constexpr int kCifrasMGRS = 5;
// Slack of the band test, degrees: the squares are placed on WGS 84 while a reference may have been
// written in another datum, which moves a band edge by well under a kilometre.
constexpr double kHolguraBanda = 0.05;

// WGS 84, the ellipsoid of the grid, for the band test.
const TDatum& Elipsoide_WGS84() {
    static const TDatum d = [] {
        TDatum w;
        w.a = 6378137.0;
        w.inv_f = 298.257223563;
        w.Calcula_Derivados();
        return w;
    }();
    return d;
}

// Does the 100 km square whose south-west corner is (este, norte) reach latitudes desde..hasta?
// norte is negative south of the equator. A square lies on one side of the central meridian, so its
// corners hold its extreme latitudes.
bool Cuadro_Toca_Banda(double este, double norte, double desde, double hasta) {
    const TParamTM par;
    double minimo = 90.0, maximo = -90.0;
    for (double e : {este, este + kCuadro100km}) {
        for (double n : {norte, norte + kCuadro100km}) {
            TPuntoReal q;
            if (!TM_Inversa_Elipsoide(Elipsoide_WGS84(), e, n, par, q)) return false;
            minimo = std::min(minimo, q.y);
            maximo = std::max(maximo, q.y);
        }
    }
    return maximo >= desde - kHolguraBanda && minimo <= hasta + kHolguraBanda;
}

bool Es_Cifra(char c) {
    return c >= '0' && c <= '9';
}

char Mayuscula(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Metres from n digits (n <= 5): the south-west corner of a square of 10^(5 - n) m.
int Lee_Cifras_MGRS(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = 10 * v + (s[i] - '0');
    for (int i = n; i < kCifrasMGRS; ++i)
        v *= 10;
    return v;
}
} // namespace

bool MGRS_a_Texto(const TPuntoProyZona& p, DString& texto) {
    texto = "";
    // Beyond these the integer split below has no meaning (and NaN no integer at all).
    if (!(p.x >= 0.0 && p.x <= kMaximoMGRS && p.y >= 0.0 && p.y <= kMaximoMGRS)) return false;
    int z = p.zona.atoi();
    char banda = p.zona.strlen() > 2 ? p.zona[2] : 0;
    if (z < 1 || z > 60 || !banda || !std::strchr(kBandasMGRS, banda)) return false;
    int ke, re, kn, rn;
    Divide_Coordenada_MGRS(static_cast<int64_t>(p.x), ke, re);
    Divide_Coordenada_MGRS(static_cast<int64_t>(p.y), kn, rn);
    char col = kLetrasMGRS[Modulo(ke + 8 * z - 9, 24)];
    char fila = kLetrasMGRS[Modulo(kn + (z % 2 ? 0 : 5) + 100, 20)];
    texto = p.zona;
    char cola[16];
    std::snprintf(cola, sizeof cola, "%c%c%05d%05d", col, fila, re, rn);
    texto << cola;
    return true;
}

bool Texto_a_MGRS(const DString& texto, TPuntoProyZona& p) {
    const char* s = texto.c_str();
    auto blancos = [&s] {
        while (*s == ' ' || *s == '\t')
            ++s;
    };
    auto letra = [&s] { return *s ? Mayuscula(*s++) : '\0'; };

    blancos();
    int z = 0, cifras_zona = 0;
    for (; cifras_zona < 2 && Es_Cifra(*s); ++cifras_zona)
        z = 10 * z + (*s++ - '0');
    if (cifras_zona == 0 || z < 1 || z > 60) return false;
    blancos();
    char banda = letra();
    blancos();
    char col = letra();
    char fila = letra();
    blancos();
    const char* cifras = s;
    while (Es_Cifra(*s))
        ++s;
    int n1 = static_cast<int>(s - cifras);
    blancos();
    const char* cifras2 = s;
    while (Es_Cifra(*s))
        ++s;
    int n2 = static_cast<int>(s - cifras2);
    blancos();
    if (*s) return false;
    const char* cifras_e = cifras;
    const char* cifras_n;
    int n;
    if (n2 == 0) {
        if (n1 % 2 || n1 > 2 * kCifrasMGRS) return false;
        n = n1 / 2;
        cifras_n = cifras + n;
    } else {
        if (n1 != n2 || n1 > kCifrasMGRS) return false;
        n = n1;
        cifras_n = cifras2;
    }

    const char* ib = banda ? std::strchr(kBandasMGRS, banda) : nullptr;
    const char* ic = col ? std::strchr(kLetrasMGRS, col) : nullptr;
    const char* ifi = fila ? std::strchr(kLetrasMGRS, fila) : nullptr;
    if (!ib || !ic || !ifi) return false;
    int bi = static_cast<int>(ib - kBandasMGRS);
    int ci = static_cast<int>(ic - kLetrasMGRS), fi = static_cast<int>(ifi - kLetrasMGRS);
    // Each zone uses one set of eight column letters.
    int columna = Modulo(ci - 8 * z + 9, 24);
    if (columna < 1 || columna > 8 || fi >= 20) return false;
    int ke = ci % 8 + 1;
    int h = ((z % 2 ? fi : fi - 5) + 20) % 20;
    int lat_banda = banda == 'X' ? 78 : 8 * bi - 76;
    int aprox = lat_banda * 100 / 90;
    int ciclos = static_cast<int>(std::lround((aprox - h) * 0.05));
    int kn = 20 * ciclos + h;
    double desde = 8.0 * bi - 80.0, hasta = banda == 'X' ? kLatitudMaximaUTM : desde + 8.0;
    if (!Cuadro_Toca_Banda(ke * kCuadro100km, kn * kCuadro100km, desde, hasta)) return false;

    // The zone text keeps the band letter, so that the point can be written again as a reference
    // and its hemisphere is known.
    char zona[16];
    std::snprintf(zona, sizeof zona, "%02d%c", z, banda);
    p.zona = zona;
    p.x = ke * kCuadro100km + Lee_Cifras_MGRS(cifras_e, n);
    p.y = kn * kCuadro100km + Lee_Cifras_MGRS(cifras_n, n);
    // South of the equator the northing carries the false northing; a southern band's square that
    // starts on the equator is written that way too.
    bool sur = banda <= 'M';
    if (p.y < 0 || (sur && p.y == 0)) p.y += kMaximoMGRS;
    p.norte = sur ? 0 : 1;
    return true;
}

bool TProyeccionMGRS::A_Texto(const TPuntoProyZona& p, DString& texto) const {
    return MGRS_a_Texto(p, texto);
}

bool TProyeccionMGRS::De_Texto(const DString& texto, TPuntoProyZona& p) const {
    return Texto_a_MGRS(texto, p);
}

std::unique_ptr<TProyeccionVirtual> TProyeccionMGRS::Clona() const {
    auto c = std::make_unique<TProyeccionMGRS>();
    Copia_Identidad(*c);
    return c;
}
