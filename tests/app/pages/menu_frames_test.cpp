// Golden frames of the menu pages at 480 x 272 and 800 x 480: the main menu's first and second pages of
// three, a deeper level as a list, the context menu's two cards, the third layout's menu and the
// bottom-button menu, each over the root page, drawn by the program's window engine over SDL's offscreen
// driver with the program's own skin. ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/menu_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/elements/list_box.h"
#include "app/pages/menus/menu_services.h"
#include "app/pages/menus/page_context_menu.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/pages_registration.h"
#include "base/program_language.h"
#include "model/commands/commands.h"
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

TVectorComandas* principalFrames = nullptr;
TVectorComandas* mapaFrames = nullptr;

class MenuFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

TEST_P(MenuFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    app_test::EnVentanaDeDialogos(t.w, t.h, [&](TSarvikApp& app, const Instalacion& inst) {
        // Twenty entries of commands the default menu holds (their icons are in the skin), the last a submenu.
        const int comandas[] = {554, 502, 506, 101, 102, 105, 106, 269, 2512, 202, 229, 2451, 501};
        TVectorComandas principal;
        for (int i = 0; i < 19; ++i)
            principal.Anyade_Comanda(comandas[i % 13]);
        auto sub = std::make_unique<TVectorComandas>();
        for (int c : comandas)
            sub->Anyade_Comanda(c);
        principal.Anyade_Popup("{H1600}", sub.release(), -1);
        TVectorComandas mapa;
        mapa.Anyade_Comanda(101);
        mapa.Anyade_Comanda(102);
        auto grupo = std::make_unique<TVectorComandas>();
        grupo->Anyade_Comanda(105);
        grupo->Anyade_Comanda(106);
        mapa.Anyade_Popup("{H1600}", grupo.release(), -1);
        principalFrames = &principal;
        mapaFrames = &mapa;
        static const TServiciosMenus servicios{
            [](TSarvikApp&) { return principalFrames; },
            [](TSarvikApp&) { return true; },
            [](TSarvikApp&) -> TElementoGPS* { return nullptr; },
            [](TSarvikApp&) {},
            [](TSarvikApp&, TVectorComandas& l, uint32_t, TElementoGPS*) { l.Anyade(*mapaFrames); },
            [](TSarvikApp&, TVectorComandas&, int) {},
            [](TSarvikApp&, TVectorComandas&, TElementoGPS*, uint32_t) {}};
        SetServiciosMenus(&servicios);
        auto* root = app_test::MuestraRaiz(app);

        auto abre = [&app](const char* clase, TArgsPagina args) {
            TPDAUIEngineElementPage* p = CreaPagina(app, clase, std::move(args));
            app.MuestraPagina(p, nullptr, nullptr, false, false);
            return p;
        };
        auto envia = [](TPDAUIEngineElementPage* p, const char* name) {
            TPDAUIEngineCommand c(nullptr, name);
            p->OnCommand(c);
        };
        std::vector<app_test::CasoFrame> casos;
        casos.push_back({"main_root", [&] { abre("TPageMenu", {int64_t(-1)}); }});
        casos.push_back({"main_page2", [&] { envia(abre("TPageMenu", {int64_t(-1)}), "showNextPage"); }});
        casos.push_back({"main_list", [&] {
                             Config().WindowsMenus = 1;
                             auto* m = dynamic_cast<TPageMenu*>(abre("TPageMenu", {int64_t(-1)}));
                             envia(m, "showNextPage");
                             envia(m, "showNextPage");
                             auto* items = dynamic_cast<TPDAUIEngineElementBox*>(m->boxMenuItems);
                             for (int i = 0; items && i < items->GetChildCount(); ++i) {
                                 const TItemComanda* e = m->EntryOf(items->ChildAt(i));
                                 if (!e || !e->submenu) continue;
                                 TPDAUIEngineCommand c(items->ChildAt(i), "menuItemClicked");
                                 m->OnCommand(c);
                                 break;
                             }
                             Config().WindowsMenus = 0;
                         }});
        casos.push_back({"context_card0", [&] { abre("TPageContextMenu", {int64_t(1), int64_t(-1), int64_t(0)}); }});
        casos.push_back({"context_card1", [&] {
                             auto* p = dynamic_cast<TPageContextMenu*>(
                                 abre("TPageContextMenu", {int64_t(1), int64_t(-1), int64_t(0)}));
                             auto* l = dynamic_cast<TPDAUIEngineElementListBox*>(p->lstItems);
                             l->selectedIndex = 2;
                             envia(p, "menuItemClicked");
                             // The card slides in on a timer: take the end of the slide.
                             if (auto* s = dynamic_cast<TPDAUIEngineElementBox*>(p->slbSliderBox))
                                 s->layoutCardIndex = 1;
                             p->Relayout();
                         }});
        casos.push_back({"menu3", [&] {
                             app.newStyleSkin = true;
                             abre("TPageMenu3", {int64_t(-1)});
                             app.newStyleSkin = false;
                         }});
        // The bottom-button menu walks a main list of submenus, as the default one is.
        TVectorComandas talvex;
        for (const char* nombre : {"{H2}", "{H1600}", "{H1601}"})
            talvex.Anyade_Popup(nombre, *(*principalFrames)[19].submenu, -1);
        casos.push_back({"talvex", [&] {
                             principalFrames = &talvex;
                             abre("TPageMenuTalvex", {int64_t(-1)});
                             principalFrames = &principal;
                         }});
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaCasos(app, inst, casos, "menu_", t));
        SetServiciosMenus(nullptr);
        app_test::QuitaRaiz(app, root);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuFrames, ::testing::ValuesIn(app_test::kPantallasDialogo),
                         app_test::NombreTamanyo);

} // namespace
