// Tests of the zoomable image box: wheel and double-tap steps, the zoom's range (a damaged zoom included),
// fitting a portrait photo turned by ImageMagick, panning small and large images, a zoom button held on
// engine time, the reduction of a 4000 x 3000 photo, and mark mode writing the tapped photo point into the
// photo's EXIF data (read back by exiftool) with the box away from the page's corner; a golden frame of a
// marked photo (tests/data/raster/zoom_box_mark.png; ORVAN_REGEN_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "app/elements/zoomable_image_box.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "waypoints/photo_mark.h"

namespace fs = std::filesystem;

namespace {

TDibIG* NoArrow(const char*) {
    return nullptr;
}

std::unique_ptr<TDibIG> Solid(int w, int h) {
    auto bmp = std::make_unique<TDibIG>();
    EXPECT_TRUE(bmp->Crea(w, h, 24));
    bmp->SetAllPixels(TColorIG(0, 128, 255));
    return bmp;
}

std::string Photo(const char* name) {
    return std::string(ORVAN_TEST_DATA) + "/" + name;
}

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        TFotoMark::SetBuscaFlecha(&NoArrow);
        page.Load(&engine, nullptr, nullptr);
        box = static_cast<TPDAUIEngineElementImageZoomeableBox*>(CreateElement(&engine, "imagezoomeablebox"));
        ASSERT_NE(box, nullptr);
        page.AddChild(box);
        box->SetBounds(0, 0, 400, 200);
    }
    void TearDown() override { TFotoMark::SetBuscaFlecha(nullptr); }
    void Show(TDibIG* bmp) {
        box->imageBitmap = bmp;
        box->zoom = 1.0f;
        box->offsetX = box->offsetY = 0;
    }
    void Paint() {
        rastertest::DispositivoDe<> device(400, 200, TColorIG(255, 255, 255));
        box->Paint(device.dc, 0, 0);
    }

    test_support::TempFolder folder;
    boxtest::ClockEngine engine;
    boxtest::RecordingPage page;
    TPDAUIEngineElementImageZoomeableBox* box = nullptr;
};

TEST_F(ZoomTest, WheelAndDoubleTapStepTheZoomWithinItsRange) {
    auto bmp = Solid(100, 50);
    struct Case {
        float from;
        int wheel; // 0: a double tap
        float expected;
    } cases[] = {
        {0.9f, 1, 1.0f},   {1.0f, 1, 1.3f}, {0.95f, -1, 0.85f}, {1.0f, -1, 0.7f},  {2.9f, 1, 3.0f},
        {0.15f, -1, 0.1f}, {1.0f, 0, 0.7f}, {0.2f, 0, 0.1f},    {3.0f, 120, 3.0f}, {0.1f, -120, 0.1f},
    };
    for (const Case& c : cases) {
        Show(bmp.get());
        box->zoom = c.from;
        if (c.wheel == 0) {
            box->OnDoubleClick(10, 10, 0);
        } else {
            box->OnMouseWheel(10, 10, c.wheel);
        }
        EXPECT_NEAR(box->zoom, c.expected, 1e-5) << "from " << c.from << " wheel " << c.wheel;
    }
}

TEST_F(ZoomTest, DamagedZoomKeepsTheImageAndPaints) {
    auto bmp = Solid(100, 50);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f}) {
        Show(bmp.get());
        box->zoom = bad;
        Paint();
        box->OnMouseWheel(0, 0, 1);
        EXPECT_TRUE(std::isfinite(box->zoom));
        EXPECT_GE(box->zoom, 0.1f);
        EXPECT_LE(box->zoom, 3.0f);
        EXPECT_EQ(box->imageBitmap, bmp.get());
    }
}

TEST_F(ZoomTest, ZoomToFitOfAPortraitPhotoFitsItsHeight) {
    const std::string portrait = folder.Path("portrait.jpg");
    std::string out;
    if (!test_support::RunCommand("convert '" + Photo("bitmaps/kodak-dc210.jpg") + "' -rotate 90 '" + portrait + "'",
                                  out) ||
        !fs::exists(portrait))
        GTEST_SKIP() << "ImageMagick is not installed";
    TDibIGformat photo;
    DString error;
    ASSERT_TRUE(photo.Lee(TStringNomFitx(portrait.c_str()), error)) << error.c_str();
    ASSERT_EQ(photo.Width(), 480);
    Show(&photo);
    box->ZoomToFit();
    const TRectIG r = box->ImageRectInElement();
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.left, 125);
}

TEST_F(ZoomTest, SmallImageMovesButNotPastTheEdgesAndLargeOneLeavesNoBand) {
    struct Case {
        int w, h, dx, dy;
        TRectIG expected;
    } cases[] = {
        {100, 50, 1000, 1000, {300, 150, 400, 200}},      {100, 50, -1000, -1000, {0, 0, 100, 50}},
        {100, 50, 30, -20, {180, 55, 280, 105}},          {800, 400, 1000, 1000, {0, 0, 800, 400}},
        {800, 400, -1000, -1000, {-400, -200, 400, 200}}, {800, 400, 50, -30, {-150, -130, 650, 270}},
    };
    for (const Case& c : cases) {
        auto bmp = Solid(c.w, c.h);
        Show(bmp.get());
        box->OnMouseDown(200, 100, 0, 0, 0);
        box->OnMouseMove(200 + c.dx, 100 + c.dy, 0, 0, 0);
        bool handled = false;
        box->OnMouseUp(200 + c.dx, 100 + c.dy, 0, handled);
        const TRectIG r = box->ImageRectInElement();
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.w << "x" << c.h << " moved " << c.dx << "," << c.dy;
        // A move after the release does not pan.
        box->OnMouseMove(0, 0, 0, 0, 0);
        const TRectIG after = box->ImageRectInElement();
        EXPECT_EQ(after.left, r.left);
    }
}

TEST_F(ZoomTest, ZoomButtonHeldTwoSecondsChangesTheZoomByAboutTwo) {
    auto bmp = Solid(100, 50);
    struct Case {
        float from;
        int direction;
        float expected;
    } cases[] = {{0.5f, 1, 2.5f}, {1.5f, 1, 3.0f}, {2.5f, -1, 0.5f}, {1.0f, -1, 0.1f}};
    for (const Case& c : cases) {
        Show(bmp.get());
        box->zoom = c.from;
        c.direction > 0 ? box->ZoomIn(1) : box->ZoomOut(1);
        // Paints at an uneven rate: the zoom follows the time held, not the paints.
        for (int step : {16, 250, 3, 700, 31, 1000}) {
            engine.now += step;
            Paint();
        }
        c.direction > 0 ? box->ZoomIn(2) : box->ZoomOut(2);
        engine.now += 500;
        Paint();
        EXPECT_NEAR(box->zoom, c.expected, 1e-3) << "from " << c.from;
    }
    // A single step of a button.
    Show(bmp.get());
    box->ZoomIn(0);
    EXPECT_NEAR(box->zoom, 1.05f, 1e-6);
}

TEST_F(ZoomTest, ResetZoomBringsALargePhotoWithin2048) {
    TDibIGformat photo;
    DString error;
    // Read whole into memory, as the viewer pages read the photos they show.
    ASSERT_TRUE(photo.Lee(TStringNomFitx(Photo("photos/big_4000x3000.jpg").c_str()), error, nullptr, "/notiles"))
        << error.c_str();
    Show(&photo);
    box->zoom = 2.0f;
    box->ResetZoom();
    EXPECT_LE(photo.Width(), 2048);
    EXPECT_LE(std::abs(photo.Height()), 2048);
    EXPECT_GT(photo.Width(), 1000);
    EXPECT_EQ(box->zoom, 1.0f);
}

// The mark as exiftool reads it back from the file: the unnamed tag 0x9d11 of the EXIF directory.
std::string MarkByExiftool(const std::string& path) {
    std::string out;
    if (!test_support::RunCommand("exiftool -u -n -s3 -ExifIFD:Exif_0x9d11 '" + path + "'", out)) return "none";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST_F(ZoomTest, MarkModeWritesTheTappedPhotoPointAwayFromThePageCorner) {
    if (test_support::CommandOutput("exiftool -ver").empty()) GTEST_SKIP() << "exiftool is not installed";
    const std::string copy = folder.Path("photo.jpg");
    fs::copy_file(Photo("bitmaps/IMG_2065.JPG"), copy);
    TDibIGformat photo; // 256 x 192
    DString error;
    ASSERT_TRUE(photo.Lee(TStringNomFitx(copy.c_str()), error)) << error.c_str();
    // The box lies at (50, 40) of its page, its content exactly the photo at zoom 1.
    box->SetBounds(50, 40, 256, 192);
    Show(&photo);
    box->markMode = 1;
    rastertest::DispositivoDe<> device(320, 240, TColorIG(255, 255, 255));
    box->Paint(device.dc, 0, 0);        // the page's position
    box->OnMouseDown(100, 60, 0, 0, 0); // the element's own coordinates
    EXPECT_EQ(MarkByExiftool(copy), "100 60");
    TPointIG read;
    ASSERT_TRUE(photo.LeeMarkPoint_Exif(read));
    EXPECT_EQ(read.x, 100);
    EXPECT_EQ(read.y, 60);
}

TEST_F(ZoomTest, MarkModeTapOutsideThePhotoWritesNothing) {
    const std::string copy = folder.Path("photo.jpg");
    fs::copy_file(Photo("bitmaps/IMG_2065.JPG"), copy);
    const std::string before = test_support::Slurp(copy);
    TDibIGformat photo;
    DString error;
    ASSERT_TRUE(photo.Lee(TStringNomFitx(copy.c_str()), error)) << error.c_str();
    Show(&photo); // 256 x 192 centred in 400 x 200: bands at the sides
    box->markMode = 1;
    Paint();
    box->OnMouseDown(10, 100, 0, 0, 0);
    box->OnMouseDown(395, 5, 0, 0, 0);
    box->markMode = 0;
    box->OnMouseDown(200, 100, 0, 0, 0); // on the photo, but not in mark mode
    EXPECT_EQ(test_support::Slurp(copy), before);
    TPointIG read;
    EXPECT_FALSE(photo.LeeMarkPoint_Exif(read));
}

TEST_F(ZoomTest, GoldenFrameOfAMarkedPhoto) {
    const std::string copy = folder.Path("photo.jpg");
    fs::copy_file(Photo("bitmaps/IMG_2065.JPG"), copy);
    TDibIGformat photo;
    DString error;
    ASSERT_TRUE(photo.Lee(TStringNomFitx(copy.c_str()), error)) << error.c_str();
    ASSERT_TRUE(photo.SetMarkPoint_Exif(TPointIG(128, 96), error)) << error.c_str();
    box->SetAttribute("border", "Solid 2 #000080");
    box->SetAttribute("background", "#e0e0e0");
    box->SetBounds(0, 0, 200, 120);
    Show(&photo);
    box->ZoomToFit();
    box->zoom = 0.8f;
    box->offsetX = 20;
    box->ClampView();
    rastertest::DispositivoDe<> device(200, 120, TColorIG(255, 255, 255));
    box->Paint(device.dc, 0, 0);
    rastertest::CompruebaDorada("zoom_box_mark", device);
}

} // namespace
