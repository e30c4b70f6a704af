// The voice pack installer: keeps the current voice folder (data root, symbols/sounds/current) in step
// with the chosen language and voice by unpacking the pack of the store (symbols/sounds/store, looked up
// in the data root, then in the program folder) and turning its Ogg files into WAV. The device viewer
// runs the check at start-up and after a language change; the installer runs as a slow process.
#pragma once

#include "base/dstring.h"
#include "base/file_name.h"

class TMonitorProc;

constexpr const char* kCarpetaVozAlmacen = "symbols/sounds/store";
constexpr const char* kMarcaVoz = "current.ini";
constexpr const char* kFicheroBlanco = "blankfile";
constexpr const char* kPaqueteVozUltimo = "en1"; // the pack of last resort
constexpr const char* kErrorSinSonidos = "No sounds files";
constexpr const char* kErrorTarSonidos = "No tar sounds files";
constexpr int kWarningVoz = 71001;
constexpr int kVozApagada = -1; // "General"/"voice": no check

// The current voice folder (in the data root).
TStringNomFitx Carpeta_Voz_Actual();
// The marker text of a language and voice: the short name, a backslash, the voice number.
DString Texto_Voz(const char* idioma, int voz);
// The store pack to install for a language and voice: that pack; else voice 1 for voice 0 and voice 0
// for any other; else "en1". False when none exists.
bool Elige_Paquete_Voz(const char* idioma, int voz, TStringNomFitx& paquete);
// Empties the current voice folder, unpacks the chosen pack, converts its Ogg files and writes the
// marker; false with kErrorSinSonidos or kErrorTarSonidos in mensaje.
bool Instala_Paquete_Voz(const char* idioma, int voz, DString& mensaje, TMonitorProc* monitor);
// The slow-process form for the current language and "General"/"voice".
bool Proceso_Voz_Actual(void* argumento, DString& mensaje, TMonitorProc* monitor);
// The check: nothing when the setting is -1 or the marker names the wanted pack; else the installer as a
// slow process, warning kWarningVoz with its message when it fails. Answers whether it installed.
bool Comprueba_Voz_Actual();
