// Golden frames at 480 x 272 of the choice, time, loading, notice and device pages (options question, combo
// list, duration entry, loading with progress, alert popup, download alert, advice, low battery, key-lock
// notice, brightness and weather), each over the root page, drawn by the program's window engine over SDL's
// offscreen driver with the program's own skin. Page transitions are off. ORVAN_REGEN_GOLDEN=1 rewrites
// tests/data/raster/notice_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_notices.h"
#include "app/pages/pages_registration.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/program_language.h"
#include "settings/config.h"
// This suite runs the program in its own process only, never the built program.
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"
#include "tests/app/pages/dialog_window.h"

namespace {

using app_test::Instalacion;

// Gives the notice pages a fixed language, so the frames do not vary with the configured one. The
// pointer stays valid after the call because a string literal lasts as long as the program.
const char* IdiomaIngles(TSarvikApp&) {
    return "en";
}

TEST(NoticeFrames, MatchTheGoldenImages) {
    constexpr int kW = 480, kH = 272;
    app_test::EnVentanaDeDialogos(kW, kH, [&](TSarvikApp& app, const Instalacion& inst) {
        app.engine->skin.productName = "OrvanDuvari";
        // A constant reading keeps the brightness frame independent of the display of the machine
        // that runs the test.
        app.engine->getBrightnessHook = [](TPDAUIEngineApplication*) { return 60; };
        // Static, because the setter receives the table's address and the pages call through it
        // later. The radio answer does nothing: no case here picks an option, each is only opened
        // and drawn.
        static const TServiciosAvisos avisos{[](TSarvikApp&, int, int, TFuncEvent*) {}, &IdiomaIngles};
        SetServiciosAvisos(&avisos);
        static const TServiciosDialogos dialogos{[](TSarvikApp&, int) {},
                                                 [](TSarvikApp&, int, const char*, TFuncEvent*) {},
                                                 [](TSarvikApp&) -> TDatos_Orvandal* { return nullptr; }};
        SetServiciosDialogos(&dialogos);
        Config().PopupWake_Alert = -1;
        // The root is built by hand and stays at the bottom of the stack through all the cases.
        // The test keeps the pointer because it removes and deletes the page itself at the end.
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);

        // Held at 4 of 10 steps, since nothing advances it here, so the loading frame shows the
        // same progress on every run. It is passed by address and must outlive the loading page,
        // which the loop closes before this scope ends.
        TMonitorProc monitor;
        monitor.Start(10);
        monitor.done = 4;
        monitor.texto = "Reading the map tiles";
        auto* combo = new TPDAUIEngineElementComboBox();
        root->AddChild(combo);
        combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
        combo->onCommand = "comboChosen";
        combo->multipleChoice = 1;
        // Two picks in one comma-separated text, which goes with multipleChoice being on.
        combo->choiceText = "1,3";
        for (const char* t : {"Tracks", "Waypoints", "Routes", "Maps"})
            combo->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(t, nullptr, nullptr));

        // The name becomes part of the golden image's name, and abre runs only in the loop below,
        // so whatever it captures by reference has to live until then.
        struct Caso {
            std::string nombre;
            std::function<void()> abre;
        };
        std::vector<Caso> casos;
        casos.push_back({"options", [&app] {
                             // Each d ends with its pass and v ends when this lambda returns, both
                             // before the frame is drawn. The page must therefore not hold on to
                             // these addresses.
                             VectorS<DString> v;
                             for (const char* o : {"Walking", "Cycling", "Driving"}) {
                                 DString d(o);
                                 v.Inserta(&d);
                             }
                             app.ShowAskRadio("Activity", "How do you travel today?", &v, 1, false, nullptr);
                         }});
        casos.push_back({"combo", [&app, combo] { app.ShowComboChooser("Layers", combo); }});
        casos.push_back({"time", [&app] { app.ShowInputTime("", "Training time", "1:30:00"); }});
        casos.push_back({"loading", [&app, &monitor] {
                             app.ShowLoadingProgress(&monitor, "Opening the maps", "Maps", nullptr, 1, false);
                         }});
        casos.push_back({"alert", [&app] { app.ShowAlertBox("Speed camera", "300 m", "fixed", 1); }});
        casos.push_back({"download", [&app] {
                             app.MuestraPagina(CreaPagina(app, "TPageAlertDownload",
                                                          {std::string("Monaco.orvmap"), std::string("12 MB")}),
                                               nullptr, nullptr, false, false);
                         }});
        casos.push_back({"advice", [&app] {
                             app.MuestraPagina(CreaPagina(app, "TPageAdvice", {}), nullptr, nullptr, false, false);
                         }});
        casos.push_back({"battery", [&app] {
                             app.MuestraPagina(CreaPagina(app, "TPageBatteryLow", {}), nullptr, nullptr, false, false);
                         }});
        casos.push_back({"blocker", [&app] {
                             // The casts settle the type of each argument; a bare 0 would be an
                             // int.
                             app.MuestraPagina(
                                 CreaPagina(app, "TPageBlocker", {int64_t(0), std::string(), std::string()}), nullptr,
                                 nullptr, false, false);
                         }});
        casos.push_back({"brightness", [&app] {
                             app.MuestraPagina(CreaPagina(app, "TPageBrightness", {}), nullptr, nullptr, false, false);
                         }});
        casos.push_back({"weather", [&app] {
                             app.MuestraPagina(CreaPagina(app, "TPageWeather", {}), nullptr, nullptr, false, false);
                         }});
        for (const Caso& c : casos) {
            c.abre();
            // The root alone counts as 1, so more than 1 proves the case opened something.
            // Otherwise the bare root would be compared, or saved as the golden image.
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            // For "alert" the name is notice_alert_480x272. The size is written out here, so it
            // has to change together with kW and kH.
            ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, "notice_" + c.nombre + "_480x272"));
            // Back to the root alone, so the next case is not drawn over this one and its page
            // count starts from 1 again.
            app_test::CierraHastaRaiz(app);
        }
        app.engine->inputBlocked = 0;
        SetServiciosDialogos(nullptr);
        SetServiciosAvisos(nullptr);
        // The stack and the application both drop their pointers before the delete, so neither is
        // left pointing at a freed page.
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
    });
}

} // namespace
