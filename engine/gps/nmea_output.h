// NMEA 0183 sentences that the engine writes to a receiver: the frame ("$", body, "*", two upper-case
// hexadecimal digits of the XOR of the body's bytes, CR LF), waypoint locations (WPL) and routes (RTE).
// Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "geodesy/point.h"

// The longest sentence the standard allows, "$" to CR LF included.
constexpr size_t kLongitudMaximaNMEA = 82;

// The framed sentence of a body (the text between "$" and "*").
std::string Sentencia_NMEA(const std::string& cuerpo);
// A name as an NMEA field: printable ASCII only, without the characters that frame sentences and
// fields ("$", "*", ",", "!", "\", "^", "~"), at most 10 characters; an empty result becomes the default.
std::string Campo_Nombre_NMEA(const char* nombre, const std::string& defecto);
// "$GPWPL,ddmm.mmmm,N|S,dddmm.mmmm,E|W,name*hh\r\n".
std::string Sentencia_WPL(const TPuntoCoord& punto, const std::string& nombre);
// The "$GPRTE" sentences of a complete route (mode "c") of the given waypoint names, each sentence
// within the standard length; one sentence without names for an empty route.
std::vector<std::string> Sentencias_RTE(const std::string& ruta, const std::vector<std::string>& nombres);
