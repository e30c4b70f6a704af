// The system cursor's current shape (see cursor_platform.h), kept process-wide.
#include "platform/cursor_platform.h"

#include <atomic>

namespace {

std::atomic<TCursorSistema> g_cursor{TCursorSistema::kFlecha};

} // namespace

TCursorSistema GetCursorSistema() {
    return g_cursor.load();
}

TCursorSistema SetCursorSistema(TCursorSistema shape) {
    return g_cursor.exchange(shape);
}
