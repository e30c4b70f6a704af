// The data-field gadgets and pages over the application with a stand-in engine: a windowless UI engine of
// 800 x 480 whose clock the test drives, the program's own skin (the build's data folder), the element, user
// control and page makers registered. The application answers data fields from a table of whole values
// (text, number, unit, alarm state) and records the numbered commands run through it (answering their reply
// with commandAnswer). The settings are the process's temporary gps.ini. One application per process.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/application/data_page_list.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/uiengine/text/font_manager.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tests/app/application/executor_fixture.h"
#include "tests/app/application/process_app.h"

namespace datatest {

struct Ejecutada {
    int number;
    std::string text;
    intptr_t data, option;
};

class AppDatos : public executor_test::AppPrueba {
public:
    bool ReadGlobalField(int field, TValCampo& value) override {
        ++reads;
        auto it = values.find(field);
        if (it == values.end()) return false;
        value = it->second;
        return true;
    }
    bool ExecuteCommand(TCommandOrvandaladv& c, TPDAUIEngineCommand* reply, intptr_t data, intptr_t option,
                        TPDAUIEngineElement* host, intptr_t context) override {
        if (!record) return TSarvikApp::ExecuteCommand(c, reply, data, option, host, context);
        ran.push_back({c.comanda, c.argumento.c_str(), data, option});
        if (reply && reply->sender) {
            TPDAUIEngineCommand r = *reply;
            r.result = commandAnswer ? 1 : 0;
            if (auto* p = dynamic_cast<TPDAUIEngineElementPage*>(r.sender)) p->OnCommand(r);
        }
        return commandAnswer;
    }
    // A value with text, number, unit and alarm state.
    void Set(int field, const char* text, double number = 0, int unit = -1, int alarm = 0) {
        TValCampo v;
        v.texto = text;
        v.valor = number;
        v.unidad = unit;
        v.reservado = alarm;
        values[field] = v;
    }
    std::map<int, TValCampo> values;
    std::vector<Ejecutada> ran;
    bool record = true;
    bool commandAnswer = true;
    int reads = 0;
};

inline AppDatos& App() {
    return app_test::AplicacionDeProceso<AppDatos>();
}

class DataFields : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementMakers();
        RegisterNavPages();
        AppDatos& a = App();
        a.values.clear();
        a.ran.clear();
        a.record = true;
        a.commandAnswer = true;
        a.newStyleSkin = false;
        TConfig& c = Config();
        c.Campos_Status_MovingMap_OnOffRoad11 = kListaPaginasDatosDefecto;
        c.IsANTPlus = false;
        c.UIPagePolivalentDataIndex = 0;
        c.UIElementCanShowContextMenu = true;
        c.Sistema = 1;
        engine = new executor_test::RelojEngine();
        engine->fontManager.RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                             "/usr/share/fonts/truetype/dejavu", "arial");
        engine->now = 100000;
        a.engine = engine;
        engine->application = &a;
        engine->hookContext = &a;
        InstalaFactoriaUserControls(a, *engine);
        engine->skinsPath = (std::string(ORVAN_DATA_DIR) + "/symbols/skins").c_str();
        engine->skin.name = "default";
        engine->skin.defaultSkinName = "default";
        engine->skin.bitmapExtension = "png";
        engine->skin.screenPageTransitionsEnabled = 0;
        TThreadZVK__SetThisAsMainThread();
        engine->OnResize(0, 0, 800, 480);
        root = executor_test::PonPaginaRaiz(a, *engine, "pageRoot");
    }
    void TearDown() override {
        executor_test::QuitaPaginas(App(), *engine, root);
        delete engine;
    }
    // Shows a page on the stack and lays it out.
    template <class T> T* Show(T* page, const char* reply = nullptr) {
        TPDAUIEngineCommand r(root, reply ? reply : "");
        App().MuestraPagina(page, reply ? &r : nullptr, nullptr, false, false);
        page->Relayout();
        return page;
    }
    // Sends a command with a sender to a page.
    static int Send(TPDAUIEngineElementPage* p, const char* name, TPDAUIEngineElement* sender = nullptr) {
        TPDAUIEngineCommand c(sender, name);
        p->OnCommand(c);
        return c.handled;
    }
    TPDAUIEngineElementPage* Top() { return engine->TopPage(); }

    executor_test::RelojEngine* engine = nullptr;
    executor_test::PaginaEco* root = nullptr;
};

} // namespace datatest
