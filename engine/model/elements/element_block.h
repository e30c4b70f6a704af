// TThreadBlockElem: the read or write block that a thread holds on one data element while it reads or
// changes it. The GPS input, routing, download and drawing threads and the user-interface thread share
// elements (the track being recorded, the fleet of mobiles, routes being computed, maps being loaded).
#pragma once

#include <cstdint>

class TElementoGPS;

// A scoped block: the constructor takes a read or a write block on the element, the destructor releases
// it. It lives on the stack of the thread that takes it and is released on that thread.
//
// Each element is a recursive reader/writer lock. A read block waits while another thread holds a write
// block; a write block waits while any other thread holds a block of either kind. A thread that already
// holds a write block on the element takes further blocks at once, and one that holds read blocks takes
// more read blocks at once; its write block then waits only for the other threads' blocks. Waiting
// readers do not hold back new readers. A block is never forced: while a wait goes on, every
// kMsAvisoEspera the "Block error W in TThreadBlockElem" (or "Block R error") line goes to the program
// log with the counts, the type code, the place and, for type codes below 85, the last places that took
// blocks on elements of that type. Which thread holds what is kept per thread, without a fixed table.
//
// Cost: an uncontended take or release is one atomic operation on the element and a look-up among the
// few blocks the thread holds; a wait parks the thread on one of a fixed set of condition variables.
class TThreadBlockElem {
public:
    // Between two log lines of one wait.
    static constexpr uint32_t kMsAvisoEspera = 10000;
    // Type codes below this get the trace of the last places that took blocks.
    static constexpr int kTiposTrazados = 85;

    // Takes the block; a null element takes nothing. depuracion names the place that takes the block
    // ("TControlFlota::Vacia"); it must be a text that lives as long as the program (a literal).
    TThreadBlockElem(TElementoGPS* elemento, bool escritura, const char* depuracion);
    virtual ~TThreadBlockElem();
    TThreadBlockElem(const TThreadBlockElem&) = delete;
    TThreadBlockElem& operator=(const TThreadBlockElem&) = delete;

    // Threads waiting for a block right now (for diagnostics and tests).
    static int HilosEsperando();
    // The interval between log lines of a wait (tests shorten it); 0 restores kMsAvisoEspera.
    static void SetIntervaloAviso(uint32_t ms);
    // Forgets the trace of the last places (engine shutdown).
    static void BorraTrazas();

private:
    TElementoGPS* elemento_;
    bool escritura_;
    uint32_t hilo_;
};
