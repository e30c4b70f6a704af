// The XML exchange documents: the GPX writers and reading rules, the merging after a reading, the looks
// into files, TCX/CRS courses, the real sample files against gpsbabel's reading of them
// (tests/data/xml/make_fixtures.sh), the files we write read back by gpsbabel and checked by xmllint
// against the GPX 1.1 schema, and damaged input.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/vectors.h"
#include "base/zip_utils.h"
#include "geodesy/datums.h"
#include "graphics/dib.h"
#include "model/elements/attachments.h"
#include "model/elements/element_set.h"
#include "model/elements/gpx_extensions.h"
#include "test_support/datum_table.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/temp_folder.h"
#include "tracks/gpx_documents.h"
#include "tracks/route.h"
#include "tracks/tcx_documents.h"
#include "tracks/tracks.h"
#include "tracks/xml_documents.h"
#include "waypoints/waypoints.h"

namespace {

// The trailing slash matters: sample names are appended straight to this text, and
// RealFilesReadAsGpsbabelReadsThem and WrittenGpxReadsBackInGpsbabelAndValidates build the paths
// of gpsbabel's readings from it, not from Muestra.
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/xml/";

// A sample file: the exchange samples this folder shares with the exchange tests are kept once, in
// tests/data/exchange; gpsbabel's readings of them (.lines, .unicsv) stay here.
std::string Muestra(const std::string& nombre) {
    // The xml folder wins when both folders hold the name. A name found in neither gives the
    // exchange path, so a missing sample shows up later as a failed reading of that path and not
    // here.
    const std::string aqui = kDatos + nombre;
    return std::filesystem::exists(aqui) ? aqui : std::string(ORVAN_TEST_DATA) + "/exchange/" + nombre;
}
// Handed to xmllint --schema for the GPX files the tests write; the TCX files are checked for
// well-formedness alone.
const std::string kEsquema = std::string(ORVAN_TEST_DATA) + "/schemas/gpx11.xsd";

// Returns the reader's result without asserting it, so tests of failures can use it as well. The
// elements are put into the caller's vector, and error may hold a warning that begins with '@'
// even when the result is true. With post false the step that merges waypoint lists into routes
// and tracks is left out.
bool Lee(const std::string& ruta, TVectorElementosGPS& v, DString& error, bool post = true,
         const char* opciones = nullptr) {
    // A new state for each call, so nothing one reading leaves in it can reach the next. A test
    // that must look into the state afterwards, like the KMZ one with archivo_kmz, calls the
    // reader directly instead.
    TDatosXMLGPS estado;
    estado.post_proceso = post;
    return Lee_Fichero_XML_GPS(estado, TStringNomFitx(ruta.c_str()), "", v, error, nullptr, nullptr, opciones);
}

// Reads from memory, where no file name can tell the kind of document, so the caller passes the
// format; GPX is the default. Meant for text that has to be readable: a failure is recorded in
// here, and a warning returned with a success is lost with the local error.
bool LeeTexto(const std::string& texto, TVectorElementosGPS& v, int formato = kFormatoGPX, bool post = true,
              const char* opciones = nullptr) {
    TDatosXMLGPS estado;
    estado.post_proceso = post;
    DString error;
    const bool ok = Lee_Texto_XML_GPS(estado, texto.c_str(), formato, v, error, opciones);
    // The message is reported at this point because the error text dies with this function; the
    // caller sees a bare bool.
    EXPECT_TRUE(ok) << error.c_str();
    return ok;
}

// Picks the elements of one kind in the order the vector holds them. The cast is unchecked, so T
// has to be the class that goes with tipo, as in DeTipo<TTrack>(v, OBJ_TRACK). The results are the
// vector's own pointers, not copies, and must not be used after the vector has let its elements
// go.
template <class T> std::vector<T*> DeTipo(const TVectorElementosGPS& v, int tipo) {
    std::vector<T*> r;
    for (int i = 0; i < v.Count(); ++i)
        if (v[i]->Tipo_Obj() == tipo) r.push_back(static_cast<T*>(v[i]));
    return r;
}

// Longitude comes first, the reverse of the lat, lon order in GPX text. The altitude is fixed at
// 100 so that the point has a known one. With enlazado false the line breaks after this point: it
// is the last of its segment, and the next point opens another.
TPuntVol Punto(double lon, double lat, double tiempo, bool enlazado = true) {
    TPuntVol p;
    p.punto.De_Doubles(lon, lat);
    p.punto.altitude = 100.0f;
    p.tiempo = tiempo;
    p.Pon_Flag(kPuntoEnlazado, enlazado);
    return p;
}

// Standard error is joined to the output so that a failed assertion can print what the tool
// complained of. A test that counts output lines therefore counts diagnostics too. In a command
// made of several parts the redirection belongs to the last part.
bool Shell(const std::string& comando, std::string& salida) {
    return test_support::RunCommand(comando + " 2>&1", salida);
}

// The position of the first occurrence of each text in order; npos when one is missing or out of order.
bool EnOrden(const std::string& texto, const std::vector<std::string>& partes, size_t desde = 0) {
    // Despite the note above, the result is a yes or no and not a position. An empty list of parts
    // gives true.
    for (const std::string& p : partes) {
        // Each search starts where the last match ended. In "<a><b>" the parts {"<b>", "<a>"}
        // fail: "<b>" is found at 3, the next search starts at 6 and nothing is left. For the same
        // reason a part listed twice needs two separate occurrences.
        desde = texto.find(p, desde);
        if (desde == std::string::npos) return false;
        desde += p.size();
    }
    return true;
}

// ---- GPX writer ----

class DocumentosXML : public test_support::TempFolderTest {
protected:
    // The datum table has to be loaded before a test makes or reads coordinates. A fatal failure
    // here makes GoogleTest skip the test body, so a missing table gives one clear failure and not
    // a run of wrong positions.
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
};

// One waypoint carries nothing but a place and an altitude, the other fills each field the test
// looks at. Together they show which children are written empty, which are left out, and that the
// bounds span both points.
TEST_F(DocumentosXML, GpxWaypointDocumentHasTheRootMetadataAndWaypointChildrenInOrder) {
    TBalizas lista;
    auto* a = new TBaliza(&lista);
    // Seven decimals on purpose: the file has six, so this longitude has to come out as 2.123457,
    // both in the bounds and in the wpt attributes.
    a->punto.De_Doubles(2.1234567, 41.5);
    // 12.25 is exact in a float, so cutting it to one decimal is a true tie. The expected text
    // further down is 12.2, the tie going to the even digit; a writer that rounds halves up would
    // give 12.3 and fail.
    a->punto.altitude = 12.25f;
    lista.Inserta(a, -1, false);
    auto* b = new TBaliza(&lista);
    b->punto.De_Doubles(-3.5, -40.25);
    b->punto.altitude = 650.0f;
    // These seconds since 1970 are 2012-05-01T10:00:00Z, the text looked for in the second
    // waypoint.
    b->tiempo = 1335866400.0;
    b->SetSubString(TBaliza::kNombre, "Fuente");
    b->SetSubString(TBaliza::kDescripcion, "agua");
    b->SetSimbolo("Green Diamond");
    b->SetLink("example.org/x");
    lista.Inserta(b, -1, false);
    DString error;
    const std::string f = P("w.gpx");
    ASSERT_TRUE(Guarda_GPX_Balizas(lista, TStringNomFitx(f.c_str()), error, nullptr)) << error.c_str();
    // The whole file is taken as bytes, byte order mark included. The check that follows uses
    // rfind with position 0, which can match at the very start and nowhere else, so a result of 0
    // means "begins with".
    const std::string t = test_support::Slurp(f);
    // After the UTF-8 byte order mark the writer puts first.
    EXPECT_EQ(t.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u)
        << t.substr(0, 80);
    // XML gives no meaning to the order of attributes, but this check does: a writer that emits
    // the same root attributes in another order fails here.
    EXPECT_TRUE(EnOrden(t, {"<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"", "creator=\"Orvandal\"",
                            "version=\"1.1\"", "xmlns:xsi=",
                            "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                            "http://www.topografix.com/GPX/1/1/gpx.xsd http://www.garmin.com/",
                            "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\""}))
        << t;
    // A plain waypoint document declares the gpxtpx prefix and must not declare gpxx.
    EXPECT_EQ(t.find("xmlns:gpxx"), std::string::npos);
    // The bounds mix both waypoints: the maxima 41.5 and 2.123457 come from the first, the minima
    // -40.25 and -3.5 from the second.
    EXPECT_TRUE(EnOrden(t, {"<metadata>", "<link href=", "<time>",
                            "<bounds maxlat=\"41.500000\" maxlon=\"2.123457\" "
                            "minlat=\"-40.250000\" minlon=\"-3.500000\""}))
        << t;
    // A waypoint without time, description, symbol and link: empty name, desc and sym, no time or link.
    const size_t w1 = t.find("<wpt lat=\"41.500000\" lon=\"2.123457\">");
    // This has to be fatal: substr throws when its start is npos, and the lines below cut the text
    // from w1.
    ASSERT_NE(w1, std::string::npos) << t;
    // Cut down to the first waypoint alone. Searched in the whole document, the missing time and
    // link would be found in the metadata and in the second waypoint.
    const std::string primero = t.substr(w1, t.find("</wpt>", w1) - w1);
    EXPECT_TRUE(EnOrden(primero, {"<ele>12.2</ele>", "<name></name>", "<desc></desc>", "<sym></sym>"})) << primero;
    EXPECT_EQ(primero.find("<time>"), std::string::npos);
    EXPECT_EQ(primero.find("<link"), std::string::npos);
    const size_t w2 = t.find("<wpt lat=\"-40.250000\" lon=\"-3.500000\">");
    ASSERT_NE(w2, std::string::npos) << t;
    EXPECT_TRUE(EnOrden(t,
                        {"<ele>650.0</ele>", "<time>2012-05-01T10:00:00Z</time>", "<name>Fuente</name>",
                         "<desc>agua</desc>", "<link href=\"http://example.org/x\">", "<sym>Green Diamond</sym>"},
                        w2))
        << t;
}

// The same six points are written as one segment and then as three, to show that the breaks come
// from the points' link flags, while the mark and the satellite count of point 1 come out inside
// its trkpt in both runs.
TEST_F(DocumentosXML, GpxTrackGivesOneTrksegPerSegmentAndMarksAsCmtAndSym) {
    for (int segmentos : {1, 3}) {
        TTrack t;
        // The track is named with a full path, and the document is expected to carry just
        // "Vuelta", without folder and extension.
        t.SetNombre(TStringNomFitx(P("Vuelta.trk").c_str()));
        // For three segments, points 2 and 4 lose their link to the next one, which gives 0-2, 3-4
        // and 5 alone. The last segment shows that a single point still gets a trkseg of its own.
        for (int i = 0; i < 6; ++i)
            t.Anyade_Punto(Punto(2.0 + i * 0.001, 41.0, 1.6e9 + i, !(segmentos == 3 && (i == 2 || i == 4))), -1);
        // The mark's name is expected as cmt and its symbol as sym, the reverse of what the
        // reading test checks, where cmt becomes the name of the mark.
        TRkBaliza* m = t.PuntoMod(1)->Crea_Baliza(&t);
        m->SetSubString(TBaliza::kNombre, "Cima");
        m->SetSimbolo("Summit");
        t.PuntoMod(1)->satelites = 7;
        const std::string f = P("t.gpx");
        DString error;
        ASSERT_TRUE(Guarda_GPX_Track(t, TStringNomFitx(f.c_str()), error, nullptr)) << error.c_str();
        const std::string x = test_support::Slurp(f);
        size_t n = 0;
        for (size_t at = x.find("<trkseg>"); at != std::string::npos; at = x.find("<trkseg>", at + 1))
            ++n;
        EXPECT_EQ(n, size_t(segmentos)) << x;
        EXPECT_TRUE(EnOrden(x, {"<metadata>", "<trk>", "<name>Vuelta</name>", "<trkseg>"})) << x;
        EXPECT_TRUE(EnOrden(x, {"<cmt>Cima</cmt>", "<sym>Summit</sym>", "<sat>7</sat>"})) << x;
    }
}

// One text goes through several reading rules at once: waypoints on both sides of a track, a
// symbol name written back to front, a link without a scheme, two segments, and a track point with
// a mark.
TEST_F(DocumentosXML, GpxReadingBuildsSegmentsMarksSymbolsAndLinks) {
    const std::string gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="40.5" lon="-3.25"><ele>650.5</ele><time>2012-05-01T10:00:00Z</time><name>Fuente</name>
  <sym>Diamond, Green</sym><link href="www.example.org"><text>x</text></link></wpt>
 <trk><name>Ida</name><desc>d</desc>
  <trkseg><trkpt lat="40.1" lon="-3.1"><ele>600</ele><time>2012-05-01T10:00:00Z</time><sym>Flag</sym>
   <cmt>Salida</cmt></trkpt>
  <trkpt lat="40.2" lon="-3.2"><time>2012-05-01T10:00:10Z</time></trkpt>
  <trkpt lat="40.3" lon="-3.3"><time>2012-05-01T10:00:20Z</time></trkpt></trkseg>
  <trkseg><trkpt lat="40.4" lon="-3.4"><time>2012-05-01T10:00:30Z</time></trkpt>
  <trkpt lat="40.5" lon="-3.5"><time>2012-05-01T10:00:40Z</time></trkpt>
  <trkpt lat="40.6" lon="-3.6"><time>2012-05-01T10:00:50Z</time></trkpt></trkseg></trk>
 <wpt lat="10" lon="10"><name>Lejos</name><sym>NoSuchSymbol</sym></wpt>
</gpx>)";
    TVectorElementosGPS v(4, 4, true);
    // Post-processing is on here, yet the waypoint list survives: the first waypoint is some 20 km
    // from the nearest track point and the second is on another continent, so neither is near
    // enough to become a mark of the track.
    ASSERT_TRUE(LeeTexto(gpx, v));
    ASSERT_EQ(v.Count(), 2) << "the wpt elements before and after the trk make one list";
    auto listas = DeTipo<TBalizas>(v, OBJ_LISTA_BALIZAS);
    auto tracks = DeTipo<TTrack>(v, OBJ_TRACK);
    // Fatal checks on the sizes, since the lines below index into these vectors and lists without
    // looking again.
    ASSERT_EQ(listas.size(), 1u);
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(listas[0]->Count(), 2);
    const TBaliza* b = listas[0]->At(0);
    // The file says "Diamond, Green", and the reader is expected to turn it into the usual "Green
    // Diamond". The unknown name of the second waypoint has to come through unchanged.
    EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "Green Diamond");
    EXPECT_STREQ(b->GetSubString(TBaliza::kEnlace).c_str(), "http://www.example.org");
    EXPECT_FLOAT_EQ(b->punto.altitude, 650.5f);
    EXPECT_DOUBLE_EQ(b->tiempo, 1335866400.0);
    EXPECT_STREQ(listas[0]->At(1)->GetSubString(TBaliza::kSimbolo).c_str(), "NoSuchSymbol");
    TTrack& t = *tracks[0];
    EXPECT_STREQ(t.nombre_track.c_str(), "Ida");
    EXPECT_STREQ(t.descripcion.c_str(), "d");
    ASSERT_EQ(t.NumPuntos(), 6);
    // Point 3 is the first of the second trkseg, and it is the one that carries a segment record.
    // Point 0 has none: the opening segment of a track needs no record.
    ASSERT_NE(t.Punto(3)->tramo, nullptr) << "the second trkseg starts a segment";
    EXPECT_NE(t.Punto(3)->tramo->color, -1);
    // The line breaks between the last point of the first trkseg and the first of the second.
    EXPECT_FALSE(t.Punto(2)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_TRUE(t.Punto(3)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(t.Punto(0)->tramo, nullptr);
    EXPECT_TRUE(t.Punto(4)->Tiene_Flag(kPuntoEnlazado));
    // The point has both a sym and a cmt, which give the mark its symbol and its name. Point 1,
    // without either, must have no mark.
    ASSERT_NE(t.Punto(0)->baliza, nullptr);
    EXPECT_STREQ(t.Punto(0)->baliza->GetSubString(TBaliza::kSimbolo).c_str(), "Flag");
    EXPECT_STREQ(t.Punto(0)->baliza->GetSubString(TBaliza::kNombre).c_str(), "Salida");
    EXPECT_EQ(t.Punto(1)->baliza, nullptr);
    EXPECT_NEAR(t.Punto(5)->punto.Latitud(), 40.6, 1e-6);
    // Loading and the recalculation after it must not count as an edit, or a track just opened
    // would look as if it had unsaved changes.
    EXPECT_FALSE(t.Modificado());
}

TEST_F(DocumentosXML, AnExtensionElementIsWrittenBackAsADirectChildOfTheWaypoint) {
    // The foreign element has a namespace, an attribute and a text, so the test sees whether the
    // three come through the waypoint and the writer together.
    const std::string gpx = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:ns=\"urn:x\">"
                            "<wpt lat=\"41.5\" lon=\"2.25\"><name>A</name><extensions><ns:a k=\"1\">x</ns:a>"
                            "</extensions></wpt></gpx>";
    TVectorElementosGPS v(2, 2, true);
    ASSERT_TRUE(LeeTexto(gpx, v));
    // at(0) throws if the reading gave no waypoint list, and GoogleTest reports that as a failure,
    // where an unchecked index would read past the end.
    auto* lista = DeTipo<TBalizas>(v, OBJ_LISTA_BALIZAS).at(0);
    const std::string f = P("e.gpx");
    DString error;
    ASSERT_TRUE(Guarda_GPX_Balizas(*lista, TStringNomFitx(f.c_str()), error, nullptr)) << error.c_str();
    const std::string t = test_support::Slurp(f);
    // The element is expected after sym and before the end of the wpt, without the extensions
    // wrapper it had in the text that was read. Code that puts the wrapper back has to change this
    // test too.
    EXPECT_TRUE(EnOrden(t, {"<wpt ", "<sym></sym>", "<ns:a k=\"1\">x</ns:a>", "</wpt>"})) << t;
    EXPECT_EQ(t.find("<extensions>"), std::string::npos) << t;
}

// Writing returns true and still leaves a message: the '@' at its start marks a warning, not an
// error. Code that tests the text of the message alone would take this success for a failure.
TEST_F(DocumentosXML, AWaypointWithAttachedFilesIsWrittenWithAWarning) {
    TBalizas lista;
    auto* b = new TBaliza(&lista);
    b->punto.De_Doubles(2.0, 41.0);
    b->SetSubString(TBaliza::kNombre, "Foto");
    lista.Inserta(b, -1, false);
    ASSERT_TRUE(b->CreateContenedor(b));
    // This test does not write notes.txt itself; the attachment is added by its path, and its
    // being there is enough to bring the warning.
    ASSERT_NE(b->GetContenedor(0)->Anyade_Fichero(P("notes.txt").c_str(), "", 0), nullptr);
    DString mensaje;
    const std::string f = P("a.gpx");
    ASSERT_TRUE(Guarda_GPX_Balizas(lista, TStringNomFitx(f.c_str()), mensaje, nullptr));
    EXPECT_EQ(mensaje.c_str()[0], '@') << mensaje.c_str();
    EXPECT_NE(test_support::Slurp(f).find("<name>Foto</name>"), std::string::npos);
}

TEST_F(DocumentosXML, ANoDataGpxIsASuccessWithTheWarning) {
    TVectorElementosGPS v(2, 2, true);
    DString error;
    const std::string f = Muestra("empty.gpx");
    // A document without data is a success with no elements, told from a plain success by the '@'
    // message alone. The message has to repeat the path as it was passed, so the expected text is
    // built from f.
    ASSERT_TRUE(Lee(f, v, error));
    EXPECT_EQ(v.Count(), 0);
    EXPECT_EQ(std::string(error.c_str()), "@Orvandal could not read any usefull data from " + f);
}

// ---- Merging ----

std::string Gpx(const std::string& cuerpo) {
    // The body goes in as it stands, so callers have to escape their own text. The root declares
    // the GPX namespace and no other prefix.
    return "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">" + cuerpo + "</gpx>";
}

// A waypoint list goes when it holds the same points as the route, in the same number. The route
// has to stay in each case, whatever becomes of the list.
TEST_F(DocumentosXML, MergingDropsAWaypointListThatRepeatsTheRoute) {
    const std::string ruta = "<rte><name>R</name><rtept lat=\"41\" lon=\"2\"><name>A</name></rtept>"
                             "<rtept lat=\"41.1\" lon=\"2.1\"><name>B</name></rtept></rte>";
    // The first case spells one name "a" where the route has "A" and is still a repeat. In the
    // second, B lies at latitude 41.2 and not 41.1, so the list stays. In the third both route
    // points are there, but C makes three against two, which keeps the list as well.
    const struct {
        const char* nombre;
        std::string wpts;
        int elementos;
    } kCasos[] = {
        {"same points",
         "<wpt lat=\"41\" lon=\"2\"><name>a</name></wpt><wpt lat=\"41.1\" lon=\"2.1\"><name>B</name></wpt>", 1},
        {"one moved",
         "<wpt lat=\"41\" lon=\"2\"><name>A</name></wpt><wpt lat=\"41.2\" lon=\"2.1\"><name>B</name></wpt>", 2},
        {"one more",
         "<wpt lat=\"41\" lon=\"2\"><name>A</name></wpt><wpt lat=\"41.1\" lon=\"2.1\"><name>B</name></wpt>"
         "<wpt lat=\"41.1\" lon=\"2.1\"><name>C</name></wpt>",
         2},
    };
    for (const auto& c : kCasos) {
        TVectorElementosGPS v(4, 4, true);
        ASSERT_TRUE(LeeTexto(Gpx(c.wpts + ruta), v)) << c.nombre;
        EXPECT_EQ(v.Count(), c.elementos) << c.nombre;
        EXPECT_EQ(DeTipo<TRuta>(v, OBJ_RUTA).size(), 1u) << c.nombre;
    }
}

// Waypoints near a track become marks of its points, and an emptied list disappears. The three
// blocks read near waypoints, near ones with a far one, and the near ones again with
// post-processing off.
TEST_F(DocumentosXML, MergingGivesNearbyWaypointsToTheTrackAsMarks) {
    // Points along the equator 111 m apart; waypoints 300 m north of a point, or 1 km.
    std::string trk = "<trk><trkseg>";
    for (int i = 0; i < 10; ++i) {
        char p[128];
        std::snprintf(p, sizeof p, "<trkpt lat=\"0\" lon=\"%.3f\"><time>2020-01-01T00:00:%02dZ</time></trkpt>",
                      i * 0.001, i);
        trk += p;
    }
    trk += "</trkseg></trk>";
    // 0.0027 degrees of latitude are about 300 m. N1 stands north of point 2, at longitude 0.002,
    // and N2, with its negative latitude, south of point 8; the marks must land on exactly those
    // points.
    const std::string cerca = "<wpt lat=\"0.0027\" lon=\"0.002\"><name>N1</name></wpt>"
                              "<wpt lat=\"-0.0027\" lon=\"0.008\"><name>N2</name></wpt>";
    // 0.009 degrees of latitude are about 1 km from point 5, which is too far for a mark.
    const std::string lejos = "<wpt lat=\"0.009\" lon=\"0.005\"><name>F</name></wpt>";
    {
        TVectorElementosGPS v(4, 4, true);
        ASSERT_TRUE(LeeTexto(Gpx(cerca + trk), v));
        // One element means that the list itself is gone after giving its waypoints away, not just
        // left empty beside the track.
        ASSERT_EQ(v.Count(), 1);
        auto* t = DeTipo<TTrack>(v, OBJ_TRACK).at(0);
        ASSERT_NE(t->Punto(2)->baliza, nullptr);
        EXPECT_STREQ(t->Punto(2)->baliza->GetSubString(TBaliza::kNombre).c_str(), "N1");
        ASSERT_NE(t->Punto(8)->baliza, nullptr);
        EXPECT_STREQ(t->Punto(8)->baliza->GetSubString(TBaliza::kNombre).c_str(), "N2");
    }
    {
        TVectorElementosGPS v(4, 4, true);
        // With one waypoint out of reach a list remains next to the track. The count says no more
        // than that: it does not tell whether N1 and N2 are still in the list.
        ASSERT_TRUE(LeeTexto(Gpx(cerca + lejos + trk), v));
        EXPECT_EQ(v.Count(), 2);
    }
    {
        TVectorElementosGPS v(4, 4, true);
        ASSERT_TRUE(LeeTexto(Gpx(cerca + trk), v, kFormatoGPX, false));
        EXPECT_EQ(v.Count(), 2) << "no merging without post-processing";
    }
}

TEST_F(DocumentosXML, NoRecalcLeavesTheTrackUnrecalculated) {
    const std::string gpx = Gpx("<trk><trkseg><trkpt lat=\"0\" lon=\"0\"><time>2020-01-01T00:00:00Z</time></trkpt>"
                                "<trkpt lat=\"0\" lon=\"0.01\"><time>2020-01-01T00:01:00Z</time></trkpt>"
                                "</trkseg></trk>");
    // Null, an option the reader does not know, and the real one: the first two must behave alike.
    // The cast is needed because a bare nullptr has its own type, and the compiler could not find
    // one element type for the list.
    for (const char* opciones : {static_cast<const char*>(nullptr), "/x", "/noRecalc"}) {
        TVectorElementosGPS v(2, 2, true);
        ASSERT_TRUE(LeeTexto(gpx, v, kFormatoGPX, true, opciones));
        auto* t = DeTipo<TTrack>(v, OBJ_TRACK).at(0);
        const bool sin = opciones != nullptr && std::string(opciones) == "/noRecalc";
        // A nonzero recalcular says the work is still to be done, which is expected with /noRecalc
        // and not otherwise.
        EXPECT_EQ(t->recalcular != 0, sin) << (opciones ? opciones : "null");
        if (!sin) {
            // 0.01 degrees along the equator are about 1113 m. The distance is not in the file, so
            // a value here shows that the recalculation ran.
            EXPECT_NEAR(t->Punto(1)->distancia, 1113.0f, 5.0f);
        }
    }
}

// Two long tracks in one file, the first with a second segment, the second followed by waypoints: room
// is reserved for the rest of the file once a track has a few thousand points, and every point, segment
// and time still comes in order.
TEST_F(DocumentosXML, LongTracksReadWholeInOrder) {
    // Each value follows from i, so a point can be checked from its index alone. For i = 3661 the
    // time is 01:01:01, the elevation 661 and the latitude 40.03661. Both tracks start again at i
    // = 0 and so share their first 6000 points.
    auto pt = [](int i) {
        char b[160];
        std::snprintf(b, sizeof b,
                      "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%d</ele><time>2020-01-01T%02d:%02d:%02dZ</time></trkpt>\n",
                      40.0 + i * 1e-5, 2.0 + i * 1e-5, i % 1000, i / 3600 % 24, i / 60 % 60, i % 60);
        return std::string(b);
    };
    const int primero = 6000, segundo = 9000;
    std::string cuerpo = "<trk><name>one</name><trkseg>";
    for (int i = 0; i < primero; ++i) {
        // The break goes in before point 5000 is added, so 4999 is the last point of the first
        // segment; the flag checks at the end rely on this.
        if (i == 5000) cuerpo += "</trkseg><trkseg>";
        cuerpo += pt(i);
    }
    cuerpo += "</trkseg></trk><trk><name>two</name><trkseg>";
    for (int i = 0; i < segundo; ++i)
        cuerpo += pt(i);
    cuerpo += "</trkseg></trk>";
    for (int i = 0; i < 2000; ++i)
        cuerpo += "<wpt lat=\"41\" lon=\"3\"><name>W" + std::to_string(i) + "</name></wpt>";
    const std::string f = P("long.gpx");
    test_support::Spit(f, Gpx(cuerpo));
    TVectorElementosGPS v(2, 2, true);
    DString error;
    // Read without post-processing, so the waypoints stay out of the tracks and the points are
    // compared as they were read.
    ASSERT_TRUE(Lee(f, v, error, false)) << error.c_str();
    auto tracks = DeTipo<TTrack>(v, OBJ_TRACK);
    ASSERT_EQ(tracks.size(), 2u);
    const int cuentas[] = {primero, segundo};
    for (int k = 0; k < 2; ++k) {
        const TTrack& t = *tracks[size_t(k)];
        ASSERT_EQ(t.NumPuntos(), cuentas[k]) << k;
        // Steps of 997 sample the track without testing each point, and since 997 is not a divisor
        // of the 1000 at which the elevations repeat, the samples see different ones: 0, 997, 994,
        // 991 and so on.
        for (int i = 0; i < t.NumPuntos(); i += 997) {
            EXPECT_NEAR(t.Punto(i)->punto.Latitud(), 40.0 + i * 1e-5, 1e-6) << k << " " << i;
            EXPECT_EQ(t.Punto(i)->punto.altitude, float(i % 1000)) << k << " " << i;
        }
        // The last point falls outside the steps above and is checked by itself. It is the one
        // that would go missing if the end of a track were cut: longitude 2.05999 for the first
        // track and 2.08999 for the second.
        EXPECT_NEAR(t.Punto(t.NumPuntos() - 1)->punto.Longitud(), 2.0 + (cuentas[k] - 1) * 1e-5, 1e-6) << k;
    }
    EXPECT_FALSE(tracks[0]->Punto(4999)->Tiene_Flag(kPuntoEnlazado)) << "the first segment ends at 4999";
    EXPECT_TRUE(tracks[0]->Punto(5000)->Tiene_Flag(kPuntoEnlazado));
}

// Marks on each and every point say nothing about any of them, so the reader is expected to drop
// them. A single marked point in the same track keeps its mark.
TEST_F(DocumentosXML, ATrackWhoseEveryPointIsMarkedLosesTheMarks) {
    std::string todos, uno;
    // The fully marked track alternates cmt on even points with sym on odd ones, so it counts as
    // marked throughout even though no one kind of mark covers it. The other track has a sym on
    // point 1 alone.
    for (int i = 0; i < 4; ++i) {
        char p[160];
        std::snprintf(p, sizeof p, "<trkpt lat=\"0\" lon=\"%.3f\"><%s>x</%s></trkpt>", i * 0.001, i % 2 ? "sym" : "cmt",
                      i % 2 ? "sym" : "cmt");
        todos += p;
        std::snprintf(p, sizeof p, "<trkpt lat=\"0\" lon=\"%.3f\">%s</trkpt>", i * 0.001, i == 1 ? "<sym>x</sym>" : "");
        uno += p;
    }
    const struct {
        std::string puntos;
        int marcas;
    } kCasos[] = {{todos, 0}, {uno, 1}};
    for (const auto& c : kCasos) {
        TVectorElementosGPS v(2, 2, true);
        ASSERT_TRUE(LeeTexto(Gpx("<trk><trkseg>" + c.puntos + "</trkseg></trk>"), v));
        auto* t = DeTipo<TTrack>(v, OBJ_TRACK).at(0);
        // The recalculation's own start and end marks do not count.
        int marcas = 0;
        // The x may sit in the name, from a cmt, or in the symbol, from a sym, so both are looked
        // at. The conditional binds more loosely than &&, so the whole test decides whether 1 or 0
        // is added.
        for (int i = 0; i < t->NumPuntos(); ++i)
            marcas += t->Punto(i)->baliza && (t->Punto(i)->baliza->GetSubString(TBaliza::kNombre) == "x" ||
                                              t->Punto(i)->baliza->GetSubString(TBaliza::kSimbolo) == "x")
                          ? 1
                          : 0;
        EXPECT_EQ(marcas, c.marcas);
    }
}

// ---- Looking into files ----

TEST_F(DocumentosXML, SearchFindsAPatternAcrossTwoChunks) {
    // The positions are set around multiples of 65536. 65534 splits the pattern as "<r" and "te",
    // 65532 ends it right at the edge, 65536 starts it there, and 131071 leaves one character
    // before the second edge. A search that looks at each chunk by itself would miss the split
    // ones.
    for (size_t inicio : {size_t(65536 - 2), size_t(65536 - 4), size_t(65536), size_t(2 * 65536 - 1)}) {
        std::string t(200000, 'x');
        t.replace(inicio, 4, "<rte");
        const std::string f = P("big.gpx");
        test_support::Spit(f, t);
        // The result is the place of the matching text in the list, counted from 1: "<rte" is the
        // third. 0 means that none was found, and a file that does not exist gives the same 0.
        EXPECT_EQ(Busca_Textos_Fichero(TStringNomFitx(f.c_str()), "<trk|<wpt|<rte"), 3) << inicio;
        EXPECT_EQ(Busca_Textos_Fichero(TStringNomFitx(f.c_str()), "<trk|<wpt"), 0) << inicio;
    }
    EXPECT_EQ(Busca_Textos_Fichero(TStringNomFitx(P("missing.gpx").c_str()), "<trk"), 0);
}

// In these tables kind 0 goes with tracks, 1 with routes and 3 with waypoints; 2 is held by none
// of the samples asked about it. Fichero_XML_Contiene_Tipo answers about one kind, while
// Tipos_Fichero_GPX lists those it finds.
TEST_F(DocumentosXML, ProbesTellTheKindsAFileHolds) {
    // The first probe knows GPX and KML waypoints, but bike.tcx is expected to give false for
    // tracks even though it holds one. A false from it does not prove that the kind is absent from
    // a file of another format.
    const struct {
        const char* fichero;
        int tipo;
        bool tiene;
    } kCasos[] = {
        {"gdb-sample.gpx", 0, true},  {"gdb-sample.gpx", 1, true},  {"gdb-sample.gpx", 3, true},
        {"route.gpx", 0, false},      {"route.gpx", 1, true},       {"route.gpx", 3, false},
        {"kml-points.kml", 3, true},  {"kml-points.kml", 0, false}, {"bike.tcx", 0, false},
        {"gdb-sample.gpx", 2, false},
    };
    for (const auto& c : kCasos)
        EXPECT_EQ(Fichero_XML_Contiene_Tipo(TStringNomFitx(Muestra(c.fichero).c_str()), c.tipo), c.tiene)
            << c.fichero << " " << c.tipo;
    const struct {
        const char* fichero;
        int tipo; // -1: none
    } kTipos[] = {
        {"route.gpx", 1}, {"24173415.gpx", 0}, {"geocaching.gpx", 3}, {"kml-points.kml", -1}, {"empty.gpx", -1}};
    for (const auto& c : kTipos) {
        VectorS<int> tipos(3, 3);
        // The result tells whether a kind was found: the KML sample and the GPX without data both
        // give false, and their lists are not looked at.
        EXPECT_EQ(Tipos_Fichero_GPX(TStringNomFitx(Muestra(c.fichero).c_str()), tipos), c.tipo >= 0) << c.fichero;
        if (c.tipo >= 0) {
            // Fatal because the next line follows the pointer in the first place of the list. One
            // entry also shows that a file with many waypoints lists that kind once.
            ASSERT_EQ(tipos.Count(), 1) << c.fichero;
            EXPECT_EQ(*tipos[0], c.tipo) << c.fichero;
        }
    }
}

// ---- KMZ ----

TEST_F(DocumentosXML, KmzReadsItsLastKmlMemberOutsideMacosx) {
    // One sound document and one cut off after its opening tags. Since the broken one cannot be
    // read, success or failure tells which member of the archive was chosen.
    test_support::Spit(P("bueno.kml"), test_support::Slurp(Muestra("kml-points.kml")));
    test_support::Spit(P("roto.kml"), "<kml><Document>");
    // In mac.kmz the broken member lies under __MACOSX and is passed over. dos.kmz picks the sound
    // one because it comes last, though it is in a subfolder. dos2.kmz picks the broken last one
    // and fails, with no second try at a.kml. nada.kmz has no .kml name at all.
    const struct {
        const char* nombre;
        std::vector<std::pair<std::string, std::string>> miembros; // member, source
        bool parser_error;                                         // the damaged member was chosen
        bool sin_kml;
    } kCasos[] = {
        {"mac.kmz", {{"doc.kml", "bueno.kml"}, {"__MACOSX/._doc.kml", "roto.kml"}}, false, false},
        {"dos.kmz", {{"a.kml", "roto.kml"}, {"files/b.kml", "bueno.kml"}}, false, false},
        {"dos2.kmz", {{"a.kml", "bueno.kml"}, {"b.kml", "roto.kml"}}, true, false},
        {"nada.kmz", {{"a.txt", "bueno.kml"}}, false, true},
    };
    for (const auto& c : kCasos) {
        VectorS<DString> nombres(2, 2);
        VectorS<TStringNomFitx> fuentes(2, 2);
        // The two vectors run side by side: the member name at one index goes with the source file
        // at the same index, so each turn adds one to both.
        for (const auto& m : c.miembros) {
            DString n(m.first.c_str());
            nombres.Inserta(&n);
            TStringNomFitx f(P(m.second).c_str());
            fuentes.Inserta(&f);
        }
        const std::string kmz = P(c.nombre);
        ASSERT_TRUE(Enzipa_Ficheros(TStringNomFitx(kmz.c_str()), nombres, fuentes)) << c.nombre;
        TVectorElementosGPS v(2, 2, true);
        DString error;
        TDatosXMLGPS estado;
        // Called without the Lee helper because estado.archivo_kmz is checked below.
        const bool ok = Lee_Fichero_XML_GPS(estado, TStringNomFitx(kmz.c_str()), "", v, error);
        if (c.sin_kml) {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(error.c_str(), "kml file not found");
            continue;
        }
        // Checked before the result is, so dos2.kmz shows that the archive's path is kept in the
        // state even when the chosen document cannot be read.
        EXPECT_STREQ(estado.archivo_kmz.c_str(), kmz.c_str());
        // The damaged member fails the reading; the sound one gives its waypoints.
        EXPECT_EQ(ok, !c.parser_error) << c.nombre << ": " << error.c_str();
        if (ok) {
            EXPECT_GT(v.Count(), 0) << c.nombre;
        }
    }
}

// ---- TCX and CRS ----

TEST_F(DocumentosXML, CoursePointTypesByNameAndIndex) {
    // Valid indices run from 0 to 15. One below and one above give a null pointer, so callers must
    // check the result before they use it as text.
    EXPECT_STREQ(CoursePointTypeName(1), "Summit");
    EXPECT_STREQ(CoursePointTypeName(15), "Sprint");
    EXPECT_EQ(CoursePointTypeName(16), nullptr);
    EXPECT_EQ(CoursePointTypeName(-1), nullptr);
    EXPECT_EQ(CoursePointTypeIndex("Left"), 6);
    // The match minds upper and lower case: "summit" is not "Summit" and falls back to 0, the
    // Generic type, which is also what an unknown name in a file becomes.
    EXPECT_EQ(CoursePointTypeIndex("summit"), 0);
    EXPECT_EQ(CoursePointTypeIndex("First Aid"), 9);
}

// A course is written, taken apart as text, read back, and then given to gpsbabel and xmllint. The
// four marks cover two known types, a type number out of range, and an ordinary symbol that is no
// course point.
TEST_F(DocumentosXML, TcxCourseHasTrackpointsCoursePointsAndLapValues) {
    TTrack t;
    // 100 points five seconds apart span 99 steps, 99 * 5 = 495 seconds, the TotalTimeSeconds
    // expected in the lap.
    for (int i = 0; i < 100; ++i)
        t.Anyade_Punto(Punto(2.0 + i * 0.0005, 41.0, 1.6e9 + i * 5), -1);
    t.PuntoMod(10)->Pon_Simbolo_Carpeta(kPaqueteCoursePoints, "1", "Cima", &t);
    t.PuntoMod(50)->Pon_Simbolo_Carpeta(kPaqueteCoursePoints, "6", "Giro", &t);
    // 20 is beyond the last type, 15. The course point is still written with its name, but with an
    // empty PointType, and reading that back gives type 0: the number 20 does not survive the
    // trip.
    t.PuntoMod(60)->Pon_Simbolo_Carpeta(kPaqueteCoursePoints, "20", "Raro", &t);
    t.PuntoMod(70)->Pon_Simbolo_Nombre("Flag", "Normal", &t);
    // Distances come from the recalculation, and both the lap and the trackpoints are written with
    // one, so it has to run before the save.
    t.RecalculateTodo();
    const std::string f = P("Curso.tcx");
    DString error;
    ASSERT_TRUE(Guarda_TCX(t, TStringNomFitx(f.c_str()), error, nullptr)) << error.c_str();
    // A side effect of saving: the track takes the path of the file as its name, so code that
    // needs the old name has to keep it beforehand.
    EXPECT_STREQ(t.Nombre().c_str(), f.c_str());
    const std::string x = test_support::Slurp(f);
    size_t n = 0;
    for (size_t at = x.find("<Trackpoint>"); at != std::string::npos; at = x.find("<Trackpoint>", at + 1))
        ++n;
    EXPECT_EQ(n, 100u);
    EXPECT_TRUE(
        EnOrden(x, {"<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"",
                    "<Courses>", "<Course>", "<Name>Curso</Name>", "<Lap>", "<TotalTimeSeconds>495<",
                    "<Intensity>Active</Intensity>", "<Track>", "</Track>", "<CoursePoint>", "<Name>Cima</Name>",
                    "<PointType>Summit</PointType>", "<Name>Giro</Name>", "<PointType>Left</PointType>",
                    "<Name>Raro</Name>", "<PointType></PointType>", "</Course>"}))
        << x.substr(0, 600);
    EXPECT_EQ(x.find("<Name>Normal</Name>"), std::string::npos) << "an ordinary symbol gives no course point";
    // The lap and the trackpoints use the same tag, so the search starts at <Lap> for one and at
    // the first <Trackpoint> for the other. The 16 added below is the length of
    // "<DistanceMeters>".
    const size_t lap = x.find("<DistanceMeters>", x.find("<Lap>"));
    const std::string d = x.substr(lap + 16, x.find('<', lap + 16) - lap - 16);
    // What is counted is the point plus the decimals: 3 means two decimals for the lap, and the 7
    // further down means six for a trackpoint.
    EXPECT_EQ(d.size() - d.find('.'), 3u) << d;
    const size_t tp = x.find("<DistanceMeters>", x.find("<Trackpoint>"));
    const std::string dp = x.substr(tp + 16, x.find('<', tp + 16) - tp - 16);
    EXPECT_EQ(dp.size() - dp.find('.'), 7u) << dp;
    EXPECT_TRUE(EnOrden(x, {"<LatitudeDegrees>41.000000</LatitudeDegrees>", "<LongitudeDegrees>2.000000<"}));

    // Read back: the course points become marks with their pictures.
    TVectorElementosGPS v(2, 2, true);
    ASSERT_TRUE(Lee(f, v, error)) << error.c_str();
    auto* leido = DeTipo<TTrack>(v, OBJ_TRACK).at(0);
    ASSERT_EQ(leido->NumPuntos(), 100);
    int tipo = -1;
    DString nombre;
    // Returns whether the point's mark is a course point and, if so, fills in the type and the
    // name. Calls for points where it should succeed are fatal, as the values would otherwise be
    // left over from the point before.
    ASSERT_TRUE(Tipo_CoursePoint(*leido->Punto(10), tipo, nombre));
    EXPECT_EQ(tipo, 1);
    EXPECT_STREQ(nombre.c_str(), "Cima");
    ASSERT_TRUE(Tipo_CoursePoint(*leido->Punto(50), tipo, nombre));
    EXPECT_EQ(tipo, 6);
    ASSERT_TRUE(Tipo_CoursePoint(*leido->Punto(60), tipo, nombre));
    EXPECT_EQ(tipo, 0) << "an empty PointType reads as Generic";
    // The Flag mark was not written to the course, so it is gone after the reading: saving as TCX
    // keeps course points and loses ordinary marks.
    EXPECT_EQ(leido->Punto(70)->baliza, nullptr);

    // gpsbabel reads the same course.
    std::string salida;
    ASSERT_TRUE(Shell("gpsbabel -t -i gtrnctr -f '" + f + "' -o unicsv -F -", salida)) << salida;
    // 100 points and the header line make 101. The output includes standard error, so a warning
    // printed by gpsbabel would also upset this count.
    EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 101) << salida.substr(0, 300);
    EXPECT_NE(salida.find("41.000000,2.000000"), std::string::npos) << salida.substr(0, 300);
    ASSERT_TRUE(Shell("xmllint --noout '" + f + "'", salida)) << salida;
}

// Every course point picture the program ships opens through the symbol path a course point's mark gets.
TEST_F(DocumentosXML, CoursePointPicturesOpenThroughTheSymbolPath) {
    TTrack t;
    t.Anyade_Punto(Punto(2.0, 41.0, 1.6e9), -1);
    // The same point is used on each turn, and the new symbol takes the place of the last one. The
    // test first checks that the type can be told from the symbol text, then opens that same text
    // as a file path.
    for (int tipo = 0; tipo < kTiposCoursePoint; ++tipo) {
        t.PuntoMod(0)->Pon_Simbolo_Carpeta(kPaqueteCoursePoints, std::to_string(tipo).c_str(), "p", &t);
        ASSERT_NE(t.Punto(0)->baliza, nullptr);
        const DString simbolo = t.Punto(0)->baliza->GetSubString(TBaliza::kSimbolo);
        int leido = -1;
        DString nombre;
        ASSERT_TRUE(Tipo_CoursePoint(*t.Punto(0), leido, nombre)) << simbolo.c_str();
        EXPECT_EQ(leido, tipo);
        TDibIG dib;
        DString error;
        ASSERT_TRUE(dib.ReadFile_BMP(TStringNomFitx(simbolo.c_str()), error, nullptr))
            << simbolo.c_str() << " " << error.c_str();
        EXPECT_EQ(dib.Width(), 24);
        // A BMP may store its rows from the top down, which it shows by a negative height, so the
        // sign is set aside.
        EXPECT_EQ(std::abs(dib.Height()), 24);
    }
}

TEST_F(DocumentosXML, TcxReadingLapsCoursePointsAndTypes) {
    // In a Course the Lap stands before the Track and holds no points, unlike in an Activity. The
    // course points have a Time and no index, so the time is what ties each one to a trackpoint.
    const std::string tcx =
        R"(<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2">
<Courses><Course><Name>C</Name>
<Lap><TotalTimeSeconds>10</TotalTimeSeconds></Lap>
<Track>
<Trackpoint><Time>2020-01-01T00:00:00Z</Time><Position><LatitudeDegrees>41</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></Position><AltitudeMeters>10</AltitudeMeters><DistanceMeters>0</DistanceMeters></Trackpoint>
<Trackpoint><Time>2020-01-01T00:00:10Z</Time><Position><LatitudeDegrees>41.001</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></Position></Trackpoint>
<Trackpoint><Time>2020-01-01T00:00:20Z</Time><Position><LatitudeDegrees>41.002</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></Position></Trackpoint>
</Track>
<CoursePoint><Name>Top</Name><Time>2020-01-01T00:00:10Z</Time><PointType>Summit</PointType></CoursePoint>
<CoursePoint><Name>low</Name><Time>2020-01-01T00:00:20Z</Time><PointType>summit</PointType></CoursePoint>
<CoursePoint><Name>none</Name><Time>2020-01-01T00:09:00Z</Time><PointType>Left</PointType></CoursePoint>
</Course></Courses></TrainingCenterDatabase>)";
    TVectorElementosGPS v(2, 2, true);
    ASSERT_TRUE(LeeTexto(tcx, v, kFormatoTCX));
    auto* t = DeTipo<TTrack>(v, OBJ_TRACK).at(0);
    ASSERT_EQ(t->NumPuntos(), 3);
    int tipo = -1;
    DString nombre;
    // Point 0 has no course point at its time. The ones at 10 and 20 seconds go to points 1 and 2,
    // and the one at nine minutes matches no trackpoint, so it is left out without failing the
    // reading.
    EXPECT_FALSE(Tipo_CoursePoint(*t->Punto(0), tipo, nombre));
    ASSERT_TRUE(Tipo_CoursePoint(*t->Punto(1), tipo, nombre));
    EXPECT_EQ(tipo, 1);
    EXPECT_STREQ(nombre.c_str(), "Top");
    ASSERT_TRUE(Tipo_CoursePoint(*t->Punto(2), tipo, nombre));
    // The file says "summit" in lower case, which is not the name of a type, so the point keeps
    // its name and reads as type 0.
    EXPECT_EQ(tipo, 0);
    EXPECT_STREQ(nombre.c_str(), "low");
    EXPECT_TRUE(t->nombre_track.IsEmpty()) << "the track's own children are not read in TCX";

    // Two laps: the first point of the second starts a segment.
    TVectorElementosGPS w(2, 2, true);
    DString error;
    ASSERT_TRUE(Lee(Muestra("bike.tcx"), w, error)) << error.c_str();
    auto* b = DeTipo<TTrack>(w, OBJ_TRACK).at(0);
    // Counted from point 1, because the first point of a track has nothing before it to be cut off
    // from. Two laps have one boundary between them.
    int cortes = 0;
    for (int i = 1; i < b->NumPuntos(); ++i)
        cortes += b->Punto(i)->Tiene_Flag(kPuntoEnlazado) ? 0 : 1;
    EXPECT_EQ(cortes, 1);
}

// ---- Real files against gpsbabel ----

struct TFilaCsv {
    // Values by the column name of the header line. Columns vary from file to file, so at() is
    // used where a column must be there, and throws if it is not; optional ones go through count()
    // or find().
    std::map<std::string, std::string> campos;
};

// Reads gpsbabel's CSV into one map per row. The first line that is not empty is the header; empty
// lines are passed over. The text is split into lines before the quotes are looked at, so a quoted
// value cannot run over a line end.
std::vector<TFilaCsv> LeeUnicsv(const std::string& fichero) {
    std::vector<TFilaCsv> filas;
    std::istringstream in(test_support::Slurp(fichero));
    std::string linea;
    std::vector<std::string> cabecera;
    const auto parte = [](const std::string& l) {
        std::vector<std::string> r;
        std::string actual;
        bool comillas = false;
        for (size_t i = 0; i < l.size(); ++i) {
            const char c = l[i];
            if (c == '"') {
                // Inside quotes a doubled quote stands for one. The line "a ""b"", c",1 gives two
                // fields, a "b", c and 1: the comma within the quotes is kept as text, the one
                // after them splits.
                if (comillas && i + 1 < l.size() && l[i + 1] == '"') {
                    actual += '"';
                    ++i;
                } else {
                    comillas = !comillas;
                }
            } else if (c == ',' && !comillas) {
                r.push_back(actual);
                actual.clear();
            } else if (c != '\r') {
                // A carriage return is dropped, so files with Windows line ends give the same last
                // column name and values as the others.
                actual += c;
            }
        }
        // The last field has no comma after it and is added here, even when it is empty: "a,"
        // gives two fields. Without this each row would lose its last column.
        r.push_back(actual);
        return r;
    };
    while (std::getline(in, linea)) {
        if (linea.empty()) continue;
        const auto v = parte(linea);
        if (cabecera.empty()) {
            cabecera = v;
            continue;
        }
        TFilaCsv f;
        // Stops at the shorter of the two. Values beyond the header are dropped, and a row that is
        // too short simply lacks the later columns, so at() on one of them throws.
        for (size_t i = 0; i < v.size() && i < cabecera.size(); ++i)
            f.campos[cabecera[i]] = v[i];
        filas.push_back(f);
    }
    return filas;
}

// Seconds since 1970 of a unicsv row; 0 without a date.
double TiempoFila(const TFilaCsv& f) {
    auto d = f.campos.find("Date");
    auto t = f.campos.find("Time");
    // A missing column and an empty date both mean "no time", given as 0.
    if (d == f.campos.end() || t == f.campos.end() || d->second.empty()) return 0.0;
    int y = 0, mo = 0, dd = 0, h = 0, mi = 0;
    double s = 0;
    if (std::sscanf(d->second.c_str(), "%d/%d/%d", &y, &mo, &dd) != 3) return 0.0;
    std::sscanf(t->second.c_str(), "%d:%d:%lf", &h, &mi, &s);
    // The whole minute goes through TTempsUTC and the seconds are added after it, so their
    // fraction is kept: 10:00:30.25 becomes the seconds of 10:00:00 plus 30.25.
    TTempsUTC u(y, mo, dd, h, mi, 0);
    return u.Segs1970() + s;
}

// Compares one row of gpsbabel's reading with one of our points; donde names the file and the
// point in the failure message. The tolerance of a millionth of a degree, about 11 cm of latitude,
// matches the six decimals of the text. con_tiempo turns off the time check alone.
void ComparaPunto(const TFilaCsv& f, const TPuntoCoord& p, double tiempo, const std::string& donde, bool con_tiempo) {
    EXPECT_NEAR(std::stod(f.campos.at("Latitude")), p.Latitud(), 1e-6) << donde;
    EXPECT_NEAR(std::stod(f.campos.at("Longitude")), p.Longitud(), 1e-6) << donde;
    if (con_tiempo) {
        EXPECT_NEAR(TiempoFila(f), tiempo, 1e-3) << donde;
    }
}

// For each sample the waypoints are compared one by one, then the points of routes and tracks in
// file order, and last a list with one line per route or segment, holding its kind, name and
// number of points.
TEST_F(DocumentosXML, RealFilesReadAsGpsbabelReadsThem) {
    const char* kFicheros[] = {
        "24173415.gpx",  "GC7FA4.gpx",         "bigtime.gpx",    "dop-test.gpx", "empty.gpx",
        "expertgps.gpx", "gdb-sample.gpx",     "geocaching.gpx", "grapheme.gpx", "lowrance-utf16-test.gpx",
        "metadata.gpx",  "multiple-links.gpx", "route.gpx",      "bike.tcx",     "course.tcx"};
    for (const char* nombre : kFicheros) {
        const std::string f = Muestra(nombre);
        // gpsbabel's readings lie here whatever folder holds the sample.
        const std::string lecturas = kDatos + nombre;
        // TCX differs from what gpsbabel gives in waypoints, names and segments, so this flag
        // switches those comparisons off or adapts them; the points themselves are compared as for
        // GPX.
        const bool tcx = std::string(nombre).find(".tcx") != std::string::npos;
        // bigtime.gpx: times before 1970 are "no time" here.
        const bool tiempos = std::string(nombre) != "bigtime.gpx";
        TVectorElementosGPS v(10, 10, true);
        DString error;
        // Without the merging step, which is checked on its own: gpsbabel keeps every list.
        ASSERT_TRUE(Lee(f, v, error, false)) << nombre << ": " << error.c_str();

        const auto wpt = LeeUnicsv(lecturas + ".wpt.unicsv");
        auto listas = DeTipo<TBalizas>(v, OBJ_LISTA_BALIZAS);
        // The reader gathers the waypoints of a file in one list and gives no list when there are
        // none, hence the 0.
        const int n_wpt = listas.empty() ? 0 : listas[0]->Count();
        // TCX: gpsbabel makes a waypoint of each lap; the laps are segments here.
        if (!tcx) {
            // Fatal, because the loop uses the same index for both sides and would run past the
            // shorter one.
            ASSERT_EQ(size_t(n_wpt), wpt.size()) << nombre;
            for (int i = 0; i < n_wpt; ++i) {
                const TBaliza* b = listas[0]->At(i);
                const std::string donde = std::string(nombre) + " wpt " + std::to_string(i);
                // gpsbabel leaves out a column that no waypoint fills, so a file of nameless
                // waypoints has no Name to compare with.
                if (wpt[size_t(i)].campos.count("Name")) {
                    EXPECT_EQ(std::string(b->GetSubString(TBaliza::kNombre).c_str()), wpt[size_t(i)].campos.at("Name"))
                        << donde;
                }
                ComparaPunto(wpt[size_t(i)], b->punto, b->tiempo, donde, tiempos);
            }
        }

        // Routes and track segments in order, with their names and point counts.
        std::istringstream lineas(test_support::Slurp(lecturas + ".lines"));
        std::string linea;
        std::vector<std::string> esperado, leido;
        while (std::getline(lineas, linea))
            esperado.push_back(linea);
        auto rutas = DeTipo<TRuta>(v, OBJ_RUTA);
        auto tracks = DeTipo<TTrack>(v, OBJ_TRACK);
        std::vector<std::string> lineas_rte, lineas_trk;
        for (TRuta* r : rutas) {
            // A route without a name is written as "-", the form used in the .lines files.
            const std::string n = r->Nombre().strlen() ? r->Nombre().c_str() : "-";
            leido.push_back("rte\t" + n + "\t" + std::to_string(r->Count()));
        }
        const auto rte = LeeUnicsv(lecturas + ".rte.unicsv");
        // The CSV holds the points of the routes one after another with nothing between them, so k
        // runs on from one route to the next and is not reset. The check after the loop catches
        // rows we have no point for; extra points of ours show in the counts of the .lines
        // comparison.
        size_t k = 0;
        for (TRuta* r : rutas)
            for (int i = 0; i < r->Count() && k < rte.size(); ++i, ++k)
                ComparaPunto(rte[k], r->At(i)->punto, r->At(i)->tiempo, std::string(nombre) + " rtept", tiempos);
        EXPECT_EQ(k, rte.size()) << nombre;
        const auto trk = LeeUnicsv(lecturas + ".trk.unicsv");
        k = 0;
        for (TTrack* t : tracks) {
            // TCX: the name gpsbabel gives (the activity's Id or the course's Name) is not read here, and
            // every lap after the first starts a segment.
            const std::string n = tcx || t->nombre_track.IsEmpty() ? "-" : t->nombre_track.c_str();
            int en_tramo = 0;
            // Goes one step past the last point on purpose: that extra turn writes out the count
            // of the segment still open at the end of the track. The tests inside look at i
            // against NumPuntos before they touch a point.
            for (int i = 0; i <= t->NumPuntos(); ++i) {
                if (i == t->NumPuntos() || (i > 0 && !tcx && !t->Punto(i)->Tiene_Flag(kPuntoEnlazado))) {
                    leido.push_back("trk\t" + n + "\t" + std::to_string(en_tramo));
                    en_tramo = 0;
                }
                // Points without a position are not counted, since gpsbabel's counts do not
                // include them.
                if (i < t->NumPuntos() && t->Punto(i)->punto.Rellenado()) ++en_tramo;
            }
            // A TCX trackpoint without a position is a point without one here; gpsbabel leaves it out.
            for (int i = 0; i < t->NumPuntos() && k < trk.size(); ++i) {
                // Skips the point without moving k, so both sides stay in step after a trackpoint
                // that has no position.
                if (!t->Punto(i)->punto.Rellenado()) continue;
                ComparaPunto(trk[k], t->Punto(i)->punto, t->Punto(i)->tiempo,
                             std::string(nombre) + " trkpt " + std::to_string(i), tiempos);
                ++k;
            }
        }
        EXPECT_EQ(k, trk.size()) << nombre;
        if (tcx) {
            // Puts "-" in the place of the name and keeps the count behind the last tab: "trk", a
            // name and 52 become "trk", "-" and 52, the same form our own lines have for TCX.
            for (std::string& e : esperado)
                e = "trk\t-\t" + e.substr(e.rfind('\t') + 1);
        }
        // gpsbabel lists routes before tracks.
        EXPECT_EQ(leido, esperado) << nombre;
    }
}

// ---- Written files ----

TEST_F(DocumentosXML, WrittenGpxReadsBackInGpsbabelAndValidates) {
    // Each sample is read, written to a new file, checked against the schema, and then read by
    // gpsbabel. The result is compared with gpsbabel's reading of the sample itself, so an error
    // made by both our reader and our writer would still show.
    const char* kFicheros[] = {"gdb-sample.gpx", "24173415.gpx", "expertgps.gpx", "route.gpx", "dop-test.gpx"};
    for (const char* nombre : kFicheros) {
        TVectorElementosGPS v(10, 10, true);
        DString error;
        // Read without merging: a waypoint list taken into a track or dropped beside a route would
        // leave fewer waypoints than gpsbabel found in the sample.
        ASSERT_TRUE(Lee(Muestra(nombre), v, error, false)) << nombre << error.c_str();
        const std::string f = P(std::string("out-") + nombre);
        TDatosXMLGPS estado;
        ASSERT_TRUE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(f.c_str()), v, error)) << error.c_str();
        std::string salida;
        EXPECT_TRUE(Shell("xmllint --noout --schema '" + kEsquema + "' '" + f + "'", salida)) << nombre << salida;
        // gpsbabel's points of the file we wrote agree with ours, kind by kind.
        for (const char* k : {"-w", "-r", "-t"}) {
            // One run for each kind, with the switch added to the output name, as in
            // out-route.gpx-w, so the three readings of a file do not overwrite each other.
            ASSERT_TRUE(
                Shell(std::string("gpsbabel ") + k + " -i gpx -f '" + f + "' -o unicsv -F '" + f + k + "'", salida))
                << salida;
            const auto filas = LeeUnicsv(f + k);
            // The second character of the switch, w, r or t, chooses which stored reading to
            // compare with.
            const auto original = LeeUnicsv(kDatos + nombre +
                                            (k[1] == 'w'   ? ".wpt.unicsv"
                                             : k[1] == 'r' ? ".rte.unicsv"
                                                           : ".trk.unicsv"));
            ASSERT_EQ(filas.size(), original.size()) << nombre << k;
            for (size_t i = 0; i < filas.size(); ++i) {
                // Wider than a single step of the sixth decimal, so a coordinate whose last digit
                // changed by one in rounding passes and a change of two fails.
                EXPECT_NEAR(std::stod(filas[i].campos.at("Latitude")), std::stod(original[i].campos.at("Latitude")),
                            1.1e-6)
                    << nombre << k << i;
                EXPECT_NEAR(std::stod(filas[i].campos.at("Longitude")), std::stod(original[i].campos.at("Longitude")),
                            1.1e-6)
                    << nombre << k << i;
                // Whole seconds are written.
                EXPECT_NEAR(TiempoFila(filas[i]), TiempoFila(original[i]), 1.0) << nombre << k << i;
            }
        }
    }
    // The single-element documents validate too.
    TVectorElementosGPS v(10, 10, true);
    DString error;
    ASSERT_TRUE(Lee(Muestra("gdb-sample.gpx"), v, error, false));
    for (int i = 0; i < v.Count(); ++i) {
        const std::string f = P("uno" + std::to_string(i) + ".gpx");
        TElementoGPS* e = v[i];
        // Stays false for an element of a kind none of the three writers takes, so the ASSERT
        // below fails for it and it is not skipped unseen.
        bool ok = false;
        if (e->Tipo_Obj() == OBJ_TRACK)
            ok = Guarda_GPX_Track(*static_cast<TTrack*>(e), TStringNomFitx(f.c_str()), error, nullptr);
        if (e->Tipo_Obj() == OBJ_RUTA)
            ok = Guarda_GPX_Ruta(*static_cast<TRuta*>(e), TStringNomFitx(f.c_str()), error, nullptr);
        if (e->Tipo_Obj() == OBJ_LISTA_BALIZAS)
            ok = Guarda_GPX_Balizas(*static_cast<TBalizas*>(e), TStringNomFitx(f.c_str()), error, nullptr);
        ASSERT_TRUE(ok) << error.c_str();
        std::string salida;
        EXPECT_TRUE(Shell("xmllint --noout --schema '" + kEsquema + "' '" + f + "'", salida)) << salida;
    }
}

TEST_F(DocumentosXML, WritingByExtension) {
    TVectorElementosGPS v(10, 10, true);
    DString error;
    ASSERT_TRUE(Lee(Muestra("route.gpx"), v, error, false));
    TDatosXMLGPS estado;
    // The extension of the target decides the format, and one that stands for no known format is
    // refused.
    EXPECT_FALSE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(P("x.txt").c_str()), v, error));
    // A KMZ replaces the old archive with one holding "doc.kml" alone, which reads back.
    test_support::Spit(P("old.kmz"), "keep");
    // Clears the message the refused .txt left behind, so what a failure prints here belongs to
    // this call.
    error.Vacia();
    ASSERT_TRUE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(P("old.kmz").c_str()), v, error)) << error.c_str();
    std::string salida;
    ASSERT_TRUE(Shell("unzip -l '" + P("old.kmz") + "'", salida)) << salida;
    EXPECT_NE(salida.find("doc.kml"), std::string::npos) << salida;
    // The totals line of unzip shows that the archive has a single member, which together with the
    // name found above means doc.kml and nothing else.
    EXPECT_NE(salida.find("1 file"), std::string::npos) << salida;
    TVectorElementosGPS leidos(10, 10, true);
    ASSERT_TRUE(Lee(P("old.kmz"), leidos, error)) << error.c_str();
    EXPECT_GT(leidos.Count(), 0);
    // An archive that cannot be written leaves no temporary file beside where it would be.
    error.Vacia();
    // The folder does not exist, so the write has to fail. The name checked next is the target's
    // with .tmp added.
    EXPECT_FALSE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(P("no/such/dir/x.kmz").c_str()), v, error));
    EXPECT_FALSE(test_support::Exists(P("no/such/dir/x.kmz.tmp")));
}

// Goes through the track's own LeeEx and GravateComo and not the document functions, which shows
// that these choose the right format for .gpx, .tcx and .crs alike.
TEST_F(DocumentosXML, ATrackSavesAsGpxAndTcxAndReadsBack) {
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((Muestra("24173415.gpx")).c_str()), error, nullptr, false, ""));
    for (const char* nombre : {"t.gpx", "t.tcx", "t.crs"}) {
        const std::string f = P(nombre);
        ASSERT_TRUE(t.GravateComo(TStringNomFitx(f.c_str()), error, nullptr, "")) << nombre << error.c_str();
        const std::string x = test_support::Slurp(f);
        std::string salida;
        if (std::string(nombre) == "t.gpx") {
            EXPECT_NE(x.find("<metadata>"), std::string::npos) << "the track's own document";
            EXPECT_TRUE(Shell("xmllint --noout --schema '" + kEsquema + "' '" + f + "'", salida)) << salida;
        } else {
            EXPECT_NE(x.find("<TrainingCenterDatabase"), std::string::npos) << nombre;
            EXPECT_TRUE(Shell("xmllint --noout '" + f + "'", salida)) << salida;
        }
        TTrack leido;
        ASSERT_TRUE(leido.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << nombre << error.c_str();
        // The count has to agree before the loop, which takes the same index on both tracks.
        ASSERT_EQ(leido.NumPuntos(), t.NumPuntos()) << nombre;
        for (int i = 0; i < t.NumPuntos(); ++i) {
            // 6 decimals of a degree: within half a millionth and the fixed point's unit.
            EXPECT_NEAR(leido.Punto(i)->punto.Latitud(), t.Punto(i)->punto.Latitud(), 7e-7) << nombre << i;
            EXPECT_NEAR(leido.Punto(i)->punto.Longitud(), t.Punto(i)->punto.Longitud(), 7e-7) << nombre << i;
            EXPECT_NEAR(leido.Punto(i)->tiempo, t.Punto(i)->tiempo, 1.0) << nombre << i;
        }
    }
}

// ---- Damaged input ----

TEST_F(DocumentosXML, DamagedFilesFailClearlyAndKeepWhatWasLoaded) {
    // The damaged texts are cut from sound samples, so each begins as a valid file with real
    // points in it and breaks off later, after the reader has already built something.
    const std::string entero = test_support::Slurp(Muestra("gdb-sample.gpx"));
    const std::string tcx = test_support::Slurp(Muestra("course.tcx"));
    // The halves may end anywhere, even inside a tag. truncated2 is cut right before a closing
    // trkpt, so the last point is whole but its element stays open. In mismatch.gpx the end tag
    // does not match the one that was opened.
    const struct {
        const char* nombre;
        std::string contenido;
    } kCasos[] = {
        {"truncated.gpx", entero.substr(0, entero.size() / 2)},
        {"truncated2.gpx", entero.substr(0, entero.find("</trkpt>", entero.size() / 3))},
        {"truncated.tcx", tcx.substr(0, tcx.size() / 2)},
        {"mismatch.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"></trk></gpx>"},
    };
    for (const auto& c : kCasos) {
        const std::string ruta = P(c.nombre);
        test_support::Spit(ruta, c.contenido);
        TVectorElementosGPS v(2, 2, true);
        // Something loaded before stays.
        v.Inserta(new TBalizas(nullptr, 0));
        DString error;
        EXPECT_FALSE(Lee(ruta, v, error)) << c.nombre;
        EXPECT_GT(error.strlen(), 0) << c.nombre;
        // One is the empty list put in beforehand. Two would mean that elements from the damaged
        // file were added, and none that the reader had emptied the vector.
        EXPECT_EQ(v.Count(), 1) << c.nombre;
    }
    TVectorElementosGPS v(2, 2, true);
    DString error;
    EXPECT_FALSE(Lee(P("missing.gpx"), v, error));
    // The message for a file that cannot be opened has to name it, so that the user can tell which
    // one of several is missing.
    EXPECT_NE(std::string(error.c_str()).find("missing.gpx"), std::string::npos) << error.c_str();
}

// ---- The dispatches ----

TEST_F(DocumentosXML, RoutesAndWaypointFilesOpenAndSaveGpx) {
    // A route, a waypoint list and a track each open files through their own LeeEx, which takes
    // out the one kind it needs and fails when the file has none of it.
    TRuta r;
    DString error;
    ASSERT_TRUE(r.LeeEx(TStringNomFitx((Muestra("route.gpx")).c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(r.Count(), 11);
    const std::string f = P("r.gpx");
    ASSERT_TRUE(r.GravateComo(TStringNomFitx(f.c_str()), error, nullptr, "")) << error.c_str();
    TRuta otra;
    ASSERT_TRUE(otra.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(otra.Count(), 11);
    EXPECT_STREQ(otra.At(3)->GetSubString(TBaliza::kNombre).c_str(), r.At(3)->GetSubString(TBaliza::kNombre).c_str());
    // This sample holds a track and no route. The count checked after it shows that the old route
    // is given up only once a new one has been read.
    EXPECT_FALSE(otra.LeeEx(TStringNomFitx((Muestra("24173415.gpx")).c_str()), error, nullptr, false, ""));
    EXPECT_EQ(otra.Count(), 11) << "a failed read leaves the route";

    TBalizas lista;
    ASSERT_TRUE(lista.LeeEx(TStringNomFitx((Muestra("geocaching.gpx")).c_str()), error, nullptr, false, ""))
        << error.c_str();
    EXPECT_GT(lista.Count(), 0);
    EXPECT_FALSE(lista.Modificado());
    // The reverse case: a file with a route but no waypoints, where the exact message is part of
    // what is checked.
    EXPECT_FALSE(lista.LeeEx(TStringNomFitx((Muestra("route.gpx")).c_str()), error, nullptr, false, ""));
    EXPECT_STREQ(error.c_str(), "No waypoints sections in this file!");

    TTrack t;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((Muestra("course.tcx")).c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(t.NumPuntos(), 1202) << "every Trackpoint but the three without a position";
}

} // namespace

// ---- What is saved is what was read ----

size_t Cuenta(const std::string& texto, const std::string& parte) {
    // Moves on one character after each hit. The tags counted in these tests cannot overlap, so
    // each occurrence counts once, and "<trkseg>" does not match its closing tag because of the
    // slash.
    size_t n = 0;
    for (size_t at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1))
        ++n;
    return n;
}

// The part of a written document from its first track on (the metadata has a time of its own).
std::string DesdeTrack(const std::string& texto, const char* etiqueta) {
    // Gives an empty text when the tag is missing, so counts on the result are then 0; the tests
    // that use it also expect something to be there or compare against it.
    const size_t at = texto.find(etiqueta);
    return at == std::string::npos ? std::string() : texto.substr(at);
}

TEST_F(DocumentosXML, UnknownAltitudesAndInterpolatedTimesAreNotWritten) {
    // Point 1 has no time (the recalculation interpolates one), no point but the third has an elevation,
    // the last time has milliseconds.
    const std::string gpx = Gpx("<wpt lat=\"41.5\" lon=\"2.5\"><name>W</name></wpt><trk><name>T</name><trkseg>"
                                "<trkpt lat=\"41.0\" lon=\"2.0\"><time>2020-01-01T10:00:00Z</time></trkpt>"
                                "<trkpt lat=\"41.001\" lon=\"2.0\"></trkpt>"
                                "<trkpt lat=\"41.002\" lon=\"2.0\"><ele>100.5</ele><time>2020-01-01T10:00:20Z</time>"
                                "</trkpt><trkpt lat=\"41.003\" lon=\"2.0\"><time>2020-01-01T10:00:30.250Z</time>"
                                "</trkpt></trkseg></trk>");
    // Written to disk because TTrack::LeeEx takes a file name.
    test_support::Spit(P("in.gpx"), gpx);
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(P("in.gpx").c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(t.NumPuntos(), 4);
    // This makes sure the rest of the test means something: point 1 must hold a calculated time in
    // memory, or its absence from the file would prove nothing.
    ASSERT_GT(t.Punto(1)->tiempo, t.Punto(0)->tiempo) << "the recalculation fills the untimed point in";

    ASSERT_TRUE(t.GravateComo(TStringNomFitx(P("t.gpx").c_str()), error, nullptr, "")) << error.c_str();
    const std::string x = DesdeTrack(test_support::Slurp(P("t.gpx")), "<trk>");
    EXPECT_EQ(Cuenta(x, "<ele>"), 1u) << x;
    // Four points have a time in memory but three were read from the file, and those three are the
    // ones written. The text starts at <trk> because the metadata has a <time> that would be
    // counted too.
    EXPECT_EQ(Cuenta(x, "<time>"), 3u) << x;
    // The fraction has to come back as .250, while a time in whole seconds is written without
    // decimals, as the next check shows.
    EXPECT_NE(x.find("<time>2020-01-01T10:00:30.250Z</time>"), std::string::npos) << x;
    EXPECT_NE(x.find("<time>2020-01-01T10:00:00Z</time>"), std::string::npos) << "whole seconds stay short";
    std::string salida;
    EXPECT_TRUE(Shell("xmllint --noout --schema '" + kEsquema + "' '" + P("t.gpx") + "'", salida)) << salida;

    ASSERT_TRUE(t.GravateComo(TStringNomFitx(P("t.tcx").c_str()), error, nullptr, "")) << error.c_str();
    const std::string c = test_support::Slurp(P("t.tcx"));
    EXPECT_EQ(Cuenta(c, "<AltitudeMeters>"), 1u) << c;
    EXPECT_EQ(Cuenta(c, "<Time>"), 3u) << c;
    EXPECT_NE(c.find("<Time>2020-01-01T10:00:30.250Z</Time>"), std::string::npos) << c;

    // KML: "lon,lat" for the points without altitude, read back as no altitude.
    TVectorElementosGPS v(4, 4, true);
    // Read again into a vector, not a track, because the KML has to hold the waypoint W as well; W
    // is far from the track and so is not merged into it.
    ASSERT_TRUE(Lee(P("in.gpx"), v, error)) << error.c_str();
    TDatosXMLGPS estado;
    ASSERT_TRUE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(P("t.kml").c_str()), v, error)) << error.c_str();
    const std::string k = test_support::Slurp(P("t.kml"));
    EXPECT_EQ(k.find("-9999"), std::string::npos) << k;
    TVectorElementosGPS leidos(4, 4, true);
    ASSERT_TRUE(Lee(P("t.kml"), leidos, error)) << error.c_str();
    auto tracks = DeTipo<TTrack>(leidos, OBJ_TRACK);
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(tracks[0]->NumPuntos(), 4);
    EXPECT_FALSE(tracks[0]->Punto(0)->Con_Altitud());
    // The file had 100.5; the tolerance of 1 leaves room for an altitude written in whole metres.
    EXPECT_NEAR(tracks[0]->Punto(2)->punto.altitude, 100.0f, 1.0f);
    auto listas = DeTipo<TBalizas>(leidos, OBJ_LISTA_BALIZAS);
    ASSERT_EQ(listas.size(), 1u);
    EXPECT_LE(listas[0]->At(0)->punto.altitude, -1000.0f) << "a KML point without altitude has none";
}

TEST_F(DocumentosXML, AGpxWithoutElevationsSavesTheSameTrack) {
    // Saved once, the track part of the file is the same when read and saved again, and gpsbabel reads
    // the same points from both without altitudes.
    const std::string gpx =
        Gpx("<trk><name>T</name><trkseg><trkpt lat=\"41.000000\" lon=\"2.000000\"></trkpt>"
            "<trkpt lat=\"41.001000\" lon=\"2.001000\"></trkpt><trkpt lat=\"41.002000\" lon=\"2.002000\"></trkpt>"
            "</trkseg></trk>");
    test_support::Spit(P("a.gpx"), gpx);
    // Chains the two turns: the first reads a.gpx and writes b.gpx, the second reads b.gpx and
    // writes c.gpx.
    std::string anterior;
    for (const char* nombre : {"b.gpx", "c.gpx"}) {
        TTrack t;
        DString error;
        const std::string origen = anterior.empty() ? P("a.gpx") : anterior;
        ASSERT_TRUE(t.LeeEx(TStringNomFitx(origen.c_str()), error, nullptr, false, "")) << error.c_str();
        ASSERT_TRUE(t.GravateComo(TStringNomFitx(P(nombre).c_str()), error, nullptr, "")) << error.c_str();
        anterior = P(nombre);
    }
    // Compared from <trkseg> on, which leaves out the metadata with its time and the children of
    // the track that come before its points.
    const std::string b = DesdeTrack(test_support::Slurp(P("b.gpx")), "<trkseg>");
    EXPECT_EQ(b, DesdeTrack(test_support::Slurp(P("c.gpx")), "<trkseg>"));
    EXPECT_EQ(b.find("<ele>"), std::string::npos) << b;
    EXPECT_EQ(b.find("<time>"), std::string::npos) << b;
    std::string salida;
    for (const char* nombre : {"a.gpx", "c.gpx"})
        ASSERT_TRUE(Shell("gpsbabel -t -i gpx -f '" + P(nombre) + "' -o unicsv -F '" + P(nombre) + ".csv'", salida))
            << salida;
    const auto original = LeeUnicsv(P("a.gpx.csv"));
    const auto guardado = LeeUnicsv(P("c.gpx.csv"));
    ASSERT_EQ(guardado.size(), original.size());
    for (size_t i = 0; i < guardado.size(); ++i) {
        // Compared as text and not as numbers: the source already has six decimals, so there is no
        // rounding to allow for and each digit has to come back.
        EXPECT_EQ(guardado[i].campos.at("Latitude"), original[i].campos.at("Latitude")) << i;
        EXPECT_EQ(guardado[i].campos.at("Longitude"), original[i].campos.at("Longitude")) << i;
        // gpsbabel gives the column when some point has an altitude, so its absence shows that no
        // made-up value got into the saved file.
        EXPECT_EQ(guardado[i].campos.count("Altitude"), 0u) << i;
    }
}

TEST_F(DocumentosXML, OnePointSegmentsKeepTheirBreaks) {
    // Fifteen segments of one point each, where no two points are joined. The latitudes are not
    // all different, as 41.01 and 41.010 are the same place, but what is checked is the number of
    // breaks and not the places.
    std::string segmentos;
    for (int i = 0; i < 15; ++i)
        segmentos += "<trkseg><trkpt lat=\"41.0" + std::to_string(i) + "\" lon=\"2.0\"></trkpt></trkseg>";
    test_support::Spit(P("s.gpx"), Gpx("<trk><name>S</name>" + segmentos + "</trk>"));
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(P("s.gpx").c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_TRUE(t.GravateComo(TStringNomFitx(P("o.gpx").c_str()), error, nullptr, "")) << error.c_str();
    EXPECT_EQ(Cuenta(test_support::Slurp(P("o.gpx")), "<trkseg>"), 15u);
}

TEST_F(DocumentosXML, PointsOutsideTheWorldAreSkippedWithOneWarning) {
    const std::string kml_inicio = "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                                   "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark>";
    // Each text has two good points, the first and the last, and three bad ones between them: a
    // latitude or longitude out of range, a nan or an infinity. In KML an altitude that is not
    // finite costs the whole point, as in "2,41,inf", while the next test shows GPX and TCX
    // keeping the place. The literal with the \xA0 byte is split because the digits after it would
    // be read as part of the escape.
    const struct {
        const char* nombre;
        std::string texto;
    } kCasos[] = {
        {"w.gpx", Gpx("<trk><trkseg><trkpt lat=\"41\" lon=\"2\"/><trkpt lat=\"91\" lon=\"2\"/>"
                      "<trkpt lat=\"41\" lon=\"nan\"/><trkpt lat=\"-inf\" lon=\"2\"><ele>10</ele></trkpt>"
                      "<trkpt lat=\"41.1\" lon=\"2.1\"/></trkseg></trk>")},
        {"w.kml", kml_inicio + "<LineString><coordinates>2,41,0 2,95,0 nan,41,0 2,41,inf 2.1,41.1,0"
                               "</coordinates></LineString></Placemark></Document></kml>"},
        // A stray byte (a Latin-1 no-break space) inside a track coordinate.
        {"x.kml", kml_inicio + "<gx:Track><gx:coord>2 41 0</gx:coord><gx:coord>2 \xC2\xA0"
                               "95 0</gx:coord>"
                               "<gx:coord>2 -100 0</gx:coord><gx:coord>2 41 1e400</gx:coord>"
                               "<gx:coord>2.1 41.1 0</gx:coord></gx:Track></Placemark></Document></kml>"},
        // Longitudes a point word holds but no file gives back (beyond 180 degrees, under 360).
        {"l.kml", kml_inicio + "<gx:Track><gx:coord>2 41 0</gx:coord><gx:coord>-244.2 37.4 0</gx:coord>"
                               "<gx:coord>297 41 0</gx:coord><gx:coord>180.001 41 0</gx:coord>"
                               "<gx:coord>2.1 41.1 0</gx:coord></gx:Track></Placemark></Document></kml>"},
        {"m.kml", kml_inicio + "<LineString><coordinates>2,41,0 -297,41,0 244.2,37.4,0 -180.001,41,0 2.1,41.1,0"
                               "</coordinates></LineString></Placemark></Document></kml>"},
    };
    for (const auto& c : kCasos) {
        test_support::Spit(P(c.nombre), c.texto);
        TVectorElementosGPS v(4, 4, true);
        DString aviso;
        ASSERT_TRUE(Lee(P(c.nombre), v, aviso)) << c.nombre << aviso.c_str();
        // The warning gives one total for the file, not a message for each point, and it comes
        // with a successful reading.
        EXPECT_NE(std::string(aviso.c_str()).find("3 points outside the world"), std::string::npos)
            << c.nombre << aviso.c_str();
        auto tracks = DeTipo<TTrack>(v, OBJ_TRACK);
        ASSERT_EQ(tracks.size(), 1u) << c.nombre;
        ASSERT_EQ(tracks[0]->NumPuntos(), 2) << c.nombre;
        // The second point kept has to be the last one of the file, which shows that the bad ones
        // were left out and not the reading stopped at the first of them.
        EXPECT_NEAR(tracks[0]->Punto(1)->punto.Latitud(), 41.1, 1e-6) << c.nombre;
        const std::string f = P(std::string(c.nombre) + ".out.gpx");
        TDatosXMLGPS estado;
        DString error;
        // Saved again as GPX and checked against the schema, which limits latitudes and
        // longitudes, so a bad place that had slipped through would be caught here as well.
        ASSERT_TRUE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(f.c_str()), v, error)) << error.c_str();
        std::string salida;
        EXPECT_TRUE(Shell("xmllint --noout --schema '" + kEsquema + "' '" + f + "'", salida)) << salida;
    }
}

// A TCX track point without a position (a pause, a heart-rate reading) is a moment without a place,
// dropped without a word; an elevation that is no finite number is dropped alone, the place kept (GPX and
// TCX track points, GPX waypoints). Only places outside the world are warned about.
TEST_F(DocumentosXML, PointsWithoutAPlaceOrWithAnInfiniteElevationAreNoPointsOutsideTheWorld) {
    const std::string tcx_inicio = "<?xml version=\"1.0\"?><TrainingCenterDatabase "
                                   "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">"
                                   "<Activities><Activity Sport=\"Biking\"><Id>2020-01-01T00:00:00Z</Id>";
    // Builds one trackpoint at second s. A null lat leaves out the whole Position and a null alt
    // the altitude, which is not the same as giving a value that cannot be used. The zero in front
    // keeps the seconds at two digits.
    const auto punto = [](int s, const char* lat, const char* alt) {
        std::string p =
            "<Trackpoint><Time>2020-01-01T00:00:" + std::string(s < 10 ? "0" : "") + std::to_string(s) + "Z</Time>";
        if (lat != nullptr)
            p += std::string("<Position><LatitudeDegrees>") + lat +
                 "</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></Position>";
        if (alt != nullptr) p += std::string("<AltitudeMeters>") + alt + "</AltitudeMeters>";
        return p + "<HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>";
    };
    // In p.tcx the seconds 0, 2 and 10 have no position and go, which leaves 1, 3, 11 and 12.
    // Index 1 is then second 3, whose altitude "inf" is dropped. 1e999 is too large for a double
    // and counts as infinite too. In m.tcx second 0 goes in silence, latitude 95 is the one point
    // warned about, and second 2 stays without its altitude.
    const struct {
        const char* nombre;
        std::string texto;
        int puntos;        // track points read
        const char* aviso; // the start of the one warning; null: none
        int sin_altitud;   // the point kept without its elevation, -1 none
    } kCasos[] = {
        // Laps open with a point without a position; the second lap is a segment of its own all the same.
        {"p.tcx",
         tcx_inicio + "<Lap StartTime=\"2020-01-01T00:00:00Z\"><Track>" + punto(0, nullptr, nullptr) +
             punto(1, "41", "10") + punto(2, nullptr, "12") + punto(3, "41.001", "inf") + "</Track></Lap>" +
             "<Lap StartTime=\"2020-01-01T00:00:10Z\"><Track>" + punto(10, nullptr, nullptr) +
             punto(11, "41.002", "1e999") + punto(12, "41.003", "nan") +
             "</Track></Lap></Activity></Activities>"
             "</TrainingCenterDatabase>",
         4, nullptr, 1},
        {"e.gpx",
         Gpx("<wpt lat=\"41\" lon=\"2\"><ele>-inf</ele><name>W</name></wpt><trk><trkseg><trkpt lat=\"41\" "
             "lon=\"2\"><ele>inf</ele></trkpt><trkpt lat=\"41.1\" lon=\"2.1\"><ele>5</ele></trkpt></trkseg></trk>"),
         2, nullptr, 0},
        // A place outside the world still warns, and only it.
        {"m.tcx",
         tcx_inicio + "<Lap StartTime=\"2020-01-01T00:00:00Z\"><Track>" + punto(0, nullptr, nullptr) +
             punto(1, "95", "10") + punto(2, "41", "inf") +
             "</Track></Lap></Activity></Activities>"
             "</TrainingCenterDatabase>",
         1, "@1 points outside the world", 0},
    };
    for (const auto& c : kCasos) {
        test_support::Spit(P(c.nombre), c.texto);
        TVectorElementosGPS v(4, 4, true);
        DString aviso;
        ASSERT_TRUE(Lee(P(c.nombre), v, aviso)) << c.nombre << aviso.c_str();
        if (c.aviso == nullptr) {
            // No message at all is expected, not even a warning, for points without a position or
            // altitudes that are not finite.
            EXPECT_TRUE(aviso.IsEmpty()) << c.nombre << " " << aviso.c_str();
        } else {
            EXPECT_EQ(std::string(aviso.c_str()).rfind(c.aviso, 0), 0u) << c.nombre << " " << aviso.c_str();
        }
        auto tracks = DeTipo<TTrack>(v, OBJ_TRACK);
        ASSERT_EQ(tracks.size(), 1u) << c.nombre;
        const TTrack& t = *tracks[0];
        ASSERT_EQ(t.NumPuntos(), c.puntos) << c.nombre;
        for (int i = 0; i < t.NumPuntos(); ++i) {
            EXPECT_TRUE(t.Punto(i)->punto.Rellenado()) << c.nombre << " " << i;
            // An altitude that was dropped must leave a finite number behind, so later sums and
            // comparisons do not meet an infinity or a nan.
            EXPECT_TRUE(std::isfinite(t.Punto(i)->punto.altitude)) << c.nombre << " " << i;
        }
        if (c.sin_altitud >= 0) {
            EXPECT_FALSE(t.Punto(c.sin_altitud)->Con_Altitud()) << c.nombre;
        }
        if (std::string(c.nombre) == "p.tcx") {
            // Two segments: the second lap's first point with a place starts the second.
            EXPECT_FALSE(t.Punto(1)->Tiene_Flag(kPuntoEnlazado));
            EXPECT_TRUE(t.Punto(2)->tramo != nullptr);
            EXPECT_NEAR(t.Punto(0)->punto.altitude, 10.0f, 1e-3);
        }
        auto listas = DeTipo<TBalizas>(v, OBJ_LISTA_BALIZAS);
        // W stands on the first track point, and this reading includes the merging, so its list
        // may already have gone into the track. The altitude is looked at when the list is still
        // there.
        if (!listas.empty()) {
            ASSERT_EQ(listas[0]->Count(), 1) << c.nombre;
            EXPECT_LE(listas[0]->At(0)->punto.altitude, -1000.0f) << "the waypoint keeps its place";
        }
    }
}

TEST_F(DocumentosXML, KmlLinesOfOnePlacemarkAreSegmentsAndGxTracksKeepTheirTimes) {
    // The first Placemark has two lines of two points each. The second has two gx:Tracks, of two
    // points and of one, with times an hour apart. Each Placemark becomes one track, and its parts
    // become segments.
    const std::string kml =
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document>"
        "<Placemark><name>M</name><MultiGeometry><LineString><coordinates>2,41 2.1,41</coordinates></LineString>"
        "<LineString><coordinates>3,42 3.1,42</coordinates></LineString></MultiGeometry></Placemark>"
        "<Placemark><name>G</name><gx:MultiTrack><gx:Track><when>2020-01-01T10:00:00Z</when>"
        "<when>2020-01-01T10:00:10Z</when><gx:coord>2 41 5</gx:coord><gx:coord>2.1 41 6</gx:coord></gx:Track>"
        "<gx:Track><when>2020-01-01T11:00:00Z</when><gx:coord>3 42 7</gx:coord></gx:Track></gx:MultiTrack>"
        "</Placemark></Document></kml>";
    test_support::Spit(P("m.kml"), kml);
    TVectorElementosGPS v(4, 4, true);
    DString error;
    ASSERT_TRUE(Lee(P("m.kml"), v, error)) << error.c_str();
    auto tracks = DeTipo<TTrack>(v, OBJ_TRACK);
    ASSERT_EQ(tracks.size(), 2u);
    const TTrack& m = *tracks[0];
    ASSERT_EQ(m.NumPuntos(), 4);
    EXPECT_TRUE(m.Punto(0)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FALSE(m.Punto(1)->Tiene_Flag(kPuntoEnlazado)) << "no line joins the two parts";
    const TTrack& g = *tracks[1];
    ASSERT_EQ(g.NumPuntos(), 3);
    EXPECT_FALSE(g.Punto(1)->Tiene_Flag(kPuntoEnlazado));
    // 1577872800 is 2020-01-01T10:00:00Z. Point 2 comes from the second gx:Track, at 11:00, so its
    // time is 3600 seconds later: the when elements are paired with the coordinates within each
    // part.
    EXPECT_DOUBLE_EQ(g.Punto(0)->tiempo, 1577872800.0);
    EXPECT_DOUBLE_EQ(g.Punto(2)->tiempo, 1577872800.0 + 3600.0);
    EXPECT_FLOAT_EQ(g.Punto(2)->punto.altitude, 7.0f);
    TDatosXMLGPS estado;
    ASSERT_TRUE(Guarda_Fichero_XML_GPS(estado, TStringNomFitx(P("m.gpx").c_str()), v, error)) << error.c_str();
    // Two tracks of two segments each make four, so the breaks read from KML are carried over into
    // the GPX.
    EXPECT_EQ(Cuenta(test_support::Slurp(P("m.gpx")), "<trkseg>"), 4u);
}

// A KMZ whose document would unpack far beyond what such a document holds (a few kilobytes that grow to
// megabytes of blanks) is refused under the archive bounds before it is read.
TEST_F(DocumentosXML, AKmzBeyondTheArchiveBoundsIsRefusedBeforeReading) {
    const std::string kml = test_support::Slurp(Muestra("kml-points.kml"));
    const size_t cierre = kml.rfind("</kml>");
    ASSERT_NE(cierre, std::string::npos);
    // 4 << 20 is 4194304 blanks, put in before the closing tag, where XML allows white space. The
    // document stays valid, so its size is the one reason to refuse it, as the second half of the
    // test shows by reading it.
    test_support::Spit(P("hinchado.kml"), kml.substr(0, cierre) + std::string(4 << 20, ' ') + kml.substr(cierre));
    VectorS<DString> nombres(1, 1);
    VectorS<TStringNomFitx> fuentes(1, 1);
    DString n("doc.kml");
    nombres.Inserta(&n);
    TStringNomFitx f(P("hinchado.kml").c_str());
    fuentes.Inserta(&f);
    const std::string kmz = P("hinchado.kmz");
    ASSERT_TRUE(Enzipa_Ficheros(TStringNomFitx(kmz.c_str()), nombres, fuentes));
    {
        TVectorElementosGPS v(2, 2, true);
        DString error;
        TDatosXMLGPS estado;
        // The member is turned down by name, and the vector stays empty because nothing of the
        // document was taken in.
        EXPECT_FALSE(Lee_Fichero_XML_GPS(estado, TStringNomFitx(kmz.c_str()), "", v, error));
        EXPECT_STREQ(error.c_str(), "The archive unpacks to more than it may: doc.kml");
        EXPECT_EQ(v.Count(), 0);
    }
    // Bounds that allow it: the same document reads.
    const TLimitesDesenzipa antes = LimitesDesenzipa();
    // The other bounds keep their defaults and just the ratio is raised. Deflate cannot shrink
    // data much beyond 1000 to 1, so 100000 lets this member pass.
    TLimitesDesenzipa amplios;
    amplios.max_ratio = 100000;
    // The bounds hold for the whole program, not for one reading. They are put back at the end,
    // and the checks until then are EXPECTs: an ASSERT would leave the function early and let the
    // next tests run with the wide bounds.
    SetLimitesDesenzipa(amplios);
    TVectorElementosGPS v(2, 2, true);
    DString error;
    TDatosXMLGPS estado;
    EXPECT_TRUE(Lee_Fichero_XML_GPS(estado, TStringNomFitx(kmz.c_str()), "", v, error)) << error.c_str();
    EXPECT_GT(v.Count(), 0);
    SetLimitesDesenzipa(antes);
}

TEST_F(DocumentosXML, AKmlOrKmzWithoutPlacemarksHoldsNoData) {
    const std::string vacio = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>D</name>"
                              "</Document></kml>";
    test_support::Spit(P("doc.kml"), vacio);
    std::string salida;
    // The change of folder makes zip store the bare name doc.kml without a path; && keeps zip from
    // running in another folder if that change fails.
    ASSERT_TRUE(Shell("cd '" + P("") + "' && zip -q e.kmz doc.kml", salida)) << salida;
    for (const char* nombre : {"doc.kml", "e.kmz"}) {
        TVectorElementosGPS v(4, 4, true);
        DString aviso;
        // The same empty document gets two answers. Read into a vector it is a success with an '@'
        // warning and no elements, for the KML and for the KMZ.
        ASSERT_TRUE(Lee(P(nombre), v, aviso)) << nombre << aviso.c_str();
        EXPECT_EQ(v.Count(), 0) << nombre;
        EXPECT_EQ(std::string(aviso.c_str()).rfind("@Orvandal could not read any usefull data from ", 0), 0u)
            << nombre << aviso.c_str();
        TTrack t;
        DString error;
        // A track cannot be made from nothing, so here the reading fails and has to give a reason.
        EXPECT_FALSE(t.LeeEx(TStringNomFitx(P(nombre).c_str()), error, nullptr, false, "")) << nombre;
        EXPECT_GT(error.strlen(), 0) << nombre;
    }
}

TEST_F(DocumentosXML, ACourseFileRefusesMoreThanOneTrackWithTheReason) {
    TVectorElementosGPS v(4, 4, true);
    for (int i = 0; i < 2; ++i) {
        // The two tracks have one point each. What the writer has to object to is their number, so
        // they need no more than that.
        auto* t = new TTrack;
        t->Anyade_Punto(Punto(2.0 + i, 41.0, 1.6e9), -1);
        v.Inserta(t);
    }
    // The writer is reached through a pointer in the table of exchange formats, and calling a null
    // one would crash the whole test program, so this check is fatal.
    ASSERT_NE(FormatosIntercambio().guarda, nullptr);
    for (const char* nombre : {"two.tcx", "two.crs"}) {
        DString error;
        EXPECT_FALSE(FormatosIntercambio().guarda(TStringNomFitx(P(nombre).c_str()), v, error, nullptr));
        EXPECT_NE(std::string(error.c_str()).find("one course"), std::string::npos) << error.c_str();
        // The refusal has to come before the target is created, or an empty or half-written course
        // would be left behind.
        EXPECT_FALSE(test_support::Exists(P(nombre)));
    }
}
