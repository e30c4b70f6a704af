// The charts' registration (charts_hooks.h).
#include "charts/charts_hooks.h"

#include "charts/chart_facade.h"
#include "model/interfaces/chart_image.h"

// Hands the chart facade's Guarda_Grafico to the model as its maker of chart images.
void RegistraHooksCharts() {
    RegistraCreadorGraficoElemento(&TGraficas_2011B::Guarda_Grafico);
}
