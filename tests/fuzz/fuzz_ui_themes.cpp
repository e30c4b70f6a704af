// Feeds a skin's "themes" element arbitrary bytes: the theme is loaded (also merged with itself, as a
// skin with its default skin), and its filter chains and colour rules are run on a small 16-bit bitmap of
// odd width with an alpha plane, and on one without a plane. Nothing may crash or write outside a bitmap.
#include <string>
#include <vector>

#include "app/uiengine/skin/theme.h"
#include "app/uiengine/skin/ui_xml.h"
#include "fuzz_support.h"
#include "graphics/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::vector<char> copy = text;
    TPDAUIEngineXml themes, defaults;
    if (!themes.Parse(text.data())) return 0;
    if (defaults.Parse(copy.data())) TPDAUIEngineTheme::MergeThemes(&themes, &defaults);

    TPDAUIEngineTheme theme;
    DString name("day");
    theme.Load(&themes, name, "night");
    theme.Exclude("commonoffpressed");
    for (const char* bitmapName : {"arrow", "btnLandscape", "off", "", "x"}) {
        TDibIG withPlane;
        if (withPlane.Crea(7, 5, 16)) {
            withPlane.SetAllPixels(TColorIG(200, 100, 50));
            withPlane.CreaAlphaBuffer();
            theme.ApplyToBitmap(bitmapName, &withPlane);
        }
        TDibIG bare;
        if (bare.Crea(3, 2, 16)) theme.ApplyToBitmap(bitmapName, &bare);
    }
    TColorIG colour(0xFFu);
    theme.MapColor("pagemain", colour);
    theme.GetStockColor("chart", colour);
    return 0;
}
