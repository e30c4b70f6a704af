// The live position: one fix of the own receiver handed to the fleet and processed by the device viewer's
// real-time message (NuevoPuntoGPS with its proximity, speed-camera and automatic-map steps) with 15,000
// speed cameras and 50,000 alarm waypoints loaded (aim: under 10 ms a fix); and fix to finished frame of an
// 800 x 480 view with the demonstration's drive, at 1 and 10 fixes a second on the stepped clock, as p50/p95
// counters (aim: p95 under 50 ms), first with the fixes handed to the fleet in this process, then with a
// GGA/RMC pair written to a pseudo-terminal and read back through the serial link and the NMEA protocol as
// the reader thread reads it. Peer: gpsd on its own pseudo-terminal, the same pairs written to it and its
// TPV report read from its socket on the loopback (after both decoded the same position).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alarm_settings.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/live/fleet.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/terminal_protocol.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/gps_events.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer_scene.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

#ifdef ORVAN_BENCH_PTY
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#endif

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

// The own receiver's track log goes to a folder of its own in the temporary folder (TMPDIR), removed at the
// end, never to the folder the benchmark was started in.
struct CarpetaTracks {
    std::string ruta;
    DString antes;
    CarpetaTracks() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "orvan_live_tracks_XXXXXX").string();
        if (mkdtemp(plantilla.data()) == nullptr) {
            std::fprintf(stderr, "live position bench: no folder for the track log in %s\n", plantilla.c_str());
            std::exit(1);
        }
        ruta = plantilla;
        antes = Config().Recorded_Tracks4.d_str();
        Config().Recorded_Tracks4 = ruta.c_str();
    }
    ~CarpetaTracks() {
        Config().Recorded_Tracks4 = antes.c_str();
        std::error_code e;
        std::filesystem::remove_all(ruta, e);
    }
    CarpetaTracks(const CarpetaTracks&) = delete;
    CarpetaTracks& operator=(const CarpetaTracks&) = delete;
};

// The viewer over Monaco, the window in front, on the stepped clock.
struct Vivo {
    CarpetaTracks tracks;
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

// ---- A GGA/RMC pair over a pseudo-terminal -----------------------------------------------------------------

#ifdef ORVAN_BENCH_PTY

// One NMEA sentence with its checksum.
std::string Frase(const std::string& cuerpo) {
    unsigned suma = 0;
    for (const char c : cuerpo)
        suma ^= unsigned(uint8_t(c));
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", suma);
    return "$" + cuerpo + cola;
}

// Degrees as NMEA's degrees and minutes, six decimals of a minute.
std::string GradosMinutos(double v, int cifras) {
    const double a = std::fabs(v);
    const int g = int(a);
    char t[32];
    std::snprintf(t, sizeof t, "%0*d%09.6f", cifras, g, (a - g) * 60.0);
    return t;
}

// The i-th place of the walk (as Vivo::Fix) as a GGA/RMC pair, a second apart from 10:00:00.
struct Par {
    double lon = 0.0, lat = 0.0;
    std::string texto;
};
Par Par_NMEA(int i) {
    Par p;
    const double metros = 12.0 * (i % 2000);
    p.lon = 7.4246 + metros / (kMetrosGrado * std::cos(43.73 * M_PI / 180.0));
    p.lat = 43.7347 + 0.5 * metros / kMetrosGrado;
    const int s = 36000 + i % 50000;
    char hora[16];
    std::snprintf(hora, sizeof hora, "%02d%02d%02d.00", s / 3600 % 24, s / 60 % 60, s % 60);
    const std::string lat = GradosMinutos(p.lat, 2) + ",N";
    const std::string lon = GradosMinutos(p.lon, 3) + ",E";
    p.texto = Frase(std::string("GPGGA,") + hora + "," + lat + "," + lon + ",1,08,1.0,10.0,M,47.0,M,,") +
              Frase(std::string("GPRMC,") + hora + ",A," + lat + "," + lon + ",23.3,45.0,160926,,,A");
    return p;
}

bool Cerca(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// The viewer with a receiver on a pseudo-terminal (serial port 0), read as the reader thread reads it.
struct VivoPty {
    Vivo v;
    test_support::TempFolder carpeta{"live_pty"};
    test_support::PseudoTerminal pty{carpeta.Root()};
    TPuertoCom enlace;
    TProtocoloNMEA nmea;
    TListaDatosGPS lista;
    bool ok = false;
    VivoPty() {
        v.visor.Abre_Archivo_SinThread((std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.gpx").c_str(),
                                       "/norecent /noShowError");
        ok = pty.Ok() && enlace.TRscombase::Abre(0, 4800, true);
    }
    // Writes the pair and reads records until the fix of that position reached the fleet: false when none
    // came within the protocol's waits.
    bool Fix(const Par& par) {
        pty.Envia(par.texto);
        TErrorPr error;
        for (int vuelta = 0; vuelta < 20; ++vuelta) {
            if (nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr) <= 0) return false;
            const TDatosGPSActual d = *lista.Actual();
            v.flota->SetDatosGPS(d);
            if (!d.fixValido || !Cerca(d.posicion.Longitud(), par.lon) || !Cerca(d.posicion.Latitud(), par.lat))
                continue;
            bool cambiado = false;
            v.flota->RecibePosicion(0, d, cambiado);
            v.flota->SetIndiceMovilActual(0);
            return true;
        }
        return false;
    }
};

void Percentiles(benchmark::State& state, std::vector<double>& ms) {
    state.counters["frames"] = double(ms.size());
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

// The pair written to the pseudo-terminal to the frame painted (when the throttle asks for one); the
// stepped clock advances by the rate's period, the pseudo-terminal runs in real time.
void BM_PtyFixToFrame(benchmark::State& state) {
    const uint32_t paso_ms = 1000u / uint32_t(state.range(0));
    VivoPty p;
    if (!p.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    bench_viewer::Destino destino(kAncho, kAlto);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        g_tick += paso_ms;
        const Par par = Par_NMEA(i++);
        const auto inicio = std::chrono::steady_clock::now();
        const int antes = p.v.visor.PeticionesRepintado();
        if (!p.Fix(par)) {
            state.SkipWithError("the fix did not arrive");
            return;
        }
        p.v.visor.MsgTiempoReal(int(kTiempoRealFix), 0);
        if (p.v.visor.PeticionesRepintado() != antes) p.v.visor.RepintateI(destino.dc, nullptr, false);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        ms.push_back(s * 1000.0);
        state.SetIterationTime(s);
    }
    TPuntoCoord fix;
    float rumbo = 0.0f;
    int fuente = 0;
    TElementoGPS* movil = p.v.flota->MovilActual();
    const Par ultimo = Par_NMEA(i - 1);
    if (movil == nullptr || !p.v.flota->FixMovil(movil, fix, rumbo, fuente) || !Cerca(fix.Longitud(), ultimo.lon) ||
        !Cerca(fix.Latitud(), ultimo.lat))
        state.SkipWithError("the current mobile is not at the last position written");
    Percentiles(state, ms);
}
BENCHMARK(BM_PtyFixToFrame)
    ->ArgName("hz")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

// gpsd on a pseudo-terminal of its own, in the foreground, its reports on a loopback port.
class Gpsd {
public:
    explicit Gpsd(const std::string& dispositivo) {
        puerto_ = 29470 + int(getpid() % 500);
        pid_ = fork();
        if (pid_ == 0) {
            const std::string p = std::to_string(puerto_);
            execlp("gpsd", "gpsd", "-N", "-n", "-b", "-S", p.c_str(), dispositivo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Gpsd() {
        if (socket_ >= 0) close(socket_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Gpsd(const Gpsd&) = delete;
    Gpsd& operator=(const Gpsd&) = delete;

    // Connects (gpsd takes a moment to listen) and asks for JSON reports.
    bool Conecta() {
        for (int intento = 0; intento < 50 && socket_ < 0; ++intento) {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(puerto_));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                socket_ = s;
                break;
            }
            close(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (socket_ < 0) return false;
        // A report that does not come within 2 s ends the wait.
        timeval espera{2, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        const std::string watch = "?WATCH={\"enable\":true,\"json\":true};\n";
        return write(socket_, watch.data(), watch.size()) == ssize_t(watch.size());
    }
    // Reads reports until a TPV line at the position; false on a closed socket.
    bool EsperaTPV(const Par& par) {
        for (;;) {
            const size_t fin = pendiente_.find('\n');
            if (fin == std::string::npos) {
                char b[4096];
                const ssize_t n = read(socket_, b, sizeof b);
                if (n <= 0) return false;
                pendiente_.append(b, size_t(n));
                continue;
            }
            const std::string linea = pendiente_.substr(0, fin);
            pendiente_.erase(0, fin + 1);
            if (linea.find("\"class\":\"TPV\"") == std::string::npos) continue;
            if (Cerca(Campo(linea, "\"lat\":"), par.lat) && Cerca(Campo(linea, "\"lon\":"), par.lon)) return true;
        }
    }

private:
    static double Campo(const std::string& linea, const char* clave) {
        const size_t p = linea.find(clave);
        return p == std::string::npos ? 0.0 : std::strtod(linea.c_str() + p + std::strlen(clave), nullptr);
    }
    pid_t pid_ = -1;
    int puerto_ = 0;
    int socket_ = -1;
    std::string pendiente_;
};

// The same pairs through gpsd: written to its pseudo-terminal to its TPV report read from the socket.
void BM_Gpsd_PtyFixToTPV(benchmark::State& state) {
    test_support::TempFolder carpeta{"gpsd_pty"};
    test_support::PseudoTerminal pty{carpeta.Root()};
    Gpsd gpsd(pty.Esclavo());
    if (!pty.Ok() || !gpsd.Conecta()) {
        state.SkipWithError("gpsd could not be started on the pseudo-terminal");
        return;
    }
    // gpsd sets the line up and recognises the receiver from the first sentences (input that comes while it
    // tries line speeds is dropped): pairs are sent, untimed, until it reports one.
    int i = 0;
    bool listo = false;
    for (; i < 20 && !listo; ++i) {
        const Par par = Par_NMEA(i);
        pty.Envia(par.texto);
        listo = gpsd.EsperaTPV(par);
    }
    if (!listo) {
        state.SkipWithError("gpsd reported no position");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const Par par = Par_NMEA(i++);
        const auto inicio = std::chrono::steady_clock::now();
        pty.Envia(par.texto);
        if (!gpsd.EsperaTPV(par)) {
            state.SkipWithError("gpsd gave no report of the position");
            return;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        ms.push_back(s * 1000.0);
        state.SetIterationTime(s);
    }
    Percentiles(state, ms);
}
BENCHMARK(BM_Gpsd_PtyFixToTPV)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

#endif // ORVAN_BENCH_PTY

} // namespace
