// Tests of the themes' image filters: each filter's rule on a bitmap of odd width (padded rows), the
// padding left alone, bitmaps without alpha plane, and agreement with ImageMagick on the same picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/uiengine/skin/image_filters.h"
#include "base/byte_order.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"

namespace {

// Runs filters in place on small generated 16-bit bitmaps and compares the results with values
// computed here. MakePicture fills a bitmap, Word and Alpha reach its two planes, and R8, G8, B8
// and Pack convert between RGB565 words and 0 to 255 channels. In the table test each case pairs a
// factory from Make with an Expect rule, which derives the wanted pixel from a second, unfiltered
// copy. Further tests pin literal edge values, bitmaps that start without an alpha plane, a 24-bit
// bitmap and null, and stored pictures from another program.
constexpr int kWidth = 7; // odd: every 16-bit row carries one padding word
constexpr int kHeight = 5;
constexpr uint16_t kPaddingWord = 0xA55A;
constexpr uint8_t kPaddingAlpha = 0x5A;

// Widening multiplies and does not replicate bits, so full red is 31 * 8 = 248, full green 63 * 4
// = 252, and white is never 255 here. The expected values in the rules below depend on this scale.
int R8(uint16_t w) {
    return ((w >> 11) & 0x1F) * 8;
}
int G8(uint16_t w) {
    return ((w >> 5) & 0x3F) * 4;
}
int B8(uint16_t w) {
    return (w & 0x1F) * 8;
}
// Drops the low bits, so it exactly undoes R8, G8 and B8. It does not clamp: arguments must lie in
// 0 to 255, or one channel spills into its neighbour.
uint16_t Pack(int r, int g, int b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
int Clamp(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Pixel words and alpha bytes of a 16-bit bitmap, by each plane's own stride.
uint16_t Word(const TDibIG& b, int x, int y) {
    return LoadLE16(b.GetBits() + y * b.LineSizeBytes() + 2 * x);
}
// The alpha plane has one byte per pixel, but its rows are as long as the padded 16-bit row
// counted in words: 16 bytes / 2 = 8 alpha bytes for 7 pixels. The plane must exist before this is
// called.
uint8_t& Alpha(const TDibIG& b, int x, int y) {
    return b.GetAlphaBuffer()[y * (TDibIG::ScanBytes(b.Width(), 16) / 2) + x];
}

// The 7 x 5 test picture: black at (0, 0), white at (1, 0), a spread of colours elsewhere; alpha 0
// (opaque) in the first column, 255 (transparent) in the last, steps between. Padding words and padding
// alpha bytes hold a mark that no filter may change.
void MakePicture(TDibIG& b) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(b.Crea(kWidth, kHeight, 16));
    b.CreaAlphaBuffer();
    ASSERT_NE(b.GetAlphaBuffer(), nullptr);
    const int alphaStride = TDibIG::ScanBytes(kWidth, 16) / 2;
    ASSERT_EQ(b.LineSizeBytes(), 16);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The sum can pass 16 bits, as 6 * 9973 + 4 * 7919 = 91514 does, so the mask wraps it
            // into a pixel word.
            uint16_t w = uint16_t((x * 9973 + y * 7919) & 0xFFFF);
            if (x == 0 && y == 0) w = 0;
            if (x == 1 && y == 0) w = 0xFFFF;
            StoreLE16(b.GetBits() + y * 16 + 2 * x, w);
            Alpha(b, x, y) = uint8_t(x == 0 ? 0 : x == kWidth - 1 ? 255 : x * 40);
        }
        StoreLE16(b.GetBits() + y * 16 + 2 * kWidth, kPaddingWord);
        for (int x = kWidth; x < alphaStride; ++x)
            b.GetAlphaBuffer()[y * alphaStride + x] = kPaddingAlpha;
    }
}

// What a filter should leave at one position. An Expect rule computes it from the unfiltered
// source, so it may read any source pixel, as the flip rule does.
struct Pixel {
    uint16_t word;
    uint8_t alpha;
};
using Expect = std::function<Pixel(const TDibIG& source, int x, int y)>;

struct FilterCase {
    const char* name;
    std::function<std::unique_ptr<TPDAUIEngineImageFilter>()> make;
    Expect expect;
};

Pixel Same(const TDibIG& s, int x, int y) {
    return {Word(s, x, y), Alpha(s, x, y)};
}
// Applies f to each widened channel and keeps alpha. f must return 0 to 255 because Pack does not
// clamp, hence the Clamp calls in the cases.
Expect Channels(std::function<int(int)> f) {
    return [f](const TDibIG& s, int x, int y) {
        const uint16_t w = Word(s, x, y);
        return Pixel{Pack(f(R8(w)), f(G8(w)), f(B8(w))), Alpha(s, x, y)};
    };
}
Expect Alphas(std::function<int(int)> f) {
    return [f](const TDibIG& s, int x, int y) { return Pixel{Word(s, x, y), uint8_t(f(Alpha(s, x, y)))}; };
}
int Lightness(uint16_t w) {
    return (std::max({R8(w), G8(w), B8(w)}) + std::min({R8(w), G8(w), B8(w)})) / 2;
}
// The cap of 256 is still one too many for a byte; Clamp makes it 255. Unclamped, 256 >> 2 is 64
// and would carry from the green field into red. White has lightness (252 + 248) / 2 = 250, so a
// shift of 128 ends at 255.
Expect Grey(int shift) {
    return [shift](const TDibIG& s, int x, int y) {
        const int l = Clamp(std::min(256, Lightness(Word(s, x, y)) + shift));
        return Pixel{Pack(l, l, l), Alpha(s, x, y)};
    };
}

// The arguments are captured by value, and each call of the returned factory constructs a new
// filter from them.
template <class F, class... A> std::function<std::unique_ptr<TPDAUIEngineImageFilter>()> Make(A... a) {
    return [=] { return std::make_unique<F>(a...); };
}

// Worked values: opacity 50 turns alpha 40 into 255 - 215 * 50 / 100 = 148. Contrast 100 turns 120
// into (120 - 127) * 8 + 127 = 71, while 104 falls to -57 and clamps to 0. The first fill case
// passes a red above one byte and expects 255; its last argument, -1, keeps alpha. The second
// passes 128 and expects the same alpha as 50 percent opacity.
TEST(ImageFilters, EachFilterFollowsItsRuleAndLeavesRowPaddingAlone) {
    const FilterCase cases[] = {
        {"opacity 50", Make<TPDAUIEngineImageFilterOpacity>(50),
         Alphas([](int a) { return 255 - (255 - a) * 50 / 100; })},
        {"opacity 100", Make<TPDAUIEngineImageFilterOpacity>(100), Same},
        {"opacity 0", Make<TPDAUIEngineImageFilterOpacity>(0), Alphas([](int) { return 255; })},
        {"brightness contrast 0 0", Make<TPDAUIEngineImageFilterBrightnessContrast>(0, 0), Same},
        {"brightness 100", Make<TPDAUIEngineImageFilterBrightnessContrast>(100, 0),
         Channels([](int v) { return Clamp(v + 127); })},
        {"contrast 100", Make<TPDAUIEngineImageFilterBrightnessContrast>(0, 100),
         Channels([](int v) { return Clamp((v - 127) * 8 + 127); })},
        {"hsl 0 0 0", Make<TPDAUIEngineImageFilterHSL>(0, 0, 0), Grey(0)},
        {"hsl lightness 100", Make<TPDAUIEngineImageFilterHSL>(0, 0, 100), Grey(128)},
        {"hsl hue 360", Make<TPDAUIEngineImageFilterHSL>(360, 80, 0), Grey(0)},
        {"grayscale", Make<TPDAUIEngineImageFilterGrayscale>(),
         [](const TDibIG& s, int x, int y) {
             const uint16_t w = Word(s, x, y);
             const int g = (R8(w) + G8(w) + B8(w)) / 3;
             return Pixel{Pack(g, g, g), Alpha(s, x, y)};
         }},
        {"colorize red", Make<TPDAUIEngineImageFilterColorizeRed>(),
         [](const TDibIG& s, int x, int y) {
             const uint16_t w = Word(s, x, y);
             // The average is reduced to five bits and placed in the red field alone: white gives
             // 748 / 3 = 249, then 31, with green and blue zero.
             return Pixel{uint16_t(((R8(w) + G8(w) + B8(w)) / 3 >> 3) << 11), Alpha(s, x, y)};
         }},
        {"fill keeping alpha", Make<TPDAUIEngineImageFilterFill>(0x1FF, 200, 30, -1),
         [](const TDibIG& s, int x, int y) {
             return Pixel{Pack(255, 200, 30), Alpha(s, x, y)};
         }},
        {"fill with opacity 128", Make<TPDAUIEngineImageFilterFill>(10, 20, 30, 128),
         [](const TDibIG& s, int x, int y) {
             return Pixel{Pack(10, 20, 30), uint8_t(255 - (255 - Alpha(s, x, y)) * 50 / 100)};
         }},
        {"flip", Make<TPDAUIEngineImageFilterFlipH>(),
         [](const TDibIG& s, int x, int y) { return Same(s, kWidth - 1 - x, y); }},
        {"invert", Make<TPDAUIEngineImageFilterInvert>(),
         [](const TDibIG& s, int x, int y) {
             // Complementing the whole word inverts all three channels at once; the cast drops the
             // upper bits that promotion to int adds.
             return Pixel{uint16_t(~Word(s, x, y)), Alpha(s, x, y)};
         }},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDibIG source, b;
        // Both bitmaps get identical contents. Since Apply overwrites b, the rules need source to
        // see the old pixels, above all for the flip.
        MakePicture(source);
        MakePicture(b);
        c.make()->Apply(&b);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Pixel want = c.expect(source, x, y);
                EXPECT_EQ(Word(b, x, y), want.word) << x << "," << y;
                EXPECT_EQ(Alpha(b, x, y), want.alpha) << x << "," << y;
            }
            // The literal strides 16 and 8 belong to a width of 7 and must change with kWidth.
            EXPECT_EQ(LoadLE16(b.GetBits() + y * 16 + 2 * kWidth), kPaddingWord) << "row " << y;
            EXPECT_EQ(b.GetAlphaBuffer()[y * 8 + kWidth], kPaddingAlpha) << "row " << y;
        }
    }
}

TEST(ImageFilters, NamedEdgeValuesHold) {
    TDibIG b;
    MakePicture(b);
    TPDAUIEngineImageFilterOpacity(50).Apply(&b);
    // (255 - 0) * 50 / 100 truncates to 127, and 255 - 127 = 128.
    EXPECT_EQ(Alpha(b, 0, 0), 128) << "an opaque pixel at half opacity";
    EXPECT_EQ(Alpha(b, kWidth - 1, 0), 255) << "a transparent pixel stays so";

    TDibIG black;
    MakePicture(black);
    TPDAUIEngineImageFilterHSL(0, 0, 100).Apply(&black);
    EXPECT_EQ(Word(black, 0, 0), Pack(128, 128, 128));

    TDibIG flipped;
    MakePicture(flipped);
    TDibIG source;
    MakePicture(source);
    TPDAUIEngineImageFilterFlipH().Apply(&flipped);
    // Column 3 is its own mirror: 7 - 1 - 3 = 3.
    for (int y = 0; y < kHeight; ++y)
        EXPECT_EQ(Word(flipped, 3, y), Word(source, 3, y)) << "the middle column stays";
}

// A 16-bit bitmap without alpha plane: the filters that write transparency give it an opaque plane first.
TEST(ImageFilters, SixteenBitBitmapWithoutPlaneGetsOne) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPDAUIEngineImageFilter>()> make;
        uint8_t alpha; // of every pixel afterwards
    } cases[] = {
        {"opacity", Make<TPDAUIEngineImageFilterOpacity>(50), 128},
        {"fill", Make<TPDAUIEngineImageFilterFill>(1, 2, 3, 0), 255},
        {"flip", Make<TPDAUIEngineImageFilterFlipH>(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDibIG b;
        ASSERT_TRUE(b.Crea(kWidth, kHeight, 16));
        // The case means something only if the bitmap starts without a plane. Its pixels are never
        // set here, so the loop compares alpha alone.
        ASSERT_EQ(b.GetAlphaBuffer(), nullptr);
        c.make()->Apply(&b);
        ASSERT_NE(b.GetAlphaBuffer(), nullptr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(Alpha(b, x, y), c.alpha);
    }
    TDibIG prepared;
    ASSERT_TRUE(prepared.Crea(kWidth, kHeight, 16));
    PrepareBitmapForFilters(prepared);
    EXPECT_NE(prepared.GetAlphaBuffer(), nullptr);
}

// Opacity writes transparency, so it is the filter that would show a plane wrongly added to a
// 24-bit bitmap. The byte copy covers the whole pixel buffer, row padding included.
TEST(ImageFilters, OtherDepthsAndNoBitmapAreLeftAlone) {
    TPDAUIEngineImageFilterInvert().Apply(nullptr);
    TDibIG b;
    ASSERT_TRUE(b.Crea(3, 3, 24));
    b.SetAllPixels(TColorIG(10, 20, 30));
    const std::string before(reinterpret_cast<const char*>(b.GetBits()), size_t(b.BitsSize()));
    TPDAUIEngineImageFilterInvert().Apply(&b);
    TPDAUIEngineImageFilterOpacity(0).Apply(&b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetBits()), size_t(b.BitsSize())), before);
    EXPECT_EQ(b.GetAlphaBuffer(), nullptr);
}

// The filters against ImageMagick on one RGB565 picture (tests/data/uiengine/skins/make_fixtures.sh).
std::unique_ptr<TDibIGformat> ReadPrepared(const char* file) {
    auto b = std::make_unique<TDibIGformat>();
    DString error;
    const std::string path = std::string(ORVAN_TEST_DATA) + "/uiengine/skins/filters/" + file;
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
    // read the helper still returns the object.
    EXPECT_TRUE(b->Lee(TStringNomFitx(path.c_str()), error)) << error.c_str();
    PrepareBitmapForFilters(*b);
    EXPECT_EQ(b->Bits_Per_Pixel(), 16);
    return b;
}

TEST(ImageFilters, AgreeWithImageMagick) {
    struct Case {
        const char* peer;
        std::function<std::unique_ptr<TPDAUIEngineImageFilter>()> make;
        // One step is 8 on the widened scale for red and blue but 4 for green. Flip and invert
        // must match exactly.
        int tolerance; // RGB565 steps per channel
    } cases[] = {
        {"flop.png", Make<TPDAUIEngineImageFilterFlipH>(), 0},
        {"negate.png", Make<TPDAUIEngineImageFilterInvert>(), 0},
        {"gray.png", Make<TPDAUIEngineImageFilterGrayscale>(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer);
        auto ours = ReadPrepared("source.png");
        auto peer = ReadPrepared(c.peer);
        ASSERT_EQ(ours->Width(), kWidth);
        ASSERT_EQ(ours->AHeight(), kHeight);
        c.make()->Apply(ours.get());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint16_t a = Word(*ours, x, y), b = Word(*peer, x, y);
                EXPECT_LE(std::abs((a >> 11) - (b >> 11)), c.tolerance) << x << "," << y;
                EXPECT_LE(std::abs(((a >> 5) & 0x3F) - ((b >> 5) & 0x3F)), c.tolerance) << x << "," << y;
                EXPECT_LE(std::abs((a & 0x1F) - (b & 0x1F)), c.tolerance) << x << "," << y;
            }
    }
}

} // namespace
