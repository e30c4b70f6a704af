// Folder and archive walks of TIteradorFitx, the tree delete and the pattern copy.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/folder_iterator.h"
#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "base/zip_member.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// Runs the iterator until Siguiente returns false and collects the full names, with "|d" added to
// folders. A set is used so that the order in which the disk lists entries does not matter; a name
// given twice would not show, though.
std::set<std::string> Walk(TIteradorFitx& it) {
    std::set<std::string> out;
    while (it.Siguiente())
        out.insert(std::string(it.actual.nom_total()) + (it.is_folder ? "|d" : ""));
    return out;
}

class FolderIterator : public TempFolderTest {
protected:
    // The base SetUp comes first because P builds paths inside the folder it prepares. The tree
    // mixes what the walks must tell apart: lower and upper case names, a hidden file, sizes of 3
    // and 2 bytes, and a file one level down.
    void SetUp() override {
        TempFolderTest::SetUp();
        std::filesystem::create_directories(P("f/sub"));
        Spit(P("f/a.txt"), "aaa");
        Spit(P("f/B.rmap"), "bb");
        Spit(P("f/.hidden"), "h");
        Spit(P("f/sub/c.rmap"), "c");
    }
};

TEST_F(FolderIterator, HiddenDotAndDotDotAreFilteredUnlessAllEntriesAsked) {
    TIteradorFitx it((P("f") + "/*.*").c_str());
    // "sub" has no dot and still matches "*.*", while sub/c.rmap is absent because a folder walk
    // stays on its own level.
    EXPECT_EQ(Walk(it), (std::set<std::string>{P("f/a.txt"), P("f/B.rmap"), P("f/sub") + "|d"}));
    TIteradorFitx all((P("f") + "/*.*").c_str());
    // Set before the first Siguiente, so the whole walk sees it. The same pattern then gives six
    // entries instead of three.
    all.todas = true;
    EXPECT_EQ(Walk(all), (std::set<std::string>{P("f/a.txt"), P("f/B.rmap"), P("f/sub") + "|d", P("f/.hidden"),
                                                P("f/.") + "|d", P("f/..") + "|d"}));
}

TEST_F(FolderIterator, PatternsSizesTimesAndRestart) {
    // A backslash before the pattern and an extension in the wrong case must both still find
    // f/B.rmap.
    TIteradorFitx it((P("f") + "\\*.RMAP").c_str());
    // Asked for before the first step, since the entry's time is checked right after it.
    it.con_tiempos = true;
    ASSERT_TRUE(it.Siguiente());
    EXPECT_EQ(std::string(it.actual.nom_total()), P("f/B.rmap"));
    EXPECT_EQ(it.size, 2);
    EXPECT_FALSE(it.is_folder);
    EXPECT_GT(it.time.anyo, 2000);
    EXPECT_FALSE(it.Siguiente());
    EXPECT_TRUE(it.Siguiente()); // a finished folder walk starts again
    TIteradorFitx none((P("f") + "/*.gpx").c_str());
    EXPECT_FALSE(none.Siguiente());
    // A folder that does not exist ends the walk at once, just like a pattern without matches.
    TIteradorFitx missing((P("nothing") + "/*.*").c_str());
    EXPECT_FALSE(missing.Siguiente());
}

TEST_F(FolderIterator, RelativePatternsGiveRelativePaths) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    TIteradorFitx it("f/*.txt");
    std::set<std::string> got = Walk(it);
    // The working directory belongs to the whole process, so it is put back before the result is
    // compared. The walk has to finish before this, because its relative pattern is resolved
    // against the temporary folder.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(got, (std::set<std::string>{"f/a.txt"}));
}

TEST_F(FolderIterator, LeeTodosSortsByteWise) {
    // The names differ in case to fix the order: 'B' is 0x42 and 'a' is 0x61, so B.txt comes
    // first, where a sort ignoring case would put it last. The two-byte content shows that the
    // size travels with its path.
    Spit(P("f/sub/a.txt"), "1");
    Spit(P("f/sub/B.txt"), "22");
    TIteradorFitx it((P("f/sub") + "/*.txt").c_str());
    VectorP<TStringNomFitxDS> all;
    ASSERT_TRUE(it.LeeTodos(all, 1));
    ASSERT_EQ(all.Count(), 2);
    EXPECT_STREQ(all[0]->path.c_str(), P("f/sub/B.txt").c_str());
    EXPECT_EQ(all[0]->size, 2);
    EXPECT_STREQ(all[1]->path.c_str(), P("f/sub/a.txt").c_str());
}

// Writes an archive whose members each hold the single byte "x". No member is written for a folder
// itself, so "dir" exists only as a prefix of other names. A failed ASSERT leaves this helper
// only, and the calling test goes on.
void MakeZip(const std::string& path, const std::vector<std::string>& names) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const std::string& n : names) {
        zip_fileinfo zi{};
        ASSERT_EQ(zipOpenNewFileInZip(z, n.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, "x", 1), ZIP_OK);
        zipCloseFileInZip(z);
    }
    // Closing writes the central directory, without which the archive could not be read back.
    zipClose(z, nullptr);
}

TEST_F(FolderIterator, WalksInsideZipArchives) {
    Zip_Borra_Cache();
    std::string zip = P("a.zip");
    MakeZip(zip, {"x.png", "dir/x.png", "dir/deeper/y.PNG", "dir/z.txt"});
    // A leading "*" reaches members at any depth, and y.PNG matches in spite of its case. "x*.png"
    // finds only the top x.png, not dir/x.png. "dir*" gives the folder once, although three
    // members lie below it.
    struct Case {
        std::string pattern;
        std::set<std::string> expected;
    } cases[] = {
        {zip + "!/*.png", {zip + "!/x.png", zip + "!/dir/x.png", zip + "!/dir/deeper/y.PNG"}},
        {zip + "\\*.png", {zip + "!/x.png", zip + "!/dir/x.png", zip + "!/dir/deeper/y.PNG"}},
        {zip + "!/x*.png", {zip + "!/x.png"}},
        {zip + "!/dir*", {zip + "!/dir|d"}},
    };
    for (const Case& c : cases) {
        TIteradorFitx it(c.pattern.c_str());
        EXPECT_EQ(Walk(it), c.expected) << c.pattern;
        EXPECT_FALSE(it.Siguiente()); // a finished zip walk stays finished
    }
    VectorS<DString> names;
    ASSERT_TRUE(TIteradorFitx::Lista_Ficheros(zip.c_str(), names));
    // The count equals the members written, three of which lie in folders.
    EXPECT_EQ(names.Count(), 4);
}

TEST_F(FolderIterator, ListaFicherosGivesNamesOfTheFolder) {
    VectorS<DString> names;
    ASSERT_TRUE(TIteradorFitx::Lista_Ficheros(P("f").c_str(), names));
    std::set<std::string> got;
    for (int i = 0; i < names.Count(); ++i)
        got.insert(names[i]->c_str());
    // The names come without their folder; "sub" is listed like a file and .hidden is left out.
    EXPECT_EQ(got, (std::set<std::string>{"a.txt", "B.rmap", "sub"}));
    VectorS<DString> none;
    EXPECT_FALSE(TIteradorFitx::Lista_Ficheros(P("nothing").c_str(), none));
}

TEST_F(FolderIterator, BorraCarpetaRemovesTheTreeButNotWhatLinksPointTo) {
    std::filesystem::create_directories(P("f/sub/deep/er"));
    Spit(P("f/sub/deep/er/x"), "x");
    std::filesystem::create_directories(P("outside"));
    Spit(P("outside/keep.txt"), "keep");
    // The link sits inside the tree to be deleted and leads out of it. The delete has to remove
    // the link itself; if it followed the link, keep.txt would be lost.
    std::filesystem::create_directory_symlink(P("outside"), P("f/sub/link"));
    TStringNomFitx folder(P("f").c_str());
    DString error;
    TMonitorProc monitor;
    EXPECT_TRUE(TIteradorFitx::Borra_Carpeta(folder, error, &monitor));
    EXPECT_FALSE(Exists(P("f")));
    EXPECT_EQ(Slurp(P("outside/keep.txt")), "keep");
    EXPECT_STREQ(error.c_str(), "");
}

TEST_F(FolderIterator, BorraCarpetaStopsWhenCanceled) {
    TStringNomFitx folder(P("f").c_str());
    DString error;
    TMonitorProc monitor;
    // Set before the call, so the delete meets the request from its start and must report it
    // through both the result and the error text.
    monitor.stop = true;
    EXPECT_FALSE(TIteradorFitx::Borra_Carpeta(folder, error, &monitor));
    EXPECT_STREQ(error.c_str(), "Operation canceled");
}

TEST_F(FolderIterator, CopiaArchivosHotOverwritesAndRefusesFolders) {
    std::filesystem::create_directories(P("dst"));
    // An older file of the same name waits in the target, so finding "aaa" there later proves that
    // it was replaced.
    Spit(P("dst/a.txt"), "old");
    TStringNomFitx pattern((P("f") + "/*.txt").c_str());
    TStringNomFitx dst(P("dst").c_str());
    DString error;
    EXPECT_TRUE(TIteradorFitx::CopiaArchivosHot(pattern, dst, error, nullptr));
    EXPECT_EQ(Slurp(P("dst/a.txt")), "aaa");
    TStringNomFitx all((P("f") + "/*.*").c_str());
    EXPECT_FALSE(TIteradorFitx::CopiaArchivosHot(all, dst, error, nullptr)); // "sub" matches too
    // A false result does not mean that nothing was copied: B.rmap has arrived although "sub" was
    // refused.
    EXPECT_EQ(Slurp(P("dst/B.rmap")), "bb");
}

} // namespace
