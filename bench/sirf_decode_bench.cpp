// SiRF binary decoding: the SiRF star V log of tests/data/receivers/sirf repeated to 20 MB, through the
// frame reader (start and end markers, length, checksum) and the navigation and tracker decoders, against
// gpsdecode (gpsd-clients) decoding the same bytes into JSON, whole process. Before timing, each of the
// distinct positions gpsdecode reports with a fix must lie within 2 m of one of ours and each of ours
// within 2 m of one of its. The fix counts are printed, not compared: gpsdecode reports the navigation
// message and the geodetic message of one second each as a fix, and leaves out some of either.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_pairs.h"
#include "bench_results.h"
#include "gpsdecode_runs.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "gps/gps_state.h"
#include "gps/protocols/sirf_protocol.h"

namespace {

constexpr size_t kTamanyo = 20u * 1024 * 1024;
constexpr double kToleranciaMetros = 2.0;
constexpr double kMetrosGrado = 111320.0;
using Sitio = std::pair<double, double>; // longitude, latitude in degrees

struct Datos {
    std::string uno;  // the log once
    std::string todo; // repeated to 20 MB
    std::string fichero;
    std::string fichero_uno;
    Datos() {
        DString error;
        const char* datos = std::getenv("ORVAN_DATA_DIR");
        if (ListaDatums().Numero() == 0 && !(datos && ListaDatums().Lee(error, datos))) {
            std::fprintf(stderr, "set ORVAN_DATA_DIR to the build's data folder (datum table)\n");
            std::exit(1);
        }
        std::ifstream f(std::string(ORVAN_SOURCE_DIR) + "/tests/data/receivers/sirf/sirfstarv.log", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        uno = ss.str();
        if (uno.empty()) {
            std::fprintf(stderr, "tests/data/receivers/sirf/sirfstarv.log not readable\n");
            std::exit(1);
        }
        while (todo.size() < kTamanyo)
            todo += uno;
        fichero = orvan_bench::TempFile("sirf20mb.log");
        fichero_uno = orvan_bench::TempFile("sirf_once.log");
        std::ofstream(fichero, std::ios::binary) << todo;
        std::ofstream(fichero_uno, std::ios::binary) << uno;
    }
};

Datos& D() {
    static Datos d;
    return d;
}

// Frames every byte of the text and decodes the navigation and tracker messages, as the protocol does
// for its reader; the positions of the fixes into `sitios` when given. Answers the fixes.
int64_t Decodifica(const std::string& texto, std::vector<Sitio>* sitios) {
    TProtocolo_Sirf sirf;
    size_t pos = 0;
    const TProtocolo_Sirf::FuenteSirf fuente = [&](int n) {
        const size_t k = std::min(size_t(n < 0 ? 0 : n), texto.size() - pos);
        std::string r(texto, pos, k);
        pos += k;
        return r;
    };
    TListaDatosGPS lista;
    int64_t fijos = 0;
    while (pos < texto.size()) {
        TPaqueteSirf paquete;
        TErrorPr error;
        if (!sirf.Lee_Trama_Sirf(fuente, paquete, error) || paquete.datos.empty()) continue;
        const int id = uint8_t(paquete.datos[0]);
        if (id == TProtocolo_Sirf::kMsgNavegacion && TProtocolo_Sirf::Lee_Navegacion_Sirf(paquete, lista) &&
            lista.Actual()->fixValido) {
            ++fijos;
            if (sitios) {
                double lon = 0, lat = 0;
                lista.Actual()->posicion.A_Doubles(lon, lat);
                sitios->push_back({lon, lat});
            }
        } else if (id == TProtocolo_Sirf::kMsgSatelites) {
            TProtocolo_Sirf::Lee_Satelites_Sirf(paquete, lista);
        }
    }
    return fijos;
}

double Numero(const std::string& l, const char* clave, bool& hay) {
    const std::string k = std::string("\"") + clave + "\":";
    const size_t i = l.find(k);
    hay = i != std::string::npos;
    return hay ? std::strtod(l.c_str() + i + k.size(), nullptr) : 0.0;
}

bool Cerca(const std::vector<Sitio>& sitios, const Sitio& s) {
    for (const Sitio& o : sitios) {
        const double dn = (o.second - s.second) * kMetrosGrado;
        const double de = (o.first - s.first) * kMetrosGrado * std::cos(s.second * M_PI / 180.0);
        if (std::hypot(dn, de) < kToleranciaMetros) return true;
    }
    return false;
}

orvan_bench::Verdict MismasPosiciones() {
    std::vector<Sitio> nuestros;
    const int64_t fijos = Decodifica(D().uno, &nuestros);
    std::string json;
    if (!orvan_bench::Gpsdecode(D().fichero_uno, &json)) return {false, "gpsdecode did not run"};
    std::vector<Sitio> suyos;
    std::istringstream in(json);
    for (std::string l; std::getline(in, l);) {
        if (l.find("\"class\":\"TPV\"") == std::string::npos) continue;
        bool m = false, a = false, o = false;
        const double modo = Numero(l, "mode", m), lat = Numero(l, "lat", a), lon = Numero(l, "lon", o);
        if (!m || !a || !o || modo < 2) continue;
        suyos.push_back({lon, lat});
    }
    int64_t suyos_cerca = 0, nuestros_cerca = 0;
    for (const Sitio& s : suyos)
        suyos_cerca += Cerca(nuestros, s);
    for (const Sitio& s : nuestros)
        nuestros_cerca += Cerca(suyos, s);
    std::fprintf(stderr, "sirf_decode: our navigation fixes %lld, gpsdecode fix reports %zu\n",
                 static_cast<long long>(fijos), suyos.size());
    return orvan_bench::SameCounts({
        {"gpsdecode fixes within 2 m of one of ours", suyos_cerca, int64_t(suyos.size())},
        {"our fixes within 2 m of one of gpsdecode's", nuestros_cerca, int64_t(nuestros.size())},
    });
}

const bool kPar = orvan_bench::Pair("Decode a 20 MB SiRF binary log (gpsdecode -j, whole process)", "BM_SirfDecode20MB",
                                    "BM_GpsdecodeSirf20MB", "gpsdecode", MismasPosiciones);

void BM_SirfDecode20MB(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(Decodifica(D().todo, nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(D().todo.size()));
}

void BM_GpsdecodeSirf20MB(benchmark::State& state) {
    orvan_bench::CorreGpsdecode(state, D().fichero, D().todo.size());
}

BENCHMARK(BM_SirfDecode20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpsdecodeSirf20MB)->Unit(benchmark::kMillisecond);

} // namespace
