// The open list of the path search: order, ties, index reuse and its fixed capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "routing/network/search_open_list.h"

namespace {

TEST(ListaAbierta, EmptyListGivesNone) {
    auto l = TListaAbierta::Crea();
    EXPECT_EQ(l->TomaMinima(), nullptr);
    EXPECT_TRUE(l->Vacia());
}

TEST(ListaAbierta, EqualKeysLeaveInInsertionOrder) {
    auto l = TListaAbierta::Crea();
    const float claves[] = {5, 3, 5, 3, 5, 3};
    for (int i = 0; i < 6; ++i)
        l->Nueva(claves[i])->nodo = i;
    std::vector<int> orden;
    while (TEntradaAbierta* e = l->TomaMinima())
        orden.push_back(e->nodo);
    EXPECT_EQ(orden, (std::vector<int>{1, 3, 5, 0, 2, 4}));
}

// Random inserts, takes and unlinks of inner entries (both children, one, none): the entries always
// leave in key order, ties in insertion order, and none is lost.
TEST(ListaAbierta, UnlinkingAnyEntryKeepsTheOrder) {
    std::mt19937 azar(7);
    auto l = TListaAbierta::Crea();
    std::vector<std::pair<float, int>> vivas; // key, insertion number
    std::vector<int32_t> indices;
    int numero = 0;
    for (int ronda = 0; ronda < 4000; ++ronda) {
        const int accion = int(azar() % 4);
        if (accion < 2 || vivas.empty()) {
            TEntradaAbierta* e = l->Nueva(float(azar() % 50));
            e->nodo = numero++;
            vivas.emplace_back(e->clave, e->nodo);
            indices.push_back(int32_t(e - &l->At(0)));
        } else if (accion == 2) {
            TEntradaAbierta* e = l->TomaMinima();
            ASSERT_NE(e, nullptr);
            const auto minimo = *std::min_element(vivas.begin(), vivas.end());
            ASSERT_EQ(e->clave, minimo.first);
            ASSERT_EQ(e->nodo, minimo.second);
            vivas.erase(std::find(vivas.begin(), vivas.end(), minimo));
            const int32_t i = int32_t(e - &l->At(0));
            indices.erase(std::find(indices.begin(), indices.end(), i));
            l->Libera(e);
        } else {
            const size_t k = azar() % indices.size();
            const int32_t i = indices[k];
            const std::pair<float, int> v{l->At(i).clave, l->At(i).nodo};
            l->Desengancha(i);
            l->Libera(i);
            indices.erase(indices.begin() + long(k));
            vivas.erase(std::find(vivas.begin(), vivas.end(), v));
        }
    }
    std::sort(vivas.begin(), vivas.end());
    for (const auto& v : vivas) {
        TEntradaAbierta* e = l->TomaMinima();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->clave, v.first);
        EXPECT_EQ(e->nodo, v.second);
    }
    EXPECT_EQ(l->TomaMinima(), nullptr);
}

TEST(ListaAbierta, ReleasingTheLastIndexLowersTheHighWaterCount) {
    auto l = TListaAbierta::Crea();
    TEntradaAbierta* a = l->Nueva(1);
    l->Nueva(2);
    TEntradaAbierta* c = l->Nueva(3);
    EXPECT_EQ(l->MarcaAlta(), 3);
    l->Desengancha(2);
    l->Libera(c);
    EXPECT_EQ(l->MarcaAlta(), 2);
    EXPECT_EQ(l->Libres(), 0);
    l->Desengancha(0);
    l->Libera(a);
    EXPECT_EQ(l->MarcaAlta(), 2);
    EXPECT_EQ(l->Libres(), 1);
    // The freed slot is reused before the count grows.
    EXPECT_EQ(l->Nueva(4), a);
    EXPECT_EQ(l->MarcaAlta(), 2);
}

TEST(ListaAbierta, MoreThanTenThousandLiveEntriesRaise) {
    auto l = TListaAbierta::Crea();
    for (int i = 0; i < TListaAbierta::kCapacidad; ++i)
        l->Nueva(float(i % 97));
    EXPECT_THROW(l->Nueva(1), TXErrorLimitesCaminoCorto);
    // Taking one makes room again.
    l->Libera(l->TomaMinima());
    EXPECT_NO_THROW(l->Nueva(1));
}

} // namespace
