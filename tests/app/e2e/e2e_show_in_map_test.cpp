// The show-in-map page in the program on the demonstration home: a waypoint of Monaco's list on its own map
// over the vector map and the relief, the viewer in the page's state while it shows and back to the normal
// one after "ok". The frame is a golden one (tests/data/e2e).
#include <gtest/gtest.h>

#include <string>

#include "app/application/page_makers.h"
#include "app/pages/places/page_show_in_map.h"
#include "app/uiengine/element_base/element.h"
#include "viewer/map_view_context.h"
#include "e2e_program.h"
#include "waypoints/waypoint_list.h"

namespace {

using e2e::Programa;

// The waypoint shown: one of the demonstration's, in the middle of the town.
constexpr char kBaliza[] = "Brasserie de Monaco";

// The screen points of the element's centre and of the view's centre; false when either has none.
bool PantallaDe(TSarvikApp& app, TElementoGPS* elemento, TPointIG& punto, TPointIG& centro) {
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    TRectCoord r;
    TPuntoCoord c, cv;
    if (!v || !elemento || !elemento->Incre_Extremos(r) || !r.Centro(c) || !v->Centro_Vista(cv)) return false;
    return v->ContextoMapa()->GeoToScreen(c, punto) && v->ContextoMapa()->GeoToScreen(cv, centro);
}

int EstadoVisor(TSarvikApp& app) {
    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
    return v ? v->EstadoWinMapa() : -1;
}

TEST(E2eShowInMap, AMonacoWaypointOnItsOwnMap) {
    e2e::CasaDemo casa;
    app_test::EnHijo([&] {
        // A receiver that is there and silent: the position stays where the profile left it.
        e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            bool abierta = false;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TElementoGPS* baliza = e2e::BalizaDeNombre(app, kBaliza);
                ASSERT_NE(baliza, nullptr) << kBaliza << " is not among the loaded waypoints";
                TPDAUIEngineElementPage* pagina = CreaPagina(app, "TPageShowInMap", {static_cast<const void*>(baliza)});
                ASSERT_NE(pagina, nullptr);
                app.engine->ShowPage(pagina, nullptr, false);
                abierta = true;
            }));
            ASSERT_TRUE(abierta);
            int estado = -1;
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                estado = EstadoVisor(app);
                return dynamic_cast<TPageShowInMap*>(app.engine->TopPage()) && estado == 20;
            })) << "viewer state "
                << estado;
            // The waypoint sits at the centre of the map under the page's bar, and the auto-centre button
            // stays hidden while it does.
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* pagina = dynamic_cast<TPageShowInMap*>(app.engine->TopPage());
                TPointIG a, centro;
                return pagina && PantallaDe(app, pagina->element, a, centro) && a.x == centro.x && a.y == centro.y &&
                       pagina->btnAutoCenter && pagina->btnAutoCenter->visible == 0;
            })) << "the waypoint is not centred, or the auto-centre button shows";
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                // The map gadget paints under the page's bar, not over it.
                const TRectIG r = app.engineInterface.Visor()->ContextoMapa()->GetDrawRect();
                EXPECT_GT(r.top, 0);
                EXPECT_EQ(r.bottom, 480);
            }));
            p.Dorada("e2e_show_in_map_waypoint");
            // Panned 3 pixels away, the button shows at the next paint.
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                auto* pagina = dynamic_cast<TPageShowInMap*>(app.engine->TopPage());
                IDC_Orvandal* dc = app.engineInterface.Visor()->ContextoMapa();
                TPointIG a, centro;
                ASSERT_TRUE(PantallaDe(app, pagina->element, a, centro));
                TPuntoCoord nuevo;
                ASSERT_TRUE(dc->ScreenToGeo(TPointIG(centro.x + 3, centro.y), nuevo));
                dc->CenterOn(nuevo, dc->GetScale());
                pagina->RequestRepaint();
            }));
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                auto* pagina = dynamic_cast<TPageShowInMap*>(app.engine->TopPage());
                return pagina && pagina->btnAutoCenter && pagina->btnAutoCenter->visible != 0;
            })) << "the auto-centre button stays hidden after a 3-pixel pan";
            ASSERT_TRUE(p.TocaComando("ok")) << "the page shows no ok button";
            EXPECT_TRUE(p.EsperaUI([&](TSarvikApp& app) {
                estado = EstadoVisor(app);
                return app.engine->TopPage() == app.rootPage && estado == 0;
            })) << "after ok: viewer state "
                << estado;
            p.Cierra();
            EXPECT_TRUE(app_test::Espera([&] { return p.Terminado(); }, e2e::kEsperaMs)) << "the program did not end";
        });
    });
}

} // namespace
