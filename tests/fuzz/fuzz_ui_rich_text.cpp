// Lays arbitrary rich texts out on a real face (DejaVu Sans, installed with the build's packages): codes
// of any length, unclosed codes, images, sizes and breaks must neither crash nor loop.
#include <string>

#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_renderer_ttf.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TPDAUIEngineFontRendererTTF font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "", "");
    if (!font.loaded || size < 2) return 0;
    const int flags = data[0] | (data[1] << 16);
    std::u16string text = u"\\rorarazudodir;";
    for (size_t i = 2; i + 1 < size && text.size() < 4096; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));
    TPDAUIEngineFontDescriptor d;
    d.size = 6 + data[0] % 40;
    d.richText = true;
    TPDAUIEngineFontRendererTTF::TLines lines;
    std::u16string work = text;
    font.Layout(d, work, flags, 120, &lines, data[1] % 5 - 1);
    work = text;
    font.Layout(d, work, 0, 0, nullptr, -1);
    return 0;
}
