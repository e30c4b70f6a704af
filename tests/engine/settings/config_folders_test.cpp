// The data folders and path macros of the settings table: the folders a fresh settings file gets (all in
// the test's data root), configured folders kept, storage cards added to the map folders, the macros
// expanded and put back, handheld names of the program folder's data tree found in the data root, and
// bad folder texts refused with a log line and nothing made outside the data root.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/file_name.h"
#include "platform/system_services.h"
#include "settings/config.h"
#include "settings/config_folders.h"
#include "settings_home.h"
#include "test_support/program_log_capture.h"

namespace {

namespace fs = std::filesystem;
using settings_test::IniValue;
using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

class ConfigFolders : public settings_test::SettingsHome {
protected:
    void SetUp() override {
        SettingsHome::SetUp();
        // No storage card unless a test mounts one.
        Spit(P("mounts"), "");
        orvan_platform::SetStorageCardSource(P("mounts"), {P("media")});
    }
    void TearDown() override {
        orvan_platform::SetStorageCardSource("", {});
        SettingsHome::TearDown();
    }

    std::unique_ptr<TConfig> Start(const std::string& ini = "") {
        if (!ini.empty()) Spit(Home("gps.ini"), ini);
        auto c = std::make_unique<TConfig>();
        c->Init();
        return c;
    }
    std::string Stored(TConfig& c, const char* clave) {
        c.Flush();
        return IniValue(Slurp(Home("gps.ini")), "Directorios", clave);
    }
    static std::string Decode(TConfig& c, const std::string& ruta, bool* ok = nullptr) {
        TStringNomFitx f(ruta.c_str());
        const bool r = c.Decodifica_MacrosOrvandal(f);
        if (ok) *ok = r;
        return f.nom_total();
    }
    static std::string Encode(TConfig& c, const std::string& ruta, bool* ok = nullptr) {
        TStringNomFitx f(ruta.c_str());
        const bool r = c.EncodeFolderMacros(f);
        if (ok) *ok = r;
        return f.nom_total();
    }
    // The demonstration map folders a fresh map list also names, as stored: the data root's seeded "Maps"
    // (when the installed defaults hold one; relative to the root) and the program's "maps".
    std::string DemostracionGuardada() {
        std::string d;
        if (fs::is_directory(root + "/Maps")) d += ";$(OrvandalData)/Maps";
        if (fs::is_directory(Program("maps"))) d += ";" + Program("maps");
        return d;
    }
    // Every entry under the test's folder that lies outside the data root and the program folder.
    std::vector<std::string> OutsideRoots() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n != "home" && n != "program" && n != "mounts" && n != "log.txt") out.push_back(n);
        }
        return out;
    }
};

TEST_F(ConfigFolders, AFreshSettingsFileGetsItsFoldersInTheDataRoot) {
    fs::create_directories(Program("symbols"));
    auto c = Start();
    c->Crea_Carpetas(false);

    // The folders inside the data root are stored relative to it, so that a moved root keeps its own.
    const std::string demostracion = DemostracionGuardada();
    struct Case {
        const char* clave;
        std::string guardada;
        bool creada;
    } cases[] = {
        {"Data", "$(OrvandalData)/SarvikData/Data/", true},
        {"Recorded_Tracks4", "$(OrvandalData)/SarvikData/Data/Tracklog/", true},
        {"dir_vuelos_movingmap_backup", "$(OrvandalData)/SarvikData/Data/Tracklog/trash", true},
        {"Temporal", "$(OrvandalData)/temp/", true},
        {"SpeedCams", "$(OrvandalData)/Radars/", true},
        {"CacheWebMaps", "$(OrvandalData)/temp/cache/", true},
        {"dir_fonts_extended2", "$(OrvandalData)/SarvikData/AppData", true},
        {"Maps2", "$(OrvandalData)/SarvikData/Maps" + demostracion, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Stored(*c, k.clave), k.guardada) << k.clave;
        DString valor;
        ASSERT_TRUE(c->GetValorStr("Directorios", k.clave, valor)) << k.clave;
        const std::string carpeta = valor.c_str();
        EXPECT_EQ(carpeta.rfind(root + "/", 0), 0u) << k.clave << ": " << carpeta;
        const std::string primera = k.guardada.substr(0, k.guardada.find(';'));
        EXPECT_EQ(fs::is_directory(root + primera.substr(std::string("$(OrvandalData)").size())), k.creada) << k.clave;
    }
    EXPECT_STREQ(c->IconosBalizas_Tot_2.c_str(), (program + "/symbols/").c_str());
    EXPECT_STREQ(c->carpeta_iconos_play.c_str(), (program + "/symbols/IconsPlay").c_str());
    EXPECT_STREQ(c->carpeta_simbolos_3d.c_str(), (program + "/symbols/3D").c_str());
    // The installed program folder is never written.
    EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 1);
    EXPECT_TRUE(OutsideRoots().empty());

    // A second run finds every folder set and changes nothing.
    const std::string antes = Slurp(Home("gps.ini"));
    c->Crea_Carpetas(false);
    c->Flush();
    EXPECT_EQ(Slurp(Home("gps.ini")), antes);
}

TEST_F(ConfigFolders, ConfiguredFoldersAreKept) {
    const std::string a = P("A"), b = P("B");
    auto c = Start("[Directorios]\r\nData=" + a + ";" + b + "\r\nSpeedCams=" + P("cams") + "\r\n");
    c->Crea_Carpetas(false);
    EXPECT_EQ(Stored(*c, "Data"), a + ";" + b);
    EXPECT_EQ(Stored(*c, "Recorded_Tracks4"), a + "/Tracklog/");
    EXPECT_TRUE(fs::is_directory(a + "/Tracklog")); // its parent A was missing: one level is made
    EXPECT_EQ(Stored(*c, "SpeedCams"), P("cams"));
    EXPECT_FALSE(Exists(P("cams"))); // a configured folder is not created

    c.reset();
    // A recorded-tracks folder that is set stays as it is; its trash follows it only from ".".
    auto d = Start("[Directorios]\r\nRecorded_Tracks4=" + P("rec") + "\r\ndir_vuelos_movingmap_backup=.\r\n");
    d->Crea_Carpetas(false);
    EXPECT_EQ(Stored(*d, "Recorded_Tracks4"), P("rec"));
    EXPECT_EQ(Stored(*d, "dir_vuelos_movingmap_backup"), P("rec") + "/trash");
    EXPECT_TRUE(fs::is_directory(P("rec/trash")));
}

TEST_F(ConfigFolders, StorageCardsJoinAnEmptyMapListOnce) {
    fs::create_directories(P("media/Storage Card"));
    fs::create_directories(P("media/iPAQ File Store"));
    Spit(P("mounts"), "/dev/mmcblk0p1 " + P("media") + "/Storage\\040Card vfat rw 0 0\n/dev/mtd1 " + P("media") +
                          "/iPAQ\\040File\\040Store jffs2 rw 0 0\n");
    auto c = Start();
    c->Crea_Carpetas(false);
    const std::string esperado =
        "$(OrvandalData)/SarvikData/Maps" + DemostracionGuardada() + ";" + P("media/Storage Card");
    EXPECT_EQ(Stored(*c, "Maps2"), esperado);
    c->Crea_Carpetas(false); // the list is not empty any more
    EXPECT_EQ(Stored(*c, "Maps2"), esperado);

    // A list that already names the card gets nothing new.
    const std::string en_tarjeta = P("media/Storage Card") + "/maps"; // the setting keeps the pointer
    TFolderListConfig mapas(*c, "MapsTest", en_tarjeta.c_str());
    mapas.Parse(true);
    EXPECT_FALSE(AddStorageCardMapFolders(mapas));
    EXPECT_EQ(mapas.Numero(), 1);
}

TEST_F(ConfigFolders, MacrosExpandOnlyAtTheStart) {
    auto c = Start("[Directorios]\r\nData=" + P("d1") + ";" + P("d2") + "\r\n");
    const std::string d1 = P("d1");
    struct Case {
        std::string ruta;
        bool ok;
        std::string esperado;
    } cases[] = {
        {"$(OrvandalTracks)/a.trk", true, d1 + "/a.trk"},
        {"$(OrvandalTracks)\\sub\\a.trk", true, d1 + "/sub/a.trk"},
        {"$(OrvandalWpts)/x$(OrvandalWpts)/y", true, d1 + "/x" + d1 + "/y"},
        {"$(OrvandalData)/g.ini", true, root + "/g.ini"},
        {"$(Orvandal)/idioma.def", true, program + "/idioma.def"},
        {"$(OrvandalSymbols)/a.png", true, program + "/symbols/a.png"},
        {"x/$(OrvandalTracks)/a.trk", false, "x/$(OrvandalTracks)/a.trk"},
        {"$(OrvandalUnknown)/a.trk", false, "$(OrvandalUnknown)/a.trk"},
        {"$(orvandaltracks)/a.trk", false, "$(orvandaltracks)/a.trk"},
        {"$(OrvandalAppMain)/a", false, "$(OrvandalAppMain)/a"}, // no main folder on this system
        {"relative/a.trk", false, "relative/a.trk"},
        {"/", false, "/"},
        {"", false, ""},
    };
    for (const Case& k : cases) {
        bool ok = false;
        EXPECT_EQ(Decode(*c, k.ruta, &ok), k.esperado) << k.ruta;
        EXPECT_EQ(ok, k.ok) << k.ruta;
    }
    for (int i : {13, 14, -1, 1000})
        EXPECT_TRUE(c->MacroFolder(i).IsEmpty()) << i;
    EXPECT_STREQ(c->MacroFolder(3).c_str(), d1.c_str());
    EXPECT_STREQ(c->MacroFolder(1).c_str(), program.c_str());
}

TEST_F(ConfigFolders, FoldersEncodeInTableOrderAndOnlyAtANameBoundary) {
    auto c = Start("[Directorios]\r\nMaps2=" + P("m/Maps") + "\r\nData=" + P("d") + "/\r\n");
    fs::create_directories(Program("symbols"));
    struct Case {
        std::string ruta;
        bool ok;
        std::string esperado;
    } cases[] = {
        {program + "/symbols/a.png", true, "$(OrvandalSymbols)/a.png"},
        {program + "/symbolsX/a.png", true, "$(Orvandal)/symbolsX/a.png"},
        {program + "/x/../symbols/b.png", true, "$(OrvandalSymbols)/b.png"},
        {P("m/Maps") + "/a.rmap", true, "$(OrvandalMaps)/a.rmap"},
        {P("m/Maps"), true, "$(OrvandalMaps)"},
        {P("m/Maps2") + "/a.rmap", false, P("m/Maps2") + "/a.rmap"},
        {P("d") + "/t.trk", true, "$(OrvandalTracks)/t.trk"},
        {P("dd") + "/t.trk", false, P("dd") + "/t.trk"},
        {root + "/x.ini", true, "$(OrvandalData)/x.ini"},
        {"relative/t.trk", false, "relative/t.trk"},
        {"/", false, "/"},
    };
    for (const Case& k : cases) {
        bool ok = false;
        const std::string codificada = Encode(*c, k.ruta, &ok);
        EXPECT_EQ(codificada, k.esperado) << k.ruta;
        EXPECT_EQ(ok, k.ok) << k.ruta;
        // Round trip: what was encoded decodes to the same file.
        if (k.ok) {
            TStringNomFitx simple(k.ruta.c_str());
            simple.Simplifica_Path_DirsDoblePuntos();
            EXPECT_EQ(Decode(*c, codificada), simple.nom_total()) << k.ruta;
        }
    }
}

TEST_F(ConfigFolders, TheProgramFolderComesBeforeTheDataRootInsideIt) {
    // A data root inside the program folder: index 1 matches before index 2.
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    test_support::ScopedEnv dentro("ORVAN_HOME", program + "/home");
    auto c = Start();
    EXPECT_EQ(Encode(*c, program + "/home/a.ini"), "$(Orvandal)/home/a.ini");
    EXPECT_EQ(Decode(*c, "$(OrvandalData)/a.ini"), program + "/home/a.ini");
}

TEST_F(ConfigFolders, HandheldNamesOfTheProgramDataTreeAreFoundInTheDataRoot) {
    auto c = Start();
    // Not in the program folder: the data root's tree.
    EXPECT_EQ(Decode(*c, "$(Orvandal)\\SarvikData\\Data\\x.trk"), root + "/SarvikData/Data/x.trk");
    EXPECT_EQ(Decode(*c, "$(Orvandal)/SarvikData"), root + "/SarvikData");
    // Found in the program folder: that one.
    Spit(Program("SarvikData/Data/y.trk"), "y");
    EXPECT_EQ(Decode(*c, "$(Orvandal)/SarvikData/Data/y.trk"), program + "/SarvikData/Data/y.trk");
    // Only the tree itself: a name that merely starts alike stays in the program folder.
    EXPECT_EQ(Decode(*c, "$(Orvandal)/SarvikDataX/z"), program + "/SarvikDataX/z");
}

TEST_F(ConfigFolders, KnownFoldersFallBackToTheDataTree) {
    auto c = Start("[Directorios]\r\nSpeedCams=" + P("gone") + "\r\n");
    DString out;
    EXPECT_STREQ(c->RadarsFolder(out), (root + "/SarvikData/Radars").c_str());
    EXPECT_STREQ(c->POIsFolder(out), (root + "/SarvikData/POI").c_str());
    fs::create_directories(P("pois"));
    c->POIs = P("pois").c_str();
    EXPECT_STREQ(c->POIsFolder(out), P("pois").c_str());
    EXPECT_STREQ(c->MyDocsDataFolder(out), (root + "/SarvikData").c_str());
    TCarpetasConocidas::Set_this_Path_MyDocuments(P("docs").c_str());
    EXPECT_STREQ(c->MyDocsDataFolder(out), (P("docs") + "/SarvikData").c_str());
    EXPECT_STREQ(out.c_str(), (P("docs") + "/SarvikData").c_str());

    c->Data.texto = (P("a") + ";" + P("b")).c_str();
    c->Data.Parse(true);
    EXPECT_STREQ(c->ListEntryText(false).c_str(), P("a").c_str());
    EXPECT_STREQ(c->ListEntryText(true).c_str(), (P("a") + ";" + P("b")).c_str());
    EXPECT_TRUE(c->MapsListEntryText(false).IsEmpty());
}

TEST_F(ConfigFolders, CreatingAFolderMakesAtMostOneMissingParent) {
    struct Case {
        std::string carpeta;
        int esperado;
    } cases[] = {
        {P("one"), 1},
        {P("p/child/"), 1},     // parent missing: made first
        {P("q/r/s"), 0},        // two levels missing
        {P("one"), 1},          // exists
        {"relative/folder", 0}, // never relative
        {P("x/../escape"), 0},  // never with ".."
        {"/" + std::string(5000, 'a'), 0},
    };
    for (const Case& k : cases) {
        TStringNomFitx f(k.carpeta.c_str());
        EXPECT_EQ(CreateFolderWithParent(f) != 0, k.esperado != 0) << k.carpeta.substr(0, 80);
    }
    EXPECT_TRUE(fs::is_directory(P("p/child")));
    EXPECT_FALSE(Exists(P("q")));
    EXPECT_FALSE(Exists(P("escape")));
    EXPECT_FALSE(Exists("relative"));
}

TEST_F(ConfigFolders, BadFolderTextsAreRefusedWithALogLineAndNothingOutsideTheRoot) {
    test_support::CapturedProgramLog log(P("log.txt"));
    fs::create_directories(root);
    Spit(Home("Radars"), "a file where the folder should be");
    const std::string largo = "/" + std::string(5000, 'x');
    auto c = Start("[Directorios]\r\nData=" + root +
                   "/../escape/\r\ndir_fonts_extended2=$(OrvandalData)/../../fonts"
                   "\r\nPOIs=" +
                   largo + "\r\n");
    c->Crea_Carpetas(false);
    // The tracks folder below a ".." path is refused, and so its trash.
    EXPECT_EQ(Stored(*c, "Recorded_Tracks4"), root + "/../escape/Tracklog/");
    EXPECT_STREQ(c->dir_vuelos_movingmap_backup.c_str(), ".");
    // A folder that cannot be made leaves its setting empty.
    EXPECT_EQ(Stored(*c, "SpeedCams"), "");
    EXPECT_EQ(Stored(*c, "dir_fonts_extended2"), "$(OrvandalData)/../../fonts");
    EXPECT_TRUE(OutsideRoots().empty());
    const std::string texto = log.Text();
    EXPECT_NE(texto.find("'..' in the path"), std::string::npos);
    EXPECT_NE(texto.find("cannot be made"), std::string::npos);

    bool ok = true;
    EXPECT_EQ(Decode(*c, "$(OrvandalData)/../../etc/passwd", &ok), "$(OrvandalData)/../../etc/passwd");
    EXPECT_FALSE(ok);
    const std::string muy_largo = "$(OrvandalData)/" + std::string(5000, 'y');
    EXPECT_EQ(Decode(*c, muy_largo, &ok), muy_largo);
    EXPECT_FALSE(ok);
    EXPECT_NE(log.Text().find("path too long"), std::string::npos);
    EXPECT_EQ(Encode(*c, largo, &ok), largo);
    EXPECT_FALSE(ok);
}

} // namespace

namespace {

// The stored form of folder values and their reading back, on a home "/h" (the second home "/o" is made on
// disk where a case needs its "SarvikData" folder to be seen).
TEST(HomeFolders, FoldersInsideTheHomeAreStoredRelativeAndReadBackInIt) {
    test_support::TempFolder tmp;
    const std::string h = tmp.MakeFolder("h"), otra = tmp.MakeFolder("o");
    fs::create_directories(otra + "/SarvikData");
    struct Case {
        std::string valor;  // in memory
        std::string stored; // in the file
        std::string leido;  // read back from a file holding `stored`, when it differs from valor
        bool mapeado;
    } cases[] = {
        {h + "/SarvikData/Data/", "$(OrvandalData)/SarvikData/Data/", "", false},
        {h + "/temp/", "$(OrvandalData)/temp/", "", false},
        {h + "/SarvikData/Maps;/media/card/maps; " + h + "/Maps",
         "$(OrvandalData)/SarvikData/Maps;/media/card/maps;$(OrvandalData)/Maps",
         h + "/SarvikData/Maps;/media/card/maps;" + h + "/Maps", false},
        {h, h, "", false}, // the home itself
        {h + "/", h + "/", "", false},
        {h + "x/a", h + "x/a", "", false},     // a sibling whose name begins like the home
        {h + "/../x", h + "/../x", "", false}, // not inside the home
        {".", ".", "", false},
        {"", "", "", false},
        {"rel/x", "rel/x", "", false},
        {"$(OrvandalTracks)/x", "$(OrvandalTracks)/x", "", false},
        {"$(OrvandalData)/x", "$(OrvandalData)/x", h + "/x", false},
        {"$(OrvandalDataX)/x", "$(OrvandalDataX)/x", "", false},
        {"/media/card/SarvikDataX/maps", "/media/card/SarvikDataX/maps", "", false},
        // Read from a file written in another home: mapped into this one.
        {"", "/old/home/SarvikData/Data/", h + "/SarvikData/Data/", true},
        {"", "/old/home/SarvikData", h + "/SarvikData", true},
        {"", otra + "/temp/", h + "/temp/", true},
        {"", otra + "/SarvikData/Maps;/media/card", h + "/SarvikData/Maps;/media/card", true},
        {"", "/media/card/temp", "/media/card/temp", false},
    };
    for (const Case& k : cases) {
        if (!k.valor.empty() || k.stored.empty()) {
            EXPECT_EQ(carpetas_casa::ParaFichero(k.valor, h), k.stored) << k.valor;
        }
        bool mapeado = true;
        const std::string leido = carpetas_casa::DesdeFichero(k.stored, h + "/", mapeado);
        EXPECT_EQ(leido, k.leido.empty() ? k.valor : k.leido) << k.stored;
        EXPECT_EQ(mapeado, k.mapeado) << k.stored;
    }
}

// A settings file copied from another home with the folders it named there: they are read in this home,
// the file is written back in the relative form at once, and the log tells it once.
TEST_F(ConfigFolders, AMovedHomeReadsItsOwnFoldersAndTellsItOnce) {
    const std::string vieja = folder.MakeFolder("vieja");
    fs::create_directories(vieja + "/SarvikData/Data");
    test_support::CapturedProgramLog log(P("log.txt"));
    auto c = Start("[Directorios]\r\nData=" + vieja + "/SarvikData/Data/\r\nRecorded_Tracks4=" + vieja +
                   "/SarvikData/Data/Tracklog/\r\nTemporal=" + vieja + "/temp/\r\nMaps2=" + vieja +
                   "/SarvikData/Maps;/media/card/maps\r\n");
    c->Crea_Carpetas(false);
    struct Case {
        const char* clave;
        std::string valor;
        std::string guardada;
    } cases[] = {
        {"Data", root + "/SarvikData/Data/", "$(OrvandalData)/SarvikData/Data/"},
        {"Recorded_Tracks4", root + "/SarvikData/Data/Tracklog/", "$(OrvandalData)/SarvikData/Data/Tracklog/"},
        {"Temporal", root + "/temp/", "$(OrvandalData)/temp/"},
        {"Maps2", root + "/SarvikData/Maps;/media/card/maps", "$(OrvandalData)/SarvikData/Maps;/media/card/maps"},
    };
    for (const Case& k : cases) {
        DString valor;
        ASSERT_TRUE(c->GetValorStr("Directorios", k.clave, valor)) << k.clave;
        EXPECT_EQ(std::string(valor.c_str()), k.valor) << k.clave;
        EXPECT_EQ(Stored(*c, k.clave), k.guardada) << k.clave;
    }
    EXPECT_FALSE(Exists(vieja + "/SarvikData/Data/Tracklog")) << "nothing is made in the other home";
    EXPECT_FALSE(Exists(vieja + "/temp"));
    const auto lineas = [&] {
        const std::string t = log.Text();
        size_t n = 0;
        for (size_t i = t.find("named folders of another home"); i != std::string::npos;
             i = t.find("named folders of another home", i + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(lineas(), 4u);

    // The next start reads the relative form: nothing to map, nothing logged.
    c.reset();
    auto d = Start();
    DString datos;
    ASSERT_TRUE(d->GetValorStr("Directorios", "Data", datos));
    EXPECT_EQ(std::string(datos.c_str()), root + "/SarvikData/Data/");
    EXPECT_EQ(lineas(), 4u);
}

} // namespace
