// The four global command lists and the program version the command files are stamped with.
#include <gtest/gtest.h>

#include <cstring>

#include "facade/command_lists.h"
#include "facade/program_log_gps.h"
#include "model/commands/commands.h"
#include "base/known_folders.h"
#include "test_support/engine_hooks.h"
#include "test_support/temp_folder.h"

namespace {

TEST(GlobalCommandLists, MadeAtLoadBoundToTheirFilesAndStampedWithTheProgramVersion) {
    struct {
        TVectorComandas* (*lista)();
        const char* fichero;
    } casos[] = {{&ComandasMenuPrincipal, "SvMenuMAIN.qxml"},
                 {&ComandasToolBar, "SvMenuTOOLBAR.qxml"},
                 {&ComandasTeclas, "SvKeys.qxml"},
                 {&ComandasTools, "SvTools.qxml"}};
    for (const auto& c : casos) {
        TVectorComandas* l = c.lista();
        ASSERT_NE(l, nullptr) << c.fichero;
        EXPECT_STREQ(l->nombre.nom_fitx_ext(), c.fichero);
        EXPECT_EQ(l->kind, TVectorComandas::kVersionado);
    }
    EXPECT_EQ(VersionProgramaComandas(), GetVersionNumberApp());
    EXPECT_EQ(VersionProgramaComandas(), 300);

    Borra_Listas_Comandas();
    EXPECT_EQ(ComandasTools(), nullptr);
    Crea_Listas_Comandas();
    EXPECT_NE(ComandasTools(), nullptr);
}

// A re-read of the main menu's file replaces the list object; an open menu's entries of the old list stay
// readable until the old list is let go, and a file that does not read leaves the list in place.
TEST(GlobalCommandLists, AReReadOfTheMainMenuReplacesTheListAndKeepsTheOldOneUntilLetGo) {
    test_support::TempFolder folder;
    const std::string datos = folder.MakeFolder("data");
    TCarpetasConocidas::Set_this_Path_Exe((folder.MakeFolder("prog") + "/program").c_str());
    TCarpetasConocidas::Set_this_Path_de_AppData(datos.c_str());
    test_support::Spit(datos + "/SvMenuMAIN.qxml",
                       "<Menu version=\"300\"><Item command=\"-1\"><Submenu><Item command=\"101\"/></Submenu>"
                       "</Item></Menu>\n");
    ASSERT_TRUE(Relee_Menu_Principal());
    TVectorComandas* antes = ComandasMenuPrincipal();
    ASSERT_EQ(antes->Count(), 1);
    const TItemComanda* abierta = &(*(*antes)[0].submenu)[0];

    test_support::Spit(datos + "/SvMenuMAIN.qxml", "<Menu version=\"300\"><Item command=\"102\"/></Menu>\n");
    ASSERT_TRUE(Relee_Menu_Principal());
    TVectorComandas* despues = ComandasMenuPrincipal();
    EXPECT_NE(despues, antes);
    ASSERT_EQ(despues->Count(), 1);
    EXPECT_EQ((*despues)[0].command, 102);
    EXPECT_EQ(abierta->command, 101) << "the old list's entries are still whole";
    Libera_Menus_Retirados();

    test_support::Spit(datos + "/SvMenuMAIN.qxml", "<Menu version=\"300\"><Item");
    EXPECT_FALSE(Relee_Menu_Principal());
    EXPECT_EQ(ComandasMenuPrincipal(), despues) << "a file that does not read changes nothing";
    Borra_Listas_Comandas();
    Crea_Listas_Comandas();
}

} // namespace
