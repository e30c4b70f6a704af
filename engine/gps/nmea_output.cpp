// NMEA 0183 output sentences of the transfer jobs (nmea_output.h), written with the NMEA toolkit.
// Latitudes and longitudes are written as degrees and decimal minutes with four decimals (about 0.2 m),
// the precision receivers accept in WPL.
#include "gps/nmea_output.h"

#include <cstdio>

#include "gps/protocols/nmea_toolkit.h"

namespace {

// "$" + "*hh" + CR LF around a body.
constexpr size_t kMarco = 6;
constexpr int kNombreMaximo = 10;
constexpr int kDecimalesWPL = 4;

} // namespace

std::string Sentencia_NMEA(const std::string& cuerpo) {
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", unsigned(Calcula_Checksum(cuerpo.c_str(), int(cuerpo.size()))));
    return "$" + cuerpo + cola;
}

std::string Campo_Nombre_NMEA(const char* nombre, const std::string& defecto) {
    const DString r = Nombre_Campo_NMEA(nombre, kNombreMaximo);
    return r.IsEmpty() ? defecto : std::string(r.c_str());
}

std::string Sentencia_WPL(const TPuntoCoord& punto, const std::string& nombre) {
    NmeaParserState s;
    Inicia_Sentencia(s, "WPL");
    Escribe_Posicion(s, punto, -1, kDecimalesWPL);
    s.palabrasEscribir.push_back(nombre.c_str());
    DString frase;
    NmeaAppendChecksum(s, frase);
    return frase.c_str();
}

std::vector<std::string> Sentencias_RTE(const std::string& ruta, const std::vector<std::string>& nombres) {
    // Group the names so that each sentence fits; the counts need the number of sentences first, so
    // the groups are made with room for two-digit counts.
    const std::string cabeza_max = "GPRTE,99,99,c," + ruta;
    std::vector<std::vector<std::string>> grupos(1);
    size_t largo = cabeza_max.size();
    for (const std::string& n : nombres) {
        if (!grupos.back().empty() && largo + 1 + n.size() + kMarco > kLongitudMaximaNMEA) {
            grupos.emplace_back();
            largo = cabeza_max.size();
        }
        grupos.back().push_back(n);
        largo += 1 + n.size();
    }
    std::vector<std::string> r;
    for (size_t i = 0; i < grupos.size(); ++i) {
        std::string cuerpo = "GPRTE," + std::to_string(grupos.size()) + "," + std::to_string(i + 1) + ",c," + ruta;
        for (const std::string& n : grupos[i])
            cuerpo += "," + n;
        r.push_back(Sentencia_NMEA(cuerpo));
    }
    return r;
}
