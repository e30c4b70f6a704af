// The NMEA toolkit: the sentence check and split, coordinate, time and date fields, the position,
// instrument and marine decoders, the builders (read back by our readers and by gpsbabel), the MLR
// sentences and bad input of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/datums.h"
#include "gps/gps_state.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Angles in the decoded record are radians, so expected courses and wind angles given in degrees
// are multiplied by this.
constexpr double kGrado = 3.14159265358979323846 / 180.0;

// A sentence with its checksum from its body.
std::string Frase(const std::string& cuerpo) {
    // Six bytes are needed: the star, two hex digits, CR, LF and the closing zero.
    char cola[8];
    // The length -1 makes the checksum run over the whole zero-terminated body. It is the
    // toolkit's own function, so ChecksumOfTheSentenceName pins it to a fixed value apart from
    // this helper.
    std::snprintf(cola, sizeof cola, "*%02X\r\n", unsigned(Calcula_Checksum(cuerpo.c_str(), -1)));
    return "$" + cuerpo + cola;
}

// Fixture that loads the datum table once for the suite and gives each test its own parser state.
// The check fills that state and the decoders read it, so a decoder works on the last sentence
// checked.
class NmeaToolkit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Carga_Tabla_Datums(); }
    void TearDown() override {
        // Both settings live in the global configuration and the GGA test changes them. Left set,
        // they would make later tests lose fixes or skip GGA altogether.
        Config().MINSatellitesPosition = 0;
        Config().Comanda_NMEA_MovingMap = "";
    }
    // Checks and decodes one sentence into the record; the dispatch's answer.
    int Decodifica(const std::string& texto, TDatosGPSActual& d, const TConfigPuerto* ajustes = nullptr) {
        TErrorPr error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns an int.
        EXPECT_TRUE(NmeaCheckSentence(s, texto.c_str(), error)) << texto;
        // The last argument is the type of the sentence before this one. It is left empty here;
        // the satellite test passes the real one.
        return NmeaParseDispatch(s, d, ajustes, "");
    }
    NmeaParserState s;
};

TEST_F(NmeaToolkit, CheckAndSplit) {
    // One row per sentence: the answer, the error text, the checksum flag, the type without its
    // two talker letters and the word count, which includes the name. The body "GPGGA,1,2" gives
    // 0x56 ^ 0x31 ^ 0x32 = 0x55, as the two commas cancel, so neither 4A nor 7A matches. A
    // one-letter name such as "D" is kept whole, while "PMGNWPL" loses its first two letters.
    struct Caso {
        const char* texto;
        bool acepta;
        const char* error;
        bool valido;
        const char* tipo;
        int palabras;
    } casos[] = {
        {"$GPGGA,1,2*4A\r\n", true, "", false, "GGA", 3},
        {"$GPGGA,1,2*7A\r\n", true, "", false, "GGA", 3}, // wrong checksum: split, not valid
        {"$GPGGA,1,2\r\n", true, "", false, "GGA", 3},    // no checksum: accepted, not valid
        {"GPGGA,1,2*4A", false, kErrorSinDolar, false, "", 0},
        {"$GPGGA,1,2*4", false, kErrorChecksum, false, "GGA", 3},
        {"$*12", false, kErrorChecksum, false, "", 1},
        {"junk$GLGSV,3,1*00", true, "", false, "GSV", 3},
        {"$D,1,2,3", true, "", false, "D", 4},
        {"$PMGNWPL,a", true, "", false, "GNWPL", 2},
    };
    for (const Caso& c : casos) {
        TErrorPr error;
        EXPECT_EQ(NmeaCheckSentence(s, c.texto, error), c.acepta) << c.texto;
        EXPECT_STREQ(error.mensaje.c_str(), c.error) << c.texto;
        // A refusal asks for a retry and hands back the whole offending text as the detail.
        if (!c.acepta) {
            EXPECT_EQ(error.reintento, 1) << c.texto;
            EXPECT_STREQ(error.detalle.c_str(), c.texto);
        }
        EXPECT_EQ(s.checksumValido, c.valido) << c.texto;
        // A row with 0 words skips these checks. The other refused rows keep them, because the
        // words are split even when the checksum is then found malformed.
        if (c.palabras > 0) {
            EXPECT_STREQ(s.tipo.c_str(), c.tipo) << c.texto;
            EXPECT_EQ(s.NumPalabras(), c.palabras) << c.texto;
        }
    }
    TErrorPr error;
    ASSERT_TRUE(NmeaCheckSentence(s, Frase("GPGGA,1,2").c_str(), error));
    EXPECT_TRUE(s.checksumValido);
    // Word 0 is the sentence name, so the fields count from 1. An index past the end gives an
    // empty text and not an error.
    EXPECT_STREQ(s.Palabra(2), "2");
    EXPECT_STREQ(s.Palabra(3), "") << "past the last word";
}

TEST_F(NmeaToolkit, ChecksumOfTheSentenceName) {
    // Two of the three G cancel out, leaving 0x47 ^ 0x50 ^ 0x41 = 0x56.
    EXPECT_EQ(Calcula_Checksum("GPGGA", -1), 0x56);
    // The name goes in without its talker; the builder puts "GP" before it, and the append step
    // adds the dollar, the checksum and the line end.
    Inicia_Sentencia(s, "GGA");
    DString frase;
    NmeaAppendChecksum(s, frase);
    EXPECT_STREQ(frase.c_str(), "$GPGGA*56\r\n");
}

TEST_F(NmeaToolkit, CoordinatesReadAndWritten) {
    // The two digits before the point and the decimals are minutes, and what stands before them is
    // degrees: 4807.038 is 48 + 7.038 / 60 = 48.1173. South and west come out negative. A number
    // without a decimal point is refused, even if its digits are good.
    struct Caso {
        const char* numero;
        const char* hemisferio;
        bool lee;
        double grados;
    } casos[] = {
        {"4807.038", "N", true, 48.1173},
        {"01131.000", "W", true, -11.516666666},
        {"4807", "N", false, 0},
        {"4807.038", "s", true, 48.1173}, // upper case only
        {"2712.6404", "S", true, -27.21067333},
        {"48x7.0", "N", false, 0},
        {".5", "N", false, 0},
        {"4875.0", "N", false, 0}, // 75 minutes
        {"nan.0", "N", false, 0},
        {"99999999999.0", "N", false, 0},
    };
    for (const Caso& c : casos) {
        double g = 0;
        EXPECT_EQ(Lee_Coordenada(c.numero, c.hemisferio, g), c.lee) << c.numero;
        // Refused rows carry 0 as a filler, so the degrees are compared only when the field was
        // read.
        if (c.lee) {
            EXPECT_NEAR(g, c.grados, 1e-6) << c.numero;
        }
    }
    DString texto, hemisferio;
    // 48 degrees 59.9996 minutes: three decimals round to 60.000, carried into the degrees.
    Escribe_Coordenada(48.0 + 59.9996 / 60.0, texto, hemisferio, true, 3);
    EXPECT_STREQ(texto.c_str(), "4900.000");
    EXPECT_STREQ(hemisferio.c_str(), "N");
    // With the flag false the value is written as a longitude, with three digits of degrees. The
    // 30.99999996 minutes round to 31.0000 at four decimals.
    Escribe_Coordenada(-11.516666666, texto, hemisferio, false, 4);
    EXPECT_STREQ(texto.c_str(), "01131.0000");
    EXPECT_STREQ(hemisferio.c_str(), "W");
}

TEST_F(NmeaToolkit, TimesAndDates) {
    TTempsUTC t(2024, 3, 1, 16, 9, 5);
    DString texto;
    Escribe_Hora(t, texto);
    EXPECT_STREQ(texto.c_str(), "160905.000");
    t.hora = 0;
    t.minuto = 0;
    // 5.25 is exact in binary, so the three decimals can be compared as text. The hour, minute and
    // second keep their leading zeros.
    t.segundos = 5.25f;
    Escribe_Hora(t, texto);
    EXPECT_STREQ(texto.c_str(), "000005.250");

    // Starts from another date, so that the day, month and year checked below can only come from
    // the date word, which is day, month and two-digit year.
    TTempsUTC leida(2020, 1, 1, 0, 0, 0);
    EXPECT_TRUE(Lee_Hora("095257.809", leida, "080407"));
    EXPECT_EQ(leida.hora, 9);
    EXPECT_EQ(leida.minuto, 52);
    EXPECT_NEAR(leida.segundos, 57.809, 1e-3);
    EXPECT_EQ(leida.dia, 8);
    EXPECT_EQ(leida.mes, 4);
    EXPECT_EQ(leida.anyo, 2007);
    // Dates that are no day leave the date alone.
    for (const char* mala : {"-9999", "320107", "001307", "3002xx", "30021"}) {
        // The answer is false although the time word is good, so it tells of the date too. The
        // record must still hold the 8 April 2007 read above.
        EXPECT_FALSE(Lee_Hora("120000", leida, mala)) << mala;
        EXPECT_EQ(leida.dia, 8) << mala;
        EXPECT_EQ(leida.anyo, 2007) << mala;
    }
}

TEST_F(NmeaToolkit, GgaFixQualityAltitudeAndSatellites) {
    // The same record takes several sentences in turn, to show what a later one keeps and what it
    // replaces.
    TDatosGPSActual d;
    ASSERT_EQ(Decodifica(Frase("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), d), 1);
    EXPECT_TRUE(d.fixValido);
    EXPECT_NEAR(d.posicion.Latitud(), 48.1173, 1e-6);
    EXPECT_NEAR(d.posicion.Longitud(), 11.516666, 1e-6);
    // GGA's altitude is above the geoid: with a separation in the sentence it stays as sent.
    EXPECT_NEAR(d.posicion.altitude, 545.4, 1e-3);
    EXPECT_EQ(d.satelites, 8);
    EXPECT_NEAR(d.hdop, 0.9, 1e-6);
    EXPECT_EQ(d.hora.hora, 12);
    // Kept to compare with after a sentence that carries other coordinates but no fix.
    const TPuntoCoord antes = d.posicion;

    // Quality 0: no fix, the previous position kept.
    ASSERT_EQ(Decodifica(Frase("GPGGA,123520,4000.000,N,00100.000,E,0,00,0.0,10.0,M,46.9,M,,"), d), 1);
    // The dispatch still answered 1: that means the sentence was decoded, and whether there is a
    // fix is read from this flag.
    EXPECT_FALSE(d.fixValido);
    EXPECT_EQ(d.posicion, antes);

    // An altitude of 0.0 leaves it unknown.
    ASSERT_EQ(Decodifica(Frase("GPGGA,123521,4807.038,N,01131.000,E,2,08,0.9,0.0,M,46.9,M,,"), d), 1);
    EXPECT_TRUE(d.diferencial);
    // The 545.4 from the first sentence must not survive here; the unknown mark replaces it.
    EXPECT_EQ(d.posicion.altitude, TDatosGPSActual::kSinAltitud);

    // Without a separation the altitude is above the geoid all the same (NMEA 0183): no model is
    // subtracted, whatever the port's geoid flag; the port's offset is added, feet are converted.
    for (const bool geoide : {true, false}) {
        // New record and port settings for each flag value, so an altitude from the round before
        // cannot make the check pass.
        TDatosGPSActual e;
        TConfigPuerto ajustes(nullptr);
        ajustes.flag = geoide;
        ASSERT_EQ(Decodifica(Frase("GPGGA,123522,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"), e, &ajustes), 1);
        EXPECT_NEAR(e.posicion.altitude, 545.4, 1e-3);
        // The offset is in metres and is added after the conversion: 100 feet is 30.48 m, and 2.5
        // more gives 32.98.
        ajustes.valor = 2.5;
        ASSERT_EQ(Decodifica(Frase("GPGGA,123522,4807.038,N,01131.000,E,1,08,0.9,100,f,,M,,"), e, &ajustes), 1);
        EXPECT_NEAR(e.posicion.altitude, 30.48 + 2.5, 1e-3);
    }

    // The minimum is inclusive: 3 satellites leave no valid fix and 4 are enough. The sentence
    // counts as decoded in both cases.
    Config().MINSatellitesPosition = 4;
    ASSERT_EQ(Decodifica(Frase("GPGGA,123523,4807.038,N,01131.000,E,1,03,0.9,545.4,M,46.9,M,,"), d), 1);
    EXPECT_FALSE(d.fixValido);
    ASSERT_EQ(Decodifica(Frase("GPGGA,123523,4807.038,N,01131.000,E,1,04,0.9,545.4,M,46.9,M,,"), d), 1);
    EXPECT_TRUE(d.fixValido);

    // Only RMC wanted: GGA is not decoded.
    Config().Comanda_NMEA_MovingMap = "RMC";
    EXPECT_EQ(Decodifica(Frase("GPGGA,123524,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), d), 0);
}

TEST_F(NmeaToolkit, RmcDateSpeedAndMagneticCourse) {
    TDatosGPSActual d;
    // Nine words: the date stays today's and date-valid as it was.
    ASSERT_EQ(Decodifica(Frase("GPRMC,101010,A,4807.038,N,01131.000,E,10.0"), d), 1);
    // The sentence ends at the speed word, so it brings no course, date or variation. The year
    // therefore has to come from the clock.
    TTempsUTC hoy;
    hoy.Set_Ahora();
    EXPECT_EQ(d.hora.anyo, hoy.anyo);
    EXPECT_FALSE(d.fechaValida);
    // The speed word is in knots and the record holds metres per second: one knot is 1852 / 3600
    // m/s.
    EXPECT_NEAR(d.velocidad, 10.0 * 1852 / 3600, 1e-4);
    EXPECT_EQ(d.rumboMagnetico, -1.0f);

    ASSERT_EQ(Decodifica(Frase("GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,W"), d), 1);
    EXPECT_TRUE(d.fechaValida);
    EXPECT_EQ(d.hora.dia, 19);
    // The two-digit year counts from 2000, so 94 reads as 2094.
    EXPECT_EQ(d.hora.anyo, 2094);
    EXPECT_NEAR(d.rumbo, 54.7 * kGrado, 1e-5);
    // A west variation is subtracted from the true course: 54.7 - 20.3 = 34.4 degrees.
    EXPECT_NEAR(d.rumboMagnetico, (54.7 - 20.3) * kGrado, 1e-5);
    EXPECT_NEAR(d.posicion.Longitud(), -(123 + 11.12 / 60), 1e-6);

    ASSERT_EQ(Decodifica(Frase("GPRMC,225447,V,4916.45,N,12311.12,W,000.5,054.7,191194,,"), d), 1);
    EXPECT_FALSE(d.fixValido);

    // Empty speed and course words are unknown values, not 0 (north), and leave no magnetic course.
    ASSERT_EQ(Decodifica(Frase("GPRMC,225448,A,4916.45,N,12311.12,W,,,191194,020.3,W"), d), 1);
    EXPECT_TRUE(d.fixValido);
    // The record still held a speed and a course from an earlier sentence. Negative values show
    // that the empty words overwrote them, and the variation alone makes no magnetic course.
    EXPECT_LT(d.velocidad, 0.0f);
    EXPECT_LT(d.rumbo, 0.0f);
    EXPECT_LT(d.rumboMagnetico, 0.0f);
    ASSERT_EQ(Decodifica(Frase("GPRMC,225449,A,4916.45,N,12311.12,W,0.253,,191194,,,A"), d), 1);
    // Speed and course are judged separately: a speed is read even when its course word is empty.
    EXPECT_NEAR(d.velocidad, 0.253 * 1852 / 3600, 1e-5);
    EXPECT_LT(d.rumbo, 0.0f);
}

TEST_F(NmeaToolkit, SatelliteSentencesAreKeptForTheSkyView) {
    TDatosGPSActual d;
    TErrorPr error;
    const char* grupo[] = {"$GPGSV,2,1,08,01,40,083,46*00", "$GPGSV,2,2,08,02,17,308,41*00"};
    // The type of the previous sentence is passed along as a reader would do it: first something
    // that is no satellite sentence, then GSV for the second of the group.
    std::string anterior = "RMC";
    for (const char* f : grupo) {
        ASSERT_TRUE(NmeaCheckSentence(s, f, error));
        // Satellite sentences answer 0 because they bring no position, although their text is
        // stored in the record.
        EXPECT_EQ(NmeaParseDispatch(s, d, nullptr, anterior.c_str()), 0);
        anterior = s.tipo.c_str();
    }
    // The sentences are joined exactly as received, checksum included. No line end appears because
    // the input had none.
    EXPECT_STREQ(d.frasesSatelites.c_str(), "$GPGSV,2,1,08,01,40,083,46*00$GPGSV,2,2,08,02,17,308,41*00");
    ASSERT_TRUE(NmeaCheckSentence(s, "$GPGSA,A,3,01,02*00", error));
    NmeaParseDispatch(s, d, nullptr, anterior.c_str());
    EXPECT_STREQ(d.frasesGSA.c_str(), "$GPGSA,A,3,01,02*00");
}

TEST_F(NmeaToolkit, InstrumentAndMarineSentences) {
    TDatosGPSActual d;
    TErrorPr error;
    // Calls one decoder directly, without the dispatch. All these decoders share one signature and
    // write to the same record, so a later sentence can also be seen clearing what an earlier one
    // set.
    auto lee = [&](const char* texto, bool (*decodificador)(const NmeaParserState&, TDatosGPSActual&)) {
        EXPECT_TRUE(NmeaCheckSentence(s, texto, error)) << texto;
        return decodificador(s, d);
    };
    EXPECT_TRUE(lee("$SDDBT,12.5,f,3.8,M,2.1,F", &Lee_DBT));
    // 12.5 feet is cut to 12, and 12 * 0.3048 = 3.6576 m.
    EXPECT_NEAR(d.profundidad, 3.6576, 1e-4); // whole feet, as the receivers' depth has always been read
    EXPECT_TRUE(d.presencias[TDatosGPSActual::kPresProfundidad]);
    EXPECT_TRUE(lee("$WIVWR,30,L,10,N,,,,", &Lee_Viento));
    // An angle to the left is turned into a full circle: 360 - 30 = 330 degrees. VWT goes through
    // the same decoder but fills the instruments array instead of the relative wind fields.
    EXPECT_NEAR(d.vientoRelativoAngulo, 330 * kGrado, 1e-5);
    EXPECT_NEAR(d.vientoRelativoVelocidad, 10 * 1852.0 / 3600, 1e-4);
    EXPECT_TRUE(lee("$WIVWT,45,R,5,N,,,,", &Lee_Viento));
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kVientoDireccion], 45 * kGrado, 1e-5);
    EXPECT_TRUE(d.presencias[TDatosGPSActual::kPresViento]);
    EXPECT_TRUE(lee("$HEHDT,274.07,T", &Lee_HDT));
    EXPECT_NEAR(d.rumboVerdadero, 274.07 * kGrado, 1e-5);
    EXPECT_TRUE(lee("$YXMTW,17.5,C", &Lee_MTW));
    // Temperatures are stored in kelvin: 17.5 + 273.15 = 290.65.
    EXPECT_NEAR(d.temperaturaAgua, 290.65, 1e-3);
    EXPECT_TRUE(lee("$VWVHW,,T,,M,4.0,N,7.4,K", &Lee_VHW));
    EXPECT_NEAR(d.velocidadAgua, 4 * 1852.0 / 3600, 1e-4);
    EXPECT_TRUE(lee("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", &Lee_VTG));
    EXPECT_NEAR(d.rumbo, 54.7 * kGrado, 1e-5);
    // A VTG at rest without a course: the course is unknown, the speed read.
    EXPECT_TRUE(lee("$GPVTG,,T,,M,0.017,N,0.032,K,A", &Lee_VTG));
    EXPECT_LT(d.rumbo, 0.0f);
    EXPECT_NEAR(d.velocidad, 0.017 * 1852.0 / 3600, 1e-5);
    // Too few words: the decoder refuses the sentence and also clears the presence flag that the
    // first depth set, so an old depth is not shown as present.
    EXPECT_FALSE(lee("$SDDBT,12", &Lee_DBT));
    EXPECT_FALSE(d.presencias[TDatosGPSActual::kPresProfundidad]);
    EXPECT_TRUE(lee("$d,15", &Lee_Instrumento_d));
    // The word is in tenths, so 15 becomes 1.5.
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kVelocidadVertical], 1.5, 1e-5);
    EXPECT_TRUE(lee("$D,-12,101325,3,4,21.5,6,36,8,18,270,11,72,", &Lee_Instrumento_D));
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kVelocidadVertical], -1.2, 1e-5);
    // The pressure word is in pascals: 101325 is divided by 100 before the altitude is worked out,
    // so both sides use 1013.25 hPa.
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kAltitudBarometrica], Altura_Barometrica(1013.25f), 1e-3);
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kTemperaturaAire], 294.65, 1e-3);
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kVientoVelocidad], 5.0, 1e-5);
    EXPECT_NEAR(d.instrumentos[TDatosGPSActual::kPlaneo], 20.0, 1e-5);

    EXPECT_NEAR(Altura_Barometrica(700.0f), 3011.0f, 2.0f);
    EXPECT_NEAR(Altura_Barometrica(1013.25f), -1.0f, 1.0f);
    // Very low and very high pressures give the fixed ends of the scale, 9999 and -300 m, instead
    // of the formula's value.
    EXPECT_EQ(Altura_Barometrica(10.0f), 9999.0f);
    EXPECT_EQ(Altura_Barometrica(1100.0f), -300.0f);
}

TEST_F(NmeaToolkit, WaypointTakenAsAFix) {
    TDatosGPSActual d;
    TErrorPr error;
    // A known position first, longitude before latitude, to show that an unreadable coordinate
    // leaves it alone.
    d.posicion.De_Doubles(1.0, 2.0);
    ASSERT_TRUE(NmeaCheckSentence(s, "$GPWPL,bad,N,01131.000,E,HOME", error));
    // The bad latitude does not make the call fail: the old position is taken as the fix and the
    // time is filled in, but the name is not taken. Only a waypoint with readable coordinates sets
    // the identifier.
    EXPECT_TRUE(Lee_WPL_Fijo(s, d, nullptr));
    EXPECT_TRUE(d.fixValido);
    EXPECT_FALSE(d.hora.Es_Vacio());
    EXPECT_NEAR(d.posicion.Latitud(), 2.0, 1e-6);
    EXPECT_TRUE(d.identificador.IsEmpty());
    ASSERT_TRUE(NmeaCheckSentence(s, "$GPWPL,4807.038,N,01131.000,E,HOME", error));
    EXPECT_TRUE(Lee_WPL_Fijo(s, d, nullptr));
    EXPECT_STREQ(d.identificador.c_str(), "HOME");
}

// A record with a fix to write.
TDatosGPSActual Fijo() {
    TDatosGPSActual d;
    d.posicion.De_Doubles(-3.70379, 40.41678);
    // The half metre shows the difference between sentence types: GGAM writes whole metres and
    // comes back as 657.
    d.posicion.altitude = 657.5f;
    d.hora = TTempsUTC(2024, 5, 17, 9, 30, 15);
    d.velocidad = 10.0f;
    d.rumbo = float(123.4 * kGrado);
    d.satelites = 7;
    // The comma is deliberate: written as it is, it would end the field and shift the words after
    // it.
    d.identificador = "CAR,1";
    return d;
}

TEST_F(NmeaToolkit, BuiltSentencesReadBackByOurReaders) {
    const TDatosGPSActual d = Fijo();
    // The builder has its own state, so the reader gets nothing from it but the text of the
    // sentence.
    NmeaParserState escrita;
    DString frase;
    for (const char* nombre : {"GGA", "GGAM", "RMC"}) {
        // Four decimals of a minute lose nothing here: 40.41678 degrees is 40 and 25.0068 minutes,
        // and 3.70379 is 3 and 42.2274.
        NmeaBuildGgaRmc(escrita, nombre, d, 4);
        NmeaAppendChecksum(escrita, frase);
        TDatosGPSActual leido;
        TErrorPr error;
        ASSERT_TRUE(NmeaCheckSentence(s, frase.c_str(), error)) << frase.c_str();
        EXPECT_TRUE(s.checksumValido) << frase.c_str();
        ASSERT_EQ(NmeaParseDispatch(s, leido, nullptr, ""), 1) << frase.c_str();
        EXPECT_NEAR(leido.posicion.Latitud(), 40.41678, 1e-6) << nombre;
        EXPECT_NEAR(leido.posicion.Longitud(), -3.70379, 1e-6) << nombre;
        EXPECT_EQ(leido.hora.minuto, 30) << nombre;
        if (std::string(nombre) == "GGAM") {
            // Written in km/h and read back in km/h; the identifier's comma cannot split the sentence.
            EXPECT_NEAR(leido.velocidad, 10.0, 1e-3);
            EXPECT_NEAR(leido.rumbo, 123.4 * kGrado, 1e-4);
            EXPECT_STREQ(leido.identificador.c_str(), "CAR1");
            EXPECT_NEAR(leido.posicion.altitude, 657.0, 1e-3); // whole metres
        }
        if (std::string(nombre) == "RMC") {
            EXPECT_EQ(leido.hora.dia, 17);
            // The speed passes through a rounded word in knots; 0.03 m/s leaves room for about
            // 0.06 knot.
            EXPECT_NEAR(leido.velocidad, 10.0, 0.03);
        }
    }
    // A stored GGAM line whose date word is "-9999" keeps a real date.
    TDatosGPSActual leido;
    ASSERT_EQ(
        Decodifica(Frase("GPGGAM,093015.000,4025.0068,N,00342.2274,W,1,7,0,657.5,M,0,-9999,0,0,36,123.4,X"), leido), 1);
    EXPECT_GE(leido.hora.dia, 1);
    // The speed word is 36 km/h, which is 10 m/s.
    EXPECT_NEAR(leido.velocidad, 10.0, 1e-3);
}

TEST_F(NmeaToolkit, BuiltSentencesReadBackByGpsbabel) {
    if (!test_support::Exists("/usr/bin/gpsbabel")) GTEST_SKIP() << "gpsbabel not installed";
    test_support::TempFolder carpeta;
    const std::string fichero = carpeta.Path("out.nmea");
    const TDatosGPSActual d = Fijo();
    std::string texto;
    NmeaParserState escrita;
    DString frase;
    for (const char* nombre : {"GGA", "RMC"}) {
        NmeaBuildGgaRmc(escrita, nombre, d, 4);
        NmeaAppendChecksum(escrita, frase);
        texto += frase.c_str();
    }
    TBaliza baliza;
    baliza.punto.De_Doubles(2.17403, 41.40338);
    baliza.SetSubString(TBaliza::kNombre, "Sagrada");
    Escribe_WPL(escrita, baliza);
    NmeaAppendChecksum(escrita, frase);
    texto += frase.c_str();
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before gpsbabel opens the file.
    std::ofstream(fichero) << texto;
    const std::string gpx =
        test_support::CommandOutput("/usr/bin/gpsbabel -i nmea -f '" + fichero + "' -o gpx -F - 2>/dev/null");
    const auto puntos = test_support::GpxTrackPoints(gpx);
    // Without this, a gpsbabel run that gave no points would skip the loop below and pass.
    ASSERT_FALSE(puntos.empty()) << gpx;
    // 1e-4 minute.
    const double tolerancia = 1e-4 / 60 + 1e-9;
    for (const auto& p : puntos) {
        ASSERT_TRUE(p.read);
        EXPECT_NEAR(p.lat, 40.41678, tolerancia);
        EXPECT_NEAR(p.lon, -3.70379, tolerancia);
    }
    const size_t wpt = gpx.find("<wpt ");
    ASSERT_NE(wpt, std::string::npos) << gpx;
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(gpx.c_str() + wpt, "<wpt lat=\"%lf\" lon=\"%lf\"", &lat, &lon), 2);
    // WPL carries three decimals of a minute.
    EXPECT_NEAR(lat, 41.40338, 1e-3 / 60);
    EXPECT_NEAR(lon, 2.17403, 1e-3 / 60);
    // The name went in as "Sagrada"; Escribe_WPL writes it in capitals.
    EXPECT_NE(gpx.find("<name>SAGRADA</name>"), std::string::npos) << gpx;
}

// The text of the TErrorPr a call throws; empty when it throws none.
template <class F> std::string TextoError(F f) {
    // Only TErrorPr is caught. Any other exception goes on to the test framework and fails the
    // test.
    try {
        f();
    } catch (const TErrorPr& e) {
        return e.mensaje.c_str();
    }
    return "";
}

TEST_F(NmeaToolkit, MlrSentencesRoundTripAndTheirErrors) {
    TBaliza baliza;
    baliza.punto.De_Doubles(2.17403, 41.40338);
    baliza.SetSubString(TBaliza::kNombre, "Home");
    baliza.SetSubString(TBaliza::kDescripcion, "Casa");
    NmeaParserState escrita;
    DString frase;
    Escribe_WPL_MLR(escrita, baliza);
    NmeaAppendChecksum(escrita, frase);
    TErrorPr error;
    ASSERT_TRUE(NmeaCheckSentence(s, frase.c_str(), error));
    TBaliza leida;
    ASSERT_TRUE(Lee_WPL_MLR(s, leida));
    EXPECT_STREQ(leida.GetSubString(TBaliza::kNombre).c_str(), "HOME");
    EXPECT_STREQ(leida.GetSubString(TBaliza::kDescripcion).c_str(), "CASA");
    EXPECT_NEAR(leida.punto.Latitud(), 41.40338, 1e-3 / 60);

    // Six waypoints for a route sent in two sentences: the first names five and the second the one
    // left over.
    TBalizas lista;
    for (const char* n : {"A1", "B2", "C3", "D4", "E5", "F6"}) {
        TBaliza* b = lista.Anyade_Nueva();
        b->SetSubString(TBaliza::kNombre, n);
    }
    TRuta ruta;
    ruta.SetNombre(TStringNomFitx("RTE7"));
    ruta.Anyade_Copias(lista);
    TRuta leida_ruta;
    for (int j = 0; j < 2; ++j) {
        // The sentence index counts from 0 here but is written from 1, as the check on the number
        // read back shows.
        Escribe_RTE_MLR(escrita, ruta, 2, j);
        NmeaAppendChecksum(escrita, frase);
        ASSERT_TRUE(NmeaCheckSentence(s, frase.c_str(), error));
        // Fewer than 9 words (the last sentence names one waypoint) are refused as the format wants.
        if (s.NumPalabras() < 9) {
            EXPECT_EQ(TextoError([&] {
                          int t, n;
                          Lee_RTE_MLR(s, leida_ruta, lista, t, n);
                      }),
                      "NMEA-MLR: Error en el mensaje GPRTE");
            continue;
        }
        int total = 0, numero = 0;
        // A route sentence carries only names, so the waypoints are looked up in the list. A name
        // that is not there raises the error seen in the last row below.
        ASSERT_TRUE(Lee_RTE_MLR(s, leida_ruta, lista, total, numero));
        EXPECT_EQ(total, 2);
        EXPECT_EQ(numero, j + 1);
    }
    EXPECT_STREQ(leida_ruta.Nombre().c_str(), "RTE7");
    // Five of the six: the second sentence was refused and added nothing.
    EXPECT_EQ(leida_ruta.Count(), 5);

    struct Caso {
        const char* frase;
        int lector; // 0 WPL, 1 WPWPL, 2 RTE
        const char* error;
    } casos[] = {
        {"$GPWPL,4807.038,N,01131.000", 0, "NMEA-MLR: Error en el mensaje WPL"},
        {"$GPWPL,48x7.038,N,01131.000,E,HOME  5CASA", 0, "NMEA-MLR: Position syntax Error"},
        {"$GPWPL,4807.038,N,01131.000,E,HOME  5", 0, "NMEA-MLR: Error en el mensaje WPL: ultima palabra corta"},
        {"$GPWPL,4807.038,N,01131.000", 1, "NMEA-MLR: Error en el mensaje NMEA WPWPL"},
        {"$GPWPL,4807.038,N,x,E,TP0001 A 000123 101112 010224", 1, "NMEA-MLR:Position syntax Error"},
        // Long enough for the old check, too short for the fields it reads.
        {"$GPWPL,4807.038,N,01131.000,E,TP0001 A 000123 1011", 1,
         "NMEA-MLR:Error en el mensaje WPL: ultima palabra corta"},
        {"$GPRTE,1,1,C,01,A1", 2, "NMEA-MLR: Error en el mensaje GPRTE"},
        {"$GPRTE,1,1,C,01,A1,ZZ,,,", 2, "NMEA-MLR: Baliza de ruta no encontrada"},
    };
    for (const Caso& c : casos) {
        // Every row passes the general check, none having a checksum, so the error must come from
        // the MLR reader chosen by the row.
        ASSERT_TRUE(NmeaCheckSentence(s, c.frase, error));
        const std::string texto = TextoError([&] {
            TBaliza b;
            TPuntVol p;
            TRuta r;
            int n = 0, t = 0;
            if (c.lector == 0) Lee_WPL_MLR(s, b);
            if (c.lector == 1) Lee_WPWPL_MLR(s, p, n);
            if (c.lector == 2) Lee_RTE_MLR(s, r, lista, t, n);
        });
        EXPECT_EQ(texto, c.error) << c.frase;
    }

    ASSERT_TRUE(NmeaCheckSentence(s, "$GPWPL,4807.038,N,01131.000,E,TP0042 A 000123 101112 010224", error));
    TPuntVol punto;
    int numero = 0;
    ASSERT_TRUE(Lee_WPWPL_MLR(s, punto, numero));
    // The last word packs its fields at fixed places: TP0042 gives number 42, 000123 the altitude,
    // 101112 the time 10:11:12 and 010224 the date 1 February 2024.
    EXPECT_EQ(numero, 42);
    EXPECT_TRUE(punto.Tiene_Flag(0x40));
    EXPECT_EQ(punto.punto.altitude, 123.0f);
    const TTempsUTC hora = punto.Tiempo();
    EXPECT_EQ(hora.hora, 10);
    EXPECT_EQ(hora.minuto, 11);
    EXPECT_EQ(hora.dia, 1);
    EXPECT_EQ(hora.mes, 2);
    EXPECT_EQ(hora.anyo, 2024);
}

TEST_F(NmeaToolkit, BadInputIsRefusedWithoutHarm) {
    std::vector<std::string> entradas = {
        "",
        "no dollar at all",
        "*$",
        "$*",
        "$" + std::string(1000, ','),
        "$GPGGA" + std::string(10000, '9'),
        "$GPGGA,nan,nan.0,N,inf.0,E,1,1e999,nan,1e308,M,-1e308,M",
        "$GPRMC,99999999,A,9999.999,N,99999.999,E,1e300,nan,999999,1e300,W",
        "$GPGGAM,1,4807.038,N,01131.000,E,1,08,0.9,99999999999,M,1e10,M,,,1e300,-1e300",
        "$GPWPL,4807.038,N,01131.000,E,T",
        "$GPRTE,9,9,C,99,,,,,",
        std::string("$GPGGA,\x01\xff\x80,\0,", 14),
    };
    std::string ruido;
    // The multiplier is odd, so each 256 steps go through every byte value once, and the noise is
    // the same in each run. The zero byte ends the text for c_str().
    for (int i = 0; i < 4096; ++i)
        ruido += char((i * 7919 + 13) & 0xFF);
    entradas.push_back("$" + ruido);
    TBalizas lista;
    for (const std::string& e : entradas) {
        TErrorPr error;
        TDatosGPSActual d;
        // For refused text it is enough that the check returns; the decoders run only on what it
        // accepted.
        if (!NmeaCheckSentence(s, e.c_str(), error)) continue;
        for (const char* tipo : {"GGA", "RMC", "GGAM", "GSV", "GSA"}) {
            // The type is forced, so each decoder also meets words that were meant for another
            // sentence.
            s.tipo = tipo;
            NmeaParseDispatch(s, d, nullptr, "");
        }
        Lee_GLL(s, d, nullptr);
        Lee_WPL_Fijo(s, d, nullptr);
        for (auto f : {&Lee_DBT, &Lee_HDT, &Lee_MTW, &Lee_VHW, &Lee_Viento, &Lee_VTG, &Lee_Instrumento_D,
                       &Lee_Instrumento_d, &Lee_VABD})
            f(s, d);
        // The "nan", "inf" and 1e999 words must not reach the record. The negative marks for
        // unknown values are finite and pass.
        EXPECT_TRUE(std::isfinite(d.velocidad) && std::isfinite(d.rumbo) && std::isfinite(d.posicion.altitude))
            << e.substr(0, 80);
        TBaliza b;
        TPuntVol p;
        TRuta r;
        int n = 0, t = 0;
        // The MLR readers may refuse by throwing, so the text is ignored here; what counts is that
        // nothing but a TErrorPr comes out.
        TextoError([&] { Lee_WPL_MLR(s, b); });
        TextoError([&] { Lee_WPWPL_MLR(s, p, n); });
        TextoError([&] { Lee_RTE_MLR(s, r, lista, t, n); });
    }
}

} // namespace
