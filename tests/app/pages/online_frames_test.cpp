// Golden frames at 480 x 272 of the attachment viewer (a picture), the photo viewer, the login page's start,
// login, registration and recovery forms, the stored credentials, a friend's chat and the friends-service notice,
// each over the root
// page, drawn by the program's window engine over SDL's offscreen driver with the program's own skin.
// ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/online_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/online/page_advice_friends.h"
#include "app/pages/online/page_chat.h"
#include "app/pages/online/page_login.h"
#include "app/pages/pages_registration.h"
#include "online/friend_chat.h"
#include "settings/config.h"
// This suite runs the program in its own process only, never the built program.
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;

class OnlineFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

// The chat page's engine calls: its chat stays in the data, nothing is sent, no badges.
const TServiciosChat& ChatQuieto() {
    static const TServiciosChat s{[](TSarvikApp&, const TElementoGPS*) { return true; },
                                  [](TSarvikApp&, TElementoGPS*, const char*) {},
                                  [](TSarvikApp&, TElementoGPS*, int) { return 0; },
                                  [](TSarvikApp&, TElementoGPS*, TFuncEvent*) {},
                                  [](TSarvikApp&, TCommandOrvandaladv&) {},
                                  [](TSarvikApp&, TFriendChat*) { return 0u; },
                                  [](TSarvikApp&, TElementoGPS*) {}};
    return s;
}

std::string Data(const char* name) {
    return std::string(ORVAN_TEST_DATA) + "/online_pages/" + name;
}

TEST_P(OnlineFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        RegisterNavPages();
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        // The chat page's view is a user control the program's factory makes.
        InstalaFactoriaUserControls(app, *app.engine);
        Config().MySarvikUser = "";
        Config().MySarvikPass = "";
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);

        auto login = [&app](const char* opciones, const char* orden) {
            TPDAUIEngineElementPage* p = CreaPagina(app, "TPageLoginPasswordInputBox", {std::string(opciones)});
            app.MuestraPagina(p, nullptr, nullptr, false, false);
            if (*orden) TSarvikApp::EnviaComando(p, orden);
        };
        // A friend's chat of three messages, owned here as the friends list owns them in the program.
        SetServiciosChat(&ChatQuieto());
        TFriend amigo(nullptr);
        std::vector<std::unique_ptr<TFrMessage>> mensajes;
        TFriendChat chat(&amigo);
        for (const char* texto :
             {"Are you at the harbour?", "Ten minutes away, parking now.", "See you at the cafe."}) {
            mensajes.emplace_back(TFrMessage::Crea(nullptr, 1));
            mensajes.back()->text = texto;
            chat.AddMessage(mensajes.back().get());
        }
        struct Caso {
            std::string nombre;
            std::function<void()> abre;
        };
        const std::vector<Caso> casos = {
            {"attachment_viewer",
             [&] {
                 app.ShowAttachment(reinterpret_cast<TElementoGPS*>(intptr_t(1)), Data("edge65.png").c_str(),
                                    "Summit cairn", 2);
                 app.ShowAttachment(reinterpret_cast<TElementoGPS*>(intptr_t(1)), Data("note.txt").c_str(), "Notes", 1);
             }},
            {"image_viewer", [&] { app.ShowPhotoView(Data("marked.jpg").c_str(), "Hut", 1); }},
            {"login_start",
             [&] { login("/service=MySarvik /command=200 /showNewRegister:7 /showRememberPassword:9", ""); }},
            {"login_form",
             [&] {
                 login("/service=MySarvik /command=200 /showNewRegister:7 /showRememberPassword:9", "userAlready");
             }},
            {"login_register",
             [&] {
                 login("/service=MySarvik /command=200 /showNewRegister:7 /msg=Choose a password!@", "newRegister");
             }},
            {"login_recovery",
             [&] {
                 login("/service=MySarvik /command=200 /showRememberPassword:9 /retryUserLogin=1", "forgotPassword");
             }},
            {"credentials",
             [&] { app.MuestraPagina(CreaPagina(app, "TPageCredentials"), nullptr, nullptr, false, false); }},
            {"chat", [&] { app.ShowLists(&chat, 0x40, nullptr, 0, "Ana", nullptr); }},
            {"friends_notice",
             [&] {
                 auto* p = dynamic_cast<TPageAdviceFriends*>(CreaPagina(app, "TPageAdviceFriends", {std::string()}));
                 p->notice = "Your position is shared with the friends you choose, while the service runs.";
                 p->noticeLoaded = true;
                 app.MuestraPagina(p, nullptr, nullptr, false, false);
             }},
        };
        for (const Caso& c : casos) {
            c.abre();
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, "online_" + c.nombre + "_" + t.nombre));
            app_test::CierraHastaRaiz(app);
        }
        SetServiciosChat(nullptr);
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, OnlineFrames, ::testing::Values(app_test::Tamanyo{"480x272", 480, 272}),
                         app_test::NombreTamanyo);

} // namespace
