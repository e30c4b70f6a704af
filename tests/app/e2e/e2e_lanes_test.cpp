// The lane advice in the running program: a made-up crossroads whose approach roads carry turn lanes
// (tests/data/vectormaps/lanes_town.osm), its map written by our map writer into the home and opened by the
// start workspace, a navigate-to link to the east arm's end, and a car driven up the south arm: the road
// route turns right at the crossroads, and the map page's lane row draws that approach's lanes with the
// right lane marked while the car heads for the turn (golden frame of the row: lanes_row_right_turn).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/navpages/lane_advice.h"
#include "e2e_frames.h"
#include "e2e_program.h"
#include "osm_vector_map.h"
#include "test_support/build_paths.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

namespace {

using e2e::Programa;

// The south arm's end and the crossroads (the extract's nodes 2 and 1), and the east arm's end.
constexpr double kLonCarril = -3.7, kLatSurCarril = 40.4173, kLatCruceCarril = 40.42;
constexpr const char* kDestinoCarril = "sarvik://navigateto/?lat=40.420000&lon=-3.696470";
constexpr int kRutaCarrilMs = 90000;
constexpr int kFixCarrilMs = 20000;

// "ddmm.mmmm,H" of a latitude or "dddmm.mmmm,H" of a longitude.
std::string NmeaGrados(double v, bool lat) {
    const char h = lat ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E');
    v = v < 0 ? -v : v;
    const int g = int(v);
    char t[32];
    std::snprintf(t, sizeof t, lat ? "%02d%07.4f,%c" : "%03d%07.4f,%c", g, (v - g) * 60.0, h);
    return t;
}

std::string ConSuma(const std::string& cuerpo) {
    uint8_t suma = 0;
    for (char c : cuerpo)
        suma ^= uint8_t(c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "*%02X\r\n", suma);
    return "$" + cuerpo + hex;
}

// A drive of one fix a second: standing at the south arm's end, then north at 8 m/s up to 30 m before
// the crossroads.
std::string DriveCarriles() {
    std::string s;
    const double metro = 1.0 / 111195.0;
    int t = 10 * 3600;
    auto fix = [&](double lat, double nudos) {
        char hora[32];
        std::snprintf(hora, sizeof hora, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
        const std::string pos = NmeaGrados(lat, true) + "," + NmeaGrados(kLonCarril, false);
        s += ConSuma(std::string("GPGGA,") + hora + "," + pos + ",1,08,0.9,650.0,M,50.0,M,,");
        char v[32];
        std::snprintf(v, sizeof v, "%.2f,0.0", nudos);
        s += ConSuma(std::string("GPRMC,") + hora + ",A," + pos + "," + v + ",191226,,,A");
        ++t;
    };
    for (int i = 0; i < 30; ++i)
        fix(kLatSurCarril, 0.0);
    for (double m = 8.0; m <= 270.0; m += 8.0)
        fix(kLatSurCarril + m * metro, 8.0 * 1.943844);
    return s;
}

TEST(E2eLanes, TheLaneRowShowsTheApproachsLanesWithTheTurnsLaneMarked) {
    e2e::CasaDemo casa;
    const std::string mapa = casa.inst.datos + "/SarvikData/Maps/lanes_town.mpvf";
    {
        orvan_osm::OpcionesMapa op;
        op.capas = std::string(ORVAN_SOURCE_DIR) + "/tools/vectormap/osm_layers.txt";
        op.osm = std::string(ORVAN_TEST_DATA) + "/vectormaps/lanes_town.osm";
        op.salida = mapa;
        op.datos = test_support::BuildDataFolder();
        orvan_osm::InformeMapa informe;
        std::string error;
        ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, informe, error)) << error;
    }
    test_support::Spit(casa.inst.datos + "/start.cjt",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XCJT version=\"10\">\n"
                       "  <maps><file name=\"" +
                           mapa + "\"/></maps>\n</XCJT>\n");
    test_support::Spit(casa.inst.datos + "/gps01.ini", "[TiempoReal]\r\nAutoRouting=1\r\n");
    const std::string drive = casa.inst.carpeta.Path("lanes.nmea");
    test_support::Spit(drive, DriveCarriles());
    app_test::EnHijo([&] {
        const std::vector<e2e::Epoca> log = e2e::LeeEpocas(drive);
        e2e::Receptor gps(casa.Receptor(), log);
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.lineaComandos = kDestinoCarril;
        programa.Corre([&](Programa& p) {
            // The destination is navigated to during the start: its preview and what follows it are answered.
            ASSERT_TRUE(e2e::AceptaInicioNavegacion(p, e2e::kArranqueMs)) << "the navigation start was not answered\n"
                                                                          << casa.Log();
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            auto Envia = [&]() {
                if (!gps.Envia(1)) return false;
                const e2e::Epoca e = gps.Ultima();
                TPuntoCoord donde;
                donde.De_Doubles(e.lon, e.lat);
                return p.EsperaUI(
                    [&](TSarvikApp& app) {
                        TControlFlota* f = e2e::Flota(app);
                        if (f == nullptr || !f->HayMovilConPosicion()) return false;
                        TPuntoCoord q;
                        f->PosicionMovilActual(q);
                        return !e.fix || q.Distancia(donde, 1) < 2.0;
                    },
                    kFixCarrilMs);
            };
            // Standing at the start until the road route comes.
            bool ruta = false;
            for (int i = 0; i < 30 && !ruta; ++i) {
                ASSERT_TRUE(Envia()) << "fix " << gps.Enviadas() << "\n" << casa.Log();
                p.EsperaUI(
                    [&](TSarvikApp& app) {
                        TRuta* r = e2e::RutaSeguida(app);
                        ruta = r != nullptr && r->Get_Tramos_OnRoad() != nullptr;
                        return ruta;
                    },
                    i == 29 ? kRutaCarrilMs : 500);
            }
            ASSERT_TRUE(ruta) << "no road route\n" << casa.Log();
            while (gps.Enviadas() < log.size() && log[gps.Enviadas()].lat == kLatSurCarril)
                ASSERT_TRUE(gps.Envia(1));
            // Driving up to the crossroads: the lane row draws the south arm's lanes, the right one marked.
            std::string codigo;
            bool visto = false;
            while (gps.Enviadas() < log.size() && !visto) {
                ASSERT_TRUE(Envia()) << "fix " << gps.Enviadas() << "\n" << casa.Log();
                p.EsperaUI(
                    [&](TSarvikApp& app) {
                        auto* carriles = dynamic_cast<TUserControlLanes*>(e2e::PorId(app.mapPage, "usercontrolLanes"));
                        if (carriles == nullptr || !carriles->shown) return false;
                        codigo = carriles->lastCode;
                        visto = true;
                        return true;
                    },
                    1000);
            }
            EXPECT_TRUE(visto) << "the lane row never drew\n" << casa.Log();
            EXPECT_EQ(codigo, "1e1a1Da1");
            // The row as the driver sees it: its backdrop and icons cut out of the program's frame (the
            // rest of the control is transparent over the moving map).
            TRectIG fila;
            float escala = 1.0f;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                auto* carriles = dynamic_cast<TUserControlLanes*>(e2e::PorId(app.mapPage, "usercontrolLanes"));
                ASSERT_NE(carriles, nullptr);
                EXPECT_EQ(carriles->lastIcons, 8);
                EXPECT_EQ(carriles->lastCells, 7);
                fila = carriles->GetScreenRect();
                if (app.engine && app.engine->skin.scale > 0.0f) escala = app.engine->skin.scale;
            }));
            e2e::Captura c;
            ASSERT_TRUE(p.FrameEstable(c)) << "the frame did not settle";
            if (const char* carpeta = std::getenv("ORVAN_E2E_FRAMES"))
                goldenimage::EscribePNG(std::string(carpeta) + "/lanes_program_frame.png", c);
            // Four marks and three lanes: 4 x 4 + 3 x 32 pixels and the backdrop's 8, times the skin's scale.
            const e2e::Captura caja = e2e::Recorte(c, int(fila.left), int(fila.top), int(fila.left) + int(120 * escala),
                                                   int(fila.top) + int(40 * escala));
            ASSERT_TRUE(caja.w > 0 && caja.h > 0) << "the lane row lies off the screen";
            e2e::CompruebaDorada("lanes_row_right_turn", caja);
        });
    });
}

} // namespace
