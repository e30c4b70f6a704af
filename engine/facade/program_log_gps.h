// The engine's program log (TRegistraGPS, "orvandal_log.txt") with its filter of communication errors,
// and the version, build and platform texts that the handshake and the online requests send. The engine
// interface starts the log and deletes it last at shutdown.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/dstring.h"
#include "base/program_log.h"

// The program log. One instance for the process (ProgramLogGPS()), made when the engine library loads;
// it becomes the program log to which every engine part writes. Any thread may write.
class TRegistraGPS : public TRegistra {
public:
    static constexpr const char* kFichero = "orvandal_log.txt";
    // Communication errors past this count are no longer logged.
    static constexpr int32_t kMaxErroresComm = 20;

    TRegistraGPS();

    // Logs "COMM Error: <texto> <detalle>" unless the same line was the last one written; an empty
    // text does nothing, and from the twentieth error on nothing more is logged.
    void ErrorComm(const char* texto, const char* detalle);

private:
    std::mutex mutex_;
    DString ultimo_error_;
    int32_t errores_ = 0;
};

// The process's program log; null once the engine interface has deleted it at shutdown.
TRegistraGPS* ProgramLogGPS();
// Deletes the program log (the engine interface's last step); further log entries are dropped.
void Borra_ProgramLogGPS();

// ---- Version texts ----
// The version tag, and the bare version ("3.0") with sin_prefijo.
const char* GetVersionAppDll(bool sin_prefijo = false);
// The version as a three-digit number (300 for "3.0").
int GetVersionNumberApp();
// The version number of a version text (digits without dots, normalised to three digits).
int VersionNumberDeTexto(const char* version);
// The version number as "%d.%d.%d" of its hundreds, tens and units ("3.0.0").
DString GetVersionDotted();
const char* GetBuildNumberDll();
const char* GetPlatformName();
DString GetProductName();
// "Windows" / "UIWindowsHeight", " x ", "Windows" / "UIWindowsWidth".
DString GetScreenSizeText();
// Texts this system does not know: the carrier and the device model are empty, the operating-system
// version "Version not supported".
DString GetCarrierText();
DString GetDeviceModelText();
DString GetDeviceOSVersionText();
