// The charts' registration (charts_hooks.h).
#include "charts/charts_hooks.h"

#include "charts/chart_facade.h"
#include "model/dataset/chart_image.h"

void RegistraHooksCharts() {
    SetCreadorGraficoElemento(&TGraficas_2011B::Guarda_Grafico);
}

namespace {

// The wiring list of the engine lies below the charts; this fills their hook when the library loads.
// It only stores a function pointer, so its order against the other initializers does not matter.
struct TCargaCharts {
    TCargaCharts() { RegistraHooksCharts(); }
} g_carga_charts;

} // namespace
