// Tests of TDibIG storage and pixels: every depth, re-creation at the same and at another size, byte
// order of 24- and 32-bit pixels, palettes, the native form, copies, swaps and the bitmap lock.
#include "graphics/dib.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/program_log.h"
#include "base/threads.h"
#include "graphics/exif.h"

namespace {

// Width 10 is used because its rows need padding at most depths: 1 bit takes 2 bytes and is padded
// to 4, 8 bits takes 10 and becomes 12, 24 bits takes 30 and becomes 32. The negative height asks
// for top-down rows, and sizes use its absolute value, so BitsSize is scan * 3.
TEST(Dib, CreaEveryDepthGivesPaddedRowsAndPalettes) {
    struct Case {
        // Up to 8 bits, colours is the number of palette entries. Above 16 bits there is no
        // palette, and the same getter answers the channel order, 321 for blue first.
        int bits, colours, scan;
    } cases[] = {{1, 2, 4},   {2, 4, 4},     {4, 16, 8},    {8, 256, 12},
                 {16, 0, 20}, {24, 321, 32}, {32, 321, 40}, {48, 321, 60}};
    for (const Case& c : cases) {
        for (bool native : {false, true}) {
            TDibIG d;
            ASSERT_TRUE(d.Crea(10, -3, c.bits, c.bits > 16 ? TDibIG::kOrdenBGR : 0, nullptr, native)) << c.bits;
            EXPECT_EQ(d.Width(), 10);
            EXPECT_EQ(d.Height(), -3);
            EXPECT_EQ(d.Bits_Per_Pixel(), c.bits);
            EXPECT_EQ(d.LineSizeBytes(), c.scan) << c.bits;
            EXPECT_EQ(d.BitsSize(), c.scan * 3);
            EXPECT_NE(d.GetBits(), nullptr);
            EXPECT_EQ(d.IsNative(), native);
            if (c.bits <= 8) {
                EXPECT_EQ(d.GetNumColorsPallete(), c.colours) << c.bits;
                EXPECT_NE(d.GetPallete(), nullptr);
            }
            // The channel order answered in place of a colour count is checked for the own form
            // only; nothing is asserted about it for native bitmaps.
            if (!native && c.bits > 16) {
                EXPECT_EQ(d.GetNumColorsPallete(), c.colours) << c.bits;
            }
        }
    }
}

// Each refusal must leave the object as empty as before, which the final Es_Ok(1) confirms after
// five failed calls in a row. A width must be positive, while a negative height is legal and only
// sets the row direction.
TEST(Dib, CreaRefusesImpossibleSizesWithoutAllocating) {
    TDibIG d;
    EXPECT_FALSE(d.Crea(-5, 10, 24));
    EXPECT_FALSE(d.Crea(10, 10, 3));
    EXPECT_FALSE(d.Crea(100000, 100000, 32)); // 40 GB
    EXPECT_FALSE(d.Crea(0x7FFFFFFF, 2, 32));  // row size overflows 32 bits
    // The native form must apply the same size limit as the own one, before asking the platform
    // for a section.
    EXPECT_FALSE(d.Crea(100000, 100000, 32, 0, nullptr, true));
    EXPECT_FALSE(d.Es_Ok(1));
}

// The two forms differ in entry 1: white in the own palette, 0x010101 in the native one. Code that
// maps colours to 1-bit indexes therefore can't assume that index 1 is white.
TEST(Dib, OneBitPalettesOfBothForms) {
    TDibIG own, native;
    ASSERT_TRUE(own.Crea(8, 1, 1));
    ASSERT_TRUE(native.Crea(8, 1, 1, 0, nullptr, true));
    EXPECT_EQ(own.GetPallete()[0], 0u);
    EXPECT_EQ(own.GetPallete()[1], 0xFFFFFFu);
    EXPECT_EQ(native.GetPallete()[0], 0u);
    EXPECT_EQ(native.GetPallete()[1], 0x010101u);
    // The fill receives a colour and has to find its index. White matches entry 1 of the own
    // palette, so all eight pixels must read back as 1.
    own.SetAllPixels(TColorIG(255, 255, 255));
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(own.GetPixelIndex(x, 0), 1u);
}

TEST(Dib, CreaAtSameSizeKeepsPixelsPaletteAndOrder) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(4, 4, 24, TDibIG::kOrdenBGR));
    d.SetPixel(1, 2, TColorIG(10, 20, 30), -1);
    d.textureName = 0;
    d.textureGeneration = 7;
    // Size and depth match the existing bitmap, so this call succeeds without rebuilding it: the
    // pixel stays and so does the BGR order, although RGB is requested. Only the texture
    // generation goes back to 0.
    ASSERT_TRUE(d.Crea(4, 4, 24, TDibIG::kOrdenRGB));
    EXPECT_EQ(d.GetPixel(1, 2), TColorIG(10, 20, 30));
    EXPECT_TRUE(d.GetBGR());
    EXPECT_EQ(d.textureGeneration, 0);
}

TEST(Dib, CreaAtNewSizeRebuildsTheTransparencyPlane) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(4, 4, 16));
    d.CreaAlphaBuffer();
    ASSERT_NE(d.GetAlphaBuffer(), nullptr);
    // The plane made for 4 x 4 has to be replaced along with the pixels. Rows of 300 16-bit pixels
    // need no padding, so the plane has 300 bytes a row and pixel (299, 199) is its last byte,
    // 59999.
    ASSERT_TRUE(d.Crea(300, -200, 16));
    ASSERT_NE(d.GetAlphaBuffer(), nullptr);
    // Every pixel of the new size reaches its own plane byte (ASan catches the old small plane).
    d.SetPixel(299, 199, TColorIG(1, 2, 3), 200);
    EXPECT_EQ(d.GetAlphaBuffer()[199 * 300 + 299], 200);
    EXPECT_EQ(d.GetAlphaBuffer()[0], 0);
}

// Own pixels start 16 bytes past a 32-byte boundary (decoders then write rows through the cache), come
// cleared, and every byte up to BitsSize is the bitmap's own (ASan checks the writes); each accessor answers
// the same start, which a swap carries along.
TEST(Dib, OwnPixelsStartOffThe32ByteBoundaryClearedAndWhole) {
    struct Case {
        int w, h, bits;
    } cases[] = {{1, 1, 8}, {256, -256, 24}, {67, 5, 24}, {33, -7, 32}, {300, 2, 16}, {5, 3, 1}};
    for (const Case& c : cases) {
        for (int vuelta = 0; vuelta < 4; ++vuelta) { // allocations land at different places of the heap
            TDibIG d;
            ASSERT_TRUE(d.Crea(c.w, c.h, c.bits, c.bits > 16 ? TDibIG::kOrdenBGR : 0)) << c.w;
            uint8_t* p = d.GetBits();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 16u) << c.w << "x" << c.h;
            EXPECT_EQ(d.GetBitsMem16(), p);
            EXPECT_EQ(TGetTDibBits(d).GetBits(), p);
            const size_t n = size_t(d.BitsSize());
            // The size must be exactly rows times stride, without the bytes spent on alignment,
            // since the memset below writes n bytes from p.
            ASSERT_EQ(int(n), d.LineSizeBytes() * d.AHeight());
            EXPECT_EQ(std::count(p, p + n, uint8_t(0)), std::ptrdiff_t(n)) << c.w << "x" << c.h;
            std::memset(p, 0x5A, n);
            TDibIG otro;
            // A swap exchanges the pointers instead of copying pixels, so the address p moves to
            // otro, and d takes over the empty state otro had.
            otro.Swap(d);
            EXPECT_EQ(otro.GetBits(), p);
            EXPECT_EQ(otro.GetBits()[n - 1], 0x5A);
            EXPECT_EQ(d.GetBits(), nullptr);
        }
    }
}

TEST(Dib, Pixel24FollowsTheBgrFlag) {
    for (bool bgr : {true, false}) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(2, 2, 24, bgr ? TDibIG::kOrdenBGR : TDibIG::kOrdenRGB));
        EXPECT_EQ(d.GetBGR(), bgr);
        uint8_t* p = d.GetBits();
        // Three different byte values in memory order show which end is red: with blue first, byte
        // 2 (30) is red; with red first, byte 0 (10) is.
        p[0] = 10;
        p[1] = 20;
        p[2] = 30;
        TColorIG c = d.GetPixel(0, 0);
        EXPECT_EQ(c.Red(), bgr ? 30 : 10);
        EXPECT_EQ(c.Blue(), bgr ? 10 : 30);
        EXPECT_EQ(c.Green(), 20);
        // A write followed by a read must agree in both orders, which holds only if SetPixel and
        // GetPixel consult the same flag.
        d.SetPixel(1, 1, TColorIG(1, 2, 3), -1);
        EXPECT_EQ(d.GetPixel(1, 1), TColorIG(1, 2, 3));
        EXPECT_EQ(d.GetRGBOrder(), bgr ? 321 : 123);
    }
}

TEST(Dib, Pixel32NeverReturnsAlphaAndMinusOneWritesOpaque) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(3, 1, 32, TDibIG::kOrdenBGR));
    d.SetPixel(2, 0, TColorIG(5, 6, 7), -1);
    // Byte 2 * 4 + 3 = 11 is the alpha of pixel 2. The -1 passed as alpha means opaque, so 255 is
    // stored there, yet GetPixel leaves it out of the colour it returns.
    EXPECT_EQ(d.GetBits()[2 * 4 + 3], 255);
    EXPECT_EQ(d.GetPixel(2, 0).col, TColorIG(5, 6, 7).col);
    d.SetAllAlphas(9);
    // Both start at 0, so a 9 in each can only come from the call. Minimum and maximum coincide
    // because the fill gave all pixels the same alpha.
    int mn = 0, mx = 0;
    ASSERT_TRUE(d.GetIntervalAlphas(mn, mx));
    EXPECT_EQ(mn, 9);
    EXPECT_EQ(mx, 9);
}

TEST(Dib, Pixel16IsRgb565) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(3, -2, 16, 0));
    EXPECT_EQ(d.GetPixelFormat(), 565);
    d.SetPixel(1, 1, TColorIG(255, 255, 255), -1);
    EXPECT_EQ(d.GetPixelIndex(1, 1), 0xFFFFu);
    // Five bits of red and blue and six of green remain. White comes back as 31 * 8 = 248 and 63 *
    // 4 = 252, because the lost low bits are returned as zeros and not filled in.
    EXPECT_EQ(d.GetPixel(1, 1), TColorIG(248, 252, 248));
    // The overload taking an unsigned integer stores the raw word without colour conversion.
    // 0xF800 has just the five red bits set, hence red 248.
    d.SetPixel(0, 0, 0xF800u);
    EXPECT_EQ(d.GetPixel(0, 0), TColorIG(248, 0, 0));
}

TEST(Dib, SubByteIndexesAndOutsideAccess) {
    TDibIG one, four;
    ASSERT_TRUE(one.Crea(9, 1, 1));
    ASSERT_TRUE(four.Crea(3, 1, 4));
    // The leftmost pixel occupies the highest bit of a byte, so pixel 0 gives 0x80 and pixel 8
    // starts the second byte, again with 0x80.
    one.SetPixel(0, 0, 1u);
    one.SetPixel(8, 0, 1u);
    EXPECT_EQ(one.GetBits()[0], 0x80);
    EXPECT_EQ(one.GetBits()[1], 0x80);
    // In 4 bits the first pixel of each pair is the high half of the byte: 0xA then 0x5 make 0xA5.
    four.SetPixel(0, 0, 0xAu);
    four.SetPixel(1, 0, 0x5u);
    EXPECT_EQ(four.GetBits()[0], 0xA5);
    EXPECT_EQ(four.GetPixelIndex(1, 0), 5u);
    // Column 3 is outside the picture even though the padded 4-byte row has room for it. The limit
    // is the width, not the stride; reads beyond it answer 0 and writes do nothing.
    EXPECT_EQ(four.GetPixelIndex(3, 0), 0u);
    EXPECT_EQ(four.GetPixelIndex(-1, 0), 0u);
    four.SetPixel(5, 0, 1u); // ignored
    EXPECT_EQ(four.GetPixel(0, 7).col, 0u);
}

TEST(Dib, SetPixelAndGetPixelShareOneStride) {
    // A stride override narrower than the padded row: both directions must address the same bytes.
    TDibIG d;
    ASSERT_TRUE(d.Crea(3, 3, 8));
    // The padded row is 4 bytes and the override makes it 3, so pixel (2, 2) lies at 3 * 2 + 2 =
    // 8. A method still using the padded stride would address byte 10.
    d.Modifica_Bytes_Fila(3);
    d.SetPixel(2, 2, 77u);
    EXPECT_EQ(d.GetPixelIndex(2, 2), 77u);
    EXPECT_EQ(d.GetBits()[3 * 2 + 2], 77);
}

TEST(Dib, IndexColorPalExactNearestAndAbsent) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(2, 2, 8));
    EXPECT_EQ(d.IndexColorPal(TColorIG(100, 100, 100), true), 100);
    // The true argument accepts the nearest entry. In the default grey palette 101 differs from
    // this colour by 3 in all and 102 by 1 + 2 + 1 = 4, so 101 wins; a squared distance would
    // prefer 102 (6 against 9).
    EXPECT_EQ(d.IndexColorPal(TColorIG(101, 104, 101), true), 101);
    // With false only an exact match counts, and an absent colour answers 0. That is also a valid
    // index, so the result alone doesn't tell absent from found at entry 0.
    EXPECT_EQ(d.IndexColorPal(TColorIG(10, 200, 30), false), 0);
    d.SetColorIndex(3, TColorIG(10, 200, 30));
    EXPECT_EQ(d.IndexColorPal(TColorIG(10, 200, 30), false), 3);
    d.SetPixel(1, 1, TColorIG(10, 200, 30), -1);
    EXPECT_EQ(d.GetPixel(1, 1), TColorIG(10, 200, 30));
}

TEST(Dib, GetAllPixelsColor) {
    TDibIG d;
    TColorIG c;
    // An empty bitmap has no common colour, so the answer is false and not true by default.
    EXPECT_FALSE(d.GetAllPixelsColor(c));
    ASSERT_TRUE(d.Crea(5, 5, 24, TDibIG::kOrdenBGR));
    d.SetAllPixels(TColorIG(1, 2, 3));
    EXPECT_TRUE(d.GetAllPixelsColor(c));
    EXPECT_EQ(c, TColorIG(1, 2, 3));
    // The odd pixel is the last one and differs by 1 in blue only, so the scan must reach the end
    // and compare all channels.
    d.SetPixel(4, 4, TColorIG(1, 2, 4), -1);
    EXPECT_FALSE(d.GetAllPixelsColor(c));
}

// A fill writes each pixel in the channel order the bitmap names, as SetPixel does: the 24-bit fill
// wrote blue first and the 32-bit one red first whatever the flag said.
TEST(Dib, FillFollowsTheChannelOrder) {
    const TColorIG colour(200, 100, 8, 77);
    for (int bits : {24, 32})
        for (int order : {TDibIG::kOrdenRGB, TDibIG::kOrdenBGR}) {
            TDibIG d;
            ASSERT_TRUE(d.Crea(3, -2, bits, order));
            d.SetAllPixels(colour);
            // Points at pixel (2, 1), the last of the second row, so the fill must also step
            // correctly over the row padding.
            const uint8_t* p = d.GetBits() + d.LineSizeBytes() + (bits / 8) * 2;
            EXPECT_EQ(p[0], order == TDibIG::kOrdenBGR ? 8 : 200) << bits << " " << order;
            EXPECT_EQ(p[1], 100) << bits << " " << order;
            // The fill colour carries alpha 77 in its top byte, and GetPixel does not return
            // alpha; the mask leaves just the three colour channels to compare.
            EXPECT_EQ(d.GetPixel(2, 1).col & 0xFFFFFFu, colour.col & 0xFFFFFFu) << bits << " " << order;
            if (bits == 32) {
                EXPECT_EQ(p[3], 77) << order;
            }
            // Drawn in 16 bits, red stays red.
            d.ConvertDIB_Bits(16, kFormato565);
            EXPECT_EQ(d.GetPixel(2, 1).Red(), 200 & 0xF8) << bits << " " << order;
            EXPECT_EQ(d.GetPixel(2, 1).Blue(), 8) << bits << " " << order;
        }
}

TEST(Dib, AsignaCopiesPixelsPlaneFlagsNameAndExif) {
    TDibIG a;
    ASSERT_TRUE(a.Crea(5, -4, 16));
    a.CreaAlphaBuffer();
    a.SetPixel(3, 2, TColorIG(200, 100, 50), 128);
    a.premultiplied = true;
    a.nombre = "x/y.png";
    a.SetOrientation(6);
    for (bool native : {false, true}) {
        TDibIG b;
        ASSERT_TRUE(b.Asigna(a, native));
        EXPECT_EQ(b.IsNative(), native);
        EXPECT_EQ(b.GetPixel(3, 2), a.GetPixel(3, 2));
        ASSERT_NE(b.GetAlphaBuffer(), nullptr);
        EXPECT_EQ(b.GetAlphaBuffer()[2 * 6 + 3], 128); // rows of ScanBytes(5, 16) / 2 = 6 bytes
        EXPECT_TRUE(b.premultiplied);
        EXPECT_STREQ(b.nombre.c_str(), "x/y.png");
        EXPECT_EQ(b.GetOrientation(), 6);
        // The copy needs a record of its own. If both bitmaps pointed to the same one, a change of
        // orientation in either would alter the other.
        EXPECT_NE(b.GetExif(), a.GetExif());
    }
}

TEST(Dib, SwapKeepsForegroundObserverAndKeepDepth) {
    struct Observer : TDibIGModifyEvent {
        int calls = 0;
        void DibModificado(TDibIG*, bool) override { calls++; }
    } oa, ob;
    TDibIG a, b;
    ASSERT_TRUE(a.Crea(2, 2, 24));
    ASSERT_TRUE(b.Crea(7, 3, 32));
    a.foreground = TColorIG(1, 1, 1);
    b.foreground = TColorIG(2, 2, 2);
    a.modifyObserver = &oa;
    b.modifyObserver = &ob;
    a.keepDepth = 1;
    a.nombre = "a";
    // Pixels, size and name change places, while the foreground, the observer and keepDepth belong
    // to the object and stay with it. An observer therefore goes on watching the same object,
    // whatever picture it holds.
    a.Swap(b);
    EXPECT_EQ(a.Width(), 7);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(a.foreground, TColorIG(1, 1, 1));
    EXPECT_EQ(a.modifyObserver, &oa);
    EXPECT_EQ(a.keepDepth, 1);
    EXPECT_STREQ(b.nombre.c_str(), "a");
    a.Modificado();
    // Exactly one call: the explicit Modificado reaches the observer of a, and the swap itself has
    // not notified it.
    EXPECT_EQ(oa.calls, 1);
}

TEST(Dib, NativeFormAndMemoryContext) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(4, 4, 16));
    d.SetPixel(0, 0, 0x1234u);
    EXPECT_FALSE(d.IsNative());
    ASSERT_TRUE(d.SetNative());
    EXPECT_TRUE(d.IsNative());
    EXPECT_EQ(d.GetPixelIndex(0, 0), 0x1234u);
    ASSERT_NE(d.GetInfo(), nullptr);
    // A 16-bit section must state its channel masks, otherwise the platform would read the words
    // as 5-5-5. The second mask is green, bits 5 to 10, which is 0x07E0.
    EXPECT_EQ(d.GetInfo()->header.compression, orvan_platform::kBiBitfields);
    EXPECT_EQ(d.GetInfo()->masks[1], 0x07E0u);
    EXPECT_NE(d.Get_HBITMAP(), nullptr);
    orvan_platform::MemoryDC* dc = d.Get_memDC(orvan_platform::GetDC());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(orvan_platform::SelectedBitmap(dc), d.Get_HBITMAP());
    d.Deletea(); // releases the context before the section
    EXPECT_FALSE(d.Es_Ok(1));
}

TEST(Dib, TextureOnlyBitmapAnswersFromTextureFields) {
    TDibIG d;
    d.textureWidth = 64;
    d.textureHeight = -32;
    // Es_Ok(1) asks for pixels in memory, whereas Es_Ok(2) is also satisfied by a texture size.
    // Width and Height fall back to the texture fields, sign included.
    EXPECT_FALSE(d.Es_Ok(1));
    EXPECT_TRUE(d.Es_Ok(2));
    EXPECT_EQ(d.Width(), 64);
    EXPECT_EQ(d.Height(), -32);
}

TEST(Dib, VerificaPaletaNegroAddsOrReplacesBlack) {
    uint32_t grey[3] = {0x101010, 0x202020, 0x303030};
    TDibIG d;
    // Three greys leave free entries in a 4-bit palette, so black is appended as entry 3. The
    // native header's count has to grow with it, or the platform would ignore the new entry.
    ASSERT_TRUE(d.Crea(2, 2, 4, 3, grey, true));
    d.Verifica_Paleta_Negro();
    EXPECT_EQ(d.GetNumColorsPallete(), 4);
    EXPECT_EQ(d.GetPallete()[3], 0u);
    EXPECT_EQ(d.GetInfo()->header.clrUsed, 4u);
}

TEST(Dib, MemoriaUsadaTakesTheBitmapLock) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(10, 10, 16));
    int base = d.MemoriaUsada();
    EXPECT_GE(base, 120 + 200);
    // Another thread holding the lock makes MemoriaUsada wait for it.
    std::atomic<bool> held{false}, release{false};
    std::thread t([&] {
        TCriticalSectionZVKEntra lock(&TDibIG::BitmapLock());
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    // The second thread may start only once the lock is known to be held; otherwise MemoriaUsada
    // could finish before anyone blocks it.
    while (!held)
        std::this_thread::yield();
    std::atomic<bool> done{false};
    std::thread u([&] {
        d.MemoriaUsada();
        done = true;
    });
    for (int i = 0; i < 1000; i++)
        std::this_thread::yield();
    // A non-fatal check on purpose: returning here would destroy running threads, which ends the
    // program, and would leave the first one spinning on release.
    EXPECT_FALSE(done);
    release = true;
    t.join();
    u.join();
    EXPECT_TRUE(done);
}

TEST(Dib, CreaDeBitmapImportsPixels) {
    // A row of three 16-bit pixels is 6 bytes, padded to 8. The first word is stored low byte
    // first, so 0x34, 0x12 reads as 0x1234.
    std::vector<uint8_t> px(8 * 2, 0);
    px[0] = 0x34;
    px[1] = 0x12;
    TBitmapIG b{px.data(), 3, 2, 16};
    TDibIG d(b, false, false);
    EXPECT_EQ(d.Height(), -2);
    EXPECT_EQ(d.GetPixelIndex(0, 0), 0x1234u);
    // With true as second argument the constructor leaves the object without pixels, unlike the
    // call above.
    TDibIG e(b, true, false);
    EXPECT_FALSE(e.Es_Ok(1));
}

TEST(Dib, NativeCreationFailureWarns67001) {
    // The receiver is a plain function pointer, so its lambda can't capture; static variables are
    // what it can still reach.
    static int code = 0;
    static std::string text;
    TFuncWarningOrvandal previous = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver(
        [](void*, int c, const char* t, int) {
            code = c;
            text = t;
        },
        nullptr);
    orvan_platform::BitmapInfo info;
    info.header.width = 0;
    info.header.height = 5;
    info.header.bitCount = 24;
    TDibIG d;
    EXPECT_FALSE(d.InfoFromHeader(info));
    // The earlier receiver goes back before the checks, so later tests do not write into these
    // variables. The text is then searched in pieces because the amount of free memory between
    // them varies.
    Warning_Orvandal_SetReceiver(previous, nullptr);
    EXPECT_EQ(code, 67001);
    EXPECT_NE(text.find("Error creating TDibIG: 87 free:"), std::string::npos) << text;
    EXPECT_NE(text.find("kb w=0 h=5"), std::string::npos) << text;
    EXPECT_FALSE(d.Es_Ok(1));
}

} // namespace
