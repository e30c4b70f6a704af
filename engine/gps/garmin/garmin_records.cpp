// Garmin data records (garmin_records.h). Every number is little-endian; floats are IEEE 754 single,
// doubles double precision. Positions are semicircles (degrees = value * 180 / 2^31) in WGS 84, times
// unsigned seconds since 1989-12-31 00:00:00 UTC.
//
// Waypoint records (offsets; "var" = name and comment as zero-terminated strings from that offset):
//
//   type       name        position  comment      altitude             symbol
//   D100       0, 6 fixed  6         18, 40 fixed -                    -
//   D103       as D100     6         as D100      -                    58, 1 byte, small-set code
//   D104       as D100     6         as D100      -                    62, 16-bit Garmin number
//   D107       as D100     6         as D100      -                    58, 1 byte, Garmin number
//   D108       var 48      24        var          32 float             4, 16-bit
//   D109/D110  var 52/62   24        var          32 float, depth 36   4, 16-bit
//   D150       0, 6 fixed  9         75, 40 fixed 17 int16             -
//   D151/D152  as D100     6         as D100      118 int16            -
//   D154/D155  as D100     6         as D100      118 int16            124, 16-bit
//
// Track points: position 0, time 8, then D300 new-segment 12; D301 altitude 12, depth 16, new-segment
// 20; D302 as D301 with temperature 20 and new-segment 24; D303 altitude 12, new-segment 17; D304
// altitude 12, distance 16, new-segment 22. Track headers D310/D312: shown 0, colour 1, name from 2;
// D311: 16-bit index. Route headers D201: number 0, comment 1 (20 fixed); D202: identifier from 0.
// Date D600: month 0, day 1, year 2-3, hour 4-5, minute 6, second 7. Position D700: latitude 0 and
// longitude 8 as doubles in radians. PVT D800: see Lee_PVT_Garmin.
//
// A received record shorter than its type's fixed part, or whose string has no terminator, throws:
// receivers that cut records short would otherwise have us read past the packet.
#include "gps/garmin/garmin_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/codepages.h"
#include "base/file_name.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "gps/garmin/garmin_packets.h"
#include "gps/gps_state.h"
#include "gps/protocols/protocol.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/garmin_symbols.h"
#include "waypoints/waypoint.h"

namespace {

constexpr double kSemicirculo = 2147483648.0; // 2^31 semicircles are 180 degrees
constexpr float kSinAltitud = -9999.0f;
constexpr double kAltitudInvalida = 1.0e10; // larger floats mean "no value"
constexpr double kProfundidadMaxima = 20000.0;
constexpr float kFloatInvalido = 1.0e25f; // what receivers write for a value they do not have
constexpr int kSimboloDefecto = 18;
constexpr double kSemanaS = 7.0 * 86400.0;
constexpr int kSemanasVuelta = 1024; // the 10-bit GPS week number rolls over after this
constexpr double kCasiCero = 1.0e-5;
constexpr int kNombreTrackMax = 50;
constexpr int kNombreRutaMax = 29;

[[noreturn]] void Falla(const std::string& texto) {
    Lanza_ErrorPr(1, texto.c_str(), "");
}

void Exige(const TRegistroGarmin& r, int minimo) {
    if (r.Longitud() < minimo)
        Falla("Error: registro Garmin D" + std::to_string(r.tipo) + " corto: " + std::to_string(r.Longitud()) + " < " +
              std::to_string(minimo));
}

// ---- Little-endian fields ----
uint16_t U16(const TRegistroGarmin& r, int o) {
    return uint16_t(r.bytes[size_t(o)] | (r.bytes[size_t(o + 1)] << 8));
}
uint32_t U32(const TRegistroGarmin& r, int o) {
    return uint32_t(r.bytes[size_t(o)]) | (uint32_t(r.bytes[size_t(o + 1)]) << 8) |
           (uint32_t(r.bytes[size_t(o + 2)]) << 16) | (uint32_t(r.bytes[size_t(o + 3)]) << 24);
}
float F32(const TRegistroGarmin& r, int o) {
    const uint32_t u = U32(r, o);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
double F64(const TRegistroGarmin& r, int o) {
    const uint64_t u = uint64_t(U32(r, o)) | (uint64_t(U32(r, o + 4)) << 32);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
void Pon16(TRegistroGarmin& r, int o, uint32_t v) {
    r.bytes[size_t(o)] = uint8_t(v);
    r.bytes[size_t(o + 1)] = uint8_t(v >> 8);
}
void Pon32(TRegistroGarmin& r, int o, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        r.bytes[size_t(o + i)] = uint8_t(v >> (8 * i));
}
void PonF32(TRegistroGarmin& r, int o, float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    Pon32(r, o, u);
}
void Llena(TRegistroGarmin& r, int desde, int hasta, uint8_t v) {
    for (int i = desde; i <= hasta; ++i)
        r.bytes[size_t(i)] = v;
}

// Allocates a record to send at its type's full size.
void Reserva(TRegistroGarmin& r, int& fijo) {
    int variable = 0;
    Tamanyo_Registro_Garmin(r.tipo, fijo, variable);
    r.bytes.assign(size_t(fijo + variable), 0);
}

// A zero-terminated string from the offset; throws when it has no terminator inside the record.
std::string Cadena(const TRegistroGarmin& r, int o) {
    if (o >= r.Longitud()) Falla("Error: texto Garmin sin terminar en D" + std::to_string(r.tipo));
    const auto inicio = r.bytes.begin() + o;
    const auto fin = std::find(inicio, r.bytes.end(), uint8_t(0));
    if (fin == r.bytes.end()) Falla("Error: texto Garmin sin terminar en D" + std::to_string(r.tipo));
    return std::string(inicio, fin);
}

DString Desde_Ansi(const std::string& s) {
    DString d(s.c_str());
    d.SetCodepage(kCodepageSystemAnsi, 0);
    return d;
}

std::string A_Ansi(const char* texto) {
    DString d(texto != nullptr ? texto : "");
    d.ChangeCodepage(kCodepageSystemAnsi);
    return d.c_str();
}

int Datum_WGS84() {
    const int i = DatumIndicePorNombre("WGS 84");
    return i >= 0 ? i : 0;
}

// Reads a semicircle position into the point (altitude kept); true when it is valid.
bool Lee_Semicirculos(const TRegistroGarmin& r, int o, TPuntoCoord& punto) {
    TPuntoReal p;
    p.y = double(int32_t(U32(r, o))) * 180.0 / kSemicirculo;
    p.x = double(int32_t(U32(r, o + 4))) * 180.0 / kSemicirculo;
    DString error;
    if (!Transforma_Grados_Datum(p, Datum_WGS84(), Indice_Datum_Configurado(), error)) return false;
    punto.De_Doubles(p.x, p.y);
    return std::fabs(p.x) <= 180.0 && std::fabs(p.y) <= 90.0;
}

// A value held as a whole number of the given range; what is not finite, 0.
int64_t Entero(double v, double minimo, double maximo) {
    if (!std::isfinite(v)) return 0;
    return int64_t(std::min(std::max(v, minimo), maximo));
}

// Degrees read from a receiver's doubles; NaN, infinite or out of range throw.
void Comprueba_Grados(const TPuntoReal& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.y) > 90.0 || std::fabs(p.x) > 360.0)
        Falla("Error: posicion Garmin fuera de rango");
}

void Escribe_Semicirculos(TRegistroGarmin& r, int o, const TPuntoCoord& punto) {
    if (Indice_Datum_Configurado() == Datum_WGS84()) {
        // The program's coordinate word is two semicircles: exact, without the degrees in between.
        Pon32(r, o, uint32_t(int64_t(punto.lat) * 2));
        Pon32(r, o + 4, uint32_t(int64_t(punto.lon) * 2));
        return;
    }
    TPuntoReal p;
    punto.A_Doubles(p.x, p.y);
    DString error;
    if (!Transforma_Grados_Datum(p, Indice_Datum_Configurado(), Datum_WGS84(), error)) Falla(error.c_str());
    // Truncated toward zero; 180 degrees wraps to -180, the same meridian.
    Pon32(r, o, uint32_t(Entero(p.y * kSemicirculo / 180.0, -kSemicirculo, kSemicirculo)));
    Pon32(r, o + 4, uint32_t(Entero(p.x * kSemicirculo / 180.0, -2.0 * kSemicirculo, 2.0 * kSemicirculo)));
}

// ---- Waypoint layouts ----
enum TSimbolo { kSinSimbolo, kSimboloPequenyo8, kSimboloGarmin8, kSimboloGarmin16 };
enum TAltitud { kSinAlt, kAltFloat, kAltEntera };

struct TFormatoBaliza {
    int tipo;
    int nombre; // fixed 6-byte name at this offset; -1: strings from `cadenas`
    int posicion;
    int comentario; // fixed 40-byte comment
    TAltitud altitud;
    int offAltitud;
    int profundidad; // -1 none
    TSimbolo simbolo;
    int offSimbolo;
    int cadenas; // offset of the strings; -1 none
    int minimo;  // fixed part
};

constexpr TFormatoBaliza kFormatos[] = {
    {100, 0, 6, 18, kSinAlt, 0, -1, kSinSimbolo, 0, -1, 58},
    {103, 0, 6, 18, kSinAlt, 0, -1, kSimboloPequenyo8, 58, -1, 60},
    {104, 0, 6, 18, kSinAlt, 0, -1, kSimboloGarmin16, 62, -1, 65},
    {107, 0, 6, 18, kSinAlt, 0, -1, kSimboloGarmin8, 58, -1, 65},
    {108, -1, 24, -1, kAltFloat, 32, -1, kSimboloGarmin16, 4, 48, 48},
    {109, -1, 24, -1, kAltFloat, 32, 36, kSimboloGarmin16, 4, 52, 52},
    {110, -1, 24, -1, kAltFloat, 32, 36, kSimboloGarmin16, 4, 62, 62},
    {150, 0, 9, 75, kAltEntera, 17, -1, kSinSimbolo, 0, -1, 115},
    {151, 0, 6, 18, kAltEntera, 118, -1, kSinSimbolo, 0, -1, 124},
    {152, 0, 6, 18, kAltEntera, 118, -1, kSinSimbolo, 0, -1, 124},
    {154, 0, 6, 18, kAltEntera, 118, -1, kSimboloGarmin16, 124, -1, 126},
    {155, 0, 6, 18, kAltEntera, 118, -1, kSimboloGarmin16, 124, -1, 127},
};
constexpr int kNombreFijo = 6;
constexpr int kComentarioFijo = 40;

const TFormatoBaliza* Formato_Baliza(int tipo) {
    for (const TFormatoBaliza& f : kFormatos)
        if (f.tipo == tipo) return &f;
    return nullptr;
}

// The Garmin colour codes 0-15 and the named colours they stand for; code 6 reads as dark cyan too.
const TColorIG kColores[16] = {
    TColoresIG::F_Black(),    TColoresIG::F_DarkRed(),  TColoresIG::F_DarkGreen(), TColoresIG::F_DarkYellow(),
    TColoresIG::F_DarkBlue(), TColoresIG::F_DarkCyan(), TColoresIG::F_DarkCyan(),  TColoresIG::F_LtGray(),
    TColoresIG::F_Gray(),     TColoresIG::F_LtRed(),    TColoresIG::F_LtGreen(),   TColoresIG::F_Yellow(),
    TColoresIG::F_LtBlue(),   TColoresIG::F_Magenta(),  TColoresIG::F_LtCyan(),    TColoresIG::F_White(),
};
constexpr int kColorNinguno = 255;

} // namespace

// ---- Shared encodings ----------------------------------------------------------------------------

void Tamanyo_Registro_Garmin(int tipo, int& fijo, int& variable) {
    struct TTamanyo {
        int tipo, fijo, variable;
    };
    static constexpr TTamanyo kTamanyos[] = {
        {100, 58, 0},   {103, 60, 0},  {104, 65, 0},  {107, 65, 0},  {108, 48, 165}, {109, 52, 165},
        {110, 62, 165}, {150, 115, 0}, {151, 124, 0}, {152, 124, 0}, {154, 126, 0},  {155, 127, 0},
        {201, 21, 0},   {202, 0, 30},  {210, 20, 30}, {300, 13, 0},  {301, 21, 0},   {302, 25, 0},
        {303, 20, 0},   {304, 24, 0},  {310, 2, 51},  {312, 2, 51},  {311, 2, 0},    {600, 8, 0},
    };
    for (const TTamanyo& t : kTamanyos)
        if (t.tipo == tipo) {
            fijo = t.fijo;
            variable = t.variable;
            return;
        }
    Falla("Estructura Garmin desconocida D" + std::to_string(tipo));
}

int Str_a_GarminVarios(uint8_t* destino, int espacio, const char* nombre, const char* comentario) {
    const std::string n = A_Ansi(nombre);
    const std::string c = A_Ansi(comentario);
    if (espacio < int(n.size() + c.size()) + 6) Falla("Error 2 in Str_a_GarminVarios");
    uint8_t* p = destino;
    std::memcpy(p, n.c_str(), n.size() + 1);
    p += n.size() + 1;
    std::memcpy(p, c.c_str(), c.size() + 1);
    p += c.size() + 1;
    p[0] = 0; // facility
    p[1] = 0; // city
    const int cuenta = int(n.size() + c.size()) + 2;
    if (cuenta >= espacio) Falla("Error 1 in Str_a_GarminVarios");
    return cuenta + 2;
}

void Texto_Garmin_Fijo(const char* texto, uint8_t* destino, int longitud) {
    std::string t = texto != nullptr ? texto : "";
    const size_t punto = t.find('.');
    if (punto != std::string::npos) t.resize(punto);
    DString d(t.c_str());
    Gestor_Codepages().Mayusculas(d, d.GetCodepage(), false);
    t = A_Ansi(d.c_str());
    for (int i = 0; i < longitud; ++i)
        destino[i] = i < int(t.size()) ? uint8_t(t[size_t(i)]) : uint8_t(' ');
}

DString Texto_Desde_Garmin(const uint8_t* datos, int longitud) {
    std::string t;
    for (int i = 0; i < longitud && datos[i] != 0; ++i)
        t.push_back(char(datos[i]));
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return Desde_Ansi("");
    t = t.substr(a, t.find_last_not_of(' ') - a + 1);
    return Desde_Ansi(t);
}

TColorIG Color_Desde_Garmin(int codigo) {
    return codigo >= 0 && codigo < 16 ? kColores[codigo] : TColoresIG::F_Black();
}

int Color_A_Garmin(TColorIG color) {
    for (int i = 0; i < 16; ++i)
        if (i != 6 && kColores[i] == color) return i;
    return kColorNinguno;
}

double Tiempo_Desde_Garmin(uint32_t segundos) {
    return double(segundos) + kEpocaGarmin;
}

// ---- Waypoints -----------------------------------------------------------------------------------

void Lee_Waypoint_Garmin(const TRegistroGarmin& r, TBaliza& baliza) {
    const TFormatoBaliza* f = Formato_Baliza(r.tipo);
    if (f == nullptr) Falla("Formato de Balizas desconocido: D" + std::to_string(r.tipo));
    Exige(r, f->minimo);
    if (f->nombre >= 0) {
        baliza.SetSubString(TBaliza::kNombre, Texto_Desde_Garmin(&r.bytes[size_t(f->nombre)], kNombreFijo).c_str());
        baliza.SetSubString(TBaliza::kDescripcion,
                            Texto_Desde_Garmin(&r.bytes[size_t(f->comentario)], kComentarioFijo).c_str());
    } else {
        const std::string nombre = Cadena(r, f->cadenas);
        const std::string comentario = Cadena(r, f->cadenas + int(nombre.size()) + 1);
        baliza.SetSubString(TBaliza::kNombre, Desde_Ansi(nombre).c_str());
        baliza.SetSubString(TBaliza::kDescripcion, Desde_Ansi(comentario).c_str());
    }
    Lee_Semicirculos(r, f->posicion, baliza.punto);
    if (f->altitud == kAltFloat) {
        const float a = F32(r, f->offAltitud);
        baliza.punto.altitude = std::fabs(a) < kAltitudInvalida ? a : kSinAltitud;
        if (f->profundidad >= 0) {
            const float d = F32(r, f->profundidad);
            if (d > 0.0f && d < kProfundidadMaxima) baliza.punto.altitude = -d;
        }
    } else if (f->altitud == kAltEntera) {
        baliza.punto.altitude = float(int16_t(U16(r, f->offAltitud)));
    }
    switch (f->simbolo) {
    case kSimboloPequenyo8:
        baliza.SetSimbolo(GarminSymbolTable::NameBySmallSet(r.bytes[size_t(f->offSimbolo)]).c_str());
        break;
    case kSimboloGarmin8:
        baliza.SetSimbolo(GarminSymbolTable::NameByNumber(r.bytes[size_t(f->offSimbolo)]).c_str());
        break;
    case kSimboloGarmin16:
        baliza.SetSimbolo(GarminSymbolTable::NameByNumber(U16(r, f->offSimbolo)).c_str());
        break;
    case kSinSimbolo:
        break;
    }
}

void Escribe_Waypoint_Garmin(TRegistroGarmin& r, const TBaliza& baliza) {
    const TFormatoBaliza* f = Formato_Baliza(r.tipo);
    if (f == nullptr) Falla("Formato de Balizas desconocido");
    int fijo = 0;
    Reserva(r, fijo);
    const DString simbolo = baliza.GetSubString(TBaliza::kSimbolo);
    int numero = GarminSymbolTable::NumberByName(simbolo.c_str());
    if (numero < 0) numero = kSimboloDefecto;
    Escribe_Semicirculos(r, f->posicion, baliza.punto);
    if (f->nombre >= 0) {
        Texto_Garmin_Fijo(baliza.Nombre_GPS().c_str(), &r.bytes[size_t(f->nombre)], kNombreFijo);
        Texto_Garmin_Fijo(baliza.Descripcion_GPS().c_str(), &r.bytes[size_t(f->comentario)], kComentarioFijo);
    }
    switch (r.tipo) {
    case 100:
        Llena(r, 14, 17, 0);
        break;
    case 103: {
        const int codigo = GarminSymbolTable::SmallSetByName(simbolo.c_str());
        r.bytes[58] = uint8_t(codigo > 0 ? codigo : 0);
        r.bytes[59] = 0;
        break;
    }
    case 104:
        Pon16(r, 62, uint32_t(numero));
        break;
    case 107:
        r.bytes[58] = uint8_t(numero);
        Llena(r, 59, 64, 0);
        break;
    case 108:
    case 109:
    case 110: {
        static constexpr uint8_t kCabecera108[4] = {0, 255, 0, 0x60};
        static constexpr uint8_t kCabecera109[4] = {1, 0, 0x1F, 0x70};
        std::memcpy(r.bytes.data(), r.tipo == 108 ? kCabecera108 : kCabecera109, 4);
        if (r.tipo == 110) r.bytes[3] = 0x80;
        Pon16(r, 4, uint32_t(numero));
        Llena(r, 6, 9, 0);
        Llena(r, 10, 23, 0xFF);
        PonF32(r, 32, baliza.punto.altitude);
        Llena(r, 36, 43, 0);
        Llena(r, 44, 47, ' ');
        if (r.tipo != 108) Llena(r, 48, 51, 0xFF);
        const DString nombre = baliza.GetSubString(TBaliza::kNombre);
        const DString comentario = baliza.GetSubString(TBaliza::kDescripcion);
        const int n = Str_a_GarminVarios(&r.bytes[size_t(f->cadenas)], r.Longitud() - f->cadenas, nombre.c_str(),
                                         comentario.c_str());
        r.bytes.resize(size_t(f->cadenas + n));
        break;
    }
    case 150:
    case 151:
    case 152:
    case 154:
    case 155:
        Pon16(r, f->offAltitud, uint32_t(Entero(baliza.punto.altitude, -32768.0, 32767.0)));
        if (r.tipo >= 154) Pon16(r, 124, uint32_t(numero));
        if (r.tipo == 155) r.bytes[126] = 0;
        break;
    default:
        break;
    }
}

// ---- Routes --------------------------------------------------------------------------------------

void Lee_Cabecera_Ruta_Garmin(const TRegistroGarmin& r, TRuta& ruta) {
    if (r.tipo == 201) {
        Exige(r, 21);
        ruta.SetNombre(TStringNomFitx(Texto_Desde_Garmin(&r.bytes[1], 20).c_str()));
    } else if (r.tipo == 202) {
        ruta.SetNombre(TStringNomFitx(Cadena(r, 0).c_str()));
    } else {
        Falla("Error: estructura D20X desconocida");
    }
}

void Escribe_Cabecera_Ruta_Garmin(TRegistroGarmin& r, const TRuta& ruta) {
    if (r.tipo != 201 && r.tipo != 202) Falla("Error: estructura D2XX desconocida");
    int fijo = 0;
    Reserva(r, fijo);
    const DString nombre = ruta.Nombre().nom_fitx_sinext();
    if (r.tipo == 201) {
        r.bytes[0] = 0; // the route number: the program's routes carry none
        Texto_Garmin_Fijo(nombre.c_str(), &r.bytes[1], 20);
        return;
    }
    std::string id = nombre.c_str();
    if (id.size() > size_t(kNombreRutaMax)) id.resize(size_t(kNombreRutaMax));
    if (id.size() + 1 > r.bytes.size()) Falla("Error Rellenando D202");
    std::memcpy(r.bytes.data(), id.c_str(), id.size() + 1);
    r.bytes.resize(id.size() + 1);
}

void Escribe_Link_Ruta_Garmin(TRegistroGarmin& r) {
    int fijo = 0;
    Reserva(r, fijo);
    if (r.tipo != 210) return;
    Pon16(r, 0, 3); // class: direct line
    Llena(r, 2, 7, 0);
    Llena(r, 8, 19, 0xFF);
    r.bytes[20] = 0; // empty identifier
    r.bytes[21] = 0xFF;
    r.bytes[22] = 0xFF;
}

// ---- Track points --------------------------------------------------------------------------------

bool Lee_Punto_Track_Garmin(const TRegistroGarmin& r, TPuntVol& punto) {
    int minimo = 0, nuevo = 0;
    switch (r.tipo) {
    case 300:
        minimo = 13;
        nuevo = 12;
        break;
    case 301:
        minimo = 21;
        nuevo = 20;
        break;
    case 302:
        minimo = 25;
        nuevo = 24;
        break;
    case 303:
        minimo = 20;
        nuevo = 17;
        break;
    case 304:
        minimo = 24;
        nuevo = 22;
        break;
    default:
        Falla("Error: estructura D3XX desconocida D" + std::to_string(r.tipo));
    }
    Exige(r, minimo);
    if (!Lee_Semicirculos(r, 0, punto.punto)) punto.Pon_Flag(kPuntoValido, false);
    punto.tiempo = Tiempo_Desde_Garmin(U32(r, 8));
    if (r.tipo == 300) {
        punto.punto.altitude = kSinAltitud;
    } else {
        const float a = F32(r, 12);
        if (std::fabs(a) > kAltitudInvalida) {
            punto.punto.altitude = kSinAltitud;
            if (r.tipo >= 303) punto.Pon_Flag(kPuntoCalidad1, false);
        } else {
            punto.punto.altitude = a;
        }
        if (r.tipo <= 302) {
            const float d = F32(r, 16);
            if (d > 0.0f && d < kProfundidadMaxima) punto.punto.altitude = -d;
        }
    }
    if (r.tipo == 304) {
        const float d = F32(r, 16);
        punto.distancia = d < 0.0f || d > kAltitudInvalida ? -1.0f : d;
    }
    const bool tramo = r.bytes[size_t(nuevo)] != 0;
    punto.Pon_Flag(kPuntoEnlazado, true);
    return tramo;
}

void Escribe_Punto_Track_Garmin(TRegistroGarmin& r, const TPuntVol& punto, bool nuevo_tramo) {
    if (r.tipo < 300 || r.tipo > 304) Falla("Error: estructura D3XX desconocida");
    int fijo = 0;
    Reserva(r, fijo);
    Escribe_Semicirculos(r, 0, punto.punto);
    const uint32_t tiempo = uint32_t(Entero(std::floor(punto.tiempo) - kEpocaGarmin, 0.0, 4294967295.0));
    const float altitud = punto.punto.altitude < 0.0f ? 0.0f : punto.punto.altitude;
    const uint8_t tramo = nuevo_tramo ? 1 : 0;
    switch (r.tipo) {
    case 300:
        Pon32(r, 8, tiempo);
        r.bytes[12] = tramo;
        break;
    case 301:
    case 302:
        Pon32(r, 8, 0);
        PonF32(r, 12, altitud);
        // No depth: the marker receivers use, so that the altitude is not read back as a depth.
        PonF32(r, 16, kFloatInvalido);
        if (r.tipo == 302) PonF32(r, 20, 20.0f);
        r.bytes[r.tipo == 301 ? 20 : 24] = tramo;
        break;
    case 303:
        Pon32(r, 8, 0);
        PonF32(r, 12, altitud);
        r.bytes[17] = tramo;
        break;
    case 304:
        Pon32(r, 8, tiempo);
        PonF32(r, 12, altitud);
        PonF32(r, 16, punto.distancia);
        r.bytes[20] = 0;
        r.bytes[21] = 255;
        r.bytes[22] = tramo;
        r.bytes[23] = 0;
        break;
    default:
        break;
    }
}

// ---- Track headers -------------------------------------------------------------------------------

void Lee_Cabecera_Track_Garmin(const TRegistroGarmin& r, TTrack& track) {
    if (r.tipo == 310 || r.tipo == 312) {
        Exige(r, 2);
        const std::string nombre = Cadena(r, 2);
        track.nombre_track = nombre.c_str();
        const int codigo = r.bytes[1];
        track.color =
            codigo == kColorNinguno ? TColoresIG::Siguiente_Color_Predeterminado_NoW() : Color_Desde_Garmin(codigo);
    } else if (r.tipo == 311) {
        track.nombre_track = "";
        track.color = TColoresIG::F_Black();
    } else {
        Falla("Error, Unknown D31X structure " + std::to_string(r.tipo));
    }
}

void Escribe_Cabecera_Track_Garmin(TRegistroGarmin& r, const TTrack& track, int indice) {
    if (r.tipo != 310 && r.tipo != 311 && r.tipo != 312)
        Falla("Error, Unknown D31X structure " + std::to_string(r.tipo));
    int fijo = 0;
    Reserva(r, fijo);
    if (r.tipo == 311) {
        Pon16(r, 0, uint32_t(indice));
        return;
    }
    r.bytes[0] = 1; // shown
    r.bytes[1] = uint8_t(Color_A_Garmin(track.color));
    std::string nombre = track.Nombre().nom_fitx_sinext().c_str();
    if (nombre.size() > size_t(kNombreTrackMax)) nombre.resize(size_t(kNombreTrackMax));
    std::memcpy(&r.bytes[2], nombre.c_str(), nombre.size() + 1);
    r.bytes.resize(2 + nombre.size() + 1);
}

// ---- Date and time -------------------------------------------------------------------------------

void Lee_Fecha_Garmin(const TRegistroGarmin& r, TTemps& fecha) {
    if (r.tipo != 600 && r.tipo != 601) Falla("Error: estructura D6XX desconocida");
    Exige(r, 8);
    fecha.mes = r.bytes[0];
    fecha.dia = r.bytes[1];
    fecha.anyo = U16(r, 2);
    fecha.hora = int16_t(U16(r, 4));
    fecha.minuto = r.bytes[6];
    fecha.segundos = float(r.bytes[7]);
}

void Escribe_Fecha_Garmin(TRegistroGarmin& r, const TTemps& fecha) {
    if (r.tipo != 600) Falla("Error: estructura D6XX desconocida");
    int fijo = 0;
    Reserva(r, fijo);
    r.bytes[0] = uint8_t(fecha.mes);
    r.bytes[1] = uint8_t(fecha.dia);
    Pon16(r, 2, uint32_t(fecha.anyo));
    Pon16(r, 4, uint32_t(fecha.hora));
    r.bytes[6] = uint8_t(fecha.minuto);
    r.bytes[7] = uint8_t(fecha.segundos);
}

// ---- Position, PVT, satellites, laps -------------------------------------------------------------

void Lee_Posicion_Garmin(const TRegistroGarmin& r, TDatosGPSActual& datos) {
    Exige(r, 16);
    TPuntoReal p;
    p.y = F64(r, 0) * 180.0 / kPi;
    p.x = F64(r, 8) * 180.0 / kPi;
    Comprueba_Grados(p);
    if (std::fabs(p.y) < kCasiCero)
        Lanza_ErrorPr(1, garmin::TextoComm(garmin::kTextoErrorComm), "Latitud 0!",
                      garmin::Descripcion_Paquete(TPaqueteRx(kPidPosicion, r.bytes)).c_str());
    DString error;
    if (!Transforma_Grados_Datum(p, Datum_WGS84(), Indice_Datum_Configurado(), error)) Falla(error.c_str());
    datos.posicion.De_Doubles(p.x, p.y);
}

// PVT record D800:
//   offset  type    field
//   0       float   altitude above the WGS 84 ellipsoid
//   4       float   estimated position error (m), kept as the dilution
//   16      uint16  fix type (valid above 1)
//   18      double  time of week (s)
//   26, 34  double  latitude, longitude (radians)
//   42, 46  float   velocity east, north (m/s)
//   54      float   height of the ellipsoid above mean sea level
//   58      int16   leap seconds
//   60      uint32  days to the start of the week
void Lee_PVT_Garmin(const TRegistroGarmin& r, TDatosGPSActual& datos, double ahora) {
    if (r.tipo == kTipoSatelitesGarmin) {
        constexpr int kEntradas = 12, kEntrada = 7;
        Exige(r, kEntradas * kEntrada);
        datos.Inicia_Satelites_Sirf_ZVK();
        int usados = 0;
        for (int i = 0; i < kEntradas; ++i) {
            const int o = i * kEntrada;
            int numero = r.bytes[size_t(o)];
            if (numero == 255) numero = 0;
            const unsigned snr = U16(r, o + 1);
            const bool usado = (r.bytes[size_t(o + 6)] & 4) != 0;
            const float ratio = snr == 0 || snr >= 65280 ? 0.0f : float(snr * 0.0152587890625);
            datos.Anyade_Satelite_Sirf_ZVK(numero, float(r.bytes[size_t(o + 3)]), float(U16(r, o + 4)), ratio, usado);
            usados += usado;
        }
        datos.satelites = usados > 0 ? usados : -1;
        return;
    }
    if (r.tipo != 800) Falla("Error: Unknown D8XX structure.");
    Exige(r, 64);
    TPuntoReal p;
    p.y = F64(r, 26) * 180.0 / kPi;
    p.x = F64(r, 34) * 180.0 / kPi;
    Comprueba_Grados(p);
    DString error;
    if (!Transforma_Grados_Datum(p, Datum_WGS84(), Indice_Datum_Configurado(), error)) Falla(error.c_str());
    datos.posicion.De_Doubles(p.x, p.y);
    double t = double(U32(r, 60)) * 86400.0 + F64(r, 18) - double(int16_t(U16(r, 58)));
    if (!std::isfinite(t) || t < 0.0 || t > 4294967295.0) t = 0.0;
    // Receivers with the week-number fault report dates 1024 weeks early: take the latest date of the
    // series that is not after the clock plus a day.
    const double reloj = (ahora > 0.0 ? ahora : double(std::time(nullptr))) + 86400.0 - kEpocaGarmin;
    const double vuelta = kSemanasVuelta * kSemanaS;
    if (t + vuelta <= reloj) t += std::floor((reloj - t) / vuelta) * vuelta;
    const double enteros = std::floor(t);
    datos.hora.SetSegs1970(enteros + kEpocaGarmin);
    datos.hora.segundos += float(t - enteros);
    datos.horaValida = true;
    datos.fechaValida = true;
    datos.fixValido = U16(r, 16) > 1;
    const double este = F32(r, 42), norte = F32(r, 46);
    datos.velocidad = float(std::hypot(este, norte));
    double rumbo = kPi / 2.0 - std::atan2(norte, este);
    if (std::fabs(este) < kCasiCero && std::fabs(norte) < kCasiCero) rumbo = kPi / 2.0;
    if (rumbo < 0.0) rumbo += 2.0 * kPi;
    datos.rumbo = float(rumbo);
    datos.posicion.altitude = F32(r, 0) + F32(r, 54);
    datos.hdop = F32(r, 4);
}

void Lee_Vuelta_Garmin(const TRegistroGarmin& r, uint32_t& inicio, uint16_t& calorias) {
    Exige(r, 38);
    inicio = U32(r, 4);
    calorias = U16(r, 36);
}
