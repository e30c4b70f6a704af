// Map projections as every map, view, track and coordinate display sees them: the abstract
// projection TProyeccionVirtual, its output adjustment, the holder TProyeccion through which callers
// convert points and rectangles, and the process-wide stock registry that gives projections a 16-bit
// code (TProyeccionStock). The projection classes live in transverse_mercator.h and their siblings;
// definition texts and other formats are in projection_defs.h.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/point.h"
#include "geodesy/units.h"
#include "graphics/vector_math.h"

class TParamProy;
class TDatosProyeccion;
class TRectCoord;
class TFicheroZVK;
struct TRectIGd;
struct TMatriz3;

// Projection type ids: stored in files, settings and extended points. File-defined projections get
// ids from kProyPrimeraDeFichero up.
enum TTipoProyeccion : int32_t {
    kProyUTM = 0,
    kProyLatLon = 1,
    kProyMercator = 2,
    kProyTransversalMercator = 3,
    kProyLambert2SP = 4,
    kProyLambert1SP = 5,
    kProyBNG = 6,
    kProyIrish = 7,
    kProyLambertI = 8,
    kProyLambertII = 9,
    kProyLambertIII = 10,
    kProyLambertIV = 11,
    kProyLambertIIEtendu = 12,
    kProySuiza = 14,
    kProyLatLonGrados = 17,
    kProyPolyconic = 18,
    kProyDefault = 19,
    kProyECEF = 23,
    kProyECEFEsfera = 24,
    kProyAlbers = 25,
    kProyLambertAzimutal = 26,
    kProyLambert93 = 27,
    kProyEquirectangular = 29,
    kProyMercatorEliptica = 30,
    kProyObliqueStereographic = 31,
    kProyMGRS = 32,
    kProyPrimeraDeFichero = 100,
};

// Output adjustment of a projection: the unit and shifts of the projected values handed to callers
// and a scale of altitudes. Applied by the holder only while `activo` is set.
class TAjusteProyeccion {
public:
    TEnumUnidades unidad_xy = UNI_METROS;
    TEnumUnidades unidad_z = UNI_METROS;    // written in definitions, not used in conversions
    vector3D desplazamiento{0.0, 0.0, 0.0}; // x and y subtracted after the unit conversion
    float escala_z = 1.0f;
    uint8_t activo = 0;

    // Other units, a z scale off 1 or a shift beyond a millimetre.
    bool No_Trivial() const;
    void Actualiza_Activo() { activo = No_Trivial() ? 1 : 0; }
    // Both inactive, or the same units with z scale and x, y shifts within 0.001.
    bool Igual(const TAjusteProyeccion& o) const;
    // Units, shifts and z scale of another, then the active flag by the non-trivial test.
    void Copia(const TAjusteProyeccion& o);
};

// One map projection. Concrete classes are made by the holder's factories and the projection list;
// a projection belongs to one holder (or to the stock registry or the list) and is used by one
// thread at a time. Conversions return false rather than throw; datum arguments are datum-table
// indexes, negative for the configured datum.
class TProyeccionVirtual {
public:
    TProyeccionVirtual(int32_t tipo, const char* nombre);
    virtual ~TProyeccionVirtual();
    TProyeccionVirtual(const TProyeccionVirtual&) = delete;
    TProyeccionVirtual& operator=(const TProyeccionVirtual&) = delete;

    // The class parameters, each followed by "," (definition texts).
    virtual void Escribe_Parametros(DString& texto) const;
    // Words of a definition (word 0 the name); re-initialises.
    virtual bool Lee_Parametros(const VectorS<DString>& palabras);
    // Fields of a "Projection Setup" line of a MAP calibration file (field 0 the key).
    virtual bool Lee_Parametros_MAP(const VectorS<DString>& campos);
    virtual bool Pregunta_Simple() const { return false; }
    // Degrees (with altitude) to projected metres, and back.
    virtual bool Proyecta_Real(const TPuntoReal& p, vector3D& out, int datum) = 0;
    virtual bool Desproyecta_Real(const vector3D& v, TPuntoReal& out, int datum) = 0;
    virtual const char* Nombre() const { return nombre.c_str(); }
    virtual const char* Nombre_Visible() const { return nombre.c_str(); }
    virtual void Nombre_Completo(DString& texto) const { texto = Nombre_Visible(); }
    // Appends descriptors of the editable parameters; with the flag set the automatic projection
    // and the lat/long classes add nothing.
    virtual void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag);
    virtual bool Proyecta_PuntoE(const TPuntoCoordE& p, vector3D& out, int datum);
    virtual bool Desproyecta_PuntoE(const vector3D& v, TPuntoCoordE& out, int datum);
    // Recomputes the derived constants from the parameters.
    virtual bool Inicializa() { return true; }
    // Zone code: zone number byte and band letter. The UTM classes answer whether it is southern.
    virtual bool SetZona(const char zona[2]);
    virtual void GetZona(char zona[2]) const { zona[0] = 0; }
    virtual void SetParamLatLon(bool) {}
    // Takes the parameters of a definition record with a new type id.
    virtual bool SetParametros(const TDatosProyeccion& datos, int32_t tipo, DString& error);
    // Offered in the projection choice list.
    virtual bool Definida() const { return false; }
    virtual bool Pregunta_Con_Flag(bool) const { return false; }
    // Projected point to a point with its zone text, and back into this projection's zone.
    virtual bool A_Zona(const vector3D& v, TPuntoProyZona& out) const;
    virtual bool De_Zona(const TPuntoProyZona& p, vector3D& out);
    // Kind of zone text: 0 none, 1 UTM zone, 2 grid letters.
    virtual int Tipo_Zona() const { return 0; }
    // Coordinates are one grid-reference text.
    virtual bool Usa_Texto() const { return false; }
    virtual bool Tiene_Banda() const { return false; }
    virtual bool Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const;
    // Restricts a rectangle to where the projection is valid.
    virtual bool Limita_Rect(TRectCoord&) const { return false; }
    virtual void SetZona_Punto(const TPuntoCoord&) {}
    // Grid-reference text of a zoned point, and back.
    virtual bool A_Texto(const TPuntoProyZona&, DString&) const { return false; }
    virtual bool De_Texto(const DString&, TPuntoProyZona&) const { return false; }
    // A new object of the same class with the same parameters and identity (Copia_Identidad).
    virtual std::unique_ptr<TProyeccionVirtual> Clona() const = 0;

    // Clona, then the output adjustment copied (the form every copy of a projection takes).
    std::unique_ptr<TProyeccionVirtual> Clona_Con_Ajuste() const;

    int32_t tipo;
    uint8_t metros = 1; // 1: projected values are metres; 0: degrees (plain lat/long)
    DString alias;      // other names, separated by ";"
    DString fichero;    // definition file the projection was read from
    TAjusteProyeccion ajuste;
    uint8_t definida = 0; // parameters taken from a definition file
    DString nombre;
    int32_t datum_preferido = -1;

protected:
    // The one copy routine behind every Clona: what a copy keeps of this projection besides the class's
    // own parameters (type id, name, units flag, aliases, definition file and flag, preferred datum), so
    // that a projection read from a file stays that projection. The output adjustment is Clona_Con_Ajuste's.
    void Copia_Identidad(TProyeccionVirtual& copia) const;
};

// Holder of one projection: owns it (or borrows a stock entry) and converts through it, applying
// the output adjustment. A holder is used by one thread at a time.
class TProyeccion {
public:
    TProyeccion() = default;
    TProyeccion(const TProyeccion& o) { Copia(&o); }
    TProyeccion& operator=(const TProyeccion& o) {
        if (this != &o) Copia(&o);
        return *this;
    }
    virtual ~TProyeccion() { Libera(); }

    void Libera();
    bool Es_Vacia() const { return proyeccion == nullptr; }
    // Holds a clone of the other's projection; a null or empty other leaves this empty.
    void Copia(const TProyeccion* o);
    // Takes a projection made by the caller.
    void Asigna(std::unique_ptr<TProyeccionVirtual> p);
    TProyeccionVirtual* Get() const { return proyeccion; }

    // Factories: by type id, by name (list entries, names and aliases first, then the names other
    // formats use), and a transverse Mercator on a central meridian.
    bool Crea_Por_Id(int id);
    bool Crea_Por_Nombre(const DString& nombre);
    void Crea_TM(double lon0);

    int32_t GetTipo() const { return proyeccion ? proyeccion->tipo : -1; }
    uint16_t GetCodigo();
    void GetZona(char zona[2]) const;
    void SetZona(const char zona[2]);
    void SetZona_Punto(const TPuntoCoord& p);
    void SetParamLatLon(bool metros);
    bool Es_Metrica() const;
    bool Factores_Escala(const TPuntoCoord& p, double& kx, double& ky) const;
    bool Limita_Rect(TRectCoord& r) const;
    bool A_Texto(const TPuntoProyZona& p, DString& texto) const;
    bool De_Texto(const DString& texto, TPuntoProyZona& p) const;
    void Nombre_Completo(DString& texto) const;
    bool Igual(const TProyeccion& o) const;
    bool Igual_Geografica(const TProyeccion& o, bool estricta) const;
    // The projection-level equality of Igual: same type, parameters and adjustment.
    static bool Iguales(const TProyeccionVirtual* a, const TProyeccionVirtual* b);

    // Points.
    bool Proyecta(const TPuntoCoord& p, vector3D& out, int datum = -1) const;
    bool Proyecta_Punto(const TPuntoCoord& p, double xy[2], int datum = -1) const;
    bool Proyecta_PuntoE(const TPuntoCoordE& p, vector3D& out, int datum = -1) const;
    bool Proyecta_Zona(const TPuntoCoord& p, TPuntoProyZona& out, int datum = -1) const;
    bool Desproyecta(const vector3D& v, TPuntoCoord& out, int datum = -1) const;
    bool Desproyecta_XY(const double xy[2], TPuntoCoord& out, int datum = -1) const;
    bool Desproyecta_PuntoE(const vector3D& v, TPuntoCoordE& out, int datum = -1) const;
    bool Desproyecta_Zona(const TPuntoProyZona& p, TPuntoCoord& out, int datum = -1) const;

    // Rectangles.
    bool Proyecta_Rect(const TRectCoord& r, TRectIGd& out) const;
    bool Desproyecta_Rect(const TRectIGd& r, TRectCoord& out) const;
    // Matrix carrying area coordinates of `desde` onto those of `hasta` (fitted to the corners).
    static bool Convierte_Entre(const TRectIGd& area, const TProyeccion& desde, int datum_desde,
                                const TProyeccion& hasta, int datum_hasta, TMatriz3& out, bool proyectiva);

    // Definition texts and the projection information of other formats (projection_defs.cpp).
    void Guarda_Definicion(DString& texto) const;
    bool Lee_IMP(const DString& definicion, DString& error);
    bool Lee_ECW(DString& nombre, DString& error);
    bool Lee_DEM(const DString& nombre, DString& error);
    bool Lee_MAP(const DString& linea_proyeccion, const DString& linea_setup, DString& error);
    bool Lee_PRJ(TFicheroZVK& f, DString& error, int& datum);
    bool Lee_Fichero_PRJ(const char* ruta, DString& error, int& datum);

protected:
    int32_t propio = 1; // 1: the holder deletes the projection when it lets it go
    int32_t codigo = 0; // stock-registry code (16 bits); 0 = not looked up yet
    TProyeccionVirtual* proyeccion = nullptr;
};

// A holder borrowing entry `codigo` of the stock registry; it never deletes it.
class TProyeccionStock : public TProyeccion {
public:
    explicit TProyeccionStock(uint16_t codigo);
};

// The stock registry: index 0 lat/long in degrees, 1 lat/long in metres, 2 Mercator, then the
// projections coded during the run. Entries live until the program ends; appends are locked.
// The entry of a code, null for a code never given.
TProyeccionVirtual* ProyeccionStock(uint16_t codigo);
int Numero_ProyeccionesStock();

// Seam to the projection list, which sits above the projection classes: TListaProyecciones::Carga
// (projection_list.h) registers its lookups at start-up. Until then the factories look through the
// classes built here.
struct TCatalogoProyecciones {
    const TProyeccionVirtual* (*Busca_Id)(int id) = nullptr;
    const TProyeccionVirtual* (*Busca_Nombre)(const DString& nombre) = nullptr;
};
void RegistraCatalogoProyecciones(const TCatalogoProyecciones& catalogo);

// Seam to the language texts (section and number), filled by the language loader; until then
// built-in English texts are used.
void SetTextosProyecciones(TTextoIdioma fn);
const char* Texto_Proyecciones(const char* seccion, int numero);
