// The open list of the path search: order, ties, index reuse and its fixed capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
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

// The order the open list once kept, as a model: an unbalanced tree where a smaller key goes left and
// any other key right, taken from the leftmost node, unlinked by re-inserting the node's subtrees whole
// from the root. The list must hand entries out exactly as this tree does.
struct ArbolModeloLista {
    struct Nodo {
        float clave;
        int id;
        int izq = -1, der = -1, arriba = -1;
    };
    std::vector<Nodo> nodos; // by id
    int raiz = -1;

    void Inserta(int desde, int i) {
        for (int n = desde;;) {
            int& hijo = nodos[size_t(i)].clave < nodos[size_t(n)].clave ? nodos[size_t(n)].izq : nodos[size_t(n)].der;
            if (hijo < 0) {
                hijo = i;
                nodos[size_t(i)].arriba = n;
                return;
            }
            n = hijo;
        }
    }
    int Nueva(float clave) {
        const int i = int(nodos.size());
        nodos.push_back({clave, i});
        if (raiz < 0)
            raiz = i;
        else
            Inserta(raiz, i);
        return i;
    }
    void Desengancha(int i) {
        Nodo& e = nodos[size_t(i)];
        const int padre = e.arriba, izq = e.izq, der = e.der;
        e.arriba = e.izq = e.der = -1;
        if (padre < 0) {
            raiz = izq >= 0 ? izq : der;
            if (raiz >= 0) nodos[size_t(raiz)].arriba = -1;
            if (izq >= 0 && der >= 0) {
                nodos[size_t(der)].arriba = -1;
                Inserta(raiz, der);
            }
            return;
        }
        (nodos[size_t(padre)].izq == i ? nodos[size_t(padre)].izq : nodos[size_t(padre)].der) = -1;
        for (int hijo : {izq, der}) {
            if (hijo < 0) continue;
            nodos[size_t(hijo)].arriba = -1;
            if (raiz < 0)
                raiz = hijo;
            else
                Inserta(raiz, hijo);
        }
    }
    int TomaMinima() {
        if (raiz < 0) return -1;
        int n = raiz;
        while (nodos[size_t(n)].izq >= 0)
            n = nodos[size_t(n)].izq;
        Desengancha(n);
        return n;
    }
};

// A script of list operations: "+k" adds an entry with key k, "-" takes the cheapest, "xN" unlinks the
// entry added N-th (0-based) when it is still in the list, "*" takes all that are left.
struct GuionLista {
    const char* nombre;
    std::vector<std::string> pasos;
};

void ComparaConElArbol(const GuionLista& g) {
    SCOPED_TRACE(g.nombre);
    ArbolModeloLista modelo;
    auto l = TListaAbierta::Crea();
    std::vector<int32_t> indice_de; // list index of each id
    std::vector<bool> dentro;
    int tomas = 0;
    auto toma = [&]() {
        const int esperado = modelo.TomaMinima();
        TEntradaAbierta* e = l->TomaMinima();
        ++tomas;
        if (esperado < 0) {
            ASSERT_EQ(e, nullptr) << "take " << tomas;
            return;
        }
        ASSERT_NE(e, nullptr) << "take " << tomas;
        ASSERT_EQ(e->nodo, esperado) << "take " << tomas;
        dentro[size_t(esperado)] = false;
        l->Libera(e);
    };
    for (const std::string& p : g.pasos) {
        if (p[0] == '+') {
            const float clave = std::stof(p.substr(1));
            const int id = modelo.Nueva(clave);
            TEntradaAbierta* e = l->Nueva(clave);
            e->nodo = id;
            indice_de.push_back(int32_t(e - &l->At(0)));
            dentro.push_back(true);
        } else if (p[0] == '-') {
            toma();
        } else if (p[0] == 'x') {
            const size_t id = size_t(std::stoi(p.substr(1)));
            ASSERT_LT(id, dentro.size());
            if (!dentro[id]) continue;
            modelo.Desengancha(int(id));
            l->Desengancha(indice_de[id]);
            l->Libera(indice_de[id]);
            dentro[id] = false;
        } else {
            while (!l->Vacia())
                toma();
            toma(); // both empty now
        }
    }
}

GuionLista GuionAlAzarLista(const char* nombre, unsigned semilla, int pasos, int claves) {
    std::mt19937 azar(semilla);
    GuionLista g{nombre, {}};
    int anyadidas = 0;
    for (int k = 0; k < pasos; ++k) {
        const unsigned a = azar() % 8;
        if (a < 4 || anyadidas == 0) {
            g.pasos.push_back("+" + std::to_string(azar() % unsigned(claves)));
            ++anyadidas;
        } else if (a < 7) {
            g.pasos.push_back("-");
        } else {
            g.pasos.push_back("x" + std::to_string(azar() % unsigned(anyadidas)));
        }
    }
    g.pasos.push_back("*");
    return g;
}

TEST(ListaAbierta, HandsEntriesOutInTheOrderOfTheUnbalancedTree) {
    std::vector<GuionLista> guiones = {
        {"all ties", {"+2", "+2", "+2", "-", "+2", "+2", "*"}},
        {"ties among others", {"+5", "+3", "+5", "+3", "+5", "+3", "-", "+3", "+5", "*"}},
        {"rising keys", {"+1", "+2", "+3", "+4", "+5", "-", "+6", "+7", "-", "*"}},
        {"falling keys", {"+9", "+8", "+7", "+6", "-", "+5", "+10", "*"}},
        {"rising with repeats, as a search adds them",
         {"+0", "-", "+4", "+4", "+7", "-", "+7", "+9", "+9", "-", "+8", "*"}},
        {"unlink the root with two children", {"+5", "+3", "+8", "+5", "x0", "*"}},
        {"unlink an inner node with two children", {"+5", "+8", "+7", "+9", "+8", "+7.5", "x1", "*"}},
        {"unlink a leaf and a node with one child", {"+5", "+3", "+4", "+9", "x2", "x1", "*"}},
        {"unlink an entry already taken", {"+1", "+2", "-", "x0", "x1", "*"}},
        {"unlink equal keys", {"+4", "+4", "+4", "+4", "x1", "-", "+4", "x3", "*"}},
        {"fractions and zero", {"+0.5", "+0", "+0.25", "+0", "+0.5", "*"}},
        GuionAlAzarLista("random, many ties", 11, 3000, 6),
        GuionAlAzarLista("random, few ties", 12, 3000, 100000),
        GuionAlAzarLista("random, medium", 13, 6000, 300),
    };
    // Keys of a search front: each taken entry adds a few a little above it.
    GuionLista frente{"search front", {"+0"}};
    std::mt19937 azar(5);
    for (int k = 0; k < 2000; ++k) {
        frente.pasos.push_back("-");
        for (unsigned n = azar() % 4; n > 0; --n)
            frente.pasos.push_back("+" + std::to_string(k / 3 + int(azar() % 20)));
    }
    frente.pasos.push_back("*");
    guiones.push_back(frente);
    for (const GuionLista& g : guiones)
        ComparaConElArbol(g);
}

// Ties keep their insertion order across the points where the insertion numbers are handed out afresh
// (several times here), with thousands of entries live when it happens, and with unlinks between.
TEST(ListaAbierta, TiesKeepTheirOrderWhenInsertionNumbersStartAgain) {
    std::mt19937 azar(23);
    auto l = TListaAbierta::Crea();
    std::set<std::pair<float, int>> modelo; // key, insertion id
    std::vector<int32_t> indice_de;
    int id = 0;
    for (int ronda = 0; ronda < 1200000; ++ronda) {
        // Grow to about 8000 live entries, then hover there.
        const bool anyade = modelo.empty() || (modelo.size() < 8000 ? azar() % 8 < 6 : azar() % 2 == 0);
        if (anyade) {
            const float clave = float(azar() % 40) * 0.5f;
            TEntradaAbierta* e = l->Nueva(clave);
            e->nodo = id;
            indice_de.push_back(int32_t(e - &l->At(0)));
            modelo.emplace(clave, id++);
        } else if (azar() % 256 == 0) {
            // Unlink the newest live entry of a random key.
            const float clave = float(azar() % 40) * 0.5f;
            auto it = modelo.lower_bound({clave + 0.25f, -1});
            if (it == modelo.begin() || std::prev(it)->first != clave) continue;
            --it;
            const int32_t i = indice_de[size_t(it->second)];
            l->Desengancha(i);
            l->Libera(i);
            modelo.erase(it);
        } else {
            TEntradaAbierta* e = l->TomaMinima();
            ASSERT_NE(e, nullptr) << "round " << ronda;
            ASSERT_EQ(e->clave, modelo.begin()->first) << "round " << ronda;
            ASSERT_EQ(e->nodo, modelo.begin()->second) << "round " << ronda;
            modelo.erase(modelo.begin());
            l->Libera(e);
        }
    }
    ASSERT_GT(id, 2 * (1 << 18));
    while (!modelo.empty()) {
        TEntradaAbierta* e = l->TomaMinima();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->nodo, modelo.begin()->second);
        modelo.erase(modelo.begin());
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
