// Geographic points: fixed-point words, UTM bands, the extended point of the user's system and the
// datum change of points.
#include "geodesy/point.h"

#include <cmath>
#include <cstring>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "geodesy/datums.h"
#include "geodesy/transverse_mercator.h"

namespace {
// Plain global written without a lock, so a table has to be registered before other threads
// convert points. TPuntoCoordE consults it just for kinds other than degrees and UTM.
TProyeccionesPuntoE g_proyecciones;

// Northings of the UTM band edges, metres.
constexpr double kNortesBanda[] = {884308,  1768957, 2654263, 3540490, 4427834, 5316405,
                                   6206218, 7097190, 7989151, 8881849, 9328381};
// Added to southern northings so that they stay positive. Norte_Continuo takes it off, and
// Banda_Por_Norte subtracts a northing from it to get the distance south of the equator.
constexpr double kFalsoNorteSurPunto = 10000000.0;
// A UTM northing beyond this is outside the grid; clamps keep one metre inside it.
constexpr double kNorteMaximoPunto = 9886785.0;
} // namespace

void RegistraProyeccionesPuntoE(const TProyeccionesPuntoE& tabla) {
    g_proyecciones = tabla;
}

// ---- Zones and bands ----------------------------------------------------------------------------

bool Zona_UTM_Es_Sur(const TZonaUTM& zona) {
    // The letter alone decides the hemisphere. "A", which Banda_Por_Latitud gives below the grid,
    // counts as south; "Z", given above it, counts as north, and so does an unset or lowercase
    // band.
    return zona.banda >= 'A' && zona.banda <= 'M';
}

// Bands are ignored: zone 30 with band H and zone 30 with band T are the same zone here.
bool Misma_Zona(const TZonaUTM& a, const TZonaUTM& b) {
    return a.numero == b.numero;
}

// Takes the first row whose upper limit is not below phi, so the table must stay in ascending
// order. Latitude 41.4 passes 40 and stops at 48, giving "T"; latitude 0 gives "M", a southern
// band. Above 84, and for NaN, no row matches and the band becomes "Z".
void Banda_Por_Latitud(TZonaUTM& zona, double phi) {
    // Upper limits of the bands from the south; each band is closed at its upper end. Latitude -80
    // itself is the first row of the grid, so it belongs to "C" as the grid's readers expect.
    static const struct {
        double hasta;
        char letra;
    } kBandas[] = {{-72, 'C'}, {-64, 'D'}, {-56, 'E'}, {-48, 'F'}, {-40, 'G'}, {-32, 'H'}, {-24, 'J'},
                   {-16, 'K'}, {-8, 'L'},  {0, 'M'},   {8, 'N'},   {16, 'P'},  {24, 'Q'},  {32, 'R'},
                   {40, 'S'},  {48, 'T'},  {56, 'U'},  {64, 'V'},  {72, 'W'},  {84, 'X'}};
    if (phi < kLatitudMinimaUTM) {
        zona.banda = 'A';
        return;
    }
    for (const auto& b : kBandas) {
        if (phi <= b.hasta) {
            zona.banda = b.letra;
            return;
        }
    }
    zona.banda = 'Z';
}

// Finds the band from a northing when the hemisphere is already known. In the north the first edge
// not below n wins: 4,650,000 is above 4,427,834 and within 5,316,405, the sixth edge, so the band
// is "T".
void Banda_Por_Norte(TZonaUTM& zona, double n, bool norte) {
    if (norte) {
        static const char kLetras[] = {'N', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X'};
        // The equator and anything below it leave the caller's band untouched.
        if (n <= 0) return;
        if (n > kNortesBanda[10]) {
            zona.banda = 'Z';
            return;
        }
        // X covers (7,989,151, 9,328,381]; the others one band edge each.
        if (n > kNortesBanda[8]) {
            zona.banda = 'X';
            return;
        }
        for (int i = 0; i < 9; ++i) {
            if (n <= kNortesBanda[i]) {
                zona.banda = kLetras[i];
                return;
            }
        }
        // Only a NaN northing gets this far, since each comparison above is false for it; the band
        // is left as it was.
        return;
    }
    // A negative northing in the south is one already made continuous by Norte_Continuo, which
    // marks such points with "T".
    if (n < 0) {
        zona.banda = 'T';
        return;
    }
    static const char kLetrasSur[] = {'M', 'L', 'K', 'J', 'H', 'G', 'F', 'E', 'D', 'C'};
    // Distance from the equator, compared with the same edges as in the north. For n = 6,250,000,
    // q is 3,750,000, which first falls below the fifth edge, 4,427,834, so the band is "H". The
    // comparison is strict so that a point exactly on an edge goes to the band further south, as
    // in Banda_Por_Latitud.
    double q = kFalsoNorteSurPunto - n;
    for (int i = 0; i < 10; ++i) {
        if (q < kNortesBanda[i]) {
            zona.banda = kLetrasSur[i];
            return;
        }
    }
    zona.banda = 'A';
}

// ---- TPuntoReal and TPuntoUTM ------------------------------------------------------------------

bool TPuntoReal::En_Rango() const {
    return std::fabs(x) <= 200.0 && std::fabs(y) <= 92.0;
}

// Eastings start afresh in each zone, so the zone must decide first: easting 700,000 in zone 30
// lies west of 300,000 in zone 31. The order is by zone number and does not wrap from 60 to 1.
int TPuntoUTM::Compara_X(const TPuntoUTM& a, const TPuntoUTM& b) {
    if (a.zone != b.zone) return a.zone < b.zone ? -1 : 1;
    if (a.easting < b.easting) return -1;
    return a.easting > b.easting ? 1 : 0;
}

// Compares raw northings without looking at zone or band. Points on both sides of the equator
// order correctly only when the southern ones have gone through Norte_Continuo.
int TPuntoUTM::Compara_Y(const TPuntoUTM& a, const TPuntoUTM& b) {
    if (a.northing < b.northing) return -1;
    return a.northing > b.northing ? 1 : 0;
}

// Only the horizontal part can come from b; northing and altitude are always those of a. Easting,
// zone and band move together because an easting means nothing without its zone. A tie keeps a.
TPuntoUTM TPuntoUTM::Min_X(const TPuntoUTM& a, const TPuntoUTM& b) {
    TPuntoUTM r = a;
    if (Compara_X(b, a) < 0) {
        r.easting = b.easting;
        r.zone = b.zone;
        r.band = b.band;
    }
    return r;
}

TPuntoUTM TPuntoUTM::Max_X(const TPuntoUTM& a, const TPuntoUTM& b) {
    TPuntoUTM r = a;
    if (Compara_X(b, a) > 0) {
        r.easting = b.easting;
        r.zone = b.zone;
        r.band = b.band;
    }
    return r;
}

bool TPuntoUTM::Cambia_Zona(TPuntoUTM& p, const TZonaUTM& zona) {
    DString error;
    return Cambia_Zona_UTM(p, zona, error);
}

// Makes northings run through the equator without a jump: 6,250,000 in band H becomes -3,750,000
// in band T. Changing the band to a northern letter also makes a second call harmless, because the
// point no longer counts as southern.
void TPuntoUTM::Norte_Continuo() {
    if (Zona_UTM_Es_Sur(Zona())) {
        northing -= kFalsoNorteSurPunto;
        band = 'T';
    }
}

// ---- TPuntoCoord --------------------------------------------------------------------------------

void TPuntoCoord::De_PuntoReal(const TPuntoReal& p) {
    De_Doubles(p.x, p.y);
    altitude = p.altitude;
}

TPuntoReal TPuntoCoord::A_PuntoReal() const {
    TPuntoReal p;
    p.x = Longitud();
    p.y = Latitud();
    p.altitude = altitude;
    return p;
}

void TPuntoCoord::De_PuntoUTM(const TPuntoUTM& u) {
    TPuntoReal p;
    DString error;
    if (TM_a_Grados(u, p, -1, -1, error)) {
        De_Doubles(p.x, p.y);
    } else {
        // A failed conversion leaves the point unset rather than at a made-up (-1, -1) degrees.
        lon = 0;
        lat = kLatitudNoRellenada;
    }
    altitude = u.altitude;
}

bool TPuntoCoord::A_PuntoUTM(TPuntoUTM& u, int datum) const {
    // An unset point reads as 180 degrees of latitude, which the series would still turn into metres.
    if (!Rellenado()) {
        u = TPuntoUTM();
        return false;
    }
    DString error;
    return Grados_a_TM(A_PuntoReal(), u, datum, datum, error);
}

// Negative indices stand for the configured datum and are resolved first, so that -1 and that
// datum's own index compare as equal and cost no rounding.
void TPuntoCoord::Cambia_Sistema(int desde, int hasta) {
    if (desde < 0) desde = Indice_Datum_Configurado();
    if (hasta < 0) hasta = Indice_Datum_Configurado();
    if (desde == hasta) return;
    TPuntoReal p = A_PuntoReal();
    // Leaves points next to the poles alone, and also unset points, whose latitude reads as 180. A
    // failed transformation likewise changes nothing.
    if (std::fabs(p.y) > 89.9) return;
    DString error;
    if (Transforma_Grados_Datum(p, desde, hasta, error)) De_PuntoReal(p);
}

bool TPuntoCoord::En_Rango() const {
    // The margins beyond 180 and 90 degrees tolerate slight overshoot, while an unset point, at
    // latitude 180, still fails.
    return std::fabs(Longitud()) <= 200.0 && std::fabs(Latitud()) <= 92.0;
}

void TPuntoCoord::A_Texto_XY(DString& texto) const {
    texto << " x=" << Longitud() << " y=" << Latitud();
}

// ---- Binary forms ------------------------------------------------------------------------------
//
//   geographic (24 bytes)          UTM (22 bytes)
//   double  longitude, degrees     double  easting, metres
//   double  latitude, degrees      double  northing, metres
//   double  altitude, metres       float   altitude, metres
//                                  uint8   zone number
//                                  uint8   band letter
// All little-endian.

namespace {
constexpr int kBytesGeografico = 24;
constexpr int kBytesUTM = 22;

// Builds the value byte by byte so that the file format does not depend on the machine's byte
// order; memcpy then reinterprets the bits without breaking aliasing or alignment rules.
// Pon_Double is the exact inverse.
double Lee_Double(const uint8_t* b) {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<uint64_t>(b[i]) << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

float Lee_Float(const uint8_t* b) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(b[i]) << (8 * i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void Pon_Double(uint8_t* b, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(u >> (8 * i));
}

void Pon_Float(uint8_t* b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(u >> (8 * i));
}
} // namespace

// The result tells whether the bytes were read, not whether the point is usable: a UTM record that
// cannot be converted still returns true and leaves the point unset. On a short read the point is
// not touched.
bool TPuntoCoord::Lee_Binario(TFicheroZVK& f, bool geografico) {
    // Sized for the longer geographic form; the 22 UTM bytes fit in it too.
    uint8_t b[kBytesGeografico];
    if (geografico) {
        if (!f.LeeBytes(b, kBytesGeografico)) return false;
        TPuntoReal p;
        p.x = Lee_Double(b);
        p.y = Lee_Double(b + 8);
        p.altitude = static_cast<float>(Lee_Double(b + 16));
        De_PuntoReal(p);
        return true;
    }
    if (!f.LeeBytes(b, kBytesUTM)) return false;
    TPuntoUTM u;
    u.easting = Lee_Double(b);
    u.northing = Lee_Double(b + 8);
    u.altitude = Lee_Float(b + 16);
    u.zone = b[20];
    u.band = static_cast<char>(b[21]);
    De_PuntoUTM(u);
    return true;
}

bool TPuntoCoord::Graba_Binario(TFicheroZVK& f, bool geografico) const {
    uint8_t b[kBytesGeografico];
    if (geografico) {
        TPuntoReal p = A_PuntoReal();
        Pon_Double(b, p.x);
        Pon_Double(b + 8, p.y);
        Pon_Double(b + 16, static_cast<double>(altitude));
        return f.GuardaBytes(b, kBytesGeografico);
    }
    // Places beyond the UTM latitudes keep their zone's plane, which reading turns back into them.
    TPuntoUTM u;
    if (Rellenado()) TPuntoCoordE(*this).A_PuntoUTM_Extendido(u);
    // Fields go to fixed offsets, 8 + 8 + 4 + 1 + 1 = 22 bytes. Writing the structure whole would
    // bring in its padding and break the format.
    Pon_Double(b, u.easting);
    Pon_Double(b + 8, u.northing);
    Pon_Float(b + 16, u.altitude);
    b[20] = u.zone;
    b[21] = static_cast<uint8_t>(u.band);
    return f.GuardaBytes(b, kBytesUTM);
}

int32_t Distancia_a_Unidades(float metros) {
    float radianes = metros * (1.0f / 6378137.0f);
    float grados = static_cast<float>(static_cast<double>(radianes) * 57.29577951308232);
    return Grados_a_Unidades(static_cast<double>(grados));
}

// ---- TPuntoCoordE -------------------------------------------------------------------------------

void TPuntoCoordE::De_PuntoCoord(const TPuntoCoord& p) {
    x = p.Longitud();
    y = p.Latitud();
    altitude = p.altitude;
    kind = kTipoGrados;
}

void TPuntoCoordE::De_PuntoReal(const TPuntoReal& p) {
    x = p.x;
    y = p.y;
    altitude = p.altitude;
    kind = kTipoGrados;
}

void TPuntoCoordE::De_PuntoUTM(const TPuntoUTM& u) {
    x = u.easting;
    y = u.northing;
    zone = u.zone;
    band = u.band;
    altitude = u.altitude;
    kind = kTipoUTM;
}

// What counts as unset depends on the kind. In degrees (0, 0) is a real place and only values far
// out of range, such as the unset latitude of 180, are rejected; in a plane, both coordinates
// within a millimetre of 0 mean unset.
bool TPuntoCoordE::Rellenado() const {
    if (kind == kTipoGrados) return std::fabs(x) < 190.0 && std::fabs(y) < 100.0;
    return std::fabs(x) > 0.001 || std::fabs(y) > 0.001;
}

// The hub of the conversions: whatever the kind, the point becomes degrees here, and Convierte
// goes on from there to the target kind. Degrees are copied without a range check, and datum
// matters only for the projected kinds.
bool TPuntoCoordE::A_PuntoReal(TPuntoReal& p, int datum) const {
    if (kind == kTipoGrados) {
        p.x = x;
        p.y = y;
    } else if (kind == kTipoUTM) {
        TPuntoUTM u;
        u.easting = x;
        u.northing = y;
        u.zone = zone;
        u.band = band;
        u.altitude = altitude;
        DString error;
        if (!TM_a_Grados(u, p, datum, datum, error)) return false;
    } else {
        // Kinds other than degrees and UTM depend on the registered table, so without one, or with
        // a kind it does not know, the conversion fails instead of calling an empty entry.
        if (!g_proyecciones.Existe || !g_proyecciones.Existe(kind) || !g_proyecciones.Desproyecta) return false;
        if (!g_proyecciones.Desproyecta(kind, x, y, p, datum)) return false;
    }
    p.altitude = altitude;
    return true;
}

bool TPuntoCoordE::A_PuntoUTM(TPuntoUTM& u, int datum) const {
    // A point already in UTM is handed over as it is, without range checks and without using
    // datum.
    if (kind == kTipoUTM) {
        u.easting = x;
        u.northing = y;
        u.altitude = altitude;
        u.zone = zone;
        u.band = band;
        return true;
    }
    TPuntoReal p;
    if (!A_PuntoReal(p, datum)) {
        u = TPuntoUTM();
        return false;
    }
    DString error;
    return Grados_a_TM(p, u, datum, datum, error);
}

// Tries the normal conversion first. If that refuses, as it does beyond the UTM latitudes, it
// works out the zone from the longitude and passes it explicitly, so polar places still get plane
// coordinates.
bool TPuntoCoordE::A_PuntoUTM_Extendido(TPuntoUTM& u) const {
    if (A_PuntoUTM(u, -1)) return true;
    TPuntoReal p;
    if (!A_PuntoReal(p, -1) || !p.Valido()) return false;
    TZonaUTM zona;
    // Six-degree zones counted from 180 W: longitude -3.7 gives floor(-0.62) = -1 and zone 30,
    // longitude 3.5 gives 0 and zone 31. floor is needed because truncation would put -3.7 in zone
    // 31.
    zona.numero = static_cast<uint8_t>(static_cast<int>(std::floor(Normaliza_Longitud(p.x) / 6.0)) + 31);
    Banda_Por_Latitud(zona, p.y);
    DString error;
    return Grados_a_TM(p, u, -1, -1, error, &zona);
}

// Without convertir only the label changes and the numbers are reinterpreted as the new kind. With
// it, the point goes through degrees, results are held in locals, and members are assigned only
// once nothing can fail any more.
bool TPuntoCoordE::Convierte(uint8_t tipo, bool convertir, int datum) {
    if (!convertir) {
        kind = tipo;
        return true;
    }
    if (tipo == kind) return true;
    TPuntoReal p;
    if (!A_PuntoReal(p, datum)) return false;
    if (tipo == kTipoUTM) {
        // A place outside UTM (beyond 84 N and 80 S) cannot become UTM: the point stays as it was.
        TPuntoUTM u;
        if (!A_PuntoUTM(u, datum)) return false;
        x = u.easting;
        y = u.northing;
        zone = u.zone;
        band = u.band;
    } else if (tipo == kTipoGrados) {
        x = p.x;
        y = p.y;
    } else {
        // A missing projection is a failure: the point stays as it was.
        if (!g_proyecciones.Existe || !g_proyecciones.Existe(tipo)) return false;
        double px = 0.0, py = 0.0;
        if (!g_proyecciones.Proyecta || !g_proyecciones.Proyecta(tipo, p, px, py, datum)) return false;
        x = px;
        y = py;
    }
    kind = tipo;
    return true;
}

TPuntoCoord TPuntoCoordE::A_PuntoCoord(int datum) const {
    TPuntoCoord r;
    // Works on a copy so that the conversion does not alter this point. If it fails, the caller
    // gets a default-constructed point.
    TPuntoCoordE e = *this;
    if (e.kind != kTipoGrados && !e.Convierte(kTipoGrados, true, datum)) return r;
    r.De_Doubles(e.x, e.y);
    r.altitude = e.altitude;
    return r;
}

void TPuntoCoordE::Cambia_Sistema(int desde, int hasta) {
    if (desde < 0) desde = Indice_Datum_Configurado();
    if (hasta < 0) hasta = Indice_Datum_Configurado();
    if (desde == hasta) return;
    TPuntoReal p;
    if (!A_PuntoReal(p, desde) || std::fabs(p.y) > 89.9) return;
    DString error;
    if (!Transforma_Grados_Datum(p, desde, hasta, error)) return;
    // The kind has to be saved first, because De_PuntoReal turns the point into degrees. Convierte
    // then restores it under the new datum; if that kind cannot hold the place, the point stays in
    // degrees, already shifted.
    uint8_t tipo = kind;
    De_PuntoReal(p);
    Convierte(tipo, true, hasta);
}

// Without convertir this only relabels zone and band. With it, the coordinates are recomputed for
// the new zone, and the point ends up as UTM whatever its kind was.
void TPuntoCoordE::SetZona(const TZonaUTM& z, bool convertir) {
    if (!convertir) {
        zone = z.numero;
        band = z.banda;
        return;
    }
    TPuntoUTM u;
    A_PuntoUTM_Extendido(u);
    TPuntoUTM::Cambia_Zona(u, z);
    De_PuntoUTM(u);
}

// Only degrees and UTM have known limits, so other kinds pass unchanged. The UTM limit is mirrored
// because a continuous northing is negative south of the equator; 9,900,000 becomes 9,886,784.
void TPuntoCoordE::Limita_Y() {
    if (kind == kTipoGrados) {
        if (y < -90.0)
            y = -90.0;
        else if (y > 90.0)
            y = 90.0;
    } else if (kind == kTipoUTM) {
        if (y > kNorteMaximoPunto)
            y = kNorteMaximoPunto - 1.0;
        else if (y < -kNorteMaximoPunto)
            y = -(kNorteMaximoPunto - 1.0);
    }
}

void TPuntoCoordE::Limita_X() {
    if (kind == kTipoGrados) {
        if (x < -180.0)
            x = -180.0;
        else if (x > 180.0)
            x = 180.0;
    } else if (kind == kTipoUTM) {
        // A byte stepped below 0 wraps round to 255, so 128 and above is taken as past the western
        // end and goes to zone 1, while 61 to 127 is past the eastern end and goes to zone 60. The
        // eastings of 250,000 and 750,000 lie on the outer side of the central meridian at
        // 500,000.
        if (zone >= 128) {
            zone = 1;
            x = 250000.0;
        } else if (zone >= 61) {
            zone = 60;
            x = 750000.0;
        }
    }
}

namespace {

// -1, 0 or 1 as a is below, equal to or above b.
int Orden(double a, double b) {
    if (a < b) return -1;
    return a > b ? 1 : 0;
}

// What a comparison or choice of UTM points gives for the two points taken as extended UTM points.
template <class F> auto EnUTM(const TPuntoCoordE& a, const TPuntoCoordE& b, F f) {
    TPuntoUTM ua, ub;
    a.A_PuntoUTM_Extendido(ua);
    b.A_PuntoUTM_Extendido(ub);
    return f(ua, ub);
}

// The point of the UTM choice (Min_X or Max_X) of two UTM points.
TPuntoCoordE EligeUTM(const TPuntoCoordE& p, const TPuntoCoordE& esquina,
                      TPuntoUTM (*elige)(const TPuntoUTM&, const TPuntoUTM&)) {
    TPuntoCoordE r;
    r.De_PuntoUTM(EnUTM(p, esquina, elige));
    return r;
}

} // namespace

int TPuntoCoordE::Compara_X(const TPuntoCoordE& a, const TPuntoCoordE& b) {
    // Two points of the same non-UTM kind share one plane, so their numbers compare directly. UTM
    // is excluded because its x also depends on the zone.
    if (a.kind == b.kind && a.kind != kTipoUTM) return Orden(a.x, b.x);
    if (b.kind == kTipoGrados) {
        TPuntoCoordE c = a;
        c.Convierte(kTipoGrados, true, -1);
        return Orden(c.x, b.x);
    }
    return EnUTM(a, b, &TPuntoUTM::Compara_X);
}

int TPuntoCoordE::Compara_Y(const TPuntoCoordE& a, const TPuntoCoordE& b) {
    if (a.kind == b.kind && a.kind != kTipoUTM) return Orden(a.y, b.y);
    return EnUTM(a, b, &TPuntoUTM::Compara_Y);
}

// Points of different kinds cannot be compared by number, so p is returned. In UTM the result
// mixes the two, with p's northing and the westernmost easting and zone; in other kinds it is one
// of the points whole, including its y, and a tie gives esquina.
TPuntoCoordE TPuntoCoordE::Min_X(const TPuntoCoordE& p, const TPuntoCoordE& esquina) {
    if (p.kind != esquina.kind) return p;
    if (p.kind == kTipoUTM) return EligeUTM(p, esquina, &TPuntoUTM::Min_X);
    return p.x < esquina.x ? p : esquina;
}

TPuntoCoordE TPuntoCoordE::Max_X(const TPuntoCoordE& p, const TPuntoCoordE& esquina) {
    if (p.kind != esquina.kind) return p;
    if (p.kind == kTipoUTM) return EligeUTM(p, esquina, &TPuntoUTM::Max_X);
    return p.x > esquina.x ? p : esquina;
}

// Returns just the number, in p's kind. UTM northings are compared raw, without regard to zone or
// hemisphere.
double TPuntoCoordE::Min_Y(const TPuntoCoordE& p, const TPuntoCoordE& esquina) {
    if (p.kind != esquina.kind) return p.y;
    return p.y < esquina.y ? p.y : esquina.y;
}

double TPuntoCoordE::Max_Y(const TPuntoCoordE& p, const TPuntoCoordE& esquina) {
    if (p.kind != esquina.kind) return p.y;
    return p.y > esquina.y ? p.y : esquina.y;
}
