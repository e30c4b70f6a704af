// Profiles of a real track as a user sees them, kept as golden PNGs in tests/data/raster (profile_*.png;
// ORVAN_REGEN_GOLDEN=1 rewrites them): the panel under the map at zoom 1 and 4, and the painter with speed and
// altitude stacked over time and over distance. The painter's drawn altitude vertices are checked against
// matplotlib's transData for the same limits and box (tests/data/charts/make_peer.py, profile_peer_*.csv).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "charts/profile_frame.h"
#include "charts/profile_graph.h"
#include "gps/live/fleet.h"
#include "graphics/idc.h"
#include "model/dataset/file_collection.h"
#include "model/elements/element_root.h"
#include "model/fields/field_lists.h"
#include "profile_fixtures.h"
#include "test_support/data_set_double.h"
#include "test_support/golden_image.h"

namespace {

using namespace profile_test;

std::string Datos(const char* relativo) {
    return std::string(ORVAN_TEST_DATA) + "/" + relativo;
}

bool Regenera() {
    const char* r = std::getenv("ORVAN_REGEN_GOLDEN");
    return r != nullptr && std::string(r) == "1";
}

struct PantallaGolden {
    TDibIGrasterizable bmp;
    IDC dc;
    int w, h;
    PantallaGolden(int w_, int h_) : w(w_), h(h_) {
        EXPECT_TRUE(bmp.Crea(w, h));
        bmp.GetRasterizer()->Clear(TColoresIG::F_White());
        dc.BeginPaint(bmp);
    }
    ~PantallaGolden() { dc.EndPaint(); }
    uint16_t at(int x, int y) const { return bmp.GetPixel(x, y).Col16bits_565(); }
};

class ProfileGolden : public ::testing::Test {
protected:
    void SetUp() override {
        CargaDatums();
        Config().Colorear = -1;
        Config().ParamX_Graficas = -1;
        track = new TTrack();
        DString error;
        ASSERT_TRUE(track->LeeEx(TStringNomFitx(Datos("exchange/24173415.gpx").c_str()), error, nullptr, false, ""))
            << error.c_str();
        datos.Tracks().Anyade(track, -1, true);
        if (TControlFlota* f = dynamic_cast<TControlFlota*>(&datos.Flota()))
            while (f->NumMoviles() > 0)
                f->EliminaMovil(f->Movil(0));
    }
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TTrack* track = nullptr; // owned by the data set
};

TEST_F(ProfileGolden, PanelUnderTheMapAtZoomOneAndFour) {
    for (int zoom : {1, 4}) {
        TFrameGraficasInferior_Track frame;
        frame.Init(&datos);
        while (frame.zoom < float(zoom))
            frame.ZoomDins();
        PantallaGolden p(800, 60);
        frame.Repinta(p.dc, TRectIG(0, 0, 800, 60), false, 1.0f);
        ASSERT_TRUE(frame.pintado);
        goldenimage::CompruebaDorada("profile_frame_zoom" + std::to_string(zoom), p);
    }
}

TEST_F(ProfileGolden, SpeedAndAltitudeStackedOverTimeAndDistance) {
    for (int modo : {TVisualizacionX::kTiempo, TVisualizacionX::kDistancia}) {
        TGraficaPerfil g(track, nullptr, true);
        TCampos campos;
        campos << "3,6";
        g.Prepara_Series(false, true, &campos, nullptr);
        g.modoX = modo;
        g.series[0]->color = TColorIG(0x2060C0u); // fixed: the default rotation depends on order
        g.series[1]->color = TColorIG(0xB05020u);
        Lienzo l(g, 800, 200);
        TPointIG esquina;
        ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
        EXPECT_FALSE(g.superpuestas);
        EXPECT_LT(g.series[0]->base, g.series[1]->base); // speed on top, altitude below
        goldenimage::CompruebaDorada(
            modo == TVisualizacionX::kTiempo ? "profile_stacked_time" : "profile_stacked_distance", l);
    }
}

TEST_F(ProfileGolden, AltitudeVerticesAgreeWithMatplotlib) {
    const int W = 800, H = 200;
    TGraficaPerfil g(track, nullptr, true);
    g.estilo = 0; // the plain line, red 0x0000CC
    Lienzo l(g, W, H);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    const TVisualizacionY& s = *g.series[0];
    const IDCgraficas& dc = g.dc;
    // The limits of the whole picture in data units: x from the painter's margin, y from its band mapping.
    const double m = double(int(g.margenIzqMundo));
    const double xmin = -m, xmax = W / double(dc.escalaX) - m;
    auto valorEnFila = [&](double fila) { return s.minimo + (s.base - (fila - dc.origenY) / dc.escalaY) / s.escala; };
    const double ymax = valorEnFila(0), ymin = valorEnFila(H);
    // The data, read from the track itself.
    std::vector<std::pair<double, double>> puntos;
    const double xEje = s.anchoEtiquetas / dc.escalaX;
    for (int i = 0; i < track->Num_Puntos_Perfil(); ++i) {
        double alt = 0;
        if (!ValorCampoPerfil(*track, 6, i, alt) || alt == TGraficaPerfil::kSinAltitud) continue;
        const double d = track->Distancia_En_Perfil(i);
        if (d + m < xEje + 1.0) continue; // left of the axis the painter drops points
        puntos.emplace_back(d, alt);
    }
    ASSERT_GT(puntos.size(), 100u);

    const std::string entrada = Datos("charts/profile_peer_input.csv");
    const std::string salida = Datos("charts/profile_peer_pixels.csv");
    if (Regenera()) {
        std::ofstream f(entrada);
        f.precision(12);
        f << "size," << W << "," << H << "\n";
        f << "box,0,0," << W << "," << H << "\n";
        f << "limits," << xmin << "," << xmax << "," << ymin << "," << ymax << "\n";
        for (auto& p : puntos)
            f << p.first << "," << p.second << "\n";
        return;
    }
    std::ifstream fp(salida);
    ASSERT_TRUE(fp.good()) << salida << ": run make_peer.py";
    std::string linea;
    std::getline(fp, linea); // heading
    std::vector<std::pair<double, double>> peer;
    while (std::getline(fp, linea)) {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(linea.c_str(), "%lf,%lf", &x, &y), 2) << linea;
        peer.emplace_back(x, y);
    }
    ASSERT_EQ(peer.size(), puntos.size()) << "the input changed: regenerate the peer's pixels";
    // Each vertex lies on the drawn line: a pixel of the line's colour within 1 pixel of the peer's position.
    const uint16_t rojo = TColorIG(0x0000CCu).Col16bits_565();
    int lejos = 0, dentro = 0;
    for (size_t i = 0; i < peer.size(); ++i) {
        const int px = int(std::floor(peer[i].first)), py = int(std::floor(peer[i].second));
        // The points' own distances run past the track's total distance, the axis's length, at its end:
        // those vertices lie beyond the picture.
        if (px >= W || py >= H) continue;
        ++dentro;
        bool hallado = false;
        for (int dy = -1; dy <= 1 && !hallado; ++dy)
            for (int dx = -1; dx <= 1 && !hallado; ++dx) {
                const int x = px + dx, y = py + dy;
                hallado = x >= 0 && y >= 0 && x < W && y < H && l.at(x, y) == rojo;
            }
        if (!hallado && lejos++ < 5)
            ADD_FAILURE() << "vertex " << i << " at " << peer[i].first << "," << peer[i].second;
    }
    EXPECT_EQ(lejos, 0);
    EXPECT_GT(dentro, 400);
}

} // namespace
