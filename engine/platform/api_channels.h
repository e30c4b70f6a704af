// The channels another program of the same user drives the running program through: POSIX message
// queues for packets and replies, exchange files and a named event (a FIFO) for older clients. All live
// in the user's private runtime folder (CarpetaInstancia) or, for the queues, in the system's queue
// namespace, owner-only. The external programming interface's transport (viewer/external_api.h) and the
// test clients use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvan_platform {

// One end of a POSIX message queue. The queue is created when missing (mode 0600) and refused when it
// belongs to another user or others may use it. Not thread-safe; the holder closes it.
class ColaApi {
public:
    // Messages a queue is asked to hold (the system's limit caps it) and the longest message.
    static constexpr long kMaxMensajes = 20;
    static constexpr long kMaxBytesMensaje = 1024;

    ColaApi() = default;
    ~ColaApi() { Cierra(); }
    ColaApi(const ColaApi&) = delete;
    ColaApi& operator=(const ColaApi&) = delete;

    // Opens (creating it) the queue of the name ("/name"), for reading or for writing. False with the
    // system's error number in error (EACCES for a queue of another user).
    bool Abre(const std::string& nombre, bool lectura, int& error);
    void Cierra();
    bool Abierta() const { return fd_ >= 0; }
    // Waits at most espera_ms for one message; up to max bytes of it are kept in datos. False with the
    // error number (EBADF when closed, ETIMEDOUT when nothing came).
    bool Lee(std::string& datos, size_t max, int espera_ms, int& error);
    // Sends one message, waiting at most espera_ms for room. False with the error number.
    bool Escribe(const std::string& datos, int espera_ms, int& error);
    // Removes a queue name from the system (tests and the end of a client).
    static void Borra(const std::string& nombre);
    // The number of messages the system lets a queue hold, at most kMaxMensajes.
    static long MensajesPermitidos();

private:
    int fd_ = -1;
    long tamanyo_mensaje_ = 0; // the open queue's longest message
};

// The path of a file of the channels' folder (the private runtime folder); empty when there is none or
// the name is not a plain file name.
std::string RutaCanalApi(const char* nombre);

// Signals the named event of the channels' folder (a FIFO made owner-only when missing): one byte is
// written when a client waits on it; nobody waiting is no failure. False when the FIFO cannot be had.
bool SenyalaEventoApi(const char* nombre);
// The client's side: opens the event for waiting (non-blocking descriptor, -1 on failure) and waits at
// most espera_ms for a signal, consuming it.
int AbreEventoApi(const char* nombre);
bool EsperaEventoApi(int fd, int espera_ms);

} // namespace orvan_platform
