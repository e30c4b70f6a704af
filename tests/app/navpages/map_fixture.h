// The map pages over the application with a stand-in engine: the root page loads the program's own skin
// (the build's data folder) in a windowless UI engine of 800 x 480 whose clock the test drives; the
// application answers for the viewer (what the pages asked of it is recorded) and records the numbered
// commands the pages run instead of running them. One application per process, reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/page_main.h"
#include "app/navpages/page_map.h"
#include "settings/config.h"
#include "tests/app/application/executor_fixture.h"
#include "tests/app/application/process_app.h"

namespace maptest {

struct Puntero {
    char kind; // 'd' down, 'm' move, 'u' up, 'c' double click
    int x, y, flags;
};

struct Comanda {
    int number;
    std::string text;
    intptr_t data, option;
};

class AppMapa : public executor_test::AppPrueba {
public:
    bool ExecuteCommand(TCommandOrvandaladv& c, TPDAUIEngineCommand* reply, intptr_t data, intptr_t option,
                        TPDAUIEngineElement*, intptr_t) override {
        ran.push_back({c.comanda, c.argumento.c_str(), data, option});
        if (reply && reply->sender) {
            TPDAUIEngineCommand r = *reply;
            r.result = commandAnswer ? 1 : 0;
            if (auto* p = dynamic_cast<TPDAUIEngineElementPage*>(r.sender)) p->OnCommand(r);
        }
        return commandAnswer;
    }
    bool PaintMapView(IDC&, const TRectIG& r, bool quick) override {
        paints.push_back(r);
        quickPaints += quick;
        return true;
    }
    void MapMouseDown(int x, int y, int f, uint32_t) override { pointer.push_back({'d', x, y, f}); }
    void MapMouseMove(int x, int y, int f, uint32_t) override { pointer.push_back({'m', x, y, f}); }
    void MapMouseUp(int x, int y, int f) override { pointer.push_back({'u', x, y, f}); }
    void MapDoubleClick(int x, int y) override { pointer.push_back({'c', x, y, 0}); }
    void MapPointerEnded() override { ++pointerEnds; }
    void MapZoomWheel(int steps, const TPointIG& p) override { wheels.push_back({'w', p.x, p.y, steps}); }
    bool OpenDroppedFiles(const std::vector<std::string>& files, const TPointIG&) override {
        dropped = files;
        return true;
    }
    void SetMobileAnchors(const TPointIG& n, const TPointIG& a) override {
        normal = n;
        ahead = a;
        ++anchorCalls;
    }
    int MapWindowState() override { return mapState; }
    bool EditingPoints() override { return editing; }
    bool Navigating() override { return navigating; }
    bool FleetControlActive() override { return fleet; }
    bool OkToRepaint() override { return true; }
    void PauseMapCentering(bool) override {}
    void ReloadCommandLists() override { ++menuReloads; }
    void FocusObjectAt(int x, int y) override { focused.push_back({x, y}); }
    int MapNeedsOpenGL() override { return -1; }
    void StartupStage2() override {
        ++startupStage2Runs;
        pagesAtStage2 = engine ? engine->pages.Count() : 0;
    }
    bool RunOnViewer(int command, const char*) override {
        direct.push_back(command);
        return true;
    }
    // A field's number from fields, with its text and object when the test gave them.
    bool ReadGlobalField(int field, TValCampo& value) override {
        if (!executor_test::AppPrueba::ReadGlobalField(field, value)) return false;
        if (auto t = fieldTexts.find(field); t != fieldTexts.end()) value.texto = t->second.c_str();
        if (auto o = fieldObjects.find(field); o != fieldObjects.end()) value.objeto = o->second;
        return true;
    }
    bool ReadGlobalFieldFormatted(int field, TValCampo& value, bool, bool) override {
        return ReadGlobalField(field, value);
    }
    void Reset() {
        ran.clear();
        paints.clear();
        pointer.clear();
        wheels.clear();
        dropped.clear();
        focused.clear();
        direct.clear();
        fields.clear();
        fieldTexts.clear();
        fieldObjects.clear();
        states.clear();
        quickPaints = pointerEnds = anchorCalls = menuReloads = startupStage2Runs = pagesAtStage2 = 0;
        commandAnswer = true;
        mapState = 0;
        editing = navigating = fleet = false;
        toolBarsShown = quickMapPaint = tapAsLongPress = false;
        lastMapPointer = TPointIG(0, 0);
        normal = ahead = TPointIG(-1, -1);
    }
    std::vector<int> Ran() const {
        std::vector<int> n;
        for (const Comanda& c : ran)
            n.push_back(c.number);
        return n;
    }

    std::vector<Comanda> ran;
    std::vector<TRectIG> paints;
    std::vector<Puntero> pointer, wheels;
    std::vector<std::string> dropped;
    std::vector<std::pair<int, int>> focused; // the points the map's focus was asked for
    std::vector<int> direct;
    std::map<int, std::string> fieldTexts;
    std::map<int, void*> fieldObjects;
    int quickPaints = 0, pointerEnds = 0, anchorCalls = 0, menuReloads = 0, pagesAtStage2 = 0;
    bool commandAnswer = true;
    int mapState = 0;
    bool editing = false, navigating = false, fleet = false;
    TPointIG normal{-1, -1}, ahead{-1, -1};
};

inline AppMapa& App() {
    return app_test::AplicacionDeProceso<AppMapa>();
}

class MapPages : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementMakers();
        AppMapa& a = App();
        a.Reset();
        a.newStyleSkin = false;
        TConfig& c = Config();
        c.Campos_Status_MovingMap_OnOffRoad11 = "Default:21,86,300;Other:1";
        c.UIPageInitialSteps6 = "";
        c.UIDatabarGraphView = "0";
        c.UIPageMapFullScreen = false;
        c.UIPageToolbarInferior = false;
        c.UIPageMapDataBarBehaviour = 0;
        c.UIPageMapNextManuobreAction = 0;
        c.BlockingSpeed = 0.0f;
        c.UIMouseUpTolerance = 10;
        c.UIMouseDblClickZoom = true;
        c.UIPageMapShowDatabar = true;
        engine = new executor_test::RelojEngine();
        engine->now = 1000;
        a.engine = engine;
        engine->application = &a;
        engine->hookContext = &a;
        InstalaFactoriaUserControls(a, *engine);
        engine->skinsPath = (std::string(ORVAN_DATA_DIR) + "/symbols/skins").c_str();
        engine->skin.name = "default";
        engine->skin.defaultSkinName = "default";
        engine->skin.bitmapExtension = "png";
        engine->skin.screenPageTransitionsEnabled = 1;
        engine->skin.carMapPosition = "50;70";
        TThreadZVK__SetThisAsMainThread();
        RegistroPaginasProvisionales().clear();
    }
    // The root page at w x h with its map page.
    TPageMain* Start(int w = 800, int h = 480) {
        engine->OnResize(0, 0, w, h);
        root = new TPageMain(App());
        root->keep = 1;
        App().rootPage = root;
        engine->ShowPage(root, nullptr, false);
        root->Relayout();
        return root;
    }
    // The root page closed and made again at w x h, its map page drawn and laid out: the same page at another
    // screen size.
    TPageMain* Restart(int w, int h) {
        if (root) {
            engine->pages.Elimina_Ptr(root);
            delete root;
            root = nullptr;
            App().rootPage = nullptr;
            App().mapPage = nullptr;
        }
        Start(w, h);
        if (Map()) Map()->RefreshPage();
        root->Relayout();
        return root;
    }
    TPageMap* Map() { return static_cast<TPageMap*>(root ? root->mapPage : nullptr); }
    // Sends a command to the root page as the window procedure does; answers its handled flag.
    int Send(const char* name, int y = 0, int x = 0, const char* argument = nullptr) {
        TPDAUIEngineCommand c(nullptr, name, x, y);
        c.parametroNativo = x;
        if (argument) c.argument = argument;
        root->OnCommand(c);
        return c.handled;
    }
    // Closes every page above the root page (the placeholders the commands pushed).
    void CloseAbove() {
        while (engine->pages.Count() > 1) {
            TPDAUIEngineElementPage* top = engine->TopPage();
            engine->pages.Elimina_Ptr(top);
            delete top;
        }
    }
    void TearDown() override {
        AppMapa& a = App();
        CloseAbove();
        if (root) {
            engine->pages.Elimina_Ptr(root);
            delete root;
        }
        a.rootPage = nullptr;
        a.mapPage = nullptr;
        a.engine = nullptr;
        delete engine;
    }

    executor_test::RelojEngine* engine = nullptr;
    TPageMain* root = nullptr;
};

} // namespace maptest
