// A track replayed in the program on the demonstration home: the replay of the demonstration drive's track
// (command 758 on it, as its property page sends it) plays in the full-processor mode, and the map follows
// the replay mobile along the track as it follows the live position; the map's stop, shown only while a
// replay runs, ends it. With ORVAN_E2E_FRAMES set, the frames at the start and a few seconds later are
// written there as PNG to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <string>

#include "e2e_program.h"
#include "gps/live/fleet.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "test_support/golden_image.h"
#include "viewer/device_viewer.h"

namespace {

using e2e::Programa;

// Seconds of replay (at the profile's replay speed) to wait for.
constexpr double kSegundosReplayE2e = 4.0;

void GuardaFrameReplayE2e(Programa& p, const char* nombre) {
    const char* carpeta = std::getenv("ORVAN_E2E_FRAMES");
    if (carpeta == nullptr) return;
    e2e::Captura c;
    if (p.Frame(c)) goldenimage::EscribePNG(std::string(carpeta) + "/" + nombre + ".png", c);
}

// The replay mobile's last fix and its screen point; false when either is missing. UI thread.
bool MovilReplayE2e(TSarvikApp& app, TElementoGPS* track, TPuntoCoord& lugar, TPointIG& pantalla) {
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    TDatos_Orvandal* d = app.engineInterface.Datos();
    float rumbo = 0.0f;
    int fuente = -1;
    TElementoGPS* m = d ? d->Flota().MovilReplay(track, false) : nullptr;
    return v && m && d->Flota().FixMovil(m, lugar, rumbo, fuente) && lugar.Rellenado() &&
           v->ContextoMapa()->GeoToScreen(lugar, pantalla);
}

// Whether the map page shows its stop button (the replay's stop). UI thread.
bool StopVisibleE2e(TSarvikApp& app) {
    TPDAUIEngineElement* b = Programa::BuscaComando(app.mapPage, "trackStop");
    return b && b->visible;
}

TEST(E2eReplay, AReplayedTrackMovesTheMapAlong) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            EXPECT_TRUE(p.EsperaUI([](TSarvikApp& app) { return !StopVisibleE2e(app); }))
                << "the map offers a stop while nothing is replayed";
            TElementoGPS* track = nullptr;
            double inicio = 0.0;
            TPuntoCoord antes;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TDatos_Orvandal* d = app.engineInterface.Datos();
                ASSERT_NE(d, nullptr);
                ASSERT_GT(d->Tracks().Count(), 0) << "the demonstration loads its drive";
                track = d->Tracks()[0];
                TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                ASSERT_TRUE(v->Ejecuta_Comanda(COMANDA_REPRODUCIR_TRACK, track, ""));
                ASSERT_TRUE(d->Flota().AnimacionActiva());
                inicio = d->replay.tiempo;
                ASSERT_TRUE(v->Centro_Vista(antes));
            }));
            GuardaFrameReplayE2e(p, "e2e_replay_start");
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                return app.engineInterface.Datos()->replay.tiempo > inicio + kSegundosReplayE2e;
            })) << "the replay does not advance";
            // The view follows the replay mobile as it follows the live one: the mobile moves on the ground
            // and stays at the same place of the screen (the follow's anchor).
            TPuntoCoord lugar1, lugar2;
            TPointIG en1, en2;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) { ASSERT_TRUE(MovilReplayE2e(app, track, lugar1, en1)); }));
            double tiempo1 = 0.0;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) { tiempo1 = app.engineInterface.Datos()->replay.tiempo; }));
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                return app.engineInterface.Datos()->replay.tiempo > tiempo1 + kSegundosReplayE2e;
            })) << "the replay does not go on";
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) { ASSERT_TRUE(MovilReplayE2e(app, track, lugar2, en2)); }));
            EXPECT_GT(lugar1.Distancia(lugar2, 1), 10.0) << "the replay mobile did not move";
            EXPECT_LT(std::abs(en1.x - en2.x) + std::abs(en1.y - en2.y), 30)
                << "the mobile moved on the screen from (" << en1.x << "," << en1.y << ") to (" << en2.x << "," << en2.y
                << "): the map does not follow";
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TPuntoCoord ahora;
                ASSERT_TRUE(app.engineInterface.Visor()->Centro_Vista(ahora));
                EXPECT_GT(ahora.Distancia(antes, 1), 5.0) << "the map did not move";
            }));
            GuardaFrameReplayE2e(p, "e2e_replay_later");
            // The map page's stop, shown while the replay runs, stops it when tapped and goes.
            ASSERT_TRUE(p.EsperaUI(&StopVisibleE2e)) << "no stop on the map while the track is replayed";
            EXPECT_TRUE(e2e::TocaHasta([&] { return e2e::TocaEnMapa(p, "trackStop"); },
                                       [&] {
                                           bool parado = false;
                                           p.EnUI([&](TSarvikApp& app) {
                                               parado = !app.engineInterface.Datos()->Flota().AnimacionActiva() &&
                                                        !StopVisibleE2e(app);
                                           });
                                           return parado;
                                       }))
                << "the stop did not end the replay";
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
    });
}

} // namespace
