// POSIX message queues, exchange-file paths and the FIFO event of the external interface (api_channels.h).
#include "platform/api_channels.h"

#include <fcntl.h>
#include <mqueue.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/instance_socket.h"

namespace orvan_platform {

namespace {

// Where Linux states the most messages a queue of an unprivileged user may hold.
constexpr const char* kLimiteMensajes = "/proc/sys/fs/mqueue/msg_max";

timespec Plazo(int espera_ms) {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += espera_ms / 1000;
    t.tv_nsec += long(espera_ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

// Only the same user may use a queue or FIFO of ours: another user's, or one others can open, is refused.
bool EsNuestro(int fd) {
    static const uid_t uid = ::getuid();
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_uid == uid && (st.st_mode & 0077) == 0;
}

} // namespace

long ColaApi::MensajesPermitidos() {
    // Read once: every packet on a channel above 3 reopens its queues.
    static const long limite = [] {
        long l = kMaxMensajes;
        if (FILE* f = std::fopen(kLimiteMensajes, "r")) {
            long v = 0;
            if (std::fscanf(f, "%ld", &v) == 1 && v > 0 && v < l) l = v;
            std::fclose(f);
        }
        return l;
    }();
    return limite;
}

bool ColaApi::Abre(const std::string& nombre, bool lectura, int& error) {
    Cierra();
    mq_attr attr{};
    attr.mq_maxmsg = MensajesPermitidos();
    attr.mq_msgsize = kMaxBytesMensaje;
    const int modo = (lectura ? O_RDONLY : O_WRONLY) | O_CREAT | O_CLOEXEC;
    // Mode 0600 whatever the umask: it can only take bits away, and the owner check below refuses a
    // queue others may open.
    const mqd_t q = ::mq_open(nombre.c_str(), modo, 0600, &attr);
    if (q == mqd_t(-1)) {
        error = errno;
        return false;
    }
    if (!EsNuestro(int(q))) {
        ::mq_close(q);
        error = EACCES;
        return false;
    }
    fd_ = int(q);
    tamanyo_mensaje_ = 0;
    return true;
}

void ColaApi::Cierra() {
    if (fd_ >= 0) ::mq_close(mqd_t(fd_));
    fd_ = -1;
}

bool ColaApi::Lee(std::string& datos, size_t max, int espera_ms, int& error) {
    datos.clear();
    if (fd_ < 0) {
        error = EBADF;
        return false;
    }
    // A receive needs room for the queue's longest message, whatever part of it is kept. Queues made here
    // hold kMaxBytesMensaje; one made by someone else with longer messages says so (EMSGSIZE) and its
    // size is asked once.
    const timespec plazo = Plazo(espera_ms);
    std::vector<char> buffer(size_t(tamanyo_mensaje_ > 0 ? tamanyo_mensaje_ : kMaxBytesMensaje));
    ssize_t n;
    for (;;) {
        n = ::mq_timedreceive(mqd_t(fd_), buffer.data(), buffer.size(), nullptr, &plazo);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EMSGSIZE && tamanyo_mensaje_ <= 0) {
            mq_attr attr{};
            if (::mq_getattr(mqd_t(fd_), &attr) != 0 || attr.mq_msgsize <= 0) {
                error = errno ? errno : EMSGSIZE;
                return false;
            }
            tamanyo_mensaje_ = attr.mq_msgsize;
            buffer.resize(size_t(tamanyo_mensaje_));
            continue;
        }
        break;
    }
    if (n < 0) {
        error = errno;
        return false;
    }
    datos.assign(buffer.data(), std::min(size_t(n), max));
    return true;
}

bool ColaApi::Escribe(const std::string& datos, int espera_ms, int& error) {
    if (fd_ < 0) {
        error = EBADF;
        return false;
    }
    const timespec plazo = Plazo(espera_ms);
    int r;
    do
        r = ::mq_timedsend(mqd_t(fd_), datos.data(), datos.size(), 0, &plazo);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        error = errno;
        return false;
    }
    return true;
}

void ColaApi::Borra(const std::string& nombre) {
    ::mq_unlink(nombre.c_str());
}

std::string RutaCanalApi(const char* nombre) {
    if (nombre == nullptr || *nombre == '\0') return std::string();
    for (const char* p = nombre; *p; ++p)
        if (*p == '/') return std::string();
    const std::string carpeta = CarpetaInstancia();
    if (carpeta.empty()) return std::string();
    return carpeta + "/" + nombre;
}

namespace {

bool PreparaFifo(const std::string& ruta) {
    if (ruta.empty()) return false;
    if (::mkfifo(ruta.c_str(), 0600) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(ruta.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

} // namespace

bool SenyalaEventoApi(const char* nombre) {
    const std::string ruta = RutaCanalApi(nombre);
    if (!PreparaFifo(ruta)) return false;
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENXIO; // nobody waits: the client reads the reply file when it looks
    const char c = 1;
    [[maybe_unused]] const ssize_t w = ::write(fd, &c, 1);
    ::close(fd);
    return true;
}

int AbreEventoApi(const char* nombre) {
    const std::string ruta = RutaCanalApi(nombre);
    if (!PreparaFifo(ruta)) return -1;
    return ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
}

bool EsperaEventoApi(int fd, int espera_ms) {
    if (fd < 0) return false;
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, espera_ms) <= 0 || !(pf.revents & POLLIN)) return false;
    char c[16];
    return ::read(fd, c, sizeof c) > 0;
}

} // namespace orvan_platform
