// User profiles of a settings file: the names of their files, switching, unloading, copying, deleting
// and the factory reset from a defaults file.
#include <gtest/gtest.h>

#include <string>

#include "base/file_name.h"
#include "settings/typed_settings.h"
#include "settings_home.h"

namespace {

using settings_test::IniValue;
using settings_test::Raw;
using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

// Works on a bare TConfiguracion with a few settings declared by each test, to show which file a
// value comes from and goes to. Settings attach to the table when constructed, Init reads the main
// file, and LoadProfile then exchanges the values of the settings marked as per profile by their
// last argument. Changes are held by the table until they are saved, so the tests call Flush
// before they read values back from the files.
class Profiles : public settings_test::SettingsHome {};

// GetProfileFilename fills a local object, so the name is returned as a std::string that outlives
// it.
std::string Name(const TConfiguracion& c, int n, bool defecto) {
    TStringNomFitx f;
    c.GetProfileFilename(n, defecto, f);
    return f.nom_total();
}

TEST_F(Profiles, FileNamesCarryTheNumberWithAtLeastTwoDigits) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    struct Case {
        int n;
        const char* data;
        const char* defaults;
    } cases[] = {
        {3, "gps03.ini", "gps03.default"}, {100, "gps100.ini", "gps100.default"}, {0, "gps00.ini", "gps00.default"}};
    for (const Case& k : cases) {
        // The number is padded to two digits but not cut: 3 gives gps03 and 100 gives gps100.
        EXPECT_EQ(Name(c, k.n, false), Home(k.data)) << k.n;
        // The defaults file is the program folder's when it is there, else the data root's.
        EXPECT_EQ(Name(c, k.n, true), Home(k.defaults)) << k.n;
        // Putting the file in the program folder is the only change between the two calls, so it
        // alone moves the answer there.
        Spit(Program(k.defaults), "[S]\r\n");
        EXPECT_EQ(Name(c, k.n, true), Program(k.defaults)) << k.n;
    }
    TStringNomFitx plantilla;
    c.GetProfileTemplateFilename(3, plantilla);
    // Templates are looked for under the program folder. This test writes no such file, and the
    // name is formed all the same.
    EXPECT_EQ(std::string(plantilla.nom_total()), Program("profile_templates/gps03.template"));
}

TEST_F(Profiles, SwitchingToAProfileWithoutTheKeyGivesItsDefault) {
    TConfiguracion c("gps.ini", 0);
    // The default is -1, and the last argument makes the setting per profile; the general one
    // below leaves it out and so belongs to the main file.
    TintConfig unidad(true, "Units", "U", &c, -1, true);
    TintConfig general(true, "General", "G", &c, 0);
    c.Init();
    c.LoadProfile(3);
    EXPECT_EQ(c.ProfileLoaded(), 3);
    unidad = 5;
    general = 8;
    c.LoadProfile(100);
    // Profile 100 has no file yet, so the setting must fall back to -1 instead of carrying over
    // the 5.
    EXPECT_EQ(unidad.GetValor(), -1); // not profile 3's value
    EXPECT_EQ(general.GetValor(), 8); // not per profile: untouched by the switch
    c.LoadProfile(3);
    EXPECT_EQ(unidad.GetValor(), 5);
    ASSERT_TRUE(c.Flush());
    EXPECT_EQ(IniValue(Slurp(Home("gps03.ini")), "Units", "U"), "5");
    // The fallback is stored too, so profile 100's file names the key with its default.
    EXPECT_EQ(IniValue(Slurp(Home("gps100.ini")), "Units", "U"), "-1");
    EXPECT_EQ(IniValue(Slurp(Home("gps.ini")), "Units", "U"), "<missing>");
    EXPECT_EQ(IniValue(Slurp(Home("gps.ini")), "General", "G"), "8");
}

// The data file is asked first, then the profile's defaults file, then the setting's own default.
// Here gps04.ini lacks the key, so 12 wins over -1.
TEST_F(Profiles, AProfilesDefaultsFileAnswersKeysItsDataFileLacks) {
    Spit(Home("gps04.default"), "[Units]\r\nU=12\r\n");
    TConfiguracion c("gps.ini", 0);
    TintConfig unidad(true, "Units", "U", &c, -1, true);
    c.Init();
    c.LoadProfile(4);
    EXPECT_EQ(unidad.GetValor(), 12);
}

TEST_F(Profiles, UnloadingKeepsTheValuesAndLaterWritesGoToTheMainFile) {
    TConfiguracion c("gps.ini", 0);
    TintConfig unidad(true, "Units", "U", &c, -1, true);
    c.Init();
    c.LoadProfile(1);
    unidad = 5;
    // Profile -1 unloads: the 5 stays in memory, but there is no longer a profile file to receive
    // the next change.
    c.LoadProfile(-1);
    EXPECT_EQ(c.ProfileLoaded(), -1);
    EXPECT_EQ(unidad.GetValor(), 5);
    unidad = 7;
    ASSERT_TRUE(c.Flush());
    EXPECT_EQ(IniValue(Slurp(Home("gps.ini")), "Units", "U"), "7");
    // The 5 was saved for profile 1, and the later 7 does not touch it.
    EXPECT_EQ(IniValue(Slurp(Home("gps01.ini")), "Units", "U"), "5");
}

TEST_F(Profiles, CloneOntoAProfileWithEitherFileCopiesNothing) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    // The source has both files, so a successful copy has two to make.
    Spit(Home("gps01.ini"), "[S]\r\nk=data\r\n");
    Spit(Home("gps01.default"), "[S]\r\nk=defaults\r\n");
    // Profile 2 has only a defaults file, and in the program folder; profile 3 has only a data
    // file. Either is enough to count as an existing profile.
    Spit(Program("gps02.default"), "[S]\r\nk=theirs\r\n");
    Spit(Home("gps03.ini"), "[S]\r\nk=theirs\r\n");
    EXPECT_FALSE(c.CloneProfileIfNew(1, 2));
    EXPECT_FALSE(c.CloneProfileIfNew(1, 3));
    // A refused copy must not add the missing half either, or the profile would mix two sources.
    EXPECT_FALSE(Exists(Home("gps02.ini")));
    EXPECT_FALSE(Exists(Home("gps03.default")));
    EXPECT_TRUE(c.CloneProfileIfNew(1, 5));
    EXPECT_EQ(Slurp(Home("gps05.ini")), "[S]\r\nk=data\r\n");
    EXPECT_EQ(Slurp(Home("gps05.default")), "[S]\r\nk=defaults\r\n");
}

TEST_F(Profiles, CreateFromATemplateNeverOverwritesADefaultsFile) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    EXPECT_FALSE(c.CreateProfile(9, 6)); // no template
    EXPECT_FALSE(Exists(Home("gps06.default")));
    Spit(Program("profile_templates/gps09.template"), "[Units]\r\nU=3\r\n");
    EXPECT_TRUE(c.CreateProfile(9, 6));
    // The template becomes the new profile's defaults file, so its values answer until the profile
    // stores its own.
    EXPECT_EQ(Slurp(Home("gps06.default")), "[Units]\r\nU=3\r\n");
    Spit(Home("gps07.default"), "mine");
    // True here does not mean that a file was written: the defaults file already there is kept as
    // it was.
    EXPECT_TRUE(c.CreateProfile(9, 7));
    EXPECT_EQ(Slurp(Home("gps07.default")), "mine");
}

TEST_F(Profiles, DeleteDropsTheLoadedProfileAndRemovesBothFiles) {
    TConfiguracion c("gps.ini", 0);
    TintConfig unidad(true, "Units", "U", &c, -1, true);
    c.Init();
    c.LoadProfile(2);
    unidad = 4;
    // Written after the profile was loaded, so that there is a defaults file to remove as well.
    Spit(Home("gps02.default"), "[Units]\r\nU=1\r\n");
    c.DeleteProfile(2);
    // The deleted profile was the loaded one, so the table is left with none.
    EXPECT_EQ(c.ProfileLoaded(), -1);
    EXPECT_FALSE(Exists(Home("gps02.ini")));
    EXPECT_FALSE(Exists(Home("gps02.default")));
    c.DeleteProfile(-1); // nothing to delete
}

TEST_F(Profiles, AssigningTheProfileSettingLoadsThatProfile) {
    TConfiguracion c("gps.ini", 0);
    TintConfigProfile perfil(true, "TiempoReal", "Profile", &c, 1);
    TintConfig unidad(true, "Units", "U", &c, -1, true);
    c.Init();
    EXPECT_TRUE(c.CheckOnly1ProfileConfig());
    // Written after Init, so the 33 can only be read when the assignment below loads profile 3.
    Spit(Home("gps03.ini"), "[Units]\r\nU=33\r\n");
    perfil = 3;
    EXPECT_EQ(c.ProfileLoaded(), 3);
    EXPECT_EQ(unidad.GetValor(), 33);
    EXPECT_EQ(Raw(c, "TiempoReal", "Profile"), "3"); // in the main file
    perfil = 3;                                      // the same number: nothing happens
    EXPECT_EQ(c.ProfileLoaded(), 3);
    {
        // A second profile setting makes the check fail. It leaves the table when its scope ends,
        // and the check holds again.
        TintConfigProfile otro(true, "X", "Profile", &c, 1);
        EXPECT_FALSE(c.CheckOnly1ProfileConfig());
    }
    EXPECT_TRUE(c.CheckOnly1ProfileConfig());
}

TEST_F(Profiles, FactoryResetTakesTheDefaultsFilesContent) {
    // K is in both files, J only in this one, and the section Other has no setting attached.
    Spit(Home("gps.ini"), "[S]\r\nK=5\r\nJ=6\r\n[Other]\r\nold=1\r\n");
    Spit(Home("factory.txt"), "[S]\r\nK=9\r\n");
    TConfiguracion c("gps.ini", 0);
    TintConfig k(true, "S", "K", &c, 1);
    TintConfig j(true, "S", "J", &c, 2);
    c.Init();
    EXPECT_EQ(k.GetValor(), 5);
    EXPECT_EQ(j.GetValor(), 6);
    c.SetByDefault(DString(Home("factory.txt").c_str()));
    EXPECT_EQ(k.GetValor(), 9); // from the defaults file
    EXPECT_EQ(j.GetValor(), 2); // missing there: its default
    ASSERT_TRUE(c.Flush());
    // The reset replaces the content as a whole, so even entries that no setting reads are gone.
    EXPECT_EQ(Slurp(Home("gps.ini")).find("old=1"), std::string::npos);
    EXPECT_EQ(IniValue(Slurp(Home("gps.ini")), "S", "K"), "9");
}

} // namespace
