// The live position: one fix of the own receiver handed to the fleet and processed by the device viewer's
// real-time message (NuevoPuntoGPS with its proximity, speed-camera and automatic-map steps) with 15,000
// speed cameras and 50,000 alarm waypoints loaded (aim: under 10 ms a fix); and fix to finished frame of an
// 800 x 480 view with the demonstration's drive, at 1 and 10 fixes a second on the stepped clock, as p50/p95
// counters (aim: p95 under 50 ms). The fixes are handed to the fleet in this process, as the reader thread
// hands them after decoding (the decoding has its own benchmark, nmea_decode_bench). No peer: gpsd through
// gpsfake decodes and serves positions but draws no map, so no row compares with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "alarm_settings.h"
#include "base/time_values.h"
#include "gps/live/fleet.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/gps_events.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer_scene.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr int kAncho = 800, kAlto = 480;
constexpr int kCamaras = 15000;
constexpr int kBalizasAlarma = 50000;
constexpr double kMetrosGrado = 111195.0;

uint32_t g_tick = 1000;
uint32_t Reloj() {
    return g_tick;
}
bool Delante(void*) {
    return true;
}

// The viewer over Monaco, the window in front, on the stepped clock.
struct Vivo {
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
    TControlFlota* flota = nullptr;
    double segundos = 1700000000.0;
    Vivo() {
        bench_viewer::Carga_Tabla_Datums();
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(&datos);
        visor.Callbacks().app_visible.Set(&Delante, nullptr);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = kAncho;
        dc.height = kAlto;
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        dc.SetProyeccion(tm);
        dc.CenterOn(bench_viewer::kMonaco, 1.0f);
    }
    ~Vivo() { GetTickCountAdv_SetSource(nullptr); }

    // The own receiver's fix at the i-th place of a walk north-east from the harbour, a second apart; it
    // becomes the current mobile's position.
    void Fix(int i) {
        TDatosGPSActual d;
        const double metros = 12.0 * (i % 2000);
        d.posicion.De_Doubles(7.4246 + metros / (kMetrosGrado * std::cos(43.73 * M_PI / 180.0)),
                              43.7347 + 0.5 * metros / kMetrosGrado);
        segundos += 1.0;
        d.hora.SetSegs1970(segundos);
        d.horaValida = d.fechaValida = d.fixValido = true;
        d.satelites = 8;
        d.hdop = 1.0f;
        d.velocidad = 12.0f;
        d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        d.protocolo = "NMEA";
        bool cambiado = false;
        flota->RecibePosicion(0, d, cambiado);
        flota->SetIndiceMovilActual(0);
    }
};

// ---- One fix with many cameras and alarm waypoints ---------------------------------------------------------

// Cameras and alarm waypoints scattered over the walk's square (0.3 by 0.2 degrees), from a fixed seed.
void Carga_Alarmas(TDatos_Orvandal_Duvari& datos) {
    uint32_t semilla = 105;
    auto azar = [&semilla] {
        semilla = semilla * 1664525u + 1013904223u;
        return (semilla >> 8) / 16777216.0;
    };
    bench_alarms::Alarmas_Sin_Sonido();
    auto* camaras = new TBalizasPOIs(nullptr, true);
    for (int i = 0; i < kCamaras; ++i) {
        auto* b = new TBaliza(camaras);
        b->punto = bench_viewer::Grados(7.35 + 0.3 * azar(), 43.65 + 0.2 * azar());
        b->radio_alarma = 200;
        b->SetVelocidad(5);
        camaras->Inserta(b, -1, false);
    }
    camaras->Ordena(TBalizasBase::CompararLatitud);
    datos.POIs().Anyade(camaras, -1, true);
    auto* alarmas = new TBalizas;
    for (int i = 0; i < kBalizasAlarma; ++i) {
        auto* b = new TBaliza(alarmas);
        b->punto = bench_viewer::Grados(7.35 + 0.3 * azar(), 43.65 + 0.2 * azar());
        b->radio_alarma = 100;
        alarmas->Inserta(b, -1, false);
    }
    DString error;
    if (!datos.Anyade_Objeto(alarmas, error)) std::fprintf(stderr, "alarm waypoints: %s\n", error.c_str());
}

void BM_NuevoPuntoGPS_Por_Fix(benchmark::State& state) {
    Vivo v;
    Carga_Alarmas(v.datos);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        v.Fix(i++);
        g_tick += 1000;
        state.ResumeTiming();
        v.visor.MsgTiempoReal(int(kTiempoRealFix), 0);
    }
    state.counters["cameras"] = kCamaras;
    state.counters["alarm_waypoints"] = kBalizasAlarma;
}
BENCHMARK(BM_NuevoPuntoGPS_Por_Fix)->Unit(benchmark::kMillisecond);

// ---- Fix to finished frame ---------------------------------------------------------------------------------

// Fixes at the given rate (1 or 10 a second): the time from the fix handed to the fleet to the frame painted
// when the viewer asked for one; fixes that ask for no frame (the paint throttle) count as no sample.
void BM_FixToFrame(benchmark::State& state) {
    const uint32_t paso_ms = 1000u / uint32_t(state.range(0));
    Vivo v;
    v.visor.Abre_Archivo_SinThread((std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.gpx").c_str(),
                                   "/norecent /noShowError");
    bench_viewer::Destino destino(kAncho, kAlto);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        g_tick += paso_ms;
        const auto inicio = std::chrono::steady_clock::now();
        const int antes = v.visor.PeticionesRepintado();
        v.Fix(i++);
        v.visor.MsgTiempoReal(int(kTiempoRealFix), 0);
        if (v.visor.PeticionesRepintado() != antes) {
            v.visor.RepintateI(destino.dc, nullptr, false);
            const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
            ms.push_back(d.count() * 1000.0);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
    }
    state.counters["frames"] = double(ms.size());
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    }
}
BENCHMARK(BM_FixToFrame)->ArgName("hz")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
