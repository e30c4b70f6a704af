// NMEA 0183 framing and the GGA sentence (see nmea_sentences.h). Positions are written in units of 1e-4
// minute, rounded to nearest, so a written place is within 5e-5 minute (about 9 cm) of the fix.
#include "gps/nmea_sentences.h"

#include <cmath>
#include <cstdint>

#include "gps/gps_state.h"
#include "model/interfaces/track_position.h"

namespace {

constexpr double kSegundosDia = 86400.0;
// Ten-thousandths of a minute in a degree.
constexpr int64_t kUnidadesGrado = 600000;
constexpr float kSinHdop = 99.9f;

// "ddmm.mmmm" (2 degree digits for latitude, 3 for longitude) and the hemisphere letter.
void GradosMinutos(DString& texto, double grados, int digitos, char positivo, char negativo) {
    const int64_t unidades = std::llround(std::fabs(grados) * double(kUnidadesGrado));
    const int64_t g = unidades / kUnidadesGrado;
    const int64_t resto = unidades % kUnidadesGrado;
    DString parte;
    parte.Dsprintf("%0*lld%02lld.%04lld,%c", digitos, static_cast<long long>(g), static_cast<long long>(resto / 10000),
                   static_cast<long long>(resto % 10000), grados < 0.0 ? negativo : positivo);
    texto += parte.c_str();
}

} // namespace

DString FraseNMEA(const char* cuerpo) {
    uint8_t suma = 0;
    for (const char* c = cuerpo ? cuerpo : ""; *c; ++c)
        suma ^= uint8_t(*c);
    DString frase;
    frase.Dsprintf("$%s*%02X\r\n", cuerpo ? cuerpo : "", unsigned(suma));
    return frase;
}

DString FraseGGA(const TDatosGPSActual& fix) {
    double segundos = std::fmod(fix.hora.Segs1970(), kSegundosDia);
    if (!std::isfinite(segundos) || segundos < 0.0) segundos = 0.0;
    // Hundredths, carried into the minute and hour.
    const int64_t centesimas = std::llround(segundos * 100.0) % int64_t(kSegundosDia * 100.0);
    DString cuerpo;
    cuerpo.Dsprintf("GPGGA,%02lld%02lld%02lld.%02lld,", static_cast<long long>(centesimas / 360000),
                    static_cast<long long>(centesimas / 6000 % 60), static_cast<long long>(centesimas / 100 % 60),
                    static_cast<long long>(centesimas % 100));
    GradosMinutos(cuerpo, fix.posicion.Latitud(), 2, 'N', 'S');
    cuerpo += ",";
    GradosMinutos(cuerpo, fix.posicion.Longitud(), 3, 'E', 'W');
    DString resto;
    const int satelites = fix.satelites >= 0 && fix.satelites < 100 ? fix.satelites : 0;
    const float hdop = fix.hdop >= 0.0f && fix.hdop < 100.0f ? fix.hdop : kSinHdop;
    resto.Dsprintf(",%d,%02d,%.1f,", fix.fixValido ? 1 : 0, satelites, double(hdop));
    cuerpo += resto.c_str();
    const float altitud = fix.posicion.altitude;
    if (altitud > TDatosGPSActual::kSinAltitud && std::isfinite(altitud)) {
        resto.Dsprintf("%.1f", double(altitud));
        cuerpo += resto.c_str();
    }
    cuerpo += ",M,,M,,";
    return FraseNMEA(cuerpo.c_str());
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
