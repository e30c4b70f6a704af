// Listing of the serial devices (serial_devices.h) through the device folder and the serial driver's
// port query.
#include "platform/serial_devices.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/file_system.h"

namespace orvan_platform {
namespace {

std::mutex g_cerrojo;
std::string g_carpeta; // empty: "/dev"

constexpr const char* kCarpetaPorDefecto = "/dev";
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

} // namespace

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
