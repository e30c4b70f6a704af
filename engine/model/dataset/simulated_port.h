// The simulated GPS port (port number -104 of a GPS port record): a guarded text into which the track
// replay hands the NMEA sentences of the replayed position, and from which the GPS reader thread of a
// simulator port takes them as if a receiver had sent them. It sits here, below both, because the replay
// is the data set's and the reader is the GPS input's. A second output may be bound (the GPS input binds
// a real port to it so another program sees the replay; tests bind the master side of a pseudo-terminal):
// while one is bound, handed text goes there and is not kept. Any thread.
#pragma once

#include "base/dstring.h"

class TPuertoSimulado {
public:
    // The port number of the simulator in the GPS port records.
    static constexpr int kPuerto = -104;
    // How often a waiting reader looks at the text.
    static constexpr int kPasoEsperaMs = 100;
    // The most text kept while nobody reads it: older text is dropped first, so a reader that comes back
    // after a long pause starts near the present.
    static constexpr int kTextoMaximo = 64 * 1024;

    // Appends a sentence (or goes to the bound output). Empty or null text does nothing.
    static void Entrega(const char* texto);
    // Waits until text is there, looking every kPasoEsperaMs, at most espera_ms (0: at once); then moves
    // all of it into texto and answers its length (0 on time-out).
    static int Toma(DString& texto, int espera_ms);
    // Drops what is kept.
    static void Vacia();

    // The bound output: called under the port's lock with each handed text; null unbinds.
    using TFuncSalida = void (*)(void* contexto, const char* texto, int longitud);
    static void EnlazaSalida(TFuncSalida salida, void* contexto);
};
