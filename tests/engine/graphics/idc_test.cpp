// Tests of the drawing context's state and queries: client rectangle, visibility, scales, the back-end
// rule with an attached 3D context, scratch buffers, duplicates, swaps and the direct context's
// coordinate conversions.
#include "graphics/idc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "graphics/gdi_objects.h"
#include "graphics/imagen.h"
#include "idc_test_support.h"
#include "platform/dib_section.h"

namespace {

using idctest::Canvas;
using idctest::IDC3D;
using idctest::Recording3D;

// A context deletes its attached 3D context and frees its own scratch buffers, so a memberwise
// copy would leave two owners of the same pointers. Sharing goes through SetDuplicate, which
// borrows, and handing over goes through Swap.
static_assert(!std::is_copy_constructible_v<IDC> && !std::is_copy_assignable_v<IDC>);
static_assert(!std::is_copy_constructible_v<IDCdir> && !std::is_copy_assignable_v<IDCdir>);
static_assert(!std::is_copy_constructible_v<TImagenIG> && !std::is_copy_assignable_v<TImagenIG>);

// Takes the four edges, not a width and height. The checks are EXPECTs, so one wrong edge does not
// hide the others.
void ExpectRect(const TRectIG& r, int l, int t, int rr, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

// The size comes from three sources in turn: -1 edges with nothing set, then the attached
// rasterizer's size, then the context's own width and height, which win over the rasterizer once
// they are set.
TEST(IDCState, ClientRectFollowsWidthOrTheAttachedRasterizer) {
    Canvas canvas(30, 20); // outlives the context that draws on it
    IDC c;
    ExpectRect(c.GetClientRect(), 0, 0, -1, -1);
    c.BeginPaintRasterizer(&canvas.r);
    ExpectRect(c.GetClientRect(), 0, 0, 30, 20);
    ExpectRect(c.GetClientRectV(), 0, 0, 30, 20);
    // The float sizes are cut, not rounded: 50.9 gives 50 and 40.2 gives 40, both in the rectangle
    // and in Obten_Tamany_View.
    c.width = 50.9f;
    c.height = 40.2f;
    ExpectRect(c.GetClientRect(), 0, 0, 50, 40);
    int w = 0, h = 0;
    EXPECT_TRUE(c.Obten_Tamany_View(w, h));
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 40);
}

// The radius widens the 100 by 100 view on each side and the widened edge still counts. At x = -5
// a radius of 5 just reaches 0 and is visible, while 4 stops at -1. On the far side 105 equals 100
// + 5 and passes, and 106 does not.
TEST(IDCState, PointVisibilityHasAMargin) {
    IDC c;
    c.width = c.height = 100.0f;
    struct Case {
        int x, y;
        float r;
        bool visible;
    } cases[] = {
        {-5, 10, 5.0f, true}, {-5, 10, 4.0f, false},  {105, 10, 5.0f, true}, {106, 10, 5.0f, false},
        {50, -3, 3.0f, true}, {50, 104, 3.0f, false}, {50, 50, 0.0f, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.Punto_Visible(TPointIG(k.x, k.y), k.r), k.visible) << k.x << "," << k.y << " r " << k.r;
}

TEST(IDCState, FontScreenScale) {
    EXPECT_FLOAT_EQ(IDC::GetFontScreenScale(2.0f), 1.75f);
    EXPECT_FLOAT_EQ(IDC::GetFontScreenScale(1.0f), 1.0f);
    IDC c;
    c.screen_scale = 3.0f;
    EXPECT_FLOAT_EQ(c.GetFontScreenScale(), 2.5f);
}

TEST(IDCState, PixelsPerMillimetreFromTheDeviceOrTheOverride) {
    // Declared before the context so that the device is still there when the context is destroyed.
    TImagenIG img;
    ASSERT_TRUE(img.CreaCompatible(8, -8, 16));
    IDC c;
    c.Set_hDC(img.RetornaHDC());
    EXPECT_EQ(c.Get_PPI(), 96);
    // Pixels per inch times inches per millimetre: 96 * 0.03937008 is about 3.78.
    EXPECT_NEAR(c.Get_PPMM(), 96 * 0.03937008, 1e-5);
    c.ppmm = 5.0f;
    EXPECT_FLOAT_EQ(c.Get_PPMM(), 5.0f);
    EXPECT_FALSE(c.IsPrinter());
    // The purpose is a set of bits, so one context can be printer and screenshot at once, and the
    // export query must still answer false.
    c.purpose = IDC::kPurposePrinter | IDC::kPurposeScreenshot;
    EXPECT_TRUE(c.IsPrinter());
    EXPECT_TRUE(c.IsScreenshot());
    EXPECT_FALSE(c.IsExportBMP());
}

// A refused start must leave no trace: the paint mode, the mode shared by the contexts and the 3D
// pointer stay as they were, and the caller gets the reason in err.
TEST(IDCState, OpenGLRefusedOutsideTheOpenGLPaintModes) {
    for (int mode : {-1, 1}) {
        IDC c;
        c.paint_mode = mode;
        // Read before the attempt, because the mode is static and an earlier test may have left it
        // at some other value.
        int openglMode = IDC::GetOpenGL_Mode();
        DString err;
        EXPECT_FALSE(c.BeginOpenGL("", err));
        EXPECT_STREQ(err.c_str(), "OpenGL-IDC config error");
        EXPECT_EQ(c.paint_mode, mode);
        EXPECT_EQ(IDC::GetOpenGL_Mode(), openglMode);
        EXPECT_EQ(c.Get3D(), nullptr);
        EXPECT_FALSE(c.UsandoOpenGL());
    }
}

TEST(IDCBackEnd, RasterizerWhenAttachedElseNothingOnAnEmptyDevice) {
    Canvas canvas(10, 10);
    IDC c;
    // With neither a rasterizer nor a device the setters report 0 or false, and the stencil mode
    // they were given is not remembered.
    EXPECT_EQ(c.SetHalftoneMode(true), 0);
    EXPECT_FALSE(c.SetStencilMode(2));
    EXPECT_EQ(c.GetStencilMode(), 0);
    c.SetOrigin(3, 4); // no back end: nothing happens
    c.BeginPaintRasterizer(&canvas.r);
    EXPECT_TRUE(c.UsaRasterizer16());
    EXPECT_TRUE(c.AdvRenderizer_Enabled());
    EXPECT_EQ(c.SetHalftoneMode(true), 1);
    EXPECT_TRUE(c.SetStencilMode(2));
    EXPECT_EQ(c.GetStencilMode(), 2);
    c.SetOrigin(2, 3);
    canvas.r.SetPixel(TPointIG(0, 0), uint16_t(0xFFFF));
    // The pixel written at (0,0) lands at (2,3), so the origin reached the rasterizer. Had the
    // earlier SetOrigin(3, 4) been stored and added, it would have landed at (5,7).
    EXPECT_EQ(canvas.at(2, 3), 0xFFFF);
}

TEST(IDCBackEnd, AnActive3DContextTakesEverything) {
    int destroyed = 0;
    // A raw pointer, since Attach3D hands it to the context. It may be read inside the block below
    // but dangles once the context there has been destroyed.
    auto* rec = new Recording3D(&destroyed);
    Canvas canvas(10, 10);
    {
        // Lives in its own block so that its destructor runs before the count of destroyed 3D
        // contexts is checked.
        IDC3D c;
        c.Attach3D(rec, false);
        c.BeginPaintRasterizer(&canvas.r);
        // Attached but inactive: the rasterizer still draws.
        c.SetOrigin(1, 1);
        EXPECT_TRUE(rec->calls.empty());
        EXPECT_FALSE(c.UsandoIDC3D());

        c.SetActive(true);
        EXPECT_TRUE(c.UsandoIDC3D());
        EXPECT_FALSE(c.UsandoOpenGL()); // not an OpenGL context
        c.SetOrigin(5, 6);
        EXPECT_EQ(c.SetHalftoneMode(true), 1);
        c.ClearClipRect();
        EXPECT_TRUE(c.EndPaintDBuffer(nullptr));
        EXPECT_FALSE(c.UsandoIDC3D()); // presenting the frame ends it
        // One SetOrigin, not two: the call made while the 3D context was inactive went to the
        // rasterizer. SetHalftoneMode answers 1 without passing anything on, so it leaves no
        // entry.
        std::vector<std::string> want = {"SetOrigin", "ClearClipRect", "EndFrame"};
        EXPECT_EQ(rec->calls, want);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1); // the context owned it
}

// The capacity is the request plus ten: 5 makes 15 zeroed points, 12 still fits and returns the
// same pointer, and 20 does not fit, so the buffer grows to 30.
TEST(IDCBuffers, PointBufferGrowsWithTenSpare) {
    IDC c;
    TPointIG* p5 = c.SetBufferPoints(5);
    ASSERT_NE(p5, nullptr);
    EXPECT_EQ(c.GetBufferPointsMax(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(p5[i], TPointIG(0, 0));
    EXPECT_EQ(c.SetBufferPoints(12), p5);
    // Growing may move the points, so p5 must not be used after this call.
    TPointIG* p20 = c.SetBufferPoints(20);
    ASSERT_NE(p20, nullptr);
    EXPECT_EQ(c.GetBufferPointsMax(), 30);
}

// A refused request returns null but keeps the buffer of the last good one: 4 points made 14, and
// both the capacity and the pointer survive every bad count. The last case is (536870902 + 10) * 8
// bytes = 4294967296, exactly 2 to the 32nd.
TEST(IDCBuffers, NegativeAndOversizedRequestsAreRefused) {
    IDC c;
    TPointIG* kept = c.SetBufferPoints(4);
    ASSERT_NE(kept, nullptr);
    struct Case {
        int n;
        const char* why;
    } cases[] = {{-1, "negative"},
                 {INT32_MIN, "most negative"},
                 {INT32_MAX, "far past 32 bits"},
                 {536870902, "the first count whose bytes with the spare ten pass 32 bits"}};
    for (const Case& k : cases) {
        EXPECT_EQ(c.SetBufferPoints(k.n), nullptr) << k.why;
        EXPECT_EQ(c.GetBufferPointsMax(), 14) << k.why;
        EXPECT_EQ(c.SetBufferPointsW(k.n), nullptr) << k.why;
    }
    EXPECT_EQ(c.SetBufferAuxW(-7), nullptr);
    EXPECT_EQ(c.SetBufferPoints(3), kept);

    vector3D* v = c.SetBufferPointsW(4);
    ASSERT_NE(v, nullptr);
    // 3D points are filled with x = -1 instead of zero, over the whole capacity of 4 + 10, spare
    // ones included.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(v[i].x, -1.0);
    EXPECT_NE(c.SetBufferAuxW(100), nullptr);
}

TEST(IDCDuplicate, DrawsOnTheSourceAndFreesOnlyItsScratchBuffers) {
    int destroyed = 0;
    TImagenIG device;
    ASSERT_TRUE(device.CreaCompatible(16, -16, 16));
    IDC3D src;
    src.Set_hDC(device.RetornaHDC());
    src.width = 40.0f;
    src.height = 30.0f;
    // Gives the source an image and rasterizer of its own, so the test can tell what is borrowed
    // from what is freed.
    ASSERT_TRUE(src.BeginPaintDib(TRectIG(0, 0, 8, 8), nullptr, 16, 0, device.RetornaHDC()));
    src.Attach3D(new Recording3D(&destroyed), false);
    TImagenIG* image = src.GetImagen();
    TRasterizerZVK16s* raster = src.GetRasterizer();
    ASSERT_NE(raster, nullptr);

    IDC dup;
    dup.SetDuplicate(src);
    EXPECT_EQ(dup.Obten_hdc(), src.Obten_hdc());
    EXPECT_EQ(dup.GetRasterizer(), raster);
    EXPECT_EQ(dup.GetImagen(), image);
    EXPECT_EQ(dup.Get3D(), src.Get3D());
    EXPECT_EQ(dup.width, 40.0f);
    // This buffer belongs to the duplicate and must be gone after its Cerrar. The device, image,
    // rasterizer and 3D context are the source's and must outlive that call.
    ASSERT_NE(dup.SetBufferPoints(50), nullptr);
    dup.Cerrar();
    EXPECT_EQ(dup.GetBufferPointsMax(), 0);
    EXPECT_EQ(dup.Obten_hdc(), nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(src.GetImagen(), image);
    EXPECT_EQ(src.GetRasterizer(), raster);
    EXPECT_TRUE(image->Existe());
    src.Cerrar();
    // The source owned the 3D context, so its own Cerrar deletes it, without waiting for the
    // destructor.
    EXPECT_EQ(destroyed, 1);
}

TEST(IDCDuplicate, ReleaseHandsThe3DStateBack) {
    // Declared before src, whose destructor still increments it when the test ends.
    int destroyed = 0;
    IDC3D src;
    src.Attach3D(new Recording3D(&destroyed), true);
    IDC dup;
    dup.SetDuplicate(src);
    IDCbase3D* ctx = src.Get3D();
    // After the hand-back the duplicate holds no 3D pointer, so its Cerrar has nothing to delete,
    // and the source is again the one active owner.
    dup.ReleaseDuplicate(src);
    EXPECT_EQ(src.Get3D(), ctx);
    EXPECT_TRUE(src.UsandoIDC3D());
    EXPECT_EQ(dup.Get3D(), nullptr);
    dup.Cerrar();
    EXPECT_EQ(destroyed, 0);
}

// Rasterizer, paint mode and scale move in every case, while the size and the 3D context depend on
// the flags. The size is taken rather than exchanged: b keeps its width of 20 even when a receives
// it.
TEST(IDCSwap, ExchangesTargetsWithAndWithoutSizeAnd3D) {
    struct Case {
        bool takeSize, swap3d;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& k : cases) {
        Canvas ca(4, 4), cb(6, 6);
        IDC3D a, b;
        a.width = 10.0f;
        b.width = 20.0f;
        b.height = 21.0f;
        a.screen_scale = 1.0f;
        b.screen_scale = 2.0f;
        a.paint_mode = 1;
        b.paint_mode = 3;
        a.BeginPaintRasterizer(&ca.r);
        b.BeginPaintRasterizer(&cb.r);
        b.Attach3D(new Recording3D, true);
        IDCbase3D* ctx = b.Get3D();
        a.Swap(b, k.takeSize, k.swap3d);
        SCOPED_TRACE(testing::Message() << "takeSize " << k.takeSize << " swap3d " << k.swap3d);
        EXPECT_EQ(a.GetRasterizer(), &cb.r);
        EXPECT_EQ(b.GetRasterizer(), &ca.r);
        EXPECT_EQ(a.paint_mode, 3);
        EXPECT_EQ(a.screen_scale, 2.0f);
        EXPECT_EQ(a.width, k.takeSize ? 20.0f : 10.0f);
        EXPECT_EQ(b.width, 20.0f);
        EXPECT_EQ(a.Get3D(), k.swap3d ? ctx : nullptr);
        // Without swap3d the pointer stays with b but its active flag has gone to a, which has no
        // 3D context. Neither context then draws in 3D.
        EXPECT_EQ(b.Get3D(), k.swap3d ? nullptr : ctx);
        // The active flag always moves.
        EXPECT_EQ(a.UsandoIDC3D(), k.swap3d);
        EXPECT_FALSE(b.UsandoIDC3D());
    }
}

TEST(IDCDir, ConversionsFlipTheVerticalAxis) {
    IDCdir d;
    EXPECT_EQ(d.width, 100.0f);
    EXPECT_EQ(d.height, 100.0f);
    TPointIG p;
    EXPECT_TRUE(d.cvar(vector2D(10.5, 20.25), p));
    // Vertical positions count from the other edge: 100 - 20.25 is 79.75, kept as 79, and 10.5 is
    // cut to 10.
    EXPECT_EQ(p, TPointIG(10, 79));
    vector2D v;
    EXPECT_TRUE(d.cvar(vector2D(10.5, 20.25), v));
    EXPECT_EQ(v.x, 10.0);
    EXPECT_EQ(v.y, 79.0);
    EXPECT_TRUE(d.cvar_inv(TPointIG(10, 79), v));
    // The way back works from the whole pixel: 100 - 79 gives 21, not the 20.25 that went in.
    EXPECT_EQ(v.y, 21.0);
    EXPECT_EQ(d.Escala(), 1.0);

    TImagenIG img;
    ASSERT_TRUE(img.CreaCompatible(4, -4, 16));
    IDCdir onDevice(img.RetornaHDC());
    EXPECT_EQ(onDevice.Obten_hdc(), img.RetornaHDC());
    // Constructing on a device leaves the width at -1, while the height keeps the 100 of the
    // default constructor.
    EXPECT_EQ(onDevice.width, -1.0f);
    EXPECT_EQ(onDevice.height, 100.0f);
}

TEST(IDCStatics, ResourceTextCountsLiveDeviceObjects) {
    DString before;
    IDC::GetIDCResourcesS(before);
    TPenIG pen(TColorIG(255, 0, 0), 2);
    pen.Prepare();
    TBrushIG hollow(TColorIG(0u), 1);
    hollow.Prepare(); // the hollow brush is the stock one: not counted
    TBrushIG solid(TColorIG(0u), 0);
    solid.Prepare();
    // A reference to the shared counters, so the later checks see each change without asking
    // again.
    const TContadoresGDI& c = ContadoresGDI();
    DString text("x");
    IDC::GetIDCResourcesS(text);
    DString want;
    // The text is appended to what the string already held, hence the leading x.
    want.Dsprintf("x(%d+0+%d+%d", c.fuentes, c.lapices, c.pinceles);
    EXPECT_STREQ(text.c_str(), want.c_str());
    // These are absolute counts, so the test relies on earlier tests having freed their pens and
    // brushes.
    EXPECT_EQ(c.pinceles, 1);
    EXPECT_EQ(c.lapices, 1);
    pen.Delete();
    EXPECT_EQ(c.lapices, 0);
}

TEST(IDCRasterizableBitmap, PaintsIntoItsOwnPixels) {
    TDibIGrasterizable bmp;
    ASSERT_TRUE(bmp.Crea(12, 8));
    // A negative height marks the rows as stored from the top down.
    EXPECT_EQ(bmp.Height(), -8);
    EXPECT_EQ(bmp.Bits_Per_Pixel(), 16);
    TRasterizerZVK16s* r = bmp.GetRasterizer();
    ASSERT_NE(r, nullptr);
    uint8_t* bits = bmp.GetBits();
    // The edges run from 8 up to 0, which is the same 12 by 8 size. The pixels must not be
    // allocated again, because the rasterizer already points at them.
    EXPECT_TRUE(bmp.Crea(TRectIG(0, 8, 12, 0))); // same size: kept
    EXPECT_EQ(bmp.GetBits(), bits);

    IDC c;
    c.BeginPaint(bmp);
    EXPECT_EQ(c.GetRasterizer(), r);
    EXPECT_NE(c.Obten_hdc(), nullptr);
    EXPECT_EQ(c.width, 12.0f);
    EXPECT_EQ(c.height, 8.0f);
    r->SetPixel(TPointIG(11, 7), uint16_t(0xF800));
    // The last column and row, to catch a wrong stride or flipped rows. The five red bits of
    // 0xF800 are 31, and 31 * 8 gives 248.
    EXPECT_EQ(bmp.GetPixel(11, 7), TColorIG(248, 0, 0));
    c.EndPaint();
    EXPECT_EQ(c.GetRasterizer(), nullptr);

    // Empty sizes, a negative width, a pixel count past 32 bits and a height whose negation does
    // not fit in an int must all be refused.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {100000, 100000}, {5, INT32_MIN}})
        EXPECT_FALSE(bmp.Crea(w, h)) << w << "x" << h;
}

} // namespace
