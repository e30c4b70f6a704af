// The set of loaded maps and the map index at their pace, pinned to two cores (taskset -c 0,1):
// - a full frame of Monaco at 800 x 480 painted by the set of loaded maps (the build's demonstration vector
//   map over its relief, both opened from the index as the program opens them, with the background first
//   and the shading pass), warm (aim under 16 ms)
//   and cold (the vector cells' cache emptied before each frame);
// - the map index over a folder of 500 map files (250 names of the Monaco vector map, hard links of one
//   file, and 250 calibration files of images): the scan that indexes them all afresh, and the read of the
//   index file "indexmap.dat" the scan wrote (aim under 200 ms).
// No peer library keeps such a set or index, so the run reports our time alone. The datum table and the
// maps come from the build's data folder (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "graphics/imagen.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "maps/relief.h"
#include "model/dataset/loaded_elements.h"
#include "settings/config.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAncho = 800, kAlto = 480;
constexpr double kCentroLon = 7.4230, kCentroLat = 43.7355;
constexpr double kMetrosPixel = 2.5;
constexpr int kFicheros = 500;
const std::string kDatos = ORVAN_DATA_DIR;

void Datums() {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error, ORVAN_DATA_DIR)) {
        std::fprintf(stderr, "datum table: %s\n", error.c_str());
        std::exit(1);
    }
}

// A folder of this process under the temporary folder, emptied at the end.
struct Carpeta {
    fs::path ruta;
    explicit Carpeta(const char* nombre) {
        ruta = fs::temp_directory_path() / (std::string(nombre) + "_" + std::to_string(getpid()));
        fs::remove_all(ruta);
        fs::create_directories(ruta);
    }
    ~Carpeta() {
        std::error_code e;
        fs::remove_all(ruta, e);
    }
};

// The data set's map opening as the set asks it: the map read whole and added to the set.
TElementoGPS* AbreEnElConjunto(void* contexto, const TStringNomFitx& fichero, const char*) {
    auto* set = static_cast<TCjtoCharts*>(contexto);
    auto mapa = std::make_unique<TMapa>(set);
    DString error;
    if (!mapa->Lee(fichero, error, nullptr) || !set->Anyade_Mapa(mapa.get(), error)) return nullptr;
    return mapa.release();
}

// The set over the index of the build's demonstration maps, Monaco's best map opened, and a frame.
struct Monaco {
    Carpeta datos{"orvan_map_set_bench"};
    TIndiceMapas indice{nullptr};
    TRelieves relieves{nullptr};
    TCjtoCharts set{nullptr};
    TImagenIG imagen;
    IDCcoord dc;
    bool listo = false;
    bool sombreado_antes = false, relieves_antes = false;

    Monaco() {
        Datums();
        TCarpetasConocidas::Set_this_Path_de_AppData(datos.ruta.c_str());
        indice.carpetas_explicitas = (kDatos + "/maps").c_str();
        indice.Carga(nullptr, true);
        set.indice = &indice;
        set.relieves = &relieves;
        set.SetAbreFichero(AbreEnElConjunto, &set);
        TPuntoCoord centro;
        centro.De_Doubles(kCentroLon, kCentroLat);
        const int mejor = indice.MejorMapaEnPunto(centro, true, 0.0, 0, {});
        if (mejor < 0) return;
        auto* mapa = dynamic_cast<TMapa*>(set.AbreMapaIndice(false, mejor));
        auto* v = mapa ? dynamic_cast<TMapaVectorialFast*>(mapa->vectorial.get()) : nullptr;
        if (!v) return;
        // The relief under it, the index's best elevation file for the centre, opened as the program
        // opens it (a relief layer of the set's own), shaded over the maps.
        TConfig& c = Config();
        sombreado_antes = bool(c.DrawMapsShadingRelief);
        relieves_antes = bool(c.Pintar_Grid_Todo__DEM);
        c.DrawMapsShadingRelief = true;
        c.Pintar_Grid_Todo__DEM = true;
        relieves.mapas = &set;
        const int dem = indice.MejorDemEnPunto(centro, true);
        if (dem >= 0) {
            auto relieve = std::make_unique<TRelieve>(nullptr);
            DString error;
            if (relieve->Lee(indice.FicheroDem(dem), error, nullptr) && relieves.Anyade_Propio(relieve.get())) {
                relieve.release();
                set.Sincroniza_Relieves();
            } else {
                std::fprintf(stderr, "relief: %s\n", error.c_str());
            }
        } else {
            std::fprintf(stderr, "relief: none of %d elevation files indexed covers the centre\n", indice.NumDems());
        }
        imagen.CreaCompatible(kAncho, -kAlto, 16);
        dc.width = float(kAncho);
        dc.height = float(kAlto);
        dc.Set_hDC(imagen.RetornaHDC());
        dc.BeginPaintRasterizer(imagen.GetRasterizer());
        dc.SetProyeccion(v->proyeccion);
        vector3D p;
        if (!v->proyeccion.Proyecta(centro, p, v->datum)) return;
        const double s = 1.0 / kMetrosPixel;
        TMatriz3 m;
        m.m[0][0] = s, m.m[0][2] = kAncho / 2.0 - s * p.x;
        m.m[1][1] = -s, m.m[1][2] = kAlto / 2.0 + s * p.y;
        dc.SetScale(float(s));
        listo = dc.PushTransform(m, false, false, 1.0f);
    }
    ~Monaco() {
        set.Vacia();
        relieves.Vacia();
        Config().DrawMapsShadingRelief = sombreado_antes;
        Config().Pintar_Grid_Todo__DEM = relieves_antes;
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // Pixels of the frame that differ from the map background: a frame with Monaco's streets has many.
    int Pintados() {
        TColorIG fondo;
        Config().MapBackgroundColor(fondo);
        int n = 0;
        for (int y = 0; y < kAlto; y += 2)
            for (int x = 0; x < kAncho; x += 2)
                n += imagen.GetRasterizer()->GetPixel(TPointIG(x, y)).Col16bits_565() != fondo.Col16bits_565();
        return n * 4;
    }
    void Pinta() {
        TParamsPintaMapas params;
        params.flag1 = true; // the background first
        set.PintaMapas(dc, params, nullptr);
        benchmark::ClobberMemory();
    }
};

void BM_MonacoFrame_Warm(benchmark::State& state) {
    Monaco m;
    if (!m.listo) {
        state.SkipWithError("Monaco's map did not open from the index");
        return;
    }
    m.Pinta();
    if (m.Pintados() < kAncho * kAlto / 50) {
        state.SkipWithError("the frame shows too little of Monaco");
        return;
    }
    for (auto _ : state)
        m.Pinta();
    state.SetLabel("no peer; " + std::to_string(m.Pintados()) + " pixels drawn, " +
                   std::to_string(m.relieves.NumRelieves()) + " relief shaded");
}

void BM_MonacoFrame_Cold(benchmark::State& state) {
    Monaco m;
    if (!m.listo) {
        state.SkipWithError("Monaco's map did not open from the index");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CacheCeldasMPVF::Vacia();
        state.ResumeTiming();
        m.Pinta();
    }
    state.SetLabel("no peer; the vector cells read and decoded again, " + std::to_string(m.relieves.NumRelieves()) +
                   " relief shaded");
}

// A calibration file of an image map over a small rectangle near Monaco.
std::string Imp(int i) {
    const double lon0 = 7.0 + (i % 50) * 0.01, lat0 = 43.5 + (i / 50) * 0.01;
    const auto n = [](double v) { return std::to_string(v); };
    return "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
           "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=map" +
           std::to_string(i) + ".png\r\nBitmapWidth=1000\r\nBitmapHeight=1000\r\n</Map>\r\n<Calibration>\r\nP0=0,0,A," +
           n(lon0) + "," + n(lat0 + 0.01) + "\r\nP1=1000,1000,A," + n(lon0 + 0.01) + "," + n(lat0) +
           "\r\nP2=1000,0,A," + n(lon0 + 0.01) + "," + n(lat0 + 0.01) + "\r\n</Calibration>\r\n";
}

// The 500 files, the data root of the index file, and the index file written by a first scan.
struct Quinientos {
    Carpeta raiz{"orvan_map_index_bench"};
    fs::path mapas;
    DString maps_antes;
    double intervalo_antes = 0.0;

    Quinientos() {
        Datums();
        mapas = raiz.ruta / "Maps";
        fs::create_directories(mapas);
        fs::create_directories(raiz.ruta / "data");
        for (int i = 0; i < kFicheros / 2; ++i) {
            fs::create_hard_link(kDatos + "/maps/monaco.mpvf", mapas / ("monaco" + std::to_string(i) + ".mpvf"));
            std::ofstream(mapas / ("map" + std::to_string(i) + ".imp"), std::ios::binary) << Imp(i);
        }
        TCarpetasConocidas::Set_this_Path_de_AppData((raiz.ruta / "data").c_str());
        TConfig& c = Config();
        maps_antes = c.Maps2.texto.d_str();
        intervalo_antes = TDifTemps(c.Scan_forMaps_Interval).Segundos();
        c.Maps2.texto = mapas.c_str();
        c.Maps2.Parse(true);
        c.Scan_forMaps_Interval = TDifTemps(0);
    }
    ~Quinientos() {
        TConfig& c = Config();
        c.Maps2.texto = maps_antes.c_str();
        c.Maps2.Parse(true);
        c.Scan_forMaps_Interval = TDifTemps(intervalo_antes);
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
};

// Every file indexed afresh (no index file) and the index file written.
void BM_MapIndexScanOf500Files(benchmark::State& state) {
    Quinientos q;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::error_code e;
            TIndiceMapas vacio(nullptr);
            fs::remove(vacio.FicheroIndice().c_str(), e);
        }
        auto ix = std::make_unique<TIndiceMapas>(nullptr);
        state.ResumeTiming();
        ix->Carga(nullptr, true);
        n = ix->NumMapas();
        state.PauseTiming();
        ix.reset();
        state.ResumeTiming();
    }
    if (n != kFicheros) state.SkipWithError(("indexed " + std::to_string(n) + " of 500").c_str());
    state.SetLabel("no peer");
}

// The index file of the 500 files read back.
void BM_MapIndexReadOf500Files(benchmark::State& state) {
    Quinientos q;
    {
        TIndiceMapas ix(nullptr);
        ix.Carga(nullptr, true);
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ix = std::make_unique<TIndiceMapas>(nullptr);
        state.ResumeTiming();
        DString error;
        if (!ix->LeeIndice(error, nullptr)) {
            state.SkipWithError(error.c_str());
            return;
        }
        n = ix->NumMapas();
        state.PauseTiming();
        ix.reset();
        state.ResumeTiming();
    }
    if (n != kFicheros) state.SkipWithError(("read " + std::to_string(n) + " of 500").c_str());
    state.SetLabel("no peer");
}

} // namespace

BENCHMARK(BM_MonacoFrame_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonacoFrame_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIndexScanOf500Files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIndexReadOf500Files)->Unit(benchmark::kMillisecond);
