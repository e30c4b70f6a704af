// What the user feels of the program's speed, end to end on the demonstration home: a finger resting on the
// map paints its long-press ring and then nothing, and a drag paints at most one frame a display frame,
// counted by the map gadget's own paints; a file named on the command line opens after the map page is shown,
// behind its progress page, instead of holding the start back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "app/application/page_makers.h"
#include "app/navpages/gadget_visor2d.h"
#include "e2e_program.h"

namespace {

using e2e::Programa;
using Reloj = std::chrono::steady_clock;

// The long-press ring of a held finger: armed after 250 ms, drawn over 300 ms; not over before this long.
constexpr int kAnilloMs = 600;

// The middle of the map gadget of the map page, in window coordinates; false when there is none. UI thread.
bool CentroMapa(TSarvikApp& app, int& x, int& y) {
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(app.mapPage);
    if (!caja) return false;
    VectorP<TPDAUIEngineElement> todos(16, 16, false);
    caja->CollectDescendants(todos, true);
    for (int i = 0; i < todos.Count(); ++i)
        if (auto* g = dynamic_cast<TGadgetVisor2D*>(todos[i])) {
            const TRectIG r = g->GetScreenRect();
            x = (r.left + r.right) / 2;
            y = (r.top + r.bottom) / 2;
            return r.right - r.left > 100 && r.bottom - r.top > 100;
        }
    return false;
}

// The map's paints so far, read on the UI thread; -1 when the program did not answer.
int Pinturas(Programa& p) {
    int n = -1;
    p.EnUI([&](TSarvikApp&) { n = TGadgetVisor2D::Pinturas(); });
    return n;
}

std::string Drive() {
    return std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea";
}

TEST(EndToEndResponsiveness, AFingerOnTheMapPaintsWhatMovesAndNoMore) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        // A receiver that is there and silent: no fix asks for a frame while the test counts.
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(Drive()));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            e2e::Captura quieta;
            ASSERT_TRUE(p.FrameEstable(quieta)) << "the map page did not settle";
            int x = -1, y = -1;
            bool hay = false;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) { hay = CentroMapa(app, x, y); }));
            ASSERT_TRUE(hay) << "the map page shows no map";
            const uint32_t id = p.Ventana();

            // A drag: a move every two milliseconds, far more often than a screen shows frames, for a second.
            test_support::PushMouseMotion(id, 0, x, y);
            const int antes_arrastre = Pinturas(p);
            const auto inicio = Reloj::now();
            test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x, y);
            for (int i = 1; Reloj::now() - inicio < std::chrono::milliseconds(1000); ++i) {
                test_support::PushMouseMotion(id, SDL_BUTTON_LMASK, x - 60 + (i % 120), y + (i / 120) % 40);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const int despues_arrastre = Pinturas(p);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - inicio).count();
            test_support::PushMouseButton(id, false, SDL_BUTTON_LEFT, x, y + 20);
            ASSERT_GE(antes_arrastre, 0);
            const int arrastre = despues_arrastre - antes_arrastre;
            EXPECT_GE(arrastre, 3) << "a drag shows the map it moves";
            EXPECT_LE(arrastre, int(ms / TPDAUIEngine::kFrameMs) + 3) << "over " << ms << " ms";

            // The fling after the release comes to rest.
            ASSERT_TRUE(p.FrameEstable(quieta)) << "the map did not come to rest after the drag";

            // Two seconds without a finger: what the page paints by itself (the clock, the receiver's state).
            test_support::PushMouseMotion(id, 0, x, y);
            const int sin_dedo = Pinturas(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            const int solo = Pinturas(p) - sin_dedo;

            // A finger resting on the map: after a quarter of a second the long-press ring comes and is drawn
            // over 300 ms (one frame a display frame at most); then, for two seconds, nothing more is painted
            // than without the finger (the press may show itself once more).
            const int antes = Pinturas(p);
            const auto pulsada = Reloj::now();
            test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x, y);
            std::this_thread::sleep_until(pulsada + std::chrono::milliseconds(kAnilloMs));
            ASSERT_TRUE(p.EsperaUI([](TSarvikApp& app) { return !app.engine->IsAnimatingFrames(); }))
                << "the long-press ring never ended";
            const int tras_anillo = Pinturas(p);
            const auto ms_anillo =
                std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - pulsada).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            const int despues = Pinturas(p);
            ASSERT_GE(antes, 0);
            ASSERT_GE(tras_anillo, 0);
            std::string encima;
            p.EnUI([&](TSarvikApp& app) {
                if (app.engine->TopPage()) encima = app.engine->TopPage()->pageName.c_str();
            });
            std::printf("drag: %d frames in %lld ms; resting finger: the ring %d frames in %lld ms, then %d in 2 s "
                        "(the page alone %d)\n",
                        arrastre, static_cast<long long>(ms), tras_anillo - antes, static_cast<long long>(ms_anillo),
                        despues - tras_anillo, solo);
            EXPECT_LE(tras_anillo - antes, int(ms_anillo / TPDAUIEngine::kFrameMs) + 3);
            EXPECT_LE(despues - tras_anillo, solo + 2)
                << "a resting finger painted " << despues - tras_anillo << " frames in 2 s, the page alone " << solo
                << "; on top: " << encima;
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
}

// A GPX track of n points written at path, large enough that reading it takes a while.
void TrackGrande(const std::string& path, int n) {
    std::ofstream f(path);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"orvan test\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>Grande</name><trkseg>\n";
    char linea[160];
    for (int i = 0; i < n; ++i) {
        std::snprintf(
            linea, sizeof linea,
            "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2026-06-01T%02d:%02d:%02dZ</time></trkpt>\n",
            43.72 + 1e-6 * (i % 5000), 7.41 + 1e-6 * (i / 5000), 50.0 + (i % 100), (i / 3600) % 24, (i / 60) % 60,
            i % 60);
        f << linea;
    }
    f << "</trkseg></trk>\n</gpx>\n";
}

TEST(EndToEndResponsiveness, AFileOnTheCommandLineOpensAfterTheMapPageBehindItsProgress) {
    e2e::CasaDemo casa;
    const std::string track = casa.inst.datos + "/grande.gpx";
    TrackGrande(track, 300000);
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(Drive()));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.lineaComandos = track;
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaLog(e2e::kLineaRaiz, e2e::kArranqueMs)) << "the root page never showed";
            bool progreso = false, abierto = false;
            const auto fin = Reloj::now() + std::chrono::milliseconds(e2e::kArranqueMs);
            while (!abierto && Reloj::now() < fin && !p.Terminado()) {
                p.EnUI([&](TSarvikApp& app) {
                    progreso = progreso || EsPaginaDeClase(app.engine->TopPage(), "TPageLoading");
                    TDatos_Orvandal* d = app.engineInterface.Datos();
                    for (int i = 0; d && i < d->Tracks().Count(); ++i)
                        abierto = abierto || d->Tracks()[i]->Nombre().nom_fitx_ext() == std::string("grande.gpx");
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(abierto) << "the named file was not opened";
            EXPECT_TRUE(progreso) << "its opening showed no progress page";
            // The opening began once the root page had been painted.
            const std::string log = casa.Log();
            const size_t raiz = log.find(e2e::kLineaRaiz);
            const size_t abre = log.find(std::string(TVisor_Orvandal_Comun::kLogAbreArchivo) + track);
            ASSERT_NE(abre, std::string::npos) << log;
            EXPECT_LT(raiz, abre) << "the file was read before the map page showed";
            p.Cierra();
        });
        EXPECT_TRUE(programa.Iniciado());
    });
}

} // namespace
