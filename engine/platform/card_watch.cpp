// The watch of the mount table (card_watch.h). The kernel marks /proc/self/mounts with POLLPRI when the
// table changes; the table is also read again every kIntervaloMs, which serves plain files (tests).
#include "platform/card_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_services.h"
#include "platform/ui_message_queue.h"

namespace orvan_platform {

namespace {

std::vector<std::string> Puntos(const std::string& tabla, const std::vector<std::string>& raices) {
    std::vector<std::string> r;
    for (const StorageCard& c : FindStorageCards(tabla, raices))
        r.push_back(c.path);
    return r;
}

} // namespace

bool VigilanteTarjetas::Inicia(ColaMensajesUI* cola, const std::string& tabla, const std::vector<std::string>& raices) {
    Para();
    cola_ = cola;
    tabla_ = tabla.empty() ? "/proc/self/mounts" : tabla;
    raices_ = raices.empty() ? std::vector<std::string>{"/media", "/run/media"} : raices;
    if (::pipe2(tubo_, O_CLOEXEC) != 0) return false;
    // The cards of now are read here, so that a change right after the start is seen as one.
    antes_ = Puntos(tabla_, raices_);
    hilo_ = std::thread([this] { Vigila(); });
    return true;
}

void VigilanteTarjetas::Para() {
    if (hilo_.joinable()) {
        const char c = 0;
        [[maybe_unused]] ssize_t w = ::write(tubo_[1], &c, 1);
        hilo_.join();
    }
    for (int& fd : tubo_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void VigilanteTarjetas::Vigila() {
    std::vector<std::string> antes = std::move(antes_);
    const int fd = ::open(tabla_.c_str(), O_RDONLY | O_CLOEXEC);
    for (;;) {
        pollfd pf[2] = {{tubo_[0], POLLIN, 0}, {fd, POLLPRI, 0}};
        const int n = ::poll(pf, fd >= 0 ? 2 : 1, kIntervaloMs);
        if (n < 0 && errno != EINTR) break;
        if (pf[0].revents) break;
        std::vector<std::string> ahora = Puntos(tabla_, raices_);
        if (ahora == antes) continue;
        const bool vino = ahora.size() >= antes.size();
        antes = std::move(ahora);
        if (cola_) cola_->Post(kMensajeTarjetas, vino ? 1 : 0, 0);
    }
    if (fd >= 0) ::close(fd);
}

} // namespace orvan_platform
