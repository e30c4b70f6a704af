// The NMEA 0183 toolkit every NMEA-speaking part uses: checking and splitting one sentence, its fields
// (coordinates, time, date), the decoders of position, satellite, instrument and marine sentences into a
// GPS state record, the builders of the sentences the program writes, and the MLR waypoint and route
// sentences. Files: nmea_sentence.cpp (object, checksum, fields), nmea_decoders.cpp (decoders, dispatch,
// builders), nmea_mlr.cpp (MLR). Pure functions over the objects they are given; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"

class TBaliza;
class TBalizasBase;
class TConfigPuerto;
class TDatosGPSActual;
class TErrorPr;
class TPuntoCoord;
class TPuntVol;
class TRuta;
class TTemps;
class TTempsUTC;

// One sentence, read or being built. Built empty; NmeaCheckSentence fills it from a text, the builders
// from Inicia_Sentencia on.
class NmeaParserState {
public:
    // Word i of the body (word 0 the sentence name as received); "" past the last.
    const char* Palabra(int i) const {
        return i >= 0 && i < int(inicios_.size()) ? cuerpo_.c_str() + inicios_[size_t(i)] : "";
    }
    // Words read, word 0 included.
    int NumPalabras() const { return int(inicios_.size()); }
    // Splits the body at "," (empty words kept).
    void Separa();
    // No words, no body.
    void VaciaPalabras() {
        cuerpo_.clear();
        inicios_.clear();
    }

    DString tipo;                          // the name without its talker ("GGA" of "GPGGA"); "D" stays "D"
    DString identificador;                 // word 0 as received
    DString textoBruto;                    // everything after the first "$", line end included
    std::vector<DString> palabrasEscribir; // the builders' words; word 0 the full name
    std::string cuerpo_;                   // the raw text cut at CR, LF and "*"; its commas become zeros when split
    DString textoChecksum;                 // the (at most two) characters after "*"
    uint32_t checksumCalculado = 0;
    bool checksumValido = false;

private:
    std::vector<uint32_t> inicios_;
};

// ---- Sentence object and checksum (nmea_sentence.cpp) ----
constexpr const char* kErrorSinDolar = "Wrong NMEA message. ($ symbol not found)";
constexpr const char* kErrorChecksum = "Error in NMEA message in checksum section";
// Checks and splits one sentence. False (error with retry 1 and the text as detail) without "$" or with a
// checksum that is not two characters; a wrong checksum still splits, with checksumValido false.
bool NmeaCheckSentence(NmeaParserState& s, const char* texto, TErrorPr& error);
// XOR of the bytes (longitud negative: up to the terminating zero).
int Calcula_Checksum(const char* texto, int longitud);
// Starts a sentence: the type becomes the name, word 0 "GP" + name.
void Inicia_Sentencia(NmeaParserState& s, const char* nombre);
// The finished sentence: "$", the words joined by ",", "*", the checksum as "%02X", CR LF.
void NmeaAppendChecksum(const NmeaParserState& s, DString& salida);

// ---- Fields ----
// "ddmm.mmm" (two or three degree digits) and its hemisphere; false without "." or with other than
// digits around it.
bool Lee_Coordenada(const char* numero, const char* hemisferio, double& grados);
// Both coordinates into the point (its altitude kept), then from the datum to the configured one (-1:
// already configured).
bool Lee_Posicion(const NmeaParserState& s, TPuntoCoord& punto, const char* lat, const char* ns, const char* lon,
                  const char* ew, int datum);
// Degrees as "ddmm.mmm" (latitud) or "dddmm.mmm" with the given decimals, and "N"/"S" or "E"/"W".
void Escribe_Coordenada(double grados, DString& texto, DString& hemisferio, bool latitud, int decimales);
// Appends latitude, N/S, longitude, E/W, the point first taken from the configured datum to the given one.
void Escribe_Posicion(NmeaParserState& s, const TPuntoCoord& punto, int datum, int decimales);
// An empty time text sets the current time; otherwise hhmmss.sss into the time, and a ddmmyy date when one
// is given. A date that is not a real day (the "-9999" some logs hold) is ignored: true when a date was
// taken.
bool Lee_Hora(const char* texto_hora, TTempsUTC& hora, const char* texto_fecha);
// "hhmmss.sss".
void Escribe_Hora(const TTemps& hora, DString& texto);

// ---- Position sentences (nmea_decoders.cpp). The port settings may be null (datum 0, no offset, geoid
// correction on). Each answers false with fewer words than it needs. ----
bool Lee_GGA(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes);
bool Lee_RMC(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes);
bool Lee_GLL(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes);
bool Lee_GGAM(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes);
bool Lee_WPL_Fijo(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes);
// Decodes by type; answers the position decoder's answer, 0 for the other types.
int NmeaParseDispatch(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes,
                      const char* tipo_anterior);

// ---- Instrument and marine sentences ----
bool Lee_DBT(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_HDT(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_MTW(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_VHW(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_Viento(const NmeaParserState& s, TDatosGPSActual& d); // VWR and VWT
bool Lee_VTG(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_Instrumento_D(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_Instrumento_d(const NmeaParserState& s, TDatosGPSActual& d);
bool Lee_VABD(const NmeaParserState& s, TDatosGPSActual& d);
// Altitude in metres of a pressure in hPa (standard atmosphere, polynomial fit), within -300 ... 9999.
float Altura_Barometrica(float hpa);

// ---- Building ----
// "GGA", "GGAM" or "RMC" of the record, positions with the given minute decimals.
void NmeaBuildGgaRmc(NmeaParserState& s, const char* nombre, const TDatosGPSActual& d, int decimales);
// "WPL" of a waypoint: position with 3 decimals and its name for devices as an NMEA field of at most 10
// characters.
void Escribe_WPL(NmeaParserState& s, const TBaliza& baliza);
// A name as an NMEA field: printable ASCII without the characters that frame sentences and fields
// ("$", "*", ",", "!", "\", "^", "~"), at most maximo characters (negative: no limit).
DString Nombre_Campo_NMEA(const char* nombre, int maximo = -1);

// ---- MLR sentences (nmea_mlr.cpp); the readers throw TErrorPr with the raw sentence as detail ----
bool Lee_WPL_MLR(const NmeaParserState& s, TBaliza& baliza);
bool Lee_WPWPL_MLR(const NmeaParserState& s, TPuntVol& punto, int& numero);
bool Lee_RTE_MLR(const NmeaParserState& s, TRuta& ruta, const TBalizasBase& balizas, int& total, int& numero);
void Escribe_WPL_MLR(NmeaParserState& s, const TBaliza& baliza);
void Escribe_RTE_MLR(NmeaParserState& s, const TRuta& ruta, int total, int indice);
