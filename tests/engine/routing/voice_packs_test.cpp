// The voice pack check and installer: choosing the pack, unpacking it into the current voice folder,
// converting its Ogg members, the marker, the failures, and packs with hostile member names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "routing/guidance/voice_packs.h"
#include "settings/config.h"
#include "tar_writer.h"
#include "test_support/temp_folder.h"

namespace {

using tar_test::Miembro;
using tar_test::Tar;
using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

// Builds small tar packs in a temporary store, lets the voice pack code choose, install or check
// them, and then looks at the files left in the current voice folder. The fixture redirects the
// data and program folders before each test and collects the warnings raised. A finished install
// leaves current.ini holding language and voice number, and the check compares that marker with
// the settings to decide whether to install again. Failed installs must therefore leave no marker.
const std::string kVoz = std::string(ORVAN_TEST_DATA) + "/voice/";

// The receiver is a plain function without state of its own, so the warnings go to a static list.
// All tests share that list, which is why SetUp empties it.
struct AvisosPacks {
    static inline std::vector<std::pair<int, std::string>> recibidos;
    static void Recibe(void*, int codigo, const char* texto, int) { recibidos.emplace_back(codigo, texto); }
};

class VoicePacks : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // The folders in force are copied into strings before the setters change them, so that
        // TearDown can put them back for later tests.
        anterior = TCarpetasConocidas::Ret_Path_AppData().c_str();
        programa = TCarpetasConocidas::Ret_Path_Exe().c_str();
        if (programa.empty()) programa = TCarpetasConocidas::Busca_Path_Exe().c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData(dir.c_str());
        // The program folder holds no store: the shipped packs stay out of these tests.
        TCarpetasConocidas::Set_this_Path_Exe((dir + "/program/orvan").c_str());
        actual = dir + "/symbols/sounds/current";
        almacen = dir + "/symbols/sounds/store";
        // Only the store is made here. The current folder does not exist yet, so tests that do not
        // create it also show that an install makes it.
        std::filesystem::create_directories(almacen);
        AvisosPacks::recibidos.clear();
        Warning_Orvandal_SetReceiver(&AvisosPacks::Recibe, nullptr);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        TCarpetasConocidas::Set_this_Path_de_AppData(anterior.c_str());
        // The setter takes a program's path and keeps its folder: the folder read before is given a name.
        TCarpetasConocidas::Set_this_Path_Exe(programa.empty() ? "" : (programa + "/orvan").c_str());
        Config().voice = 1;
    }
    // Packs go into the store under the data root; a test that wants one in the program folder
    // writes it itself.
    void Pack(const std::string& nombre, const std::vector<Miembro>& miembros) {
        Spit(almacen + "/" + nombre + ".tar", Tar(miembros));
    }
    // Gives just the file name, or an empty text when no pack is found, so the tests need not know
    // the temporary path.
    std::string Elegido(const char* idioma, int voz) {
        TStringNomFitx f;
        if (!Elige_Paquete_Voz(idioma, voz, f)) return "";
        return std::filesystem::path(f.c_str()).filename().string();
    }
    std::string anterior, programa, actual, almacen;
};

TEST_F(VoicePacks, TheStoreOfTheProgramFolderServesWhenTheDataRootHasNone) {
    std::filesystem::create_directories(dir + "/program/symbols/sounds/store");
    Spit(dir + "/program/symbols/sounds/store/en1.tar", Tar({{"after.wav", "x"}}));
    // No German pack exists in either store, so the English one in the program folder is taken,
    // until de1 appears under the data root.
    EXPECT_EQ(Elegido("de", 1), "en1.tar");
    Pack("de1", {{"after.wav", "y"}});
    EXPECT_EQ(Elegido("de", 1), "de1.tar");
}

TEST_F(VoicePacks, TheOtherVoiceThenEnglishStandIn) {
    Pack("es0", {{"after.wav", "x"}});
    Pack("es1", {{"after.wav", "x"}});
    Pack("en1", {{"after.wav", "x"}});
    // There is no es2, and of the two Spanish packs voice 2 falls back to es0, not es1.
    EXPECT_EQ(Elegido("es", 2), "es0.tar");
    EXPECT_EQ(Elegido("es", 1), "es1.tar");
    std::filesystem::remove(almacen + "/es0.tar");
    // With es0 gone, voice 2 goes on to English even though es1 is still there, while voice 0 does
    // accept es1. The fallback is thus a fixed partner for each voice, not whichever pack of the
    // language exists.
    EXPECT_EQ(Elegido("es", 2), "en1.tar");
    EXPECT_EQ(Elegido("es", 0), "es1.tar");
    std::filesystem::remove(almacen + "/en1.tar");
    // Only es1 is left now: another language stands in only if it is English.
    EXPECT_EQ(Elegido("fr", 1), "");
}

TEST_F(VoicePacks, InstallEmptiesTheFolderAndWritesTheMarker) {
    std::filesystem::create_directories(actual);
    // A file from the voice before; were it kept, words of two voices would mix.
    Spit(actual + "/old.wav", std::string("old"));
    Pack("es1", {{"voices/after.wav", "AFTER"}, {"meters.wav", "METERS"}});
    DString mensaje;
    ASSERT_TRUE(Instala_Paquete_Voz("es", 1, mensaje, nullptr)) << mensaje.c_str();
    EXPECT_FALSE(Exists(actual + "/old.wav"));
    EXPECT_EQ(Slurp(actual + "/after.wav"), "AFTER") << "folders in the pack are dropped";
    EXPECT_EQ(Slurp(actual + "/meters.wav"), "METERS");
    // The marker is the language, one backslash and the voice number, with no line end.
    EXPECT_EQ(Slurp(actual + "/current.ini"), "es\\1");
}

TEST_F(VoicePacks, OggMembersBecomeWavAndUndecodableOnesStay) {
    // One sound Ogg file, one cut short and one WAV: a member that cannot be decoded must not fail
    // the whole install.
    Pack("en1", {{"then.ogg", Slurp(kVoz + "tone_mono.ogg")},
                 {"broken.ogg", Slurp(kVoz + "truncated.ogg")},
                 {"arrive.wav", "WAV"}});
    DString mensaje;
    ASSERT_TRUE(Instala_Paquete_Voz("en", 1, mensaje, nullptr)) << mensaje.c_str();
    // The converted sound is compared byte for byte with a reference WAV.
    EXPECT_EQ(Slurp(actual + "/then.wav"), Slurp(kVoz + "tone_mono.oggdec.wav"));
    EXPECT_FALSE(Exists(actual + "/then.ogg"));
    EXPECT_TRUE(Exists(actual + "/broken.ogg"));
    EXPECT_FALSE(Exists(actual + "/broken.wav"));
    EXPECT_EQ(Slurp(actual + "/arrive.wav"), "WAV");
    EXPECT_EQ(Slurp(actual + "/current.ini"), "en\\1");
}

TEST_F(VoicePacks, FailuresTellTheirMessageAndLeaveNoMarker) {
    DString mensaje;
    EXPECT_FALSE(Instala_Paquete_Voz("es", 1, mensaje, nullptr));
    EXPECT_STREQ(mensaje.c_str(), "No sounds files");
    // 700 bytes fill more than one 512-byte tar block, so a whole header can be read and is
    // refused for its content, with a message different from that for no pack at all.
    Spit(almacen + "/es1.tar", std::string(700, 'z'));
    EXPECT_FALSE(Instala_Paquete_Voz("es", 1, mensaje, nullptr));
    EXPECT_STREQ(mensaje.c_str(), "No tar sounds files");
    EXPECT_FALSE(Exists(actual + "/current.ini"));
}

TEST_F(VoicePacks, TheCheckLeavesAMatchingFolderAloneAndWarnsOnFailure) {
    Config().voice = 1;
    std::filesystem::create_directories(actual);
    const std::string idioma = IdiomaGPS().NomCurtIdioma2(-1);
    // Text after the first line of the marker must not disturb the comparison.
    Spit(actual + "/current.ini", idioma + "\\1\r\nmore");
    Spit(actual + "/keep.wav", std::string("k"));
    Spit(actual + "/blankfile", std::string());
    // False here means that nothing had to be installed; the failed install below returns false
    // too, so the result alone does not tell the two apart. The empty file is still cleared away.
    EXPECT_FALSE(Comprueba_Voz_Actual());
    EXPECT_TRUE(Exists(actual + "/keep.wav"));
    EXPECT_FALSE(Exists(actual + "/blankfile"));

    // The marker names voice 1, so asking for 2 forces an install, which finds the store empty.
    Config().voice = 2; // no pack at all in the store
    EXPECT_FALSE(Comprueba_Voz_Actual());
    // The single entry comes from this second check, so the first one raised no warning.
    ASSERT_EQ(AvisosPacks::recibidos.size(), 1u);
    EXPECT_EQ(AvisosPacks::recibidos[0].first, 71001);
    EXPECT_NE(AvisosPacks::recibidos[0].second.find("No sounds files"), std::string::npos);

    Config().voice = -1;
    Spit(actual + "/blankfile", std::string());
    EXPECT_FALSE(Comprueba_Voz_Actual());
    EXPECT_TRUE(Exists(actual + "/blankfile")) << "the check is off";
}

TEST_F(VoicePacks, HostileMemberNamesWriteNothingOutsideTheFolder) {
    // Where "../escaped.wav" would land if it were joined to the current folder as it stands.
    const std::string fuera = dir + "/symbols/sounds/escaped.wav";
    // The good member comes last on purpose: its arrival shows that refused names and links are
    // skipped one by one and do not end the reading.
    Pack("en1", {
                    {"../escaped.wav", "1"},
                    {"../../../../../../../../tmp/orvan_voice_escape.wav", "2"},
                    {"/tmp/orvan_voice_absolute.wav", "3"},
                    {"", "4"},
                    {"dir/", "5"},
                    {"..", "6"},
                    {"link.wav", "", '2', "/etc/passwd"},
                    {"hard.wav", "", '1', "../escaped.wav"},
                    {"good.wav", "GOOD"},
                });
    DString mensaje;
    ASSERT_TRUE(Instala_Paquete_Voz("en", 1, mensaje, nullptr)) << mensaje.c_str();
    EXPECT_FALSE(Exists(fuera));
    EXPECT_FALSE(Exists("/tmp/orvan_voice_escape.wav"));
    EXPECT_FALSE(Exists("/tmp/orvan_voice_absolute.wav"));
    EXPECT_FALSE(Exists(actual + "/escaped.wav")) << "a name that climbs is refused, not flattened";
    EXPECT_FALSE(Exists(actual + "/link.wav"));
    EXPECT_FALSE(Exists(actual + "/hard.wav"));
    EXPECT_EQ(Slurp(actual + "/good.wav"), "GOOD");
    // The count covers what has no check of its own: the empty name, "dir/" and "..".
    int ficheros = 0;
    for (const auto& e : std::filesystem::directory_iterator(actual)) {
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        ++ficheros;
    }
    EXPECT_EQ(ficheros, 2) << "good.wav and the marker";
}

TEST_F(VoicePacks, TruncatedPacksFailWithoutMarker) {
    std::string t = Tar({{"after.wav", std::string(3000, 'a')}, {"meters.wav", "m"}});
    // The first member takes a 512-byte header and 3000 bytes padded to 3072. The cuts fall inside
    // the header, right after it, inside the data, and at 4608, where both members are whole and
    // only the two closing zero blocks are gone. Even that last pack is refused.
    const size_t cortes[] = {100, 512, 1500, t.size() - 1024};
    for (size_t corte : cortes) {
        Spit(almacen + "/en1.tar", t.substr(0, corte));
        DString mensaje;
        EXPECT_FALSE(Instala_Paquete_Voz("en", 1, mensaje, nullptr)) << corte;
        EXPECT_STREQ(mensaje.c_str(), "No tar sounds files") << corte;
        EXPECT_FALSE(Exists(actual + "/current.ini")) << corte;
    }
}

} // namespace
