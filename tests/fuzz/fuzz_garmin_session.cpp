// Feeds a Garmin session through a serial link over the replaying line (link_stand_in.h): the input is what
// the receiver sends while the protocol identifies it (product data, protocol array, serial number) and
// then, as the selector byte chooses, downloads its waypoints, routes or track log or reads its current
// data. The protocol's own packets go nowhere: the receiver's bytes are all on their way already. An
// operation ends or fails with a protocol error; the protocol writes no more than the
// bytes it read call for, and never waits on the line without end.
#include <cstdint>

#include "base/vectors.h"
#include "fuzz_support.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/gps_state.h"
#include "gps/protocols/protocol.h"
#include "link_stand_in.h"
#include "model/interfaces/gps_transfers.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_list.h"

namespace {

enum Operacion : uint8_t { kSoloIdentifica, kBalizas, kRutas, kTracks, kActual, kOperaciones };
constexpr int kOperacionIdentifica = 4; // the transfer jobs' identification (TThreadComm::kIdentifica)

// The current data read again while it comes (the real-time reader's loop), a bounded number of times.
constexpr int kLecturasActual = 64;
// What the protocol may write at most: its questions, acknowledgements and retries for the packets it read.
constexpr size_t kEscritosBase = 4096;
constexpr size_t kEscritosPorByte = 64;

void Sesion(TProtocoloGarmin& garmin, TPuertoCom& enlace, uint8_t selector) {
    switch (Operacion(selector % kOperaciones)) {
    case kSoloIdentifica:
    case kOperaciones:
        return;
    case kBalizas: {
        TBalizas balizas;
        garmin.Lee_Balizas(nullptr, balizas, &enlace);
        return;
    }
    case kRutas: {
        VectorP<TRuta> rutas;
        garmin.Lee_Rutas(nullptr, rutas, &enlace);
        return;
    }
    case kTracks: {
        VectorP<TTrack> tracks;
        garmin.Lee_Tracks(nullptr, tracks, &enlace, (selector & 0x80) != 0);
        return;
    }
    case kActual: {
        TListaDatosGPS lista;
        for (int i = 0; i < kLecturasActual; ++i) {
            TErrorPr error;
            if (garmin.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr) == 0) break;
        }
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input input(data, size);
    const uint8_t selector = input.Byte();
    fuzz::LineaFalsa linea(input.Rest());
    TPuertoCom enlace;
    FUZZ_CHECK(enlace.Abre(0, TProtocoloGarmin::kVelocidad, false), "the line did not open");
    TProtocoloGarmin garmin;
    TDatosReceptor receptor;
    TErrorPr error;
    try {
        // Without keep-trying: an insisting identification waits out silence until it is cancelled.
        garmin.Identifica(nullptr, &receptor, &enlace, false, kOperacionIdentifica, error);
        Sesion(garmin, enlace, selector);
    } catch (const TErrorPr&) {
        // the operation's failure (its texts come from the language file, not loaded here)
    }
    FUZZ_CHECK(linea.escritos <= kEscritosBase + kEscritosPorByte * size, "writes out of proportion to the bytes read");
    return 0;
}
