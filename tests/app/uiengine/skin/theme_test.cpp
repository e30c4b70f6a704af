// Tests of themes: filter texts, the choice of theme and inherited rules, merging with the default skin,
// which bitmaps image rules and exclusions take, colour rules (also at element load) and stock colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/element_base/element_fixture.h"
#include "app/uiengine/skin/image_filters.h"
#include "app/uiengine/skin/theme.h"
#include "app/uiengine/skin/ui_xml.h"
#include "graphics/dib.h"

namespace {

// A parsed XML text that stays alive with its tree.
struct Xml {
    // Parse receives only a pointer and no length, so the closing zero has to be there first.
    // Adding it after the parse could also reallocate the buffer and move the text away from under
    // the tree.
    explicit Xml(const std::string& text) : buffer(text.begin(), text.end()) {
        buffer.push_back('\0');
        ok = root.Parse(buffer.data());
    }
    // Declared before root so that it is destroyed after it; members go in reverse order.
    std::vector<char> buffer;
    TPDAUIEngineXml root;
    bool ok = false;
};

// The first colour that a stock colour "which" of the loaded theme names, to tell themes apart.
std::string Which(const TPDAUIEngineTheme& theme) {
    // The packed value holds red in the lowest byte and blue in the third, the reverse of the
    // order in theme texts. A theme colour "ff0000" is therefore 0xFF here and gives "red", while
    // 0xFF0000 is blue.
    TColorIG c;
    if (!theme.GetStockColor("which", c)) return "none";
    return c == TColorIG(0xFF0000u) ? "blue" : c == TColorIG(0x00FF00u) ? "green" : c == TColorIG(0xFFu) ? "red" : "?";
}

// Lists the patterns in the order the theme holds them, so comparing the result checks the order
// of the rules as well as their presence.
std::vector<std::string> ImagePatterns(const TPDAUIEngineTheme& theme) {
    std::vector<std::string> out;
    for (int i = 0; i < theme.ImageRuleCount(); ++i)
        out.push_back(theme.ImageRule(i).image.c_str());
    return out;
}

TEST(Theme, FilterTextsMakeTheirFilters) {
    VectorP<TPDAUIEngineImageFilter> chain(5, 5, true);
    ParseImageFilterChain("brightnesscontrast(150,-20)", chain);
    ASSERT_EQ(chain.Count(), 1);
    auto* bc = dynamic_cast<TPDAUIEngineImageFilterBrightnessContrast*>(chain[0]);
    ASSERT_NE(bc, nullptr);
    // The 150 in the text is limited to 100, while -20 lies within the range and is kept.
    EXPECT_EQ(bc->brightness, 100);
    EXPECT_EQ(bc->contrast, -20);

    // Filter names are matched with their case, so "Opacity(50)" makes nothing, just like an
    // unknown name. Blanks and empty entries between semicolons are skipped. Damaged arguments do
    // not prevent a filter: "opacity((((" still makes one.
    struct Case {
        const char* text;
        int filters;
    } cases[] = {
        {"Opacity(50)", 0}, {"sepia(3)", 0},    {"grayscale; invert ;;flipH", 3},
        {"opacity((((", 1}, {"hsl(1e99,,)", 1}, {"", 0},
        {";;;", 0},
    };
    for (const Case& c : cases) {
        VectorP<TPDAUIEngineImageFilter> made(5, 5, true);
        ParseImageFilterChain(c.text, made);
        EXPECT_EQ(made.Count(), c.filters) << c.text;
    }

    VectorP<TPDAUIEngineImageFilter> fill(5, 5, true);
    ParseImageFilterChain("fill(255,0,0)", fill);
    ASSERT_EQ(fill.Count(), 1);
    // With only three numbers given, the opacity stays at -1, which tells "not given" from any
    // value that was written, such as the 4 below.
    EXPECT_EQ(dynamic_cast<TPDAUIEngineImageFilterFill*>(fill[0])->opacity, -1);

    VectorP<TPDAUIEngineImageFilter> extra(5, 5, true);
    // The filter name counts as the first word, so the five words used are fill, 1, 2, 3 and 4,
    // and the last of them becomes the opacity.
    ParseImageFilterChain("fill(1,2,3,4,5,6)", extra);
    ASSERT_EQ(extra.Count(), 1);
    auto* f = dynamic_cast<TPDAUIEngineImageFilterFill*>(extra[0]);
    EXPECT_EQ(f->red, 1);
    EXPECT_EQ(f->opacity, 4) << "words after the fifth are ignored";

    VectorP<TPDAUIEngineImageFilter> huge(5, 5, true);
    // Reading a number stops at the first character that is no digit, so "1e99" gives 1. Numbers
    // too large for 32 bits end at the nearest limit instead of wrapping round.
    ParseImageFilterChain("hsl(1e99,99999999999,-99999999999)", huge);
    auto* h = dynamic_cast<TPDAUIEngineImageFilterHSL*>(huge[0]);
    EXPECT_EQ(h->hue, 1);
    EXPECT_EQ(h->saturation, INT32_MAX);
    EXPECT_EQ(h->lightness, INT32_MIN);
}

// Shared by the two tests below. "Night" has a capital for the name comparison, late, dusk and day
// form a chain of inheritance, and loop names itself as its source.
constexpr char kThemes[] = R"(<themes>
  <theme name="day"><themerule type="stockcolor" name="which" color="ff0000"/>
    <themerule type="image" image="dayrule"/></theme>
  <theme name="Night"><themerule type="stockcolor" name="which" color="00ff00"/></theme>
  <theme name="dusk" inheritRulesFromTheme="day"><themerule type="image" image="duskrule"/></theme>
  <theme name="late" inheritRulesFromTheme="dusk"><themerule type="image" image="laterule"/></theme>
  <theme name="loop" inheritRulesFromTheme="loop"><themerule type="image" image="looprule"/></theme>
</themes>)";

// Each case checks both the name that Load writes back and the colour of the rules it took, so
// that a right name with another theme's rules would be noticed.
TEST(Theme, LoadChoosesTheRequestedThemeThenTheFallbackThenTheFirst) {
    Xml xml(kThemes);
    ASSERT_TRUE(xml.ok);
    struct Case {
        const char* requested;
        const char* fallback;
        // For "absent" with fallback "gone" neither name exists, and the first theme in the
        // document, day, is taken.
        const char* chosen;
        const char* which;
    } cases[] = {
        {"day", "Night", "day", "red"},       {"absent", "Night", "Night", "green"}, {"absent", "gone", "day", "red"},
        {"night", "", "day", "red"}, // the loader asks in lower case: capitals only as fallback or first
        {"night", "Night", "Night", "green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        TPDAUIEngineTheme theme;
        // Load replaces this name by that of the chosen theme, so it needs a fresh copy of the
        // request in every round.
        DString name(c.requested);
        EXPECT_TRUE(theme.Load(&xml.root, name, c.fallback));
        EXPECT_STREQ(name.c_str(), c.chosen);
        EXPECT_EQ(Which(theme), c.which);
    }
    TPDAUIEngineTheme empty;
    DString name("day");
    // Without a tree, Load still succeeds, leaves the requested name as it was and holds no rules.
    EXPECT_TRUE(empty.Load(nullptr, name, "x"));
    EXPECT_STREQ(name.c_str(), "day");
    EXPECT_EQ(empty.StockColorCount(), 0);
}

TEST(Theme, InheritedRulesComeFirstOneLevelOnly) {
    Xml xml(kThemes);
    struct Case {
        const char* theme;
        // "late" gets dusk's own rule but not the one dusk inherits from day. "loop" finds itself
        // as its source and so gets its rule twice, once as inherited and once as its own, without
        // going round endlessly.
        std::vector<std::string> patterns;
    } cases[] = {
        {"dusk", {"dayrule", "duskrule"}},
        {"late", {"duskrule", "laterule"}},
        {"loop", {"looprule", "looprule"}},
    };
    for (const Case& c : cases) {
        TPDAUIEngineTheme theme;
        DString name(c.theme);
        theme.Load(&xml.root, name, "");
        EXPECT_EQ(ImagePatterns(theme), c.patterns) << c.theme;
    }
}

TEST(Theme, MergeThemesPutsTheDefaultSkinsRulesFirstAndAddsItsThemes) {
    Xml mine(R"(<themes><theme name="day"><themerule type="image" image="mine"/></theme></themes>)");
    Xml defaults(R"(<themes><theme name="day"><themerule type="image" image="d1"/><themerule type="image" image="d2"/>
        </theme><theme name="extra" title="Extra"><themerule type="image" image="e1"/></theme></themes>)");
    // Changes the first tree in place. As the default rules come first, the skin's own rules act
    // after them and can override them: a later stock colour replaces an earlier one, and a later
    // fill paints over an earlier one.
    TPDAUIEngineTheme::MergeThemes(&mine.root, &defaults.root);

    TPDAUIEngineTheme day;
    DString name("day");
    day.Load(&mine.root, name, "");
    EXPECT_EQ(ImagePatterns(day), (std::vector<std::string>{"d1", "d2", "mine"}));
    TPDAUIEngineTheme extra;
    name = "extra";
    extra.Load(&mine.root, name, "");
    // An unknown name would have fallen back to the first theme, day, and been rewritten, so this
    // shows that the added theme was really found.
    EXPECT_STREQ(name.c_str(), "extra");
    EXPECT_EQ(ImagePatterns(extra), (std::vector<std::string>{"e1"}));
    // Day was merged into the existing node and only extra was appended. Two nodes of the same
    // name would make three children.
    ASSERT_EQ(mine.root.children.Count(), 2);
    // The added theme keeps its attributes as well as its rules; "-" would show that the title was
    // lost.
    EXPECT_STREQ(mine.root.children[1]->GetAttribute("title", "-").c_str(), "Extra");
}

// A 2 x 2 opaque red 16-bit bitmap.
std::unique_ptr<TDibIG> RedBitmap() {
    auto b = std::make_unique<TDibIG>();
    b->Crea(2, 2, 16);
    b->SetAllPixels(TColorIG(255, 0, 0));
    return b;
}

std::string ColourOf(const TDibIG& b) {
    const TColorIG c = b.GetPixel(0, 0);
    // Sixteen bits per pixel cannot hold every 8-bit channel value exactly, so each channel is
    // only judged as high or low. One pixel is enough because the test bitmaps have a single
    // colour.
    const bool r = c.Red() > 127, g = c.Green() > 127, bl = c.Blue() > 127;
    return r && !g && !bl ? "red" : !r && g && !bl ? "green" : !r && !g && bl ? "blue" : "other";
}

// Wraps any kind of rule, also colour and stock colour rules, in a theme called "t", the name the
// tests then load. The result is built directly in the caller's variable, so text and tree stay
// together.
Xml ImageRules(const std::string& rules) {
    return Xml("<themes><theme name=\"t\">" + rules + "</theme></themes>");
}

TEST(Theme, ImageRulesMatchBitmapNames) {
    // The text contains a bracket followed by a quote, which would end a plain raw string, hence
    // the ~ in the delimiter.
    const std::string toBlue = R"~( filters="fill(0,0,255)")~";
    struct Case {
        std::string rules;
        // A pattern without stars must equal the whole name, so "arrow" leaves "arrowleft" alone.
        // A "Landscape" ending is not counted, which is why "btn" takes "btnLandscape".
        const char* bitmap;
        // Matching rules run one after another on the same bitmap: blue and then green ends as
        // green. With break="true" on the first one the second does not run and blue remains.
        const char* colour;
    } cases[] = {
        {R"(<themerule type="image" image="*arrow*")" + toBlue + "/>", "arrowLeft", "blue"},
        {R"(<themerule type="image" image="*arrow*")" + toBlue + "/>", "leftarrow", "blue"},
        {R"(<themerule type="image" image="*arrow*")" + toBlue + "/>", "arow", "red"},
        {R"(<themerule type="image" image="arrow")" + toBlue + "/>", "arrow", "blue"},
        {R"(<themerule type="image" image="arrow")" + toBlue + "/>", "arrowleft", "red"},
        {R"(<themerule type="image" image="btn")" + toBlue + "/>", "btnLandscape", "blue"},
        {R"(<themerule type="image" image="*")" + toBlue + R"( break="true"/>)" +
             R"~(<themerule type="image" image="*" filters="fill(0,255,0)"/>)~",
         "any", "blue"},
        {R"(<themerule type="image" image="*")" + toBlue + R"(/>)" +
             R"~(<themerule type="image" image="*" filters="fill(0,255,0)"/>)~",
         "any", "green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules + " / " + c.bitmap);
        Xml xml = ImageRules(c.rules);
        TPDAUIEngineTheme theme;
        DString name("t");
        theme.Load(&xml.root, name, "");
        auto b = RedBitmap();
        // Also true for "arow", which no rule matches and which stays red, and the bitmap is
        // marked premultiplied there too. The result therefore does not say whether a filter ran.
        EXPECT_TRUE(theme.ApplyToBitmap(c.bitmap, b.get()));
        EXPECT_EQ(ColourOf(*b), c.colour);
        EXPECT_TRUE(b->premultiplied);
    }
}

TEST(Theme, ExcludedEntriesExcludeEveryNameTheyContain) {
    Xml xml = ImageRules(R"~(<themerule type="image" image="*" filters="fill(0,0,255)"/>)~");
    TPDAUIEngineTheme theme;
    DString name("t");
    theme.Load(&xml.root, name, "");
    // The test asks whether the bitmap's name occurs within the entry, not the other way round.
    // "off" occurs in "commonoffpressed" and is excluded; "offx" does not and is taken. Case and a
    // "Landscape" ending make no difference.
    theme.Exclude("commonoffpressed");
    struct Case {
        const char* bitmap;
        bool taken;
    } cases[] = {{"off", false}, {"commonOffPressed", false}, {"offLandscape", false}, {"up", true}, {"offx", true}};
    for (const Case& c : cases) {
        auto b = RedBitmap();
        // An excluded bitmap gives false, and the next line checks that its pixels were not
        // touched.
        EXPECT_EQ(theme.ApplyToBitmap(c.bitmap, b.get()), c.taken) << c.bitmap;
        EXPECT_EQ(ColourOf(*b), c.taken ? "blue" : "red") << c.bitmap;
    }
    theme.ClearExcluded();
    auto b = RedBitmap();
    EXPECT_TRUE(theme.ApplyToBitmap("off", b.get()));
}

TEST(Theme, ColourRulesChainUnlessOneBreaksAndHonourPages) {
    // Packed values with red in the lowest byte, so "ff0000" in a rule corresponds to kRed.
    constexpr uint32_t kRed = 0xFF, kBlue = 0xFF0000, kGreen = 0xFF00;
    struct Case {
        const char* rules;
        const char* page;
        // In the first case red becomes blue and the second rule turns that blue into green, so
        // each rule sees the result of the one before. A break on the first rule stops at blue. A
        // rule whose page pattern or source colour does not fit changes nothing.
        uint32_t result;
    } cases[] = {
        {R"(<themerule type="color" color="ff0000" replaceby="0000ff"/>
            <themerule type="color" color="0000ff" replaceby="00ff00"/>)",
         "pagemain", kGreen},
        {R"(<themerule type="color" color="ff0000" replaceby="0000ff" break="True"/>
            <themerule type="color" color="0000ff" replaceby="00ff00"/>)",
         "pagemain", kBlue},
        {R"(<themerule type="color" page="*main*" color="ff0000" replaceby="0000ff"/>)", "pagemain", kBlue},
        {R"(<themerule type="color" page="*main*" color="ff0000" replaceby="0000ff"/>)", "pageother", kRed},
        {R"(<themerule type="color" color="00ff00" replaceby="0000ff"/>)", "pagemain", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        Xml xml = ImageRules(c.rules);
        TPDAUIEngineTheme theme;
        DString name("t");
        theme.Load(&xml.root, name, "");
        TColorIG colour;
        colour.DecodeFromString("ff0000");
        theme.MapColor(c.page, colour);
        // Only the three colour bytes are compared, whatever the top byte holds.
        EXPECT_EQ(colour.col & 0xFFFFFF, c.result) << c.page;
    }
}

TEST(Theme, StockColoursByExactNameTheLaterReplacing) {
    Xml xml = ImageRules(R"(<themerule type="stockcolor" name="chart" color="ff0000"/>
        <themerule type="stockcolor" name="chart" color="00ff00"/><themerule type="stockcolor" name="x" color="0000ff"/>)");
    TPDAUIEngineTheme theme;
    DString name("t");
    theme.Load(&xml.root, name, "");
    // Three rules but two names: the second "chart" overwrites the first and adds no entry.
    EXPECT_EQ(theme.StockColorCount(), 2);
    TColorIG c(0x123456u);
    EXPECT_TRUE(theme.GetStockColor("chart", c));
    EXPECT_EQ(c.col & 0xFFFFFF, 0xFF00u);
    // The start value is one that no rule contains, so the checks below prove that a failed lookup
    // leaves the caller's colour alone. "Chart" fails because of its capital.
    TColorIG untouched(0x123456u);
    EXPECT_FALSE(theme.GetStockColor("Chart", untouched));
    EXPECT_EQ(untouched.col, 0x123456u);
}

TEST(Theme, ManyImageRulesLoad) {
    std::string rules;
    for (int i = 0; i < 10000; ++i)
        rules += "<themerule type=\"image\" image=\"*r" + std::to_string(i) + "*\" filters=\"invert\"/>";
    Xml xml = ImageRules(rules);
    ASSERT_TRUE(xml.ok);
    TPDAUIEngineTheme theme;
    DString name("t");
    theme.Load(&xml.root, name, "");
    EXPECT_EQ(theme.ImageRuleCount(), 10000);
    auto b = RedBitmap();
    // Several patterns fit this name, since "r9999" also contains r9, r99 and r999; the last rule
    // of the list is among them.
    EXPECT_TRUE(theme.ApplyToBitmap("r9999", b.get()));
}

// Elements pass their colours through the theme's colour rules with their page's name as they load.
TEST(Theme, ElementColoursAreMappedAtLoadOnMatchingPages) {
    struct Case {
        const char* page;
        // While skins are being compiled, the colours stay as written in the XML: the third case
        // has a matching page and still expects red.
        bool compiling;
        // Packed like the colours above: 0xFF0000 is the blue from replaceby, 0xFF the red written
        // in the label. "pageMain" fits "*main*" in spite of its capital.
        uint32_t foreground;
    } cases[] = {{"pageMain", false, 0xFF0000}, {"pageOther", false, 0xFF}, {"pageMain", true, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        elementtest::BareEngine engine;
        engine.compilingSkins = c.compiling;
        Xml xml = ImageRules(R"(<themerule type="color" page="*main*" color="ff0000" replaceby="0000ff"/>)");
        DString name("t");
        // The rules have to be in place before the element loads, because its colours are mapped
        // during Load.
        engine.skin.themeRules.Load(&xml.root, name, "");
        // The page supplies the name that the rule's page pattern is compared with, so it is
        // created and loaded before the label that refers to it.
        TPDAUIEngineElementPage page(c.page);
        page.Load(&engine, nullptr, nullptr);
        Xml label(R"(<label foreground="ff0000"/>)");
        elementtest::PlainElement element("label");
        element.Load(&engine, &page, &page, &label.root);
        EXPECT_EQ(element.foreground[0].col & 0xFFFFFF, c.foreground);
    }
}

} // namespace
