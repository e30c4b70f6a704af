// TRepeticionVisor: the viewer's held buttons, the part of TVisor_Orvandal_Comun that repeats a command while
// its button is held (repeating_commands.cpp).
//
// Owned by its viewer (one each), which keeps the callers' names (StartComandaRepetitiva, Repite_Comanda,
// ComandaRepetida) and the program's continuation (continuacion_repetida): the program's buttons press and
// release through them and the device viewer's timed view step repeats. The command runs through the
// viewer's Ejecuta_Comanda_Elemento, and the press asks the viewer for its full-processor mode and stops its
// animation, so the device viewer's answers stand. User-interface thread.
#pragma once

#include <cstdint>

#include "viewer/viewer_callbacks.h"

class TVisor_Orvandal_Comun;

class TRepeticionVisor {
public:
    explicit TRepeticionVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TRepeticionVisor(const TRepeticionVisor&) = delete;
    TRepeticionVisor& operator=(const TRepeticionVisor&) = delete;

    // A button of a repeating command was pressed (comanda) or released (-1). Pressing stores the command
    // with the data word, switches the full-processor mode on and stops any animation; the timed view step
    // then repeats it (Repite_Comanda). Releasing within kPulsacionCortaMs of the press runs the command once
    // with the number -1.0; the repetition stops in every case.
    void StartComandaRepetitiva(int comanda, int32_t dato);
    static constexpr uint32_t kPulsacionCortaMs = 100;
    // One repetition: the record's number is the milliseconds since the last one. With a data word the
    // record goes to the viewer's continuacion_repetida (Dispara with the data word; value2 the command,
    // value3 the milliseconds; the program sets it) instead of running the command, which runs only when
    // more than 1 ms passed.
    void Repite_Comanda();
    // The command that repeats (-1 when none).
    int ComandaRepetida() const { return repetida_.comanda; }

private:
    TVisor_Orvandal_Comun& visor_;
    // The held button's command: the record, the press and the last step's ticks.
    TCommandOrvandaladv repetida_;
    uint32_t tick_pulsacion_ = 0;
    uint32_t tick_repeticion_ = 0;
};
