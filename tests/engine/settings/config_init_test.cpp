// The settings table at start-up: Init on a missing or given "gps.ini", its start-up rules, a second Init,
// the factory reset, and the files being kept to their owner.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/zip_utils.h"
#include "settings/config.h"
#include "settings_home.h"
#include "test_support/temp_folder.h"

namespace {

using settings_test::CapturedWarnings;
using settings_test::IniValue;
using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

// Runs the start-up of the whole settings table in a folder of the test's own and compares the
// resulting members with the text of the files. A test first writes the gps.ini it needs, or none,
// and then calls Start, because Init reads the file at that moment. Where one test needs a second
// run on another file, it ends the first object and sets the known folders again before starting.
// The archive limits and the umask belong to the process and not to the object, so the tests that
// touch them put them back.
class ConfigInit : public settings_test::SettingsHome {
protected:
    // Construction and Init are separate steps, and some rules belong to the first. The caller
    // owns the table, so a test can end a run by closing a scope.
    std::unique_ptr<TConfig> Start() {
        auto c = std::make_unique<TConfig>();
        c->Init();
        return c;
    }
};

TEST_F(ConfigInit, AMissingFileIsCreatedWithProfileOneAndTheStartRules) {
    auto c = Start();
    EXPECT_TRUE(Exists(Home("gps.ini")));
    EXPECT_EQ(c->ProfileLoaded(), 1);
    EXPECT_TRUE(c->inicializado);
    EXPECT_FALSE(c->log_nmea);
    EXPECT_FALSE(c->host_broadcast.IsEmpty());
    // Start-up leaves the broadcast host equal to the server setting, and the line before makes
    // sure that the two are not merely both empty.
    EXPECT_EQ(c->host_broadcast, c->host_broadcast_servidor.c_str());
    // Saved by Init's flush.
    const std::string file = Slurp(Home("gps.ini"));
    EXPECT_EQ(IniValue(file, "TiempoReal", "GravarTrack_MovingMap"), "0");
    EXPECT_EQ(IniValue(file, "Graficas", "ParamX_Graficas"), "1");
    // The profile's number is stored in the profile's own file, not in gps.ini.
    EXPECT_EQ(IniValue(Slurp(Home("gps01.ini")), "TiempoReal", "ProfileId"), "1");
    // Every other setting keeps its default; the port list has its one record.
    EXPECT_EQ(static_cast<int>(c->Sistema), 1);
    EXPECT_EQ(c->ComPortCount(), 1);
}

TEST_F(ConfigInit, StartRulesOnAGivenFile) {
    // The given values differ from what the start rules leave, so each rule shows: the partner
    // mode goes from 2 to 0, the display precision from 2 to 0 and recording from 0 to 1.
    Spit(Home("gps.ini"),
         "[Coordenadas]\r\nDatum=5\r\nPrecision_Display=2\r\n"
         "[Play]\r\nVirtual_Partner_Mode=2\r\n"
         "[TiempoReal]\r\nProfile=3\r\nGravarTrack_MovingMap=0\r\nGravarTrack_MovingMap_at_Start2=1\r\n"
         "[Graficas]\r\nParamX_Graficas=4\r\n"
         "[Colores]\r\nBasic__Colors=0000FF,00FF00\r\n");
    auto c = Start();
    EXPECT_EQ(static_cast<int>(c->Datum), 0); // pinned at construction
    EXPECT_EQ(static_cast<int>(c->Precision_Display), 0);
    EXPECT_EQ(static_cast<int>(c->Virtual_Partner_Mode), 0);
    EXPECT_EQ(c->ProfileLoaded(), 3);
    EXPECT_EQ(static_cast<int>(c->ProfileId), 3);
    EXPECT_EQ(static_cast<int>(c->GravarTrack_MovingMap), 1); // recording asked for at start
    // The 4 from the file stays; the 1 seen with a missing file is only the default.
    EXPECT_EQ(static_cast<int>(c->ParamX_Graficas), 4);
    // The comma-separated list gives one predefined colour for each of its two entries.
    EXPECT_EQ(TColoresIG::num_colores_predeterminados, 2);
    EXPECT_EQ(TColoresIG::predeterminados[0].col, 0x0000FFu);
    const std::string file = Slurp(Home("gps.ini"));
    // This reset is saved as well, unlike the pinned datum on the next line.
    EXPECT_EQ(IniValue(file, "Play", "Virtual_Partner_Mode"), "0");
    EXPECT_EQ(IniValue(file, "Coordenadas", "Datum"), "5"); // the file keeps it; the run does not use it
    EXPECT_EQ(IniValue(Slurp(Home("gps03.ini")), "TiempoReal", "ProfileId"), "3");
    // Starting with profile 3 must not create the file of profile 1 on the way.
    EXPECT_FALSE(Exists(Home("gps01.ini")));
}

TEST_F(ConfigInit, TrackRecordingGoesOnOnlyWhenItIsToBeResumed) {
    // Recording is on when start is 1, or when resume and stored are both 1. So 1,0,0 gives 1,
    // while 0,0,1 and 0,1,0 give 0 because half of the second condition is missing.
    struct Case {
        const char *start, *resume, *stored;
        int expected;
    } cases[] = {{"1", "0", "0", 1}, {"0", "0", "1", 0}, {"0", "1", "0", 0}, {"0", "1", "1", 1}};
    for (const Case& k : cases) {
        // The whole file is rewritten before each Start, so nothing saved by the run before
        // reaches the next case.
        Spit(Home("gps.ini"), std::string("[TiempoReal]\r\nGravarTrack_MovingMap_at_Start2=") + k.start +
                                  "\r\nGravarTrack_MovingMap=" + k.stored +
                                  "\r\n[Tracks]\r\nReengancharConElAnterior=" + k.resume + "\r\n");
        auto c = Start();
        EXPECT_EQ(static_cast<int>(c->GravarTrack_MovingMap), k.expected) << k.start << k.resume << k.stored;
    }
}

TEST_F(ConfigInit, AWindowModeThatCannotWorkIsWarnedOnce) {
    Spit(Home("gps.ini"), "[Windows]\r\nWindowsMaximizeMode=1\r\n");
    // Must exist before Start, or the warning raised inside Init would be missed.
    CapturedWarnings warnings;
    auto c = Start();
    // Init is called again on the same object to show that the warning is not repeated.
    c->Init();
    const auto raised = warnings.Of(TConfig::kWarningMaximizar);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(
        raised[0].text.find("TConfig::Init ************ WindowsMaximizeMode=1 en EVC no funciona!! **************"),
        std::string::npos);
    EXPECT_EQ(raised[0].type, 1);
    // The mode is only warned about; its value stays as the file gave it.
    EXPECT_EQ(static_cast<int>(c->WindowsMaximizeMode), 1);
}

TEST_F(ConfigInit, ASecondInitChangesNothing) {
    auto c = Start();
    // These are values that a first Init would change: both 2s to 0, the profile number to the
    // loaded one and the log flag to false. Their survival shows that the second call skips the
    // start rules.
    c->Virtual_Partner_Mode = 2;
    c->Precision_Display = 2;
    c->ProfileId = 9;
    c->log_nmea = true;
    c->Init();
    EXPECT_EQ(static_cast<int>(c->Virtual_Partner_Mode), 2);
    EXPECT_EQ(static_cast<int>(c->Precision_Display), 2);
    EXPECT_EQ(static_cast<int>(c->ProfileId), 9);
    EXPECT_TRUE(c->log_nmea);
}

// A negative number means no profile: none is loaded, and no profile file is created in its place.
TEST_F(ConfigInit, ANegativeProfileLoadsNone) {
    Spit(Home("gps.ini"), "[TiempoReal]\r\nProfile=-1\r\n");
    auto c = Start();
    EXPECT_EQ(c->ProfileLoaded(), -1);
    EXPECT_EQ(static_cast<int>(c->ProfileId), -1);
    EXPECT_FALSE(Exists(Home("gps01.ini")));
}

TEST_F(ConfigInit, FactoryResetRestoresTheDefaultsFile) {
    Spit(Home("factory.ini"), "[Vistas]\r\nVolumen_Hardware=1\r\n");
    auto c = Start();
    // Three values are moved away from what the reset should give. Volumen_Hardware comes back
    // from factory.ini, while Sistema and Datum, which that file lacks, return to their defaults 1
    // and 0.
    c->Sistema = 0;
    c->Volumen_Hardware = false;
    c->Datum = 4;
    c->ResetToDefaults(DString(Home("factory.ini").c_str()));
    EXPECT_EQ(static_cast<int>(c->Sistema), 1);
    EXPECT_TRUE(static_cast<bool>(c->Volumen_Hardware));
    EXPECT_EQ(static_cast<int>(c->Datum), 0);
}

TEST_F(ConfigInit, SettingsFilesAreKeptToTheirOwner) {
    // With no umask, new files would be open to all unless the program itself limits them, so the
    // 0600 found below cannot come from the environment.
    const mode_t previous = ::umask(0);
    Spit(Home("gps02.ini"), "[TiempoReal]\r\nProfileId=2\r\n");
    ::chmod(Home("gps02.ini").c_str(), 0644);
    // There is no gps.ini beside it, and its Profile=2 leads to the gps02.ini prepared above.
    Spit(Home("gps.ini2"), "[TiempoReal]\r\nProfile=2\r\n"); // left by an interrupted save
    ::chmod(Home("gps.ini2").c_str(), 0666);
    {
        auto c = Start();
        c->Sistema = 0;
        c->Unidad_Distancia = 3; // per profile
        ASSERT_TRUE(c->Flush());
        c->LoadProfile(5); // a new profile file
    }
    ::umask(previous);
    // One main file, one profile file that began as 0644 and one created by LoadProfile(5): all
    // have to end as 0600.
    for (const char* name : {"gps.ini", "gps02.ini", "gps05.ini"}) {
        struct stat st;
        ASSERT_EQ(::stat(Home(name).c_str(), &st), 0) << name;
        // The mask leaves out the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    EXPECT_FALSE(Exists(Home("gps.ini2")));
    EXPECT_TRUE(test_support::TempCopiesBeside(Home("gps.ini")).empty());
}

TEST_F(ConfigInit, TheArchiveBoundsComeFromTheFileAndNonsenseKeepsTheDefaults) {
    // The limits are global to the process, so they are noted here and put back in the last line.
    const TLimitesDesenzipa antes = LimitesDesenzipa();
    const TLimitesDesenzipa defecto;
    Spit(Home("gps.ini"), "[Limites]\r\nZip_Max_Total_MB=10\r\nZip_Max_Ratio=50\r\nZip_Ratio_Desde_MB=-4\r\n");
    {
        auto c = Start();
        const TLimitesDesenzipa l = LimitesDesenzipa();
        // Megabytes become bytes by a shift of 20 bits: 10 gives 10485760.
        EXPECT_EQ(l.max_total, int64_t(10) << 20);
        EXPECT_EQ(l.max_ratio, 50);
        // Only the negative entry is refused; the two good ones from the same file still apply.
        EXPECT_EQ(l.ratio_desde, defecto.ratio_desde);
    }
    // A file without them: the program's defaults.
    Spit(Home("gps.ini"), "[General]\r\n");
    // Forgets the folders already looked up and names the program again, so that the next table
    // starts as a new run would.
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    {
        auto c = Start();
        const TLimitesDesenzipa l = LimitesDesenzipa();
        // The first run left 10 MB and a ratio of 50 in the global limits; Init has to replace
        // them even though the file names none.
        EXPECT_EQ(l.max_total, defecto.max_total);
        EXPECT_EQ(l.max_ratio, defecto.max_ratio);
        EXPECT_EQ(l.ratio_desde, defecto.ratio_desde);
    }
    SetLimitesDesenzipa(antes);
}

} // namespace
