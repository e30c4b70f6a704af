// Feeds the binary map record reader of the map index a record: it reads within the bytes given, and
// a record it accepts holds at most 1000 calibration points.
#include "base/memory_file.h"
#include "fuzz_support.h"
#include "maps/map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    if (size > (1u << 20)) return 0;
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data, int32_t(size));
    TMapa m;
    DString error;
    if (m.Lee_IMP_Binario(f, error)) FUZZ_CHECK(m.puntos.size() <= 1000, "more points than a record may hold");
    return 0;
}
