// The view after the demonstration's start workspace (data/demo's "start.cjt": Monaco's vector map, the drive
// as a track, the town's waypoints) in an 800 x 480 view: fitted on what it opened, and each layer painted
// where it lies.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"

namespace {

constexpr int kAncho = 800;
constexpr int kAlto = 480;
const TColorIG kFondoDestino(0, 0, 255);

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

void CargaDatums() {
    EXPECT_TRUE(test_support::LoadDatumTable());
}

std::string Lee(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The start as the program runs it: the start workspace in the application-data folder, the first stage of
// the automatic opening with the window's size.
class StartView : public ::testing::Test {
protected:
    StartView() : datos(&visor) {}
    void SetUp() override {
        CargaDatums();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        antes_cargar = Config().Cargar_Ultimos_Objetos;
        antes_centrar_mapas = Config().Centrar_Mapas;
        Config().Cargar_Ultimos_Objetos = true;
        // As the demonstration profile has it: the map's extent (Monaco's waters reach far out to sea) does
        // not count when the view is fitted.
        Config().Centrar_Mapas = false;
        test_support::Spit(tmp.Path("start.cjt"),
                           Lee(std::string(test_support::SourceFolder()) + "/data/demo/start.cjt"));
        visor.SetDatos(&datos);
        visor.Carga_AutoOpen1("", kAncho, kAlto, "");
    }
    void TearDown() override {
        visor.Libera_Thread_Arranque();
        Config().Cargar_Ultimos_Objetos = antes_cargar;
        Config().Centrar_Mapas = antes_centrar_mapas;
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // One paint of the whole view into a fresh target, as the map page's gadget asks for it.
    void Pinta(rastertest::DispositivoDe<IDC>& destino) {
        destino.dc.width = kAncho;
        destino.dc.height = kAlto;
        const TRectIG r(0, 0, kAncho, kAlto);
        visor.RepintateI(destino.dc, &r, false);
    }
    TTrack* Track() { return datos.Tracks().Count() == 1 ? dynamic_cast<TTrack*>(datos.Tracks()[0]) : nullptr; }

    test_support::TempFolder tmp;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    bool antes_cargar = true;
    bool antes_centrar_mapas = true;
};

TEST_F(StartView, TheViewIsFittedOnWhatTheStartWorkspaceOpened) {
    ASSERT_EQ(datos.Mapas().NumMapas(), 1);
    ASSERT_NE(Track(), nullptr);
    rastertest::DispositivoDe<IDC> destino(kAncho, kAlto, kFondoDestino);
    Pinta(destino);
    IDC_RazudiRAZ& dc = visor.Contexto();
    // The drive spans 7.4195..7.4265 E, 43.7310..43.7379 N; the waypoints 7.4136..7.4358 E, 43.7275..43.7483 N.
    TPointIG a, b;
    ASSERT_TRUE(dc.GeoToScreen(Punto(7.4136, 43.7483), a));
    ASSERT_TRUE(dc.GeoToScreen(Punto(7.4358, 43.7275), b));
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(b.x, kAncho);
    EXPECT_LE(b.y, kAlto);
    // Fitted, not merely inside: the data fills most of the view in one direction.
    EXPECT_GT(std::max(double(b.x - a.x) / kAncho, double(b.y - a.y) / kAlto), 0.75)
        << a.x << "," << a.y << " " << b.x << "," << b.y;
}

TEST_F(StartView, TheMapTheTrackAndTheWaypointsEachPaintWhereTheyLie) {
    // The first paint after the start, as the map page's gadget skips it.
    rastertest::DispositivoDe<IDC> primera(kAncho, kAlto, kFondoDestino);
    Pinta(primera);
    rastertest::DispositivoDe<IDC> todo(kAncho, kAlto, kFondoDestino);
    Pinta(todo);
    IDC_RazudiRAZ& dc = visor.Contexto();

    // Each layer hidden in turn: the picture changes, and at the given place when one is given.
    // With places, en_donde tells whether the picture changed at one of them at least.
    auto sin = [&](TElementoGPS& capa, const std::vector<TPuntoCoord>* donde, bool* en_donde) {
        capa.PonFlag(TElementoGPS::kFlagVisible, false);
        rastertest::DispositivoDe<IDC> oculto(kAncho, kAlto, kFondoDestino);
        Pinta(oculto);
        capa.PonFlag(TElementoGPS::kFlagVisible, true);
        int distintos = 0;
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x)
                distintos += todo.at(x, y) != oculto.at(x, y);
        if (donde && en_donde) {
            *en_donde = false;
            for (const TPuntoCoord& d : *donde) {
                TPointIG p;
                *en_donde = *en_donde || (dc.GeoToScreen(d, p) && p.x >= 0 && p.y >= 0 && p.x < kAncho && p.y < kAlto &&
                                          todo.at(p.x, p.y) != oculto.at(p.x, p.y));
            }
        }
        return distintos;
    };
    // The same paint twice gives the same picture: every difference below is the hidden layer's.
    {
        rastertest::DispositivoDe<IDC> otra(kAncho, kAlto, kFondoDestino);
        Pinta(otra);
        int distintos = 0;
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x)
                distintos += todo.at(x, y) != otra.at(x, y);
        ASSERT_EQ(distintos, 0);
    }

    ASSERT_EQ(datos.Mapas().NumMapas(), 1);
    EXPECT_GT(sin(*datos.Mapas().Mapa(0), nullptr, nullptr), kAncho * kAlto / 20) << "the vector map's streets";

    TTrack* track = Track();
    ASSERT_NE(track, nullptr);
    ASSERT_GT(track->NumPuntos(), 10);
    // Points of its middle half, one in ten: a waypoint's symbol (drawn over the track) may cover some.
    std::vector<TPuntoCoord> medio;
    const int n = track->NumPuntos();
    for (int i = n / 4; i < n * 3 / 4; i += 10)
        medio.push_back(track->Punto(i)->punto);
    bool en_medio = false;
    EXPECT_GT(sin(*track, &medio, &en_medio), 150) << "the track's line";
    EXPECT_TRUE(en_medio) << "the track along its middle";

    TElementoGPS* pois = nullptr;
    for (int i = 0; i < datos.Balizas().Count(); ++i)
        if (TElementoGPS* l = datos.Balizas()[i]; l && std::string(l->Nombre().nom_fitx_ext()) == "monaco_pois.gpx")
            pois = l;
    ASSERT_NE(pois, nullptr);
    EXPECT_GT(sin(*pois, nullptr, nullptr), 200) << "the waypoints' symbols";
}

} // namespace
