// The program end to end on bad input: the receiver going away in the middle of the drive (the GPS status
// shows the loss, the program goes on and ends in order), a receiver unplugged and plugged in again (no
// signal shown meanwhile, Centre on GPS on the last position, fixes again without a restart), a start
// workspace naming a damaged file (one message, the rest opened), the Monaco map missing from the program
// folder (an empty map and a message naming it), and a read-only home (a clear notice on the program's
// message page; the program runs on).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/navpages/map_status_controls.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/dialogs/page_message_box.h"
#include "e2e_program.h"
#include "gps/live/fleet.h"
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"

namespace {

using e2e::Programa;
namespace fs = std::filesystem;

int EstadoGps(TSarvikApp& app) {
    TControlFlota* flota = e2e::Flota(app);
    return flota ? flota->EstadoGPS() : TControlFlota::kSinFuente;
}

struct Cargado {
    int mapas = -1, tracks = -1, balizas = -1;
};

Cargado LoCargado(Programa& p) {
    Cargado c;
    p.EnUI([&](TSarvikApp& app) {
        TDatos_Orvandal* d = app.engineInterface.Datos();
        c = {d->Mapas().NumMapas(), d->Tracks().Count(), d->Balizas().Count()};
    });
    return c;
}

// The texts of the message boxes on the page stack, bottom first. UI thread.
std::vector<std::string> Mensajes(TSarvikApp& app) {
    std::vector<std::string> out;
    for (int i = 0; i < app.engine->pages.Count(); ++i)
        if (auto* m = dynamic_cast<TPageMessageBox*>(app.engine->pages[i])) out.push_back(m->message.c_str());
    return out;
}

// Waits for the first message box and a little more (for a second one that would follow it); the texts.
std::vector<std::string> EsperaMensajes(Programa& p) {
    std::vector<std::string> m;
    p.EsperaUI([&](TSarvikApp& app) { return !(m = Mensajes(app)).empty(); }, e2e::kArranqueMs);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    p.EnUI([&](TSarvikApp& app) { m = Mensajes(app); });
    return m;
}

bool MenuAbierto(TSarvikApp& app) {
    return dynamic_cast<TPageMenu*>(app.engine->TopPage()) != nullptr;
}

// The program folder's "maps" with every entry of the build's but one.
void QuitaDeMapas(const e2e::CasaDemo& casa, const std::string& nombre) {
    const fs::path mapas = fs::path(casa.inst.programa) / "maps";
    fs::remove(mapas);
    fs::create_directories(mapas);
    for (const auto& e : fs::directory_iterator(fs::path(ORVAN_DATA_DIR) / "maps"))
        if (e.path().filename() != nombre) fs::create_symlink(e.path(), mapas / e.path().filename());
}

TEST(EndToEndBadInput, TheReceiverGoingAwayShowsTheLossAndTheProgramGoesOnAndEndsInOrder) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << casa.Log();
            ASSERT_TRUE(gps.EnviaHastaFix(5));
            ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) { return EstadoGps(app) == TControlFlota::kConFix; }))
                << "no fix was taken: " << casa.Log();
            gps.Corta();
            int estado = -1;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                estado = EstadoGps(app);
                return estado != TControlFlota::kConFix;
            })) << "the GPS status still shows a fix after the receiver went away";
            EXPECT_NE(estado, TControlFlota::kConFix);
            // The program goes on: the menu opens and closes.
            // The menu button, or the command that opens the menu over the map.
            ASSERT_TRUE(p.TocaComando("showMenu") ||
                        p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(COMANDA_NUEVA_BALIZA_AQUI); }));
            EXPECT_TRUE(p.EsperaUI(&MenuAbierto)) << "the program no longer answers after the receiver went away";
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
    });
}

// ---- A receiver unplugged and plugged in again

// The window.
constexpr int kAnchoMapa = 800, kAltoMapa = 480;

// The GPS state the map's satellites icon draws (5 a fix, 3 not connected); -1 without a shown icon. UI thread.
int NivelIconoGps(TSarvikApp& app) {
    auto* raiz = dynamic_cast<TPDAUIEngineElementBox*>(app.rootPage);
    VectorP<TPDAUIEngineElement> todos(16, 16, false);
    if (raiz) raiz->CollectDescendants(todos, true);
    for (int i = 0; i < todos.Count(); ++i)
        if (auto* s = dynamic_cast<TUserControlSatellites*>(todos[i]))
            if (s->visible) return s->level;
    return -1;
}

// The satellites icon as a frame shows it: its pixels of lit signal bars (green well above red) and of the
// red cross of no signal (red well above green).
struct TintaIcono {
    int verde = 0, roja = 0;
};
// A frame of the window and the icon's ink in it; false without a frame or a shown icon.
bool LeeIcono(Programa& p, TintaIcono& t) {
    TRectIG r{0, 0, 0, 0};
    p.EnUI([&](TSarvikApp& app) {
        auto* raiz = dynamic_cast<TPDAUIEngineElementBox*>(app.rootPage);
        VectorP<TPDAUIEngineElement> todos(16, 16, false);
        if (raiz) raiz->CollectDescendants(todos, true);
        for (int i = 0; i < todos.Count(); ++i)
            if (dynamic_cast<TUserControlSatellites*>(todos[i]) && todos[i]->visible) r = todos[i]->GetScreenRect();
    });
    e2e::Captura c;
    if (r.right <= r.left || !p.Frame(c)) return false;
    t = TintaIcono();
    constexpr int kDiferencia = 100; // of 255, between the two channels
    for (int y = std::max(0, r.top); y < std::min(c.h, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(c.w, r.right); ++x) {
            const uint16_t px = c.at(x, y);
            const int rojo = ((px >> 11) & 31) * 255 / 31, verde = ((px >> 5) & 63) * 255 / 63;
            t.verde += verde - rojo > kDiferencia ? 1 : 0;
            t.roja += rojo - verde > kDiferencia ? 1 : 0;
        }
    return true;
}

// Waits until the icon shows a signal (lit bars, no cross) or none (a cross, no lit bar).
bool EsperaIcono(Programa& p, bool senal, TintaIcono& t) {
    return app_test::Espera(
        [&] { return LeeIcono(p, t) && (senal ? t.verde > 0 && t.roja == 0 : t.verde == 0 && t.roja > 0); },
        e2e::kEsperaMs);
}

// Where the point lies in the map view, in pixels from its drawing rectangle's centre; false without a
// view or when the point cannot be placed. UI thread.
bool DesdeElCentro(TSarvikApp& app, double lat, double lon, double& dx, double& dy) {
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    IDC_Orvandal* dc = v ? v->ContextoMapa() : nullptr;
    if (!dc) return false;
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    double x = 0, y = 0;
    if (!dc->GeoToScreenReal(p, x, y)) return false;
    const TRectIG r = dc->GetDrawRect();
    dx = x - (r.left + r.right) / 2.0, dy = y - (r.top + r.bottom) / 2.0;
    return true;
}

// A USB receiver pulled out in the middle of the drive and plugged in again: its device goes and a new one
// comes under the same name. Meanwhile the satellites icon shows no signal (a cross, no lit bar), and Centre
// on GPS, chosen after the map was dragged away, brings the view back to the last known position; once the
// receiver is back its fixes move the position on, without a restart.
TEST(EndToEndBadInput, AReceiverPluggedInAgainGivesFixesAgainAndCentreOnGpsUsesTheLastPositionMeanwhile) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << casa.Log();
            ASSERT_TRUE(gps.EnviaHastaFix(8));
            int nivel = -1;
            ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                nivel = NivelIconoGps(app);
                return EstadoGps(app) == TControlFlota::kConFix && nivel == TControlFlota::kConFix;
            })) << "no fix on the satellites icon: "
                << nivel;
            TintaIcono tinta;
            EXPECT_TRUE(EsperaIcono(p, true, tinta))
                << "the icon of a fix shows " << tinta.verde << " green and " << tinta.roja << " red pixels";
            const e2e::Epoca antes = gps.Ultima();

            gps.Desenchufa();
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                nivel = NivelIconoGps(app);
                return EstadoGps(app) == TControlFlota::kNoConectado && nivel == TControlFlota::kNoConectado;
            })) << "the satellites icon shows "
                << nivel << " after the receiver went away";
            EXPECT_TRUE(EsperaIcono(p, false, tinta))
                << "the icon of a lost receiver shows " << tinta.verde << " green and " << tinta.roja << " red pixels";

            // The map dragged away from the car: the last position leaves the middle of the view.
            p.Arrastra(kAnchoMapa / 2, kAltoMapa / 2, kAnchoMapa / 2 - 300, kAltoMapa / 2 - 150);
            double dx = 0, dy = 0;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                return DesdeElCentro(app, antes.lat, antes.lon, dx, dy) && std::hypot(dx, dy) > 200.0;
            })) << "the drag did not move the map: the last position "
                << dx << ", " << dy << " px from the centre";
            // Centre on GPS, from the View menu: the last position comes back into the middle of the view.
            const std::vector<e2e::Entrada> es = e2e::AbreSubmenu(p, "View", COMANDA_RECENTRAR_GPS);
            const e2e::Entrada* centra = e2e::BuscaEntrada(es, COMANDA_RECENTRAR_GPS);
            ASSERT_TRUE(centra && centra->habilitada) << e2e::ListaEntradas(es);
            e2e::TocaEntrada(p, *centra);
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                return DesdeElCentro(app, antes.lat, antes.lon, dx, dy) && std::fabs(dx) < kAnchoMapa / 4.0 &&
                       std::fabs(dy) < kAltoMapa / 4.0;
            })) << "Centre on GPS left the last position "
                << dx << ", " << dy << " px from the centre";

            // Plugged in again: the fixes of the new device move the position on.
            ASSERT_TRUE(gps.Enchufa());
            // One epoch at a time, as the receiver talks, until the program has a fix from the new device.
            bool vuelve = false;
            for (int n = 0; n < 40 && !vuelve; ++n) {
                if (!gps.Envia(1)) gps.Repite();
                vuelve = p.EsperaUI(
                    [&](TSarvikApp& app) {
                        TControlFlota* flota = e2e::Flota(app);
                        nivel = NivelIconoGps(app);
                        if (!flota || EstadoGps(app) != TControlFlota::kConFix || nivel != TControlFlota::kConFix)
                            return false;
                        TPuntoCoord ahora;
                        flota->PosicionMovilActual(ahora);
                        double lon = 0, lat = 0;
                        ahora.A_Doubles(lon, lat);
                        return std::fabs(lat - antes.lat) + std::fabs(lon - antes.lon) > 1e-5;
                    },
                    1000);
            }
            EXPECT_TRUE(vuelve) << "no fix from the receiver plugged in again; the icon shows " << nivel << "\n"
                                << e2e::LineasDelLog(casa.Log(), "eceiver");
            EXPECT_TRUE(EsperaIcono(p, true, tinta)) << "the icon of the receiver back shows " << tinta.verde
                                                     << " green and " << tinta.roja << " red pixels";
            p.Cierra();
        });
    });
}

// A start that cannot open everything its workspace names: one message box, shown while the splash page is
// still up, names what did not open; once it is answered the program starts on the rest.
struct InicioDanyado {
    const char* nombre;
    // Breaks the home or the program folder before the start.
    std::function<void(e2e::CasaDemo&)> rompe;
    // What the message names, and what opens all the same.
    const char* nombrado;
    int mapas, tracks;
};

void PonDanyadoEnInicio(e2e::CasaDemo& casa) {
    const std::string danyado = casa.inst.datos + "/broken.gpx";
    test_support::Spit(danyado, "<gpx><trk><trkseg><trkpt lat=");
    std::string cjt = test_support::Slurp(casa.inst.datos + "/start.cjt");
    const std::string trks = "<trks>";
    const size_t i = cjt.find(trks);
    ASSERT_NE(i, std::string::npos) << cjt;
    cjt.insert(i + trks.size(), "<file name=\"" + danyado + "\"/>");
    test_support::Spit(casa.inst.datos + "/start.cjt", cjt);
}

const InicioDanyado kIniciosDanyados[] = {
    {"DamagedTrackFile", PonDanyadoEnInicio, "broken.gpx", 1, 1},
    {"MissingMap", [](e2e::CasaDemo& casa) { QuitaDeMapas(casa, "monaco.mpvf"); }, "monaco.mpvf", 0, 1},
};

class EndToEndBadStart : public ::testing::TestWithParam<InicioDanyado> {};

TEST_P(EndToEndBadStart, OneMessageNamesWhatDidNotOpenAndTheRestOpens) {
    const InicioDanyado& caso = GetParam();
    e2e::CasaDemo casa;
    ASSERT_NO_FATAL_FAILURE(caso.rompe(casa));
    app_test::EnHijo([&] {
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            const std::vector<std::string> m = EsperaMensajes(p);
            ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m) << "\n" << casa.Log();
            EXPECT_NE(m[0].find(caso.nombrado), std::string::npos) << m[0];
            ASSERT_TRUE(p.TocaComando("yes")) << "the message box has no button";
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque << "\n" << casa.Log();
            const Cargado c = LoCargado(p);
            EXPECT_EQ(c.mapas, caso.mapas);
            EXPECT_EQ(c.tracks, caso.tracks);
            EXPECT_GE(c.balizas, 1);
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
    });
}

INSTANTIATE_TEST_SUITE_P(Starts, EndToEndBadStart, ::testing::ValuesIn(kIniciosDanyados),
                         [](const ::testing::TestParamInfo<InicioDanyado>& i) { return std::string(i.param.nombre); });

// The notice is the program's own message page over the map (not a box of the window system's), in the
// program's font and colours; its button closes it and the map is on top again.
TEST(EndToEndBadInput, AReadOnlyHomeIsToldOnAMessagePageAndTheProgramRunsOn) {
    e2e::CasaDemo casa;
    ASSERT_EQ(::chmod(casa.inst.datos.c_str(), 0555), 0);
    const std::string texto = "The data folder is read-only";
    app_test::EnHijo([&] {
        // The receiver's device is there: its absence would put a message of its own over the map.
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque(e2e::kArranqueMs, false)) << p.estadoArranque;
            std::vector<std::string> m;
            std::string encima;
            ASSERT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                m = Mensajes(app);
                auto* caja = dynamic_cast<TPageMessageBox*>(app.engine->TopPage());
                encima = app.engine->TopPage() ? app.engine->TopPage()->pageName.c_str() : "";
                return caja && std::string(caja->message.c_str()).find(texto) != std::string::npos;
            })) << "on top: "
                << encima << ", messages " << ::testing::PrintToString(m) << "\n"
                << casa.Log();
            EXPECT_EQ(std::count_if(m.begin(), m.end(),
                                    [&](const std::string& t) { return t.find(texto) != std::string::npos; }),
                      1)
                << "told more than once: " << ::testing::PrintToString(m);
            std::string error;
            p.EnUI([&](TSarvikApp& app) { error = app.lastError.c_str(); });
            EXPECT_EQ(error.find(texto), std::string::npos) << "told as an error box: " << error;
            // Its button closes it; the map is on top and the program goes on.
            ASSERT_TRUE(p.TocaComando("yes")) << "the message page has no button";
            EXPECT_TRUE(p.EsperaUI([](TSarvikApp& app) { return app.engine->TopPage() == app.rootPage; }))
                << "the notice stays";
            ASSERT_TRUE(p.TocaComando("showMenu") ||
                        p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(COMANDA_NUEVA_BALIZA_AQUI); }));
            EXPECT_TRUE(p.EsperaUI(&MenuAbierto)) << "the program no longer answers after the notice";
            p.Cierra();
        });
    });
    ::chmod(casa.inst.datos.c_str(), 0755);
}

} // namespace
