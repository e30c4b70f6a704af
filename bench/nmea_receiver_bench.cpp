// The NMEA receiver's latency: a receiver on a pseudo-terminal writes a GGA/RMC pair at 1 and at 10 Hz
// while the program's link polls the NMEA protocol as the real-time reader does; each run is the time
// from the pair's first byte written to the poll that returns its RMC. Aim: 95th percentile under 5 ms.
// No peer at this level: gpsd compares only with the whole path from the port to the live position.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/terminal_protocol.h"
#include "platform/serial_devices.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace {

using Reloj = std::chrono::steady_clock;

// An NMEA sentence with its checksum and line end.
std::string Frase(const std::string& cuerpo) {
    unsigned suma = 0;
    for (const char c : cuerpo)
        suma ^= static_cast<unsigned char>(c);
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", suma);
    return "$" + cuerpo + cola;
}

// The GGA/RMC pair of second n of the day.
std::string Par(int n, std::string& hora) {
    char h[16];
    std::snprintf(h, sizeof h, "%02d%02d%02d", (n / 3600) % 24, (n / 60) % 60, n % 60);
    hora = h;
    return Frase("GPGGA," + hora + ",4344.000,N,00725.000,E,1,08,0.9,45.0,M,47.0,M,,") +
           Frase("GPRMC," + hora + ",A,4344.000,N,00725.000,E,010.0,090.0,151219,,");
}

// A pseudo-terminal listed as serial port 0 (COM1) through a device folder of its own.
class Receptor {
public:
    Receptor() {
        char nombre[256] = {};
        if (openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(esclavo_, &t);
        cfmakeraw(&t);
        tcsetattr(esclavo_, TCSANOW, &t);
        carpeta_ = std::filesystem::temp_directory_path() / ("orvan_nmea_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(carpeta_);
        std::filesystem::create_symlink(nombre, carpeta_ / "ttyUSB0");
        orvan_platform::SetSerialDeviceFolder(carpeta_.c_str());
        Config().Dispositivos_Puertos = "";
        TTablaPuertosSerie::Refresca();
        ok_ = true;
    }
    ~Receptor() {
        orvan_platform::SetSerialDeviceFolder("");
        if (maestro_ >= 0) close(maestro_);
        if (esclavo_ >= 0) close(esclavo_);
        std::error_code e;
        std::filesystem::remove_all(carpeta_, e);
    }
    bool Ok() const { return ok_; }
    void Escribe(const std::string& texto) {
        for (size_t hecho = 0; hecho < texto.size();) {
            const ssize_t n = write(maestro_, texto.data() + hecho, texto.size() - hecho);
            if (n <= 0) return;
            hecho += size_t(n);
        }
    }

private:
    int maestro_ = -1;
    int esclavo_ = -1;
    std::filesystem::path carpeta_;
    bool ok_ = false;
};

// range(0): the pairs per second.
void BM_NmeaReceiverLatency(benchmark::State& state) {
    const int hercios = int(state.range(0));
    const auto periodo = std::chrono::microseconds(1000000 / hercios);
    Receptor receptor;
    TPuertoCom enlace;
    if (!receptor.Ok() || !enlace.TRscombase::Abre(0, 4800, true)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TProtocoloNMEA nmea;
    std::vector<double> latencias;
    int segundo = 36000;
    for (auto _ : state) {
        std::string hora;
        const std::string par = Par(segundo++, hora);
        // The receiver writes at its pace on its own thread while the reader is already waiting.
        std::atomic<int64_t> escrito{0};
        std::thread escritor([&] {
            std::this_thread::sleep_for(periodo);
            escrito = Reloj::now().time_since_epoch().count();
            receptor.Escribe(par);
        });
        VectorP<TDatosGPSActual> lista(4, 4, true);
        lista.Inserta(new TDatosGPSActual());
        bool llegado = false;
        for (int intento = 0; intento < 50 && !llegado; ++intento) {
            TErrorPr error;
            try {
                nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr);
            } catch (const TErrorPr&) {
            }
            const TDatosGPSActual* d = lista[lista.Count() - 1];
            const std::string frase = d->ultimaFrase.c_str();
            llegado = frase.rfind("GPRMC," + hora, 0) == 0;
        }
        const int64_t fin = Reloj::now().time_since_epoch().count();
        escritor.join();
        if (!llegado) {
            state.SkipWithError("the pair never came back");
            break;
        }
        const double segundos = std::chrono::duration<double>(Reloj::duration(fin - escrito.load())).count();
        state.SetIterationTime(segundos);
        latencias.push_back(segundos * 1000.0);
    }
    if (!latencias.empty()) {
        std::sort(latencias.begin(), latencias.end());
        state.counters["p95_ms"] = latencias[std::min(latencias.size() - 1, latencias.size() * 95 / 100)];
    }
}
BENCHMARK(BM_NmeaReceiverLatency)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NmeaReceiverLatency)->Arg(10)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
