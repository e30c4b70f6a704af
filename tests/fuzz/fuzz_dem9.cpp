// Feeds the packed elevation tile decoder a stream: the first two bytes give the tile's width and
// height (up to 255), the rest is the stream. A tile decodes or fails; nothing is read past the stream
// or written past the output.
#include <vector>

#include "fuzz_support.h"
#include "maps/dem9.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t ancho = data[0];
    const int32_t alto = data[1] & 0x80 ? -(data[1] & 0x7f) : data[1];
    const int32_t pitch = ancho + (data[1] & 1);
    std::vector<int16_t> out(size_t(pitch) * size_t(alto < 0 ? -alto : alto));
    const int r = Descomprime_DEM9(data + 2, size - 2, ancho, alto, pitch, out.data(), out.size());
    FUZZ_CHECK(r == 1 || r == -1, "the decoder answers neither 1 nor -1");
    return 0;
}
