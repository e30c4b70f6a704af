// The table of COM numbers and the port descriptions (serial_port_table.h).
//
// Stored form of "Com"/"Dispositivos_Puertos": entries "n=path" joined by ";", n a port number from 0
// to kMaxNumero; entries that do not read so are dropped when the table is next stored. A path that does
// not begin with "/" is taken in the data root (a profile's own device link).
#include "settings/serial_port_table.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "platform/serial_devices.h"
#include "settings/config.h"

namespace {

// "No device": the text of a port number that names no device.
constexpr int kTextoSinDispositivo = 5831;
// Highest port number handed out (the stored records keep the port in a plain int; 255 ports is far
// beyond any machine).
constexpr int kMaxNumero = 255;

std::mutex g_cerrojo;
std::vector<TDescPuertoSerie> g_descripciones;

// The device path of a table entry: a relative one lies in the data root (a profile's own device link).
std::string RutaDe(const std::vector<std::pair<int, std::string>>& tabla, int puerto) {
    for (const auto& [n, ruta] : tabla) {
        if (n != puerto) continue;
        if (ruta[0] == '/') return ruta;
        std::string raiz = TCarpetasConocidas::Ret_Path_AppData().c_str();
        if (!raiz.empty() && raiz.back() != '/') raiz += '/';
        return raiz + ruta;
    }
    return std::string();
}

// A port's description: the device's name and, when the kernel gives the device one, its label (its USB
// product, else its driver), read through the path the device is reached by.
TDescPuertoSerie Descripcion(int n, const std::string& nombre, const std::string& ruta) {
    TDescPuertoSerie d;
    d.puerto = n;
    d.nombre = "COM";
    d.nombre << (n + 1);
    d.descripcion = nombre.c_str();
    const std::string etiqueta = orvan_platform::SerialDeviceLabel(ruta);
    if (!etiqueta.empty()) d.descripcion << " (" << etiqueta.c_str() << ")";
    return d;
}

std::string Guarda(const std::vector<std::pair<int, std::string>>& tabla) {
    std::string texto;
    for (const auto& [n, ruta] : tabla) {
        if (!texto.empty()) texto += ';';
        texto += std::to_string(n) + "=" + ruta;
    }
    return texto;
}

} // namespace

DString TDescPuertoSerie::Texto() const {
    return descripcion.IsEmpty() ? nombre : descripcion;
}

std::vector<std::pair<int, std::string>> TTablaPuertosSerie::Lee_Tabla() {
    std::vector<std::pair<int, std::string>> tabla;
    const std::string texto = Config().Dispositivos_Puertos.d_str().c_str();
    std::set<int> usados;
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fin = texto.find(';', inicio);
        if (fin == std::string::npos) fin = texto.size();
        const std::string entrada = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        const size_t igual = entrada.find('=');
        if (igual == std::string::npos || igual == 0 || igual + 1 >= entrada.size()) continue;
        const std::string numero = entrada.substr(0, igual);
        if (numero.size() > 3 ||
            !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int n = std::atoi(numero.c_str());
        if (n > kMaxNumero || usados.count(n)) continue;
        usados.insert(n);
        tabla.emplace_back(n, entrada.substr(igual + 1));
    }
    return tabla;
}

void TTablaPuertosSerie::Refresca() {
    const std::vector<std::string> dispositivos = orvan_platform::ListSerialDevices();
    std::vector<std::pair<int, std::string>> tabla = Lee_Tabla();
    std::vector<TDescPuertoSerie> lista;
    for (const std::string& ruta : dispositivos) {
        auto it = std::find_if(tabla.begin(), tabla.end(), [&](const auto& e) { return e.second == ruta; });
        int n = -1;
        if (it != tabla.end()) {
            n = it->first;
        } else {
            for (int libre = 0; libre <= kMaxNumero && n < 0; ++libre)
                if (std::none_of(tabla.begin(), tabla.end(), [&](const auto& e) { return e.first == libre; }))
                    n = libre;
            if (n < 0) continue; // the table is full: the device is not offered
            tabla.emplace_back(n, ruta);
        }
        lista.push_back(Descripcion(n, ruta, ruta));
    }
    // The table's devices that the listing does not find there but are present (a link of the profile's
    // home to a pseudo-terminal): offered under the name of the device they lead to.
    for (const auto& entrada : tabla) {
        const auto n = entrada.first; // a name of its own: clang before 16 cannot capture a structured binding
        if (std::any_of(lista.begin(), lista.end(), [&](const auto& d) { return d.puerto == n; })) continue;
        const std::string real = orvan_platform::SerialDeviceName(RutaDe(tabla, n));
        if (!real.empty()) lista.push_back(Descripcion(n, real, RutaDe(tabla, n)));
    }
    std::sort(tabla.begin(), tabla.end());
    std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return a.puerto < b.puerto; });
    const std::string despues = Guarda(tabla);
    if (Config().Dispositivos_Puertos.d_str().Strcmp(despues.c_str()) != 0)
        Config().Dispositivos_Puertos = despues.c_str();
    std::lock_guard<std::mutex> l(g_cerrojo);
    g_descripciones = std::move(lista);
}

std::vector<TDescPuertoSerie> TTablaPuertosSerie::Descripciones() {
    std::lock_guard<std::mutex> l(g_cerrojo);
    return g_descripciones;
}

DString TTablaPuertosSerie::Texto_Puerto(int puerto) {
    {
        std::lock_guard<std::mutex> l(g_cerrojo);
        for (const TDescPuertoSerie& d : g_descripciones)
            if (d.puerto == puerto) return d.Texto();
    }
    const std::string ruta = Dispositivo(puerto);
    if (!ruta.empty()) return DString(ruta.c_str());
    const char* sin = Texto_Idioma_Seccion("DezorOZI", kTextoSinDispositivo);
    return DString(sin && *sin ? sin : "No device");
}

std::string TTablaPuertosSerie::Dispositivo(int puerto) {
    return RutaDe(Lee_Tabla(), puerto);
}
