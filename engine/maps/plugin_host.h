// The host functions the plug-in list hands to format plug-ins through the records of plugin_records.h:
// progress, the zone bitmap creation and the process-wide failure counter of zone reads. Used by the
// list's raster operations (plugin_host.cpp), the raster source and the GPS wrappers.
#pragma once

#include <cstdint>

#include "maps/plugin_records.h"

class TMonitorProc;

// A progress record on monitor (null: every call answers 0).
TProgresoPlugIn NuevoProgresoPlugIn(TMonitorProc* monitor);

// The bitmap creation a zone record carries: makes the zone's target bitmap from the size, depth, colour
// count and palette the plug-in wrote, and answers its pixels and bytes per row (1), or refuses (0, null
// pixels) what the bitmap could not hold: a width below 1, a height of 0, an unknown depth, more than
// 256 colours or a bitmap beyond kBytesImagenMax.
int32_t CreaBitmapZonaPlugIn(TZonaPlugIn* zona);

// Failed zone reads since the start; the first kFallosZonaRegistrados are written to the program log.
constexpr int32_t kFallosZonaRegistrados = 19;
int32_t FallosZonaPlugIn();
// Tests: counts from 0 again.
void ReiniciaFallosZonaPlugIn();
