// The point objects a vector map keeps for its POI searches: bounded by weight (points plus one a
// cell), the least recently used cells dropped first.
#include <gtest/gtest.h>

#include "vectormaps/vector_poi_cells.h"

namespace {

TPuntosCeldaPOI Puntos(int64_t n, int32_t capa) {
    TPuntosCeldaPOI v(static_cast<size_t>(n));
    for (auto& p : v)
        p.capa = capa;
    return v;
}

TEST(PoiCellCache, KeepsCellsUpToItsWeightDroppingTheLeastRecentlyUsed) {
    TCachePOIsCeldas c;
    const int64_t cuarto = TCachePOIsCeldas::kMaxPeso / 4 - 1; // a quarter of the bound with its cell
    for (int32_t k = 0; k < 4; ++k)
        ASSERT_EQ(c.Guarda(0, k, Puntos(cuarto, k))->size(), size_t(cuarto));
    EXPECT_EQ(c.Peso(), TCachePOIsCeldas::kMaxPeso);
    EXPECT_EQ(c.NumPuntos(), 4 * cuarto);
    ASSERT_NE(c.Busca(0, 0), nullptr); // cell 1 is now the least recently used
    c.Guarda(1, 0, Puntos(cuarto, 9));
    EXPECT_EQ(c.Busca(0, 1), nullptr);
    for (int32_t k : {0, 2, 3})
        EXPECT_EQ(c.Busca(0, k)->front().capa, k);
    EXPECT_EQ(c.Busca(1, 0)->front().capa, 9);
    EXPECT_LE(c.Peso(), TCachePOIsCeldas::kMaxPeso);

    // Rows and columns are two keys: (1, 0) is not (0, 1); negative ones are kept apart too.
    c.Guarda(-1, 0, Puntos(1, 7));
    EXPECT_EQ(c.Busca(0, -1), nullptr);
    EXPECT_EQ(c.Busca(-1, 0)->front().capa, 7);
}

// A search over a large map visits many cells without POIs: they are bounded too.
TEST(PoiCellCache, EmptyCellsCountTowardsTheBound) {
    TCachePOIsCeldas c;
    for (int32_t k = 0; k < TCachePOIsCeldas::kMaxPeso + 10; ++k)
        c.Guarda(k / 1000, k % 1000, {});
    EXPECT_EQ(c.NumCeldas(), TCachePOIsCeldas::kMaxPeso);
    EXPECT_EQ(c.Busca(0, 0), nullptr); // the first ones went
    EXPECT_NE(c.Busca(TCachePOIsCeldas::kMaxPeso / 1000, 9), nullptr);
}

TEST(PoiCellCache, ACellHeavierThanTheBoundIsHandedBackNotKept) {
    TCachePOIsCeldas c;
    c.Guarda(0, 0, Puntos(3, 1));
    auto grande = c.Guarda(5, 5, Puntos(TCachePOIsCeldas::kMaxPeso, 2));
    ASSERT_NE(grande, nullptr);
    EXPECT_EQ(grande->size(), size_t(TCachePOIsCeldas::kMaxPeso));
    EXPECT_EQ(c.Busca(5, 5), nullptr);
    EXPECT_NE(c.Busca(0, 0), nullptr); // nothing dropped for it
    c.Vacia();
    EXPECT_EQ(c.NumCeldas(), 0);
    EXPECT_EQ(c.NumPuntos(), 0);
    EXPECT_EQ(c.Peso(), 0);
}

} // namespace
