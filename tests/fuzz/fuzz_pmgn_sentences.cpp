// Feeds text line by line through the sentence check and the Magellan PMGN readers (waypoint, track point,
// route against a list of one waypoint): failures must be protocol errors, and what reads has a finite
// altitude and time.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "gps/protocols/magellan_protocol.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TBalizas lista;
    lista.Anyade_Nueva()->SetSubString(TBaliza::kNombre, "A1");
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(inicio, fin - inicio) + "\n";
        inicio = fin + 1;
        NmeaParserState s;
        TErrorPr error;
        if (!NmeaCheckSentence(s, linea.c_str(), error)) continue;
        try {
            TBaliza b;
            Lee_PMGNWPL(s, b);
            FUZZ_CHECK(std::isfinite(b.punto.altitude), "waypoint altitude not finite");
        } catch (const TErrorPr&) {
        }
        try {
            TPuntVol p;
            Lee_PMGNTRK(s, p);
            FUZZ_CHECK(std::isfinite(p.tiempo) && std::isfinite(p.punto.altitude), "track point not finite");
            NmeaParserState w;
            Escribe_PMGNTRK(w, p);
        } catch (const TErrorPr&) {
        }
        try {
            TRuta r;
            int total = 0, numero = 0;
            Lee_PMGNRTE(s, r, lista, total, numero);
            FUZZ_CHECK(r.Count() < s.NumPalabras(), "more route points than words");
        } catch (const TErrorPr&) {
        }
    }
    return 0;
}
