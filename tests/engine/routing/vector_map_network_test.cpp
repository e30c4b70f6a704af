// The road network of a fast vector map: link geometry from the map's cells, cut between two points,
// and the nearest road's link found when the link is not known.
#include <gtest/gtest.h>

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
        // second, link 13 lies 300 m north of it in the first cell.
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
                                 tramo(13, {{411, 3274}, {2047, 3274}})};
                orvan_vmap::AnyadeNombre(celda.nombres, "Rue Basse");
                orvan_vmap::AnyadeNombre(celda.nombres, "Rue Haute");
            } else {
                celda.objetos = {tramo(12, {{2, 2047}, {2047, 2047}})};
                orvan_vmap::AnyadeNombre(celda.nombres, "Rue Basse");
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
