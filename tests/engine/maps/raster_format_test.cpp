// Tests of the program's own raster map container: the header of every version, the extra data text,
// the layer chosen for a ratio (also with an absent layer, and capped by the view), the cell kinds and the
// checks that keep a damaged cell from harming the rest of the file, and a map opened from such a file.
#include <gtest/gtest.h>

#include <zlib.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "graphics/dib.h"
#include "maps/map.h"
#include "maps/raster_cache.h"
#include "maps/raster_format.h"
#include "raster_file_writer.h"
#include "rmap_writer.h"
#include "test_support/temp_folder.h"
#include "../graphics/idc_test_support.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;

using namespace rasterfile;

class RasterFormat : public TempFolderTest {
protected:
    bool Abre(TVisorOrvandalFormat& r, const Fichero& f, DString& error, const char* nombre = "m.rmap") {
        Spit(P(nombre), f.Escribe());
        return r.Abre(TStringNomFitx(P(nombre).c_str()), error, 1, nullptr, nullptr);
    }
    // The first pixel of the cell read for a zone, or -1 when the read fails.
    static int Lee(TVisorOrvandalFormat& r, TRectIG zona, TRectIG destino) {
        TDibIG dib;
        TParamsSubTDib params(&dib);
        if (!r.Lee_Zona_Ex(zona, destino, params)) return -1;
        return dib.GetBits() ? dib.GetBits()[0] : -1;
    }
};

TEST_F(RasterFormat, EveryVersionFromFourToTenOpensAndOthersSayWhy) {
    for (int32_t v = 3; v <= 11; ++v) {
        Fichero f = Piramide();
        f.version = v;
        TVisorOrvandalFormat r;
        DString error;
        const bool ok = Abre(r, f, error);
        EXPECT_EQ(ok, v >= 4 && v <= 10) << v;
        if (v == 3) {
            EXPECT_EQ(std::string(error.c_str()), std::string(IdiomaGPS().gps[253].c_str()) + "3");
        }
        if (v == 11) {
            EXPECT_EQ(std::string(error.c_str()), std::string(IdiomaGPS().gps[49].c_str()));
        }
        if (!ok) continue;
        EXPECT_EQ(r.valor_guardado, v >= 6 ? 77 : 0) << v;
        EXPECT_EQ(r.Width(), 16);
        EXPECT_EQ(r.capas.size(), 3u);
        EXPECT_EQ(Lee(r, {0, 0, 8, 8}, {0, 0, 8, 8}), 10) << v;
    }
}

TEST_F(RasterFormat, HeaderErrorsAreNamed) {
    TVisorOrvandalFormat r;
    DString error;
    Spit(P("bad.rmap"), std::string("OrvandalRasterImagX") + std::string(40, '\0'));
    EXPECT_FALSE(r.Abre(TStringNomFitx(P("bad.rmap").c_str()), error, 1, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "Wrong File Header, the file is corrupted. OrvandalRasterImagX");

    TVisorOrvandalFormat r2;
    ASSERT_TRUE(Abre(r2, Piramide(), error)) << error.c_str();
    EXPECT_FALSE(r2.Abre(TStringNomFitx(P("m.rmap").c_str()), error, 1, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "File already opened!");
    // Closed, it opens again.
    r2.Cierra();
    EXPECT_TRUE(r2.Abre(TStringNomFitx(P("m.rmap").c_str()), error, 1, nullptr, nullptr));
}

TEST_F(RasterFormat, APixelDepthNoBitmapHasIsRefusedAtOpen) {
    for (const int32_t bits : {-233, 0, 3, 12, 33, 64, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(bits);
        Fichero f = Piramide();
        f.bits = bits;
        TVisorOrvandalFormat r;
        DString error;
        EXPECT_FALSE(Abre(r, f, error));
        EXPECT_STREQ(error.c_str(), "The pixel depth of the file is not valid");
    }
    for (const int32_t bits : {1, 4, 8, 16, 24, 32}) {
        Fichero f = Piramide();
        f.bits = bits;
        TVisorOrvandalFormat r;
        DString error;
        EXPECT_TRUE(Abre(r, f, error)) << bits << " " << error.c_str();
    }
}

TEST_F(RasterFormat, EveryShortenedHeaderFailsWithoutCrashing) {
    const std::string entero = Piramide().Escribe();
    for (size_t n = 0; n < 120; ++n) {
        Spit(P("cut.rmap"), entero.substr(0, n));
        TVisorOrvandalFormat r;
        DString error;
        if (r.Abre(TStringNomFitx(P("cut.rmap").c_str()), error, 1, nullptr, nullptr)) {
            Lee(r, {0, 0, 8, 8}, {0, 0, 8, 8});
        } else {
            EXPECT_GT(error.strlen(), 0) << n;
        }
    }
}

TEST_F(RasterFormat, ExtraDataIsReadInTheFilesCodePage) {
    for (int32_t v : {9, 10}) {
        Fichero f = Piramide();
        f.version = v;
        f.extra = v == 10 ? "Caf\xc3\xa9" : "Caf\xe9";
        TVisorOrvandalFormat r;
        DString error, text;
        ASSERT_TRUE(Abre(r, f, error)) << error.c_str();
        ASSERT_TRUE(r.LeeExtraData(text, error)) << error.c_str();
        text.ChangeCodepage(CP_UTF8_ORVAN);
        EXPECT_STREQ(text.c_str(), "Caf\xc3\xa9") << v;
    }
    struct Caso {
        bool con_extra;
        int32_t tipo;
        const char* error;
    } casos[] = {{false, 1, "This image has no exta data section"}, {true, 2, "Error in the extra data section"}};
    for (const Caso& c : casos) {
        Fichero f = Piramide();
        f.con_extra = c.con_extra;
        f.tipo_extra = c.tipo;
        TVisorOrvandalFormat r;
        DString error, text;
        ASSERT_TRUE(Abre(r, f, error));
        EXPECT_FALSE(r.LeeExtraData(text, error));
        EXPECT_STREQ(error.c_str(), c.error);
    }
}

TEST_F(RasterFormat, TheRatioChoosesTheLayerAndAnAbsentLayerIsNotMistakenForTheNext) {
    EXPECT_EQ(TVisorOrvandalFormat::NivelParaRatio(1.0f), 0);
    EXPECT_EQ(TVisorOrvandalFormat::NivelParaRatio(1.7f), 1);
    EXPECT_EQ(TVisorOrvandalFormat::NivelParaRatio(3.4f), 2);
    EXPECT_EQ(TVisorOrvandalFormat::NivelParaRatio(0.1f), 0);

    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, Piramide(), error));
    EXPECT_EQ(Lee(r, {0, 0, 16, 16}, {0, 0, 16, 16}), 10);
    EXPECT_EQ(Lee(r, {8, 8, 16, 16}, {0, 0, 8, 8}), 13);
    EXPECT_EQ(Lee(r, {0, 0, 16, 16}, {0, 0, 9, 9}), 20); // ratio 1.7
    EXPECT_EQ(Lee(r, {0, 0, 16, 16}, {0, 0, 4, 4}), 30); // ratio 4
    EXPECT_EQ(Lee(r, {0, 0, 16, 16}, {0, 0, 0, 0}), -1); // no target

    // Layer 1 absent: a ratio of 1.7 reads layer 0 at its own scale, never layer 2 as if halved.
    Fichero f = Piramide();
    f.capas[1].ausente = true;
    TVisorOrvandalFormat s;
    ASSERT_TRUE(Abre(s, f, error, "hole.rmap"));
    ASSERT_EQ(s.capas.size(), 2u);
    EXPECT_EQ(s.capas[1]->reduccion, 4.0f);
    EXPECT_EQ(Lee(s, {8, 8, 16, 16}, {0, 0, 4, 4}), 13);
    EXPECT_EQ(Lee(s, {0, 0, 16, 16}, {0, 0, 4, 4}), 30);
    // A zone outside the layer reads nothing.
    EXPECT_EQ(Lee(s, {16, 0, 24, 8}, {0, 0, 8, 8}), -1);
}

TEST_F(RasterFormat, TheViewCapsTheRatioTheLayerIsChosenFor) {
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, Piramide(), error));
    idctest::Canvas lienzo(40, 20);
    IDC dc;
    dc.BeginPaintRasterizer(&lienzo.r);
    // One image pixel to one screen pixel: a zone read at ratio 4 is read as if at 2 (layer 1).
    const TMatriz3 vista;
    for (const bool con_vista : {false, true}) {
        TDibIG dib;
        TParamsSubTDib params(&dib);
        if (con_vista) {
            params.dc = &dc;
            params.transformacion_vista = &vista;
        }
        ASSERT_TRUE(r.Lee_Zona_Ex({0, 0, 16, 16}, {0, 0, 4, 4}, params));
        ASSERT_TRUE(dib.GetBits());
        EXPECT_EQ(dib.GetBits()[0], con_vista ? 20 : 30);
    }
}

TEST_F(RasterFormat, ARightEdgeAtTheWidthMeasuresOnePixelLess) {
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, Piramide(), error));
    // 0 to 17 measures 18 pixels (1.8: layer 1); 0 to the width 16 measures 16 (1.6: layer 0).
    EXPECT_EQ(Lee(r, {0, 0, 17, 16}, {0, 0, 10, 10}), 20);
    EXPECT_EQ(Lee(r, {0, 0, 16, 16}, {0, 0, 10, 10}), 10);
}

TEST_F(RasterFormat, EachCellKindDecodesOrFailsAloneLeavingTheFileUsable) {
    Fichero f;
    f.colores = Grises();
    f.ancho = 56;
    f.alto = 8;
    Celda largo_1201{kCeldaZlib, 2, 2, std::string(1201, 'x')};
    Celda largo_1200 = CeldaGris(2, 2, 5);
    largo_1200.datos.resize(1200, '\0');
    Celda inflado_de_mas = CeldaGris(8, 8, 1);
    inflado_de_mas.ancho = 4;
    Celda mentira = CeldaGris(8, 8, 1);
    mentira.largo = 1 << 20;
    // clang-format off
    f.capas.push_back({56, 8, 7, 1,
                       {CeldaGris(8, 8, 42, kCeldaZlibIntercambiada), Celda{kCeldaVacia, 0, 0, {}}, Celda{99, 0, 0, {}}, largo_1201,
                        largo_1200, CeldaGris(9, 8, 1), inflado_de_mas}});
    // clang-format on
    // Kept apart: a length past the end of the file.
    Fichero g = f;
    g.capas[0].celdas[6] = mentira;
    for (const Fichero* fx : {&f, &g}) {
        TVisorOrvandalFormat r;
        DString error;
        ASSERT_TRUE(Abre(r, *fx, error)) << error.c_str();
        const TCapaRaster& c = *r.capas[0];
        struct Caso {
            int col;
            int valor; // -1: fails
        } casos[] = {{0, 42}, {1, -1}, {2, -1}, {3, -1}, {4, 5}, {5, -1}, {6, -1}, {0, 42}};
        for (const Caso& k : casos) {
            TDibIG dib;
            DString e;
            const bool ok = r.LeeCelda(c, k.col, 0, dib, e);
            EXPECT_EQ(ok, k.valor >= 0) << k.col;
            if (ok) {
                EXPECT_EQ(dib.GetBits()[0], k.valor) << k.col;
            }
        }
    }
}

TEST_F(RasterFormat, WidthZeroHugeSizesAndCellTallerThanTheFilesCellAreChecked) {
    Fichero f;
    f.colores = Grises();
    // Width 0 passes the length test at 100 bytes (and then fails to make a bitmap), never for kind 9.
    // Sizes near the 32-bit limit fail before their pixel count is multiplied (it would overflow).
    // clang-format off
    f.capas.push_back({16, 16, 5, 1,
                       {Celda{kCeldaZlib, 0, 2, std::string(100, 'x')}, Celda{kCeldaDem9, 0, 2, "x"},
                        CeldaGris(8, 9, 1), Celda{kCeldaZlib, INT32_MAX, INT32_MAX, "x"},
                        Celda{kCeldaDem9, INT32_MAX, -INT32_MAX, "x"}}});
    // clang-format on
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, f, error));
    for (int col = 0; col < 5; ++col) {
        TDibIG dib;
        EXPECT_FALSE(r.LeeCelda(*r.capas[0], col, 0, dib, error)) << col;
    }
}

TEST_F(RasterFormat, AnOldElevationFileWithPositiveHeightReadsTopRowFirst) {
    for (int32_t v : {4, 5}) {
        Fichero f = Piramide();
        f.version = v;
        TVisorOrvandalFormat r;
        DString error;
        ASSERT_TRUE(Abre(r, f, error, "e.qdem"));
        EXPECT_EQ(r.Height(), v == 4 ? -16 : 16);
        TDibIG dib;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], 0, 0, dib, error));
        EXPECT_EQ(r.capas[0]->alto, v == 4 ? -16 : 16);
        EXPECT_EQ(dib.Height() < 0, v == 4) << dib.Height();
        EXPECT_TRUE(r.es_elevaciones);
    }
}

// A packed elevation tile of one row whose every cell is valor, in one segment or two: with two and an
// odd width the last sample lies in neither segment and the decoder leaves it alone.
std::string Dem9Fila(int16_t valor, int segmentos = 1) {
    std::string b(8, '\0');
    uint64_t pos = 0;
    auto put = [&](int n, int32_t v) {
        for (int i = 0; i < n; ++i, ++pos)
            if ((uint32_t(v) >> i) & 1) b[pos / 8] = char(uint8_t(b[pos / 8]) | (1u << (pos % 8)));
    };
    put(2, 1);
    put(5, 16);
    put(3, segmentos - 1); // segment code: 0 one segment, 1 two
    put(16, valor);
    for (int segmento = 0; segmento < segmentos; ++segmento) {
        put(3, 0);
        put(4, 0);
    }
    return b;
}

TEST_F(RasterFormat, ElevationCellsDecodeAndAShortStreamFailsAlone) {
    Fichero f;
    f.bits = 16;
    f.ancho = 8;
    f.alto = 1;
    Celda buena{kCeldaDem9, 4, 1, Dem9Fila(-12)};
    Celda corta{kCeldaDem9, 4, 1, Dem9Fila(-12).substr(0, 3)};
    f.capas.push_back({8, 1, 2, 1, {buena, corta}});
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, f, error, "e.qdem"));
    for (int k = 0; k < 2; ++k) {
        TDibIG dib;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], 0, 0, dib, error));
        const auto* s = reinterpret_cast<const int16_t*>(dib.GetBits());
        EXPECT_EQ(s[0], -12);
        EXPECT_EQ(s[3], -12);
        EXPECT_FALSE(r.LeeCelda(*r.capas[0], 1, 0, dib, error));
    }
}

TEST_F(RasterFormat, JpegCellsDecodeFromMemoryAndABadOneSaysWhy) {
    const std::vector<uint8_t> jpeg = test_support::SlurpBytes(std::string(ORVAN_TEST_DATA) + "/images/jpeg/grey.jpg");
    ASSERT_FALSE(jpeg.empty());
    Fichero f;
    f.bits = 24;
    // clang-format off
    f.capas.push_back({16, 8, 2, 1, {Celda{kCeldaJpeg, 0, 0, std::string(jpeg.begin(), jpeg.end())},
                                     Celda{kCeldaJpeg, 0, 0, "not a JPEG picture"}}});
    // clang-format on
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, f, error));
    TDibIG dib;
    ASSERT_TRUE(r.LeeCelda(*r.capas[0], 0, 0, dib, error)) << error.c_str();
    EXPECT_GT(dib.Width(), 0);
    TDibIG mala;
    error = "";
    EXPECT_FALSE(r.LeeCelda(*r.capas[0], 1, 0, mala, error));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_TRUE(r.LeeCelda(*r.capas[0], 0, 0, dib, error));
}

// A cell decoded into a bitmap kept by the reserve of cell bitmaps (full of other bytes, under another
// palette) equals, byte for byte, the cell decoded into a new bitmap: pixels, row padding, samples the
// decoder does not write, palette and channel order.
TEST_F(RasterFormat, ACellDecodedIntoAKeptBitmapEqualsOneDecodedIntoANewOne) {
    rmap_writer::TImagenRGB foto;
    foto.ancho = 10;
    foto.alto = 8;
    for (int i = 0; i < foto.ancho * foto.alto; ++i)
        foto.rgb.insert(foto.rgb.end(), {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(rmap_writer::CeldaJpeg(foto, 0, 0, 10, 8, jpeg));
    struct Caso {
        const char* nombre;
        Fichero f;
        int bits;
        int orden;
    };
    std::vector<Caso> casos(3);
    casos[0] = {"m.rmap", Fichero{}, 8, 256}; // rows of 6 bytes padded to 8
    casos[0].f.colores = Grises();
    casos[0].f.capas.push_back({6, 4, 1, 1, {CeldaGris(6, 4, 77)}});
    casos[1] = {"e.qdem", Fichero{}, 16, 0}; // 5 samples, 2 segments of 2: sample 4 and the padding unwritten
    casos[1].f.bits = 16;
    casos[1].f.capas.push_back({5, 1, 1, 1, {Celda{kCeldaDem9, 5, 1, Dem9Fila(-12, 2)}}});
    casos[2] = {"j.rmap", Fichero{}, 24, TDibIG::kOrdenBGR}; // rows of 30 bytes padded to 32
    casos[2].f.bits = 24;
    casos[2].f.ancho_celda = 10;
    casos[2].f.alto_celda = 8;
    casos[2].f.capas.push_back({10, 8, 1, 1, {Celda{kCeldaJpeg, 0, 0, std::string(jpeg.begin(), jpeg.end())}}});
    std::vector<uint32_t> rojos(256, 0xFF0000u);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        TVisorOrvandalFormat r;
        DString error;
        ASSERT_TRUE(Abre(r, k.f, error, k.nombre)) << error.c_str();
        ReservaBitmapsCelda().Vacia();
        TDibIG nueva;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], 0, 0, nueva, error)) << error.c_str();
        ASSERT_EQ(nueva.Bits_Per_Pixel(), k.bits);
        EXPECT_EQ(ReservaBitmapsCelda().Bitmaps(), 0);
        TDibIG basura;
        ASSERT_TRUE(basura.Crea(nueva.Width(), nueva.Height(), k.bits, k.orden, rojos.data()));
        std::memset(basura.GetBits(), 0xAB, size_t(basura.BitsSize()));
        const uint8_t* guardados = basura.GetBits();
        ASSERT_TRUE(ReservaBitmapsCelda().Guarda(basura));
        EXPECT_EQ(basura.GetBits(), nullptr);
        TDibIG reusada;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], 0, 0, reusada, error)) << error.c_str();
        EXPECT_EQ(reusada.GetBits(), guardados);
        EXPECT_EQ(ReservaBitmapsCelda().Bitmaps(), 0);
        ASSERT_EQ(reusada.BitsSize(), nueva.BitsSize());
        EXPECT_EQ(std::memcmp(reusada.GetBits(), nueva.GetBits(), size_t(nueva.BitsSize())), 0);
        EXPECT_EQ(reusada.GetBGR(), nueva.GetBGR());
        ASSERT_EQ(reusada.GetNumColorsPallete(), nueva.GetNumColorsPallete());
        if (k.bits <= 8) {
            EXPECT_EQ(std::memcmp(reusada.GetPallete(), nueva.GetPallete(), size_t(nueva.GetNumColorsPallete()) * 4),
                      0);
        }
    }
    ReservaBitmapsCelda().Vacia();
}

// Records longer than the first read of a record take a second read; a layer whose table is too
// large to keep is read entry by entry. Every cell still decodes whole, in any order.
TEST_F(RasterFormat, LongRecordsAndTablesTooLargeToKeepReadWhole) {
    std::string ruido(64 * 64, '\0');
    uint32_t semilla = 12345;
    for (char& c : ruido) {
        semilla = semilla * 1103515245u + 12345u;
        c = char(semilla >> 24);
    }
    const std::string ruido_z = Zlib(ruido);
    ASSERT_GT(ruido_z.size(), 4096u); // longer than the smallest first read
    Fichero f;
    f.colores = Grises();
    f.ancho = 192;
    f.alto = 64;
    f.ancho_celda = f.alto_celda = 64;
    f.con_extra = false; // the last cell ends the file
    f.capas.push_back(
        {192, 64, 3, 1, {CeldaGris(64, 64, 7), Celda{kCeldaZlib, 64, 64, ruido_z}, CeldaGris(64, 64, 9)}});
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, f, error)) << error.c_str();
    for (int col : {0, 1, 2, 1, 0, 2}) {
        TDibIG dib;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], col, 0, dib, error)) << col;
        if (col == 1)
            EXPECT_EQ(std::memcmp(dib.GetBits(), ruido.data(), ruido.size()), 0);
        else
            EXPECT_EQ(dib.GetBits()[4095], col == 0 ? 7 : 9) << col;
    }

    // 1025 x 1024 entries: more than a layer keeps. The extra text stands in for the table's body, so
    // every entry but the first names a place past the end of the file.
    Fichero g;
    g.colores = Grises();
    g.capas.push_back({16, 16, 1025, 1024, {CeldaGris(8, 8, 33)}});
    g.extra.assign(size_t(1025) * 1024 * 8, 'x');
    TVisorOrvandalFormat grande;
    ASSERT_TRUE(Abre(grande, g, error, "g.rmap")) << error.c_str();
    for (int k = 0; k < 2; ++k) {
        TDibIG dib;
        ASSERT_TRUE(grande.LeeCelda(*grande.capas[0], 0, 0, dib, error));
        EXPECT_EQ(dib.GetBits()[0], 33);
        EXPECT_FALSE(grande.LeeCelda(*grande.capas[0], 1024, 1023, dib, error));
    }
    EXPECT_TRUE(grande.capas[0]->celdas.empty());
    EXPECT_EQ(r.capas[0]->celdas.size(), 3u);
}

// The file keeps its own reading place: a cell reads the same whatever the file read before it (failed
// cells, the extra text, other cells), opened for reading only or for update.
TEST_F(RasterFormat, ACellReadsTheSameWhateverTheFileReadBefore) {
    Fichero f;
    f.colores = Grises();
    f.ancho = 32;
    f.alto = 8;
    Celda mentira = CeldaGris(8, 8, 1);
    mentira.largo = 1 << 20;
    const Celda corta{kCeldaZlib, 8, 8, Zlib(std::string(32, 'a'))}; // inflates to half the cell
    f.capas.push_back({32, 8, 4, 1, {CeldaGris(8, 8, 42), mentira, CeldaGris(8, 8, 9), corta}});
    f.extra = "texto";
    Spit(P("m.rmap"), f.Escribe());
    const TStringNomFitx nombre(P("m.rmap").c_str());
    auto pixeles = [](const TDibIG& d) {
        return std::string(reinterpret_cast<const char*>(d.GetBits()), size_t(d.BitsSize()));
    };
    std::string solas[3];
    for (int col : {0, 2}) {
        TVisorOrvandalFormat r;
        DString e;
        ASSERT_TRUE(r.Abre(nombre, e, 1, nullptr, nullptr)) << e.c_str();
        TDibIG dib;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], col, 0, dib, e)) << col;
        solas[col] = pixeles(dib);
    }
    EXPECT_EQ(solas[0], std::string(64, char(42)));
    EXPECT_EQ(solas[2], std::string(64, char(9)));
    for (int flag : {1, 0}) {
        TVisorOrvandalFormat r;
        DString e;
        ASSERT_TRUE(r.Abre(nombre, e, flag, nullptr, nullptr)) << e.c_str();
        EXPECT_EQ(r.solo_lectura, flag != 0);
        for (int col : {2, 1, 0, 3, 2, 1, -1, 0, 3, 2}) { // -1: the extra text
            if (col < 0) {
                DString texto;
                ASSERT_TRUE(r.LeeExtraData(texto, e)) << e.c_str();
                EXPECT_STREQ(texto.c_str(), "texto");
                continue;
            }
            TDibIG dib;
            const bool ok = r.LeeCelda(*r.capas[0], col, 0, dib, e);
            ASSERT_EQ(ok, col == 0 || col == 2) << flag << " " << col;
            if (ok) {
                EXPECT_EQ(pixeles(dib), solas[col]) << flag << " " << col;
            }
        }
    }
}

// Records read one after another in the file's order come in longer reads; a record whose bytes only
// partly came with an earlier read, a jump back or ahead, and a record longer than any read so far
// still read exactly their own bytes.
TEST_F(RasterFormat, CellsReadInAnyOrderAfterRunsOfRecordsReadTogether) {
    constexpr int kCeldasRacha = 12;
    Fichero f;
    f.colores = Grises();
    f.ancho = 64 * kCeldasRacha;
    f.alto = 64;
    f.ancho_celda = f.alto_celda = 64;
    std::vector<std::string> crudas;
    uint32_t semilla = 777;
    std::vector<Celda> celdas;
    for (int k = 0; k < kCeldasRacha; ++k) {
        // Noise of a different length in each cell (the last one all noise), the rest the cell's number.
        std::string cruda(64 * 64, char(k));
        const size_t ruido = k == kCeldasRacha - 1 ? cruda.size() : size_t(k) * 330;
        for (size_t i = 0; i < ruido; ++i) {
            semilla = semilla * 1103515245u + 12345u;
            cruda[i] = char(semilla >> 24);
        }
        celdas.push_back(Celda{kCeldaZlib, 64, 64, Zlib(cruda)});
        crudas.push_back(std::move(cruda));
    }
    f.capas.push_back({64 * kCeldasRacha, 64, kCeldasRacha, 1, celdas});
    TVisorOrvandalFormat r;
    DString error;
    ASSERT_TRUE(Abre(r, f, error)) << error.c_str();
    std::vector<int> orden;
    for (int k = 0; k < kCeldasRacha; ++k)
        orden.push_back(k);
    for (int k = kCeldasRacha - 1; k >= 0; --k)
        orden.push_back(k);
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 5, 6, 7, 2, 9, 10, 11, 0, 1})
        orden.push_back(k);
    for (size_t i = 0; i < orden.size(); ++i) {
        const int col = orden[i];
        TDibIG dib;
        ASSERT_TRUE(r.LeeCelda(*r.capas[0], col, 0, dib, error)) << i << " " << col;
        ASSERT_GE(dib.BitsSize(), 64 * 64);
        EXPECT_EQ(std::memcmp(dib.GetBits(), crudas[size_t(col)].data(), 64 * 64), 0) << i << " " << col;
    }
}

TEST(RasterCellBytes, TheExchangeIsItsOwnInverse) {
    std::vector<uint8_t> a = {1, 2, 3, 4, 5};
    IntercambiaBytesCeldaRaster(a.data(), a.size());
    EXPECT_EQ(a, (std::vector<uint8_t>{2, 1, 4, 3, 5}));
    IntercambiaBytesCeldaRaster(a.data(), a.size());
    EXPECT_EQ(a, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(RasterFormat, AMapOpensWithTheCalibrationItCarries) {
    Carga_Tabla_Datums();
    Fichero f = Piramide();
    f.extra = "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
              "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=/etc/passwd\r\nBitmapWidth=16\r\nBitmapHeight=16\r\n"
              "</Map>\r\n<Calibration>\r\nP0=0,0,A,7.0,44.0\r\nP1=16,16,A,8.0,43.0\r\nP2=16,0,A,8.0,44.0\r\n"
              "</Calibration>\r\n";
    Spit(P("m.rmap"), f.Escribe());
    TMapa m;
    DString error;
    ASSERT_TRUE(m.LeeEx(TStringNomFitx(P("m.rmap").c_str()), error, nullptr, true, nullptr)) << error.c_str();
    EXPECT_STREQ(m.fichero_bitmap.c_str(), P("m.rmap").c_str());

    Fichero sin = Piramide();
    sin.con_extra = false;
    Spit(P("n.rtmap"), sin.Escribe());
    TMapa n;
    EXPECT_FALSE(n.LeeEx(TStringNomFitx(P("n.rtmap").c_str()), error, nullptr, true, nullptr));
    EXPECT_STREQ(error.c_str(), "This image has no exta data section");
}

} // namespace
