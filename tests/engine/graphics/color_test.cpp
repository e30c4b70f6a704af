// Tests of the colour type's text forms, system colours and arithmetic, the RGB565 premultiplication
// and the default colour sequence.
#include "graphics/color.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/dstring.h"

namespace {

// Checks TColorIG as one 32-bit word with red in the lowest byte, then green and blue, and alpha
// in the highest, comparing results with exact words where truncation or clamping could change a
// bit. The first group of tests works on local values and needs no setup. The DefaultColours tests
// share the static list, count and position kept in TColoresIG, so their fixture clears these
// before and after each test. The last one draws from that list on four threads at once.
TEST(Color, TextFormsOfPureRed) {
    TColorIG red(255, 0, 0);
    EXPECT_EQ(red.col, 0x000000FFu);
    DString text;
    red.EncodeToString(text);
    EXPECT_STREQ(text.c_str(), "#ff0000");
    EXPECT_STREQ(red.As0xStr().c_str(), "0x000000FF");
    // As0xStr prints the raw word, alpha first and red last, whereas EncodeToString writes red
    // first.
    EXPECT_STREQ(TColorIG(0x80FF0000u).As0xStr().c_str(), "0x80FF0000");
}

// Digits are read in pairs as red, green, blue, so "ff" alone is pure red and the absent pairs
// become 0. Exactly eight digits put alpha in front, and it goes to the pointer instead of into
// col.
TEST(Color, DecodeFromStringTable) {
    struct Case {
        const char* text;
        uint32_t expected;
        int alpha; // what the alpha pointer receives; -1 = left untouched
    } cases[] = {
        {"#FF8000", 0x000080FFu, -1},    {"80FF8000", 0x000080FFu, 128}, {" #00ff00 ", 0x0000FF00u, -1},
        {"ff", 0x000000FFu, -1},         {"", 0x00000000u, -1},          {"#0000ff", 0x00FF0000u, -1},
        {"00ff0000aa", 0x0000FF00u, -1}, // past six digits the rest is ignored
    };
    for (const Case& c : cases) {
        // Starting from a non-zero word shows that each row overwrites the whole colour, the empty
        // text included.
        TColorIG col(0x12345678u);
        int alpha = -1;
        col.DecodeFromString(c.text, &alpha);
        EXPECT_EQ(col.col, c.expected) << c.text;
        EXPECT_EQ(alpha, c.alpha) << c.text;
    }
}

TEST(Color, NullTextIsTheButtonFace) {
    TColorIG col;
    col.DecodeFromString(nullptr);
    EXPECT_EQ(col, TColoresIG::F_clBtnFace());
    EXPECT_FALSE(col.EsColorSistema());
}

// A reference keeps 0x80 plus the index in the top byte: 15 gives 0x8F and 60 gives 0xBC. The name
// has to be asked for before decoding, which replaces the reference with the actual colour.
TEST(Color, SystemColourReferences) {
    TColorIG c;
    c.LeeColorSistemaWin(15);
    EXPECT_EQ(c.col, 0x8F000000u);
    DString name("untouched");
    c.GetColorName(name);
    EXPECT_STREQ(name.c_str(), "COLOR_BTNFACE");
    c.DescodificaColorSistema();
    EXPECT_EQ(c, TColoresIG::F_clBtnFace());

    TColorIG far;
    far.LeeColorSistemaWin(60); // beyond the resolved range: stays a reference
    far.DescodificaColorSistema();
    EXPECT_EQ(far.col, 0xBC000000u);
    DString other("untouched");
    far.GetColorName(other);
    TColorIG(255, 0, 0).GetColorName(other);
    EXPECT_STREQ(other.c_str(), "untouched");
}

TEST(Color, NullIsWhite) {
    TColorIG n;
    n.SetNULL();
    EXPECT_EQ(n, TColoresIG::F_White());
    EXPECT_TRUE(TColoresIG::F_White().EsNULL());
}

// MediaGris comes out one below the level itself for both 255 and 128. OppositeBW switches between
// two neighbouring greys: 0x80 still gets white, 0x81 already gets black.
TEST(Color, GreyLevels) {
    EXPECT_EQ(TColoresIG::F_White().MediaGris(), 254);
    EXPECT_EQ(TColoresIG::F_White().MediaGrisQuick(), 255);
    EXPECT_EQ(TColorIG(0x00808080u).MediaGris(), 127);
    EXPECT_EQ(TColorIG(0x00808080u).OppositeBW(), TColoresIG::F_White());
    EXPECT_EQ(TColorIG(0x00818181u).OppositeBW(), TColoresIG::F_Black());
}

TEST(Color, PremultipliedAlpha) {
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0x80FFFFFFu, 0x807F7F7Fu}, // 255 * 128 >> 8 = 127
        {0xFF123456u, 0xFF123456u}, // opaque: unchanged
        {0x00FF8040u, 0x00000000u}, // transparent: all channels 0
    };
    // The plain formula at alpha 255 would turn 0x56 into 86 * 255 >> 8 = 0x55, so the opaque row
    // fails if that case loses its exception.
    for (const Case& c : cases) {
        TColorIG col(c.in);
        col.Set_Premultiplied();
        EXPECT_EQ(col.col, c.out) << std::hex << c.in;
    }
    TColorIG back(0x807F7F7Fu);
    back.Cancel_Premultiplied();
    EXPECT_EQ(back.col, 0x80FDFDFDu); // 127 * 255 / 128 truncated
    // Alpha 0 leaves nothing to divide by, so the colour must come back as it was.
    TColorIG zero(0x00102030u);
    zero.Cancel_Premultiplied();
    EXPECT_EQ(zero.col, 0x00102030u);
}

// Negative2 must contrast, not just complement: the complement of 0x64 is 0x9B, hardly different
// from the grey itself, hence red is expected. Negative does complement each channel and keeps
// alpha.
TEST(Color, ContrastColours) {
    TColorIG grey(0x00646464u);
    grey.Negative2();
    EXPECT_EQ(grey.col, 0x000000FFu);
    TColorIG blue(0x00FF0000u);
    blue.Negative2();
    EXPECT_EQ(blue.col, 0x0000FFFFu);
    TColorIG keep(0x7F00FF00u);
    keep.Negative();
    EXPECT_EQ(keep.col, 0x7FFF00FFu);
}

// 200 * 1.5 = 300 is held at 255, and so is 150 + 120 = 270; alpha 9 takes no part. EsGris
// measures the widest gap between channels: 10, 12, 15 fails at tolerance 4 although its
// neighbouring steps are only 2 and 3.
TEST(Color, ScalingAndSumsStayInRange) {
    TColorIG c(200, 100, 10, 9);
    c.MultiplicaPor(1.5f);
    EXPECT_EQ(c.col, TColorIG(255, 150, 15, 9).col);
    c.SumaPor(120);
    EXPECT_EQ(c.col, TColorIG(255, 255, 135, 9).col);
    EXPECT_TRUE(TColorIG(10, 12, 14).EsGris(4));
    EXPECT_FALSE(TColorIG(10, 12, 15).EsGris(4));
    EXPECT_FALSE(TColorIG(10, 10, 11).EsGris(0));
}

// Tolerance 0 compares alpha too, while tolerance 1 ignores it and accepts channels up to 1 apart.
TEST(Color, CompareWithTolerance) {
    TColorIG a(0x00102030u), b(0x80102030u), c(0x00112030u);
    EXPECT_FALSE(Compara_Colores(a, b, 0));
    EXPECT_TRUE(Compara_Colores(a, b, 1));
    EXPECT_TRUE(Compara_Colores(a, c, 1));
    EXPECT_FALSE(Compara_Colores(a, TColorIG(0x00102032u), 1));
}

TEST(Color, BlendTruncatesAndDropsAlpha) {
    TColorIG out(0xFFFFFFFFu);
    // The weight belongs to the first colour: 255 * 0.25 = 63.75 gives 63 and 255 * 0.75 = 191.25
    // gives 191.
    Mezcla_Colores(TColorIG(255, 0, 100, 200), TColorIG(0, 255, 0), out, 0.25f);
    EXPECT_EQ(out.col, TColorIG(63, 191, 25).col);
}

TEST(Color, Premultiply565Pixels) {
    struct Case {
        uint16_t in;
        int a;
        uint16_t pre;  // after Premultiplica565
        uint16_t back; // after CancelaPremultiplica565 of pre
    } cases[] = {
        {0xFFFF, 128, 0x7BEF, 0xF7DE},                                // each field halved; undoing loses the low bit
        {0xF800, 64, 0x3800, 0xE000},  {0x07E0, 255, 0x07E0, 0x07E0}, // opaque pixels are kept ...
        {0x0000, 10, 0x0000, 0x0000},                                 // ... and so are black ones
        {0x001F, 0, 0x0000, 0x0000},                                  // alpha 0 clears; undoing with 0 does nothing
    };
    for (const Case& c : cases) {
        uint16_t p = c.in;
        Premultiplica565(p, c.a);
        EXPECT_EQ(p, c.pre) << std::hex << c.in << " a=" << std::dec << c.a;
        CancelaPremultiplica565(p, c.a);
        EXPECT_EQ(p, c.back) << std::hex << c.in << " a=" << std::dec << c.a;
    }
    // Values that overflow a field on undoing keep only the field's own bits.
    uint16_t over = 0xFFFF;
    // 31 * 256 / 128 = 62 does not fit five bits and wraps to 30 instead of stopping at 31, so
    // undoing only suits pixels premultiplied with the same alpha.
    CancelaPremultiplica565(over, 128);
    EXPECT_EQ(over, uint16_t(((62 & 0x1F) << 11) | ((126 & 0x3F) << 5) | (62 & 0x1F)));
}

class DefaultColours : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        TColoresIG::Lee_Predeterminados("");
        TColoresIG::num_colores_predeterminados = 0;
        // Reading a list does not rewind the position, so it has to be zeroed here or one test
        // would start where another stopped.
        TColoresIG::num_predeterminado_select = 0;
    }
};

TEST_F(DefaultColours, EmptySequenceGivesRandomColoursBelowWhite) {
    for (int i = 0; i < 200; ++i) {
        TColorIG c = TColoresIG::Siguiente_Color_Predeterminado();
        EXPECT_LT(c.Red(), 255);
        EXPECT_LT(c.Green(), 255);
        EXPECT_LT(c.Blue(), 255);
        EXPECT_EQ(c.Alpha(), 0);
    }
}

TEST_F(DefaultColours, SequenceCycles) {
    // List entries are plain hexadecimal words, so "0000FF" is red here, while DecodeFromString
    // reads "#0000ff" as blue.
    TColoresIG::Lee_Predeterminados("0000FF,00FF00");
    ASSERT_EQ(TColoresIG::num_colores_predeterminados, 2);
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtRed());
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtGreen());
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtRed());
}

TEST_F(DefaultColours, TwentyColoursKeepSixteen) {
    DString list;
    for (int i = 1; i <= 20; ++i)
        list << (i > 1 ? "," : "") << i;
    TColoresIG::Lee_Predeterminados(list.c_str());
    EXPECT_EQ(TColoresIG::num_colores_predeterminados, 16);
    // The sixteenth entry is the text "16", read as hexadecimal 0x16; the slot after it must stay
    // 0.
    EXPECT_EQ(TColoresIG::predeterminados[15].col, 0x16u);
    EXPECT_EQ(TColoresIG::predeterminados[16].col, 0u);
}

TEST_F(DefaultColours, NoWhiteSkipsTheNullColour) {
    TColoresIG::Lee_Predeterminados("FFFFFF,0000FF");
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado_NoW(), TColoresIG::F_LtRed());
    // The second call wraps round, meets white again and skips it again.
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado_NoW(), TColoresIG::F_LtRed());
}

TEST_F(DefaultColours, ShortenedSequenceRestartsAtZero) {
    TColoresIG::Lee_Predeterminados("1,2,3,4");
    for (int i = 0; i < 3; ++i)
        TColoresIG::Siguiente_Color_Predeterminado();
    // Three calls left the position at slot 3. The new list fills only slots 0 and 1, so slot 3
    // still holds 4 for one more call before the position wraps to 0.
    TColoresIG::Lee_Predeterminados("A,B");
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado().col, 0x4u); // the old slot, once
    EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado().col, 0xAu);
}

TEST_F(DefaultColours, ConcurrentCallersShareTheSequenceFairly) {
    TColoresIG::Lee_Predeterminados("1,2,3,4");
    constexpr int kThreads = 4, kCalls = 1000;
    // Each thread counts in its own row, so the counting needs no lock and a wrong total points at
    // the sequence. Index 0 stays unused, as the colours are 1 to 4.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(5, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < kCalls; ++i)
                ++seen[t][TColoresIG::Siguiente_Color_Predeterminado().col];
        });
    for (std::thread& th : threads)
        th.join();
    // Every call took its own slot: each colour was handed out exactly a quarter of the time.
    for (uint32_t colour = 1; colour <= 4; ++colour) {
        int total = 0;
        for (int t = 0; t < kThreads; ++t)
            total += seen[t][colour];
        EXPECT_EQ(total, kThreads * kCalls / 4) << colour;
    }
}

} // namespace
