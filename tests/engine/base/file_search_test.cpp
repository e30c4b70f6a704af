// Tests of the folder listing, the file searches, the folder report, the memory line and the
// numbered temporary files.
#include "base/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/known_folders.h"
#include "base/vectors.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

class FileSearch : public test_support::TempFolderTest {
protected:
    void Make(const std::string& rel, const std::string& content = "x") { Spit(P(rel), content); }
    // Keeps the order of the list, so the comparisons below check the order of the results as well
    // as their content.
    std::vector<std::string> Names(const VectorS<TStringNomFitx>& v) {
        std::vector<std::string> out;
        for (int i = 0; i < v.Count(); ++i)
            out.push_back(v[i]->nom_total());
        return out;
    }
};

TEST_F(FileSearch, ListingLeavesOutHiddenEntries) {
    Make("b.txt");
    Make("a/c.txt");
    Make(".hidden");
    Make(".cache/d.txt");
    VectorS<TStringNomFitx> flat, rec;
    Lista_Carpeta(DString(dir.c_str()), flat, false, true);
    EXPECT_EQ(Names(flat), (std::vector<std::string>{P("a"), P("b.txt")}));
    Lista_Carpeta(DString((dir + "/").c_str()), rec, true, true);
    // In the recursive form the folder "a" is not an entry itself, only the file in it, although
    // the last argument is true as in the flat call. The slash at the end of the start folder does
    // not get doubled.
    EXPECT_EQ(Names(rec), (std::vector<std::string>{P("a/c.txt"), P("b.txt")}));
    VectorS<TStringNomFitx> files_only;
    Lista_Carpeta(DString(dir.c_str()), files_only, false, false);
    EXPECT_EQ(Names(files_only), (std::vector<std::string>{P("b.txt")}));
}

TEST_F(FileSearch, FindFilesDepthIsCountedFromTheRoot) {
    Make("SD/GPS.INI");
    Make("SD/x/gps.ini");
    Make("SD/x/y/gps.ini");
    Make("SD/x/other.ini");
    TStringNomFitx root(P("SD").c_str());
    // The depth limit counts folders of the full path, not levels below the start folder, so the
    // cases are built from a real path's count. With base only SD itself is searched, with base +
    // 1 also SD/x, with base + 2 also SD/x/y.
    int base = TStringNomFitx(P("SD/x").c_str()).Obten_Num_Carpetas();
    struct Case {
        int max_depth;
        bool skip_top;
        std::vector<std::string> found;
    } cases[] = {
        {base + 1, false, {P("SD/gps.ini"), P("SD/x/gps.ini")}},
        {base, false, {P("SD/gps.ini")}},
        {base + 2, false, {P("SD/gps.ini"), P("SD/x/gps.ini"), P("SD/x/y/gps.ini")}},
        {base + 2, true, {P("SD/x/gps.ini"), P("SD/x/y/gps.ini")}},
    };
    for (const Case& c : cases) {
        VectorS<TStringNomFitx> out;
        int n = TOrvanUtils::Find_Files_Rec(root, TStringNomFitx("gps.ini"), out, c.max_depth, c.skip_top);
        // The file in SD is GPS.INI on disk, but the result carries the spelling that was searched
        // for. skip_top leaves out matches lying directly in the start folder and still searches
        // below it.
        EXPECT_EQ(Names(out), c.found) << c.max_depth;
        EXPECT_EQ(n, static_cast<int>(c.found.size()));
    }
}

TEST_F(FileSearch, FindFilesDoesNotFollowLinks) {
    Make("SD/x/gps.ini");
    // The link points back to SD. Following it would find the same file again under SD/x/loop/x
    // and so on, and the depth limit of 100 is set high enough not to hide that.
    std::filesystem::create_directory_symlink(P("SD"), P("SD/x/loop"));
    VectorS<TStringNomFitx> out;
    EXPECT_EQ(TOrvanUtils::Find_Files_Rec(TStringNomFitx(P("SD").c_str()), TStringNomFitx("gps.ini"), out, 100, false),
              1);
}

TEST_F(FileSearch, FindExtensionGivesOnePatternPerFolder) {
    Make("SD/a/1.gpx");
    Make("SD/a/2.GPX");
    Make("SD/a/b/3.gpx");
    Make("SD/c/4.kml");
    VectorS<TStringNomFitx> out;
    // Folder a holds two matches, one in capitals, but gives one pattern; folder c has none and
    // gives nothing. The return value counts folders, not files.
    int n = TOrvanUtils::Find_ExtFiles_Rec(TStringNomFitx(P("SD").c_str()), TStringNomFitx("*.gpx"), out);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Names(out), (std::vector<std::string>{P("SD/a/*.gpx"), P("SD/a/b/*.gpx")}));
}

TEST_F(FileSearch, FolderReportListsTheTreeLevelByLevel) {
    Make("data/one.txt", "12345");
    Make("data/two.txt", std::string(1500, 'y'));
    Make("data/sub/three.txt", "abc");
    Make("data/.hidden", "h");
    std::filesystem::create_directories(P("out"));
    // The same folder is given twice, with a semicolon and then a comma and a blank as separators.
    // The totals below count it once, and the empty piece at the end adds nothing.
    ASSERT_TRUE(Guarda_Listado_Carpetas(DString((P("data") + ";" + P("data") + ", ").c_str()),
                                        DString(P("out").c_str()), DString("report.txt"), false, "Folder", "files",
                                        "bytes", "Total", "Free", "bytes free", "folders"));
    std::string r = Slurp(P("out/report.txt"));
    size_t first = r.find("Folder " + P("data") + "\r\n\r\n");
    size_t second = r.find("Folder " + P("data/sub") + "\r\n\r\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(r.find("                         <DIR>                            sub\r\n"), std::string::npos);
    EXPECT_NE(r.find(std::string(14, ' ') + "1.500" + std::string(17, ' ') + "two.txt\r\n"), std::string::npos);
    // The subtotal covers one folder only: 5 + 1500 = 1505. The total adds the 3 bytes of
    // sub/three.txt, giving 3 files and 1508 bytes. The dot groups thousands.
    EXPECT_NE(r.find("              2 files     1.505 bytes\r\n\r\n"), std::string::npos);
    EXPECT_NE(r.find("              3 files        1.508 bytes\r\n"), std::string::npos);
    EXPECT_NE(r.find("              2 folders\r\n"), std::string::npos);
    EXPECT_NE(r.find("              Free="), std::string::npos);
    EXPECT_EQ(r.find(".hidden"), std::string::npos);
    // The output folder does not exist, and the report fails instead of creating it.
    EXPECT_FALSE(Guarda_Listado_Carpetas(DString(P("data").c_str()), DString(P("missing").c_str()), DString("r.txt"),
                                         true, "", "", "", "", "", "", ""));
}

TEST(FreeMemory, LineIsPaddedWithDots) {
    std::string sixty(60, 'a');
    // Bytes are divided by 1024 and the remainder is dropped, so the 5 extra bytes vanish and 1023
    // bytes show as 0kb. The label is filled with dots up to 55 characters, and a longer one, here
    // 60, is not cut.
    std::string line = Texto_Memoria_Libre(sixty.c_str(), 2048 * 1024 + 5).c_str();
    EXPECT_EQ(line, "Free RAM " + sixty + "=2048kb\n");
    line = Texto_Memoria_Libre("", 1023).c_str();
    EXPECT_EQ(line, "Free RAM " + std::string(55, '.') + "=0kb\n");
    EXPECT_GT(GetFreePhysicalMemory(), 0u);
}

TEST(TemporaryFiles, NumberedNamesSkipTakenOnesAndAreDeleted) {
    // The list of temporary files and the counter outlive a single test, so both are cleared
    // before the starting number is set.
    Borra_Ficheros_Temporales();
    Reinicia_Contador_Temporal();
    Config().num_temp = 7;
    std::string folder = TCarpetasConocidas::Ret_Path_Temp().c_str();
    ASSERT_FALSE(folder.empty());
    Spit(folder + "/TEMP7.kml", "someone else's");
    TStringNomFitx a = Nuevo_Fichero_Temporal("kml");
    EXPECT_EQ(std::string(a.nom_total()), folder + "/TEMP8.kml");
    // Number 7 was taken and 8 was used, so the setting already holds the next number to try.
    EXPECT_EQ(Config().num_temp.GetValor(), 9);
    EXPECT_TRUE(Exists(a.nom_total()));
    TStringNomFitx b = Nuevo_Fichero_Temporal("gpx");
    EXPECT_EQ(std::string(b.nom_total()), folder + "/TEMP9.gpx");
    EXPECT_EQ(Num_Ficheros_Temporales(), 2);
    // Only listed files are deleted, by exact name.
    Borra_Fichero_De_Lista(TStringNomFitx((folder + "/TEMP7.kml").c_str()));
    EXPECT_TRUE(Exists(folder + "/TEMP7.kml"));
    Borra_Fichero_De_Lista(a);
    EXPECT_FALSE(Exists(a.nom_total()));
    Borra_Ficheros_Temporales();
    EXPECT_FALSE(Exists(b.nom_total()));
    EXPECT_EQ(Num_Ficheros_Temporales(), 0);
    // This file was never on the list, so neither deletion call touches it and the test removes it
    // itself.
    std::filesystem::remove(folder + "/TEMP7.kml");
}

TEST(TemporaryFiles, APlantedLinkIsNeverUsed) {
    Borra_Ficheros_Temporales();
    Reinicia_Contador_Temporal();
    Config().num_temp = 100;
    std::string folder = TCarpetasConocidas::Ret_Path_Temp().c_str();
    std::string victim = folder + "/victim";
    Spit(victim, "keep");
    // The name that is due next is a link to victim. Opening it for writing would overwrite
    // victim, so the link must count as a taken name and number 101 is used.
    std::filesystem::create_symlink(victim, folder + "/TEMP100.txt");
    TStringNomFitx t = Nuevo_Fichero_Temporal("txt");
    EXPECT_EQ(std::string(t.nom_total()), folder + "/TEMP101.txt");
    Borra_Ficheros_Temporales();
    EXPECT_EQ(Slurp(victim), "keep");
    std::filesystem::remove(folder + "/TEMP100.txt");
    std::filesystem::remove(victim);
}

} // namespace

namespace {

TEST(TemporaryFiles, ConfiguredFolderIsUsedOnceResolved) {
    Borra_Ficheros_Temporales();
    Reinicia_Contador_Temporal();
    test_support::TempFolder temp;
    const std::string& folder = temp.Root();
    Config().num_temp = 1;
    Config().Temporal = folder.c_str();
    TStringNomFitx t = Nuevo_Fichero_Temporal("dat");
    EXPECT_EQ(std::string(t.nom_total()), folder + "/TEMP1.dat");
    Borra_Ficheros_Temporales();
    EXPECT_FALSE(test_support::Exists(folder + "/TEMP1.dat"));
    // Config() is shared by the tests, so the setting must not go on naming a folder that belongs
    // to this one.
    Config().Temporal = ".";
}

} // namespace
