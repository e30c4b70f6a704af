// Golden frames of the dialog pages at 480 x 272 and 800 x 480: the message box of every kind, the save-files
// page listing three files, the text input page with its letter and numeric keyboards, and the text viewer,
// each over the root page, drawn by the program's window engine over SDL's offscreen driver with the
// program's own skin. Page transitions are off. ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/dialog_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/pages_registration.h"
#include "base/program_language.h"
#include "geodesy/datums.h"
#include "model/elements/element_root.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
// This suite runs the program in its own process only, never the built program.
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "test_support/datum_table.h"
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"
#include "tests/app/pages/dialog_window.h"

namespace {

using app_test::Instalacion;

TDatos_Orvandal* datosFrames = nullptr;

class DialogFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

TEST_P(DialogFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    app_test::EnVentanaDeDialogos(t.w, t.h, [&](TSarvikApp& app, const Instalacion& inst) {
        DString error;
        // Three modified files for the save-files page, in a data set of the test's.
        ASSERT_TRUE(test_support::LoadDatumTable());
        TElementoRaiz raiz;
        TDatosSinVista datos(&raiz);
        const std::string muestra = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/exchange/24173415.gpx");
        for (const char* nombre : {"Coast walk.gpx", "Ridge loop.gpx", "Harbour.gpx"}) {
            const std::string ruta = inst.carpeta.Path(nombre);
            test_support::Spit(ruta, muestra);
            TElementoGPS* e = datos.Abre_Fichero_XML(TStringNomFitx(ruta.c_str()), error);
            ASSERT_NE(e, nullptr) << error.c_str();
            e->PonFlag(TElementoGPS::kFlagModificado, true);
        }
        datosFrames = &datos;
        static const TServiciosDialogos servicios{[](TSarvikApp&, int) {},
                                                  [](TSarvikApp&, int, const char*, TFuncEvent*) {},
                                                  [](TSarvikApp&) { return datosFrames; }};
        SetServiciosDialogos(&servicios);
        auto* root = app_test::MuestraRaiz(app);

        std::vector<app_test::CasoFrame> casos;
        const char* textos[] = {"Tracks are kept until you delete them.",
                                "The map is older than the route.",
                                "The file could not be written.",
                                "Save the waypoints first?",
                                "Replace the track on the receiver?",
                                "Do you want to quit the program?",
                                "Searching the maps...",
                                "Send the route to the receiver?"};
        for (int kind = 0; kind < 8; ++kind)
            casos.push_back({"message_box_" + std::to_string(kind), [&app, &textos, kind] {
                                 app.MuestraPagina(CreaPagina(app, "TPageMessageBox",
                                                              ArgsCajaMensaje(kind, textos[kind], 0, "OrvanDuvari")),
                                                   nullptr, nullptr, false, false);
                             }});
        casos.push_back({"save_files", [&app] { app.ExecuteCommandById(502, nullptr, -1.0, ""); }});
        casos.push_back(
            {"input_letters", [&app] { app.ShowInputText("Waypoint name", "", "Summit", "", 0, false, nullptr); }});
        casos.push_back(
            {"input_numeric", [&app] { app.ShowInputText("Altitude", "", "1250", "m", 2, false, nullptr); }});
        casos.push_back({"text_viewer", [&app] {
                             // The viewer's signpost is a user control, made by the program's factory.
                             InstalaFactoriaUserControls(app, *app.engine);
                             std::string texto;
                             for (int i = 1; i <= 30; ++i)
                                 texto += "Step " + std::to_string(i) + ": follow the path along the ridge.\n";
                             app.ShowTextView(DString(texto.c_str()), DString("Route notes"), 1);
                         }});
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaCasos(app, inst, casos, "dialog_", t));
        SetServiciosDialogos(nullptr);
        app_test::QuitaRaiz(app, root);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogFrames, ::testing::ValuesIn(app_test::kPantallasDialogo),
                         app_test::NombreTamanyo);

} // namespace
