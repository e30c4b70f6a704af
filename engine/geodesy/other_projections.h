// Projections that are neither transverse Mercator nor conic: geographic coordinates (degrees or
// metres), spherical and ellipsoidal Mercator, the oblique stereographic, the polyconic and the Swiss
// grid. Made by the holder's factories and the projection list; used through TProyeccion.
#pragma once

#include <memory>

#include "geodesy/projection.h"
#include "geodesy/projection_params.h"

// Geographic coordinates (type 1): x = longitude, y = latitude, in degrees, or scaled to metres on
// the semi-major axis when the metres flag is set.
class TProyeccionLatLon : public TProyeccionVirtual {
public:
    TProyeccionLatLon();
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    const char* Nombre_Visible() const override;
    // "Meters" yes/no, unless the caller's flag is set.
    void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) override;
    void SetParamLatLon(bool m) override { metros = m ? 1 : 0; }
    bool Definida() const override { return true; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    bool Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// Lat/long in degrees, as the factory makes it for type id 17 (its own type id is 1).
class TProyeccionLatLonGrados : public TProyeccionLatLon {
public:
    TProyeccionLatLonGrados() { metros = 0; }
};

// Lat/long scaled to metres (type 1, metres flag set).
class TProyeccionLatLonMetros : public TProyeccionLatLon {
public:
    TProyeccionLatLonMetros() { metros = 1; }
};

// Mercator on the sphere of the datum's semi-major axis (type 2), no false origin.
class TProyeccionMercator : public TProyeccionVirtual {
public:
    TProyeccionMercator();
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    const char* Nombre_Visible() const override { return "Mercator (Spherical)"; }
    bool Definida() const override { return true; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    bool Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// Ellipsoidal Mercator (type 30): the datum's semi-major axis with the WGS 84 eccentricity whatever
// the datum.
class TProyeccionMercatorElliptical : public TProyeccionVirtual {
public:
    TProyeccionMercatorElliptical();
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    bool Definida() const override { return true; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    bool Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// Oblique stereographic on the ellipsoid (type 31), through the conformal sphere of the origin.
// Caches its derived constants for the datum of the last conversion, so one object must not convert
// in two threads at once.
class TProyeccionObliqueStereographic : public TProyeccionTabulada<TProyeccionObliqueStereographic> {
public:
    TProyeccionObliqueStereographic();

    // lat0, lon0, FE, FN, k0, none listed when defined from a file and asked with the flag. A
    // definition record needs every key but LAT1 and LAT2.
    static const TTablaParametros<TProyeccionObliqueStereographic> kParametros;

    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    bool Inicializa() override;
    bool Definida() const override { return definida != 0; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    double lat0 = 0.0, lon0 = 0.0, FE = 250000.0, FN = 150000.0, k0 = 0.9995341;

private:
    // Takes the datum of a conversion, recomputing the constants when it changed.
    void Datum(int datum);

    int32_t datum_ = -2; // datum of the derived constants; -2 before the first conversion
    double phi0 = 0, lam0 = 0, a = 0, e = 0, e2 = 0, sen0 = 0, cos0 = 0, n = 1, chi0 = 0, c = 1;
};

// Spherical American polyconic with latitude of origin 0 (type 18); y carries a constant pi a.
class TProyeccionPolyconic : public TProyeccionTabulada<TProyeccionPolyconic> {
public:
    TProyeccionPolyconic();

    // lon0 alone; a definition record needs VERSION, PROJECTION, NAME and LON_ORIGIN and gives its
    // preferred datum (the defined flag stays clear).
    static const TTablaParametros<TProyeccionPolyconic> kParametros;

    // Also refuses, with "parameter value not supported", a record whose latitude of origin, false
    // easting or northing is not 0 or whose scale factor is not 1: the class has no such parameters.
    bool SetParametros(const TDatosProyeccion& datos, int32_t tipo, DString& error) override;

    // Setup field 2: lon0.
    bool Lee_Parametros_MAP(const VectorS<DString>& campos) override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    bool Pregunta_Con_Flag(bool) const override { return true; }
    // Longitudes within 90 degrees of the central meridian.
    bool Limita_Rect(TRectCoord& r) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    double lon0 = 0.0;
};

// Swiss grid (type 14): polynomial approximation of the Swiss oblique cylindrical projection in
// CH-1903 coordinates; the datum shift is the caller's, through the preferred datum.
class TProyeccionSuiza : public TProyeccionVirtual {
public:
    TProyeccionSuiza();
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    bool Definida() const override { return true; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    bool Limita_Rect(TRectCoord& r) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};
