// The IGC writer of tracks and the signature of the IGC (and TRK) files this program writes. The
// track's own saves (TTrack::Guarda_IGC, TTrack::Guarda_IGC_Temporal) write through it; the IGC reader
// verifies signatures with FirmaVerifica and the track's signature state asks EsFirmaIGC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "tracks/flight_data.h"

struct TCampoPuntVol;
class TPuntVol;
class TTrack;

// Whether the text begins with one of this program's two signature tags.
bool EsFirmaIGC(const char* texto);
// Whether the G text signs the data: it must begin with the current tag, and the text after it, with
// every 'G', CR, LF, tab and blank removed, must be the digest of the data and the salt.
bool FirmaVerifica(const char* datos, size_t longitud, const char* texto_g);

// ---- Writing ----

// The record that carries the track's summary line (track_summary.h) in the logs this program writes.
constexpr const char* kRegistroResumenIGC = "LXOV COORDBOX:";

// The program's version text written in the last L record; filled by the engine facade at start-up
// (empty until then).
using TFuncVersionIGC = DString (*)();
void SetVersionIGC(TFuncVersionIGC funcion);
TFuncVersionIGC VersionIGC();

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
