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
constexpr double kGradARad = 0.017453292519943295;
constexpr double kRadAGrad = 57.29577951308232;
constexpr int kRondasLatitud = 25;
constexpr double kToleranciaLatitud = 1e-7;
constexpr double kMinimoCono = 1e-10;
} // namespace

TProyeccionAlbers::TProyeccionAlbers() : TProyeccionVirtual(kProyAlbers, "Albers") {
    alias = "Albers Conical Equal Area";
}

double TProyeccionAlbers::Calcula_M(double e, double sen, double cos) {
    double c = e * sen;
    return cos / std::sqrt(1 - c * c);
}

double TProyeccionAlbers::Calcula_Q(double e, double sen) {
    if (e <= 1e-7) return 2 * sen;
    double c = e * sen;
    return (1 - e * e) * (sen / (1 - c * c) - (1 / (2 * e)) * std::log((1 - c) / (1 + c)));
}

bool TProyeccionAlbers::Latitud_Desde_Q(double e, double q, double& phi) {
    phi = std::asin(std::clamp(q / 2, -1.0, 1.0));
    if (e < 1e-10) return true;
    for (int i = 0; i < kRondasLatitud; ++i) {
        if (std::fabs(phi) > 1e15) return false;
        double s = std::sin(phi), c = e * s, k = 1 - c * c;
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
    ns0 = std::fabs(lat1_rad - lat2_rad) > 1e-10 ? (ms1 * ms1 - ms2 * ms2) / (qs2 - qs1) : std::sin(lat1_rad);
    valida = std::fabs(ns0) > kMinimoCono && std::isfinite(ns0);
    if (!valida) return false;
    c = ms1 * ms1 + ns0 * qs1;
    rh = a * std::sqrt(c - ns0 * qs0) / ns0;
    valida = std::isfinite(rh);
    return valida;
}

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
    out.y = rh - rh1 * std::cos(theta) + FN;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool TProyeccionAlbers::Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) {
    Datum(datum);
    out.altitude = static_cast<float>(v.z);
    if (!valida) return false;
    double x = v.x - FE, y = rh - (v.y - FN);
    double s = ns0 >= 0 ? 1.0 : -1.0;
    double rh1 = s * std::sqrt(x * x + y * y);
    double theta = rh1 != 0 ? std::atan2(s * x, s * y) : 0.0;
    double k = rh1 * ns0 / a;
    double qs = (c - k * k) / ns0;
    double phi;
    if (e >= 1e-10) {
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

void TProyeccionAlbers::Escribe_Parametros(DString& texto) const {
    texto << lat1 << "," << lat2 << "," << lat0 << "," << lon0 << "," << FE << "," << FN << ",";
}

bool TProyeccionAlbers::Lee_Parametros(const VectorS<DString>& w) {
    if (w.Count() < 7) return false;
    lat1 = w[1]->atof();
    lat2 = w[2]->atof();
    lat0 = w[3]->atof();
    lon0 = w[4]->atof();
    FE = w[5]->atof();
    FN = w[6]->atof();
    return Inicializa();
}

void TProyeccionAlbers::Anyade_Parametros(VectorP<TParamProy>& lista, bool) {
    Anyade_Param_Angulo(lista, lat1, "Standard Parallel 1", true);
    Anyade_Param_Angulo(lista, lat2, "Standard Parallel 2", true);
    Anyade_Param_Angulo(lista, lat0, "Latitude of Origin", true);
    Anyade_Param_Angulo(lista, lon0, "Longitud of Origin", false);
    Anyade_Param_Numero(lista, FE, "False Easting");
    Anyade_Param_Numero(lista, FN, "False Northing");
}

std::unique_ptr<TProyeccionVirtual> TProyeccionAlbers::Clona() const {
    auto c = std::make_unique<TProyeccionAlbers>();
    c->lat1 = lat1;
    c->lat2 = lat2;
    c->lon0 = lon0;
    c->lat0 = lat0;
    c->FE = FE;
    c->FN = FN;
    c->Inicializa();
    return c;
}
