// The relief's picture widened between its samples and darkened by night (maps/relief_picture.h): the
// widened pixels against the bilinear blend worked out here in doubles, the samples' own pixels kept, both
// row orders, the edges held at the last sample, and the pictures it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/color.h"
#include "graphics/dib.h"
#include "maps/relief_picture.h"

namespace {

uint16_t Rgb565(int r, int g, int b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// The channels of an RGB565 pixel widened to 8 bits, as the widening reads them.
int Canal565(uint16_t p, int k) {
    const int v[3] = {p >> 11, (p >> 5) & 63, p & 31};
    return k == 1 ? (v[1] << 2) | (v[1] >> 4) : (v[k] << 3) | (v[k] >> 2);
}

// A w x h picture of samples (signo < 0: top-down); pixel (x, y) counted from the picture's top.
void Muestras(TDibIG& d, int w, int h, int signo, uint16_t (*color)(int x, int y)) {
    EXPECT_TRUE(d.Crea(w, signo * h, 16, kFormato565));
    for (int y = 0; y < h; ++y) {
        const int fila = signo < 0 ? y : h - 1 - y;
        auto* l = reinterpret_cast<uint16_t*>(d.GetBits() + size_t(fila) * size_t(d.LineSizeBytes()));
        for (int x = 0; x < w; ++x)
            l[x] = color(x, y);
    }
}
uint16_t Pixel(const TDibIG& d, int x, int y) {
    const int fila = d.Height() < 0 ? y : d.AHeight() - 1 - y;
    return reinterpret_cast<const uint16_t*>(d.GetBits() + size_t(fila) * size_t(d.LineSizeBytes()))[x];
}

// The exact blend at output pixel (X, Y) of a picture widened from w x h to W x H, channel k.
double Mezcla(const TDibIG& m, int W, int H, int X, int Y, int k) {
    const int w = m.Width(), h = m.AHeight();
    const double u = std::clamp((X + 0.5) * w / W - 0.5, 0.0, double(w - 1));
    const double v = std::clamp((Y + 0.5) * h / H - 0.5, 0.0, double(h - 1));
    const int x0 = int(u), y0 = int(v), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = u - x0, fy = v - y0;
    auto c = [&](int x, int y) { return double(Canal565(Pixel(m, x, y), k)); };
    return (c(x0, y0) * (1 - fx) + c(x1, y0) * fx) * (1 - fy) + (c(x0, y1) * (1 - fx) + c(x1, y1) * fx) * fy;
}

TEST(ReliefPicture, AWidenedPictureIsTheBilinearBlendOfItsSamples) {
    struct Caso {
        const char* nombre;
        int w, h, W, H, signo;
        uint16_t (*color)(int x, int y);
    } casos[] = {
        {"ramp, top-down, 8x", 4, 3, 32, 24, -1, [](int x, int y) { return Rgb565(40 + 60 * x, 200 - 50 * y, 90); }},
        {"checks, bottom-up, odd sizes", 5, 4, 37, 29, 1,
         [](int x, int y) { return (x + y) % 2 ? Rgb565(255, 255, 255) : Rgb565(0, 0, 0); }},
        {"one sample", 1, 1, 9, 7, -1, [](int, int) { return Rgb565(120, 130, 140); }},
        {"one row, stretched one way only", 6, 1, 60, 1, -1,
         [](int x, int) { return Rgb565(x * 40, 255 - x * 40, 7); }},
    };
    for (const Caso& c : casos) {
        TDibIG m;
        Muestras(m, c.w, c.h, c.signo, c.color);
        TDibIG salida;
        ASSERT_TRUE(AmpliaRelieve(m, c.W, c.H, salida)) << c.nombre;
        ASSERT_EQ(salida.Width(), c.W) << c.nombre;
        ASSERT_EQ(salida.Height(), c.signo * c.H) << c.nombre;
        int peor = 0;
        for (int Y = 0; Y < c.H; ++Y)
            for (int X = 0; X < c.W; ++X)
                for (int k = 0; k < 3; ++k) {
                    // 8-bit weights and the 5- or 6-bit channel of the result: within one step of the channel.
                    const int paso = k == 1 ? 4 : 8;
                    const double d = std::fabs(Canal565(Pixel(salida, X, Y), k) - Mezcla(m, c.W, c.H, X, Y, k));
                    peor = std::max(peor, int(std::ceil(d)));
                    ASSERT_LE(d, paso + 1) << c.nombre << " at " << X << "," << Y << " channel " << k;
                }
        // The corners hold the corner samples themselves.
        EXPECT_EQ(Pixel(salida, 0, 0), Pixel(m, 0, 0)) << c.nombre;
        EXPECT_EQ(Pixel(salida, c.W - 1, c.H - 1), Pixel(m, c.w - 1, c.h - 1)) << c.nombre;
    }
}

TEST(ReliefPicture, BetweenTwoSamplesTheColourRunsEvenly) {
    // Two samples 10 output pixels apart each way: the pixels between them step evenly, none a block.
    TDibIG m;
    Muestras(m, 2, 1, -1, [](int x, int) { return x ? Rgb565(248, 0, 0) : Rgb565(0, 0, 0); });
    TDibIG salida;
    ASSERT_TRUE(AmpliaRelieve(m, 20, 1, salida));
    std::vector<int> rojos;
    for (int x = 0; x < 20; ++x)
        rojos.push_back(Canal565(Pixel(salida, x, 0), 0));
    // Half a sample of each side is held at the sample; the ten pixels between them climb.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(rojos[size_t(x)], 0) << x;
    for (int x = 15; x < 20; ++x)
        EXPECT_EQ(rojos[size_t(x)], 255) << x;
    for (int x = 5; x < 15; ++x)
        EXPECT_GT(rojos[size_t(x + 1)], rojos[size_t(x)]) << x;
}

TEST(ReliefPicture, OnlySixteenBitPicturesOfSomeSizeAreWidened) {
    TDibIG otro;
    ASSERT_TRUE(otro.Crea(4, -4, 24));
    TDibIG salida;
    ASSERT_TRUE(salida.Crea(3, -3, 16, kFormato565));
    EXPECT_FALSE(AmpliaRelieve(otro, 8, 8, salida));
    TDibIG vacio;
    EXPECT_FALSE(AmpliaRelieve(vacio, 8, 8, salida));
    TDibIG m;
    Muestras(m, 2, 2, -1, [](int, int) { return Rgb565(10, 20, 30); });
    EXPECT_FALSE(AmpliaRelieve(m, 0, 8, salida));
    EXPECT_FALSE(AmpliaRelieve(m, 8, 1 << 20, salida));
    EXPECT_EQ(salida.Width(), 3); // untouched
}

TEST(ReliefPicture, ByNightEveryChannelKeepsItsShare) {
    auto color = [](int x, int y) { return Rgb565(255 - 80 * x, 100 + 70 * y, 40 * x); };
    TDibIG m, antes;
    Muestras(m, 3, 2, 1, color);
    Muestras(antes, 3, 2, 1, color);
    OscureceRelieve(m, kFactorNocheRelieve);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k) {
                const int esperado = Canal565(Pixel(antes, x, y), k) * kFactorNocheRelieve / 256;
                EXPECT_NEAR(Canal565(Pixel(m, x, y), k), esperado, k == 1 ? 4 : 8) << x << "," << y << " " << k;
            }
    // Widened by night in one pass: the widened day picture darkened, within a step of each channel.
    TDibIG noche, dia;
    ASSERT_TRUE(AmpliaRelieve(antes, 17, 9, noche, kFactorNocheRelieve));
    ASSERT_TRUE(AmpliaRelieve(antes, 17, 9, dia));
    OscureceRelieve(dia, kFactorNocheRelieve);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(Canal565(Pixel(noche, x, y), k), Canal565(Pixel(dia, x, y), k), k == 1 ? 4 : 8)
                    << x << "," << y << " " << k;
    // A picture of another depth is left alone.
    TDibIG otro;
    ASSERT_TRUE(otro.Crea(2, -2, 8));
    otro.GetBits()[0] = 200;
    OscureceRelieve(otro, kFactorNocheRelieve);
    EXPECT_EQ(otro.GetBits()[0], 200);
}

} // namespace
