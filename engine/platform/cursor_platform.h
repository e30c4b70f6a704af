// The system cursor's shape, for the busy indicator (engine/base/busy_indicator.h) when the application
// draws no indicator of its own, and for the window layer that shows the shape.
#pragma once

#include <cstdint>

// Shapes of the system cursor. This system has no process cursor of its own: the platform keeps the
// current shape for the window layer to read. Any thread may read or set it.
enum class TCursorSistema : int32_t { kNinguno = 0, kFlecha = 1, kEspera = 2, kArranque = 3 };
TCursorSistema GetCursorSistema();
// Sets the current shape and returns the one before.
TCursorSistema SetCursorSistema(TCursorSistema shape);
