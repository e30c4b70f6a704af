// The vector map repaint: the level chosen by the view's scale, the limit of cells a level may need (and
// the next level tried), levels of scale 0, a given starting level, the statistics and the slow-repaint
// log of the diagnostic mode.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "test_support/build_paths.h"
#include "test_support/program_log_capture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "vector_test_maps.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

using namespace vmaptest;

namespace {

constexpr int32_t kCalle = 0x0100;
constexpr double kIzquierda = 370000, kArriba = 4845000, kLado = 4000;

// Levels of cols x rows cells with their scales over a 4 km square; each cell holds a diagonal road.
orvan_vmap::Mapa Cuadricula(const std::vector<std::array<double, 3>>& niveles) {
    orvan_vmap::Mapa m;
    m.version = 26;
    m.capas = BloqueCapas({{kCalle, 0x303030, 0xFFFFFFFF, 0, -1.0f, 3}});
    m.lon1 = 7.40, m.lat1 = 43.72, m.lon2 = 7.44, m.lat2 = 43.75;
    m.izquierda = kIzquierda, m.arriba = kArriba, m.derecha = kIzquierda + kLado, m.abajo = kArriba - kLado;
    for (const auto& n : niveles) {
        orvan_vmap::Nivel nv;
        nv.columnas = int32_t(n[0]);
        nv.filas = int32_t(n[1]);
        nv.escala = n[2];
        const double w = kLado / nv.columnas, h = kLado / nv.filas;
        for (int f = 0; f < nv.filas; ++f)
            for (int c = 0; c < nv.columnas; ++c) {
                orvan_vmap::Celda celda = Celda(float(kIzquierda + w * c), float(kArriba - h * (f + 1)), float(w));
                celda.max_y = float(kArriba - h * f);
                celda.objetos = {Linea(kCalle, {{100, 100}, {4000, 4000}})};
                nv.celdas.push_back(orvan_vmap::CeldaCodificada(celda, m.codificacion));
            }
        m.niveles.push_back(nv);
    }
    return m;
}

// A view in the map's own projection: (x0, y0) of the map at the top-left, s pixels per metre.
struct Vista : rastertest::DispositivoDe<IDCcoord> {
    Vista(const TMapaVectorialFast& mapa, int w, int h, double x0, double y0, double s)
        : rastertest::DispositivoDe<IDCcoord>(w, h, TColorIG(255, 255, 255)) {
        dc.width = float(w);
        dc.height = float(h);
        dc.SetProyeccion(mapa.proyeccion);
        TMatriz3 m;
        m.m[0][0] = s, m.m[0][2] = -s * x0;
        m.m[1][1] = -s, m.m[1][2] = s * y0;
        dc.SetScale(float(s));
        EXPECT_TRUE(dc.PushTransform(m, false, false, 1.0f));
    }
};

uint32_t g_reloj = 0;
uint32_t RelojLento() {
    return g_reloj += 1250;
}

class VectorRepaint : public ::testing::Test {
protected:
    void SetUp() override {
        if (ListaDatums().Numero() == 0) {
            DString error;
            ASSERT_TRUE(ListaDatums().Lee(error, test_support::BuildDataFolder())) << error.c_str();
        }
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("data").c_str());
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override {
        TMapaVectorialFast::modo_diagnostico = false;
        TMapaVectorialFast::SetRelojPintado(nullptr);
        CacheCeldasMPVF::Vacia();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    std::unique_ptr<TMapaVectorialFast> Abre(const orvan_vmap::Mapa& m) {
        const std::string ruta = tmp.Path("map.mpvf");
        Escribe(ruta, orvan_vmap::Fichero(m));
        auto mapa = std::make_unique<TMapaVectorialFast>();
        DString error;
        TPolilineaCoords borde;
        EXPECT_TRUE(mapa->Lee_Cabecera(TStringNomFitx(ruta.c_str()), error, nullptr, borde, false)) << error.c_str();
        EXPECT_EQ(mapa->datum, Indice_Datum_Configurado());
        return mapa;
    }
    test_support::TempFolder tmp;
};

TEST_F(VectorRepaint, LevelNeedingMoreThanNineCellsGivesWayToTheNext) {
    // Level 0: 1 km cells at 10 m a pixel; level 1: one cell at 40.
    auto mapa = Abre(Cuadricula({{4, 4, 10}, {1, 1, 40}}));
    struct Caso {
        int alto;      // pixels of a 400-pixel wide view at 0.16 pixels a metre (6.25 m a pixel)
        int nivel;     // painted
        bool refusado; // level 0 refused for its cells
    } casos[] = {{400, 0, false}, {520, 1, true}};
    for (const auto& c : casos) {
        Vista v(*mapa, 400, c.alto, kIzquierda + 250, kArriba - 250, 0.16);
        int nivel = -1;
        EXPECT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << c.alto;
        EXPECT_EQ(nivel, ~c.nivel) << c.alto;
        EXPECT_EQ(std::string(mapa->texto_pintado.c_str()).find("ncells>maxcells\r\n ") != std::string::npos,
                  c.refusado)
            << c.alto;
        EXPECT_GT(v.Distintos(0xFFFF), 0) << c.alto;
    }
}

TEST_F(VectorRepaint, LevelChosenByTheViewScale) {
    struct Caso {
        std::vector<std::array<double, 3>> niveles;
        double s;   // pixels a metre
        int inicio; // level argument
        int nivel;  // the level argument after the paint
    } casos[] = {
        // Finer than the first level's scale: the first.
        {{{2, 2, 10}, {1, 1, 40}, {1, 1, 80}}, 0.5, -1, ~0},
        // Between the first and the second: the second.
        {{{2, 2, 10}, {1, 1, 40}, {1, 1, 80}}, 0.05, -1, ~1},
        // Coarser than every level: the last.
        {{{2, 2, 10}, {1, 1, 40}, {1, 1, 80}}, 0.005, -1, ~2},
        // A level of scale 0 paints at any scale.
        {{{2, 2, 0}, {1, 1, 40}}, 0.005, -1, ~0},
        // A starting level paints whatever the scale, and the argument stays.
        {{{2, 2, 10}, {1, 1, 40}, {1, 1, 80}}, 0.5, 2, 2},
        // A level argument of 0 chooses by scale without reporting.
        {{{2, 2, 10}, {1, 1, 40}, {1, 1, 80}}, 0.05, 0, 0},
    };
    for (const auto& c : casos) {
        auto mapa = Abre(Cuadricula(c.niveles));
        Vista v(*mapa, 200, 200, kIzquierda + 100, kArriba - 100, c.s);
        int nivel = c.inicio;
        EXPECT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << c.s << " from " << c.inicio;
        EXPECT_EQ(nivel, c.nivel) << c.s << " from " << c.inicio;
        mapa.reset();
    }
}

TEST_F(VectorRepaint, MapWithoutLevelsPaintsNothing) {
    auto mapa = Abre(Cuadricula({}));
    Vista v(*mapa, 200, 200, kIzquierda, kArriba, 0.1);
    int nivel = -1;
    EXPECT_FALSE(mapa->Pinta_Mapa(v.dc, 0, nivel));
    EXPECT_EQ(nivel, -1);
}

TEST_F(VectorRepaint, DiagnosticModeWritesStatisticsAndLogsAtMostTenSlowRepaints) {
    auto mapa = Abre(Cuadricula({{2, 2, 10}}));
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    TMapaVectorialFast::modo_diagnostico = true;
    TMapaVectorialFast::SetRelojPintado(&RelojLento);
    const int antes = TMapaVectorialFast::LineasPintadoLento();
    ASSERT_LE(antes, 10);
    for (int k = antes; k <= 10; ++k) {
        Vista v(*mapa, 200, 200, kIzquierda + 100, kArriba - 100, 0.1);
        int nivel = -1;
        EXPECT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel));
    }
    EXPECT_EQ(TMapaVectorialFast::LineasPintadoLento(), 10);
    const std::string texto = mapa->texto_pintado.c_str();
    EXPECT_NE(texto.find("MPVF level =0\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("MPVF ncells=4\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("ncells_ok=8\r\n"), std::string::npos) << texto;
    const std::string registro = log.Text();
    size_t lineas = 0;
    for (size_t p = registro.find("SlowRepaintMPVF: "); p != std::string::npos;
         p = registro.find("SlowRepaintMPVF: ", p + 1))
        ++lineas;
    EXPECT_EQ(lineas, size_t(10 - antes));
}

} // namespace
