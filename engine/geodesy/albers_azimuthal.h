// Equal-area projections: the Albers equal-area conic. Created by the holder's factories and the
// projection list; used through TProyeccion like every projection.
#pragma once

#include <memory>

#include "geodesy/projection.h"

// Albers equal-area conic (type 25) on the ellipsoid of the datum of the last conversion.
class TProyeccionAlbers : public TProyeccionVirtual {
public:
    TProyeccionAlbers();

    // lat1, lat2, lat0, lon0, FE, FN.
    void Escribe_Parametros(DString& texto) const override;
    bool Lee_Parametros(const VectorS<DString>& palabras) override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    // The six parameters: what tells two Albers projections apart in equality and registry codes.
    void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) override;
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
