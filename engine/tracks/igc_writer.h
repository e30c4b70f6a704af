// The IGC writer of tracks, the signature of the IGC (and TRK) files this program writes, and the
// default IGC file names of a track. The track's save dispatch calls Guarda_IGC_Fichero; the IGC reader
// verifies signatures with FirmaVerifica.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/digest.h"
#include "base/dstring.h"
#include "base/file_name.h"

struct TCampoPuntVol;
class TFicheroZVK;
class TPuntVol;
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

// ---- Writing ----

// The program's version text written in the last L record; filled by the engine facade at start-up
// (empty until then).
using TFuncVersionIGC = DString (*)();
void Pon_Version_IGC(TFuncVersionIGC funcion);

// The records of the track (A, H, our L records, the I record, the B records with what follows each,
// the version record), each line ending CR LF, appended to salida. The A record made is stored in the
// track. False with "Undef Error in TTrack::Guarda_IGC_2 tr=" and the stage, or a point's text, " >>np="
// and its index.
bool Guarda_IGC_2(TTrack& track, std::string& salida, DString& error);
// One B record of the point and what goes with it (a date record before it when more than 12 h passed
// since anterior or the UTC day changed; segment, mark and attachment records after it); anterior
// becomes the point's time.
bool Guarda_IGC_Punto(const TPuntVol& punto, std::string& salida, const std::vector<TCampoPuntVol>& extensiones,
                      double& anterior, DString& error);
// The whole file into the open file: with firma and a kept file of another logger, that file unchanged;
// else the records, and with firma and the track's G record, its G record (a new signature when the
// track is signed by this program). The track is marked saved.
bool Guarda_IGC(TTrack& track, TFicheroZVK& fichero, DString& error, bool firma);
// Guarda_IGC into a temporary copy that replaces the file only when all was written; the old file
// stays as it was on any failure.
bool Guarda_IGC_Fichero(TTrack& track, const TStringNomFitx& fichero, DString& error, bool firma);
