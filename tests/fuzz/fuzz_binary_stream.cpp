// Feeds the binary element stream readers a file: the first byte picks a waypoint file (BWPT) or a track
// file (BTRK). A failure says why; what is read is written again and read back with as many waypoints or
// points.
#include <cstring>

#include "fuzz_support.h"
#include "tracks/tracks.h"
#include "waypoints/binary_stream.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr uint8_t kFlagBloqueado = 0x80; // a file read is locked; unlocked here to be written again

// A write may only fail for a record that grew past what a block holds.
bool EscritoOGrande(bool ok, const DString& error) {
    return ok || std::strcmp(error.c_str(), bwpt::kErrorBloqueGrande) == 0;
}

void Balizas(const std::string& ruta) {
    TBalizas lista;
    DString error;
    if (!lista.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "")) {
        FUZZ_CHECK(error.strlen() > 0, "a failed read said nothing");
        return;
    }
    lista.PonFlag(kFlagBloqueado, false);
    const std::string copia = fuzz::Path("out.bwpt");
    const bool ok = lista.GravateComo(TStringNomFitx(copia.c_str()), error, nullptr, "");
    FUZZ_CHECK(EscritoOGrande(ok, error), error.c_str());
    if (!ok) return;
    TBalizas vuelta;
    FUZZ_CHECK(vuelta.LeeEx(TStringNomFitx(copia.c_str()), error, nullptr, false, ""), error.c_str());
    FUZZ_CHECK(vuelta.Count() == lista.Count(), "waypoints lost in a BWPT round trip");
}

void Track(const std::string& ruta) {
    TTrack t;
    DString error;
    if (!t.Lee_BTRK(TStringNomFitx(ruta.c_str()), error, nullptr)) {
        FUZZ_CHECK(error.strlen() > 0, "a failed read said nothing");
        return;
    }
    FUZZ_CHECK(error.strlen() == 0 || error.c_str()[0] == '@', "a read that answered true gave an error");
    t.SetNombre(TStringNomFitx(fuzz::Path("out.btrk").c_str()));
    const bool ok = t.Guarda_BTRK(error, nullptr);
    FUZZ_CHECK(EscritoOGrande(ok, error), error.c_str());
    if (!ok) return;
    TTrack vuelta;
    FUZZ_CHECK(vuelta.Lee_BTRK(t.Nombre(), error, nullptr), error.c_str());
    FUZZ_CHECK(error.strlen() == 0, error.c_str());
    FUZZ_CHECK(vuelta.NumPuntos() == t.NumPuntos(), "points lost in a BTRK round trip");
    TTrack cabecera;
    cabecera.Lee_BTRK(t.Nombre(), error, nullptr, true);
    FUZZ_CHECK(cabecera.NumPuntos() <= 1, "the header-only read kept more than one point");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input entrada(data, size);
    const bool track = (entrada.Byte() & 1) == 0; // 'T' tracks, 'W' waypoints
    const std::string ruta = fuzz::WriteFile(track ? "in.btrk" : "in.bwpt", entrada.Rest());
    if (track)
        Track(ruta);
    else
        Balizas(ruta);
    return 0;
}
