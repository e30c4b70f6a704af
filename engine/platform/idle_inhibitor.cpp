// The logind idle inhibitor (idle_inhibitor.h), through sd-bus.
#include "platform/idle_inhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace orvan_platform {

namespace {

// Asks logind over the system bus for an idle lock and keeps a descriptor for it in g_fd, where 0
// or more means held. The lock outlives the bus connection, which is opened and closed within a
// single take; closing the descriptor gives it up. g_mutex is held through the whole bus call, so
// a release or query on another thread waits until that ends.
constexpr const char* kDestino = "org.freedesktop.login1";
constexpr const char* kRuta = "/org/freedesktop/login1";
constexpr const char* kInterfaz = "org.freedesktop.login1.Manager";
constexpr uint64_t kMicrosegundosMs = 1000;

std::mutex g_mutex;
int g_fd = -1;

std::string TextoError(int r, const sd_bus_error* e) {
    if (e && e->message) return e->message;
    return std::strerror(r < 0 ? -r : r);
}

} // namespace

bool TomaInhibidorReposo(const char* quien, const char* porque, std::string& error) {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_fd >= 0) return true;
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r < 0) {
        error = TextoError(r, nullptr);
        return false;
    }
    sd_bus_message* llamada = nullptr;
    sd_bus_message* respuesta = nullptr;
    sd_bus_error e = SD_BUS_ERROR_NULL;
    r = sd_bus_message_new_method_call(bus, &llamada, kDestino, kRuta, kInterfaz, "Inhibit");
    if (r >= 0) r = sd_bus_message_append(llamada, "ssss", "idle", quien ? quien : "", porque ? porque : "", "block");
    if (r >= 0) r = sd_bus_call(bus, llamada, uint64_t(kEsperaBusMs) * kMicrosegundosMs, &e, &respuesta);
    int fd = -1;
    if (r >= 0) r = sd_bus_message_read(respuesta, "h", &fd);
    // The descriptor belongs to the reply: a copy of our own is kept.
    if (r >= 0) {
        // Must come before the reply is released below, which closes fd. The copy gets a number of
        // 3 or more, clear of the standard streams, and is closed on exec, so a started program
        // cannot keep the lock held.
        g_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (g_fd < 0) r = -errno;
    }
    if (r < 0) error = TextoError(r, &e);
    sd_bus_error_free(&e);
    sd_bus_message_unref(respuesta);
    sd_bus_message_unref(llamada);
    sd_bus_flush_close_unref(bus);
    return g_fd >= 0;
}

void LiberaInhibidorReposo() {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_fd < 0) return;
    ::close(g_fd);
    g_fd = -1;
}

bool InhibidorReposoTomado() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_fd >= 0;
}

} // namespace orvan_platform
