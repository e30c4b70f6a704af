// The serial ports a port search walks (serial_port_list.h).
#include "gps/protocols/serial_port_list.h"

#include <mutex>

namespace serial_port_list {
namespace {

// The entry before the devices: its number ends a search.
constexpr int kPuertoFinal = -1;

// Not recursive: each function below that uses g_lista takes it itself, so none of them may call
// another while holding it.
std::mutex g_mutex;
std::vector<TDescPuertoSerie> g_lista;

} // namespace

void Refresca() {
    TTablaPuertosSerie::Refresca();
    std::vector<TDescPuertoSerie> nueva;
    TDescPuertoSerie primera;
    primera.puerto = kPuertoFinal;
    primera.nombre = "COM0";
    nueva.push_back(primera);
    for (const TDescPuertoSerie& d : TTablaPuertosSerie::Descripciones())
        if (d.puerto >= 0) nueva.push_back(d);
    // Taken only for the swap, so callers never wait for the table refresh or see a half-built
    // list; the old entries are freed after the unlock.
    std::lock_guard<std::mutex> g(g_mutex);
    g_lista.swap(nueva);
}

std::vector<TDescPuertoSerie> Entradas() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_lista;
}

int PuertoEnLista(int puerto) {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_lista.empty()) return 0;
    if (puerto >= 0)
        for (const TDescPuertoSerie& d : g_lista)
            if (d.puerto == puerto) return puerto;
    return g_lista.front().puerto;
}

int PuertoSiguiente(int puerto) {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_lista.empty()) return 0;
    // Stops one short of the end so that i + 1 stays valid. With entries -1, 0, 3: 0 gives 3, 3
    // falls through to -1, and -1 gives 0.
    for (size_t i = 0; i + 1 < g_lista.size(); ++i)
        if (g_lista[i].puerto == puerto) return g_lista[i + 1].puerto;
    return g_lista.front().puerto;
}

} // namespace serial_port_list
