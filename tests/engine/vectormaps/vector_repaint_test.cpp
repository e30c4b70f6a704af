// The vector map repaint: the level chosen by the view's scale, the limit of cells a level may need (and
// the next level tried), levels of scale 0, a given starting level, the statistics and the slow-repaint
// log of the diagnostic mode, the order cells are painted in, the single-pass switch and the cells the
// perspective views choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "vector_test_maps.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

using namespace vmaptest;

namespace {

constexpr int32_t kCalleRepaint = 0x0100;
constexpr double kIzquierdaRepaint = 370000, kArribaRepaint = 4845000, kLadoRepaint = 4000;

// Levels of cols x rows cells with their scales over a 4 km square; each cell holds a diagonal road.
orvan_vmap::Mapa Cuadricula(const std::vector<std::array<double, 3>>& niveles) {
    orvan_vmap::Mapa m;
    m.version = 26;
    m.capas = BloqueCapas({{kCalleRepaint, 0x303030, 0xFFFFFFFF, 0, -1.0f, 3}});
    m.lon1 = 7.40, m.lat1 = 43.72, m.lon2 = 7.44, m.lat2 = 43.75;
    m.izquierda = kIzquierdaRepaint, m.arriba = kArribaRepaint, m.derecha = kIzquierdaRepaint + kLadoRepaint,
    m.abajo = kArribaRepaint - kLadoRepaint;
    for (const auto& n : niveles) {
        orvan_vmap::Nivel nv;
        nv.columnas = int32_t(n[0]);
        nv.filas = int32_t(n[1]);
        nv.escala = n[2];
        const double w = kLadoRepaint / nv.columnas, h = kLadoRepaint / nv.filas;
        for (int f = 0; f < nv.filas; ++f)
            for (int c = 0; c < nv.columnas; ++c) {
                orvan_vmap::Celda celda =
                    Celda(float(kIzquierdaRepaint + w * c), float(kArribaRepaint - h * (f + 1)), float(w));
                celda.max_y = float(kArribaRepaint - h * f);
                celda.objetos = {Linea(kCalleRepaint, {{100, 100}, {4000, 4000}})};
                nv.celdas.push_back(orvan_vmap::CeldaCodificada(celda, m.codificacion));
            }
        m.niveles.push_back(nv);
    }
    return m;
}

// A view in the map's own projection: (x0, y0) of the map at the top-left, s pixels per metre.
struct VistaRepaint : rastertest::DispositivoDe<IDCcoord> {
    VistaRepaint(const TMapaVectorialFast& mapa, int w, int h, double x0, double y0, double s)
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
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("data").c_str());
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override {
        TMapaVectorialFast::modo_diagnostico = false;
        TMapaVectorialFast::SetRelojPintado(nullptr);
        CacheCeldasMPVF::Vacia();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    std::unique_ptr<TMapaVectorialFast> Abre(const orvan_vmap::Mapa& m, const char* nombre = "map.mpvf") {
        const std::string ruta = tmp.Path(nombre);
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
        VistaRepaint v(*mapa, 400, c.alto, kIzquierdaRepaint + 250, kArribaRepaint - 250, 0.16);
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
        VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint + 100, kArribaRepaint - 100, c.s);
        int nivel = c.inicio;
        EXPECT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << c.s << " from " << c.inicio;
        EXPECT_EQ(nivel, c.nivel) << c.s << " from " << c.inicio;
        mapa.reset();
    }
}

TEST_F(VectorRepaint, MapWithoutLevelsPaintsNothing) {
    auto mapa = Abre(Cuadricula({}));
    VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint, kArribaRepaint, 0.1);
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
        VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint + 100, kArribaRepaint - 100, 0.1);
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

namespace {

// The level-0 cells of a 3 x 3 level in the order the reads of the other level's cells evict them from
// the cache: the least recently used first, one a read once the cache holds ten.
std::vector<std::pair<int, int>> OrdenDeUso(const TMapaVectorialFast& mapa) {
    const TLevelVectorialFast& pintado = *mapa.niveles[0];
    const TLevelVectorialFast& otro = *mapa.niveles[1];
    std::vector<std::pair<int, int>> orden;
    for (int k = 0; k < 9; ++k) {
        TBlockerCelda holder;
        EXPECT_NE(CacheCeldasMPVF::Busca_o_Lee(otro, k / 3, k % 3, holder), nullptr);
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 3; ++c)
                if (!CacheCeldasMPVF::Contiene(pintado, f, c) &&
                    std::find(orden.begin(), orden.end(), std::make_pair(f, c)) == orden.end())
                    orden.push_back({f, c});
    }
    return orden;
}

} // namespace

TEST_F(VectorRepaint, FlatViewPaintsRowByRowFromTheTopLeft) {
    auto mapa = Abre(Cuadricula({{3, 3, 0}, {3, 3, 0}}));
    VistaRepaint v(*mapa, 300, 300, kIzquierdaRepaint, kArribaRepaint, 300.0 / kLadoRepaint);
    int nivel = -1;
    ASSERT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel));
    ASSERT_EQ(nivel, ~0);
    ASSERT_EQ(CacheCeldasMPVF::NumCeldas(), 9);
    // Pass 1 used the cells last, in the order it painted them (the last cell is never evicted here).
    const std::vector<std::pair<int, int>> esperado = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}};
    EXPECT_EQ(OrdenDeUso(*mapa), esperado);
}

TEST_F(VectorRepaint, SinglePassSwitchPaintsAreasOnlyInPassZero) {
    constexpr int32_t kZona = 0x1500;
    constexpr uint32_t kRojo = 0x0000FF, kVerde = 0x00FF00;
    orvan_vmap::Mapa m = Cuadricula({{1, 1, 0}});
    m.capas = BloqueCapas({{kCalleRepaint, 0x303030, 0xFFFFFFFF, 0, -1.0f, 5}, {kZona, kRojo, kVerde}});
    orvan_vmap::Celda celda =
        Celda(float(kIzquierdaRepaint), float(kArribaRepaint - kLadoRepaint), float(kLadoRepaint));
    orvan_vmap::Objeto tunel = Linea(kCalleRepaint, {{100, 3000}, {4000, 3000}});
    tunel.tunel = true;
    celda.objetos = {Area(kZona, {{100, 100}, {2000, 100}, {2000, 2000}, {100, 2000}}),
                     Linea(kCalleRepaint, {{100, 3500}, {4000, 3500}}), tunel};
    m.niveles[0].celdas = {orvan_vmap::CeldaCodificada(celda, m.codificacion)};
    auto mapa = Abre(m);
    TMapaVectorialFast::modo_diagnostico = true;
    for (int una : {0, 1}) {
        VistaRepaint v(*mapa, 400, 400, kIzquierdaRepaint, kArribaRepaint, 400.0 / kLadoRepaint);
        v.dc.una_pasada = una;
        int nivel = -1;
        ASSERT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << una;
        const std::string texto = mapa->texto_pintado.c_str();
        EXPECT_NE(texto.find(una ? "pasos=0,0\r\n" : "pasos=0,1\r\n"), std::string::npos) << texto;
        // The area's fill in both cases; the road only with both passes.
        EXPECT_GT(v.Distintos(0xFFFF), 0) << una;
        const uint16_t verde = TColorIG(kVerde).Col16bits_565();
        EXPECT_EQ(v.at(100, 300), verde) << una;
        const int fila_calle = int(400 - 3500 * 400.0 / 4091);
        EXPECT_EQ(v.at(200, fila_calle) != 0xFFFF, una == 0) << una;
    }
}

TEST_F(VectorRepaint, PerspectiveViewsPaintTheCellsNearestTheEyeUpToTheirLimit) {
    // 8 x 8 cells of 500 m; the visible ground covers columns and rows 2 to 4, the eye below row 4.
    auto mapa = Abre(Cuadricula({{8, 8, 0}, {1, 1, 0}}));
    TMapaVectorialFast::modo_diagnostico = true;
    struct Caso {
        int modo;
        std::vector<std::pair<int, int>> leidas; // row, column
    } casos[] = {
        {1, {{4, 2}, {4, 3}, {4, 4}, {3, 2}, {3, 3}, {3, 4}}},
        {2, {{4, 2}, {4, 3}, {4, 4}, {3, 3}}},
    };
    for (const auto& c : casos) {
        CacheCeldasMPVF::Vacia();
        VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint, kArribaRepaint, 0.05);
        v.dc.mode = c.modo;
        const double x0 = kIzquierdaRepaint + 1100, x1 = kIzquierdaRepaint + 2400, y0 = kArribaRepaint - 1100,
                     y1 = kArribaRepaint - 2400;
        v.dc.groundQuad[0] = vector2D(x0, y0);
        v.dc.groundQuad[1] = vector2D(x1, y0);
        v.dc.groundQuad[2] = vector2D(x1, y1);
        v.dc.groundQuad[3] = vector2D(x0, y1);
        v.dc.camera = vector3D(kIzquierdaRepaint + 1750, kArribaRepaint - 3000, 500);
        int nivel = -1;
        ASSERT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << c.modo;
        EXPECT_EQ(nivel, ~0) << c.modo;
        const std::string texto = mapa->texto_pintado.c_str();
        EXPECT_NE(texto.find("MPVF ncells=9\r\n"), std::string::npos) << texto;
        EXPECT_NE(texto.find("MPVF ncpp  =" + std::to_string(c.leidas.size()) + "\r\n"), std::string::npos) << texto;
        for (int f = 0; f < 8; ++f)
            for (int col = 0; col < 8; ++col) {
                const bool leida =
                    std::find(c.leidas.begin(), c.leidas.end(), std::make_pair(f, col)) != c.leidas.end();
                EXPECT_EQ(CacheCeldasMPVF::Contiene(*mapa->niveles[0], f, col), leida)
                    << "mode " << c.modo << " cell " << f << "," << col;
            }
    }

    // A level of more cells than 64 times the limit under the visible ground gives way to the next.
    TMapaVectorialFast::modo_diagnostico = false;
    mapa = Abre(Cuadricula({{20, 20, 0}, {1, 1, 0}}));
    for (int modo : {1, 2}) {
        VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint, kArribaRepaint, 0.05);
        v.dc.mode = modo;
        v.dc.groundQuad[0] = vector2D(kIzquierdaRepaint - 10, kArribaRepaint + 10);
        v.dc.groundQuad[1] = vector2D(kIzquierdaRepaint + kLadoRepaint + 10, kArribaRepaint + 10);
        v.dc.groundQuad[2] = vector2D(kIzquierdaRepaint + kLadoRepaint + 10, kArribaRepaint - kLadoRepaint - 10);
        v.dc.groundQuad[3] = vector2D(kIzquierdaRepaint - 10, kArribaRepaint - kLadoRepaint - 10);
        int nivel = -1;
        ASSERT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << modo;
        EXPECT_EQ(nivel, ~1) << modo;
        EXPECT_NE(std::string(mapa->texto_pintado.c_str()).find("ncells>maxcells\r\n "), std::string::npos) << modo;
    }
}

TEST_F(VectorRepaint, ZoomFactorScalesTheViewBeforeTheLevelIsChosen) {
    // 20 m a pixel: the 40 m level plainly; a factor of 2.5 makes it 50 m (the 80 m level), 0.4 makes it 8 m.
    auto mapa = Abre(Cuadricula({{2, 2, 10}, {1, 1, 40}, {1, 1, 80}}));
    const struct {
        float factor;
        int nivel;
    } casos[] = {{1.0f, 1}, {2.5f, 2}, {0.4f, 0}};
    for (const auto& c : casos) {
        VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint + 100, kArribaRepaint - 100, 0.05);
        v.dc.factor_zoom = c.factor;
        int nivel = -1;
        EXPECT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel)) << c.factor;
        EXPECT_EQ(nivel, ~c.nivel) << c.factor;
    }
}

TEST_F(VectorRepaint, CacheOnlyStateReadsNoCellAndGivesWayToALevelWithCachedCells) {
    auto mapa = Abre(Cuadricula({{2, 2, 10}, {1, 1, 40}}));
    // 400 m around the middle of the square, where the roads of both levels cross.
    auto pinta = [&](bool solo_cache, int& nivel, int& distintos) {
        VistaRepaint v(*mapa, 200, 200, kIzquierdaRepaint + 1800, kArribaRepaint - 1800, 0.5);
        v.dc.solo_cache = solo_cache;
        nivel = -1;
        const bool ok = mapa->Pinta_Mapa(v.dc, 0, nivel);
        distintos = v.Distintos(0xFFFF);
        return ok;
    };
    int nivel = 0, distintos = 0;
    const int lecturas = CacheCeldasMPVF::Lecturas();
    // Nothing cached: no level paints and no cell is read.
    EXPECT_FALSE(pinta(true, nivel, distintos));
    EXPECT_EQ(distintos, 0);
    EXPECT_EQ(CacheCeldasMPVF::Lecturas(), lecturas);
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 0);
    EXPECT_NE(std::string(mapa->texto_pintado.c_str()).find("ncells_ok==0 "), std::string::npos);
    // With the coarse level's cell cached, the fine level (chosen by scale) gives way to it.
    {
        TBlockerCelda holder;
        ASSERT_NE(CacheCeldasMPVF::Busca_o_Lee(*mapa->niveles[1], 0, 0, holder), nullptr);
    }
    EXPECT_TRUE(pinta(true, nivel, distintos));
    EXPECT_EQ(nivel, ~1);
    EXPECT_GT(distintos, 0);
    EXPECT_FALSE(CacheCeldasMPVF::Contiene(*mapa->niveles[0], 0, 0));
    // Outside the state the level of the view's scale reads its cells.
    EXPECT_TRUE(pinta(false, nivel, distintos));
    EXPECT_EQ(nivel, ~0);
    EXPECT_TRUE(CacheCeldasMPVF::Contiene(*mapa->niveles[0], 0, 0));
}

TEST_F(VectorRepaint, DiagnosticModeReportsTheContextsDrawingCounters) {
    constexpr int32_t kZona = 0x1500;
    orvan_vmap::Mapa m = Cuadricula({{1, 1, 0}});
    m.capas = BloqueCapas({{kCalleRepaint, 0x303030, 0xFFFFFFFF, 0, -1.0f, 3}, {kZona, 0x0000FF, 0x00FF00}});
    orvan_vmap::Celda celda =
        Celda(float(kIzquierdaRepaint), float(kArribaRepaint - kLadoRepaint), float(kLadoRepaint));
    celda.objetos = {Area(kZona, {{100, 100}, {2000, 100}, {2000, 2000}, {100, 2000}}),
                     Linea(kCalleRepaint, {{100, 3500}, {2000, 3000}, {4000, 3500}})};
    m.niveles[0].celdas = {orvan_vmap::CeldaCodificada(celda, m.codificacion)};
    auto mapa = Abre(m);
    TMapaVectorialFast::modo_diagnostico = true;
    auto contador = [](const std::string& texto, const std::string& nombre) {
        const size_t p = texto.find(nombre + "=");
        return p == std::string::npos ? -1 : std::atoi(texto.c_str() + p + nombre.size() + 1);
    };
    std::string anterior;
    for (int vez = 0; vez < 2; ++vez) {
        VistaRepaint v(*mapa, 400, 400, kIzquierdaRepaint, kArribaRepaint, 400.0 / kLadoRepaint);
        // Counts from before the repaint are not reported.
        v.dc.polilineas = 1000, v.dc.poligonos = 1000;
        int nivel = -1;
        ASSERT_TRUE(mapa->Pinta_Mapa(v.dc, 0, nivel));
        const std::string texto = mapa->texto_pintado.c_str();
        const int polilineas = contador(texto, "polilineas"), puntos = contador(texto, "puntslinea");
        const int poligonos = contador(texto, "poligonos"), puntos_poligonos = contador(texto, "puntsgonos");
        EXPECT_GE(polilineas, 1) << texto;
        EXPECT_LT(polilineas, 1000) << texto;
        EXPECT_GE(puntos, 2 * polilineas) << texto;
        EXPECT_GE(poligonos, 1) << texto;
        EXPECT_LT(poligonos, 1000) << texto;
        EXPECT_GE(puntos_poligonos, 3 * poligonos) << texto;
        // The same view counts the same.
        const std::string cuentas = texto.substr(texto.find("polilineas="));
        if (vez == 1) {
            EXPECT_EQ(cuentas, anterior);
        }
        anterior = cuentas;
    }
}

TEST_F(VectorRepaint, OneThreadPaintingWhileAnotherReadsCellsOfTwoMapsKeepsTheCacheConsistent) {
    // 4 x 4 cells of 1 km each: the repaint of a's top-left 3 x 3 cells and the reads of all 32 cells
    // need more than the cache keeps free, so each thread evicts while the other holds or reads cells.
    auto a = Abre(Cuadricula({{4, 4, 0}}), "a.mpvf");
    auto b = Abre(Cuadricula({{4, 4, 0}}), "b.mpvf");
    int fallos_pintado = 0, fallos_lectura = 0;
    std::thread pintor([&] {
        for (int vuelta = 0; vuelta < 10; ++vuelta) {
            VistaRepaint v(*a, 290, 290, kIzquierdaRepaint, kArribaRepaint, 0.1);
            int nivel = -1;
            if (!a->Pinta_Mapa(v.dc, 0, nivel) || nivel != ~0 || v.Distintos(0xFFFF) == 0) ++fallos_pintado;
        }
    });
    std::thread lector([&] {
        for (int vuelta = 0; vuelta < 10; ++vuelta)
            for (const TMapaVectorialFast* m : {b.get(), a.get()})
                for (int k = 0; k < 16; ++k) {
                    TBlockerCelda h;
                    const TLevelVectorialFast& n = *m->niveles[0];
                    TCeldaMPVF* c = CacheCeldasMPVF::Busca_o_Lee(n, k / 4, k % 4, h);
                    if (!c || c->fila != k / 4 || c->columna != k % 4 || &c->nivel != &n || c->dib.NumObjetos() != 1)
                        ++fallos_lectura;
                }
    });
    pintor.join();
    lector.join();
    EXPECT_EQ(fallos_pintado, 0);
    EXPECT_EQ(fallos_lectura, 0);
    EXPECT_LE(CacheCeldasMPVF::NumCeldas(), CacheCeldasMPVF::kCeldasLibres + 2);
}
