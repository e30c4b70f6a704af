// Tests of the painting of field values: the row of fields with icons from the field-icon strip (golden
// image) and the property cells of colours, icons and transparency.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "base/program_language.h"
#include "test_support/rasterizer_test_canvas.h"
#include "graphics/dib.h"
#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/symbol_cache.h"
#include "model/fields/field_lists.h"
#include "model/elements/field_painting.h"
#include "model/fields/field_values.h"

namespace {

// A context drawing on a 16-bit memory device of the given background.
struct Lamina : rastertest::DispositivoDe<> {
    Lamina(int w_, int h_, TColorIG fondo = TColorIG(255, 255, 255)) : DispositivoDe(w_, h_, fondo) {}
    int Pintados(uint16_t fondo) const { return Distintos(fondo); }
    // First painted column, -1 when none.
    int PrimeraColumna(uint16_t fondo) const {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (at(x, y) != fondo) return x;
        return -1;
    }
};

// White in 5-6-5 bits, the background a Lamina has unless told otherwise.
constexpr uint16_t kBlanco565 = 0xFFFF;

// An element whose field values and magnitudes the test sets.
class TElementoValores : public TElementoGPS {
public:
    TElementoValores() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        auto it = valores.find(int(campo));
        if (it == valores.end()) return false;
        valor = it->second;
        return true;
    }
    // Only the magnitudes a test sets are replaced; other fields keep the one the base class gives
    // them.
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override {
        auto it = magnitudes.find(int(campo));
        return it == magnitudes.end() ? TElementoGPS::Magnitud_Campo(campo) : TEnumTipoMagnitudes(it->second);
    }
    void Pon(int campo, const char* texto, double numero = 0.0) { valores[campo] = TValCampo(numero, texto, nullptr); }
    std::map<int, TValCampo> valores;
    std::map<int, int> magnitudes;
};

// The field-icon strip: 16 x 16 cells of 32-bit pixels whose alpha draws a square of the cell number's size.
void PonTiraIconos() {
    auto tira = std::make_unique<TDibIG>();
    ASSERT_TRUE(tira->Crea(16 * 8, -16, 32));
    for (int celda = 0; celda < 8; ++celda)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Cell n covers 8 - n to 7 + n both ways, a square of side 2n: cell 0 is empty and
                // cell 2 covers 6 to 9. The pixels are black throughout and only the alpha
                // differs, so a coloured icon on the canvas must have been tinted.
                const bool dentro = x >= 8 - celda && x < 8 + celda && y >= 8 - celda && y < 8 + celda;
                tira->SetPixel(celda * 16 + x, y, TColorIG(0, 0, 0), dentro ? 255 : 0);
            }
    // The cache takes over the picture under this name, so tira is empty afterwards.
    CacheBMP::SetDIB("buttonsCampos16", std::move(tira));
}

// The relative-bearing arrow: a triangle pointing up in a 16 x 16 alpha picture.
void PonFlecha() {
    auto flecha = std::make_unique<TDibIG>();
    ASSERT_TRUE(flecha->Crea(16, -16, 32));
    // The half width grows by one every two rows: a single pixel at y = 2, and 5 to each side of x
    // = 8, eleven pixels, at y = 13.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            flecha->SetPixel(x, y, TColorIG(0, 0, 0), y >= 2 && y < 14 && std::abs(x - 8) <= (y - 2) / 2 ? 255 : 0);
    CacheBMP::SetDIB("commonMiniArrowDirection", std::move(flecha));
}

class FieldPainting : public ::testing::Test {
protected:
    // The field names come from the language file, whatever ran before.
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    void SetUp() override {
        // Pictures stay in the cache from one test to the next. Emptying it first matters most to
        // the test that needs the icon strip to be missing.
        CacheBMP::DeleteGlobals();
        normal.Create("DejaVu Sans", 12, 1.0f, false, 1.0f, false);
        negrita.Create("DejaVu Sans", 12, 1.0f, true, 1.0f, false);
        // params keeps the addresses of the fonts, so they are members that last as long as it
        // does.
        params.fuente = &normal;
        params.fuente_negrita = &negrita;
        params.color = TColorIG(0, 0, 160);
    }
    void TearDown() override { CacheBMP::DeleteGlobals(); }

    TFontIG normal, negrita;
    TElementoGPS::TParamsPintaDescr params;
    TElementoValores e;
};

TEST_F(FieldPainting, RowOfFieldsMatchesGoldenImage) {
    // Regenerate with ORVAN_REGEN_GOLDEN=1 ./test_model --gtest_filter=FieldPainting.RowOfFieldsMatchesGoldenImage
    PonTiraIconos();
    PonFlecha();
    e.Pon(2701, "Summit");
    e.Pon(1, "12.3 km");
    e.Pon(6, "1:05");
    e.Pon(3, "17 km/h");
    e.Pon(743, "90", 90);
    // This value has a colour of its own, unlike the others, which leave it to the defaults, so
    // the image covers both.
    e.valores[6].color = TColorIG(200, 0, 0);
    params.campo_titulo = 2701;
    params.abreviaciones = true;
    TCampos campos;
    // The order here, 743 before 6 and 3, differs from the order in which the values were set; the
    // list decides what is painted, not the map.
    campos << "2701,1,743,6,3,";
    Lamina l(260, 24);
    e.Pinta_Lista_Campos(l.dc, TRectIG(2, 0, 258, 24), campos, params);
    rastertest::CompruebaDorada("field_row", l);
}

TEST_F(FieldPainting, RowSkipsUnansweredFieldsAndTheRelativeBearing) {
    e.Pon(743, "12");
    // There is no title, so a single painted pixel would mean that one of these three took a cell.
    TCampos campos;
    campos << "743,1,6,";
    Lamina l(120, 20);
    e.Pinta_Lista_Campos(l.dc, TRectIG(0, 0, 120, 20), campos, params);
    EXPECT_EQ(l.Pintados(kBlanco565), 0) << "743 is never a cell of the row; 1 and 6 have no value";
}

TEST_F(FieldPainting, TrackTitleShowsItsNameFieldAndLeavesOutTheOther) {
    // Title 110 paints 239 and drops 109: with only 109 answered, nothing but the title's text appears.
    e.Pon(239, "Track");
    e.Pon(109, "dropped");
    params.campo_titulo = 110;
    TCampos campos;
    campos << "109,";
    Lamina a(200, 20);
    e.Pinta_Lista_Campos(a.dc, TRectIG(0, 0, 200, 20), campos, params);

    // The reference row has the title's name, an empty list and no value for 109. If the first row
    // had drawn "dropped" anywhere, some pixel would differ.
    TElementoValores solo;
    solo.Pon(239, "Track");
    Lamina b(200, 20);
    TCampos vacia;
    solo.Pinta_Lista_Campos(b.dc, TRectIG(0, 0, 200, 20), vacia, params);
    // Two blank canvases would also be equal, so the title has to have drawn something before the
    // comparison means anything.
    ASSERT_GT(a.Pintados(kBlanco565), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

TEST_F(FieldPainting, IconStripIsConvertedOnceAndMissingStripFallsBackToAbbreviation) {
    e.Pon(1, "5");
    params.abreviaciones = true;
    TCampos campos;
    campos << "1,";
    // This row must be painted before the strip goes into the cache. It also shows that not
    // finding the strip once does not stop it from being used later.
    Lamina sin(200, 20);
    e.Pinta_Lista_Campos(sin.dc, TRectIG(0, 0, 200, 20), campos, params);
    PonTiraIconos();
    Lamina con(200, 20);
    e.Pinta_Lista_Campos(con.dc, TRectIG(0, 0, 200, 20), campos, params);
    TDibIG* tira = CacheBMP::GetPureAlphaBitmap("buttonsCampos16");
    ASSERT_NE(tira, nullptr);
    EXPECT_TRUE(tira->mask);
    // The same pointer again means that the converted strip is kept and not made anew for each
    // request.
    EXPECT_EQ(CacheBMP::GetPureAlphaBitmap("buttonsCampos16"), tira);
    // The icon of field 1 (cell 2) is a 4 x 4 square in the parameters' colour at the row's start.
    const uint16_t azul = TColorIG(0, 0, 160).Col16bits_565();
    EXPECT_NE(con.at(6, 8), kBlanco565);
    // The low five bits are the blue of a 565 pixel. A blue of 160 becomes 20, above the 16 asked
    // for, while black would give 0; the looser bound leaves room for blending. White would pass
    // too, which is why it is ruled out first.
    EXPECT_GT(con.at(6, 8) & 0x1F, 0x10) << "tinted, not black";
    EXPECT_EQ(con.at(5, 8), kBlanco565);
    EXPECT_NE(sin.at(6, 8), azul);
    EXPECT_GT(sin.Pintados(kBlanco565), con.Pintados(kBlanco565)) << "the abbreviation is longer than the icon";
}

TEST_F(FieldPainting, ColourCellFillsOrNamesSpecialColours) {
    // The magnitude decides how PintaPropiedad paints a cell, so these tests give the same field
    // 709 a different one as needed; 14 makes it a colour.
    e.magnitudes[709] = 14;
    TValCampo rojo(255, "rgb=255,0,0", nullptr);
    Lamina a(30, 16);
    EXPECT_TRUE(e.PintaPropiedad(a.dc, TRectIG(0, 0, 30, 16), TColorIG(255, 255, 255), TColorIG(0, 0, 0),
                                 TEnumCampo(709), &rojo, true));
    EXPECT_EQ(a.at(15, 8), TColorIG(255, 0, 0).Col16bits_565());
    // All 480 pixels differ from the background, so the fill reaches the edges of the cell.
    EXPECT_EQ(a.Pintados(kBlanco565), 30 * 16);

    // The special colours of the shipped texts are written in white over a dark background, nothing filled.
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    const char* especiales[] = {IdiomaGPS().gps.Texto(54), IdiomaGPS().mapas.Texto(164), IdiomaGPS().menu.Texto(337)};
    for (const char* nombre : especiales) {
        ASSERT_NE(nombre, nullptr) << "a special colour's name is missing from the texts";
        // The number is plain white. If the name were not recognised, the whole cell of 960 pixels
        // would be filled, and the bound of half the cell below would catch it.
        TValCampo especial(16777215, nombre, nullptr);
        Lamina b(60, 16, TColorIG(0, 0, 0));
        b.dc.SetFont(normal); // the cell's owner draws with its own font
        EXPECT_TRUE(e.PintaPropiedad(b.dc, TRectIG(0, 0, 60, 16), TColorIG(0, 0, 0), TColorIG(0, 0, 0), TEnumCampo(709),
                                     &especial, true));
        const int blancos = b.Pintados(0);
        EXPECT_GT(blancos, 0) << nombre << ": its name is drawn";
        EXPECT_LT(blancos, 60 * 16 / 2) << nombre << ": the text only, nothing filled";
        // No font is set on this canvas, since with the last argument false the name is not
        // written.
        Lamina c(60, 16, TColorIG(0, 0, 0));
        EXPECT_TRUE(e.PintaPropiedad(c.dc, TRectIG(0, 0, 60, 16), TColorIG(0, 0, 0), TColorIG(0, 0, 0), TEnumCampo(709),
                                     &especial, false));
        EXPECT_EQ(c.Pintados(0), 0) << nombre << ": without text a special colour paints nothing";
    }
}

TEST_F(FieldPainting, CellsOnlyForPaintableMagnitudes) {
    e.magnitudes[709] = 1; // a distance
    TValCampo v(3, "3", nullptr);
    Lamina l(20, 10);
    EXPECT_FALSE(e.PintaPropiedad(l.dc, TRectIG(0, 0, 20, 10), TColorIG(255, 255, 255), TColorIG(0, 0, 0),
                                  TEnumCampo(709), &v, true));
    EXPECT_EQ(l.Pintados(kBlanco565), 0);
}

TEST_F(FieldPainting, TransparencyCellIsTheGreyOfItsLevel) {
    // Magnitude 40 gives a grey of 255 minus the value, and 52 the value itself, so 155 becomes
    // 100 or 155. Values outside 0 to 255 are held at the ends: 400 counts as 255 and -20 as 0.
    const struct {
        int magnitud;
        double valor;
        int gris;
    } casos[] = {{40, 0, 255}, {40, 255, 0},   {40, 400, 0},   {40, -20, 255}, {40, 155, 100},
                 {52, 0, 0},   {52, 255, 255}, {52, 400, 255}, {52, -20, 0},   {52, 155, 155}};
    for (const auto& k : casos) {
        e.magnitudes[709] = k.magnitud;
        TValCampo v(k.valor, "", nullptr);
        // A green background, because some levels are pure white or black and would not show on a
        // white or black canvas.
        Lamina l(40, 20, TColorIG(10, 200, 10));
        e.PintaPropiedad(l.dc, TRectIG(0, 0, 40, 20), TColorIG(255, 255, 255), TColorIG(0, 0, 0), TEnumCampo(709), &v,
                         true);
        EXPECT_EQ(l.at(3, 3), TColorIG(k.gris, k.gris, k.gris).Col16bits_565()) << k.magnitud << " " << k.valor;
        EXPECT_EQ(l.at(1, 1), TColorIG(10, 200, 10).Col16bits_565()) << "inset by 2 pixels";
    }
}

TEST_F(FieldPainting, IconCellDrawsThePictureScaledToTheCell) {
    e.magnitudes[2403] = 19;
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(40, -40, 24));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            dib.SetPixel(x, y, TColorIG(0, 128, 0), 255);
    // The picture travels in the value itself, as the third argument; the number and the text play
    // no part here.
    TValCampo v(0, "", &dib);
    Lamina l(60, 20);
    EXPECT_TRUE(e.PintaPropiedad(l.dc, TRectIG(0, 0, 60, 20), TColorIG(255, 255, 255), TColorIG(0, 0, 0),
                                 TEnumCampo(2403), &v, false));
    const uint16_t verde = TColorIG(0, 128, 0).Col16bits_565();
    EXPECT_EQ(l.at(0, 0), verde);
    // The last pixel of the 20 x 20 picture, which sits at the left end of the 60-pixel cell.
    EXPECT_EQ(l.at(19, 19), verde);
    EXPECT_EQ(l.at(21, 10), kBlanco565) << "a 40 x 40 picture shrinks to the 20-pixel cell";
}

TEST_F(FieldPainting, LineStyleCellDrawsLineToBeforeTheMiddle) {
    e.magnitudes[709] = 39;
    TValCampo solida(0, "", nullptr);
    Lamina l(60, 12);
    // The answer is false although a line is drawn, so false does not mean that the cell was left
    // blank.
    EXPECT_FALSE(e.PintaPropiedad(l.dc, TRectIG(0, 0, 60, 12), TColorIG(255, 255, 255), TColorIG(0, 0, 0),
                                  TEnumCampo(709), &solida, true));
    const uint16_t negro = 0;
    int antes = 0, despues = 0;
    // The middle of the 60-pixel cell is 30, and 5 less is 25, the last column where black may
    // appear. The condition picks the counter, and the comparison adds 1 to it for each black
    // pixel.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 60; ++x)
            (x <= 25 ? antes : despues) += l.at(x, y) == negro;
    EXPECT_GT(antes, 10);
    EXPECT_EQ(despues, 0) << "the line stops 5 pixels before the middle";

    TValCampo ninguna(-1, "", nullptr);
    Lamina n(60, 12);
    e.PintaPropiedad(n.dc, TRectIG(0, 0, 60, 12), TColorIG(255, 255, 255), TColorIG(0, 0, 0), TEnumCampo(709), &ninguna,
                     true);
    EXPECT_EQ(n.Pintados(kBlanco565), 0) << "a negative style draws no line";
}

TEST_F(FieldPainting, FillStyleCellDrawsAnOutlinedSwatchAsWideAsTheCellIsHigh) {
    e.magnitudes[709] = 38;
    TValCampo v(0, "", nullptr);
    Lamina l(60, 20);
    EXPECT_FALSE(e.PintaPropiedad(l.dc, TRectIG(0, 0, 60, 20), TColorIG(255, 255, 255), TColorIG(0, 0, 160),
                                  TEnumCampo(709), &v, true));
    const uint16_t azul = TColorIG(0, 0, 160).Col16bits_565();
    // The outline starts at column 3 in the colour passed last. Column 2 is still background, and
    // so is column 21, beyond the 20 pixels of the cell's height.
    EXPECT_EQ(l.at(3, 3), azul);
    EXPECT_EQ(l.at(2, 3), kBlanco565);
    EXPECT_EQ(l.at(21, 10), kBlanco565);
    EXPECT_GT(l.Pintados(kBlanco565), 0);
}

} // namespace
