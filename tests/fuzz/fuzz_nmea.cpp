// Feeds NMEA text line by line through the sentence check and every decoder of the NMEA toolkit: the
// dispatch with each position type, GLL, the waypoint taken as a fix, the instrument and marine
// sentences and the MLR readers (whose errors are thrown as TErrorPr). Checks that the check never
// splits more words than the line has commas, and that no decoder leaves a speed, course or altitude
// that is not finite.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TDatosGPSActual d;
    TBalizas lista;
    lista.Anyade_Nueva()->SetSubString(TBaliza::kNombre, "A1");
    NmeaParserState s;
    std::string anterior;
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        TErrorPr error;
        if (!NmeaCheckSentence(s, linea.c_str(), error)) continue;
        size_t comas = 0;
        for (char c : linea)
            comas += c == ',';
        FUZZ_CHECK(size_t(s.NumPalabras()) <= comas + 1, linea.c_str());
        const std::string tipo = s.tipo.c_str();
        NmeaParseDispatch(s, d, nullptr, anterior.c_str());
        for (const char* t : {"GGA", "RMC", "GGAM"}) {
            s.tipo = t;
            NmeaParseDispatch(s, d, nullptr, anterior.c_str());
        }
        s.tipo = tipo.c_str();
        anterior = tipo;
        Lee_GLL(s, d, nullptr);
        Lee_WPL_Fijo(s, d, nullptr);
        for (auto f : {&Lee_DBT, &Lee_HDT, &Lee_MTW, &Lee_VHW, &Lee_Viento, &Lee_VTG, &Lee_Instrumento_D,
                       &Lee_Instrumento_d, &Lee_VABD})
            f(s, d);
        FUZZ_CHECK(std::isfinite(d.velocidad) && std::isfinite(d.rumbo) && std::isfinite(d.posicion.altitude),
                   linea.c_str());
        try {
            TBaliza b;
            Lee_WPL_MLR(s, b);
        } catch (const TErrorPr&) {
        }
        try {
            TPuntVol p;
            int n = 0;
            Lee_WPWPL_MLR(s, p, n);
        } catch (const TErrorPr&) {
        }
        try {
            TRuta r;
            int n = 0, t = 0;
            Lee_RTE_MLR(s, r, lista, t, n);
        } catch (const TErrorPr&) {
        }
    }
    return 0;
}
