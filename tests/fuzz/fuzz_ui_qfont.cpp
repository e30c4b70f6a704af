// Feeds the bitmap-font reader arbitrary bytes: a file it accepts must measure and lay out text with
// every block it inflates, and nothing may read past the bytes or the block images.
#include <string>

#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_renderer_qfont.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPDAUIEngineFontRendererQFONT font(data, size);
    if (!font.loaded) return 0;
    TPDAUIEngineFontDescriptor d;
    for (int s : {8, 16, 40}) {
        d.size = s;
        font.AdjustFont(d);
        d.size = s;
        font.MeasureText(d, "Hello (world) - 123 \xE9\xE8", 60, kTextWordBreak | kTextEllipsis);
        d.bold = !d.bold;
        font.MeasureText(d, "Bold text", 0, 0);
    }
    return 0;
}
