// The serial ports a port search walks: the first entry COM0 (port -1, which ends a search) and the
// serial devices present, by port number. Refreshed by the port search of the protocol list; any thread
// (the list is guarded by its own lock).
#pragma once

#include <vector>

#include "settings/serial_port_table.h"

namespace serial_port_list {

// Makes the list again from the serial-port table of the devices present.
void Refresca();
// A copy of the entries.
std::vector<TDescPuertoSerie> Entradas();
// The port itself when listed (negative numbers never match), else the first entry's; 0 when empty.
int PuertoEnLista(int puerto);
// The port of the entry after the one with that number; the first entry's after the last one or for a
// number not listed; 0 when empty.
int PuertoSiguiente(int puerto);

} // namespace serial_port_list
