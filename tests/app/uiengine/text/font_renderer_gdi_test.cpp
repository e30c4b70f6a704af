// Tests of the system-font renderer through its seam (a readable face handed to it directly, since the
// manager only gives it files FreeType rejects): the installed copy, measuring, centring exactly as the
// device text layer does, the small-font rule, and uninstalling on deletion so a new install works.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_renderer_gdi.h"
#include "base/dustring.h"
#include "graphics/idc.h"
#include "platform/device_context.h"
#include "platform/device_text.h"
#include "platform/dib_section.h"
#include "platform/file_system.h"
#include "platform/font_faces.h"
#include "test_support/temp_folder.h"

namespace {

// These tests need this font at exactly this path on the machine that runs them.
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A 16-bit memory device of w x h pixels.
struct Device {
    orvan_platform::MemoryDC* dc = nullptr;
    orvan_platform::DibSection* section = nullptr;
    uint8_t* bits = nullptr;
    int w, h;
    Device(int w, int h) : w(w), h(h) {
        dc = orvan_platform::CreateCompatibleDC(nullptr);
        orvan_platform::BitmapInfo info;
        info.header.width = w;
        // As in Win32 bitmap headers, a negative height asks for rows stored from the top down.
        info.header.height = -h;
        info.header.bitCount = 16;
        section = orvan_platform::CreateDIBSection(dc, info, &bits);
        orvan_platform::SelectObject(dc, section);
        // Filling with 0xFF makes every pixel white, which is the blank state Inked compares
        // against. The size assumes no padding at the end of rows; with Win32's four-byte
        // alignment that holds for an even width, such as 120 pixels at 240 bytes.
        std::memset(bits, 0xFF, size_t(w) * size_t(h) * 2);
    }
    ~Device() {
        // The section is still selected into the device context, so the context goes first.
        orvan_platform::DeleteDC(dc);
        orvan_platform::DeleteObject(section);
    }
    // Both devices must have the same size, because the length compared is taken from this one
    // alone.
    bool Same(const Device& o) const { return std::memcmp(bits, o.bits, size_t(w) * size_t(h) * 2) == 0; }
    bool Inked() const {
        for (int i = 0; i < w * h * 2; ++i)
            if (bits[i] != 0xFF) return true;
        return false;
    }
};

class SystemFonts : public ::testing::Test {
protected:
    void SetUp() override {
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
        font.faceName = "DejaVuSans";
        font.size = 16;
    }
    // The current settings are a member of the fixture and must not stay registered after it is
    // gone.
    void TearDown() override { TPDAUIEngineSkinSettings::SetCurrent(nullptr); }

    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineFontDescriptor font;
    test_support::TempFolder temp;
};

TEST_F(SystemFonts, InstallsACopyAndUninstallsItWhenDeleted) {
    std::string copy;
    // The second round installs the same face again, which shows that deleting the first renderer
    // left nothing behind to block it.
    for (int round = 0; round < 2; ++round) {
        auto r = std::make_unique<TPDAUIEngineFontRendererGDI>(kFace, temp.Root().c_str());
        ASSERT_TRUE(r->loaded) << "round " << round;
        EXPECT_EQ(r->faceName, DString("DejaVuSans"));
        // The path is copied into a string of the test's own because it is needed after the
        // renderer is deleted.
        copy = r->InstalledCopy();
        EXPECT_TRUE(orvan_platform::IsRegularFile(copy.c_str()));
        EXPECT_TRUE(orvan_platform::IsFontResourceInstalled(copy));
        r.reset();
        EXPECT_FALSE(orvan_platform::IsFontResourceInstalled(copy));
    }
    // A missing file is reported through the loaded flag, so callers have to check it after
    // construction.
    EXPECT_FALSE(TPDAUIEngineFontRendererGDI("/nonexistent/Nothing.ttf", temp.Root().c_str()).loaded);
}

TEST_F(SystemFonts, MeasuresEmptyTextAsOneLineAndKeepsTheSize) {
    TPDAUIEngineFontRendererGDI r(kFace, temp.Root().c_str());
    ASSERT_TRUE(r.loaded);
    const TSizeIG empty = r.MeasureText(font, "", 0, 0);
    EXPECT_EQ(empty.cx, 0);
    // Empty text has no width but still takes the height of one line, here the font size of 16.
    EXPECT_EQ(empty.cy, 16);
    const TSizeIG text = r.MeasureText(font, "Hello", 0, 0);
    EXPECT_GT(text.cx, 20);
    EXPECT_GE(text.cy, 16);
    // The text can't fit a 5 x 5 box, yet the size stays 16: this renderer does not shrink a font
    // to fit.
    EXPECT_EQ(r.FitFontSize(font, "Hello", TRectIG(0, 0, 5, 5), 0, -1), 16);
    // Three lines of 16 give 48.
    EXPECT_EQ(r.GetLinesHeight(font, "a", 3, 10), 48);
}

TEST_F(SystemFonts, CentresAsTheDeviceTextLayerDoes) {
    TPDAUIEngineFontRendererGDI r(kFace, temp.Root().c_str());
    ASSERT_TRUE(r.loaded);
    // One device is drawn by the renderer and the other directly through the platform layer; equal
    // sizes and equal white backgrounds make them comparable.
    Device ours(120, 30), device(120, 30);
    IDC dc;
    dc.Set_hDC(ours.dc);
    TRectIG rect(0, 0, 120, 30);
    ASSERT_TRUE(r.DrawText(dc, font, TColorIG(0, 0, 0), nullptr, "Centre", rect, kTextCentre, -1));
    // Without this check, two devices left blank would pass the comparison below.
    EXPECT_TRUE(ours.Inked());

    orvan_platform::FontRequest request;
    request.height = 16;
    // The reference font is made from the renderer's own installed copy at the same height, so a
    // difference in pixels can come from placement or drawing but not from another font file.
    orvan_platform::Font* f = orvan_platform::CreateFontFromFile(r.InstalledCopy(), request);
    ASSERT_NE(f, nullptr);
    orvan_platform::SelectFont(device.dc, f);
    orvan_platform::SetBkMode(device.dc, orvan_platform::kBkTransparent);
    orvan_platform::SetTextColor(device.dc, 0);
    orvan_platform::TextRect box{0, 0, 120, 30};
    orvan_platform::DrawText(device.dc, u"Centre", -1, box, orvan_platform::kDtCenter);
    // The font is taken out of the device before it is deleted, so the device is not left holding
    // a dead font.
    orvan_platform::SelectFont(device.dc, nullptr);
    orvan_platform::DeleteFont(f);
    EXPECT_TRUE(ours.Same(device));

    // An increment of 3 gives a small-font limit of 5. A font at the limit is refused and DrawText
    // returns false, while size 6, just above it, is drawn.
    settings.fontSizeIncrement = 3;
    font.size = 5;
    EXPECT_FALSE(r.DrawText(dc, font, TColorIG(0, 0, 0), nullptr, "tiny", rect, 0, -1));
    font.size = 6;
    EXPECT_TRUE(r.DrawText(dc, font, TColorIG(0, 0, 0), nullptr, "tiny", rect, 0, -1));
}

} // namespace
