// Tests of LoadSkin over the fixture skin family (tests/data/uiengine/skins) and the packs the build makes
// of it: the order of the candidates, the version check with the default skin standing in (once), the
// key elements of "skin.xml" and their defaults, themes, style sheets, fonts, the engine's bitmaps and
// damaged descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "app/uiengine/skin/ui_xml.h"
#include "app/uiengine/text/font_descriptor.h"
#include "base/pack_file.h"
#include "base/pack_writer.h"
#include "graphics/dib.h"
#include "test_support/temp_folder.h"
#include "test_support/windowless_engine.h"

namespace {

namespace fs = std::filesystem;
using test_support::Spit;
using test_support::TempFolder;

// The checked-in fixture folder, which tests load from directly. A test that has to change a skin
// works on a SkinsFolder copy, so nothing is written here and the other tests keep their input.
std::string FixtureSkins() {
    return std::string(ORVAN_TEST_DATA) + "/uiengine/skins";
}

// Takes the skin's name without the extension and adds it, so "test" gives ".../skins/test.qskin".
// The pack is a product of the build, so it must have been built before the tests that copy it
// run.
std::string FixturePack(const char* skin) {
    return std::string(ORVAN_DATA_DIR) + "/../tests/app/uiengine/skins/" + skin + ".qskin";
}

// A skins folder of its own holding copies of fixture skins: a name ending in ".qskin" is the build's pack.
class SkinsFolder {
public:
    // Both copies keep the name as listed, so the list states exactly which candidates LoadSkin
    // can find. The copy calls take no error code, so a fixture that does not exist throws and
    // fails the test instead of leaving a folder short of a skin.
    explicit SkinsFolder(std::initializer_list<const char*> skins) {
        for (const char* skin : skins) {
            const std::string name = skin;
            // The size test comes first because name.size() - 6 is unsigned and would wrap for a
            // shorter name.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".qskin") == 0) {
                // FixturePack adds the extension again, so it is cut off here: "test.qskin" is
                // passed as "test" and copied to "test.qskin" in the new folder.
                fs::copy_file(FixturePack(name.substr(0, name.size() - 6).c_str()), folder.Path(name));
            } else {
                fs::copy(FixtureSkins() + "/" + name, folder.Path(name), fs::copy_options::recursive);
            }
        }
    }
    std::string Root() const { return folder.Root(); }
    std::string Path(const char* name) const { return folder.Path(name); }

private:
    TempFolder folder;
};

// The colour of a bitmap's first pixel by its strong channels.
std::string ColourAt(const TDibIG* b) {
    // A bitmap that was not found becomes a text too, so the comparison fails with a readable
    // message instead of a crash.
    if (!b) return "null";
    const TColorIG c = b->GetPixel(0, 0);
    static const char* const names[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    // Red counts 1, green 2 and blue 4 in the index, so a yellow pixel with strong red and green
    // gives 1 + 2 = 3, "yellow". Halving each channel at 127 lets slightly different shades pass
    // as the same colour.
    return names[(c.Red() > 127 ? 1 : 0) | (c.Green() > 127 ? 2 : 0) | (c.Blue() > 127 ? 4 : 0)];
}

// Each test gets its own engine, so a skin loaded in one test cannot show in another. Within a
// test the loads share the engine, and several tests rely on what the load before left in it.
class SkinLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.skinsPath = FixtureSkins().c_str();
        // The fixture skin "test" names no bitmap extension, and a missing one leaves the current
        // value, so this choice holds through the load and the bitmaps are looked for as PNG
        // files.
        engine.skin.bitmapExtension = "png";
    }
    bool Load(const char* name, const char* theme = "", const char* theme2 = "", const char* fallback = "") {
        // LoadSkin appends to the text it is given, so without clearing it the message of one
        // failed load would turn up in the next.
        error = "";
        return engine.LoadSkin(name, theme, theme2, fallback, error);
    }
    // The attributes a label gets from the loaded style sheets.
    std::string StyledLabel() {
        // Parse is given a writable buffer, hence a string variable and not a literal. It is
        // declared before the parsed tree and therefore outlives it.
        std::string xml = "<label/>";
        TPDAUIEngineXml root;
        EXPECT_TRUE(root.Parse(xml.data()));
        engine.skin.styleSheet.ApplyToXml(&root);
        std::string out;
        // The attributes are joined in the order they stand on the element. Sheets add theirs one
        // after another, so the text shows which sheets took part and also in what order they were
        // applied.
        for (int i = 0; i < root.GetAttributeCount(); ++i)
            out += std::string(i ? "," : "") + root.GetAttributeAt(i)->name.c_str() + "=" +
                   root.GetAttributeAt(i)->value.c_str();
        return out;
    }

    // Members are built in the order of declaration and destroyed in reverse, so the reader exists
    // before the engine and is still there when the engine goes. Keep it above the engine.
    TArchivoMultipleReadR packReader; // the program makes it at start
    WindowlessEngine engine;
    DString error;
};

// The cases together fix the order: the folder with the asked name, the pack of that name, then
// the folder "default" and last "default.qskin". With both forms of a skin present the folder
// wins. "base" is in each list, yet the case with "base" alone fails, so it is no candidate.
TEST_F(SkinLoadingTest, TheFirstCandidateThatOpensGivesTheName) {
    struct Case {
        std::initializer_list<const char*> present;
        const char* asked;
        const char* found; // null: the load fails
    } cases[] = {
        {{"test", "test.qskin", "default", "base"}, "test", "test"},
        {{"test", "default", "base"}, "test.qskin", "test"},       // only the folder: the name loses ".qskin"
        {{"test.qskin", "default", "base"}, "test", "test.qskin"}, // only the pack: the name gains it
        {{"test.qskin", "default", "base"}, "test.qskin", "test.qskin"},
        {{"default", "base"}, "nothere", "default"},
        {{"default.qskin", "base"}, "nothere", "default.qskin"},
        {{"default.qskin", "default", "base"}, "nothere", "default"},
        {{"base"}, "nothere", nullptr},
    };
    for (const Case& c : cases) {
        SkinsFolder skins(c.present);
        SCOPED_TRACE(std::string(c.asked) + " -> " + (c.found ? c.found : "fails"));
        // A new engine for each case, so that a name or version left by an earlier case cannot
        // make a failed load look right.
        WindowlessEngine fresh;
        fresh.skinsPath = skins.Root().c_str();
        // A marker that no fixture uses: it must be replaced when the load succeeds and survive
        // when it fails.
        fresh.skin.name = "before";
        DString message;
        const bool loaded = fresh.LoadSkin(c.asked, "", "", "", message);
        EXPECT_EQ(loaded, c.found != nullptr) << message.c_str();
        if (c.found) {
            EXPECT_STREQ(fresh.skin.name.c_str(), c.found);
            // The compiled flag has to agree with the form found and not with the form asked for:
            // asking for "test.qskin" and getting the folder "test" leaves it 0.
            EXPECT_EQ(fresh.skin.compiled != 0, std::string(c.found).find(".qskin") != std::string::npos);
            // The fixtures carry the version the engine requires by default, so the version check
            // does not interfere with the order tested here.
            EXPECT_EQ(fresh.skin.version, 440);
        } else {
            // The message names the last candidate tried, the default skin's pack, and not the
            // skin that was asked for.
            EXPECT_EQ(std::string(message.c_str()),
                      "Invalid Skin, unable to open '" + skins.Root() + "/default.qskin/skin.xml' program will close.");
            EXPECT_STREQ(fresh.skin.name.c_str(), "before") << "the record is unchanged";
            EXPECT_EQ(fresh.skin.version, 0);
        }
    }
}

// Each case sets the version required and, where needed, the version of the default skin. A wrong
// version sends the load to the default skin one time; if that one is wrong too, the load fails,
// and the message ending tells whether the skin was older (439 against 440) or newer (441).
TEST_F(SkinLoadingTest, TheDefaultSkinStandsInForAnotherVersionOnce) {
    const char* kUpdate = "\nYou must update your skins.\nProgram will close.";
    const char* kUpgrade = "\nYou must upgrade your software.\nProgram will close.";
    struct Case {
        const char* what;
        std::initializer_list<const char*> present;
        const char* asked;
        // 0 turns the check off, which is why "v439" loads under its own name in the last case.
        int32_t required;
        int defaultVersion; // written into default/skin.xml when not 0
        const char* loaded; // the record's name; null: fails
        const char* errorEnd;
    } cases[] = {
        {"older", {"v439", "default", "base"}, "v439", 440, 0, "default", ""},
        {"newer", {"v441", "default", "base"}, "v441", 440, 0, "default", ""},
        {"no version", {"noversion", "default", "base"}, "noversion", 440, 0, "default", ""},
        {"the default found as a pack", {"v441", "default.qskin", "base"}, "v441", 440, 0, "default.qskin", ""},
        {"the default itself older", {"default", "base"}, "default", 440, 439, nullptr, kUpdate},
        {"the default itself newer", {"default", "base"}, "default", 440, 441, nullptr, kUpgrade},
        {"a stand-in of the wrong version", {"v441", "default", "base"}, "v441", 440, 439, nullptr, kUpdate},
        // Found as "default.qskin", the default never has the name "default" that would end the replacing.
        {"the default as a pack of the wrong version",
         {"test", "default.qskin", "base"},
         "test",
         441,
         0,
         nullptr,
         kUpdate},
        {"no required version", {"v439", "default", "base"}, "v439", 0, 0, "v439", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinsFolder skins(c.present);
        // Overwrites the description in the temporary copy. The cases that use this all list
        // "default" as a folder, so the file written is the one that LoadSkin reads.
        if (c.defaultVersion)
            Spit(skins.Path("default/skin.xml"), "<skin version=\"" + std::to_string(c.defaultVersion) + "\"/>");
        WindowlessEngine fresh;
        fresh.skinsPath = skins.Root().c_str();
        fresh.skin.requiredVersion = c.required;
        // The text put in beforehand shows that the error is added behind what the caller already
        // has.
        DString message("Earlier text.");
        const bool loaded = fresh.LoadSkin(c.asked, "", "", "", message);
        EXPECT_EQ(loaded, c.loaded != nullptr) << message.c_str();
        if (c.loaded) {
            EXPECT_STREQ(fresh.skin.name.c_str(), c.loaded);
            if (std::string(c.loaded) != c.asked) {
                EXPECT_STREQ(fresh.skin.defaultSkinName.c_str(), c.loaded) << "the record names the skin loaded";
            }
        } else {
            const std::string text = message.c_str();
            // rfind with position 0 looks at the start alone, so this is a test for a prefix.
            EXPECT_EQ(text.rfind("Earlier text.Invalid Skin version '", 0), 0u) << text;
            // An ASSERT, because the subtraction in the next statement would wrap if the text were
            // shorter than the expected ending.
            ASSERT_GE(text.size(), std::strlen(c.errorEnd));
            EXPECT_EQ(text.substr(text.size() - std::strlen(c.errorEnd)), c.errorEnd);
        }
    }

    // The exact text for the default skin, and any version with the check off.
    {
        SkinsFolder skins({"default", "base"});
        Spit(skins.Path("default/skin.xml"), "<skin version=\"439\"/>");
        WindowlessEngine fresh;
        fresh.skinsPath = skins.Root().c_str();
        DString message;
        EXPECT_FALSE(fresh.LoadSkin("default", "", "", "", message));
        EXPECT_STREQ(message.c_str(),
                     "Invalid Skin version 'default v.439', needed '440'.\nYou must update your skins.\nProgram will "
                     "close.");
    }
    for (const char* old : {"v439", "v441", "noversion"}) {
        // With the check off, a skin that is older, newer or without a version loads under its own
        // name and the default skin does not step in.
        engine.skin.checkVersion = 0;
        EXPECT_TRUE(Load(old)) << old;
        EXPECT_STREQ(engine.skin.name.c_str(), old);
    }
}

TEST_F(SkinLoadingTest, KeyElementsAndTheirDefaults) {
    // A value other than the one from SetUp, so that finding it after the load proves it was left
    // alone and not set to some built-in default. The button sound below serves the same purpose.
    engine.skin.bitmapExtension = "bmp";
    engine.skin.soundButton = "kept";
    ASSERT_TRUE(Load("test")) << error.c_str();
    const TPDAUIEngineSkinSettings& s = engine.skin;
    EXPECT_EQ(s.version, 440);
    EXPECT_STREQ(s.author.c_str(), "Orvan tests");
    EXPECT_STREQ(s.title.c_str(), "Test skin");
    EXPECT_STREQ(s.description.c_str(), "Fixture of the skin loader");
    EXPECT_STREQ(s.defaultSkinName.c_str(), "default");
    EXPECT_STREQ(s.fontName.c_str(), "Test Sans");
    EXPECT_EQ(s.fontSizeIncrement, 2);
    EXPECT_EQ(s.fontSizeIncrementRTL, -1);
    EXPECT_STREQ(s.bitmapExtension.c_str(), "bmp") << "missing: the current one stays";
    EXPECT_STREQ(s.soundButton.c_str(), "kept");
    EXPECT_STREQ(s.soundClick.c_str(), "testclick");
    // Three map positions cover the three ways a value can arrive: given, an element without a
    // value, and no element. The last two both end in "50;50", unlike the extension and the button
    // sound, where a missing element keeps the current setting.
    EXPECT_STREQ(s.carMapPosition.c_str(), "40;70");
    EXPECT_STREQ(s.carMapPosition3D.c_str(), "50;50") << "an element without value";
    EXPECT_STREQ(s.carMapPositionFullScreen.c_str(), "50;50") << "a missing element";
    EXPECT_EQ(s.svgImages, 0);
    EXPECT_EQ(s.screenPageTransitionsEnabled, 1);
    EXPECT_EQ(s.compiled, 0);

    // Small descriptions written on the spot, one per row. The key picks which setting is
    // compared, and the expected text is what that setting looks like when printed.
    struct Case {
        const char* folder;
        const char* xml;
        const char* key; // what is checked
        std::string expected;
    } cases[] = {
        {"myZundaSkin", "<skin/>", "svgImages", "1"},
        {"ZUNDA", "<skin/>", "svgImages", "0"},
        {"morlecca2", "<skin/>", "svgImages", "1"},
        {"t1", "<skin><screenPageTransitionsEnabled value=\"TRUE\"/></skin>", "transitions", "0"},
        {"t2", "<skin><screenPageTransitionsEnabled value=\"True\"/></skin>", "transitions", "1"},
        {"t3", "<skin><screenPageTransitionsEnabled value=\"no\"/></skin>", "transitions", "0"},
        {"t4", "<skin/>", "transitions", "1"},
        {"n1", "<skin version=\"4.4e2\"><fontSizeIncrement value=\"3.9\"/></skin>", "numbers", "4 3"},
        {"n2", "<skin version=\"-1\"><fontSizeIncrement value=\"big\"/></skin>", "numbers", "-1 0"},
        {"n3", "<skin version=\"99999999999999\"/>", "numbers", "2147483647 0"},
        {"truncated", "<skin version=\"440\"><fontName value=\"Cut", "numbers", "440 0"},
        {"notxml", "this is not XML at all", "numbers", "0 0"},
        {"d1", "<skin><defaultSkinName value=\"base\"/></skin>", "default", "base"},
        {"d2", "<skin><defaultSkinName value=\"../../etc\"/></skin>", "default", "default"},
        {"d3", "<skin><defaultSkinName value=\"..\"/></skin>", "default", "default"},
        {"d4", "<skin><defaultSkinName/></skin>", "default", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SkinsFolder skins({"default", "base"});
        Spit(skins.Path((std::string(c.folder) + "/skin.xml").c_str()), c.xml);
        WindowlessEngine fresh;
        fresh.skinsPath = skins.Root().c_str();
        // Most of these descriptions have no version or a wrong one. With the check on, the
        // default skin would stand in and its settings would be compared instead.
        fresh.skin.checkVersion = 0;
        DString message;
        ASSERT_TRUE(fresh.LoadSkin(c.folder, "", "", "", message)) << message.c_str();
        std::string got;
        // Turned into a string so that the comparisons below look at the text and not at pointers.
        const std::string key = c.key;
        // These descriptions hold no key elements, so the flag comes from the skin's name. A part
        // of the name is enough, as in "myZundaSkin", but the case must match: "ZUNDA" gives 0.
        if (key == "svgImages") got = std::to_string(fresh.skin.svgImages);
        // The spelling counts: "True" switches the transitions on, while "TRUE" and "no" switch
        // them off. Leaving the element out means on.
        if (key == "transitions") got = std::to_string(fresh.skin.screenPageTransitionsEnabled);
        // Numbers are read as whole numbers up to the first character that does not fit: "4.4e2"
        // gives 4, "3.9" gives 3 and "big" gives 0. A value too large stops at 2147483647. A
        // description cut off in the middle keeps what came before the cut, here version 440.
        if (key == "numbers")
            got = std::to_string(fresh.skin.version) + " " + std::to_string(fresh.skin.fontSizeIncrement);
        // The name becomes part of a path, so one that leads out of the skins folder, such as
        // "../../etc" or "..", is dropped for "default". A plain name like "base" is accepted.
        if (key == "default") got = fresh.skin.defaultSkinName.c_str();
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SkinLoadingTest, ThemesMergeWithTheDefaultSkinAndStoreTheNamesInEffect) {
    // Set before the load, because the count of 1 checked below shows that loading a skin replaces
    // the image rules but leaves this list as it was.
    engine.skin.themeRules.Exclude("commonoff");
    // One load covers three paths: "NIGHT" is found only after being made lower case, "nosuch" is
    // not found, and "day" is the fallback that takes its place as the second theme.
    ASSERT_TRUE(Load("test", "NIGHT", "nosuch", "day")) << error.c_str();
    EXPECT_STREQ(engine.skin.theme.c_str(), "night") << "lower case, then found";
    EXPECT_STREQ(engine.skin.theme2.c_str(), "day") << "the fallback in effect";
    EXPECT_STREQ(engine.skin.themeList.c_str(), "night=Night;day=day;");
    ASSERT_EQ(engine.skin.themeRules.ImageRuleCount(), 2) << "the default skin's rule first, then the skin's";
    EXPECT_STREQ(engine.skin.themeRules.ImageRule(0).image.c_str(), "defaultnight");
    EXPECT_STREQ(engine.skin.themeRules.ImageRule(1).image.c_str(), "testnight");
    EXPECT_STREQ(engine.skin.theme2Rules.ImageRule(1).image.c_str(), "testday");
    EXPECT_EQ(engine.skin.themeRules.ExcludedCount(), 1) << "the excluded list is the application's";

    // A pack never merges; a missing theme with no fallback takes the first.
    SkinsFolder skins({"test.qskin", "default", "base"});
    // The new folder has no "test" folder, so asking for "test" now ends at the pack.
    engine.skinsPath = skins.Root().c_str();
    ASSERT_TRUE(Load("test", "nosuch", "day", "")) << error.c_str();
    EXPECT_STREQ(engine.skin.name.c_str(), "test.qskin");
    EXPECT_STREQ(engine.skin.theme.c_str(), "night");
    // The engine still held two rules from the load above, so a count of 1 also shows that a load
    // starts the rules afresh and does not add to them.
    ASSERT_EQ(engine.skin.themeRules.ImageRuleCount(), 1);
    EXPECT_STREQ(engine.skin.themeRules.ImageRule(0).image.c_str(), "testnight");
    EXPECT_STREQ(engine.skin.themeList.c_str(), "night=Night;day=day;");

    // The default skin asking to inherit from itself does not get its rules twice.
    SkinsFolder selfish({"default", "base"});
    // Here the default skin is both the skin being loaded and the one to inherit from. Reading it
    // for both roles would give the rule "x" two times and a count of 2.
    Spit(selfish.Path("default/skin.xml"), "<skin version=\"440\"><themes inheritsFromDefaultSkin=\"true\">"
                                           "<theme name=\"night\"><themerule type=\"image\" image=\"x\"/></theme>"
                                           "</themes></skin>");
    engine.skinsPath = selfish.Root().c_str();
    ASSERT_TRUE(Load("default", "night")) << error.c_str();
    EXPECT_EQ(engine.skin.themeRules.ImageRuleCount(), 1);
}

TEST_F(SkinLoadingTest, StyleSheetsJoinBaseDefaultAndSkin) {
    ASSERT_TRUE(Load("test")) << error.c_str();
    // Each sheet adds its own marker and a value for "v". The three values appear side by side in
    // the order base, default, skin, so a sheet left out, applied two times or moved would change
    // this text.
    EXPECT_EQ(StyledLabel(), "fromBase=base,v=base,fromDefault=default,v=default,fromTest=test,v=test");

    // A pack's own sheet comes from the pack; the others from the folders.
    {
        SkinsFolder skins({"test.qskin", "default", "base"});
        engine.skinsPath = skins.Root().c_str();
        ASSERT_TRUE(Load("test")) << error.c_str();
        EXPECT_EQ(StyledLabel(), "fromBase=base,v=base,fromDefault=default,v=default,fromTest=test,v=test");
    }
    // With "base" as the default skin, two sheets.
    {
        SkinsFolder skins({"test", "base"});
        // The description replaces the copied one but keeps version 440, so the check passes
        // without a "default" skin in the folder.
        Spit(skins.Path("test/skin.xml"), "<skin version=\"440\"><defaultSkinName value=\"base\"/></skin>");
        engine.skinsPath = skins.Root().c_str();
        ASSERT_TRUE(Load("test")) << error.c_str();
        EXPECT_EQ(StyledLabel(), "fromBase=base,v=base,fromTest=test,v=test");
        // One rule for each sheet. "base" is both the common sheet and the default skin's, and
        // still counts a single time.
        EXPECT_EQ(engine.skin.styleSheet.RuleCount(), 2);
    }
    // When no sheet opens, the rules in force stay.
    {
        // Neither "base" nor "default" is there, so no sheet can be opened. The 2 rules expected
        // below come from the block above, so the two blocks must stay in this order.
        SkinsFolder skins({"v441"});
        engine.skinsPath = skins.Root().c_str();
        engine.skin.checkVersion = 0;
        ASSERT_TRUE(Load("v441")) << error.c_str();
        EXPECT_EQ(engine.skin.styleSheet.RuleCount(), 2);
    }
}

TEST_F(SkinLoadingTest, FontsOfTheSkinOrTheStandardFace) {
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    SkinsFolder skins({"base"});
    fs::create_directories(skins.Path("fonts"));
    // The faces come from the system's Liberation fonts. Where they are not installed at this
    // path, the copy throws and the test fails.
    fs::copy_file(liberation + "LiberationSans-Regular.ttf", skins.Path("fonts/a.ttf"));
    fs::copy_file(liberation + "LiberationMono-Regular.ttf", skins.Path("fonts/b.ttf"));
    // Four entries but two usable ones: the empty entry and the path leading out of the skin's
    // folder must not produce a renderer.
    Spit(skins.Path("fonts/skin.xml"), "<skin><embeddedFontNames value=\"a.ttf,,b.ttf,../base/x.ttf\"/></skin>");
    Spit(skins.Path("nofonts/skin.xml"), "<skin><embeddedFontNames value=\"missing.ttf\"/></skin>");
    engine.skinsPath = skins.Root().c_str();
    engine.skin.checkVersion = 0;

    ASSERT_TRUE(Load("fonts")) << error.c_str();
    EXPECT_EQ(engine.fontManager.RendererCount(), 2);
    // A face is known by its file name without the extension, and the numbers follow the order of
    // the list.
    EXPECT_EQ(engine.fontManager.FindRenderer("a"), 0);
    EXPECT_EQ(engine.fontManager.FindRenderer("b"), 1);

    ASSERT_TRUE(Load("nofonts")) << error.c_str();
    ASSERT_EQ(engine.fontManager.RendererCount(), 1) << "the earlier skin's fonts went; the standard face came";
    EXPECT_EQ(engine.fontManager.FindRenderer("arial"), 0) << "the face keeps the name its path gives";
    // Left as constructed on purpose: text without a chosen face must still find a renderer after
    // a skin that brought no usable font.
    TPDAUIEngineFontDescriptor font;
    EXPECT_GT(engine.MeasureText(font, DString("Wide"), 1000, 0).cx, 0) << "descriptors that default to arial find it";
}

TEST_F(SkinLoadingTest, ACompiledSkinsFontsOpenFromInsideItsPack) {
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    SkinsFolder skins({"base"});
    // The pack is put together here because it needs a real font and a damaged one side by side.
    // It has no folder next to it, so the fonts can come only from the pack.
    TArchivoMultipleWrite pack;
    ASSERT_TRUE(pack.AnyadeDatos("skin.xml", "<skin><embeddedFontNames value=\"a.ttf,b.ttf\"/></skin>"));
    ASSERT_TRUE(pack.AnyadeFichero("a.ttf", liberation + "LiberationMono-Regular.ttf"));
    ASSERT_TRUE(pack.AnyadeDatos("b.ttf", "not a font"));
    DString packError;
    ASSERT_TRUE(pack.Escribe(skins.Path("packed.qskin"), packError)) << packError.c_str();
    engine.skinsPath = skins.Root().c_str();
    engine.skin.checkVersion = 0;

    ASSERT_TRUE(Load("packed")) << error.c_str();
    EXPECT_STREQ(engine.skin.name.c_str(), "packed.qskin");
    ASSERT_EQ(engine.fontManager.RendererCount(), 1)
        << "the damaged member is no face; the arial fallback is not needed";
    EXPECT_EQ(engine.fontManager.FindRenderer("a"), 0);
    TPDAUIEngineFontDescriptor font;
    font.faceName = "a";
    // In a monospaced face four narrow letters are as wide as four wide ones, which a proportional
    // fallback would not give. That makes the width a test of which face was really used.
    const int narrow = engine.MeasureText(font, DString("iiii"), 1000, 0).cx;
    // Without this, two widths of 0 would pass as equal in the next check.
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(narrow, engine.MeasureText(font, DString("WWWW"), 1000, 0).cx) << "the packed monospaced face draws";
}

TEST_F(SkinLoadingTest, TheEngineBitmapsShowTheNewSkinThroughTheSamePointers) {
    ASSERT_TRUE(Load("test")) << error.c_str();
    // These pointers are taken once and kept over the second load, as a caller holding a bitmap
    // would do.
    TDibIG* shared = engine.resources.GetBitmap("shared");
    TDibIG* onlybase = engine.resources.GetBitmap("onlybase");
    EXPECT_EQ(ColourAt(shared), "red");
    ASSERT_TRUE(Load("default")) << error.c_str();
    EXPECT_EQ(engine.resources.GetBitmap("shared"), shared);
    // Read through the old pointer: the object stayed and its picture changed from the test skin's
    // to the default skin's.
    EXPECT_EQ(ColourAt(shared), "green");
    EXPECT_EQ(engine.resources.GetBitmap("onlybase"), onlybase);
    // Only "base" has this bitmap, so it is found there under either skin and its colour does not
    // change.
    EXPECT_EQ(ColourAt(onlybase), "blue");
}

TEST_F(SkinLoadingTest, LargeAndDamagedDescriptionsGiveTheDefaults) {
    SkinsFolder skins({"default", "base"});
    std::string many = "<skin version=\"440\"><themes>";
    // The names differ because each contains the length reached so far, which grows every turn.
    // The opening text has 28 characters, so the first theme is "t28". The loop ends once the text
    // reaches 102400 characters.
    while (many.size() < 100 * 1024)
        many += "<theme name=\"t" + std::to_string(many.size()) + "\"><themerule type=\"image\" image=\"x\"/></theme>";
    many += "</themes></skin>";
    Spit(skins.Path("many/skin.xml"), many);
    Spit(skins.Path("empty/skin.xml"), "");
    // The length is given because the text contains null characters, where a plain C string would
    // end. It is nine characters and the literal's own terminator.
    Spit(skins.Path("binary/skin.xml"), std::string("\0\xff<\0<<>>\"", 10));
    engine.skinsPath = skins.Root().c_str();
    ASSERT_TRUE(Load("many")) << error.c_str();
    // Far longer than any list in the other tests, to show that it is not cut to a small buffer.
    EXPECT_GT(engine.skin.themeList.strlen(), 10000);
    // No theme was asked for and there is no fallback, so the first theme applies, with its single
    // rule. The rules of the other themes must not be collected.
    EXPECT_EQ(engine.skin.themeRules.ImageRuleCount(), 1);
    for (const char* damaged : {"empty", "binary"}) {
        EXPECT_TRUE(Load(damaged)) << damaged;
        EXPECT_STREQ(engine.skin.name.c_str(), "default") << "version 0: the default skin stands in";
        engine.skin.checkVersion = 0;
        EXPECT_TRUE(Load(damaged)) << damaged;
        EXPECT_STREQ(engine.skin.name.c_str(), damaged);
        EXPECT_STREQ(engine.skin.carMapPosition.c_str(), "50;50");
        // Switched on again, since the next damaged skin has to begin with the version check in
        // force.
        engine.skin.checkVersion = 1;
    }
}

} // namespace
