// Raster map cells decoded per second, 256 x 256, each kind against the library a peer would use on the
// same picture: zlib cells (kind 2) against libpng decoding the same tiles as PNG files in memory, JPEG
// cells (kind 7) against libjpeg-turbo on the same JPEG bytes, elevation cells (kind 9, DEM9) against GDAL
// reading the same 256 x 256 blocks of a deflate-compressed tiled GeoTIFF (GDALReadBlock: the driver's
// decoding, no block cache). The pictures come from the SRTM tile of Monaco (tests/data/terrain): its
// heights, and a colour relief of them; 4 x 4 cells of each. Files are written by our own writers
// (tools/raster, tools/terrain) into the benchmark's temporary folder. Needs libpng, libjpeg and GDAL.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "startup/engine_hooks.h"
#include "graphics/dib.h"
#include "maps/raster_cache.h"
#include "maps/raster_format.h"
#include "monaco_relief.h"
#include "qdem_writer.h"
#include "rmap_writer.h"

namespace {

constexpr int kLado = 256;
constexpr int kCeldas = 4; // a side, in cells (1024 of the tile's 1201 samples)
constexpr int kAncho = kLado * kCeldas;

struct Datos {
    std::vector<int16_t> alturas; // kAncho x kAncho, rows north first
    std::string qdem, rmap_zlib, rmap_jpeg, tiff;
    std::vector<std::vector<uint8_t>> png, jpeg; // the cells of layer 0, row by row
    TVisorOrvandalFormat zlib_f, jpeg_f, dem_f;

    Datos() {
        RegistraHooksMotor();
        const std::string hgt = orvan_bench::TeselaSrtmMonaco();
        if (hgt.empty()) Falla("the SRTM tile could not be read");
        alturas.resize(size_t(kAncho) * kAncho);
        for (int y = 0; y < kAncho; ++y)
            for (int x = 0; x < kAncho; ++x)
                alturas[size_t(y) * kAncho + size_t(x)] = orvan_bench::AlturaSrtm(hgt, x, y);
        rmap_writer::TImagenRGB imagen;
        imagen.ancho = imagen.alto = kAncho;
        imagen.rgb.resize(size_t(kAncho) * kAncho * 3);
        for (size_t i = 0; i < alturas.size(); ++i)
            orvan_bench::ColorRelieve(alturas[i], &imagen.rgb[i * 3]);
        std::string error;
        qdem = orvan_bench::TempFile("monaco.qdem");
        rmap_zlib = orvan_bench::TempFile("monaco_zlib.rmap");
        rmap_jpeg = orvan_bench::TempFile("monaco_jpeg.rmap");
        orvan_qdem::TRejilla rejilla;
        rejilla.ancho = rejilla.alto = kAncho;
        rejilla.muestras = alturas;
        if (!orvan_qdem::EscribeQdem(qdem, rejilla,
                                     orvan_qdem::MetadatosGeograficos(rejilla, 7.0, 44.0, 1.0 / 1200, -32768), error,
                                     kLado) ||
            !rmap_writer::EscribeRmap(rmap_zlib, imagen, "", kLado, error) ||
            !rmap_writer::EscribeRmap(rmap_jpeg, imagen, "", kLado, error, rmap_writer::kCeldaJpeg))
            Falla(error.c_str());
        for (int r = 0; r < kCeldas; ++r)
            for (int c = 0; c < kCeldas; ++c) {
                png.push_back(Png(imagen, c * kLado, r * kLado));
                std::vector<uint8_t> j;
                if (!rmap_writer::CeldaJpeg(imagen, c * kLado, r * kLado, kLado, kLado, j)) Falla("libjpeg");
                jpeg.push_back(std::move(j));
            }
        tiff = orvan_bench::TempFile("monaco.tif");
        EscribeTiff();
        DString e;
        if (!zlib_f.Abre(TStringNomFitx(rmap_zlib.c_str()), e, 0, nullptr, nullptr) ||
            !jpeg_f.Abre(TStringNomFitx(rmap_jpeg.c_str()), e, 0, nullptr, nullptr) ||
            !dem_f.Abre(TStringNomFitx(qdem.c_str()), e, 0, nullptr, nullptr))
            Falla(e.c_str());
    }

    [[noreturn]] static void Falla(const char* por_que) {
        std::fprintf(stderr, "raster cells benchmark: %s\n", por_que);
        std::exit(1);
    }

    // One cell as a PNG file in memory (libpng's simplified writer, 24-bit RGB).
    static std::vector<uint8_t> Png(const rmap_writer::TImagenRGB& p, int x0, int y0) {
        std::vector<uint8_t> rgb(size_t(kLado) * kLado * 3);
        for (int y = 0; y < kLado; ++y)
            std::memcpy(&rgb[size_t(y) * kLado * 3], p.Pixel(x0, y0 + y), size_t(kLado) * 3);
        png_image im{};
        im.version = PNG_IMAGE_VERSION;
        im.width = im.height = kLado;
        im.format = PNG_FORMAT_RGB;
        png_alloc_size_t n = 0;
        png_image_write_to_memory(&im, nullptr, &n, 0, rgb.data(), 0, nullptr);
        std::vector<uint8_t> out(n);
        if (!png_image_write_to_memory(&im, out.data(), &n, 0, rgb.data(), 0, nullptr)) Falla("libpng");
        out.resize(n);
        return out;
    }

    void EscribeTiff() {
        GDALAllRegister();
        GDALDriverH drv = GDALGetDriverByName("GTiff");
        const char* opciones[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", nullptr};
        GDALDatasetH ds =
            drv ? GDALCreate(drv, tiff.c_str(), kAncho, kAncho, 1, GDT_Int16, const_cast<char**>(opciones)) : nullptr;
        if (!ds) Falla("GDALCreate");
        if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, kAncho, kAncho, alturas.data(), kAncho, kAncho,
                         GDT_Int16, 0, 0) != CE_None)
            Falla("GDALRasterIO");
        GDALClose(ds);
    }
};

Datos& D() {
    static Datos d;
    return d;
}

const TCapaRaster& Capa0(TVisorOrvandalFormat& f) {
    return *f.capas.front();
}

// Our cells: every cell of layer 0 decoded; the sum of the bitmaps' first bytes keeps the work alive. A
// cell not kept goes as an evicted cell of the cache does: its pixels to the reserve of cell bitmaps, where
// the next cell of its shape is decoded (the peers decode into one reused buffer).
int64_t Nuestras(TVisorOrvandalFormat& f, std::vector<std::unique_ptr<TDibIG>>* salida) {
    int64_t suma = 0;
    DString error;
    for (int r = 0; r < kCeldas; ++r)
        for (int c = 0; c < kCeldas; ++c) {
            auto dib = std::make_unique<TDibIG>();
            if (!f.LeeCelda(Capa0(f), c, r, *dib, error) || !dib->GetBits()) return -1;
            suma += dib->GetBits()[0];
            if (salida)
                salida->push_back(std::move(dib));
            else
                ReservaBitmapsCelda().Guarda(*dib);
        }
    return suma;
}

// A cell's pixel (x, y) as red, green, blue, whatever the bitmap's row and channel order.
void Rgb(const TDibIG& d, int x, int y, uint8_t out[3]) {
    const TColorIG c = d.GetPixel(x, d.Height() > 0 ? d.AHeight() - 1 - y : y);
    out[0] = uint8_t(c.Red()), out[1] = uint8_t(c.Green()), out[2] = uint8_t(c.Blue());
}

bool PngDecodifica(const std::vector<uint8_t>& png, std::vector<uint8_t>& rgb) {
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&im, png.data(), png.size())) return false;
    im.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(im));
    return png_image_finish_read(&im, nullptr, rgb.data(), 0, nullptr) != 0;
}

bool JpegDecodifica(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& rgb) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    rgb.resize(size_t(c.output_width) * c.output_height * 3);
    while (c.output_scanline < c.output_height) {
        JSAMPROW fila = &rgb[size_t(c.output_scanline) * c.output_width * 3];
        jpeg_read_scanlines(&c, &fila, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return true;
}

// Every pixel of our cells against the peer's decoding of the same cells, channels within tolerancia.
orvan_bench::Verdict MismosPixeles(TVisorOrvandalFormat& f, const std::vector<std::vector<uint8_t>>& peer,
                                   bool (*decodifica)(const std::vector<uint8_t>&, std::vector<uint8_t>&),
                                   int tolerancia) {
    std::vector<std::unique_ptr<TDibIG>> nuestras;
    if (Nuestras(f, &nuestras) < 0) return {false, "a cell failed to decode"};
    int peor = 0;
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < peer.size(); ++i) {
        if (!decodifica(peer[i], rgb) || rgb.size() != size_t(kLado) * kLado * 3) return {false, "the peer failed"};
        for (int y = 0; y < kLado; ++y)
            for (int x = 0; x < kLado; ++x) {
                uint8_t p[3];
                Rgb(*nuestras[i], x, y, p);
                for (int k = 0; k < 3; ++k)
                    peor =
                        std::max(peor, std::abs(int(p[k]) - int(rgb[(size_t(y) * kLado + size_t(x)) * 3 + size_t(k)])));
            }
    }
    return {peor <= tolerancia, "largest channel difference " + std::to_string(peor)};
}

orvan_bench::Verdict MismoPng() {
    return MismosPixeles(D().zlib_f, D().png, PngDecodifica, 0);
}
orvan_bench::Verdict MismoJpeg() {
    return MismosPixeles(D().jpeg_f, D().jpeg, JpegDecodifica, 0);
}

// GDAL's blocks of the GeoTIFF, in the order of our cells.
int64_t BloquesGdal(GDALRasterBandH banda, std::vector<int16_t>& bloque, std::vector<int16_t>* todo) {
    int64_t suma = 0;
    for (int r = 0; r < kCeldas; ++r)
        for (int c = 0; c < kCeldas; ++c) {
            if (GDALReadBlock(banda, c, r, bloque.data()) != CE_None) return -1;
            suma += bloque[0];
            if (todo) todo->insert(todo->end(), bloque.begin(), bloque.end());
        }
    return suma;
}

orvan_bench::Verdict MismoDem() {
    std::vector<std::unique_ptr<TDibIG>> nuestras;
    if (Nuestras(D().dem_f, &nuestras) < 0) return {false, "a cell failed to decode"};
    GDALDatasetH ds = GDALOpen(D().tiff.c_str(), GA_ReadOnly);
    if (!ds) return {false, "GDALOpen failed"};
    std::vector<int16_t> bloque(size_t(kLado) * kLado), gdal;
    const int64_t n = BloquesGdal(GDALGetRasterBand(ds, 1), bloque, &gdal);
    GDALClose(ds);
    if (n < 0) return {false, "GDALReadBlock failed"};
    int64_t distintas = 0;
    for (size_t i = 0; i < nuestras.size(); ++i) {
        const TDibIG& d = *nuestras[i];
        for (int y = 0; y < kLado; ++y) {
            const uint8_t* fila = d.GetBits() + size_t(d.Height() > 0 ? d.AHeight() - 1 - y : y) * d.LineSizeBytes();
            for (int x = 0; x < kLado; ++x) {
                const int16_t v = int16_t(uint16_t(fila[2 * x] | fila[2 * x + 1] << 8));
                if (v != gdal[i * size_t(kLado) * kLado + size_t(y) * kLado + size_t(x)]) ++distintas;
            }
        }
    }
    return {distintas == 0, std::to_string(distintas) + " samples differ"};
}

const bool kParZlib = orvan_bench::Pair("Raster cells decoded, 256 x 256 zlib (16 cells)", "BM_Engine_CellsZlib",
                                        "BM_Libpng_CellsPng", "libpng", MismoPng);
const bool kParJpeg = orvan_bench::Pair("Raster cells decoded, 256 x 256 JPEG (16 cells)", "BM_Engine_CellsJpeg",
                                        "BM_Libjpeg_CellsJpeg", "libjpeg-turbo", MismoJpeg);
const bool kParDem = orvan_bench::Pair("Elevation cells decoded, 256 x 256 DEM9 (16 cells)", "BM_Engine_CellsDem9",
                                       "BM_Gdal_CellsGeoTiff", "GDAL", MismoDem);

void BM_Engine_CellsZlib(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(Nuestras(D().zlib_f, nullptr));
    state.SetItemsProcessed(state.iterations() * kCeldas * kCeldas);
}

void BM_Libpng_CellsPng(benchmark::State& state) {
    D();
    std::vector<uint8_t> rgb;
    for (auto _ : state)
        for (const auto& p : D().png) {
            PngDecodifica(p, rgb);
            benchmark::DoNotOptimize(rgb.data());
        }
    state.SetItemsProcessed(state.iterations() * kCeldas * kCeldas);
}

void BM_Engine_CellsJpeg(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(Nuestras(D().jpeg_f, nullptr));
    state.SetItemsProcessed(state.iterations() * kCeldas * kCeldas);
}

void BM_Libjpeg_CellsJpeg(benchmark::State& state) {
    D();
    std::vector<uint8_t> rgb;
    for (auto _ : state)
        for (const auto& j : D().jpeg) {
            JpegDecodifica(j, rgb);
            benchmark::DoNotOptimize(rgb.data());
        }
    state.SetItemsProcessed(state.iterations() * kCeldas * kCeldas);
}

void BM_Engine_CellsDem9(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(Nuestras(D().dem_f, nullptr));
    state.SetItemsProcessed(state.iterations() * kCeldas * kCeldas);
}

void BM_Gdal_CellsGeoTiff(benchmark::State& state) {
    D();
    GDALDatasetH ds = GDALOpen(D().tiff.c_str(), GA_ReadOnly);
    if (!ds) {
        state.SkipWithError("GDALOpen failed");
        return;
    }
    GDALRasterBandH banda = GDALGetRasterBand(ds, 1);
    std::vector<int16_t> bloque(size_t(kLado) * kLado);
    for (auto _ : state)
        benchmark::DoNotOptimize(BloquesGdal(banda, bloque, nullptr));
    state.SetItemsProcessed(state.iterations() * kCeldas * kCeldas);
    GDALClose(ds);
}

} // namespace

BENCHMARK(BM_Engine_CellsZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpng_CellsPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_CellsJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libjpeg_CellsJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_CellsDem9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gdal_CellsGeoTiff)->Unit(benchmark::kMillisecond);
