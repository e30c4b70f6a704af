// Our raster map writer (tools/raster) against the engine's reader: every version it writes, each cell kind,
// absent layers, empty cells and the extra text's code page; an old elevation file of positive height written
// by the elevation writer (tools/terrain); and the photo fixture of tests/data/rmap against djpeg's decoding.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "graphics/dib.h"
#include "maps/raster_format.h"
#include "qdem_writer.h"
#include "rmap_writer.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::TempFolderTest;

// A picture with a different colour at every pixel of a 40 x 24 area.
rmap_writer::TImagenRGB Degradado() {
    rmap_writer::TImagenRGB p;
    p.ancho = 40;
    p.alto = 24;
    for (int y = 0; y < p.alto; ++y)
        for (int x = 0; x < p.ancho; ++x)
            p.rgb.insert(p.rgb.end(), {uint8_t(x * 6), uint8_t(y * 10), uint8_t(255 - x * 3 - y * 2)});
    return p;
}

// The largest channel difference between a decoded cell and the cell of the picture at (x0, y0).
int Diferencia(const TDibIG& d, const rmap_writer::TImagenRGB& p, int x0, int y0) {
    int peor = 0;
    for (int y = 0; y < d.AHeight(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            const TColorIG c = d.GetPixel(x, d.Height() > 0 ? d.AHeight() - 1 - y : y);
            const uint8_t* q = p.Pixel(x0 + x, y0 + y);
            peor = std::max({peor, std::abs(c.Red() - q[0]), std::abs(c.Green() - q[1]), std::abs(c.Blue() - q[2])});
        }
    return peor;
}

// A layer's header is read on its first cell: read cell (0, 0) so that its size and table are known.
void LeeCabecera(TVisorOrvandalFormat& r, size_t n) {
    TDibIG celda;
    DString e;
    r.LeeCelda(*r.capas[n], 0, 0, celda, e);
    ASSERT_GT(r.capas[n]->columnas, 0) << "layer " << n;
}

class RasterWriter : public TempFolderTest {};

TEST_F(RasterWriter, EveryVersionAndCellKindReadsBackThroughTheEngine) {
    const rmap_writer::TImagenRGB imagen = Degradado();
    const std::vector<rmap_writer::TImagenRGB> capas = rmap_writer::Piramide(imagen, 16);
    ASSERT_EQ(capas.size(), 3u); // 40 x 24, 20 x 12, 10 x 6
    for (int32_t version = 4; version <= 10; ++version) {
        for (int32_t tipo : {rmap_writer::kCeldaZlib, rmap_writer::kCeldaZlibIntercambiada, rmap_writer::kCeldaJpeg}) {
            const std::string caso = "version " + std::to_string(version) + " kind " + std::to_string(tipo);
            orvan_contenedor::TOpciones o;
            o.version = version;
            o.valor_guardado = 77;
            o.capas_ausentes = {false, true, false};
            o.celda_vacia = [](size_t capa, int32_t c, int32_t r) { return capa == 0 && c == 1 && r == 0; };
            std::string error;
            ASSERT_TRUE(rmap_writer::EscribeRmap(P("w.rmap"), imagen, "Calibraci\xc3\xb3n", 16, error, tipo, o))
                << caso << ": " << error;
            TVisorOrvandalFormat r;
            DString e;
            ASSERT_TRUE(r.Abre(TStringNomFitx(P("w.rmap").c_str()), e, 1, nullptr, nullptr)) << caso << e.c_str();
            EXPECT_EQ(r.version, version);
            EXPECT_EQ(r.valor_guardado, version >= 6 ? 77 : 0) << caso;
            EXPECT_EQ(r.Width(), 40);
            ASSERT_EQ(r.capas.size(), 2u) << caso << ": the absent layer is not counted";
            EXPECT_EQ(r.capas[1]->reduccion, 4.0f) << caso;
            // JPEG loses detail on the small, steep layers (chroma halved); a swap of channels would be far off.
            const int tolerancia = tipo == rmap_writer::kCeldaJpeg ? 40 : 0;
            for (size_t n = 0; n < 2; ++n) {
                const rmap_writer::TImagenRGB& capa = capas[n == 0 ? 0 : 2];
                LeeCabecera(r, n);
                EXPECT_EQ(r.capas[n]->columnas, (capa.ancho + 15) / 16) << caso;
                EXPECT_EQ(r.capas[n]->filas, (capa.alto + 15) / 16) << caso;
                for (int32_t fila = 0; fila < r.capas[n]->filas; ++fila)
                    for (int32_t col = 0; col < r.capas[n]->columnas; ++col) {
                        TDibIG celda;
                        DString motivo;
                        const bool leida = r.LeeCelda(*r.capas[n], col, fila, celda, motivo);
                        if (n == 0 && col == 1 && fila == 0) {
                            EXPECT_FALSE(leida) << caso << ": the empty cell";
                            continue;
                        }
                        ASSERT_TRUE(leida) << caso << " layer " << n << " cell " << col << "," << fila;
                        EXPECT_EQ(celda.Width(), std::min(16, capa.ancho - col * 16)) << caso;
                        EXPECT_LE(Diferencia(celda, capa, col * 16, fila * 16), tolerancia)
                            << caso << " layer " << n << " cell " << col << "," << fila;
                    }
            }
            DString texto;
            ASSERT_TRUE(r.LeeExtraData(texto, e)) << caso << e.c_str();
            texto.ChangeCodepage(CP_UTF8_ORVAN);
            EXPECT_STREQ(texto.c_str(), "Calibraci\xc3\xb3n") << caso;
        }
    }
    std::string error;
    orvan_contenedor::TOpciones o;
    for (int32_t version : {3, 11}) {
        o.version = version;
        EXPECT_FALSE(rmap_writer::EscribeRmap(P("x.rmap"), imagen, "", 16, error, rmap_writer::kCeldaZlib, o));
    }
    EXPECT_FALSE(rmap_writer::EscribeRmap(P("x.rmap"), imagen, "", 16, error, 9)) << "kind 9 is for elevations";
}

// Version 4 elevation files stored positive heights for rows that run top first; the reader turns them
// negative. Version 5 keeps the sign it finds. Both give the grid's samples in place.
TEST_F(RasterWriter, AnOldElevationFileOfPositiveHeightReadsAsVersionFiveDoes) {
    orvan_qdem::TRejilla g;
    g.ancho = 20;
    g.alto = 12;
    for (int i = 0; i < g.ancho * g.alto; ++i)
        g.muestras.push_back(int16_t(i * 7 - 300));
    for (int32_t version : {4, 5}) {
        orvan_contenedor::TOpciones o;
        o.version = version;
        o.altos_positivos = version == 4;
        std::string error;
        const std::string ruta = P("v" + std::to_string(version) + ".qdem");
        ASSERT_TRUE(
            orvan_qdem::EscribeQdem(ruta, g, orvan_qdem::MetadatosGeograficos(g, 7, 44, 0.001, -32768), error, 8, o))
            << error;
        TVisorOrvandalFormat r;
        DString e;
        ASSERT_TRUE(r.Abre(TStringNomFitx(ruta.c_str()), e, 1, nullptr, nullptr)) << e.c_str();
        EXPECT_LT(r.Height(), 0) << version;
        LeeCabecera(r, 0);
        EXPECT_LT(r.capas[0]->alto, 0) << version;
        EXPECT_EQ(r.capas[0]->columnas, 3) << version;
        EXPECT_EQ(r.capas[0]->filas, 2) << version;
        for (int32_t fila = 0; fila < r.capas[0]->filas; ++fila)
            for (int32_t col = 0; col < r.capas[0]->columnas; ++col) {
                TDibIG celda;
                ASSERT_TRUE(r.LeeCelda(*r.capas[0], col, fila, celda, e)) << version;
                EXPECT_LT(celda.Height(), 0) << version;
                for (int y = 0; y < celda.AHeight(); ++y)
                    for (int x = 0; x < celda.Width(); ++x) {
                        const uint8_t* p = celda.GetBits() + size_t(y) * celda.LineSizeBytes() + size_t(x) * 2;
                        EXPECT_EQ(int16_t(uint16_t(p[0] | p[1] << 8)), g.En(col * 8 + x, fila * 8 + y))
                            << version << " cell " << col << "," << fila << " at " << x << "," << y;
                    }
            }
    }
}

// The photo of tests/data/rmap written as JPEG cells of 64 pixels (make_fixtures.sh): every cell of layer 0
// lies within a small tolerance of djpeg's decoding of the source photo.
TEST_F(RasterWriter, JpegCellsOfThePhotoAreCloseToDjpegsPicture) {
    const std::string dir = std::string(ORVAN_TEST_DATA) + "/rmap/";
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir + "photo_djpeg.png").c_str()));
    img.format = PNG_FORMAT_RGB;
    rmap_writer::TImagenRGB foto;
    foto.ancho = int32_t(img.width);
    foto.alto = int32_t(img.height);
    foto.rgb.resize(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, foto.rgb.data(), 0, nullptr));
    TVisorOrvandalFormat r;
    DString e;
    ASSERT_TRUE(r.Abre(TStringNomFitx((dir + "photo.rmap").c_str()), e, 1, nullptr, nullptr)) << e.c_str();
    EXPECT_EQ(r.Width(), foto.ancho);
    ASSERT_GE(r.capas.size(), 2u);
    LeeCabecera(r, 0);
    const TCapaRaster& capa = *r.capas[0];
    ASSERT_EQ(capa.columnas, (foto.ancho + 63) / 64);
    ASSERT_EQ(capa.filas, (foto.alto + 63) / 64);
    int peor = 0;
    for (int32_t fila = 0; fila < capa.filas; ++fila)
        for (int32_t col = 0; col < capa.columnas; ++col) {
            TDibIG celda;
            ASSERT_TRUE(r.LeeCelda(capa, col, fila, celda, e)) << col << "," << fila << " " << e.c_str();
            peor = std::max(peor, Diferencia(celda, foto, col * 64, fila * 64));
        }
    EXPECT_LE(peor, 24) << "quality 95 JPEG cells";
    EXPECT_GT(peor, 0) << "the cells are lossy, not a copy";
}

} // namespace
