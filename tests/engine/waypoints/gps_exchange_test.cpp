// The exchange formats: what GPX, KML/KMZ and TCX files open as, against gpsbabel's reading of the same
// samples (tests/data/exchange/counts.txt, made by make_counts.sh there); GPX written and read back;
// the content probes; damaged and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/vectors.h"
#include "base/zip_utils.h"
#include "model/attachments.h"
#include "model/exchange_points.h"
#include "test_support/fixture_table.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "waypoints/gps_exchange.h"
#include "waypoints/waypoints.h"

namespace {

// Runs exchange files through the readers and writers and checks what comes out. Samples, and
// files built on the spot, go through Lee or an object's own LeeEx into waypoint lists, routes and
// tracks, which are then compared by totals, by field values or by a second reading. For the
// totals, Cuenta sums up the loaded elements and Esperado turns a line of the gpsbabel table into
// the same TCuenta, adjusted where the readers differ on purpose. What the tests write goes into a
// temporary folder, so the samples stay as they are.
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/exchange/";

// Totals of one file. The zero defaults matter, because Cuenta adds to the fields and leaves at
// zero the kinds it does not meet.
struct TCuenta {
    int balizas = 0, rutas = 0, puntos_ruta = 0, tracks = 0, puntos_track = 0, segmentos = 0;
};

// The dynamic type of an element decides which totals it adds to, and an element of another type
// adds nothing. Waypoints are counted one by one and not by list: two lists of 3 and 6 waypoints
// give balizas = 9.
TCuenta Cuenta(const TElementoGPSvec& v) {
    TCuenta c;
    for (int i = 0; i < v.Count(); ++i) {
        if (auto* lista = dynamic_cast<TBalizas*>(v[i])) c.balizas += lista->Count();
        if (auto* r = dynamic_cast<TRuta*>(v[i])) {
            ++c.rutas;
            c.puntos_ruta += r->NumPuntos();
        }
        if (auto* t = dynamic_cast<TTrack*>(v[i])) {
            ++c.tracks;
            c.puntos_track += t->NumPuntos();
            TResumenTrack r;
            t->Resumen(r);
            c.segmentos += r.segmentos;
        }
    }
    return c;
}

// The reader's state is made anew for each call, so nothing remembered from one file can affect
// the next. The result and the error text are passed on as the reader gives them.
bool Lee(const std::string& ruta, TElementoGPSvec& v, DString& error) {
    TDatosXMLGPS estado;
    return Lee_Fichero_XML_GPS(estado, TStringNomFitx(ruta.c_str()), "", "", v, error);
}

// What gpsbabel reads that the program does not, by design of these readers: lap waypoints of TCX
// activities and courses (laps are not read yet), and for IGC the second track gpsbabel makes of the same fixes
// with the pressure altitude and the task route of the C records (not read yet).
TCuenta Esperado(const test_support::TableLine& l) {
    // Field 0 of a table line is the file name, and fields 1 to 6 are the totals in the order in
    // which TCuenta declares them.
    TCuenta c;
    c.balizas = int(l.Number(1));
    c.rutas = int(l.Number(2));
    c.puntos_ruta = int(l.Number(3));
    c.tracks = int(l.Number(4));
    c.puntos_track = int(l.Number(5));
    c.segmentos = int(l.Number(6));
    const std::string& f = l.fields[0];
    if (f.size() > 4 && f.substr(f.size() - 4) == ".tcx") {
        const std::string texto = test_support::Slurp(kDatos + f);
        // The laps are counted in the raw text, without parsing, and each one found takes a
        // waypoint off: a table value of 5 with 2 laps in the file gives 3. The search goes on one
        // character after the last match, so it moves forward and ends.
        for (size_t at = texto.find("<Lap"); at != std::string::npos; at = texto.find("<Lap", at + 1))
            --c.balizas;
    }
    if (f.size() > 4 && f.substr(f.size() - 4) == ".igc") {
        // Both totals are divided while c.tracks still holds gpsbabel's number, so it must be set
        // to 1 afterwards. Its tracks repeat the same fixes, so 2 tracks with 400 points and 2
        // segments become 1 track with 200 points and 1 segment. An IGC line needs a track count
        // above zero.
        c.puntos_track /= c.tracks;
        c.segmentos /= c.tracks;
        c.tracks = 1;
        c.rutas = c.puntos_ruta = 0;
    }
    return c;
}

TEST(ExchangeFormats, SamplesOpenWithTheCountsGpsbabelReads) {
    for (const auto& l : test_support::ReadTable("exchange/counts.txt")) {
        // Table lines whose first field starts with # are notes and carry no totals.
        if (l.fields.at(0)[0] == '#') continue;
        const std::string ruta = kDatos + l.fields[0];
        const TCuenta e = Esperado(l);
        TCuenta c;
        DString error;
        // IGC samples are read by the track itself, as the Lee helper goes to the XML reader. The
        // track is then put in a vector so that Cuenta can treat both cases alike.
        if (TStringNomFitx(ruta.c_str()).es_extension("IGC")) {
            TTrack t;
            ASSERT_TRUE(t.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "")) << error.c_str();
            // The track is a local object, so the vector is made with false and must not delete
            // it. The vector filled by the reader below is made with true.
            TElementoGPSvec v(1, 1, false);
            v.Inserta(&t);
            c = Cuenta(v);
        } else {
            TElementoGPSvec v(10, 10, true);
            ASSERT_TRUE(Lee(ruta, v, error)) << l.fields[0] << ": " << error.c_str();
            c = Cuenta(v);
        }
        // Expectations, not assertions, so one run shows all the totals that differ in a sample
        // and still goes on to the next sample.
        EXPECT_EQ(c.balizas, e.balizas) << l.fields[0];
        EXPECT_EQ(c.rutas, e.rutas) << l.fields[0];
        EXPECT_EQ(c.puntos_ruta, e.puntos_ruta) << l.fields[0];
        EXPECT_EQ(c.tracks, e.tracks) << l.fields[0];
        EXPECT_EQ(c.puntos_track, e.puntos_track) << l.fields[0];
        EXPECT_EQ(c.segmentos, e.segmentos) << l.fields[0];
    }
}

TEST(ExchangeFormats, GpxKeepsNamesTimesElevationsAndExtensions) {
    // The text joins the cases that differ in handling: a time with a fraction, a time with an
    // offset from UTC, a point without elevation, a point with neither elevation nor time, and a
    // track in two segments.
    const char* gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="40.5" lon="-3.25"><ele>650.5</ele><time>2012-05-01T10:00:00Z</time><name>Fuente</name>
  <extensions><x:color xmlns:x="urn:x">red</x:color></extensions></wpt>
 <trk><name>Ida</name><extensions><y>1</y></extensions>
  <trkseg><trkpt lat="40.1" lon="-3.1"><ele>600</ele><time>2012-05-01T10:00:00.500Z</time></trkpt>
  <trkpt lat="40.2" lon="-3.2"><time>2012-05-01T12:30:00+02:00</time></trkpt></trkseg>
  <trkseg><trkpt lat="40.3" lon="-3.3"/></trkseg></trk>
</gpx>)";
    TDatosXMLGPS estado;
    TElementoGPSvec v(4, 4, true);
    DString error;
    ASSERT_TRUE(Lee_Texto_XML_GPS(estado, gpx, "t", v, error)) << error.c_str();
    // The single waypoint comes wrapped in a list, so the file gives two elements: the list first,
    // then the track.
    ASSERT_EQ(v.Count(), 2);
    auto* lista = dynamic_cast<TBalizas*>(v[0]);
    ASSERT_NE(lista, nullptr);
    TBaliza* b = lista->At(0);
    EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), "Fuente");
    EXPECT_FLOAT_EQ(b->altitud, 650.5f);
    // Times are seconds since 1970 in UTC. 2012-05-01 is day 15461, and 15461 * 86400 + 10 * 3600
    // = 1335866400.
    EXPECT_DOUBLE_EQ(b->tiempo, 1335866400.0);
    ASSERT_NE(b->GetContenedor(0), nullptr) << "a waypoint's extension elements go to its container";
    EXPECT_STREQ(b->GetContenedor(0)->Lista_Extensiones(), "x:color;");
    auto* t = dynamic_cast<TTrack*>(v[1]);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->Nombre().c_str(), "Ida");
    ASSERT_EQ(t->NumPuntos(), 3);
    EXPECT_DOUBLE_EQ(t->Punto(0)->tiempo, 1335866400.5);
    EXPECT_DOUBLE_EQ(t->Punto(1)->tiempo, 1335866400.0 + 30 * 60); // 12:30 at +02:00 is 10:30 UTC
    // The flag marks a point joined to the one before it. Point 1 follows point 0 in the same
    // segment, while point 2 opens the second segment and has to stay unjoined, or the gap would
    // be lost.
    EXPECT_TRUE(t->Punto(1)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FALSE(t->Punto(2)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FLOAT_EQ(t->Punto(0)->punto.altitude, 600.0f);
    // A missing elevation is kept as a value at or below kSinAltitud, so it can be told apart from
    // a real height of 0.
    EXPECT_LE(t->Punto(1)->punto.altitude, TPuntoIntercambio::kSinAltitud);
    ASSERT_NE(t->ExtensionesGPX(), nullptr);
    // Filling a track from a file must not count as an edit.
    EXPECT_FALSE(t->Modificado());
}

TEST(ExchangeFormats, ATrackSavedAsGpxReadsBackWithTheSamePointsAndExtensions) {
    test_support::TempFolder tmp;
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((kDatos + "24173415.gpx").c_str()), error, nullptr, false, ""));
    const std::string salida = tmp.Path("out.gpx");
    ASSERT_TRUE(t.GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, "")) << error.c_str();

    TTrack leido;
    ASSERT_TRUE(leido.LeeEx(TStringNomFitx(salida.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(leido.NumPuntos(), t.NumPuntos());
    for (int i = 0; i < t.NumPuntos(); ++i) {
        // Positions must come back exactly equal, so the writer has to put out enough decimals to
        // restore the stored value. Altitudes may differ by a millimetre.
        EXPECT_EQ(leido.Punto(i)->punto.lat, t.Punto(i)->punto.lat) << i;
        EXPECT_EQ(leido.Punto(i)->punto.lon, t.Punto(i)->punto.lon) << i;
        EXPECT_DOUBLE_EQ(leido.Punto(i)->tiempo, t.Punto(i)->tiempo) << i;
        EXPECT_NEAR(leido.Punto(i)->punto.altitude, t.Punto(i)->punto.altitude, 0.001) << i;
    }

    // gpsbabel's own reading of the written file, where it is installed.
    if (!test_support::Exists("/usr/bin/gpsbabel")) GTEST_SKIP() << "gpsbabel not installed";
    // gpsbabel writes 9 decimals of a degree and UTC times.
    const std::string gpx =
        test_support::CommandOutput("/usr/bin/gpsbabel -i gpx -f '" + salida + "' -o gpx -F - 2>/dev/null");
    int i = 0;
    for (const test_support::GpxTrackPoint& p : test_support::GpxTrackPoints(gpx)) {
        // Checked before Punto(i) is used, so a surplus point ends the test instead of indexing
        // past the track. Too few points are caught by the count after the loop.
        ASSERT_LT(i, t.NumPuntos());
        double s = 0;
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        ASSERT_TRUE(p.read);
        // The time is taken from the first time element after the point's position in the text,
        // which is that point's own as long as gpsbabel writes one for it.
        const size_t tiempo = gpx.find("<time>", p.at);
        ASSERT_NE(tiempo, std::string::npos);
        ASSERT_EQ(std::sscanf(gpx.c_str() + tiempo, "<time>%d-%d-%dT%d:%d:%lfZ", &y, &mo, &d, &h, &mi, &s), 6);
        // A ten-millionth of a degree is about one centimetre on the ground, well above the last
        // of the nine decimals written.
        EXPECT_NEAR(p.lat, t.Punto(i)->punto.Latitud(), 1e-7) << i;
        EXPECT_NEAR(p.lon, t.Punto(i)->punto.Longitud(), 1e-7) << i;
        EXPECT_NEAR(SegundosDesde1970(y, mo, d, h, mi, s), t.Punto(i)->tiempo, 1e-3) << i;
        ++i;
    }
    EXPECT_EQ(i, t.NumPuntos());
}

TEST(ExchangeFormats, ProbesFindTheKindsAFileHolds) {
    // One state serves all the probes below, so an answer must not depend on the file probed
    // before.
    TDatosXMLGPS estado;
    // Each row asks about one kind by its number and gives the expected answer. Rows with false
    // matter as much as the others: route.gpx has to say yes to 1 and no to both 0 and 3.
    const struct {
        const char* fichero;
        int tipo;
        bool tiene;
    } kCasos[] = {
        {"gdb-sample.gpx", 0, true}, {"gdb-sample.gpx", 1, true},  {"gdb-sample.gpx", 3, true},
        {"route.gpx", 0, false},     {"route.gpx", 1, true},       {"route.gpx", 3, false},
        {"kml-points.kml", 3, true}, {"kml-points.kml", 0, false}, {"Placemark-Track-1.kml", 0, false},
        {"bike.tcx", 0, false},      {"gdb-sample.gpx", 2, false},
    };
    for (const auto& c : kCasos)
        EXPECT_EQ(Contiene_Tipo_Fichero(estado, TStringNomFitx((kDatos + c.fichero).c_str()), c.tipo), c.tiene)
            << c.fichero << " " << c.tipo;
    VectorS<int> tipos(3, 3);
    ASSERT_TRUE(Tipos_Fichero_XML_GPS(TStringNomFitx((kDatos + "gdb-sample.gpx").c_str()), tipos));
    ASSERT_EQ(tipos.Count(), 3);
    // The kinds come in a fixed order, 0, 3, 1, which is not numeric order.
    EXPECT_EQ(*tipos[0], 0);
    EXPECT_EQ(*tipos[1], 3);
    EXPECT_EQ(*tipos[2], 1);
    // The list of kinds is refused for KML, although Contiene_Tipo_Fichero does answer for the
    // same file.
    EXPECT_FALSE(Tipos_Fichero_XML_GPS(TStringNomFitx((kDatos + "kml-points.kml").c_str()), tipos));
}

TEST(ExchangeFormats, KmzOpensItsKmlMemberAndRefusesUnsafeNames) {
    test_support::TempFolder tmp;
    const std::string kml = tmp.Path("doc.kml");
    test_support::Spit(kml, test_support::Slurp(kDatos + "kml-points.kml"));
    VectorS<TStringNomFitx> fuentes(2, 2);
    TStringNomFitx f(kml.c_str());
    fuentes.Inserta(&f);
    // Both members get the same valid KML as content, so the rows below differ in nothing but the
    // member names, and a refusal can come from the name alone.
    fuentes.Inserta(&f);
    // The unsafe name stands second in one row and first in the others. With doc.kml in front, a
    // reader that stopped at the first KML would miss ../../evil.kml, so the names of all members
    // have to be checked.
    const struct {
        const char* archivo;
        const char* miembro1;
        const char* miembro2;
        bool abre;
    } kCasos[] = {
        {"bien.kmz", "doc.kml", "files/icon.kml", true},
        {"subida.kmz", "doc.kml", "../../evil.kml", false},
        {"absoluto.kmz", "/etc/evil.kml", "doc.kml", false},
        {"unidad.kmz", "C:\\evil.kml", "doc.kml", false},
    };
    for (const auto& c : kCasos) {
        VectorS<DString> nombres(2, 2);
        DString a(c.miembro1), b(c.miembro2);
        nombres.Inserta(&a);
        nombres.Inserta(&b);
        const std::string kmz = tmp.Path(c.archivo);
        ASSERT_TRUE(Enzipa_Ficheros(TStringNomFitx(kmz.c_str()), nombres, fuentes)) << c.archivo;
        TElementoGPSvec v(2, 2, true);
        DString error;
        EXPECT_EQ(Lee(kmz, v, error), c.abre) << c.archivo << ": " << error.c_str();
        if (c.abre) {
            // Both members hold the same 9 points, so 9 and not 18 shows that one member was read.
            EXPECT_EQ(Cuenta(v).balizas, 9);
        } else {
            EXPECT_NE(std::string(error.c_str()).find("Unsafe member name"), std::string::npos) << error.c_str();
            EXPECT_EQ(v.Count(), 0);
        }
    }
}

TEST(ExchangeFormats, DamagedFilesFailWithAClearTextAndLeaveTheVectorAsItWas) {
    test_support::TempFolder tmp;
    const std::string entero = test_support::Slurp(kDatos + "gdb-sample.gpx");
    std::string anidado = "<gpx>";
    // A million elements opened and not closed. A reader that called itself once per level could
    // run out of stack here, where a plain failure is wanted.
    for (int i = 0; i < 1000000; ++i)
        anidado += "<a>";
    // Being well formed is not enough to open: nothing.gpx has no elements to give, and other.gpx
    // has another root. In badcoords.gpx no point is usable, as one latitude is not a number, one
    // is beyond 90 and one is too large for a double. The content of notzip.kmz starts with a ZIP
    // signature and then breaks off into text.
    const struct {
        const char* nombre;
        std::string contenido;
    } kCasos[] = {
        {"truncated.gpx", entero.substr(0, entero.size() / 2)},
        {"nested.gpx", anidado},
        {"empty.gpx", ""},
        {"nothing.gpx", "<gpx version=\"1.1\"></gpx>"},
        {"other.gpx", "<html><body/></html>"},
        {"badcoords.gpx", "<gpx><wpt lat=\"x\" lon=\"1\"/><wpt lat=\"91\" lon=\"1\"/><trk><trkseg>"
                          "<trkpt lat=\"1e999\" lon=\"2\"/></trkseg></trk></gpx>"},
        {"notzip.kmz", "PK\x03\x04 not really"},
    };
    for (const auto& c : kCasos) {
        const std::string ruta = tmp.Path(c.nombre);
        test_support::Spit(ruta, c.contenido);
        // The vector and the error are new for each case, so a text left by an earlier failure
        // cannot satisfy the check on the error.
        TElementoGPSvec v(2, 2, true);
        DString error;
        EXPECT_FALSE(Lee(ruta, v, error)) << c.nombre;
        EXPECT_GT(error.strlen(), 0) << c.nombre;
        EXPECT_EQ(v.Count(), 0) << c.nombre;
    }
    TElementoGPSvec v(2, 2, true);
    DString error;
    EXPECT_FALSE(Lee(tmp.Path("missing.gpx"), v, error));
    // For a file that does not exist, the text has to name it.
    EXPECT_NE(std::string(error.c_str()).find("missing.gpx"), std::string::npos);
}

TEST(ExchangeFormats, WritingRefusesKmlAndEmptySets) {
    test_support::TempFolder tmp;
    TTrack t;
    TPuntoIntercambio p;
    p.punto.De_Doubles(1, 2);
    t.AnyadePuntoIntercambio(p);
    TElementoGPSvec v(1, 1, false);
    v.Inserta(&t);
    DString error;
    // The set holds a valid point, so the .kml name is the reason for the refusal. The next case
    // turns this round, with a good .gpx name and an empty set.
    EXPECT_FALSE(Guarda_Fichero_XML_GPS(TStringNomFitx(tmp.Path("a.kml").c_str()), v, error));
    EXPECT_GT(error.strlen(), 0);
    TElementoGPSvec vacio(1, 1, false);
    EXPECT_FALSE(Guarda_Fichero_XML_GPS(TStringNomFitx(tmp.Path("b.gpx").c_str()), vacio, error));
    // A failed save leaves an existing file untouched.
    test_support::Spit(tmp.Path("c.kml"), "keep");
    EXPECT_FALSE(Guarda_Fichero_XML_GPS(TStringNomFitx(tmp.Path("c.kml").c_str()), v, error));
    EXPECT_EQ(test_support::Slurp(tmp.Path("c.kml")), "keep");
}

} // namespace

namespace {

// The list's own LeeEx and GravateComo choose the format from the file, so KML comes in and GPX
// goes out through the same calls.
TEST(ExchangeFormats, AWaypointListOpensAndSavesThroughTheExchangeFormats) {
    test_support::TempFolder tmp;
    TBalizas lista;
    DString error;
    ASSERT_TRUE(lista.LeeEx(TStringNomFitx((kDatos + "kml-points.kml").c_str()), error, nullptr, false, ""))
        << error.c_str();
    ASSERT_EQ(lista.Count(), 9);
    // Waypoints taken over from the reader must point to the list that now holds them.
    EXPECT_EQ(lista.At(0)->GetPadre(), &lista);
    EXPECT_FALSE(lista.Modificado());
    const std::string salida = tmp.Path("points.gpx");
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, "")) << error.c_str();
    TBalizas otra;
    ASSERT_TRUE(otra.LeeEx(TStringNomFitx(salida.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(otra.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(otra.At(i)->punto.lat, lista.At(i)->punto.lat);
        EXPECT_STREQ(otra.At(i)->GetSubString(TBaliza::kNombre).c_str(),
                     lista.At(i)->GetSubString(TBaliza::kNombre).c_str());
    }
    // The file holds a route and no waypoints, which a waypoint list treats as a failed read.
    EXPECT_FALSE(otra.LeeEx(TStringNomFitx((kDatos + "route.gpx").c_str()), error, nullptr, false, ""));
    EXPECT_EQ(otra.Count(), 9); // a failed read leaves the list as it was
    // An extension with no known format is refused when saving.
    EXPECT_FALSE(otra.GravateComo(TStringNomFitx(tmp.Path("x.xyz").c_str()), error, nullptr, ""));
}

} // namespace
