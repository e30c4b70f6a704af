// The IGC flight-log reader: the date record and the B (fix) records, into a track's points, our own
// L records of run-time fields and of the track's attachments. Called by TTrack::LeeEx for ".igc"
// files. Still to come with the IGC work of the track subsystem: the header records into the track's
// IGC data, fix extensions (I records) naming the run-time fields, track-point attachments, the G
// security record, IGZ and writing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

class TTrack;

// Reads IGC text into the track (appending points). False with the error text when the text holds no
// valid fix or is longer than kIGCMaximo; damaged B records are skipped and counted in *rotos.
constexpr int64_t kIGCMaximo = int64_t(256) << 20; // bytes of one IGC file
bool Lee_IGC_Texto(const char* texto, size_t longitud, TTrack& track, DString& error, int32_t* rotos = nullptr);
// Reads an IGC file into the track.
bool Lee_IGC(const TStringNomFitx& fichero, TTrack& track, DString& error, int32_t* rotos = nullptr);
