// The dialog pages over the application with a stand-in engine: a windowless UI engine of 800 x 480 whose
// clock the test drives, the program's own skin (the build's data folder), the pages' makers registered, and
// a table of the engine's answers that records what the pages answered (EndMessageBox, EndInputText) and
// gives them the test's data set. The numbered commands that end the program (675) or close its data (2613)
// are recorded, not run; every other command runs through the executor. One application per process.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/elements/elements_registration.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/pages/dialogs/page_input_save_files.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/dialogs/page_text_viewer.h"
#include "app/pages/pages_registration.h"
#include "app/uiengine/text/font_manager.h"
#include "settings/config.h"
#include "tests/app/application/executor_fixture.h"
#include "tests/app/application/process_app.h"

namespace dialogtest {

struct RespuestaTexto {
    int accepted;
    std::string text;
    const TFuncEvent* next;
};

struct Respuestas {
    std::vector<int> botones;
    std::vector<RespuestaTexto> textos;
    TDatos_Orvandal* datos = nullptr;
};

inline Respuestas& R() {
    static Respuestas r;
    return r;
}

inline const TServiciosDialogos& ServiciosPrueba() {
    static const TServiciosDialogos s{[](TSarvikApp&, int b) { R().botones.push_back(b); },
                                      [](TSarvikApp&, int a, const char* t, TFuncEvent* n) {
                                          R().textos.push_back({a, t ? t : "", n});
                                      },
                                      [](TSarvikApp&) { return R().datos; }};
    return s;
}

class AppDialogos : public executor_test::AppPrueba {
public:
    bool ExecuteCommand(TCommandOrvandaladv& c, TPDAUIEngineCommand* reply, intptr_t data, intptr_t option,
                        TPDAUIEngineElement* host, intptr_t context) override {
        ran.push_back(c.comanda);
        if (c.comanda == 675 || c.comanda == 2613) return true;
        return TSarvikApp::ExecuteCommand(c, reply, data, option, host, context);
    }
    std::vector<int> ran;
};

inline AppDialogos& App() {
    return app_test::AplicacionDeProceso<AppDialogos>();
}

// A modal run's loop: the clock moves on a quarter second per turn and the engine ticks, until the page
// count is down again.
class MotorDialogos : public executor_test::RelojEngine {
public:
    // Texts are measured with a real face, so that labels take room and long texts overflow.
    MotorDialogos() {
        fontManager.RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                     "/usr/share/fonts/truetype/dejavu", "arial");
    }
    int MessageLoop(int before) override {
        if (onLoop) onLoop();
        for (int i = 0; i < 100000 && pages.Count() > before && !shutingDown; ++i) {
            now += 250;
            OnTimer();
        }
        return 0;
    }
    // The clipboard the test sets and reads.
    void SetClipboardText(const DString& text) override { clipboard = text.c_str(); }
    DString GetClipboardText() override { return DString(clipboard.c_str()); }
    std::string clipboard;
    // The texts of the error boxes shown, oldest first.
    bool ShowErrorMessage(const char* text, const char*) override {
        errors.push_back(text ? text : "");
        return true;
    }
    std::vector<std::string> errors;
    // Run at the start of each loop (the user's answer), when set.
    std::function<void()> onLoop;
};

// An opener page: records the commands it gets with their result and, while it is delivered, the closing
// message box's button; clears the handled flag of the names in unhandled.
class Abridor : public TPDAUIEngineElementPage {
public:
    Abridor() : TPDAUIEngineElementPage("pageEco") {}
    void OnCommand(TPDAUIEngineCommand& c) override {
        if (c.name == "load") return;
        received.push_back(c.name.c_str());
        results.push_back(c.result);
        auto* box = dynamic_cast<TPageMessageBox*>(c.sender);
        buttons.push_back(box ? box->button : -1);
        senders.push_back(c.sender);
        for (const std::string& u : unhandled)
            if (u == c.name.c_str()) c.handled = 0;
    }
    std::vector<std::string> received, unhandled;
    std::vector<int> results, buttons;
    std::vector<TPDAUIEngineElement*> senders;
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementMakers();
        RegisterDialogPages();
        SetServiciosDialogos(&ServiciosPrueba());
        R() = Respuestas();
        AppDialogos& a = App();
        a.ran.clear();
        a.onExternalPower = 0;
        Config().UIKeyboardCopyPasteButtons = false;
        engine = new MotorDialogos();
        engine->now = 100000;
        a.engine = engine;
        engine->application = &a;
        engine->hookContext = &a;
        engine->skinsPath = (std::string(ORVAN_DATA_DIR) + "/symbols/skins").c_str();
        engine->skin.name = "default";
        engine->skin.defaultSkinName = "default";
        engine->skin.bitmapExtension = "png";
        engine->skin.screenPageTransitionsEnabled = 0;
        engine->stringCommandHook = [](TPDAUIEngineApplication* c, const DString& n, const DString& arg, int v,
                                       uint8_t* r, intptr_t v2) {
            static_cast<TSarvikApp*>(c)->OnEngineStringCommand(n, arg, v, r, v2);
        };
        TThreadZVK__SetThisAsMainThread();
        engine->OnResize(0, 0, 800, 480);
        root = new Abridor();
        root->keep = 1;
        a.rootPage = root;
        engine->ShowPage(root, nullptr, false);
    }
    void TearDown() override {
        AppDialogos& a = App();
        while (engine->pages.Count() > 0) {
            TPDAUIEngineElementPage* top = engine->TopPage();
            engine->pages.Elimina_Ptr(top);
            if (top != root) delete top;
        }
        a.rootPage = nullptr;
        a.engine = nullptr;
        delete root;
        delete engine;
        SetServiciosDialogos(nullptr);
    }
    // One engine tick after ms more milliseconds (a second by default, as the countdown's timer wants).
    void Tick(int ms = 1001) {
        engine->now += ms;
        engine->OnTimer();
    }
    // Shows a page made by class name non-modally; answers it.
    template <class T> T* Abre(const char* clase, TArgsPagina args, const char* reply = nullptr) {
        TPDAUIEngineElementPage* p = CreaPagina(App(), clase, std::move(args));
        if (reply) p->closeCommand.name = reply;
        App().MuestraPagina(p, nullptr, nullptr, false, false);
        return dynamic_cast<T*>(p);
    }
    static void Envia(TPDAUIEngineElementPage* page, const char* name) {
        TPDAUIEngineCommand c(nullptr, name);
        page->OnCommand(c);
    }
    bool EnPila(const TPDAUIEngineElementPage* p) const { return engine->pages.Busca(p) >= 0; }

    MotorDialogos* engine = nullptr;
    Abridor* root = nullptr;
};

} // namespace dialogtest
