// The list-row element: children by kind, the standard icons, an icon file loaded once it exists, and the
// title.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/elements/list_element.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;

// Checks a list row whose tipo_lista decides whether it has children and which standard icon it
// shows. GetIcon answers in one of two ways: a bitmap loaded from path_icono, or null together
// with the index of a standard icon. Only the icon file test uses the temporary folder.
class ListElement : public TempFolderTest {};

TEST_F(ListElement, AGroupHasChildrenEvenEmptyAndAnItemHasNone) {
    TListElement e(nullptr);
    EXPECT_EQ(e.Tipo_Obj(), OBJ_ITEM_LISTA);
    EXPECT_EQ(e.TieneHijos(), 0);
    e.tipo_lista = TListElement::kGrupo;
    EXPECT_NE(e.TieneHijos(), 0);
    e.tipo_lista = TListElement::kItem;
    EXPECT_EQ(e.TieneHijos(), 0);
    TListElement otro(OBJ_SINGLETON, nullptr);
    EXPECT_EQ(otro.Tipo_Obj(), OBJ_SINGLETON);
}

TEST_F(ListElement, StandardIconsFollowTheKindAndTheExpandedFlag) {
    // Kind 2 changes with the flag, 9 closed and 63 expanded; kinds 0 and 7 both fall to 35.
    struct Caso {
        int32_t tipo;
        bool expandido;
        int icono;
    } casos[] = {{1, false, 54}, {2, false, 9}, {2, true, 63}, {0, false, 35}, {7, true, 35}};
    for (const Caso& c : casos) {
        TListElement e(nullptr);
        e.tipo_lista = c.tipo;
        e.SetBitExpanded(c.expandido);
        // Both outputs start with wrong values, so GetIcon has to set the index and empty the file
        // name itself.
        int indice = -1;
        TStringNomFitx fichero("stale");
        EXPECT_EQ(e.GetIcon(indice, fichero), nullptr);
        EXPECT_EQ(indice, c.icono) << c.tipo << " " << c.expandido;
        EXPECT_EQ(fichero.strlen(), 0);
    }
}

TEST_F(ListElement, AMissingIconFileIsLookedForAgainUntilItExists) {
    TListElement e(nullptr);
    e.tipo_lista = TListElement::kItem;
    e.path_icono = P("provider.png").c_str();
    int indice = -1;
    TStringNomFitx fichero;
    // The failed search must not be remembered, or the call after the copy would still return
    // null.
    EXPECT_EQ(e.GetIcon(indice, fichero), nullptr);
    EXPECT_EQ(indice, TListElement::kIconoItem);
    std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/images/png/rgba.png", P("provider.png"));
    TDibIG* dib = e.GetIcon(indice, fichero);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(e.icono, dib);
    // The bitmap kept in icono is returned again, not a second one.
    EXPECT_EQ(e.GetIcon(indice, fichero), dib);
}

TEST_F(ListElement, TheTitleIsTheName) {
    TListElement e(nullptr);
    e.SetNombre("Hiking huts");
    DString t;
    EXPECT_TRUE(e.GetTitulo(t));
    EXPECT_STREQ(t.c_str(), "Hiking huts");
}

} // namespace
