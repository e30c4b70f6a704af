// The charts' registration: the chart image of a track or route (model/interfaces/chart_image.h). Called
// once at library load by the engine's wiring list (startup/engine_hooks.h), last.
#pragma once

// Registers the chart image; calling it again changes nothing.
void RegistraHooksCharts();
