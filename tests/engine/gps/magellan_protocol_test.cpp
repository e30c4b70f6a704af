// The Magellan protocol: the PMGN sentences read and written (against what gpsbabel reads of the same
// files and of ours), and identification and transfers against a scripted receiver on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/magellan_protocol.h"
#include "gps/protocols/nmea_toolkit.h"
#include "model/interfaces/gps_transfers.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/receiver_link.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::Texto;

// The checksum is the XOR of the characters between the dollar sign and the asterisk, written as
// two upper-case hex digits. The cast to unsigned char keeps a character above 127 from being
// sign-extended, which would give more than two digits.
std::string Frase(const std::string& cuerpo) {
    int x = 0;
    for (const char c : cuerpo)
        x ^= static_cast<unsigned char>(c);
    char cs[8];
    std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
    return "$" + cuerpo + cs;
}

// A sentence that fails the check is reported with its text, but the state is returned all the
// same, so the test goes on and its later expectations may fail too.
NmeaParserState Sentencia(const std::string& texto) {
    NmeaParserState s;
    TErrorPr e;
    EXPECT_TRUE(NmeaCheckSentence(s, texto.c_str(), e)) << texto;
    return s;
}

// Turns the words that an Escribe function, or the test itself, left in the state into the full
// text of the sentence, checksum included.
std::string Escrita(NmeaParserState& s) {
    DString t;
    NmeaAppendChecksum(s, t);
    return t.c_str();
}

class MagellanSentences : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Carga_Tabla_Datums(); }
};

// The same waypoint is read twice, so the second reading must replace the altitude of the first:
// 100 F gives 100 x 0.3048 = 30.48 m, and 100 M stays 100.
TEST_F(MagellanSentences, WaypointAltitudesInFeetAndMetres) {
    TBaliza b;
    Lee_PMGNWPL(Sentencia(Frase("PMGNWPL,4807.038,N,01131.000,E,100,F,HOME,My house,a")), b);
    EXPECT_NEAR(b.punto.altitude, 30.48, 1e-4);
    EXPECT_EQ(Texto(b.GetSubString(TBaliza::kNombre)), "HOME");
    EXPECT_EQ(Texto(b.GetSubString(TBaliza::kDescripcion)), "My house");
    Lee_PMGNWPL(Sentencia(Frase("PMGNWPL,4807.038,N,01131.000,E,100,M,HOME,My house,a")), b);
    EXPECT_FLOAT_EQ(b.punto.altitude, 100.0f);
    // Frase computes the checksum over the damaged text, so the sentence check passes and the
    // exception has to come from the field reader: here the name is missing, below a letter stands
    // inside the latitude.
    EXPECT_THROW(Lee_PMGNWPL(Sentencia(Frase("PMGNWPL,4807.038,N,01131.000,E,100,M")), b), TErrorPr);
    EXPECT_THROW(Lee_PMGNWPL(Sentencia(Frase("PMGNWPL,48x7.038,N,01131.000,E,100,M,A,B")), b), TErrorPr);
}

// The date is day, month and two-digit year, so 050509 with 123456.00 is 5 May 2009 at 12:34:56.
// An altitude of 0.5 M comes out as -9999, the value for no altitude.
TEST_F(MagellanSentences, TrackPointAltitudeTimeAndDate) {
    TPuntVol p;
    Lee_PMGNTRK(Sentencia(Frase("PMGNTRK,4807.038,N,01131.000,E,0.5,M,123456.00,A,,050509")), p);
    EXPECT_FLOAT_EQ(p.punto.altitude, -9999.0f);
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2009, 5, 5, 12, 34, 56).Segs1970());
    // An 8-character time is not read: the point keeps the default hour.
    Lee_PMGNTRK(Sentencia(Frase("PMGNTRK,4807.038,N,01131.000,E,120,M,123456.0,A")), p);
    TTempsUTC t;
    t.SetSegs1970(p.tiempo);
    EXPECT_EQ(t.hora, 23);
    EXPECT_EQ(t.minuto, 11);
    EXPECT_FLOAT_EQ(p.punto.altitude, 120.0f);
    // Without the unit after the altitude the sentence is too short, and the reader throws instead
    // of keeping a partial point.
    EXPECT_THROW(Lee_PMGNTRK(Sentencia(Frase("PMGNTRK,4807.038,N,01131.000,E,120")), p), TErrorPr);
}

// A refused altitude is not an error: the sentence is still read, and the track point gets -9999
// while the waypoint gets 0. One million metres is still accepted, and -3280 F is converted as
// -3280 x 0.3048 = -999.744 m.
TEST_F(MagellanSentences, AltitudesPastAnyAltitudeAreReadAsNone) {
    struct Caso {
        const char* altitud;
        float punto;  // the track point's altitude (-9999: none)
        float baliza; // the waypoint's
    } casos[] = {
        {"2222220002,M", -9999.0f, 0.0f},  {"-2222220002,F", -9999.0f, 0.0f}, {"1e300,M", -9999.0f, 0.0f},
        {"nan,M", -9999.0f, 0.0f},         {"inf,F", -9999.0f, 0.0f},         {"1000000,M", 1e6f, 1e6f},
        {"-3280,F", -999.744f, -999.744f},
    };
    for (const Caso& c : casos) {
        TPuntVol p;
        // The altitude text of the case carries its own comma and unit, so it fills two fields of
        // the sentence.
        Lee_PMGNTRK(Sentencia(Frase(std::string("PMGNTRK,4807.038,N,01131.000,E,") + c.altitud + ",123456.00,A")), p);
        EXPECT_FLOAT_EQ(p.punto.altitude, c.punto) << c.altitud;
        TBaliza b;
        Lee_PMGNWPL(Sentencia(Frase(std::string("PMGNWPL,4807.038,N,01131.000,E,") + c.altitud + ",HOME,x,a")), b);
        EXPECT_FLOAT_EQ(b.punto.altitude, c.baliza) << c.altitud;
    }
}

// Writing loses some detail, so the expected values differ from those set: the name goes out in
// capitals, and an altitude of -9999 is written as 0. The position 49.25, -72.5 becomes 4915.000,N
// and 07230.000,W, degrees followed by minutes.
TEST_F(MagellanSentences, WrittenSentencesReadBack) {
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "casa");
    b.SetSubString(TBaliza::kDescripcion, "a, b");
    b.punto.De_Doubles(-72.5, 49.25);
    b.punto.altitude = -9999.0f;
    NmeaParserState s;
    Escribe_PMGNWPL(s, b);
    const std::string wpl = Escrita(s);
    // Searching backwards from position 0 can match at the start alone, so this compares the
    // beginning of the sentence and leaves the rest open.
    EXPECT_EQ(wpl.rfind("$PMGNWPL,4915.000,N,07230.000,W,0,M,CASA,", 0), 0u) << wpl;
    TBaliza leida;
    Lee_PMGNWPL(Sentencia(wpl), leida);
    EXPECT_EQ(Texto(leida.GetSubString(TBaliza::kNombre)), "CASA");
    EXPECT_NEAR(leida.punto.Latitud(), 49.25, 1e-6);

    TPuntVol p;
    p.punto.De_Doubles(7.42, 43.73);
    p.punto.altitude = 12.7f;
    p.tiempo = TTempsUTC(2009, 5, 5, 8, 9, 10).Segs1970();
    Escribe_PMGNTRK(s, p);
    const std::string trk = Escrita(s);
    // The altitude 12.7 is cut to 12, not rounded, and the year 2009 is written as a blank and a
    // 9. Reading the sentence back below shows that our reader takes that blank.
    EXPECT_NE(trk.find(",12,M,080910.00,A,,0505 9*"), std::string::npos) << trk;
    TPuntVol q;
    Lee_PMGNTRK(Sentencia(trk), q);
    EXPECT_DOUBLE_EQ(q.tiempo, p.tiempo);
}

// Reads a file of PMGN sentences as the route download does: waypoints, then routes.
void LeeFichero(const std::string& ruta, TBalizas& balizas, VectorP<TRuta>& rutas) {
    // Waypoints have to come before the routes in the file, because Lee_PMGNRTE looks up the names
    // of a route among those already in balizas and throws when one is missing.
    std::ifstream f(ruta);
    for (std::string l; std::getline(f, l);) {
        // getline removes the line feed, so it is put back to give the parser a whole sentence.
        NmeaParserState s = Sentencia(l + "\n");
        if (Texto(s.identificador) == "PMGNWPL") {
            auto b = std::make_unique<TBaliza>();
            Lee_PMGNWPL(s, *b);
            balizas.Inserta(b.release(), -1, true);
        } else if (Texto(s.identificador) == "PMGNRTE") {
            auto r = std::make_unique<TRuta>();
            int total = 0, numero = 0;
            Lee_PMGNRTE(s, *r, balizas, total, numero);
            // A long route is split over several sentences. Number 1 starts a new route and the
            // later ones are joined to the last route. The test for an empty list keeps Ultimo
            // from being called with no route there, as when a file starts in the middle of one.
            if (numero == 1 || rutas.Count() == 0)
                rutas.Inserta(r.release());
            else
                rutas.Ultimo()->Absorbe(*r);
        }
    }
}

// Splits a line at the commas outside quotes and drops the quotes themselves: "a, b",c gives the
// two fields a, b and c.
std::vector<std::string> Columnas(const std::string& l) {
    std::vector<std::string> c;
    std::string actual;
    bool comillas = false;
    for (const char ch : l) {
        if (ch == '"')
            comillas = !comillas;
        else if (ch == ',' && !comillas)
            c.push_back(actual), actual.clear();
        else
            actual += ch;
    }
    // The last field has no comma after it, so it is added here; an empty line therefore gives one
    // empty field.
    c.push_back(actual);
    return c;
}

// The waypoints are compared in file order with gpsbabel's CSV, where column 1 is the latitude, 2
// the longitude, 3 the name and 5 the description. The first line holds the column titles and is
// skipped.
TEST_F(MagellanSentences, RouteFilesGiveWhatGpsbabelReads) {
    const std::string dir = std::string(ORVAN_TEST_DATA) + "/exchange/";
    TBalizas balizas;
    VectorP<TRuta> rutas(5, 5, true);
    LeeFichero(dir + "magellan.rte", balizas, rutas);
    std::ifstream csv(dir + "magellan.rte.unicsv");
    std::string l;
    std::getline(csv, l);
    int n = 0;
    for (; std::getline(csv, l); ++n) {
        const std::vector<std::string> c = Columnas(l);
        ASSERT_GE(c.size(), 6u);
        ASSERT_LT(n, balizas.Count());
        const TBaliza* b = balizas.At(n);
        EXPECT_EQ(Texto(b->GetSubString(TBaliza::kNombre)), c[3]);
        EXPECT_NEAR(b->punto.Latitud(), std::stod(c[1]), 1e-6);
        EXPECT_NEAR(b->punto.Longitud(), std::stod(c[2]), 1e-6);
        EXPECT_EQ(Texto(b->GetSubString(TBaliza::kDescripcion)), c[5]);
    }
    // The loop shows that each waypoint of gpsbabel is among ours; the equal count shows that we
    // read no extra ones, and it also fails if the CSV could not be opened.
    EXPECT_EQ(n, balizas.Count());
    // The routes: the points gpsbabel lists, route by route.
    const std::string gpx = test_support::Slurp(dir + "magellan.rte.gpx");
    std::vector<std::vector<std::string>> suyas;
    // The search text ends in the closing bracket, so it does not stop at the rtept elements
    // inside the route.
    for (size_t i = gpx.find("<rte>"); i != std::string::npos; i = gpx.find("<rte>", i + 1)) {
        suyas.emplace_back();
        const size_t fin = gpx.find("</rte>", i);
        // When no further point exists, find returns npos, the largest value, which is not below
        // fin, so the loop ends. Points of the next route lie past fin and are left for its own
        // turn.
        for (size_t j = gpx.find("<rtept", i); j < fin; j = gpx.find("<rtept", j + 1)) {
            // 6 is the length of the opening name tag, so a is where the name itself starts.
            const size_t a = gpx.find("<name>", j) + 6;
            suyas.back().push_back(gpx.substr(a, gpx.find("</name>", a) - a));
        }
    }
    // The counts are asserted before the names are compared, as the loops index both lists by the
    // same numbers.
    ASSERT_EQ(rutas.Count(), int(suyas.size()));
    for (int r = 0; r < rutas.Count(); ++r) {
        ASSERT_EQ(rutas[r]->Count(), int(suyas[size_t(r)].size()));
        for (int k = 0; k < rutas[r]->Count(); ++k)
            EXPECT_EQ(Texto(rutas[r]->At(k)->GetSubString(TBaliza::kNombre)), suyas[size_t(r)][size_t(k)]);
    }
    // gpsbabel reads nothing of the newer receivers' file; its route names itself before its points.
    TBalizas nuevas;
    VectorP<TRuta> rutas_nuevas(5, 5, true);
    LeeFichero(dir + "magexplorist.rte", nuevas, rutas_nuevas);
    EXPECT_EQ(nuevas.Count(), 4);
    ASSERT_EQ(rutas_nuevas.Count(), 1);
    EXPECT_STREQ(rutas_nuevas[0]->Nombre().c_str(), "Route 1");
    EXPECT_EQ(rutas_nuevas[0]->Count(), 4);
}

// ONE is in the list and NOWHERE is not, so a single unknown name is enough to make the whole
// sentence fail.
TEST_F(MagellanSentences, ARouteNamingAMissingWaypointFails) {
    TBalizas balizas;
    auto b = std::make_unique<TBaliza>();
    b->SetSubString(TBaliza::kNombre, "ONE");
    balizas.Inserta(b.release(), -1, true);
    TRuta r;
    int total = 0, numero = 0;
    try {
        Lee_PMGNRTE(Sentencia(Frase("PMGNRTE,1,1,c,1,ONE,a,NOWHERE,a")), r, balizas, total, numero);
        FAIL();
    } catch (const TErrorPr& e) {
        EXPECT_EQ(Texto(e.mensaje), kErrorMagRutaSinBaliza);
        // Zero is expected in reintento as well as the message, so a change to either part of the
        // error shows up here.
        EXPECT_EQ(e.reintento, 0);
    }
}

// gpsbabel 1.8 reads no waypoints from a file whose route names itself first (as ours and the newer
// receivers' do), and no date with the blank the track sentences carry before a one-digit year: the
// track points' positions and altitudes are what it reads back.
TEST_F(MagellanSentences, OurTrackSentencesReadBackByGpsbabel) {
    // The year 2019 is written as 19, without the blank, so here gpsbabel can read the date too
    // and the expected lines include it.
    test_support::TempFolder carpeta;
    std::string texto;
    NmeaParserState s;
    for (int i = 0; i < 2; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(7.4, 43.7 + i * 0.01);
        p.punto.altitude = 50.0f;
        p.tiempo = TTempsUTC(2019, 5, 5, 8, 9, 10 + i).Segs1970();
        Escribe_PMGNTRK(s, p);
        texto += Escrita(s);
    }
    // The closing command is built by hand from its words, and Escrita adds the checksum as it
    // does for the track sentences.
    s.palabrasEscribir = {DString("PMGNCMD"), DString("END")};
    texto += Escrita(s);
    const std::string fichero = carpeta.Path("ours.trk");
    test_support::Spit(fichero, texto);
    std::string csv;
    if (!test_support::RunCommand("gpsbabel -t -i magellan -f " + fichero + " -o unicsv -F - 2>/dev/null", csv) ||
        csv.empty())
        GTEST_SKIP() << "gpsbabel is not installed";
    EXPECT_NE(csv.find("1,43.700000,7.400000,50.0,2019/05/05,08:09:10"), std::string::npos) << csv;
    EXPECT_NE(csv.find("2,43.710000,7.400000,50.0,2019/05/05,08:09:11"), std::string::npos) << csv;
}

// A Magellan receiver on the pseudo-terminal: answers the version command and the waypoint and track
// requests from its script.
class MagellanProtocol : public test_support::ReceptorEnPty {
protected:
    // The base class has to set up the pseudo-terminal first, because AbreEnlace opens the link
    // over it.
    void SetUp() override {
        test_support::ReceptorEnPty::SetUp();
        Carga_Tabla_Datums();
        AbreEnlace(4800);
    }
    TProtocoloMagellan magellan;
};

// The answer starts with a position sentence, which the identification must pass over while it
// waits for PMGNVER. The name joins the version and the model, and leaves out the 123 before them.
TEST_F(MagellanProtocol, IdentifiesByTheVersionSentenceAndAcknowledgesIt) {
    pty.Responde("PMGNCMD,VERSION", Frase("GPGGA,1") + Frase("PMGNVER,123,4.56,eXplorist 210"));
    TDatosReceptor receptor;
    TErrorPr e;
    ASSERT_TRUE(magellan.Identifica(nullptr, &receptor, &enlace, true, 0, e)) << Texto(e.mensaje);
    EXPECT_EQ(Texto(receptor.textos[TDatosReceptor::kNombre]), "4.56 eXplorist 210");
    // The acknowledgement may reach the other end after Identifica has returned, so the test waits
    // for it before it takes the text for the order check.
    ASSERT_TRUE(test_support::WaitUntil([&] { return pty.Escrito().find("$PMGNCSM,") != std::string::npos; }));
    const std::string escrito = pty.Escrito();
    EXPECT_LT(escrito.find("$PMGNCMD,STOP*"), escrito.find("$PMGNCMD,HANDON*"));
}

// The refusal must come back as false, and the port must be left closed.
TEST_F(MagellanProtocol, UsbConnectsNothing) {
    TPuertoCom usb;
    usb.codigoPuerto = -102;
    TErrorPr e;
    EXPECT_FALSE(magellan.ConectaP(nullptr, &usb, nullptr, 1, true, e));
    EXPECT_FALSE(usb.Abierto());
}

// The END command finishes a transfer. Without it the read would go on waiting for sentences after
// the last point.
TEST_F(MagellanProtocol, WaypointAndTrackDownloads) {
    pty.Responde("PMGNCMD,WAYPOINT", Frase("PMGNWPL,4807.038,N,01131.000,E,0,M,ONE,,a") +
                                         Frase("PMGNWPL,4808.038,N,01131.000,E,0,M,TWO,,a") + Frase("PMGNCMD,END"));
    TBalizas balizas;
    magellan.Lee_Balizas(nullptr, balizas, &enlace);
    ASSERT_EQ(balizas.Count(), 2);
    EXPECT_EQ(Texto(balizas.At(1)->GetSubString(TBaliza::kNombre)), "TWO");

    // Points 600 s apart stay joined; 601 s apart begin a new segment.
    pty.Responde("PMGNCMD,TRACK,2", Frase("PMGNTRK,4807.038,N,01131.000,E,0,M,120000.00,A,,050509") +
                                        Frase("PMGNTRK,4807.138,N,01131.000,E,0,M,121000.00,A,,050509") +
                                        Frase("PMGNTRK,4807.238,N,01131.000,E,0,M,122001.00,A,,050509") +
                                        Frase("PMGNCMD,END"));
    VectorP<TTrack> tracks(1, 1, true);
    // The download puts its points into the track that the caller has placed in the list, which is
    // why one is added beforehand.
    tracks.Inserta(new TTrack());
    magellan.Lee_Tracks(nullptr, tracks, &enlace, false);
    ASSERT_EQ(tracks[0]->NumPuntos(), 3);
    // The times are 12:00:00, 12:10:00 and 12:20:01, so point 1 follows after 600 s and keeps the
    // link flag, while point 2 follows after 601 s and loses it.
    EXPECT_TRUE(tracks[0]->Punto(1)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FALSE(tracks[0]->Punto(2)->Tiene_Flag(kPuntoEnlazado));
}

TEST_F(MagellanProtocol, ARefusedTransferAndASilentReceiverFail) {
    pty.Responde("PMGNCMD,WAYPOINT", Frase("PMGNCMD,UNABLE"));
    TBalizas balizas;
    try {
        magellan.Lee_Balizas(nullptr, balizas, &enlace);
        FAIL();
    } catch (const TErrorPr& e) {
        EXPECT_EQ(Texto(e.mensaje), kErrorMagUnable);
    }
    // The checksum is right but the sentence stops after the latitude, and no END follows. The
    // type of the exception is all that is checked, not its text.
    pty.Responde("PMGNCMD,TRACK", Frase("PMGNTRK,4807"));
    VectorP<TTrack> tracks(1, 1, true);
    tracks.Inserta(new TTrack());
    EXPECT_THROW(magellan.Lee_Tracks(nullptr, tracks, &enlace, false), TErrorPr);
}

} // namespace
