// Feeds deciphered banner answers to the banner controller's reader: whatever the bytes, reading ends and
// every record is complete (an element without a "banner" object has all its numbers at -1).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/ads_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DString texto;
    char* p = texto.pchar(static_cast<int>(size));
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<char>(data[i]);
    VectorS<AdsData> banners;
    InAppAdsController::ParseAnswer(texto, banners);
    for (int i = 0; i < banners.Count(); ++i) {
        const AdsData* d = banners[i];
        FUZZ_CHECK(d != nullptr, std::to_string(i));
        if (d->interval == -1 && d->imgWidth == -1)
            FUZZ_CHECK(std::string(d->imgPaintMode.c_str()) == "-1", d->imgPaintMode.c_str());
    }
    return 0;
}
