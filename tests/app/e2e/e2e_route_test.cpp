// The program end to end, from the address search to navigation: the whole program in process (a child
// process per case, since the engine starts once per process) on the demonstration home (data/demo's
// profile and start workspace with Monaco's map) with automatic routing on in its user profile, its GPS
// slot reading a receiver replayed on a pseudo-terminal (tools/demo/replay_nmea.py) that stands at the end
// of the demonstration drive on the harbour. A driver thread works the program as a user would: the address
// search opened by its command, "M", "O", "N" tapped on the page's keyboard (each key among the enabled ones),
// "Monaco" chosen, the street typed until "Avenue des Papalins" leads the list and chosen, 6 tapped, "ok".
// Twice on the way (on the street's first letter and on the house number) the colours turn from day to night,
// as a run by day sees them turn at the receiver's night-time clock: the page keeps its step and its text.
// The page closes, the own mobile follows the road route the routing thread found, its next manoeuvre lies
// ahead, its length is routino's between the same places (tests/data/e2e/route_routino.txt) and the screen
// is the golden frame tests/data/e2e/route_navigation_800x480.png (ORVAN_REGEN_GOLDEN=1 rewrites it).
// A second case starts the same navigation from a navigate-to link to the house. In both, once the legs ahead
// are detailed, the map page shows the next manoeuvre's picture and the distance to it as the mobile measures
// them, the voice pack of the language is installed, and "Repeat" speaks the manoeuvre's instruction: its
// samples reach the audio output (SDL's disk driver writes them to a file; full volume leaves them unscaled).
// The link case's frame is tests/data/e2e/route_guidance_800x480.png.
// The driver reads and changes the pages only through calls it has the UI thread run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application/program_entry.h"
#include "app/application/sarvik_app.h"
#include "app/elements/guidance_gadgets.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/navpages/navpages_registration.h"
#include "app/navpages/page_map.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/data/page_polivalent_data.h"
#include "app/pages/pages_registration.h"
#include "app/pages/search/search_services.h"
#include "app/startup/program_hooks.h"
#include "app/platform/sound_output.h"
#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine.h"
#include "base/deferred_calls.h"
#include "base/threads.h"
#include "gps/live/fleet.h"
#include "graphics/symbol_cache.h"
#include "gps/live/mobile.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "routing/guidance/manoeuvres.h"
#include "model/dataset/data_set.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "tests/app/application/program_fixture.h"
#include "e2e_program.h"
#include "tests/engine/gps/demo_fixture.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "viewer/device_viewer.h"

namespace {

namespace fs = std::filesystem;
using app_test::EnHijo;
using app_test::Espera;
using app_test::Instalacion;
using demo_test::Punto;

constexpr int kAncho = 800;
constexpr int kAlto = 480;
// Generous: the sanitized program on a loaded machine.
constexpr int kArranqueMs = 120000;
constexpr int kPasoMs = 30000;
// The back key's virtual key code, as the window's key messages bring it.
constexpr intptr_t kTeclaAtras = 27;
constexpr int kRutaMs = 120000;
constexpr int kLlamadaUIS = 60;
constexpr unsigned kLimiteHijoS = 290;
// The replayed receiver's log: this many epochs, one a second from 22:15:00 (longer than a case runs, so
// that the clock of the fixes never goes back when the replayer loops).
constexpr int kEpocas = 600;
// The log's minutes with four decimals place the receiver within a metre of the junction.
constexpr double kEnElCruce = 2.0;
// The house of the address (the node that carries its number) lies 40 m off the street's line.
constexpr double kCercaDeLaCasa = 100.0;
// The frame: at most this share (per mille) of the pixels may differ beyond the usual margin (the clock and
// the live fields change between runs).
constexpr int kMaxDistintosPorMil = 20;
constexpr const char* kRaiz = "Root page first frame:";

// routino's answer (tests/data/e2e/route_routino.txt): the receiver's junction, the junction by the house,
// their shortest route, then the house's node and place.
struct RutaRoutino : demo_test::RutaRoutino {
    double lon_casa = 0, lat_casa = 0;
};

bool LeeRoutino(RutaRoutino& r) {
    if (!demo_test::LeeRoutino(r, "e2e/route_routino.txt") || r.resto.size() < 3) return false;
    r.lon_casa = r.resto[1];
    r.lat_casa = r.resto[2];
    return true;
}

std::string Mayusculas(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Tiene(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// Calls run on the program's UI thread through the engine's deferred calls, waited for by the caller. A call
// the UI thread does not run in time ends the child process: it may still run later, on state that is gone.
class HiloUI : public TBasePostExecute {
public:
    void Corre(std::function<void()> f) {
        auto* tarea = new Tarea{std::move(f), {}};
        std::future<void> hecho = tarea->hecho.get_future();
        PostExecuteF(&HiloUI::Ejecuta, tarea, 0);
        if (hecho.wait_for(std::chrono::seconds(kLlamadaUIS)) != std::future_status::ready) {
            ADD_FAILURE() << "the UI thread ran no call for " << kLlamadaUIS << " s";
            std::fflush(nullptr);
            ::_exit(1);
        }
    }
    // Polls the predicate on the UI thread every 100 ms for at most ms.
    bool EsperaEnUI(const std::function<bool()>& hecho, int ms) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            bool si = false;
            Corre([&] { si = hecho(); });
            if (si) return true;
            if (std::chrono::steady_clock::now() > fin) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    struct Tarea {
        std::function<void()> f;
        std::promise<void> hecho;
    };
    void Ejecuta(void* valor) {
        std::unique_ptr<Tarea> tarea(static_cast<Tarea*>(valor));
        tarea->f();
        tarea->hecho.set_value();
    }
};

// ---- What the driver looks at, on the UI thread

TSarvikApp* App() {
    TPDAUIEngine* engine = TPDAUIEngine::Current();
    return engine != nullptr ? dynamic_cast<TSarvikApp*>(engine->application) : nullptr;
}

TControlFlota* Flota() {
    TSarvikApp* app = App();
    return app != nullptr ? e2e::Flota(*app) : nullptr;
}

TPageMenuAddress* PaginaDireccion() {
    TPDAUIEngine* engine = TPDAUIEngine::Current();
    return engine != nullptr ? dynamic_cast<TPageMenuAddress*>(engine->TopPage()) : nullptr;
}

// The route the own mobile follows; null when it follows none.
TRuta* RutaSeguida() {
    TSarvikApp* app = App();
    return app != nullptr ? e2e::RutaSeguida(*app) : nullptr;
}

// The shown element under e (e itself included) whose command is the given one; null when none.
TPDAUIEngineElement* ConComanda(TPDAUIEngineElement* e, const std::string& comanda) {
    if (e == nullptr || !e->visible) return nullptr;
    if (comanda == e->onCommand.c_str()) return e;
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < caja->GetChildCount(); ++i)
            if (TPDAUIEngineElement* hallado = ConComanda(caja->ChildAt(i), comanda)) return hallado;
    return nullptr;
}

std::vector<std::string> Filas(TPageMenuAddress* p) {
    std::vector<std::string> v;
    for (int i = 0; p->ltbResult != nullptr && i < p->ltbResult->items.Count(); ++i)
        v.push_back(p->ltbResult->items[i]->label.c_str());
    return v;
}

// A tap at a screen point, as the window's pointer messages bring it.
void Toca(int x, int y) {
    namespace ui = orvan_app_platform;
    const int64_t donde = ui::MakeLParam(x, y);
    orvan_platform::ColaVentanaPrincipal().Post(ui::kWmMouseMove, 0, intptr_t(donde));
    orvan_platform::ColaVentanaPrincipal().Post(ui::kWmLButtonDown, ui::kMkLButton, intptr_t(donde));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    orvan_platform::ColaVentanaPrincipal().Post(ui::kWmLButtonUp, 0, intptr_t(donde));
}

void CompruebaFrame(const e2e::Captura& f, const std::string& nombre) {
    e2e::Margen margen;
    margen.por_mil = kMaxDistintosPorMil;
    e2e::CompruebaDorada(nombre, f, margen);
}

using e2e::PorId;
using e2e::Textos;

// ---- What the driver hears

// The loudest stretch of the samples is in the audio driver's output file.
bool SeOyo(const std::string& salida, const std::vector<uint8_t>& muestras) {
    return e2e::DondeSeOyo(test_support::Slurp(salida), muestras) != std::string::npos;
}

// ---- The run

class AddressToNavigation {
public:
    // With a link the navigation starts from a navigate-to address to the house, as another program's link
    // starts it, instead of through the address search.
    AddressToNavigation(const Instalacion& inst, const RutaRoutino& suya, bool enlace = false)
        : inst(inst), suya(suya), enlace(enlace) {}

    void Conduce() {
        Pasos();
        PideCierreOrdenado();
    }

private:
    void Pasos() {
        ASSERT_TRUE(Espera([&] { return Tiene(inst.Log(), kRaiz); }, kArranqueMs)) << inst.Log();
        // The own mobile stands at the junction once the replayed fixes arrive.
        const TPuntoCoord a = Punto(suya.lon_a, suya.lat_a);
        ASSERT_TRUE(ui.EsperaEnUI(
            [&] {
                TControlFlota* flota = Flota();
                if (flota == nullptr || !flota->HayMovilConPosicion()) return false;
                TPuntoCoord p;
                flota->PosicionMovilActual(p);
                return p.Distancia(a, 1) < kEnElCruce;
            },
            kArranqueMs))
            << "the replayed fixes did not reach the own mobile\n"
            << inst.Log();

        if (enlace) {
            char direccion[128];
            std::snprintf(direccion, sizeof direccion, "sarvik://navigateto/?lat=%.6f&lon=%.6f", suya.lat_casa,
                          suya.lon_casa);
            // The link's call returns once the preview it shows is answered: it waits beside the driver.
            bool navega = false;
            std::thread enlace_(
                [&] { ui.Corre([&] { navega = App()->engineInterface.Visor()->Navega_A_Direccion(direccion); }); });
            const bool respondida = AceptaPrevia();
            enlace_.join();
            ASSERT_TRUE(respondida) << "no navigation preview to answer\n" << inst.Log();
            ASSERT_TRUE(navega) << direccion;
        } else {
            ASSERT_NO_FATAL_FAILURE(BuscaLaDireccion());
            ASSERT_TRUE(AceptaPrevia()) << "no navigation preview to answer\n" << inst.Log();
        }
        ASSERT_NO_FATAL_FAILURE(Navega(a));
    }

    // A navigation start with the default settings, answered as a user does: the preview's "ok" (tapped again
    // while it stays: a tap during its layout is lost); then, in the order they come, the track log's notice
    // (its OK) and the data page the shown preview leads to (left with the back key), until the map has stayed
    // on top for a second after the data page. False when the preview never came or the map did not return.
    bool AceptaPrevia() {
        auto Encima = [] { return e2e::PreviaEncima(*App()); };
        if (!ui.EsperaEnUI(Encima, kPasoMs)) return false;
        auto TocaBoton = [&](const char* comando) {
            TRectIG r;
            bool hay = false;
            ui.Corre([&] {
                TPDAUIEngineElement* boton = ConComanda(App()->engine->TopPage(), comando);
                hay = boton != nullptr;
                if (hay) r = boton->GetScreenRect();
            });
            if (hay) Toca((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return hay;
        };
        if (!e2e::TocaHasta([&] { return TocaBoton("ok"); },
                            [&] {
                                bool fuera = false;
                                ui.Corre([&] { fuera = !Encima(); });
                                return fuera;
                            },
                            kPasoMs))
            return false;
        auto Mira = [&](bool& aviso, bool& pagina_datos, bool& raiz) {
            ui.Corre([&] {
                TPDAUIEngineElementPage* top = App()->engine->TopPage();
                aviso = dynamic_cast<TPageMessageBox*>(top) != nullptr;
                pagina_datos = dynamic_cast<TPagePolivalentData*>(top) != nullptr;
                raiz = top == App()->GetRootPage();
            });
        };
        auto Sin = [&](bool quiere_aviso) {
            bool aviso = false, pagina_datos = false, raiz = false;
            Mira(aviso, pagina_datos, raiz);
            return quiere_aviso ? !aviso : !pagina_datos;
        };
        bool datos = false;
        int mapa = 0;
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPasoMs);
        while (std::chrono::steady_clock::now() < fin) {
            bool aviso = false, pagina_datos = false, raiz = false;
            Mira(aviso, pagina_datos, raiz);
            mapa = raiz ? mapa + 1 : 0;
            // Each page is answered once and waited for to leave.
            auto Tecla = [](intptr_t tecla) {
                namespace ui_ = orvan_app_platform;
                orvan_platform::ColaVentanaPrincipal().Post(ui_::kWmKeyDown, tecla, 1);
                orvan_platform::ColaVentanaPrincipal().Post(ui_::kWmChar, tecla, 1);
                orvan_platform::ColaVentanaPrincipal().Post(ui_::kWmKeyUp, tecla, 1);
                return true;
            };
            if (aviso && !e2e::TocaHasta([&] { return TocaBoton("yes"); }, [&] { return Sin(true); }, kPasoMs))
                return false;
            if (pagina_datos) {
                datos = true;
                if (!e2e::TocaHasta([&] { return Tecla(kTeclaAtras); }, [&] { return Sin(false); }, kPasoMs))
                    return false;
            }
            if (datos && mapa >= 4) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    // The address search, typed on its keyboard, until its "ok" starts the navigation.
    void BuscaLaDireccion() {
        // The address search, by its command, in its navigating mode.
        ui.Corre([] { App()->ExecuteCommandById(COMANDA_BUSCAR_DIRECCION); });
        ASSERT_TRUE(ui.EsperaEnUI([] { return PaginaDireccion() != nullptr; }, kPasoMs)) << "no address search page";
        int modo = -1;
        ui.Corre([&] { modo = PaginaDireccion()->mode; });
        ASSERT_EQ(modo, TPageMenuAddress::kNavegar);

        // The city.
        for (char c : std::string("MON"))
            ASSERT_NO_FATAL_FAILURE(Teclea(c));
        ASSERT_NO_FATAL_FAILURE(Elige("MONACO (", TPageMenuAddress::kCalle));

        // The street, typed until it leads the list; after its first letter the day turns to night.
        bool primera = false;
        const std::string calle = "PAPALINS";
        for (size_t i = 0; i < calle.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(Teclea(calle[i]));
            if (i == 0) {
                ASSERT_NO_FATAL_FAILURE(AnocheceEnLaPagina());
            }
            ui.Corre([&] {
                const std::vector<std::string> filas = Filas(PaginaDireccion());
                primera = !filas.empty() && Mayusculas(filas[0]) == "AVENUE DES PAPALINS";
            });
            if (primera) break;
        }
        ASSERT_TRUE(primera) << "\"Avenue des Papalins\" never led the list";
        ASSERT_NO_FATAL_FAILURE(Elige("AVENUE DES PAPALINS", TPageMenuAddress::kNumero));

        // The house number (kept when the night comes again), then "ok".
        ASSERT_NO_FATAL_FAILURE(Teclea('6'));
        ASSERT_NO_FATAL_FAILURE(AnocheceEnLaPagina());
        // Its "ok" is looked up and tapped again while the page stays open (a tap during its layout is lost).
        bool ok_activo = false;
        e2e::TocaHasta(
            [&] {
                TRectIG ok;
                ui.Corre([&] {
                    TPageMenuAddress* p = PaginaDireccion();
                    TPDAUIEngineElement* boton = p != nullptr ? ConComanda(p, "ok") : nullptr;
                    ok_activo = boton != nullptr && boton->enabled;
                    if (ok_activo) ok = boton->GetScreenRect();
                });
                if (ok_activo) Toca((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
                return ok_activo;
            },
            [&] {
                bool cerrada = false;
                ui.Corre([&] { cerrada = PaginaDireccion() == nullptr; });
                return cerrada;
            },
            kPasoMs);
        ASSERT_TRUE(ok_activo) << "no \"ok\" to tap";
    }

    // The navigation started: the road route followed, what the driver sees and hears, the frame.
    void Navega(const TPuntoCoord& a) {
        // The page closes and the map is on top again, navigating.
        ASSERT_TRUE(ui.EsperaEnUI(
            [] {
                TSarvikApp* app = App();
                return PaginaDireccion() == nullptr && app->engine->TopPage() == app->GetRootPage();
            },
            kPasoMs))
            << "the address search did not close onto the map";
        const TPuntoCoord casa = Punto(suya.lon_casa, suya.lat_casa);
        ui.Corre([&] {
            TRuta* ruta = RutaSeguida();
            ASSERT_NE(ruta, nullptr) << "the mobile follows no route";
            EXPECT_STREQ(ruta->Nombre().c_str(), TVecRutas::kRutaNavegacion);
            ASSERT_GE(ruta->NumPuntos(), 2);
            EXPECT_LT(ruta->At(ruta->NumPuntos() - 1)->punto.Distancia(casa, 1), kCercaDeLaCasa);
        });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // The road route comes from the routing thread and is handed over to the live navigation.
        ASSERT_TRUE(ui.EsperaEnUI(
            [] {
                TRuta* ruta = RutaSeguida();
                TDatosMovilMovingMap* movil = Flota()->MovilActual(false);
                return ruta != nullptr && ruta->Get_Tramos_OnRoad() != nullptr && movil->distancia_final > 0.0f;
            },
            kRutaMs))
            << "no road route was handed over to the navigation\n"
            << inst.Log();
        ui.Corre([&] { CompruebaRuta(a, casa); });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // What the driver reads over the map: the next manoeuvre's arrow and the distance to it, shown at the
        // page's next refresh.
        // The route's legs ahead get their manoeuvres from the detailing that follows the mobile; the page
        // paints the one ahead at its next repaint.
        ASSERT_TRUE(ui.EsperaEnUI(
            [] {
                auto* mapa = dynamic_cast<TPageMap*>(App()->mapPage);
                TRuta* ruta = RutaSeguida();
                if (mapa == nullptr || ruta == nullptr || mapa->boxNextManuobre == nullptr ||
                    !mapa->boxNextManuobre->visible || mapa->boxNavigationNextDistance == nullptr ||
                    !mapa->boxNavigationNextDistance->visible)
                    return false;
                const int siguiente = int(std::floor(Flota()->MovilActual(false)->parametro_posicion)) + 1;
                if (siguiente < 0 || siguiente >= ruta->NumPuntos() ||
                    ruta->At(siguiente)->codigo_icono == maniobra::kSinEvaluar)
                    return false;
                auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(mapa->boxNextManuobre);
                TValCampo v;
                return caja != nullptr && caja->GetChildCount() == 1 &&
                       App()->ReadGlobalField(CAMPO_IMAGEN_BALIZA, v) && v.bitmap != nullptr &&
                       caja->ChildAt(0)->imageBitmap == v.bitmap &&
                       Textos(mapa->boxNavigationNextDistanceGadget).find_first_of("0123456789") != std::string::npos;
            },
            kRutaMs))
            << "the map page shows no next manoeuvre while navigating\n"
            << inst.Log();
        ui.Corre([&] { CompruebaManiobra(); });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // The voice pack of the language, installed at the start for the spoken instructions (made in the
        // background: on a loaded machine it may come after the route).
        const std::string actual = inst.datos + "/symbols/sounds/current/current.ini";
        EXPECT_TRUE(Espera([&] { return test_support::Slurp(actual) == "en\\1"; }, kPasoMs))
            << actual << " holds \"" << test_support::Slurp(actual) << "\"";
        for (const char* palabra : {"turnright", "turnleft", "arrive", "after", "meters"})
            EXPECT_TRUE(fs::is_regular_file(inst.datos + "/symbols/sounds/current/" + palabra + ".wav")) << palabra;

        // "Repeat": the next manoeuvre's instruction is spoken through the sound output, whose samples the
        // audio driver writes to the test's file.
        std::string palabra;
        ui.Corre([&] {
            TRuta* ruta = RutaSeguida();
            const int siguiente = int(std::floor(Flota()->MovilActual(false)->parametro_posicion)) + 1;
            if (ruta != nullptr && siguiente >= 0 && siguiente < ruta->NumPuntos())
                palabra = PalabraManiobra(ruta->At(siguiente)->codigo_icono).c_str();
            App()->ExecuteCommandById(COMANDA_REPETIR_AVISO);
        });
        ASSERT_FALSE(palabra.empty());
        ASSERT_TRUE(Espera([&] { return Tiene(inst.Log(), ">>>>>>> " + palabra + ".wav"); }, kPasoMs))
            << "the instruction \"" << palabra << "\" was not asked of the sound queue\n"
            << inst.Log();
        std::vector<uint8_t> muestras;
        ASSERT_TRUE(e2e::MuestrasDeSalida(inst.datos + "/symbols/sounds/current/" + palabra + ".wav", muestras));
        EXPECT_TRUE(Espera([&] { return SeOyo(inst.carpeta.Path("audio.raw"), muestras); }, kPasoMs))
            << "the samples of " << palabra << ".wav never reached the audio output ("
            << test_support::Slurp(inst.carpeta.Path("audio.raw")).size() << " bytes written)";

        // The route on the map: a few fixes later, once the view following the mobile has come to rest
        // (no flight, zoom or turn running), the frame.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        uint32_t motivos = 0;
        ASSERT_TRUE(ui.EsperaEnUI(
            [&] {
                TVisor_OrvandalDuvari* v = App()->engineInterface.Visor();
                motivos = v != nullptr ? v->MotivosMovimiento() : 0;
                return v != nullptr && !v->Modo_CPU100();
            },
            kPasoMs))
            << "the map view did not come to rest (what moved it last: " << motivos << ")\n"
            << inst.Log();
        const std::string png = inst.carpeta.Path("route.png");
        bool guardado = false;
        TRectIG llegada;
        ui.Corre([&] {
            guardado = App()->engine->SaveScreenshot(png.c_str(), 0);
            if (TPDAUIEngineElement* e = PorId(App()->mapPage, "usercontrolNavigationToGo305"))
                llegada = e->GetScreenRect();
        });
        ASSERT_TRUE(guardado);
        e2e::Captura f;
        ASSERT_TRUE(goldenimage::LeePNG(png, f.w, f.h, f.px));
        ASSERT_EQ(f.w, kAncho);
        ASSERT_EQ(f.h, kAlto);
        // The arrival time is the program's clock plus the time to go: blanked, as the clock runs on.
        for (int y = std::max(0, int(llegada.top)); y < std::min(f.h, int(llegada.bottom)); ++y)
            for (int x = std::max(0, int(llegada.left)); x < std::min(f.w, int(llegada.right)); ++x)
                f.px[size_t(y) * size_t(f.w) + size_t(x)] = 0;
        CompruebaFrame(f, enlace ? "route_guidance_800x480" : "route_navigation_800x480");

        // The map page's menu button stays in sight and answers while navigating: a tap on it opens the menu.
        TRectIG boton;
        bool visto = false;
        ui.Corre([&] {
            TPDAUIEngineElement* b = ConComanda(App()->mapPage, "showMenu");
            if (b == nullptr) return;
            boton = b->GetScreenRect();
            visto = boton.right > boton.left && boton.bottom > boton.top;
        });
        ASSERT_TRUE(visto) << "no menu button in sight on the map page while navigating";
        Toca((boton.left + boton.right) / 2, (boton.top + boton.bottom) / 2);
        EXPECT_TRUE(
            ui.EsperaEnUI([] { return dynamic_cast<TPageMenu*>(App()->engine->TopPage()) != nullptr; }, kPasoMs))
            << "the tap on the menu button did not open the menu";
    }

    // The colours by day, as a start by day shows them, with the automatic switch on: the receiver's clock
    // (22:15 UTC at Monaco) turns them to night at the program's next check. Each change loads the skin's
    // theme again and the address page with it: the page stays at its step with what was typed.
    void AnocheceEnLaPagina() {
        int paso = -1;
        std::string antes;
        ui.Corre([&] {
            TPageMenuAddress* p = PaginaDireccion();
            ASSERT_NE(p, nullptr);
            paso = p->step;
            antes = p->txtValue != nullptr ? p->txtValue->value.c_str() : "";
            TConfig& c = Config();
            c.Vision_Nocturna = 0;
            c.Vision_Nocturna__Auto = 1;
            App()->ApplyTheme();
        });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(ui.EsperaEnUI(
            [] {
                TPageMenuAddress* p = PaginaDireccion();
                return int(Config().Vision_Nocturna) != 0 && p != nullptr && p->rebuildRequested == 0 &&
                       !p->IsOutOfDate();
            },
            kPasoMs))
            << "the night colours did not come on by the receiver's clock";
        ui.Corre([&] {
            TPageMenuAddress* p = PaginaDireccion();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->step, paso) << "the page went back to another step when the night came";
            EXPECT_EQ(p->txtValue != nullptr ? std::string(p->txtValue->value.c_str()) : "", antes);
        });
    }

    // A tap on the page's key of the character, which must be enabled; then the typed text goes on with it.
    // The keyboard lays out its keys again after each key, so the key is looked up until it is shown; it is
    // tapped again while the text stays as it was (a tap during the page's layout types nothing).
    void Teclea(char c) {
        bool hallada = false, activa = false;
        bool primera = true;
        std::string antes_inicial, ahora, esperado;
        e2e::TocaHasta(
            [&] {
                TRectIG r;
                std::string antes;
                hallada = ui.EsperaEnUI(
                    [&] {
                        TPageMenuAddress* p = PaginaDireccion();
                        if (p == nullptr || p->kbdKeyboardBox == nullptr) return false;
                        antes = p->txtValue != nullptr ? p->txtValue->value.c_str() : "";
                        const int codigos[] = {int(static_cast<unsigned char>(c)),
                                               std::tolower(static_cast<unsigned char>(c))};
                        for (int codigo : codigos) {
                            TPDAUIEngineElement* tecla = ConComanda(p->kbdKeyboardBox, "key" + std::to_string(codigo));
                            if (tecla == nullptr) continue;
                            activa = tecla->enabled != 0;
                            r = tecla->GetScreenRect();
                            return true;
                        }
                        return false;
                    },
                    kPasoMs);
                if (!hallada) return false;
                EXPECT_TRUE(activa) << "the key '" << c << "' is not among the enabled ones";
                if (primera) {
                    antes_inicial = antes;
                    esperado = Mayusculas(antes_inicial + c);
                    primera = false;
                }
                Toca((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                return true;
            },
            [&] {
                ui.Corre([&] {
                    TPageMenuAddress* p = PaginaDireccion();
                    ahora = p != nullptr && p->txtValue != nullptr ? p->txtValue->value.c_str() : "";
                });
                return ahora != antes_inicial;
            },
            kPasoMs);
        ASSERT_TRUE(hallada) << "no key for '" << c << "' on the address search's keyboard";
        ASSERT_TRUE(ui.EsperaEnUI(
            [&] {
                TPageMenuAddress* p = PaginaDireccion();
                ahora = p != nullptr && p->txtValue != nullptr ? p->txtValue->value.c_str() : "";
                return Mayusculas(ahora).rfind(esperado, 0) == 0;
            },
            kPasoMs))
            << "typed \"" << ahora << "\", expected \"" << esperado << "\"; " << Diagnostico(esperado) << "\n"
            << inst.Log();
    }

    // What the page would find for the text now, the maps in use and the pages shown (a failing key's message:
    // was the tap lost, or did the search find nothing).
    std::string Diagnostico(const std::string& texto) {
        std::ostringstream s;
        ui.Corre([&] {
            TPageMenuAddress* p = PaginaDireccion();
            if (p == nullptr) {
                s << "the address page is not on top";
                return;
            }
            TGeoCode q;
            q.pais = p->address.pais;
            q.ciudad = texto.c_str();
            q.tipo_geocode = kGeoCodeResultado;
            VectorP<TGeoCode> halladas(5, 5, true);
            DString siguientes;
            const int n = ServiciosBusqueda().geocodeACoords(*App(), q, halladas, 0, 10, siguientes);
            s << "step " << p->step << ", country \"" << p->address.pais.c_str() << "\" (default \""
              << Config().DefaultCountry.d_str().c_str() << "\"), a search for \"" << texto << "\" finds " << n << " ("
              << halladas.Count() << " listed), maps open: " << App()->engineInterface.Datos()->Mapas().NumMapas()
              << ", pages: " << App()->engine->pages.Count();
        });
        return s.str();
    }

    // Chooses the first row that begins with the text (in capitals) and waits for the step that follows.
    void Elige(const std::string& inicio, int paso) {
        int fila = -1;
        std::vector<std::string> filas;
        ui.Corre([&] {
            TPageMenuAddress* p = PaginaDireccion();
            ASSERT_NE(p, nullptr);
            filas = Filas(p);
            for (size_t i = 0; i < filas.size() && fila < 0; ++i)
                if (Mayusculas(filas[i]).rfind(inicio, 0) == 0) fila = int(i);
            if (fila < 0) return;
            p->ltbResult->selectedIndex = fila;
            TPDAUIEngineCommand elegida(nullptr, "resultListElementSelected");
            p->OnCommand(elegida);
        });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_GE(fila, 0) << "no row begins with \"" << inicio << "\" among " << filas.size();
        ASSERT_TRUE(ui.EsperaEnUI(
            [&] {
                TPageMenuAddress* p = PaginaDireccion();
                return p != nullptr && p->step == paso;
            },
            kPasoMs))
            << "choosing \"" << inicio << "\" did not lead to step " << paso;
    }

    // The followed road route, on the UI thread.
    void CompruebaRuta(const TPuntoCoord& a, const TPuntoCoord& casa) {
        TControlFlota* flota = Flota();
        TRuta* ruta = RutaSeguida();
        ASSERT_NE(ruta, nullptr);
        EXPECT_STREQ(ruta->Nombre().c_str(), TVecRutas::kRutaNavegacion);
        EXPECT_TRUE(App()->engineInterface.Visor()->Datos()->ContainsElement(ruta))
            << "the route is drawn with the data";
        ASSERT_GT(ruta->NumPuntos(), 10);
        const TPuntoCoord fin = ruta->At(ruta->NumPuntos() - 1)->punto;
        EXPECT_LT(ruta->At(0)->punto.Distancia(a, 1), 30.0);
        EXPECT_LT(fin.Distancia(casa, 1), kCercaDeLaCasa);

        // As long as routino's shortest route between the same places, within the road search's tolerance
        // against routino (never shorter, up to 5 % longer). routino's route ends at the junction nearest the
        // house; the router's ends where the house meets the road: the way between the two ends is allowed
        // for, at one and a half times its straight length.
        const double km = ruta->Get_Tramos_OnRoad()->Distancia_Total() / 1000.0;
        const double entre = 1.5 * fin.Distancia(Punto(suya.lon_b, suya.lat_b), 1) / 1000.0;
        std::printf("%d points, %.3f km (routino %.3f km, ends %.0f m apart)\n", ruta->NumPuntos(), km, suya.km,
                    entre * 1000.0 / 1.5);
        EXPECT_GE(km, 0.99 * suya.km - entre) << km << " km against routino's " << suya.km;
        EXPECT_LE(km, 1.05 * suya.km + 0.02 + entre) << km << " km against routino's " << suya.km;

        // The next manoeuvre lies ahead on the route.
        TValCampo v;
        const TParamsRetValCampo params(true, false, 0, 1, 0);
        ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(CAMPO_DISTANCIA_RADAR, v, params));
        EXPECT_GE(v.valor, 0.0);
        EXPECT_LE(v.valor / 1000.0, km);
    }

    // The next-manoeuvre gadget shows the picture of the manoeuvre at the route point ahead of the mobile, and
    // the distance box the distance to it, on the UI thread.
    void CompruebaManiobra() {
        auto* mapa = dynamic_cast<TPageMap*>(App()->mapPage);
        ASSERT_NE(mapa, nullptr);
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(mapa->boxNextManuobre);
        ASSERT_NE(caja, nullptr);
        ASSERT_EQ(caja->GetChildCount(), 1);
        auto* gadget = dynamic_cast<TGadgetNextManuobre*>(caja->ChildAt(0));
        ASSERT_NE(gadget, nullptr);
        TRuta* ruta = RutaSeguida();
        TDatosMovilMovingMap* movil = Flota()->MovilActual(false);
        ASSERT_NE(ruta, nullptr);
        const int siguiente = int(std::floor(movil->parametro_posicion)) + 1;
        ASSERT_GE(siguiente, 1);
        ASSERT_LT(siguiente, ruta->NumPuntos());
        const int codigo = ruta->At(siguiente)->codigo_icono;
        const char* icono = IconoManiobra(codigo);
        ASSERT_NE(icono, nullptr) << "the point ahead carries no manoeuvre (" << codigo << ")";
        std::printf("next manoeuvre: point %d, code %d (%s), %.0f m ahead\n", siguiente, codigo, icono,
                    double(movil->distancia_siguiente));
        TValCampo v;
        ASSERT_TRUE(App()->ReadGlobalField(CAMPO_IMAGEN_BALIZA, v));
        const std::string fichero = std::string("/") + icono + ".png";
        const std::string texto = v.texto.c_str();
        EXPECT_TRUE(texto.size() > fichero.size() &&
                    texto.compare(texto.size() - fichero.size(), fichero.size(), fichero) == 0)
            << texto << " is not the picture " << fichero;
        ASSERT_NE(v.bitmap, nullptr) << "no picture of " << texto;
        EXPECT_EQ(v.bitmap, CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(texto.c_str()), false, false))
            << "the picture is not " << texto;
        EXPECT_GE(v.valor, 0.0);
        // The gadget painted that picture at the last repaint.
        EXPECT_EQ(gadget->imageBitmap, v.bitmap);
        // The distance box: the distance to the manoeuvre in metres, as the mobile measures it.
        const std::string distancia = Textos(mapa->boxNavigationNextDistanceGadget);
        const size_t cifra = distancia.find_first_of("0123456789");
        ASSERT_NE(cifra, std::string::npos) << "the distance box reads \"" << distancia << "\"";
        const double metros = std::atof(distancia.c_str() + cifra);
        EXPECT_NEAR(metros, double(movil->distancia_siguiente), 10.0) << distancia;
        EXPECT_NE(distancia.find(" m"), std::string::npos) << distancia;
    }

    const Instalacion& inst;
    const RutaRoutino& suya;
    const bool enlace;
    HiloUI ui;
};

void Recorre(bool porEnlace) {
    RutaRoutino suya;
    ASSERT_TRUE(LeeRoutino(suya));
    Instalacion inst;
    // The demonstration home: its profile, start workspace, colour ramp and folders; automatic routing on in the
    // user profile (the key is one of the profile's), on the shortest routes routino is asked for.
    const std::string demo = std::string(ORVAN_DATA_DIR) + "/demo";
    inst.Ajustes(e2e::NocheFija(test_support::Slurp(demo + "/gps.ini")));
    fs::copy_file(demo + "/start.cjt", inst.datos + "/start.cjt");
    fs::copy_file(std::string(ORVAN_DATA_DIR) + "/defaults/default.hipcolrs", inst.datos + "/default.hipcolrs");
    for (const char* carpeta : {"SarvikData/Data", "SarvikData/Maps", "Radars"})
        fs::create_directories(fs::path(inst.datos) / carpeta);
    // Full volume: the sound output plays the voice's samples unscaled.
    test_support::Spit(inst.datos + "/gps01.ini",
                       "[TiempoReal]\r\nAutoRouting=1\r\n[Rutas]\r\nAlgorithm_Shortest_Route=2\r\n"
                       "[Vistas]\r\nVolumen=100\r\nVolumen_Voces=100\r\n");
    const std::string log = inst.carpeta.Path("harbour.nmea");
    test_support::Spit(log, demo_test::LogParado(suya.lon_a, suya.lat_a, kEpocas));
    const std::string enlace = inst.datos + "/gps-receiver";
    demo_test::Replay receptor;
    ASSERT_NO_FATAL_FAILURE(receptor.Arranca(log, enlace, "1"));

    EnHijo([&] {
        inst.Usa();
        // The engine took the test process's thread (before the fork) for its UI thread: this one runs it.
        TThreadZVK__SetThisAsMainThread();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The audio driver that writes what is played to a file.
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", inst.carpeta.Path("audio.raw").c_str(), 1);
        // A run that hangs ends the child, and the case fails.
        ::alarm(kLimiteHijoS);
        orvan_app_platform::InstallSoundOutput(); // as main() does before the entry
        RegistraHooksPrograma();
        AddressToNavigation recorrido(inst, suya, porEnlace);
        std::thread conductor([&] { recorrido.Conduce(); });
        EXPECT_EQ(EjecutaPrograma(""), 0);
        conductor.join();
        orvan_app_platform::RemoveSoundOutput();
    });
}

TEST(E2eRoute, TheAddressSearchLeadsToTheRoadRouteNavigatedOnTheMap) {
    Recorre(false);
}

// The driver's view and voice: the next manoeuvre's arrow and distance over the map, its instruction spoken.
TEST(E2eRoute, ANavigateToLinkShowsAndSpeaksTheNextManoeuvreOfTheRoadRoute) {
    Recorre(true);
}

} // namespace
