// The data-page list setting's reader and writer: items, titles, layouts, fields, separators and quotes, the
// layout table, and writing back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/data_page_list.h"

namespace {

struct CasoLista {
    const char* texto;
    // Per item: title, layout, fields.
    struct Item {
        const char* titulo;
        int layout;
        std::vector<int> campos;
    };
    std::vector<Item> items;
    const char* escrito; // the list written back
};

const CasoLista kCasos[] = {
    {kListaPaginasDatosDefecto,
     {{"{R137}", 0, {41, 301, 21, 86}},
      {"{H166}", 11, {86, 19, 340, 341, 346, 323, 65, 124}},
      {"{H220}", 10, {300, 301, 307, 22, 317, 47, 311}},
      {"{H221}", 8, {59, 383, 373, 337, 338}}},
     kListaPaginasDatosDefecto},
    // Empty pieces are dropped: ";;" is one separator, and so are ",,".
    {"a_2:1;;b_3:2,,3;", {{"a", 2, {1}}, {"b", 3, {2, 3}}}, "a_2:1;b_3:2,3"},
    // Without ":" the whole item is the field list, layout 1, no title.
    {"x;5,6", {{"", 1, {0}}, {"", 1, {5, 6}}}, "x;5,6"},
    // Without "_" the layout is 1; blanks and a sign before the digits; trailing text ignored.
    {"T:1;T_ 7abc:2;T_-5:3;T_+4:4",
     {{"T", 1, {1}}, {"T", 7, {2}}, {"T", -5, {3}}, {"T", 4, {4}}},
     "T:1;T_ 7abc:2;T_-5:3;T_+4:4"},
    // -1 is an empty slot, 0 takes none, a text that is no number reads 0.
    {"p_8:-1,0,abc,12", {{"p", 8, {-1, 0, 0, 12}}}, "p_8:-1,0,abc,12"},
    // Separators inside double quotes do not split; a quote left open runs to the end.
    {"\"a;b\"_2:1;c_2:\"4,5\"", {{"\"a;b\"", 2, {1}}, {"c", 2, {0}}}, "\"a;b\"_2:1;c_2:\"4,5\""},
    {"a_2:1;b\"_2:3;c", {{"a", 2, {1}}, {"b\"", 2, {3}}}, "a_2:1;b\"_2:3;c"},
    {"", {}, ""},
    {";", {}, ""},
    {":::", {{"", 1, {0}}}, ":::"},
    {"_x:1", {{"", 0, {1}}}, "_x:1"},
    {"{H166}_1e12:1", {{"{H166}", 1, {1}}}, "{H166}_1e12:1"},
    // An item without a prefix and without fields keeps its place: written as a lone ",".
    {"a;,", {{"", 1, {0}}, {"", 1, {}}}, "a;,"},
    {",,;b_2:3", {{"", 1, {}}, {"b", 2, {3}}}, ",;b_2:3"},
    {"x_2:;,;5", {{"x", 2, {}}, {"", 1, {}}, {"", 1, {5}}}, "x_2:;,;5"},
};

TEST(DataPageList, ReadsItemsTitlesLayoutsAndFields) {
    for (const CasoLista& c : kCasos) {
        SCOPED_TRACE(c.texto);
        const std::vector<TItemPaginaDatos> items = LeeListaPaginasDatos(c.texto);
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(items[i].Titulo(), c.items[i].titulo);
            EXPECT_EQ(items[i].Layout(), c.items[i].layout);
            EXPECT_EQ(items[i].Campos(), c.items[i].campos);
        }
        EXPECT_EQ(EscribeListaPaginasDatos(items), c.escrito);
        // What was written reads back into the same list.
        EXPECT_EQ(EscribeListaPaginasDatos(LeeListaPaginasDatos(c.escrito)), c.escrito);
    }
}

TEST(DataPageList, DefaultListGivesThreeCardsOfEightSevenAndFive) {
    const std::vector<TItemPaginaDatos> items = LeeListaPaginasDatos(kListaPaginasDatosDefecto);
    ASSERT_EQ(items.size(), 4u); // item 0 is the map page's data bar, not a card
    EXPECT_EQ(CamposDeLayout(items[1].Layout()), 8);
    EXPECT_EQ(CamposDeLayout(items[2].Layout()), 7);
    EXPECT_EQ(CamposDeLayout(items[3].Layout()), 5);
}

TEST(DataPageList, LayoutTableAndBoxes) {
    const int campos[] = {4, 8, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 3};
    for (int l = 0; l <= kUltimoLayout; ++l) {
        EXPECT_EQ(CamposDeLayout(l), campos[l]) << l;
        EXPECT_EQ(CajaDeLayout(l), l);
    }
    // Any other number uses box 0 with 8 fields.
    for (int l : {-5, 13, 99, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(CamposDeLayout(l), 8) << l;
        EXPECT_EQ(CajaDeLayout(l), 0) << l;
    }
    EXPECT_EQ(CampoPrincipalDeLayout(5), 2);
    EXPECT_EQ(CampoPrincipalDeLayout(7), 3);
    EXPECT_EQ(CampoPrincipalDeLayout(10), 5);
    EXPECT_EQ(CampoPrincipalDeLayout(11), -1);
}

TEST(DataPageList, LeadingIntegerSaturates) {
    EXPECT_EQ(EnteroInicial("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(EnteroInicial("-99999999999999999999"), INT32_MIN);
    EXPECT_EQ(EnteroInicial("  \t42x"), 42);
    EXPECT_EQ(EnteroInicial("-"), 0);
    EXPECT_EQ(EnteroInicial(""), 0);
}

TEST(DataPageList, TenThousandFieldsReadAndWriteBack) {
    std::string t = "p_1:";
    for (int i = 0; i < 10000; ++i)
        t += (i ? "," : "") + std::to_string(i + 1);
    const std::vector<TItemPaginaDatos> items = LeeListaPaginasDatos(t);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Campos().size(), 10000u);
    EXPECT_EQ(items[0].Campo(9999), 10000);
    EXPECT_EQ(items[0].Campo(10000), kCampoVacio); // beyond the list: an empty slot
    EXPECT_EQ(EscribeListaPaginasDatos(items), t);
}

} // namespace
