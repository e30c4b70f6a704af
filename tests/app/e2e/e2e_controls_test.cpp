// The map page's controls end to end, on the demonstration run through its window (e2e_program.h): each
// zoom control (the page's buttons, the keypad and page keys of the shipped key table, the View menu's
// entries) changes the map's scale by one step, and the scale bar names the distance its bar spans; Fit
// all brings files far apart into one view and keeps it there while the car drives; the Tools menu's Skins,
// Key assignment and Profiles pages list what they offer and apply the user's choice; Save as saves with
// the check mark of the file dialog's bottom bar, in the file's own format; the track log's record, pause,
// resume and stop change the state the page shows and the log's file, each with its notice in words.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/application/page_keys_selector.h"
#include "app/application/page_skin_manager.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/map_scale.h"
#include "app/elements/text_box.h"
#include "app/navpages/status_common.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/files/page_file_dialog.h"
#include "app/uiengine/input/keys_manager.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/dialogs/page_message_box.h"
#include "e2e_program.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "tracks/tracks.h"
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/camera_flight.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer/user_profiles.h"
#include "test_support/regex.h"

namespace {

using e2e::AbreSubmenu;
using e2e::BuscaEntrada;
using e2e::Entrada;
using e2e::EntradasMenu;
using e2e::kSubmenu;
using e2e::ListaEntradas;
using e2e::Programa;
using e2e::TocaEnMapa;
using e2e::TocaEntrada;
namespace fs = std::filesystem;

// One zoom step grows or shrinks the scale by this factor.
constexpr double kPasoZoom = 1.25;
// The Tools submenu's skins and key assignment entries (rows of the program's command executor).
constexpr int kComandaSkins = 147, kComandaTeclas = 546;
// Page Up's key code in the key table.
constexpr int kTeclaRePag = 33;
// The window, and the scale bar's width in the skin.
constexpr int kAnchoMapa = 800, kAltoMapa = 480;
constexpr int kAnchoEscala = 140;

std::vector<e2e::Epoca> Drive() {
    return e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea");
}

// The map view's scale now (pixels per metre); 0 without a view. Driver thread.
double Escala(Programa& p) {
    double escala = 0.0;
    p.EnUI([&](TSarvikApp& app) {
        TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
        if (IDC_Orvandal* dc = v ? v->ContextoMapa() : nullptr) escala = dc->GetScale();
    });
    return escala;
}

// Waits until the scale differs from antes and answers the new one (antes when it did not change).
double EsperaOtraEscala(Programa& p, double antes) {
    double ahora = antes;
    p.EsperaUI(
        [&](TSarvikApp& app) {
            TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
            if (IDC_Orvandal* dc = v ? v->ContextoMapa() : nullptr) ahora = dc->GetScale();
            return std::fabs(ahora - antes) > antes * 1e-6;
        },
        5000);
    return ahora;
}

// ---- The main menu

std::vector<Entrada> AbreMenuVer(Programa& p) {
    return AbreSubmenu(p, "View", COMANDA_ACERCAR);
}

// Taps the Tools submenu's entry of the command; false when it is not there or not enabled.
bool TocaHerramienta(Programa& p, int comanda) {
    const std::vector<Entrada> es = AbreSubmenu(p, "Tools", comanda);
    const Entrada* e = BuscaEntrada(es, comanda);
    EXPECT_TRUE(e && e->habilitada) << ListaEntradas(es);
    if (!e || !e->habilitada) return false;
    TocaEntrada(p, *e);
    return true;
}

// The row of the list box whose label is texto, tapped as the list hands a tap to its page; false without
// such a row. UI thread.
bool TocaFila(TPDAUIEngineElementPage* pagina, TPDAUIEngineElementListBox* lista, const std::string& texto) {
    for (int i = 0; lista && i < lista->items.Count(); ++i)
        if (std::string(lista->items[i]->label.c_str()) == texto) {
            lista->selectedIndex = i;
            TPDAUIEngineCommand c(pagina, "listBoxElementSelected");
            pagina->OnCommand(c);
            return true;
        }
    return false;
}

// Closes the pages above the root page.
void VuelveAlMapa(Programa& p) {
    p.EsperaUI([](TSarvikApp& app) {
        if (app.engine->TopPage() == app.rootPage) return true;
        app.engine->TopPage()->Close(0);
        app.engine->CloseMarkedPages(false);
        return false;
    });
}

// ---- The scale bar

// What the map's scale bar showed at its last paint: its control's width, the distance its text names (in
// metres; 0 when the text is not a distance in metres or kilometres), its bar's length in pixels and the map
// view's scale then (pixels per metre).
struct Barra {
    int ancho = 0;
    std::string texto;
    double metros = 0.0;
    int pixeles = 0;
    double escala = 0.0;
    std::string vista; // what hid it, for a failing check's message
};
// How far the bar's length may lie from the distance at the map's scale: the engine measures the distance
// between the bar's top left and bottom right corners (16 px apart in height in the skin's 140 x 30 box), so
// the bar is short by the cosine of that slant, under 1.5 %; and it ends on a whole pixel.
constexpr double kHolguraBarra = 0.02;
constexpr double kHolguraBarraPx = 1.5;

// The metres a distance text such as "200 m", "1 km" or "1.5 km" names; 0 for anything else.
double MetrosDeTexto(const std::string& t) {
    test_support::RegexMatch m;
    if (!test_support::RegexMatches(t, m, test_support::Regex(R"(\s*([0-9]+(?:[.,][0-9]+)?)\s*(m|km)\s*)"))) return 0.0;
    std::string numero = m[1];
    for (char& c : numero)
        if (c == ',') c = '.';
    return std::stod(numero) * (m.str(2) == "km" ? 1000.0 : 1.0);
}

// The scale bar of the map page, shown with the tool bars; an empty record while it is hidden. UI thread.
Barra LeeBarra(TSarvikApp& app) {
    Barra b;
    auto* pagina = dynamic_cast<TPDAUIEngineElementBox*>(app.mapPage);
    TPDAUIEngineElement* caja = pagina ? pagina->FindElementById("boxScalebar", false) : nullptr;
    auto* barra =
        dynamic_cast<TUserControlMapScale*>(pagina ? pagina->FindElementById("usercontrolMapScale", false) : nullptr);
    b.vista = std::string("tool bars ") + (app.toolBarsShown ? "shown" : "hidden") + ", scale box " +
              (!caja           ? "missing"
               : caja->visible ? "shown"
                               : "hidden") +
              ", on top " + app.engine->TopPage()->pageName.c_str();
    if (!caja || !barra || !app.toolBarsShown || !caja->visible) return b;
    const TRectIG r = barra->GetScreenRect();
    b.ancho = r.right - r.left;
    b.texto = barra->shownText.c_str() ? barra->shownText.c_str() : "";
    b.metros = MetrosDeTexto(b.texto);
    b.pixeles = barra->shownBar.right - barra->shownBar.left;
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    if (IDC_Orvandal* dc = v ? v->ContextoMapa() : nullptr) b.escala = dc->GetScale();
    return b;
}

TEST(E2eControls, EveryZoomControlChangesTheScaleByOneStep) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        // A receiver that is there and silent: the map stays where the start put it, and no automatic zoom
        // follows a moving position.
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            struct Caso {
                const char* control;
                std::function<bool(Programa&)> accion;
                double factor;
            };
            const Caso casos[] = {
                {"the map page's + button", [](Programa& q) { return TocaEnMapa(q, "zoomIn"); }, kPasoZoom},
                {"the map page's - button", [](Programa& q) { return TocaEnMapa(q, "zoomOut"); }, 1.0 / kPasoZoom},
                {"keypad +",
                 [](Programa& q) {
                     q.Tecla(SDLK_KP_PLUS);
                     return true;
                 },
                 kPasoZoom},
                {"keypad -",
                 [](Programa& q) {
                     q.Tecla(SDLK_KP_MINUS);
                     return true;
                 },
                 1.0 / kPasoZoom},
                {"Page Up",
                 [](Programa& q) {
                     q.Tecla(SDLK_PAGEUP);
                     return true;
                 },
                 kPasoZoom},
                {"Page Down",
                 [](Programa& q) {
                     q.Tecla(SDLK_PAGEDOWN);
                     return true;
                 },
                 1.0 / kPasoZoom},
                {"View > Zoom in",
                 [](Programa& q) {
                     const std::vector<Entrada> es = AbreMenuVer(q);
                     const Entrada* e = BuscaEntrada(es, COMANDA_ACERCAR);
                     EXPECT_TRUE(e && e->habilitada) << ListaEntradas(es);
                     if (!e) return false;
                     TocaEntrada(q, *e);
                     return true;
                 },
                 kPasoZoom},
                {"View > Zoom out",
                 [](Programa& q) {
                     const std::vector<Entrada> es = AbreMenuVer(q);
                     const Entrada* e = BuscaEntrada(es, COMANDA_ALEJAR);
                     EXPECT_TRUE(e && e->habilitada) << ListaEntradas(es);
                     if (!e) return false;
                     TocaEntrada(q, *e);
                     return true;
                 },
                 1.0 / kPasoZoom},
            };
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.control);
                VuelveAlMapa(p);
                const double antes = Escala(p);
                ASSERT_GT(antes, 0.0);
                ASSERT_TRUE(c.accion(p)) << "no such control";
                const double despues = EsperaOtraEscala(p, antes);
                EXPECT_NEAR(despues / antes, c.factor, 1e-3) << "scale " << antes << " -> " << despues;
            }
            // A tap on the map shows the tool bars and, with them, the scale bar at the width of its bar, whose
            // text names the distance its bar spans at the map's scale; after a zoom step it names the distance
            // its bar spans then. The bars hide again after three seconds without input: a loaded machine may
            // need another tap. A tap on a symbol of the map selects it instead: each tap is made elsewhere.
            VuelveAlMapa(p);
            Barra barra;
            const TPointIG toques[] = {{kAnchoMapa / 2, kAltoMapa / 2},
                                       {kAnchoMapa / 3, kAltoMapa * 2 / 3},
                                       {kAnchoMapa * 2 / 3, kAltoMapa * 2 / 3},
                                       {kAnchoMapa / 3, kAltoMapa / 3}};
            int toque = 0;
            const auto muestra = [&] {
                bool ocultas = false;
                p.EnUI([&](TSarvikApp& app) { ocultas = !app.toolBarsShown; });
                const TPointIG& t = toques[toque++ % 4];
                if (ocultas) p.Toca(t.x, t.y);
                return true;
            };
            const auto muestraLaEscala = [&] {
                bool si = false;
                p.EnUI([&](TSarvikApp& app) {
                    const Barra leida = LeeBarra(app);
                    // What the shown bar last said, for a failing check's message.
                    if (leida.ancho > 0 || barra.ancho == 0) barra = leida;
                    si = leida.ancho >= kAnchoEscala && leida.metros > 0.0 && leida.escala > 0.0 &&
                         std::fabs(leida.pixeles - leida.metros * leida.escala) <
                             std::max(kHolguraBarraPx, kHolguraBarra * leida.metros * leida.escala);
                });
                return si;
            };
            for (int paso = 0; paso < 2; ++paso) {
                SCOPED_TRACE(paso == 0 ? "the scale bar shown" : "the scale bar after a zoom step");
                barra = Barra();
                if (paso == 1) {
                    const double antes = Escala(p);
                    ASSERT_TRUE(TocaEnMapa(p, "zoomIn"));
                    ASSERT_NE(EsperaOtraEscala(p, antes), antes);
                }
                EXPECT_TRUE(e2e::TocaHasta(muestra, muestraLaEscala))
                    << "scale bar " << barra.ancho << " px wide, its bar " << barra.pixeles << " px for \""
                    << barra.texto << "\" at " << barra.escala << " px/m (" << barra.metros * barra.escala << " px); "
                    << barra.vista;
            }
            p.Cierra();
        });
    });
}

// ---- The Tools pages

// Each Tools page opened from the menu as a user would: Skins lists the shipped skins and the skin's day
// themes, and a theme and a skin picked apply; Key assignment lists the eight bindings, and Page Up bound
// to zoom out is saved and zooms out; Profiles opens the profile chooser on the profiles.
TEST(E2eControls, TheToolsPagesListWhatTheyOfferAndApplyTheChoice) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            struct Fila {
                const char* pagina;
                int comanda;
                std::function<void(Programa&)> comprueba; // on the page the entry opened
            };
            const Fila filas[] = {
                {"Skins", kComandaSkins,
                 [](Programa& q) {
                     std::vector<std::string> skins, temas;
                     ASSERT_TRUE(q.EsperaUI([&](TSarvikApp& app) {
                         auto* s = dynamic_cast<TPageMenuSkinManager*>(app.engine->TopPage());
                         if (!s || !s->lstItems) return false;
                         skins.clear(), temas.clear();
                         for (int i = 0; i < s->lstItems->items.Count(); ++i)
                             (size_t(i) < s->skinNames.size() ? skins : temas)
                                 .push_back(s->lstItems->items[i]->label.c_str());
                         return true;
                     })) << "no skin page";
                     EXPECT_EQ(skins, (std::vector<std::string>{"Default", "Night"}));
                     EXPECT_EQ(temas, (std::vector<std::string>{"Green", "Blue"}));
                     std::string tema, skin;
                     q.EnUI([&](TSarvikApp& app) {
                         auto* s = dynamic_cast<TPageMenuSkinManager*>(app.engine->TopPage());
                         ASSERT_TRUE(s && TocaFila(s, s->lstItems, "Blue"));
                         tema = Config().UITheme.d_str().c_str();
                     });
                     EXPECT_EQ(tema, "blue");
                     q.EnUI([&](TSarvikApp& app) {
                         auto* s = dynamic_cast<TPageMenuSkinManager*>(app.engine->TopPage());
                         ASSERT_TRUE(s && TocaFila(s, s->lstItems, "Night"));
                         skin = app.engine->skin.name.c_str();
                     });
                     EXPECT_EQ(skin, "night");
                     q.EnUI([&](TSarvikApp&) { skin = Config().UISkin_Name2.d_str().c_str(); });
                     EXPECT_EQ(skin, "night");
                 }},
                {"Key assignment", kComandaTeclas,
                 [](Programa& q) {
                     int filas = -1;
                     ASSERT_TRUE(q.EsperaUI([&](TSarvikApp& app) {
                         auto* k = dynamic_cast<TPageKeysSelector*>(app.engine->TopPage());
                         if (!k) return false;
                         filas = int(k->combos.size());
                         // Page Up (the seventh binding) runs zoom out from now on.
                         int rePag = -1;
                         for (size_t i = 0; i < k->combos.size(); ++i)
                             if (k->combos[i] && k->combos[i]->tagValue == kTeclaRePag) rePag = int(i);
                         for (size_t o = 0; rePag >= 0 && o < k->offered.size(); ++o)
                             if (k->offered[o] == COMANDA_ALEJAR) {
                                 k->combos[size_t(rePag)]->SetSelectedIndex(int(o));
                                 TPDAUIEngineCommand cambio(k, "comboBoxValueChanged");
                                 cambio.sender = k->combos[size_t(rePag)];
                                 k->OnCommand(cambio);
                             }
                         TPDAUIEngineCommand ok(k, "ok");
                         k->OnCommand(ok);
                         return true;
                     })) << "no key assignment page";
                     EXPECT_EQ(filas, 8);
                     std::string orden;
                     EXPECT_TRUE(q.EsperaUI([&](TSarvikApp& app) {
                         auto& defs = app.engine->keysManager.definitions;
                         for (int d = 0; d < defs.Count(); ++d)
                             if (defs[d]->key == kTeclaRePag) orden = defs[d]->command.c_str();
                         return app.engine->TopPage() == app.rootPage;
                     })) << "the page did not close with ok";
                     EXPECT_EQ(orden, "OrvanEngCommand:102");
                     EXPECT_TRUE(fs::exists(q.casa.inst.datos + "/" + TPageKeysSelector::kFicheroTeclas));
                     const double antes = Escala(q);
                     q.Tecla(SDLK_PAGEUP);
                     const double despues = EsperaOtraEscala(q, antes);
                     EXPECT_NEAR(despues / antes, 1.0 / kPasoZoom, 1e-3) << "Page Up does not zoom out";
                 }},
                {"Profiles", COMANDA_PERFILES,
                 [](Programa& q) {
                     // The profile chooser: the data tree on the profiles, the active one among its rows, each
                     // named after its activity (the driving profile first in the demonstration).
                     int filas = 0;
                     bool activo = false;
                     std::vector<std::string> nombres;
                     ASSERT_TRUE(q.EsperaUI([&](TSarvikApp& app) {
                         auto* t = dynamic_cast<TPageArbolDeDatos*>(app.engine->TopPage());
                         TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                         if (!t || !v || t->raiz != &v->Perfiles() || !t->List()) return false;
                         filas = t->List()->items.Count();
                         nombres.clear();
                         for (int i = 0; i < filas; ++i) {
                             nombres.push_back(t->List()->items[i]->label.c_str());
                             if (auto* perfil = dynamic_cast<TPerfilUsuario*>(t->Row(i)->elemento))
                                 activo = activo || perfil->Numero() == Config().Profile;
                         }
                         return filas > 0;
                     })) << "no profile chooser";
                     EXPECT_TRUE(activo) << filas << " rows, none the active profile";
                     EXPECT_EQ(nombres,
                               (std::vector<std::string>{"Car", "Hiking", "Running", "Road cycling", "Mountain biking",
                                                         "Other activity", "Skiing", "Truck", "Flying"}));
                 }},
            };
            for (const Fila& f : filas) {
                SCOPED_TRACE(f.pagina);
                VuelveAlMapa(p);
                ASSERT_TRUE(TocaHerramienta(p, f.comanda));
                f.comprueba(p);
            }
            p.Cierra();
        });
    });
}

// ---- Switching profile

// A second profile of the home: its name in the chooser and its speed unit, miles per hour (the first
// profile keeps kilometres per hour).
constexpr char kPerfilPaseo[] = "Walking";
constexpr int kNumeroPaseo = 2;
constexpr int kMillasPorHora = 2;

std::string Texto(const DString& d) {
    return d.c_str() ? d.c_str() : "";
}

// The value of [seccion] clave in an ini text; empty when it is not there.
std::string ValorIni(const std::string& ini, const std::string& seccion, const std::string& clave) {
    const size_t s = ini.find("[" + seccion + "]");
    if (s == std::string::npos) return "";
    const size_t fin = ini.find("\n[", s);
    const std::string cuerpo = ini.substr(s, fin == std::string::npos ? std::string::npos : fin - s);
    test_support::RegexMatch m;
    if (!test_support::RegexFinds(cuerpo, m, test_support::Regex("(^|\n)" + clave + "=([^\r\n]*)"))) return "";
    return m[2];
}

// The profile chooser opened from Tools > Profiles, and the row of the second profile tapped as a finger
// would: that profile becomes the active one, its settings apply (the data bar's speed in miles per hour),
// and the choice is stored in the settings file for the next start.
TEST(E2eControls, TappingAProfileInTheChooserMakesItActiveAndAppliesItsSettings) {
    e2e::CasaDemo casa;
    test_support::Spit(casa.inst.datos + "/gps02.ini", std::string("[TiempoReal]\r\nProfileDefinition=") +
                                                           kPerfilPaseo + "\r\nProfileActivity=1\r\n[Units]\r\n" +
                                                           "Unidad_Velocidad=" + std::to_string(kMillasPorHora) +
                                                           "\r\n");
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            int activo = -1;
            p.EnUI([&](TSarvikApp&) { activo = Config().Profile; });
            ASSERT_NE(activo, kNumeroPaseo);
            ASSERT_TRUE(TocaHerramienta(p, COMANDA_PERFILES));
            // The row once the chooser has painted it.
            TRectIG fila{0, 0, 0, 0};
            std::string filas;
            ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* t = dynamic_cast<TPageArbolDeDatos*>(app.engine->TopPage());
                TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                if (!t || !v || t->raiz != &v->Perfiles() || !t->List()) return false;
                filas.clear();
                for (int i = 0; i < t->List()->items.Count(); ++i) {
                    auto* perfil = dynamic_cast<TPerfilUsuario*>(t->Row(i)->elemento);
                    filas += Texto(t->List()->items[i]->label) + "; ";
                    if (perfil && perfil->Numero() == kNumeroPaseo) fila = t->List()->items[i]->itemRect;
                }
                return fila.right > fila.left && fila.bottom > fila.top;
            })) << "no painted row of the second profile among: "
                << filas;
            EXPECT_NE(filas.find(kPerfilPaseo), std::string::npos) << filas;
            p.Toca((fila.left + fila.right) / 2, (fila.top + fila.bottom) / 2);
            int unidad = -1;
            std::string pagina;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                activo = Config().Profile;
                unidad = Config().Unidad_Velocidad;
                pagina = app.engine->TopPage()->pageName.c_str();
                return activo == kNumeroPaseo && !dynamic_cast<TPageArbolDeDatos*>(app.engine->TopPage());
            })) << "after the tap: profile "
                << activo << ", on top " << pagina;
            EXPECT_EQ(unidad, kMillasPorHora);
            VuelveAlMapa(p);
            // The data bar shows the speed in the profile's unit once fixes come.
            ASSERT_TRUE(gps.EnviaHastaFix(3));
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* raiz = dynamic_cast<TPDAUIEngineElementBox*>(app.rootPage);
                VectorP<TPDAUIEngineElement> todos(16, 16, false);
                if (raiz) raiz->CollectDescendants(todos, true);
                for (int i = 0; i < todos.Count(); ++i)
                    if (todos[i] && todos[i]->visible && Texto(todos[i]->label) == "MPH") return true;
                return false;
            })) << "no speed in miles per hour on the map";
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
    EXPECT_EQ(ValorIni(casa.Ini(), "TiempoReal", "Profile"), std::to_string(kNumeroPaseo)) << "not stored";
}

// ---- Save as

// The page on top as the file dialog; null when it is another. UI thread.
TPageFileOpen* Dialogo(TSarvikApp& app) {
    return dynamic_cast<TPageFileOpen*>(app.engine->TopPage());
}

// The demonstration's track saved under another name as a user would: Save as on the selected track opens
// the file dialog on the track's own format (GPX); the user types the home's data folder and a new name, and
// the check mark of the bottom bar saves it there, with the list's first row ("..") selected as it is when
// the dialog opens; the file written is the track in GPX.
TEST(E2eControls, SaveAsSavesWithTheBottomBarsCheckMarkInTheFilesOwnFormat) {
    e2e::CasaDemo casa;
    const std::string carpeta = casa.inst.datos + "/SarvikData/Data";
    const std::string guardado = carpeta + "/evening.gpx";
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            int puntos = 0;
            p.EnUI([&](TSarvikApp& app) {
                TDatos_Orvandal* d = app.engineInterface.Datos();
                ASSERT_GT(d->Tracks().Count(), 0) << "the demonstration loads its drive";
                auto* track = dynamic_cast<TTrack*>(d->Tracks()[0]);
                ASSERT_NE(track, nullptr);
                puntos = track->NumPuntos();
                app.engineInterface.Visor()->SetObjetoSeleccionado(track, -1);
                // As the track's menu sends it: run once the loop is free.
                app.PostEngineCommand(TCommandOrvandaladv(COMANDA_GUARDAR_ELEMENTO_COMO, ""));
            });
            std::string tipo;
            TRectIG ok{0, 0, 0, 0};
            ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                TPageFileOpen* f = Dialogo(app);
                if (!f || !f->barOk || !f->barOk->visible || !f->cbbFileType || !f->lstElements) return false;
                tipo = f->cbbFileType->value.c_str() ? f->cbbFileType->value.c_str() : "";
                // What the user types: the home's data folder, then a new name.
                f->txtFolder->value = carpeta.c_str();
                TPDAUIEngineCommand carpetaCambiada(f, "folderNameChanged");
                f->OnCommand(carpetaCambiada);
                f->txtFile->value = "evening";
                TPDAUIEngineCommand nombre(f, "fileNameChangedAndLeaved");
                f->OnCommand(nombre);
                f->lstElements->selectedIndex = 0;
                ok = f->barOk->GetScreenRect();
                return std::string(f->currentFolder.c_str()) == carpeta && ok.right > ok.left;
            })) << "no save dialog on the home's data folder";
            EXPECT_NE(tipo.find("*.gpx"), std::string::npos) << "the dialog proposes " << tipo;
            EXPECT_TRUE(e2e::TocaHasta(
                [&] {
                    p.Toca((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
                    return true;
                },
                [&] {
                    bool cerrado = false;
                    p.EnUI([&](TSarvikApp& app) { cerrado = Dialogo(app) == nullptr; });
                    return cerrado && fs::exists(guardado);
                }))
                << "the bottom bar's check mark saved nothing at " << guardado;
            const std::string gpx = test_support::Slurp(guardado);
            EXPECT_NE(gpx.find("<gpx"), std::string::npos) << gpx.substr(0, 200);
            size_t trkpt = 0;
            for (size_t at = gpx.find("<trkpt"); at != std::string::npos; at = gpx.find("<trkpt", at + 1))
                ++trkpt;
            EXPECT_EQ(trkpt, size_t(puntos)) << "points written of the track's " << puntos;
            p.Cierra();
        });
    });
}

// ---- Fit all

// A waypoint file far from Monaco: one waypoint in Paris, about 690 km away.
constexpr char kGpxLejos[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="e2e" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="48.8584" lon="2.2945"><name>Paris Tower</name></wpt>
</gpx>
)";
constexpr double kLatParis = 48.8584, kLonParis = 2.2945;
// Monaco's harbour, where the drive goes round.
constexpr double kLatMonaco = 43.7350, kLonMonaco = 7.4230;

// Where the point lies on the map's drawing rectangle: 1 inside, 0 outside, -1 not known. Measured from the
// view's centre and scale (a plan view, north up, as Fit all leaves it) on the sphere: within a few per cent,
// which the check's margins leave room for. UI thread.
int EnVista(TSarvikApp& app, double lat, double lon) {
    constexpr double kMetrosPorGrado = 111320.0;
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    IDC_Orvandal* dc = v ? v->ContextoMapa() : nullptr;
    if (!dc) return -1;
    const TRectIG r = dc->GetDrawRect();
    TPuntoCoord c;
    if (!dc->ScreenToGeo(TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), c)) return -1;
    const double escala = dc->GetScale();
    const double dy = (lat - c.Latitud()) * kMetrosPorGrado * escala;
    const double dx = (lon - c.Longitud()) * kMetrosPorGrado * std::cos(c.Latitud() * M_PI / 180.0) * escala;
    return std::fabs(dx) < (r.right - r.left) / 2.0 && std::fabs(dy) < (r.bottom - r.top) / 2.0 ? 1 : 0;
}

// Both ends of the data (the Paris waypoint and the car in Monaco) in the view, and the scale; UI thread.
struct Encuadre {
    int paris = -1, monaco = -1;
    double escala = 0.0;
    bool volando = false;
    std::string vista; // the view's centre and the data's extent, for a failing check's message
};
Encuadre MiraEncuadre(TSarvikApp& app, double latCoche, double lonCoche) {
    Encuadre e;
    e.paris = EnVista(app, kLatParis, kLonParis);
    e.monaco = EnVista(app, latCoche, lonCoche);
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    if (IDC_Orvandal* dc = v ? v->ContextoMapa() : nullptr) {
        e.escala = dc->GetScale();
        const TRectIG r = dc->GetDrawRect();
        TPuntoCoord c;
        if (dc->ScreenToGeo(TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), c))
            e.vista = "centre " + std::to_string(c.Latitud()) + ", " + std::to_string(c.Longitud());
        TPuntoCoord a;
        if (dc->extent.Centro(a))
            e.vista += "; data centre " + std::to_string(a.Latitud()) + ", " + std::to_string(a.Longitud()) + ", " +
                       std::to_string(dc->extent.Ancho_Metros()) + " x " + std::to_string(dc->extent.Alto_Metros()) +
                       " m";
        e.vista += "; scale " + std::to_string(e.escala) + "; rect " + std::to_string(r.right - r.left) + " x " +
                   std::to_string(r.bottom - r.top) + "; mode " + std::to_string(int(dc->mode)) + ", pitch " +
                   std::to_string(dc->pitch);
    }
    e.volando = v && v->Transicion() && v->Transicion()->Activo();
    return e;
}

// A file opened far from the start's data (about 690 km): Fit all, asked from the View menu while the car is
// followed, flies to a view holding both, and the view stays there while fixes come (the follow does not take
// it back to the car).
TEST(E2eControls, FitAllShowsFilesFarApartAndStaysWhileTheCarDrives) {
    e2e::CasaDemo casa;
    const std::string gpx = casa.inst.datos + "/SarvikData/Data/paris.gpx";
    test_support::Spit(gpx, kGpxLejos);
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            p.EnUI([&](TSarvikApp& app) { app.engineInterface.Visor()->Abre_Archivo_SinThread(gpx.c_str(), ""); });
            ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) { return e2e::BalizaDeNombre(app, "Paris Tower") != nullptr; }))
                << "the far file did not open";
            // The car is live and followed (the opened file took the view: Centre on GPS brings it back to the
            // car): the view is on it, far from Paris.
            ASSERT_TRUE(gps.EnviaHastaFix(10));
            p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(COMANDA_RECENTRAR_GPS); });
            ASSERT_TRUE(gps.Envia(2));
            const e2e::Epoca& coche = gps.Ultima();
            ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                const Encuadre e = MiraEncuadre(app, coche.lat, coche.lon);
                return !e.volando && e.monaco == 1 && e.paris == 0;
            })) << "the view is not on the car";

            VuelveAlMapa(p);
            const std::vector<Entrada> es = AbreMenuVer(p);
            const Entrada* todo = BuscaEntrada(es, COMANDA_VER_TODO);
            ASSERT_TRUE(todo && todo->habilitada) << ListaEntradas(es);
            TocaEntrada(p, *todo);
            Encuadre e;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                e = MiraEncuadre(app, kLatMonaco, kLonMonaco);
                return !e.volando && e.paris == 1 && e.monaco == 1;
            })) << "after Fit all: Paris "
                << e.paris << ", Monaco " << e.monaco << ", flying " << e.volando << "; " << e.vista;
            const double escala = e.escala;
            // The two lie 570 km apart north to south: the fitted scale (pixels per metre) lets the map's
            // 480-pixel height hold that and not many times more.
            EXPECT_LT(escala, 480.0 / 570000.0);
            EXPECT_GT(escala, 480.0 / 570000.0 / 4.0);

            // Fixes keep coming: the view stays on both.
            for (int n = 0; n < 5; ++n) {
                ASSERT_TRUE(gps.Envia(2));
                p.EsperaLog("zzz-never", 400);
            }
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                e = MiraEncuadre(app, kLatMonaco, kLonMonaco);
                return !e.volando;
            }));
            EXPECT_EQ(e.paris, 1) << "the follow took the view back to the car; " << e.vista;
            EXPECT_EQ(e.monaco, 1) << e.vista;
            EXPECT_NEAR(e.escala / escala, 1.0, 0.05);
            p.Cierra();
        });
    });
}

// ---- The track log

// The track log's state setting: 1 recording, -1 paused, 0 stopped.
int EstadoRegistro() {
    return Config().GravarTrack_MovingMap.GetValor();
}

// The points of the own mobile's live track log; 0 without one. UI thread.
int PuntosDelRegistro(TSarvikApp& app) {
    TControlFlota* flota = e2e::Flota(app);
    TDatosMovilMovingMap* propio = flota ? flota->MovilPropio() : nullptr;
    if (!propio) return 0;
    TThreadBlockElem bloqueo(propio, false, "E2eControls");
    TTrack* t = propio->track_grabacion;
    if (!t) return 0;
    TThreadBlockElem bloqueoTrack(t, false, "E2eControls-2");
    return t->NumPuntos();
}

// The track log files under the home: name and size.
std::map<std::string, uintmax_t> FicherosRegistro(const std::string& casa) {
    std::map<std::string, uintmax_t> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(casa, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        for (char& c : ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (it->is_regular_file() && (ext == ".TRK" || ext == ".GPX" || ext == ".IGC") &&
            test_support::RegexMatches(it->path().filename().string(),
                                       test_support::Regex(R"(\d{4}-\d{2}-\d{2}-\d{2}.*)")))
            out[fs::relative(it->path(), casa).generic_string()] = it->file_size();
    }
    return out;
}

// The track log page opened from the Tools menu, and each of its buttons tapped in turn: its notice in words
// comes on top (the stop's over the trip review it opens), the state it tells is the one kept, and the page
// shows it when opened again. The program then ends with the log stopped.
TEST(E2eControls, TheTrackLogButtonsChangeTheStateShownAndTheLogFileWithANoticeInWords) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            ASSERT_TRUE(gps.EnviaHastaFix(20));
            int estado = 0;
            p.EnUI([&](TSarvikApp&) { estado = EstadoRegistro(); });
            ASSERT_EQ(estado, 0) << "the demonstration starts with the track log stopped";

            struct Paso {
                const char* boton;
                int estado;         // the state after the tap
                const char* aviso;  // the notice's text
                const char* rotulo; // the state the page shows
            };
            const Paso pasos[] = {
                {"trackRecord", 1, "{H684}", "{H1108}"},
                {"trackPause", -1, "{H655}", "{H1109}"},
                {"trackPause", 1, "{H656}", "{H1108}"},
                {"trackStop", 0, "{H1126}", "{H1110}"},
            };
            for (const Paso& paso : pasos) {
                SCOPED_TRACE(paso.boton + std::string(" to ") + std::to_string(paso.estado));
                VuelveAlMapa(p);
                ASSERT_TRUE(TocaHerramienta(p, COMANDA_MENU_TRACKLOG));
                int x = -1, y = -1;
                std::string pagina;
                ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                    TPDAUIEngineElementPage* arriba = app.engine->TopPage();
                    pagina = arriba->pageName.c_str();
                    TPDAUIEngineElement* b = Programa::BuscaComando(arriba, paso.boton);
                    if (!b || !b->visible || !b->enabled) return false;
                    const TRectIG r = b->GetScreenRect();
                    x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
                    return true;
                })) << "no enabled "
                    << paso.boton << " on " << pagina;
                p.Toca(x, y);
                // The notice, in words, over the page; then the state it tells is the one shown.
                std::string aviso, esperado;
                ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                    pagina = app.engine->TopPage()->pageName.c_str();
                    auto* caja = dynamic_cast<TPageMessageBox*>(app.engine->TopPage());
                    if (!caja) return false;
                    aviso = caja->message.c_str();
                    esperado = app.engine->TranslateText(DString(paso.aviso)).c_str();
                    caja->Close(1);
                    return true;
                })) << "no notice; on top: "
                    << pagina;
                EXPECT_EQ(aviso, esperado);
                EXPECT_GT(aviso.size(), 3u);
                p.EnUI([&](TSarvikApp&) { estado = EstadoRegistro(); });
                EXPECT_EQ(estado, paso.estado);
                if (paso.estado == 1) {
                    // The receiver talks on while the log records, as a receiver does every second: the log
                    // takes its fixes.
                    bool toma = false;
                    for (int n = 0; n < 20 && !toma && gps.Envia(1); ++n)
                        toma = p.EsperaUI([](TSarvikApp& app) { return PuntosDelRegistro(app) > 0; }, 1000);
                    EXPECT_TRUE(toma) << "the recording log took no fix";
                }
                if (paso.estado == 0) {
                    // Stopped: the log's file is written in the track folder (not only the backup log in its
                    // "trash"), named by the date of the fixes, and stays as it is while fixes come.
                    const auto antes = FicherosRegistro(casa.inst.datos);
                    ASSERT_FALSE(antes.empty()) << "no track log file under " << casa.inst.datos;
                    const std::string fecha = "2023-11-14";
                    bool conFecha = false;
                    std::string todos;
                    for (const auto& f : antes) {
                        todos += f.first + " (" + std::to_string(f.second) + " bytes) ";
                        conFecha =
                            conFecha || (f.first.find("/trash/") == std::string::npos &&
                                         fs::path(f.first).filename().string().rfind(fecha, 0) == 0 && f.second > 0);
                    }
                    EXPECT_TRUE(conFecha) << "no log named by the date beside the backup: " << todos << "\n"
                                          << e2e::LineasDelLog(casa.Log(), "rack");
                    ASSERT_TRUE(gps.EnviaHastaFix(40));
                    p.EsperaLog("zzz-never", 1500);
                    // The stopped log keeps its size; the backup log, in the track folder's "trash", goes on
                    // taking the fixes while nothing records (and is saved every ten seconds).
                    const auto despues = FicherosRegistro(casa.inst.datos);
                    for (const auto& f : antes) {
                        auto it = despues.find(f.first);
                        ASSERT_NE(it, despues.end()) << f.first;
                        if (f.first.find("/trash/") == std::string::npos) {
                            EXPECT_EQ(it->second, f.second) << f.first;
                        }
                    }
                }
                // The page, opened again, shows the state.
                VuelveAlMapa(p);
                ASSERT_TRUE(TocaHerramienta(p, COMANDA_MENU_TRACKLOG));
                std::string rotulo, rotuloEsperado;
                EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(app.engine->TopPage());
                    TPDAUIEngineElement* l = caja ? caja->FindElementById("lblTrackStatus", false) : nullptr;
                    rotulo = l ? l->label.c_str() : "";
                    rotuloEsperado = app.engine->TranslateText(DString(paso.rotulo)).c_str();
                    return rotulo == rotuloEsperado;
                })) << rotulo
                    << " instead of " << rotuloEsperado;
            }
            p.Cierra();
        });
    });
}

} // namespace
