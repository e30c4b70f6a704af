// Equal-area and simple projections: the Albers equal-area conic, the Lambert azimuthal equal-area,
// earth-centred cartesian coordinates, an equirectangular projection and the automatic UTM. Created by
// the holder's factories and the projection list; used through TProyeccion like every projection.
#pragma once

#include <memory>

#include "geodesy/lambert.h"
#include "geodesy/projection.h"
#include "geodesy/projection_params.h"
#include "geodesy/transverse_mercator.h"

// Albers equal-area conic (type 25) on the ellipsoid of the datum of the last conversion.
class TProyeccionAlbers : public TProyeccionTabulada<TProyeccionAlbers> {
public:
    TProyeccionAlbers();

    // lat1, lat2, lat0, lon0, FE, FN; listing them is what tells two Albers projections apart in
    // equality and registry codes. A definition record needs all ten keys and gives its preferred
    // datum (the defined flag stays clear).
    static const TTablaParametros<TProyeccionAlbers> kParametros;

    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    // False for parallels symmetric about the equator, which leave no cone.
    bool Inicializa() override;
    bool Pregunta_Con_Flag(bool) const override { return true; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    static double Calcula_M(double e, double sen, double cos);
    static double Calcula_Q(double e, double sen);
    static bool Latitud_Desde_Q(double e, double q, double& phi);

    double lon0 = 0.0, lat0 = 30.0, FE = 0.0, FN = 0.0, lat1 = 30.0, lat2 = 45.0;

private:
    // Re-initialises for another datum argument (stored as given, -1 included).
    void Datum(int datum);

    double lat1_rad = 0, lat2_rad = 0, lat0_rad = 0, lon0_rad = 0;
    int32_t datum_ = -2;
    double a = 0, b = 0, c = 0, es = 0, e = 0, rh = 0, ns0 = 0;
    bool valida = false;
};

// Lambert azimuthal equal-area, ellipsoidal oblique form (type 26). Needs an ellipsoid (e > 0).
class TProyeccionLambert_AzimuthalEqualArea : public TProyeccionTabulada<TProyeccionLambert_AzimuthalEqualArea>,
                                              public TBaseLambert {
public:
    TProyeccionLambert_AzimuthalEqualArea();

    // lat0, lon0, FE, FN; a definition record needs all ten keys and gives its preferred datum (the
    // defined flag stays clear).
    static const TTablaParametros<TProyeccionLambert_AzimuthalEqualArea> kParametros;

    // Setup fields 1 and 2: lat0, lon0; no false origin.
    bool Lee_Parametros_MAP(const VectorS<DString>& campos) override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    bool Inicializa() override;
    bool Pregunta_Con_Flag(bool) const override { return true; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    double Calcula_Q(double phi) const;

    double lat0 = 0.0;

private:
    bool Prepara(int datum);

    double lat0_rad = 0, Rq = 0, q0 = 0, qp = 0, a = 0, e = 0, e2 = 0, e4 = 0, e6 = 0;
    uint8_t inicializada = 0;
    bool valida = false;
};

// Earth-centred earth-fixed cartesian metres on datum 0 (type 23), or on a sphere of its
// semi-major axis (type 24).
class TProyeccionECEF : public TProyeccionVirtual {
public:
    explicit TProyeccionECEF(bool esfera);
    const char* Nombre_Visible() const override { return "Earth Centered Proyection, XYZ"; }
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    uint8_t esfera;
};

// Equirectangular with a fixed standard parallel near 46.5 degrees (type 29).
class TProyeccionEquirectangular : public TProyeccionVirtual {
public:
    TProyeccionEquirectangular();
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// The automatic UTM (type 19): UTM whose zone follows the zone operations, zone 0 until then.
class TProyeccionDefault : public TProyeccionUTM {
public:
    TProyeccionDefault();
    const char* Nombre_Visible() const override;
    void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) override;
    bool Definida() const override { return false; }
    bool Pregunta_Con_Flag(bool flag) const override { return !flag; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};
