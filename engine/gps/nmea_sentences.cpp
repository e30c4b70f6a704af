// NMEA 0183 framing and the GGA sentence of the replay (see nmea_sentences.h), written with the NMEA
// toolkit. Positions are written with 4 decimals of a minute, so a written place is within 5e-5 minute
// (about 9 cm) of the fix.
#include "gps/nmea_sentences.h"

#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "model/interfaces/track_position.h"

namespace {

constexpr int kDecimalesMinutos = 4;

} // namespace

DString FraseNMEA(const char* cuerpo) {
    DString frase;
    frase.Dsprintf("$%s*%02X\r\n", cuerpo ? cuerpo : "", unsigned(Calcula_Checksum(cuerpo ? cuerpo : "", -1)));
    return frase;
}

DString FraseGGA(const TDatosGPSActual& fix) {
    NmeaParserState s;
    NmeaBuildGgaRmc(s, "GGA", fix, kDecimalesMinutos);
    DString frase;
    NmeaAppendChecksum(s, frase);
    return frase;
}

void Fix_De_Replay(const TPosicionTrack& posicion, TDatosGPSActual& fix) {
    fix.posicion = posicion.punto;
    fix.posicion.altitude = posicion.altitud;
    fix.hora.SetSegs1970(posicion.tiempo);
    fix.horaValida = true;
    fix.fechaValida = true;
    fix.fixValido = true;
    fix.simulado = true;
    fix.velocidad = posicion.velocidad;
    fix.rumbo = posicion.rumbo;
}
