// Opens track files from disk by their extension through TTrack::LeeEx, as the data set does: the first
// byte picks the extension (TRK, BTRK, PLT, IGC, IGZ, CRS, GPX, KML), the rest is the file. A failure says
// why; a track read is destroyed whole (what the reading track made must belong to the one that opened it).
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "tracks/tracks.h"

namespace {

const char* const kExtensiones[] = {"trk", "btrk", "plt", "igc", "igz", "crs", "gpx", "kml"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input entrada(data, size);
    const char* extension = kExtensiones[entrada.Byte() % (sizeof kExtensiones / sizeof kExtensiones[0])];
    const std::string ruta = fuzz::WriteFile(std::string("track.") + extension, entrada.Rest());
    auto t = std::make_unique<TTrack>();
    DString error;
    if (!t->LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "")) {
        FUZZ_CHECK(error.strlen() > 0, "a failed opening said nothing");
        return 0;
    }
    for (int i = 0; i < t->NumPuntos(); ++i) {
        const TPuntVol& p = *t->Punto(i);
        if (p.tramo && p.tramo->contenedor)
            FUZZ_CHECK(p.tramo->contenedor->GetPadre() == t.get(), "a segment's attachments belong to another track");
    }
    t.reset();
    return 0;
}
