// Centring on a waypoint in the program on the demonstration home (command 154, which the waypoint's context
// menu offers): the anchor is put on the waypoint, becomes the followed element and the map comes to rest on
// it; the frame at rest is written to $ORVAN_E2E_FRAMES when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e_program.h"
#include "model/interfaces/system_numbers.h"
#include "viewer/camera_flight.h"
#include "viewer/map_view_context.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using e2e::Programa;

// One of the demonstration's waypoints, in the middle of the town.
constexpr char kBalizaAncla[] = "Brasserie de Monaco";

TEST(E2eAnchor, CentringOnAWaypointPutsTheFollowedAnchorOnIt) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        // A receiver that is there and silent: the position stays where the profile left it.
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TBaliza* baliza = e2e::BalizaDeNombre(app, kBalizaAncla);
                ASSERT_NE(baliza, nullptr) << kBalizaAncla << " is not among the loaded waypoints";
                TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                ASSERT_NE(v, nullptr);
                EXPECT_TRUE(v->Ejecuta_Comanda(COMANDA_SEGUIR_ELEMENTO, baliza, ""));
                auto* ancla = dynamic_cast<TBaliza*>(v->Ancla());
                ASSERT_NE(ancla, nullptr);
                EXPECT_LT(ancla->punto.Distancia(baliza->punto, 1), 0.01);
            }));
            // The flight ends on the anchor, which stays the followed element.
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                TBaliza* baliza = e2e::BalizaDeNombre(app, kBalizaAncla);
                TPuntoCoord centro;
                const bool volando = v && v->Transicion() && v->Transicion()->Activo();
                return v && baliza && !volando && v->ElementoFoco() == v->Ancla() && v->Centro_Vista(centro) &&
                       centro.Distancia(baliza->punto, 1) < 2.0;
            })) << "the view did not come to rest on the anchor";
            // The frame at rest; not a golden one: whether the view flies (and so takes the flight's scale)
            // or is centred at its own scale depends on how long the last paint took.
            e2e::Captura c;
            ASSERT_TRUE(p.FrameEstable(c)) << "the frame did not settle";
            if (const char* carpeta = std::getenv("ORVAN_E2E_FRAMES"))
                goldenimage::EscribePNG(std::string(carpeta) + "/e2e_anchor_waypoint.png", c);
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
    });
}

} // namespace
