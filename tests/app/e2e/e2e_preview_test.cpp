// The navigation preview in the program on the demonstration home: a navigate-to address on the command line
// starts a navigation during the start, and with the default settings its preview page stands in front of the
// map. A tap on its OK lets the navigation run (the track log's notice and the data page follow, and the map
// comes back with the mobile heading for the place); a tap on its cancel stops the track log and runs none of
// the start's other steps: no notice, no data page, the map on top again.
#include <gtest/gtest.h>

#include <string>

#include "e2e_program.h"
#include "settings/config.h"
#include "waypoints/waypoint.h"

namespace {

using e2e::Programa;

// A place in Fontvieille, by the demonstration's address.
constexpr char kDireccionPrevia[] =
    "sarvik://navigateto/?lat=43.7292829&lon=7.4171877&description=6%20Avenue%20des%20Papalins";
constexpr char kNombrePrevia[] = "6 Avenue des Papalins";

// The own mobile's destination waypoint; null while it heads for none. UI thread.
TBaliza* DestinoPrevia(TSarvikApp& app) {
    TDatosMovilMovingMap* m = e2e::Movil(app);
    return m != nullptr ? m->baliza_objetivo : nullptr;
}

TEST(E2ePreview, ItsOkLetsTheNavigationRunAndItsCancelStopsTheTrackLogAndTheStartsSteps) {
    for (const bool acepta : {true, false}) {
        SCOPED_TRACE(acepta ? "ok" : "cancel");
        e2e::CasaDemo casa;
        app_test::EnHijo([&] {
            // A receiver that is there and silent: the navigation starts before any position.
            e2e::Receptor gps(casa.Receptor(),
                              e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_navigation.nmea"));
            ASSERT_TRUE(gps.Ok());
            Programa programa(casa);
            programa.lineaComandos = kDireccionPrevia;
            programa.Corre([&](Programa& p) {
                ASSERT_TRUE(p.EsperaUI(e2e::PreviaEncima, e2e::kArranqueMs)) << "no preview\n" << casa.Log();
                int log_antes = -9;
                ASSERT_TRUE(p.EnUI([&](TSarvikApp&) { log_antes = int(Config().GravarTrack_MovingMap); }));
                if (acepta) {
                    ASSERT_TRUE(e2e::AceptaInicioNavegacion(p)) << "the start was not answered\n" << casa.Log();
                } else {
                    ASSERT_TRUE(e2e::RespondePrevia(p, "cancel")) << "the preview stayed\n" << casa.Log();
                }
                ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
                ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                    TBaliza* destino = DestinoPrevia(app);
                    const int log = int(Config().GravarTrack_MovingMap);
                    if (acepta) {
                        ASSERT_NE(destino, nullptr) << "the navigation does not run";
                        EXPECT_STREQ(destino->GetSubString(TBaliza::kNombre).c_str(), kNombrePrevia);
                        EXPECT_EQ(log, 1) << "the navigation start records the track log";
                    } else {
                        EXPECT_EQ(log, 0) << "a cancelled preview stops the track log";
                        // The track log's stop ends the navigation when it was recording; a log that was
                        // stopped already has nothing to end, and the navigation goes on.
                        EXPECT_EQ(destino != nullptr, log_antes == 0) << "log before " << log_antes;
                    }
                }));
                if (!acepta) {
                    // None of the start's later steps: neither the track log's notice nor the data page came.
                    EXPECT_EQ(casa.Log().find("ShowMessageBox The track log is recording"), std::string::npos);
                    ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                        for (int i = 0; i < app.engine->pages.Count(); ++i)
                            EXPECT_EQ(dynamic_cast<TPagePolivalentData*>(app.engine->pages[i]), nullptr)
                                << "a data page is open";
                    }));
                }
                p.Cierra();
            });
        });
    }
}

} // namespace
