// Golden frames of the data-field pages at 480 x 272 and 800 x 480: a data page of layouts 4, 8 and 11 with
// fixed field values, the data page editor on a data page, the field chooser with its first group open and
// the language chooser as the start-up steps open it (current language marked, one blank cell in the bar);
// drawn by the program's window engine over SDL's offscreen driver with the program's own skin.
// ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/data_pages_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/data_page_list.h"
#include "app/application/page_makers.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/data/page_data_choosers.h"
#include "app/pages/data/page_polivalent_data.h"
#include "app/pages/pages_registration.h"
#include "geodesy/units.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;

// Every field answers a fixed value: its number as a distance in kilometres, a speed for field 21.
class AppValores : public TSarvikApp {
public:
    bool ReadGlobalField(int field, TValCampo& value) override {
        value.texto = DString() << (field % 100) << ".5";
        value.valor = field % 100 + 0.5;
        value.unidad = UNI_KM;
        return true;
    }
};

class DataPageFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

TEST_P(DataPageFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterNavPages();
        RegisterDialogPages();
        AppValores app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        InstalaFactoriaUserControls(app, *app.engine);
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);
        Config().Campos_Status_MovingMap_OnOffRoad11 =
            "{R137}_0:41,301,21,86;{H220}_4:300,301,307;{H221}_8:59,383,22,337,338;{H166}_11:86,19,340,341,346,"
            "323,65,124";

        auto datos = [&](int card) {
            Config().UIPagePolivalentDataIndex = card;
            app.MuestraPagina(CreaPagina(app, "TPagePolivalentData"), nullptr, nullptr, false, false);
        };
        struct Caso {
            std::string nombre;
            std::function<void()> abre;
        };
        std::vector<Caso> casos;
        casos.push_back({"layout4", [&] { datos(0); }});
        casos.push_back({"layout8", [&] { datos(1); }});
        casos.push_back({"layout11", [&] { datos(2); }});
        casos.push_back({"editor", [&] {
                             app.MuestraPagina(CreaPagina(app, "TPagePolivalentDataSelector", {int64_t(2)}), nullptr,
                                               nullptr, false, false);
                         }});
        casos.push_back({"field_chooser", [&] {
                             TPDAUIEngineElementPage* p = CreaPagina(app, "TPagePolivalentDataSelectorField",
                                                                     {int64_t(2 * 256 + 1), int64_t(59)});
                             app.MuestraPagina(p, nullptr, nullptr, false, false);
                             auto* f = dynamic_cast<TPagePolivalentDataSelectorField*>(p);
                             ASSERT_NE(f, nullptr);
                             ASSERT_FALSE(f->groups.empty());
                             f->groups[0] = true;
                             f->Fill();
                         }});
        // The language chooser as the start-up steps open it, the current language marked.
        casos.push_back({"language", [&] {
                             app.engine->skin.idLang = 1;
                             TPDAUIEngineElementPage* p = CreaPagina(app, "TPageChooseLanguage");
                             p->closeCommand.name = "stepShowPageIdiomaEnd:first";
                             app.MuestraPagina(p, nullptr, nullptr, false, false);
                             // The mark does not depend on where the focus is.
                             p->focused = nullptr;
                         }});
        for (const Caso& c : casos) {
            c.abre();
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            app.engine->TopPage()->Relayout();
            ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, "data_pages_" + c.nombre + "_" + t.nombre));
            app_test::CierraHastaRaiz(app);
        }
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, DataPageFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
