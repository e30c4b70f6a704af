// Tests of the standard drawing styles: built-in names, pattern slots by pen width, minimum widths,
// built-in soft-pen masks, brush style names, and the shipped pattern pack read as the symbol cache
// reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/zip_utils.h"
#include "graphics/dib.h"
#include "graphics/line_styles.h"

namespace {

// An 8-bit mask of w x h pixels named name.
std::unique_ptr<TDibIG> Patron(int w, int h, const char* name) {
    auto d = std::make_unique<TDibIG>();
    EXPECT_TRUE(d->Crea(w, h, 8));
    d->Crea_Paleta_Grises();
    d->SetAllIndexs(0);
    // The style takes its displayed name from this field, so it has to be set before the bitmap is
    // added.
    d->nombre = name;
    d->mask = true;
    return d;
}

// A fresh set of styles per test: the shared instance is not touched.
struct Estilos : ::testing::Test {
    TStandardIDCStyles s;
};

} // namespace

TEST_F(Estilos, BuiltInNamesWithoutAPack) {
    // The count includes two places, 12 and 13, that have no name, so a loop up to GetNumStyles
    // must accept a null name.
    EXPECT_EQ(s.GetNumStyles(), 14);
    const char* nombres[] = {"SOLID",       "DASH",     "DOT",        "DASHDOT",          "DASHDOTDOT",
                             "DOT LITTLE",  "DOUBLE",   "DOUBLE FAT", "DOUBLE ALTERNATE", "RAIL",
                             "DOUBLE RAIL", "LINE WALL"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(s.GetStyleName(i), nombres[i]) << i;
    EXPECT_EQ(s.GetStyleName(12), nullptr);
    EXPECT_EQ(s.GetStyleName(13), nullptr);
    EXPECT_EQ(s.GetStyleName(14), nullptr);
    EXPECT_EQ(s.GetStyleName(-1), nullptr);
    // Ids that are negative or past the end are answered with the neutral width 1, not with an
    // error.
    for (int id : {-3, 0, 1, 5, 14, 99, 1240})
        EXPECT_EQ(s.GetStyleMinWidth(id), 1) << id;
    EXPECT_EQ(s.GetStyleBitmap(0, 4), nullptr);
    EXPECT_EQ(s.GetStyleBitmap(3, 4), nullptr);
}

TEST_F(Estilos, OnePatternGivesItsSlotNameAndMinimumWidth) {
    auto borde = Patron(16, 4, "Border");
    s.AddStyleBitmap(15, *borde);
    // The count is 14 plus the largest id added, here 14 + 15 = 29. The places between exist but
    // stay empty.
    EXPECT_EQ(s.GetNumStyles(), 29);
    EXPECT_STREQ(s.GetStyleName(15), "Border");
    EXPECT_EQ(s.GetStyleName(16), nullptr);
    EXPECT_EQ(s.GetStyleName(20), nullptr) << "an empty place before slot 14 has no name";
    // With a single picture, the minimum width is that picture's height.
    EXPECT_EQ(s.GetStyleMinWidth(15), 4);
    TDibIG* b = s.GetStyleBitmap(15, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::abs(b->Height()), 4);
    EXPECT_NE(b, borde.get()) << "the slot keeps a copy";
    // A slot with one picture serves it for any of these widths, thinner or thicker than its 4
    // rows, and even for a negative one.
    for (int w : {-1, 1, 2, 7, 8, 100})
        EXPECT_EQ(s.GetStyleBitmap(15, w), b) << w;
    // A loaded slot of a built-in id gives it a pattern but keeps its name.
    s.AddStyleBitmap(2, *Patron(8, 2, "Dotty"));
    EXPECT_STREQ(s.GetStyleName(2), "DOT");
    EXPECT_NE(s.GetStyleBitmap(2, 2), nullptr);
    EXPECT_EQ(s.GetStyleMinWidth(2), 2);
    s.AddStyleBitmap(0, *Patron(8, 2, "Nothing"));
    EXPECT_EQ(s.GetNumStyles(), 29);
}

// A pack's member number is a slot index: one past the largest id would make a list of that many styles.
TEST_F(Estilos, IdsPastTheLargestAreNotAdded) {
    auto borde = Patron(16, 4, "Border");
    const struct {
        int id;
        int estilos;
    } casos[] = {{0, 14},
                 {-5, 14},
                 {TStandardIDCStyles::kEstiloMaximo + 1, 14},
                 {2147483647, 14},
                 {TStandardIDCStyles::kEstiloMaximo, TStandardIDCStyles::kEstiloMaximo + 14}};
    for (const auto& c : casos) {
        TStandardIDCStyles t;
        t.AddStyleBitmap(c.id, *borde);
        EXPECT_EQ(t.GetNumStyles(), c.estilos) << c.id;
        // Id 0 is left out because it keeps its built-in name whether or not the pattern is taken.
        // For the refused ids the expected name is null, which EXPECT_STREQ accepts as equal to
        // null.
        if (c.id >= 14) {
            EXPECT_STREQ(t.GetStyleName(c.id), c.estilos == 14 ? nullptr : "Border") << c.id;
        }
    }
}

TEST_F(Estilos, SlotPicksTheBitmapForThePenWidth) {
    s.AddStyleBitmap(20, *Patron(8, 2, "Two"));
    s.AddStyleBitmap(20, *Patron(8, 8, "Eight"));
    TDibIG* dos = s.GetStyleBitmap(20, 2);
    TDibIG* ocho = s.GetStyleBitmap(20, 8);
    ASSERT_NE(dos, nullptr);
    ASSERT_NE(ocho, nullptr);
    EXPECT_EQ(std::abs(dos->Height()), 2);
    EXPECT_EQ(std::abs(ocho->Height()), 8);
    EXPECT_EQ(s.GetStyleBitmap(20, 1), dos) << "nearest larger";
    // From width 2 up, the tallest picture not exceeding the pen is chosen: 7 still gets the 2-row
    // one, although 8 is closer. Only width 1, with nothing that low, goes up to a taller one.
    for (int w = 2; w <= 7; ++w)
        EXPECT_EQ(s.GetStyleBitmap(20, w), dos) << w;
    for (int w : {8, 9, 15, 16, 64, 100000})
        EXPECT_EQ(s.GetStyleBitmap(20, w), ocho) << w;
    EXPECT_EQ(s.GetStyleBitmap(20, -5), ocho) << "a negative width counts as 8";
    // With two pictures and none of height 1 the minimum is 1, not the lower height 2.
    EXPECT_EQ(s.GetStyleMinWidth(20), 1);
    EXPECT_STREQ(s.GetStyleName(20), "Two");
}

TEST_F(Estilos, PatternsOfOtherHeightsAreNotAdded) {
    struct {
        // k is the base-2 logarithm of the height without its sign, so -16 gives 4, and -1 marks a
        // height that is no power of two. Height 64 returns 6 but is not stored, since only 0 to 5
        // have a place: a result of 0 or more does not prove that the picture was kept.
        int h, k;
    } casos[] = {{1, 0}, {2, 1}, {4, 2}, {32, 5}, {-16, 4}, {6, -1}, {64, 6}, {3, -1}};
    for (const auto& c : casos) {
        TStandardIDCStyles::TLineTyleSlot slot;
        EXPECT_EQ(slot.AddBitmap(*Patron(4, c.h, "x")), c.k) << c.h;
        const bool valido = c.k >= 0 && c.k <= 5;
        EXPECT_EQ(slot.GetBitmap(4) != nullptr, valido) << c.h;
        EXPECT_EQ(slot.GetName() != nullptr, valido) << c.h;
    }
    // The same refusal seen through the whole set: the id gets neither a picture nor a name.
    s.AddStyleBitmap(30, *Patron(4, 6, "Six"));
    EXPECT_EQ(s.GetStyleBitmap(30, 6), nullptr);
    EXPECT_STREQ(s.GetStyleName(30), nullptr);
}

TEST_F(Estilos, BuiltInSoftPenMasks) {
    // No AddStyleBitmap is needed for ids 1240 to 1242; the set supplies these masks itself.
    TDibIG* m = s.GetStyleBitmap(1240, 4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, s.GetStyleBitmap(1240, 40)) << "the same mask whatever the width";
    EXPECT_EQ(m->Width(), 1);
    EXPECT_EQ(std::abs(m->Height()), 32);
    EXPECT_EQ(m->Bits_Per_Pixel(), 8);
    EXPECT_TRUE(m->mask);
    struct {
        int id, fila;
        uint32_t valor;
    } casos[] = {{1240, 0, 255},  {1240, 31, 255}, {1240, 15, 15},  {1240, 16, 15},  {1240, 1, 239},
                 {1241, 0, 255},  {1241, 15, 15},  {1241, 16, 255}, {1241, 31, 255}, {1242, 0, 255},
                 {1242, 15, 135}, {1242, 16, 135}, {1242, 30, 247}};
    for (const auto& c : casos) {
        TDibIG* d = s.GetStyleBitmap(c.id, 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetPixelIndex(0, c.fila), c.valor) << c.id << " row " << c.fila;
    }
    EXPECT_EQ(s.GetStyleBitmap(1243, 4), nullptr);
    // Having handed out the masks does not add to the styles, and Clear leaves the 14 built-in
    // ones.
    s.Clear();
    EXPECT_EQ(s.GetNumStyles(), 14);
}

TEST(EstilosPincel, BrushStyleNamesReplaceTheList) {
    VectorP<DString> nombres;
    // Three old entries tell the outcomes apart: appending would give 5 and overwriting in place
    // 3, while replacing gives 2.
    nombres.Inserta(new DString("old"));
    nombres.Inserta(new DString("older"));
    nombres.Inserta(new DString("oldest"));
    TStandardIDCStyles::GetBrushStyleNames(nombres);
    ASSERT_EQ(nombres.Count(), 2);
    EXPECT_STREQ(nombres[0]->c_str(), "bsSolid");
    EXPECT_STREQ(nombres[1]->c_str(), "bsClear");
}

TEST(EstilosPincel, IntLog2Check) {
    struct {
        int n;
        bool exact;
        int k;
    } casos[] = {{1, true, 0},  {2, true, 1},   {3, true, -1},   {3, false, 1},
                 {32, true, 5}, {0, false, -1}, {-4, false, -1}, {1000, false, 9}};
    for (const auto& c : casos)
        EXPECT_EQ(TStandardIDCStyles::IntLog2Check(c.n, c.exact), c.k) << c.n;
}

TEST(EstilosPincel, GetInstanceIsOneSharedSet) {
    EXPECT_EQ(&TStandardIDCStyles::GetInstance(), &TStandardIDCStyles::GetInstance());
    // Only a lower bound, because the set is shared and may already hold added patterns.
    EXPECT_GE(TStandardIDCStyles::GetInstance().GetNumStyles(), 14);
}

// The shipped pack read as the symbol cache reads it: every member "N-Name.ext" split at its first
// "-", read, turned into an 8-bit mask and added to slot N - 1 under the name.
TEST(EstilosPaquete, ShippedPatternPackFillsItsSlots) {
    const std::string zip = std::string(ORVAN_DATA_DIR) + "/symbols/LineStyles.zip";
    VectorS<DString> miembros;
    ASSERT_TRUE(Lista_Zip(TStringNomFitx(zip.c_str()), miembros)) << zip << " (built by the orvan_linestyles target)";
    ASSERT_GT(miembros.Count(), 0);
    TStandardIDCStyles s;
    for (int i = 0; i < miembros.Count(); ++i) {
        const std::string m = miembros[i]->c_str();
        // For a member 15-Border.bmp the dash is at 2 and the dot at 9, so the name is the 9 - 2 -
        // 1 = 6 characters from position 3. Cutting at the first dash lets the name contain
        // others.
        const size_t guion = m.find('-'), punto = m.rfind('.');
        ASSERT_NE(guion, std::string::npos) << m;
        const int numero = std::atoi(m.substr(0, guion).c_str());
        TDibIG d;
        DString error;
        ASSERT_TRUE(d.ReadFile_BMP(TStringNomFitx((zip + "!/" + m).c_str()), error, nullptr))
            << m << ": " << error.c_str();
        d.ConvertDIB_pureAlpha(nullptr, false);
        EXPECT_EQ(d.Bits_Per_Pixel(), 8) << m;
        d.nombre = m.substr(guion + 1, punto - guion - 1).c_str();
        // atoi gives 0 for a prefix without digits, so such a member is read and checked but not
        // added.
        if (numero > 0) s.AddStyleBitmap(numero, d);
    }
    // The largest number in the pack is therefore 19; the count says nothing about how many of the
    // places are filled.
    EXPECT_EQ(s.GetNumStyles(), 14 + 19);
    EXPECT_STREQ(s.GetStyleName(15), "Border");
    EXPECT_EQ(s.GetStyleMinWidth(15), 4);
    EXPECT_STREQ(s.GetStyleName(14), "Railway");
    EXPECT_EQ(s.GetStyleMinWidth(14), 1) << "two pictures, none of height 1";
    EXPECT_STREQ(s.GetStyleName(17), "Dots");
    EXPECT_EQ(s.GetStyleMinWidth(17), 1);
    TDibIG* ocho = s.GetStyleBitmap(17, 10);
    ASSERT_NE(ocho, nullptr);
    // Width 10 falls back to the 8-row picture, as width 40 does to the 16-row one below.
    EXPECT_EQ(std::abs(ocho->Height()), 8);
    EXPECT_EQ(std::abs(s.GetStyleBitmap(14, 40)->Height()), 16);
    // Ink is dark in the mask: the solid half of the border is 0, the gap above a tick 255.
    TDibIG* borde = s.GetStyleBitmap(15, 4);
    int tinta = 0, claro = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < borde->Width(); ++x)
            (borde->GetPixelIndex(x, y) == 0 ? tinta : claro)++;
    // Both counts must be positive: a conversion that flattened the picture to one value would
    // leave one of them at 0.
    EXPECT_GT(tinta, 0);
    EXPECT_GT(claro, 0);
}
