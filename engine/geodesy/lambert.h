// Lambert conformal conic projections: the generic one- and two-parallel forms and the fixed French
// zones (NTF Lambert I to IV, extended Lambert II, Lambert 93). Created by the holder's factories
// and the projection list; used through TProyeccion.
#pragma once

#include <memory>

#include "geodesy/projection.h"
#include "geodesy/projection_params.h"

class TDatum;

// What the Lambert family shares: origin longitude, false origin, the datum of the constants and
// the cone constants F and n.
class TBaseLambert {
public:
    virtual ~TBaseLambert() = default;
    // Cone radius for t: a F t^n.
    virtual double Radio(double t) const;
    double Calcula_M(double phi) const;
    // False when tan(pi/4 - phi/2) is beyond 1e10 (a pole).
    bool Calcula_T(double phi, double& t) const;

    double lon0 = 0.0, FE = 0.0, FN = 0.0;
    int32_t datum = -1;
    double lon0_rad = 0.0, F = 0.0, n = 0.0;

protected:
    // The ellipsoid of the stored datum index; null when the datum table lacks it.
    const TDatum* Elipsoide() const;
};

// Lambert conformal conic with one standard parallel (type 5).
class TProyeccionLambert_1SP : public TProyeccionTabulada<TProyeccionLambert_1SP>, public TBaseLambert {
public:
    TProyeccionLambert_1SP();

    // lat0, lon0, FE, FN, k0; listing them is what tells two projections of the class apart in
    // equality and codes. A definition record needs every key but LAT1 and LAT2.
    static const TTablaParametros<TProyeccionLambert_1SP> kParametros;

    double Radio(double t) const override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    bool Inicializa() override;
    bool Definida() const override { return definida != 0; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    double lat0 = 18.0, k0 = 1.0;

private:
    double m0 = 0, t0 = 0, r0 = 0, lat0_rad = 0;
    bool valida = false;
};

// Lambert conformal conic with two standard parallels (type 4), base of the fixed French zones.
// Equal standard parallels leave no cone and are refused.
class TProyeccionLambert_2SP : public TProyeccionTabulada<TProyeccionLambert_2SP>, public TBaseLambert {
public:
    TProyeccionLambert_2SP();

    // lat1, lat2, lat0, lon0, FE, FN; a definition record needs all ten keys.
    static const TTablaParametros<TProyeccionLambert_2SP> kParametros;

    // OziExplorer setup fields: lon0 2, FE 4, FN 5, lat1 6, lat2 7; lat0 their mean.
    bool Lee_Parametros_MAP(const VectorS<DString>& campos) override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    const char* Nombre_Visible() const override;
    bool Inicializa() override;
    bool Definida() const override { return definida != 0; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    // Latitudes within 45 degrees of the mean standard parallel.
    bool Limita_Rect(TRectCoord& r) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
    virtual void Corrige_Norte(double&) const {}

    double lat0 = 15.0, lat1 = 10.0, lat2 = 20.0;

protected:
    // A new object of the same class (the fixed forms answer their own).
    virtual std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const;
    void Fija(int32_t tipo, const char* nombre, double lat0, double lat1, double lat2, double lon0, double FE,
              double FN, const char* datum_preferido);

private:
    // Re-initialises when a conversion passes another datum.
    void Cambia_Datum(int datum);

    double lat1_rad = 0, lat2_rad = 0, lat0_rad = 0, m1 = 0, m2 = 0, t1 = 0, t2 = 0, t0 = 0, r0 = 0;
    bool valida = false;
};

// NTF France zones on the Paris meridian, the extended Lambert II and Lambert 93.
class TProyeccionLambert_I : public TProyeccionLambert_2SP {
public:
    TProyeccionLambert_I();
    bool Definida() const override { return true; }

protected:
    std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const override { return std::make_unique<TProyeccionLambert_I>(); }
};

class TProyeccionLambert_II : public TProyeccionLambert_2SP {
public:
    TProyeccionLambert_II();
    bool Definida() const override { return true; }

protected:
    std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const override { return std::make_unique<TProyeccionLambert_II>(); }
};

class TProyeccionLambert_III : public TProyeccionLambert_2SP {
public:
    TProyeccionLambert_III();
    bool Definida() const override { return true; }

protected:
    std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const override {
        return std::make_unique<TProyeccionLambert_III>();
    }
};

class TProyeccionLambert_IV : public TProyeccionLambert_2SP {
public:
    TProyeccionLambert_IV();
    bool Definida() const override { return true; }

protected:
    std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const override { return std::make_unique<TProyeccionLambert_IV>(); }
};

class TProyeccionLambert_II_etendu : public TProyeccionLambert_II {
public:
    TProyeccionLambert_II_etendu();

protected:
    std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const override {
        return std::make_unique<TProyeccionLambert_II_etendu>();
    }
};

class TProyeccionLambert_93 : public TProyeccionLambert_2SP {
public:
    TProyeccionLambert_93();
    const char* Nombre_Visible() const override { return "Lambert-93"; }
    bool Definida() const override { return true; }

protected:
    std::unique_ptr<TProyeccionLambert_2SP> Nuevo() const override { return std::make_unique<TProyeccionLambert_93>(); }
};
