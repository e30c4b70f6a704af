// Working on the map: a tap to the program's selection callback on a device viewer of 800 x 480 showing
// five tracks of 200,000 points (aim: under 16 ms), and the altitudes of 100,000 points over the SRTM
// window of Monaco (tests/data/terrain, from N43E007) against gdallocationinfo -valonly on the same points
// of the tile itself (aim: at least as fast). The peer runs as a process over a file of the points, as a
// user runs it, and answers the sample of the cell each point falls in (the nodata value -32768 in a void).
// Two rows: the relief layer's sample of each point's cell, the same question (same values everywhere, the
// window's one void inland included: both answer -32768 there); and the viewer's altitude service, which
// interpolates the four samples around the point and passes over a void corner, so a row that gives times
// only, its values checked against the bilinear of gdallocationinfo's samples at the four corners.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_pairs.h"
#include "viewer_scene.h"
#include "geodesy/datums.h"
#include "graphics/image_format.h"
#include "maps/elevation_model.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"

namespace {

using bench_viewer::Carga_Tabla_Datums;
using bench_viewer::Grados;
using bench_viewer::kMonaco;

// ---- A tap to the selection callback --------------------------------------------------------------------

constexpr int kTracks = 5;
constexpr int kPuntosTrack = 200000;

int g_selecciones = 0;
void OyeSeleccion(void*) {
    ++g_selecciones;
}

// The viewer over Monaco at 1 px per metre with five tracks crossing the view: each a zig-zag of small
// steps along its own row (y = 80, 160, ... 400), so that every point lies in view.
struct Escena {
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
    Escena() {
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        visor.CallbacksDevice().objeto_selecc.Set(&OyeSeleccion, nullptr);
        // A tap selects data elements (not only maps and relief), as with attachments playing on click.
        Config().OnClickPlayAttached = true;
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        dc.SetProyeccion(tm);
        dc.CenterOn(kMonaco, 1.0f);
        for (int t = 0; t < kTracks; ++t) {
            auto* track = new TTrack;
            const double fila = 80.0 * (t + 1);
            for (int i = 0; i < kPuntosTrack; ++i) {
                TPuntVol v;
                const double x = 20.0 + 760.0 * i / kPuntosTrack;
                const double y = fila + ((i & 1) ? 3.0 : -3.0);
                dc.ScreenToGeoD(x, y, v.punto);
                track->Anyade_Punto(v, -1);
            }
            DString error;
            datos.Anyade_Objeto(track, error);
        }
        visor.Actu_Rect_Datos(true, nullptr, 0);
        dc.SetProyeccion(tm);
        dc.CenterOn(kMonaco, 1.0f);
    }
};

void BM_TapToSelection(benchmark::State& state) {
    Escena escena;
    int tap = 0;
    for (auto _ : state) {
        // Alternate between two tracks so that every tap changes the selection.
        const int x = 300 + (tap % 7) * 20, y = (tap % 2) ? 160 : 320;
        ++tap;
        const int antes = g_selecciones;
        escena.visor.MouseDown(x, y, 1, 0);
        escena.visor.MouseUp(x, y, 1);
        if (g_selecciones != antes + 1) {
            state.SkipWithError("a tap on a track did not reach the selection callback");
            return;
        }
    }
    state.counters["points"] = double(kTracks) * kPuntosTrack;
}
BENCHMARK(BM_TapToSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Altitudes over the SRTM window ----------------------------------------------------------------------

constexpr int kAncho = 241, kAlto = 181;
constexpr int kPuntosAltura = 100000;
constexpr double kVacio = -32768.0; // the SRTM no-data value
const std::string kTerreno = std::string(ORVAN_SOURCE_DIR) + "/tests/data/terrain/";

std::string Lee(const std::string& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The Monaco window (monaco.bil and its header) as a relief layer of the viewer's data set.
bool AnyadeMonaco(TDatos_Orvandal& datos) {
    const std::string bil = Lee(kTerreno + "monaco.bil");
    if (bil.size() != size_t(kAncho * kAlto * 2)) return false;
    auto lector = std::make_unique<TDibIGformat>();
    if (!lector->Crea(kAncho, -kAlto, 16)) return false;
    for (int r = 0; r < kAlto; ++r)
        std::memcpy(lector->GetBits() + size_t(r) * size_t(lector->LineSizeBytes()),
                    bil.data() + size_t(r) * kAncho * 2, size_t(kAncho) * 2);
    auto modelo = std::make_unique<Tdem>();
    DString error;
    const std::string cabecera = Lee(kTerreno + "monaco.hdr") + "|Projection GEOGRAPHIC\nDatum WGS84\n";
    if (!modelo->Abre_Con_Lector(std::move(lector), DString(cabecera.c_str()), error)) return false;
    auto* relieve = new TRelieve;
    relieve->PonModelo(std::move(modelo));
    return datos.Relieves().AnyadeRelieve(relieve, -1);
}

// Points a quarter cell past a grid node (south-east) of the window, where the nearest sample and the
// cell's own agree, as the altitude tests' samples are made.
const std::vector<std::pair<double, double>>& Puntos() {
    static const std::vector<std::pair<double, double>> puntos = [] {
        std::vector<std::pair<double, double>> v;
        std::mt19937 azar(1201);
        std::uniform_int_distribution<int> columna(0, kAncho - 2), fila(0, kAlto - 2);
        for (int i = 0; i < kPuntosAltura; ++i)
            v.emplace_back(7.35 + (columna(azar) + 0.25) / 1200.0, 43.80 - (fila(azar) + 0.25) / 1200.0);
        return v;
    }();
    return puntos;
}

std::string FicheroPuntos() {
    static const std::string fichero = [] {
        const std::string f = orvan_bench::TempFile("points.txt");
        std::FILE* out = std::fopen(f.c_str(), "w");
        for (const auto& [lon, lat] : Puntos())
            std::fprintf(out, "%.9f %.9f\n", lon, lat);
        std::fclose(out);
        return f;
    }();
    return fichero;
}

const std::string kTile =
    "/vsizip/" + std::string(ORVAN_SOURCE_DIR) + "/tests/data/terrain/N43E007.hgt.zip/N43E007.hgt";

// The Monaco window in a viewer's data set, for both of our rows.
struct Alturas {
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
    TCapaRelieve* capa = nullptr;
    bool abierta = false;
    Alturas() {
        visor.SetDatos(&datos);
        Carga_Tabla_Datums();
        if (AnyadeMonaco(datos)) capa = dynamic_cast<TCapaRelieve*>(datos.Relieves().Relieve(0));
        abierta = capa != nullptr;
    }
    // The relief layer's sample of the cell a point falls in: the no-data value in a void.
    float Muestra(const TPuntoCoord& p) { return capa->AlturaEn(p, -9999.0f, Tdem::kModoMuestra); }
};

bool MuestrasNuestras(std::vector<double>& alturas) {
    Alturas a;
    if (!a.abierta) return false;
    alturas.clear();
    for (const auto& [lon, lat] : Puntos())
        alturas.push_back(double(a.Muestra(Grados(lon, lat))));
    return true;
}

bool AlturasNuestras(std::vector<double>& alturas) {
    Alturas a;
    if (!a.abierta) return false;
    TAltServer& servidor = a.visor;
    alturas.clear();
    for (const auto& [lon, lat] : Puntos()) {
        TPuntoCoord p = Grados(lon, lat);
        int pendiente = 0;
        // A point whose four samples are all void has no altitude.
        alturas.push_back(servidor.GetAltitude(p, pendiente) ? double(p.altitude) : kVacio);
    }
    return true;
}

// gdallocationinfo's answers for the points of a file (one "lon lat" a line), n of them.
bool Gdal(const std::string& fichero, size_t n, std::vector<double>& alturas) {
    std::string salida;
    if (!orvan_bench::CommandOutput("gdallocationinfo -valonly -wgs84 '" + kTile + "' < '" + fichero + "'", salida))
        return false;
    std::istringstream s(salida);
    alturas.clear();
    double v;
    while (s >> v)
        alturas.push_back(v);
    return alturas.size() == n;
}

bool AlturasGdal(std::vector<double>& alturas) {
    return Gdal(FicheroPuntos(), Puntos().size(), alturas);
}

// The bilinear of gdallocationinfo's samples at the four grid nodes around each point: a void corner
// (-32768) passed over for the other corner of its edge, an edge of two voids for the other edge, as the
// viewer's altitude service reads them; kVacio where all four are void.
bool BilinealGdal(std::vector<double>& alturas) {
    const std::string fichero = orvan_bench::TempFile("corners.txt");
    std::FILE* out = std::fopen(fichero.c_str(), "w");
    if (!out) return false;
    for (const auto& [lon, lat] : Puntos()) {
        const double c = std::floor((lon - 7.35) * 1200.0), f = std::floor((43.80 - lat) * 1200.0);
        for (const auto& [dc, df] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
            std::fprintf(out, "%.9f %.9f\n", 7.35 + (c + dc) / 1200.0, 43.80 - (f + df) / 1200.0);
    }
    std::fclose(out);
    std::vector<double> esquinas;
    if (!Gdal(fichero, Puntos().size() * 4, esquinas)) return false;
    alturas.clear();
    for (size_t i = 0; i < Puntos().size(); ++i) {
        // The point as our point type holds it (whole units of 2^-32 of a turn), as the service reads it.
        const TPuntoCoord p = Grados(Puntos()[i].first, Puntos()[i].second);
        const double lon = p.Longitud(), lat = p.Latitud();
        const double fx = (lon - 7.35) * 1200.0 - std::floor((lon - 7.35) * 1200.0);
        const double fy = (43.80 - lat) * 1200.0 - std::floor((43.80 - lat) * 1200.0);
        const double* e = &esquinas[i * 4];
        const auto borde = [](double a, double b, double t) {
            if (a == kVacio) return b;
            if (b == kVacio) return a;
            return a * (1.0 - t) + b * t;
        };
        const double arriba = borde(e[0], e[1], fx), abajo = borde(e[3], e[2], fx);
        alturas.push_back(borde(arriba, abajo, fy));
    }
    return true;
}

void BM_Altitudes_Ours(benchmark::State& state) {
    Alturas a;
    if (!a.abierta) {
        state.SkipWithError("the Monaco window did not open");
        return;
    }
    for (auto _ : state) {
        double suma = 0.0;
        for (const auto& [lon, lat] : Puntos())
            suma += double(a.Muestra(Grados(lon, lat)));
        benchmark::DoNotOptimize(suma);
    }
}
BENCHMARK(BM_Altitudes_Ours)->Unit(benchmark::kMillisecond);

void BM_Altitudes_ViewerService(benchmark::State& state) {
    Alturas a;
    if (!a.abierta) {
        state.SkipWithError("the Monaco window did not open");
        return;
    }
    TAltServer& servidor = a.visor;
    for (auto _ : state) {
        double suma = 0.0;
        for (const auto& [lon, lat] : Puntos()) {
            TPuntoCoord p = Grados(lon, lat);
            int pendiente = 0;
            servidor.GetAltitude(p, pendiente);
            suma += p.altitude;
        }
        benchmark::DoNotOptimize(suma);
    }
}
BENCHMARK(BM_Altitudes_ViewerService)->Unit(benchmark::kMillisecond);

void BM_Altitudes_Gdallocationinfo(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> alturas;
        if (!AlturasGdal(alturas)) {
            state.SkipWithError("gdallocationinfo failed");
            return;
        }
    }
}
BENCHMARK(BM_Altitudes_Gdallocationinfo)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kMuestras = orvan_bench::Pair(
    "altitudes of 100,000 points over the SRTM tile, the sample of each point's cell", "BM_Altitudes_Ours",
    "BM_Altitudes_Gdallocationinfo", "gdallocationinfo", [] {
        std::vector<double> nuestras, gdal;
        if (!MuestrasNuestras(nuestras)) return orvan_bench::Verdict{false, "our altitudes failed"};
        if (!AlturasGdal(gdal)) return orvan_bench::Verdict{false, "gdallocationinfo failed"};
        return orvan_bench::SameValues("sample", nuestras.data(), gdal.data(), nuestras.size(), 0.0, "m");
    });

// Float interpolation on our side, double in the check: under a millimetre on altitudes of a thousand metres.
const bool kAlturas = orvan_bench::Pair(
    "altitudes of 100,000 points over the SRTM tile, the viewer's bilinear (gdallocationinfo: each point's "
    "sample; times only)",
    "BM_Altitudes_ViewerService", "BM_Altitudes_Gdallocationinfo", "gdallocationinfo", [] {
        std::vector<double> nuestras, gdal;
        if (!AlturasNuestras(nuestras)) return orvan_bench::Verdict{false, "our altitudes failed"};
        if (!BilinealGdal(gdal)) return orvan_bench::Verdict{false, "gdallocationinfo failed"};
        return orvan_bench::TimesOnly(orvan_bench::SameValues("altitude against the bilinear of gdal's samples",
                                                              nuestras.data(), gdal.data(), nuestras.size(), 0.001,
                                                              "m"));
    });

} // namespace
