// Listing of the serial devices (serial_devices.h) through the device folder and the serial driver's
// port query.
#include "platform/serial_devices.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/file_system.h"

namespace orvan_platform {
namespace {

std::mutex g_cerrojo;
std::string g_carpeta;       // empty: "/dev"
std::string g_carpeta_clase; // empty: "/sys/class/tty"

constexpr const char* kCarpetaPorDefecto = "/dev";
constexpr const char* kClasePorDefecto = "/sys/class/tty";
// How many folders above a tty's device the USB device with its product text may lie: the interface
// (ttyACM) or the interface and the port (ttyUSB) come between.
constexpr int kNivelesProducto = 3;
// Labels longer than this are cut: the product text is the device's own bytes.
constexpr size_t kMaxEtiqueta = 100;
constexpr const char* kSubcarpetaPorId = "serial/by-id";
// Name prefixes of the device kinds, in the order they are listed.
constexpr const char* kPrefijos[] = {"ttyUSB", "ttyACM", "ttyS"};

bool EsDispositivoCaracter(const std::string& ruta) {
    struct stat st {};
    return stat(ruta.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A built-in port that the driver knows as present: the kernel makes ttyS0..ttyS31 whether or not a
// UART stands behind them, and reports "unknown" for the missing ones.
bool EsPuertoSerieReal(const std::string& ruta) {
    int fd = open(ruta.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct serial_struct info {};
    bool real = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return real;
}

std::vector<std::string> Entradas(const std::string& carpeta) {
    std::vector<std::string> nombres;
    ListFolder(carpeta.c_str(), [&](const char* nombre, bool, int64_t) { nombres.emplace_back(nombre); });
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

std::string Base(const std::string& ruta) {
    const size_t barra = ruta.find_last_of('/');
    return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

// The first line of a small text file of the class folder, printable bytes only; empty when unreadable.
std::string PrimeraLinea(const std::string& ruta) {
    FILE* f = std::fopen(ruta.c_str(), "rb");
    if (f == nullptr) return std::string();
    char buf[256];
    const size_t n = std::fread(buf, 1, sizeof(buf), f);
    std::fclose(f);
    std::string linea;
    for (size_t i = 0; i < n && buf[i] != '\n' && buf[i] != '\0' && linea.size() < kMaxEtiqueta; ++i)
        if (static_cast<unsigned char>(buf[i]) >= 0x20 && buf[i] != 0x7f) linea += buf[i];
    const size_t primero = linea.find_first_not_of(' ');
    if (primero == std::string::npos) return std::string();
    return linea.substr(primero, linea.find_last_not_of(' ') - primero + 1);
}

std::string CarpetaClase() {
    std::lock_guard<std::mutex> l(g_cerrojo);
    return g_carpeta_clase.empty() ? std::string(kClasePorDefecto) : g_carpeta_clase;
}

} // namespace

void SetSerialClassFolder(const char* folder) {
    std::lock_guard<std::mutex> l(g_cerrojo);
    g_carpeta_clase = folder ? folder : "";
}

std::string SerialDeviceLabel(const std::string& device) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(device, ec);
    const std::string nombre = Base(ec ? device : real.string());
    if (nombre.empty() || nombre == "." || nombre == "..") return std::string();
    const std::filesystem::path tty = std::filesystem::path(CarpetaClase()) / nombre / "device";
    std::filesystem::path carpeta = std::filesystem::canonical(tty, ec);
    if (ec) return std::string();
    for (int nivel = 0; nivel <= kNivelesProducto && !carpeta.empty(); ++nivel) {
        const std::string producto = PrimeraLinea((carpeta / "product").string());
        if (!producto.empty()) return producto;
        if (carpeta == carpeta.parent_path()) break;
        carpeta = carpeta.parent_path();
    }
    const std::filesystem::path driver = std::filesystem::canonical(tty / "driver", ec);
    return ec ? std::string() : Base(driver.string()).substr(0, kMaxEtiqueta);
}

std::string SerialDeviceName(const std::string& device) {
    if (device.empty() || !EsDispositivoCaracter(device)) return std::string();
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(device, ec);
    return ec ? device : real.string();
}

void SetSerialDeviceFolder(const char* folder) {
    std::lock_guard<std::mutex> l(g_cerrojo);
    g_carpeta = folder ? folder : "";
}

std::string SerialDeviceFolder() {
    std::lock_guard<std::mutex> l(g_cerrojo);
    return g_carpeta.empty() ? std::string(kCarpetaPorDefecto) : g_carpeta;
}

std::vector<std::string> ListSerialDevices() {
    const std::string carpeta = SerialDeviceFolder();
    std::vector<std::string> dispositivos;
    const std::string por_id = carpeta + "/" + kSubcarpetaPorId;
    for (const std::string& nombre : Entradas(por_id)) {
        std::string ruta = por_id + "/" + nombre;
        if (EsDispositivoCaracter(ruta)) dispositivos.push_back(ruta);
    }
    const std::vector<std::string> nombres = Entradas(carpeta);
    for (const char* prefijo : kPrefijos) {
        const std::string p(prefijo);
        for (const std::string& nombre : nombres) {
            if (nombre.compare(0, p.size(), p) != 0 || nombre.size() == p.size()) continue;
            if (!std::all_of(nombre.begin() + p.size(), nombre.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            std::string ruta = carpeta + "/" + nombre;
            if (!EsDispositivoCaracter(ruta)) continue;
            if (p == "ttyS" && !EsPuertoSerieReal(ruta)) continue;
            dispositivos.push_back(ruta);
        }
    }
    return dispositivos;
}

} // namespace orvan_platform
