// Raster pan: milliseconds per frame of a view moving over a large raster map file, each frame a zone of
// the picture drawn reduced four times into the view, read through the program's cell cache (levels and
// cells, synchronous reads), cold (cache emptied before each frame) and warm (a pan over cells already
// read), against GDAL's GDALDatasetRasterIO with the same downsampling on a deflate-compressed tiled
// GeoTIFF with overviews (GDALBuildOverviews, nearest) of the same picture, the dataset reopened for each
// cold frame. The picture: the colour relief of the SRTM tile of Monaco (tests/data/terrain) enlarged
// by nearest neighbour to ORVAN_PAN_SIDE pixels a side (20000 unless set; the whole picture and its
// pyramid are held in memory while the files are written). Frames are 1024 x 768 and 800 x 480.
// Making the two files takes minutes, so they are made once per side and kept for later runs in
// ORVAN_BENCH_DATA (else $TMPDIR/orvan_bench_data, else /tmp/orvan_bench_data); a run cut short while
// making them leaves only ".part" files, which the next run makes again. A change to how the picture or
// the files are made must change kVersionFijaPan, so that kept files of the old kind are not used.
// Needs GDAL (libgdal-dev) and unzip.
#include <benchmark/benchmark.h>
#include <gdal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench_pairs.h"
#include "startup/engine_hooks.h"
#include "graphics/image_format.h"
#include "maps/raster_cache.h"
#include "monaco_relief.h"
#include "rmap_writer.h"

namespace {

constexpr int kReduccion = 4; // image pixels per view pixel
constexpr int kPaso = 64;     // view pixels the view moves each frame
constexpr int kFotogramas = 16;
constexpr int kVersionFijaPan = 1;

int Lado() {
    const char* v = std::getenv("ORVAN_PAN_SIDE");
    const int n = v ? std::atoi(v) : 0;
    return n >= 4096 ? n : 20000;
}

[[noreturn]] void Falla(const char* por_que) {
    std::fprintf(stderr, "raster pan benchmark: %s\n", por_que);
    std::exit(1);
}

// The folder where the pan fixture is kept between runs (made when missing).
std::string CarpetaFija() {
    const char* v = std::getenv("ORVAN_BENCH_DATA");
    const char* tmp = std::getenv("TMPDIR");
    const std::string carpeta =
        v && *v ? std::string(v) : std::string(tmp && *tmp ? tmp : "/tmp") + "/orvan_bench_data";
    std::error_code ec;
    std::filesystem::create_directories(carpeta, ec);
    if (!std::filesystem::is_directory(carpeta, ec)) Falla("the fixture folder could not be made");
    return carpeta;
}

struct Datos {
    int lado = Lado();
    std::string rmap, tiff;
    TDibIGformat imagen;

    Datos() {
        RegistraHooksMotor();
        GDALAllRegister();
        const std::string base =
            CarpetaFija() + "/pan_v" + std::to_string(kVersionFijaPan) + "_" + std::to_string(lado);
        rmap = base + ".rmap";
        tiff = base + ".tif";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(rmap, ec) || !std::filesystem::is_regular_file(tiff, ec)) Escribe();
        DString e;
        if (!imagen.Lee(TStringNomFitx(rmap.c_str()), e, nullptr, "/forcetiles") || !imagen.Visor()) Falla(e.c_str());
    }

    // The picture and both files, written under ".part" names and renamed when whole.
    void Escribe() {
        const std::string hgt = orvan_bench::TeselaSrtmMonaco();
        if (hgt.empty()) Falla("the SRTM tile could not be read");
        rmap_writer::TImagenRGB p;
        p.ancho = p.alto = lado;
        p.rgb.resize(size_t(lado) * size_t(lado) * 3);
        for (int y = 0; y < lado; ++y) {
            const int sy = int(int64_t(y) * (orvan_bench::kLadoSrtm - 1) / lado);
            for (int x = 0; x < lado; ++x) {
                const int sx = int(int64_t(x) * (orvan_bench::kLadoSrtm - 1) / lado);
                orvan_bench::ColorRelieve(orvan_bench::AlturaSrtm(hgt, sx, sy),
                                          &p.rgb[(size_t(y) * size_t(lado) + size_t(x)) * 3]);
            }
        }
        std::string error;
        const std::string rmap_part = rmap + ".part", tiff_part = tiff + ".part";
        if (!rmap_writer::EscribeRmap(rmap_part, p, "", 256, error)) Falla(error.c_str());
        GDALDriverH drv = GDALGetDriverByName("GTiff");
        const char* opciones[] = {"TILED=YES", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER", nullptr};
        GDALDatasetH ds =
            drv ? GDALCreate(drv, tiff_part.c_str(), lado, lado, 3, GDT_Byte, const_cast<char**>(opciones)) : nullptr;
        if (!ds) Falla("GDALCreate");
        int bandas[3] = {1, 2, 3};
        if (GDALDatasetRasterIO(ds, GF_Write, 0, 0, lado, lado, p.rgb.data(), lado, lado, GDT_Byte, 3, bandas, 3,
                                GSpacing(lado) * 3, 1) != CE_None)
            Falla("GDALDatasetRasterIO");
        int niveles[] = {2, 4, 8, 16, 32, 64};
        if (GDALBuildOverviews(ds, "NEAREST", 6, niveles, 0, nullptr, nullptr, nullptr) != CE_None)
            Falla("GDALBuildOverviews");
        GDALClose(ds);
        std::error_code ec;
        std::filesystem::rename(rmap_part, rmap, ec);
        if (!ec) std::filesystem::rename(tiff_part, tiff, ec);
        if (ec) Falla("the fixture files could not be kept");
    }
};

Datos& D() {
    static Datos d;
    return d;
}

// The image zone of frame i of a w x h view: a diagonal pan from the picture's top-left quarter.
TRectIG Zona(int i, int w, int h) {
    const int x = D().lado / 4 + i * kPaso * kReduccion, y = D().lado / 4 + i * kPaso * kReduccion / 2;
    return TRectIG(x, y, x + w * kReduccion, y + h * kReduccion);
}

bool FotogramaNuestro(int i, int w, int h, TDibIGformat& vista) {
    TParamsSubTDib params(&vista);
    params.multithread = false;
    TRectIG zona = Zona(i, w, h);
    return D().imagen.Genera_SubTdib2(TRectIG(0, 0, w, h), zona, params);
}

bool FotogramaGdal(GDALDatasetH ds, int i, int w, int h, std::vector<uint8_t>& rgb) {
    const TRectIG z = Zona(i, w, h);
    rgb.resize(size_t(w) * size_t(h) * 3);
    int bandas[3] = {1, 2, 3};
    return GDALDatasetRasterIO(ds, GF_Read, z.left, z.top, z.right - z.left, z.bottom - z.top, rgb.data(), w, h,
                               GDT_Byte, 3, bandas, 3, GSpacing(w) * 3, 1) == CE_None;
}

// Frame 0 of both within 2 levels a channel on 99 % of the pixels or more (the two pyramids sample
// different pixels of each 4 x 4 block, so edges between colours may differ).
orvan_bench::Verdict Mismo() {
    const int w = 1024, h = 768;
    TDibIGformat vista;
    if (!FotogramaNuestro(0, w, h, vista)) return {false, "our frame failed"};
    GDALDatasetH ds = GDALOpen(D().tiff.c_str(), GA_ReadOnly);
    std::vector<uint8_t> rgb;
    const bool ok = ds && FotogramaGdal(ds, 0, w, h, rgb);
    if (ds) GDALClose(ds);
    if (!ok) return {false, "GDAL's frame failed"};
    int64_t cerca = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColorIG c = vista.GetPixel(x, vista.Height() > 0 ? h - 1 - y : y);
            const uint8_t* g = &rgb[(size_t(y) * w + size_t(x)) * 3];
            if (std::abs(c.Red() - g[0]) <= 2 && std::abs(c.Green() - g[1]) <= 2 && std::abs(c.Blue() - g[2]) <= 2)
                ++cerca;
        }
    const double parte = double(cerca) / (double(w) * h);
    return {parte >= 0.99, std::to_string(int(parte * 1000) / 10.0) + " % of pixels within 2 levels"};
}

const bool kFrio = orvan_bench::Pair("Raster pan, 1024 x 768 frame, cold cache", "BM_Engine_Pan/w:1024/warm:0",
                                     "BM_Gdal_Pan/w:1024/warm:0", "GDAL", Mismo);
const bool kCaliente = orvan_bench::Pair("Raster pan, 1024 x 768 frame, warm cache", "BM_Engine_Pan/w:1024/warm:1",
                                         "BM_Gdal_Pan/w:1024/warm:1", "GDAL", Mismo);
const bool kCaliente800 = orvan_bench::Pair("Raster pan, 800 x 480 frame, warm cache", "BM_Engine_Pan/w:800/warm:1",
                                            "BM_Gdal_Pan/w:800/warm:1", "GDAL", Mismo);

void BM_Engine_Pan(benchmark::State& state) {
    const int w = int(state.range(0)), h = w == 1024 ? 768 : 480;
    const bool caliente = state.range(1) != 0;
    D();
    TDibIGformat vista;
    if (caliente)
        for (int i = 0; i < kFotogramas; ++i)
            FotogramaNuestro(i, w, h, vista);
    int i = 0;
    for (auto _ : state) {
        if (!caliente) {
            state.PauseTiming();
            VaciaCacheRasterTodo();
            state.ResumeTiming();
        }
        if (!FotogramaNuestro(i, w, h, vista)) {
            state.SkipWithError("frame failed");
            break;
        }
        i = (i + 1) % kFotogramas;
    }
}

void BM_Gdal_Pan(benchmark::State& state) {
    const int w = int(state.range(0)), h = w == 1024 ? 768 : 480;
    const bool caliente = state.range(1) != 0;
    D();
    GDALDatasetH ds = GDALOpen(D().tiff.c_str(), GA_ReadOnly);
    std::vector<uint8_t> rgb;
    if (caliente)
        for (int i = 0; i < kFotogramas; ++i)
            FotogramaGdal(ds, i, w, h, rgb);
    int i = 0;
    for (auto _ : state) {
        if (!caliente) {
            state.PauseTiming();
            GDALClose(ds);
            ds = GDALOpen(D().tiff.c_str(), GA_ReadOnly);
            state.ResumeTiming();
        }
        if (!ds || !FotogramaGdal(ds, i, w, h, rgb)) {
            state.SkipWithError("frame failed");
            break;
        }
        i = (i + 1) % kFotogramas;
    }
    if (ds) GDALClose(ds);
}

} // namespace

BENCHMARK(BM_Engine_Pan)
    ->ArgNames({"w", "warm"})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({800, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gdal_Pan)
    ->ArgNames({"w", "warm"})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({800, 1})
    ->Unit(benchmark::kMillisecond);
