// The task of a flight log: the C records of an IGC file, written from a route and read into one. The
// track's IGC writer (igc_writer.cpp) and reader (igc_reader.cpp) call them for the track's declared task.
#pragma once

#include <string>

class TRuta;
class TTempsLocal;

// Appends the declaration record and one record per route point (each ended by CR LF): the route's
// declaration time (UTC), the flight date, the task number (padded with "0" and cut to four characters),
// the number of points and the route's name; then each point in WGS 84 with its name.
void Escribe_Tarea_IGC(const TRuta& ruta, std::string& salida, const TTempsLocal& fecha_vuelo);

// Reads one C record (without or with its line break) into the route: with primero the declaration record,
// which empties the route first; else a point record, which appends a point unless it does not read as a
// position or lies on the equator or the Greenwich meridian. Never fails: digits missing read as 0.
void Lee_Registro_C_IGC(TRuta& ruta, const std::string& linea, bool primero);
