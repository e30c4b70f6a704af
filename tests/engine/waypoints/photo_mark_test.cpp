// The photo mark: nothing without a mark or off the photo, the circle and cross when the arrow picture
// is missing (asked for once), the arrow placed on the point, and the turned rectangle of photos whose
// Exif orientation is 6 or 8 (tests/data/photo_mark/make_fixtures.sh).
#include <gtest/gtest.h>

#include <string>

#include "graphics/color.h"
#include "graphics/image_format.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "waypoints/photo_mark.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"

namespace {

constexpr uint16_t kBlanco = 0xFFFF;

// A memory device painted through its 16-bit rasterizer.
struct Area : rastertest::DispositivoDe<IDC> {
    Area(int w, int h) : rastertest::DispositivoDe<IDC>(w, h, TColoresIG::F_White()) { dc.BeginPaint(img, nullptr); }
    ~Area() { dc.EndPaint(); }
};

std::string Foto(const char* nombre) {
    return std::string(ORVAN_TEST_DATA) + "/" + nombre;
}

int g_busquedas = 0;
TDibIG* g_flecha = nullptr;
TDibIG* Busca(const char*) {
    ++g_busquedas;
    return g_flecha;
}

// The photo is a copy in a temporary folder: storing a mark writes the photo's Exif data back to its file.
class PhotoMark : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        g_busquedas = 0;
        g_flecha = nullptr;
        TFotoMark::SetBuscaFlecha(&Busca);
        const std::string copia = P("photo.jpg");
        test_support::Spit(copia, test_support::Slurp(Foto("bitmaps/IMG_2065.JPG")));
        DString error;
        ASSERT_TRUE(foto.Lee(TStringNomFitx(copia.c_str()), error)) << error.c_str();
    }
    void TearDown() override { TFotoMark::SetBuscaFlecha(nullptr); }

    void Marca(int x, int y) {
        DString error;
        ASSERT_TRUE(foto.SetMarkPoint_Exif(TPointIG(x, y), error)) << error.c_str();
    }

    TDibIGformat foto; // 256 x 192
};

TEST_F(PhotoMark, NoMarkOrAMarkOffThePhotoDrawsNothing) {
    TFotoMark m;
    m.SetImage(&foto);
    EXPECT_EQ(m.tiene_marca, 0);
    Area d(128, 96);
    m.Pinta_Marca_Foto(d.dc, TRectIG(0, 0, 128, 96));
    EXPECT_EQ(d.Distintos(kBlanco), 0);

    Marca(300, 50); // past the photo's right edge
    TFotoMark fuera;
    fuera.SetImage(&foto);
    EXPECT_EQ(fuera.tiene_marca, 1);
    fuera.Pinta_Marca_Foto(d.dc, TRectIG(0, 0, 128, 96));
    EXPECT_EQ(d.Distintos(kBlanco), 0);
    EXPECT_EQ(g_busquedas, 0);
}

TEST_F(PhotoMark, WithoutTheArrowACircleAndCrossAndTheCacheAskedOnce) {
    Marca(128, 96);
    TFotoMark m;
    m.SetImage(&foto);
    Area d(128, 96);
    m.Pinta_Marca_Foto(d.dc, TRectIG(0, 0, 128, 96));
    m.Pinta_Marca_Foto(d.dc, TRectIG(0, 0, 128, 96));
    EXPECT_EQ(g_busquedas, 1);
    const uint16_t rojo = TColoresIG::F_LtRed().Col16bits_565();
    EXPECT_EQ(d.at(64, 48), rojo);      // the cross's centre
    EXPECT_EQ(d.at(64 + 14, 48), rojo); // its arm
    EXPECT_EQ(d.at(64 + 20, 48), kBlanco);
    EXPECT_EQ(d.at(64 + 10, 40), kBlanco); // between the circle and the cross
}

TEST_F(PhotoMark, TheArrowStandsWithItsCornerNearThePoint) {
    TDibIGrasterizable flecha;
    ASSERT_TRUE(flecha.Crea(6, 4));
    flecha.GetRasterizer()->Clear(TColoresIG::F_LtBlue());
    g_flecha = &flecha;
    Marca(128, 96);
    TFotoMark m;
    m.SetImage(&foto);
    Area d(128, 96);
    m.Pinta_Marca_Foto(d.dc, TRectIG(0, 0, 128, 96));
    // The point (64, 48): the arrow's 6 x 4 rectangle has its bottom-left at (56, 51).
    const uint16_t azul = TColoresIG::F_LtBlue().Col16bits_565();
    EXPECT_EQ(d.at(56, 47), azul);
    EXPECT_EQ(d.at(61, 50), azul);
    EXPECT_EQ(d.at(62, 50), kBlanco);
    EXPECT_EQ(d.at(56, 51), kBlanco);
    EXPECT_EQ(d.Distintos(kBlanco), 24);
}

TEST_F(PhotoMark, TurnedPhotosUseTheTurnedRectangle) {
    struct Caso {
        const char* fichero;
        int ancho, alto; // as shown
    } casos[] = {
        {"bitmaps/IMG_2065.JPG", 256, 192}, {"photo_mark/turned6.jpg", 192, 256}, {"photo_mark/turned8.jpg", 192, 256}};
    for (const Caso& c : casos) {
        TDibIGformat f;
        DString error;
        ASSERT_TRUE(f.Lee(TStringNomFitx(Foto(c.fichero).c_str()), error)) << error.c_str();
        TFotoMark m;
        m.SetImage(&f);
        const TRectIG pantalla(10, 20, 10 + c.ancho / 2, 20 + c.alto / 2);
        TPointIG p;
        // The shown photo's far corner lands on the rectangle's far corner.
        EXPECT_TRUE(m.ImageToScreen(pantalla, TPointIG(c.ancho - 2, c.alto - 2), p)) << c.fichero;
        EXPECT_EQ(p.x, 10 + (c.ancho - 2) / 2) << c.fichero;
        EXPECT_EQ(p.y, 20 + (c.alto - 2) / 2) << c.fichero;
        EXPECT_FALSE(m.ImageToScreen(pantalla, TPointIG(c.ancho + 2, 0), p)) << c.fichero;
        TPointIG q;
        EXPECT_TRUE(m.ScreenToImage(pantalla, TPointIG(10 + 30, 20 + 40), q)) << c.fichero;
        EXPECT_EQ(q.x, 60) << c.fichero;
        EXPECT_EQ(q.y, 80) << c.fichero;
        EXPECT_FALSE(m.ScreenToImage(pantalla, TPointIG(9, 20), q)) << c.fichero;
    }
    TFotoMark sin_foto;
    TPointIG p;
    EXPECT_FALSE(sin_foto.ImageToScreen(TRectIG(0, 0, 10, 10), TPointIG(1, 1), p));
    sin_foto.SetImage(nullptr);
    EXPECT_EQ(sin_foto.foto, nullptr);
}

} // namespace
