// Terrain against GDAL over the SRTM tile of Monaco (tests/data/terrain, public domain).
//
// Altitudes: 1,000,000 bilinear altitudes (Tdem::Altitud_XY, mode 0, point by point; and Tdem::Altitudes_XY,
// the same points as one batch) at random points of the Monaco window (241 x 181 samples) from a "qdem"
// made by our writer, its cells warm in the raster cache, against
// GDAL reading the same window's ESRI grid (monaco.bil) with one GDALRasterIO of the 2 x 2 samples around
// each point (GDAL's block cache warm) and interpolating them the same way. Points whose four samples hold
// a void are left out on both sides. Before timing, every altitude of both is compared (within 0.01 m).
//
// Shading: a 256 x 256 tile of the SRTM tile over Monaco coloured and shaded by the DEM filter
// (TFiltroDibDem, colour request: ramp colours times the shading grey) and shaded alone (the grey
// picture), against GDALDEMProcessing on an in-memory copy of the same tile ("color-relief" with the tint
// table of tests/data/terrain and "hillshade" with -s 111120 -compute_edges, each written to an in-memory
// dataset). Before timing: the Pearson correlation of the two grey pictures away from voids (reported;
// agreement asked of at least 0.5, the aim is 0.7) and the ramp's colour of every sample against
// gdaldem's colour relief (at most 2 levels a channel; the ramp truncates twice where gdaldem rounds once).
// BM_ReliefView_Ours colours and shades the 8 tiles (4 x 2) an 800 x 480 relief view meets, one after the
// other: the filter work of a view whose cells are not cached yet (the aim is under 16 ms).
//
// Needs GDAL (Debian libgdal-dev); the datum table comes from the build's data folder.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "graphics/color_ramp.h"
#include "graphics/dib.h"
#include "maps/elevation_model.h"
#include "maps/hill_shading.h"
#include "maps/raster_cache.h"
#include "qdem_writer.h"
#include "settings/config.h"

namespace {

constexpr int kAncho = 241, kAlto = 181;
constexpr double kLon0 = 7.35, kLat0 = 43.80, kPaso = 1.0 / 1200.0;
constexpr int kConsultas = 1000000;
constexpr int kVacio = -32768;
// The 256 x 256 tile: columns and rows of the SRTM tile (1201 x 1201) over Monaco.
constexpr int kLado = 256, kColTile = 420, kFilaTile = 200;
constexpr int kTilesVista = 8;

std::string Datos(const char* nombre) {
    return std::string(ORVAN_SOURCE_DIR) + "/tests/data/terrain/" + nombre;
}

[[noreturn]] void Falla(const char* que, const char* detalle = "") {
    std::fprintf(stderr, "terrain bench: %s %s\n", que, detalle);
    std::exit(1);
}

void CargaDatums() {
    if (ListaDatums().Numero() > 0) return;
    DString error;
    if (!ListaDatums().Lee(error, ORVAN_DATA_DIR)) Falla("datum table:", error.c_str());
}

// ---- Altitudes

struct Altitudes {
    std::vector<int16_t> muestras;
    std::unique_ptr<Tdem> modelo;
    GDALDatasetH gdal = nullptr;
    GDALRasterBandH banda = nullptr;
    double gt[6] = {};
    std::vector<double> lon, lat;

    Altitudes() {
        CargaDatums();
        std::ifstream f(Datos("monaco.bil"), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (bytes.size() != size_t(kAncho) * kAlto * 2) Falla("monaco.bil has not 241 x 181 samples");
        for (size_t i = 0; i < bytes.size(); i += 2)
            muestras.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));

        orvan_qdem::TRejilla g;
        g.ancho = kAncho;
        g.alto = kAlto;
        g.muestras = muestras;
        const std::string qdem = orvan_bench::TempFile("monaco.qdem");
        std::string texto;
        if (!orvan_qdem::EscribeQdem(qdem, g, orvan_qdem::MetadatosGeograficos(g, kLon0, kLat0, kPaso, kVacio), texto,
                                     64))
            Falla("qdem writer:", texto.c_str());
        modelo = std::make_unique<Tdem>();
        DString error;
        if (!modelo->LeeEx(TStringNomFitx(qdem.c_str()), error, nullptr, false, nullptr)) Falla("qdem:", error.c_str());

        GDALAllRegister();
        gdal = GDALOpen(Datos("monaco.bil").c_str(), GA_ReadOnly);
        if (!gdal) Falla("GDAL cannot open monaco.bil");
        banda = GDALGetRasterBand(gdal, 1);
        GDALGetGeoTransform(gdal, gt);

        // Random points of the window whose four samples are all real.
        std::mt19937 azar(4326);
        std::uniform_real_distribution<double> x(0.0, kAncho - 1.001), y(0.0, kAlto - 1.001);
        while (int(lon.size()) < kConsultas) {
            const double px = x(azar), py = y(azar);
            const int c = int(px), r = int(py);
            if (En(c, r) == kVacio || En(c + 1, r) == kVacio || En(c, r + 1) == kVacio || En(c + 1, r + 1) == kVacio)
                continue;
            lon.push_back(kLon0 + px * kPaso);
            lat.push_back(kLat0 - py * kPaso);
        }
    }
    ~Altitudes() {
        if (gdal) GDALClose(gdal);
    }
    int En(int c, int r) const { return muestras[size_t(r) * kAncho + size_t(c)]; }

    float Nuestra(size_t i) const { return modelo->Altitud_XY(lon[i], lat[i], Tdem::kModoBilineal, -9999.0f, -1); }

    // GDAL: the 2 x 2 window around the point (sample centres at half pixels of the geotransform).
    float DeGdal(size_t i) const {
        const double px = (lon[i] - gt[0]) / gt[1] - 0.5, py = (lat[i] - gt[3]) / gt[5] - 0.5;
        const int c = int(std::floor(px)), r = int(std::floor(py));
        int16_t v[4];
        if (GDALRasterIO(banda, GF_Read, c, r, 2, 2, v, 2, 2, GDT_Int16, 0, 0) != CE_None) return -9999.0f;
        const double fx = px - c, fy = py - r;
        const double arriba = v[0] * (1 - fx) + v[1] * fx, abajo = v[2] * (1 - fx) + v[3] * fx;
        return float(arriba * (1 - fy) + abajo * fy);
    }
};

Altitudes& A() {
    static Altitudes a;
    return a;
}

orvan_bench::Verdict MismasAltitudes() {
    const Altitudes& a = A();
    std::vector<double> nuestras, suyas;
    nuestras.reserve(a.lon.size());
    suyas.reserve(a.lon.size());
    for (size_t i = 0; i < a.lon.size(); ++i) {
        nuestras.push_back(a.Nuestra(i));
        suyas.push_back(a.DeGdal(i));
    }
    return orvan_bench::SameValues("bilinear altitudes", nuestras.data(), suyas.data(), nuestras.size(), 0.01, " m");
}

const bool kParAltitudes =
    orvan_bench::Pair("1,000,000 bilinear altitudes over Monaco, warm (GDALRasterIO 2 x 2 and interpolation)",
                      "BM_Altitudes_Ours", "BM_Altitudes_Gdal", "GDAL", MismasAltitudes);

void BM_Altitudes_Ours(benchmark::State& state) {
    const Altitudes& a = A();
    for (size_t i = 0; i < 1000; ++i) // the cells into the cache
        benchmark::DoNotOptimize(a.Nuestra(i));
    for (auto _ : state) {
        double suma = 0;
        for (size_t i = 0; i < a.lon.size(); ++i)
            suma += a.Nuestra(i);
        benchmark::DoNotOptimize(suma);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(a.lon.size()));
}

void BM_Altitudes_Gdal(benchmark::State& state) {
    const Altitudes& a = A();
    for (size_t i = 0; i < 1000; ++i)
        benchmark::DoNotOptimize(a.DeGdal(i));
    for (auto _ : state) {
        double suma = 0;
        for (size_t i = 0; i < a.lon.size(); ++i)
            suma += a.DeGdal(i);
        benchmark::DoNotOptimize(suma);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(a.lon.size()));
}

// The same altitudes asked as one batch (Tdem::Altitudes_XY), as a track's or a profile's points are:
// the samples of the window the batch covers are read once.
std::vector<float> LoteNuestro() {
    const Altitudes& a = A();
    std::vector<float> salida(a.lon.size());
    a.modelo->Altitudes_XY(a.lon.data(), a.lat.data(), a.lon.size(), Tdem::kModoBilineal, -9999.0f, salida.data());
    return salida;
}

orvan_bench::Verdict MismasAltitudesLote() {
    const Altitudes& a = A();
    const std::vector<float> lote = LoteNuestro();
    std::vector<double> nuestras(lote.begin(), lote.end()), suyas;
    suyas.reserve(a.lon.size());
    for (size_t i = 0; i < a.lon.size(); ++i) {
        if (lote[i] != a.Nuestra(i)) return {false, "a batch altitude differs from the point's own"};
        suyas.push_back(a.DeGdal(i));
    }
    return orvan_bench::SameValues("batch altitudes", nuestras.data(), suyas.data(), nuestras.size(), 0.01, " m");
}

const bool kParAltitudesLote = orvan_bench::Pair(
    "1,000,000 bilinear altitudes over Monaco as one batch, warm (GDALRasterIO 2 x 2 and interpolation)",
    "BM_AltitudesBatch_Ours", "BM_Altitudes_Gdal", "GDAL", MismasAltitudesLote);

void BM_AltitudesBatch_Ours(benchmark::State& state) {
    const Altitudes& a = A();
    for (size_t i = 0; i < 1000; ++i) // the cells into the cache
        benchmark::DoNotOptimize(a.Nuestra(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoteNuestro());
    state.SetItemsProcessed(state.iterations() * int64_t(a.lon.size()));
}

// ---- Colouring and shading a tile

struct Sombreado {
    std::vector<int16_t> muestras; // kLado x kLado, top-down
    TDibIG tile;
    TFiltroDibDem filtro;
    GDALDatasetH mem = nullptr;
    GDALDEMProcessingOptions* opciones_sombra = nullptr;
    GDALDEMProcessingOptions* opciones_color = nullptr;
    std::string tinta = Datos("tint_table.txt");

    Sombreado() {
        CargaDatums();
        GDALAllRegister();
        const std::string hgt = "/vsizip/" + Datos("N43E007.hgt.zip") + "/N43E007.hgt";
        GDALDatasetH srtm = GDALOpen(hgt.c_str(), GA_ReadOnly);
        if (!srtm) Falla("GDAL cannot open", hgt.c_str());
        double gt[6];
        GDALGetGeoTransform(srtm, gt);
        muestras.resize(size_t(kLado) * kLado);
        if (GDALRasterIO(GDALGetRasterBand(srtm, 1), GF_Read, kColTile, kFilaTile, kLado, kLado, muestras.data(), kLado,
                         kLado, GDT_Int16, 0, 0) != CE_None)
            Falla("GDAL cannot read the SRTM tile");
        GDALClose(srtm);

        // Ours: the tile as the raster cells hand it to the filter (16 bits, little-endian samples).
        if (!tile.Crea(kLado, -kLado, 16)) Falla("no tile bitmap");
        for (int r = 0; r < kLado; ++r) {
            auto* p = reinterpret_cast<int16_t*>(tile.GetBits() + size_t(r) * size_t(tile.LineSizeBytes()));
            std::copy_n(muestras.data() + size_t(r) * kLado, kLado, p);
        }
        TConfig& c = Config();
        c.Salto_Color_Todo_DEM = 0.0f;
        c.Sombreado_Todo_DEM = 1;
        c.Pintar_Curvas_Nivel_DEM = false;
        c.DrawMapsShadingRelief = false; // the colour picture carries the shading
        {
            TColorVariableHipsometrico& rampa = ColoresHipsometricos();
            std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
            rampa.SetDefault();
            rampa.Libera_Tablas();
        }
        // Twice the mean cell size in metres, as the elevation model sets it: 3 seconds of arc at 43.7 N.
        const double dx = 3.0 / 3600.0 * 111320.0 * std::cos((43.0 + (kFilaTile + kLado / 2) / 1200.0) * M_PI / 180.0);
        const double dy = 3.0 / 3600.0 * 111320.0;
        filtro.resolucion = int32_t((dx + dy) / 2.0 * 2.0);

        // GDAL's: an in-memory copy of the same tile with its geotransform.
        GDALDriverH driver = GDALGetDriverByName("MEM");
        mem = GDALCreate(driver, "", kLado, kLado, 1, GDT_Int16, nullptr);
        const double gt_tile[6] = {gt[0] + kColTile * gt[1], gt[1], 0, gt[3] + kFilaTile * gt[5], 0, gt[5]};
        GDALSetGeoTransform(mem, const_cast<double*>(gt_tile));
        GDALSetProjection(mem, SRS_WKT_WGS84_LAT_LONG);
        GDALRasterBandH b = GDALGetRasterBand(mem, 1);
        GDALSetRasterNoDataValue(b, kVacio);
        if (GDALRasterIO(b, GF_Write, 0, 0, kLado, kLado, muestras.data(), kLado, kLado, GDT_Int16, 0, 0) != CE_None)
            Falla("GDAL cannot fill the in-memory tile");
        char* sombra[] = {const_cast<char*>("-of"), const_cast<char*>("MEM"),    const_cast<char*>("-compute_edges"),
                          const_cast<char*>("-s"),  const_cast<char*>("111120"), nullptr};
        char* color[] = {const_cast<char*>("-of"), const_cast<char*>("MEM"), nullptr};
        opciones_sombra = GDALDEMProcessingOptionsNew(sombra, nullptr);
        opciones_color = GDALDEMProcessingOptionsNew(color, nullptr);
    }
    ~Sombreado() {
        GDALDEMProcessingOptionsFree(opciones_sombra);
        GDALDEMProcessingOptionsFree(opciones_color);
        if (mem) GDALClose(mem);
    }

    bool Nuestro(TDibIG& destino, int peticion) {
        return filtro.Aplica(tile, destino, nullptr, 1.0, nullptr, peticion, nullptr);
    }
    GDALDatasetH DeGdal(const char* proceso) {
        int mal = 0;
        const bool es_color = std::string(proceso) == "color-relief";
        GDALDatasetH salida = GDALDEMProcessing("", mem, proceso, es_color ? tinta.c_str() : nullptr,
                                                es_color ? opciones_color : opciones_sombra, &mal);
        if (!salida || mal) Falla("GDALDEMProcessing failed:", proceso);
        return salida;
    }
};

Sombreado& S() {
    static Sombreado s;
    return s;
}

orvan_bench::Verdict GrisCorrelado() {
    Sombreado& s = S();
    TDibIG gris;
    if (!s.Nuestro(gris, kFiltroPeticionSombras)) return {false, "the filter made no grey picture"};
    GDALDatasetH h = s.DeGdal("hillshade");
    std::vector<uint8_t> suyo(size_t(kLado) * kLado);
    const CPLErr leido =
        GDALRasterIO(GDALGetRasterBand(h, 1), GF_Read, 0, 0, kLado, kLado, suyo.data(), kLado, kLado, GDT_Byte, 0, 0);
    GDALClose(h);
    if (leido != CE_None) return {false, "GDAL's hill shading cannot be read back"};
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    for (int r = 1; r < kLado - 1; ++r)
        for (int c = 1; c < kLado - 1; ++c) {
            bool vacio = false;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    vacio = vacio || s.muestras[size_t(r + dr) * kLado + size_t(c + dc)] == kVacio;
            if (vacio) continue;
            const double x = gris.GetBits()[size_t(r) * size_t(gris.LineSizeBytes()) + size_t(c)];
            const double y = suyo[size_t(r) * kLado + size_t(c)];
            sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
            ++n;
        }
    const double cov = sxy / n - (sx / n) * (sy / n);
    const double r = cov / std::sqrt((sxx / n - (sx / n) * (sx / n)) * (syy / n - (sy / n) * (sy / n)));
    char t[160];
    std::snprintf(t, sizeof t, "grey pictures correlate %.3f over %d cells (aim 0.7)", r, n);
    std::fprintf(stderr, "hill shading check: %s\n", t);
    return {r >= 0.5, t};
}

orvan_bench::Verdict ColoresComoGdal() {
    Sombreado& s = S();
    GDALDatasetH h = s.DeGdal("color-relief");
    const size_t n = size_t(kLado) * kLado;
    std::vector<uint8_t> rgb(3 * n);
    bool leido = true;
    for (int b = 0; b < 3; ++b)
        leido = leido && GDALRasterIO(GDALGetRasterBand(h, b + 1), GF_Read, 0, 0, kLado, kLado,
                                      rgb.data() + size_t(b) * n, kLado, kLado, GDT_Byte, 0, 0) == CE_None;
    GDALClose(h);
    if (!leido) return {false, "GDAL's colour relief cannot be read back"};
    TColorVariableHipsometrico& rampa = ColoresHipsometricos();
    std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
    int peor = 0, comparados = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s.muestras[i] == kVacio) continue;
        const TColorIG c = rampa.ColorDeValor(double(s.muestras[i]));
        peor = std::max(
            {peor, std::abs(c.Red() - rgb[i]), std::abs(c.Green() - rgb[n + i]), std::abs(c.Blue() - rgb[2 * n + i])});
        ++comparados;
    }
    char t[160];
    std::snprintf(t, sizeof t, "ramp colours of %d samples within %d levels of gdaldem's; %s", comparados, peor,
                  GrisCorrelado().detail.c_str());
    std::fprintf(stderr, "colour relief check: %s\n", t);
    return {peor <= 2 && GrisCorrelado().same, t};
}

const bool kParSombra = orvan_bench::Pair("Hill shading of a 256 x 256 tile (GDALDEMProcessing hillshade)",
                                          "BM_ShadeTile_Ours", "BM_ShadeTile_Gdal", "GDAL", GrisCorrelado);
const bool kParColor =
    orvan_bench::Pair("Colouring and shading a 256 x 256 tile (GDALDEMProcessing color-relief + hillshade)",
                      "BM_ColourShadeTile_Ours", "BM_ColourShadeTile_Gdal", "GDAL", ColoresComoGdal);

void BM_ShadeTile_Ours(benchmark::State& state) {
    Sombreado& s = S();
    for (auto _ : state) {
        TDibIG gris;
        benchmark::DoNotOptimize(s.Nuestro(gris, kFiltroPeticionSombras));
    }
    state.SetItemsProcessed(state.iterations() * kLado * kLado);
}

void BM_ShadeTile_Gdal(benchmark::State& state) {
    Sombreado& s = S();
    for (auto _ : state)
        GDALClose(s.DeGdal("hillshade"));
    state.SetItemsProcessed(state.iterations() * kLado * kLado);
}

void BM_ColourShadeTile_Ours(benchmark::State& state) {
    Sombreado& s = S();
    for (auto _ : state) {
        TDibIG color;
        benchmark::DoNotOptimize(s.Nuestro(color, kFiltroPeticionColor));
    }
    state.SetItemsProcessed(state.iterations() * kLado * kLado);
}

void BM_ColourShadeTile_Gdal(benchmark::State& state) {
    Sombreado& s = S();
    for (auto _ : state) {
        GDALClose(s.DeGdal("color-relief"));
        GDALClose(s.DeGdal("hillshade"));
    }
    state.SetItemsProcessed(state.iterations() * kLado * kLado);
}

void BM_ReliefView_Ours(benchmark::State& state) {
    Sombreado& s = S();
    for (auto _ : state)
        for (int k = 0; k < kTilesVista; ++k) {
            TDibIG color;
            benchmark::DoNotOptimize(s.Nuestro(color, kFiltroPeticionColor));
        }
    state.SetItemsProcessed(state.iterations() * kTilesVista * kLado * kLado);
}

BENCHMARK(BM_Altitudes_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Altitudes_Gdal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltitudesBatch_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadeTile_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadeTile_Gdal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColourShadeTile_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColourShadeTile_Gdal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReliefView_Ours)->Unit(benchmark::kMillisecond);

} // namespace
