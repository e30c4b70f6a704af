// The geocache visit log "geocache_visits.txt" in the first data folder: per geocache code the date, log
// type and comment of the user's visit, one line each in UTF-16 little-endian as Garmin devices keep it.
// The waypoint's fields 738-740 read and set it. One program-wide record of the loaded visit, used from
// the thread that owns the data set.
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"

class TValCampo;

class TVisitasGeocache {
public:
    static constexpr const char* kFichero = "geocache_visits.txt";

    // Makes the visit of the code the loaded one: the last line of the log for it, or none. False when
    // the log cannot be read (the visit is then empty).
    static bool Selecciona(const char* codigo);
    // Writes the loaded visit: appended, or over the line written last when it is the same geocache again.
    static void Guarda();
    static void Valor_Campo(const char* codigo, int campo, TValCampo& valor);
    // Sets the log type (738) or comment (740), stamps the date now and writes the visit.
    static void Pon_Campo(const char* codigo, int campo, const char* texto);
    // Log types by index: 0 "Found it" ... 3 "Needs maintenance"; empty outside.
    static const char* Tipo(int indice);
    static int NumeroTipos();
    // Forgets the loaded and last written visit (a new log folder, tests).
    static void Olvida();
};

// The program's one visit log.
TVisitasGeocache& VisitasGeocache();
// Stores a visit field (738 type, 739 time, 740 text) of the geocache with this code: the code is
// selected, the time stamped now (also for 739, which changes nothing else) and the log written.
void Anota_Visita(TVisitasGeocache& log, const char* codigo, int campo, const TValCampo& valor);
// Appends the visit types as the choices of field 738, numbered 0 to 3.
void Lista_Tipos_Visita(TVisitasGeocache& log, VectorP<TValCampo>& lista);
