// NMEA decoding: every sentence of a 20 MB log (the receiver logs of tests/data/receivers repeated) through
// the sentence check and the dispatch of the NMEA toolkit, against gpsdecode (gpsd-clients) decoding the
// same bytes into JSON, whole process. Before timing, the distinct positions gpsdecode reports must all be
// among ours (or come from sentences that themselves declare no fix, which we do not take as fixes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "bench_pairs.h"
#include "bench_results.h"
#include "gpsdecode_runs.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"

namespace {

constexpr size_t kTamanyo = 20u * 1024 * 1024;
using Sitio = std::pair<int32_t, int32_t>; // point words, as the records store them

struct Datos {
    std::string uno;  // every log once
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
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(ORVAN_SOURCE_DIR) + "/tests/data/receivers"))
            if (e.path().extension() == ".log") {
                std::ifstream f(e.path());
                std::stringstream ss;
                ss << f.rdbuf();
                uno += ss.str();
                if (!uno.empty() && uno.back() != '\n') uno += '\n';
            }
        while (todo.size() < kTamanyo)
            todo += uno;
        fichero = orvan_bench::TempFile("nmea20mb.log");
        fichero_uno = orvan_bench::TempFile("nmea_once.log");
        std::ofstream(fichero, std::ios::binary) << todo;
        std::ofstream(fichero_uno, std::ios::binary) << uno;
    }
};

Datos& D() {
    static Datos d;
    return d;
}

// Decodes every line; the positions of the fixes into `sitios`, and those of sentences declaring no fix
// into `sin_fix` (when given). Answers the fixes.
int64_t Decodifica(const std::string& texto, std::set<Sitio>* sitios, std::set<Sitio>* sin_fix) {
    NmeaParserState s;
    TDatosGPSActual d;
    TErrorPr error;
    std::string linea, anterior;
    int64_t fijos = 0;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        linea.assign(texto, inicio, fin - inicio);
        inicio = fin + 1;
        if (!NmeaCheckSentence(s, linea.c_str(), error)) continue;
        int r = NmeaParseDispatch(s, d, nullptr, anterior.c_str());
        if (s.tipo == "GLL") r = Lee_GLL(s, d, nullptr);
        anterior = s.tipo.c_str();
        if (r != 0 && d.fixValido) {
            ++fijos;
            if (sitios) sitios->insert({d.posicion.lon, d.posicion.lat});
        } else if (sin_fix && (s.tipo == "GGA" || s.tipo == "RMC" || s.tipo == "GLL")) {
            const int a = s.tipo == "GLL" ? 1 : s.tipo == "GGA" ? 2 : 3;
            TPuntoCoord p;
            if (Lee_Posicion(s, p, s.Palabra(a), s.Palabra(a + 1), s.Palabra(a + 2), s.Palabra(a + 3), 0))
                sin_fix->insert({p.lon, p.lat});
        }
    }
    return fijos;
}

bool Cerca(const std::set<Sitio>& sitios, const Sitio& s) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (sitios.count({s.first + dx, s.second + dy})) return true;
    return false;
}

orvan_bench::Verdict MismasPosiciones() {
    std::set<Sitio> nuestros, sin_fix;
    Decodifica(D().uno, &nuestros, &sin_fix);
    std::string json;
    if (!orvan_bench::Gpsdecode(D().fichero_uno, &json)) return {false, "gpsdecode did not run"};
    std::set<Sitio> suyos;
    std::istringstream in(json);
    std::string l;
    while (std::getline(in, l)) {
        if (l.find("\"class\":\"TPV\"") == std::string::npos) continue;
        const size_t m = l.find("\"mode\":"), a = l.find("\"lat\":"), o = l.find("\"lon\":");
        if (m == std::string::npos || a == std::string::npos || o == std::string::npos) continue;
        if (std::atoi(l.c_str() + m + 7) < 2) continue;
        TPuntoCoord p;
        p.De_Doubles(std::strtod(l.c_str() + o + 6, nullptr), std::strtod(l.c_str() + a + 6, nullptr));
        suyos.insert({p.lon, p.lat});
    }
    int64_t halladas = 0;
    for (const Sitio& s : suyos)
        halladas += Cerca(nuestros, s) || Cerca(sin_fix, s);
    return orvan_bench::SameCounts(
        {{"distinct positions of gpsdecode found among ours", halladas, int64_t(suyos.size())}});
}

const bool kPar = orvan_bench::Pair("Decode a 20 MB NMEA log (gpsdecode -j, whole process)", "BM_NmeaDecode20MB",
                                    "BM_Gpsdecode20MB", "gpsdecode", MismasPosiciones);

void BM_NmeaDecode20MB(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(Decodifica(D().todo, nullptr, nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(D().todo.size()));
}

void BM_Gpsdecode20MB(benchmark::State& state) {
    orvan_bench::CorreGpsdecode(state, D().fichero, D().todo.size());
}

BENCHMARK(BM_NmeaDecode20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gpsdecode20MB)->Unit(benchmark::kMillisecond);

} // namespace
