// Transverse Mercator series and the UTM conversions of points.
//
// Method: the ellipsoidal transverse Mercator series of the USGS projection manual (Snyder,
// Professional Paper 1395): meridian distance to e^6, forward series to A^6, inverse through the
// footpoint latitude. Accuracy is about a millimetre within 3 degrees of the central meridian and
// degrades quickly beyond some 10 degrees; zones are plain 6-degree strips with no exceptions.
#include "geodesy/transverse_mercator.h"

#include <cmath>

#include "base/dstring.h"
#include "geodesy/datums.h"

namespace {
constexpr double kGradARad = 0.017453292519943295;
constexpr double kRadAGrad = 57.29577951308232;
constexpr double kFalsoNorteSur = 10000000.0;
constexpr double kNorteMaximo = 9886785.0;
constexpr double kEsteMaximo = 40000000.0;

double Arco_Meridiano(const TDatum& d, double phi) {
    if (std::fabs(phi) < 1e-10) return 0.0;
    double e2 = d.e2, e4 = e2 * e2, e6 = e4 * e2;
    return d.a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                  (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                  (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
}

bool Radio_Primer_Vertical(const TDatum& d, double phi, double& n) {
    double s = std::sin(phi);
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
    const TDatum& d = DatumPorIndice(datum);
    double phi0 = par.lat0 * kGradARad;
    double phi = p.y * kGradARad;
    double dl = (p.x - par.lon0) * kGradARad;
    double n;
    if (!Radio_Primer_Vertical(d, phi, n)) return false;
    double cphi = std::cos(phi), tphi = std::tan(phi);
    double A = cphi * dl;
    double T = tphi * tphi;
    double C = d.ep2 * cphi * cphi;
    double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    este = par.FE + par.k0 * n * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * d.ep2) * A5 / 120);
    norte = par.FN + par.k0 * (Arco_Meridiano(d, phi) - Arco_Meridiano(d, phi0) +
                               n * tphi *
                                   (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                                    (61 - 58 * T + T * T + 600 * C - 330 * d.ep2) * A6 / 720));
    return true;
}

bool TM_Inversa(double este, double norte, const TParamTM& par, int datum, TPuntoReal& p) {
    const TDatum& d = DatumPorIndice(datum);
    double e2 = d.e2, e4 = e2 * e2, e6 = e4 * e2;
    double m = Arco_Meridiano(d, par.lat0 * kGradARad) + (norte - par.FN) / par.k0;
    double mu = m / (d.a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
    double e1 = d.e1, e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu) +
                  (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) + (151 * e1_3 / 96) * std::sin(6 * mu) +
                  (1097 * e1_4 / 512) * std::sin(8 * mu);
    double n1;
    if (!Radio_Primer_Vertical(d, phi1, n1)) return false;
    double s1 = std::sin(phi1), c1 = std::cos(phi1), t1 = std::tan(phi1);
    double T1 = t1 * t1;
    double C1 = d.ep2 * c1 * c1;
    double R1 = d.a * (1 - e2) / std::pow(1 - e2 * s1 * s1, 1.5);
    double D = (este - par.FE) / (n1 * par.k0);
    double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
    double phi =
        phi1 - (n1 * t1 / R1) * (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * d.ep2) * D4 / 24 +
                                 (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * d.ep2 - 3 * C1 * C1) * D6 / 720);
    double lam = par.lon0 * kGradARad + (D - (1 + 2 * T1 + C1) * D3 / 6 +
                                         (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * d.ep2 + 24 * T1 * T1) * D5 / 120) /
                                            c1;
    p.y = phi * kRadAGrad;
    p.x = lam * kRadAGrad;
    return std::fabs(p.y) < 90.01 && std::fabs(p.x) < 1800.0;
}

TParamTM Parametros_Zona_UTM(const TZonaUTM& zona) {
    TParamTM par;
    par.lon0 = 6.0 * static_cast<int8_t>(zona.numero) - 183.0;
    par.lat0 = 0.0;
    par.k0 = 0.9996;
    par.FE = 500000.0;
    par.FN = Zona_UTM_Es_Sur(zona) ? kFalsoNorteSur : 0.0;
    return par;
}

bool Grados_a_TM(const TPuntoReal& p, TPuntoUTM& u, int datum_desde, int datum_hasta, DString& error,
                 const TZonaUTM* zona) {
    datum_desde = Datum_Efectivo(datum_desde);
    datum_hasta = Datum_Efectivo(datum_hasta);
    TPuntoReal q = p;
    if (datum_desde != datum_hasta && !Transforma_Grados_Datum(q, datum_desde, datum_hasta, error)) return false;
    u.altitude = q.altitude;
    TZonaUTM z;
    if (zona) {
        z = *zona;
    } else {
        z.numero = static_cast<uint8_t>(static_cast<int>(std::floor(q.x / 6.0)) + 31);
        Banda_Por_Latitud(z, q.y);
    }
    if (!TM_Directa(q, Parametros_Zona_UTM(z), datum_hasta, u.easting, u.northing)) return false;
    u.SetZona(z);
    return true;
}

bool TM_a_Grados(const TPuntoUTM& u, TPuntoReal& p, int datum_desde, int datum_hasta, DString& error) {
    datum_desde = Datum_Efectivo(datum_desde);
    datum_hasta = Datum_Efectivo(datum_hasta);
    bool sur = Zona_UTM_Es_Sur(u.Zona());
    if (std::fabs(u.northing) > (sur ? 2 * kNorteMaximo : kNorteMaximo)) {
        error = "utm.y superior a 9886785";
        return false;
    }
    if (std::fabs(u.easting) > kEsteMaximo) {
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
    if (u.zone == zona.numero) return true;
    TPuntoReal p;
    if (!TM_a_Grados(u, p, -1, -1, error)) return false;
    TPuntoUTM r;
    if (!Grados_a_TM(p, r, -1, -1, error, &zona)) return false;
    r.altitude = u.altitude;
    u = r;
    return true;
}
