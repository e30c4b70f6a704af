// The application object over a windowless UI engine with a clock of the test's and a stand-in for every
// engine service the executor, the bridge and the periodic checks ask: what they asked is recorded, what
// they get is the test's. The root page records the commands it receives. One application per process
// (the engine interface's singletons are the process's), reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "base/known_folders.h"
#include "base/threads.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "test_support/windowless_engine.h"
#include "tests/app/application/process_app.h"

namespace executor_test {

class RelojEngine : public WindowlessEngine {
public:
    int64_t GetTime() override { return now; }
    void Repaint(int) override { ++repaints; }
    void SetWindowStatus(int status, bool) override { windowStatus = status; }
    bool SaveScreenshot(const char* fileName, int) override {
        shots.push_back(fileName);
        return screenshotOk;
    }
    void Quit() override {
        quits++;
        TPDAUIEngine::Quit();
    }
    int64_t now = 0;
    int repaints = 0;
    int quits = 0;
    bool screenshotOk = true;
    std::vector<std::string> shots;
};

// A page that records every command it receives (name, result, sender).
class PaginaEco : public TPDAUIEngineElementPage {
public:
    explicit PaginaEco(const char* name = "pageEco") : TPDAUIEngineElementPage(name) {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (command.name == "load") return;
        received.push_back(command.name.c_str());
        results.push_back(command.result);
        senders.push_back(command.sender);
        arguments.push_back(command.argument.c_str());
    }
    std::vector<std::string> received, arguments;
    std::vector<int> results;
    std::vector<TPDAUIEngineElement*> senders;
};

struct LlamadaVisor {
    int command;
    std::string text;
    TElementoGPS* target;
};

class AppPrueba : public TSarvikApp {
public:
    bool HasViewer() override { return viewer; }
    bool RunViewerCommand(TCommandOrvandaladv& c) override {
        viewerCalls.push_back({c.comanda, c.argumento.c_str(), c.elemento});
        return viewerAnswer;
    }
    TElementoGPS* SelectedElement() override { return selected; }
    bool StopRealTime() override {
        ++stops;
        return stopAnswer;
    }
    bool LoadRoutingMap(int kind, const char* file) override {
        routingLoads.push_back({kind, file ? file : ""});
        return routingOk;
    }
    bool ReadGlobalField(int field, TValCampo& value) override {
        auto it = fields.find(field);
        if (it == fields.end()) return false;
        value.valor = it->second;
        return true;
    }
    bool DiskFreeKb(const DString& folder, int64_t& kb) override {
        auto it = freeKb.find(folder.c_str());
        if (it == freeKb.end()) return false;
        kb = it->second;
        return true;
    }
    void StartRepeatingCommand(int c) override { repeats.push_back(c); }
    void StorageChanged(bool removed) override { storage.push_back(removed); }
    // With engineChecks the periodic checks reach the engine interface as the program's do.
    bool ScreenUpdate() override { return engineChecks ? TSarvikApp::ScreenUpdate() : screenOn; }
    int TimerBeat() override {
        ++beats;
        return engineChecks ? TSarvikApp::TimerBeat() : beats;
    }
    void CheckAlarms() override {
        ++alarmChecks;
        if (engineChecks) TSarvikApp::CheckAlarms();
    }
    bool FriendsActive() override { return false; }
    bool ApplyTheme() override {
        ++themes;
        return true;
    }

    // The viewer's command states, by command number; a command without one answers false.
    struct EstadoComanda {
        int kind = 1, value = 0;
        bool visible = true, enabled = true;
    };
    bool QueryCommandState(const TCommandOrvandaladv& c, int& kind, int& value, bool& visible, bool& enabled) override {
        ++stateQueries;
        auto it = states.find(c.comanda);
        if (it == states.end()) return false;
        kind = it->second.kind;
        value = it->second.value;
        visible = it->second.visible;
        enabled = it->second.enabled;
        return true;
    }
    int Get3DMode() override { return mode3D; }

    bool viewer = true, viewerAnswer = true, stopAnswer = true, routingOk = false, screenOn = true;
    bool engineChecks = false;
    std::map<int, EstadoComanda> states;
    int stateQueries = 0;
    int mode3D = 0;
    TElementoGPS* selected = nullptr;
    std::vector<LlamadaVisor> viewerCalls;
    std::vector<std::pair<int, std::string>> routingLoads;
    std::map<int, double> fields;
    std::map<std::string, int64_t> freeKb;
    std::vector<int> repeats;
    std::vector<bool> storage;
    int stops = 0, beats = 0, alarmChecks = 0, themes = 0;
};

inline AppPrueba& App() {
    return app_test::AplicacionDeProceso<AppPrueba>();
}

// Shows an echo page as the application's root page (kept open) and forgets the placeholder pages that
// earlier tests recorded.
inline PaginaEco* PonPaginaRaiz(TSarvikApp& a, TPDAUIEngine& engine, const char* name) {
    auto* root = new PaginaEco(name);
    root->keep = 1;
    a.rootPage = root;
    engine.ShowPage(root, nullptr, false);
    RegistroPaginasProvisionales().clear();
    return root;
}

// Empties the page stack (deleting every page but the root), unhooks the application from its pages and the
// engine, and deletes the root; the engine is the caller's to delete.
inline void QuitaPaginas(TSarvikApp& a, TPDAUIEngine& engine, TPDAUIEngineElementPage* root) {
    while (engine.pages.Count() > 0) {
        TPDAUIEngineElementPage* top = engine.TopPage();
        engine.pages.Elimina_Ptr(top);
        if (top != root) delete top;
    }
    a.rootPage = nullptr;
    a.mapPage = nullptr;
    a.chatPage = nullptr;
    a.engine = nullptr;
    delete root;
}

class Executor : public ::testing::Test {
protected:
    void SetUp() override {
        AppPrueba& a = App();
        a.viewer = a.viewerAnswer = a.stopAnswer = a.screenOn = true;
        a.routingOk = false;
        a.selected = nullptr;
        a.viewerCalls.clear();
        a.routingLoads.clear();
        a.fields.clear();
        a.freeKb.clear();
        a.repeats.clear();
        a.storage.clear();
        a.stops = a.beats = a.alarmChecks = 0;
        a.lastDayNightCheck = a.lastBatteryCheck = a.lastFreeSpaceCheck = 0;
        a.lowBatteryCommandRan = false;
        a.lowBatteryReported = a.onExternalPower = a.lowSpaceReported = a.twilight = 0;
        a.lastLowBatteryCommand = a.lastLowSpaceWarning = 0;
        a.newStyleSkin = false;
        engine = new RelojEngine();
        a.engine = engine;
        engine->application = &a;
        engine->hookContext = &a;
        engine->stringCommandHook = [](TPDAUIEngineApplication* c, const DString& n, const DString& arg, int v,
                                       uint8_t* r, intptr_t v2) {
            static_cast<TSarvikApp*>(c)->OnEngineStringCommand(n, arg, v, r, v2);
        };
        TThreadZVK__SetThisAsMainThread();
        root = PonPaginaRaiz(a, *engine, "pageMain");
    }
    void TearDown() override {
        QuitaPaginas(App(), *engine, root);
        delete engine;
    }
    // Pushes a page of the test's on the stack.
    PaginaEco* Empuja(const char* name = "pageEco") {
        auto* p = new PaginaEco(name);
        engine->ShowPage(p, nullptr, false);
        return p;
    }
    // The last placeholder record, or a failure.
    const TRegistroPagina& Ultima() {
        static TRegistroPagina vacio;
        EXPECT_FALSE(RegistroPaginasProvisionales().empty());
        return RegistroPaginasProvisionales().empty() ? vacio : RegistroPaginasProvisionales().back();
    }
    static int64_t Int(const TRegistroPagina& r, size_t i) {
        return i < r.args.size() && std::holds_alternative<int64_t>(r.args[i]) ? std::get<int64_t>(r.args[i]) : -999;
    }
    static std::string Txt(const TRegistroPagina& r, size_t i) {
        return i < r.args.size() && std::holds_alternative<std::string>(r.args[i]) ? std::get<std::string>(r.args[i])
                                                                                   : "<none>";
    }
    bool Run(int n, const char* text = nullptr, TPDAUIEngineCommand* reply = nullptr, intptr_t data = 0,
             intptr_t option = 0, TPDAUIEngineElement* host = nullptr) {
        return App().ExecuteCommandById(n, reply, -1.0, text, data, option, host, 0);
    }
    // Settles the closing pages as the engine's tick does.
    void Tick() { engine->CloseMarkedPages(false); }

    RelojEngine* engine = nullptr;
    PaginaEco* root = nullptr;
};

} // namespace executor_test
