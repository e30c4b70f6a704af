// Tests of the icon image: the transparent colour of small icons, the loading errors, and the laying
// of one image over another.
#include "graphics/image_mask.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "base/buffered_file.h"
#include "test_support/temp_folder.h"

namespace {

// A 24-bit bitmap of the size filled with blue, the bottom-right pixel red, saved as a BMP.
std::string SaveIcon(const test_support::TempFolder& folder, const char* name, int w, int h) {
    TDibIG d;
    EXPECT_TRUE(d.Crea(w, -h, 24));
    d.SetAllPixels(TColorIG(0, 0, 255));
    d.SetPixel(w - 1, h - 1, TColorIG(255, 0, 0), 0);
    std::string path = folder.Path(name);
    EXPECT_TRUE(d.SaveFile_BMP(TStringNomFitx(path.c_str()), nullptr));
    return path;
}

class ImageMask : public test_support::TempFolderTest {};

TEST_F(ImageMask, SmallIconWithoutAlphaGetsItsCornerColourTransparent) {
    TDibIGyMask icon;
    DString error;
    ASSERT_TRUE(icon.Lee(TStringNomFitx(SaveIcon(folder, "small.bmp", 16, 16).c_str()), error)) << error.c_str();
    EXPECT_TRUE(icon.Tiene_Alphas());
    EXPECT_STREQ(icon.nombre.nom_fitx_ext(), "small.bmp");

    TDibIGyMask wide;
    ASSERT_TRUE(wide.Lee(TStringNomFitx(SaveIcon(folder, "wide.bmp", 65, 4).c_str()), error));
    EXPECT_FALSE(wide.Tiene_Alphas());
}

TEST_F(ImageMask, MissingPlainFileGivesTheFileLayersText) {
    TDibIGyMask icon;
    DString error;
    std::string path = P("none.png");
    EXPECT_FALSE(icon.Lee(TStringNomFitx(path.c_str()), error));
    DString expected;
    TFicheroZVK::ComposeStringError(&expected, false, path.c_str());
    EXPECT_STREQ(error.c_str(), expected.c_str());
}

TEST_F(ImageMask, MissingMemberOfATrackContainerIsStillAttempted) {
    TDibIGyMask icon;
    DString error;
    std::string path = P("a.btrk") + "!icon.bmp";
    EXPECT_FALSE(icon.Lee(TStringNomFitx(path.c_str()), error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_STREQ(icon.nombre.c_str(), path.c_str());
}

// A one-pixel 16-bit image with a transparency plane.
void OnePixel(TDibIGyMask& d, uint16_t word, uint8_t plane) {
    ASSERT_TRUE(d.Crea(1, 1, 16, true));
    d.GetBits()[0] = uint8_t(word);
    d.GetBits()[1] = uint8_t(word >> 8);
    d.GetAlphaBuffer()[0] = plane;
}

TEST(ImageMaskSuperpone, BlendsColourFieldsAndPlane) {
    struct Case {
        uint16_t c, e;
        uint8_t b, t;
        uint16_t word;
        uint8_t plane;
    };
    const Case cases[] = {
        {0xFFFF, 0x0000, 255, 255, 0xF7DE, 255}, // other fully clear: this shows through
        {0x0000, 0xFFFF, 200, 0, 0xF7DE, 0},     // other opaque: its colour replaces this one
        {0xF800, 0x001F, 100, 128, 0x780F, 50},  // half way
    };
    for (const Case& k : cases) {
        TDibIGyMask a, b;
        OnePixel(a, k.c, k.b);
        OnePixel(b, k.e, k.t);
        a.Superpone(b);
        uint16_t word = uint16_t(a.GetBits()[0] | a.GetBits()[1] << 8);
        EXPECT_EQ(word, k.word) << std::hex << k.c << " over " << k.e;
        EXPECT_EQ(a.GetAlphaBuffer()[0], k.plane);
    }
}

TEST(ImageMaskSuperpone, DifferentSizesChangeNothing) {
    TDibIGyMask a, b;
    OnePixel(a, 0x1234, 7);
    ASSERT_TRUE(b.Crea(2, 1, 16, true));
    a.Superpone(b);
    EXPECT_EQ(a.GetBits()[0], 0x34);
    EXPECT_EQ(a.GetBits()[1], 0x12);
    EXPECT_EQ(a.GetAlphaBuffer()[0], 7);
}

} // namespace
