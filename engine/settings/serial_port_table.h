// The COM numbers of this machine's serial devices and the port descriptions the option pages offer.
// A port record (com_ports.h) names its port by number n ("COM" n + 1); the table kept in the setting
// "Com"/"Dispositivos_Puertos" ties each number to a device path, so that a receiver keeps its number
// while it is unplugged and the GPS input opens the device the user chose. The user sees the devices by
// the system's names ("/dev/ttyUSB0 (u-blox GNSS receiver)"), never by the numbers. Any thread may call
// these; the description list is refreshed on request (the option pages refresh it once per field).
#pragma once

#include <string>
#include <vector>

#include "base/dstring.h"

// One port the system offers: its number and the device behind it.
struct TDescPuertoSerie {
    int puerto = 0;
    DString nombre;      // "COM" and the number + 1, for the log
    DString descripcion; // the device path, and the label the system gives it in brackets
    // What the user sees: the description (the name when there is none).
    DString Texto() const;
};

class TTablaPuertosSerie {
public:
    // Lists the serial devices, gives each new one the lowest free number, stores the table when it
    // changed and makes the present devices the description list, by port number: the listed ones and
    // the table's other devices that are there (a profile's link to a pseudo-terminal, named by the
    // terminal it leads to).
    static void Refresca();
    // A copy of the description list of the last refresh.
    static std::vector<TDescPuertoSerie> Descripciones();
    // The description text of a port number: its entry's text, else the device path the table keeps for
    // it (an unplugged receiver), else the language's "No device".
    static DString Texto_Puerto(int puerto);
    // The device path the table gives a port number, a relative one taken in the data root; empty when it
    // has none.
    static std::string Dispositivo(int puerto);
    // The table's entries as stored (number, path), read from the setting; malformed entries dropped.
    static std::vector<std::pair<int, std::string>> Lee_Tabla();
};
