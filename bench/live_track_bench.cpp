// The live track log: the intake of one fix with recording on (every fix recorded) into a live track that
// already holds 100,000 points (aim under 0.5 ms), and the minute's save of a 1,000,000-point TRK live
// track (aim under 10 ms): the save appends the points recorded since the last one and rewrites the
// summary line kept up to date as points were appended. The big tracks are filled as the recording fills
// them between fixes (in time order, gaps linked), then the timed work runs as the live position runs it.
// No peer: no other program records a live track this way. Before timing, a recording's file read back
// must hold its recorded points.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/time_values.h"
#include "bench_pairs.h"
#include "gps/gps_state.h"
#include "gps/live/mobile.h"
#include "platform/system_clock.h"
#include "settings/config.h"
#include "track_walk.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0 = 1700000000.0;
constexpr int kPuntosIntake = 100000;
constexpr int kPuntosGuardado = 1000000;
// Fixes a second: the minute between two saves brings this many points.
constexpr int kFijosMinuto = 60;
// The gap limit of the recording at one fix a second.
constexpr double kHueco = 900.0;
// The newest points a save keeps out of the thinning beyond the configured count (the live position's).
constexpr int kPuntosExtraCompletos = 4;

TDatosGPSActual Fijo(int n) {
    double lon = 0, lat = 0, alt = 0;
    bench_walk::Lugar(2.0 * n, lon, lat, alt);
    TDatosGPSActual d;
    d.posicion.De_Doubles(lon, lat);
    d.posicion.altitude = float(alt);
    d.hora.SetSegs1970(kT0 + n);
    d.horaValida = true;
    d.fechaValida = true;
    d.fixValido = true;
    d.satelites = 8;
    d.hdop = 1.0f;
    d.protocolo = "NMEA";
    d.ultimaFrase = "GPGGA,";
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    d.simulado = true; // the device clock is moved by the benchmark only
    return d;
}

void AdelantaReloj(double segundos) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    TTempsUTC(ahora + TDifTemps(segundos)).Set_Hora_PC();
}

// The recording settings: every fix recorded, no backup file, all points kept in memory.
void Ajustes() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    bench_walk::Datums();
    Config().GravarTrack_MovingMap = 1;
    Config().GravarTrack_MovingMap_BAK = false;
    Config().Modo_Intervalo_Grabacion = 0;
    Config().Intervalo_Grabacion = 1;
    Config().ViewTrackRecordingPoints = 2 * kPuntosGuardado;
    TDatosMovilMovingMap::ReiniciaEstadoProceso();
}

// The recorded point of fix n, as the recording inserts it.
TPuntVol Punto(int n) {
    const TDatosGPSActual d = Fijo(n);
    TPuntVol p;
    p.punto = d.posicion;
    p.tiempo = d.hora.Segs1970();
    return p;
}

// A mobile recording into a TRK file that already holds `puntos` points, fed one fix a second.
struct Grabacion {
    explicit Grabacion(const char* nombre, int puntos) : fichero(orvan_bench::TempFile(nombre)) {
        Ajustes();
        std::filesystem::remove(fichero);
        track.SetNombre(TStringNomFitx(fichero.c_str()));
        movil.Asigna_Track(&track);
        for (; n < puntos; ++n)
            track.Anyade_Punto_Temps(Punto(n), kHueco);
        track.recalcular = 1;
        track.Recalculate(true, false, true, nullptr);
    }
    ~Grabacion() { orvan_platform::ResetSimulatedClock(); }
    void Siguiente() { movil.Anyade(true, Fijo(n++), true); }
    std::string fichero;
    TTrack track;
    TDatosMovilMovingMap movil{nullptr, nullptr};
    int n = 0;
};

// The file holds every recorded point but the provisional tip; empty when so, else what is wrong.
std::string ElFicheroGuardaLosPuntos() {
    Grabacion g("live_check.trk", 1000);
    AdelantaReloj(61.0);
    g.Siguiente();
    TTrack leido;
    DString error;
    if (!leido.LeeEx(TStringNomFitx(g.fichero.c_str()), error, nullptr, false, ""))
        return std::string("the live track file does not read back: ") + error.c_str();
    if (leido.NumPuntos() != g.track.NumPuntos() - 1)
        return "the saved live track holds " + std::to_string(leido.NumPuntos()) + " points, not " +
               std::to_string(g.track.NumPuntos() - 1);
    return std::string();
}

void BM_LiveIntake100k(benchmark::State& state) {
    const std::string mal = ElFicheroGuardaLosPuntos();
    if (!mal.empty()) {
        state.SkipWithError(mal.c_str());
        return;
    }
    Grabacion g("live_intake.trk", kPuntosIntake);
    // The first fix of a recording saves the whole track at once; the timed fixes come within the minute
    // that follows (the minute's save is BM_LiveSave1M's).
    g.Siguiente();
    for (auto _ : state)
        g.Siguiente();
    state.counters["points"] = double(g.track.NumPuntos());
}

void BM_LiveSave1M(benchmark::State& state) {
    Grabacion g("live_save.trk", kPuntosGuardado);
    // The appending save goes on from the file's signature line, which a recording track keeps from its
    // start (firma:1); a track without a signature state is written whole at every save (firma:0).
    if (state.range(0) == 0) g.track.firmando.reset();
    DString error;
    // The first save writes the file whole; the timed ones are the minute's appends that follow.
    if (!g.track.GravateAppendReduciendo(error, int(Config().ViewTrackRecordingPoints) + kPuntosExtraCompletos)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kFijosMinuto; ++i, ++g.n)
            g.track.Anyade_Punto_Temps(Punto(g.n), kHueco);
        state.ResumeTiming();
        if (!g.track.GravateAppendReduciendo(error, int(Config().ViewTrackRecordingPoints) + kPuntosExtraCompletos)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["points"] = double(g.track.NumPuntos());
    state.counters["file_MB"] = double(std::filesystem::file_size(g.fichero)) / (1024.0 * 1024.0);
}

BENCHMARK(BM_LiveIntake100k)->Unit(benchmark::kMicrosecond)->Iterations(200);
// Without a signature state every save rewrites the 88 MB file whole (seconds each): two saves a repetition
// show that cost; the appending saves, under a millisecond, take ten.
BENCHMARK(BM_LiveSave1M)->ArgName("firma")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LiveSave1M)->ArgName("firma")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
