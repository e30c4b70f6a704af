// Feeds compiled pages (".qpage") to the page's compiled reader: the bytes are read as the page record
// with its element, box, scroll bar and user-control records, the page is laid out and painted into a
// small canvas, saved again and the saved bytes read once more, which must succeed. Cut, lying and hostile
// records must fail cleanly: no crash, no read outside the bytes, no unbounded allocation or nesting.
#include <cstdint>
#include <string>

#include "app/elements/elements_registration.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/user_control.h"
#include "base/memory_file.h"
#include "fuzz_support.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "test_support/windowless_engine.h"

namespace {

constexpr int kScreenWidth = 240, kScreenHeight = 320;

// The window-less engine at the fuzzed page's screen size; user controls are plain ones.
class FuzzEngine : public WindowlessEngine {
public:
    FuzzEngine() {
        skin.width = kScreenWidth;
        skin.height = kScreenHeight;
        skinsPath = "/nonexistent";
        createElementHook = &MakeControl;
    }
    void Terminate(const char*) override {}

private:
    static TPDAUIEngineElement* MakeControl(TPDAUIEngineApplication*, const char* tag) {
        auto* control = new TPDAUIEngineElementUserControl;
        control->typeName = tag;
        return control;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = [] {
        RegisterElementMakers();
        return new FuzzEngine;
    }();
    if (size > size_t(TPDAUIEngineRecordReader::kMaxBytes)) return 0;
    TPDAUIEngineRecordReader file(data, int32_t(size));
    TPDAUIEngineElementPage page("pageFuzz");
    page.engine = engine;
    DString reason;
    if (!page.LoadCompiledPage(file, nullptr, reason)) {
        if (page.GetChildCount() != 0) __builtin_trap(); // a failed read leaves the page empty
        return 0;
    }
    // What was read is saved as it was read, before layout; the saved record must read again.
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    if (page.Save(out)) {
        int32_t length = 0;
        const uint8_t* bytes = out.Vacia_Retornando_Ptr(length);
        TPDAUIEngineRecordReader saved(bytes, length);
        TPDAUIEngineElementPage copy("pageFuzz");
        copy.engine = engine;
        if (!copy.LoadCompiledPage(saved, nullptr, reason)) __builtin_trap();
        copy.Unload();
    }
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
