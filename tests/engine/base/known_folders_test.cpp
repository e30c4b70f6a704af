// Tests of the known-folder table: placing names, short user forms, the application macro, the data
// root and temporary names.
#include "base/known_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/vectors.h"
#include "test_support/temp_folder.h"

namespace {

// Every test starts from an empty table and leaves one behind.
class KnownFolders : public test_support::TempFolderTest {
protected:
    void SetUp() override { TCarpetasConocidas::DeleteGlobals(); }
    void TearDown() override { TCarpetasConocidas::DeleteGlobals(); }
};

TEST_F(KnownFolders, NamesGoIntoTheProgramFolderAndBack) {
    // The path names the program itself. ".." is resolved first, giving /SD/prog/OrvanDuvari, and
    // then the last part is dropped, leaving /SD/prog.
    TCarpetasConocidas::Set_this_Path_Exe("/SD/prog/x/../OrvanDuvari");
    EXPECT_STREQ(TCarpetasConocidas::RetPathExe(), "/SD/prog");
    TStringNomFitx f("other/gps.ini");
    // Only the file name survives: the folder "other" is replaced, not kept below the program
    // folder.
    EXPECT_TRUE(TCarpetasConocidas::Set_Path_Exe(f));
    EXPECT_STREQ(f.nom_total(), "/SD/prog/gps.ini");
    TStringNomFitx s("a.txt");
    TCarpetasConocidas::Set_Path_ExeD(s, "sounds");
    EXPECT_STREQ(s.nom_total(), "/SD/prog/sounds/a.txt");

    TStringNomFitx m("/SD/prog/maps/x.rmap");
    // Both calls rewrite the name in place, and expanding must give back exactly what was reduced.
    EXPECT_TRUE(TCarpetasConocidas::ReducePathUser(m, false));
    EXPECT_STREQ(m.nom_total(), "Exe/maps/x.rmap");
    EXPECT_TRUE(TCarpetasConocidas::ExpandePathUser(m, false));
    EXPECT_STREQ(m.nom_total(), "/SD/prog/maps/x.rmap");
    // A plain prefix: no separator is looked for after it.
    TStringNomFitx p2("/sd/PROG2/y");
    // Case is ignored as well: the first eight characters of /sd/PROG2/y match /SD/prog and become
    // "Exe", which leaves "2/y" behind it.
    EXPECT_TRUE(TCarpetasConocidas::ReducePathUser(p2, false));
    EXPECT_STREQ(p2.nom_total(), "Exe2/y");
}

TEST_F(KnownFolders, EmptyTableChangesNothing) {
    TStringNomFitx m("/SD/prog/maps/x.rmap");
    EXPECT_FALSE(TCarpetasConocidas::ReducePathUser(m, false));
    EXPECT_FALSE(TCarpetasConocidas::ExpandePathUser(m, false));
    TStringNomFitx e("Exe/a");
    // "Exe/a" has the short form, but with no program folder set there is nothing to expand it to,
    // so the name stays and the result is false.
    EXPECT_FALSE(TCarpetasConocidas::ExpandePathUser(e, false));
    EXPECT_STREQ(e.nom_total(), "Exe/a");
    TStringNomFitx a("/SD/app/$(OrvandalApp)/x");
    // Without an application folder, neither direction may touch the macro text; replacing it with
    // an empty path would damage the name.
    TCarpetasConocidas::CodificaNomFitx(a);
    TCarpetasConocidas::DescodificaNomFitx(a);
    EXPECT_STREQ(a.nom_total(), "/SD/app/$(OrvandalApp)/x");
}

TEST_F(KnownFolders, ShortFormsInTheirOrder) {
    TCarpetasConocidas::Set_this_Path_MyDocuments("/home/u/Documents/");
    TCarpetasConocidas::Set_this_Path_Main_App("/SD/app");
    // The program folder becomes /SD/app/bin, which lies inside the application folder.
    // /SD/app/bin/x could therefore be shortened as App/bin/x or Exe/x, and the order of the table
    // decides.
    TCarpetasConocidas::Set_this_Path_Exe("/SD/app/bin/prog");
    struct Case {
        const char* path;
        const char* reduced;
    } cases[] = {
        {"/home/u/Documents/t.gpx", "Docs/t.gpx"},
        {"/SD/app/bin/x", "App/bin/x"}, // App comes before Exe
        {"/elsewhere/x", "/elsewhere/x"},
    };
    // Return values are not checked here, since the last path matches no known folder and must
    // pass through both calls unchanged.
    for (const Case& c : cases) {
        TStringNomFitx f(c.path);
        TCarpetasConocidas::ReducePathUser(f, false);
        EXPECT_STREQ(f.nom_total(), c.reduced);
        TCarpetasConocidas::ExpandePathUser(f, false);
        EXPECT_STREQ(f.nom_total(), c.path);
    }
    DString docs, short_name;
    EXPECT_TRUE(TCarpetasConocidas::GetMyDocsPath(docs, short_name));
    EXPECT_STREQ(docs.c_str(), "/home/u/Documents");
    EXPECT_STREQ(short_name.c_str(), "Docs");
    // The longer documents path lost its trailing slash when it was stored, but "/DC/" keeps its
    // own.
    TCarpetasConocidas::Set_this_Path_MyDocuments("/DC/");
    TCarpetasConocidas::GetMyDocsPath(docs, short_name);
    EXPECT_STREQ(docs.c_str(), "/DC/");
}

TEST_F(KnownFolders, ApplicationMacroBothWays) {
    TCarpetasConocidas::Set_this_Path_Main_App("/SD/app");
    TStringNomFitx f("/SD/app/maps/a.rmap;/SD/app/b");
    // The name holds two paths joined by ";", and the folder is replaced in both, not just at the
    // start of the text.
    TCarpetasConocidas::CodificaNomFitx(f);
    EXPECT_STREQ(f.nom_total(), "$(OrvandalApp)/maps/a.rmap;$(OrvandalApp)/b");
    TCarpetasConocidas::DescodificaNomFitx(f);
    EXPECT_STREQ(f.nom_total(), "/SD/app/maps/a.rmap;/SD/app/b");
}

TEST_F(KnownFolders, DataRootIsCreatedAndSeededOnce) {
    std::string root = dir + "/home/orvan";
    // Both variables must be in place before the first Set_Path_AppData, because that call creates
    // the root and fills it from "defaults". The file in "skins" checks that subfolders are copied
    // too.
    test_support::ScopedEnv home_here("ORVAN_HOME", root);
    std::string installed = dir + "/installed";
    test_support::Spit(installed + "/defaults/gps.ini", "[General]\r\n");
    test_support::Spit(installed + "/defaults/skins/a.xml", "<a/>");
    test_support::ScopedEnv data_here("ORVAN_DATA_DIR", installed);
    TStringNomFitx f("gps.ini");
    EXPECT_TRUE(TCarpetasConocidas::Set_Path_AppData(f));
    EXPECT_EQ(std::string(f.nom_total()), root + "/gps.ini");
    EXPECT_EQ(test_support::Slurp(root + "/gps.ini"), "[General]\r\n");
    EXPECT_TRUE(test_support::Exists(root + "/skins/a.xml"));
    // An existing data root is never seeded again.
    test_support::Spit(root + "/gps.ini", "mine");
    // Emptying the table makes the next call work out the root again, this time with the folder
    // already on disk. The text "mine" would be overwritten if the defaults were copied a second
    // time.
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_Path_AppData(f);
    EXPECT_EQ(test_support::Slurp(root + "/gps.ini"), "mine");
}

TEST_F(KnownFolders, TemporaryNamesArePrivate) {
    TStringNomFitx t("a.tmp");
    TCarpetasConocidas::Set_Path_Temp(t);
    std::string folder = t.npath().c_str();
    ASSERT_FALSE(folder.empty());
    auto perms = std::filesystem::status(folder).permissions();
    // Only the group and other bits are compared: 0700 passes, while 0750 would fail.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    TStringNomFitx h1, h2, h3;
    // The name depends on the text alone: equal addresses give the same file, so it can be found
    // again later, and a different last digit gives another. Without its extension it has 16
    // characters.
    ASSERT_TRUE(TCarpetasConocidas::SetTempHashFile(h1, DString("http://a/tile/1")));
    ASSERT_TRUE(TCarpetasConocidas::SetTempHashFile(h2, DString("http://a/tile/1")));
    ASSERT_TRUE(TCarpetasConocidas::SetTempHashFile(h3, DString("http://a/tile/2")));
    EXPECT_STREQ(h1.nom_total(), h2.nom_total());
    EXPECT_STRNE(h1.nom_total(), h3.nom_total());
    EXPECT_EQ(h1.nom_fitx_sinext().strlen(), 16);

    TStringNomFitx d1, d2;
    // Neither call creates its folder, so the two names must differ without relying on the first
    // one being found on disk.
    ASSERT_TRUE(TCarpetasConocidas::SetTempPath(d1));
    ASSERT_TRUE(TCarpetasConocidas::SetTempPath(d2));
    EXPECT_STRNE(d1.nom_total(), d2.nom_total());
    EXPECT_EQ(d1.nom_total()[d1.strlen() - 1], '/');
    EXPECT_FALSE(test_support::Exists(d1.nom_total()));
}

TEST_F(KnownFolders, StorageCardsAreListed) {
    VectorS<DString> drives;
    EXPECT_TRUE(TCarpetasConocidas::GetDrives(drives));
    // The list may be empty on a machine without cards, and then the loop checks nothing. Entries
    // that do exist must be absolute paths.
    for (int i = 0; i < drives.Count(); ++i)
        EXPECT_EQ(drives[i]->c_str()[0], '/');
}

} // namespace
