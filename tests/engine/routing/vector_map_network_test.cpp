// The road network of a fast vector map: link geometry from the map's cells, cut between two points,
// and the nearest road's link found when the link is not known.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/vectormaps/vector_test_maps.h"
#include "geodesy/datums.h"
#include "model/dataset/geocode_results.h"
#include "routing/network/vector_map_network.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

using vmaptest::BloqueCapas;
using vmaptest::Celda;
using vmaptest::Escribe;
using vmaptest::Linea;
using vmaptest::Puntos;

namespace {

constexpr int32_t kCalle = 0x0100;
constexpr double kIzquierda = 370000, kArriba = 4845000, kLado = 1000;

class VectorMapNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        CacheCeldasMPVF::Vacia();
        // Two cells side by side; link 12 runs east from 100 m into the first cell to 500 m into the
        // second, link 13 lies 300 m north of it in the first cell. Link 14 is a closed loop, a square of
        // 200 m drawn clockwise A (900, 700), B (1100, 700), C (1100, 900), D (900, 900) in metres east of
        // the left edge and below the top; the cell border at 1000 m cuts it into one piece per cell,
        // each running from border to border.
        orvan_vmap::Mapa m;
        m.capas = BloqueCapas({{kCalle, 0x303030, 0xFFFFFFFF}});
        m.lon1 = 7.0, m.lat1 = 43.5, m.lon2 = 7.8, m.lat2 = 44.0;
        m.izquierda = kIzquierda, m.arriba = kArriba, m.derecha = kIzquierda + 2 * kLado, m.abajo = kArriba - kLado;
        orvan_vmap::Nivel nv;
        nv.columnas = 2;
        nv.filas = 1;
        nv.escala = 10;
        for (int c = 0; c < 2; ++c) {
            orvan_vmap::Celda celda = Celda(float(kIzquierda + kLado * c), float(kArriba - kLado), float(kLado));
            auto tramo = [](uint32_t link, Puntos p) {
                orvan_vmap::Objeto o = Linea(kCalle, std::move(p), 2);
                o.carretera = true;
                o.link = link;
                o.bandera = link == 12; // the lower street carries the map's road flag
                return o;
            };
            // 4091 grid units over 1000 m.
            if (c == 0) {
                celda.objetos = {tramo(12, {{411, 2047}, {2047, 2047}, {4093, 2047}}),
                                 tramo(13, {{411, 3274}, {2047, 3274}}),
                                 tramo(14, {{4093, 411}, {3684, 411}, {3684, 1229}, {4093, 1229}})};
                orvan_vmap::AnyadeNombre(celda.nombres, "Rue Basse");
                orvan_vmap::AnyadeNombre(celda.nombres, "Rue Haute");
                orvan_vmap::AnyadeNombre(celda.nombres, "Boucle");
            } else {
                celda.objetos = {tramo(12, {{2, 2047}, {2047, 2047}}),
                                 tramo(14, {{2, 1229}, {411, 1229}, {411, 411}, {2, 411}})};
                orvan_vmap::AnyadeNombre(celda.nombres, "Rue Basse");
                orvan_vmap::AnyadeNombre(celda.nombres, "Boucle");
            }
            nv.celdas.push_back(orvan_vmap::CeldaCodificada(celda, m.codificacion));
        }
        m.niveles.push_back(nv);
        const std::string ruta = tmp.Path("roads.mpvf");
        Escribe(ruta, orvan_vmap::Fichero(m));
        DString error;
        TPolilineaCoords borde;
        ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(ruta.c_str()), error, nullptr, borde, false)) << error.c_str();
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }

    // The point x metres east of the map's left edge and y metres below its top.
    TPuntoCoord P(double x, double y) const {
        const double xy[2] = {kIzquierda + x, kArriba - y};
        TPuntoCoord p;
        EXPECT_TRUE(mapa.proyeccion.Desproyecta_XY(xy, p, mapa.datum));
        return p;
    }

    test_support::TempFolder tmp;
    TMapaVectorialFast mapa;
};

} // namespace

TEST_F(VectorMapNetwork, UnknownLinkIsTheNearestRoadsAndWrittenBack) {
    TRedMapaMPVF red(nullptr, 1, &mapa);
    TPolilineaCoords poli;
    int32_t link = TRedMapaMPVF::kLinkDesconocido;
    ASSERT_TRUE(red.Geometria_Tramo(link, -1.0, P(300, 500.2), P(1200, 500), poli, TRedMapaMPVF::kTramoEntrePuntos));
    EXPECT_EQ(link, 12);
    DString nombre;
    poli.Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), "Rue Basse");
    EXPECT_NEAR(poli.longitud, 900.0, 5.0);

    link = TRedMapaMPVF::kLinkDesconocido;
    ASSERT_TRUE(red.Geometria_Tramo(link, -1.0, P(300, 200.2), P(400, 200), poli, TRedMapaMPVF::kTramoCompleto));
    EXPECT_EQ(link, 13);
}

TEST_F(VectorMapNetwork, TheStreetAtAPointCarriesTheRoadFlagOfItsObject) {
    struct Caso {
        double y;
        const char* calle;
        uint8_t bandera;
    } casos[] = {{500.2, "Rue Basse", 1}, {200.2, "Rue Haute", 0}};
    for (const Caso& c : casos) {
        TGeoCode g;
        ASSERT_TRUE(mapa.GeoCodeEnPunto(P(300, c.y), 50.0, g, 0, 0.0f, -1.0)) << c.calle;
        EXPECT_STREQ(g.calle.c_str(), c.calle);
        EXPECT_EQ(g.bandera, c.bandera) << c.calle;
    }
}

TEST_F(VectorMapNetwork, EndPointsInsertedOnlyBeyondOneMetre) {
    TRedMapaMPVF red(nullptr, 1, &mapa);
    struct Caso {
        double desvio; // metres of the start point off the line's vertex at 500 m
        size_t puntos;
    } casos[] = {{0.5, 2}, {1.5, 3}};
    for (const Caso& c : casos) {
        TPolilineaCoords poli;
        int32_t link = 12;
        // From the vertex at 500 m (moved off north) to the cell border.
        ASSERT_TRUE(red.Geometria_Tramo(link, -1.0, P(500, 500 - c.desvio), P(1000, 500), poli,
                                        TRedMapaMPVF::kTramoEntrePuntos))
            << c.desvio;
        EXPECT_EQ(poli.puntos.size(), c.puntos) << c.desvio;
    }
}

TEST_F(VectorMapNetwork, WholeLinkAcrossCellsAndAbsentLinks) {
    TRedMapaMPVF red(nullptr, 1, &mapa);
    TPolilineaCoords poli;
    int32_t link = 12;
    ASSERT_TRUE(red.Geometria_Tramo(link, -1.0, P(300, 500), P(300, 500), poli, TRedMapaMPVF::kTramoCompleto));
    EXPECT_NEAR(poli.Calcula_Longitud(false), 1400.0, 5.0);
    link = 77;
    EXPECT_FALSE(red.Geometria_Tramo(link, -1.0, P(300, 500), P(1200, 500), poli, TRedMapaMPVF::kTramoCompleto));
    // Placing a point on the link between two points: the nearest point lies on the line.
    double mejor = 1e-4; // squared degrees
    float posicion = -1.0f;
    TPuntoCoord cercano;
    link = 12;
    ASSERT_TRUE(red.Posicion_En_Tramo(link, P(100, 500), P(1500, 500), P(700, 480), posicion, mejor, cercano));
    EXPECT_NEAR(cercano.Distancia(P(700, 500), 1), 0.0, 1.0);
    EXPECT_GT(posicion, 0.0f);
}

// The loop's pieces are joined into a ring that starts at a cell border; between two of its corners the
// geometry is the way the edge runs, not the index order of the joined ring, which between C and D (the
// ring gathered from C's cell starts at the lower border point) runs the long way round through A and B.
// A point near the lower border point is placed on the short stretch.
TEST_F(VectorMapNetwork, AClosedLoopIsCutTheShortWayBetweenTwoCornersAcrossItsJoin) {
    TRedMapaMPVF red(nullptr, 1, &mapa);
    {
        double mejor = 1e-4; // squared degrees
        float posicion = -1.0f;
        TPuntoCoord cercano;
        int32_t link = 14;
        ASSERT_TRUE(red.Posicion_En_Tramo(link, P(1100, 900), P(900, 900), P(1020, 910), posicion, mejor, cercano));
        EXPECT_LT(cercano.Distancia(P(1020, 900), 1), 1.0);
    }
    struct Caso {
        const char* nombre;
        double x0, y0, x1, y1;
        std::vector<std::pair<double, double>> puntos;
    };
    const Caso casos[] = {
        {"D to C across the join", 900, 900, 1100, 900, {{900, 900}, {1000, 900}, {1100, 900}}},
        {"C to D", 1100, 900, 900, 900, {{1100, 900}, {1000, 900}, {900, 900}}},
        {"A to B", 900, 700, 1100, 700, {{900, 700}, {1000, 700}, {1100, 700}}},
        {"D to A", 900, 900, 900, 700, {{900, 900}, {900, 700}}},
        {"B to C", 1100, 700, 1100, 900, {{1100, 700}, {1100, 900}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TPolilineaCoords poli;
        int32_t link = 14;
        ASSERT_TRUE(
            red.Geometria_Tramo(link, -1.0, P(c.x0, c.y0), P(c.x1, c.y1), poli, TRedMapaMPVF::kTramoEntrePuntos));
        EXPECT_NEAR(poli.longitud, 200.0, 2.0);
        // The pieces' shared border points may stand twice.
        std::vector<TPuntoCoord> vistos;
        for (const TPuntoCoord& q : poli.puntos)
            if (vistos.empty() || vistos.back().Distancia(q, 1) > 1.0) vistos.push_back(q);
        ASSERT_EQ(vistos.size(), c.puntos.size());
        for (size_t k = 0; k < c.puntos.size(); ++k)
            EXPECT_LT(vistos[k].Distancia(P(c.puntos[k].first, c.puntos[k].second), 1), 1.0) << k;
    }
}
