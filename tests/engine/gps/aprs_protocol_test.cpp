// The APRS protocol: monitor lines decoded into fixes (against an independent decoder's reading of a table
// of lines), the lines that hold no position, and the reading of a controller's output through a
// pseudo-terminal until a position, a stop or an NMEA sentence that fails its check.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "gps/gps_state.h"
#include "gps/protocols/aprs_protocol.h"
#include "gps/protocols/comm_progress.h"
#include "test_support/receiver_link.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"

namespace {

using test_support::Texto;

// posicion is the decoder's return value and valido the fix flag it leaves in the data. They are
// kept apart because a line can hold a position whose fix is not valid, as the report at 0, 0
// does.
struct Fix {
    bool posicion;
    double lat, lon;
    bool valido;
};

Fix Decodifica(const std::string& linea, TDatosGPSActual* salida = nullptr) {
    TDatosGPSActual d;
    TErrorPr e;
    // Braced initialisers run left to right, so the decoder has filled d by the time d.fixValido
    // is read as the last one. Parentheses or another member order would lose that guarantee.
    Fix f{Decodifica_Linea_APRS(linea.c_str(), d, nullptr, e), 0, 0, d.fixValido};
    // A_Doubles gives the longitude first, the reverse of the member order in Fix.
    d.posicion.A_Doubles(f.lon, f.lat);
    if (salida != nullptr) *salida = d;
    return f;
}

class AprsDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Carga_Tabla_Datums(); }
};

TEST_F(AprsDecoding, APlainReportGivesItsPositionFixAndDescription) {
    TDatosGPSActual d;
    const Fix f = Decodifica("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W-Test", &d);
    ASSERT_TRUE(f.posicion);
    // The digits are degrees and minutes: 4903.50N is 49 + 3.50/60 = 49.058333, and 07201.75W is
    // -(72 + 1.75/60) = -72.029167.
    EXPECT_NEAR(f.lat, 49.058333, 1e-6);
    EXPECT_NEAR(f.lon, -72.029167, 1e-6);
    EXPECT_TRUE(f.valido);
    // The description starts right after the hemisphere letter, so the "-" symbol character stays
    // in it.
    EXPECT_EQ(Texto(d.descripcion), "-Test");
    EXPECT_EQ(Texto(d.identificador), "N0CALL");
    EXPECT_EQ(Texto(d.ultimaFrase), "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W-Test");
}

TEST_F(AprsDecoding, EveryLineOfTheTableAgreesWithThePeer) {
    const std::string carpeta = std::string(ORVAN_TEST_DATA) + "/receivers/aprs/";
    std::ifstream lineas(carpeta + "lines.txt"), peer(carpeta + "decoded.txt");
    ASSERT_TRUE(lineas.good() && peer.good());
    int n = 0;
    for (std::string l; std::getline(lineas, l);) {
        double lat = 0, lon = 0;
        // decoded.txt holds one latitude and longitude pair per line of lines.txt, in the same
        // order. A line added to one file needs its pair in the other, or the pairs after it
        // shift.
        ASSERT_TRUE(peer >> lat >> lon) << l;
        const Fix f = Decodifica(l);
        ASSERT_TRUE(f.posicion) << l;
        EXPECT_NEAR(f.lat, lat, 2e-6) << l;
        EXPECT_NEAR(f.lon, lon, 2e-6) << l;
        EXPECT_TRUE(f.valido) << l;
        ++n;
    }
    // An empty or shortened table would pass the loop without a failure, so the number of lines is
    // checked too.
    EXPECT_EQ(n, 10);
}

TEST_F(AprsDecoding, LinesWithoutAPosition) {
    // The first six cases change one character of a well-formed report, so a failure points to a
    // single check of the decoder.
    const char* casos[] = {
        "N0CALL>APRS:!4903.50N/07201.75e-Test",                 // lower-case east
        "N0CALL>APRS:!4903.50X/07201.75W-Test",                 // no hemisphere
        "N0CALL>APRS:!4903.50N|07201.75W-Test",                 // no symbol table
        "N0CALL>APRS:!49O3.50N/07201.75W-Test",                 // a letter among the digits
        "N0CALL>APRS:!4903,50N/07201.75W-Test",                 // no decimal point
        "N0CALL>APRS:!9903.50N/07201.75W-Test",                 // beyond the pole
        "N0CALL>APRS:!4903.50N/07201.7",                        // cut short
        "N0CALL>APRS:/5L!!<*e7>7P[xyz",                         // the form that needs "}" at 13
        "N0CALL>APRS:;LEADER   #092345z4903.50N/07201.75W>Obj", // object without its mark
        "N0CALL APRS:!4903.50N/07201.75W-Test",                 // no source
        "N0CALL>APRS!4903.50N/07201.75W-Test",                  // no information field
        "N0CALL>AB,WIDE:`(_fl>/",                               // Mic-E destination too short
        "N0CALL>SSRUVT:`\x01\x01\x01l>/",                       // Mic-E bytes out of range
        "N0CALL>APRS:>status text",
    };
    for (const char* c : casos)
        EXPECT_FALSE(Decodifica(c).posicion) << c;
    // The line's source and time are taken even without a position.
    TDatosGPSActual d;
    TErrorPr e;
    EXPECT_FALSE(Decodifica_Linea_APRS("K1ABC>APRS:>status", d, nullptr, e));
    EXPECT_EQ(Texto(d.identificador), "K1ABC");
    // The line carries no time of its own, so the test asks for a time past the epoch and not for
    // a given one.
    EXPECT_TRUE(d.hora.Segs1970() > 0);
}

TEST_F(AprsDecoding, CompressedFormsAndTheOriginWithoutFix) {
    Fix f = Decodifica("N0CALL>APRS:/5L!!<*e7>7P[}comment");
    ASSERT_TRUE(f.posicion);
    // Base 91 with 33 taken from each character: "5L!!" gives 20, 43, 0, 0, which is 15427503; 90
    // - 15427503/380926 = 49.5. "<*e7" gives 20427156, and 20427156/190463 - 180 is about -72.75.
    EXPECT_NEAR(f.lat, 49.5, 1e-5);
    EXPECT_NEAR(f.lon, -72.750003, 1e-5);
    f = Decodifica("N0CALL>APRS:!0000.00N/00000.00E-Origin");
    ASSERT_TRUE(f.posicion);
    // Zero latitude and longitude still decode as a position; the fix flag alone tells them from a
    // real place.
    EXPECT_FALSE(f.valido);
    f = Decodifica("N0CALL>APRS:! 903.5 N/0720 .  W-Ambiguous");
    ASSERT_TRUE(f.posicion);
    // Blanks count as zeros: " 903.5 " reads as 0903.50, that is 9 + 3.50/60 = 9.058333. The
    // longitude, also with blanks, has to be accepted but its value is not compared.
    EXPECT_NEAR(f.lat, 9.058333, 1e-6);
}

TEST_F(AprsDecoding, LongAndBrokenLinesAreRefusedWithoutHarm) {
    std::string larga = "N0CALL>APRS:!" + std::string(10000, '9');
    EXPECT_FALSE(Decodifica(larga).posicion);
    // Here the source is followed by nothing but separators, and the information field is a lone
    // Mic-E mark with no data behind it.
    larga = std::string(10000, '>') + ":`";
    EXPECT_FALSE(Decodifica(larga).posicion);
    TDatosGPSActual d;
    TErrorPr e;
    EXPECT_FALSE(Decodifica_Linea_APRS("N0CALL>APRS:$GPGGA,1*0", d, nullptr, e));
    // A broken NMEA sentence inside the line is told by a message as well as by the false result,
    // which lets the protocol end its reading on it.
    EXPECT_FALSE(e.mensaje.IsEmpty());
    EXPECT_FALSE(Decodifica("N0CALL>APRS:$").posicion);
}

class AprsProtocol : public test_support::ReceptorEnPty {
protected:
    void SetUp() override {
        // This override hides the base fixture's SetUp, so it has to be called by hand, before the
        // link is opened.
        test_support::ReceptorEnPty::SetUp();
        Carga_Tabla_Datums();
        AbreEnlace(4800);
        enlace.ajustes.datum = 0;
    }
    TProtocolo_APRS aprs;
};

TEST_F(AprsProtocol, ReadingSkipsShortAndUnknownLinesUntilAPosition) {
    // All the lines are sent before the reading starts, so a single call has to pass over the
    // first three. The one with the lower-case "e" must be the line kept as unknown, not the
    // "cmd:" prompt.
    pty.Envia("cmd:\r\nN0CALL>APRS:>status here\r\nN0CALL>APRS:!4903.50e/07201.75W-x\r\n"
              "K1ABC>APRS,WIDE:!4903.50N/07201.75W-Here\r\n");
    TListaDatosGPS lista;
    TErrorPr e;
    ASSERT_EQ(aprs.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr), 1) << Texto(e.mensaje);
    EXPECT_EQ(Texto(lista.Actual()->identificador), "K1ABC");
    EXPECT_EQ(Texto(aprs.LineaDesconocida()), "N0CALL>APRS:!4903.50e/07201.75W-x");
    EXPECT_EQ(Texto(aprs.UltimaLinea()), "K1ABC>APRS,WIDE:!4903.50N/07201.75W-Here");
}

TEST_F(AprsProtocol, AStopEndsTheReadingWithText8) {
    TProgresoComm progreso;
    std::atomic<bool> fin{false};
    // The emitter keeps the line busy, so the reading cannot end for lack of data and the stop has
    // to be what ends it.
    std::thread emisor([&] {
        while (!fin) {
            pty.Envia("N0CALL>APRS:>still talking\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    TListaDatosGPS lista;
    TErrorPr e;
    // Set before the call, so the result does not depend on when the stop arrives.
    progreso.parada = 1;
    EXPECT_EQ(aprs.Pregunta_Datos_Actual(lista, &enlace, 0, e, &progreso), 0);
    // The flag goes up before the join, which would otherwise wait forever. The check above is an
    // EXPECT because leaving the test early would destroy a joinable thread and terminate the
    // program.
    fin = true;
    emisor.join();
    EXPECT_EQ(Texto(e.mensaje), test_support::TextoComm(8));
}

TEST_F(AprsProtocol, AnNmeaSentenceThatFailsItsCheckEndsTheReading) {
    // The checksum has one digit where NMEA has two. Unlike an unknown line, which is skipped,
    // this ends the reading with 0 and a message.
    pty.Envia("N0CALL>APRS:$GPGGA,123519,4807.038,N*9\r\n");
    TListaDatosGPS lista;
    TErrorPr e;
    EXPECT_EQ(aprs.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr), 0);
    EXPECT_FALSE(e.mensaje.IsEmpty());
}

TEST_F(AprsProtocol, TransfersAreRefused) {
    VectorP<TRuta> rutas;
    // Refused transfers throw TErrorPr, while the reading of the position reports its failures
    // through the error argument.
    EXPECT_THROW(aprs.Lee_Rutas(nullptr, rutas, &enlace), TErrorPr);
    EXPECT_THROW(aprs.Operacion_Extra(nullptr, &enlace), TErrorPr);
    EXPECT_EQ(aprs.Velocidad_Defecto(&enlace, 0), -1);
    EXPECT_STREQ(aprs.GetNombreCorto().c_str(), "XXX");
}

} // namespace
