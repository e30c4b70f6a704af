// The searches of a fast vector map over its cells (POIs in rings, the object under a tap, the road or
// POI at a point, the address search's country check) and the road geometry gathered across cells, on
// small maps made with our writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "geodesy/datums.h"
#include "geodesy/units.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vector_test_maps.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

using namespace vmaptest;

namespace {

constexpr int32_t kCalleSearches = 0x0100;
constexpr int32_t kRestaurante = 0x2A00;
constexpr int32_t kHotel = 0x2B01;
constexpr int32_t kLugares = 11500;
constexpr double kIzquierda = 370000, kArriba = 4845000, kLado = 1000; // map units (metres) per cell

// The objects and names of one cell.
struct Contenido {
    std::vector<orvan_vmap::Objeto> objetos;
    std::vector<std::string> nombres;
};
using Relleno = std::function<Contenido(int32_t columna, int32_t fila)>;

// A one-level map of n x n cells of kLado map units, row 0 at the top, each cell filled by the function.
orvan_vmap::Mapa Rejilla(int32_t version, int32_t n, const Relleno& relleno, std::vector<Capa> capas = {}) {
    orvan_vmap::Mapa m;
    m.version = version;
    if (capas.empty())
        capas = {{kCalleSearches, 0x303030, 0xFFFFFFFF},
                 {kRestaurante, 0, 0},
                 {kHotel, 0, 0},
                 {kLugares, 0, 0},
                 {0x0500, 0, 0},
                 {0x0501, 0, 0},
                 {0x05FF, 0, 0},
                 {0x0600, 0, 0}};
    m.capas = BloqueCapas(capas);
    m.lon1 = 7.0, m.lat1 = 43.5, m.lon2 = 7.8, m.lat2 = 44.0;
    m.izquierda = kIzquierda, m.arriba = kArriba, m.derecha = kIzquierda + n * kLado, m.abajo = kArriba - n * kLado;
    orvan_vmap::Nivel nv;
    nv.columnas = n;
    nv.filas = n;
    nv.escala = 10;
    for (int32_t f = 0; f < n; ++f)
        for (int32_t c = 0; c < n; ++c) {
            orvan_vmap::Celda celda =
                Celda(float(kIzquierda + kLado * c), float(kArriba - kLado * (f + 1)), float(kLado));
            celda.version = TMapaVectorialFast::Version_Codificacion(version);
            Contenido contenido = relleno(c, f);
            celda.objetos = contenido.objetos;
            for (const auto& nombre : contenido.nombres)
                orvan_vmap::AnyadeNombre(celda.nombres, nombre);
            nv.celdas.push_back(orvan_vmap::CeldaCodificada(celda, m.codificacion));
        }
    m.niveles.push_back(nv);
    return m;
}

// Grid units of the cell's 2..4093 grid at a fraction of the cell.
int32_t G(double fraccion) {
    return 2 + int32_t(std::lround(fraccion * 4091));
}

class VectorSearches : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }

    std::unique_ptr<TMapaVectorialFast> Abre(const orvan_vmap::Mapa& m) {
        const std::string ruta = tmp.Path("map" + std::to_string(++mapas) + ".mpvf");
        Escribe(ruta, orvan_vmap::Fichero(m));
        auto mapa = std::make_unique<TMapaVectorialFast>();
        DString error;
        TPolilineaCoords borde;
        EXPECT_TRUE(mapa->Lee_Cabecera(TStringNomFitx(ruta.c_str()), error, nullptr, borde, false)) << error.c_str();
        return mapa;
    }
    // The geographic point at a fraction of a cell (0, 0 its top-left corner).
    static TPuntoCoord Punto(const TMapaVectorialFast& mapa, int32_t columna, int32_t fila, double fx = 0.5,
                             double fy = 0.5) {
        const double xy[2] = {kIzquierda + kLado * (columna + fx), kArriba - kLado * (fila + fy)};
        TPuntoCoord p;
        EXPECT_TRUE(mapa.proyeccion.Desproyecta_XY(xy, p, mapa.datum));
        p.Cambia_Sistema(mapa.datum, -1);
        return p;
    }
    test_support::TempFolder tmp;
    int mapas = 0;
};

// One restaurant in the middle of every cell, named "column,row".
Contenido RestauranteEnCadaCelda(int32_t c, int32_t f) {
    return {{vmaptest::Punto(kRestaurante, G(0.5), G(0.5), 2)}, {std::to_string(c) + "," + std::to_string(f)}};
}

std::set<std::string> Lugares(const VectorP<TGeoCode>& r) {
    std::set<std::string> s;
    for (int i = 0; i < r.Count(); ++i)
        s.insert(r[i]->lugar.c_str());
    return s;
}

} // namespace

TEST_F(VectorSearches, RingCountZeroSearchesTheDefaultRings) {
    // Nothing of the searched layer: every ring is visited.
    auto mapa = Abre(Rejilla(26, 25, [](int32_t, int32_t) { return Contenido{}; }));
    struct Caso {
        int32_t capa;
        int32_t anillos;
        int64_t celdas; // visited: rings 0 to n hold 1 + 2n(n + 1) cells
        int64_t total;  // announced: rings 0 to n - 1
    } casos[] = {{kRestaurante, 0, 221, 181}, {kLugares, 0, 145, 113}, {kRestaurante, 2, 13, 5}};
    for (const Caso& c : casos) {
        VectorP<TGeoCode> r;
        TProgresoBusquedaPOIs progreso;
        mapa->Busca_POIs(Punto(*mapa, 12, 12), c.capa, DString(""), r, nullptr, &progreso, nullptr, c.anillos);
        EXPECT_EQ(r.Count(), 0);
        EXPECT_EQ(progreso.visitadas, c.celdas) << c.capa << " " << c.anillos;
        EXPECT_EQ(progreso.total, c.total) << c.capa << " " << c.anillos;
    }
}

TEST_F(VectorSearches, RingsAreDiamondsAroundThePointsCell) {
    auto mapa = Abre(Rejilla(26, 9, RestauranteEnCadaCelda));
    struct Caso {
        int32_t anillos;
        std::set<std::string> esperados;
    } casos[] = {
        {1, {"4,4", "3,4", "5,4", "4,3", "4,5"}},
        {2, {"4,4", "3,4", "5,4", "4,3", "4,5", "2,4", "6,4", "4,2", "4,6", "3,3", "5,3", "3,5", "5,5"}},
    };
    for (const Caso& c : casos) {
        VectorP<TGeoCode> r;
        mapa->Busca_POIs(Punto(*mapa, 4, 4), kRestaurante, DString(""), r, nullptr, nullptr, nullptr, c.anillos);
        EXPECT_EQ(Lugares(r), c.esperados) << c.anillos;
        for (int i = 1; i < r.Count(); ++i)
            EXPECT_LE(r[i - 1]->distancia, r[i]->distancia);
        ASSERT_GT(r.Count(), 0);
        EXPECT_STREQ(r[0]->lugar.c_str(), "4,4");
        EXPECT_NEAR(r[0]->distancia, 0.0, 1.0);
        EXPECT_EQ(r[0]->categoria, kRestaurante);
    }
}

TEST_F(VectorSearches, LayerGroupsFromVersion24) {
    const Relleno relleno = [](int32_t c, int32_t f) {
        if (c != 1 || f != 1) return Contenido{};
        return Contenido{{vmaptest::Punto(0x0500, G(0.2), G(0.5), 2), vmaptest::Punto(0x0501, G(0.4), G(0.5), 2),
                          vmaptest::Punto(0x05FF, G(0.6), G(0.5), 2), vmaptest::Punto(0x0600, G(0.8), G(0.5), 2)},
                         {"500", "501", "5FF", "600"}};
    };
    struct Caso {
        int32_t version;
        std::set<std::string> esperados;
    } casos[] = {{24, {"500", "501", "5FF"}}, {23, {"500"}}};
    for (const Caso& c : casos) {
        auto mapa = Abre(Rejilla(c.version, 3, relleno));
        VectorP<TGeoCode> r;
        mapa->Busca_POIs(Punto(*mapa, 1, 1), 0x0500, DString(""), r, nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(Lugares(r), c.esperados) << c.version;
    }
}

TEST_F(VectorSearches, NamedSearchReturnsAfterTheFirstRingWithAMatch) {
    // "Ritz" twice in ring 1 and once in ring 2; other hotels in ring 0.
    const Relleno relleno = [](int32_t c, int32_t f) {
        if ((c == 2 && f == 1) || (c == 3 && f == 2) || (c == 2 && f == 4))
            return Contenido{{vmaptest::Punto(kHotel, G(0.5), G(0.5), 2)}, {"Ritz"}};
        if (c == 2 && f == 2) return Contenido{{vmaptest::Punto(kHotel, G(0.5), G(0.5), 2)}, {"Negresco"}};
        return Contenido{};
    };
    auto mapa = Abre(Rejilla(26, 5, relleno));
    VectorP<TGeoCode> r;
    TProgresoBusquedaPOIs progreso;
    mapa->Busca_POIs(Punto(*mapa, 2, 2), kHotel, DString(""), r, nullptr, &progreso, "Ritz", 0);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_STREQ(r[0]->lugar.c_str(), "Ritz");
    EXPECT_NEAR(r[0]->distancia, kLado, 2.0); // the first cell of ring 1: the row above
    EXPECT_EQ(r[0]->icono, nullptr);
    EXPECT_EQ(progreso.visitadas, 2);
}

TEST_F(VectorSearches, AtMostFiftyResultsNearestFirst) {
    const Relleno relleno = [](int32_t c, int32_t f) {
        Contenido k;
        for (int i = 0; i < 3; ++i) {
            k.objetos.push_back(vmaptest::Punto(kRestaurante, G(0.2 + 0.3 * i), G(0.5), 2));
            k.nombres.push_back(std::to_string(c) + "," + std::to_string(f) + "," + std::to_string(i));
        }
        return k;
    };
    auto mapa = Abre(Rejilla(26, 11, relleno));
    VectorP<TGeoCode> r;
    mapa->Busca_POIs(Punto(*mapa, 5, 5), kRestaurante, DString(""), r, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(r.Count(), TGeoCode::kMaxResultados);
    for (int i = 1; i < r.Count(); ++i)
        EXPECT_LE(r[i - 1]->distancia, r[i]->distancia);
    // Rings 0 to 4 hold 61 cells: the nearest 50 POIs lie within two cells.
    EXPECT_LT(r[r.Count() - 1]->distancia, 2.5 * kLado);
}

TEST_F(VectorSearches, CancelledSearchStopsBetweenCells) {
    auto mapa = Abre(Rejilla(26, 5, RestauranteEnCadaCelda));
    VectorP<TGeoCode> r;
    TProgresoBusquedaPOIs progreso;
    progreso.cancelada = true;
    mapa->Busca_POIs(Punto(*mapa, 2, 2), kRestaurante, DString(""), r, nullptr, &progreso, nullptr, 0);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(progreso.visitadas, 0);
}

TEST_F(VectorSearches, BadPointsAndLayersFindNothing) {
    auto mapa = Abre(Rejilla(26, 3, RestauranteEnCadaCelda));
    TPuntoCoord sin_valor;
    TPuntoCoord nan;
    nan.De_Doubles(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    TPuntoCoord fuera;
    fuera.De_Doubles(20.0, 10.0);
    for (const TPuntoCoord& p : {sin_valor, nan, fuera}) {
        VectorP<TGeoCode> r;
        mapa->Busca_POIs(p, kRestaurante, DString(""), r, nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(r.Count(), 0);
        TGeoCode g;
        for (int flags : {0, 4, 8, 16})
            EXPECT_FALSE(mapa->GeoCodeEnPunto(p, 100.0, g, flags, 0.0f, -1.0)) << flags;
        TSeleccionMapaVectorial s;
        mapa->ElementoCercano(p, s, 100.0, 1.0f);
        EXPECT_EQ(s.palabra_a, -1);
        int32_t atributo = 0;
        EXPECT_FALSE(mapa->DatosRedEnPunto(p, atributo));
        TPolilineaCoords poli;
        EXPECT_FALSE(mapa->niveles[0]->Recoge_Tramo(p, p, 1, poli, false, 0));
    }
    // A layer the map's layer set does not hold.
    VectorP<TGeoCode> r;
    mapa->Busca_POIs(Punto(*mapa, 1, 1), 0x3333, DString(""), r, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(r.Count(), 0);
}

TEST_F(VectorSearches, SpeedLimitOfTheSpeedClass) {
    const TEnumUnidades antes = Unidades().Unidad_Por_Defecto(MAG_VELOCIDAD);
    struct Caso {
        TEnumUnidades unidad;
        int clase;
        double ms;
    } casos[] = {
        {UNI_KM_H, 10, 13.8889}, {UNI_KM_H, 0, -1.0},  {UNI_KM_H, 1, 1.3889},
        {UNI_MPH, 10, 15.6467},  {UNI_MPH, 6, 8.9410}, {UNI_MPH, 0, -1.0},
    };
    for (const Caso& c : casos) {
        Unidades().Cambia_Default_Unit(MAG_VELOCIDAD, c.unidad);
        EXPECT_NEAR(TMapaVectorialFast::LimiteVelocidad(c.clase), c.ms, 1e-3) << c.unidad << " " << c.clase;
    }
    Unidades().Cambia_Default_Unit(MAG_VELOCIDAD, antes);
}

TEST_F(VectorSearches, RoadAtAPoint) {
    const Relleno relleno = [](int32_t c, int32_t f) {
        if (c != 1 || f != 1) return Contenido{};
        orvan_vmap::Objeto o = vmaptest::Linea(kCalleSearches, {{G(0.1), G(0.5)}, {G(0.9), G(0.5)}}, 2);
        o.carretera = true;
        o.link = 4242;
        o.velocidad = 10;
        o.unico = true;
        return Contenido{{o}, {"Rue Grimaldi"}};
    };
    auto mapa = Abre(Rejilla(26, 3, relleno));
    TGeoCode g;
    ASSERT_TRUE(mapa->GeoCodeEnPunto(Punto(*mapa, 1, 1, 0.3, 0.49), 50.0, g, 0, 0.0f, -1.0));
    EXPECT_STREQ(g.calle.c_str(), "Rue Grimaldi");
    EXPECT_EQ(g.id_enlace, 4242);
    EXPECT_NEAR(g.velocidad_maxima, 13.8889, 1e-3);
    EXPECT_EQ(g.sentido_unico, 1);
    EXPECT_NEAR(g.rumbo, 90.0, 1.5); // the line runs east
    EXPECT_NEAR(g.coord.Distancia(Punto(*mapa, 1, 1, 0.3, 0.5), 1), 0.0, 1.0);
    // Too far from the road: nothing.
    TGeoCode lejos;
    EXPECT_FALSE(mapa->GeoCodeEnPunto(Punto(*mapa, 1, 1, 0.3, 0.1), 50.0, lejos, 0, 0.0f, -1.0));
}

TEST_F(VectorSearches, NamedPoiInANeighbouringCellIncludingRowZero) {
    // The POI lies in row 0; the search starts in row 1 and, second, in row 0 itself (whose upper
    // neighbours are outside the level).
    const Relleno relleno = [](int32_t c, int32_t f) {
        if (c == 1 && f == 0) return Contenido{{vmaptest::Punto(kHotel, G(0.5), G(0.1), 2)}, {"Hôtel de Paris"}};
        return Contenido{};
    };
    auto mapa = Abre(Rejilla(26, 3, relleno));
    struct Caso {
        int32_t columna, fila;
    } casos[] = {{1, 1}, {0, 0}, {2, 1}};
    for (const Caso& c : casos) {
        TGeoCode g;
        g.lugar = "HOTEL DE PARIS";
        ASSERT_TRUE(mapa->GeoCodeEnPunto(Punto(*mapa, c.columna, c.fila, 0.5, 0.05), 4000.0, g, 8, 0.0f, -1.0))
            << c.columna << "," << c.fila;
        EXPECT_EQ(g.categoria, kHotel);
        EXPECT_NEAR(g.coord.Distancia(Punto(*mapa, 1, 0, 0.5, 0.9), 1), 0.0, 1.0);
    }
}

TEST_F(VectorSearches, ObjectUnderATapFromCachedCellsOnly) {
    const Relleno relleno = [](int32_t c, int32_t f) {
        if (c != 1 || f != 1) return Contenido{};
        return Contenido{{vmaptest::Punto(kHotel, G(0.5), G(0.5), 2)}, {"Hermitage"}};
    };
    auto mapa = Abre(Rejilla(26, 3, relleno));
    const TPuntoCoord p = Punto(*mapa, 1, 1, 0.51, 0.5);
    TSeleccionMapaVectorial s;
    mapa->ElementoCercano(p, s, 30.0, 1.0f);
    EXPECT_EQ(s.palabra_a, -1); // not cached: a tap never reads the file
    VectorP<TGeoCode> r;
    mapa->Busca_POIs(p, kHotel, DString(""), r, nullptr, nullptr, nullptr, 1);
    mapa->ElementoCercano(p, s, 30.0, 1.0f);
    ASSERT_NE(s.palabra_a, -1);
    EXPECT_EQ(s.Nivel(), 0);
    EXPECT_EQ(s.Objeto(), 0);
    EXPECT_EQ(s.Fila(), 1);
    EXPECT_EQ(s.Columna(), 1);
    DString texto;
    mapa->Texto_Objeto(s.Nivel(), s.Objeto(), s.Fila(), s.Columna(), texto);
    EXPECT_STREQ(texto.c_str(), "Hermitage");
}

// ---- Road geometry

namespace {

orvan_vmap::Objeto Tramo(uint32_t link, Puntos p) {
    orvan_vmap::Objeto o = vmaptest::Linea(kCalleSearches, std::move(p));
    o.carretera = true;
    o.link = link;
    return o;
}

constexpr int32_t kBordeIzq = 2, kBordeDer = 4093;

} // namespace

TEST_F(VectorSearches, LinkGeometryGatheredAcrossCells) {
    // Link 7 runs east along row 1 through columns 0 and 1; link 8 lies in cell (0, 1) only; link 9
    // lies in columns 0 and 2 but not in column 1.
    const Relleno relleno = [](int32_t c, int32_t f) {
        Contenido k;
        if (f != 1) return k;
        if (c == 0) {
            k.objetos.push_back(Tramo(7, {{G(0.5), G(0.5)}, {kBordeDer, G(0.5)}}));
            k.objetos.push_back(Tramo(8, {{G(0.2), G(0.2)}, {G(0.4), G(0.3)}}));
            k.objetos.push_back(Tramo(9, {{G(0.5), G(0.8)}, {G(0.6), G(0.8)}}));
        }
        if (c == 1) k.objetos.push_back(Tramo(7, {{kBordeIzq, G(0.5)}, {G(0.5), G(0.5)}}));
        if (c == 2) k.objetos.push_back(Tramo(9, {{G(0.5), G(0.8)}, {G(0.6), G(0.8)}}));
        return k;
    };
    auto mapa = Abre(Rejilla(26, 3, relleno));
    TLevelVectorialFast& nivel = *mapa->niveles[0];
    const TPuntoCoord a = Punto(*mapa, 0, 1), b = Punto(*mapa, 2, 1);
    struct Caso {
        uint32_t link;
        int tipo;
        bool ok;
        size_t puntos; // 0: not checked (a join may keep the shared point twice)
        double metros; // length of the result, 0: not checked
    } casos[] = {
        {8, 0, true, 2, 0.0},   // one cell, one piece
        {7, 0, true, 0, kLado}, // joined across the right-hand edge
        {7, 2, true, 0, kLado}, // the same over the rectangle of cells: no cell read twice
        {9, 0, true, 2, 0.0},   // kind 0 follows no edge: the first cell's piece only
        {9, 2, true, 4, 0.0},   // kind 2 visits all three cells of the row
        {5, 0, false, 0, 0.0},  // in no cell
    };
    for (const Caso& c : casos) {
        TPolilineaCoords poli;
        EXPECT_EQ(nivel.Recoge_Tramo(a, b, c.link, poli, false, c.tipo), c.ok) << c.link << " " << c.tipo;
        if (c.puntos > 0 || !c.ok) {
            EXPECT_EQ(poli.puntos.size(), c.puntos) << c.link << " " << c.tipo;
        }
        if (c.metros > 0) {
            EXPECT_NEAR(poli.Calcula_Longitud(false), c.metros, 5.0);
        }
    }
    // Kind 0 from a cell without the link fails at once.
    TPolilineaCoords poli;
    EXPECT_FALSE(nivel.Recoge_Tramo(Punto(*mapa, 1, 0), b, 8, poli, false, 0));
    // The must-find flag: the first visited cell (the last of the rectangle) must hold the link, also
    // for kind 2.
    EXPECT_FALSE(nivel.Recoge_Tramo(a, Punto(*mapa, 1, 1), 9, poli, true, 2));
    EXPECT_TRUE(nivel.Recoge_Tramo(a, Punto(*mapa, 1, 1), 9, poli, false, 2));
}

TEST_F(VectorSearches, LinkCellPushedByTwoCellsIsReadOnce) {
    // Link 3 is an L: east along row 0 into column 1, and south along column 0 into row 1, both
    // continuing into cell (1, 1), which both neighbours push before it is visited.
    const Relleno relleno = [](int32_t c, int32_t f) {
        Contenido k;
        if (c == 0 && f == 0) {
            k.objetos.push_back(Tramo(3, {{G(0.5), G(0.5)}, {kBordeDer, G(0.5)}}));
            k.objetos.push_back(Tramo(3, {{G(0.5), G(0.5)}, {G(0.5), kBordeIzq}}));
        }
        if (c == 1 && f == 0) k.objetos.push_back(Tramo(3, {{kBordeIzq, G(0.5)}, {G(0.5), kBordeIzq}}));
        if (c == 0 && f == 1) k.objetos.push_back(Tramo(3, {{G(0.5), kBordeDer}, {kBordeDer, G(0.5)}}));
        if (c == 1 && f == 1) k.objetos.push_back(Tramo(3, {{G(0.5), kBordeDer}, {kBordeIzq, G(0.5)}}));
        return k;
    };
    auto mapa = Abre(Rejilla(26, 2, relleno));
    TPolilineaCoords poli;
    ASSERT_TRUE(mapa->niveles[0]->Recoge_Tramo(Punto(*mapa, 0, 0), Punto(*mapa, 0, 0), 3, poli, false, 0));
    // Five pieces: two half cells and three diagonals of half a cell; a doubled piece of cell (1, 1)
    // would add one more diagonal.
    EXPECT_NEAR(poli.Calcula_Longitud(false), kLado + 3 * kLado * std::sqrt(0.5), 15.0);
}

// ---- On the map of Monaco

namespace {

std::string DatosMonaco(const char* nombre) {
    return std::string(test_support::TestDataFolder()) + "/vectormaps/" + nombre;
}

struct Restaurante {
    double lon, lat, metros;
    std::string nombre;
};

// The named restaurants of the extract with GeodSolve's distances (make_search_fixtures.sh).
std::vector<Restaurante> Restaurantes() {
    std::vector<Restaurante> v;
    std::ifstream in(DatosMonaco("monaco_restaurants_geod.txt"));
    std::string linea;
    while (std::getline(in, linea)) {
        std::istringstream s(linea);
        Restaurante r;
        s >> r.lon >> r.lat >> r.metros;
        s.get();
        std::getline(s, r.nombre);
        v.push_back(r);
    }
    return v;
}

class MonacoSearches : public VectorSearches {
protected:
    void SetUp() override {
        VectorSearches::SetUp();
        DString error;
        TPolilineaCoords borde;
        ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(DatosMonaco("monaco.mpvf").c_str()), error, nullptr, borde, false))
            << error.c_str();
    }
    TMapaVectorialFast mapa;
};

TPuntoCoord LonLat(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

} // namespace

TEST_F(MonacoSearches, RestaurantsAroundPlaceDuCasinoNearestFirst) {
    const TPuntoCoord casino = LonLat(7.4275, 43.7399);
    VectorP<TGeoCode> r;
    mapa.Busca_POIs(casino, kRestaurante, DString(""), r, nullptr, nullptr, nullptr, 0);
    ASSERT_GT(r.Count(), 0);
    ASSERT_LE(r.Count(), TGeoCode::kMaxResultados);
    for (int i = 1; i < r.Count(); ++i)
        EXPECT_LE(r[i - 1]->distancia, r[i]->distancia);
    int32_t c0 = 0, f0 = 0;
    ASSERT_TRUE(mapa.niveles[0]->Celda_De_Punto(casino, c0, f0));
    int buscados = 0;
    for (const Restaurante& esperado : Restaurantes()) {
        int32_t c = 0, f = 0;
        ASSERT_TRUE(mapa.niveles[0]->Celda_De_Punto(LonLat(esperado.lon, esperado.lat), c, f));
        if (std::abs(c - c0) + std::abs(f - f0) > 10) continue;
        ++buscados;
        // Found at its point under its own name, also where the node has an address too.
        const TGeoCode* hallado = nullptr;
        for (int i = 0; i < r.Count(); ++i)
            if (r[i]->coord.Distancia(LonLat(esperado.lon, esperado.lat), 1) < 1.0) hallado = r[i];
        ASSERT_NE(hallado, nullptr) << esperado.nombre;
        EXPECT_EQ(hallado->lugar.c_str(), esperado.nombre);
        // The great-circle distance of the search against the geodesic: within 1 m and 0.35 %.
        EXPECT_NEAR(hallado->distancia, esperado.metros, 1.0 + 0.0035 * esperado.metros) << esperado.nombre;
    }
    EXPECT_GT(buscados, 0);
    // Each text is one field of the names entry: the address number and street never run together.
    int con_direccion = 0;
    for (int i = 0; i < r.Count(); ++i) {
        for (const DString* t : {&r[i]->lugar, &r[i]->descripcion, &r[i]->calle})
            EXPECT_EQ(std::strchr(t->c_str(), '|'), nullptr) << r[i]->lugar.c_str();
        if (!r[i]->descripcion.IsEmpty() && !r[i]->calle.IsEmpty()) ++con_direccion;
    }
    EXPECT_GT(con_direccion, 0) << "restaurants with an address give its number and street";
}

TEST_F(MonacoSearches, BoulevardDesMoulinsAtAPoint) {
    // A point on the boulevard: a vertex of its first object found in the cells.
    std::set<int64_t> vias;
    {
        std::ifstream in(DatosMonaco("monaco_osmium_roads.txt"));
        std::string clase, nombre;
        int64_t via = 0;
        while (in >> clase >> via && std::getline(in, nombre))
            if (nombre == "\tBoulevard des Moulins") vias.insert(via);
    }
    ASSERT_FALSE(vias.empty());
    std::map<int32_t, int64_t> via_de_link;
    {
        std::ifstream in(DatosMonaco("monaco.mpvf.ways"));
        int32_t link = 0;
        int64_t via = 0;
        while (in >> link >> via)
            via_de_link[link] = via;
    }
    const TLevelVectorialFast& nivel = *mapa.niveles[0];
    TPuntoCoord punto;
    for (int32_t f = 0; f < nivel.filas && !punto.Rellenado(); ++f)
        for (int32_t c = 0; c < nivel.columnas && !punto.Rellenado(); ++c) {
            TBlockerCelda holder;
            TCeldaMPVF* celda = CacheCeldasMPVF::Busca_o_Lee(nivel, f, c, holder);
            if (!celda) continue;
            for (int32_t i = 0; i < celda->dib.NumObjetos(); ++i) {
                const TObjetoCelda& o = celda->dib.Objeto(i);
                const char* n = celda->dib.GetNombre(i);
                if (o.LinkId() == TObjetoCelda::kSinLink || o.NumPuntos() < 3 || !n ||
                    std::strncmp(n, "Boulevard des Moulins", 21) != 0)
                    continue;
                double xy[2];
                celda->dib.GetPuntoMapa(o.primer_punto + 1, xy[0], xy[1]);
                ASSERT_TRUE(mapa.proyeccion.Desproyecta_XY(xy, punto, mapa.datum));
                punto.Cambia_Sistema(mapa.datum, -1);
                break;
            }
        }
    ASSERT_TRUE(punto.Rellenado());
    TGeoCode g;
    ASSERT_TRUE(mapa.GeoCodeEnPunto(punto, 20.0, g, 0, 0.0f, -1.0));
    EXPECT_STREQ(g.calle.c_str(), "Boulevard des Moulins");
    ASSERT_TRUE(via_de_link.count(g.id_enlace));
    EXPECT_TRUE(vias.count(via_de_link[g.id_enlace])) << via_de_link[g.id_enlace];
    EXPECT_NEAR(g.velocidad_maxima, 13.89, 0.01); // "maxspeed" 50
    EXPECT_GE(g.rumbo, 0.0);
    EXPECT_LT(g.rumbo, 360.0);
    EXPECT_STREQ(g.fuente.c_str(), "monaco.mpvf");
    EXPECT_LT(g.coord.Distancia(punto, 1), 1.0);
}

TEST_F(MonacoSearches, RestaurantUnderATapNamedByTheInfoText) {
    const Restaurante terrazino = [] {
        for (const Restaurante& r : Restaurantes())
            if (r.nombre == "Terrazino") return r;
        return Restaurante{};
    }();
    ASSERT_FALSE(terrazino.nombre.empty());
    const TPuntoCoord p = LonLat(terrazino.lon, terrazino.lat);
    VectorP<TGeoCode> r;
    mapa.Busca_POIs(p, kRestaurante, DString(""), r, nullptr, nullptr, "Terrazino", 0); // caches the cell
    ASSERT_EQ(r.Count(), 1);
    TSeleccionMapaVectorial s;
    mapa.ElementoCercano(p, s, 5.0, 0.5f); // finer than the first level
    ASSERT_NE(s.palabra_a, -1);
    DString texto;
    mapa.Texto_Objeto(s.Nivel(), s.Objeto(), s.Fila(), s.Columna(), texto);
    EXPECT_EQ(std::string(texto.c_str()).rfind("Terrazino", 0), 0u) << texto.c_str();
}

TEST_F(MonacoSearches, AddressQueryOfACountryTheMapDoesNotCover) {
    TGeoCode q;
    q.pais = "Italia";
    q.calle = "Via Roma";
    VectorP<TGeoCode> r;
    DString texto;
    EXPECT_FALSE(mapa.BuscaGeoCodes(q, r, 0, 10, texto, TPuntoCoord()));
    EXPECT_EQ(r.Count(), 0);
    EXPECT_STREQ(q.pais.c_str(), "Italia");
}

// The rings around the casino cover more cells than the shared cell cache keeps decoded: a warm search
// answers from the map's kept point objects, reading no cell, with the first search's results.
TEST_F(MonacoSearches, WarmPoiSearchesReadNoCellAndAnswerAsTheFirst) {
    const TPuntoCoord casino = LonLat(7.4275, 43.7399);
    auto busca = [&](const char* nombre) {
        VectorP<TGeoCode> r;
        mapa.Busca_POIs(casino, kRestaurante, DString(""), r, nullptr, nullptr, nombre, 0);
        std::vector<std::string> v;
        for (int i = 0; i < r.Count(); ++i) {
            std::ostringstream s;
            s.precision(12);
            s << r[i]->lugar.c_str() << "|" << r[i]->descripcion.c_str() << "|" << r[i]->calle.c_str() << "|"
              << r[i]->categoria << "|" << r[i]->coord.lon << "," << r[i]->coord.lat << "|" << r[i]->distancia;
            v.push_back(s.str());
        }
        return v;
    };
    const std::vector<std::string> primera = busca(nullptr);
    ASSERT_FALSE(primera.empty());
    const std::string lejano = primera.back().substr(0, primera.back().find('|'));
    const std::vector<std::string> por_nombre = busca(lejano.c_str());
    ASSERT_FALSE(por_nombre.empty());
    EXPECT_GT(mapa.pois_celdas.NumCeldas(), CacheCeldasMPVF::kCeldasLibres);

    CacheCeldasMPVF::Vacia();
    const int lecturas = CacheCeldasMPVF::Lecturas();
    EXPECT_EQ(busca(nullptr), primera);
    EXPECT_EQ(busca(lejano.c_str()), por_nombre);
    EXPECT_EQ(CacheCeldasMPVF::Lecturas(), lecturas);
}
