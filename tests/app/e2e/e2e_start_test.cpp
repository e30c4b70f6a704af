// The program end to end on the demonstration home, as a user meets it: it starts on the map of Monaco with
// the drive's track and the town's waypoints; ten fixes of the drive move the position marker to the tenth
// fix with the data bar showing its speed; the map page's menu button opens the main menu with its entries
// (in Spanish under the Spanish profile); its quit entry asks, and "yes" ends the program in order, leaving
// no thread behind and the last position in gps.ini. Each step ends in a golden frame (tests/data/e2e).
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/navpages/data_field_item.h"
#include "app/navpages/map_status_controls.h"
#include "app/pages/dialogs/page_input_save_files.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/dialogs/page_message_box.h"
#include "e2e_program.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/commands/commands.h"
#include "model/dataset/workspace_files.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"

namespace {

using e2e::BuscaEntrada;
using e2e::Entrada;
using e2e::EntradasMenu;
using e2e::kSubmenu;
using e2e::ListaEntradas;
using e2e::Programa;
using e2e::TocaEntrada;
namespace fs = std::filesystem;

// Waits for the main menu on top with at least one entry and answers its entries.
std::vector<Entrada> EsperaMenu(Programa& p) {
    std::vector<Entrada> es;
    p.EsperaUI([&](TSarvikApp& app) {
        es = EntradasMenu(app);
        return !es.empty();
    });
    return es;
}

// The map page's menu button, tapped until the main menu is on top (a tap while the start-up still works
// may be taken by it); false when there is no button or no menu came within the bound.
bool AbreMenu(Programa& p) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kArranqueMs);
    while (std::chrono::steady_clock::now() < fin) {
        int x = -1, y = -1;
        p.EnUI([&](TSarvikApp& app) {
            TPDAUIEngineElement* b = Programa::BuscaComando(app.engine->TopPage(), "showMenu");
            if (!b) b = Programa::BuscaComando(app.mapPage, "showMenu");
            if (!b) return;
            const TRectIG r = b->GetScreenRect();
            x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        });
        if (x < 0) return false;
        p.Toca(x, y);
        if (p.EsperaUI([](TSarvikApp& app) { return dynamic_cast<TPageMenu*>(app.engine->TopPage()) != nullptr; },
                       5000))
            return true;
    }
    return false;
}

TDatosMovilMovingMap* MovilPropio(TSarvikApp& app) {
    TControlFlota* flota = e2e::Flota(app);
    return flota ? flota->MovilPropio() : nullptr;
}

// The text of the data bar's speed value, empty when the bar shows none. UI thread.
std::string VelocidadBarra(TSarvikApp& app) {
    for (TPDAUIEngineElementPage* p : {app.mapPage, app.rootPage}) {
        auto* pagina = dynamic_cast<TPDAUIEngineElementBox*>(p);
        if (!pagina) continue;
        VectorP<TPDAUIEngineElement> todos(64, 64, false);
        pagina->CollectDescendants(todos, true);
        for (int i = 0; i < todos.Count(); ++i) {
            // The speed control the data bar shows (the one laid out on the screen: the bar's templates keep
            // copies of no size), or a data field item of the speed.
            if (auto* v = dynamic_cast<TUserControlVelocity*>(todos[i])) {
                const TRectIG r = v->GetScreenRect();
                if (v->lblValue && r.right > r.left && r.bottom > r.top) return v->lblValue->label.c_str();
                continue;
            }
            auto* g = dynamic_cast<TGadgetPolivalentDataItem*>(todos[i]);
            if (!g || g->field != CAMPO_VELOCIDAD_MOVIL) continue;
            g->Refresh();
            // An item that holds the speed control shows the value there.
            if (TPDAUIEngineElement* l = g->FindElementById("lblValue", false); l && !l->label.IsEmpty())
                return l->label.c_str();
        }
    }
    return "";
}

// The first number of a text (a decimal comma read as a point); NaN without one.
double Numero(std::string t) {
    for (char& c : t)
        if (c == ',') c = '.';
    const size_t i = t.find_first_of("0123456789");
    return i == std::string::npos ? std::nan("") : std::strtod(t.c_str() + i, nullptr);
}

// The latitude and longitude of "[TiempoReal] LastGPSPosition=A,43.731000ºN,7.419000ºE".
bool UltimaPosicion(const std::string& ini, double& lat, double& lon) {
    const std::string clave = "LastGPSPosition=";
    const size_t i = ini.find(clave);
    if (i == std::string::npos) return false;
    const std::string linea = ini.substr(i + clave.size(), ini.find('\n', i) - i - clave.size());
    const std::vector<std::string> c = e2e::Campos(linea);
    if (c.size() < 3) return false;
    lat = std::strtod(c[1].c_str(), nullptr);
    lon = std::strtod(c[2].c_str(), nullptr);
    if (c[1].find('S') != std::string::npos) lat = -lat;
    if (c[2].find('W') != std::string::npos) lon = -lon;
    return true;
}

// The threads of this process by name.
std::vector<std::string> Hilos() {
    std::vector<std::string> nombres;
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return nombres;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string comm = test_support::Slurp(std::string("/proc/self/task/") + e->d_name + "/comm");
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        nombres.push_back(comm);
    }
    ::closedir(d);
    return nombres;
}

std::vector<e2e::Epoca> Drive() {
    return e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea");
}

TEST(EndToEnd, TheMenuButtonOpensTheMainMenuAndItsExitEndsTheProgramInOrder) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        // A receiver that is there and silent: without one the start tells that the port does not open.
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            // 3. The menu button opens the main menu with its entries.
            ASSERT_TRUE(AbreMenu(p)) << "the map page shows no menu button";
            std::vector<Entrada> raiz = EsperaMenu(p);
            ASSERT_FALSE(raiz.empty()) << "the main menu shows no entries";
            EXPECT_NE(BuscaEntrada(raiz, COMANDA_BUSCAR_DIRECCION, "Find address"), nullptr) << ListaEntradas(raiz);
            EXPECT_NE(BuscaEntrada(raiz, COMANDA_ARBOL_DATOS, "Data"), nullptr) << ListaEntradas(raiz);
            const Entrada* fichero = BuscaEntrada(raiz, kSubmenu, "File");
            ASSERT_NE(fichero, nullptr) << ListaEntradas(raiz);
            p.Dorada("e2e_3_main_menu");
            TocaEntrada(p, *fichero);
            std::vector<Entrada> archivo;
            p.EsperaUI([&](TSarvikApp& app) {
                archivo = EntradasMenu(app);
                return BuscaEntrada(archivo, COMANDA_SALIR) != nullptr;
            });
            EXPECT_NE(BuscaEntrada(archivo, COMANDA_ABRIR_FICHERO, "Open file"), nullptr) << ListaEntradas(archivo);
            const Entrada* salir = BuscaEntrada(archivo, COMANDA_SALIR, "Exit");
            ASSERT_NE(salir, nullptr) << ListaEntradas(archivo);

            // 7. The quit entry asks; "yes" leads through the save-files page (or past it, when nothing was
            // modified) to the end.
            TocaEntrada(p, *salir);
            ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) {
                auto* q = dynamic_cast<TPageMessageBox*>(app.engine->TopPage());
                return q && q->kind == TPageMessageBox::kSalir;
            })) << "the quit entry asked nothing";
            p.Dorada("e2e_7_quit_question");
            ASSERT_TRUE(p.TocaComando("yes"));
            // The save-files page, when the run modified anything, is answered with its own "yes".
            for (int i = 0; i < 2 && !p.Terminado(); ++i) {
                bool guardar = false;
                p.EsperaUI(
                    [&](TSarvikApp& app) {
                        guardar = dynamic_cast<TPageInputSaveFiles*>(app.engine->TopPage()) != nullptr;
                        return guardar;
                    },
                    3000);
                if (guardar) p.TocaComando("yes");
            }
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
        EXPECT_TRUE(programa.Iniciado());
        // Nothing of the program runs on: the threads it started have ended.
        const std::vector<std::string> hilos = Hilos();
        EXPECT_EQ(hilos.size(), 1u) << "threads left: " << ::testing::PrintToString(hilos);
    });
}

TEST(EndToEnd, StartsOnMonacoFollowsTheDriveAndSavesTheLastViewAtTheEnd) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        const e2e::Epoca* decimo = gps.Fix(10);
        ASSERT_NE(decimo, nullptr) << "the drive has fewer than ten fixes";
        const std::string espacio = casa.inst.datos + "/default.cjt";
        TEspacioTrabajo vista_final;
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            // 1. The start: the map page on Monaco with the drive's track and the town's waypoints.
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            int mapas = 0, tracks = 0, balizas = 0;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TDatos_Orvandal* d = app.engineInterface.Datos();
                mapas = d->Mapas().NumMapas(), tracks = d->Tracks().Count(), balizas = d->Balizas().Count();
            }));
            EXPECT_GE(mapas, 1);
            EXPECT_GE(tracks, 1);
            EXPECT_GE(balizas, 1);
            p.Dorada("e2e_1_start");

            // 2. Ten fixes: the marker is drawn where the viewer projects the tenth, the data bar shows its speed.
            ASSERT_TRUE(gps.EnviaHastaFix(10));
            // The receiver stands at the tenth fix, repeating it, so that the program does not take the
            // silence for a lost signal while the test looks.
            std::atomic<bool> parado{false};
            std::thread repite([&] {
                while (!parado) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    if (!parado) gps.Repite();
                }
            });
            struct Para {
                std::atomic<bool>& parado;
                std::thread& hilo;
                ~Para() {
                    parado = true;
                    hilo.join();
                }
            } para{parado, repite};
            TPointIG marcador{}, proyectado{};
            const bool en_sitio = p.EsperaUI([&](TSarvikApp& app) {
                TDatosMovilMovingMap* m = MovilPropio(app);
                TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                TPuntoCoord fix;
                fix.De_Doubles(decimo->lon, decimo->lat);
                if (!m || !v || !v->Contexto().GeoToScreen(fix, proyectado)) return false;
                marcador = m->punto_pantalla;
                return std::abs(marcador.x - proyectado.x) <= 1 && std::abs(marcador.y - proyectado.y) <= 1;
            });
            EXPECT_TRUE(en_sitio) << "marker at " << marcador.x << "," << marcador.y << ", the tenth fix projects to "
                                  << proyectado.x << "," << proyectado.y;
            std::string velocidad;
            p.EsperaUI([&](TSarvikApp& app) {
                velocidad = VelocidadBarra(app);
                return std::fabs(Numero(velocidad) - decimo->kmh()) <= 0.5;
            });
            EXPECT_NEAR(Numero(velocidad), decimo->kmh(), 0.5) << "the data bar shows \"" << velocidad << "\"";
            // The view follows the drive: the frame once it has come to rest on the tenth fix.
            uint32_t motivos = 0;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                motivos = v != nullptr ? v->MotivosMovimiento() : 0;
                return v != nullptr && !v->Modo_CPU100();
            })) << "the map view did not come to rest (what moved it last: "
                << motivos << ")";
            p.Dorada("e2e_2_ten_fixes");

            // The view at the end, as the viewer would save it; nothing is saved before the end.
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                ASSERT_TRUE(app.engineInterface.Visor()->Rellena_Vista_Workspace(vista_final));
            }));
            EXPECT_FALSE(fs::exists(espacio)) << espacio << " was written before the end";
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
        EXPECT_TRUE(programa.Iniciado());
        // Nothing of the program runs on: the threads it started have ended.
        const std::vector<std::string> hilos = Hilos();
        EXPECT_EQ(hilos.size(), 1u) << "threads left: " << ::testing::PrintToString(hilos);
        // The last position is in the settings file after the end. It is kept at the first fix of each minute:
        // the drive's first ten fixes (22:13:20 to 22:13:29) lie in one minute, so it is the first fix's.
        const e2e::Epoca* primero = gps.Fix(1);
        double lat = 0, lon = 0;
        ASSERT_TRUE(UltimaPosicion(casa.Ini(), lat, lon)) << casa.Ini();
        EXPECT_NEAR(lat, primero->lat, 2e-6);
        EXPECT_NEAR(lon, primero->lon, 2e-6);
        // The end saved the open files and the last view to the viewer's workspace.
        TEspacioTrabajo guardado;
        DString error;
        ASSERT_TRUE(guardado.Lee(TStringNomFitx(espacio.c_str()), error)) << espacio << ": " << error.c_str();
        ASSERT_TRUE(guardado.vista_definida);
        // Corners in degrees, within about two metres (the file keeps single precision).
        const TRectCoord& a = guardado.rect_vista;
        const TRectCoord& b = vista_final.rect_vista;
        for (auto [g, f] : {std::pair{a.esquina1.x, b.esquina1.x}, std::pair{a.esquina1.y, b.esquina1.y},
                            std::pair{a.esquina2.x, b.esquina2.x}, std::pair{a.esquina2.y, b.esquina2.y}})
            EXPECT_NEAR(g, f, 2e-5);
        EXPECT_EQ(guardado.mapas.Count(), 1);
        ASSERT_EQ(guardado.relieves.Count(), 1) << "the relief is one of the open files";
        EXPECT_TRUE(fs::is_regular_file(guardado.relieves[0]->nom.c_str())) << guardado.relieves[0]->nom.c_str();
        EXPECT_EQ(guardado.tracks.Count(), 1);
        EXPECT_GE(guardado.balizas.Count(), 1);
    });
}

TEST(EndToEnd, TheSpanishProfileShowsTheMainMenuInSpanish) {
    e2e::CasaDemo casa;
    casa.Ajuste("General", "num_idioma", "1");
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), Drive());
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            e2e::Captura inicio;
            ASSERT_TRUE(p.FrameEstable(inicio));
            ASSERT_TRUE(AbreMenu(p)) << "the map page shows no menu button";
            const std::vector<Entrada> raiz = EsperaMenu(p);
            EXPECT_NE(BuscaEntrada(raiz, COMANDA_BUSCAR_DIRECCION, "Buscar dirección"), nullptr) << ListaEntradas(raiz);
            EXPECT_NE(BuscaEntrada(raiz, COMANDA_ARBOL_DATOS, "Datos"), nullptr) << ListaEntradas(raiz);
            EXPECT_NE(BuscaEntrada(raiz, kSubmenu, "Archivo"), nullptr) << ListaEntradas(raiz);
            EXPECT_NE(BuscaEntrada(raiz, kSubmenu, "Herramientas"), nullptr) << ListaEntradas(raiz);
            p.Dorada("e2e_3_main_menu_es");
            p.Cierra();
        });
    });
}

} // namespace
