// The NMEA sentence object, its checksum and its fields (nmea_toolkit.h).
//
// A sentence as it is read:
//   "$" word0 "," word1 "," ... wordN [ "*" hh ] [ CR ] [ LF ]
//   word0    talker (2 characters) and name: "GPGGA"; a name of 3 characters or fewer has no talker ("D")
//   hh       XOR of the bytes between "$" and "*", two hexadecimal digits
// Coordinates are "ddmm.mmm" (latitude) and "dddmm.mmm" (longitude) followed by a hemisphere word; times
// "hhmmss.sss", dates "ddmmyy" (years 2000 to 2099).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/time_values.h"
#include "geodesy/point.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"

namespace {

// Splits a received sentence into words, joins the words of one being built, and converts
// coordinates and times between field text and numbers. On reading, NmeaCheckSentence copies the
// body into the state and Separa cuts it in place, so pointers from Palabra hold only while that
// body is unchanged. On writing, Inicia_Sentencia comes first, words are appended to
// palabrasEscribir, and NmeaAppendChecksum joins and closes them. Bad input is answered with false
// or a neutral value; nothing here throws on its own account.
constexpr int kAnyoBaseNmeaSentence = 2000;
constexpr int kLongitudChecksum = 2;
// Integer digits a coordinate may have ("dddmm"), and fraction digits that still count.
constexpr int kMaxDigitosEnteros = 5;
// Digits beyond this count are still checked to be digits but add nothing to the value.
constexpr int kMaxDigitosFraccion = 12;
constexpr double kMaxLatitud = 90.0;
constexpr double kMaxLongitud = 180.0;
constexpr int kMsDia = 86400000;

int HexDigito(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The two digits at i of the text (within its length), -1 when they are not digits.
int DosDigitos(const char* t, size_t largo, size_t i) {
    // Tested first, so neither character is read past the end of a short text.
    if (i + 2 > largo) return -1;
    if (t[i] < '0' || t[i] > '9' || t[i + 1] < '0' || t[i + 1] > '9') return -1;
    return (t[i] - '0') * 10 + (t[i + 1] - '0');
}

} // namespace

void NmeaParserState::Separa() {
    inicios_.clear();
    // Word 0 starts at 0 even in an empty body, so a split sentence has at least one word.
    inicios_.push_back(0);
    for (size_t i = 0; i < cuerpo_.size(); ++i)
        if (cuerpo_[i] == ',') {
            // The zero ends the word in place, so Palabra can return a pointer into the body.
            // "GPGGA,,5" gives starts 0, 6 and 7, with word 1 empty.
            cuerpo_[i] = '\0';
            inicios_.push_back(uint32_t(i + 1));
        }
}

bool NmeaCheckSentence(NmeaParserState& s, const char* texto, TErrorPr& error) {
    // Cleared before the first return, so a text without "$" leaves no words or checksum of an
    // earlier sentence; tipo, identificador and textoBruto keep their old values in that case.
    s.VaciaPalabras();
    s.checksumValido = false;
    s.checksumCalculado = 0;
    s.textoChecksum.Vacia();
    // Bytes before the "$" are ignored, such as the tail of a sentence caught halfway.
    const char* dolar = texto != nullptr ? std::strchr(texto, '$') : nullptr;
    if (dolar == nullptr) {
        error = TErrorPr(1, kErrorSinDolar, texto);
        return false;
    }
    const char* bruto = dolar + 1;
    s.textoBruto = bruto;
    const size_t largo = std::strcspn(bruto, "\r\n");
    // Searched only up to the line end, so the "*" of a following sentence is not taken for this
    // one's.
    const char* asterisco = static_cast<const char*>(std::memchr(bruto, '*', largo));
    const size_t fin_cuerpo = asterisco != nullptr ? size_t(asterisco - bruto) : largo;
    s.cuerpo_.assign(bruto, fin_cuerpo);
    if (asterisco != nullptr) {
        const size_t tras = largo - fin_cuerpo - 1;
        s.textoChecksum.Vacia();
        // Counted within the line: "*4" leaves one character and fails the length test below.
        s.textoChecksum.memcat(0, asterisco + 1, int(tras < kLongitudChecksum ? tras : kLongitudChecksum));
    }
    s.Separa();
    s.identificador = s.Palabra(0);
    const size_t largo0 = std::strlen(s.Palabra(0));
    // A name of four characters also loses two; no talker list is consulted.
    s.tipo = largo0 > 3 ? s.Palabra(0) + 2 : s.Palabra(0);
    // A sentence without "*" is accepted with checksumValido false. An empty textoChecksum tells
    // this case from a wrong checksum.
    if (asterisco == nullptr) return true;
    const char* cs = s.textoChecksum.c_str();
    if (fin_cuerpo == 0 || std::strlen(cs) != kLongitudChecksum) {
        error = TErrorPr(1, kErrorChecksum, texto);
        return false;
    }
    // Computed over the received text and not over cuerpo_, whose commas are zeros by now.
    s.checksumCalculado = uint32_t(Calcula_Checksum(bruto, int(fin_cuerpo)));
    const int alto = HexDigito(cs[0]), bajo = HexDigito(cs[1]);
    // Two characters that are not hexadecimal, such as "4G", count as a wrong checksum, not as an
    // error: the answer is still true and the caller must look at checksumValido.
    s.checksumValido = alto >= 0 && bajo >= 0 && uint32_t(alto * 16 + bajo) == s.checksumCalculado;
    return true;
}

int Calcula_Checksum(const char* texto, int longitud) {
    if (texto == nullptr) return 0;
    if (longitud < 0) longitud = int(std::strlen(texto));
    unsigned suma = 0;
    // The cast stops bytes from 0x80 up being sign extended, so the result stays within 0 to 255.
    for (int i = 0; i < longitud; ++i)
        suma ^= static_cast<unsigned char>(texto[i]);
    return int(suma);
}

void Inicia_Sentencia(NmeaParserState& s, const char* nombre) {
    s.tipo = nombre;
    s.palabrasEscribir.clear();
    DString cero("GP");
    cero << nombre;
    s.palabrasEscribir.push_back(cero);
}

void NmeaAppendChecksum(const NmeaParserState& s, DString& salida) {
    // Joined apart from "$" and "*", because the checksum covers the commas but neither of those.
    DString cuerpo;
    for (size_t i = 0; i < s.palabrasEscribir.size(); ++i) {
        if (i > 0) cuerpo << ",";
        cuerpo << s.palabrasEscribir[i];
    }
    DString cola;
    cola.Dsprintf("*%02X\r\n", unsigned(Calcula_Checksum(cuerpo.c_str(), -1)));
    salida = "$";
    salida << cuerpo << cola;
}

// ---- Fields ----------------------------------------------------------------------------------------

bool Lee_Coordenada(const char* numero, const char* hemisferio, double& grados) {
    if (numero == nullptr) return false;
    const char* punto = std::strchr(numero, '.');
    // The digit limit also keeps entero far from overflowing.
    if (punto == nullptr || punto == numero || punto - numero > kMaxDigitosEnteros) return false;
    int entero = 0;
    for (const char* p = numero; p < punto; ++p) {
        if (*p < '0' || *p > '9') return false;
        entero = entero * 10 + (*p - '0');
    }
    double fraccion = 0.0, escala = 1.0;
    int digitos = 0;
    for (const char* p = punto + 1; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (++digitos > kMaxDigitosFraccion) continue;
        escala /= 10.0;
        fraccion += (*p - '0') * escala;
    }
    // "4123.5" gives entero 4123, so 23 minutes and 41 degrees: 41 + 23.5 / 60 = 41.39167.
    const int minutos = entero % 100;
    if (minutos >= 60) return false;
    grados = entero / 100 + (minutos + fraccion) / 60.0;
    // Any word not starting with S or W, or a null one, leaves the value positive.
    if (hemisferio != nullptr && (hemisferio[0] == 'S' || hemisferio[0] == 'W')) grados = -grados;
    return true;
}

bool Lee_Posicion(const NmeaParserState&, TPuntoCoord& punto, const char* lat, const char* ns, const char* lon,
                  const char* ew, int datum) {
    double la, lo;
    // Both values are read and range checked in locals first, so a false answer leaves the point
    // unchanged.
    if (!Lee_Coordenada(lat, ns, la) || !Lee_Coordenada(lon, ew, lo)) return false;
    if (std::fabs(la) > kMaxLatitud || std::fabs(lo) > kMaxLongitud) return false;
    // Longitude goes first here, the reverse of the order in the sentence.
    punto.De_Doubles(lo, la);
    if (datum != -1) punto.Cambia_Sistema(datum, -1);
    return true;
}

void Escribe_Coordenada(double grados, DString& texto, DString& hemisferio, bool latitud, int decimales) {
    // Infinity or NaN must go before the conversion to int below, which would be undefined for
    // them.
    if (!std::isfinite(grados)) grados = 0.0;
    if (decimales < 0) decimales = 0;
    if (decimales > 9) decimales = 9;
    hemisferio = latitud ? (grados < 0 ? "S" : "N") : (grados < 0 ? "W" : "E");
    const double a = std::fabs(grados);
    int g = int(a);
    double minutos = (a - g) * 60.0;
    // Minutes that round up to 60 with these decimals carry into the degrees.
    const double escala = std::pow(10.0, decimales);
    // 41.99999999 with 3 decimals has 59.9999994 minutes, which round to 60000 thousandths: the
    // text becomes "4200.000" instead of "4160.000".
    if (std::round(minutos * escala) >= 60.0 * escala) {
        minutos = 0.0;
        ++g;
    }
    // The minute width counts two digits, the point and the decimals. Longitude 2.0875 with 3
    // decimals gives "002" and "05.250".
    texto.Dsprintf("%0*d%0*.*f", latitud ? 2 : 3, g, decimales > 0 ? decimales + 3 : 2, decimales, minutos);
}

void Escribe_Posicion(NmeaParserState& s, const TPuntoCoord& punto, int datum, int decimales) {
    // The datum change works on a copy, so the caller's point keeps its values.
    TPuntoCoord p = punto;
    if (datum != -1) p.Cambia_Sistema(-1, datum);
    DString texto, hemisferio;
    Escribe_Coordenada(p.Latitud(), texto, hemisferio, true, decimales);
    s.palabrasEscribir.push_back(texto);
    s.palabrasEscribir.push_back(hemisferio);
    Escribe_Coordenada(p.Longitud(), texto, hemisferio, false, decimales);
    s.palabrasEscribir.push_back(texto);
    s.palabrasEscribir.push_back(hemisferio);
}

bool Lee_Hora(const char* texto_hora, TTempsUTC& hora, const char* texto_fecha) {
    if (texto_hora == nullptr || texto_hora[0] == '\0') {
        hora.Set_Ahora();
        return false;
    }
    const size_t largo = std::strlen(texto_hora);
    const int h = DosDigitos(texto_hora, largo, 0);
    const int m = DosDigitos(texto_hora, largo, 2);
    double sg = largo > 4 ? std::strtod(texto_hora + 4, nullptr) : 0.0;
    // Seconds up to just below 61 pass, which leaves room for a leap second.
    if (!std::isfinite(sg) || sg < 0.0 || sg >= 61.0) sg = 0.0;
    // Each part falls back to 0 by itself: a bad minute does not discard a good hour.
    hora.hora = h >= 0 && h < 24 ? h : 0;
    hora.minuto = m >= 0 && m < 60 ? m : 0;
    hora.segundos = float(sg);
    if (texto_fecha == nullptr || texto_fecha[0] == '\0') return false;
    const size_t lf = std::strlen(texto_fecha);
    const int dia = DosDigitos(texto_fecha, lf, 0), mes = DosDigitos(texto_fecha, lf, 2),
              anyo = DosDigitos(texto_fecha, lf, 4);
    if (lf != 6 || dia < 1 || mes < 1 || mes > 12 || anyo < 0) return false;
    // The month is already known to be 1 to 12 here. No date field is assigned until all checks
    // pass, so a rejected date leaves the one hora had.
    if (dia > TTemps::Dias_Mes(mes, kAnyoBaseNmeaSentence + anyo)) return false;
    hora.dia = dia;
    hora.mes = mes;
    hora.anyo = kAnyoBaseNmeaSentence + anyo;
    return true;
}

void Escribe_Hora(const TTemps& hora, DString& texto) {
    // Rounding the whole time to milliseconds first lets carries reach every field: 12:59:59.9996
    // becomes 46800000 ms and prints "130000.000", not a second of 60.
    double ms = std::round((hora.hora * 3600.0 + hora.minuto * 60.0 + double(hora.segundos)) * 1000.0);
    if (!std::isfinite(ms)) ms = 0.0;
    // Wraps at midnight, so 24:00:00 prints as "000000.000"; the next line brings negative times
    // into the day.
    long long t = (long long)ms % kMsDia;
    if (t < 0) t += kMsDia;
    texto.Dsprintf("%02lld%02lld%02lld.%03lld", t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000);
}
