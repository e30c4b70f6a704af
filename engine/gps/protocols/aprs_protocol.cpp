// The APRS protocol (aprs_protocol.h).
//
// A monitor line: SOURCE ">" DESTINATION[,PATH...] ":" information field. The field's first character
// chooses its form:
//   | "!" "="  | position at the start of the field (compressed when it starts with no digit) |
//   | "@"      | the same after a 7-character time stamp                                     |
//   | ";"      | object: name (9), "*" or "_" at 10, time stamp, position 17 characters in    |
//   | "$"      | an NMEA sentence                                                             |
//   | "`" "'"  | Mic-E: latitude, hemispheres and longitude offset in the destination          |
//   | other    | compressed position: base-91 latitude at 1-4, longitude at 5-8, "}" at 13     |
// Uncompressed position text p (p[0] the character before it):
//   | p[1..2] latitude degrees | p[3..7] minutes "mm.mm" | p[8] N/S | p[9] symbol table "/" or "\"     |
//   | p[10..12] longitude degrees | p[13..17] minutes | p[18] E/W                                     |
// Digits replaced by blanks (the format's position ambiguity) count as 0.
#include "gps/protocols/aprs_protocol.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "geodesy/point.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/serial_link.h"
#include "settings/com_ports.h"

namespace {

constexpr const char* kNoSoportada = "NOP";
constexpr int kTimeoutLecturaMs = 1000;
// Uncompressed positions: the shortest position text, the offsets of the fields.
constexpr size_t kMinPosicion = 19;
constexpr size_t kInicioTiempo = 7;
constexpr size_t kInicioObjeto = 17;
constexpr size_t kMinObjeto = 20;
constexpr size_t kMarcaObjeto = 10;
// Compressed positions: the shortest field, the place of the required "}", the scale of the two numbers.
constexpr size_t kMinComprimida = 14;
constexpr size_t kMarcaComprimida = 13;
constexpr double kEscalaLatitud = 380926.0;
constexpr double kEscalaLongitud = 190463.0;
constexpr int kBase91 = 91;
constexpr int kPrimerDigito91 = 33;
// Mic-E: the bias of the longitude bytes, the destination length, the fix thresholds.
constexpr int kSesgoMicE = 28;
constexpr size_t kMinDestinoMicE = 6;
constexpr double kCeroUncompressed = 0.0001;
constexpr double kCeroMicE = 0.000001;

const char* TextoComm(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// Digits of text[desde, desde+n) as a number, blanks as 0; false for any other character.
bool Digitos(const std::string& t, size_t desde, size_t n, double& valor) {
    valor = 0;
    for (size_t i = desde; i < desde + n; ++i) {
        const char c = t[i];
        if (c == ' ')
            valor = valor * 10;
        else if (c >= '0' && c <= '9')
            valor = valor * 10 + (c - '0');
        else
            return false;
    }
    return true;
}

// "mm.mm" minutes (blanks as 0).
bool Minutos(const std::string& t, size_t desde, double& minutos) {
    double entero = 0, centesimas = 0;
    if (t[desde + 2] != '.' || !Digitos(t, desde, 2, entero) || !Digitos(t, desde + 3, 2, centesimas)) return false;
    minutos = entero + centesimas / 100.0;
    return true;
}

bool PosicionNormal(const std::string& p, double& lat, double& lon) {
    if (p.size() < kMinPosicion) return false;
    double g = 0, m = 0;
    if (!Digitos(p, 1, 2, g) || !Minutos(p, 3, m)) return false;
    lat = g + m / 60.0;
    const char ns = p[8];
    if (ns == 'S' || ns == 's')
        lat = -lat;
    else if (ns != 'N' && ns != 'n')
        return false;
    if (p[9] != '/' && p[9] != '\\') return false;
    if (!Digitos(p, 10, 3, g) || !Minutos(p, 13, m)) return false;
    lon = g + m / 60.0;
    const char ew = p[18];
    if (ew == 'W' || ew == 'w')
        lon = -lon;
    else if (ew != 'E')
        return false;
    return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

// Four base-91 digits from desde; false for a character outside the alphabet.
bool Base91(const std::string& f, size_t desde, double& valor) {
    valor = 0;
    if (f.size() < desde + 4) return true; // fewer than four characters give 0
    for (size_t i = desde; i < desde + 4; ++i) {
        const int d = static_cast<unsigned char>(f[i]) - kPrimerDigito91;
        if (d < 0 || d >= kBase91) return false;
        valor = valor * kBase91 + d;
    }
    return true;
}

// The compressed form after "!", "=" or a time stamp (p[0] the character before it): symbol table at 1,
// base-91 latitude at 2-5 and longitude at 6-9, symbol, course and speed, compression type.
bool PosicionComprimidaEstandar(const std::string& p, double& lat, double& lon) {
    if (p.size() < kMinComprimida) return false;
    double a = 0, b = 0;
    if (!Base91(p, 2, a) || !Base91(p, 6, b)) return false;
    lat = 90.0 - a / kEscalaLatitud;
    lon = -180.0 + b / kEscalaLongitud;
    return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

// A position text after its type: uncompressed ones start with latitude digits, compressed ones with
// their symbol table. The compressed form is not converted between datums.
bool Posicion(const std::string& p, double& lat, double& lon, bool& convierte) {
    if (p.size() > 1 && p[1] != ' ' && (p[1] < '0' || p[1] > '9')) {
        convierte = false;
        return PosicionComprimidaEstandar(p, lat, lon);
    }
    convierte = true;
    return PosicionNormal(p, lat, lon);
}

bool PosicionComprimida(const std::string& f, double& lat, double& lon) {
    if (f.size() < kMinComprimida || f[kMarcaComprimida] != '}') return false;
    double a = 0, b = 0;
    if (!Base91(f, 1, a) || !Base91(f, 5, b)) return false;
    lat = 90.0 - a / kEscalaLatitud;
    lon = -180.0 + b / kEscalaLongitud;
    return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

// A destination character of Mic-E: its digit, and whether it is of the "P"-"Z" set that marks north,
// the 100-degree offset and west in places 4, 5 and 6.
int DigitoMicE(char c, bool& alto) {
    alto = c >= 'P' && c <= 'Z';
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'J') return c - 'A';
    if (c >= 'P' && c <= 'Y') return c - 'P';
    return 0; // "K", "L", "Z": a blank of position ambiguity
}

bool PosicionMicE(std::string destino, const std::string& f, double& lat, double& lon) {
    const size_t coma = destino.find(',');
    if (coma != std::string::npos) destino.resize(coma);
    if (destino.size() < kMinDestinoMicE || f.size() < 4) return false;
    int d[6];
    bool alto[6];
    for (int i = 0; i < 6; ++i)
        d[i] = DigitoMicE(destino[size_t(i)], alto[i]);
    lat = (d[0] * 10 + d[1]) + (d[2] * 10 + d[3]) / 60.0 + (d[4] * 10 + d[5]) / 6000.0;
    int grados = static_cast<unsigned char>(f[1]) - kSesgoMicE;
    int minutos = static_cast<unsigned char>(f[2]) - kSesgoMicE;
    const int centesimas = static_cast<unsigned char>(f[3]) - kSesgoMicE;
    if (alto[4]) grados += 100;
    if (grados >= 180 && grados <= 189)
        grados -= 80;
    else if (grados >= 190 && grados <= 199)
        grados -= 190;
    if (minutos >= 60) minutos -= 60;
    if (grados < 0 || grados > 179 || minutos < 0 || minutos > 59 || centesimas < 0 || centesimas > 99) return false;
    lon = grados + minutos / 60.0 + centesimas / 6000.0;
    if (!alto[3]) lat = -lat;
    if (alto[5]) lon = -lon;
    return lat >= -90.0 && lat <= 90.0;
}

} // namespace

bool Decodifica_Linea_APRS(const char* texto, TDatosGPSActual& datos, const TConfigPuerto* ajustes, TErrorPr& error) {
    std::string linea = texto != nullptr ? texto : "";
    while (!linea.empty() && (linea.back() == '\r' || linea.back() == '\n'))
        linea.pop_back();
    const size_t mayor = linea.find('>');
    if (mayor == std::string::npos) return false;
    datos.identificador = linea.substr(0, mayor).c_str();
    datos.hora.Set_Ahora();
    const std::string resto = linea.substr(mayor + 1);
    const size_t dos_puntos = resto.find(':');
    if (dos_puntos == std::string::npos) return false;
    const std::string destino = resto.substr(0, dos_puntos);
    const std::string f = resto.substr(dos_puntos + 1);
    if (f.empty()) return false;

    double lat = 0, lon = 0;
    bool posicion = false;
    bool convierte = false;
    double cero = kCeroUncompressed;
    switch (f[0]) {
    case '@':
        posicion = f.size() > kInicioTiempo && Posicion(f.substr(kInicioTiempo), lat, lon, convierte);
        break;
    case '!':
    case '=':
        posicion = Posicion(f, lat, lon, convierte);
        break;
    case ';':
        posicion = f.size() >= kMinObjeto && (f[kMarcaObjeto] == '*' || f[kMarcaObjeto] == '_') &&
                   PosicionNormal(f.substr(kInicioObjeto), lat, lon);
        convierte = true;
        break;
    case '$': {
        NmeaParserState s;
        if (!NmeaCheckSentence(s, (f + "\r\n").c_str(), error)) return false;
        if (NmeaParseDispatch(s, datos, ajustes, "") == 0) return false;
        datos.ultimaFrase = linea.c_str();
        datos.descripcion = f.size() > 19 ? f.substr(19).c_str() : "";
        return true;
    }
    case '`':
    case '\'':
        posicion = PosicionMicE(destino, f, lat, lon);
        cero = kCeroMicE;
        break;
    default:
        posicion = PosicionComprimida(f, lat, lon);
        break;
    }
    if (!posicion) return false;
    const float altitud = datos.posicion.altitude;
    datos.posicion.De_Doubles(lon, lat);
    datos.posicion.altitude = altitud;
    if (convierte && ajustes != nullptr) datos.posicion.Cambia_Sistema(ajustes->datum, -1);
    datos.fixValido = !(std::fabs(lat) < cero && std::fabs(lon) < cero);
    datos.ultimaFrase = linea.c_str();
    datos.descripcion = f.size() > 19 ? f.substr(19).c_str() : "";
    return true;
}

TProtocolo_APRS::TProtocolo_APRS() : TProtocolo_Terminal("APRS", '\n', kTimeoutLecturaMs, nullptr) {}

bool TProtocolo_APRS::ConectaP(TProgresoComm*, TPuertoCom* enlace, TDatosReceptor*, int, bool, TErrorPr&) {
    if (enlace != nullptr) {
        enlace->SetTimeOuts(kTimeoutIntervaloMs);
        enlace->EscapeFunction(TRscombase::kSubeDTR);
        enlace->EscapeFunction(TRscombase::kSubeRTS);
    }
    return true;
}

void TProtocolo_APRS::Lee_Tracks(TProgresoComm*, VectorP<TTrack>&, TPuertoCom*, bool) {
    Lanza_ErrorPr(0, kNoSoportada, "");
}
void TProtocolo_APRS::Envia_Balizas(TProgresoComm*, TBalizas&, TPuertoCom*) {
    Lanza_ErrorPr(0, kNoSoportada, "");
}
void TProtocolo_APRS::Lee_Balizas(TProgresoComm*, TBalizas&, TPuertoCom*) {
    Lanza_ErrorPr(0, kNoSoportada, "");
}
void TProtocolo_APRS::Envia_Rutas(TProgresoComm*, TRuta&, TPuertoCom*) {
    Lanza_ErrorPr(0, kNoSoportada, "");
}
void TProtocolo_APRS::Lee_Rutas(TProgresoComm*, VectorP<TRuta>&, TPuertoCom*) {
    Lanza_ErrorPr(0, kNoSoportada, "");
}
void TProtocolo_APRS::Operacion_Extra(TProgresoComm*, TPuertoCom*) {
    Lanza_ErrorPr(0, kNoSoportada, "");
}

int TProtocolo_APRS::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int, TErrorPr& error,
                                           TProgresoComm* monitor) {
    if (enlace == nullptr) return 0;
    if (lista.Count() == 0) lista.Inserta(new TDatosGPSActual());
    TDatosGPSActual& d = *lista.Ultimo();
    for (;;) {
        DString linea;
        int longitud = 0;
        if (!Lee_Linea(enlace, linea, longitud, error, false, kMaxVacias, -1)) return 0;
        while (longitud > 0 && (linea.c_str()[longitud - 1] == '\r' || linea.c_str()[longitud - 1] == '\n')) {
            linea.SkipLasts(1);
            --longitud;
        }
        if (longitud > kLongitudMinima) {
            PonUltimaLinea(linea);
            TErrorPr frase;
            if (Decodifica_Linea_APRS(linea.c_str(), d, &enlace->ajustes, frase)) return 1;
            if (!frase.mensaje.IsEmpty()) {
                error = frase;
                return 0;
            }
            PonLineaDesconocida(linea);
        }
        if (TProgresoComm::Cancelado(monitor)) {
            error = TErrorPr(1, TextoComm(kTextoParada), "");
            return 0;
        }
    }
}

void TProtocolo_APRS::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    static constexpr int kVelocidades[] = {1200, 2400, 4800, 9600};
    for (const int& v : kVelocidades)
        velocidades.Inserta(&v);
    defecto = 4800;
}
