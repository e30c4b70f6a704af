// The NMEA 0183 sentences the program writes itself: the framing with its checksum and the GGA sentence
// of a fix, which the track replay hands to the simulated serial input; and the fix record of a replayed
// position. Pure functions, any thread.
#pragma once

#include "base/dstring.h"

class TDatosGPSActual;
struct TPosicionTrack;

// "$" + body + "*" + the two upper-case hexadecimal digits of the XOR of the body's bytes + CR LF.
DString FraseNMEA(const char* cuerpo);
// The "$GPGGA" sentence of a fix as the NMEA toolkit builds it (NmeaBuildGgaRmc): UTC time of day with
// milliseconds, latitude and longitude as degrees and minutes with 4 decimals, quality 1, satellites ("5"
// unknown), altitude in metres (0 without one).
DString FraseGGA(const TDatosGPSActual& fix);
// Fills a fix record from a replayed position: place, altitude, time, speed and course, marked valid and
// simulated.
void Fix_De_Replay(const TPosicionTrack& posicion, TDatosGPSActual& fix);
