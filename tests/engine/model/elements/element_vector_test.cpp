// The element that shows a list of elements as its children: what it lists, finds, gives up and owns.
#include "model/elements/element_vector.h"

#include <gtest/gtest.h>

namespace {

// An element that counts its deletions and finds one element of its own below it.
class TItemPrueba : public TElementoGPS {
public:
    // A null borrados turns the counting off, which suits items that live on the test's stack;
    // nieto is compared by address and is not owned.
    TItemPrueba(int* borrados, const TElementoGPS* nieto)
        : TElementoGPS(OBJ_SINGLETON, nullptr), borrados(borrados), nieto(nieto) {}
    ~TItemPrueba() override {
        if (borrados) ++*borrados;
    }
    // The null test comes first, so searching for null fails even in an item whose own nieto is
    // null, as in b.
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override { return e && e == nieto; }
    int* borrados;
    const TElementoGPS* nieto;
};

TEST(ElementVector, ListsFindsAndGivesUpItsItems) {
    TElementoGPS nieto(OBJ_SINGLETON, nullptr), ajeno(OBJ_SINGLETON, nullptr);
    TItemPrueba a(nullptr, &nieto), b(nullptr, nullptr);
    // With false the list does not own its items, so a and b can live on the stack.
    TElementoGPSvec lista(false);
    EXPECT_EQ(lista.Tipo_Obj(), OBJ_SINGLETON);
    EXPECT_EQ(lista.GetPadre(), nullptr);
    lista.elementos.Inserta(&a);
    lista.elementos.Inserta(&b);
    EXPECT_EQ(lista.TieneHijos(), 2);
    EXPECT_EQ(lista.NumElementos(), 2);
    EXPECT_EQ(lista.Elemento(1), &b);
    EXPECT_EQ(lista.Elemento(2), nullptr);
    EXPECT_EQ(lista.Elemento(-1), nullptr);

    TVectorElementosGPS hijos;
    // ajeno goes in first to show that the children are appended: the call answers the 2 it adds,
    // and the vector ends with 3.
    hijos.Inserta(&ajeno);
    EXPECT_EQ(lista.ObtenHijos_Adv(hijos, nullptr), 2);
    ASSERT_EQ(hijos.Count(), 3);
    EXPECT_EQ(hijos[1], &a);
    EXPECT_EQ(hijos[2], &b);

    EXPECT_TRUE(lista.Busca_Elemento_GPS(&lista));
    EXPECT_TRUE(lista.Busca_Elemento_GPS(&b));
    // nieto is not in the list itself; it is found because the search goes on into a.
    EXPECT_TRUE(lista.Busca_Elemento_GPS(&nieto));
    EXPECT_FALSE(lista.Busca_Elemento_GPS(&ajeno));
    EXPECT_FALSE(lista.Busca_Elemento_GPS(nullptr));

    EXPECT_TRUE(lista.Saca_Hijo(&a));
    EXPECT_FALSE(lista.Saca_Hijo(&a));
    EXPECT_EQ(lista.NumElementos(), 1);
    lista.Vacia();
    EXPECT_EQ(lista.TieneHijos(), 0);
}

TEST(ElementVector, DeletesItsItemsOnlyWhenOwning) {
    int borrados = 0;
    {
        TElementoGPSvec propia(true);
        propia.elementos.Inserta(new TItemPrueba(&borrados, nullptr));
        propia.elementos.Inserta(new TItemPrueba(&borrados, nullptr));
        auto* sacado = new TItemPrueba(&borrados, nullptr);
        propia.elementos.Inserta(sacado);
        // An item taken out is the caller's again.
        propia.Saca_Hijo(sacado);
        // Deleting here, before Vacia, shows that Saca_Hijo deleted nothing: the count is 1, not
        // 2.
        delete sacado;
        EXPECT_EQ(borrados, 1);
        propia.Vacia();
        EXPECT_EQ(borrados, 3);
        // This one stays in the list, so the fourth deletion has to come from the list's
        // destructor.
        propia.elementos.Inserta(new TItemPrueba(&borrados, nullptr));
    }
    EXPECT_EQ(borrados, 4);

    TItemPrueba suelto(&borrados, nullptr);
    {
        TElementoGPSvec ajena(false);
        ajena.elementos.Inserta(&suelto);
        ajena.Vacia();
        // Put back so that the destructor, too, meets an item it must leave alone.
        ajena.elementos.Inserta(&suelto);
    }
    EXPECT_EQ(borrados, 4);
}

} // namespace
