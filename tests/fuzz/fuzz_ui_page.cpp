// Feeds page descriptions to the page: the bytes are read as the description's XML, the page builds its
// element tree from it through the element factory, lays itself out (also as a popup fitted to its
// content), paints into a small canvas and unloads. Hostile sizes, layouts and attributes must not crash,
// loop or touch memory outside the tree and the canvas.
#include <cstdint>
#include <vector>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/ui_xml.h"
#include "fuzz_support.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "test_support/windowless_engine.h"

namespace {

constexpr int kScreenWidth = 240, kScreenHeight = 320;

// The window-less engine at the fuzzed page's screen size; a failing page never ends the program.
class FuzzEngine : public WindowlessEngine {
public:
    FuzzEngine() {
        skin.width = kScreenWidth;
        skin.height = kScreenHeight;
    }
    void Terminate(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = new FuzzEngine;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    TPDAUIEngineXml root;
    if (!root.Parse(text.data())) return 0;
    TPDAUIEngineElementPage page("pageFuzz");
    page.Load(engine, &page, nullptr, &root);
    page.Relayout();
    page.FitPopupHeight();
    page.Relayout();
    TDibIGrasterizable canvas;
    if (canvas.Crea(kScreenWidth, kScreenHeight)) {
        IDCdir dc;
        dc.BeginPaint(canvas);
        page.Paint(dc, 0, 0);
        dc.EndPaint();
    }
    page.Unload();
    return 0;
}
