// The charts' registration: the chart image of a track or route (model/dataset/chart_image.h). The
// charts lie above the engine's wiring list (online/engine_hooks.h), so they register themselves from
// their own load-time initializer in charts_hooks.cpp; tests that replace the hook call this again.
#pragma once

// Registers the chart image; calling it again changes nothing.
void RegistraHooksCharts();
