// KML documents: the placemark rules of the walk (points, folders, styles, gx:Track, polygons, FsInfo,
// descriptions), the writer (structure, tuples, colour; checked by xmllint and read back by gpsbabel),
// the real KML files of the exchange corpus against gpsbabel, members of archives, and bad input:
// truncated XML, malformed tuples, network-link cycles, depth and schemes, over files and loopback HTTP.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "geodesy/datums.h"
#include "test_support/datum_table.h"
#include "test_support/fixture_table.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/loopback_http_server.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"
#include "tracks/kml_documents.h"
#include "tracks/route.h"
#include "tracks/tracks.h"

namespace {

using test_support::Spit;

// The root binds both the default KML namespace and the gx prefix, so a body may use gx:Track and
// gx:coord and remain well-formed XML. The text ends in exactly eight characters after the body, a
// line break, the closing tag and another line break, which the truncation test counts on.
std::string Kml(const std::string& cuerpo) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
           "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n" +
           cuerpo + "\n</kml>\n";
}

// Expected times go through the program's own ISO 8601 parser, so they have the same epoch and
// unit as the tiempo fields they are compared with. The check is an EXPECT because a gtest ASSERT
// needs a function that returns void; a text that does not parse marks the test as failed and
// still returns a number.
double Segundos(const char* iso) {
    TTempsUTC t;
    EXPECT_TRUE(t.Lee_ISO8601(iso)) << iso;
    return t.Segs1970();
}

// Shared ground of the tests: a temporary folder, the datum table, and one reading state with its
// result vector and error text. These three members outlive a single call, so the tests that read
// several documents in a loop make their own for each pass.
class KmlTest : public test_support::TempFolderTest {
protected:
    // A fatal failure here makes gtest skip the test body, so no document is read without the
    // datum table.
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    // Writes the text as a file of the folder and reads it; the elements go to v.
    bool Lee(const std::string& texto, const char* nombre = "a.kml", const char* contenedor = "Cont") {
        // The file goes to the temporary folder because relative links are resolved against the
        // place of the document; a second call with the same name replaces the file.
        const std::string f = P(nombre);
        Spit(f, texto);
        return LeeFichero(f, contenedor);
    }
    // Reads a file that is already on disk, or a member of an archive, with no progress monitor.
    // It uses the same estado, v and error as Lee.
    bool LeeFichero(const std::string& f, const char* contenedor = "Cont") {
        return Lee_Documento_KML(estado, TStringNomFitx(f.c_str()), contenedor, v, error, nullptr);
    }
    // The cast gives null when element i is not a list, so the tests use it both to reach the list
    // and to check the kind of the element. Track does the same for tracks.
    TBalizas* Lista(int i) const { return dynamic_cast<TBalizas*>(v[i]); }
    TTrack* Track(int i) const { return dynamic_cast<TTrack*>(v[i]); }

    TDatosXMLGPS estado;
    TVectorElementosGPS v{4, 4, true};
    DString error;
};

// ---- Placemarks ----

TEST_F(KmlTest, PointPlacemarkIsAWaypointOfTheContainersList) {
    // The first tuple has blanks around it and two parts, the second has three. Both placemarks
    // sit directly in the Document, so they share one list that takes the Document's name.
    ASSERT_TRUE(Lee(Kml("<Document><name>Doc</name><Placemark><name>Flat</name><Point><coordinates> 7.5,45.25 "
                        "</coordinates></Point></Placemark><Placemark><name>High</name><Point>"
                        "<altitudeMode>absolute</altitudeMode><coordinates>7.6,45.3,812.5</coordinates></Point>"
                        "</Placemark></Document>")))
        << error.c_str();
    ASSERT_EQ(v.Count(), 1) << "the root makes no list of its own when it holds no placemark";
    TBalizas* l = Lista(0);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->Nombre().c_str(), "Doc");
    // Elements that come from a document are flagged as new and yet not as modified.
    EXPECT_TRUE(l->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_FALSE(l->Modificado());
    ASSERT_EQ(l->Count(), 2);
    EXPECT_STREQ(l->At(0)->GetSubString(TBaliza::kNombre).c_str(), "Flat");
    // KML writes longitude first, so 7.5,45.25 has to give longitude 7.5 and latitude 45.25;
    // exchanged parts would fail both checks.
    EXPECT_NEAR(l->At(0)->punto.Longitud(), 7.5, 1e-6);
    EXPECT_NEAR(l->At(0)->punto.Latitud(), 45.25, 1e-6);
    // The value -9999 stands for an unknown altitude, which keeps it apart from a real altitude of
    // 0.
    EXPECT_EQ(l->At(0)->punto.altitude, -9999.0f) << "a two-part tuple gives no altitude";
    EXPECT_FLOAT_EQ(l->At(1)->punto.altitude, 812.5f);
    EXPECT_EQ(l->At(0)->GetPadre(), l);
}

// In folder A the point comes before the line, in folder B after it, and both must give the same
// order: the track first, then the folder's list. This shows that the order of the result does not
// follow the order of placemarks inside a folder.
TEST_F(KmlTest, FoldersGiveListsNamedAfterThemAfterTheirTracks) {
    const char* linea = "<LineString><coordinates>1,2 1.1,2.1</coordinates></LineString>";
    ASSERT_TRUE(Lee(Kml(std::string("<Document><name>D</name>") + "<Folder><name>first</name><name>A</name>" +
                        "<Placemark><name>pa</name><Point><coordinates>1,2</coordinates></Point></Placemark>" +
                        "<Placemark><name>ta</name>" + linea + "</Placemark></Folder>" +
                        "<Folder><name>B</name><Placemark><name>tb</name>" + linea + "</Placemark>" +
                        "<Placemark><name>pb</name><Point><coordinates>3,4</coordinates></Point></Placemark>" +
                        "</Folder></Document>")))
        << error.c_str();
    // Two folders with one track and one list each make four. The Document has no placemark of its
    // own, so it adds no list.
    ASSERT_EQ(v.Count(), 4);
    ASSERT_NE(Track(0), nullptr);
    EXPECT_STREQ(Track(0)->nombre_track.c_str(), "ta");
    EXPECT_TRUE(Track(0)->TieneFlag(TElementoGPS::kFlagNuevo));
    ASSERT_NE(Lista(1), nullptr);
    EXPECT_STREQ(Lista(1)->Nombre().c_str(), "A") << "the last name of a folder names it";
    ASSERT_NE(Track(2), nullptr);
    EXPECT_STREQ(Track(2)->nombre_track.c_str(), "tb");
    ASSERT_NE(Lista(3), nullptr);
    EXPECT_STREQ(Lista(3)->Nombre().c_str(), "B");
    EXPECT_STREQ(Lista(3)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "pb");
}

// Three ways to colour a line: a direct reference to a shared style, a reference through a
// StyleMap, and a style inside the placemark.
TEST_F(KmlTest, LineStyleColourAndStyleMapReferences) {
    ASSERT_TRUE(Lee(Kml("<Document><Style id=\"red\"><LineStyle><color>ff0000ff</color><width>3.7</width></LineStyle>"
                        "</Style><StyleMap id=\"map\"><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair>"
                        "</StyleMap>"
                        "<Placemark><name>styled</name><styleUrl>#red</styleUrl><LineString><coordinates>1,2 3,4"
                        "</coordinates></LineString></Placemark>"
                        "<Placemark><name>mapped</name><styleUrl>#map</styleUrl><LineString><coordinates>1,2 3,4"
                        "</coordinates></LineString></Placemark>"
                        "<Placemark><name>own</name><Style><LineStyle><color>7f00FF00</color></LineStyle></Style>"
                        "<LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark></Document>")))
        << error.c_str();
    ASSERT_EQ(v.Count(), 3);
    // The eight hex digits are taken as one number in the order they are written, so ff0000ff is
    // 0xff0000ff. Upper and lower case digits are equal, as 7f00FF00 shows further down.
    EXPECT_EQ(Track(0)->color.col, 0xff0000ffu);
    EXPECT_NE(Track(1)->color.col, 0xff0000ffu) << "a StyleMap reference finds no style";
    EXPECT_EQ(Track(2)->color.col, 0x7f00ff00u);
    // Just the Style with an id is stored: neither the StyleMap nor the style inside the third
    // placemark adds an entry.
    ASSERT_EQ(estado.estilos.Count(), 1);
    // The width is cut to a whole number: 3.7 gives 3, where rounding would give 4.
    EXPECT_EQ(estado.estilos[0]->ancho, 3);
    EXPECT_EQ(Busca_Estilo_KML(estado, "red"), nullptr) << "only references that begin with # find a style";
    EXPECT_EQ(Busca_Estilo_KML(estado, "#map"), nullptr);
}

// The later definition wins and the store does not grow: after ff000001 and ff000002 under the
// same id there is one entry, holding the second colour. The line has a single tuple, which is
// enough to make a track that carries the colour.
TEST_F(KmlTest, StyleWithTheSameIdReplacesTheStoredOne) {
    ASSERT_TRUE(Lee(Kml("<Document><Style id=\"s\"><LineStyle><color>ff000001</color></LineStyle></Style>"
                        "<Style id=\"s\"><LineStyle><color>ff000002</color></LineStyle></Style>"
                        "<Placemark><styleUrl>#s</styleUrl><LineString><coordinates>1,2</coordinates></LineString>"
                        "</Placemark></Document>")));
    ASSERT_EQ(estado.estilos.Count(), 1);
    EXPECT_EQ(Track(0)->color.col, 0xff000002u);
}

// Three when values meet four coordinates. They are paired by position, the first with the first,
// so the fourth point is left over. The coordinates also mix forms: blanks with altitude, commas,
// and blanks without altitude.
TEST_F(KmlTest, GxTrackTimesGoToThePointsInOrder) {
    ASSERT_TRUE(Lee(Kml("<Placemark><name>T</name><gx:Track><when>2020-01-01T10:00:00Z</when>"
                        "<when>2020-01-01T10:00:05Z</when><when>2020-01-01T10:00:09Z</when>"
                        "<gx:coord>1 2 100</gx:coord><gx:coord>1.001 2.001 110</gx:coord>"
                        "<gx:coord>1.002,2.002</gx:coord><gx:coord>1.003 2.003</gx:coord></gx:Track></Placemark>")))
        << error.c_str();
    // A gx:Track makes just a track, with no list beside it, even in a placemark directly under
    // the root.
    ASSERT_EQ(v.Count(), 1);
    TTrack* t = Track(0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->nombre_track.c_str(), "T");
    ASSERT_EQ(t->NumPuntos(), 4);
    EXPECT_NEAR(t->Punto(0)->tiempo, Segundos("2020-01-01T10:00:00Z"), 1e-3);
    EXPECT_NEAR(t->Punto(1)->tiempo, Segundos("2020-01-01T10:00:05Z"), 1e-3);
    EXPECT_NEAR(t->Punto(2)->tiempo, Segundos("2020-01-01T10:00:09Z"), 1e-3);
    EXPECT_FALSE(t->Punto(3)->Tiempo_Valido()) << "a point without a when of its own stays without time";
    EXPECT_FLOAT_EQ(t->Punto(1)->punto.altitude, 110.0f);
    EXPECT_NEAR(t->Punto(2)->punto.Longitud(), 1.002, 1e-7) << "commas separate gx:coord parts too";
    EXPECT_FALSE(t->Punto(2)->Con_Altitud()) << "two parts give no altitude";
}

TEST_F(KmlTest, DescriptionLongerThanFiftyCharactersLeavesTheLabel) {
    const bool defecto = (TBaliza::AtributosPorDefecto() & TBaliza::kAtrDescripcion) != 0;
    // If the attribute were off by default, the case of 60 characters would pass without the
    // reader having cleared anything, so this is settled first.
    ASSERT_TRUE(defecto) << "new waypoints show their description by default";
    struct Caso {
        int largo;
        // The value the description attribute must have after reading: unchanged at 50 characters,
        // cleared at 60. Lengths between the two are not pinned down here.
        bool bit;
    } casos[] = {{50, defecto}, {60, false}};
    for (const Caso& c : casos) {
        // Each length gets its own vector, state and file, so element 0 is the list of this pass.
        TVectorElementosGPS w(4, 4, true);
        const std::string f = P("d" + std::to_string(c.largo) + ".kml");
        Spit(f, Kml("<Placemark><name>p</name><description>" + std::string(size_t(c.largo), 'x') +
                    "</description><Point><coordinates>1,2</coordinates></Point></Placemark>"));
        TDatosXMLGPS e;
        ASSERT_TRUE(Lee_Documento_KML(e, TStringNomFitx(f.c_str()), "c", w, error, nullptr)) << error.c_str();
        const TBaliza* b = dynamic_cast<TBalizas*>(w[0])->At(0);
        // The long description is still stored whole; just the attribute that shows it is cleared.
        EXPECT_EQ(b->GetSubString(TBaliza::kDescripcion).strlen(), c.largo);
        EXPECT_EQ(b->TieneBit(TBaliza::kAtrDescripcion), c.bit) << c.largo;
    }
}

// Inside CDATA the XML parser leaves both the b tags and the &amp; entity as they are, so it is
// the conversion from HTML that must drop the tags and turn the entity into a plain ampersand.
TEST_F(KmlTest, HtmlDescriptionBecomesPlainTextAndIconTheSymbol) {
    ASSERT_TRUE(Lee(Kml("<Document><Style id=\"i\"><IconStyle><Icon><href>pics/hut.png</href></Icon></IconStyle>"
                        "</Style><Placemark><name>p</name><styleUrl>#i</styleUrl><description><![CDATA[<b>Hut</b> "
                        "&amp; rest]]></description><Point><coordinates>1,2</coordinates></Point></Placemark>"
                        "</Document>")))
        << error.c_str();
    const TBaliza* b = Lista(0)->At(0);
    EXPECT_STREQ(b->GetSubString(TBaliza::kDescripcion).c_str(), "Hut & rest");
    // Outside an archive the icon's href is kept as written, without the document's folder in
    // front. The archive test further down shows the other case.
    EXPECT_STREQ(b->GetSubString(TBaliza::kSimbolo).c_str(), "pics/hut.png");
}

// The line wins over the point of the same placemark. The count of one shows that the point makes
// no list either.
TEST_F(KmlTest, PlacemarkWithPointAndLineGivesOnlyTheTrack) {
    ASSERT_TRUE(Lee(Kml("<Placemark><name>both</name><Point><coordinates>1,2</coordinates></Point><LineString>"
                        "<coordinates>1,2,5 3,4,6</coordinates></LineString></Placemark>")));
    ASSERT_EQ(v.Count(), 1);
    ASSERT_NE(Track(0), nullptr);
    EXPECT_FLOAT_EQ(Track(0)->Punto(1)->punto.altitude, 6.0f);
}

// The line and the polygon of one MultiGeometry go into the same track. The ring opens a new
// segment, which takes its name from the polygon's id.
TEST_F(KmlTest, PolygonRingAfterALineStartsASegmentNamedAfterIt) {
    ASSERT_TRUE(Lee(Kml("<Placemark><MultiGeometry><LineString><coordinates>1,1 2,2</coordinates></LineString>"
                        "<Polygon id=\"lake\"><extrude>1</extrude><outerBoundaryIs><LinearRing><coordinates>"
                        "5,5 6,5 6,6 5,5</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing>"
                        "<coordinates>5.5,5.5 5.6,5.5 5.5,5.5</coordinates></LinearRing></innerBoundaryIs>"
                        "</Polygon></MultiGeometry></Placemark>")))
        << error.c_str();
    TTrack* t = Track(0);
    ASSERT_NE(t, nullptr);
    // Two points of the line and four of the outer ring make six; with the three of the inner ring
    // there would be nine.
    ASSERT_EQ(t->NumPuntos(), 6) << "the inner boundary is not read";
    // Index 2 is the first point of the ring, straight after the two points of the line, and the
    // segment data hangs from that first point.
    ASSERT_NE(t->Punto(2)->tramo, nullptr);
    EXPECT_STREQ(t->Punto(2)->tramo->nombre.c_str(), "lake");
}

// The prefixed element without attributes comes first and must not hide the plain FsInfo that has
// the data. The offsets are seconds from the first time, split by a blank and by a line break: 0,
// 10 and 25 give t0, t0 + 10 and t0 + 25. The fourth point has no offset and stays without time.
TEST_F(KmlTest, FsInfoGivesThePointsTheirTimes) {
    ASSERT_TRUE(Lee(Kml("<Placemark><Metadata><fs:FsInfo xmlns:fs=\"x\"/><FsInfo time_of_first_point="
                        "\"2021-06-01T08:00:00Z\" SecondsFromTimeOfFirstPoint=\"0 10\n25\"/></Metadata>"
                        "<LineString><coordinates>1,1 1.001,1 1.002,1 1.003,1</coordinates></LineString>"
                        "</Placemark>")))
        << error.c_str();
    TTrack* t = Track(0);
    ASSERT_EQ(t->NumPuntos(), 4);
    const double t0 = Segundos("2021-06-01T08:00:00Z");
    EXPECT_NEAR(t->Punto(0)->tiempo, t0, 1e-3);
    EXPECT_NEAR(t->Punto(1)->tiempo, t0 + 10, 1e-3);
    EXPECT_NEAR(t->Punto(2)->tiempo, t0 + 25, 1e-3);
    EXPECT_FALSE(t->Punto(3)->Tiempo_Valido());
}

TEST(KmlCoordinates, TuplesAndTheirFaults) {
    // The table covers a plain tuple, tuples split by mixed white space, a tuple of one part, an
    // empty text and a tuple of four parts. Empty text is no error and gives no points; the
    // surplus fourth part is accepted and still gives one point.
    struct Caso {
        const char* texto;
        bool ok;
        size_t puntos;
    } casos[] = {
        {"1,2", true, 1}, {" 1,2,3\r\n\t4,5 ", true, 2}, {"1,2 3 4,5", false, 1}, {"", true, 0}, {"1,2,3,4", true, 1},
    };
    for (const Caso& c : casos) {
        std::vector<TPuntoKML> p;
        DString error;
        EXPECT_EQ(Lee_Coordenadas_KML(c.texto, p, error), c.ok) << c.texto;
        // The count is checked on failure too: for 1,2 3 4,5 the point before the bad tuple stays
        // in the vector and the one after it is not read. Callers that keep a partial line rely on
        // this.
        EXPECT_EQ(p.size(), c.puntos) << c.texto;
        if (!c.ok) {
            EXPECT_STREQ(error.c_str(), "Error in <coordinates> tag");
        }
    }
}

// ---- Bad input ----

TEST_F(KmlTest, MalformedTupleFailsInMultiGeometryAndIsDroppedInALine) {
    // The third tuple has one part, so reading stops there: 1,2 and 3,4 stay, and the valid 7,8
    // after it is lost as well. In a plain LineString this does not fail the document.
    ASSERT_TRUE(Lee(Kml("<Placemark><LineString><coordinates>1,2 3,4 5 7,8</coordinates></LineString></Placemark>")));
    ASSERT_EQ(Track(0)->NumPuntos(), 2) << "the tuples before the bad one are kept";
    // Valid points at both the document and the folder level come before the bad geometry, so the
    // reading has results to take back when it fails.
    const std::string previo = "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
    for (const char* geometria :
         {"<MultiGeometry><LineString><coordinates>1,2 3</coordinates></LineString></MultiGeometry>",
          "<Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3</coordinates></LinearRing></outerBoundaryIs>"
          "</Polygon>"}) {
        TVectorElementosGPS w(4, 4, true);
        // An element put in beforehand tells apart a vector cut back to its former size, which has
        // one element, from a vector simply emptied, which has none.
        w.Inserta(new TBalizas());
        const std::string f = P("bad.kml");
        Spit(f, Kml("<Document>" + previo + "<Folder>" + previo + "</Folder><Placemark>" + geometria +
                    "</Placemark></Document>"));
        TDatosXMLGPS e;
        DString err;
        EXPECT_FALSE(Lee_Documento_KML(e, TStringNomFitx(f.c_str()), "c", w, err, nullptr)) << geometria;
        EXPECT_STREQ(err.c_str(), "Error in <coordinates> tag");
        EXPECT_EQ(w.Count(), 1) << "what the failed reading made is gone, what was there stays";
    }
}

TEST_F(KmlTest, TruncatedOrMissingDocumentFailsWithAMessage) {
    const std::string entero = Kml("<Document><Placemark><name>p</name><Point><coordinates>1,2</coordinates>"
                                   "</Point></Placemark></Document>");
    // Four cuts: an empty file, 60 bytes, which end inside the namespace value of the root tag
    // (the XML declaration and its line break take 39), the middle of the text, and the whole text
    // less its last eight characters, which lacks just the closing root tag.
    for (size_t corte : {size_t(0), size_t(60), entero.size() / 2, entero.size() - 8}) {
        TVectorElementosGPS w(4, 4, true);
        const std::string f = P("trunc.kml");
        Spit(f, entero.substr(0, corte));
        TDatosXMLGPS e;
        DString err;
        bool ok = Lee_Documento_KML(e, TStringNomFitx(f.c_str()), "c", w, err, nullptr);
        // Whether the parser accepts a cut text is left open; in both outcomes nothing may reach
        // the vector, and a refusal must come with a message.
        if (ok) {
            // A document cut between elements may still parse; it must not invent content.
            EXPECT_EQ(w.Count(), 0) << corte;
        } else {
            EXPECT_GT(err.strlen(), 0) << corte;
            EXPECT_EQ(w.Count(), 0) << corte;
        }
    }
    EXPECT_FALSE(LeeFichero(P("missing.kml")));
    EXPECT_GT(error.strlen(), 0);
    // This device delivers zero bytes without end, so a reader that took it for a file would never
    // reach the end of its input.
    EXPECT_FALSE(LeeFichero("/dev/zero")) << "only ordinary files are read";
}

// The document is parsed first, without a monitor, and the walk is called on its own, so the stop
// can act only on the walk.
TEST_F(KmlTest, StoppedMonitorEndsALargeContainer) {
    std::string cuerpo = "<Document>";
    // The walk looks at the monitor as it counts items, so the container has to be large enough
    // for it to look at least once; a short document could finish before the stop is seen.
    for (int i = 0; i < 1200; ++i)
        cuerpo += "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
    cuerpo += "</Document>";
    const std::string f = P("big.kml");
    Spit(f, Kml(cuerpo));
    TParserXML parser;
    TItemXML raiz("kml");
    ASSERT_TRUE(parser.Lee_Fichero(TStringNomFitx(f.c_str()), raiz, &error));
    const TItemXML* doc = nullptr;
    // The pointer refers to an item inside raiz, so raiz has to live until the last walk below.
    for (int i = 0; i < raiz.Numero_Items(); ++i)
        if (raiz.Item(i).nom == "Document") doc = &raiz.Item(i);
    ASSERT_NE(doc, nullptr);
    // A stop asked of the caller's monitor reaches the walk's counting.
    TMonitorProc padre;
    padre.stop = true;
    TMonitorProcHijo monitor(&padre, 1);
    EXPECT_FALSE(Lee_Contenedor_KML(estado, *doc, v, "c", error, &monitor));
    // A stopped walk leaves no partial list behind.
    EXPECT_EQ(v.Count(), 0);
    TMonitorProc sigue;
    // The same tree, state and vector serve for a second walk after the stopped one, and it gives
    // all 1200 points in one list. So the stopped walk left nothing behind that would disturb a
    // new one.
    EXPECT_TRUE(Lee_Contenedor_KML(estado, *doc, v, "c", error, &sigue));
    ASSERT_EQ(v.Count(), 1);
    EXPECT_EQ(Lista(0)->Count(), 1200);
}

// ---- Network links ----

std::string Enlace(const std::string& href) {
    // The address is put in without escaping, so callers must pass one that has no ampersand or
    // angle bracket.
    return "<NetworkLink><Link><href>" + href + "</href></Link></NetworkLink>";
}
std::string Punto(const char* nombre) {
    // The points all have the same coordinates; the tests tell the documents apart by the name
    // alone.
    return std::string("<Placemark><name>") + nombre + "</name><Point><coordinates>1,2</coordinates></Point>" +
           "</Placemark>";
}

TEST_F(KmlTest, NetworkLinkReadsARelativeFileIntoTheSameResult) {
    // The link sits in a Url element instead of a Link, has blanks around the address, and is
    // relative to the folder of b, not to that of a: from sub, ../c.kml leads to the c.kml beside
    // a.
    Spit(P("sub/b.kml"), Kml("<Document>" + Punto("from b") +
                             "<NetworkLink><Url><href> ../c.kml </href></Url></NetworkLink></Document>"));
    Spit(P("c.kml"), Kml("<Document>" + Punto("from c") + "</Document>"));
    // The last link names c.kml by the path P gives, while b reaches it through sub and two dots.
    // Both must be recognised as the same file, or c would be read twice. A repeated document
    // outside a cycle is skipped without an error, unlike the loops of the next test.
    ASSERT_TRUE(Lee(Kml("<Document>" + Punto("from a") + Enlace("sub/b.kml") + Enlace(P("c.kml")) + "</Document>")))
        << error.c_str();
    // a, then b with the c it links; a's own link to c finds it read already and adds nothing.
    ASSERT_EQ(v.Count(), 3);
    EXPECT_STREQ(Lista(0)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "from a");
    EXPECT_STREQ(Lista(1)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "from b");
    EXPECT_STREQ(Lista(2)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "from c");
}

// A single bad link fails the whole reading, even when the documents before it gave valid points.
TEST_F(KmlTest, NetworkLinkCyclesDepthAndSchemesFailWithAMessage) {
    // The field que labels the case in failure output; mensaje is looked for as a part of the
    // error text, since the full message may hold more.
    struct Caso {
        const char* que;
        std::string texto;
        const char* mensaje;
    };
    // This file links back to two_a.kml, the name under which each case below is written, so it
    // closes the cycle of two files.
    Spit(P("two_b.kml"), Kml("<Document>" + Punto("b") + Enlace("two_a.kml") + "</Document>"));
    // The files run from deep0 to kEnlacesKmlMax + 1, and the last one links to a file that does
    // not exist. The limit has to stop the reading before that point: otherwise the error would be
    // Cannot open file and not the one about nesting.
    for (int i = 0; i < kEnlacesKmlMax + 2; ++i)
        Spit(P("deep" + std::to_string(i) + ".kml"),
             Kml("<Document>" + Punto("d") + Enlace("deep" + std::to_string(i + 1) + ".kml") + "</Document>"));
    const Caso casos[] = {
        {"self", Kml("<Document>" + Punto("a") + Enlace("two_a.kml") + "</Document>"), "NetworkLink loop"},
        {"two files", Kml("<Document>" + Punto("a") + Enlace("two_b.kml") + "</Document>"), "NetworkLink loop"},
        {"deep", Kml(Enlace("deep0.kml")), "NetworkLinks nested too deep"},
        {"file url", Kml(Enlace("file:///etc/hosts")), "NetworkLink not followed"},
        {"ftp", Kml(Enlace("ftp://127.0.0.1/a.kml")), "NetworkLink not followed"},
        {"missing", Kml(Enlace("nowhere.kml")), "Cannot open file"},
    };
    for (const Caso& c : casos) {
        TVectorElementosGPS w(4, 4, true);
        const std::string f = P("two_a.kml");
        // Each pass overwrites two_a.kml with its own text, so the first case links to itself and
        // the second goes through two_b.kml and back.
        Spit(f, c.texto);
        TDatosXMLGPS e;
        DString err;
        EXPECT_FALSE(Lee_Documento_KML(e, TStringNomFitx(f.c_str()), "c", w, err, nullptr)) << c.que;
        EXPECT_NE(std::string(err.c_str()).find(c.mensaje), std::string::npos) << c.que << ": " << err.c_str();
        EXPECT_EQ(w.Count(), 0) << c.que;
        // The state is checked as well as the vector: a failed reading has to leave kml_cadena
        // empty, also when it stops several links deep.
        EXPECT_TRUE(e.kml_cadena.empty()) << c.que;
    }
}

TEST_F(KmlTest, NetworkLinkOverHttpAndItsCycle) {
    // The link b.kml is relative to the address of a.kml, while /loop.kml starts at the server's
    // root. Both must be resolved against the web address of the linking document and not against
    // the local file that started the reading.
    test_support::LoopbackHttpServer servidor({
        {"/a.kml", Kml("<Document>" + Punto("web a") + Enlace("b.kml") + "</Document>")},
        {"/b.kml", Kml("<Document>" + Punto("web b") + "</Document>")},
        {"/loop.kml", Kml("<Document>" + Punto("loop") + Enlace("/loop.kml") + "</Document>")},
    });
    ASSERT_TRUE(servidor.Ok());
    ASSERT_TRUE(Lee(Kml(Enlace(servidor.Url("/a.kml")))));
    // The local file has no placemark, so the two lists come from the two web documents, in the
    // order in which they are linked.
    ASSERT_EQ(v.Count(), 2) << error.c_str();
    EXPECT_STREQ(Lista(0)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "web a");
    EXPECT_STREQ(Lista(1)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "web b");

    TVectorElementosGPS w(4, 4, true);
    const std::string f = P("l.kml");
    // The local file is not a part of the cycle: it links to loop.kml, which links to itself. So
    // the check has to know web addresses as well as file names.
    Spit(f, Kml(Enlace(servidor.Url("/loop.kml"))));
    TDatosXMLGPS e;
    DString err;
    EXPECT_FALSE(Lee_Documento_KML(e, TStringNomFitx(f.c_str()), "c", w, err, nullptr));
    EXPECT_NE(std::string(err.c_str()).find("NetworkLink loop"), std::string::npos) << err.c_str();
    EXPECT_EQ(w.Count(), 0);

    // The local point is read before the link fails, so the empty vector at the end shows that it
    // was taken back.
    Spit(f, Kml(Punto("local") + Enlace(servidor.Url("/missing.kml"))));
    // A fresh state and an emptied error text make sure that the message checked below comes from
    // this reading and not from the loop before it.
    TDatosXMLGPS e2;
    err.Vacia();
    EXPECT_FALSE(Lee_Documento_KML(e2, TStringNomFitx(f.c_str()), "c", w, err, nullptr));
    EXPECT_GT(err.strlen(), 0) << "a link the server does not have fails with the download's message";
    EXPECT_EQ(w.Count(), 0);
}

// ---- Archives ----

TEST_F(KmlTest, DocumentInsideAnArchiveGivesSymbolsInsideIt) {
    // Two kinds of relative address meet in this document. The icon files/pin.png is expected at
    // files/pin.png counted from the top of the archive, whereas the link other.kml is expected
    // beside the document, inside files. With one rule for both, one of the two checks below would
    // fail.
    Spit(P("z/files/doc.kml"),
         Kml("<Document><Style id=\"i\"><IconStyle><Icon><href>files/pin.png</href></Icon></IconStyle></Style>"
             "<Placemark><name>p</name><styleUrl>#i</styleUrl><Point><coordinates>1,2</coordinates></Point>"
             "</Placemark>" +
             Enlace("other.kml") + "</Document>"));
    Spit(P("z/files/other.kml"), Kml(Punto("inside")));
    // The member holds three letters and no image, since just its path is compared.
    Spit(P("z/files/pin.png"), std::string("png"));
    const std::string kmz = P("a.kmz");
    std::string salida;
    // The command changes into z first, so that the member names begin with files/ and not with
    // z/.
    ASSERT_TRUE(test_support::RunCommand("cd '" + P("z") + "' && zip -q -r '" + kmz + "' files", salida)) << salida;
    // The state has to name the archive before the reading starts, as the expected symbol begins
    // with the archive's path.
    estado.archivo_kmz = kmz.c_str();
    // A member is addressed by the archive's path, an exclamation mark, and the member's path with
    // a leading slash.
    ASSERT_TRUE(LeeFichero(kmz + "!/files/doc.kml")) << error.c_str();
    ASSERT_EQ(v.Count(), 2);
    EXPECT_EQ(std::string(Lista(0)->At(0)->GetSubString(TBaliza::kSimbolo).c_str()), kmz + "!/files/pin.png");
    EXPECT_STREQ(Lista(1)->At(0)->GetSubString(TBaliza::kNombre).c_str(), "inside")
        << "a relative link inside an archive names a member beside the document";
}

// ---- Writing ----

class KmlWriterTest : public KmlTest {
protected:
    // Fills the vector in a fixed order: a list, a track, the empty track when asked for, and a
    // route. The structure test takes the track by index 1, so new elements belong after it.
    void Llena(bool con_vacio = true) {
        auto* lista = new TBalizas();
        // The names are full paths, yet the written document must show only Peaks.wpt for the list
        // and, without the extension, Ride for the track.
        lista->SetNombre(TStringNomFitx(P("Peaks.wpt").c_str()));
        auto* b = new TBaliza();
        // The ampersand has to be escaped in the written file and come back as a plain character
        // from both readers.
        b->SetSubString(TBaliza::kNombre, "Col & Hut");
        b->SetSubString(TBaliza::kDescripcion, "saddle");
        b->punto.De_Doubles(7.5, 45.25);
        // The fraction is chosen to tell cutting from rounding: the file must have 2301 and not
        // 2302.
        b->punto.altitude = 2301.9f;
        lista->Inserta(b, -1, false);
        elementos.Inserta(lista);

        auto* t = new TTrack();
        t->SetNombre(TStringNomFitx(P("Ride.trk").c_str()));
        t->descripcion = "morning";
        // The highest byte is 0 here, but the file must have ff123456: the writer makes the colour
        // opaque.
        t->color = TColorIG(0x00123456u);
        for (int i = 0; i < 3; ++i) {
            TPuntVol p;
            // The loop gives 7.000,45.000, then 7.001,44.998 and 7.002,44.996, with altitudes of
            // 100.7, 101.7 and 102.7, which are written as 100, 101 and 102.
            p.punto.De_Doubles(7.0 + i * 0.001, 45.0 - i * 0.002);
            p.punto.altitude = 100.7f + float(i);
            t->Anyade_Punto(p, -1, false);
        }
        elementos.Inserta(t);

        if (con_vacio) {
            // A track without points, to see that the writer keeps its placemark and that our
            // reader makes no element from it.
            auto* vacio = new TTrack();
            vacio->SetNombre(TStringNomFitx(P("Empty.trk").c_str()));
            elementos.Inserta(vacio);
        }

        auto* r = new TRuta();
        r->SetNombre(TStringNomFitx(P("Way.rte").c_str()));
        for (int i = 0; i < 2; ++i) {
            auto* rp = new TBaliza();
            rp->SetSubString(TBaliza::kNombre, i == 0 ? "R1" : "R2");
            rp->punto.De_Doubles(8.0 + i, 46.0);
            r->Inserta(rp, -1, false);
        }
        elementos.Inserta(r);
    }
    TVectorElementosGPS elementos{4, 4, true};
};

TEST_F(KmlWriterTest, DocumentStructureTuplesAndColour) {
    Llena();
    const std::string f = P("out.kml");
    ASSERT_TRUE(Guarda_KML(estado, TStringNomFitx(f.c_str()), elementos, error, nullptr)) << error.c_str();
    const std::string texto = test_support::Slurp(f);
    // After the byte-order mark the writer puts first.
    EXPECT_LE(texto.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"), 3u);
    // The pieces must appear in this order, though other text may stand between them. The last
    // names show how a route is written: a folder with the full file name, its points in it, and
    // after them the line under the name without extension.
    const char* orden[] = {"<kml>",
                           "<Document>",
                           "<name>out.kml</name>",
                           "<Folder>",
                           "<name>Peaks.wpt</name>",
                           "<Placemark>",
                           "<name>Col &amp; Hut</name>",
                           "<description>saddle</description>",
                           "<coordinates>7.5000000",
                           "<name>Ride</name>",
                           "<description>morning</description>",
                           "<color>ff123456</color>",
                           "<tessellate>1</tessellate>",
                           "<coordinates>7.0000000",
                           "<name>Empty</name>",
                           "<name>Way.rte</name>",
                           "<name>R2</name>",
                           "<name>Way</name>",
                           "</kml>"};
    size_t at = 0;
    for (const char* parte : orden) {
        const size_t n = texto.find(parte, at);
        ASSERT_NE(n, std::string::npos) << parte << "\n" << texto;
        // The next search starts after the beginning of this piece, so a piece that is repeated in
        // the file, such as a coordinates tag, cannot match the same place twice.
        at = n + 1;
    }
    // Every tuple: longitude and latitude with 15 decimals, the altitude (when known) in whole metres.
    for (size_t c = texto.find("<coordinates>"); c != std::string::npos; c = texto.find("<coordinates>", c + 1)) {
        // The tuples run up to the next opening angle bracket and are split at white space. The
        // empty track gives an empty text here, so the loop has nothing to check for it.
        const size_t inicio = c + std::strlen("<coordinates>");
        std::istringstream tuplas(texto.substr(inicio, texto.find('<', inicio) - inicio));
        std::string tupla;
        while (tuplas >> tupla)
            EXPECT_TRUE(test_support::RegexMatches(
                tupla, test_support::Regex("-?[0-9]+\\.[0-9]{15},-?[0-9]+\\.[0-9]{15}(,-?[0-9]+)?")))
                << tupla;
    }
    // The point stores 45.25 with a small rounding of its own, about 1.5e-7 degrees, and 15
    // decimals make it visible. The altitude 2301.9 appears as 2301.
    EXPECT_NE(texto.find("45.250000152736902,2301<"), std::string::npos) << "the stored point, not the typed one";
    std::string salida;
    // The option --noout keeps the document itself out of the output, and the errors are sent to
    // the same stream, so a failure prints just what xmllint complains about.
    EXPECT_TRUE(test_support::RunCommand("xmllint --noout '" + f + "' 2>&1", salida)) << salida;

    // Read back by our own reader: the document's tracks first (the empty one makes nothing), then its
    // folders: the list, and the route's line before the list of its points.
    TVectorElementosGPS w(4, 4, true);
    TDatosXMLGPS e;
    ASSERT_TRUE(Lee_Documento_KML(e, TStringNomFitx(f.c_str()), "c", w, error, nullptr)) << error.c_str();
    ASSERT_EQ(w.Count(), 4);
    auto* t = dynamic_cast<TTrack*>(w[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->nombre_track.c_str(), "Ride");
    // The colour does not come back as it was set: 0x00123456 went in and the opaque 0xff123456 is
    // read.
    EXPECT_EQ(t->color.col, 0xff123456u);
    ASSERT_EQ(t->NumPuntos(), 3);
    // The comparison takes the point stored in the source track and not the typed 7.002 and
    // 44.996, because storing already rounds them.
    const TPuntoCoord& escrito = dynamic_cast<TTrack*>(elementos[1])->Punto(2)->punto;
    EXPECT_NEAR(t->Punto(2)->punto.Longitud(), escrito.Longitud(), 1e-6);
    EXPECT_NEAR(t->Punto(2)->punto.Latitud(), escrito.Latitud(), 1e-6);
    EXPECT_FLOAT_EQ(t->Punto(2)->punto.altitude, 102.0f) << "whole metres";
    auto* l = dynamic_cast<TBalizas*>(w[1]);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->Nombre().c_str(), "Peaks.wpt");
    EXPECT_STREQ(l->At(0)->GetSubString(TBaliza::kNombre).c_str(), "Col & Hut");
    EXPECT_FLOAT_EQ(l->At(0)->punto.altitude, 2301.0f);
    ASSERT_NE(dynamic_cast<TTrack*>(w[2]), nullptr);
    // A route does not come back as a route: its line becomes a track of two points and its points
    // a list of two.
    EXPECT_EQ(dynamic_cast<TTrack*>(w[2])->NumPuntos(), 2);
    ASSERT_NE(dynamic_cast<TBalizas*>(w[3]), nullptr);
    EXPECT_EQ(dynamic_cast<TBalizas*>(w[3])->Count(), 2);
}

// A track without points is written and not skipped. Both spellings of an empty element mean the
// same in XML, so either is accepted.
TEST_F(KmlWriterTest, EmptyTrackGivesAnEmptyCoordinatesElement) {
    auto* vacio = new TTrack();
    vacio->SetNombre(TStringNomFitx("Empty.trk"));
    elementos.Inserta(vacio);
    const std::string f = P("empty.kml");
    ASSERT_TRUE(Guarda_KML(estado, TStringNomFitx(f.c_str()), elementos, error, nullptr)) << error.c_str();
    const std::string texto = test_support::Slurp(f);
    EXPECT_TRUE(texto.find("<coordinates></coordinates>") != std::string::npos ||
                texto.find("<coordinates/>") != std::string::npos)
        << texto;
}

TEST_F(KmlWriterTest, StoppedMonitorWritesNothing) {
    Llena();
    const std::string f = P("stopped.kml");
    TMonitorProc padre;
    padre.stop = true;
    TMonitorProcHijo monitor(&padre, 1);
    EXPECT_FALSE(Guarda_KML(estado, TStringNomFitx(f.c_str()), elementos, error, &monitor));
    // The stop must not even leave an empty or partial file under the chosen name.
    EXPECT_FALSE(test_support::Exists(f));
}

TEST_F(KmlWriterTest, GpsbabelReadsBackTheSameContent) {
    // Without the empty track: gpsbabel takes an empty coordinates element for a point at 0,0.
    Llena(false);
    const std::string f = P("babel.kml");
    ASSERT_TRUE(Guarda_KML(estado, TStringNomFitx(f.c_str()), elementos, error, nullptr)) << error.c_str();
    std::string wpt, trk;
    // Without -t gpsbabel gives the waypoints, with it the track points, and the output name -
    // sends them to standard output. Errors join the same text, so a failure shows them.
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -i kml -f '" + f + "' -o unicsv -F - 2>&1", wpt)) << wpt;
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -t -i kml -f '" + f + "' -o unicsv -F - 2>&1", trk)) << trk;
    // The table has six decimals, so the stored 45.250000152736902 reads as 45.250000. The
    // ampersand is a plain character again.
    EXPECT_NE(wpt.find("45.250000,7.500000,\"Col & Hut\",2301.0,\"saddle\""), std::string::npos) << wpt;
    EXPECT_NE(wpt.find("\"R1\""), std::string::npos) << wpt;
    EXPECT_NE(wpt.find("\"R2\""), std::string::npos) << wpt;
    // The track's three points, then the route's line of two.
    EXPECT_NE(trk.find("1,45.000000,7.000000,100.0"), std::string::npos) << trk;
    EXPECT_NE(trk.find("2,44.998000,7.001000,101.0"), std::string::npos) << trk;
    EXPECT_NE(trk.find("3,44.996000,7.002000,102.0"), std::string::npos) << trk;
    // The numbering runs on from the track into the route's line, so its two points are 4 and 5.
    // The check ends at the comma and leaves the altitude field open.
    EXPECT_NE(trk.find("4,46.000000,8.000000,"), std::string::npos) << trk;
    EXPECT_NE(trk.find("5,46.000000,9.000000,"), std::string::npos) << trk;
}

// ---- Real files ----

// The fields of a line of gpsbabel's unicsv output: commas separate, double quotes enclose, "" is a quote.
std::vector<std::string> CamposCsv(const std::string& linea) {
    // Starting with one empty field makes the number of fields the number of separating commas
    // plus one, so a,,b gives three and an empty line gives one. The function sees a single line,
    // so a quoted field cannot run over a line break.
    std::vector<std::string> campos(1);
    bool comillas = false;
    for (size_t i = 0; i < linea.size(); ++i) {
        const char c = linea[i];
        if (comillas) {
            // Inside quotes a quote has to be compared with the character after it: two in a row
            // stand for one quote, and the second is skipped. So the field "a ""b""" reads as a
            // "b". A single one closes the quoted part.
            if (c == '"' && i + 1 < linea.size() && linea[i + 1] == '"') {
                campos.back() += '"';
                ++i;
            } else if (c == '"') {
                comillas = false;
            } else {
                campos.back() += c;
            }
        } else if (c == '"') {
            // From here a comma is text and no longer a separator, until the closing quote.
            comillas = true;
        } else if (c == ',') {
            campos.emplace_back();
        } else if (c != '\r') {
            campos.back() += c;
        }
    }
    return campos;
}

// One point of a unicsv file by its column names; a missing column or an empty field reads as absent.
struct FilaGpsbabel {
    // The two flags tell whether altitud and tiempo mean anything; a 0 in these fields alone does
    // not mean that they were absent.
    double lat = 0, lon = 0;
    std::string nombre;
    bool con_altitud = false, con_tiempo = false;
    double altitud = 0, tiempo = 0;
};

// Reads a table that gpsbabel made from a sample. The columns are found by the names in the first
// line, because their number and order differ between tables.
std::vector<FilaGpsbabel> LeeUnicsv(const std::string& fichero) {
    std::istringstream texto(test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/xml/" + fichero));
    std::string linea;
    std::getline(texto, linea);
    const std::vector<std::string> cabecera = CamposCsv(linea);
    auto columna = [&](const char* nombre) {
        for (size_t i = 0; i < cabecera.size(); ++i)
            if (cabecera[i] == nombre) return int(i);
        // A column that is not in the table gets -1, which campo below turns into an empty text.
        return -1;
    };
    const int lat = columna("Latitude"), lon = columna("Longitude"), nombre = columna("Name"),
              alt = columna("Altitude"), fecha = columna("Date"), hora = columna("Time");
    std::vector<FilaGpsbabel> filas;
    while (std::getline(texto, linea)) {
        if (linea.empty()) continue;
        const std::vector<std::string> c = CamposCsv(linea);
        // Covers both a missing column and a line shorter than the header, so the callers have
        // just one case of absence to look at.
        auto campo = [&](int i) { return i >= 0 && size_t(i) < c.size() ? c[size_t(i)] : std::string(); };
        FilaGpsbabel f;
        // Latitude and longitude must be present: std::stod throws on an empty text, and the
        // exception fails the test.
        f.lat = std::stod(campo(lat));
        f.lon = std::stod(campo(lon));
        f.nombre = campo(nombre);
        f.con_altitud = !campo(alt).empty();
        if (f.con_altitud) f.altitud = std::stod(campo(alt));
        // The time column alone decides whether there is a time, since the date may be left out.
        f.con_tiempo = !campo(hora).empty();
        if (f.con_tiempo) {
            // gpsbabel leaves the date out on 1 January 1970.
            std::string iso = campo(fecha).empty() ? std::string("1970-01-01") : campo(fecha);
            std::replace(iso.begin(), iso.end(), '/', '-');
            // A date 2021/06/05 with the time 08:30:10.500 becomes 2021-06-05T08:30:10Z; the
            // fraction starts at index 8 and is added below as .500, that is 0.5 seconds.
            iso += "T" + campo(hora).substr(0, 8) + "Z";
            const std::string hms = campo(hora);
            f.tiempo = Segundos(iso.c_str()) + (hms.size() > 8 ? std::stod(hms.substr(8)) : 0.0);
        }
        filas.push_back(f);
    }
    return filas;
}

// The parameter is the name of a sample file. The names of its two gpsbabel tables are made from
// it by adding .wpt.unicsv and .trk.unicsv.
class KmlRealFiles : public KmlTest, public ::testing::WithParamInterface<const char*> {};

// What gpsbabel reads and the program's model differ in, and is therefore not compared: the program
// turns descriptions from HTML into plain text.
TEST_P(KmlRealFiles, ReadTheWaypointsAndTrackPointsOfGpsbabel) {
    // The samples shared with the exchange tests are kept once, in tests/data/exchange.
    std::string ruta = std::string(ORVAN_TEST_DATA) + "/xml/" + GetParam();
    if (!std::filesystem::exists(ruta)) ruta = std::string(ORVAN_TEST_DATA) + "/exchange/" + GetParam();
    ASSERT_TRUE(LeeFichero(ruta)) << error.c_str();
    // Lists and tracks alternate in the result, but gpsbabel gives waypoints and track points as
    // two tables. The points are therefore gathered into two flat rows, each in the order of the
    // result, and compared by position. The pointers refer to elements of v, which must not change
    // meanwhile.
    std::vector<const TBaliza*> balizas;
    std::vector<const TPuntVol*> puntos;
    for (int i = 0; i < v.Count(); ++i) {
        if (TBalizas* l = Lista(i))
            for (int j = 0; j < l->Count(); ++j)
                balizas.push_back(l->At(j));
        if (TTrack* t = Track(i))
            for (int j = 0; j < t->NumPuntos(); ++j)
                puntos.push_back(t->Punto(j));
    }
    const std::vector<FilaGpsbabel> wpt = LeeUnicsv(std::string(GetParam()) + ".wpt.unicsv");
    // The sizes have to agree before the loop, which uses the table's index on our points.
    ASSERT_EQ(balizas.size(), wpt.size());
    for (size_t i = 0; i < wpt.size(); ++i) {
        EXPECT_NEAR(balizas[i]->punto.Latitud(), wpt[i].lat, 1e-6) << i;
        EXPECT_NEAR(balizas[i]->punto.Longitud(), wpt[i].lon, 1e-6) << i;
        EXPECT_EQ(std::string(balizas[i]->GetSubString(TBaliza::kNombre).c_str()), wpt[i].nombre) << i;
        if (wpt[i].con_altitud) {
            // The altitudes of gpsbabel's table have one decimal, so rounding alone can make a
            // difference of 0.05; the tolerance is just above that.
            EXPECT_NEAR(balizas[i]->punto.altitude, wpt[i].altitud, 0.051) << i;
        } else {
            EXPECT_EQ(balizas[i]->punto.altitude, -9999.0f) << i;
        }
        // A placemark's TimeStamp.
        if (wpt[i].con_tiempo) {
            EXPECT_NEAR(balizas[i]->tiempo, wpt[i].tiempo, 1.0) << i;
        }
    }
    const std::vector<FilaGpsbabel> trk = LeeUnicsv(std::string(GetParam()) + ".trk.unicsv");
    ASSERT_EQ(puntos.size(), trk.size());
    for (size_t i = 0; i < trk.size(); ++i) {
        EXPECT_NEAR(puntos[i]->punto.Latitud(), trk[i].lat, 1e-6) << i;
        EXPECT_NEAR(puntos[i]->punto.Longitud(), trk[i].lon, 1e-6) << i;
        if (trk[i].con_altitud) {
            EXPECT_NEAR(puntos[i]->punto.altitude, trk[i].altitud, 0.051) << i;
        }
        // For track points a missing time must be missing on both sides. For waypoints above, the
        // time is compared only where gpsbabel has one.
        EXPECT_EQ(puntos[i]->Tiempo_Valido(), trk[i].con_tiempo) << i;
        if (trk[i].con_tiempo) {
            EXPECT_NEAR(puntos[i]->tiempo, trk[i].tiempo, 0.001) << i;
        }
    }
}

TEST_F(KmlTest, GpsbabelsTrackAndMultiGeometryKeepTimesAndSegments) {
    ASSERT_TRUE(LeeFichero(std::string(ORVAN_TEST_DATA) + "/xml/gx-multitrack.kml")) << error.c_str();
    std::vector<TTrack*> tracks;
    // Only the tracks are of interest here, so lists among the elements are passed over.
    for (int i = 0; i < v.Count(); ++i)
        if (TTrack* t = Track(i)) tracks.push_back(t);
    ASSERT_EQ(tracks.size(), 2u);
    // The gx:Track: its times, milliseconds included.
    ASSERT_EQ(tracks[0]->NumPuntos(), 5);
    EXPECT_DOUBLE_EQ(tracks[0]->Punto(1)->tiempo, Segundos("2021-06-05T08:30:10Z") + 0.5);
    // The MultiGeometry: two segments, no line between them.
    ASSERT_EQ(tracks[1]->NumPuntos(), 5);
    // The five points are a segment of two and one of three. The first point of the second
    // segment, at index 2, must not be linked to the one before it, while the point after it must
    // be.
    EXPECT_FALSE(tracks[1]->Punto(2)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_TRUE(tracks[1]->Punto(3)->Tiene_Flag(kPuntoEnlazado));
}

// KML "when" values with zone offsets, dates alone and the other forms of tests/data/kml_times/when.kml,
// read as gpsbabel reads them (when.gpsbabel.csv beside it): a waypoint or track point's UTC time, or none.
TEST_F(KmlTest, WhenValuesReadAsGpsbabelReadsThem) {
    const std::string carpeta = std::string(ORVAN_TEST_DATA) + "/kml_times/";
    std::ifstream csv(carpeta + "when.gpsbabel.csv");
    ASSERT_TRUE(csv.good());
    struct Caso {
        std::string nombre, tiempo;
    };
    // Each line is a name, a comma and a time that may be empty. The line is split at its first
    // comma and quotes are not handled, so a name in this table cannot contain a comma.
    std::vector<Caso> casos;
    for (std::string l; std::getline(csv, l);) {
        const size_t coma = l.find(',');
        ASSERT_NE(coma, std::string::npos) << l;
        casos.push_back({l.substr(0, coma), l.substr(coma + 1)});
    }
    ASSERT_TRUE(LeeFichero(carpeta + "when.kml")) << error.c_str();
    // Ours in the file's order: the waypoints of the document's list, then the track's points.
    struct Nuestro {
        std::string nombre;
        double tiempo;
    };
    std::vector<Nuestro> nuestros;
    TTrack* track = nullptr;
    for (int i = 0; i < v.Count(); ++i) {
        if (TBalizas* l = Lista(i))
            for (int j = 0; j < l->Count(); ++j)
                nuestros.push_back({l->At(j)->GetSubString(TBaliza::kNombre).c_str(), l->At(j)->tiempo});
        if (Track(i) != nullptr) track = Track(i);
    }
    ASSERT_NE(track, nullptr);
    // The table lists the points of the track after the waypoints, under the common name track, so
    // they are added last and under that name.
    for (int j = 0; j < track->NumPuntos(); ++j)
        nuestros.push_back({"track", track->Punto(j)->tiempo});
    ASSERT_EQ(nuestros.size(), casos.size());
    for (size_t i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        EXPECT_EQ(nuestros[i].nombre, c.nombre);
        const double nuestro = nuestros[i].tiempo;
        if (c.tiempo.empty()) {
            // An absent time is recognised by its small value, 1.0 at most, so the table cannot
            // have a case within the first second of 1970.
            EXPECT_LE(nuestro, 1.0) << c.nombre << " keeps no time";
            continue;
        }
        // gpsbabel writes milliseconds only where they are not 0.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        // The seconds are read as a floating-point number so that a fraction is kept, and are
        // added after the conversion, which gets 0 seconds. All six fields must be read, or the
        // case fails at once.
        double sg = 0.0;
        ASSERT_EQ(std::sscanf(c.tiempo.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &mo, &d, &h, &mi, &sg), 6) << c.tiempo;
        EXPECT_NEAR(nuestro, TTempsUTC(y, mo, d, h, mi, 0).Segs1970() + sg, 1e-3) << c.nombre << " " << c.tiempo;
    }
}

// An offset in the basic form "+hhmm" is an hour and minutes to us; gpsbabel 1.8 takes it for hundreds of
// hours, so the case stands here apart from its table.
TEST_F(KmlTest, AnOffsetWithoutColonIsHoursAndMinutes) {
    // The offset is subtracted to get UTC: 02:02:56 less one hour and thirty minutes is 00:32:56
    // on the same day.
    ASSERT_TRUE(Lee(Kml("<Placemark><name>a</name><TimeStamp><when>2010-05-28T02:02:56+0130</when></TimeStamp>"
                        "<Point><coordinates>7,45</coordinates></Point></Placemark>")))
        << error.c_str();
    ASSERT_EQ(v.Count(), 1);
    ASSERT_EQ(Lista(0)->Count(), 1);
    EXPECT_DOUBLE_EQ(Lista(0)->At(0)->tiempo, Segundos("2010-05-28T00:32:56Z"));
}

INSTANTIATE_TEST_SUITE_P(Exchange, KmlRealFiles,
                         ::testing::Values("Placemark-Track-1.kml", "commented_icon.kml", "earth-gc.kml",
                                           "kml-points.kml", "realtime.kml", "gx-multitrack.kml"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // A gtest parameter name may contain only letters, digits and
                             // underscores, so kml-points.kml becomes kml_points_kml. The results
                             // must also differ from one another, which matters when a sample is
                             // added whose name differs from another just in punctuation.
                             std::string n = p.param;
                             // The cast to unsigned char is needed because std::isalnum is
                             // undefined for negative values, which a plain char can have.
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

} // namespace
