// Tests of the drawing devices: block copies between sections of each depth and row order, copies into
// an offscreen SDL window read back from its surface, the 16-bit drawing view and the capabilities.
#include "platform/device_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window_surface.h"

namespace orvan_platform {
namespace {

// A section selected into its own memory device; both freed at the end.
struct Section {
    MemoryDC* dc = nullptr;
    DibSection* bmp = nullptr;
    uint8_t* bits = nullptr;
    int w, h, depth;

    Section(int w_, int h_, int depth_) : w(w_), h(h_), depth(depth_) {
        BitmapInfo info;
        info.header.width = w;
        info.header.height = h;
        info.header.bitCount = uint16_t(depth);
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateDIBSection(dc, info, &bits);
        if (bmp) SelectObject(dc, bmp);
    }
    ~Section() {
        SelectObject(dc, nullptr);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    int Rows() const { return h < 0 ? -h : h; }
    // Address of pixel (x, y), y counted from the top whatever the row order.
    uint8_t* At(int x, int y) const {
        int64_t row = DibRowBytes(w, depth);
        int memRow = h < 0 ? y : Rows() - 1 - y;
        return bits + memRow * row + x * (depth / 8);
    }
    // The pixel as 0x00RRGGBB, 565 fields widened by shifting.
    uint32_t Rgb(int x, int y) const {
        const uint8_t* p = At(x, y);
        if (depth == 16) {
            uint16_t v = uint16_t(p[0] | (p[1] << 8));
            return (uint32_t(v >> 11) << 19) | (uint32_t((v >> 5) & 0x3F) << 10) | (uint32_t(v & 0x1F) << 3);
        }
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    void SetRgb(int x, int y, uint32_t rgb) {
        uint8_t* p = At(x, y);
        if (depth == 16) {
            uint16_t v = uint16_t(((rgb >> 19) << 11) | (((rgb >> 10) & 0x3F) << 5) | ((rgb >> 3) & 0x1F));
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            return;
        }
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
    }
};

// Bits of a colour that survive RGB565 (widening may fill the low bits either way).
constexpr uint32_t kPrecision565 = 0xF8FCF8;

// A colour every depth holds exactly (each channel a multiple of 8, green of 4).
uint32_t Pattern(int x, int y) {
    return (uint32_t((x * 40) & 0xF8) << 16) | (uint32_t((y * 36) & 0xFC) << 8) | uint32_t(((x + y) * 24) & 0xF8);
}

TEST(DeviceCopy, ConvertsEveryDepthAndRowOrder) {
    const int depths[] = {16, 24, 32};
    for (int from : depths)
        for (int to : depths)
            for (int fromSign : {1, -1})
                for (int toSign : {1, -1}) {
                    Section src(7, 5 * fromSign, from), dst(9, 6 * toSign, to);
                    ASSERT_TRUE(src.bmp && dst.bmp);
                    for (int y = 0; y < 5; ++y)
                        for (int x = 0; x < 7; ++x)
                            src.SetRgb(x, y, Pattern(x, y));
                    // Source (2, 1)-(6, 4) to (3, 2): the part past the target's right edge is cut.
                    ASSERT_TRUE(BitBlt(dst.dc, 3, 2, 8, 3, src.dc, 2, 1, kSrcCopy));
                    for (int y = 0; y < 6; ++y)
                        for (int x = 0; x < 9; ++x) {
                            bool copied = x >= 3 && y >= 2 && y < 5 && x - 3 + 2 < 7;
                            uint32_t want = copied ? Pattern(x - 3 + 2, y - 2 + 1) : 0;
                            ASSERT_EQ(dst.Rgb(x, y) & kPrecision565, want)
                                << from << "->" << to << " signs " << fromSign << "," << toSign << " at " << x << ","
                                << y;
                        }
                }
}

TEST(DeviceCopy, ClipsNegativeAndHugeRectangles) {
    Section src(4, -4, 16), dst(4, -4, 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetRgb(x, y, Pattern(x, y));
    // Target at (-2, -1): source pixel (2, 1) lands at (0, 0).
    ASSERT_TRUE(BitBlt(dst.dc, -2, -1, 4, 4, src.dc, 0, 0, kSrcCopy));
    EXPECT_EQ(dst.Rgb(0, 0), Pattern(2, 1));
    EXPECT_EQ(dst.Rgb(1, 2), Pattern(3, 3));
    EXPECT_EQ(dst.Rgb(2, 0), 0u);
    // Sizes near the integer limits neither overflow nor write outside.
    EXPECT_TRUE(BitBlt(dst.dc, INT32_MAX - 1, 0, INT32_MAX, 4, src.dc, 0, 0, kSrcCopy));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, INT32_MAX, INT32_MAX, src.dc, INT32_MIN, 0, kSrcCopy));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, -5, 4, src.dc, 0, 0, kSrcCopy));
}

TEST(DeviceCopy, RefusesDevicesWithoutPixels) {
    Section ok(4, -4, 16), mono(8, -8, 1);
    MemoryDC* empty = CreateCompatibleDC(nullptr);
    struct Case {
        const char* name;
        MemoryDC* dst;
        MemoryDC* src;
        uint32_t rop;
    } cases[] = {
        {"null target", nullptr, ok.dc, kSrcCopy},     {"null source", ok.dc, nullptr, kSrcCopy},
        {"screen stand-in", GetDC(), ok.dc, kSrcCopy}, {"nothing selected", ok.dc, empty, kSrcCopy},
        {"one bit", ok.dc, mono.dc, kSrcCopy},         {"other operation", ok.dc, ok.dc, 0x00EE0086},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(BitBlt(c.dst, 0, 0, 4, 4, c.src, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter) << c.name;
    }
    DeleteDC(empty);
}

TEST(DeviceCaps, MemoryDevicesAnswerSixteenBitsAndNinetySixPixelsPerInch) {
    Section s(30, -20, 16);
    EXPECT_EQ(GetDeviceCaps(s.dc, kCapsBitsPixel), 16);
    EXPECT_EQ(GetDeviceCaps(s.dc, kCapsLogPixelsX), 96);
    EXPECT_EQ(GetDeviceCaps(s.dc, kCapsLogPixelsY), 96);
    EXPECT_EQ(GetDeviceCaps(s.dc, kCapsTechnology), kTechRasterDisplay);
    EXPECT_EQ(GetDeviceCaps(s.dc, kCapsHorzRes), 30);
    EXPECT_EQ(GetDeviceCaps(s.dc, kCapsVertRes), 20);
    EXPECT_EQ(GetDeviceCaps(nullptr, kCapsBitsPixel), 0);
}

TEST(DeviceSurface, SixteenBitViewOnlyOfTopDownSixteenBitSections) {
    Section topDown(5, -3, 16), bottomUp(5, 3, 16), deep(5, -3, 24);
    DeviceSurface16 view;
    ASSERT_TRUE(LockDeviceSurface16(topDown.dc, view));
    EXPECT_EQ(view.pixels, reinterpret_cast<uint16_t*>(topDown.bits));
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(view.pitch, 12);
    UnlockDeviceSurface16(topDown.dc, 0, 0, 5, 3);
    EXPECT_FALSE(LockDeviceSurface16(bottomUp.dc, view));
    EXPECT_FALSE(LockDeviceSurface16(deep.dc, view));
    EXPECT_FALSE(LockDeviceSurface16(nullptr, view));
}

// An offscreen window, black at the start (a new surface may hold anything), closed at the end.
struct TestWindow {
    Window* w;
    TestWindow(int width, int height) : w(CreateWindow("test", width, height)) {
        DeviceSurface16 view;
        if (!w || !LockDeviceSurface16(GetWindowDC(w), view)) return;
        std::memset(view.pixels, 0, size_t(view.pitch) * size_t(view.height));
        UnlockDeviceSurface16(GetWindowDC(w), 0, 0, width, height);
    }
    ~TestWindow() { DestroyWindow(w); }
};

TEST(WindowSurface, CopiesIntoTheWindowAreShownAndReadBack) {
    TestWindow win(40, 30);
    ASSERT_NE(win.w, nullptr);
    MemoryDC* dc = GetWindowDC(win.w);
    ASSERT_NE(dc, nullptr);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(GetWindowClientSize(win.w, w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(GetDeviceCaps(dc, kCapsBitsPixel), 16);

    Section src(6, -4, 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            src.SetRgb(x, y, Pattern(x, y));
    ASSERT_TRUE(BitBlt(dc, 10, 20, 6, 4, src.dc, 0, 0, kSrcCopy));
    std::vector<uint16_t> px;
    ASSERT_TRUE(ReadWindowPixels(win.w, px, w, h));
    ASSERT_EQ(px.size(), size_t(40 * 30));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            uint16_t want = uint16_t(src.At(x, y)[0] | (src.At(x, y)[1] << 8));
            EXPECT_EQ(px[size_t((20 + y) * 40 + 10 + x)], want) << x << "," << y;
        }
    EXPECT_EQ(px[size_t(19 * 40 + 10)], 0);

    // And back out of the window into a section.
    Section back(6, 4, 32);
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 6, 4, dc, 10, 20, kSrcCopy));
    EXPECT_EQ(back.Rgb(5, 3) & kPrecision565, Pattern(5, 3));
}

TEST(WindowSurface, DrawingThroughTheSixteenBitViewReachesTheWindow) {
    TestWindow win(16, 8);
    ASSERT_NE(win.w, nullptr);
    MemoryDC* dc = GetWindowDC(win.w);
    DeviceSurface16 view;
    ASSERT_TRUE(LockDeviceSurface16(dc, view));
    ASSERT_EQ(view.width, 16);
    view.pixels[3 * (view.pitch / 2) + 4] = 0xF800;
    view.pixels[0] = 0x07E0; // outside the rectangle given back: not written
    UnlockDeviceSurface16(dc, 2, 2, 8, 6);
    std::vector<uint16_t> px;
    int32_t w, h;
    ASSERT_TRUE(ReadWindowPixels(win.w, px, w, h));
    EXPECT_EQ(px[3 * 16 + 4], 0xF800);
    EXPECT_EQ(px[0], 0);
}

TEST(WindowSurface, BadSizesAndNullWindowsAreRefused) {
    std::string error;
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {20000, 10}}) {
        error.clear();
        EXPECT_EQ(CreateWindow("bad", w, h, &error), nullptr) << w << "x" << h;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(GetWindowDC(nullptr), nullptr);
    std::vector<uint16_t> px;
    int32_t w, h;
    EXPECT_FALSE(ReadWindowPixels(nullptr, px, w, h));
    DestroyWindow(nullptr);
    // A window's device cannot be deleted or have a bitmap selected into it.
    TestWindow win(4, 4);
    ASSERT_NE(win.w, nullptr);
    EXPECT_FALSE(DeleteDC(GetWindowDC(win.w)));
}

} // namespace
} // namespace orvan_platform
