// The start-up steps in the whole program, driven through its window: with the language chooser asked
// "first" and the advice page in the step list, the program opens the chooser over the map, a tap on a
// language leads to the advice page, its "ok" ends the steps with the root page on top, and the stored list
// asks the language no more ("never").
#include <gtest/gtest.h>

#include <string>

#include "app/elements/list_box.h"
#include "app/pages/start/page_choose_language.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/dialogs/page_notices.h"
#include "e2e_program.h"
#include "settings/config.h"

namespace {

using e2e::Programa;

constexpr char kPasos[] = "stepShowPageIdioma:first,stepShowPageAdvice";
constexpr char kPasosDespues[] = "stepShowPageIdioma:never,stepShowPageAdvice";

template <class P> bool Encima(TSarvikApp& app) {
    return dynamic_cast<P*>(app.engine->TopPage()) != nullptr;
}

TEST(EndToEndSteps, TheLanguageIsAskedFirstThenTheAdviceAndTheListIsStoredAsAskedOnce) {
    e2e::CasaDemo casa;
    casa.Ajuste("Windows", "UIPageInitialSteps6", kPasos);
    casa.Ajuste("Windows", "Show_Warning", "1");
    app_test::EnHijo([&] {
        // The receiver's device is there (no fix is needed): its absence would put an error over the steps.
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque(e2e::kArranqueMs, false)) << p.estadoArranque;
            ASSERT_TRUE(p.EsperaUI(&Encima<TPageChooseLanguage>)) << "no language chooser at the start";
            // A tap on the first language row chooses it and closes the chooser.
            int x = -1, y = -1;
            std::string estado;
            p.EnUI([&](TSarvikApp& app) {
                auto* idioma = dynamic_cast<TPageChooseLanguage*>(app.engine->TopPage());
                estado = idioma ? (idioma->lstItems ? std::to_string(idioma->lstItems->items.Count()) + " rows"
                                                    : std::string("no list"))
                                : std::string("on top: ") + app.engine->TopPage()->pageName.c_str();
                if (auto* m = dynamic_cast<TPageMessageBox*>(app.engine->TopPage()))
                    estado += std::string(", saying ") + m->message.c_str();
                if (!idioma || !idioma->lstItems || idioma->lstItems->items.Count() == 0) return;
                const TRectIG r = idioma->lstItems->GetScreenRect();
                x = (r.left + r.right) / 2;
                y = r.top + 8; // inside the first row at any scale
            });
            ASSERT_GE(x, 0) << "the chooser lists no language: " << estado;
            p.Toca(x, y);
            ASSERT_TRUE(p.EsperaUI(&Encima<TPageAdvice>)) << "no advice page after the language";
            // Its "ok", tapped again while the page stays on top (a tap during its layout is lost).
            ASSERT_TRUE(p.TocaHasta("ok", [](TSarvikApp& app) { return !Encima<TPageAdvice>(app); }))
                << "the advice page's \"ok\" did not close it";
            std::string guardado;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                guardado = Config().UIPageInitialSteps6.d_str().c_str();
                return app.engine->TopPage() == app.rootPage && guardado == kPasosDespues;
            })) << "stored: "
                << guardado;
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
        EXPECT_TRUE(programa.Iniciado());
    });
    // The setting reached the profile's file.
    EXPECT_NE(casa.Ini().find(std::string("UIPageInitialSteps6=") + kPasosDespues), std::string::npos);
}

} // namespace
