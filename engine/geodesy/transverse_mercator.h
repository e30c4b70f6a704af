// Transverse Mercator and UTM: the routines through which geographic points reach UTM (called by
// point.cpp, the rectangles and the projections), and the projection classes built on them: plain
// transverse Mercator, the British and Irish national grids, transverse Mercator projection files,
// UTM and MGRS grid references.
#pragma once

#include <memory>

#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "geodesy/projection_params.h"

class DString;

// Transverse Mercator parameters: central meridian and latitude of origin (degrees), false
// northing and easting (metres), scale factor on the central meridian.
struct TParamTM {
    double lon0 = 3.0;
    double lat0 = 0.0;
    double FN = 0.0;
    double FE = 500000.0;
    double k0 = 0.9996;
};

// Degrees to easting/northing in the ellipsoid of a datum (-1 = configured).
bool TM_Directa(const TPuntoReal& p, const TParamTM& par, int datum, double& este, double& norte);
// Easting/northing to degrees; false when the result lies outside |lat| < 90.01, |lon| < 1800.
bool TM_Inversa(double este, double norte, const TParamTM& par, int datum, TPuntoReal& p);
// Parameters of a UTM zone: lon0 = 6 zone - 183, FN 10,000,000 for a southern band.
TParamTM Parametros_Zona_UTM(const TZonaUTM& zona);
// UTM covers the latitudes from 80 S to 84 N; the polar caps beyond are not part of the grid.
constexpr double kLatitudMinimaUTM = -80.0;
constexpr double kLatitudMaximaUTM = 84.0;

// Degrees in one datum to UTM in another (-1 = configured). The zone is chosen from the point (plain
// 6-degree strips from the longitude brought into [-180, 180), so 180 is zone 1; band from the
// latitude) unless one is given. Refused, with u unset: non-finite degrees, latitudes beyond +-90,
// and without a given zone latitudes outside UTM.
bool Grados_a_TM(const TPuntoReal& p, TPuntoUTM& u, int datum_desde, int datum_hasta, DString& error,
                 const TZonaUTM* zona = nullptr);
// UTM in the record's datum to degrees in another datum (-1 = configured).
bool TM_a_Grados(const TPuntoUTM& u, TPuntoReal& p, int datum_desde, int datum_hasta, DString& error);
// The same place expressed in another zone (configured datum). Within one zone number only a change
// of hemisphere moves the point: the southern false northing is added or taken away and the given
// letter taken.
bool Cambia_Zona_UTM(TPuntoUTM& u, const TZonaUTM& zona, DString& error);

// ---- Projection classes ---------------------------------------------------------------------------

// Transverse Mercator with free parameters (type 3). Offered in the choice list only when it came
// from a definition file.
class TProyeccionTransversalMercator : public TProyeccionVirtual {
public:
    TProyeccionTransversalMercator();

    // lon0, lat0, FN, FE, k0 held in `param`; a definition record needs every key but LAT1 and
    // LAT2 and leaves the preferred datum as it was.
    static const TTablaParametros<TParamTM> kParametros;

    void Escribe_Parametros(DString& texto) const override;
    bool Lee_Parametros(const VectorS<DString>& palabras) override;
    // OziExplorer setup fields 1-5: lat0, lon0, k0, FE, FN.
    bool Lee_Parametros_MAP(const VectorS<DString>& campos) override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    // The five parameters; nothing for a projection from a definition file when the flag is set.
    // Listing them is what tells two transverse Mercators apart in equality and registry codes.
    void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) override;
    bool SetParametros(const TDatosProyeccion& datos, int32_t tipo, DString& error) override;
    bool Definida() const override { return definida != 0; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    // Longitudes to lon0 +- 40.1 degrees.
    bool Limita_Rect(TRectCoord& r) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    TParamTM param;

protected:
    TProyeccionTransversalMercator(int32_t tipo, const char* nombre, const TParamTM& p);
};

// British National Grid (type 6): two grid letters of 500 km and 100 km squares.
class TProyeccion_TM_BNG : public TProyeccionTransversalMercator {
public:
    TProyeccion_TM_BNG();
    bool Definida() const override { return true; }
    bool A_Zona(const vector3D& v, TPuntoProyZona& out) const override;
    bool De_Zona(const TPuntoProyZona& p, vector3D& out) override;
    int Tipo_Zona() const override { return 2; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// Irish Grid (type 7): one grid letter of a 100 km square.
class TProyeccion_TM_Irish : public TProyeccionTransversalMercator {
public:
    TProyeccion_TM_Irish();
    bool Definida() const override { return true; }
    bool A_Zona(const vector3D& v, TPuntoProyZona& out) const override;
    bool De_Zona(const TPuntoProyZona& p, vector3D& out) override;
    int Tipo_Zona() const override { return 2; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// Transverse Mercator read from a projection file ("OrvanTMProy_*.dat"); its type id is given by
// the projection list.
class TProyeccion_TM_File : public TProyeccionTransversalMercator {
public:
    explicit TProyeccion_TM_File(int32_t tipo);
    bool Definida() const override { return true; }
    std::unique_ptr<TProyeccionVirtual> Clona() const override;
};

// Reads a projection file of KEY=VALUE lines into the object (the layout is documented in the
// source). False with "Error in " and the line, "Error in 'VERSION'", "Error in 'PROJECTION'" or
// "Error, some fields missing"; an unknown key fails without a text.
bool Lee_Fichero_TM(TProyeccion_TM_File& proy, const char* ruta, DString& error);
bool Lee_Texto_TM(TProyeccion_TM_File& proy, const DString& texto, DString& error);

// UTM in one zone (type 0). Points held as UTM in the user's system stay in UTM.
class TProyeccionUTM : public TProyeccionVirtual {
public:
    TProyeccionUTM(int zona, bool norte);

    void Escribe_Parametros(DString& texto) const override;
    bool Lee_Parametros(const VectorS<DString>& palabras) override;
    bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) override;
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) override;
    const char* Nombre_Visible() const override;
    void Nombre_Completo(DString& texto) const override;
    void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) override;
    bool Proyecta_PuntoE(const TPuntoCoordE& p, vector3D& out, int datum) override;
    bool Desproyecta_PuntoE(const vector3D& v, TPuntoCoordE& out, int datum) override;
    // Band letter "T" north, "G" south.
    bool Inicializa() override;
    bool SetZona(const char zona[2]) override;
    void GetZona(char zona[2]) const override;
    bool Definida() const override { return true; }
    bool Pregunta_Con_Flag(bool) const override { return true; }
    bool A_Zona(const vector3D& v, TPuntoProyZona& out) const override;
    bool De_Zona(const TPuntoProyZona& p, vector3D& out) override;
    int Tipo_Zona() const override { return 1; }
    bool Tiene_Banda() const override { return true; }
    // Longitudes to lon0 - 40.1 .. lon0 + 50.1 degrees.
    bool Limita_Rect(TRectCoord& r) const override;
    void SetZona_Punto(const TPuntoCoord& p) override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    TZonaUTM Zona() const { return TZonaUTM{static_cast<uint8_t>(zona), banda}; }

    int8_t zona;
    char banda;
    uint8_t norte;
};

// MGRS grid references (type 32): UTM whose coordinates are one text such as "31TEF1234512345".
class TProyeccionMGRS : public TProyeccionUTM {
public:
    TProyeccionMGRS();
    const char* Nombre() const override { return "MGRS"; }
    const char* Nombre_Visible() const override { return "MGRS"; }
    bool Usa_Texto() const override { return true; }
    bool A_Texto(const TPuntoProyZona& p, DString& texto) const override;
    bool De_Texto(const DString& texto, TPuntoProyZona& p) const override;
    std::unique_ptr<TProyeccionVirtual> Clona() const override;

    DString letras_cuadricula; // "ABCDEFGHJKLMNPQRSTUVWXYZ"
    DString letras_banda;      // "CDEFGHJKLMNPQRSTUVWXX"
};

// The grid-reference conversions, usable without a projection object.
// MGRS text at 1 m of a zoned UTM point whose zone text holds a zone 1..60 and a band "C".."X";
// false with an empty text for anything else (no band, eastings or northings outside 0..10,000,000).
bool MGRS_a_Texto(const TPuntoProyZona& p, DString& texto);
// Reads a reference of 0 to 5 digit pairs ("31TEF", "31TEF12", "31tef1234512345", "4QFJ1234567890",
// "31T EF 12345 12345") into the south-west corner of its square, in metres, with the zone text
// "%02d". False for anything else, and for a square that does not touch its band.
bool Texto_a_MGRS(const DString& texto, TPuntoProyZona& p);
void Letras_Cuadricula_GB(TPuntoProyZona& p);
void Cuadricula_GB_a_Metros(const TPuntoProyZona& p, vector3D& out);
void Letra_Cuadricula_IE(TPuntoProyZona& p);
void Cuadricula_IE_a_Metros(const TPuntoProyZona& p, vector3D& out);
