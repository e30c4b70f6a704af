// Tests of the drawing context's painting cycle on an offscreen SDL window and on memory devices: the
// double-buffered frame, its partial copy, saving the frame, off-screen bitmaps, captures, the failed
// copy's mark and log, and refused sizes and devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "idc_test_support.h"
#include "platform/device_context.h"
#include "platform/window_surface.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using idctest::Canvas;
using orvan_platform::Window;

constexpr int kW = 64, kH = 48;

// A distinct RGB565 value for each pixel of the frame.
uint16_t Pixel(int x, int y) {
    // For a 64 x 48 frame the sum reaches 63 * 997 + 47 * 131 + 7 = 68975, so it wraps past 65535
    // near the right edge. The wrapped values still do not repeat inside the frame and none of
    // them is 0, so a painted pixel cannot be mistaken for the black background.
    return uint16_t((x * 997 + y * 131 + 7) & 0xFFFF);
}

// Fills the attached rasterizer's buffer with Pixel.
void PaintPattern(TRasterizerZVK16s& r) {
    // The size comes from the rasterizer, so the same pattern serves the window frame, the
    // shrunken 20 x 10 frame and the small off-screen images.
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            r.SetPixel(TPointIG(x, y), Pixel(x, y));
}

// An offscreen window of kW x kH with a context painting into it.
class WindowFrame : public ::testing::Test {
protected:
    void SetUp() override {
        win = orvan_platform::CreateWindow("frame", kW, kH);
        ASSERT_NE(win, nullptr);
        // A new surface may hold anything: start from black.
        orvan_platform::DeviceSurface16 view;
        ASSERT_TRUE(orvan_platform::LockDeviceSurface16(orvan_platform::GetWindowDC(win), view));
        // The pitch is in bytes, so half of it is the row length in 16-bit pixels. Filling by
        // pitch also covers any padding at the end of a row.
        std::fill(view.pixels, view.pixels + view.pitch / 2 * view.height, uint16_t(0));
        orvan_platform::UnlockDeviceSurface16(orvan_platform::GetWindowDC(win), 0, 0, kW, kH);
        ctx.Set_hDC_WIN(win, IDC::kPaintDBuffer);
        // The frame takes its size from these two fields. Tests change them between calls to stand
        // for a window that shrank or was minimised.
        ctx.width = kW;
        ctx.height = kH;
    }
    void TearDown() override {
        // The context holds the window's device, so it is closed before the window is destroyed.
        ctx.Cerrar();
        orvan_platform::DestroyWindow(win);
    }
    // Reads back what the window shows, as rows of kW pixels one after another. The width is
    // checked because callers index with y * kW + x. These are EXPECT checks, since a gtest ASSERT
    // cannot be used in a function that returns a value.
    std::vector<uint16_t> Shown() {
        std::vector<uint16_t> px;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(orvan_platform::ReadWindowPixels(win, px, w, h));
        EXPECT_EQ(w, kW);
        return px;
    }

    Window* win = nullptr;
    IDCdir ctx;
};

TEST_F(WindowFrame, DoubleBufferShowsTheWholeImage) {
    ASSERT_TRUE(ctx.BeginPaintDBuffer());
    TRasterizerZVK16s* r = ctx.GetRasterizer();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Width(), kW);
    EXPECT_EQ(r->Height(), kH);
    PaintPattern(*r);
    // With a null rectangle the whole image goes to the window. Ending the frame also detaches the
    // rasterizer and gives the context the window's own device back, which the next two checks
    // confirm.
    ASSERT_TRUE(ctx.EndPaintDBuffer(nullptr));
    EXPECT_EQ(ctx.GetRasterizer(), nullptr);
    EXPECT_EQ(ctx.Obten_hdc(), orvan_platform::GetWindowDC(win));
    std::vector<uint16_t> px = Shown();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(px[size_t(y * kW + x)], Pixel(x, y)) << x << "," << y;

    // The next frame reuses the same image.
    TImagenIG* img = ctx.GetImagen();
    // Comparing the address of the pixels as well as the image object shows that the second frame
    // allocated no new buffer.
    uint8_t* bits = img->GetBits();
    ASSERT_TRUE(ctx.BeginPaintDBuffer());
    EXPECT_EQ(ctx.GetImagen(), img);
    EXPECT_EQ(img->GetBits(), bits);
    ctx.EndPaintDBuffer(nullptr);
}

TEST_F(WindowFrame, RectangleTakesTheBottomRightPartOfTheImage) {
    ASSERT_TRUE(ctx.BeginPaintDBuffer());
    PaintPattern(*ctx.GetRasterizer());
    const TRectIG rect(10, 5, 30, 20); // 20 x 15
    ASSERT_TRUE(ctx.EndPaintDBuffer(&rect));
    std::vector<uint16_t> px = Shown();
    // The source is aligned to the image's bottom right corner, not to the rectangle's position:
    // it starts at (64 - 20, 48 - 15) = (44, 33). Window pixel (10, 5) therefore shows Pixel(44,
    // 33) and (29, 19) shows Pixel(63, 47). Outside the rectangle the black from SetUp must
    // remain.
    const int sx = kW - 20, sy = kH - 15;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint16_t want = rect.Contains(TPointIG(x, y)) ? Pixel(sx + x - 10, sy + y - 5) : 0;
            ASSERT_EQ(px[size_t(y * kW + x)], want) << x << "," << y;
        }
}

TEST_F(WindowFrame, SavedFrameIsTopDownAndTheSameInTwentyFourBits) {
    ASSERT_TRUE(ctx.BeginPaintDBuffer());
    PaintPattern(*ctx.GetRasterizer());
    TDibIG d16, d24;
    // Both copies are taken while the frame is still open. The negative height of the 16-bit one
    // means its rows run from the top down, and AHeight gives the height without that sign.
    ASSERT_TRUE(ctx.SavePaintDBuffer(d16, false, 0));
    ASSERT_TRUE(ctx.SavePaintDBuffer(d24, true, 0));
    EXPECT_EQ(d16.Width(), kW);
    EXPECT_EQ(d16.Height(), -kH);
    EXPECT_EQ(d16.Bits_Per_Pixel(), 16);
    EXPECT_EQ(d24.Bits_Per_Pixel(), 24);
    EXPECT_EQ(d24.AHeight(), kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(d16.GetPixelIndex(x, y), Pixel(x, y)) << x << "," << y;
            // The 24-bit rows hold blue, green, red bytes.
            const uint8_t* p = d24.GetBits() + y * TDibIG::ScanBytes(kW, 24) + x * 3;
            TColorIG c = d16.GetPixel(x, y);
            ASSERT_EQ(TColorIG(p[2], p[1], p[0]), c) << x << "," << y;
        }
    ctx.EndPaintDBuffer(nullptr);
    // After the frame the off-screen image still holds it.
    TDibIG after;
    EXPECT_TRUE(ctx.SavePaintDBuffer(after, false, 0));
    EXPECT_EQ(after.GetPixelIndex(3, 4), Pixel(3, 4));
    // A context that never began a frame has no image to save, so the call must return false.
    IDC empty;
    EXPECT_FALSE(empty.SavePaintDBuffer(after, false, 0));
}

TEST_F(WindowFrame, FrameBegunAgainAtAnotherSizeUsesTheNewImage) {
    ASSERT_TRUE(ctx.BeginPaintDBuffer());
    ctx.width = 20.0f; // the window shrank before the frame was ended
    ctx.height = 10.0f;
    // The second Begin comes without an End for the first, and must replace the 64 x 48 image with
    // one of 20 x 10. Pixel (19, 9) is the last one of the new image; (19, 10), just below it,
    // must stay black.
    ASSERT_TRUE(ctx.BeginPaintDBuffer());
    ASSERT_EQ(ctx.GetRasterizer()->Width(), 20);
    PaintPattern(*ctx.GetRasterizer());
    ASSERT_TRUE(ctx.EndPaintDBuffer(nullptr));
    std::vector<uint16_t> px = Shown();
    EXPECT_EQ(px[size_t(9 * kW + 19)], Pixel(19, 9));
    EXPECT_EQ(px[size_t(10 * kW + 19)], 0);
}

TEST_F(WindowFrame, FailedCopyMarksTheWindow) {
    TImagenIG mono;
    ASSERT_TRUE(mono.CreaCompatible(8, -8, 1)); // one bit per pixel: the window cannot take it
    EXPECT_FALSE(ctx.Repon_Imagen(mono, TRectIG(4, 4, 14, 14), 0, 0));
    // The mark is drawn in black: look for it on white.
    ctx.Set_hDC_WIN(win, IDC::kPaintDBuffer);
    orvan_platform::DeviceSurface16 view;
    ASSERT_TRUE(orvan_platform::LockDeviceSurface16(orvan_platform::GetWindowDC(win), view));
    std::fill(view.pixels, view.pixels + view.pitch / 2 * view.height, uint16_t(0xFFFF));
    orvan_platform::UnlockDeviceSurface16(orvan_platform::GetWindowDC(win), 0, 0, kW, kH);
    EXPECT_FALSE(ctx.Repon_Imagen(mono, TRectIG(4, 4, 14, 14), 0, 0));
    std::vector<uint16_t> px = Shown();
    // The mark is a diagonal, so i serves as both row and column, from (4, 4) to (13, 13). The top
    // right corner (13, 4) is checked afterwards to show that the rectangle was not filled.
    for (int i = 4; i < 14; ++i)
        EXPECT_EQ(px[size_t(i * kW + i)], 0) << i;
    EXPECT_EQ(px[size_t(4 * kW + 13)], 0xFFFF);
}

TEST_F(WindowFrame, ZeroSizeWindowDrawsNothing) {
    ctx.width = ctx.height = 0.0f; // minimised
    EXPECT_FALSE(ctx.BeginPaintDBuffer());
    EXPECT_EQ(ctx.GetRasterizer(), nullptr);
    // Ending after a refused Begin must also return false, so a caller that ignores the first
    // result still leaves the window untouched.
    EXPECT_FALSE(ctx.EndPaintDBuffer(nullptr));
    for (uint16_t p : Shown())
        ASSERT_EQ(p, 0);
}

TEST_F(WindowFrame, NullDeviceGivesFalse) {
    // SetUp has already bound the context to a valid window, so the refusal here comes from the
    // null arguments and not from a context without a device.
    EXPECT_FALSE(ctx.BeginPaintDBuffer(nullptr, nullptr, IDC::kPaintDBuffer, true));
    EXPECT_EQ(ctx.GetRasterizer(), nullptr);
    EXPECT_FALSE(ctx.EndPaintDBuffer(nullptr));
}

TEST(IDCPaint, RefusedOffScreenSizes) {
    struct Case {
        TRectIG rect;
        const char* why;
    } cases[] = {
        {TRectIG(10, 0, 0, 10), "negative width"},
        {TRectIG(0, 0, 0, 10), "zero width"},
        {TRectIG(0, 0, 100000, 100000), "too large"},
        {TRectIG(INT32_MIN, 0, INT32_MAX, 10), "width past 32 bits"},
    };
    for (const Case& k : cases) {
        IDC c;
        // The last case is 2^32 - 1 wide, which a 32-bit subtraction cannot hold, and the third
        // asks for 10^10 pixels. After a refusal the context must have neither rasterizer nor
        // device, and EndPaintDib must leave the output bitmap empty.
        EXPECT_FALSE(c.BeginPaintDib(k.rect, nullptr, 16, 0, nullptr)) << k.why;
        EXPECT_EQ(c.GetRasterizer(), nullptr) << k.why;
        EXPECT_EQ(c.Obten_hdc(), nullptr) << k.why;
        TDibIG out;
        EXPECT_FALSE(c.EndPaintDib(out)) << k.why;
        EXPECT_FALSE(out.Es_Ok()) << k.why;
    }
    // Upside-down rectangles are fine: the height counts without its sign.
    IDC c;
    EXPECT_TRUE(c.BeginPaintDib(TRectIG(0, 10, 8, 0), nullptr, -1, 0, nullptr));
    EXPECT_EQ(c.GetRasterizer()->Height(), 10);
}

TEST(IDCPaint, OffScreenDrawingEndsInABitmap) {
    for (bool bottomUp : {false, true}) {
        IDC c;
        ASSERT_TRUE(c.BeginPaintDib(TRectIG(0, 0, 10, 6), nullptr, 16, 0, nullptr));
        PaintPattern(*c.GetRasterizer());
        TDibIG out;
        // The finished bitmap leaves the context, which ends with no image, rasterizer or device.
        // The bottomUp flag only changes the row order: drawn row 0 is then found at row 5 of the
        // buffer, and the height is positive.
        ASSERT_TRUE(c.EndPaintDib(out, bottomUp));
        EXPECT_EQ(c.GetImagen(), nullptr);
        EXPECT_EQ(c.GetRasterizer(), nullptr);
        EXPECT_EQ(c.Obten_hdc(), nullptr);
        EXPECT_EQ(out.Width(), 10);
        EXPECT_EQ(out.Height(), bottomUp ? 6 : -6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                // Pixel (x, y) counts rows from the start of the buffer.
                int row = bottomUp ? 5 - y : y;
                ASSERT_EQ(out.GetPixelIndex(x, row), Pixel(x, y)) << bottomUp << " " << x << "," << y;
            }
    }
}

TEST(IDCPaint, OffScreenDrawingEndsOnAnotherContext) {
    TImagenIG target;
    ASSERT_TRUE(target.CreaCompatible(20, -20, 16));
    IDC dst;
    dst.Set_hDC(target.RetornaHDC());
    IDC c;
    ASSERT_TRUE(c.BeginPaintDib(TRectIG(0, 0, 10, 6), nullptr, 16, 0, nullptr));
    PaintPattern(*c.GetRasterizer());
    // The destination is 10 x 6, the size of the drawing, so pixels are copied one to one: target
    // (5, 7) receives Pixel(0, 0).
    ASSERT_TRUE(c.EndPaintDib(dst, TRectIG(5, 7, 15, 13)));
    EXPECT_EQ(c.GetImagen(), nullptr);
    // Bitmap rows are padded to four bytes. Twenty 16-bit pixels take 40 bytes, so there is no
    // padding and y * 20 + x is a valid index; another width could need the real row length.
    const uint16_t* px = reinterpret_cast<const uint16_t*>(target.GetBits());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool in = x >= 5 && x < 15 && y >= 7 && y < 13;
            ASSERT_EQ(px[y * 20 + x], in ? Pixel(x - 5, y - 7) : 0) << x << "," << y;
        }
}

TEST(IDCPaint, CaptureTakesARectangleOfTheDevice) {
    TImagenIG screen;
    ASSERT_TRUE(screen.CreaCompatible(16, -12, 16));
    PaintPattern(*screen.GetRasterizer());
    IDC c;
    c.Set_hDC(screen.RetornaHDC());
    TImagenIG img;
    ASSERT_TRUE(c.Grava_Imangen(img, TRectIG(9, 8, 3, 2))); // normalised to (3, 2, 9, 8)
    EXPECT_EQ(img.rect, TRectIG(3, 2, 9, 8));
    EXPECT_EQ(img.GetRasterizer(), nullptr);
    // Put back elsewhere, it holds the captured pixels.
    TImagenIG back;
    ASSERT_TRUE(back.CreaCompatible(6, -6, 16));
    IDC onBack;
    onBack.Set_hDC(back.RetornaHDC());
    // The captured image has no rasterizer to read from, so its contents are checked by copying it
    // to a second image. Its pixel (0, 0) came from (3, 2) of the source.
    ASSERT_TRUE(onBack.Repon_Imagen(img, TRectIG(0, 0, 6, 6), 0, 0));
    const uint16_t* px = reinterpret_cast<const uint16_t*>(back.GetBits());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(px[y * 6 + x], Pixel(x + 3, y + 2)) << x << "," << y;
}

TEST(IDCPaint, CompatibleImageIsKeptAtTheSameSizeAndDepth) {
    TImagenIG img;
    ASSERT_TRUE(img.CreaCompatibleSiCambia(20, -10, 16));
    // The bitmap handle and the pixel address are remembered because an unchanged request must
    // keep both. A new width or depth has to build another image, and a refused size drops the old
    // one too.
    orvan_platform::DibSection* bmp = img.bitmap.hbitmap;
    uint8_t* bits = img.GetBits();
    TRasterizerZVK16s* r = img.GetRasterizer();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(img.CreaCompatibleSiCambia(20, -10, 16));
    EXPECT_EQ(img.bitmap.hbitmap, bmp);
    EXPECT_EQ(img.GetBits(), bits);
    ASSERT_TRUE(img.CreaCompatibleSiCambia(20, -10, 0)); // the screen's depth is 16
    EXPECT_EQ(img.bitmap.hbitmap, bmp);
    ASSERT_TRUE(img.CreaCompatibleSiCambia(30, -10, 16));
    EXPECT_EQ(img.GetRasterizer()->Width(), 30);
    ASSERT_TRUE(img.CreaCompatibleSiCambia(30, -10, 24));
    EXPECT_EQ(img.GetRasterizer(), nullptr); // only 16-bit images are rasterized
    EXPECT_FALSE(img.CreaCompatibleSiCambia(-1, 10, 16));
    EXPECT_FALSE(img.Existe());
}

class FailedCopy : public test_support::TempFolderTest {};

TEST_F(FailedCopy, DrawsTheDiagonalAndLogsTheFirstFailures) {
    test_support::CapturedProgramLog log(P("log.txt"), true);
    TImagenIG img;
    ASSERT_TRUE(img.CreaCompatible(16, -16, 16));
    Canvas canvas(20, 20);
    // The mark uses the context's own pen, so white makes it visible on the black canvas.
    canvas.r.SetPenColor(TColorIG(255, 255, 255));
    IDC c;
    c.Set_hDC(orvan_platform::GetDC()); // the screen stand-in has no pixels: copies fail
    c.BeginPaintRasterizer(&canvas.r);
    // The failure count is shared by the contexts of the whole process and other tests may have
    // raised it, so it is compared with its earlier value. For the same reason the log text is
    // checked only while the logging limit has not been reached.
    int32_t before = IDC::GetBltErrorCount();
    EXPECT_FALSE(c.Repon_Imagen(img, TRectIG(2, 3, 12, 13), 0, 0));
    EXPECT_EQ(IDC::GetBltErrorCount(), before + 1);
    for (int i = 2; i < 12; ++i) // the end point is not drawn
        EXPECT_EQ(canvas.at(i, i + 1), 0xFFFF) << i;
    EXPECT_EQ(canvas.at(12, 2), 0);
    if (before < IDC::kMaxBltErrorsLogged) {
        EXPECT_NE(log.Text().find("Error in win32 BltBlt buffer swap 2,3,10,10   lastErr=87"), std::string::npos);
    }

    // Past the 99th failure nothing more is logged.
    while (IDC::GetBltErrorCount() < IDC::kMaxBltErrorsLogged)
        c.Repon_Imagen(img, TRectIG(0, 0, 1, 1), 0, 0);
    size_t logged = log.Text().size();
    EXPECT_FALSE(c.Repon_Imagen(img, TRectIG(0, 0, 1, 1), 0, 0));
    EXPECT_EQ(log.Text().size(), logged);

    // An image without bitmap is refused before any copy: no mark, not counted.
    TImagenIG none;
    int32_t count = IDC::GetBltErrorCount();
    EXPECT_FALSE(c.Repon_Imagen(none, TRectIG(0, 0, 5, 5), 0, 0));
    EXPECT_EQ(IDC::GetBltErrorCount(), count);
}

TEST(IDCPaint, OverlayDrawsNowhereAndComesBack) {
    TImagenIG screen;
    ASSERT_TRUE(screen.CreaCompatible(4, -4, 16));
    IDC c;
    c.Set_hDC(screen.RetornaHDC());
    // Between Init_Over1 and Fin_Over1 the context has no device, and Fin_Over1 must bring back
    // the same one it had before.
    c.Init_Over1();
    EXPECT_EQ(c.Obten_hdc(), nullptr);
    c.Fin_Over1();
    EXPECT_EQ(c.Obten_hdc(), screen.RetornaHDC());
    c.Borra_Over1();
}

} // namespace
