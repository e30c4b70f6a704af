// Geographic points: the fixed-point TPuntoCoord every subsystem stores, and the double-precision,
// UTM and user-system forms it takes while it is converted. Plain values, no locking.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/dstring.h"
#include "graphics/vector_math.h"

class TFicheroZVK;
class TPalabrasStr;
template <class T> class VectorS;

// Fixed-point scale of the point words: 2^31/360 units per degree (180 degrees is 2^30 units).
constexpr double kUnidadesPorGrado = 2147483648.0 / 360.0;
// Degrees per unit: 180/2^30.
constexpr double kGradosPorUnidad = 180.0 / 1073741824.0;
// Latitude word of an unset point.
constexpr int32_t kLatitudNoRellenada = 0x7FFFFFFF;
// A point is set while |latitude word| stays below this value.
constexpr int32_t kLimiteRellenado = 0x40000000;
// Altitude of a UTM record that carries none.
constexpr float kAltitudNula = -9999.0f;
// Degrees a point word can hold: 360 is 2^31 units, one past the largest word.
constexpr double kGradosMaximosPalabra = 360.0;
// The latitude word of the north pole, 90 degrees (2^29 units).
constexpr int32_t kPalabraPoloNorte = 0x20000000;

// A word from degrees: scaled and truncated toward zero. Degrees beyond the word's range (and NaN)
// saturate instead of overflowing, which as a latitude word reads as unset.
inline int32_t Grados_a_Unidades(double grados) {
    double u = grados * kUnidadesPorGrado;
    if (u < 2147483648.0 && u > -2147483649.0) return static_cast<int32_t>(u);
    return u < 0 ? INT32_MIN : INT32_MAX;
}
// Degrees from a word: positive words read one unit high (the upper edge of their cell).
inline double Unidades_a_Grados(int32_t w) {
    return (w > 0 ? static_cast<double>(w) + 1.0 : static_cast<double>(w)) * kGradosPorUnidad;
}

// Longitude in degrees brought into [-180, 180); finite values only.
inline double Normaliza_Longitud(double grados) {
    if (grados >= -180.0 && grados < 180.0) return grados;
    double r = std::fmod(grados + 180.0, 360.0);
    if (r < 0) r += 360.0;
    return r - 180.0;
}

// UTM zone value: zone number 1..60 (0 = none) and band letter (0 = none).
struct TZonaUTM {
    uint8_t numero = 0;
    char banda = 0;
};

// Bands "A".."M" are southern; any other letter (the zero byte too) is northern.
bool Zona_UTM_Es_Sur(const TZonaUTM& zona);
// Zones are the same when their numbers agree; the letters are not compared.
bool Misma_Zona(const TZonaUTM& a, const TZonaUTM& b);
// Band letter from a latitude in degrees: each band is closed at its upper end, except band "C",
// which also takes latitude -80 (the southern edge of UTM); below it "A", above 84 "Z".
void Banda_Por_Latitud(TZonaUTM& zona, double latitud);
// Band letter from a northing in metres and the hemisphere.
void Banda_Por_Norte(TZonaUTM& zona, double norte, bool norte_hemisferio);

// A point in double-precision degrees: the form of all floating-point work.
struct TPuntoReal {
    double x = -1.0; // longitude, degrees
    double y = -1.0; // latitude, degrees
    float altitude = 0.0f;

    void Inicializa() {
        x = -1.0;
        y = -1.0;
        altitude = 0.0f;
    }
    void Copia(const TPuntoReal& o) { *this = o; }
    bool En_Rango() const;
    // Finite degrees with the latitude within +-90 (any longitude): what conversions and measures accept.
    bool Valido() const { return std::isfinite(x) && std::fabs(y) <= 90.0; }

    // IGC position text "DDMMmmmNDDDMMmmmE" (17 characters; coord_text.cpp).
    void Formato_IGC(DString& texto) const;
    bool Lee_IGC(const char* texto);
};

// A point in UTM metres with its zone; a southern band carries the 10,000,000 m false northing.
struct TPuntoUTM {
    double easting = 0.0;
    double northing = 0.0;
    uint8_t zone = 0;
    char band = 0;
    float altitude = kAltitudNula;

    TZonaUTM Zona() const { return TZonaUTM{zone, band}; }
    void SetZona(const TZonaUTM& z) {
        zone = z.numero;
        band = z.banda;
    }
    void Copia(const TPuntoUTM& o) { *this = o; }

    // Ordering by zone number, then easting; and by northing: -1, 0 or 1.
    static int Compara_X(const TPuntoUTM& a, const TPuntoUTM& b);
    static int Compara_Y(const TPuntoUTM& a, const TPuntoUTM& b);
    // A copy of a taking b's easting, zone and band when b orders lower (Min_X) or higher (Max_X).
    static TPuntoUTM Min_X(const TPuntoUTM& a, const TPuntoUTM& b);
    static TPuntoUTM Max_X(const TPuntoUTM& a, const TPuntoUTM& b);
    // Re-expresses the point in another zone (configured datum). Within one zone number only a change
    // of hemisphere moves it (by the southern false northing, taking the given letter); other letters
    // change nothing.
    static bool Cambia_Zona(TPuntoUTM& p, const TZonaUTM& zona);
    // A southern-band point gets northing - 10,000,000 and band "T".
    void Norte_Continuo();

    // Typed values (coord_text.cpp): easting and northing texts with a zone number and hemisphere
    // letter; and the checks of typed UTM values with their messages.
    void De_Textos(const char* este, const char* norte, int zona, char hemisferio);
    bool Verifica_Textos(const char* este, const char* norte, const char* zona, DString& error);
    // Metres between two UTM points, across zones and hemispheres (distances.cpp); -1.0 when a zone
    // change fails.
    static double Distancia(const TPuntoUTM& a, const TPuntoUTM& b);
};

// The system's point: altitude float, then longitude and latitude as fixed-point words, always in
// the configured datum (setting "Datum" of section "Coordenadas").
class TPuntoCoord {
public:
    float altitude = 0.0f;
    int32_t lon = 0;
    int32_t lat = kLatitudNoRellenada;

    TPuntoCoord() = default;

    bool Rellenado() const { return lat < kLimiteRellenado && lat > -kLimiteRellenado; }
    double Longitud() const { return Unidades_a_Grados(lon); }
    // The pole's word is 90 degrees itself: read one unit high like other positive words it would lie
    // beyond the pole, where no distance, bearing or file takes it.
    double Latitud() const { return lat == kPalabraPoloNorte ? 90.0 : Unidades_a_Grados(lat); }

    // Words from degrees, without bringing them into range. Degrees a word cannot hold (360 or more
    // either way, NaN, infinity) give an unset point, longitude word 0 included; the altitude is kept.
    void De_Doubles(double lon_grados, double lat_grados) {
        if (std::fabs(lon_grados) < kGradosMaximosPalabra && std::fabs(lat_grados) < kGradosMaximosPalabra) {
            lon = Grados_a_Unidades(lon_grados);
            lat = Grados_a_Unidades(lat_grados);
        } else {
            lon = 0;
            lat = kLatitudNoRellenada;
        }
    }
    void A_Doubles(double& lon_grados, double& lat_grados) const {
        lon_grados = Longitud();
        lat_grados = Latitud();
    }
    void De_Floats(float lon_grados, float lat_grados) {
        De_Doubles(static_cast<double>(lon_grados), static_cast<double>(lat_grados));
    }
    void De_Enteros(int32_t x, int32_t y) {
        lon = x;
        lat = y;
    }
    // Out of range (|x| or |y| of 360 or more) gives an unset point; the altitude is always copied.
    void De_PuntoReal(const TPuntoReal& p);
    TPuntoReal A_PuntoReal() const;
    void A_PuntoReal(TPuntoReal& p) const { p = A_PuntoReal(); }
    // From UTM in the configured datum; a failed conversion leaves the point unset.
    void De_PuntoUTM(const TPuntoUTM& u);
    // To UTM in the given datum (-1 = configured), zone chosen from the point; false (and u unset)
    // for an unset point or one outside UTM (beyond 84 N or 80 S).
    bool A_PuntoUTM(TPuntoUTM& u, int datum = -1) const;
    // Datum change, -1 = configured on either side.
    void Cambia_Sistema(int desde, int hasta);
    void Copia(const TPuntoCoord& o) { *this = o; }
    bool operator==(const TPuntoCoord& o) const { return lon == o.lon && lat == o.lat; }
    bool operator!=(const TPuntoCoord& o) const { return !(*this == o); }
    bool En_Rango() const;
    // Diagnostic form: " x=<lon> y=<lat>".
    void A_Texto_XY(DString& texto) const;
    // Binary forms: geographic (24 bytes) when the flag is set, else UTM (22 bytes).
    bool Lee_Binario(TFicheroZVK& f, bool geografico);
    bool Graba_Binario(TFicheroZVK& f, bool geografico) const;

    // ---- Texts (coord_text.cpp) ----
    // The point in the configured coordinate system ("Coordenadas"/"Sistema"); empty when unset.
    void Coord_a_String(DString& texto, bool tab = false, int datum = -1) const;
    // The two columns of a position: zone and easting (or longitude), northing (or latitude).
    void Texto_Zona_Este(DString& texto) const;
    void Texto_Norte(DString& texto) const;
    // Position form of the program's text files, system 0 (UTM) or 1 (degrees).
    void Escribe_Con_Separador(DString& texto, char separador, int sistema) const;
    bool Componentes_Sistema(int sistema, DString& zona, double& x, double& y) const;
    bool Lee_String(const DString& texto, const char* separadores, int sistema);
    bool Lee_Vector(const VectorS<DString>& palabras, int primera, int sistema);
    bool Lee_Palabras(const TPalabrasStr& palabras, int primera, int sistema);
    bool De_Zona_XY(int sistema, const char* zona, double x, double y);

    // ---- Distances and bearings (distances.cpp) ----
    // Metres to b by a method: 0 UTM plane, 1 and 2 great circle, 3 ellipsoid, 4 flat, 5 fast;
    // -1.0 when a point is unset or a conversion fails. All take the shorter way round the globe.
    double Distancia(const TPuntoCoord& b, int metodo) const;
    static double Distancia(const TPuntoCoord& a, const TPuntoCoord& b, int metodo) { return a.Distancia(b, metodo); }
    // Integer metres from the words; -1 when the points are far apart.
    int32_t Distancia_Aprox(const TPuntoCoord& b) const;
    // Slant distance from a horizontal distance and the altitudes.
    float Distancia_3D(const TPuntoCoord& b, double horizontal) const;
    // UTM metres from this point to b (b brought into this point's zone).
    bool Vector_UTM(const TPuntoCoord& b, vector2D& v) const;
    // Bearing to b in radians clockwise from north, the shorter way round; -1.0 when there is none
    // (an unset point; on the plane, b within 1e-8 degrees). On a local plane it lies in [0, 2 pi)
    // with north 0; on the ellipsoid in (0, 2 pi] with north 2 pi, and b equal to this point gives 0.
    float Rumbo(const TPuntoCoord& b, bool plano) const;
    // The point reached along a course (radians) for a distance (metres) on the sphere.
    void Punto_Por_Rumbo_Distancia(TPuntoCoord& resultado, double rumbo, double distancia) const;
    // This point = a t + b (1 - t), altitude untouched.
    void Interpola(const TPuntoCoord& a, float t, const TPuntoCoord& b);
};

// A distance in metres as fixed-point units (the margin of the integer rectangle test).
int32_t Distancia_a_Unidades(float metros);

// Kinds of a TPuntoCoordE.
constexpr uint8_t kTipoUTM = 0;
constexpr uint8_t kTipoGrados = 1;

// A point in the system the user works in: UTM (kind 0), degrees (kind 1) or a projection of the
// projection list (kind = its identifier).
class TPuntoCoordE {
public:
    double x = 200.0;
    double y = 0.0;
    float altitude = 0.0f;
    uint8_t kind = kTipoGrados;
    uint8_t zone = 0;
    char band = 0;

    TPuntoCoordE() = default;
    explicit TPuntoCoordE(const TPuntoCoord& p) { De_PuntoCoord(p); }

    void De_PuntoCoord(const TPuntoCoord& p);
    void De_PuntoReal(const TPuntoReal& p);
    void De_PuntoUTM(const TPuntoUTM& u);
    void Set_X(double v) { x = v; }
    void Set_Y(double v) { y = v; }
    TZonaUTM Zona() const { return TZonaUTM{zone, band}; }
    bool Rellenado() const;
    bool A_PuntoReal(TPuntoReal& p, int datum = -1) const;
    bool A_PuntoUTM(TPuntoUTM& u, int datum = -1) const;
    // UTM in the configured datum for ordering points, measuring extents and the UTM binary form:
    // beyond the UTM latitudes, where A_PuntoUTM refuses, the plane of the point's own 6-degree zone
    // is carried on (bands "A" and "Z"), which the way back to degrees still reads. Never shown as a
    // grid position.
    bool A_PuntoUTM_Extendido(TPuntoUTM& u) const;
    bool Convierte(uint8_t tipo, bool convertir, int datum = -1);
    TPuntoCoord A_PuntoCoord(int datum = -1) const;
    void Cambia_Sistema(int desde, int hasta);
    void SetZona(const TZonaUTM& z, bool convertir);
    void Limita_X();
    void Limita_Y();

    // Comparisons and extremes used by the rectangles (see rect_coord.h).
    static int Compara_X(const TPuntoCoordE& a, const TPuntoCoordE& b);
    static int Compara_Y(const TPuntoCoordE& a, const TPuntoCoordE& b);
    static TPuntoCoordE Min_X(const TPuntoCoordE& p, const TPuntoCoordE& esquina);
    static TPuntoCoordE Max_X(const TPuntoCoordE& p, const TPuntoCoordE& esquina);
    static double Min_Y(const TPuntoCoordE& p, const TPuntoCoordE& esquina);
    static double Max_Y(const TPuntoCoordE& p, const TPuntoCoordE& esquina);
};

// A projected point with its zone text, as projections exchange points; x, y, z are -1 and the zone
// text empty after construction.
class TPuntoProyZona : public vector3D {
public:
    TPuntoProyZona() = default;
    ~TPuntoProyZona() override = default;

    DString zona;
    uint8_t norte = 1; // hemisphere: 1 north, 0 south
};

// Seam to the projection list, which lives above this layer: it fills these at start-up so that
// points of kind 2 and above can be converted. Unset, such points fail to convert.
struct TProyeccionesPuntoE {
    // Does the projection-list entry with this identifier exist?
    bool (*Existe)(int id) = nullptr;
    // Projected (x, y) to degrees in a datum; false on failure.
    bool (*Desproyecta)(int id, double x, double y, TPuntoReal& out, int datum) = nullptr;
    // Degrees to projected (x, y) in a datum; false on failure.
    bool (*Proyecta)(int id, const TPuntoReal& in, double& x, double& y, int datum) = nullptr;
};
void RegistraProyeccionesPuntoE(const TProyeccionesPuntoE& tabla);
