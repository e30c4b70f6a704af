// The lock file and socket of the running instance (instance_socket.h).
#include "platform/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ui_message_queue.h"

namespace orvan_platform {

namespace {

// How long a connection may take to deliver its record.
constexpr int kEsperaClienteMs = 2000;
// Connections kept open at once for clients that send many records; past that a connection is served
// one record and closed, as a single forward is.
constexpr size_t kMaxConexionesAbiertas = 16;

std::string Ruta(const std::string& nombre, const char* extension) {
    const std::string carpeta = CarpetaInstancia();
    if (carpeta.empty() || nombre.empty() || nombre.find('/') != std::string::npos) return std::string();
    return carpeta + "/" + nombre + extension;
}

void Cierra(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool EscribeTodo(int fd, const void* datos, size_t n) {
    const char* p = static_cast<const char*>(datos);
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool LeeTodo(int fd, void* datos, size_t n) {
    char* p = static_cast<char*>(datos);
    while (n > 0) {
        // What has arrived is taken at once; the wait is only for what has not.
        const ssize_t r = ::recv(fd, p, n, MSG_DONTWAIT);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{fd, POLLIN, 0};
            if (::poll(&pf, 1, kEsperaClienteMs) <= 0) return false;
            continue;
        }
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

uint32_t LeeU32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PonU32(unsigned char* b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The record as one block: header and text go out in one send.
std::string Registro(uint32_t mensaje, const std::string& texto) {
    unsigned char cabecera[8];
    PonU32(cabecera, mensaje);
    PonU32(cabecera + 4, static_cast<uint32_t>(texto.size()));
    std::string r(reinterpret_cast<const char*>(cabecera), sizeof cabecera);
    r += texto;
    return r;
}

std::string RegistroApi(uint32_t codigo, uint32_t parametro, const std::string& texto) {
    unsigned char cabecera[8];
    PonU32(cabecera, codigo);
    PonU32(cabecera + 4, parametro);
    std::string registro(reinterpret_cast<const char*>(cabecera), sizeof cabecera);
    registro += texto;
    return registro;
}

// Whether the folder is ours alone: made by this user, no one else may enter it.
bool CarpetaPropia(const std::string& carpeta) {
    struct stat st {};
    return ::lstat(carpeta.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

void LiberaTexto(intptr_t registro) {
    delete reinterpret_cast<std::string*>(registro);
}

int Conecta(const std::string& ruta) {
    sockaddr_un dir{};
    if (ruta.empty() || ruta.size() >= sizeof dir.sun_path) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    dir.sun_family = AF_UNIX;
    std::memcpy(dir.sun_path, ruta.c_str(), ruta.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A kept connection and the bytes of its next record that have arrived so far.
struct ConexionServida {
    int fd = -1;
    std::string pendiente;
};

// Bytes taken from a connection in one read: a query's record and more.
constexpr size_t kLecturaConexion = 4096;

// Posts one record's message to the queue (none: the record is dropped).
void EntregaRegistro(ColaMensajesUI* cola, void (*aviso)(const char*), uint32_t mensaje,
                     std::unique_ptr<std::string> texto) {
    if (!cola) return;
    if (mensaje == kMensajeLinea) {
        // A file name or switch never holds control bytes: such a line is refused, not opened.
        for (unsigned char c : *texto)
            if (c < 0x20 || c == 0x7F) {
                if (aviso) aviso("Forwarded command line refused: it holds control characters");
                return;
            }
        if (cola->Post(mensaje, 0, reinterpret_cast<intptr_t>(texto.get()), &LiberaTexto)) texto.release();
    } else if (mensaje == kMensajeApi) {
        // The code and the parameter word first; a record too short to hold them is dropped.
        if (texto->size() < 8) return;
        const auto* b = reinterpret_cast<const unsigned char*>(texto->data());
        const uint64_t palabra = uint64_t(LeeU32(b)) | uint64_t(LeeU32(b + 4)) << 32;
        texto->erase(0, 8);
        if (cola->Post(mensaje, palabra, reinterpret_cast<intptr_t>(texto.get()), &LiberaTexto)) texto.release();
    } else {
        cola->Post(mensaje, mensaje == kMensajeAlFrente ? 1 : 0, 0);
    }
}

// Takes what the client has sent so far in one read (the poll said it is there) and posts every whole
// record in it; a part of a record waits for the rest. False when the connection is done: closed by the
// client, broken, or refused (a record longer than kMaxTexto).
bool AtiendeLeido(ConexionServida& c, ColaMensajesUI* cola, void (*aviso)(const char*)) {
    char buffer[kLecturaConexion];
    ssize_t r;
    do
        r = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    while (r < 0 && errno == EINTR);
    const bool sigue = r > 0 || (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    if (r > 0) c.pendiente.append(buffer, size_t(r));
    size_t usado = 0;
    while (c.pendiente.size() - usado >= 8) {
        const auto* b = reinterpret_cast<const unsigned char*>(c.pendiente.data() + usado);
        const uint32_t mensaje = LeeU32(b);
        const uint32_t longitud = LeeU32(b + 4);
        if (longitud > kMaxTexto) return false;
        if (c.pendiente.size() - usado - 8 < longitud) break;
        auto texto = std::make_unique<std::string>(c.pendiente, usado + 8, longitud);
        usado += 8 + size_t(longitud);
        EntregaRegistro(cola, aviso, mensaje, std::move(texto));
    }
    c.pendiente.erase(0, usado);
    return sigue;
}

} // namespace

std::string CarpetaInstancia() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string carpeta = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/orvanduvari-" + std::to_string(::getuid());
    // Made and checked once per process and folder: every message asks for it. Only this user can remove
    // it from the sticky temporary folder, so it stays ours once checked.
    static std::mutex mutex;
    static std::string comprobada;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (carpeta == comprobada) return carpeta;
    }
    if (::mkdir(carpeta.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    // A folder someone else made, or one others may write into, is not ours to use.
    if (!CarpetaPropia(carpeta)) return std::string();
    std::lock_guard<std::mutex> lock(mutex);
    comprobada = carpeta;
    return carpeta;
}

bool InstanciaUnica::Toma(const std::string& nombre, ColaMensajesUI* cola) {
    if (Tomada()) return true;
    const std::string lock = Ruta(nombre, ".lock");
    ruta_socket_ = Ruta(nombre, ".sock");
    sockaddr_un dir{};
    if (lock.empty() || ruta_socket_.size() >= sizeof dir.sun_path) return true; // nowhere to look: go on alone
    fd_lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_lock_ < 0) return true;
    if (::flock(fd_lock_, LOCK_EX | LOCK_NB) != 0) {
        Cierra(fd_lock_);
        return false;
    }
    cola_ = cola;
    // A socket left by an instance that died goes: the lock says no one serves it.
    ::unlink(ruta_socket_.c_str());
    fd_socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    dir.sun_family = AF_UNIX;
    std::memcpy(dir.sun_path, ruta_socket_.c_str(), ruta_socket_.size() + 1);
    const mode_t antes = ::umask(0177);
    const bool ligado = fd_socket_ >= 0 && ::bind(fd_socket_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
    ::umask(antes);
    if (!ligado || ::chmod(ruta_socket_.c_str(), 0600) != 0 || ::listen(fd_socket_, 8) != 0 ||
        ::pipe2(tubo_, O_CLOEXEC) != 0) {
        Cierra(fd_socket_);
        return true; // the lock is ours: this is the running instance, without forwarding
    }
    hilo_ = std::thread([this] { Sirve(); });
    return true;
}

void InstanciaUnica::Libera() {
    if (hilo_.joinable()) {
        const char c = 0;
        [[maybe_unused]] ssize_t w = ::write(tubo_[1], &c, 1);
        hilo_.join();
    }
    Cierra(tubo_[0]);
    Cierra(tubo_[1]);
    if (fd_socket_ >= 0) ::unlink(ruta_socket_.c_str());
    Cierra(fd_socket_);
    Cierra(fd_lock_); // closing releases the flock
}

void InstanciaUnica::Sirve() {
    // Connections whose clients may send more records, each with the part of its next record that has
    // arrived.
    std::vector<ConexionServida> abiertas;
    std::vector<pollfd> pf;
    for (;;) {
        pf.assign({{fd_socket_, POLLIN, 0}, {tubo_[0], POLLIN, 0}});
        for (const ConexionServida& c : abiertas)
            pf.push_back({c.fd, POLLIN, 0});
        if (::poll(pf.data(), pf.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (pf[1].revents) break;
        // Records of the open connections first, each in its turn; a closed or broken one goes.
        size_t quedan = 0;
        for (size_t i = 0; i < abiertas.size(); ++i) {
            ConexionServida& c = abiertas[i];
            const short eventos = pf[i + 2].revents;
            if (eventos == 0 || ((eventos & POLLIN) && AtiendeLeido(c, cola_, aviso_))) {
                if (quedan != i) abiertas[quedan] = std::move(c);
                ++quedan;
            } else {
                ::close(c.fd);
            }
        }
        abiertas.resize(quedan);
        if (!(pf[0].revents & POLLIN)) continue;
        const int cliente = ::accept4(fd_socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        // Only the same user may drive the running instance.
        ucred cred{};
        socklen_t n = sizeof cred;
        if (::getsockopt(cliente, SOL_SOCKET, SO_PEERCRED, &cred, &n) != 0 || cred.uid != ::getuid()) {
            ::close(cliente);
            continue;
        }
        if (abiertas.size() >= kMaxConexionesAbiertas) {
            // No room to keep it: one record, waited for, and the connection ends.
            Atiende(cliente);
            ::close(cliente);
            continue;
        }
        // Its records are read as they arrive, with the other connections'.
        abiertas.push_back(ConexionServida{cliente, std::string()});
        if (!AtiendeLeido(abiertas.back(), cola_, aviso_)) {
            ::close(cliente);
            abiertas.pop_back();
        }
    }
    for (const ConexionServida& c : abiertas)
        ::close(c.fd);
}

bool InstanciaUnica::Atiende(int cliente) {
    unsigned char cabecera[8];
    if (!LeeTodo(cliente, cabecera, sizeof cabecera)) return false;
    const uint32_t mensaje = LeeU32(cabecera);
    const uint32_t longitud = LeeU32(cabecera + 4);
    if (longitud > kMaxTexto) return false;
    auto texto = std::make_unique<std::string>(longitud, '\0');
    if (longitud && !LeeTodo(cliente, texto->data(), longitud)) return false;
    EntregaRegistro(cola_, aviso_, mensaje, std::move(texto));
    return true;
}

bool HayInstancia(const std::string& nombre) {
    const std::string lock = Ruta(nombre, ".lock");
    if (lock.empty()) return false;
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool tomado = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return tomado;
}

bool EnviaAInstancia(const std::string& nombre, uint32_t mensaje, const std::string& texto) {
    if (texto.size() > kMaxTexto) return false;
    const int fd = Conecta(Ruta(nombre, ".sock"));
    if (fd < 0) return false;
    const std::string registro = Registro(mensaje, texto);
    const bool ok = EscribeTodo(fd, registro.data(), registro.size());
    ::close(fd);
    return ok;
}

bool EnviaMensajeApi(const std::string& nombre, uint32_t codigo, uint32_t parametro, const std::string& texto) {
    return EnviaAInstancia(nombre, kMensajeApi, RegistroApi(codigo, parametro, texto));
}

bool ConexionInstancia::Envia(uint32_t mensaje, const std::string& texto) {
    if (texto.size() > kMaxTexto) return false;
    const std::string registro = Registro(mensaje, texto);
    for (int intento = 0; intento < 2; ++intento) {
        if (fd_ < 0) fd_ = Conecta(Ruta(nombre_, ".sock"));
        if (fd_ < 0) return false;
        if (EscribeTodo(fd_, registro.data(), registro.size())) return true;
        Cierra();
    }
    return false;
}

bool ConexionInstancia::EnviaApi(uint32_t codigo, uint32_t parametro, const std::string& texto) {
    return Envia(kMensajeApi, RegistroApi(codigo, parametro, texto));
}

void ConexionInstancia::Cierra() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace orvan_platform
