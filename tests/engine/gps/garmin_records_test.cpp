// The Garmin data records: positions, times, texts, colours and every record kind written and read back,
// the values receivers use for "none", PVT and satellite records, and records that lie about their length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "garmin_fake_receiver.h"
#include "gps/garmin/garmin_records.h"
#include "gps/gps_state.h"
#include "gps/protocols/protocol.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

namespace {

using test_support::F32Garmin;
using test_support::F64Garmin;
using test_support::U16Garmin;
using test_support::U32Garmin;

constexpr double kPi = 3.14159265358979323846;

// The bytes are taken up to the string's own length, so zero bytes inside it survive if the string
// was built with an explicit length. A plain literal ends at its first zero, which is how the
// refusal cases at the end get names without a terminator.
std::vector<uint8_t> V(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Copies four bytes in the host's order, whatever the alignment of the offset. There is no range
// check: o + 4 must lie within the record.
int32_t I32(const TRegistroGarmin& r, int o) {
    int32_t v;
    std::memcpy(&v, &r.bytes[size_t(o)], 4);
    return v;
}

// Turns the outcome of a call into text that can be compared: the message of a TErrorPr, or "(no
// error)" when f returns. Each TErrorPr caught must also carry reintento 1, so that check runs in
// every refusal test. Any other exception type passes through and fails the test.
std::string Error_De(const std::function<void()>& f) {
    try {
        f();
    } catch (const TErrorPr& e) {
        EXPECT_EQ(e.reintento, 1);
        return e.mensaje.c_str();
    }
    return "(no error)";
}

// A semicircle is 180 / 2^31 degrees, so latitude 45 is 2^29 = 536870912 and longitude -90 is
// -2^30 = -1073741824. De_Doubles takes longitude first, while the record holds latitude first, at
// byte 24, and longitude at 28.
TEST(GarminRecords, PositionsAreSemicirclesBothWays) {
    TBaliza b;
    b.punto.De_Doubles(-90.0, 45.0);
    b.punto.altitude = 12.0f;
    TRegistroGarmin r(108);
    Escribe_Waypoint_Garmin(r, b);
    EXPECT_EQ(I32(r, 24), 536870912);
    EXPECT_EQ(I32(r, 28), -1073741824);
    TBaliza leida;
    Lee_Waypoint_Garmin(r, leida);
    // Exact equality in the program's own coordinates: writing and reading back must not move the
    // point by even one unit. The degrees below are compared with a tolerance because they are
    // converted.
    EXPECT_EQ(leida.punto, b.punto);
    EXPECT_NEAR(leida.punto.Latitud(), 45.0, 1e-6);
    EXPECT_NEAR(leida.punto.Longitud(), -90.0, 1e-6);
    EXPECT_FLOAT_EQ(leida.punto.altitude, 12.0f);
}

TEST(GarminRecords, GarminTimeZeroIsTheLastDayOf1989) {
    TTempsUTC t;
    t.SetSegs1970(Tiempo_Desde_Garmin(0));
    EXPECT_EQ(t.anyo, 1989);
    EXPECT_EQ(t.mes, 12);
    EXPECT_EQ(t.dia, 31);
    EXPECT_EQ(t.hora, 0);
    EXPECT_EQ(t.minuto, 0);
}

// A string too long for its room raises an error instead of being cut: 200 characters of
// description are refused, 149 are written and read back whole.
TEST(GarminRecords, VariableStringsFitTheirRoom) {
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "NAME");
    b.SetSubString(TBaliza::kDescripcion, std::string(200, 'c').c_str());
    TRegistroGarmin r(108);
    EXPECT_EQ(Error_De([&] { Escribe_Waypoint_Garmin(r, b); }), "Error 2 in Str_a_GarminVarios");

    b.SetSubString(TBaliza::kNombre, std::string(10, 'n').c_str());
    b.SetSubString(TBaliza::kDescripcion, std::string(149, 'c').c_str());
    Escribe_Waypoint_Garmin(r, b);
    // 48 fixed bytes, the name with its terminator (11), the description with its own (150) and 2
    // more bytes make 211. r is the record of the failed write above, so the exact length also
    // shows that a new write leaves nothing of the old one.
    EXPECT_EQ(r.Longitud(), 48 + 10 + 1 + 149 + 1 + 2);
    TBaliza leida;
    Lee_Waypoint_Garmin(r, leida);
    EXPECT_EQ(std::string(leida.GetSubString(TBaliza::kNombre).c_str()), std::string(10, 'n'));
    EXPECT_EQ(std::string(leida.GetSubString(TBaliza::kDescripcion).c_str()), std::string(149, 'c'));
}

TEST(GarminRecords, DepthReplacesAMissingAltitude) {
    for (const auto& [profundidad, esperada] :
         std::vector<std::pair<float, float>>{{12.5f, -12.5f}, {0.0f, -9999.0f}}) {
        // The fixed part of a D109 is 52 bytes, with the altitude at 32 and the depth at 36. An
        // altitude of 1.0e25 means none: the depth then gives a negative altitude, 12.5 becoming
        // -12.5, and a depth of 0 leaves the program's own "none", -9999.
        std::string d(52, '\0');
        std::memcpy(&d[32], F32Garmin(1.0e25f).data(), 4);
        std::memcpy(&d[36], F32Garmin(profundidad).data(), 4);
        // The explicit length 6 keeps the four zero bytes. Without it the literal would stop after
        // "W1" and the strings would have no terminator.
        d += std::string("W1\0\0\0\0", 6);
        TBaliza b;
        Lee_Waypoint_Garmin(TRegistroGarmin(109, V(d)), b);
        EXPECT_FLOAT_EQ(b.punto.altitude, esperada) << profundidad;
        EXPECT_EQ(std::string(b.GetSubString(TBaliza::kNombre).c_str()), "W1");
    }
}

TEST(GarminRecords, FixedNamesAreCutAtTheDotAndUpperCase) {
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "a.b");
    b.SetSubString(TBaliza::kDescripcion, "note");
    TRegistroGarmin r(100);
    Escribe_Waypoint_Garmin(r, b);
    // Fixed layout: the name fills 6 bytes padded with blanks, the comment starts at 18 and has
    // 40, hence 58. The padding is dropped on reading, so "A     " comes back as "A".
    ASSERT_EQ(r.Longitud(), 58);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + 6), "A     ");
    EXPECT_EQ(std::string(r.bytes.begin() + 18, r.bytes.begin() + 22), "NOTE");
    TBaliza leida;
    Lee_Waypoint_Garmin(r, leida);
    EXPECT_EQ(std::string(leida.GetSubString(TBaliza::kNombre).c_str()), "A");
}

TEST(GarminRecords, TrackColoursOutsideTheTableGoOutAs255) {
    TTrack t;
    t.SetNombre(TStringNomFitx("/data/walk.trk"));
    t.color = TColorIG(0x00123456u);
    TRegistroGarmin r(310);
    Escribe_Cabecera_Track_Garmin(r, t, 0);
    EXPECT_EQ(r.bytes[1], 255);
    // The name sent is the file name without folder or extension, after the two leading bytes, and
    // it ends in a zero.
    EXPECT_EQ(std::string(r.bytes.begin() + 2, r.bytes.end()), std::string("walk\0", 5));
    t.color = TColoresIG::F_Magenta();
    Escribe_Cabecera_Track_Garmin(r, t, 0);
    EXPECT_EQ(r.bytes[1], 13);

    TTrack leido; // a new track takes a default colour itself
    TColoresIG::Lee_Predeterminados("0000FF,00FF00");
    TColoresIG::num_predeterminado_select = 0;
    const TColorIG siguiente = TColoresIG::Siguiente_Color_Predeterminado_NoW();
    // The selection goes back to 0 so that the reader below asks for the same default colour as
    // the call above. leido is created before this because a new track also takes one, which would
    // shift the sequence.
    TColoresIG::num_predeterminado_select = 0;
    Lee_Cabecera_Track_Garmin(TRegistroGarmin(310, V(std::string("\x01\xFFLOG\0", 6))), leido);
    EXPECT_EQ(std::string(leido.nombre_track.c_str()), "LOG");
    EXPECT_EQ(leido.color, siguiente) << "255: the next default colour";
    Lee_Cabecera_Track_Garmin(TRegistroGarmin(310, V(std::string("\x01\x06X\0", 4))), leido);
    EXPECT_EQ(leido.color, TColoresIG::F_DarkCyan());
    // Index 32 reads as black. Only 255 of the values tried here asks for a default colour.
    Lee_Cabecera_Track_Garmin(TRegistroGarmin(310, V(std::string("\x01\x20X\0", 4))), leido);
    EXPECT_EQ(leido.color, TColoresIG::F_Black());
}

TEST(GarminRecords, TrackPointsKeepTimeAltitudeDistanceAndSegments) {
    TPuntVol p;
    p.punto.De_Doubles(7.4, 43.7);
    p.punto.altitude = 120.0f;
    p.tiempo = 1576442817.0;
    p.distancia = -3.0f;
    // Each type is checked only for what it gives back: time for 300 and 304, altitude for all but
    // 300, distance for 304. The segment start comes back as the reader's return value, not in the
    // point.
    for (const int tipo : {300, 301, 302, 303, 304}) {
        for (const bool tramo : {false, true}) {
            TRegistroGarmin r(tipo);
            Escribe_Punto_Track_Garmin(r, p, tramo);
            TPuntVol q;
            EXPECT_EQ(Lee_Punto_Track_Garmin(r, q), tramo) << tipo;
            EXPECT_NEAR(q.punto.Latitud(), 43.7, 1e-6) << tipo;
            EXPECT_TRUE(q.Tiene_Flag(kPuntoValido)) << tipo;
            if (tipo == 300 || tipo == 304) {
                EXPECT_DOUBLE_EQ(q.tiempo, p.tiempo) << tipo;
            }
            if (tipo != 300) {
                EXPECT_FLOAT_EQ(q.punto.altitude, 120.0f) << tipo;
            }
            if (tipo == 304) {
                EXPECT_FLOAT_EQ(q.distancia, -1.0f) << "a negative distance reads as none";
            }
        }
    }
    // A missing altitude in D304 clears the altitude bit.
    std::string d = U32Garmin(0) + U32Garmin(0) + U32Garmin(100) + F32Garmin(1.0e25f) + F32Garmin(50.0f) +
                    std::string("\0\xFF\0\0", 4);
    // The distance of 50 must still be read when the altitude just before it is missing.
    TPuntVol q;
    Lee_Punto_Track_Garmin(TRegistroGarmin(304, V(d)), q);
    EXPECT_FLOAT_EQ(q.punto.altitude, -9999.0f);
    EXPECT_FALSE(q.Tiene_Flag(kPuntoCalidad1));
    EXPECT_FLOAT_EQ(q.distancia, 50.0f);
}

// Builds a 64-byte D800 with only the east and north speeds variable. Angles are in radians, and
// the days are the last four bytes, at offset 60. The altitude 100 and the height term -20 add up
// to the 80 expected above sea level; the 3.5 comes out as hdop.
std::string PVT(float este, float norte) {
    std::string d = F32Garmin(100.0f) + F32Garmin(3.5f) + F32Garmin(0) + F32Garmin(0) + U16Garmin(3) +
                    F64Garmin(3600.5) + F64Garmin(45.0 * kPi / 180.0) + F64Garmin(-90.0 * kPi / 180.0) +
                    F32Garmin(este) + F32Garmin(norte) + F32Garmin(0) + F32Garmin(-20.0f) + U16Garmin(18) +
                    U32Garmin(10957); // 2019-12-31
    return d;
}

TEST(GarminRecords, PvtCourseSpeedAltitudeAndTime) {
    struct Caso {
        float este, norte, rumbo;
    } casos[] = {
        {0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, float(kPi / 2)},
        {0.0f, -1.0f, float(kPi)},
        {-1.0f, 0.0f, float(3 * kPi / 2)},
        {3.0e-6f, -4.0e-6f, float(kPi / 2)},
    };
    // The course runs clockwise from north within 0 to 2 pi, so west is 3 pi / 2 and not -pi / 2.
    // In the last case the speed is only 5e-6: the course expected is pi / 2, not the 2.50 rad of
    // the true angle, and the speed is still reported. d is new in each pass, so no course carries
    // over.
    for (const Caso& c : casos) {
        TDatosGPSActual d;
        Lee_PVT_Garmin(TRegistroGarmin(800, V(PVT(c.este, c.norte))), d, 1.6e9);
        EXPECT_NEAR(d.rumbo, c.rumbo, 1e-5) << c.este << " " << c.norte;
        EXPECT_NEAR(d.velocidad, std::hypot(c.este, c.norte), 1e-9);
        EXPECT_NEAR(d.posicion.Latitud(), 45.0, 1e-6);
        EXPECT_NEAR(d.posicion.Longitud(), -90.0, 1e-6);
        EXPECT_FLOAT_EQ(d.posicion.altitude, 80.0f);
        EXPECT_FLOAT_EQ(d.hdop, 3.5f);
        EXPECT_TRUE(d.fixValido);
    }
    TDatosGPSActual d;
    Lee_PVT_Garmin(TRegistroGarmin(800, V(PVT(0, 1))), d, 1.6e9);
    DString texto;
    d.hora.A_str_aaaa_mm_dd_Hora(texto);
    // 10957 days after the Garmin epoch, 3600.5 s into the day less 18 leap seconds.
    EXPECT_EQ(std::string(texto.c_str()).substr(0, 16), "2019-12-31 00:59");
    // 3600.5 - 18 = 3582.5 s, that is 59 min 42.5 s; the half second must survive.
    EXPECT_NEAR(d.hora.segundos, 42.5f, 1e-3);
    // The bytes are those of a good record; the type number alone causes the refusal.
    EXPECT_EQ(Error_De([&] { Lee_PVT_Garmin(TRegistroGarmin(801, V(PVT(0, 1))), d); }),
              "Error: Unknown D8XX structure.");
}

TEST(GarminRecords, PvtDatesOfTheWeekRolloverFaultComeForward) {
    // The same record 1024 weeks earlier, read on a clock of 2020: the date is the one of 2019.
    std::string d = PVT(0, 1);
    // 1024 weeks are 7168 days, so the record says day 3789. On the 2020 clock that is about 7425
    // days back, more than one whole rollover, and adding 7168 brings it to 257 days back.
    const uint32_t dias = 10957 - 1024 * 7;
    std::memcpy(&d[60], U32Garmin(dias).data(), 4);
    TDatosGPSActual a;
    Lee_PVT_Garmin(TRegistroGarmin(800, V(d)), a, 1.6e9);
    TDatosGPSActual b;
    Lee_PVT_Garmin(TRegistroGarmin(800, V(PVT(0, 1))), b, 1.6e9);
    EXPECT_DOUBLE_EQ(a.hora.Segs1970(), b.hora.Segs1970());
    // A right date is kept on a clock short of the next rollover (2033).
    TDatosGPSActual c;
    // Here the date is about 4887 days behind the clock, less than 7168, so it must not be moved.
    Lee_PVT_Garmin(TRegistroGarmin(800, V(PVT(0, 1))), c, 2.0e9);
    EXPECT_DOUBLE_EQ(c.hora.Segs1970(), b.hora.Segs1970());
}

TEST(GarminRecords, SatellitesUsedCountAndRatios) {
    std::string todos;
    for (int i = 0; i < 12; ++i)
        todos += std::string(1, char(i == 0 ? 255 : i)) + U16Garmin(i == 1 ? 65280 : 2000) + char(30) + U16Garmin(180) +
                 char(0);
    TDatosGPSActual d;
    Lee_PVT_Garmin(TRegistroGarmin(kTipoSatelitesGarmin, V(todos)), d);
    // With no satellite marked as used the count is -1, not 0.
    EXPECT_EQ(d.satelites, -1);
    // Number 255 is 0; a ratio of 65280 or more is none.
    const std::string frases = d.frasesSatelites.c_str();
    EXPECT_EQ(frases.rfind("$ZVKSIRFGSV,0,12,0,30.0,180.0,30.5", 0), 0u) << frases;
    EXPECT_NE(frases.find(",1,30.0,180.0,0.0,0,"), std::string::npos) << frases;
    // Each satellite takes 7 bytes with its status last, so 6 and 13 are the status bytes of the
    // first two. The first counts as used although its number 255 is listed as 0, which gives 2.
    todos[6] = 4;
    todos[13] = 4;
    Lee_PVT_Garmin(TRegistroGarmin(kTipoSatelitesGarmin, V(todos)), d);
    EXPECT_EQ(d.satelites, 2);
}

TEST(GarminRecords, RoutesHeadersAndDates) {
    TRuta ruta;
    ruta.SetNombre(TStringNomFitx(("/r/" + std::string(40, 'x') + ".rte").c_str()));
    TRegistroGarmin r(202);
    Escribe_Cabecera_Ruta_Garmin(r, ruta);
    // A D202 name has room for 29 characters and a terminator. The 40 characters are cut when
    // written, unlike the waypoint strings, which raise an error.
    EXPECT_EQ(r.Longitud(), 30);
    TRuta leida;
    Lee_Cabecera_Ruta_Garmin(r, leida);
    EXPECT_EQ(std::string(leida.Nombre().c_str()), std::string(29, 'x'));
    TRegistroGarmin l(210);
    Escribe_Link_Ruta_Garmin(l);
    EXPECT_EQ(l.Longitud(), 50);
    EXPECT_EQ(l.bytes[0], 3);

    // A leap day just before midnight, so every field is near its limit and a slip in one would
    // show.
    TTempsUTC t(2024, 2, 29, 23, 59, 58);
    TRegistroGarmin f(600);
    Escribe_Fecha_Garmin(f, t);
    TTempsUTC leido;
    Lee_Fecha_Garmin(f, leido);
    EXPECT_TRUE(leido == t);
    // Assigning to r gives the writer a modifiable record of the unknown type 203, which a
    // temporary could not.
    EXPECT_EQ(Error_De([&] { Escribe_Cabecera_Ruta_Garmin(r = TRegistroGarmin(203), ruta); }),
              "Error: estructura D2XX desconocida");
    int fijo = 0, variable = 0;
    EXPECT_EQ(Error_De([&] { Tamanyo_Registro_Garmin(999, fijo, variable); }), "Estructura Garmin desconocida D999");
}

// Records shorter than their type, or with strings that never end, are refused before anything is read.
TEST(GarminRecords, ShortRecordsAndUnterminatedStringsAreRefused) {
    const std::vector<int> balizas = {100, 103, 104, 107, 108, 109, 110, 150, 151, 152, 154, 155};
    for (const int tipo : balizas) {
        int fijo = 0, variable = 0;
        // The fixed size comes from the program's own table, so a length one byte short of it must
        // be refused by the reader too. This keeps table and readers in step for each type listed.
        Tamanyo_Registro_Garmin(tipo, fijo, variable);
        TBaliza b;
        EXPECT_NE(Error_De([&] {
                      Lee_Waypoint_Garmin(TRegistroGarmin(tipo, std::vector<uint8_t>(size_t(fijo - 1), 'A')), b);
                  }),
                  "(no error)")
            << tipo;
        // A variable part means strings after the fixed bytes. Filling with 'A' leaves no zero
        // anywhere, so the reader must stop at the end of the record by itself.
        if (variable > 0) {
            EXPECT_NE(Error_De([&] {
                          Lee_Waypoint_Garmin(TRegistroGarmin(tipo, std::vector<uint8_t>(size_t(fijo + 20), 'A')), b);
                      }),
                      "(no error)")
                << tipo << " unterminated";
        }
    }
    for (const int tipo : {300, 301, 302, 303, 304}) {
        int fijo = 0, variable = 0;
        Tamanyo_Registro_Garmin(tipo, fijo, variable);
        TPuntVol p;
        EXPECT_NE(
            Error_De([&] { Lee_Punto_Track_Garmin(TRegistroGarmin(tipo, std::vector<uint8_t>(size_t(fijo - 1))), p); }),
            "(no error)")
            << tipo;
    }
    TTrack t;
    TRuta ruta;
    TTempsUTC hora;
    TDatosGPSActual d;
    uint32_t inicio;
    uint16_t calorias;
    // One call for each remaining kind of record: names without a terminator, and data that is too
    // short, such as 63 of the 64 bytes of a PVT or 83 of the 84 of twelve satellites. A failure
    // prints the position in this list. The output variables need no initial value, since nothing
    // reads them afterwards.
    const std::vector<std::function<void()>> otros = {
        [&] { Lee_Cabecera_Track_Garmin(TRegistroGarmin(310, V("\x01\x02NAME")), t); },
        [&] { Lee_Cabecera_Track_Garmin(TRegistroGarmin(312, {1}), t); },
        [&] { Lee_Cabecera_Ruta_Garmin(TRegistroGarmin(202, V("ROUTE")), ruta); },
        [&] { Lee_Cabecera_Ruta_Garmin(TRegistroGarmin(201, V("1ROUTE")), ruta); },
        [&] {
            Lee_Fecha_Garmin(TRegistroGarmin(600, {1, 2, 3}), hora);
        },
        [&] { Lee_Posicion_Garmin(TRegistroGarmin(700, std::vector<uint8_t>(15)), d); },
        [&] { Lee_PVT_Garmin(TRegistroGarmin(800, std::vector<uint8_t>(63)), d); },
        [&] { Lee_PVT_Garmin(TRegistroGarmin(kTipoSatelitesGarmin, std::vector<uint8_t>(83)), d); },
        [&] { Lee_Vuelta_Garmin(TRegistroGarmin(149, std::vector<uint8_t>(37)), inicio, calorias); },
    };
    for (size_t i = 0; i < otros.size(); ++i)
        EXPECT_NE(Error_De(otros[i]), "(no error)") << i;
}

} // namespace
