// Feeds the workspace reader arbitrary text files (PRF, and CJT files that do not start with "<"). A file that
// reads must save again as text and read back with the same lists.
#include "fuzz_support.h"
#include "model/dataset/workspace_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input in(data, size);
    const bool cjt = (in.Byte() & 1) != 0;
    const std::string path = fuzz::WriteFile(cjt ? "w.cjt" : "w.prf", in.Rest());
    TEspacioTrabajo w;
    DString error;
    if (!w.Lee(TStringNomFitx(path.c_str()), error)) {
        FUZZ_CHECK(error.strlen() > 0, "a failed read without error text");
        return 0;
    }
    // Entries naming missing files are dropped on saving; the rest must come back.
    if (!w.Guarda(TStringNomFitx(fuzz::Path("again.prf").c_str()), error)) return 0;
    TEspacioTrabajo r;
    FUZZ_CHECK(r.Lee(TStringNomFitx(fuzz::Path("again.prf").c_str()), error), "a saved workspace did not read");
    FUZZ_CHECK(r.fotos.Count() <= w.fotos.Count() && r.espacios.Count() <= w.espacios.Count(),
               "entries appeared on reading back");
    FUZZ_CHECK(r.tracks.Count() == w.tracks.Count() && r.rutas.Count() == w.rutas.Count(),
               "existing entries were lost on reading back");
    return 0;
}
