// The program's screens for the benchmarks of its pages: the application over the program's window engine
// at a given size on SDL's off-screen driver (software drawing), the program's own skin of the build's data
// folder, its element and page makers, and the root page with the map page in it. The viewer is a stand-in
// painting an empty map (its background colour over its rectangle, as the viewer does with no map loaded)
// whose time is summed; field values are the benchmark's (a number, and a text when one was given). One
// scene at a time; UI thread only. Needs ORVAN_DATA_DIR, the build's data folder.
#pragma once

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "app/application/app_window.h"
#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/navpages/page_main.h"
#include "app/uiengine/core/element_factory.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace orvan_bench {

// The application with the viewer and the field values answered here.
class SceneApp : public TSarvikApp {
public:
    using Clock = std::chrono::steady_clock;
    // The colour an empty map shows.
    static constexpr TColorIG kEmptyMapColour{242, 239, 233};

    bool PaintMapView(IDC& dc, const TRectIG& rect, bool) override {
        const auto t0 = Clock::now();
        dc.SetBrush(kEmptyMapColour);
        dc.SetPen(kEmptyMapColour, 1);
        dc.Rectangle(rect);
        viewerNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        return true;
    }
    // A set field answers its number and text; any other a number that changes with tick.
    bool ReadGlobalField(int field, TValCampo& value) override {
        if (auto f = fields.find(field); f != fields.end()) {
            value.valor = f->second;
            auto t = texts.find(field);
            value.texto = t != texts.end() ? t->second.c_str() : "";
            return true;
        }
        value.valor = 10.0 + field % 50 + tick % 7;
        value.texto = std::to_string(int(value.valor)).c_str();
        return true;
    }
    bool ReadGlobalFieldFormatted(int field, TValCampo& value, bool, bool) override {
        return ReadGlobalField(field, value);
    }

    std::map<int, double> fields;
    std::map<int, std::string> texts;
    double viewerNs = 0;
    int tick = 0;
};

class ProgramScene {
public:
    // dataBar: the map page's data-field list.
    ProgramScene(int width, int height, const char* dataBar = nullptr) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        RegistraHooksUiEngine(); // clones are made through the element factory
        RegisterElementMakers();
        RegisterNavPages();
        app.engine = new TSarvikEngineWindow(app, nullptr, "bench", "bench", 1, 1.0f, width, height, -1, -1, 2, "", "");
        app.engine->OnResize(0, 0, width, height);
        app.engine->skinsPath = ORVAN_DATA_DIR "/symbols/skins";
        app.engine->application = &app;
        app.engine->hookContext = &app;
        InstalaFactoriaUserControls(app, *app.engine);
        app.engine->skin.screenPageTransitionsEnabled = 0;
        if (dataBar) Config().Campos_Status_MovingMap_OnOffRoad11 = dataBar;
        Config().UIPageInitialSteps6 = ""; // no start-up steps page over the map
        root = new TPageMain(app);
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);
        app.engine->DispatchCommands(); // what the page posted itself at load (the data bar's fields)
    }
    ~ProgramScene() {
        while (app.engine->pages.Count() > 1) {
            TPDAUIEngineElementPage* top = app.engine->TopPage();
            app.engine->pages.Elimina_Ptr(top);
            delete top;
        }
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        app.mapPage = nullptr;
        delete root;
    }
    ProgramScene(const ProgramScene&) = delete;
    ProgramScene& operator=(const ProgramScene&) = delete;

    // Shows a page over the top page (it is loaded and gets "load").
    template <class P> P* Show(P* page) {
        app.engine->ShowPage(page, nullptr, false);
        app.engine->DispatchCommands();
        return page;
    }
    // The whole window painted at once, as a repaint request does.
    void Repaint() { app.engine->Repaint(1); }

    SceneApp app;
    TPageMain* root = nullptr;
};

} // namespace orvan_bench
