// Tests of TStringNomFitx: parts of a path, folder changes, absolute paths, wildcards, comparison
// and the case-insensitive lookup on disk.
#include "base/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "test_support/temp_folder.h"

namespace {

// Copies the characters into a std::string, so EXPECT_EQ compares text. Getters whose result
// already is a C string go through EXPECT_STREQ instead.
std::string S(const DString& d) {
    return d.c_str();
}

TEST(FileName, PartsOfAHandheldPath) {
    TStringNomFitx f("\\Storage Card\\maps\\x.rmap");
    EXPECT_EQ(S(f.npath()), "\\Storage Card\\maps");
    EXPECT_STREQ(f.nom_fitx_ext(), "x.rmap");
    EXPECT_STREQ(f.extension(), "rmap");
    EXPECT_EQ(S(f.nom_fitx_sinext()), "x");
    EXPECT_EQ(S(f.Obten_Unidad_Typo()), "Storage Card");
    // The path has three separators and also three parts, so this case fits either way of
    // counting. A change to the counting rule needs a path where the two differ.
    EXPECT_EQ(f.GetDepthLevel(), 3);
    EXPECT_TRUE(f.es_extension("RMAP"));
}

TEST(FileName, PartsOfALinuxPath) {
    TStringNomFitx f("/media/card/maps/x.y.rmap");
    EXPECT_EQ(S(f.npath()), "/media/card/maps");
    EXPECT_STREQ(f.nom_fitx_ext(), "x.y.rmap");
    // Only the last dot starts the extension: "x.y.rmap" splits into "x.y" and "rmap".
    EXPECT_STREQ(f.extension(), "rmap");
    EXPECT_EQ(S(f.nom_fitx_sinext()), "x.y");
    // Obten_Carpeta keeps the closing separator, while npath above drops it, so the two results
    // cannot be swapped when a file name is appended.
    EXPECT_STREQ(f.Obten_Carpeta().nom_total(), "/media/card/maps/");
}

TEST(FileName, EitherSeparatorEndsTheFolder) {
    // Both separators are read: the later one wins for the file name and the folder part.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"a/b.c\\d", "a/b.c", "d"}, {"a\\b.c/d", "a\\b.c", "d"}, {"name.txt", "", "name.txt"}, {"", "", ""},
        {"/x/", "/x", ""},
    };
    // In "a/b.c\\d" the backslash comes after the slash, so the name is "d" and the slash stays
    // inside the folder part. A path that ends in a separator has an empty name, and one without
    // separators has an empty folder.
    for (const Case& c : cases) {
        TStringNomFitx f(c.path);
        EXPECT_EQ(S(f.npath()), c.folder) << c.path;
        EXPECT_STREQ(f.nom_fitx_ext(), c.name) << c.path;
    }
}

TEST(FileName, BaseNameKeepsALeadingOnlyDot) {
    // A dot that opens the name does not cut the base name, yet extension() still returns what
    // follows it. For such names, base name plus extension therefore does not rebuild the
    // original. In "/d.x/file" the only dot lies before the last separator and counts for nothing.
    EXPECT_EQ(S(TStringNomFitx("/d/.hidden").nom_fitx_sinext()), ".hidden");
    EXPECT_STREQ(TStringNomFitx("/d/.hidden").extension(), "hidden");
    EXPECT_STREQ(TStringNomFitx("/d.x/file").extension(), "");
}

TEST(FileName, IntermediateExtensionAndContainerParts) {
    TStringNomFitx z("x/maps.zip/a.png");
    // The intermediate extension belongs to the folder that directly holds the file, here
    // "maps.zip". In "x.y/maps/a.png" that folder is "maps", so the dot in "x.y" one level higher
    // gives nothing.
    EXPECT_EQ(S(z.extension_intermedia()), "zip");
    EXPECT_TRUE(z.es_extension_intermedia("ZIP"));
    EXPECT_EQ(S(TStringNomFitx("x.y/maps/a.png").extension_intermedia()), "");

    // An exclamation mark before a separator divides container from member, and neither of those
    // two characters appears in the results. Without the mark, as in "/data/b.txt", the same calls
    // give the folder and the file name.
    TStringNomFitx m("/data/a.zip!/Sub/A.txt");
    EXPECT_EQ(S(m.MainFile()), "/data/a.zip");
    EXPECT_STREQ(m.SubFile(), "Sub/A.txt");
    TStringNomFitx w("\\data\\a.zip!\\Sub\\A.txt");
    EXPECT_EQ(S(w.MainFile()), "\\data\\a.zip");
    EXPECT_STREQ(w.SubFile(), "Sub\\A.txt");
    TStringNomFitx plain("/data/b.txt");
    EXPECT_EQ(S(plain.MainFile()), "/data");
    EXPECT_STREQ(plain.SubFile(), "b.txt");
}

TEST(FileName, ChangingExtensionAndName) {
    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"/x.y/file", "e", "/x.y/file.e"}, {"file.txt", ".e", "file.e"},          {"file.txt", "e", "file.e"},
        {"file.txt", "", "file"},          {"\\x.y\\file", "e", "\\x.y\\file.e"},
    };
    // The new extension may come with or without its dot, and the result has just one. An empty
    // extension removes the dot as well. In "/x.y/file" the dot belongs to the folder, so the
    // extension is appended and "x.y" is not cut.
    for (const Case& c : cases) {
        TStringNomFitx f(c.path);
        f.Cambia_Ext(c.ext);
        EXPECT_STREQ(f.nom_total(), c.expected) << c.path << " " << c.ext;
    }
    TStringNomFitx n("/d/file");
    n.Set_nom_fitx_sinext("new");
    // The dot is written even though no extension follows it, so a name that had none ends in a
    // bare dot.
    EXPECT_STREQ(n.nom_total(), "/d/new.");
    TStringNomFitx s("/d/track.gpx");
    s.StrcatNom("_1");
    EXPECT_STREQ(s.nom_total(), "/d/track_1.gpx");
    TStringNomFitx a("/d/readme");
    a.Anyade_Ext_sinohay("txt");
    EXPECT_STREQ(a.nom_total(), "/d/readme.txt");
    // The second call changes nothing because "txt" is already there: an extension is added, not
    // replaced.
    a.Anyade_Ext_sinohay("bak");
    EXPECT_STREQ(a.nom_total(), "/d/readme.txt");
}

TEST(FileName, AppendingKeepsOneSeparator) {
    TStringNomFitx f("/a/");
    f << "b";
    EXPECT_STREQ(f.nom_total(), "/a/b");
    f << "/c";
    EXPECT_STREQ(f.nom_total(), "/a/b/c");
    // The first separator is added after "c". The second finds the path already closed and is
    // dropped, although it is of the other kind.
    f << '/';
    f << '\\';
    EXPECT_STREQ(f.nom_total(), "/a/b/c/");
    TStringNomFitx j;
    j.Set_Path_y_Fitx("/maps", "\\x.rmap");
    // The leading backslash of the name is absorbed into the single joining slash. Set_Path below
    // then swaps the folder and keeps "x.rmap".
    EXPECT_STREQ(j.nom_total(), "/maps/x.rmap");
    j.Set_Path("/other/");
    EXPECT_STREQ(j.nom_total(), "/other/x.rmap");
}

TEST(FileName, ChangeFolderLikeAShell) {
    struct Case {
        const char* start;
        const char* part;
        bool keep_name;
        const char* expected;
    } cases[] = {
        {"/a/b/f.txt", "..", true, "/a/f.txt"},
        {"f.txt", "..", true, "f.txt"},
        {"/a/f.txt", "x/y", true, "/a/x/y/f.txt"},
        {"/a/f.txt", "x\\y", true, "/a/x/y/f.txt"},
        {"/a/", "x", false, "/a/x/"},
        {"/a", "x", false, "/a/x/"},
        {"/a/b/", "..", false, "/a/"},
        {"/a/b/f.txt", ".", true, "/a/b/f.txt"},
        {"/a/b/f.txt", "/c/d", true, "/c/d/f.txt"},
        {"/a/b/", "/c/d", false, "/c/d"},
        {"/a/b/f.txt", "../x", true, "/a/x/f.txt"},
        // Going up from just below the root keeps the root.
        {"/a/f.txt", "..", true, "/f.txt"},
    };
    // With keep_name the text after the last separator is a file name that survives the move;
    // without it the whole start is a folder, so "/a" and "/a/" both become "/a/x/". For
    // "/a/b/f.txt" and "../x", ".." leads to "/a/", "x" to "/a/x/", and the name is put back. An
    // absolute part replaces the old folder, and without keep_name it is taken as written, with no
    // closing separator added.
    for (const Case& c : cases) {
        TStringNomFitx f(c.start);
        f.cd(c.part, c.keep_name);
        EXPECT_STREQ(f.nom_total(), c.expected) << c.start << " cd " << c.part;
    }
}

TEST(FileName, AbsolutePaths) {
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"$(OrvandalApp)/x", true},
        {"$", true},
        {"C:", true},
        {"\\a", true},
        {"/a", true},
        {"a:b", true},
        {"\\", false},
        {"/", false},
        {"a", false},
        {"a\\b", false},
        {"a/b", false},
        {"", false},
    };
    // The cases that count as absolute start with a dollar sign, have a colon as second character,
    // or start with a separator that something follows. A lone separator is not enough, and "a:b"
    // passes on its colon alone.
    for (const Case& c : cases)
        EXPECT_EQ(TStringNomFitx(c.path).Path_Absoluto(), c.absolute) << c.path;
}

TEST(FileName, ResolveRelativeAgainstBase) {
    TStringNomFitx f("../img/a.png");
    // The base is a file, so its folder is the starting point: from "/data/maps/", ".." leads to
    // "/data/" and "img/a.png" is added. A path that is absolute already ignores the base.
    f.Set_Path_del_Fitx(TStringNomFitx("/data/maps/x.rmap"));
    EXPECT_STREQ(f.nom_total(), "/data/img/a.png");
    TStringNomFitx g("a.png");
    g.Set_Path_del_Fitx(TStringNomFitx("/data/maps/x.rmap"));
    EXPECT_STREQ(g.nom_total(), "/data/maps/a.png");
    TStringNomFitx abs("/abs/a.png");
    abs.Set_Path_del_Fitx(TStringNomFitx("/data/maps/x.rmap"));
    EXPECT_STREQ(abs.nom_total(), "/abs/a.png");
    TStringNomFitx dd("/x/a/../b/../c/f");
    dd.Simplifica_Path_DirsDoblePuntos();
    // Each ".." cancels the folder before it: "a/.." and "b/.." vanish and "/x/c/f" remains.
    EXPECT_STREQ(dd.nom_total(), "/x/c/f");
    TStringNomFitx root("/a/../b");
    root.Simplifica_Path_DirsDoblePuntos();
    // Here the folder to cancel sits directly below the root, and the path stays as written. cd
    // differs: from "/a/f.txt" it does go up to "/f.txt".
    EXPECT_STREQ(root.nom_total(), "/a/../b");
}

TEST(FileName, ChildPathsAndRelativeForms) {
    int len = 0;
    EXPECT_TRUE(TStringNomFitx("/Data/Maps/").Es_Archivo_Hijo(TStringNomFitx("/data/maps/x.rmap"), len));
    // The length is that of "/data/maps", 10 characters, without the closing separator the parent
    // was given with.
    EXPECT_EQ(len, 10);
    // "/data/map" is a prefix of the text but ends in the middle of a folder name, so a plain
    // prefix comparison would wrongly accept it.
    EXPECT_FALSE(TStringNomFitx("/data/map").Es_Archivo_Hijo(TStringNomFitx("/data/maps/x"), len));
    EXPECT_FALSE(TStringNomFitx("").Es_Archivo_Hijo(TStringNomFitx("/x"), len));
    TStringNomFitx r("/data/maps/x.rmap");
    EXPECT_TRUE(r.Resta_Path("/data"));
    EXPECT_STREQ(r.nom_total(), "maps/x.rmap");
    TStringNomFitx q("/data/maps/x.rmap");
    // The argument is a file and its folder is what gets removed. With "/data/y.cjt" below, only
    // "/data/" goes and "maps/x.rmap" remains.
    EXPECT_TRUE(q.Quita_Path_ifposible(TStringNomFitx("/data/maps/y.rmap")));
    EXPECT_STREQ(q.nom_total(), "x.rmap");
    TStringNomFitx q2("/data/maps/x.rmap");
    EXPECT_TRUE(q2.Quita_Path_ifposible(TStringNomFitx("/data/y.cjt")));
    EXPECT_STREQ(q2.nom_total(), "maps/x.rmap");
}

TEST(FileName, WildcardRule) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme", true},       {"*.*", "a.b", true},
        {"*", "readme", true},         {"*", "a.b", false},
        {"*.png", "x.PNG", true},      {"*.png", "x.jpg", false},
        {"ab*.png", "ABc.PNG", true},  {"ab*.png", "x/abc.png", false},
        {"a*.txt", "ab/c.txt", false}, {"a*b*", "aXb*", true},
        {"a*b*", "aXbY", false},       {"readme.txt", "README.TXT", true},
        {"a?c", "abc", false},         {"a?c", "a?c", true},
        {"ab*cd", "abd", false},
    };
    // "*.*" takes any name, even one without a dot, while a bare "*" refuses a name that has an
    // extension. The star does not cross a separator. In "a*b*" only the first star is a wildcard:
    // the second must be present literally, so "aXb*" matches and "aXbY" does not. A question mark
    // stands for itself.
    for (const Case& c : cases)
        EXPECT_EQ(Verifica_Pertenencia_Windcards(DString(c.pattern), DString(c.name)), c.match)
            << c.pattern << " ~ " << c.name;
    EXPECT_TRUE(TStringNomFitx("*.png").TieneHotkeys());
    EXPECT_TRUE(TStringNomFitx("a?").TieneHotkeys());
    EXPECT_FALSE(TStringNomFitx("?a").TieneHotkeys());
}

TEST(FileName, EqualityIgnoresCaseAndOneTrailingSeparator) {
    EXPECT_TRUE(TStringNomFitx("/A/b/") == TStringNomFitx("/a/B"));
    EXPECT_TRUE(TStringNomFitx("\\A\\b\\") == TStringNomFitx("/a/B"));
    // Only one closing separator is forgiven; after it is set aside, "/a/b/" still differs from
    // "/a/b".
    EXPECT_FALSE(TStringNomFitx("/a/b//") == TStringNomFitx("/a/b"));
    EXPECT_TRUE(TStringNomFitx("/a/bc") != TStringNomFitx("/a/b"));
    EXPECT_TRUE(TStringNomFitx("/x").Igual_A(TStringNomFitx("/X/"), false));
    // The same pair as above differs once the flag is true. The two paths differ both in case and
    // in the closing separator, so this line does not tell which of them the flag makes count.
    EXPECT_FALSE(TStringNomFitx("/x").Igual_A(TStringNomFitx("/X/"), true));
    EXPECT_TRUE(TStringNomFitx("").Igual_A(TStringNomFitx(""), false));
}

TEST(FileName, OrderIsStrictWithTheEmptyValueFirst) {
    TStringNomFitx e(""), a("a"), b("B");
    EXPECT_TRUE(e < a);
    EXPECT_FALSE(a < e);
    // Byte order would put "B" (0x42) before "a" (0x61); the order ignores case as equality does.
    // That is also why "a" is not less than "A" below: equal values must not be ordered, or
    // sorting breaks.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < TStringNomFitx("A"));
}

TEST(FileName, FilterSpecialCharsKeepsTheDriveColon) {
    TStringNomFitx f("C:\\a:b?");
    // Each refused character becomes one blank, so the length stays the same and neighbours are
    // not merged: ">|(" turns into three blanks. Only the colon in second position, after the
    // drive letter, is kept.
    f.Filtra_Path_Special_Chars(0);
    EXPECT_STREQ(f.nom_total(), "C:\\a b ");
    TStringNomFitx g("/a/<b>|(c)*");
    g.Filtra_Path_Special_Chars(0);
    EXPECT_STREQ(g.nom_total(), "/a/ b   c  ");
}

TEST(FileName, SplitParametersOffAQuotedPath) {
    TStringNomFitx f("\"/my maps/a b.gpx\" /nocache /x");
    DString params;
    // The quotes mark where the path ends, so its own blank does not split it. The quotes and the
    // blank after them are dropped, and the rest goes to params.
    f.Separa_Parametros(params);
    EXPECT_STREQ(f.nom_total(), "/my maps/a b.gpx");
    EXPECT_STREQ(params.c_str(), "/nocache /x");
    TStringNomFitx g("/plain.gpx");
    DString none("kept");
    g.Separa_Parametros(none);
    EXPECT_STREQ(g.nom_total(), "/plain.gpx");
    // Without a quoted path the output argument is not cleared, so callers must initialise it
    // themselves.
    EXPECT_STREQ(none.c_str(), "kept");
}

TEST(FileName, FileUrlsRoundTrip) {
    TStringNomFitx f("/home/u/a b.gpx");
    f.Codifica_file_url();
    EXPECT_STREQ(f.nom_total(), "file:///home/u/a b.gpx");
    f.Descodifica_file_url();
    EXPECT_STREQ(f.nom_total(), "/home/u/a b.gpx");
    EXPECT_TRUE(TStringNomFitx("https://x").Es_URL_http());
    EXPECT_FALSE(TStringNomFitx("HTTP://x").Es_URL_http());
    // The last dot of this address is in the query, so the query has to be cut off before the
    // extension is looked for.
    EXPECT_EQ(S(TStringNomFitx("http://h.com/t.png?x=1.5").ExtensionInet()), "png");
}

TEST(FileName, ParentAndLastFolder) {
    TStringNomFitx f("/data/maps/");
    TStringNomFitx parent;
    DString name;
    ASSERT_TRUE(f.Separa_Carpeta_Padre_y_Esta(parent, name));
    // The call also changes the object itself: its closing separator is gone, while the parent
    // keeps one.
    EXPECT_STREQ(f.nom_total(), "/data/maps");
    EXPECT_STREQ(parent.nom_total(), "/data/");
    EXPECT_STREQ(name.c_str(), "maps");
    TStringNomFitx empty;
    EXPECT_FALSE(empty.Separa_Carpeta_Padre_y_Esta(parent, name));
}

class FileNameOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::Spit(dir / "Maps" / "Sub" / "Track.GPX", "12345");
        test_support::Spit(dir / "Maps" / "a.txt", "123");
    }
    // Must stay declared before dir: members are initialised in declaration order, and dir reads
    // folder.Root().
    test_support::TempFolder folder;
    const std::filesystem::path dir = folder.Root();
};

TEST_F(FileNameOnDisk, LookupFallsBackToCaseInsensitiveMatch) {
    std::string wanted = dir.string() + "/maps/SUB/track.gpx";
    EXPECT_TRUE(orvan_platform::PathExists(wanted.c_str()));
    // The result carries the spelling found on disk, not the one asked for, at every level of the
    // path.
    EXPECT_EQ(orvan_platform::ResolvePath(wanted.c_str()), (dir / "Maps" / "Sub" / "Track.GPX").string());
    std::string handheld = dir.string() + "\\maps\\sub\\track.gpx";
    EXPECT_EQ(orvan_platform::FileSizeOf(handheld.c_str()), 5);
    // A file still to be created keeps its name inside the resolved folder.
    std::string fresh = dir.string() + "/MAPS/new.txt";
    EXPECT_EQ(orvan_platform::ResolvePath(fresh.c_str()), (dir / "Maps" / "new.txt").string());
    EXPECT_FALSE(orvan_platform::PathExists((dir.string() + "/maps/missing.txt").c_str()));
}

TEST_F(FileNameOnDisk, FolderQueries) {
    TStringNomFitx f((dir.string() + "/maps/sub/x.txt").c_str());
    // With true the last part is a file name and only its folder is checked, so the missing x.txt
    // does not matter. With false the whole path is taken as a folder, which does not exist.
    EXPECT_TRUE(f.Verifica_Existencia_Carpeta(true));
    EXPECT_FALSE(f.Verifica_Existencia_Carpeta(false));
    TStringNomFitx folder(dir.string().c_str());
    // 5 bytes of Track.GPX plus 3 of a.txt: the sum goes down into subfolders.
    EXPECT_EQ(TStringNomFitx::Tamanyo_Directorio(folder), 8);
}

TEST_F(FileNameOnDisk, ReadOnlyAttributeIsCleared) {
    std::string p = (dir / "Maps" / "a.txt").string();
    ASSERT_TRUE(orvan_platform::SetReadOnly(p.c_str()));
    EXPECT_TRUE(orvan_platform::IsReadOnly(p.c_str()));
    EXPECT_TRUE(TStringNomFitx(p.c_str()).Quita_Solo_Lectura());
    EXPECT_FALSE(orvan_platform::IsReadOnly(p.c_str()));
}

TEST(FileName, TempFilesAreUniqueAndExist) {
    TStringNomFitx a, b;
    ASSERT_TRUE(a.SetTempFile());
    ASSERT_TRUE(b.SetTempFile());
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(orvan_platform::PathExists(a.nom_total()));
    // SetTempFile leaves real files on disk, so the test has to delete both.
    orvan_platform::RemoveFile(a.nom_total());
    orvan_platform::RemoveFile(b.nom_total());
}

} // namespace

namespace {

TEST(FileName, ProgramFolderKeepsTheFileName) {
    test_support::ScopedEnv data("ORVAN_DATA_DIR", "/opt/orvan/data");
    TStringNomFitx ini("\\old\\place\\gps.ini");
    EXPECT_TRUE(ini.Set_Path_Exe());
    EXPECT_STREQ(ini.nom_total(), "/opt/orvan/data/gps.ini");
    TStringNomFitx sub;
    // The object has no file name, so the result ends in a separator. Backslashes in the subfolder
    // come out as slashes.
    sub.Set_Path_ExeD("symbols\\internal");
    EXPECT_STREQ(sub.nom_total(), "/opt/orvan/data/symbols/internal/");
    TStringNomFitx file("x.png");
    file.Set_Path_ExeD("symbols/internal");
    EXPECT_STREQ(file.nom_total(), "/opt/orvan/data/symbols/internal/x.png");
}

} // namespace
