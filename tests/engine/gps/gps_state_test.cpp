// The GPS state record: what a new record marks as unknown, copies that own their texts, the track
// point made from a record, the program's own satellite list and the reader's record list.
#include <gtest/gtest.h>

#include <cmath>

#include "gps/gps_state.h"
#include "tracks/tracks.h"

namespace {

// Unknown is marked by a value that no real reading takes where there is one: -1 for counts, speed
// and courses, -9999 for the altitude. Zero would not do, since 0 is a real speed and a real
// course.
TEST(GpsState, NewRecordMarksEveryValueUnknown) {
    TDatosGPSActual d;
    EXPECT_FLOAT_EQ(d.posicion.altitude, -9999.0f);
    EXPECT_FALSE(d.posicion.Rellenado());
    EXPECT_TRUE(d.hora.Es_Vacio());
    // The flag starts true while the time itself is empty, so horaValida alone does not prove that
    // the record holds a time; Es_Vacio() has to be asked as well.
    EXPECT_TRUE(d.horaValida);
    EXPECT_FALSE(d.fechaValida);
    EXPECT_FALSE(d.fixValido);
    EXPECT_FALSE(d.simulado);
    EXPECT_TRUE(d.tomable);
    EXPECT_FALSE(d.externas);
    EXPECT_EQ(d.satelites, -1);
    EXPECT_EQ(d.calidadSenyal, -1);
    EXPECT_EQ(d.estadoEnlace, TDatosGPSActual::kEnlaceConectando);
    for (float v : {d.velocidad, d.rumbo, d.rumboMagnetico, d.hdop, d.vdop, d.pdop, d.rumboVerdadero})
        EXPECT_FLOAT_EQ(v, -1.0f);
    // An instrument starts at 0, which could also be a reading, so the matching entry in
    // presencias is what tells an absent instrument from one that reads zero.
    for (float v : d.instrumentos)
        EXPECT_EQ(v, 0.0f);
    for (bool p : d.presencias)
        EXPECT_FALSE(p);
    EXPECT_EQ(d.amigo, nullptr);
}

// The caller owns what GetDatosGPSActual() returns: two calls give two separate records, and both
// are deleted here.
TEST(GpsState, EachCallGivesARecordOfItsOwn) {
    TDatosGPSActual* a = TDatosGPSActual::GetDatosGPSActual();
    TDatosGPSActual* b = TDatosGPSActual::GetDatosGPSActual();
    EXPECT_NE(a, b);
    a->satelites = 7;
    EXPECT_EQ(b->satelites, -1);
    delete a;
    delete b;
}

TEST(GpsState, AssignmentCopiesEveryValueAndOwnTexts) {
    TDatosGPSActual a;
    a.posicion.De_Doubles(2.5, 41.25);
    a.posicion.altitude = 120.5f;
    a.hora = TTempsUTC(2024, 5, 6, 7, 8, 9);
    a.fixValido = true;
    a.fechaValida = true;
    a.horaValida = false;
    a.satelites = 9;
    a.rumbo = 1.5f;
    a.identificador = "car7";
    a.ultimaFrase = "GPGGA,1";
    a.propiedades = "X12=3*";
    a.textoReserva = "r";
    a.tiempoRecepcion = 33;
    a.instrumentos[TDatosGPSActual::kAltitudBarometrica] = 812.0f;
    a.presencias[TDatosGPSActual::kPresAltitudBarometrica] = true;
    a.profundidad = 4.5f;
    a.radioGiro = 30.0f;
    a.externas = true;
    a.tomable = false;

    TDatosGPSActual b;
    b = a;
    // The source is changed in three ways after the assignment (replaced, appended to, emptied).
    // If b shared a text buffer with a, one of these changes would show in the checks below.
    a.identificador = "other";
    a.ultimaFrase << ",2";
    a.propiedades.Vacia();
    EXPECT_STREQ(b.identificador.c_str(), "car7");
    EXPECT_STREQ(b.ultimaFrase.c_str(), "GPGGA,1");
    EXPECT_STREQ(b.propiedades.c_str(), "X12=3*");
    EXPECT_STREQ(b.textoReserva.c_str(), "r");
    EXPECT_EQ(b.posicion, a.posicion);
    // The altitude has a check of its own, so the test does not rest on whether comparing two
    // positions takes it into account.
    EXPECT_FLOAT_EQ(b.posicion.altitude, 120.5f);
    EXPECT_TRUE(b.hora == a.hora);
    EXPECT_TRUE(b.fixValido);
    EXPECT_TRUE(b.fechaValida);
    EXPECT_FALSE(b.horaValida);
    EXPECT_EQ(b.satelites, 9);
    EXPECT_FLOAT_EQ(b.rumbo, 1.5f);
    EXPECT_EQ(b.tiempoRecepcion, 33);
    EXPECT_FLOAT_EQ(b.instrumentos[TDatosGPSActual::kAltitudBarometrica], 812.0f);
    EXPECT_TRUE(b.presencias[TDatosGPSActual::kPresAltitudBarometrica]);
    EXPECT_FLOAT_EQ(b.profundidad, 4.5f);
    EXPECT_FLOAT_EQ(b.radioGiro, 30.0f);
    EXPECT_TRUE(b.externas);
    EXPECT_FALSE(b.tomable);

    TDatosGPSActual c(b); // the copy constructor owns its texts too
    // No description was set before the copy, so c must still be empty after b gets one.
    b.descripcion = "changed";
    EXPECT_TRUE(c.descripcion.IsEmpty());
}

// The course is in radians and the point's byte holds steps of 2 degrees. 2π - 0.001 is about
// 359.94 degrees, or 179.97 steps, and must give 179: rounding up would give 180, a full turn.
TEST(GpsState, TrackPointTakesTheCourseOnlyWhenKnown) {
    const struct {
        float rumbo;
        int antes;
        int despues;
    } casos[] = {
        {-1.0f, 17, 17},                    // none: the point keeps its byte
        {float(M_PI), 17, 90},              // half a turn is 90 steps of 2 degrees
        {0.0f, 17, 0},                      // north is a course
        {float(2 * M_PI) - 0.001f, 0, 179}, // just short of a turn
        {NAN, 17, 17},                      // not a number: none
        {100.0f, 0, 255},                   // far past a turn: held at the byte's top
    };
    for (const auto& c : casos) {
        TDatosGPSActual d;
        d.posicion.De_Doubles(-3.5, 40.0);
        d.posicion.altitude = 650.0f;
        d.hora = TTempsUTC(2020, 1, 2, 3, 4, 5);
        // 0x10B is 267; its low byte is 0x0B, the 11 expected below.
        d.satelites = 0x10B; // only the low byte goes into the point
        d.rumbo = c.rumbo;
        TPuntVol p;
        // The byte is filled beforehand, so a course that is unknown can be seen to leave it alone
        // rather than write 0, which would mean north.
        p.rumbo = uint8_t(c.antes);
        d.A_PuntVol(p);
        EXPECT_EQ(int(p.rumbo), c.despues) << c.rumbo;
        EXPECT_EQ(p.punto, d.posicion);
        EXPECT_FLOAT_EQ(p.punto.altitude, 650.0f);
        EXPECT_DOUBLE_EQ(p.tiempo, d.hora.Segs1970());
        EXPECT_EQ(p.satelites, 11);
    }
}

TEST(GpsState, SatelliteListInTheProgramsOwnForm) {
    TDatosGPSActual d;
    d.frasesGSA = "$GPGSA,A,3";
    d.frasesSatelites = "$GPGSV,old";
    // Starting the list empties the GSA text and replaces the old GSV text with the header, so
    // satellites from an earlier list cannot stay in front of the new ones.
    d.Inicia_Satelites_Sirf_ZVK();
    EXPECT_TRUE(d.frasesGSA.IsEmpty());
    EXPECT_STREQ(d.frasesSatelites.c_str(), "$ZVKSIRFGSV,0,12,");
    // A satellite is appended as five fields, each closed by a comma, with one decimal for the
    // measures and 1 or 0 for the flag: this one becomes "12,45.0,270.5,38.0,1,". The header
    // before it is not rewritten.
    d.Anyade_Satelite_Sirf_ZVK(12, 45.0f, 270.5f, 38.0f, true);
    d.Anyade_Satelite_Sirf_ZVK(3, 5.0f, 10.0f, 0.0f, false);
    EXPECT_STREQ(d.frasesSatelites.c_str(), "$ZVKSIRFGSV,0,12,12,45.0,270.5,38.0,1,3,5.0,10.0,0.0,0,");
}

TEST(GpsState, ReaderListStartsWithOneEmptyRecordAndKeepsTheFirst) {
    TListaDatosGPS lista;
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Actual()->estadoEnlace, TDatosGPSActual::kEnlaceConectando);
    // The pointer is kept to recognise the record by identity later; it stays good after
    // Deja_Primero() because that call spares the first record.
    TDatosGPSActual* primero = lista.Actual();
    for (int i = 0; i < 3; i++)
        lista.Inserta(TDatosGPSActual::GetDatosGPSActual());
    // Actual() now gives an inserted record, so the change and the check after it concern a record
    // that is about to be dropped.
    lista.Actual()->satelites = 5;
    EXPECT_NE(lista.Actual(), primero);
    lista.Deja_Primero(); // the dropped records are deleted (the leak check sees any that is not)
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Actual(), primero);
}

} // namespace
