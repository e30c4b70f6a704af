// The map page's controls end to end, on the demonstration run through its window (e2e_program.h): each
// zoom control (the page's buttons, the keypad and page keys of the shipped key table, the View menu's
// entries) changes the map's scale by one step; the track log's record, pause, resume and stop change the
// state the page shows and the log's file, each with its notice in words.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <regex>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/navpages/status_common.h"
#include "app/pages/page_main_menu.h"
#include "app/pages/page_message_box.h"
#include "e2e_program.h"
#include "model/dataset/commands.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"

namespace {

using e2e::Programa;
namespace fs = std::filesystem;

// One zoom step grows or shrinks the scale by this factor.
constexpr double kPasoZoom = 1.25;
// The View submenu's zoom entries and the tools' track log page.
constexpr int kComandaAcercar = 101, kComandaAlejar = 102;
constexpr int kComandaRegistro = 600;
constexpr int kSubmenu = -1;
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

// The centre of the first visible element of the map page whose command is comando; false without one.
bool TocaEnMapa(Programa& p, const char* comando) {
    int x = -1, y = -1;
    p.EnUI([&](TSarvikApp& app) {
        TPDAUIEngineElement* b = Programa::BuscaComando(app.mapPage, comando);
        if (!b || !b->visible) return;
        const TRectIG r = b->GetScreenRect();
        x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    });
    if (x < 0) return false;
    p.Toca(x, y);
    return true;
}

// ---- The main menu

struct Entrada {
    int comanda;
    std::string etiqueta;
    TRectIG rect;
    bool habilitada;
};

std::vector<Entrada> EntradasMenu(TSarvikApp& app) {
    std::vector<Entrada> out;
    auto* menu = dynamic_cast<TPageMenu*>(app.engine->TopPage());
    if (!menu) return out;
    for (TPDAUIEngineElement* contenedor : {menu->boxMenuItems, menu->boxSubMenuItems}) {
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(contenedor);
        if (!caja || !caja->visible) continue;
        for (int i = 0; i < caja->GetChildCount(); ++i) {
            TPDAUIEngineElement* b = caja->ChildAt(i);
            const TItemComanda* e = menu->EntryOf(b);
            auto* bb = dynamic_cast<TPDAUIEngineElementBox*>(b);
            if (!e || !bb || !b->visible) continue;
            TPDAUIEngineElement* l = bb->FindElementById("lblLabel", false);
            out.push_back({e->command, l ? l->label.c_str() : "", b->GetScreenRect(), b->enabled != 0});
        }
    }
    return out;
}

const Entrada* Busca(const std::vector<Entrada>& es, int comanda, const std::string& etiqueta = "") {
    for (const Entrada& e : es)
        if (e.comanda == comanda && (etiqueta.empty() || e.etiqueta == etiqueta)) return &e;
    return nullptr;
}

std::string Lista(const std::vector<Entrada>& es) {
    std::string s;
    for (const Entrada& e : es)
        s += std::to_string(e.comanda) + " \"" + e.etiqueta + "\"" + (e.habilitada ? "" : " (disabled)") + "; ";
    return s;
}

void TocaEntrada(Programa& p, const Entrada& e) {
    p.Toca((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2);
}

// Opens the main menu with the map page's menu button and then its View submenu; the submenu's entries, or
// none when either did not come.
std::vector<Entrada> AbreMenuVer(Programa& p) {
    std::vector<Entrada> es;
    if (!TocaEnMapa(p, "showMenu")) return es;
    if (!p.EsperaUI([&](TSarvikApp& app) {
            es = EntradasMenu(app);
            return Busca(es, kSubmenu, "View") != nullptr;
        }))
        return {};
    TocaEntrada(p, *Busca(es, kSubmenu, "View"));
    p.EsperaUI([&](TSarvikApp& app) {
        es = EntradasMenu(app);
        return Busca(es, kComandaAcercar) != nullptr;
    });
    return es;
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
                     const Entrada* e = Busca(es, kComandaAcercar);
                     EXPECT_TRUE(e && e->habilitada) << Lista(es);
                     if (!e) return false;
                     TocaEntrada(q, *e);
                     return true;
                 },
                 kPasoZoom},
                {"View > Zoom out",
                 [](Programa& q) {
                     const std::vector<Entrada> es = AbreMenuVer(q);
                     const Entrada* e = Busca(es, kComandaAlejar);
                     EXPECT_TRUE(e && e->habilitada) << Lista(es);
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
            // A tap on the map shows the tool bars and, with them, the scale bar at the width of its bar.
            VuelveAlMapa(p);
            p.Toca(kAnchoMapa / 2, kAltoMapa / 2);
            int ancho = 0;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* pagina = dynamic_cast<TPDAUIEngineElementBox*>(app.mapPage);
                TPDAUIEngineElement* caja = pagina ? pagina->FindElementById("boxScalebar", false) : nullptr;
                TPDAUIEngineElement* barra = pagina ? pagina->FindElementById("usercontrolMapScale", false) : nullptr;
                if (!caja || !barra || !app.toolBarsShown || !caja->visible) return false;
                const TRectIG r = barra->GetScreenRect();
                ancho = r.right - r.left;
                return ancho >= kAnchoEscala;
            })) << "scale bar "
                << ancho << " px wide";
            p.Cierra();
        });
    });
}

// ---- The track log

// The track log's state setting: 1 recording, -1 paused, 0 stopped.
int EstadoRegistro() {
    return Config().GravarTrack_MovingMap.GetValor();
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
            std::regex_match(it->path().filename().string(), std::regex(R"(\d{4}-\d{2}-\d{2}-\d{2}.*)")))
            out[fs::relative(it->path(), casa).generic_string()] = it->file_size();
    }
    return out;
}

// Each button of the track log page, tapped in turn: its notice in words comes on top (the stop's over the
// trip review it opens), the state it tells is the one kept, and the page shows it when opened again. The
// program then ends with the log stopped.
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
                p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(kComandaRegistro); });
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
                })) << "no notice; on top: " << pagina;
                EXPECT_EQ(aviso, esperado);
                EXPECT_GT(aviso.size(), 3u);
                p.EnUI([&](TSarvikApp&) { estado = EstadoRegistro(); });
                EXPECT_EQ(estado, paso.estado);
                if (paso.estado == 0) {
                    // Stopped: the log's file is written, named by the date of the fixes, and stays as it is
                    // while fixes come.
                    const auto antes = FicherosRegistro(casa.inst.datos);
                    ASSERT_FALSE(antes.empty()) << "no track log file under " << casa.inst.datos;
                    const std::string fecha = "2023-11-14";
                    bool conFecha = false;
                    for (const auto& f : antes)
                        conFecha = conFecha || (fs::path(f.first).filename().string().rfind(fecha, 0) == 0 &&
                                                f.second > 0);
                    EXPECT_TRUE(conFecha) << antes.begin()->first;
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
                p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(kComandaRegistro); });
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
