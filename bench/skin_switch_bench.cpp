// The skin chooser at work: picking the other compiled skin pack on the chooser page at 800 x 480 loads it
// and rebuilds the open page in it, as the next paint does (budget 300 ms pinned to two cores), and
// listing a folder of 20 packs with their descriptions and previews (budget 100 ms). The packs are the
// program's default and night skins compiled into a temporary folder, as "/compileskins" makes them.
// No peer library reads these packs or builds this page, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/page_skin_manager.h"
#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/elements/list_box.h"
#include "app/uiengine/core/skin_compiler.h"
#include "tests/test_support/windowless_engine.h"

namespace {

namespace fs = std::filesystem;

// The packs listed by the second benchmark, the default one among them.
constexpr int kPacks = 20;

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolders() {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    fs::remove_all(Folder() + "_list", ec);
}

// A skins folder of the program's two skins, compiled.
std::string SkinsFolder() {
    std::string& folder = Folder();
    if (!folder.empty()) return folder;
    char plantilla[] = "/tmp/orvan_skin_switch_XXXXXX";
    const char* made = mkdtemp(plantilla);
    if (!made) {
        std::fprintf(stderr, "no temporary folder\n");
        std::exit(1);
    }
    folder = made;
    std::atexit(&RemoveFolders);
    const fs::path origen = fs::path(ORVAN_DATA_DIR) / "symbols" / "skins";
    for (const char* s : {"default", "night"})
        fs::copy(origen / s, fs::path(folder) / s, fs::copy_options::recursive);
    return folder;
}

struct Scene {
    WindowlessEngine engine;
    TSarvikApp app;
    TPageMenuSkinManager* page = nullptr;

    explicit Scene(const std::string& folder) {
        RegisterElementMakers();
        RegistraPaginasAplicacion();
        app.engine = &engine;
        engine.application = &app;
        engine.hookContext = &app;
        InstalaFactoriaUserControls(app, engine);
        engine.skinsPath = folder.c_str();
        engine.skin.name = "default";
        engine.skin.defaultSkinName = "default";
        engine.skin.bitmapExtension = "png";
        engine.skin.screenPageTransitionsEnabled = 0;
        engine.OnResize(0, 0, 800, 480);
        DString error;
        if (!fs::exists(fs::path(folder) / "default.qskin") && !CompileSkins(engine, error)) Fail(error);
        if (!engine.LoadSkin("default.qskin", "", "", "", error)) Fail(error);
        page = new TPageMenuSkinManager(app);
        engine.ShowPage(page, nullptr, false);
        page->Relayout();
    }
    ~Scene() {
        engine.pages.Elimina_Ptr(page);
        delete page;
        app.engine = nullptr;
    }
    static void Fail(const DString& error) {
        std::fprintf(stderr, "skin switch bench: %s\n", error.c_str());
        std::exit(1);
    }
    // Picks the row of the skin not in use; the page is rebuilt in it as the next paint would.
    void Switch() {
        const int other = page->lstItems->selectedIndex == 0 ? 1 : 0;
        page->lstItems->selectedIndex = other;
        TPDAUIEngineCommand c(nullptr, "listBoxElementSelected");
        page->OnCommand(c);
        if (!page->rebuildRequested) Fail("the skin did not load");
        page->Reload();
        page->Relayout();
    }
};

void BM_SwitchCompiledSkin(benchmark::State& state) {
    Scene s(SkinsFolder());
    if (s.page->skinNames.size() != 2) Scene::Fail("the two packs are not listed");
    s.Switch();
    if (s.engine.skin.name != "night.qskin") Scene::Fail("the night pack is not in use after the switch");
    for (auto _ : state)
        s.Switch();
    state.SetLabel("no peer: no other library reads these packs");
}
BENCHMARK(BM_SwitchCompiledSkin)->Unit(benchmark::kMillisecond);

void BM_ListTwentyPacks(benchmark::State& state) {
    const std::string compiled = SkinsFolder();
    {
        Scene build(compiled); // compiles the packs once
    }
    static std::string folder;
    if (folder.empty()) {
        folder = compiled + "_list";
        fs::create_directories(folder);
        fs::copy(fs::path(compiled) / "default", fs::path(folder) / "default", fs::copy_options::recursive);
        for (int i = 1; i < kPacks; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pack%02d.qskin", i);
            fs::copy_file(fs::path(compiled) / (i % 2 ? "night.qskin" : "default.qskin"), fs::path(folder) / name,
                          fs::copy_options::overwrite_existing);
        }
        fs::copy_file(fs::path(compiled) / "default.qskin", fs::path(folder) / "default.qskin",
                      fs::copy_options::overwrite_existing);
    }
    Scene s(folder);
    if (int(s.page->skinNames.size()) != kPacks) Scene::Fail("not every pack is listed");
    for (auto _ : state) {
        s.page->FillSkinList();
        benchmark::DoNotOptimize(s.page->skinNames.data());
    }
    state.SetLabel("no peer: no other library lists these packs");
}
BENCHMARK(BM_ListTwentyPacks)->Unit(benchmark::kMillisecond);

} // namespace
