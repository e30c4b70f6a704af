// The simulated serial input, port kind -104: the track replay writes NMEA sentences into it and the GPS
// reader polls it as if a receiver had sent them. One per program; any thread (a lock guards it).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

class TEntradaSimulada {
public:
    // The port kind of the configured port that reads this input.
    static constexpr int kPuerto = -104;
    // Bytes kept unread at most; older ones are dropped when nothing reads the input.
    static constexpr size_t kMaxPendiente = 64 * 1024;

    static TEntradaSimulada& Instancia();

    // Appends the bytes for the reader and passes them to the mirror when one is set.
    void Escribe(const char* bytes, size_t n);
    // Takes every pending byte; the number taken.
    size_t Lee(std::string& destino);

    // Where written bytes are also passed as they come (a test binds a pseudo-terminal's master side
    // here and reads the slave side as a receiver would be read); null stops it.
    using TEspejo = void (*)(void* contexto, const char* bytes, size_t n);
    void SetEspejo(TEspejo espejo, void* contexto);

private:
    std::mutex cerrojo_;
    std::string pendiente_;
    TEspejo espejo_ = nullptr;
    void* contexto_ = nullptr;
};
