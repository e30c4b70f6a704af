// The user-interface thread's message queue: worker threads post messages (a number, a word and an
// optional record) and the program's event loop takes them in order. Posting never waits for the
// consumer. A record handed over is owned by exactly one side at a time: the queue once Post answered
// true, the consumer once it took the message, the poster again when Post answered false; closing the
// queue frees every record still in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace orvan_platform {

// Frees a record handed over with a message.
using LiberaRegistroUI = void (*)(intptr_t registro);

struct MensajeUI {
    uint32_t mensaje = 0;
    uint64_t wparam = 0;
    intptr_t lparam = 0;
    LiberaRegistroUI libera = nullptr; // null: lparam is no record
};

class ColaMensajesUI {
public:
    ColaMensajesUI() = default;
    ~ColaMensajesUI() { Cierra(); }
    ColaMensajesUI(const ColaMensajesUI&) = delete;
    ColaMensajesUI& operator=(const ColaMensajesUI&) = delete;

    // Appends a message; false (the record stays the caller's) once the queue is closed.
    bool Post(uint32_t mensaje, uint64_t wparam, intptr_t lparam, LiberaRegistroUI libera = nullptr);
    // Whether a message with this number and word waits, without removing it.
    bool Pendiente(uint32_t mensaje, uint64_t wparam) const;
    // Takes the oldest message; the taker frees its record (Libera). False when none waits.
    bool Toma(MensajeUI& mensaje);
    // Refuses further posts and frees the records of the messages left.
    void Cierra();
    // Opens a closed queue again, empty.
    void Abre();
    size_t Count() const;
    // Called (outside the queue's lock, on the posting thread) after every accepted post, so that the
    // consumer's event loop wakes; null for none. The consumer sets it before any thread posts.
    void SetDespertador(void (*despierta)(void* contexto), void* contexto);

    // Frees the message's record, if any, and clears it.
    static void Libera(MensajeUI& mensaje);

private:
    mutable std::mutex mutex_;
    std::deque<MensajeUI> cola_;
    bool cerrada_ = false;
    void (*despierta_)(void*) = nullptr;
    void* contexto_despierta_ = nullptr;
};

// The queue of the program's main window, drained by its event loop.
ColaMensajesUI& ColaVentanaPrincipal();

} // namespace orvan_platform
