// The map's context menu in the program on the demonstration home, opened as a user opens it: a finger held on
// a waypoint of the map. Its rows show their commands' icons as the main menu's do; the frame is a golden one
// (tests/data/e2e).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/pages/menus/page_context_menu.h"
#include "base/program_language.h"
#include "e2e_program.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "viewer/map_view_context.h"
#include "waypoints/waypoint_list.h"

namespace {

using e2e::Programa;

// The waypoint held: one of the demonstration's, in the middle of the town.
constexpr char kBalizaMenu[] = "Brasserie de Monaco";

// The screen point of the element's centre; false when it has none.
bool PantallaDeElemento(TSarvikApp& app, TElementoGPS* elemento, TPointIG& punto) {
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    TRectCoord r;
    TPuntoCoord c;
    if (!v || !elemento || !elemento->Incre_Extremos(r) || !r.Centro(c)) return false;
    return v->ContextoMapa()->GeoToScreen(c, punto);
}

// The rows the map adds to every element's menu, named as a user reads them (the profile is in English).
constexpr std::pair<int, const char*> kFilasDelMapa[] = {
    {COMANDA_SEGUIR_ELEMENTO, "Centre on element"},
    {COMANDA_SEGUIR_MOVIL_ACTUAL, "Follow GPS"},
    {COMANDA_MAPA_EN_PUNTO, "Automatic map here"},
};

// A command's name as its row shows it: its own label, else its text in the language table, with the
// references resolved, the ampersands gone and a capital first letter.
std::string TextoDeComanda(const TItemComanda& e) {
    DString t(e.name);
    if (t.IsEmpty()) NomComanda(e.command, t, nullptr);
    IdiomaGPS().Sustituye_Id_Idioma(t);
    t.Elimina_Umpersand();
    t.Primera_Letra_Mayusculas();
    return t.c_str();
}

TPageMenuFilas* MenuEncima(TSarvikApp& app) {
    return dynamic_cast<TPageMenuFilas*>(app.engine->TopPage());
}

TEST(E2eContextMenu, AFingerHeldOnAWaypointOpensItsMenuWithTheCommandsIcons) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        // A receiver that is there and silent: the map stays where the profile left it.
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            TPointIG punto(-1, -1);
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TElementoGPS* baliza = e2e::BalizaDeNombre(app, kBalizaMenu);
                ASSERT_NE(baliza, nullptr) << kBalizaMenu << " is not among the loaded waypoints";
                ASSERT_TRUE(PantallaDeElemento(app, baliza, punto));
            }));
            ASSERT_GE(punto.x, 0);
            const uint32_t id = p.Ventana();
            test_support::PushMouseMotion(id, 0, punto.x, punto.y);
            test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, punto.x, punto.y);
            // Held until the engine counts it a long press (its ring shows and the press has lasted long enough).
            EXPECT_TRUE(p.EsperaUI([](TSarvikApp& app) {
                TPDAUIEngine& e = *app.engine;
                return e.longPressShown && e.GetTime() - e.pressTime > e.longPressTime;
            })) << "the press on the map is not taken as a long one";
            test_support::PushMouseButton(id, false, SDL_BUTTON_LEFT, punto.x, punto.y);
            std::string encima;
            ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                encima = app.engine->TopPage() ? app.engine->TopPage()->pageName.c_str() : "";
                return MenuEncima(app) != nullptr;
            })) << "no menu for a finger held on "
                << kBalizaMenu << "; on top: " << encima;
            // Every row shows an icon and its command's name from the language table (no placeholder of an
            // unnamed command, no other command's text); the menu is titled with the waypoint's name.
            TRectIG panel(0, 0, 0, 0);
            int filas = 0;
            std::set<int> comandas;
            p.EnUI([&](TSarvikApp& app) {
                TPageMenuFilas* m = MenuEncima(app);
                auto* lista = m ? dynamic_cast<TPDAUIEngineElementListBox*>(m->lstItems) : nullptr;
                ASSERT_NE(lista, nullptr);
                filas = lista->items.Count();
                for (int i = 0; i < filas; ++i) {
                    const std::string nombre = lista->items[i]->label.c_str();
                    EXPECT_NE(lista->items[i]->image, nullptr) << "row " << i << " (" << nombre << ") has no icon";
                    EXPECT_EQ(nombre.find('!'), std::string::npos) << "row " << i << " reads " << nombre;
                    auto* item = static_cast<TPDAUIEngineElementMenuItem*>(lista->items[i]->userData);
                    const TItemComanda* e = item ? item->GetCommandItem() : nullptr;
                    ASSERT_NE(e, nullptr) << "row " << i << " (" << nombre << ") stands for no command";
                    comandas.insert(e->command);
                    EXPECT_EQ(nombre, TextoDeComanda(*e)) << "row " << i << ", command " << e->command;
                }
                ASSERT_NE(m->lblElementTitle, nullptr);
                EXPECT_STREQ(m->lblElementTitle->label.c_str(), kBalizaMenu) << "the menu's title";
                EXPECT_TRUE(m->boxHead && m->boxHead->visible) << "the title's box is hidden";
                // The menu's panel: its title, its rows and its bottom bar.
                for (TPDAUIEngineElement* e : {m->boxHead, m->slbSliderBox, m->usercontrolBottomBar}) {
                    const TRectIG r = e->GetScreenRect();
                    panel = panel.right > panel.left
                                ? TRectIG(std::min(panel.left, r.left), std::min(panel.top, r.top),
                                          std::max(panel.right, r.right), std::max(panel.bottom, r.bottom))
                                : r;
                }
            });
            EXPECT_GT(filas, 2) << "the waypoint's menu is nearly empty";
            // The map's own rows name what they do; the end of a point editing is not offered outside one.
            p.EnUI([&](TSarvikApp&) {
                for (const auto& [comanda, texto] : kFilasDelMapa) {
                    DString t;
                    NomComanda(comanda, t, nullptr);
                    EXPECT_STREQ(t.c_str(), texto) << "command " << comanda;
                    EXPECT_TRUE(comandas.count(comanda)) << texto << " is not in the menu";
                }
            });
            EXPECT_FALSE(comandas.count(COMANDA_RECALCULAR_NAVEGACION)) << "no points are being edited";
            // The menu's panel as a golden frame; the map around it (and its clock) is blanked.
            e2e::Captura c;
            ASSERT_TRUE(p.FrameEstable(c)) << "the frame did not settle";
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (!RectContainsPoint(panel, x, y)) c.px[size_t(y) * size_t(c.w) + size_t(x)] = 0;
            e2e::CompruebaDorada("e2e_context_menu_waypoint", c);
            p.Cierra();
        });
    });
}

} // namespace
