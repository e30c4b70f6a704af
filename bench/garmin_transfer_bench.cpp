// A Garmin track log download: the tests' scripted Garmin receiver on a pseudo-terminal holds one track
// of 2,000 points (D310 header, D301 points); ours identifies the receiver and reads the track log
// through the Garmin protocol, against gpsbabel's Garmin serial host reading the same receiver into GPX
// (whole process). Before timing, both must get the same number of points. Ours reads the log in the
// default fast mode, which pauses 5 ms before each acknowledgement it sends ahead: at least 10 s of the
// download is that pause (the rest of an exchange costs about what gpsbabel's does). 2,000 points keep a
// repetition to seconds; 10,000 took over a minute a run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_pairs.h"
#include "bench_results.h"
#include "engine/gps/garmin_fake_receiver.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/gps_state.h"
#include "gps/protocols/serial_link.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"
#include "test_support/pseudo_terminal.h"
#include "tracks/tracks.h"

namespace {

using test_support::F32Garmin;
using test_support::PaqueteGarmin;
using test_support::ReceptorGarminFalso;
using test_support::U32Garmin;

constexpr int kPuntos = 2000;

std::string Semicirculos(double lat, double lon) {
    return U32Garmin(uint32_t(int32_t(lat * 2147483648.0 / 180.0))) +
           U32Garmin(uint32_t(int32_t(lon * 2147483648.0 / 180.0)));
}

// The receiver on its pseudo-terminal, listed as serial port 0, for the whole program.
struct Banco {
    std::filesystem::path carpeta;
    ReceptorGarminFalso receptor; // answers on the pseudo-terminal's thread: outlives it
    std::unique_ptr<test_support::PseudoTerminal> pty;
    Banco() {
        carpeta = std::filesystem::temp_directory_path() / ("orvan_garmin_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(carpeta);
        receptor.protocolos = ReceptorGarminFalso::Protocolos(
            {"L001", "A010", "A100", "D108", "A201", "D202", "D108", "D210", "A301", "D310", "D301"});
        receptor.tracks.push_back({99, std::string(1, '\x01') + char(1) + "RIDE" + '\0'});
        const uint32_t t0 = 946684800u;
        for (int i = 0; i < kPuntos; ++i)
            receptor.tracks.push_back({34, Semicirculos(43.70 + i * 1e-5, 7.40 + i * 1e-5) +
                                               U32Garmin(t0 + uint32_t(i)) + F32Garmin(50.0f) + F32Garmin(1.0e25f) +
                                               std::string(1, i == 0 ? '\x01' : '\x00')});
        pty = std::make_unique<test_support::PseudoTerminal>(carpeta.string());
        pty->Atiende([this](const std::string& b) { return receptor.Responde(b); });
        Config().Comm_Timeout_Garmin = 300;
    }
    ~Banco() {
        pty->Atiende(nullptr);
        pty.reset();
        std::error_code e;
        std::filesystem::remove_all(carpeta, e);
    }
};

Banco& B() {
    static Banco b;
    return b;
}

// Our download: identification and the track log; the points read, -1 when it failed.
int64_t Nuestros() {
    B();
    TPuertoCom enlace;
    if (!enlace.TRscombase::Abre(0, 9600, false)) return -1;
    TProtocoloGarmin garmin;
    TDatosReceptor datos;
    TErrorPr error;
    int64_t puntos = -1;
    try {
        if (garmin.Identifica(nullptr, &datos, &enlace, true, 2, error)) {
            VectorP<TTrack> tracks(2, 2, true);
            garmin.Lee_Tracks(nullptr, tracks, &enlace, true);
            puntos = 0;
            for (int i = 0; i < tracks.Count(); ++i)
                puntos += tracks[i]->NumPuntos();
        }
    } catch (const TErrorPr&) {
        puntos = -1;
    } catch (const TXErrorRScom&) {
        puntos = -1;
    }
    enlace.Cierra();
    return puntos;
}

// gpsbabel's download into GPX; the points, -1 when it failed.
int64_t Gpsbabel(std::string* gpx) {
    B();
    std::string salida;
    const std::string orden = "timeout 120 gpsbabel -t -i garmin -f " + B().pty->Esclavo() + " -o gpx -F -";
    if (!orvan_bench::CommandOutput(orden, salida)) return -1;
    int64_t puntos = 0;
    for (size_t i = salida.find("<trkpt"); i != std::string::npos; i = salida.find("<trkpt", i + 1))
        ++puntos;
    if (gpx) *gpx = std::move(salida);
    return puntos;
}

orvan_bench::Verdict MismosPuntos() {
    const int64_t nuestros = Nuestros();
    const int64_t suyos = Gpsbabel(nullptr);
    if (nuestros < 0) return {false, "our download failed"};
    if (suyos < 0) return {false, "gpsbabel did not run"};
    return orvan_bench::SameCounts({{"track points downloaded", nuestros, suyos}});
}

const bool kPar = orvan_bench::Pair(
    "Download a 2,000-point Garmin track log (gpsbabel, whole process; ours: 5 ms pause per record)",
    "BM_GarminTrackLog", "BM_GpsbabelTrackLog", "gpsbabel", [] { return orvan_bench::TimesOnly(MismosPuntos()); });

void BM_GarminTrackLog(benchmark::State& state) {
    B();
    for (auto _ : state)
        if (Nuestros() != kPuntos) {
            state.SkipWithError("the download failed");
            break;
        }
}
// One download a repetition on both sides (each takes seconds); three repetitions give the median.
BENCHMARK(BM_GarminTrackLog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_GpsbabelTrackLog(benchmark::State& state) {
    B();
    for (auto _ : state)
        if (Gpsbabel(nullptr) != kPuntos) {
            state.SkipWithError("gpsbabel failed");
            break;
        }
}
BENCHMARK(BM_GpsbabelTrackLog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
