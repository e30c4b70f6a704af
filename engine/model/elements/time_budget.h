// TTimeBudget: the time budget of one drawing pass of the map view. Every long drawing step (a batch of
// waypoints, a route, a raster or vector map cell) asks it before it starts and reports when it ends; once
// the pass has spent its budget, further steps are refused and the pass is marked cut short, so that the
// view finishes them on a later repaint. The viewer resets it at the start of every paint; the raster
// drawing raises the level for its finer passes. Used by the drawing thread that owns the pass.
#pragma once

#include <cstdint>

class TTimeBudget {
public:
    // The budget at level 0, in milliseconds of the program's tick; each level halves it.
    static constexpr uint32_t kMsPresupuesto = 100;
    // From this level on the budget is 0: only a first step is allowed.
    static constexpr int kNivelSinPresupuesto = 7;

    // Spent 0, no steps, not over, level 0 (the start tick is kept).
    void Reset();
    // Begins a step: false (and over set) when the finished steps have spent more than the budget.
    bool Start();
    // Ends the current step: the ticks since Start are spent (the tick may wrap between them).
    void Stop();
    // A new level gets a fresh budget (spent 0); over and the steps count stay. The same level changes
    // nothing. Negative levels count as 0.
    void SetLevel(int nivel);
    // The budget of the current level.
    uint32_t Presupuesto() const;

    uint32_t inicio = 0;  // tick at the start of the current step
    uint32_t gastado = 0; // spent in finished steps since the reset or level change
    int pasos = 0;        // finished steps since the reset
    bool pasado = false;  // a step was refused since the reset
    int nivel = 0;
};
