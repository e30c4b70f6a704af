// The attachment and photo viewers and the online pages over the dialog pages' application
// (dialog_fixture.h): the user controls' factory installed (the chat view), the viewers' and the chat's
// engine answers recorded by the test, the UI engine's command queue read back, a loopback web server, and
// a wait that ticks the engine (deferred calls, queued commands) until a condition holds.
#pragma once

#include <string>
#include <vector>

#include "app/application/user_control_factory.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/online/page_advice_friends.h"
#include "app/pages/files/page_attachment_viewer.h"
#include "app/pages/online/page_chat.h"
#include "app/pages/online/page_credentials.h"
#include "app/pages/files/page_image_viewer.h"
#include "app/pages/online/page_login.h"
#include "dialog_fixture.h"
#include "model/commands/commands.h"
#include "online/file_download.h"
#include "tests/test_support/build_paths.h"
#include "tests/test_support/wait_until.h"

namespace onlinetest {

using dialogtest::App;

// What the pages asked of the engine.
struct Registro {
    std::vector<std::string> sonidos, externos, mensajes;
    std::vector<const TElementoGPS*> amigos, endListsOwners;
    std::vector<const TFuncEvent*> endListsEvents;
    std::vector<int> comandas;
    bool abreExterno = true;
    bool existe = true;
    uint32_t opciones = 0;
    int badge = 0;
};

inline Registro& Reg() {
    static Registro r;
    return r;
}

inline const TServiciosAdjuntos& AdjuntosPrueba() {
    static const TServiciosAdjuntos s{[](TSarvikApp&, const char* f) { Reg().sonidos.push_back(f); },
                                      [](TSarvikApp&, const char* f, DString& error) {
                                          Reg().externos.push_back(f);
                                          if (!Reg().abreExterno) error = "refused";
                                          return Reg().abreExterno;
                                      }};
    return s;
}

inline const TServiciosChat& ChatPrueba() {
    static const TServiciosChat s{[](TSarvikApp&, const TElementoGPS*) { return Reg().existe; },
                                  [](TSarvikApp&, TElementoGPS* amigo, const char* texto) {
                                      Reg().amigos.push_back(amigo);
                                      Reg().mensajes.push_back(texto ? texto : "");
                                  },
                                  [](TSarvikApp&, TElementoGPS*, int) { return Reg().badge; },
                                  [](TSarvikApp&, TElementoGPS* owner, TFuncEvent* event) {
                                      Reg().endListsOwners.push_back(owner);
                                      Reg().endListsEvents.push_back(event);
                                  },
                                  [](TSarvikApp&, TCommandOrvandaladv& c) { Reg().comandas.push_back(c.comanda); },
                                  [](TSarvikApp&, TFriendChat*) { return Reg().opciones; },
                                  [](TSarvikApp&, TElementoGPS*) {}};
    return s;
}

// The process's download thread ends once, after the last test, before the process does, as at engine
// shutdown: it never comes back once deleted, so a suite that ended it would leave the next without it.
class DownloadThreadEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TThreadFileDownload::DeleteGlobals(); }
};
inline const ::testing::Environment* const kDownloadThreadEnvironment =
    ::testing::AddGlobalTestEnvironment(new DownloadThreadEnvironment);

class Online : public dialogtest::Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        RegisterNavPages();
        InstalaFactoriaUserControls(App(), *engine);
        Reg() = Registro();
        SetServiciosAdjuntos(&AdjuntosPrueba());
        SetServiciosChat(&ChatPrueba());
        App().mapPage = nullptr;
        App().bannerShown = false;
        App().bannerFile = "";
    }
    void TearDown() override {
        Dialogs::TearDown();
        App().mapPage = nullptr;
        SetServiciosAdjuntos(nullptr);
        SetServiciosChat(nullptr);
    }
    static std::string Data(const char* name) { return std::string(ORVAN_TEST_DATA) + "/online_pages/" + name; }
    // The names of the commands waiting in the UI engine's queue, taken out of it.
    std::vector<std::string> Cola() {
        std::vector<std::string> nombres;
        TPDAUIEngineCommand c;
        while (engine->PopCommand(c))
            nombres.push_back(c.name.c_str());
        return nombres;
    }
    // Ticks the engine (deferred calls, the command queue) until done holds, within the bound.
    template <class F> bool Espera(F done) {
        return test_support::WaitUntil([&] {
            Tick(50);
            return done();
        });
    }
    template <class T> T* Arriba() {
        for (int i = engine->pages.Count() - 1; i >= 0; --i)
            if (auto* p = dynamic_cast<T*>(engine->pages[i])) return p;
        return nullptr;
    }
    template <class T> int Cuantas() {
        int n = 0;
        for (int i = 0; i < engine->pages.Count(); ++i)
            n += dynamic_cast<T*>(engine->pages[i]) != nullptr;
        return n;
    }
    static bool Visible(const TPDAUIEngineElement* e) { return e && e->visible; }
};

} // namespace onlinetest
