// The map page's live controls at their pace: one compass paint (its timer asks for one at most every 50 ms)
// and one scale bar paint, each in a 200 x 200 control of the program's own skin (budget 1 ms each on one
// core), and the bottom bar given the ten tools of a data object (budget 1 ms). Values come from a host
// that answers set values. No peer library implements these controls, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <string>

#include "app/elements/bottom_bar.h"
#include "app/elements/compass.h"
#include "app/elements/elements_registration.h"
#include "app/elements/map_scale.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/page.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "model/commands/commands.h"
#include "model/fields/field_values.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kSide = 200;
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Host : public TUserControlHost {
public:
    bool ReadGlobalField(int field, TValCampo& value) override {
        value.valor = field == 47 ? heading : 30.0;
        return true;
    }
    bool RunCommandNumber(int) override { return true; }
    bool ScaleData(const TPointIG& p1, TPointIG& p2, DString& text) override {
        p2.x = p1.x + 120;
        text = "2 km";
        return true;
    }
    bool GetElementTools(TVectorComandas& list, TElementoGPS*, uint32_t) override {
        for (int c = 0; c < 10; ++c)
            list.Anyade_Comanda(200 + c);
        return true;
    }
    double heading = 0;
};

Host* host = nullptr;

TPDAUIEngineElement* MakeControl(TPDAUIEngineApplication*, const char* tag) {
    const std::string t(tag);
    if (t == "usercontrol/usercontrolCompass") return new TUserControlCompass(*host);
    if (t == "usercontrol/usercontrolMapScale") return new TUserControlMapScale(*host);
    if (t == "usercontrol/usercontrolBottomBar") return new TUserControlBottomBar(*host);
    return nullptr;
}

struct Scene {
    WindowlessEngine engine;
    Host app;
    TPDAUIEngineElementPage page{"pageBench"};
    TImagenIG frame;
    IDC dc;

    Scene() {
        host = &app;
        RegisterElementMakers();
        engine.skinsPath = ORVAN_DATA_DIR "/symbols/skins";
        engine.skin.name = "default";
        engine.skin.defaultSkinName = "default";
        engine.skin.bitmapExtension = "png";
        engine.fontManager.RegisterFontFile(kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial");
        engine.createElementHook = &MakeControl;
        page.Load(&engine, nullptr, nullptr);
        frame.CreaCompatible(kSide, -kSide, 16);
        dc.Set_hDC(frame.RetornaHDC());
        dc.BeginPaintRasterizer(frame.GetRasterizer());
    }
    template <class T> T* Place(const char* type, int w, int h) {
        auto* c = static_cast<T*>(CreateElement(&engine, (std::string("usercontrol/") + type).c_str()));
        page.AddChild(c);
        c->SetBounds(0, 0, w, h);
        return c;
    }
};

void BM_CompassPaint(benchmark::State& state) {
    Scene s;
    auto* compass = s.Place<TUserControlCompass>("usercontrolCompass", kSide, kSide);
    int n = 0;
    for (auto _ : state) {
        s.app.heading = (n++ * 7) % 360;
        compass->Paint(s.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other library draws this control");
}
BENCHMARK(BM_CompassPaint)->Unit(benchmark::kMicrosecond);

void BM_ScaleBarPaint(benchmark::State& state) {
    Scene s;
    auto* scale = s.Place<TUserControlMapScale>("usercontrolMapScale", kSide, kSide);
    for (auto _ : state) {
        scale->Paint(s.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other library draws this control");
}
BENCHMARK(BM_ScaleBarPaint)->Unit(benchmark::kMicrosecond);

void BM_ShowTenElementTools(benchmark::State& state) {
    Scene s;
    auto* bar = s.Place<TUserControlBottomBar>("usercontrolBottomBar", 480, 48);
    bar->AddTool("", "cancel", "commonGoBack");
    int objects[2] = {};
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bar->ShowElementTools(reinterpret_cast<TElementoGPS*>(&objects[n++ % 2]), 0));
    }
    state.SetLabel("no peer: no other library builds this bar");
}
BENCHMARK(BM_ShowTenElementTools)->Unit(benchmark::kMicrosecond);

} // namespace
