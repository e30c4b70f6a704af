// The four global command lists and the program version the command files are stamped with.
#include <gtest/gtest.h>

#include <cstring>

#include "facade/command_lists.h"
#include "facade/program_log_gps.h"
#include "model/dataset/commands.h"
#include "test_support/engine_hooks.h"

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

} // namespace
