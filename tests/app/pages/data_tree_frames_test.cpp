// Golden frames of the data tree and object list pages at 480 x 272 and 800 x 480: the tree with an open
// branch and check boxes, the tree filtered by a finder text, the tree halfway through a fly-in (its clock
// set so that the flight stands at t = 0.5), and the list of an object's children; drawn by the program's
// window engine over SDL's offscreen driver with the program's own skin. ORVAN_REGEN_GOLDEN=1 rewrites
// tests/data/raster/data_tree_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/elements/text_box.h"
#include "base/program_language.h"
#include "data_tree_fixture.h"
#include "model/elements/element_lifetime.h"
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;
using namespace treetest;

class DataTreeFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

TEST_P(DataTreeFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        SetServiciosArbol(&ServiciosArbolPrueba());
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);

        // Loaded data: a track list (loaded, open, two tracks), waypoints (loaded, closed), a map (not loaded)
        // and a file.
        Nodo raiz("root");
        Nodo* tracks = raiz.Hijo("Tracks", 26);
        tracks->cargable = true;
        tracks->Load();
        tracks->SetBitExpanded(true);
        tracks->Hijo("Coast walk")->descripcion = "12.4 km";
        tracks->Hijo("Ridge loop")->descripcion = "8.1 km";
        Nodo* balizas = raiz.Hijo("Waypoints", 5);
        balizas->cargable = true;
        balizas->Load();
        balizas->Hijo("Fountain", 2);
        Nodo* mapa = raiz.Hijo("Monaco", 11);
        mapa->cargable = true;
        Nodo* fichero = raiz.Hijo("harbour.gpx", 40);
        for (Nodo* n : {tracks->hijos[0], tracks->hijos[1]})
            n->camposLista = {2701, 713};

        auto arbol = [&]() {
            TPDAUIEngineElementPage* p =
                CreaPagina(app, "TPageArbolDeDatos",
                           {static_cast<const void*>(&raiz), int64_t(0), static_cast<const void*>(nullptr), int64_t(0),
                            std::string(), int64_t(0)});
            app.MuestraPagina(p, nullptr, nullptr, false, false);
            return dynamic_cast<TPageArbolDeDatos*>(p);
        };
        Nodo* volado = nullptr;
        struct Caso {
            std::string nombre;
            std::function<void()> abre;
        };
        std::vector<Caso> casos;
        casos.push_back({"tree", [&] { arbol(); }});
        casos.push_back({"tree_filtered", [&] {
                             TPageArbolDeDatos* p = arbol();
                             auto* texto = dynamic_cast<TPDAUIEngineElementTextBox*>(p->txtFind);
                             ASSERT_NE(texto, nullptr);
                             texto->value = "loop";
                             TPDAUIEngineCommand c(texto, "textFinderChanged");
                             p->OnCommand(c);
                         }});
        casos.push_back({"tree_flyin", [&] {
                             TPageArbolDeDatos* p = arbol();
                             app.engine->Paint();
                             Nodo* nuevo = tracks->Hijo("Harbour");
                             volado = nuevo;
                             TTablaLinksElemGPS::Linka(fichero, nuevo);
                             TPDAUIEngineCommand aviso(nullptr, "orvanEngine_datosModificados");
                             aviso.argument = "DM_loadAnim";
                             aviso.target = reinterpret_cast<TPDAUIEngineElement*>(nuevo);
                             p->OnCommand(aviso);
                             ASSERT_TRUE(p->flyIn.running);
                             // A flight so long that the few milliseconds of drawing do not move it off t = 0.5.
                             p->flyIn.duration = 10000000;
                             p->flyIn.startTick = app.engine->GetTime() - 5000000;
                             // A paint draws the moving row where the step before it left it: one frame
                             // is drawn before the one compared.
                             ASSERT_TRUE(app.engine->SaveScreenshot(inst.carpeta.Path("warm.png").c_str(), 0));
                         }});
        casos.push_back({"object_list", [&] {
                             app.MuestraPagina(CreaPagina(app, "TPageListas",
                                                          {static_cast<const void*>(tracks), int64_t(0), int64_t(0)}),
                                               nullptr, nullptr, false, false);
                         }});
        for (const Caso& c : casos) {
            c.abre();
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, "data_tree_" + c.nombre + "_" + t.nombre));
            app_test::CierraHastaRaiz(app);
        }
        if (volado) TTablaLinksElemGPS::Deleted(volado);
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
        SetServiciosArbol(nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, DataTreeFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
