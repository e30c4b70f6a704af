// Field values: sorting 50,000 waypoints by their distance from a point against gpsbabel's radius
// filter (which sorts by distance too) on the same points as GPX, timed as the filter's run minus a
// plain conversion of that file; and formatting a million values of mixed magnitudes with their units
// against snprintf of the bare numbers with the same decimals.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "model/elements/element.h"
#include "model/fields/field_values.h"

namespace {

constexpr int kPuntos = 50000;
constexpr int kValores = 1000000;
constexpr double kLonCentro = 2.0, kLatCentro = 41.0;

// A waypoint that owns its coordinates and hands them out through CoordPtr, so the sort can ask it
// for its position as it would any other element.
class TPunto : public TElementoGPS {
public:
    TPunto(int i, double lon, double lat) : TElementoGPS(OBJ_BALIZA, nullptr) {
        SetNombre(("p" + std::to_string(i)).c_str());
        punto.De_Doubles(lon, lat);
    }
    // The argument is ignored because the point is fixed. The pointer leads into this object and
    // is valid only while the object lives.
    const TPuntoCoord* CoordPtr(int64_t) override { return &punto; }
    TPuntoCoord punto;
};

// Built once and shared by the sort and the gpsbabel runs: the same random points are kept as
// elements in memory and written to a GPX file, which the destructor removes.
struct TDatos {
    std::vector<std::unique_ptr<TPunto>> puntos;
    std::string gpx;
    TDatos() {
        // Distances on the ellipsoid need the datum table: $ORVAN_DATA_DIR names the build's data folder.
        DString error;
        const char* datos = std::getenv("ORVAN_DATA_DIR");
        // A table that is already loaded is kept. With an empty table, an unset variable or a
        // failed read ends the program before any point is made.
        if (ListaDatums().Numero() == 0 && !(datos && ListaDatums().Lee(error, datos))) {
            std::fprintf(stderr, "set ORVAN_DATA_DIR to the build's data folder (datum table)\n");
            std::exit(1);
        }
        // The fixed seed gives the same points in each run, so timings can be compared.
        std::mt19937 rnd(20);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        gpx = "/tmp/orvan_field_bench_" + std::to_string(getpid()) + ".gpx";
        FILE* f = std::fopen(gpx.c_str(), "w");
        std::fprintf(f, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\">\n");
        for (int i = 0; i < kPuntos; ++i) {
            // Longitude takes the first draw and latitude the second, giving 1 to 3 degrees east
            // and 40 to 42 degrees north.
            const double lon = kLonCentro + d(rnd), lat = kLatCentro + d(rnd);
            puntos.push_back(std::make_unique<TPunto>(i, lon, lat));
            std::fprintf(f, "<wpt lat=\"%.6f\" lon=\"%.6f\"><name>p%d</name></wpt>\n", lat, lon, i);
        }
        std::fprintf(f, "</gpx>\n");
        std::fclose(f);
    }
    ~TDatos() { std::remove(gpx.c_str()); }
};

TDatos& Datos() {
    static TDatos datos;
    return datos;
}

void BM_OrdenaPorDistancia50k(benchmark::State& state) {
    // Taken before the loop so that building the points and the file stays out of the timing.
    TDatos& d = Datos();
    TPuntoCoord centro;
    centro.De_Doubles(kLonCentro, kLatCentro);
    for (auto _ : state) {
        // The vector is refilled in creation order with the clock stopped; otherwise later passes
        // would sort points already in order. It receives raw pointers, and d.puntos keeps
        // ownership.
        state.PauseTiming();
        TVectorElementosGPS v(kPuntos, 100, false);
        for (auto& p : d.puntos)
            v.Inserta(p.get());
        state.ResumeTiming();
        TElementoGPS::Ordena_Por_Campo(v, CAMPO_DISTANCIA, 1, &centro);
        benchmark::DoNotOptimize(v[0]);
    }
}
BENCHMARK(BM_OrdenaPorDistancia50k)->Unit(benchmark::kMillisecond);

// Times a whole gpsbabel process, with its start, parsing and writing. An empty filtro leaves a
// plain conversion, whose time holds those same costs and can be subtracted.
void Gpsbabel(benchmark::State& state, const char* filtro) {
    TDatos& d = Datos();
    const std::string salida = d.gpx + ".out.gpx";
    const std::string orden =
        std::string("gpsbabel -i gpx -f ") + d.gpx + " " + filtro + " -o gpx -F " + salida + " 2>/dev/null";
    for (auto _ : state)
        if (std::system(orden.c_str()) != 0) state.SkipWithError("gpsbabel failed");
    std::remove(salida.c_str());
}
// The filter's share is the first minus the second.
void BM_GpsbabelRadius50k(benchmark::State& state) {
    // The centre must match kLatCentro and kLonCentro. The farthest corner is about 140 km away,
    // so a radius of 1000 km drops no point and all 50,000 get sorted.
    Gpsbabel(state, "-x radius,distance=1000K,lat=41,lon=2");
}
void BM_GpsbabelConversion50k(benchmark::State& state) {
    Gpsbabel(state, "");
}
// The work runs in a child process and barely shows in the CPU time from which the library picks
// its iteration count, so the count is fixed; the wall time is the one to read.
BENCHMARK(BM_GpsbabelRadius50k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GpsbabelConversion50k)->Unit(benchmark::kMillisecond)->Iterations(3);

struct TMuestra {
    int campo;
    TEnumTipoMagnitudes magnitud;
    double valor;
};

// The fixed seed makes both formatting benchmarks work on identical values.
std::vector<TMuestra> Muestras() {
    static const TMuestra tipos[] = {{713, MAG_ANILLO, 0}, {21, MAG_VELOCIDAD, 0}, {305, MAG_TIEMPO, 0},
                                     {41, MAG_ALTURA, 0},  {14, MAG_DISTANCIA, 0}, {322, MAG_DIFERENCIA_TIEMPO, 0}};
    std::mt19937 rnd(7);
    std::uniform_real_distribution<double> d(0.0, 20000.0);
    std::vector<TMuestra> v;
    for (int i = 0; i < kValores; ++i) {
        // The six kinds take turns, so i = 7 gets entry 1, field 21. The divisor must equal the
        // number of entries in tipos.
        TMuestra m = tipos[i % 6];
        m.valor = d(rnd);
        v.push_back(m);
    }
    return v;
}

void BM_TextoCampos1M(benchmark::State& state) {
    const std::vector<TMuestra> m = Muestras();
    const TParamsRetValCampo params(false, true, 0, 1, 0);
    for (auto _ : state) {
        size_t total = 0;
        for (const TMuestra& x : m) {
            TValCampo v;
            v.SetDouble(x.valor);
            TElementoGPS::Prepara_String_Campo_S(TEnumCampo(x.campo), v, params, x.magnitud);
            // Summing the lengths gives DoNotOptimize a result that depends on each text.
            total += size_t(v.texto.strlen());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TextoCampos1M)->Unit(benchmark::kMillisecond);

// The decimals are taken from our own formatted text before the timed loop, so snprintf alone is
// measured.
void BM_SnprintfNumeros1M(benchmark::State& state) {
    const std::vector<TMuestra> m = Muestras();
    std::vector<int> decimales;
    for (const TMuestra& x : m) {
        TValCampo v;
        v.SetDouble(x.valor);
        TElementoGPS::Prepara_String_Campo_S(TEnumCampo(x.campo), v, TParamsRetValCampo(), x.magnitud);
        const int p = v.texto.strchr('.');
        // Counts the characters after the point: "123.45" has p = 3 and length 6, giving 6 - 3 - 1
        // = 2. A text without a point gives 0.
        decimales.push_back(p < 0 ? 0 : v.texto.strlen() - p - 1);
    }
    for (auto _ : state) {
        size_t total = 0;
        char buf[64];
        for (size_t i = 0; i < m.size(); ++i)
            total += size_t(std::snprintf(buf, sizeof buf, "%.*f", decimales[i], m[i].valor));
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SnprintfNumeros1M)->Unit(benchmark::kMillisecond);

} // namespace
