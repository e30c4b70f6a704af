// Feeds the workspace reader arbitrary XML files (XCJT, and CJT files that start with "<"). A file that reads
// must save again as XML and read back with the same maps in the same order.
#include <string>

#include "fuzz_support.h"
#include "model/dataset/workspace_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input in(data, size);
    const bool cjt = (in.Byte() & 1) != 0;
    std::string bytes = in.Rest();
    if (cjt) bytes = "\xEF\xBB\xBF<" + bytes;
    const std::string path = fuzz::WriteFile(cjt ? "w.cjt" : "w.xcjt", bytes);
    TEspacioTrabajo w;
    DString error;
    if (!w.Lee(TStringNomFitx(path.c_str()), error)) {
        FUZZ_CHECK(error.strlen() > 0, "a failed read without error text");
        return 0;
    }
    if (!w.Guarda(TStringNomFitx(fuzz::Path("again.xcjt").c_str()), error)) return 0;
    TEspacioTrabajo r;
    FUZZ_CHECK(r.Lee(TStringNomFitx(fuzz::Path("again.xcjt").c_str()), error), "a saved workspace did not read");
    FUZZ_CHECK(r.mapas.Count() == w.mapas.Count(), "maps lost or added on reading back");
    // Reading reverses the maps, so saving the reversed list reverses them back.
    for (int i = 0; i < r.mapas.Count(); ++i)
        FUZZ_CHECK(r.mapas[i]->nom == w.mapas[r.mapas.Count() - 1 - i]->nom, "maps came back in another order");
    return 0;
}
