// Command lists and the context menus that elements, element sets, attachments and the loaded-data node
// build from them.
#include "model/commands/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/elements/attachments.h"
#include "model/elements/element_set.h"
#include "model/dataset/loaded_elements.h"
#include "engine/model/test_elements.h"

namespace {

using model_test::TFichero;
using model_test::TNodo;

// Lets the tables write raw bits, including combinations such as 0x400 | 0x80, where the menu
// expects the enum type.
EFlagsContextMenuElemGPS Flags(int32_t f) {
    return static_cast<EFlagsContextMenuElemGPS>(f);
}

// The command numbers of a list, a submenu as -1.
std::vector<int> Comandos(const TVectorComandas& l) {
    std::vector<int> c;
    for (int i = 0; i < l.Count(); ++i)
        c.push_back(l[i].EsSubmenu() ? -1 : l[i].command);
    return c;
}

std::vector<bool> Marcas(const TVectorComandas& l) {
    std::vector<bool> m;
    for (int i = 0; i < l.Count(); ++i)
        m.push_back(l[i].marcado);
    return m;
}

// Adding a checked item clears the mark set before it, while adding an unchecked one leaves the
// marks alone. For {true, false, true, false}, the third item takes the mark from the first and
// the fourth changes nothing, leaving {false, false, true, false}.
TEST(CommandList, OnlyTheLastCheckedItemKeepsItsMark) {
    struct Caso {
        std::vector<bool> anyadidos;
        std::vector<bool> marcas;
    };
    const Caso casos[] = {
        {{false, false}, {false, false}},
        {{true, false}, {true, false}},
        {{true, true}, {false, true}},
        {{true, false, true, false}, {false, false, true, false}},
        {{false, true, false}, {false, true, false}},
    };
    for (const Caso& caso : casos) {
        TVectorComandas l("m");
        // Commands are numbered from 1; the marks alone are compared.
        for (size_t i = 0; i < caso.anyadidos.size(); ++i)
            l.Anyade_Comanda(static_cast<int>(i) + 1, caso.anyadidos[i]);
        EXPECT_EQ(Marcas(l), caso.marcas) << "items " << caso.anyadidos.size();
    }
}

TEST(CommandList, AppendedListsAndSubmenusAreIndependentCopies) {
    TVectorComandas sub("sub");
    sub << 7 << 8;
    TVectorComandas l("m");
    l.Anyade_Comanda(1, false, "label", "arg", "icon.bmp");
    // The submenu is passed as a list here and not as a pointer, so the popup makes its own copy.
    // The 9 added to `sub` afterwards must not show up in it.
    l.Anyade_Popup("title", sub, 3);
    sub << 9; // the menu keeps what it was given
    ASSERT_EQ(Comandos(l), (std::vector<int>{1, -1}));
    EXPECT_EQ(l[1].command, 3);
    EXPECT_EQ(l[0].name, "label");
    EXPECT_EQ(l[0].param, "arg");
    EXPECT_EQ(l[0].icon, "icon.bmp");
    EXPECT_EQ(l[1].name, "title");
    EXPECT_EQ(Comandos(*l[1].submenu), (std::vector<int>{7, 8}));

    TVectorComandas total("t");
    total << 100;
    total.Anyade(l);
    // The source grows while it is being read, so the copy has to stop at the length it had at the
    // start: 3 rows become 6. A loop up to the current count would never end.
    total.Anyade(total); // appending a list to itself doubles it once
    EXPECT_EQ(Comandos(total), (std::vector<int>{100, 1, -1, 100, 1, -1}));
    EXPECT_EQ(total[1].icon, "icon.bmp");
    ASSERT_TRUE(total[2].EsSubmenu());
    // Equal contents would not prove a copy. Different pointers show that the appended submenu is
    // a list of its own and not shared with `l`.
    EXPECT_NE(total[2].submenu.get(), l[1].submenu.get());
    EXPECT_EQ(Comandos(*total[2].submenu), (std::vector<int>{7, 8}));
}

TEST(CommandList, SortSubmenuOffersEachFieldUnderItsTitle) {
    TVectorComandas l;
    // Each field number becomes a row with the same command, 409, and the number as text in its
    // parameter, in the order given.
    l.Anyade_Submenu_Sort("Sort", {713, 133});
    ASSERT_EQ(l.Count(), 1);
    ASSERT_TRUE(l[0].EsSubmenu());
    EXPECT_EQ(l[0].name, "Sort");
    ASSERT_EQ(l[0].submenu->Count(), 2);
    EXPECT_EQ((*l[0].submenu)[0].command, 409);
    EXPECT_EQ((*l[0].submenu)[0].param, "713");
    EXPECT_EQ((*l[0].submenu)[1].param, "133");
    EXPECT_FALSE((*l[0].submenu)[0].name.IsEmpty()) << "labelled with the field's name";
}

// The submenu of the file that stores an element, offered by SetMenuRaro with "+gpx".
TEST(ElementMenus, FileSubmenuOnlyForElementsInsideAFile) {
    // Three positions in the tree: a node inside a file, the file itself and a node with no file
    // above it. Just the first gets the submenu.
    TFichero fichero("/data/trip.gpx");
    TNodo* dentro = fichero.Hijo("group");
    TNodo suelto("loose");
    struct Caso {
        const TElementoGPS* elemento;
        const char* opciones;
        bool anyade;
    };
    // The option is found anywhere in the text, as in "x+gpx+y", and a null text counts as no
    // option.
    const Caso casos[] = {
        {dentro, "+gpx", true},   {dentro, "x+gpx+y", true}, {dentro, "", false},
        {dentro, nullptr, false}, {&fichero, "+gpx", false}, {&suelto, "+gpx", false},
    };
    for (const Caso& caso : casos) {
        TVectorComandas l("menu");
        // One row is already there, so a refused call must leave the count at 1 and an accepted
        // one must append after it.
        l << 1;
        EXPECT_EQ(caso.elemento->SetMenuRaro(l, "Extra", caso.opciones, false), caso.anyade)
            << caso.elemento->Nombre().c_str() << " " << (caso.opciones ? caso.opciones : "null");
        ASSERT_EQ(l.Count(), caso.anyade ? 2 : 1);
        if (!caso.anyade) continue;
        const TItemComanda& sub = l[1];
        ASSERT_TRUE(sub.EsSubmenu());
        EXPECT_EQ(sub.name, "trip.gpx");
        ASSERT_EQ(Comandos(*sub.submenu), (std::vector<int>{2604, 2617, 598}));
        // Left empty, unlike the delete row 598 below, which must bring its own label.
        EXPECT_EQ((*sub.submenu)[0].name, "");
        EXPECT_EQ((*sub.submenu)[2].param, "/file:\"/data/trip.gpx\"");
        EXPECT_FALSE((*sub.submenu)[2].name.IsEmpty());
    }
}

// The delete command names its file between quotes; a quote inside the path would end the name early and
// delete another file, so that file is offered without it.
TEST(ElementMenus, FileWithAQuoteInItsPathIsNotOfferedForDeleting) {
    // The path has a quote in the middle: /data/x".gpx.
    TFichero fichero("/data/x\".gpx");
    TNodo* dentro = fichero.Hijo("group");
    TVectorComandas l;
    ASSERT_TRUE(dentro->SetMenuRaro(l, "Extra", "+gpx", false));
    ASSERT_TRUE(l[0].EsSubmenu());
    // 598 is the one row missing; the other two stay, and the submenu itself is still offered.
    EXPECT_EQ(Comandos(*l[0].submenu), (std::vector<int>{2604, 2617}));
}

TEST(ElementMenus, LoadedDataOffersTheBranchesSwitchAndTheFileSubmenu) {
    TLoadedElements cargados(nullptr);
    TVectorComandas l;
    EXPECT_TRUE(cargados.SetMenuPopup(l, Flags(0), -1));
    ASSERT_EQ(Comandos(l), (std::vector<int>{566, -1}));
    EXPECT_EQ(l[0].param, "Vistas|Tree_Open_Branched");
    // Labels are compared with the language tables and not with fixed words, so the test does not
    // depend on which language is active.
    EXPECT_EQ(l[0].name, IdiomaGPS().menu[926].c_str());
    EXPECT_EQ(l[1].name, IdiomaGPS().windows[29].c_str());
    EXPECT_EQ(Comandos(*l[1].submenu), (std::vector<int>{509}));
    EXPECT_EQ((*l[1].submenu)[0].name, "");
}

TEST(ElementMenus, ElementSets) {
    // Two sets that differ in the root mark alone, which is enough to give them entirely different
    // menus.
    TConjuntoElemsGPS set(nullptr), raiz(nullptr);
    raiz.SetRaiz(true);
    TVectorComandas l;
    EXPECT_TRUE(set.SetMenuPopup(l, Flags(0), -1));
    EXPECT_EQ(Comandos(l), (std::vector<int>{151, 157, 581, 582, 2604}));
    TVectorComandas r;
    // False here does not mean an empty menu: the root has added its four rows all the same. A
    // caller cannot use the result to tell whether there is something to show.
    EXPECT_FALSE(raiz.SetMenuPopup(r, Flags(0), -1));
    ASSERT_EQ(Comandos(r), (std::vector<int>{901, 903, 904, -1}));
    EXPECT_EQ(r[3].name, IdiomaGPS().windows[29].c_str());
    ASSERT_EQ(Comandos(*r[3].submenu), (std::vector<int>{509}));
    EXPECT_EQ((*r[3].submenu)[0].param, "P");
}

TEST(ElementMenus, AttachmentMenuByFlagsAndReadOnly) {
    struct Caso {
        int32_t flags;
        bool solo_lectura;
        std::vector<int> comandos;
        bool marcado_2000;
    };
    // 0x80 takes out 151, and a read-only owner takes out the rows from 2001 on. 0x40 or 0x400
    // leaves 2000 alone and without its mark, and the last case shows that adding 0x80 and
    // read-only to 0x400 changes nothing more.
    const Caso casos[] = {
        {0, false, {151, 2000, 2001, 10, 1906, 1907}, true},
        {0x80, false, {2000, 2001, 10, 1906, 1907}, true},
        {0, true, {151, 2000}, true},
        {0x80, true, {2000}, true},
        {0x40, false, {2000}, false},
        {0x400, false, {2000}, false},
        {0x400 | 0x80, true, {2000}, false},
    };
    for (const Caso& caso : casos) {
        TNodo dueno("owner");
        // The flag is set on the owner and not on the attachment, whose menu must follow the
        // element it belongs to.
        dueno.PonFlag(TElementoGPS::kFlagSoloLectura, caso.solo_lectura);
        TFitxCont adjunto(nullptr, &dueno);
        TVectorComandas l;
        EXPECT_TRUE(adjunto.SetMenuPopup(l, Flags(caso.flags), -1));
        EXPECT_EQ(Comandos(l), caso.comandos) << "flags " << caso.flags << " read-only " << caso.solo_lectura;
        // Checks each row, so a mark on a command other than 2000 fails as well.
        for (int i = 0; i < l.Count(); ++i)
            EXPECT_EQ(l[i].marcado, l[i].command == 2000 && caso.marcado_2000) << "command " << l[i].command;
        // Unlinks the attachment from its owner before both are destroyed at the end of the pass.
        adjunto.SetPadre(nullptr);
    }
}

} // namespace
