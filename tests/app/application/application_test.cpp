// The application object in process, one child process per case (the engine interface starts and ends
// once per process): the handshake's refusals, the splash's abort, the end that stops the engine's threads
// before the window goes, the theme, night and override requests, the key file fallback, the settings it
// stores, a missing language font, "/compileskins", the about page's keys, and a live-position message
// posted by a worker reaching the viewer, then the map page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_help_about.h"
#include "app/application/page_splash.h"
#include "app/application/sarvik_app.h"
#include "app/navpages/navpages_registration.h"
#include "app/navpages/page_main.h"
#include "app/pages/data/data_tree_services.h"
#include "app/platform/sound_output.h"
#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine_window.h"
#include "model/commands/commands.h"
#include "platform/system_services.h"
#include "platform/ui_message_queue.h"
#include "program_fixture.h"
#include "settings/config.h"
#include "test_support/ui_window_engine.h"
#include "test_support/windowless_engine.h"
#include "viewer/device_viewer.h"
#include "viewer/startup_thread.h"

namespace {

using app_test::EnHijo;
using app_test::Espera;
using app_test::Instalacion;
namespace fs = std::filesystem;

bool Tiene(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// The application with a window engine of its own, without the engine's start.
template <class App = TSarvikApp> std::unique_ptr<App> AppConVentana(int w = 480, int h = 272) {
    // The window is made by hand and tied to the application both ways, through app->engine and
    // engine->application, because InitializeApplication does not run here. The viewer does not
    // exist yet either: a test that needs it calls Inicializa0, Inicializa2_hWnd and
    // InitEngineInterface afterwards, in that order.
    auto app = std::make_unique<App>();
    app->engine = new TSarvikEngineWindow(*app, nullptr, "test", "test", 1, 1.0f, w, h, -1, -1, 2, "", "");
    DString skins(ORVAN_DATA_DIR);
    skins << "/symbols/skins";
    app->engine->skinsPath = skins;
    app->engine->application = app.get();
    return app;
}

// ---- Handshake

struct CasoHandshake {
    const char* nombre;
    // Alters what the handshake compares, in this order: the sizes, the mask and the build text.
    // It is a plain function pointer, so the rows below can give only lambdas that capture
    // nothing.
    void (*ajusta)(TTamanyosInterfaz&, int32_t&, std::string&);
    const char* caja;  // the error box's text
    const char* linea; // a log line (after "Error sizeof dll "), or null; %V, %D, %C: the engine's sizes
};

// Puts the sizes of this build in place of the markers, so the expected lines hold whatever the
// pointer width or packing. With a TConfig of 5000 bytes, "config: %C:" becomes "config: 5000:".
// The search starts again from the beginning after each replacement and still ends, since the
// digits put in never contain a percent sign.
std::string Expande(std::string linea) {
    const std::pair<const char*, size_t> tamanyos[] = {
        {"%V", sizeof(TVisor_OrvandalDuvari)}, {"%D", sizeof(TDatos_Orvandal)}, {"%C", sizeof(TConfig)}};
    for (const auto& [marca, valor] : tamanyos)
        for (size_t at = linea.find(marca); at != std::string::npos; at = linea.find(marca))
            linea.replace(at, 2, std::to_string(valor));
    return linea;
}

// Holds no state of its own: each row makes its own installation and does its work in a child
// process, so an engine refused in one row can't affect the next.
class Handshake : public ::testing::TestWithParam<CasoHandshake> {};

TEST_P(Handshake, ARefusedEngineShowsItsReasonAndTheProgramEndsAfterTheDestructor) {
    const CasoHandshake& c = GetParam();
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        RegisterNavPages();
        // The hook is static and is read during the start, so it has to be set before
        // InitializeApplication and taken away again at the end of the body.
        TSarvikApp::SetAjusteHandshake(c.ajusta);
        auto app = std::make_unique<TSarvikAppWinCE>();
        // The refusal has to come before the viewer is made. The return value, the text kept in
        // lastError and the null viewer are checked together, because a start that only reported
        // the error and went on would still pass the first two.
        EXPECT_FALSE(app->InitializeApplication());
        EXPECT_STREQ(app->lastError.c_str(), c.caja);
        EXPECT_EQ(app->engineInterface.Visor(), nullptr) << "the engine started";
        // Destroyed before the log is read, so the row also covers the destructor after a refused
        // start, when there is no viewer to stop.
        app.reset();
        if (c.linea) {
            const std::string linea = "Error sizeof dll " + Expande(c.linea);
            EXPECT_TRUE(Tiene(inst.Log(), linea)) << linea << "\n" << inst.Log();
        }
        TSarvikApp::SetAjusteHandshake(nullptr);
    });
}

// The lambda at the end turns nombre into the test's suffix. GoogleTest wants such names unique
// and made of letters, digits and underscores, so a new row needs a nombre of that form.
INSTANTIATE_TEST_SUITE_P(
    Mismatches, Handshake,
    ::testing::Values(CasoHandshake{"viewer_one_less",
                                    [](TTamanyosInterfaz& t, int32_t&, std::string&) { t.visor -= 1; },
                                    "Error: sizeof error dll", "visor: %V:" /* engine's, then the program's */},
                      CasoHandshake{"several_in_one_line_mask_last",
                                    [](TTamanyosInterfaz& t, int32_t& m, std::string&) {
                                        // Three mismatches at once: datos 8 bytes too large,
                                        // config 8 too small, and 283 for a mask that should be
                                        // 282. This row checks only the box, which stays the same
                                        // however many values differ; the log line for a similar
                                        // mix is checked in HandshakeLog.
                                        t.datos += 8;
                                        t.config -= 8;
                                        m = 283;
                                    },
                                    "Error: sizeof error dll", nullptr},
                      CasoHandshake{"other_build", [](TTamanyosInterfaz&, int32_t&, std::string& b) { b = "5441K0"; },
                                    "Error: Incorrect dll-exe versions. Build ", nullptr}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(HandshakeLog, AllMismatchesGoInOneLineSizesFirstMaskLast) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        TSarvikApp::SetAjusteHandshake([](TTamanyosInterfaz& t, int32_t& m, std::string&) {
            t.visor -= 1;
            t.config -= 8;
            m = 283;
        });
        // The check is called directly instead of through InitializeApplication, so the message
        // comes back bare: "sizeof error dll", without the "Error: " that stands before it in the
        // box.
        TSarvikApp app;
        app.engineInterface.Inicializa0();
        DString message;
        EXPECT_FALSE(app.CheckEngineInterfaceVersion(message));
        EXPECT_STREQ(message.c_str(), "sizeof error dll");
        // The pieces follow one another with no space between them, each with the engine's real
        // size first and the altered one second. With a viewer of 1000 bytes and a config of 500,
        // the line reads "Error sizeof dll visor: 1000:999config: 500:492mask 1:283 2: 282".
        const std::string linea = Expande("Error sizeof dll visor: %V:") +
                                  std::to_string(sizeof(TVisor_OrvandalDuvari) - 1) + Expande("config: %C:") +
                                  std::to_string(sizeof(TConfig) - 8) + "mask 1:283 2: 282";
        EXPECT_TRUE(Tiene(inst.Log(), linea)) << linea << "\n" << inst.Log();
        TSarvikApp::SetAjusteHandshake(nullptr);
    });
}

// ---- The end

// What the window saw as it went: whether the viewer still had its start-up thread, and how many commands
// an engine command posted from another thread queued (a command, not a data notice, which the queue merges
// with one the start-up thread may have left).
struct AlIrse {
    // The starting values are ones that fail the test: not seen, thread still there, and a count
    // of -1. A window whose destructor never ran therefore can't pass for one that went in good
    // order.
    bool visto = false;
    bool hiloArranque = true;
    int encolados = -1;
};

// A window engine that looks, while it goes, at what the engine's threads could still reach.
class VentanaQueMira : public TSarvikEngineWindow {
public:
    VentanaQueMira(TSarvikApp& app, AlIrse& nota)
        : TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, 480, 272, -1, -1, 2, "", ""), duenyo(app),
          nota(nota) {}
    // This body runs before the base window's destructor, so the queue and its lock are still
    // whole and can be used here, while the application that owns the window is already on its way
    // out.
    ~VentanaQueMira() override {
        nota.visto = true;
        TVisor_OrvandalDuvari* visor = duenyo.engineInterface.Visor();
        // No viewer counts as no thread. A viewer that still has its thread pointer counts as one
        // whose thread could post to this window.
        nota.hiloArranque = visor && visor->ThreadArranque();
        const int antes = ComandasDePrueba();
        // The thread is joined before the second count, so the difference is just what this post
        // queued: 0 if the application dropped it, 1 if it got through.
        std::thread([this] { duenyo.PostEngineCommand(TCommandOrvandaladv(kComandaPrueba)); }).join();
        nota.encolados = ComandasDePrueba() - antes;
    }
    // Only this test's command is counted: the start-up thread may queue its own ones meanwhile.
    int ComandasDePrueba() {
        // Held for the whole loop, because other threads can add to commandQueue while it is being
        // read.
        TCriticalSectionZVKEntra hold(&queueLock);
        // An engine command waits in the window's queue under a name made from its number, here
        // "OrvanEngCommand:101". Comparing the whole name keeps other engine commands out of the
        // count.
        const std::string nombre = "OrvanEngCommand:" + std::to_string(kComandaPrueba);
        int n = 0;
        for (const TPDAUIEngineCommand& c : commandQueue)
            if (nombre == c.name.c_str()) ++n;
        return n;
    }
    static constexpr int kComandaPrueba = 101;
    // Both are references and are used in the destructor, so they must outlive the window. That is
    // why the test declares nota before the application.
    TSarvikApp& duenyo;
    AlIrse& nota;
};

TEST(ProgramEnd, TheStartUpThreadEndsAndLatePostsAreDroppedBeforeTheWindowGoes) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        AlIrse nota;
        auto app = std::make_unique<TSarvikApp>();
        // The application takes the window over. Nothing here deletes it, and the checks after
        // app.reset() depend on the application having destroyed it.
        auto* window = new VentanaQueMira(*app, nota);
        app->engine = window;
        app->engine->application = app.get();
        app->engineInterface.Inicializa0();
        app->engineInterface.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, window->window);
        ASSERT_TRUE(app->InitEngineInterface()) << app->lastError.c_str();
        TVisor_OrvandalDuvari* visor = app->engineInterface.Visor();
        ASSERT_NE(visor, nullptr);
        // This call is what brings the start-up thread into being. The assertion after it keeps
        // the test from passing merely because there was no thread to stop.
        visor->Carga_AutoOpen2();
        ASSERT_NE(visor->ThreadArranque(), nullptr) << "the start-up thread was not made";
        // Before the window goes a command from another thread still reaches it.
        const int antes = window->ComandasDePrueba();
        std::thread([&] { app->PostEngineCommand(TCommandOrvandaladv(VentanaQueMira::kComandaPrueba)); }).join();
        // The counterpart of the 0 expected at the end: the same post made now has to count 1,
        // which proves that the counting can see the command at all.
        EXPECT_EQ(window->ComandasDePrueba() - antes, 1);
        app.reset();
        ASSERT_TRUE(nota.visto);
        EXPECT_FALSE(nota.hiloArranque) << "the window went while the start-up thread could still post to it";
        EXPECT_EQ(nota.encolados, 0) << "a post from another thread reached a window that was going";
    });
}

// ---- The object list page's menus

TEST(EngineStart, TheObjectListsMenuIsTheViewersListMenuOfTheKind) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        auto app = AppConVentana();
        app->engineInterface.Inicializa0();
        app->engineInterface.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr,
                                              static_cast<TSarvikEngineWindow*>(app->engine)->window);
        ASSERT_TRUE(app->InitEngineInterface()) << app->lastError.c_str();
        // The callback is part of the tree services, which are reached without the application, so
        // it is checked for null after the start and before the lambda below calls it.
        ASSERT_NE(ServiciosArbol().contextMenuLista, nullptr);
        // Asks for the menu of one kind with no element given, and keeps only the command numbers,
        // in menu order. Nothing else in the entries takes part in the comparison.
        const auto comandas = [&](int tipo) {
            TVectorComandas lista;
            ServiciosArbol().contextMenuLista(*app, lista, tipo, nullptr);
            std::vector<int> c;
            for (int i = 0; i < lista.Count(); ++i)
                c.push_back(lista[i].command);
            return c;
        };
        EXPECT_EQ(comandas(3), (std::vector<int>{803, 801, 10, 123}));
        // 10 stands twice in a row in this menu. The lists are compared whole and in order, so a
        // repeat that is lost or moved makes the test fail.
        EXPECT_EQ(comandas(2), (std::vector<int>{402, 408, 10, 10, 406, 407, 403}));
    });
}

// ---- Language

TEST(EngineStart, ALanguageNeverChosenBecomesTheUiEnginesLanguageInUse) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        auto app = AppConVentana();
        // As the application's start leaves it before the engine starts.
        app->engine->skin.idLang = Config().num_idioma;
        // Makes sure the case really begins with no language chosen, which is stored as -1. The
        // start then has to leave 0 in both places, the settings and the skin, or the two would
        // disagree about the language in use.
        ASSERT_EQ(app->engine->skin.idLang, -1);
        app->engineInterface.Inicializa0();
        app->engineInterface.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr,
                                              static_cast<TSarvikEngineWindow*>(app->engine)->window);
        ASSERT_TRUE(app->InitEngineInterface()) << app->lastError.c_str();
        EXPECT_EQ(int(Config().num_idioma), 0);
        EXPECT_EQ(app->engine->skin.idLang, 0);
    });
}

// ---- Splash

TEST(Splash, ATickThatFindsTheEngineStillStartingAbortsAndQuits) {
    EnHijo([] {
        auto app = AppConVentana();
        auto* splash = new TPageSplash(*app);
        // The page is never shown. Its engine and its step are set by hand and one tick is
        // delivered directly, so the abort is seen without a message loop or a real start in
        // progress.
        splash->engine = app->engine;
        splash->step = TSarvikApp::kPasoIniciando;
        splash->OnTimer(1, 0);
        EXPECT_EQ(splash->step, TSarvikApp::kPasoAbortado);
        EXPECT_TRUE(splash->closing);
        EXPECT_EQ(splash->result, 0);
        EXPECT_TRUE(app->engine->shutingDown);
        // The page was not handed to the engine's stack, so the test deletes it, and does so while
        // the application it was made with still exists.
        delete splash;
    });
}

TEST(Splash, CompileSkinsRunsTheStepsAtScaleOneWithoutTheSplashImageAndPacksTheSkins) {
    Instalacion inst;
    // A skins folder of its own, so the pack is written beside a copy of the default skin.
    const std::string skins = inst.SkinsPropias();
    fs::copy(fs::path(ORVAN_DATA_DIR) / "symbols" / "skins" / "default", fs::path(skins) / "default",
             fs::copy_options::recursive);
    // The stored scale is 2.0 on purpose: the 1.0 expected below can then come only from
    // "/compileskins" overriding the setting.
    inst.Ajustes("[Windows]\r\nWindowsScale3=2.0\r\nWindowsForcedWidth=480\r\nWindowsForcedHeight=272\r\n"
                 "[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        RegisterNavPages();
        auto app = std::make_unique<TSarvikAppWinCE>();
        // The text and the tokens are separate fields. The tokens are made from the text, so it is
        // set first, and both have to be ready before InitializeApplication.
        app->commandLine = "/compileskins";
        app->commandTokens = TLineaComandos(app->commandLine);
        ASSERT_TRUE(app->InitializeApplication());
        EXPECT_FLOAT_EQ(app->engine->skin.scale, 1.0f);
        EXPECT_TRUE(app->engine->compilingSkins);
        ASSERT_NE(app->splashPage, nullptr);
        EXPECT_EQ(app->splashPage->step, TSarvikApp::kPasoHecho) << "the steps ran";
        EXPECT_EQ(app->splashPage->imageWidth, 0.0f);
        EXPECT_NE(app->engineInterface.Visor(), nullptr);
        EXPECT_TRUE(fs::is_regular_file(fs::path(skins) / "default.qskin")) << "the skin compiler ran";
    });
}

// ---- Sounds

// What the program's sound output was asked to play.
std::vector<std::u16string>& SonidosPedidos() {
    // A static inside the function, so the sound handler below can record without capturing
    // anything. The test runs in a child process, where the list begins empty.
    static std::vector<std::u16string> pedidos;
    return pedidos;
}

TEST(Sounds, TheSkinsSoundsReachTheSoundOutputAndFollowTheEnginesVolumeAndMute) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n[Vistas]\r\nVolumen_Hardware=0\r\n");
    EnHijo([&] {
        inst.Usa();
        RegisterNavPages();
        auto app = std::make_unique<TSarvikAppWinCE>();
        ASSERT_TRUE(app->InitializeApplication());
        // Installed after the start, so anything played while the program was starting is not in
        // the list and the count of 1 below belongs to the first click alone.
        orvan_platform::SetPlaySoundHandler([](const std::u16string& file, uint32_t flags) {
            EXPECT_TRUE(flags & orvan_app_platform::kSoundAsync) << "the page never waits for a sound";
            SonidosPedidos().push_back(file);
            return true;
        });
        TPDAUIEngine& e = *app->engine;
        // Sounds are switched on and unmuted explicitly, so that the first request can't be lost
        // to whatever the settings held.
        e.commandSoundsEnabled = 1;
        e.SetSoundMute(false);
        EXPECT_FALSE(e.GetSoundMute());
        e.PlaySound("soundClick", 0, 0);
        ASSERT_EQ(SonidosPedidos().size(), 1u);
        // Narrowed one unit at a time, which is enough here because the part searched for is plain
        // ASCII.
        const std::string pedido(SonidosPedidos()[0].begin(), SonidosPedidos()[0].end());
        EXPECT_NE(pedido.find("sounds/soundClick.wav"), std::string::npos) << pedido;

        // Volume and mute live in the settings as two separate values. The 40 must be found both
        // there and through the engine's getter, and muting must stop the next sound, so the list
        // stays at one entry.
        e.SetSoundVolume(40);
        EXPECT_EQ(int(Config().Volumen), 40);
        EXPECT_EQ(e.GetSoundVolume(), 40);
        e.SetSoundMute(true);
        EXPECT_TRUE(bool(Config().Volumen_Mute));
        e.PlaySound("soundClick", 0, 0);
        EXPECT_EQ(SonidosPedidos().size(), 1u) << "nothing is played while muted";
        orvan_platform::SetPlaySoundHandler(nullptr);
    });
}

// ---- Theme and settings

TEST(Theme, NightGreenDayOverrideAndTheDefaultSkin) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        Config().Vision_Nocturna = 1;
        Config().UITheme = "green";
        auto app = AppConVentana();
        app->engine->skin.name = TSarvikApp::kSkinPorDefecto;
        ASSERT_TRUE(app->ApplyTheme());
        // lastTheme keeps what was asked for and skin.name what is really in use. That is how a
        // pack that was not found can still be checked here while the skin's name is back to
        // "default".
        EXPECT_STREQ(app->lastTheme.skin.c_str(), "vazavodez.qskin");
        EXPECT_STREQ(app->lastTheme.tema.c_str(), "greendark");
        EXPECT_STREQ(app->lastTheme.tema2.c_str(), "greendark");
        EXPECT_STREQ(app->lastTheme.esquema.c_str(), "green");
        EXPECT_EQ(app->lastTheme.imagenes.front(), "pagemenuheaderon");
        // No skin of that name: the default skin, drawn in the old style.
        EXPECT_STREQ(app->engine->skin.name.c_str(), "default");
        EXPECT_EQ(app->engine->skin.svgImages, 0);

        Config().Vision_Nocturna = 0;
        // The settings still say green, so "blue" shows that the override wins. With night off the
        // theme takes no "dark" ending, the scheme becomes gray and the image list changes from
        // the "on" names to the "off" ones.
        app->themeOverride = "blue";
        ASSERT_TRUE(app->ApplyTheme());
        EXPECT_STREQ(app->lastTheme.tema.c_str(), "blue");
        EXPECT_STREQ(app->lastTheme.esquema.c_str(), "gray");
        EXPECT_EQ(app->lastTheme.imagenes,
                  (std::vector<std::string>{"pagemenuheaderoff", "commonoff", "commonoffpressed", "commonofffocused"}));
    });
}

TEST(Settings, RotationAndWindowBoundsAreStored) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        TSarvikApp app;
        Config().AutoRotate_Screen = true;
        // Starts at 2, which neither of the next two calls should leave: 45 degrees, not a quarter
        // turn, is stored as 0, and 270 as 4. Each check therefore proves that something was
        // written.
        Config().WindowsScreenRotation = 2;
        Config().inicializado = true;
        app.OnScreenRotated(45);
        EXPECT_EQ(int(Config().WindowsScreenRotation), 0);
        app.OnScreenRotated(270);
        EXPECT_EQ(int(Config().WindowsScreenRotation), 4);
        Config().AutoRotate_Screen = false;
        app.OnScreenRotated(90);
        EXPECT_EQ(int(Config().WindowsScreenRotation), 4) << "stored without auto-rotation";
        // The five numbers are stored as one text, joined with commas in the order they are
        // passed.
        app.StoreWindowBounds(2, 0, 26, 240, 294);
        EXPECT_STREQ(Config().UIWindowBounds.d_str().c_str(), "2,0,26,240,294");
    });
}

TEST(Settings, TheUsersKeyFileWinsOverTheProgramsAndAMissingOneFallsBack) {
    Instalacion inst({"SvKeys_D.qxml"});
    inst.Fichero(inst.programa + "/SvKeys_D.qxml", "<keys/>");
    EnHijo([&] {
        inst.Usa();
        TSarvikApp app;
        WindowlessEngine keysEngine;
        app.engine = &keysEngine;
        ASSERT_TRUE(app.LoadKeys());
        EXPECT_TRUE(Tiene(app.keysFile.c_str(), "/SvKeys_D.qxml")) << app.keysFile.c_str();
        // The first load had only the program's file to find. Adding the user's file and loading
        // again shows that the choice is made anew on this call and not remembered.
        test_support::Spit(inst.datos + "/SvKeys.qxml", "<keys/>");
        ASSERT_TRUE(app.LoadKeys());
        EXPECT_STREQ(app.keysFile.c_str(), (inst.datos + "/SvKeys.qxml").c_str());
        // keysEngine is declared after app and so is destroyed before it. Clearing the pointer
        // keeps the application's destructor from meeting an engine that is gone.
        app.engine = nullptr;
    });
}

TEST(Language, AMissingFontFallsBackToEnglishAtStartAndToThePreviousLanguageLater) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        Config().num_idioma = 11;
        auto app = AppConVentana();
        // Points the extended fonts at a folder without the font that language 11 needs. With no
        // viewer yet, the setting falls to 0 and the reason is left in lastError.
        Config().dir_fonts_extended2 = inst.datos.c_str();
        app->OnLanguageChanged();
        EXPECT_EQ(int(Config().num_idioma), 0);
        EXPECT_STREQ(app->lastError.c_str(), TSarvikApp::kSinFuenteIdioma);

        // Once the engine is up the previous language comes back through the command that switches to it.
        app->engineInterface.Inicializa0();
        app->engineInterface.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr,
                                              static_cast<TSarvikEngineWindow*>(app->engine)->window);
        DString error;
        ASSERT_TRUE(app->engineInterface.Inicializa(error)) << error.c_str();
        // The skin's 0 is the language in use and the setting's 11 the one just asked for, so the
        // command must carry "0". lastError is cleared because the first half left its text there,
        // and this path has to leave it empty.
        app->engine->skin.idLang = 0;
        Config().num_idioma = 11;
        app->lastError = "";
        app->OnLanguageChanged();
        EXPECT_EQ(app->lastCommand, COMANDA_CAMBIA_IDIOMA);
        EXPECT_STREQ(app->lastCommandText.c_str(), "0");
        EXPECT_STREQ(app->lastError.c_str(), "");
    });
}

// ---- Pages and messages

TEST(AboutPage, AnyKeyClosesWithOne) {
    EnHijo([] {
        TSarvikApp app;
        TPageHelpAbout page(app);
        bool handled = false, suppressed = false;
        // The key goes straight to the page, with no engine and no page stack, so closing and
        // result are all there is to see of the close.
        page.OnKeyDown(13, handled, suppressed);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(page.closing);
        EXPECT_EQ(page.result, 1);
    });
}

// The viewer's side of the application (the engine interface's real-time step) and the map page, each
// recording what reached it and on which thread, in one list.
struct Llegada {
    // tipo and puerto are the message's wParam and lParam as they arrived. A page's notice has
    // neither and leaves both at 0.
    std::string quien;
    std::thread::id hilo;
    uint64_t tipo;
    int64_t puerto;
};

class AppQueAnota : public TSarvikApp {
public:
    // Takes the place of the real-time step. It answers true for a live position and lets
    // vistaCambia decide whether the pages hear of it; any other message is left unhandled and
    // unrecorded, so the list holds nothing but fixes and page notices.
    bool EngineMessage(uint32_t message, uint64_t wParam, int64_t lParam, bool& viewChanged) override {
        if (message != kWmPosTiempoReal) return false;
        llegadas.push_back({"viewer", std::this_thread::get_id(), wParam, lParam});
        viewChanged = vistaCambia;
        return true;
    }
    std::vector<Llegada> llegadas;
    bool vistaCambia = true;
};

class PaginaMapaQueAnota : public TPDAUIEngineElementPage {
public:
    // Writes to the application's own list, so the position of an entry tells who came first. The
    // list has to outlive the page.
    explicit PaginaMapaQueAnota(std::vector<Llegada>& llegadas)
        : TPDAUIEngineElementPage("pageMap"), llegadas(llegadas) {}
    void OnViewChanged() override { llegadas.push_back({"page", std::this_thread::get_id(), 0, 0}); }
    std::vector<Llegada>& llegadas;
};

TEST(RootPage, ALivePositionPostedByAWorkerReachesTheViewerThenTheMapPageOnTheUiThread) {
    EnHijo([] {
        auto app = AppConVentana<AppQueAnota>();
        auto* window = static_cast<TSarvikEngineWindow*>(app->engine);
        auto* root = new TPageMain(*app);
        app->rootPage = root;
        // Registers the table's messages for the root page and checks on the way that the live
        // position is not among them. If it were, the fix would also travel as a command, which
        // the check on root->lastCommand further down guards against.
        for (const TMensajeNativo& m : kMensajesNativos) {
            EXPECT_NE(m.mensaje, kWmPosTiempoReal) << "a live position reaches the pages as the command " << m.comando;
            window->AddNativeMessageCommand(m.mensaje, m.comando, root);
        }
        window->ShowPage(root, nullptr, false);
        test_support::PumpWaitingMessages(*window);
        PaginaMapaQueAnota mapa(app->llegadas);
        const std::thread::id hilo_ui = std::this_thread::get_id();

        // Before a map page is up, a fix is dropped.
        std::thread([] { orvan_platform::ColaVentanaPrincipal().Post(kWmPosTiempoReal, 4, 2); }).join();
        test_support::PumpWaitingMessages(*window);
        // Neither entry may appear: without a map page the viewer's step is skipped too, not just
        // the notice.
        EXPECT_TRUE(app->llegadas.empty());

        app->mapPage = &mapa;
        // The worker has ended before the pumping starts, so only this thread is left to handle
        // the message. esperadas is the length the whole list must reach, not the number of new
        // entries: 2 after the first fix, 3 after the second.
        const auto entrega = [&](uint64_t tipo, int64_t puerto, size_t esperadas) {
            std::thread([=] { orvan_platform::ColaVentanaPrincipal().Post(kWmPosTiempoReal, tipo, puerto); }).join();
            return Espera(
                [&] {
                    test_support::PumpWaitingMessages(*window);
                    return app->llegadas.size() >= esperadas;
                },
                10000);
        };
        ASSERT_TRUE(entrega(4, 2, 2));
        // The wait stops as soon as two entries are there. This further pump gives a doubled step
        // or notice the chance to arrive and spoil the count.
        test_support::PumpWaitingMessages(*window);
        ASSERT_EQ(app->llegadas.size(), 2u) << "one fix, one real-time step and one notice";
        EXPECT_EQ(app->llegadas[0].quien, "viewer");
        EXPECT_EQ(app->llegadas[0].tipo, 4u);
        EXPECT_EQ(app->llegadas[0].puerto, 2);
        EXPECT_EQ(app->llegadas[1].quien, "page");
        for (const Llegada& l : app->llegadas)
            EXPECT_EQ(l.hilo, hilo_ui) << l.quien << " ran off the UI thread";

        // A step that leaves the view as it was gives the pages no notice.
        app->vistaCambia = false;
        ASSERT_TRUE(entrega(5, 0, 3));
        test_support::PumpWaitingMessages(*window);
        // Two entries from the first fix and one from this step make 3; a page notice would have
        // made it 4.
        ASSERT_EQ(app->llegadas.size(), 3u);
        EXPECT_EQ(app->llegadas[2].quien, "viewer");
        EXPECT_EQ(app->llegadas[2].tipo, 5u);
        EXPECT_TRUE(root->lastCommand.IsEmpty()) << "the root page got " << root->lastCommand.c_str();

        // The window's close request ends the run in order; a fix after it is dropped.
        orvan_platform::ColaVentanaPrincipal().Post(kWmCloseForce, 0, 0);
        ASSERT_TRUE(Espera(
            [&] {
                test_support::PumpWaitingMessages(*window);
                return window->shutingDown != 0;
            },
            10000));
        // The map page is still set here, so the fix is dropped because of the shutdown and not
        // for want of a page.
        orvan_platform::ColaVentanaPrincipal().Post(kWmPosTiempoReal, 4, 0);
        test_support::PumpWaitingMessages(*window);
        EXPECT_EQ(app->llegadas.size(), 3u);
        // mapa is declared after the application and is destroyed first, so its address must not
        // stay behind in mapPage.
        app->mapPage = nullptr;
        window->pages.Elimina_Ptr(root);
    });
}

} // namespace
