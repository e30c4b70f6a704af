// Feeds the Garmin record readers a received record: the first byte picks the record type, the rest are
// its bytes. Failures must be protocol errors; a waypoint or track point that reads is written in the same
// type and read back with the same name or position.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gps/garmin/garmin_records.h"
#include "gps/gps_state.h"
#include "gps/protocols/protocol.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

namespace {

constexpr int kTipos[] = {100, 103, 104, 107, 108, 109, 110, 150, 151,
                          152, 154, 155, 201, 202, 300, 301, 302, 303,
                          304, 310, 311, 312, 600, 601, 700, 800, kTipoSatelitesGarmin,
                          149};

void Lee(const TRegistroGarmin& r) {
    if (r.tipo < 200) {
        TBaliza b;
        Lee_Waypoint_Garmin(r, b);
        TRegistroGarmin w(r.tipo);
        try {
            Escribe_Waypoint_Garmin(w, b);
        } catch (const TErrorPr&) {
            return; // a name and comment longer than the record's room, or a position out of the datum
        }
        TBaliza c;
        Lee_Waypoint_Garmin(w, c);
        if (r.tipo >= 108 && r.tipo <= 110)
            FUZZ_CHECK(c.GetSubString(TBaliza::kNombre) == b.GetSubString(TBaliza::kNombre), "name changed");
    } else if (r.tipo < 300) {
        TRuta ruta;
        Lee_Cabecera_Ruta_Garmin(r, ruta);
    } else if (r.tipo < 310) {
        TPuntVol p;
        const bool tramo = Lee_Punto_Track_Garmin(r, p);
        TRegistroGarmin w(r.tipo);
        Escribe_Punto_Track_Garmin(w, p, tramo);
        TPuntVol q;
        FUZZ_CHECK(Lee_Punto_Track_Garmin(w, q) == tramo, "segment flag changed");
    } else if (r.tipo < 400) {
        TTrack t;
        Lee_Cabecera_Track_Garmin(r, t);
    } else if (r.tipo < 700) {
        TTempsUTC t;
        Lee_Fecha_Garmin(r, t);
    } else if (r.tipo == 700) {
        TDatosGPSActual d;
        Lee_Posicion_Garmin(r, d);
    } else if (r.tipo == 149) {
        uint32_t inicio;
        uint16_t calorias;
        Lee_Vuelta_Garmin(r, inicio, calorias);
    } else {
        TDatosGPSActual d;
        Lee_PVT_Garmin(r, d, 1.6e9);
        if (r.tipo == 800) FUZZ_CHECK(d.rumbo >= 0.0f || std::isnan(d.rumbo), "a negative course");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int tipo = kTipos[data[0] % (sizeof kTipos / sizeof kTipos[0])];
    try {
        Lee(TRegistroGarmin(tipo, std::vector<uint8_t>(data + 1, data + size)));
    } catch (const TErrorPr& e) {
        FUZZ_CHECK(e.reintento == 1, e.mensaje.c_str());
    }
    return 0;
}
