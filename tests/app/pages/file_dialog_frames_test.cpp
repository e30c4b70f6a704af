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
#include "test_support/golden_image.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;

struct Captura {
    int w = 0, h = 0;
    std::vector<uint16_t> px;
    uint16_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

struct Tamanyo {
    const char* nombre;
    int w, h;
};

class FileDialogFrames : public ::testing::TestWithParam<Tamanyo> {};

TEST_P(FileDialogFrames, MatchTheGoldenImages) {
    const Tamanyo& t = GetParam();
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
        app.engine = new TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, t.w, t.h, -1, -1, 2, "", "");
        app.engine->OnResize(0, 0, t.w, t.h);
        app.engine->skinsPath = (inst.programa + "/symbols/skins").c_str();
        app.engine->application = &app;
        DString error;
        ASSERT_TRUE(app.engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
        app.engine->skin.screenPageTransitionsEnabled = 0;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        app.engine->hookContext = &app;
        app.engine->translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
            IdiomaGPS().Sustituye_Id_Idioma(text);
        };
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);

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

        struct Caso {
            std::string nombre;
            std::function<void()> abre;
        };
        std::vector<Caso> casos;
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
        for (const Caso& c : casos) {
            c.abre();
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            const std::string png = inst.carpeta.Path("frame.png");
            ASSERT_TRUE(app.engine->SaveScreenshot(png.c_str(), 0)) << c.nombre;
            Captura captura;
            ASSERT_TRUE(goldenimage::LeePNG(png, captura.w, captura.h, captura.px));
            goldenimage::CompruebaDorada("file_dialog_" + c.nombre + "_" + t.nombre, captura);
            while (app.engine->pages.Count() > 1) {
                TPDAUIEngineElementPage* top = app.engine->TopPage();
                top->Close(0);
                app.engine->CloseMarkedPages(false);
                if (app.engine->TopPage() == top) break;
            }
        }
        SetVolumenesPrueba(nullptr);
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, FileDialogFrames,
                         ::testing::Values(Tamanyo{"480x272", 480, 272}, Tamanyo{"800x480", 800, 480}),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
