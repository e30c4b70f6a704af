// NMEA 0183 output sentences (nmea_output.h). Latitudes and longitudes are written as degrees and decimal
// minutes with four decimals (about 0.2 m), the precision receivers accept in WPL.
#include "gps/nmea_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kNombreMaximo = 10;
// "$" + "*hh" + CR LF around a body.
constexpr size_t kMarco = 6;

// "ddmm.mmmm" (grados_ancho 2) or "dddmm.mmmm" (3) of an absolute angle.
std::string GradosMinutos(double grados, int grados_ancho) {
    grados = std::fabs(grados);
    int g = int(grados);
    double minutos = (grados - g) * 60.0;
    // Rounding to four decimals may give 60.0000: carry it into the degrees.
    if (std::round(minutos * 10000.0) >= 600000.0) {
        minutos = 0.0;
        ++g;
    }
    char texto[32];
    std::snprintf(texto, sizeof texto, "%0*d%07.4f", grados_ancho, g, minutos);
    return texto;
}

} // namespace

std::string Sentencia_NMEA(const std::string& cuerpo) {
    unsigned suma = 0;
    for (unsigned char c : cuerpo)
        suma ^= c;
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", suma & 0xFFu);
    return "$" + cuerpo + cola;
}

std::string Campo_Nombre_NMEA(const char* nombre, const std::string& defecto) {
    std::string r;
    for (const char* p = nombre != nullptr ? nombre : ""; *p != '\0' && r.size() < kNombreMaximo; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c > 0x7E || std::strchr("$*,!\\^~", c) != nullptr) continue;
        r += char(c);
    }
    return r.empty() ? defecto : r;
}

std::string Sentencia_WPL(const TPuntoCoord& punto, const std::string& nombre) {
    const double lat = punto.Latitud(), lon = punto.Longitud();
    std::string cuerpo = "GPWPL,";
    cuerpo += GradosMinutos(lat, 2) + (lat < 0 ? ",S," : ",N,");
    cuerpo += GradosMinutos(lon, 3) + (lon < 0 ? ",W," : ",E,");
    cuerpo += nombre;
    return Sentencia_NMEA(cuerpo);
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
