// Tests of the TrueType renderer on the installed DejaVu, Liberation and FreeFont faces: the renderer
// chain and face names, style families, size records, the glyph cache and bitmaps, layout (wrapping, soft
// breaks, ellipsis, tabs, pair spacing, line limits), rich-text codes, size fitting, and texts and sizes
// that must neither crash nor register anything.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"
#include "app/uiengine/text/font_renderer_ttf.h"
#include "base/dstring.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "test_support/temp_folder.h"

namespace {

// Drives the TrueType renderer on installed faces, either directly or through a font manager that
// registers files and finds renderers by name. Layout rewrites the text it receives, so tests
// either pass a copy or inspect the rewritten text for line feeds, soft breaks and dots. Many
// expectations compare one measured width with another instead of naming pixel counts. Direction
// and the size increment come from the fixture's settings, which tests change while they are
// installed as the current ones.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation/";
const std::string kFreeFont = "/usr/share/fonts/truetype/freefont/";

// Gives an empty string when the file cannot be opened, so copying a face that is not installed
// produces an empty file.
std::string ReadAllTtf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any file of that name. The stream closes on return, so the bytes are on disk before a
// renderer opens the path.
void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Holds what each test shares: settings, a manager, a temporary folder and at most one renderer
// made by DejaVu().
class TrueTypeFonts : public ::testing::Test {
protected:
    void SetUp() override {
        // The default face belongs to the class, not to one manager, and registering a font can
        // change it. The name is copied into a string so that TearDown can put it back for the
        // tests that follow.
        savedFace = TPDAUIEngineFontManager::DefaultFace().c_str();
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
        folder = temp.Root();
    }
    void TearDown() override {
        manager.Reset();
        TPDAUIEngineSkinSettings::SetCurrent(nullptr);
        TPDAUIEngineFontManager::SetDefaultFaceName(savedFace.c_str());
    }
    // Puts a real face under a made-up file name, which lets a test control the name and the
    // neighbouring style files the renderer sees.
    std::string Copy(const std::string& from, const std::string& name) {
        const std::string to = folder + "/" + name;
        WriteAll(to, ReadAllTtf(from));
        return to;
    }
    TPDAUIEngineFontDescriptor Font(const char* face, int size) {
        TPDAUIEngineFontDescriptor f;
        f.faceName = face;
        f.size = size;
        return f;
    }
    // Each call replaces the renderer, so its caches start empty and a pointer from an earlier
    // call becomes invalid. EXPECT is used because gtest's ASSERT macros cannot stand in a
    // function that returns a value.
    TPDAUIEngineFontRendererTTF* DejaVu() {
        ttf = std::make_unique<TPDAUIEngineFontRendererTTF>((kDejaVu + "DejaVuSans.ttf").c_str(), "", "");
        EXPECT_TRUE(ttf->loaded);
        return ttf.get();
    }
    // Returns the laid-out width with no line limit. Both the text and the descriptor are copied,
    // so the caller's stay as they were.
    int Width(TPDAUIEngineFontRendererTTF& r, const TPDAUIEngineFontDescriptor& f, const char16_t* text,
              int maxWidth = 0, int flags = 0) {
        std::u16string t = text;
        TPDAUIEngineFontDescriptor copy = f;
        // The flag comes from the text itself: without the marker at its head, codes are measured
        // as ordinary letters.
        copy.richText = TPDAUIEngineFontManager::IsRichText(text);
        return r.Layout(copy, t, flags, maxWidth, nullptr, -1).cx;
    }

    std::string savedFace;
    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineFontManager manager{nullptr};
    test_support::TempFolder temp;
    std::string folder;
    // Declared last and so destroyed first, while the manager it may point to and the settings
    // still exist.
    std::unique_ptr<TPDAUIEngineFontRendererTTF> ttf;
};

TEST_F(TrueTypeFonts, ChainRegistersByFileKindAndNamesFaces) {
    Copy(kDejaVu + "DejaVuSans.ttf", "F.ttf");
    WriteAll(folder + "/F.qfont", "not a bitmap font at all");
    WriteAll(folder + "/bad.otf", std::string(3000, '\x5A'));
    WriteAll(folder + "/empty.ttf", "");
    Copy(kDejaVu + "DejaVuSans.ttf", "couriernew.ttf");

    // F.qfont holds no font, yet registering it succeeds through the TrueType file of the same
    // name beside it. The checks below confirm that the result is a TrueType renderer called F.
    EXPECT_TRUE(manager.RegisterFontFile((folder + "/F.qfont").c_str(), folder.c_str(), ""));
    ASSERT_EQ(manager.FindRenderer("F"), 0);
    EXPECT_TRUE(manager.HasTrueTypeFont());
    EXPECT_FALSE(manager.HasBitmapFont());
    EXPECT_EQ(TPDAUIEngineFontManager::DefaultFace(), DString("F"));

    // Damaged, empty and absent files are all refused and leave the count at 1, so they use up no
    // index.
    EXPECT_FALSE(manager.RegisterFontFile((folder + "/bad.otf").c_str(), folder.c_str(), ""));
    EXPECT_FALSE(manager.RegisterFontFile((folder + "/empty.ttf").c_str(), folder.c_str(), ""));
    EXPECT_FALSE(manager.RegisterFontFile((folder + "/missing.ttf").c_str(), folder.c_str(), ""));
    EXPECT_EQ(manager.RendererCount(), 1);

    EXPECT_TRUE(manager.RegisterFontFile((folder + "/couriernew.ttf").c_str(), folder.c_str(), ""));
    // Names are matched without regard to case, and indices follow the order of registration. The
    // name found comes from the file name, since the file holds DejaVu Sans.
    EXPECT_EQ(manager.FindRenderer("cOURIER nEW"), 1);
    EXPECT_TRUE(manager.RegisterFontFile((kLiberation + "LiberationSans-Regular.ttf").c_str(), folder.c_str(), ""));
    EXPECT_EQ(manager.FindRenderer("liberation sans"), 2);
}

TEST_F(TrueTypeFonts, SmallFontRuleFollowsTheIncrement) {
    settings.fontSizeIncrement = 3;
    ASSERT_TRUE(manager.RegisterFontFile((kDejaVu + "DejaVuSans.ttf").c_str(), folder.c_str(), ""));
    TPDAUIEngineFontRendererTTF renderer((kDejaVu + "DejaVuSans.ttf").c_str(), "", "");
    // Checks the limit both through the manager and on a renderer of its own, because either can
    // be called directly: size 5 has no width, size 6 has one.
    for (int size : {5, 6}) {
        TPDAUIEngineFontDescriptor f = Font("DejaVuSans", size);
        const TSizeIG s = manager.MeasureText(f, "Hello", 0, 0);
        EXPECT_EQ(s.cx > 0, size == 6) << size;
        EXPECT_EQ(renderer.MeasureText(f, "Hello", 0, 0).cx > 0, size == 6) << size;
    }
}

TEST_F(TrueTypeFonts, FamiliesFindTheirStyleFiles) {
    struct Case {
        std::string regular;
        int files;
    } cases[] = {{kLiberation + "LiberationSans-Regular.ttf", 4}, {kFreeFont + "FreeSans.ttf", 4}};
    // One family marks its regular file with "-Regular" and the other has no suffix. From either,
    // all four style files must be found and each face filled.
    for (const Case& c : cases) {
        TPDAUIEngineFontRendererTTF r(c.regular.c_str(), "", "");
        ASSERT_TRUE(r.loaded) << c.regular;
        EXPECT_EQ(r.loadedFiles.Count(), c.files) << c.regular;
        for (int face = 0; face < TPDAUIEngineFontRendererTTF::kFaces; ++face)
            EXPECT_TRUE(r.HasFace(face)) << c.regular << " face " << face;
    }
    // This family has no bold italic file, so a request for both styles has to settle for one of
    // them.
    Copy(kDejaVu + "DejaVuSans.ttf", "Foo-Regular.ttf");
    Copy(kDejaVu + "DejaVuSans-Bold.ttf", "Foo-Bold.ttf");
    Copy(kDejaVu + "DejaVuSans-Oblique.ttf", "Foo-Italic.ttf");
    TPDAUIEngineFontRendererTTF foo((folder + "/Foo-Regular.ttf").c_str(), "", "");
    ASSERT_TRUE(foo.loaded);
    EXPECT_EQ(foo.faceName, DString("Foo-Regular"));
    TPDAUIEngineFontDescriptor f = Font("Foo-Regular", 14);
    f.bold = f.italic = true;
    // Italic wins over bold when the combined face is missing. Once italic is cleared, the bold
    // file is chosen.
    EXPECT_EQ(foo.ChooseFace(f), TPDAUIEngineFontRendererTTF::kItalic);
    f.italic = false;
    EXPECT_EQ(foo.ChooseFace(f), TPDAUIEngineFontRendererTTF::kBold);
}

// The pixel size is kept within bounds, while the line height follows the size asked for: 100 is
// rendered at 50 pixels and 6 at 9, yet size 6 has a line height of 7 and size 10000 one of 10001.
TEST_F(TrueTypeFonts, SizeRecordsKeepPixelSizesInRange) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    struct Case {
        int size, pixel;
    } cases[] = {{100, 50}, {6, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(r.GetCachedSize(Font("DejaVuSans", c.size))->pixelSize, c.pixel) << c.size;
    for (int size : {6, 14, 30, 10000})
        EXPECT_EQ(r.GetCachedSize(Font("DejaVuSans", size))->lineHeight, size + 1);
    // Underline values are halved at 20 and below.
    const auto* small = r.GetCachedSize(Font("DejaVuSans", 20));
    const auto* large = r.GetCachedSize(Font("DejaVuSans", 21));
    // The tolerance of 1 absorbs integer rounding and the step from size 20 to 21.
    EXPECT_NEAR(small->underlinePosition * 2, large->underlinePosition, 1);
    EXPECT_GE(large->underlineThickness, 1);
}

TEST_F(TrueTypeFonts, GlyphsAreCachedPerDescriptorWithMarginedPowerOfTwoBitmaps) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor plain = Font("DejaVuSans", 14), shadowed = plain;
    shadowed.shadowed = true;
    auto* size = r.GetCachedSize(plain);
    auto* a = r.GetCachedChar(plain, size, u'g');
    // The same descriptor, size and letter must return the same cached entry. A shadow alone makes
    // a separate entry.
    EXPECT_EQ(r.GetCachedChar(plain, size, u'g'), a);
    EXPECT_NE(r.GetCachedChar(shadowed, size, u'g'), a);

    // The height is taken as an absolute value, because a bitmap's sign can stand for its row
    // order.
    const int w = a->bitmap.Width(), h = std::abs(a->bitmap.Height());
    // A power of two shares no bit with the number below it: 16 & 15 is 0, whereas 24 & 23 is 16.
    EXPECT_EQ(w & (w - 1), 0);
    EXPECT_EQ(h & (h - 1), 0);
    // The 2 allows for one blank pixel on each side of the glyph.
    EXPECT_GE(w, a->bitmapWidth + 2);
    EXPECT_GE(h, a->bitmapRows + 2);
    const uint8_t* bits = a->bitmap.GetBits();
    // Rows are addressed by the byte length of a scan line at 8 bits per pixel, which may exceed
    // the width through padding.
    const int stride = TDibIG::ScanBytes(w, 8);
    int ink = 0;
    // Blank pixels are 255 and ink is darker. The first row and first column must be wholly blank,
    // and the count of pixels below 128 proves that a glyph was drawn at all.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(bits[x], 255) << "top margin " << x;
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(bits[y * stride], 255) << "left margin " << y;
        for (int x = 0; x < w; ++x)
            ink += bits[y * stride + x] < 128;
    }
    EXPECT_GT(ink, 5);

    TRectIG rect;
    int advance = 0, offset = 0;
    // The rectangle covers the glyph inside its larger bitmap, so it starts at (1, 1), past the
    // margin, and ends one beyond the glyph's width and rows.
    TDibIG* bmp = r.GetCharBitmap(u'g', 14, &rect, advance, offset);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 1);
    EXPECT_EQ(rect.right, a->bitmapWidth + 1);
    EXPECT_EQ(rect.bottom, a->bitmapRows + 1);
    EXPECT_EQ(advance, a->advance);
    // The distance from the top of the line to the glyph's first row: with an ascender of 13 and a
    // top of 8 it would be 5.
    EXPECT_EQ(offset, size->ascender - a->top);
}

TEST_F(TrueTypeFonts, WrappingTurnsBreakingBlanksIntoLineFeedsAndSoftBreaksAfterParentheses) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    const int word = Width(r, f, u"gamma");
    std::u16string text = u"alpha beta gamma";
    TPDAUIEngineFontRendererTTF::TLines lines;
    // The width holds "gamma" with 4 pixels to spare but not two words together. Both blanks
    // become line feeds, so the text keeps its length.
    r.Layout(f, text, kTextWordBreak, word + 4, &lines, -1);
    EXPECT_EQ(text, u"alpha\nbeta\ngamma");
    ASSERT_EQ(lines.Count(), 3);
    // The first line ended by wrapping and the last by the end of the text; only the last carries
    // the mark that stops justification.
    EXPECT_EQ(lines.justifyStop[0], 0);
    EXPECT_EQ(lines.justifyStop[2], 1);

    std::u16string paren = u"abcdef(ghijklmnop";
    const int head = Width(r, f, u"abcdef(");
    // There is no blank to replace here, so a soft-break character is inserted after the
    // parenthesis. It takes index 7 and pushes "g" to index 8, which is why nine characters are
    // compared.
    r.Layout(f, paren, kTextWordBreak, head + 5, &lines, -1);
    EXPECT_EQ(paren.substr(0, 9), std::u16string(u"abcdef(") + TPDAUIEngineFontRendererTTF::kSoftBreak + u"g");
}

TEST_F(TrueTypeFonts, LineLimitStopsWrappingAtTheLastAllowedLine) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    std::u16string text = u"one two three four five six";
    TPDAUIEngineFontRendererTTF::TLines lines;
    // At the width of "three" six words cannot fit on two lines, so the count of 2 shows the limit
    // at work and not a natural end.
    r.Layout(f, text, kTextWordBreak, Width(r, f, u"three"), &lines, 2);
    EXPECT_EQ(lines.Count(), 2);
}

TEST_F(TrueTypeFonts, EllipsisCutsTheTextWithinTheWidth) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    std::u16string text = u"A rather long label that does not fit";
    // Room for the first three words only, which forces a cut. The dots count towards the width,
    // so the result must still be within it.
    const int max = Width(r, f, u"A rather long");
    const TSizeIG s = r.Layout(f, text, kTextEllipsis, max, nullptr, -1);
    EXPECT_LE(s.cx, max);
    const size_t dots = text.find(u"...");
    ASSERT_NE(dots, std::u16string::npos) << std::string(text.begin(), text.end());
    // Nothing but blanks may follow the dots; leftover letters would mean the tail had not been
    // removed.
    EXPECT_EQ(text.find_first_not_of(u' ', dots + 3), std::u16string::npos);
}

TEST_F(TrueTypeFonts, TabsStepByFourLettersAAndPairsAdjust) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    // The tab step is built on the letter's bitmap width, not on its advance.
    const int a = r.GetCachedChar(f, r.GetCachedSize(f), u'a')->bitmapWidth;
    ASSERT_GT(a, 0);
    EXPECT_EQ(Width(r, f, u"\t"), 4 * a);
    EXPECT_EQ(Width(r, f, u"\t\t"), 8 * a);
    auto* size = r.GetCachedSize(f);
    const int o = r.GetCachedChar(f, size, u'o')->advance, x = r.GetCachedChar(f, size, u'x')->advance;
    // Taking off the second letter's own advance leaves the effect of the pair, and "vo" must be
    // one pixel tighter than "vx". If both letters advanced 8 and "vx" measured 16, "vo" would
    // measure 15.
    EXPECT_EQ(Width(r, f, u"vo") - o, Width(r, f, u"vx") - x - 1);
}

TEST_F(TrueTypeFonts, TabsStillAdvanceInAFaceWithoutTheLetterA) {
    // A symbol face (fonts-urw-base35) has no "a": tab stops step by its blank instead.
    TPDAUIEngineFontRendererTTF symbols("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", "", "");
    ASSERT_TRUE(symbols.loaded);
    TPDAUIEngineFontDescriptor f = Font("StandardSymbolsPS", 14);
    // Confirms the premise: if the face had an "a", the ordinary rule would apply and the fallback
    // would go untested.
    ASSERT_EQ(symbols.GetCachedChar(f, symbols.GetCachedSize(f), u'a')->bitmapWidth, 0);
    const int one = Width(symbols, f, u"\t");
    EXPECT_GT(one, 0);
    EXPECT_EQ(Width(symbols, f, u"\t\t"), 2 * one);
}

TEST_F(TrueTypeFonts, FitFontSizeSearchesFromFifty) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    // A text that fits at 50 gets 50, although the descriptor asks for 14: the descriptor's size
    // is no upper bound.
    EXPECT_EQ(r.FitFontSize(f, "Hi", TRectIG(0, 0, 400, 200), 0, -1), 50);
    const int w25 = Width(r, Font("DejaVuSans", 25), u"Wide words");
    const int w50 = Width(r, Font("DejaVuSans", 50), u"Wide words");
    // The box is midway between the widths at sizes 25 and 50, so 25 fits and 50 does not. It is
    // tall enough that width alone decides.
    const int fit = r.FitFontSize(f, "Wide words", TRectIG(0, 0, (w25 + w50) / 2, 200), 0, -1);
    EXPECT_GT(fit, 25);
    EXPECT_LT(fit, 50);
}

TEST_F(TrueTypeFonts, RichCodesChangeStyleAndSizeOnlyAfterTheMarker) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14), bold = f;
    bold.bold = true;
    // Only a line's first glyph is moved left by its bearing.
    const int bearingL = r.GetCachedChar(f, r.GetCachedSize(f), u'l')->left;
    // Measured alone, "light" starts a line and its first glyph is shifted left by its bearing.
    // After "Heavy" it is not shifted, so the bearing is added back.
    EXPECT_EQ(Width(r, f, u"\\rorarazudodir;\\b;Heavy\\-b;light"),
              Width(r, bold, u"Heavy") + Width(r, f, u"light") + bearingL);
    // Without the marker the codes are measured as letters, so the text comes out wider than the
    // words alone.
    EXPECT_GT(Width(r, f, u"\\b;Heavy\\-b;light"), Width(r, f, u"Heavylight"));
    // In rich text a doubled backslash stands for a single one.
    EXPECT_EQ(Width(r, f, u"\\rorarazudodir;a\\\\b"), Width(r, f, u"a\\b"));

    struct Case {
        const char16_t* code;
        int lineHeight;
    } cases[] = {{u"\\fontsize:++;", 17}, {u"\\fontsize:+3;", 17}, {u"\\fontsize:18;", 19}, {u"\\fontsize:0;", 15}};
    // Line height is one more than the size, so 17 means the code led to size 16 and 19 means size
    // 18. Size 0 gives 15, which is the original 14 kept.
    for (const Case& c : cases) {
        std::u16string text = std::u16string(u"\\rorarazudodir;") + c.code + u"x";
        TPDAUIEngineFontDescriptor copy = f;
        copy.richText = true;
        EXPECT_EQ(r.Layout(copy, text, 0, 0, nullptr, -1).cy, c.lineHeight) << std::string(text.begin(), text.end());
    }
}

// Images for rich texts by name: a 32 x 32 pin.
TDibIG* PinProvider(void* user, const char* name) {
    // The user pointer must be the very TDibIG given to SetImageProvider, as the cast from void
    // cannot check it. Null tells the renderer that the name is unknown.
    return std::string(name) == "pin" ? static_cast<TDibIG*>(user) : nullptr;
}

TEST_F(TrueTypeFonts, RichImagesFloatOrTakeNoSpaceWhenUnknown) {
    TDibIG pin;
    ASSERT_TRUE(pin.Crea(32, 32, 16));
    manager.SetImageProvider(&PinProvider, &pin);
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    // A renderer built on its own has to be linked to the manager, which holds the image provider.
    r.manager = &manager;
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    // An unknown image adds no width even when the code states a size of 40 by 40.
    EXPECT_EQ(Width(r, f, u"\\rorarazudodir;\\image:nothing|40|40;ab"), Width(r, f, u"ab"));
    const int bearingA = r.GetCachedChar(f, r.GetCachedSize(f), u'a')->left;
    // The image comes first on the line, so "a" loses its shift to the left and its bearing counts
    // again.
    EXPECT_EQ(Width(r, f, u"\\rorarazudodir;\\image:pin;ab"), 32 + Width(r, f, u"ab") + bearingA);

    // Floating left: the first line stands beside the image, later lines below it.
    std::u16string text = u"\\rorarazudodir;\\image:pin|32|32|left;one two three four five six seven eight nine";
    TPDAUIEngineFontDescriptor rich = f;
    rich.richText = true;
    TPDAUIEngineFontRendererTTF::TLines lines;
    const TSizeIG s = r.Layout(rich, text, kTextWordBreak, 200, &lines, -1);
    ASSERT_GE(lines.Count(), 2);
    // The text has to run on past the foot of the 32-pixel image, not stop beside it.
    EXPECT_GE(s.cy, 32 + 5);
    EXPECT_LE(lines.widths[0], 200);
}

// Measured sizes are kept for the texts asked again: each size asked again, after every other case, is the
// size a renderer that never measured anything gives, whatever part of the request differs.
TEST_F(TrueTypeFonts, AMeasureAskedAgainIsTheSizeAFreshRendererGives) {
    // The cases differ in style, size, width, flags, letter case, orientation, text or direction.
    // If the key of the kept sizes left one of these out, one case would be answered with the size
    // of another.
    struct Caso {
        const char* name;
        const char* text;
        int maxWidth, flags;
        bool bold, upper, turned, rtl;
        int size;
    } casos[] = {
        {"plain", "Avenue de la Costa, Monte-Carlo", 0, 0, false, false, false, false, 14},
        {"bold", "Avenue de la Costa, Monte-Carlo", 0, 0, true, false, false, false, 14},
        {"larger", "Avenue de la Costa, Monte-Carlo", 0, 0, false, false, false, false, 20},
        {"wrapped", "Avenue de la Costa, Monte-Carlo", 90, kTextWordBreak, false, false, false, false, 14},
        {"narrower", "Avenue de la Costa, Monte-Carlo", 60, kTextWordBreak, false, false, false, false, 14},
        {"upper case", "Avenue de la Costa, Monte-Carlo", 0, 0, false, true, false, false, 14},
        {"turned", "Avenue de la Costa, Monte-Carlo", 0, 0, false, false, true, false, 14},
        {"arabic", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85", 0, 0, false, false,
         false, false, 14},
        {"arabic right to left", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85", 0, 0,
         false, false, false, true, 14},
    };
    auto font = [&](const Caso& c) {
        TPDAUIEngineFontDescriptor f = Font("DejaVuSans", c.size);
        f.bold = c.bold;
        f.upperCase = c.upper;
        f.orientation = c.turned ? 90 : 0;
        return f;
    };
    // Direction is read from the settings and not passed as an argument, so it is set just for
    // this call and then cleared for the next case.
    auto mide = [&](TPDAUIEngineFontRendererTTF& r, const Caso& c) {
        settings.rtl = c.rtl ? 1 : 0;
        DString text(c.text);
        text.SetCodepage(CP_UTF8_ORVAN);
        const TSizeIG s = r.MeasureText(font(c), text, c.maxWidth, c.flags);
        settings.rtl = 0;
        return s;
    };
    // Reference sizes, each from a new renderer that has nothing kept from an earlier case.
    std::vector<TSizeIG> fresh;
    for (const Caso& c : casos) {
        TPDAUIEngineFontRendererTTF r((kDejaVu + "DejaVuSans.ttf").c_str(), "", "");
        ASSERT_TRUE(r.loaded);
        fresh.push_back(mide(r, c));
    }
    // The cases differ from one another, or a key that leaves a part out would pass unseen.
    EXPECT_NE(fresh[0].cx, fresh[1].cx);
    EXPECT_NE(fresh[0].cy, fresh[2].cy);
    EXPECT_NE(fresh[3].cy, fresh[4].cy);
    // A quarter turn swaps the sides, so the width of the turned text is the height of the plain
    // one.
    EXPECT_EQ(fresh[6].cx, fresh[0].cy);

    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    // One renderer answers all the cases in turn. The second pass repeats each request after all
    // the others have been measured in between.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < std::size(casos); ++i) {
            const TSizeIG s = mide(r, casos[i]);
            EXPECT_EQ(s.cx, fresh[i].cx) << casos[i].name << " pass " << pass;
            EXPECT_EQ(s.cy, fresh[i].cy) << casos[i].name << " pass " << pass;
        }
}

TEST_F(TrueTypeFonts, SimplifyingDrawsACopyAndLeavesTheCallersText) {
    ASSERT_TRUE(manager.RegisterFontFile((kDejaVu + "DejaVuSans.ttf").c_str(), folder.c_str(), ""));
    TPDAUIEngineFontDescriptor f = Font("DejaVuSans", 14);
    f.simplifyCharacters = true;
    // The literal is split because a hex escape takes in every hex digit after it, and "a" is one:
    // joined, it would read as \xF1a.
    DString text("Pe\xF1"
                 "a \xC1gueda");
    text.SetCodepage(1252);
    // Copies the characters; keeping the pointer would compare the buffer with itself even after a
    // change.
    const std::string before = text.c_str();
    manager.MeasureText(f, text, 0, 0);
    IDC dc;
    TRectIG rect(0, 0, 200, 40);
    manager.DrawText(dc, f, TColorIG(0, 0, 0), nullptr, text, rect, 0, -1);
    EXPECT_EQ(std::string(text.c_str()), before);
}

TEST_F(TrueTypeFonts, HostileTextsAndSizesNeitherCrashNorHang) {
    TPDAUIEngineFontRendererTTF& r = *DejaVu();
    // 100000 codes of three characters each, without one visible letter, so code handling that
    // recursed or rescanned the text would show.
    std::u16string manyCodes = u"\\rorarazudodir;";
    for (int i = 0; i < 100000; ++i)
        manyCodes += u"\\b;";
    // Covers a code without its end, a long run of plus signs, a number too large for 64 bits,
    // surplus image fields, empty and malformed colours, one very long word, and an unpaired
    // surrogate with control characters. There are no expectations: the test passes by finishing.
    const std::u16string texts[] = {
        u"\\rorarazudodir;\\b",
        u"\\rorarazudodir;\\fontsize:" + std::u16string(60, u'+') + u";x",
        u"\\rorarazudodir;\\fontsize:99999999999999999999;x",
        u"\\rorarazudodir;\\image:a|1|2|3|4|5|6|7|8|9|10|11|12;x",
        u"\\rorarazudodir;\\color:;\\bgcolor:zz;x\\",
        manyCodes,
        std::u16string(5000, u'W'),
        u"\xD800\xD800\xDC00 \x0003\x0003",
    };
    for (int size : {0, -5, 14, 10000}) {
        TPDAUIEngineFontDescriptor f = Font("DejaVuSans", size);
        for (const std::u16string& t : texts) {
            std::u16string work = t;
            f.richText = TPDAUIEngineFontManager::IsRichText(t.c_str());
            TPDAUIEngineFontRendererTTF::TLines lines;
            r.Layout(f, work, kTextWordBreak | kTextEllipsis, 100, &lines, 3);
            // The first layout may have broken or cut the text, so the second, without width or
            // line limit, starts again from the original.
            work = t;
            r.Layout(f, work, 0, 0, nullptr, -1);
        }
    }
}

} // namespace
