// The IGC flight-log reader: A and H records into the track's logger, pilot and flight-log members,
// the fix extension columns of the I record (TTrack::vuelo), the B (fix) records into points, our own L
// records of the track and of its points, and the G record into the track's signature state with the
// check of this program's signature. Called by TTrack::LeeEx for ".igc" and ".igz" files and by
// TTrack::Lee_IGC_Memoria / Lee_IGC_Fichero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

class TMonitorProc;
class TTrack;

constexpr int64_t kIGCMaximo = int64_t(256) << 20; // bytes of one IGC file

// What the reader is asked for.
struct TOpcionesLeeIGC {
    TMonitorProc* monitor = nullptr; // total: the text's bytes; a stop ends the reading with an error
    bool solo_cabecera = false;      // stop with true after the first fix
    const char* nombre = "";         // the file's name, for the log line of a modified signed file
};

// Reads IGC text into the track (appending points; the flight-log texts and signature state are
// replaced). True also without
// any fix. False with the error text for a fix before any date record, a stop, or a text longer than
// kIGCMaximo. Damaged B records are skipped, counted in *rotos, and leave "Error reading IGC points"
// in the error text of a successful read.
bool Lee_IGC_Texto(const char* texto, size_t longitud, TTrack& track, DString& error, int32_t* rotos = nullptr,
                   const TOpcionesLeeIGC& opciones = TOpcionesLeeIGC());
// Reads an IGC file into the track (with solo_cabecera the header and the first fix only); a file without
// any valid fix fails. Errors end with ": " and the file's name.
bool Lee_IGC(const TStringNomFitx& fichero, TTrack& track, DString& error, int32_t* rotos = nullptr,
             TMonitorProc* monitor = nullptr, bool solo_cabecera = false);
// Reads the IGC log a zipped flight log (".igz") holds: its first member named ".igc", else its first
// member. Errors end with ": " and the file's name.
bool Lee_IGZ(const TStringNomFitx& fichero, TTrack& track, DString& error, TMonitorProc* monitor = nullptr);
