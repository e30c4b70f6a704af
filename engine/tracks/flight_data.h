// The flight-log state of a track that is not one of its record members: the running signature of a
// log being signed (TTrack::firmando) and what the IGC reader keeps of the file for the writer
// (TTrack::vuelo): the A and I record lines, the extension columns, the B record lengths and the
// summary's file position. The IGC reader fills TDatosVuelo and the IGC writer reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/digest.h"
#include "tracks/track_point.h"

// The running digest of the bytes of a log being written, which its last line signs (igc_writer.cpp).
// Owned by the track that signs or by the writer for one file.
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

// What the IGC reader keeps of a log beyond the track's members. A member of TTrack.
struct TDatosVuelo {
    std::string registro_a;                 // the A record line with its line break; written back as read
    std::string registro_i;                 // the I record line with its line break; written back as read
    std::vector<TCampoPuntVol> extensiones; // the I record's columns
    bool longitud_uniforme = true;          // every B record had the same length
    int64_t pos_resumen = -1;               // file position of the COORDBOX summary text, -1 none
};
