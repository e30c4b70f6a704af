// One page at a time on the program's own skin, for the benchmarks of single pages: a windowless engine at
// 800 x 480 with the build's skin (page transitions off, DejaVu Sans standing for "arial"), the application
// over it, the UI engine's element factory (clones are made through it, as in the program), the element and
// dialog page makers, and a 16-bit frame the top page is painted into. Needs ORVAN_DATA_DIR, the build's data
// folder. UI thread only.
#pragma once

#include <benchmark/benchmark.h>

#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/pages_registration.h"
#include "app/uiengine/core/element_factory.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "tests/test_support/windowless_engine.h"

namespace orvan_bench {

class SkinPageScene {
public:
    static constexpr int kSceneWidth = 800;
    static constexpr int kSceneHeight = 480;

    SkinPageScene() {
        RegistraHooksUiEngine();
        RegisterElementMakers();
        RegisterDialogPages();
        engine.skinsPath = ORVAN_DATA_DIR "/symbols/skins";
        engine.skin.name = "default";
        engine.skin.defaultSkinName = "default";
        engine.skin.bitmapExtension = "png";
        engine.skin.screenPageTransitionsEnabled = 0;
        engine.fontManager.RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                            "/usr/share/fonts/truetype/dejavu", "arial");
        engine.application = &app;
        engine.hookContext = &app;
        engine.OnResize(0, 0, kSceneWidth, kSceneHeight);
        app.engine = &engine;
        frame.CreaCompatible(kSceneWidth, -kSceneHeight, 16);
        dc.Set_hDC(frame.RetornaHDC());
        dc.BeginPaintRasterizer(frame.GetRasterizer());
    }
    ~SkinPageScene() {
        DropAll();
        app.engine = nullptr;
    }
    SkinPageScene(const SkinPageScene&) = delete;
    SkinPageScene& operator=(const SkinPageScene&) = delete;

    // Lays the top page out and paints it.
    void PaintTop() {
        TPDAUIEngineElementPage* top = engine.TopPage();
        top->Relayout();
        top->Paint(dc, 0, 0);
        benchmark::ClobberMemory();
    }
    // Takes the top page off and deletes it.
    void DropTop() {
        TPDAUIEngineElementPage* top = engine.TopPage();
        engine.pages.Elimina_Ptr(top);
        delete top;
    }
    // Takes every page off; deletes all but the one the scene was told it does not own.
    void DropAll() {
        while (engine.pages.Count() > 0) {
            TPDAUIEngineElementPage* top = engine.TopPage();
            engine.pages.Elimina_Ptr(top);
            if (top != notOwned) delete top;
        }
    }

    WindowlessEngine engine;
    TSarvikApp app;
    TImagenIG frame;
    IDC dc;

protected:
    TPDAUIEngineElementPage* notOwned = nullptr;
};

} // namespace orvan_bench
