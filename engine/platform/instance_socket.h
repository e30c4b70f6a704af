// One running instance per user: a lock file held with flock by the running instance and an owner-only
// Unix socket beside it, in $XDG_RUNTIME_DIR (else a private folder "orvanduvari-<uid>" under the
// temporary folder). A second start finds the lock taken and hands its request to the socket; the
// running instance checks that the sender is the same user and posts the request into its main window's
// queue (ColaVentanaPrincipal). The engine facade (Ejecuta_CmdLine) and the port library use it.
//
// Socket records (one or more per connection, little-endian):
//   offset 0  uint32  message number (a window message, or kMensajeLinea for a forwarded line)
//   offset 4  uint32  length n of the text, at most kMaxTexto
//   offset 8  n bytes the text (UTF-8), no terminator
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace orvan_platform {

class ColaMensajesUI;

// Messages the running instance finds in its queue.
constexpr uint32_t kMensajeLinea = 0x004A;    // a forwarded command line; lparam: a std::string record
constexpr uint32_t kMensajeAlFrente = 0x0006; // come to the front (wparam 1: activated)
constexpr uint32_t kMaxTexto = 64 * 1024;     // longest text a record may carry
// A numbered message of another program of the same user (the external programming interface). Its
// record's text starts with the code and the parameter word (uint32 each, little-endian), then the
// parameter's text; the queue's message carries wparam = code | parameter << 32 and a std::string record
// with the text.
constexpr uint32_t kMensajeApi = 0x8400;

// The folder of the lock and the socket (made owner-only when missing); empty when none can be had.
std::string CarpetaInstancia();

// The running instance's side: holds the lock and serves the socket on a thread of its own.
class InstanciaUnica {
public:
    InstanciaUnica() = default;
    ~InstanciaUnica() { Libera(); }
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    // Takes the lock of the name; true when this process is now the running instance (it then serves
    // the socket and posts what arrives to cola). False when another process holds the lock.
    bool Toma(const std::string& nombre, ColaMensajesUI* cola);
    // Told (on the serving thread) why a record was refused: a forwarded line with control bytes.
    void SetAviso(void (*aviso)(const char* texto)) { aviso_ = aviso; }
    // Stops serving, removes the socket and releases the lock.
    void Libera();
    bool Tomada() const { return fd_lock_ >= 0; }

private:
    void Sirve();
    // Reads one record of the client and posts it; false when the connection is done (closed by the
    // client, broken, or refused).
    bool Atiende(int cliente);

    int fd_lock_ = -1;
    int fd_socket_ = -1;
    int tubo_[2] = {-1, -1}; // wakes the serving thread to stop
    std::string ruta_socket_;
    ColaMensajesUI* cola_ = nullptr;
    void (*aviso_)(const char*) = nullptr;
    std::thread hilo_;
};

// Whether another process holds the lock of the name (a running instance).
bool HayInstancia(const std::string& nombre);
// Sends one record to the running instance of the name; false when none listens or the text is too long.
bool EnviaAInstancia(const std::string& nombre, uint32_t mensaje, const std::string& texto);

// Sends a numbered message of the external programming interface to the running instance; false when
// none listens.
bool EnviaMensajeApi(const std::string& nombre, uint32_t codigo, uint32_t parametro, const std::string& texto);

// A client that sends many records keeps one connection to the running instance: connected at the first
// record, connected again once when a send fails (the instance was restarted). One thread.
class ConexionInstancia {
public:
    explicit ConexionInstancia(std::string nombre) : nombre_(std::move(nombre)) {}
    ~ConexionInstancia() { Cierra(); }
    ConexionInstancia(const ConexionInstancia&) = delete;
    ConexionInstancia& operator=(const ConexionInstancia&) = delete;

    bool Envia(uint32_t mensaje, const std::string& texto);
    bool EnviaApi(uint32_t codigo, uint32_t parametro, const std::string& texto);
    void Cierra();

private:
    std::string nombre_;
    int fd_ = -1;
};

} // namespace orvan_platform
