// The MLR waypoint and route sentences (nmea_toolkit.h).
//
//   WPL    1-4 position, 5 one word: name (6 characters, blank padded), symbol code (1), description
//   WPWPL  a track point in a WPL sentence; word 5, characters counted from 1:
//            3-6 point number, 8 "A" marks the point, 10-15 altitude m, 17-22 hhmmss, 24-29 ddmmyy
//   RTE    1 sentences in all, 2 this sentence's number, 3 "C", 4 route number, 5-9 waypoint names
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/time_values.h"
#include "geodesy/point.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "waypoints/garmin_symbols.h"
#include "waypoints/waypoint.h"

namespace {

constexpr int kLargoNombreNmeaMlr = 6;
constexpr int kPosSimbolo = 6; // 0-based character of word 5
constexpr int kPosDescripcion = 7;
constexpr int kLargoMinimoWPL = 10; // name, symbol and at least 3 characters
constexpr int kLargoPuntoTrack = 29;
constexpr uint8_t kFlagPuntoMarcado = 0x40;
constexpr int kNombresPorRTE = 5;
constexpr int kAnyoBaseNmeaMlr = 2000;

std::string RecortaNmeaMlr(const std::string& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

// The number of the characters [desde, desde + n) of the word (0-based); 0 when they are not digits.
int Numero(const char* w, int desde, int n) {
    int v = 0;
    for (int i = desde; i < desde + n; ++i) {
        if (w[i] == ' ') continue;
        if (w[i] < '0' || w[i] > '9') return 0;
        v = v * 10 + (w[i] - '0');
    }
    return v;
}

// The number at the end of a route's name ("RTE7" gives 7), 0 without one.
int NumeroRutaNmeaMlr(const TRuta& ruta) {
    const char* n = ruta.Nombre().c_str();
    const char* fin = n + std::strlen(n);
    const char* p = fin;
    while (p > n && p[-1] >= '0' && p[-1] <= '9')
        --p;
    return p < fin && fin - p < 9 ? std::atoi(p) : 0;
}

DString NombreMLR(const TBaliza& b) {
    std::string n = Nombre_Campo_NMEA(b.Nombre_GPS().c_str()).c_str();
    n.resize(kLargoNombreNmeaMlr, ' ');
    return DString(n.c_str());
}

} // namespace

bool Lee_WPL_MLR(const NmeaParserState& s, TBaliza& baliza) {
    const char* bruto = s.textoBruto.c_str();
    if (s.NumPalabras() < 6) Lanza_ErrorPr(1, "NMEA-MLR: Error en el mensaje WPL", bruto);
    if (!Lee_Posicion(s, baliza.punto, s.Palabra(1), s.Palabra(2), s.Palabra(3), s.Palabra(4), -1))
        Lanza_ErrorPr(1, "NMEA-MLR: Position syntax Error", bruto);
    const std::string w = s.Palabra(5);
    if (int(w.size()) < kLargoMinimoWPL)
        Lanza_ErrorPr(1, "NMEA-MLR: Error en el mensaje WPL: ultima palabra corta", bruto);
    baliza.SetSubString(TBaliza::kNombre, RecortaNmeaMlr(w.substr(0, kLargoNombreNmeaMlr)).c_str());
    baliza.SetSimbolo(GarminSymbolTable::NameByMlr(static_cast<unsigned char>(w[kPosSimbolo])).c_str());
    std::string descripcion = w.substr(kPosDescripcion);
    while (!descripcion.empty() && descripcion.back() == '-')
        descripcion.pop_back();
    baliza.SetSubString(TBaliza::kDescripcion, descripcion.c_str());
    return true;
}

bool Lee_WPWPL_MLR(const NmeaParserState& s, TPuntVol& punto, int& numero) {
    const char* bruto = s.textoBruto.c_str();
    if (s.NumPalabras() < 6) Lanza_ErrorPr(1, "NMEA-MLR: Error en el mensaje NMEA WPWPL", bruto);
    if (!Lee_Posicion(s, punto.punto, s.Palabra(1), s.Palabra(2), s.Palabra(3), s.Palabra(4), -1))
        Lanza_ErrorPr(1, "NMEA-MLR:Position syntax Error", bruto);
    const char* w = s.Palabra(5);
    // Every field up to the year must be there: a shorter word would be read past its end.
    if (int(std::strlen(w)) < kLargoPuntoTrack)
        Lanza_ErrorPr(1, "NMEA-MLR:Error en el mensaje WPL: ultima palabra corta", bruto);
    numero = Numero(w, 2, 4);
    punto.Pon_Flag(kFlagPuntoMarcado, w[7] == 'A');
    const char* alt = w + 9;
    punto.punto.altitude = float(std::strtol(std::string(alt, 6).c_str(), nullptr, 10));
    const TTempsUTC hora(kAnyoBaseNmeaMlr + Numero(w, 27, 2), Numero(w, 25, 2), Numero(w, 23, 2), Numero(w, 16, 2),
                         Numero(w, 18, 2), Numero(w, 20, 2));
    punto.tiempo = hora.Segs1970();
    return true;
}

bool Lee_RTE_MLR(const NmeaParserState& s, TRuta& ruta, const TBalizasBase& balizas, int& total, int& numero) {
    const char* bruto = s.textoBruto.c_str();
    if (s.NumPalabras() < 9) Lanza_ErrorPr(1, "NMEA-MLR: Error en el mensaje GPRTE", bruto);
    total = std::atoi(s.Palabra(1));
    numero = std::atoi(s.Palabra(2));
    DString nombre("RTE");
    nombre << std::atoi(s.Palabra(4));
    ruta.SetNombre(TStringNomFitx(nombre.c_str()));
    for (int i = 5; i < 5 + kNombresPorRTE && i < s.NumPalabras(); ++i) {
        const std::string n = RecortaNmeaMlr(s.Palabra(i));
        if (n.empty()) continue;
        const int j = balizas.Busca_Nombre(n.c_str());
        if (j < 0) Lanza_ErrorPr(0, "NMEA-MLR: Baliza de ruta no encontrada", bruto);
        auto copia = std::make_unique<TBaliza>();
        copia->Copia(*balizas.At(j));
        ruta.Inserta(copia.release(), -1, true);
    }
    return true;
}

void Escribe_WPL_MLR(NmeaParserState& s, const TBaliza& baliza) {
    Inicia_Sentencia(s, "WPL");
    Escribe_Posicion(s, baliza.punto, -1, 3);
    DString palabra = NombreMLR(baliza);
    palabra << char(GarminSymbolTable::MlrByName(baliza.GetSubString(TBaliza::kSimbolo).c_str()));
    palabra << Nombre_Campo_NMEA(baliza.Descripcion_GPS().c_str());
    s.palabrasEscribir.push_back(palabra);
}

void Escribe_RTE_MLR(NmeaParserState& s, const TRuta& ruta, int total, int indice) {
    Inicia_Sentencia(s, "RTE");
    DString t;
    t.itoa(total);
    s.palabrasEscribir.push_back(t);
    t.itoa(indice + 1);
    s.palabrasEscribir.push_back(t);
    s.palabrasEscribir.push_back("C");
    t.Dsprintf("%02d", NumeroRutaNmeaMlr(ruta));
    s.palabrasEscribir.push_back(t);
    for (int i = kNombresPorRTE * indice; i < kNombresPorRTE * (indice + 1) && i < ruta.Count(); ++i)
        if (const TBaliza* b = ruta.At(i)) s.palabrasEscribir.push_back(Nombre_Campo_NMEA(b->Nombre_GPS().c_str()));
}
