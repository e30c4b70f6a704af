// Tests of the drawing context's pens, brushes, colours, fonts, stock fonts, the program's font renderer
// and text: caching of device objects, the colour moved off the transparent colour, hatch patterns,
// minimum widths, font heights by screen scale, the label list (whole labels and labels in pieces),
// DrawTextA's flags and the fast extent tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/dstring.h"
#include "graphics/dib.h"
#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/line_styles.h"
#include "idc_test_support.h"
#include "platform/device_text.h"
#include "platform/font_faces.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using idctest::IDC3D;
using idctest::Recording3D;

// White in RGB565, with all sixteen bits set. Tests here start from a white surface and count as
// painted any pixel that differs from it.
constexpr uint16_t kBlanco = 0xFFFF;

// A context drawing on a 16-bit memory device (no rasterizer attached), white to begin with.
struct Dispositivo : rastertest::DispositivoDe<> {
    // White in 24-bit form becomes kBlanco on the 16-bit device, so a fresh one counts zero
    // painted pixels.
    Dispositivo(int w_, int h_) : DispositivoDe(w_, h_, TColorIG(0x00FFFFFFu)) {}
    int Pintados() const { return Distintos(kBlanco); }
    // Box of the painted pixels; false when none.
    bool Caja(TRectIG& out) const {
        // Stays false on a blank device, and then out is left untouched, so callers must check the
        // result before using the box.
        bool alguno = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != kBlanco) {
                    // The first painted pixel starts a box of one pixel and later ones stretch it.
                    // Right and bottom lie one past the last pixel: (3,4) and (6,5) give 3, 4, 7,
                    // 6.
                    if (!alguno) out = TRectIG(x, y, x + 1, y + 1);
                    out.left = std::min(out.left, x);
                    out.top = std::min(out.top, y);
                    out.right = std::max(out.right, x + 1);
                    out.bottom = std::max(out.bottom, y + 1);
                    alguno = true;
                }
        return alguno;
    }
};

// ---- Pens and brushes ----------------------------------------------------------------------------------

TEST(IDCPens, SamePenOrBrushTwiceMakesOneDeviceObject) {
    // Device objects are counted against the values found at the start, because the counters are
    // shared by the whole process. Asking for the same pen or brush again must not raise them.
    Dispositivo d(20, 20);
    const TContadoresGDI& c = ContadoresGDI();
    const int lapices = c.lapices, pinceles = c.pinceles;
    d.dc.SetPen(TColorIG(255, 0, 0), 2);
    d.dc.SetPen(TColorIG(255, 0, 0), 2);
    EXPECT_EQ(c.lapices, lapices + 1);
    d.dc.SetPen(TColorIG(0, 255, 0), 2); // another pen replaces the context's own
    EXPECT_EQ(c.lapices, lapices + 1);
    d.dc.SetBrush(TColorIG(0, 0, 255));
    d.dc.SetBrush(TColorIG(0, 0, 255));
    EXPECT_EQ(c.pinceles, pinceles + 1);

    TPenIG pen(TColorIG(1, 2, 3), 3);
    // The record makes a device pen of its own and the context drops the green one, so the total
    // stays at one more than at the start.
    d.dc.SetPen(pen);
    d.dc.SetPen(pen);
    EXPECT_EQ(c.lapices, lapices + 1) << "the record's pen is selected, the context's own freed";
    // Frees the context's own brush. The pen belongs to the record, so it takes the record's
    // Delete to bring the pen count back.
    d.dc.RestoreAll();
    EXPECT_EQ(c.pinceles, pinceles);
    pen.Delete();
    EXPECT_EQ(c.lapices, lapices);
}

TEST(IDCPens, HatchPatternsAreEightRowsEach) {
    // One byte for each row, with clear bits for the pixels of the lines: pattern 2 clears its
    // whole first row for a horizontal line, and pattern 3 clears one bit in each row for a
    // vertical one. The empty entry 0 just keeps the index equal to the style number.
    const uint8_t esperado[kNumEstilosTrama][8] = {
        {},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
        {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},
        {0xFE, 0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD},
        {0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
        {0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D},
    };
    // Style 0 and numbers outside the table on either side give null rather than a read past its
    // ends.
    EXPECT_EQ(PatronTrama(0), nullptr);
    EXPECT_EQ(PatronTrama(8), nullptr);
    EXPECT_EQ(PatronTrama(-1), nullptr);
    for (int s = 1; s < kNumEstilosTrama; ++s) {
        ASSERT_NE(PatronTrama(s), nullptr) << s;
        EXPECT_EQ(std::memcmp(PatronTrama(s), esperado[s], 8), 0) << s;
    }
}

TEST(IDCPens, HatchBrushFillsOnlyItsLinesOnTheRasterizer) {
    rastertest::Lienzo l(16, 16, kBlanco);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    dc.SetHatchBrush(TColorIG(0, 0, 0), 2); // horizontal lines every eighth row
    dc.SetPen(TColorIG(0, 0, 0), 1);
    dc.Rectangle(TRectIG(0, 0, 16, 16));
    int filas = 0;
    for (int y = 0; y < 16; ++y)
        filas += l.Fila(y, kBlanco) == "0..15";
    // Sixteen rows over an eight-row pattern give full lines at two rows, 2 * 16 = 32 pixels. The
    // total also proves that nothing was painted between the lines.
    EXPECT_EQ(filas, 2);
    EXPECT_EQ(l.Pintados(kBlanco), 32);
}

// A brush equal to the transparent colour would vanish when the image is drawn with that colour
// left out. The shift depends on the grey: adding 50 to a channel of 0 gives 0x32, but white
// cannot get lighter, so it is darkened to 255 * 0.8 = 204, which is 0xCC.
TEST(IDCPens, BrushIsMovedOffTheTransparentColour) {
    const struct {
        uint32_t transparente, pedido, elegido;
    } casos[] = {
        {0x00FF00FFu, 0x00FF00FFu, 0x00FF32FFu}, // grey 127: lightened by 50, limited to 255
        {0x00FFFFFFu, 0x00FFFFFFu, 0x00CCCCCCu}, // grey 255: times 0.8
        {0x00FF00FFu, 0x00FFFFFFu, 0x00FFFFFFu}, // not the transparent colour: unchanged
    };
    for (const auto& k : casos) {
        // Each case runs twice, with a plain colour on a device and with a brush record on the
        // rasterizer, and both ways must choose the same colour. The top byte is masked off before
        // comparing.
        Dispositivo d(4, 4);
        d.dc.transparent_color = int32_t(k.transparente);
        d.dc.SetBrush(TColorIG(k.pedido));
        EXPECT_EQ(d.dc.GetBrushColor().col & 0x00FFFFFFu, k.elegido) << std::hex << k.pedido;
        TBrushIG b(TColorIG(k.pedido), 0);
        rastertest::Lienzo l(4, 4);
        IDC r;
        r.transparent_color = int32_t(k.transparente);
        r.BeginPaintRasterizer(&l.r);
        r.SetBrush(b);
        EXPECT_EQ(r.GetBrushColor().col & 0x00FFFFFFu, k.elegido) << std::hex << k.pedido;
    }
}

TEST(IDCPens, CopiedPenLeavesTheBrushAlone) {
    rastertest::Lienzo l(4, 4);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    TPenIG pen(TColorIG(255, 0, 0), 2);
    pen.fill_color = TColorIG(0, 0, 255);
    dc.SetBrush(TColorIG(0, 255, 0));
    // Setting a pen whose fill colour was given also changes the brush, but the copy constructor
    // does not carry that effect over. The copy goes first, because the original turns the brush
    // blue and would hide the difference.
    TPenIG copia(pen);
    dc.SetPen(copia);
    EXPECT_EQ(dc.GetBrushColor(), TColorIG(0, 255, 0));
    dc.SetPen(pen);
    EXPECT_EQ(dc.GetBrushColor(), TColorIG(0, 0, 255));
}

// The pattern bitmap added as style 40 is 4 pixels high and that becomes the least width for the
// style: 1 is raised to 4 and 6 stays. Style 0 has no pattern, so 1 stays 1.
TEST(IDCPens, WidthIsRaisedToTheStyleMinimum) {
    TStandardIDCStyles& estilos = TStandardIDCStyles::GetInstance();
    TDibIG patron;
    ASSERT_TRUE(patron.Crea(16, 4, 8));
    patron.Crea_Paleta_Grises();
    patron.mask = true;
    estilos.AddStyleBitmap(40, patron);
    rastertest::Lienzo l(4, 4);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    dc.SetPen(TColorIG(0u), 1, 40);
    EXPECT_EQ(dc.pen_width_cache, 4);
    // The rasterizer must receive the raised width too, not just the context's cached value.
    EXPECT_EQ(l.r.GetLineWidth(), 4);
    dc.SetPen(TColorIG(0u), 6, 40);
    EXPECT_EQ(dc.pen_width_cache, 6);
    dc.SetPen(TColorIG(0u), 1, 0);
    EXPECT_EQ(dc.pen_width_cache, 1);
    // The styles are a single shared instance, so style 40 would otherwise remain for later tests.
    estilos.Clear();
}

TEST(IDCPens, CopiedBrushMakesItsOwnDeviceBrush) {
    const TContadoresGDI& c = ContadoresGDI();
    const int antes = c.pinceles;
    {
        TBrushIG a(TColorIG(10, 20, 30), 0);
        a.Prepare();
        TBrushIG b(a);
        TBrushIG asignado;
        asignado = a;
        // A copy takes the description but not the device brush. With a shared handle both
        // destructors would delete the same object.
        EXPECT_EQ(b.device_brush, nullptr);
        b.Prepare();
        asignado.Prepare();
        EXPECT_NE(b.device_brush, a.device_brush);
        EXPECT_NE(asignado.device_brush, a.device_brush);
        // One device brush each for the original, the copy and the assigned one.
        EXPECT_EQ(c.pinceles, antes + 3);
    } // each frees its own once (ASan reports a double delete)
    EXPECT_EQ(c.pinceles, antes);
}

// ---- Fonts ---------------------------------------------------------------------------------------------

TEST(IDCFonts, StockFontTwiceAtScaleTwoMakesOneFont) {
    const TContadoresGDI& c = ContadoresGDI();
    // Two contexts at the same scale, to show that a stock font belongs to the process and not to
    // the context that first asks for it.
    Dispositivo a(8, 8), b(8, 8);
    a.dc.screen_scale = 2.0f;
    b.dc.screen_scale = 2.0f;
    a.dc.SetFontStock(2);
    // Read after the first selection, which may have made the scaled font. The second context must
    // then add nothing.
    const int tras1 = c.fuentes;
    b.dc.SetFontStock(2);
    EXPECT_EQ(c.fuentes, tras1);
    EXPECT_NE(orvan_platform::SelectedFont(a.img.RetornaHDC()), nullptr);
    EXPECT_EQ(orvan_platform::SelectedFont(a.img.RetornaHDC()), orvan_platform::SelectedFont(b.img.RetornaHDC()));

    Dispositivo n(8, 8);
    // A number with no stock font behind it selects nothing and creates nothing.
    n.dc.SetFontStock(9);
    EXPECT_EQ(orvan_platform::SelectedFont(n.img.RetornaHDC()), nullptr);
    EXPECT_EQ(c.fuentes, tras1);
}

// Looks for an existing font with the same description before making one and returns its number.
// Scales 0 and 1 and a screen scale of 0.25 all find the first font, while bold or a face in other
// letter case makes a new one.
TEST(IDCFonts, CreateStockFontIgnoresScaleAndCountsScreenBelowOneAsOne) {
    // The number the next new font will get, worked out from the current count because earlier
    // tests may have added fonts that are still there.
    const int primero = IDC::kPrimeraFuenteStock + IDC::DebugNumberStockFonts();
    EXPECT_EQ(IDC::CreateStockFont("DejaVu Sans", 17, 0.0f, false, 1.0f), primero);
    EXPECT_EQ(IDC::CreateStockFont("DejaVu Sans", 17, 1.0f, false, 1.0f), primero);
    EXPECT_EQ(IDC::CreateStockFont("DejaVu Sans", 17, 1.0f, false, 0.25f), primero);
    EXPECT_EQ(IDC::CreateStockFont("DejaVu Sans", 17, 1.0f, true, 1.0f), primero + 1);
    EXPECT_EQ(IDC::CreateStockFont("dejavu sans", 17, 1.0f, false, 1.0f), primero + 2) << "faces compare exactly";
    ASSERT_NE(IDC::GetStockFont(primero), nullptr);
    // Three fonts were added, so primero + 2 is the last valid number. A number past it, or one
    // below this range, gives null.
    EXPECT_EQ(IDC::GetStockFont(primero + 3), nullptr);
    EXPECT_EQ(IDC::GetStockFont(3), nullptr);
}

// The scale says how much of the screen enlargement applies: height * (1 + (screen - 1) * scale).
// For 12 at screen size 2 that is 18 with 0.5, 12 with 0 and 24 with 1.
TEST(IDCFonts, ScreenScaleEnlargesByTheScaleFactor) {
    const struct {
        float scale;
        int altura;
    } casos[] = {{0.5f, 18}, {0.0f, 12}, {1.0f, 24}};
    for (const auto& k : casos) {
        TFontIG f;
        f.Create("DejaVu Sans", 12, 2.0f, false, k.scale, false);
        EXPECT_TRUE(f.prepared) << k.scale;
        EXPECT_EQ(f.device_height, k.altura) << k.scale;
        EXPECT_EQ(f.screen_size, 2);
    }
    TFontIG sin;
    sin.Create("DejaVu Sans", 12, 0.0f, false, 1.0f, false);
    EXPECT_FALSE(sin.prepared) << "screen size 0 prepares nothing";
    TFontIG copia(sin);
    // As with brushes, a copied font record starts without a device font.
    EXPECT_EQ(copia.device_font, nullptr);
    const struct {
        int32_t altura;
        float pantalla, escala;
    } enormes[] = {{INT32_MAX, 3.0f, 1.0f}, {12, 1e30f, 1.0f}, {12, 2.0f, 1e30f}, {INT32_MIN, 2.0f, 1.0f}};
    for (const auto& k : enormes) {
        TFontIG f;
        f.Create("DejaVu Sans", k.altura, k.pantalla, false, k.escala, false);
        EXPECT_FALSE(f.prepared) << k.altura << " " << k.pantalla;
    }
}

// ---- Device fonts by description -------------------------------------------------------------------------

// The font selected into a context's device.
const orvan_platform::FontRequest& Seleccionada(Dispositivo& d) {
    // Reads the font from the device instead of asking the context, so it shows what text would
    // really be drawn with. A font must be selected, and the reference is good only while that
    // font lives.
    return orvan_platform::FontRequestOf(orvan_platform::SelectedFont(d.img.RetornaHDC()));
}

TEST(IDCFontCache, ManyLabelsOfOneFontMakeOneDeviceFont) {
    Dispositivo a(60, 20), b(60, 20);
    // Counts creations, so a font freed and made again for each label would show up here. No
    // earlier test may have left this description in the cache, or the count would not rise at
    // all.
    const uint64_t antes = orvan_platform::FontsCreated();
    for (int i = 0; i < 200; ++i) {
        Dispositivo& d = i % 2 ? a : b;
        d.dc.SetFont("DejaVu Sans", 37, 0, 0, 0, kFwBold, true);
        // Every label goes to the same point, and without this the list would refuse all but the
        // first.
        d.dc.ClearLabels();
        d.dc.TextOutA(0, 0, "M1");
        // Every third round lets the font go, so the next selection in that context has to get it
        // back from the cache.
        if (i % 3 == 0) d.dc.RestoreFont();
    }
    EXPECT_EQ(orvan_platform::FontsCreated(), antes + 1) << "one font for every label and both contexts";
    EXPECT_EQ(Seleccionada(a).height, 37);
    EXPECT_GT(a.Pintados(), 0);
}

TEST(IDCFontCache, EachPartOfTheDescriptionMakesItsOwnFont) {
    struct Caso {
        const char* nombre;
        const char* cara;
        int altura, peso;
        bool cursiva, subrayada;
    };
    // Every row after the first changes one part of the base description. A part missing from the
    // cache's comparison would make that row return the base font.
    const Caso casos[] = {
        {"base", "DejaVu Sans", 19, 0, false, false},  {"height", "DejaVu Sans", 20, 0, false, false},
        {"face", "DejaVu Serif", 19, 0, false, false}, {"weight", "DejaVu Sans", 19, kFwBold, false, false},
        {"italic", "DejaVu Sans", 19, 0, true, false}, {"underline", "DejaVu Sans", 19, 0, false, true},
    };
    // Keeps every device alive with its font still selected. If fonts were freed along the way, a
    // new one could reuse an old address and the pointer comparison would mean nothing.
    std::vector<std::unique_ptr<Dispositivo>> ds;
    std::vector<const orvan_platform::Font*> fuentes;
    for (const Caso& c : casos) {
        ds.push_back(std::make_unique<Dispositivo>(8, 8));
        ds.back()->dc.SetFont(c.cara, c.altura, 0, 0, 0, c.peso, c.cursiva, c.subrayada);
        const orvan_platform::FontRequest& r = Seleccionada(*ds.back());
        EXPECT_EQ(r.face, c.cara) << c.nombre;
        EXPECT_EQ(r.height, c.altura) << c.nombre;
        EXPECT_EQ(r.weight, c.peso) << c.nombre;
        EXPECT_EQ(r.italic, c.cursiva) << c.nombre;
        EXPECT_EQ(r.underline, c.subrayada) << c.nombre;
        const orvan_platform::Font* f = orvan_platform::SelectedFont(ds.back()->img.RetornaHDC());
        for (const orvan_platform::Font* otra : fuentes)
            EXPECT_NE(f, otra) << c.nombre;
        fuentes.push_back(f);
    }
    // The same description again is the first one's font.
    Dispositivo otra(8, 8);
    // The omitted arguments default to no weight, italic or underline, which is the base
    // description.
    otra.dc.SetFont(casos[0].cara, casos[0].altura);
    EXPECT_EQ(orvan_platform::SelectedFont(otra.img.RetornaHDC()), fuentes[0]);
}

TEST(IDCFontCache, SelectedFontOutlivesEvictionAndTheEnd) {
    const TContadoresGDI& c = ContadoresGDI();
    // Empties the cache first, so that base does not include unused fonts left by earlier tests.
    IDC::DeleteGlobals();
    const int base = c.fuentes; // the built-in stock fonts and any still selected
    Dispositivo primero(80, 30);
    // Stays selected to the end of the test and must survive both the evictions and the shutdown.
    primero.dc.SetFont("DejaVu Sans", 61);
    // Far more fonts than the cache keeps, half of them still selected, pass through it.
    std::vector<std::unique_ptr<Dispositivo>> otros;
    // Heights 10 to 89. Devices with an even index keep their font selected and those with an odd
    // index let it go, so eviction meets fonts in use and fonts free to drop.
    for (int i = 0; i < 80; ++i) {
        otros.push_back(std::make_unique<Dispositivo>(20, 20));
        otros.back()->dc.SetFont("DejaVu Sans", 10 + i);
        if (i % 2) otros.back()->dc.RestoreFont();
    }
    // ASan reports a freed font in any of these.
    primero.dc.TextOutA(0, 0, "Ab");
    EXPECT_GT(primero.Pintados(), 0);
    EXPECT_EQ(Seleccionada(primero).height, 61);
    // Draws again with each font still selected, though many newer ones have passed through the
    // cache, and checks that the device still has the height it asked for.
    for (size_t i = 0; i < otros.size(); i += 2) {
        otros[i]->dc.TextOutA(0, 0, "W");
        EXPECT_EQ(Seleccionada(*otros[i]).height, 10 + int(i));
    }
    // Destroying the devices releases their fonts, and now the cache can shrink to its limit.
    otros.clear();
    // The 32 include the font that primero holds, since base was taken before it was made.
    EXPECT_EQ(c.fuentes, base + 32) << "unused fonts beyond the cache's size are freed";

    // The end of the engine frees what is unused and leaves the selected font until it is let go.
    IDC::DeleteGlobals();
    // The one left is the selected font of height 61.
    EXPECT_EQ(c.fuentes, base + 1);
    primero.dc.ClearLabels();
    primero.dc.TextOutA(10, 10, "Cd");
    // The cache no longer knows this font, so letting it go frees it at once.
    primero.dc.RestoreFont();
    EXPECT_EQ(c.fuentes, base);
}

// Each thread has its own device and context, so the font cache is what they share. Heights 43, 44
// and 45 must make three fonts in total, even when two threads ask for the same new one together.
TEST(IDCFontCache, ContextsOnSeveralThreadsShareTheFonts) {
    const uint64_t antes = orvan_platform::FontsCreated();
    std::vector<std::thread> hilos;
    for (int t = 0; t < 4; ++t)
        hilos.emplace_back([] {
            Dispositivo d(40, 20);
            for (int i = 0; i < 50; ++i) {
                d.dc.SetFont("DejaVu Sans", 43 + i % 3);
                d.dc.ClearLabels();
                d.dc.TextOutA(0, 0, "x");
            }
        });
    // All threads must finish before the counter is read.
    for (std::thread& h : hilos)
        h.join();
    EXPECT_EQ(orvan_platform::FontsCreated(), antes + 3);
}

// Installing a font file can change which font a face name leads to, so a font cached earlier may
// be the wrong answer. The same request must then create a new one.
TEST(IDCFontCache, InstalledFontFilesAreNotAnsweredFromTheCache) {
    Dispositivo d(8, 8);
    d.dc.SetFont("DejaVu Sans", 53);
    // Leaves the font unused but cached. Without the installation, the next request would have
    // found it.
    d.dc.RestoreFont();
    const std::string file = orvan_platform::MatchFontFile("DejaVu Sans", false, false);
    ASSERT_FALSE(file.empty());
    // Installs a file the system already has, so the test needs no font file of its own.
    ASSERT_TRUE(orvan_platform::AddFontResource(file));
    const uint64_t antes = orvan_platform::FontsCreated();
    d.dc.SetFont("DejaVu Sans", 53);
    EXPECT_EQ(orvan_platform::FontsCreated(), antes + 1);
    // The font is let go before its file is removed again.
    d.dc.RestoreFont();
    EXPECT_TRUE(orvan_platform::RemoveFontResource(file));
}

TEST(IDCFonts, LongFaceNameIsCutKeepingTheTerminator) {
    // Longer than the 32 units of the name field: 31 letters are kept and the last unit holds the
    // terminator.
    const std::string larga(45, 'x');
    TFontIG f;
    f.Create(larga.c_str(), 12, 0.0f, false, 1.0f, false);
    EXPECT_EQ(f.lf.lfFaceName[kLfFaceSize - 1], u'\0');
    EXPECT_EQ(f.lf.lfFaceName[kLfFaceSize - 2], u'x');
    EXPECT_EQ(NombreFuenteUTF8(f.lf), std::string(kLfFaceSize - 1, 'x'));
    LOGFONTW lf{};
    PonNombreFuente(lf, u"DejaVu Sans");
    EXPECT_EQ(NombreFuenteUTF8(lf), "DejaVu Sans");
    // A null name clears the field instead of leaving the old name in it.
    PonNombreFuente(lf, nullptr);
    EXPECT_EQ(NombreFuenteUTF8(lf), "");
    // A description filled to the last unit without a terminator is still read within its 32 units.
    for (int i = 0; i < kLfFaceSize; ++i)
        lf.lfFaceName[i] = u'y';
    EXPECT_EQ(NombreFuenteUTF8(lf), std::string(kLfFaceSize, 'y'));
    Dispositivo d(8, 8);
    d.dc.SetFont(lf); // no crash; the unknown face falls back to the default one
    EXPECT_NE(orvan_platform::SelectedFont(d.img.RetornaHDC()), nullptr);
}

// ---- The program's font renderer -----------------------------------------------------------------------

struct Renderizador {
    // What the callbacks below were last given and how often they ran. They reach this record
    // through their first argument, the user pointer passed at installation.
    int dibujos = 0, medidas = 0, selecciones = 0;
    TRectIG ultimoRect;
    int ultimoFlags = -1;
    bool ultimoBold = false;
    bool conFondo = false;
    std::string ultimoTexto;
    bool responde = true;
};

bool Dibuja(void* u, IDC&, TColorIG, const TColorIG* bk, DString& text, TRectIG& rect, int flags, int, int, int,
            const char*, bool) {
    auto* r = static_cast<Renderizador*>(u);
    ++r->dibujos;
    r->ultimoRect = rect;
    r->ultimoFlags = flags;
    r->ultimoTexto = text.c_str();
    // A null background pointer means that the text is drawn transparently.
    r->conFondo = bk != nullptr;
    // False tells the context that nothing was drawn, and it then draws the text on the device
    // itself.
    return r->responde;
}
TSizeIG Mide(void* u, const char*, int length, int, int, bool) {
    ++static_cast<Renderizador*>(u)->medidas;
    // Ten pixels for each byte and 12 high, so that the rectangles expected in the tests can be
    // worked out by hand.
    return TSizeIG(length * 10, 12);
}
int Selecciona(void* u, int, const char*, int, bool bold, int, bool) {
    auto* r = static_cast<Renderizador*>(u);
    ++r->selecciones;
    r->ultimoBold = bold;
    return 1;
}

// Installs the renderer for one test and removes it again.
struct ConRenderizador : ::testing::Test {
    Renderizador r;
    // The callbacks are static in IDC and hold a pointer to r. TearDown has to clear them, or
    // later tests would call into a destroyed fixture.
    void SetUp() override { IDC::SetFontFunctionCallbacks(Dibuja, Mide, Selecciona, nullptr, &r); }
    void TearDown() override { IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(ConRenderizador, RoutesSelectMeasureAndDrawWhenTheContextUsesIt) {
    Dispositivo d(40, 40);
    // Installing the callbacks is not enough: each context must also ask for them.
    d.dc.UseFontCallbacks(true);
    d.dc.SetFont("Anything", 14, 0, 0, 0, kFwBold);
    d.dc.SetFont("Anything", 14, 0, 0, 0, 1);
    EXPECT_EQ(r.selecciones, 2);
    EXPECT_FALSE(r.ultimoBold) << "bold only for weight 700";
    EXPECT_EQ(d.dc.GetTextExtent("abc"), TSizeIG(30, 12));
    TRectIG rect(1, 2, 30, 20);
    d.dc.DrawTextA("hello", 3, rect, 0x25, 0);
    // The length of 3 cuts the text before the renderer sees it, while the flags and the rectangle
    // arrive unchanged.
    EXPECT_EQ(r.ultimoTexto, "hel");
    EXPECT_EQ(r.ultimoFlags, 0x25);
    EXPECT_EQ(r.ultimoRect, TRectIG(1, 2, 30, 20));
    EXPECT_FALSE(r.conFondo);
    d.dc.SetBkMode(orvan_platform::kBkOpaque);
    d.dc.SetTextAlign(orvan_platform::kTaCenter);
    d.dc.TextOutA(20, 10, "ab");
    EXPECT_TRUE(r.conFondo);
    // The text is 2 * 10 wide, so centring on 20 gives 10 to 30, and the height of 12 takes the
    // bottom from 10 to 22.
    EXPECT_EQ(r.ultimoRect, TRectIG(10, 10, 30, 22)) << "centred: moved left by half the width";
    d.dc.SetTextAlign(0);
    d.dc.SetFontOrientation(-90.0f);
    d.dc.TextOutA(20, 50, "ab");
    // Turned a quarter, the 20 by 12 box becomes 12 wide and 20 high: from 20 to 32 across and
    // from 50 - 20 = 30 down to 50.
    EXPECT_EQ(r.ultimoRect, TRectIG(20, 30, 32, 50)) << "upwards from the point";
    EXPECT_EQ(d.Pintados(), 0) << "the renderer drew, not the device";

    r.responde = false; // a renderer that cannot draw leaves the text to the device
    d.dc.SetFontOrientation(0.0f);
    // Turned off just for SetFont, which would otherwise go to the renderer and leave the device
    // without a font to fall back on.
    d.dc.UseFontCallbacks(false);
    d.dc.SetFont("DejaVu Sans", 14);
    d.dc.UseFontCallbacks(true);
    d.dc.TextOutA(2, 2, "W");
    EXPECT_GT(d.Pintados(), 0);

    // With the callbacks off, measuring must use the device, so this count may not move.
    const int medidas = r.medidas;
    d.dc.UseFontCallbacks(false);
    EXPECT_GT(d.dc.GetTextExtent("abc").cx, 0);
    EXPECT_EQ(r.medidas, medidas);
}

TEST_F(ConRenderizador, LabelListStopsAfterFiveThousand) {
    // No device is needed here because the renderer does the drawing.
    IDC dc;
    dc.UseFontCallbacks(true);
    // The labels are 10 wide and start 20 apart, so none overlaps another and any refusal comes
    // from the bound alone.
    for (int i = 0; i < IDC::kMaxEtiquetas + 3; ++i)
        dc.TextOutA(i * 20, 0, "x");
    // The bound lets in one label more than kMaxEtiquetas, so of the kMaxEtiquetas + 3 calls the
    // last two are refused. A refused label never reaches the renderer.
    EXPECT_EQ(r.dibujos, IDC::kMaxEtiquetas + 1);
    EXPECT_EQ(dc.labels.Count(), IDC::kMaxEtiquetas + 1);
    dc.TextOutA(0, 100, ""); // empty text: no label
    EXPECT_EQ(r.dibujos, IDC::kMaxEtiquetas + 1);
}

TEST(IDCText, OpenGLWithoutRendererMeasuresAFixedBoxAndDrawsNothing) {
    IDC3D dc;
    dc.Attach3D(new Recording3D, true);
    // With an active 3D context and no renderer there is nothing to measure with, so the size is
    // 100 by 16 whatever the text.
    EXPECT_EQ(dc.GetTextExtent("whatever it says"), TSizeIG(100, 16));
    TRectIG rect(0, 0, 10, 10);
    dc.DrawTextA("x", rect, 0x400, 0);
    // Even the measuring flag 0x400 leaves the rectangle as it was.
    EXPECT_EQ(rect, TRectIG(0, 0, 10, 10));
}

// ---- Text on the device --------------------------------------------------------------------------------

TEST(IDCText, SameLabelAtTheSamePointDrawsOnceUntilTheListIsCleared) {
    // A drawn label occupies its rectangle in the context's list, and a later one that overlaps it
    // is skipped. The second colour makes a repeat visible, since black drawn over black would not
    // change a pixel.
    Dispositivo d(60, 30);
    d.dc.SetFont("DejaVu Sans", 16);
    d.dc.SetBkMode(orvan_platform::kBkTransparent);
    d.dc.SetTextColor(TColorIG(0, 0, 0));
    d.dc.TextOutA(2, 2, "Hg");
    const int primera = d.Pintados();
    EXPECT_GT(primera, 10);
    d.dc.SetTextColor(TColorIG(255, 0, 0));
    d.dc.TextOutA(2, 2, "Hg");
    d.dc.TextOutA(10, 5, "other"); // overlaps the first label
    EXPECT_EQ(d.dc.labels.Count(), 1);
    auto rojos = [&] {
        int n = 0;
        // Counts the pixels of pure red, which is 0xF800 in RGB565.
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x)
                n += d.at(x, y) == 0xF800;
        return n;
    };
    EXPECT_EQ(rojos(), 0) << "the second label was refused";
    EXPECT_EQ(d.Pintados(), primera);
    // Forgets the taken places but not the pixels, so the red label is now drawn over the black
    // one.
    d.dc.ClearLabels();
    d.dc.TextOutA(2, 2, "Hg");
    EXPECT_GT(rojos(), 0);
}

TEST(IDCText, PlacesOfALabelInPiecesAreTakenTogetherOrNotAtAll) {
    // A label placed before; then the pieces of another (letters overlapping one another, as a street's
    // turned letters do), taken all or none.
    const TRectIG antes(100, 100, 140, 120);
    // The pieces are tested against the places taken before the call and not against each other,
    // and they are added only if all of them fit.
    struct Caso {
        const char* que;
        std::vector<TRectIG> piezas;
        bool tomadas;
    } casos[] = {
        {"beside it, overlapping one another", {{10, 10, 22, 30}, {18, 12, 30, 32}, {26, 14, 38, 34}}, true},
        {"the last over it", {{60, 100, 72, 120}, {70, 100, 82, 120}, {96, 100, 108, 120}}, false},
        {"the first over it", {{130, 110, 150, 130}, {150, 110, 170, 130}}, false},
        {"a pixel off its edge", {{141, 100, 150, 120}}, true},
        {"on its edge (edges count)", {{140, 100, 150, 120}}, false},
        {"none", {}, true},
    };
    for (const Caso& c : casos) {
        IDC dc;
        ASSERT_TRUE(dc.ReservaEtiqueta(antes));
        EXPECT_EQ(dc.ReservaEtiquetas(c.piezas.data(), int(c.piezas.size())), c.tomadas) << c.que;
        // A refusal must leave the list at one entry. In the case where only the last piece
        // collides, the first two would have fitted and must not stay behind.
        EXPECT_EQ(dc.labels.Count(), 1 + (c.tomadas ? int(c.piezas.size()) : 0)) << c.que;
    }
    // The bound of the list holds for pieces too.
    IDC lleno;
    // Counts up to and including the bound, which fills the list. The rectangles are 2 wide and 4
    // apart, so none is refused for overlapping.
    for (int i = 0; i <= IDC::kMaxEtiquetas; ++i)
        ASSERT_TRUE(lleno.ReservaEtiqueta(TRectIG(i * 4, 0, i * 4 + 2, 2)));
    // Far below the others, so only the full list can refuse it.
    const TRectIG lejos(0, 100, 4, 104);
    EXPECT_FALSE(lleno.ReservaEtiquetas(&lejos, 1));
}

TEST(IDCText, AReservedPlaceCanLeaveOutTheOneRectangleItIsBeside) {
    // A waypoint's label beside its own icon: the icon's place does not refuse it, any other place does.
    IDC dc;
    const TRectIG icono(0, 0, 20, 20), otro(40, 0, 60, 20);
    ASSERT_TRUE(dc.ReservaEtiqueta(icono));
    ASSERT_TRUE(dc.ReservaEtiqueta(otro));
    EXPECT_FALSE(dc.ReservaEtiqueta(TRectIG(10, 5, 30, 15)));
    // The second argument names one place to ignore. The same rectangle was refused just before
    // without it, and that refusal added nothing to the list.
    EXPECT_TRUE(dc.ReservaEtiqueta(TRectIG(10, 5, 30, 15), &icono));
    EXPECT_FALSE(dc.ReservaEtiqueta(TRectIG(25, 10, 35, 18), &icono)) << "overlaps the label just taken";
    EXPECT_FALSE(dc.ReservaEtiqueta(TRectIG(50, 5, 70, 15), &icono)) << "overlaps the other icon";
}

TEST(IDCText, DrawTextFlagsBottomAndCalcRect) {
    Dispositivo d(80, 60);
    d.dc.SetFont("DejaVu Sans", 16);
    d.dc.SetBkMode(orvan_platform::kBkTransparent);
    d.dc.SetTextColor(TColorIG(0, 0, 0));
    // The size of one line of AB, the measure for the checks below.
    const TSizeIG linea = d.dc.GetTextExtent("AB");

    // 0x400: the rectangle of the text comes back and nothing is drawn.
    TRectIG medida(5, 5, 80, 60);
    d.dc.DrawTextA("AB", -1, medida, 0x400, 0);
    // The left and top corner stays and the far edges move to fit the text, whatever size the
    // rectangle had.
    EXPECT_EQ(medida, TRectIG(5, 5, 5 + linea.cx, 5 + linea.cy));
    EXPECT_EQ(d.Pintados(), 0);

    // 0x08 alone: one line (the line feed does not break it) at the bottom.
    TRectIG rect(0, 0, 80, 60);
    d.dc.DrawTextA("AB\nAB", -1, rect, 0x08, 0);
    TRectIG caja;
    ASSERT_TRUE(d.Caja(caja));
    // The line sits within its own height of the bottom edge, so it cannot start above 60 -
    // linea.cy.
    EXPECT_GE(caja.top, 60 - linea.cy);
    EXPECT_LE(caja.bottom, 60);
    EXPECT_GT(caja.right - caja.left, linea.cx) << "both halves on one line";
}

TEST(IDCText, LengthPastTheTerminatorStopsAtIt) {
    Dispositivo d(80, 40);
    d.dc.SetFont("DejaVu Sans", 14);
    // Exactly the text and its terminator on the heap: a read past them is caught by the sanitizer.
    std::vector<char> texto = {'a', 'b', 0};
    TRectIG largo(0, 0, 80, 40), justo(0, 0, 80, 40);
    // The length is an upper limit, not a promise: reading must stop at the terminator, which
    // makes 1000 equal to -1, the value for text up to its end.
    d.dc.DrawTextA(texto.data(), 1000, largo, 0x400, 0);
    d.dc.DrawTextA(texto.data(), -1, justo, 0x400, 0);
    EXPECT_EQ(largo, justo);
    EXPECT_EQ(d.dc.GetTextExtent(texto.data(), 1000), d.dc.GetTextExtent(texto.data(), -1));
}

TEST(IDCText, BadTextAndBadTargetsDoNotCrash) {
    Dispositivo d(40, 20);
    d.dc.SetFont("DejaVu Sans", 14);
    TRectIG rect(0, 0, 40, 20);
    const int kUTF8 = 65001;
    // Broken UTF-8 of several kinds: a byte that can never occur, sequences cut short after one
    // and two bytes, a bad byte between letters, and an encoded surrogate. The fourth text is
    // split in two literals because the b would otherwise be read as another hexadecimal digit.
    for (const char* t : {"\xFF", "\xC3", "\xE2\x82",
                          "a\xFF"
                          "b",
                          "\xED\xA0\x80"}) {
        d.dc.DrawTextA(t, -1, rect, 0, kUTF8);
        d.dc.DrawTextA(t, -1, rect, 0x10, 0);
        // Clears the list so that TextOutA really processes the text instead of refusing the
        // place.
        d.dc.ClearLabels();
        d.dc.TextOutA(0, 0, t, kUTF8);
        (void)d.dc.GetTextExtent(t, -1, kUTF8);
    }
    // There is nothing to compare for null text: reaching the end of the test is the check.
    d.dc.DrawTextA(nullptr, -1, rect, 0, 0);
    d.dc.TextOutA(0, 0, nullptr);
    // Without a device the size is zero and drawing does nothing, so callers need not test for one
    // first.
    IDC sinDispositivo;
    EXPECT_EQ(sinDispositivo.GetTextExtent("abc"), TSizeIG(0, 0));
    sinDispositivo.TextOutA(0, 0, "abc");
    sinDispositivo.DrawTextA("abc", rect, 0, 0);
}

TEST(IDCText, FastExtentFromTheTables) {
    IDC dc;
    (void)dc.GetTextExtentFast("A", 14, 0, 1.0f); // fills the tables
    const TSizeIG* t14 = IDC::defaultFontCharSizesArial14px;
    const TSizeIG* t28 = IDC::defaultFontCharSizesArial28px;
    // Entry 0 holds the pixel size of the table itself, 14 or 28, while the other entries used
    // here are looked up by character code.
    ASSERT_EQ(t14[0].cx, 14);
    ASSERT_EQ(t28[0].cx, 28);
    ASSERT_GT(t28['A'].cx, t14['A'].cx);

    const TSizeIG a28 = dc.GetTextExtentFast("AB", 28, 0, 1.0f);
    // At a table's own size the widths add up and the tallest character gives the height.
    EXPECT_EQ(a28.cx, t28['A'].cx + t28['B'].cx);
    EXPECT_EQ(a28.cy, std::max(t28['A'].cy, t28['B'].cy));
    const TSizeIG a21 = dc.GetTextExtentFast("A", 21, 0, 1.0f);
    // 21 lies halfway between 14 and 28, so each table counts for 50 percent. One is added before
    // the fraction is cut: widths of 9 and 19 would give 14 + 1 = 15.
    EXPECT_EQ(a21.cx, int((t14['A'].cx * 50 + t28['A'].cx * 50) * 0.01f + 1.0f));
    EXPECT_EQ(a21.cy, 21);
    const TSizeIG dos = dc.GetTextExtentFast("AB\nA", 28, 0, 1.0f);
    // The width is that of the longest line, here the first.
    EXPECT_EQ(dos.cx, a28.cx);
    // The first line takes 28 pixels plus one of spacing, 29 in all, and the second adds its own
    // 28, or the height of its letter if that is more.
    EXPECT_EQ(dos.cy, std::max(29 + 28, 29 + t28['A'].cy));
    // A maximum width breaks the line where it would be passed.
    const TSizeIG roto = dc.GetTextExtentFast("AAAA", 28, t28['A'].cx * 2, 1.0f);
    EXPECT_LE(roto.cx, t28['A'].cx * 2);
    EXPECT_GT(roto.cy, 28);
    // Byte 255 lies past the tables: it takes the size of 254.
    EXPECT_EQ(dc.GetTextExtentFast("\xFF", 28, 0, 1.0f), dc.GetTextExtentFast("\xFE", 28, 0, 1.0f));
    // Null text measures as empty and must not reach the tables.
    EXPECT_EQ(dc.GetTextExtentFast(nullptr, 28, 0, 1.0f), TSizeIG(0, 0));
}

} // namespace
