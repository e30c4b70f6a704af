// Road network cells: loading and decoding every cell of Monaco's network (our writer, from
// tests/data/routing/monaco.osm.gz) in each stored form, and random node reads over a synthetic
// network of 1,000,000 nodes through the 30-cell cache.
//   zlib form (ours: read, inflate, convert, lay out) against zlib's own uncompress of the same stored
//   cells (its floor); the series form against the zlib form on the same records (aim: decoding the
//   series no slower than inflating).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/memory_file.h"
#include "bench_pairs.h"
#include "osm_road_network.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"

namespace {

namespace rn = orvan_roadnet;

const rn::DatosOsm& Monaco() {
    static const rn::DatosOsm datos = [] {
        rn::DatosOsm d;
        std::string error;
        rn::LeeOsm(std::string(ORVAN_SOURCE_DIR) + "/tests/data/routing/monaco.osm.gz", d, error);
        return d;
    }();
    return datos;
}

// A block of Monaco in one form, read once.
struct Red {
    std::vector<uint8_t> bytes;
    std::unique_ptr<TFicheroZVKdatos> fichero;
    TRedesMapa redes;
    explicit Red(int32_t compresion) {
        rn::OpcionesRed o;
        o.compresion = compresion;
        o.celda_grados = 0.004; // about 60 cells
        bytes = rn::EscribeBloque({rn::ConstruyeRed(Monaco(), o).red});
        fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                                     int32_t(bytes.size()));
        DString error;
        redes.Lee_Redes(*fichero, 1, 0, nullptr, error);
    }
    // Every cell loaded and decoded afresh; the decoded bytes.
    int64_t CargaTodo() {
        TRedMapa& r = *redes.principal;
        r.LiberaCeldas();
        for (TCeldaRed& c : r.celdas)
            c.datos.reset();
        int64_t total = 0;
        if (!r.CargaTodas()) return -1;
        for (const TCeldaRed& c : r.celdas)
            total += c.datos->tam_decodificado;
        return total;
    }
    // Every record of every node, as one text.
    std::string Registros() {
        CargaTodo();
        TRedMapa& r = *redes.principal;
        std::string s;
        for (int32_t n = 0; n < r.num_nodos; ++n) {
            const uint8_t* tramos = nullptr;
            const uint8_t* nodo = r.Nodo(n, &tramos);
            s += std::to_string(red::Cabecera(nodo));
            for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l)
                s += " " + std::to_string(red::Destino(nodo, l, n)) + "," +
                     std::to_string(LoadLE32(red::Tramo(tramos, red::IndiceTramo(nodo, l)) + 4));
            s += "\n";
        }
        return s;
    }
};

Red& Zlib() {
    static Red r(rn::kCompresionZlib);
    return r;
}

Red& Series() {
    static Red r(rn::kCompresionSeries);
    return r;
}

// zlib's uncompress of every stored cell of the zlib block: the bytes it gives.
int64_t Uncompress(std::vector<uint8_t>& salida) {
    Red& r = Zlib();
    const TRedMapa& red = *r.redes.principal;
    int64_t total = 0;
    for (int32_t c = 0; c < red.NumCeldas(); ++c) {
        const uint8_t* reg = r.bytes.data() + red.pos_directorio + int64_t(c) * 66;
        const int32_t decodificado = int32_t(LoadLE32(reg + 24)), almacenado = int32_t(LoadLE32(reg + 28));
        const int64_t pos = int64_t(LoadLE64(reg + 32));
        salida.resize(size_t(decodificado));
        uLongf n = uLongf(decodificado);
        if (uncompress(salida.data(), &n, r.bytes.data() + pos, uLong(almacenado)) != Z_OK) return -1;
        total += int64_t(n);
    }
    return total;
}

void BM_MonacoCellsZlib_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Zlib().CargaTodo());
}

void BM_MonacoCellsZlib_Uncompress(benchmark::State& state) {
    std::vector<uint8_t> salida;
    for (auto _ : state)
        benchmark::DoNotOptimize(Uncompress(salida));
}

void BM_MonacoCellsSeries_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Series().CargaTodo());
}

// Random node reads over 1,000,000 nodes in 125 cells: most reads load a cell through the cache.
void BM_RandomNodes1M_Ours(benchmark::State& state) {
    static Red* grande = [] {
        rn::Red r;
        for (int32_t c = 0; c < 125; ++c) {
            rn::Celda cel;
            cel.oeste = 7.0f + 0.01f * float(c % 25);
            cel.este = cel.oeste + 0.01f;
            cel.sur = 43.0f + 0.01f * float(c / 25);
            cel.norte = cel.sur + 0.01f;
            cel.tramos.resize(2); // one edge each way, shared by the cell's links
            for (int32_t i = 0; i < 8000; ++i) {
                const int32_t g = c * 8000 + i;
                rn::Nodo n;
                n.x = 1 + i % 16000;
                n.y = 1 + (i * 7) % 16000;
                n.compacto = true;
                if (i > 0) n.enlaces.push_back({g - 1, 1, true, false, 0xFFFF});
                if (i + 1 < 8000) n.enlaces.push_back({g + 1, 0, true, false, 0xFFFF});
                cel.nodos.push_back(n);
            }
            r.celdas.push_back(std::move(cel));
        }
        auto* red = new Red(rn::kCompresionSeries);
        red->bytes = rn::EscribeBloque({r});
        red->fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, red->bytes.data(),
                                                          int32_t(red->bytes.size()));
        DString error;
        red->redes.Lee_Redes(*red->fichero, 1, 0, nullptr, error);
        return red;
    }();
    std::mt19937 azar(1);
    TRedMapa& r = *grande->redes.principal;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Nodo(int32_t(azar() % 1000000u)));
}

BENCHMARK(BM_MonacoCellsZlib_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonacoCellsZlib_Uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonacoCellsSeries_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomNodes1M_Ours)->Unit(benchmark::kMicrosecond);

const bool kPairs =
    orvan_bench::Pair("Monaco's cells, zlib form", "BM_MonacoCellsZlib_Ours", "BM_MonacoCellsZlib_Uncompress",
                      "zlib uncompress",
                      [] {
                          std::vector<uint8_t> salida;
                          // Ours converts the older links, so it may give fewer bytes than it inflates;
                          // version 59 keeps them as stored.
                          return orvan_bench::SameCounts({{"decoded bytes", Zlib().CargaTodo(), Uncompress(salida)}});
                      }) &&
    orvan_bench::Pair("Monaco's cells, series form against zlib form", "BM_MonacoCellsSeries_Ours",
                      "BM_MonacoCellsZlib_Ours", "our zlib form",
                      [] { return orvan_bench::SameBytes("records", Series().Registros(), Zlib().Registros()); });

} // namespace
