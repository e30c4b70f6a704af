// The card updater and the backup folder: a card's program runs only when the setting allows it, its
// trailing digest (made here with md5sum over the salt and the program) matches and the user says yes;
// "UP" as a whole token deletes it after an update, a file named BACKUP.gpx does not; every refusal is
// logged. The backup folder beside the program folder is deleted, and a link in its place or inside it
// is removed without touching what it points to.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/application/sarvik_app.h"
#include "platform/system_services.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;
using app_test::EnHijo;
using app_test::Espera;
using app_test::Instalacion;

bool TieneUpdater(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// The program, then MD5(salt, program) as 16 raw bytes, computed by md5sum.
std::string ConDigest(const std::string& carpeta, const std::string& programa, const std::string& salt) {
    const std::string cuerpo = carpeta + "/body";
    test_support::Spit(cuerpo, salt + programa);
    std::string hex;
    FILE* p = ::popen(("md5sum '" + cuerpo + "'").c_str(), "r");
    char b[64] = {};
    if (p && std::fgets(b, sizeof b, p)) hex.assign(b, 32);
    if (p) ::pclose(p);
    fs::remove(cuerpo);
    std::string digest;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        digest += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return programa + digest;
}

int g_respuesta = 7;
int g_preguntas = 0;
int Caja(void*, const std::u16string&, const std::u16string&, uint32_t) {
    ++g_preguntas;
    return g_respuesta;
}

// A card under a root of its own, listed in a mount table of its own.
struct Tarjeta {
    explicit Tarjeta(Instalacion& inst) {
        raiz = inst.carpeta.MakeFolder("media");
        ruta = raiz + "/CARD";
        fs::create_directories(ruta);
        tabla = inst.carpeta.Path("mounts");
        test_support::Spit(tabla, "/dev/sdz1 " + ruta + " vfat rw 0 0\n");
        updater = ruta + "/" + TSarvikApp::kFicheroUpdater;
    }
    void Usa() const { orvan_platform::SetStorageCardSource(tabla, {raiz}); }
    std::string raiz, ruta, tabla, updater;
};

// A program that leaves a mark beside itself when it runs.
const std::string kScript = "#!/bin/sh\ntouch \"$0.ran\"\nexit 0\n";

struct CasoUpdater {
    const char* nombre;
    const char* ajustes; // the [Windows] lines
    const char* sal;     // salt of the digest
    const char* linea;   // the command line
    int respuesta;       // the user's answer to the question
    bool arranca;        // LaunchUpdaterIfPresent's answer
    bool queda;          // the updater file is still there
    const char* log;     // a log line, or null
};

class Updater : public ::testing::TestWithParam<CasoUpdater> {};

TEST_P(Updater, RunsOnlyWhenAllowedCheckedAndAccepted) {
    const CasoUpdater& c = GetParam();
    Instalacion inst;
    inst.Ajustes(std::string("[Windows]\r\n") + c.ajustes);
    Tarjeta tarjeta(inst);
    test_support::Spit(tarjeta.updater, ConDigest(inst.carpeta.Path(""), kScript, c.sal));
    fs::permissions(tarjeta.updater, fs::perms::owner_all);
    EnHijo([&] {
        inst.Usa();
        tarjeta.Usa();
        orvan_platform::SetMessageBoxHandler(&Caja);
        g_respuesta = c.respuesta;
        TSarvikApp app;
        app.engineInterface.Inicializa0();
        EXPECT_EQ(app.LaunchUpdaterIfPresent(c.linea), c.arranca);
        EXPECT_EQ(fs::exists(tarjeta.updater), c.queda);
        if (c.arranca) {
            EXPECT_EQ(g_preguntas, 1);
            EXPECT_TRUE(Espera([&] { return fs::exists(tarjeta.updater + ".ran"); }, 10000)) << "it did not run";
        } else {
            EXPECT_FALSE(fs::exists(tarjeta.updater + ".ran")) << "it ran";
        }
        if (c.log) {
            EXPECT_TRUE(TieneUpdater(inst.Log(), c.log)) << inst.Log();
        }
        orvan_platform::SetMessageBoxHandler(nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Updater,
    ::testing::Values(CasoUpdater{"off_by_default", "", TSarvikApp::kSalUpdaterPorDefecto, "", 6, false, true,
                                  "UpdaterFromCard is off"},
                      CasoUpdater{"wrong_digest", "UpdaterFromCard=1\r\n", "another salt", "", 6, false, true,
                                  "refused: its check digest does not match"},
                      CasoUpdater{"default_salt_and_yes", "UpdaterFromCard=1\r\n", TSarvikApp::kSalUpdaterPorDefecto,
                                  "", 6, true, true, nullptr},
                      CasoUpdater{"salt_from_the_setting", "UpdaterFromCard=1\r\nUpdaterSalt=own salt\r\n", "own salt",
                                  "", 6, true, true, nullptr},
                      CasoUpdater{"user_says_no", "UpdaterFromCard=1\r\n", TSarvikApp::kSalUpdaterPorDefecto, "", 7,
                                  false, true, "the user said no"},
                      CasoUpdater{"up_deletes_it", "UpdaterFromCard=1\r\n", TSarvikApp::kSalUpdaterPorDefecto,
                                  "x.gpx UP", 6, false, false, nullptr},
                      CasoUpdater{"backup_file_is_no_up", "UpdaterFromCard=1\r\n", TSarvikApp::kSalUpdaterPorDefecto,
                                  "/media/CARD/BACKUP.gpx", 7, false, true, "the user said no"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(BackupFolder, IsDeletedWithoutFollowingLinks) {
    Instalacion inst;
    const std::string fuera = inst.carpeta.MakeFolder("outside");
    test_support::Spit(fuera + "/keep.txt", "kept");
    const std::string backup = inst.programa + TSarvikApp::kSufijoBackup;
    fs::create_directories(backup + "/sub");
    test_support::Spit(backup + "/sub/old.bin", "old");
    fs::create_directory_symlink(fuera, backup + "/sub/link");
    EnHijo([&] {
        inst.Usa();
        TSarvikApp app;
        app.engineInterface.Inicializa0();
        app.Clean_And_Refresh_System_Files();
        EXPECT_FALSE(fs::exists(fs::symlink_status(backup)));
        EXPECT_EQ(test_support::Slurp(fuera + "/keep.txt"), "kept");
        EXPECT_TRUE(TieneUpdater(inst.Log(), "Deleting backup folder Sarvik_1E3F03B. End.")) << inst.Log();
    });
}

TEST(BackupFolder, ALinkInItsPlaceIsRemovedAndItsTargetKept) {
    Instalacion inst;
    const std::string fuera = inst.carpeta.MakeFolder("outside");
    test_support::Spit(fuera + "/keep.txt", "kept");
    const std::string backup = inst.programa + TSarvikApp::kSufijoBackup;
    fs::create_directory_symlink(fuera, backup);
    EnHijo([&] {
        inst.Usa();
        TSarvikApp app;
        app.Clean_And_Refresh_System_Files();
        EXPECT_FALSE(fs::exists(fs::symlink_status(backup)));
        EXPECT_EQ(test_support::Slurp(fuera + "/keep.txt"), "kept");
    });
}

} // namespace
