// The device identifier that the device shell and the friends and positions client send to the web
// services, and the cached system version record of the plug-in loader. The identifier is computed once
// under a lock (the online client's thread and the user-interface thread both ask for it) and kept until
// the engine interface empties it at shutdown.
//
// The identifier is 11 upper-case hexadecimal characters taken from the machine's identity (systemd's
// machine-id: its 16 bytes written as hexadecimal, characters 0-1 and 5-13 of that text), or, without a
// readable identity, the fixed fallback kDeviceIdFallback.
#pragma once

#include <cstdint>

#include "base/dstring.h"

// Two letters, three digits, a hyphen, three digits.
constexpr const char* kDeviceIdFallback = "OD417-952";
// Where the machine's identity is read.
constexpr const char* kFicheroIdentidadMaquina = "/etc/machine-id";

// The identifier, computed on the first call and copied from the cache afterwards. Any thread.
void GetDeviceId(DString& texto);
// Empties the cache (engine shutdown); the next call computes it again.
void VaciaDeviceId();
// Reads the identity from another file (tests); null or empty returns to kFicheroIdentidadMaquina.
// Also empties the cache.
void SetFicheroIdentidadMaquina(const char* fichero);

// The system version record, filled by the first successful GetVersionSistema.
struct TVersionSistema {
    static constexpr uint32_t kTamano = 276; // the record size the system call expects
    uint32_t tamano = 0;
    int32_t mayor = 0;
    int32_t menor = 0;
    int32_t build = 0;
    DString plataforma;
};
// Fills the record once; a failed reading is tried again on the next call. Any thread.
void GetVersionSistema();
// A copy of the record (empty, size 0, before a successful GetVersionSistema).
TVersionSistema VersionSistema();
// Whether the system is the handheld's version 5.1, on which format plug-ins stay loaded: after
// GetVersionSistema, true for major version 5 and minor version 1 of that system only; never on this
// platform.
bool EsWindowsCE51();
