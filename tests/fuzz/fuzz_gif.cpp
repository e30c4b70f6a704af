// Feeds the GIF decoder, from memory and from a file (through its 16 KB read-ahead). Checks that a
// picture decoded has a sane size and depth, no more pixels than its bytes can encode (an LZW code of at
// least 3 bits gives at most 4096 pixels: 10923 a byte), a palette, and the same pixels both ways.
#include <cstring>

#include "base/dstring.h"
#include "fuzz_support.h"
#include "graphics/dib.h"
#include "graphics/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TDibIG dib;
    DString error;
    const int ok = LeeGIF_Memoria(data, size, dib, error, "fuzz.gif");

    TDibIG fromFile;
    DString errorFile;
    const std::string path = fuzz::WriteFile("fuzz.gif", {reinterpret_cast<const char*>(data), size});
    const int okFile = LeeGIF(path.c_str(), fromFile, errorFile);
    FUZZ_CHECK(ok == okFile, "memory and file reads disagree");
    if (!ok) {
        FUZZ_CHECK(error.strlen() > 0, "a failure without a text");
        FUZZ_CHECK(!dib.Es_Ok(), "a failure left pixels behind");
        return 0;
    }
    const int bits = dib.Bits_Per_Pixel();
    FUZZ_CHECK(dib.Width() > 0 && dib.Width() <= 65535 && dib.Height() < 0 && dib.Height() >= -65535,
               "a picture of an impossible size");
    FUZZ_CHECK(bits == 1 || bits == 4 || bits == 8, "a depth GIF does not have");
    FUZZ_CHECK(int64_t(dib.Width()) * -dib.Height() <= int64_t(size) * 10923 + 4096,
               "more pixels than the bytes can encode");
    FUZZ_CHECK(fromFile.Width() == dib.Width() && fromFile.Height() == dib.Height() &&
                   fromFile.Bits_Per_Pixel() == bits && fromFile.BitsSize() == dib.BitsSize() &&
                   std::memcmp(fromFile.GetBits(), dib.GetBits(), size_t(dib.BitsSize())) == 0,
               "memory and file reads decode different pixels");
    if (dib.GetPallete()) FUZZ_CHECK(dib.GetNumColorsPallete() >= 1 && dib.GetNumColorsPallete() <= 256, "palette");
    return 0;
}
