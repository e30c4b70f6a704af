// Decoders of NMEA position, satellite, instrument and marine sentences into a GPS state record, the
// dispatch by sentence type, and the builders of the sentences the program writes (nmea_toolkit.h).
//
// Words used (word 0 is the name):
//   GGA   1 time, 2-5 position, 6 quality (0 none, 2 differential), 7 satellites, 8 HDOP, 9 altitude,
//         10 its unit, 11 geoid separation, 12 its unit
//   RMC   1 time, 2 status (A valid), 3-6 position, 7 speed kt, 8 course deg, 9 date, 10 variation, 11 E/W
//   GLL   1-4 position, 5 time, 6 status
//   GGAM  the program's own: 0-14 as GGA, 15 speed km/h, 16 course deg, 17 identifier, 18 description,
//         19 time flag, 20 extra text
// Numbers that do not read are 0; numbers beyond what a float holds are clamped, so no input reaches
// the record as infinity or NaN.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/time_values.h"
#include "geodesy/point.h"
#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "waypoints/waypoint.h"

namespace {

constexpr double kPiNmea = 3.14159265358979323846;
constexpr double kGradARad = kPiNmea / 180.0;
// One knot is 1852 m per hour, so a word of "10.0" knots is stored as 5.144 m/s. The record keeps
// speeds in m/s and courses in radians; the decoders convert on the way in and NmeaBuildGgaRmc
// converts back on the way out.
constexpr double kNudosAms = 1852.0 / 3600.0;
constexpr double kKmhAms = 1.0 / 3.6;
constexpr double kPieAMetro = 0.3048;
constexpr double kKelvin = 273.15;
// Magnitudes at or below this count as zero (an altitude or separation word "0.0").
constexpr double kCasiCero = 0.001;
// A speed or course below this is "none" in the extended GGA sentence.
constexpr double kMinimoValido = -0.5;
// Far below the largest float (about 3.4e38), so a clamped number stays finite after the unit
// factors and offsets are applied and the result is narrowed to float.
constexpr double kMaxNumero = 1e30;
// The satellite word written when the record's count is negative, that is, unknown.
constexpr const char* kSinSatelites = "5";
// The longest waypoint name receivers take in WPL.
constexpr int kMaxNombreWPL = 10;

// strtod reads the longest numeric prefix: "12.5x" gives 12.5 and an empty word gives 0. It also
// accepts "inf" and "nan", which is why the result is checked: "inf" becomes 1e30 and "nan"
// becomes 0.
double Num(const char* t) {
    const double v = std::strtod(t, nullptr);
    if (std::isnan(v)) return 0.0;
    return v > kMaxNumero ? kMaxNumero : v < -kMaxNumero ? -kMaxNumero : v;
}

// Reading stops at the first character that is not a digit, so "545.4" gives 545. On overflow
// strtol returns the limit of long, which is above 1e9 even where long has 32 bits, so the clamp
// catches it before the cast to int.
int Entero(const char* t) {
    const long v = std::strtol(t, nullptr, 10);
    return v > 1000000000L ? 1000000000 : v < -1000000000L ? -1000000000 : int(v);
}

bool Vacia(const char* t) {
    return t[0] == '\0';
}

// Any other unit, an empty word included, leaves the value in metres.
bool EnPies(const char* unidad) {
    return unidad[0] == 'f' || unidad[0] == 'F';
}

// The port settings or their defaults.
struct TAjustesNmea {
    // Without port settings these defaults hold: datum 0 and no altitude offset.
    int datum = 0;
    double desplazamiento = 0.0;
    explicit TAjustesNmea(const TConfigPuerto* a) {
        if (a != nullptr) {
            datum = a->datum;
            desplazamiento = a->valor;
        }
    }
};

// The least number of satellites for a fix to count; the callers take 0 or less as no minimum.
int MinSatelites() {
    return Config().MINSatellitesPosition;
}

} // namespace

// ---- Position sentences ----------------------------------------------------------------------------

bool Lee_GGA(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes) {
    // Seven words reach up to the quality, word 6, since the name counts as word 0. False means
    // too short or an unreadable position; a sentence without a fix is still a good one and
    // returns true.
    if (s.NumPalabras() < 7) return false;
    const TAjustesNmea aj(ajustes);
    // GGA carries no date. The clock fills in only an empty time, so a date that an RMC sentence
    // left in the record is not replaced by the clock here.
    if (d.hora.Es_Vacio()) d.hora.Set_Ahora();
    d.ultimaFrase = s.textoBruto;
    Lee_Hora(s.Palabra(1), d.hora, nullptr);
    d.fixValido = std::strcmp(s.Palabra(6), "0") != 0;
    d.diferencial = std::strcmp(s.Palabra(6), "2") == 0;
    if (s.NumPalabras() > 7) {
        d.satelites = Entero(s.Palabra(7));
        const int minimo = MinSatelites();
        // Too few satellites cancel the fix whatever the quality says: with a minimum of 4, a
        // sentence with quality 1 and 3 satellites counts as no fix.
        if (d.fixValido && minimo > 0 && d.satelites < minimo) d.fixValido = false;
    }
    // A latitude word of two characters or fewer holds no position. The record then keeps its last
    // position and altitude, so users of it must look at fixValido first.
    if (!d.fixValido || std::strlen(s.Palabra(2)) <= 2) {
        d.fixValido = false;
        return true;
    }
    if (!Lee_Posicion(s, d.posicion, s.Palabra(2), s.Palabra(3), s.Palabra(4), s.Palabra(5), aj.datum)) return false;
    // GGA has no identifier, so one left by a GGAM or WPL sentence must not stay attached to the
    // new position.
    d.identificador.Vacia();
    // Set to none before the altitude word is looked at, so a missing or zero altitude does not
    // leave the previous one with the new position.
    d.posicion.altitude = TDatosGPSActual::kSinAltitud;
    if (s.NumPalabras() > 10) {
        d.hdop = float(Num(s.Palabra(8)));
        double altitud = Num(s.Palabra(9));
        // The zero test comes before the unit and the offset, so the port's offset alone never
        // makes an altitude out of "0.0". With unit F, "328.1" becomes 100.0 m, and then the
        // offset is added.
        if (std::fabs(altitud) >= kCasiCero) {
            if (EnPies(s.Palabra(10))) altitud *= kPieAMetro;
            // NMEA 0183 gives the altitude of GGA above mean sea level (the geoid) whether or not the
            // geoid separation follows: it is taken as sent, and the separation is not needed.
            d.posicion.altitude = float(altitud + aj.desplazamiento);
        }
    }
    d.fixValido = true;
    return true;
}

bool Lee_RMC(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes) {
    if (s.NumPalabras() < 7) return false;
    const TAjustesNmea aj(ajustes);
    d.ultimaFrase = s.textoBruto;
    // The date is word 9, so a shorter sentence takes the clock's date and only its own time. With
    // a date word, fechaValida is set only if time and date both read; it is not cleared
    // otherwise.
    if (s.NumPalabras() < 10) {
        d.hora.Set_Ahora();
        Lee_Hora(s.Palabra(1), d.hora, nullptr);
    } else if (Lee_Hora(s.Palabra(1), d.hora, s.Palabra(9))) {
        d.fechaValida = true;
    }
    d.fixValido = std::strcmp(s.Palabra(2), "A") == 0;
    const int minimo = MinSatelites();
    // RMC carries no satellite count: the one tested here is what an earlier GGA or GGAM left in
    // the record.
    if (d.fixValido && minimo > 0 && d.satelites < minimo) d.fixValido = false;
    if (d.fixValido && std::strlen(s.Palabra(3)) > 2) {
        if (!Lee_Posicion(s, d.posicion, s.Palabra(3), s.Palabra(4), s.Palabra(5), s.Palabra(6), aj.datum))
            return false;
        d.fixValido = true;
        // RMC gives no altitude, and that of an earlier sentence belongs to another position.
        d.posicion.altitude = TDatosGPSActual::kSinAltitud;
    } else {
        d.fixValido = false;
    }
    // An empty speed or course word is no value (a receiver at rest leaves the course out): none, not 0.
    if (s.NumPalabras() > 7) d.velocidad = Vacia(s.Palabra(7)) ? -1.0f : float(Num(s.Palabra(7)) * kNudosAms);
    if (s.NumPalabras() > 8) d.rumbo = Vacia(s.Palabra(8)) ? -1.0f : float(Num(s.Palabra(8)) * kGradARad);
    // Needs both variation words, 10 and 11, and a known course; otherwise the magnetic course is
    // none, -1.
    if (s.NumPalabras() < 12 || d.rumbo < 0.0f) {
        d.rumboMagnetico = -1.0f;
    } else {
        double variacion = Num(s.Palabra(10));
        const char* dir = s.Palabra(11);
        if (dir[0] == 'W' || dir[0] == 'w') variacion = -variacion;
        d.rumboMagnetico = float(variacion * kGradARad + d.rumbo);
    }
    return true;
}

bool Lee_GLL(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes) {
    if (s.NumPalabras() < 5) return false;
    const TAjustesNmea aj(ajustes);
    d.ultimaFrase = s.textoBruto;
    // Without a status word, the fix state left by the previous sentence decides whether the
    // position is read.
    if (s.NumPalabras() > 6) d.fixValido = s.Palabra(6)[0] == 'A' || s.Palabra(6)[0] == 'a';
    if (d.fixValido && std::strlen(s.Palabra(1)) > 2) {
        if (!Lee_Posicion(s, d.posicion, s.Palabra(1), s.Palabra(2), s.Palabra(3), s.Palabra(4), aj.datum))
            return false;
        d.fixValido = true;
        d.posicion.altitude = TDatosGPSActual::kSinAltitud;
    } else {
        d.fixValido = false;
    }
    // The clock stands in for a missing time, and horaValida tells the two apart: it is true only
    // if the sentence had a time word.
    d.hora.Set_Ahora();
    d.horaValida = false;
    if (s.NumPalabras() > 5 && !Vacia(s.Palabra(5))) {
        Lee_Hora(s.Palabra(5), d.hora, nullptr);
        d.horaValida = true;
    }
    return true;
}

bool Lee_GGAM(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes) {
    if (s.NumPalabras() < 13) return false;
    // A bad checksum rejects the sentence only when the user has asked for checksums to be
    // enforced.
    if (!s.checksumValido && Config().Use_Checksum_NMEA) return false;
    const TAjustesNmea aj(ajustes);
    d.hora.Set_Ahora();
    d.ultimaFrase = s.textoBruto;
    Lee_Hora(s.Palabra(1), d.hora, nullptr);
    d.fechaValida = true;
    d.fixValido = std::strcmp(s.Palabra(6), "0") != 0;
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    d.satelites = Entero(s.Palabra(7));
    // Without a fix, speed and course are also set to none, so old motion values do not outlive
    // the position they came with.
    if (!d.fixValido || std::strlen(s.Palabra(2)) < 3) {
        d.fixValido = false;
        d.velocidad = -1.0f;
        d.rumbo = -1.0f;
        return true;
    }
    if (!Lee_Posicion(s, d.posicion, s.Palabra(2), s.Palabra(3), s.Palabra(4), s.Palabra(5), aj.datum)) return false;
    d.hdop = float(Num(s.Palabra(8)));
    double altitud = Entero(s.Palabra(9));
    if (EnPies(s.Palabra(10))) altitud *= kPieAMetro;
    // The separation is added here, unlike in Lee_GGA. NmeaBuildGgaRmc writes it as 0, so for the
    // program's own sentences the sum is the altitude word alone.
    double separacion = Entero(s.Palabra(11));
    if (EnPies(s.Palabra(12))) separacion *= kPieAMetro;
    d.posicion.altitude = float(altitud + separacion);
    d.fixValido = true;
    // The words from 15 on are optional: one that is absent or empty leaves its field as it was.
    auto hay = [&s](int i) { return i < s.NumPalabras() && !Vacia(s.Palabra(i)); };
    // The writer gives the speed in km/h, and so do the logs this program stored.
    if (hay(15)) {
        const double v = Num(s.Palabra(15));
        // "36" km/h gives 10 m/s. The writer's "-1" for no speed is below -0.5 and is stored
        // unscaled, so it stays exactly -1; the course below works the same way.
        d.velocidad = v >= kMinimoValido ? float(v * kKmhAms) : float(v);
    }
    if (hay(16)) {
        const double c = Num(s.Palabra(16));
        d.rumbo = c >= kMinimoValido ? float(c * kGradARad) : float(c);
    }
    if (hay(17)) d.identificador = s.Palabra(17);
    if (hay(18)) d.descripcion = s.Palabra(18);
    // The flag's value does not matter: any text in word 19 replaces the sentence's time with the
    // clock's.
    if (hay(19)) d.hora.Set_Ahora();
    if (hay(20)) d.textoExtra = s.Palabra(20);
    return true;
}

bool Lee_WPL_Fijo(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes) {
    if (s.NumPalabras() <= 5) return false;
    const TAjustesNmea aj(ajustes);
    // The identifier changes only if the position reads, so a new name is not put on an old point.
    if (Lee_Posicion(s, d.posicion, s.Palabra(1), s.Palabra(2), s.Palabra(3), s.Palabra(4), aj.datum))
        d.identificador = s.Palabra(5);
    d.hora.Set_Ahora();
    d.fixValido = true;
    return true;
}

// Returns 1 only when a position decoder accepted the sentence. GSV and GSA are stored as text and
// return 0, as do types not handled here, GLL among them.
int NmeaParseDispatch(const NmeaParserState& s, TDatosGPSActual& d, const TConfigPuerto* ajustes,
                      const char* tipo_anterior) {
    const char* tipo = s.tipo.c_str();
    if (std::strcmp(tipo, "GGA") == 0 || std::strcmp(tipo, "RMC") == 0) {
        DString solo = Config().Comanda_NMEA_MovingMap.d_str();
        // When the setting names one of the two types, the other is ignored, so that only one of
        // them moves the position; an empty setting lets both through.
        if (!solo.IsEmpty() && solo != tipo) return 0;
        return tipo[0] == 'G' ? Lee_GGA(s, d, ajustes) : Lee_RMC(s, d, ajustes);
    }
    if (std::strcmp(tipo, "GGAM") == 0) return Lee_GGAM(s, d, ajustes);
    if (std::strcmp(tipo, "GSV") == 0) {
        // A satellite report spans several GSV sentences, which are collected as long as they
        // follow one another. The caller must pass the type of the preceding sentence: with null,
        // each GSV starts the list again.
        if (tipo_anterior == nullptr || std::strcmp(tipo, tipo_anterior) != 0) d.frasesSatelites.Vacia();
        d.frasesSatelites << "$" << s.textoBruto;
        return 0;
    }
    if (std::strcmp(tipo, "GSA") == 0) {
        d.frasesGSA = "$";
        d.frasesGSA << s.textoBruto;
    }
    return 0;
}

// ---- Instrument and marine sentences ---------------------------------------------------------------

bool Lee_DBT(const NmeaParserState& s, TDatosGPSActual& d) {
    // The presence flag follows the result, so a sentence that is too short also withdraws an
    // earlier depth. "30" with unit f is stored as 9.144 m.
    const bool ok = s.NumPalabras() >= 3;
    if (ok) {
        double profundidad = Entero(s.Palabra(1));
        if (EnPies(s.Palabra(2))) profundidad *= kPieAMetro;
        d.profundidad = float(profundidad);
    }
    d.presencias[TDatosGPSActual::kPresProfundidad] = ok;
    return ok;
}

bool Lee_HDT(const NmeaParserState& s, TDatosGPSActual& d) {
    const bool ok = s.NumPalabras() >= 3;
    if (ok) d.rumboVerdadero = float(Num(s.Palabra(1)) * kGradARad);
    d.presencias[TDatosGPSActual::kPresRumboVerdadero] = ok;
    return ok;
}

bool Lee_MTW(const NmeaParserState& s, TDatosGPSActual& d) {
    const bool ok = s.NumPalabras() >= 3;
    // MTW gives degrees Celsius whatever unit the user shows temperatures in.
    if (ok) d.temperaturaAgua = float(Num(s.Palabra(1)) + kKelvin);
    // Temperatures are kept in kelvin: "15.5" is stored as 288.65.
    d.presencias[TDatosGPSActual::kPresTemperaturaAgua] = ok;
    return ok;
}

bool Lee_VHW(const NmeaParserState& s, TDatosGPSActual& d) {
    const bool ok = s.NumPalabras() >= 7;
    if (ok) d.velocidadAgua = float(Num(s.Palabra(5)) * kNudosAms);
    d.presencias[TDatosGPSActual::kPresVelocidadAgua] = ok;
    return ok;
}

bool Lee_Viento(const NmeaParserState& s, TDatosGPSActual& d) {
    // VWT is the true wind and goes to the instrument array; any other type passed in is taken as
    // relative wind and has its own fields and flag.
    const bool verdadero = std::strcmp(s.tipo.c_str(), "VWT") == 0;
    const int bandera = verdadero ? TDatosGPSActual::kPresViento : TDatosGPSActual::kPresVientoRelativo;
    const bool ok = s.NumPalabras() >= 5;
    d.presencias[bandera] = ok;
    if (!ok) return false;
    double angulo = Num(s.Palabra(1)) * kGradARad;
    // Left of the bow is negative, then wrapped into 0 to 2 pi: 30 degrees L becomes -30, stored
    // as 330 degrees (5.76 rad).
    if (std::strcmp(s.Palabra(2), "L") == 0) angulo = -angulo;
    if (angulo < 0) angulo += 2 * kPiNmea;
    const float velocidad = float(Num(s.Palabra(3)) * kNudosAms);
    if (verdadero) {
        d.instrumentos[TDatosGPSActual::kVientoDireccion] = float(angulo);
        d.instrumentos[TDatosGPSActual::kVientoVelocidad] = velocidad;
    } else {
        d.vientoRelativoAngulo = float(angulo);
        d.vientoRelativoVelocidad = velocidad;
    }
    return true;
}

bool Lee_VTG(const NmeaParserState& s, TDatosGPSActual& d) {
    if (s.NumPalabras() < 7) return false;
    // Word 5 is the speed in knots and word 1 the true course; as in RMC, an empty word means none
    // and not 0.
    d.velocidad = Vacia(s.Palabra(5)) ? -1.0f : float(Num(s.Palabra(5)) * kNudosAms);
    d.rumbo = Vacia(s.Palabra(1)) ? -1.0f : float(Num(s.Palabra(1)) * kGradARad);
    return true;
}

bool Lee_Instrumento_D(const NmeaParserState& s, TDatosGPSActual& d) {
    if (s.NumPalabras() < 13) return false;
    float* v = d.instrumentos;
    bool* p = d.presencias;
    v[0] = float(Num(s.Palabra(1)) * 0.1);
    p[TDatosGPSActual::kPresVelocidadVertical] = !Vacia(s.Palabra(1));
    // The factor 0.01 brings the pressure to the hPa that Altura_Barometrica takes: 101325 becomes
    // 1013.25 hPa, an altitude within about a metre of 0.
    v[2] = Altura_Barometrica(float(Num(s.Palabra(2)) * 0.01));
    p[TDatosGPSActual::kPresAltitudBarometrica] = true;
    v[3] = float(Num(s.Palabra(3)));
    v[4] = float(Num(s.Palabra(4)));
    p[TDatosGPSActual::kPresValor5] = !Vacia(s.Palabra(4));
    v[5] = float(Num(s.Palabra(5)) + kKelvin);
    p[TDatosGPSActual::kPresTemperatura] = true;
    v[6] = float(Num(s.Palabra(6)));
    v[7] = float(Num(s.Palabra(7)) / 3.6);
    v[8] = float(Num(s.Palabra(8)));
    // Without a wind speed, neither the wind values nor their flag are touched, so the last wind
    // stays in the record.
    if (!Vacia(s.Palabra(9))) {
        v[TDatosGPSActual::kVientoVelocidad] = float(Num(s.Palabra(9)) / 3.6);
        v[TDatosGPSActual::kVientoDireccion] = float(Num(s.Palabra(10)));
        p[TDatosGPSActual::kPresViento] = true;
    }
    if (!Vacia(s.Palabra(12))) {
        v[TDatosGPSActual::kPlaneo] = float(Num(s.Palabra(12)) / 3.6);
        p[TDatosGPSActual::kPresValor13] = true;
    }
    return true;
}

bool Lee_Instrumento_d(const NmeaParserState& s, TDatosGPSActual& d) {
    if (s.NumPalabras() < 2) return false;
    // An empty word clears the flag but leaves the old value, so the flag has to be checked before
    // the value is used.
    const bool hay = !Vacia(s.Palabra(1));
    if (hay) d.instrumentos[TDatosGPSActual::kVelocidadVertical] = float(Num(s.Palabra(1)) * 0.1);
    d.presencias[TDatosGPSActual::kPresVelocidadVertical] = hay;
    return hay;
}

bool Lee_VABD(const NmeaParserState& s, TDatosGPSActual& d) {
    if (s.NumPalabras() < 13) return false;
    float* v = d.instrumentos;
    // Word 1 goes to the altitude of the position and word 3 to the barometric altitude; the two
    // are kept apart.
    d.posicion.altitude = float(Num(s.Palabra(1)));
    v[2] = float(Num(s.Palabra(3)));
    v[0] = float(Num(s.Palabra(5)));
    v[4] = float(Num(s.Palabra(9)));
    v[5] = float(Num(s.Palabra(11)) + kKelvin);
    if (s.NumPalabras() > 13) {
        v[11] = float(Num(s.Palabra(13)));
        d.presencias[TDatosGPSActual::kPresValor12] = false;
    }
    d.presencias[TDatosGPSActual::kPresVelocidadVertical] = true;
    d.presencias[TDatosGPSActual::kPresAltitudBarometrica] = true;
    d.presencias[TDatosGPSActual::kPresValor5] = true;
    d.presencias[TDatosGPSActual::kPresTemperatura] = true;
    return true;
}

// A polynomial fit of the standard atmosphere's altitude over the pressure, good to about a metre from
// 260 to 1100 hPa; clamped to -300 ... 9999 m.
float Altura_Barometrica(float hpa) {
    // Scales the pressure so that 260 hPa gives 0 and 1051 hPa gives about 1, which keeps the
    // powers small. At 0 the result is the last term, 10107, cut to 9999; at 1 it is the sum of
    // the coefficients, -310, cut to -300.
    const float e = (hpa - 260.0f) * 0.0012642225031605564f;
    float h =
        ((((((3746.0f * e - 15261.0f) * e + 26848.0f) * e - 28086.0f) * e + 21997.0f) * e - 19661.0f) * e) + 10107.0f;
    if (!(h <= 9999.0f)) h = 9999.0f; // NaN too
    if (h < -300.0f) h = -300.0f;
    return h;
}

// ---- Building --------------------------------------------------------------------------------------

void NmeaBuildGgaRmc(NmeaParserState& s, const char* nombre, const TDatosGPSActual& d, int decimales) {
    const bool rmc = std::strcmp(nombre, "RMC") == 0;
    Inicia_Sentencia(s, nombre);
    DString t;
    Escribe_Hora(d.hora, t);
    s.palabrasEscribir.push_back(t);
    if (rmc) {
        s.palabrasEscribir.push_back("A");
        Escribe_Posicion(s, d.posicion, -1, decimales);
        t.Dsprintf("%03.1f", double(d.velocidad) / kNudosAms);
        s.palabrasEscribir.push_back(t);
        // Lee_RMC turns "-1" into about -0.017 rad, still negative, so it is read back as no
        // course.
        if (d.rumbo < 0)
            t = "-1";
        else
            t.Dsprintf("%03.1f", double(d.rumbo) / kGradARad);
        s.palabrasEscribir.push_back(t);
        d.hora.A_str_dd_mm_aa(t);
        s.palabrasEscribir.push_back(t);
        s.palabrasEscribir.push_back("000.0");
        s.palabrasEscribir.push_back("E");
        return;
    }
    Escribe_Posicion(s, d.posicion, -1, decimales);
    s.palabrasEscribir.push_back("1");
    if (d.satelites < 0)
        t = kSinSatelites;
    else
        t.itoa(d.satelites);
    s.palabrasEscribir.push_back(t);
    s.palabrasEscribir.push_back("0");
    t.Vacia();
    // An unknown altitude goes out as 0, which readers (ours too) take as "no altitude", never as -9999 m.
    if (d.posicion.altitude > TDatosGPSActual::kSinAltitud && std::isfinite(d.posicion.altitude))
        t << d.posicion.altitude;
    else
        t = "0";
    s.palabrasEscribir.push_back(t);
    // Words 10 to 14: altitude unit, separation and its unit, and two fillers. GGAM needs all of
    // them so that the speed lands in word 15.
    for (const char* w : {"M", "0", "M", "0", "0"})
        s.palabrasEscribir.push_back(w);
    if (std::strcmp(nombre, "GGAM") != 0) return;
    t.Vacia();
    // Lee_GGAM recognises "-1" as none; a real speed goes out in km/h, 10 m/s as 36.
    if (d.velocidad < 0)
        t = "-1";
    else
        t << double(d.velocidad) * 3.6;
    s.palabrasEscribir.push_back(t);
    t.Vacia();
    if (d.rumbo < 0)
        t = "-1";
    else
        t << double(d.rumbo) / kGradARad;
    s.palabrasEscribir.push_back(t);
    s.palabrasEscribir.push_back(Nombre_Campo_NMEA(d.identificador.c_str()));
}

DString Nombre_Campo_NMEA(const char* nombre, int maximo) {
    DString r;
    int n = 0;
    // The limit counts the characters kept, not those read: "A,B*C" with a maximum of 2 gives
    // "AB". A negative maximum means no limit, and a null name gives an empty field.
    for (const char* p = nombre != nullptr ? nombre : ""; *p != '\0' && (maximo < 0 || n < maximo); ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Characters that delimit or escape parts of a sentence would break it for the reader, so
        // they are dropped, as are control characters and every byte beyond ASCII; an accented
        // letter in UTF-8 disappears whole.
        if (c < 0x20 || c > 0x7E || std::strchr("$*,!\\^~", c) != nullptr) continue;
        r << char(c);
        ++n;
    }
    return r;
}

void Escribe_WPL(NmeaParserState& s, const TBaliza& baliza) {
    Inicia_Sentencia(s, "WPL");
    Escribe_Posicion(s, baliza.punto, -1, 3);
    // The name follows the position, where Lee_WPL_Fijo looks for it as word 5. Two names that
    // differ only after their tenth kept character become the same in the receiver.
    s.palabrasEscribir.push_back(Nombre_Campo_NMEA(baliza.Nombre_GPS().c_str(), kMaxNombreWPL));
}
