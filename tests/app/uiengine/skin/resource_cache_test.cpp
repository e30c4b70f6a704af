// Tests of the skin's resource cache over the fixture skin family (tests/data/uiengine/skins): the order
// of the skin layers for bitmaps, text files and compiled pages, compiled skins, vector images, the missing
// list, strip cells, reloads after a skin switch, themes at load, addresses and damaged input.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/uiengine/skin/bitmap_addresses.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/pack_file.h"
#include "graphics/dib.h"
#include "test_support/golden_image.h"
#include "test_support/temp_folder.h"
#include "test_support/windowless_engine.h"

namespace {

namespace fs = std::filesystem;
using test_support::Spit;
using test_support::TempFolder;

// Drives the cache through an engine without a window and recognises which file answered by its
// content: bitmaps by a pixel's colour, text files and pages by text that names their own path.
// The fixture points the engine at a skins folder, and a test then changes the engine's settings
// and asks the cache by name. Loaded names and failed names both stay in the cache, so a test that
// needs a new search builds another cache, clears it or reloads. Tests that add files or need
// other layers work in a temporary folder.
std::string FixtureSkins() {
    return std::string(ORVAN_TEST_DATA) + "/uiengine/skins";
}

// The colour of a pixel by its strong channels ("red", "yellow", ...; "black" when none).
std::string ColourAt(const TDibIG* b, int x = 0, int y = 0) {
    // A text for null lets the case tables expect an absent bitmap the same way as a colour.
    if (!b) return "null";
    const TColorIG c = b->GetPixel(x, y);
    const bool r = c.Red() > 127, g = c.Green() > 127, bl = c.Blue() > 127;
    static const char* const names[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    // Red counts 1, green 2 and blue 4, so red with green gives index 3, "yellow".
    return names[(r ? 1 : 0) | (g ? 2 : 0) | (bl ? 4 : 0)];
}

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override { UseSkins(FixtureSkins(), "test"); }
    // Changes the engine's settings only; whatever the cache has already loaded or listed as
    // missing stays there.
    void UseSkins(const std::string& skins, const char* name) {
        engine.skinsPath = skins.c_str();
        engine.skin.name = name;
        engine.skin.defaultSkinName = "default";
        engine.skin.bitmapExtension = "png";
    }

    // Declared before cache, which receives its address, so the engine is constructed first and
    // destroyed last.
    WindowlessEngine engine;
    TPDAUIEngineResourceCache cache{&engine};
};

TEST_F(ResourceCacheTest, BitmapsComeFromTheSkinThenTheDefaultSkinThenBase) {
    struct Case {
        const char* skin;
        const char* extension;
        const char* name;
        const char* colour;
    } cases[] = {
        {"test", "png", "shared", "red"},
        {"test", "png", "onlydefault", "green"},
        {"test", "png", "onlybase", "blue"},
        {"test", "png", "buttons/ok", "yellow"},
        {"test", "png", "cyan.bmp", "cyan"},
        {"test", "png", "nowhere", "null"},
        {"test", "bmp", "cyan", "cyan"},
        {"test", "bmp", "shared", "green"}, // not test/shared.bmp: default/shared.bmp, then default/shared.png
        {"default", "png", "shared", "green"},
        {"default", "png", "onlybase", "blue"},
        {"base", "png", "shared", "white"},
        {"base", "png", "onlydefault", "green"}, // base differs from the default skin, which lends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + c.extension + " " + c.name);
        // A new cache for each case: "shared" is asked for under several skins, and one cache
        // would answer with the bitmap it loaded first.
        TPDAUIEngineResourceCache fresh(&engine);
        engine.skin.name = c.skin;
        engine.skin.bitmapExtension = c.extension;
        EXPECT_EQ(ColourAt(fresh.GetBitmap(c.name)), c.colour);
    }
}

TEST_F(ResourceCacheTest, LandscapeVariantsAreTakenInLandscape) {
    engine.skin.landscape = 1;
    EXPECT_EQ(ColourAt(cache.GetBitmap("banner")), "blue");
    // The first cache already holds "banner" in its landscape form, so the portrait lookup needs a
    // cache of its own.
    TPDAUIEngineResourceCache portrait(&engine);
    engine.skin.landscape = 0;
    EXPECT_EQ(ColourAt(portrait.GetBitmap("banner")), "red");
}

TEST_F(ResourceCacheTest, OneNameGivesOnePointerAndReloadKeepsIt) {
    TDibIG* shared = cache.GetBitmap("shared");
    TDibIG* strip = cache.GetBitmap("icons");
    TDibIG* cell = cache.GetBitmap("icons[0,24,24]");
    TDibIG* base = cache.GetBitmap("onlybase");
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cache.GetBitmap("shared"), shared);
    EXPECT_EQ(cache.GetBitmap("icons[0,24,24]"), cell);
    // The four are the two plain bitmaps, the strip and the cell; the repeated requests add
    // nothing.
    EXPECT_EQ(cache.ResourceCount(), 4);
    const int64_t memory = cache.MemoryUsed();
    // A lower bound at two bytes per pixel: 32 for the 4 x 4 bitmap, 3456 for the 72 x 24 strip
    // and 1152 for the cell, together 4640. "onlybase" is not in the sum.
    EXPECT_GT(memory, 4 * 4 * 2 + 72 * 24 * 2 + 24 * 24 * 2);

    engine.skin.name = "default";
    // The reload replaces pixels inside the existing objects, so pointers handed out before it
    // stay usable. The checks below read through the old pointers for that reason.
    cache.ReloadAll();
    EXPECT_EQ(cache.GetBitmap("shared"), shared);
    EXPECT_EQ(ColourAt(shared), "green") << "the new skin's pixels in the old object";
    EXPECT_EQ(cache.GetBitmap("icons"), strip);
    EXPECT_EQ(ColourAt(strip), "white");
    EXPECT_EQ(cache.GetBitmap("icons[0,24,24]"), cell);
    EXPECT_EQ(ColourAt(cell), "red") << "a cell keeps the pixels cut from the old strip";
    // The reload lists the cell's key as missing, yet the cell itself stays cached with its pixels
    // and still counts among the four.
    EXPECT_TRUE(cache.IsMissing("icons_0"));
    EXPECT_EQ(ColourAt(base), "blue");
    EXPECT_EQ(cache.ResourceCount(), 4);

    // Clear empties the missing list as well as the resources. The test uses none of its earlier
    // pointers from here on.
    cache.Clear();
    EXPECT_EQ(cache.ResourceCount(), 0);
    EXPECT_EQ(cache.MissingCount(), 0);
    EXPECT_EQ(cache.MemoryUsed(), 0);
    EXPECT_EQ(ColourAt(cache.GetBitmap("icons[0,24,24]")), "white") << "cut again from the new strip";
}

TEST_F(ResourceCacheTest, StripCellsAreCutAndCachedUnderTheirKeys) {
    TDibIG* cell = cache.GetBitmap("icons[2,24,24]");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Width(), 24);
    EXPECT_EQ(cell->AHeight(), 24);
    EXPECT_EQ(ColourAt(cell, 0, 0), "blue");
    EXPECT_EQ(ColourAt(cell, 23, 23), "blue");
    // The bracket form carries index, width and height, and leads to the same cached cell as the
    // call with separate arguments.
    EXPECT_EQ(cache.GetBitmapCell("icons", 2, 24, 24), cell);
    EXPECT_EQ(cache.GetBitmap("icons_2"), cell) << "cached under strip, '_', index";
    EXPECT_EQ(ColourAt(cache.GetBitmap("icons[1,24,24]"), 5, 5), "green");

    // A cell reaching past the strip's right edge holds the strip's columns and nothing from outside (a
    // fresh cache: the key names the index only).
    TPDAUIEngineResourceCache fresh(&engine);
    // Cell 2 at width 30 starts at column 60 of a strip that ends at 72, so only columns 0 to 11
    // have a source. Column 11 is therefore blue and column 20 black.
    TDibIG* wide = fresh.GetBitmap("icons[2,30,24]");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Width(), 30);
    EXPECT_EQ(ColourAt(wide, 11, 3), "blue");
    EXPECT_EQ(ColourAt(wide, 20, 3), "black");

    // The list covers negative and too large indexes, unfinished brackets, text for numbers, sizes
    // of zero or less, the wrong count of numbers, and a strip with no name or no file. Index 4
    // would start at 4 * 24 = 96, past the 72 columns. 99999999 * 24 is 2399999976, more than a
    // signed 32-bit integer holds, so a position computed in that type would overflow.
    for (const char* bad : {"icons[-1,24,24]", "icons[4,24,24]", "icons[", "icons[]", "icons[a,b,c]", "icons[1,0,0]",
                            "icons[1,-5,24]", "icons[99999999,24,24]", "icons[0,24,99999999]", "icons[1,2]",
                            "icons[1,2,3,4]", "[0,1,1]", "nowhere[0,1,1]"}) {
        EXPECT_EQ(cache.GetBitmap(bad), nullptr) << bad;
    }
}

// A strip wider than what large images keep as tiles to read later (icons by object type: 80 cells of 32)
// is read whole, so every cell has pixels.
TEST_F(ResourceCacheTest, AStripWiderThanALargeImageIsReadWhole) {
    TempFolder skins;
    skins.MakeFolder("test");
    // Supplies the size and the pixels for the PNG writer. The words are RGB565: 0xF800 is full
    // red, 0x001F full blue.
    struct Franjas {
        int w = 2560, h = 32;
        uint16_t at(int x, int) const { return (x / 32) % 2 ? 0x001F : 0xF800; } // red, blue, red...
    } strip;
    ASSERT_TRUE(goldenimage::EscribePNG(skins.Path("test/types.png"), strip));
    UseSkins(skins.Root(), "test");
    TPDAUIEngineResourceCache fresh(&engine);
    // The picks include the first and the last of the 2560 / 32 = 80 cells. Neighbouring cells
    // differ in colour, so a cut that is off by one cell fails.
    for (int index : {0, 1, 34, 79}) {
        SCOPED_TRACE(index);
        TDibIG* cell = fresh.GetBitmapCell("types", index, 32, 32);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Width(), 32);
        EXPECT_EQ(ColourAt(cell, 16, 16), index % 2 ? "blue" : "red");
    }
}

TEST_F(ResourceCacheTest, CompiledSkinsReadTheirPackOnly) {
    // The pack beside copies of the default skin and "base", as in a skins folder.
    TempFolder skins;
    const std::string pack = std::string(ORVAN_DATA_DIR) + "/../tests/app/uiengine/skins/test.qskin";
    ASSERT_TRUE(fs::exists(pack)) << pack;
    fs::copy_file(pack, skins.Path("test.qskin"));
    // With both folders present, the null results below show that a pack does not borrow bitmaps;
    // without them the same results would prove nothing.
    fs::copy(FixtureSkins() + "/default", skins.Path("default"), fs::copy_options::recursive);
    fs::copy(FixtureSkins() + "/base", skins.Path("base"), fs::copy_options::recursive);
    UseSkins(skins.Root(), "test.qskin");
    // Nothing below calls this object; it is made before the first lookup and lives to the end of
    // the test.
    TArchivoMultipleReadR packReader; // the program makes it at start

    EXPECT_EQ(ColourAt(cache.GetBitmap("buttons/ok")), "yellow") << "a folder name reaches the pack's top level";
    EXPECT_EQ(ColourAt(cache.GetBitmap("ok")), "yellow");
    EXPECT_EQ(ColourAt(cache.GetBitmap("shared")), "red");
    EXPECT_EQ(cache.GetBitmap("onlydefault"), nullptr) << "a pack lends nothing from other skins";
    EXPECT_EQ(cache.GetBitmap("onlybase"), nullptr);
    EXPECT_EQ(std::string(engine.skin.skinFolder.c_str()), skins.Root() + "/test.qskin!/");

    DString name("a.txt"), error;
    // No plain "test" folder was copied here, so this text can only have come out of the pack.
    EXPECT_EQ(cache.ReadSkinTextFile(name, error), "test/a.txt");
    name = "c.txt";
    EXPECT_EQ(cache.ReadSkinTextFile(name, error), "default/c.txt") << "text files still come from the layers";
}

// With vectors wanted, "logo" is loaded from its PNG and still listed as missing. A cache that
// looked at the missing list first would refuse the second request, which is why the pointer is
// compared again. "star" has a vector file and must arrive as a vector image.
TEST_F(ResourceCacheTest, SvgImagesFallBackToPngAndRecordTheMissingVector) {
    engine.skin.svgImages = 1;
    engine.skin.bitmapExtension = "svg";
    TDibIG* logo = cache.GetBitmap("logo");
    EXPECT_EQ(ColourAt(logo), "blue");
    EXPECT_TRUE(cache.IsMissing("logo"));
    EXPECT_EQ(cache.GetBitmap("logo"), logo) << "the loaded resource answers before the missing list";
    TDibIG* star = cache.GetBitmap("star");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->es_Vect());
}

TEST_F(ResourceCacheTest, MissingNamesStayMissingUntilClearOrReload) {
    TempFolder skins;
    UseSkins(skins.Root(), "skin");
    fs::create_directories(skins.Path("skin"));
    EXPECT_EQ(cache.GetBitmap("late"), nullptr);
    EXPECT_TRUE(cache.IsMissing("late"));
    // The two files differ in colour, red for the PNG and cyan for the BMP, so the later checks
    // tell which one was read.
    fs::copy_file(FixtureSkins() + "/test/shared.png", skins.Path("skin/late.png"));
    fs::copy_file(FixtureSkins() + "/test/cyan.bmp", skins.Path("skin/late.bmp"));
    EXPECT_EQ(cache.GetBitmap("late"), nullptr) << "not searched again";
    // The missing list is keyed by the name without folder or extension, so one failure for "late"
    // also blocks these two spellings.
    EXPECT_EQ(cache.GetBitmap("late.bmp"), nullptr) << "the same bare name with another extension";
    EXPECT_EQ(cache.GetBitmap("sub/late"), nullptr) << "the same bare name in another folder";
    // The last argument asks for a reload, which passes over the missing list and finds the PNG
    // added since.
    EXPECT_EQ(ColourAt(cache.GetBitmap("late", false, true)), "red") << "a reload is not refused";
    cache.Clear();
    EXPECT_EQ(ColourAt(cache.GetBitmap("late.bmp")), "cyan");
}

TEST_F(ResourceCacheTest, TextFilesFollowTheLayerOrder) {
    // Within one skin the Landscape name goes before the plain one, and a skin is finished before
    // the next is tried. "../test/a.txt" would lead to a file that exists, so its empty result
    // shows that the path itself is refused.
    struct Case {
        bool landscape;
        const char* name;
        const char* opened; // "" when none opens
    } cases[] = {
        {true, "a.txt", "test/aLandscape.txt"},
        {false, "a.txt", "test/a.txt"},
        {true, "b.txt", "test/b.txt"},
        {true, "c.txt", "default/cLandscape.txt"},
        {false, "c.txt", "default/c.txt"},
        {true, "d.txt", "default/d.txt"},
        {true, "e.txt", "base/eLandscape.txt"},
        {false, "e.txt", "base/e.txt"},
        {true, "f.txt", "base/f.txt"},
        {true, "g.txt", "test/g.txt"},
        {false, "nowhere.txt", ""},
        {false, "../test/a.txt", ""},
        {false, "/etc/hostname", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.landscape ? " landscape" : ""));
        // One cache serves all the cases, and "a.txt" is asked for in both orientations, so an
        // answer kept from the earlier read would fail here.
        engine.skin.landscape = c.landscape;
        // The name goes in as asked and comes back as the file that opened: "a.txt" becomes
        // "aLandscape.txt" in the first case.
        DString name(c.name), error;
        const std::string text = cache.ReadSkinTextFile(name, error);
        EXPECT_EQ(text, c.opened);
        if (*c.opened) {
            EXPECT_STREQ(name.c_str(), fs::path(c.opened).filename().c_str()) << "the name of the file that opened";
        } else {
            EXPECT_FALSE(error.IsEmpty());
        }
    }
}

TEST_F(ResourceCacheTest, CompiledPagesComeFromTheSkinOrTheDefaultSkinNeverBase) {
    struct Case {
        bool landscape;
        const char* page;
        const char* opened;
    } cases[] = {
        {true, "main", "test/mainLandscape.qpage"},
        {false, "main", "test/main.qpage"},
        {true, "other", "default/otherLandscape.qpage"},
        {false, "other", "default/other.qpage"},
        {false, "basepage", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        engine.skin.landscape = c.landscape;
        DString page(c.page), error;
        // The caller owns the returned file, and null means that no layer had the page. The page
        // name is rewritten to the opened file's name, suffix and extension included.
        std::unique_ptr<TFicheroZVK> file = cache.OpenSkinPage(page, error);
        if (!*c.opened) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(page.c_str(), fs::path(c.opened).filename().c_str());
        DString text;
        file->Lee_Todo_Str(text);
        EXPECT_STREQ(text.c_str(), c.opened);
    }
}

TEST_F(ResourceCacheTest, LoadedBitmapsAreThemedExcludedOnesByTheSecondTheme) {
    // Theme "a" paints everything blue and "b" everything green, so the colour of a loaded bitmap
    // tells which theme was applied.
    std::string text = R"~(<themes><theme name="a"><themerule type="image" image="*" filters="fill(0,0,255)"/></theme>
        <theme name="b"><themerule type="image" image="*" filters="fill(0,255,0)"/></theme></themes>)~";
    TPDAUIEngineXml themes;
    ASSERT_TRUE(themes.Parse(text.data()));
    DString a("a"), b("b");
    engine.skin.themeRules.Load(&themes, a, "");
    engine.skin.theme2Rules.Load(&themes, b, "");
    // Only "commonoffpressed" is excluded by name, but "off", which is contained in it, is also
    // expected to take the second theme.
    engine.skin.themeRules.Exclude("commonoffpressed");
    EXPECT_EQ(ColourAt(cache.GetBitmap("arrow")), "blue");
    EXPECT_EQ(ColourAt(cache.GetBitmap("off")), "green");
    EXPECT_EQ(ColourAt(cache.GetBitmap("commonoffpressed")), "green");

    // "arrow" is already cached in blue, so a second cache is needed to see that nothing is themed
    // while skins are being compiled.
    TPDAUIEngineResourceCache compiling(&engine);
    engine.compilingSkins = 1;
    EXPECT_EQ(ColourAt(compiling.GetBitmap("arrow")), "red");
}

TEST_F(ResourceCacheTest, AddressesAnswerOnlyForRegisteredBitmaps) {
    TDibIG own;
    own.Crea(2, 2, 16);
    const DString text = TPDAUIEngineBitmapAddresses::Register(&own);
    ASSERT_TRUE(TPDAUIEngineBitmapAddresses::IsAddressText(text.c_str()));
    // The cache hands back the registered object itself, which remains the test's own local bitmap
    // and is neither copied nor counted.
    EXPECT_EQ(cache.GetBitmap(text.c_str()), &own);
    EXPECT_EQ(cache.ResourceCount(), 0) << "not cached";
    // Once withdrawn, the same text gives null even though the bitmap still exists; the
    // registration decides, not the address.
    TPDAUIEngineBitmapAddresses::Withdraw(&own);
    EXPECT_EQ(cache.GetBitmap(text.c_str()), nullptr);
    // An unregistered number, digits beyond a 64-bit value, letters that are not hexadecimal and a
    // bare prefix must all end in null.
    for (const char* name : {"0x1234", "0x0000000000000000000001", "0xffffffffffffffffff", "0xzz", "0x"})
        EXPECT_EQ(cache.GetBitmap(name), nullptr) << name;
}

TEST_F(ResourceCacheTest, DamagedInputGivesNull) {
    // A name of 10240 characters, far longer than a usual path limit.
    const std::string longName(10 * 1024, 'n');
    // "../test/shared" would reach a real fixture from the skin's folder, so null means the way
    // out of the folder is refused, with either kind of slash. The absolute paths and the empty
    // name must give null too.
    for (const std::string& name :
         {std::string("broken"), std::string("lying.qbmp"), std::string("../test/shared"),
          std::string("..\\test\\shared"), std::string("buttons/../../test/shared"), std::string("/etc/passwd"),
          std::string("\\etc\\passwd"), longName, std::string("")}) {
        EXPECT_EQ(cache.GetBitmap(name.c_str()), nullptr) << name.substr(0, 40);
    }
    EXPECT_EQ(cache.GetBitmap(nullptr), nullptr);
    // Files that exist but cannot be read are listed like absent ones, again by bare name:
    // "lying.qbmp" is entered as "lying".
    EXPECT_TRUE(cache.IsMissing("broken"));
    EXPECT_TRUE(cache.IsMissing("lying"));
}

} // namespace
