// One HTTP request of the viewer's online features (channel list, weather, language font, demonstration
// data), run as the step of a slow process or from inside one. Any thread; the request goes through the HTTP
// client that engine/online registers with the buffered files.
#pragma once

#include <string>

#include "base/dstring.h"

class TMonitorProc;

// Requests the address: into the file when one is given (the answer text then stays empty), else into the
// answer. False with the error text when no HTTP client is registered or the request fails.
bool PideHttpVisor(const std::string& url, const char* fichero, DString& respuesta, DString& error,
                   TMonitorProc* monitor);

// A request handed to a slow process: the address, the target file (empty: the answer goes to respuesta).
struct TPeticionHttpVisor {
    std::string url;
    std::string fichero;
    DString respuesta;
};
// The slow process's step over a TPeticionHttpVisor.
bool PasoPeticionHttpVisor(void* peticion, DString& error, TMonitorProc* monitor);
