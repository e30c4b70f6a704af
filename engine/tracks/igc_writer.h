// The signature of the IGC (and TRK) files this program writes, and the default IGC file names of a
// track. The IGC reader verifies signatures with FirmaVerifica; the writers sign with TFirmaIGC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/digest.h"
#include "base/dstring.h"

class TTrack;

// The running digest of the bytes of a file being written, which its last line signs. Owned by the
// writer for one file.
class TFirmaIGC {
public:
    TFirmaIGC() { Reinicia(); }
    // Starts the digest again.
    void Reinicia() { md5_.Inicia(); }
    // Feeds bytes written to the file.
    void Actualiza(const void* datos, size_t longitud);
    // The signature line (without line break) of what was fed so far: the current tag with its first
    // character replaced by letra ('G' in IGC files, 'F' in TRK files), then 32 upper-case hexadecimal
    // digits. The digest goes on running.
    std::string Linea(char letra) const;

    int32_t posicion = -1; // file position the signature starts at; -1 for a new file

private:
    TMd5 md5_;
};

// Whether the text begins with one of this program's two signature tags.
bool EsFirmaIGC(const char* texto);
// Whether the G text signs the data: it must begin with the current tag, and the text after it, with
// every 'G', CR, LF, tab and blank removed, must be the digest of the data and the salt.
bool FirmaVerifica(const char* datos, size_t longitud, const char* texto_g);

// Eight-character IGC short name of a flight starting at the UTC time (seconds since 1970): last
// digit of the year, month and day as one character each (1-9, then A, B, ...), the setting
// "Tracks"/"Default_IGC_Name" (after an "x" when shorter than 4 characters, cut to 7 with it) and the
// flight number as one character (0-9, then A, ...).
DString Nombre_IGC_Corto(double inicio, int vuelo);
// "yyyy-mm-dd-OVP-<Default_IGC_Name>-nn" of the flight's local start date (seconds since 1970, the
// time-zone difference already added).
DString Nombre_IGC_Largo(double inicio_local, int vuelo);
// The same names of a track's start (its first point's time when valid).
DString Nombre_IGC_Corto(const TTrack& track, int vuelo);
DString Nombre_IGC_Largo(const TTrack& track, int vuelo);
