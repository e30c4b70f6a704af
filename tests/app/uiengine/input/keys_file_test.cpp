// Tests of the key file "SvKeys.qxml": a hand-written file loads, a saved file reads back the same (and is
// well-formed XML to an independent reader, xmllint), the save never loses the old file, and damaged or
// hostile files give the reader's defaults without a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/uiengine/input/keys_manager.h"
#include "base/known_folders.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"
#include "test_support/windowless_engine.h"

namespace {

using K = TPDAUIEngineKeysManager;
using test_support::Slurp;
using test_support::Spit;

std::string Fixture() {
    return std::string(ORVAN_TEST_DATA) + "/uiengine/keys/SvKeys_hand.qxml";
}

// A fresh folder that is also the application-data folder for the test.
class KeysFileTest : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // The application-data path is one setting for the whole process. It is copied here and
        // put back in TearDown, or later tests would save into a folder that no longer exists.
        saved = TCarpetasConocidas::Ret_Path_AppData().c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData(dir.c_str());
    }
    void TearDown() override { TCarpetasConocidas::Set_this_Path_de_AppData(saved.c_str()); }
    // Loads text written as a file; the load's answer.
    bool LoadText(TPDAUIEngineKeysManager& keys, const std::string& text) {
        Spit(P("keys.qxml"), text);
        return keys.LoadKeysDefinitions(P("keys.qxml").c_str());
    }

    test_support::ScopedEnv home{"ORVAN_HOME", dir};
    std::string saved;
    WindowlessEngine engine;
    // A short name for the manager inside the engine. It must stay below engine, because members
    // are initialised in the order of their declaration.
    TPDAUIEngineKeysManager& keys = engine.keysManager;
};

void ExpectSameLists(TPDAUIEngineKeysManager& a, TPDAUIEngineKeysManager& b) {
    // The counts are asserted before the loops, so no index runs past the shorter list. A failed
    // assertion leaves this helper but not the test that called it.
    ASSERT_EQ(a.replacements.Count(), b.replacements.Count());
    for (int i = 0; i < a.replacements.Count(); ++i) {
        EXPECT_EQ(a.replacements[i]->from, b.replacements[i]->from);
        EXPECT_EQ(a.replacements[i]->to, b.replacements[i]->to);
        EXPECT_STREQ(a.replacements[i]->comments.c_str(), b.replacements[i]->comments.c_str());
    }
    ASSERT_EQ(a.definitions.Count(), b.definitions.Count());
    for (int i = 0; i < a.definitions.Count(); ++i) {
        const K::TKeyDefinition& x = *a.definitions[i];
        const K::TKeyDefinition& y = *b.definitions[i];
        EXPECT_EQ(x.key, y.key) << i;
        EXPECT_EQ(x.key2, y.key2) << i;
        EXPECT_EQ(x.when, y.when) << i;
        EXPECT_STREQ(x.onlyInPages.c_str(), y.onlyInPages.c_str()) << i;
        EXPECT_STREQ(x.command.c_str(), y.command.c_str()) << i;
        EXPECT_STREQ(x.commandAux.c_str(), y.commandAux.c_str()) << i;
        EXPECT_EQ(x.breakPass, y.breakPass) << i;
        EXPECT_EQ(x.editable, y.editable) << i;
        EXPECT_STREQ(x.comments.c_str(), y.comments.c_str()) << i;
        EXPECT_STREQ(x.title.c_str(), y.title.c_str()) << i;
    }
    EXPECT_EQ(a.pressedTicksUmbral, b.pressedTicksUmbral);
    EXPECT_EQ(a.shortLongTicksUmbral, b.shortLongTicksUmbral);
}

TEST_F(KeysFileTest, AHandWrittenFileLoads) {
    ASSERT_TRUE(keys.LoadKeysDefinitions(Fixture().c_str()));
    EXPECT_EQ(keys.pressedTicksUmbral, 200);
    EXPECT_EQ(keys.shortLongTicksUmbral, 800);
    ASSERT_EQ(keys.replacements.Count(), 2);
    EXPECT_EQ(keys.replacements[0]->from, 13);
    EXPECT_EQ(keys.replacements[0]->to, 40);
    EXPECT_STREQ(keys.replacements[0]->comments.c_str(), "Enter is down");
    EXPECT_EQ(keys.replacements[1]->to, 27);
    ASSERT_EQ(keys.definitions.Count(), 4);
    const K::TKeyDefinition& zoom = *keys.definitions[0];
    EXPECT_EQ(zoom.key, 38);
    // The word in the file has become a constant; the four definitions between them cover pressed,
    // two keys, long press and the default for a missing word.
    EXPECT_EQ(zoom.when, K::kWhenPressed);
    EXPECT_STREQ(zoom.onlyInPages.c_str(), "pageMap,pageMenu,");
    EXPECT_STREQ(zoom.command.c_str(), "zoomIn");
    EXPECT_STREQ(zoom.commandAux.c_str(), "2");
    EXPECT_TRUE(zoom.breakPass) << "\"True\" is true";
    EXPECT_TRUE(zoom.editable);
    EXPECT_STREQ(zoom.title.c_str(), "Zoom in");
    EXPECT_STREQ(zoom.comments.c_str(), "up arrow");
    const K::TKeyDefinition& chord = *keys.definitions[1];
    EXPECT_EQ(chord.key, 65);
    EXPECT_EQ(chord.key2, 66);
    EXPECT_EQ(chord.when, K::kWhenTwoKeysPress);
    EXPECT_STREQ(chord.onlyInPages.c_str(), "*");
    EXPECT_FALSE(chord.breakPass);
    EXPECT_STREQ(keys.definitions[2]->onlyInPages.c_str(), "*") << "\"*\" stays the list of every page";
    EXPECT_EQ(keys.definitions[2]->when, K::kWhenLongPressed);
    EXPECT_EQ(keys.definitions[3]->when, K::kWhenUnpress) << "no word";
}

TEST_F(KeysFileTest, ASavedFileReadsBackTheSameAndIsWellFormed) {
    ASSERT_TRUE(keys.LoadKeysDefinitions(Fixture().c_str()));
    // The title holds raw markup characters and also text that already looks escaped. A writer has
    // to turn "&amp;" into "&amp;amp;"; if it left the ampersand alone, the reader would give back
    // a plain "&" and the comparison would fail.
    keys.definitions[0]->title = "Fish & \"chips\" <now> &amp; &lt;";
    keys.definitions[1]->command = "a\"b";
    keys.replacements[1]->comments = "<>&\"";
    keys.pressedTicksUmbral = 123;
    keys.shortLongTicksUmbral = 456;
    ASSERT_TRUE(keys.SaveKeysDefinitions("SvKeys.qxml"));
    const std::string saved = P("SvKeys.qxml");
    ASSERT_TRUE(test_support::Exists(saved)) << "written into the application-data folder";
    EXPECT_TRUE(test_support::TempCopiesBeside(saved).empty());
    // xmllint ends with 0 for well-formed XML and prints nothing with --noout. A machine without
    // the program gives another status, so the test fails there as well. The quotes keep a path
    // with spaces in one piece.
    EXPECT_EQ(std::system(("xmllint --noout '" + saved + "' 2>/dev/null").c_str()), 0) << Slurp(saved);

    // A second engine starts with its own empty lists and default thresholds, so whatever it shows
    // after the load was in the file.
    WindowlessEngine fresh;
    ASSERT_TRUE(fresh.keysManager.LoadKeysDefinitions(saved.c_str()));
    ExpectSameLists(keys, fresh.keysManager);
    EXPECT_EQ(fresh.keysManager.pressedTicksUmbral, 123) << "the thresholds come back from the written element";
}

TEST_F(KeysFileTest, TheSaveKeepsOnlyTheFileNameAndRefusesNone) {
    const K::TKeyDefinition one;
    keys.definitions.Inserta(&one);
    // The folder part "../elsewhere/" is dropped and the file lands in the application-data
    // folder. An empty or null name leaves nothing to write to, so both are refused.
    ASSERT_TRUE(keys.SaveKeysDefinitions("../elsewhere/SvKeys.qxml"));
    EXPECT_TRUE(test_support::Exists(P("SvKeys.qxml")));
    EXPECT_FALSE(keys.SaveKeysDefinitions(""));
    EXPECT_FALSE(keys.SaveKeysDefinitions(nullptr));
}

TEST_F(KeysFileTest, AFailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(keys.LoadKeysDefinitions(Fixture().c_str()));
    ASSERT_TRUE(keys.SaveKeysDefinitions("SvKeys.qxml"));
    const std::string before = Slurp(P("SvKeys.qxml"));
    // A copy planted under the old fixed name is neither written through nor in the way.
    test_support::Spit(P("SvKeys.qxml.part"), "planted");
    // The new file cannot be written whole: the disk is full.
    keys.definitions.Vacia();
    {
        // Sixteen bytes are too few for the document, so the write breaks off in the middle. The
        // inner block lifts the limit again before the files are compared.
        test_support::ScopedFileSizeLimit full(16);
        EXPECT_FALSE(keys.SaveKeysDefinitions("SvKeys.qxml"));
    }
    EXPECT_EQ(Slurp(P("SvKeys.qxml")), before);
    EXPECT_EQ(Slurp(P("SvKeys.qxml.part")), "planted");
    // The half-written copy has to be removed after the failure, not just after a good save.
    EXPECT_TRUE(test_support::TempCopiesBeside(P("SvKeys.qxml")).empty());
}

TEST_F(KeysFileTest, AFileThatCannotBeReadChangesNothing) {
    ASSERT_TRUE(keys.LoadKeysDefinitions(Fixture().c_str()));
    EXPECT_FALSE(keys.LoadKeysDefinitions(P("missing.qxml").c_str()));
    EXPECT_FALSE(keys.LoadKeysDefinitions(dir.c_str())) << "a folder";
    EXPECT_FALSE(keys.LoadKeysDefinitions(nullptr));
    // The counts and the threshold are still those of the fixture, so the lists may not be emptied
    // before the new file has been read.
    EXPECT_EQ(keys.definitions.Count(), 4);
    EXPECT_EQ(keys.replacements.Count(), 2);
    EXPECT_EQ(keys.pressedTicksUmbral, 200);
}

// One damaged file and what must be left of it. The text is a std::string because one case
// contains a zero byte, which would end a C string.
struct BadCase {
    const char* what;
    std::string text;
    int replacements;
    int definitions;
    int pressedUmbral; // -1: left as it was (150)
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
    // Prints the short name when a case fails, in place of the raw bytes of the file.
    return out << c.what;
}

class BadKeyFileTest : public KeysFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadKeyFileTest, DamagedFilesGiveTheReadersDefaults) {
    const BadCase& c = GetParam();
    // The answer is true even for an empty or binary file: it says that the file could be read,
    // not that something useful was in it. That sets these cases apart from a missing file or a
    // folder.
    EXPECT_TRUE(LoadText(keys, c.text));
    EXPECT_EQ(keys.replacements.Count(), c.replacements);
    EXPECT_EQ(keys.definitions.Count(), c.definitions);
    EXPECT_EQ(keys.pressedTicksUmbral, c.pressedUmbral < 0 ? 150 : c.pressedUmbral);
}

std::string Truncated() {
    const std::string whole = Slurp(Fixture());
    // Cut inside the third definition, which the lenient reader still takes, without attributes.
    return whole.substr(0, whole.find("key=\"120\""));
}

// A missing threshold element leaves 150, but one without values sets 0. Only elements directly
// below the root are read, so the definition inside <x> does not count. The binary case passes its
// length, 4, or the string would end at the leading zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadKeyFileTest,
    ::testing::Values(BadCase{"empty", "", 0, 0, -1}, BadCase{"not XML", "hello, keys", 0, 0, -1},
                      BadCase{"binary", std::string("\0\x01\xff<", 4), 0, 0, -1},
                      BadCase{"truncated", Truncated(), 2, 3, 200},
                      BadCase{"a lone root", "<keysDefinitions/>", 0, 0, -1},
                      BadCase{"thresholds without values", "<k><keysAtributes/></k>", 0, 0, 0},
                      BadCase{"a definition without attributes", "<k><keyDefinition/></k>", 0, 1, -1},
                      BadCase{"nested elements are not read", "<k><x><keyDefinition key=\"1\"/></x></k>", 0, 0, -1},
                      BadCase{"unclosed attribute", "<k><keyDefinition key=\"1/></k>", 0, 1, -1}));

TEST_F(KeysFileTest, HostileValuesAreBoundedAndDefaulted) {
    const std::string title(64 * 1024, 'T');
    // Each value breaks a different rule: text without digits gives 0, numbers beyond 32 bits stop
    // at the nearest limit, "12x" keeps its leading 12, and an unknown word becomes the release.
    const std::string text = "<k><keyDefinition key=\"abc\" key2=\"99999999999999\" when=\"sometimes\" title=\"" +
                             title + "\"/><keyReplace from=\"-99999999999999\" to=\"12x\"/></k>";
    ASSERT_TRUE(LoadText(keys, text));
    ASSERT_EQ(keys.definitions.Count(), 1);
    EXPECT_EQ(keys.definitions[0]->key, 0);
    EXPECT_EQ(keys.definitions[0]->key2, INT32_MAX);
    EXPECT_EQ(keys.definitions[0]->when, K::kWhenUnpress);
    // All 65536 characters come back, so a long value is not cut to a fixed length.
    EXPECT_EQ(keys.definitions[0]->title.strlen(), 64 * 1024);
    EXPECT_EQ(keys.replacements[0]->from, INT32_MIN);
    EXPECT_EQ(keys.replacements[0]->to, 12);
}

TEST_F(KeysFileTest, AHundredThousandDefinitionsLoad) {
    std::string text = "<keysDefinitions>\n";
    for (int i = 0; i < 100000; ++i)
        text += "<keyDefinition key=\"" + std::to_string(i) + "\" when=\"press\" command=\"c\"/>\n";
    text += "</keysDefinitions>\n";
    ASSERT_TRUE(LoadText(keys, text));
    ASSERT_EQ(keys.definitions.Count(), 100000);
    // The last entry keeps its own number, so the list has neither a limit below this size nor a
    // changed order.
    EXPECT_EQ(keys.definitions[99999]->key, 99999);
}

} // namespace
