// Golden frames at 480 x 272 and 800 x 480 of the file dialog (open and save), the folder chooser and the
// coordinate keypad in its five forms, each over the root page, drawn by the program's window engine over
// SDL's offscreen driver with the program's own skin. The folders lie in the documents folder, which the
// pages show as "Docs", so the frames do not depend on where the test runs. ORVAN_REGEN_GOLDEN=1 rewrites
// tests/data/raster/file_dialog_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/pages_registration.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/volumes.h"
#include "model/dataset/file_types_table.h"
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

class FileDialogFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

TEST_P(FileDialogFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        const std::string docs = inst.carpeta.MakeFolder("docs");
        TCarpetasConocidas::Set_this_Path_MyDocuments(docs.c_str());
        const std::string sd = inst.carpeta.MakeFolder("docs/SD");
        for (const char* f : {"docs/SD/Tracks/2024", "docs/SD/Tracks/2025", "docs/SD/Maps/Europe", "docs/SD/Photos"})
            inst.carpeta.MakeFolder(f);
        for (const char* f : {"Coast walk.gpx", "Ridge loop.gpx", "harbour.gpx", "notes.txt"})
            test_support::Spit(sd + "/Tracks/" + f, "x");
        const std::vector<std::string> volumenes{sd};
        SetVolumenesPrueba(&volumenes);

        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        auto* root = app_test::MuestraRaiz(app);

        TOpenFileNameOrvan abrir;
        abrir.titulo = "Open tracks";
        abrir.carpeta = (sd + "/Tracks").c_str();
        abrir.filtro = "GPX files|*.gpx|All files|*.*";
        abrir.tipo = 1;
        TOpenFileNameOrvan guardar;
        guardar.carpeta = abrir.carpeta;
        guardar.filtro = abrir.filtro;
        guardar.tipo = 1;
        guardar.titulo = "Save track as";
        guardar.modo = 3;
        guardar.nombre = "Evening ride";

        std::vector<app_test::CasoFrame> casos;
        casos.push_back({"open", [&app, &abrir] { app.ShowFileOpen(abrir); }});
        casos.push_back({"save", [&app, &guardar] { app.ShowFileOpen(guardar); }});
        casos.push_back({"folder_chooser", [&app, sd] {
                             app.MuestraPagina(CreaPagina(app, "TPageFolderOpen", {sd + "/Tracks/2025", std::string()}),
                                               nullptr, nullptr, false, false);
                         }});
        const char* valores[] = {"41.3873500\xC2\xBA N", "41\xC2\xBA 23.241' N", "2\xC2\xBA 10' 14.5'' E",
                                 "45.1234567gr W", "-4512345"};
        for (int f = 0; f < 5; ++f)
            casos.push_back({"coordinates_" + std::to_string(f), [&app, &valores, f] {
                                 app.MuestraPagina(CreaPagina(app, "TPageCoordinatesInputBox",
                                                              {std::string("Latitude"), std::string(valores[f])}),
                                                   nullptr, nullptr, false, false);
                             }});
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaCasos(app, inst, casos, "file_dialog_", t));
        SetVolumenesPrueba(nullptr);
        app_test::QuitaRaiz(app, root);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, FileDialogFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
