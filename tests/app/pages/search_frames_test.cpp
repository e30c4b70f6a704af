// Golden frames of the search pages at 480 x 272 and 800 x 480: the address search in each step (city with
// "MON" typed, street, house number, crossing), the POI list around a point, the places of one name and the
// POI detail page; drawn by the program's window engine over SDL's offscreen driver with the program's own
// skin, over the test index of search_fixture.h. ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/search_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "base/base_hooks.h"
#include "search_fixture.h"
#ifndef ORVAN_PROGRAM
// A name passed by the build wins over this default. The definition stands ahead of the two
// application fixture headers, so code in them that uses the macro finds it set either way.
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;
using namespace searchtest;

// The parameter is one screen size: its width and height open the window, and its name ends the
// image's file name, so each size has its own set of golden images.
class SearchFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

// Hands the command straight to the page's OnCommand, so no pointer position or window message
// takes part and the steps don't depend on where the skin puts its buttons.
void Envia(TPDAUIEngineElementPage* p, const char* name) {
    TPDAUIEngineCommand c(nullptr, name);
    p->OnCommand(c);
}

// Sends one command per byte, named by its decimal code: 'M' becomes "key77". The cast to unsigned
// char keeps bytes above 127 positive, so 0xC3 would give "key195" and not "key-61".
void Teclea(TPDAUIEngineElementPage* p, const std::string& s) {
    for (char c : s)
        Envia(p, ("key" + std::to_string(int(static_cast<unsigned char>(c)))).c_str());
}

TEST_P(SearchFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    // The ASSERT macros below return from this lambda, not from the test body. The captures are
    // references to locals of the test.
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        // The POI rows' symbols come from the program's geocode symbol pack, a zip the engine's start makes
        // readable; this test starts no engine.
        RegistraHooksBase();
        Monaco();
        I().direccion.ciudad = "Monaco";
        I().direccion.calle = "Place du Casino";
        I().direccion.postal = "98000";
        Lugar esso;
        esso.lugar = "Esso Fontvieille";
        // This index and the 4620 below are the ones the poi_list case passes as "4619,4620";
        // change them together.
        esso.indice = 4619;
        esso.distancia = 1250.0;
        esso.info = "Avenue Albert II";
        esso.lon = 7.415;
        esso.lat = 43.728;
        // A copy, so whatever is not set again below, such as the coordinates, stays equal to the
        // first place.
        Lugar total = esso;
        total.lugar = "Total Port";
        total.indice = 4620;
        total.distancia = 320.0;
        total.info = "Quai Antoine 1er";
        // The farther place stands first, 1250 before 320, so the data does not arrive in order of
        // distance.
        I().poisPorCategoria = {{esso}, {total}};
        SetServiciosBusqueda(&Servicios());
        // Cities remembered in the configuration must not find their way into the golden images.
        Config().Recent_Cities.Clear();
        TSarvikApp app;
        // A fatal failure inside the helper returns only from the helper; the macro makes it stop
        // the lambda here too.
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        // The root stays beneath the pages of every case. It is owned here and deleted by hand at
        // the end.
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);

        // Each call opens a new address page, so a case starts from the city step. The cast gives
        // null if the maker answers another type.
        auto direccion = [&]() {
            TPDAUIEngineElementPage* p = CreaPagina(app, "TPageMenuAddress", {std::string(), int64_t(0)});
            app.MuestraPagina(p, nullptr, nullptr, false, false);
            return dynamic_cast<TPageMenuAddress*>(p);
        };
        // Brings the page from the city to the street step. The row is set by hand because the
        // command carries no row; it must be set before the command is sent.
        auto aCalle = [&](TPageMenuAddress* p) {
            Teclea(p, "MONACO");
            p->ltbResult->selectedIndex = 0;
            Envia(p, "resultListElementSelected");
        };
        // Goes on from the street to the house number step. Unlike in aCalle no row is set here,
        // so the selection the page holds after the typing is the one taken.
        auto aNumero = [&](TPageMenuAddress* p) {
            aCalle(p);
            Teclea(p, "AV");
            Envia(p, "resultListElementSelected");
        };
        // nombre becomes the middle of the image's name; abre must leave the page to be drawn
        // open.
        struct Caso {
            std::string nombre;
            std::function<void()> abre;
        };
        // The closures hold references to app and to the helpers above, so they may run only
        // inside this scope, as the loop below does.
        std::vector<Caso> casos;
        casos.push_back({"address_city", [&] { Teclea(direccion(), "MON"); }});
        casos.push_back({"address_street", [&] {
                             TPageMenuAddress* p = direccion();
                             aCalle(p);
                             Teclea(p, "BOU");
                         }});
        casos.push_back({"address_number", [&] {
                             TPageMenuAddress* p = direccion();
                             aNumero(p);
                             Teclea(p, "12");
                         }});
        // The crossing is asked for from the house number step, with no number typed.
        casos.push_back({"address_crossing", [&] {
                             TPageMenuAddress* p = direccion();
                             aNumero(p);
                             Envia(p, "chooseIntersection");
                         }});
        casos.push_back({"poi_list", [&] {
                             app.MuestraPagina(
                                 CreaPagina(app, "TPageMenuPOIS",
                                            {std::string(), int64_t(4), std::string(), std::string("4619,4620")}),
                                 nullptr, nullptr, false, false);
                         }});
        // The page gets its group as an untyped pointer, so the type passed here must match the
        // one the page reads.
        casos.push_back({"places", [&] {
                             TGeoCode grupo;
                             grupo.lugar = "Pharmacie";
                             grupo.puntos = 3;
                             app.MuestraPagina(
                                 CreaPagina(app, "TPageMenuPOISByNameDetails", {static_cast<const void*>(&grupo)}),
                                 nullptr, nullptr, false, false);
                         }});
        casos.push_back({"poi_detail", [&] {
                             TGeoCode poi;
                             poi.lugar = "Café de Paris";
                             poi.distancia = 40.0;
                             TGeoCode ref;
                             app.MuestraPagina(CreaPagina(app, "TPageMenuPOIDetail",
                                                          {static_cast<const void*>(&poi),
                                                           static_cast<const void*>(&ref), int64_t(0)}),
                                               nullptr, nullptr, false, false);
                         }});
        for (const Caso& c : casos) {
            c.abre();
            // The root counts as one page. A case that opened nothing fails here by name instead
            // of having the bare root compared.
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            // For example, "search_address_city_480x272".
            ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, "search_" + c.nombre + "_" + t.nombre));
            // Without this the pages of one case would still lie open under the next, and the
            // count above would prove nothing.
            app_test::CierraHastaRaiz(app);
        }
        // The root leaves the engine's list and the application before it is deleted, so neither
        // is left with a pointer to freed memory.
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
        SetServiciosBusqueda(nullptr);
    });
}

// Seven cases at two sizes make fourteen images; a further size needs seven more.
INSTANTIATE_TEST_SUITE_P(Screens, SearchFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
