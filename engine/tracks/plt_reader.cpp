// The OziExplorer track file reader (TTrack::Lee_PLT), called by TTrack::LeeEx for ".plt" files. The
// program reads this format only.
//
// Layout (text in the local code page, lines end CR LF or LF):
//   1  format header      "OziExplorer Track Point File Version 1.0" / "... 2.0"; others accepted
//   2  datum name         looked up in the datum table; the points are brought from it
//   3  altitude unit      skipped
//   4  reserved           skipped
//   5  track line         0 -, 1 width, 2 colour, 3 description, 4 -, 5 track type, 6 fill style,
//                         7 fill colour (a missing field leaves the track's value)
//   6  number of points   only the progress total: not trusted, not used to reserve
//   7+ point lines        0 latitude, 1 longitude (decimal degrees, within 90 and 180), 2 break code
//                         (0: joined to the previous point), 3 altitude in feet (-777 and the like below
//                         -300 m: none),
//                         4 date as days (not used), 5+ date and time texts (not read)
// The points end at the end of the file or at the first empty line. A version 1.0 file carries no
// usable altitude. PLT times are not read: the track is untimed.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/progress_monitor.h"
#include "base/program_language.h"
#include "geodesy/datums.h"
#include "tracks/tracks.h"

namespace {

constexpr const char* kCabeceraV1 = "OziExplorer Track Point File Version 1.0";
constexpr const char* kCabeceraV2 = "OziExplorer Track Point File Version 2.0";
constexpr double kMetrosPorPie = 0.3048;
constexpr double kAltitudMinimaPLT = -300.0; // metres; below: no altitude
constexpr double kSinAltitudPies = -777.0;   // the format's "no altitude" marker, in feet
constexpr float kSinAltitud = -9999.0f;
// The world's edges in degrees: a point line beyond them is a coordinate error.
constexpr double kLatitudMaximaPLT = 90.0;
constexpr double kLongitudMaximaPLT = 180.0;
constexpr int kTextoDatumDesconocido = 56; // language texts of section "DezorOZI"
constexpr int kTextoCanceladoPltReader = 81;
constexpr const char* kErrorCoordenadasPltReader = "Error reading coordinates";
constexpr const char* kErrorCabecera = "The track file ends inside its header: ";

// The variants of the point line reader.
constexpr int kVarianteV1 = 10; // altitudes are never read
constexpr int kVarianteV2 = 20;

std::vector<std::string> Campos(const char* linea) {
    std::vector<std::string> campos;
    std::string actual;
    for (const char* p = linea;; ++p) {
        if (*p == ',' || *p == 0) {
            size_t a = 0, z = actual.size();
            while (a < z && (actual[a] == ' ' || actual[a] == '\t'))
                ++a;
            while (z > a && (actual[z - 1] == ' ' || actual[z - 1] == '\t'))
                --z;
            campos.push_back(actual.substr(a, z - a));
            actual.clear();
            if (*p == 0) break;
        } else {
            actual += *p;
        }
    }
    return campos;
}

// A language text of section "DezorOZI", or the fallback when the language file lacks it.
DString TextoIdioma(int n, const char* defecto) {
    DString t = IdiomaGPS().gps[n];
    if (t.strlen() == 0) t = defecto;
    return t;
}

// One point line into the point: position brought from the file's datum, altitude and link flag.
bool Lee_Punto_PLT(TPuntVol& punto, const char* linea, bool pies, int datum, int variante) {
    const std::vector<std::string> c = Campos(linea);
    if (c.size() < 2) return false;
    const double lat = std::strtod(c[0].c_str(), nullptr);
    const double lon = std::strtod(c[1].c_str(), nullptr);
    // A point word would hold a latitude of 95 or a longitude of 297, which no track file gives back.
    if (!(std::fabs(lat) <= kLatitudMaximaPLT) || !(std::fabs(lon) <= kLongitudMaximaPLT)) return false;
    punto.punto.De_Doubles(lon, lat);
    if (!punto.punto.Rellenado()) return false;
    punto.punto.Cambia_Sistema(datum, -1);
    if (!punto.punto.Rellenado()) return false;
    // The break code marks the first point of a new piece; Lee_PLT moves it to the link before it.
    punto.Pon_Flag(kPuntoEnlazado, c.size() < 3 || std::atoi(c[2].c_str()) == 0);
    float altitud = kSinAltitud;
    if (c.size() >= 4 && variante != kVarianteV1) {
        double a = std::strtod(c[3].c_str(), nullptr);
        // The marker is a value in feet: it is checked before the conversion, where -777 ft would
        // still look like a plausible -236.8 m.
        const bool marcador = a == kSinAltitudPies;
        if (pies) a *= kMetrosPorPie;
        if (!marcador && std::isfinite(a) && a >= kAltitudMinimaPLT) altitud = float(a);
    }
    punto.punto.altitude = altitud;
    return true;
}

} // namespace

bool TTrack::Lee_PLT(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_primero) {
    SetNombre(fichero);
    con_dif_temps = 0;
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
    DString linea;
    // The six header lines must all be there: a file cut inside them is damaged, not an empty track.
    bool cabecera_entera = true;
    const auto siguiente = [&]() {
        linea.Vacia();
        if (!f.get_linea_CR(linea)) cabecera_entera = false;
    };
    const auto cortado = [&]() {
        if (cabecera_entera) return false;
        error = kErrorCabecera;
        error << fichero.c_str();
        return true;
    };
    siguiente();
    if (cortado()) return false;
    const int variante = linea == kCabeceraV1 ? kVarianteV1 : linea == kCabeceraV2 ? kVarianteV2 : 0;
    siguiente();
    if (cortado()) return false;
    const int datum = DatumIndicePorNombre(linea.c_str());
    if (datum < 0) {
        error = TextoIdioma(kTextoDatumDesconocido, "Unknown datum: ");
        error << linea;
        return false;
    }
    for (int i = 0; i < 3; ++i)
        siguiente();
    const std::vector<std::string> t = Campos(linea.c_str());
    if (t.size() > 1 && !t[1].empty()) {
        const int a = std::atoi(t[1].c_str());
        if (a >= 0) ancho = a;
    }
    if (t.size() > 2 && !t[2].empty()) color = TColorIG(uint32_t(std::strtoul(t[2].c_str(), nullptr, 10)));
    if (t.size() > 3) descripcion = t[3].c_str();
    if (t.size() > 5 && !t[5].empty()) tipo_track_plt = std::atoi(t[5].c_str());
    if (t.size() > 6 && !t[6].empty()) estilo_relleno_plt = std::atoi(t[6].c_str());
    if (t.size() > 7 && !t[7].empty()) color_relleno_plt = int32_t(std::strtoul(t[7].c_str(), nullptr, 10));
    siguiente();
    if (cortado()) return false;
    TMonitorProc::Start(monitor, std::atol(linea.c_str()));
    for (;;) {
        linea.Vacia();
        if (!f.get_linea_CR(linea) || linea.strlen() == 0 || uint8_t(linea[0]) == 0xFF) break;
        TPuntVol p;
        const bool leido = Lee_Punto_PLT(p, linea.c_str(), true, datum, variante);
        if (monitor != nullptr && !TMonitorProc::Incre(monitor, 1)) {
            error = TextoIdioma(kTextoCanceladoPltReader, "Cancelled");
            return false;
        }
        if (!leido) {
            error = kErrorCoordenadasPltReader;
            return false;
        }
        // A point's link flag tells its link to the next point: a break code clears the flag of the
        // point before it.
        if (!p.Tiene_Flag(kPuntoEnlazado)) {
            p.Pon_Flag(kPuntoEnlazado, true);
            if (TPuntVol* anterior = PuntoMod(NumPuntos() - 1)) anterior->Pon_Flag(kPuntoEnlazado, false);
        }
        Anyade_Punto(p, -1);
        if (solo_primero) return true;
    }
    return true;
}
