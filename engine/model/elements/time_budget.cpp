// The time budget of drawing passes (see time_budget.h). Ticks are the program's millisecond tick
// (GetTickCountAdv), compared as unsigned numbers so that a wrap of the tick inside a step costs nothing.
#include "model/elements/time_budget.h"

#include "base/time_values.h"

void TTimeBudget::Reset() {
    gastado = 0;
    pasos = 0;
    pasado = false;
    nivel = 0;
}

uint32_t TTimeBudget::Presupuesto() const {
    if (nivel >= kNivelSinPresupuesto) return 0;
    return kMsPresupuesto >> (nivel < 0 ? 0 : nivel);
}

bool TTimeBudget::Start() {
    if (gastado > Presupuesto()) {
        pasado = true;
        return false;
    }
    inicio = GetTickCountAdv();
    return true;
}

void TTimeBudget::Stop() {
    gastado += GetTickCountAdv() - inicio;
    ++pasos;
}

void TTimeBudget::SetLevel(int n) {
    if (n < 0) n = 0;
    if (n == nivel) return;
    nivel = n;
    gastado = 0;
}
