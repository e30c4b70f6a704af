// Tests of painting a map into the view: a map of the program's own raster format opened as a map and
// painted where its calibration puts it, the visibility test, the piece split, the letter of a
// compass-oriented map, the drawing mode of opacity and transparent colour, and the selected border.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/image_format.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "maps/raster_cache.h"
#include "maps/raster_source.h"
#include "model/dataset/loaded_elements.h"
#include "model/elements/element_selection.h"
#include "raster_file_writer.h"
#include "rmap_writer.h"
#include "settings/config.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/tm_view.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;
using namespace rasterfile;
using rastertest::CompruebaDorada;

TPuntoCoord Grados(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// A 16 x 16 map over longitudes 7-8 and latitudes 43-44, its four 8 x 8 cells red, green, black and
// yellow (left to right, top to bottom), with coarser layers of one colour.
Fichero MapaCuatroColores() {
    Fichero f = Piramide();
    f.colores[10] = 0xFF0000u;
    f.colores[11] = 0x00FF00u;
    f.colores[12] = 0x000000u;
    f.colores[13] = 0xFFFF00u;
    f.extra = "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
              "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=m.rmap\r\nBitmapWidth=16\r\nBitmapHeight=16\r\n"
              "</Map>\r\n<Calibration>\r\nP0=0,0,A,7.0,44.0\r\nP1=16,16,A,8.0,43.0\r\nP2=16,0,A,8.0,44.0\r\n"
              "</Calibration>\r\n";
    return f;
}

// A 16-bit memory device 240 pixels a side with the point (7.5, 43.5) in the middle, 2 pixels a km.
struct Vista : rastertest::DispositivoDe<IDCcoord> {
    static constexpr int kLado = 240;
    Vista() : DispositivoDe(kLado, kLado, TColorIG(255, 255, 255)) {
        EXPECT_TRUE(test_support::VistaTM(dc, Grados(7.5, 43.5), 0.002f, kLado / 2.0f, kLado / 2.0f));
        dc.BeginPaint(img, nullptr);
    }
    TColorIG En(const TPuntoCoord& p) {
        TPointIG s;
        EXPECT_TRUE(dc.GeoToScreen(p, s));
        return img.GetRasterizer()->GetPixel(s);
    }
};

class MapPaint : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        Carga_Tabla_Datums();
    }
    // The map file opened as a map with its picture loaded.
    void Abre(TMapa& m, const Fichero& f = MapaCuatroColores()) {
        Spit(P("m.rmap"), f.Escribe());
        DString error;
        ASSERT_TRUE(m.LeeEx(TStringNomFitx(P("m.rmap").c_str()), error, nullptr, false, nullptr)) << error.c_str();
        ASSERT_TRUE(m.LeeImagen(true, error, nullptr, nullptr)) << error.c_str();
        ASSERT_NE(m.Imagen(), nullptr);
    }
    // A 16 x 16 file of the row order signo (1: positive height) whose cells hold value a in their
    // first four rows in memory and b in the last four (10/20 in the first cell row, 30/40 in the
    // second), opened by cells.
    void AbreFicheroDeFilas(TDibIGformat& imagen, int signo) {
        Fichero f = Piramide();
        f.alto = 16 * signo;
        auto celda = [&](uint8_t a, uint8_t b) {
            std::string raw(8 * 8, char(a));
            std::fill(raw.begin() + 32, raw.end(), char(b));
            return Celda{kCeldaZlib, 8, 8 * signo, Zlib(raw)};
        };
        f.capas[0].alto = 16 * signo;
        f.capas[0].celdas = {celda(10, 20), celda(10, 20), celda(30, 40), celda(30, 40)};
        for (size_t i = 1; i < f.capas.size(); ++i) {
            f.capas[i].alto *= signo;
            for (Celda& c : f.capas[i].celdas)
                c.alto *= signo;
        }
        const std::string nombre = signo > 0 ? "arriba.rmap" : "abajo.rmap";
        Spit(P(nombre), f.Escribe());
        DString error;
        ASSERT_TRUE(imagen.Lee(TStringNomFitx(P(nombre).c_str()), error, nullptr, "/forcetiles")) << error.c_str();
        ASSERT_NE(imagen.Visor(), nullptr);
    }
    // That file's picture read into zona, the right way up: with a positive height the first rows in
    // memory are the bottom lines, with a negative one the top lines.
    static void CompruebaFilas(const TDibIG& zona, int signo, const std::string& caso) {
        // Picture line y (from the top) as the bitmap stores it.
        auto linea = [&](int y) { return zona.GetPixel(0, zona.Height() > 0 ? zona.AHeight() - 1 - y : y).Red(); };
        EXPECT_EQ(linea(0), signo > 0 ? 20 : 10) << caso;
        EXPECT_EQ(linea(7), signo > 0 ? 10 : 20) << caso;
        EXPECT_EQ(linea(8), signo > 0 ? 40 : 30) << caso;
        EXPECT_EQ(linea(15), signo > 0 ? 30 : 40) << caso;
    }
};

TEST_F(MapPaint, ARasterMapFilePaintsEachCellWhereItsCalibrationPutsIt) {
    TMapa m;
    Abre(m);
    EXPECT_NE(m.Imagen()->Visor(), nullptr); // read by cells, not held whole
    Vista v;
    const TColorIG fondo = v.img.GetRasterizer()->GetPixel(TPointIG(0, 0));
    // A paint asks the cache's thread for the missing cells; the view repaints until they are read.
    bool pintado = false;
    for (int i = 0; i < 500 && !pintado; ++i) {
        pintado = m.Pinta_Capas(v.dc, nullptr, TMapa::kCapaRaster) && m.factor_pintado[0] > 0.99f;
        if (!pintado) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(pintado) << m.texto_aviso.c_str();

    const TColorIG rojo = v.En(Grados(7.25, 43.75)), verde = v.En(Grados(7.75, 43.75));
    const TColorIG negro = v.En(Grados(7.25, 43.25)), amarillo = v.En(Grados(7.75, 43.25));
    EXPECT_LT(rojo.Green() + rojo.Blue(), 40);
    EXPECT_GT(rojo.Red(), 200);
    EXPECT_GT(verde.Green(), 200);
    EXPECT_LT(verde.Red() + verde.Blue(), 40);
    EXPECT_LT(negro.Red() + negro.Green() + negro.Blue(), 40);
    EXPECT_GT(amarillo.Green(), 200);
    EXPECT_GT(amarillo.Red(), 200);
    EXPECT_LT(amarillo.Blue(), 40);
    // Outside the map the view keeps its background.
    for (const TPuntoCoord& fuera : {Grados(6.9, 43.5), Grados(8.1, 43.5), Grados(7.5, 44.03), Grados(7.5, 42.97)})
        EXPECT_EQ(v.En(fuera), fondo);
    EXPECT_EQ(m.modo_pintado, 0);
    EXPECT_LT(m.nivel_forzado, 0); // the automatic level chosen, as its complement
}

// The map file's transparent colour (with its tolerance) and a border inside its picture are drawn by the cells'
// colour filter, which the opening sets on the map's cell source: red within the tolerance of the colour and
// what lies outside the border let the view's background through.
TEST_F(MapPaint, TheTransparentColourWithItsToleranceAndTheBorderAreDrawnByTheCells) {
    struct Caso {
        const char* nombre;
        const char* mapa;  // lines added to the <Map> section
        const char* borde; // a <MainPolygonBitmap> section, or empty
        bool rojo_visto, verde_visto, amarillo_visto;
    } casos[] = {
        // Red is 255, 0, 0: the colour 240, 0, 0 takes it within 20 levels a channel, and not within 10.
        {"colour", "TransparentColor=240\r\nTolTransparentColor=20\r\n", "", false, true, true},
        {"colour out of tolerance", "TransparentColor=240\r\nTolTransparentColor=10\r\n", "", true, true, true},
        // The left half of the picture.
        {"border", "", "<MainPolygonBitmap>\r\nM0=0,0\r\nM1=8,0\r\nM2=8,16\r\nM3=0,16\r\n</MainPolygonBitmap>\r\n",
         true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Fichero f = MapaCuatroColores();
        const std::string cierre = "</Map>\r\n";
        f.extra.replace(f.extra.find(cierre), cierre.size(), std::string(c.mapa) + cierre + c.borde);
        TMapa m;
        Abre(m, f);
        auto* fuente = dynamic_cast<TVisorOrvandalFormat_BASE*>(m.Imagen()->Visor());
        ASSERT_NE(fuente, nullptr);
        TFiltroDibColorTransp* filtro = fuente->FiltroColor();
        ASSERT_NE(filtro, nullptr) << "the opening set the cells' colour filter";
        EXPECT_EQ(fuente->Filtro(), filtro);
        EXPECT_EQ(filtro->color, m.color_transparente);
        EXPECT_EQ(filtro->tolerancia, int(m.tolerancia_transparente));
        EXPECT_EQ(filtro->borde != nullptr && !filtro->borde->empty(), c.borde[0] != 0);
        EXPECT_EQ(m.necesita_transparencia, m.color_transparente != -1 ? 1 : 0);
        Vista v;
        const TColorIG fondo = v.img.GetRasterizer()->GetPixel(TPointIG(0, 0));
        TParamsSubTDib params;
        params.multithread = false; // the cells read at once
        ASSERT_TRUE(m.Pinta_Capas(v.dc, &params, TMapa::kCapaRaster)) << m.texto_aviso.c_str();
        EXPECT_EQ(v.En(Grados(7.25, 43.75)) != fondo, c.rojo_visto);
        EXPECT_EQ(v.En(Grados(7.75, 43.75)) != fondo, c.verde_visto);
        EXPECT_EQ(v.En(Grados(7.75, 43.25)) != fondo, c.amarillo_visto);
        EXPECT_NE(v.En(Grados(7.25, 43.25)), fondo) << "black is never transparent here";
    }
}

// A source that draws its zones onto the drawing context itself (as the 3D cells do): it leaves the
// temporary image empty, says so, and reports a completeness and a value.
class FuenteEnContextoMapPaint : public TVisorGrandesBitmaps {
public:
    FuenteEnContextoMapPaint() {
        ancho = alto = 16;
        listo = true;
    }
    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    int Bits_Per_Pixel() override { return 24; }
    bool Lee_Zona_Ex(const TRectIG&, const TRectIG&, TParamsSubTDib& params) override {
        lecturas++;
        params.pintado = 2;
        params.completitud = 0.4;
        params.valor_informado = 3.0;
        params.estado = "partly read";
        return true;
    }
    int lecturas = 0;
};

TEST_F(MapPaint, AReadDrawnOntoTheContextCountsAsPaintedAndKeepsWhatTheSourceReported) {
    TMapa m;
    Abre(m);
    auto* fuente = new FuenteEnContextoMapPaint;
    m.Imagen()->SetVisor(fuente, true);
    Vista v;
    const TColorIG fondo = v.img.GetRasterizer()->GetPixel(TPointIG(0, 0));
    EXPECT_TRUE(m.Pinta_Capas(v.dc, nullptr, TMapa::kCapaRaster)) << m.texto_aviso.c_str();
    EXPECT_GE(fuente->lecturas, 1);
    EXPECT_FLOAT_EQ(m.factor_pintado[0], 0.4f);
    EXPECT_FLOAT_EQ(m.factor_pintado[1], 3.0f);
    EXPECT_STREQ(m.texto_aviso.c_str(), "partly read");
    // Nothing was blitted from an empty temporary image.
    EXPECT_EQ(v.En(Grados(7.5, 43.5)), fondo);
}

// The set of loaded maps paints a raster map through the map's own painting: the four cells land where
// the calibration puts them, as when the map paints alone.
TEST_F(MapPaint, TheSetOfLoadedMapsPaintsARasterMapWhereItsCalibrationPutsIt) {
    TRelieves relieves{nullptr};
    TCjtoCharts set{nullptr};
    set.relieves = &relieves;
    relieves.mapas = &set;
    auto* m = new TMapa;
    Abre(*m);
    DString error;
    ASSERT_TRUE(set.Anyade_Mapa(m, "", 0, 0, error)) << error.c_str();
    Vista v;
    TParamsPintaMapas params;
    bool pintado = false;
    for (int i = 0; i < 500 && !pintado; ++i) {
        set.PintaMapas(v.dc, params, nullptr);
        pintado = m->factor_pintado[0] > 0.99f;
        if (!pintado) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(pintado) << m->texto_aviso.c_str();
    const TColorIG rojo = v.En(Grados(7.25, 43.75)), verde = v.En(Grados(7.75, 43.75));
    const TColorIG amarillo = v.En(Grados(7.75, 43.25));
    EXPECT_LT(rojo.Green() + rojo.Blue(), 40);
    EXPECT_GT(rojo.Red(), 200);
    EXPECT_GT(verde.Green(), 200);
    EXPECT_LT(verde.Red() + verde.Blue(), 40);
    EXPECT_GT(amarillo.Green(), 200);
    EXPECT_GT(amarillo.Red(), 200);
    EXPECT_LT(amarillo.Blue(), 40);
    set.Vacia();
}

// A file whose cells hold value a in their first four rows in memory and b in the last four: with a
// positive height the first rows are the bottom lines, with a negative one the top lines.
TEST_F(MapPaint, ZonesReadThroughTheCacheKeepThePicturesRowOrder) {
    for (int signo : {1, -1}) {
        TDibIGformat imagen;
        AbreFicheroDeFilas(imagen, signo);
        TDibIGformat zona;
        TParamsSubTDib params(&zona);
        params.multithread = false;
        TRectIG origen(0, 0, 16, 16);
        ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 16, 16), origen, params)) << params.error.c_str();
        CompruebaFilas(zona, signo, "file " + std::to_string(signo));
    }
}

// A target the caller made keeps its own row order: a file of either order read into a target of either
// order shows the picture the right way up (the rows of a cell were copied in memory order, so a target
// whose order differed from the file's got each cell upside down).
TEST_F(MapPaint, ZonesReadIntoACallersTargetOfTheOtherRowOrderAreNotUpsideDown) {
    for (int signo : {1, -1}) {
        for (int destino : {1, -1}) {
            TDibIGformat imagen;
            AbreFicheroDeFilas(imagen, signo);
            TDibIGformat zona;
            ASSERT_TRUE(zona.Crea(16, 16 * destino, 24));
            TParamsSubTDib params(&zona);
            params.multithread = false;
            TRectIG origen(0, 0, 16, 16);
            ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 16, 16), origen, params)) << params.error.c_str();
            ASSERT_EQ(zona.Height(), 16 * destino);
            CompruebaFilas(zona, signo, "file " + std::to_string(signo) + ", target " + std::to_string(destino));
        }
    }
}

TEST_F(MapPaint, AMapOutsideItsZoomLimitsOrOrientationIsNotPainted) {
    TMapa m;
    Abre(m);
    Vista v;
    m.zoom_minimo = 1e9f; // no view shows it
    EXPECT_FALSE(m.Pinta_Capas(v.dc, nullptr, TMapa::kCapaRaster));
    EXPECT_EQ(v.Distintos(v.at(0, 0)), 0);
}

TEST(MapVisibility, ZoomLimitsAndOrientationRange) {
    struct Caso {
        float zoom_min, zoom_max, orientacion, rango;
        double escala, rotacion;
        bool visible;
    } casos[] = {
        {50, -1, -1, -1, 40, 0, false},
        {50, -1, -1, -1, 60, 0, true},
        {-1, 100, -1, -1, 120, 0, false},
        {-1, 100, -1, -1, 80, 0, true},
        {-1, -1, -1, -1, 1e7, 0, true},
        {-1, -1, 0, 0.5f, 1, 0.3, true},
        {-1, -1, 0, 0.5f, 1, 0.6, false},
        {-1, -1, 0, 0.5f, 1, -0.3, true},
        {-1, -1, 0, 0.5f, 1, 2 * std::numbers::pi - 0.2, true},
        {-1, -1, 0, 0.5f, 1, std::numbers::pi, false},
    };
    for (const Caso& c : casos) {
        TMapa m;
        m.zoom_minimo = c.zoom_min;
        m.zoom_maximo = c.zoom_max;
        m.orientacion = c.orientacion;
        m.orientacion_rango = c.rango;
        EXPECT_EQ(m.Visible_En(c.escala, c.rotacion), c.visible)
            << c.zoom_min << " " << c.zoom_max << " " << c.orientacion << " " << c.escala << " " << c.rotacion;
    }
}

TEST(MapPieces, OnePiecePerFourHundredKilometresCappedBySixteenOrEight) {
    struct Caso {
        double dx, dy, escala;
        int columnas, filas;
    } casos[] = {
        {1200000, 600000, 500, 4, 2},     {300000, 200000, 500, 1, 1},     {10000000, 10000000, 500, 16, 16},
        {10000000, 10000000, 2000, 8, 8}, {10000000, 2000000, 500, 16, 3}, {0, 0, 500, 1, 1},
    };
    for (const Caso& c : casos) {
        int columnas = 0, filas = 0;
        TMapa::Trozos(c.dx, c.dy, c.escala, columnas, filas);
        EXPECT_EQ(columnas, c.columnas) << c.dx << " x " << c.dy << " at " << c.escala;
        EXPECT_EQ(filas, c.filas) << c.dx << " x " << c.dy << " at " << c.escala;
    }
}

TEST(MapPieces, ACompassOrientedMapShowsThePictureOfTheViewsRotation) {
    const double pi = std::numbers::pi;
    EXPECT_EQ(TMapa::Letra_Orientacion(0.0), 'N');
    EXPECT_EQ(TMapa::Letra_Orientacion(pi / 2), 'W');
    EXPECT_EQ(TMapa::Letra_Orientacion(-pi / 2), 'E');
    EXPECT_EQ(TMapa::Letra_Orientacion(pi), 'S');
    EXPECT_EQ(TMapa::Letra_Orientacion(-pi + 0.1), 'S');
}

TEST_F(MapPaint, OpacityWithATransparentColourDrawsInModeThreeAndBlends) {
    TMapa m;
    Abre(m);
    m.opacidad = 128;
    m.color_transparente = 0x0000FF;
    Vista v;
    TParamsSubTDib params;
    params.multithread = false; // the cells read at once
    ASSERT_TRUE(m.Pinta_Capas(v.dc, &params, TMapa::kCapaRaster)) << m.texto_aviso.c_str();
    EXPECT_EQ(m.modo_pintado, 3);
    // Black at half opacity over white is a mid grey.
    const TColorIG gris = v.En(Grados(7.25, 43.25));
    EXPECT_NEAR(gris.Green(), 128, 24);
}

TEST_F(MapPaint, ASelectedMapsBorderIsDrawnEightPixelsWideInItsColour) {
    TMapa m;
    Abre(m);
    Vista v;
    const TColorIG fondo = v.img.GetRasterizer()->GetPixel(TPointIG(0, 0));
    TTElementoGPS_Sels sels;
    sels.flags = TTElementoGPS_Sels::kSeleccionado;
    m.Pinta_Elemento(v.dc, nullptr, &sels);
    TPointIG borde;
    ASSERT_TRUE(v.dc.GeoToScreen(Grados(7.0, 43.5), borde));
    const TColorIG esperado(uint32_t(0xFF00F0u));
    auto es_borde = [&](int dx) {
        const TColorIG c = v.img.GetRasterizer()->GetPixel(TPointIG(borde.x + dx, borde.y));
        return std::abs(c.Red() - esperado.Red()) < 16 && std::abs(c.Green() - esperado.Green()) < 16 &&
               std::abs(c.Blue() - esperado.Blue()) < 16;
    };
    int ancho = 0;
    for (int dx = -8; dx <= 8; ++dx)
        ancho += es_borde(dx);
    EXPECT_GE(ancho, 7);
    EXPECT_LE(ancho, 9);
    // The picture itself was not asked for.
    EXPECT_EQ(v.En(Grados(7.75, 43.75)), fondo);
}

// The colour relief of Monaco (tests/data/maps, made from the SRTM tile by GDAL) as 8-bit red, green, blue.
rmap_writer::TImagenRGB ReliveMonaco() {
    rmap_writer::TImagenRGB r;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/maps/monaco.png";
    EXPECT_TRUE(png_image_begin_read_from_file(&img, ruta.c_str())) << ruta;
    img.format = PNG_FORMAT_RGB;
    r.ancho = int32_t(img.width);
    r.alto = int32_t(img.height);
    r.rgb.resize(PNG_IMAGE_SIZE(img));
    EXPECT_TRUE(png_image_finish_read(&img, nullptr, r.rgb.data(), 0, nullptr));
    return r;
}

// Its calibration: the corners of GDAL's geotransform (monaco_ll.gdalinfo.txt).
constexpr const char* kCalibracionMonaco =
    "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
    "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=monaco.rmap\r\nBitmapWidth=96\r\nBitmapHeight=60\r\n"
    "</Map>\r\n<Calibration>\r\nP0=0,0,A,7.379583333333334,43.760416666666664\r\n"
    "P1=96,60,A,7.459583333333334,43.710416666666664\r\nP2=96,0,A,7.459583333333334,43.760416666666664\r\n"
    "</Calibration>\r\n";

// The picture enlarged n times, each pixel repeated n x n times.
rmap_writer::TImagenRGB Agranda(const rmap_writer::TImagenRGB& p, int n) {
    rmap_writer::TImagenRGB r;
    r.ancho = p.ancho * n;
    r.alto = p.alto * n;
    r.rgb.resize(size_t(r.ancho) * size_t(r.alto) * 3);
    for (int32_t y = 0; y < r.alto; ++y)
        for (int32_t x = 0; x < r.ancho; ++x)
            std::copy_n(p.Pixel(x / n, y / n), 3, &r.rgb[(size_t(y) * size_t(r.ancho) + size_t(x)) * 3]);
    return r;
}

// The relief as it is in cells of 32 pixels, and enlarged 8 times (768 x 480) in cells of 256 pixels,
// read back at each of its three layers.
TEST_F(MapPaint, TheMonacoReliefWrittenByOurWriterReadsBackPixelForPixelAtEveryLayer) {
    const struct { int aumento, lado; } casos[] = {{1, 32}, {8, 256}};
    for (const auto& caso : casos) {
        const rmap_writer::TImagenRGB fuente = Agranda(ReliveMonaco(), caso.aumento);
        ASSERT_EQ(fuente.ancho, 96 * caso.aumento);
        const std::string nombre = P("monaco" + std::to_string(caso.lado) + ".rmap");
        std::string e;
        ASSERT_TRUE(rmap_writer::EscribeRmap(nombre, fuente, kCalibracionMonaco, caso.lado, e)) << e;
        const std::vector<rmap_writer::TImagenRGB> capas = rmap_writer::Piramide(fuente, caso.lado);
        ASSERT_EQ(capas.size(), 3u); // 96 x 60, 48 x 30, 24 x 15 times the enlargement

        TDibIGformat imagen;
        DString error;
        ASSERT_TRUE(imagen.Lee(TStringNomFitx(nombre.c_str()), error, nullptr, "/forcetiles")) << error.c_str();
        ASSERT_NE(imagen.Visor(), nullptr);
        for (size_t n = 0; n < capas.size(); ++n) {
            const rmap_writer::TImagenRGB& capa = capas[n];
            TDibIGformat zona;
            TParamsSubTDib params(&zona);
            params.multithread = false;
            TRectIG origen(0, 0, fuente.ancho, fuente.alto);
            ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, capa.ancho, capa.alto), origen, params))
                << n << " " << params.error.c_str();
            int distintos = 0;
            for (int y = 0; y < capa.alto; ++y)
                for (int x = 0; x < capa.ancho; ++x) {
                    const TColorIG c = zona.GetPixel(x, zona.Height() > 0 ? zona.AHeight() - 1 - y : y);
                    const uint8_t* p = capa.Pixel(x, y);
                    distintos += c.Red() != p[0] || c.Green() != p[1] || c.Blue() != p[2];
                }
            EXPECT_EQ(distintos, 0) << "cells of " << caso.lado << ", layer " << n;
        }
    }
}

// The relief as a map in an 800 x 480 view (golden image tests/data/raster/map_monaco_relief.png).
TEST_F(MapPaint, TheMonacoReliefRasterMapPaintsIntoTheView) {
    std::string e;
    ASSERT_TRUE(rmap_writer::EscribeRmap(P("monaco.rmap"), ReliveMonaco(), kCalibracionMonaco, 32, e)) << e;
    TMapa m;
    DString error;
    ASSERT_TRUE(m.LeeEx(TStringNomFitx(P("monaco.rmap").c_str()), error, nullptr, false, nullptr)) << error.c_str();
    ASSERT_TRUE(m.LeeImagen(true, error, nullptr, nullptr)) << error.c_str();
    rastertest::DispositivoDe<IDCcoord> v(800, 480, TColorIG(255, 255, 255));
    ASSERT_TRUE(test_support::VistaTM(v.dc, Grados(7.4195833, 43.7354167), 0.075f, 400.0f, 240.0f));
    v.dc.BeginPaint(v.img, nullptr);
    TParamsSubTDib params;
    params.multithread = false;
    ASSERT_TRUE(m.Pinta_Capas(v.dc, &params, TMapa::kCapaRaster)) << m.texto_aviso.c_str();
    TTElementoGPS_Sels sels;
    sels.flags = TTElementoGPS_Sels::kSeleccion2;
    m.Pinta_Elemento(v.dc, nullptr, &sels);
    CompruebaDorada("map_monaco_relief", v);
}

// The same map in a UTM zone 32 view turned 30 degrees (golden image map_monaco_relief_utm_rotated.png):
// the image is warped by the fit through its corners and the view reports its rotation.
TEST_F(MapPaint, TheMonacoReliefRasterMapPaintsIntoARotatedUtmView) {
    std::string e;
    ASSERT_TRUE(rmap_writer::EscribeRmap(P("monaco.rmap"), ReliveMonaco(), kCalibracionMonaco, 32, e)) << e;
    TMapa m;
    DString error;
    ASSERT_TRUE(m.LeeEx(TStringNomFitx(P("monaco.rmap").c_str()), error, nullptr, false, nullptr)) << error.c_str();
    ASSERT_TRUE(m.LeeImagen(true, error, nullptr, nullptr)) << error.c_str();
    rastertest::DispositivoDe<IDCcoord> v(800, 480, TColorIG(255, 255, 255));
    TProyeccion utm;
    ASSERT_TRUE(utm.Crea_Por_Id(kProyUTM));
    const char zona[2] = {32, 'T'};
    utm.SetZona(zona);
    v.dc.SetProyeccion(utm);
    vector3D c;
    ASSERT_TRUE(v.dc.ProyectaPunto(Grados(7.4195833, 43.7354167), c));
    const double s = 0.075, a = std::numbers::pi / 6;
    // Projected metres to screen: scaled, y down, turned clockwise by a about the centre.
    TMatriz3 t;
    t.m[0][0] = s * std::cos(a), t.m[0][1] = s * std::sin(a);
    t.m[1][0] = s * std::sin(a), t.m[1][1] = -s * std::cos(a);
    t.m[0][2] = 400.0 - t.m[0][0] * c.x - t.m[0][1] * c.y;
    t.m[1][2] = 240.0 - t.m[1][0] * c.x - t.m[1][1] * c.y;
    v.dc.SetScale(float(s));
    ASSERT_TRUE(v.dc.PushTransform(t, false, false, 1.0f));
    v.dc.BeginPaint(v.img, nullptr);
    EXPECT_NEAR(TMapa::Rotacion_Vista(v.dc), a, 1e-9);
    TParamsSubTDib params;
    params.multithread = false;
    ASSERT_TRUE(m.Pinta_Capas(v.dc, &params, TMapa::kCapaRaster)) << m.texto_aviso.c_str();
    CompruebaDorada("map_monaco_relief_utm_rotated", v);
}

// The cell's JPEG bytes decoded by libjpeg itself, as 8-bit red, green, blue.
rmap_writer::TImagenRGB DecodificaJpeg(const std::vector<uint8_t>& bytes) {
    rmap_writer::TImagenRGB r;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    r.ancho = int32_t(d.output_width);
    r.alto = int32_t(d.output_height);
    r.rgb.resize(size_t(r.ancho) * size_t(r.alto) * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW fila = &r.rgb[size_t(d.output_scanline) * size_t(r.ancho) * 3];
        jpeg_read_scanlines(&d, &fila, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return r;
}

// JPEG cells (kind 7) of the relief read through the engine equal what libjpeg decodes from the same
// bytes, within a step or two of rounding, and stay close to the source picture.
TEST_F(MapPaint, JpegCellsOfTheMonacoReliefDecodeAsLibjpegDecodesThem) {
    const rmap_writer::TImagenRGB fuente = ReliveMonaco();
    std::string e;
    ASSERT_TRUE(
        rmap_writer::EscribeRmap(P("monaco_jpeg.rmap"), fuente, kCalibracionMonaco, 32, e, rmap_writer::kCeldaJpeg))
        << e;
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(TStringNomFitx(P("monaco_jpeg.rmap").c_str()), error, nullptr, "/forcetiles"))
        << error.c_str();
    TDibIGformat zona;
    TParamsSubTDib params(&zona);
    params.multithread = false;
    TRectIG origen(0, 0, fuente.ancho, fuente.alto);
    ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, fuente.ancho, fuente.alto), origen, params))
        << params.error.c_str();
    int peor_par = 0;
    double suma_fuente = 0.0;
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t x0 = c * 32, y0 = f * 32, w = 32, h = std::min(32, fuente.alto - y0);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(rmap_writer::CeldaJpeg(fuente, x0, y0, w, h, bytes));
            const rmap_writer::TImagenRGB par = DecodificaJpeg(bytes);
            ASSERT_EQ(par.ancho, w);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t zy = zona.Height() > 0 ? zona.AHeight() - 1 - (y0 + y) : y0 + y;
                    const TColorIG v = zona.GetPixel(x0 + x, zy);
                    const uint8_t* q = par.Pixel(x, y);
                    const uint8_t* s = fuente.Pixel(x0 + x, y0 + y);
                    peor_par = std::max(
                        {peor_par, std::abs(v.Red() - q[0]), std::abs(v.Green() - q[1]), std::abs(v.Blue() - q[2])});
                    suma_fuente += std::abs(v.Red() - s[0]) + std::abs(v.Green() - s[1]) + std::abs(v.Blue() - s[2]);
                }
        }
    EXPECT_LE(peor_par, 2);
    EXPECT_LT(suma_fuente / (96.0 * 60.0 * 3.0), 4.0);
}

// A green picture of 130 x 65 pixels on a UTM map whose corners are these degrees.
void MapaUtmVerde(TMapa& m, double oeste, double este, double norte, double sur) {
    ASSERT_TRUE(m.proyeccion.Crea_Por_Id(kProyUTM));
    auto punto = [](double px, double py, double lon, double lat) {
        TPuntoCalibracion p;
        p.pixel_x = float(px);
        p.pixel_y = float(py);
        p.coord.kind = kTipoGrados;
        p.coord.x = lon;
        p.coord.y = lat;
        return p;
    };
    m.puntos = {punto(0, 0, oeste, norte), punto(130, 0, este, norte), punto(0, 65, oeste, sur)};
    DString e;
    ASSERT_TRUE(m.Verifica_Calibracion(e) && m.Calcula_Matriz()) << e.c_str();
    m.imagen = std::make_unique<TDibIGformat>();
    ASSERT_TRUE(m.imagen->Crea(130, -65, 24));
    m.imagen->SetAllPixels(TColorIG(0, 200, 0));
    m.ancho = 130;
    m.alto = 65;
    m.fichero_bitmap = "verde.png";
}

// With UseTrapezoidMatrix, a UTM map about 1300 x 650 km in a Mercator view at inverse scale 500 is cut
// into 4 x 2 pieces and one of about 300 x 200 km into one piece; without the setting it is drawn whole.
TEST_F(MapPaint, LargeMapsInAnotherProjectionAreDrawnInPieces) {
    const bool previo = bool(Config().UseTrapezoidMatrix);
    struct Caso {
        double oeste, este, norte, sur;
        bool trapecios;
        int trozos;
    } casos[] = {{-8, 10, 50, 44.2, true, 8}, {-1, 3.2, 48, 46.2, true, 1}, {-8, 10, 50, 44.2, false, 0}};
    for (const Caso& c : casos) {
        Config().UseTrapezoidMatrix = c.trapecios;
        TMapa m;
        MapaUtmVerde(m, c.oeste, c.este, c.norte, c.sur);
        rastertest::DispositivoDe<IDCcoord> v(200, 200, TColorIG(255, 255, 255));
        TProyeccion mercator;
        ASSERT_TRUE(mercator.Crea_Por_Id(kProyMercator));
        v.dc.SetProyeccion(mercator);
        vector3D centro;
        ASSERT_TRUE(v.dc.ProyectaPunto(Grados(1.0, 47.0), centro));
        const double s = 0.002; // inverse scale 500
        TMatriz3 t;
        t.m[0][0] = s, t.m[0][2] = 100.0 - s * centro.x;
        t.m[1][1] = -s, t.m[1][2] = 100.0 + s * centro.y;
        v.dc.SetScale(float(s));
        ASSERT_TRUE(v.dc.PushTransform(t, false, false, 1.0f));
        v.dc.BeginPaint(v.img, nullptr);
        EXPECT_TRUE(m.Pinta_Capas(v.dc, nullptr, TMapa::kCapaRaster)) << c.este - c.oeste;
        EXPECT_EQ(m.trozos_pintados, c.trozos) << c.este - c.oeste << " " << c.trapecios;
        const TColorIG medio = v.img.GetRasterizer()->GetPixel(TPointIG(100, 100));
        EXPECT_GT(medio.Green(), 180) << c.este - c.oeste;
        EXPECT_LT(medio.Red(), 30) << c.este - c.oeste;
    }
    Config().UseTrapezoidMatrix = previo;
}

} // namespace
