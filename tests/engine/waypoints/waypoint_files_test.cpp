// Waypoint files: the WPT format written and read back, its damaged lines, OziExplorer and LOC samples
// against gpsbabel's reading of them (tests/data/waypoints/make_fixtures.sh), and the saves that must not
// touch the file they refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/progress_monitor.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint_lines.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// The trailing slash lets a sample's name be appended directly; ORVAN_TEST_DATA has to be a string
// literal defined by the build.
const std::string kDatosFiles = std::string(ORVAN_TEST_DATA) + "/waypoints/";

// The shipped datum table, which datum names and conversions of every waypoint test need.
class Datums : public ::testing::Environment {
public:
    // A fatal failure here makes gtest skip the tests altogether, so a lost table shows up as one
    // clear error and not as a wrong datum in many tests.
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
};
// Registration runs during static initialisation, because an environment has to be known before
// RUN_ALL_TESTS starts. gtest takes ownership of the object, so the pointer is kept just to give
// the call a place to run and must not be deleted.
const auto* const kDatums = ::testing::AddGlobalTestEnvironment(new Datums);

// Fixture for tests that read and write files in a temporary folder. It fixes one saving setting
// for the length of a test, so that the result does not depend on the configuration the process
// started with.
class WptFiles : public TempFolderTest {
protected:
    void SetUp() override {
        // Config() is shared by the whole test process, so the old value is kept here and put back
        // in TearDown, which gtest also runs after a failed ASSERT.
        sistema = int(Config().Sistema_Guardar);
        Config().Sistema_Guardar = 1;
    }
    void TearDown() override { Config().Sistema_Guardar = sistema; }

    // Loads a file with no progress monitor and hands back the answer of LeeEx unchanged, with its
    // message in error. With cabecera true the load stops at the header: the extents are filled
    // and the list stays empty.
    bool Carga(TBalizas& lista, const std::string& ruta, DString& error, bool cabecera = false) {
        return lista.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, cabecera, "");
    }

    int sistema = 1;
};

// Appends a waypoint and returns it so that the caller can go on filling its fields. The list
// holds it from Inserta on, so callers must not delete it. Longitude comes before latitude. The
// extents are not updated here: callers that save call Recalcula_Extremos after their last change.
TBaliza* NuevaFiles(TBalizas& lista, double lon, double lat, const char* nombre) {
    auto* b = new TBaliza(&lista);
    b->punto.De_Doubles(lon, lat);
    b->SetSubString(TBaliza::kNombre, nombre);
    lista.Inserta(b, -1, false);
    return b;
}

// Saves three awkward waypoints, looks at the raw text for the escapes and fillers, then loads the
// file into a second list and compares field by field. The text check matters because a writer and
// a reader with the same mistake would still agree with each other.
TEST_F(WptFiles, RoundTripOfNamesDescriptionsTimesAndAltitudes) {
    struct Caso {
        const char* nombre;
        const char* descripcion;
        // Seconds since 1970 in UTC; 0.0 means that the waypoint has no time.
        double tiempo;
        float altitud;
    };
    const Caso casos[] = {
        {"A B", "plain", 1262347200.0, 812.5f},                  // 2010-01-01 12:00:00
        {"Comma, and 100%", "a, b, c%d\r\nnext", 0.0, -9999.0f}, // escapes; no time; no altitude
        {"Longname", "", 0.0, 5.0f},                             // its description is longer than any fixed line buffer
    };
    TBalizas lista;
    std::string larga(3000, 'x');
    for (const Caso& c : casos) {
        TBaliza* b = NuevaFiles(lista, 2.123456, 41.654321, c.nombre);
        // The loop variable is a reference, so comparing addresses picks out the third case. Were
        // c a copy, its address would never equal &casos[2] and the 3000-character text would not
        // be used.
        b->SetSubString(TBaliza::kDescripcion, &c == &casos[2] ? larga.c_str() : c.descripcion);
        b->tiempo = c.tiempo;
        b->punto.altitude = c.altitud;
    }
    lista.Recalcula_Extremos();
    const std::string ruta = P("round.wpt");
    DString error;
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    const std::string texto = Slurp(ruta);
    // A name is one word in this format: the space of "A B" becomes an underscore and short names
    // are filled with underscores to six characters. Reading has to undo both, which the
    // comparison with "A B" below confirms.
    EXPECT_NE(texto.find("W  A_B___ "), std::string::npos);
    // A waypoint without time or altitude still needs its words in the line, since the reader goes
    // by position. Time 0.0 is therefore written as a fixed 1962 stamp and the unknown altitude as
    // -9999.
    EXPECT_NE(texto.find("27-MAR-62 00:00:00 -9999.000000 "), std::string::npos);
    // The description is percent-escaped: a comma becomes %2C, a percent sign %25 and the line
    // break %0D%0A. Without the last one the text would spill onto a second line and be read as
    // another record; spaces stay as they are.
    EXPECT_NE(texto.find("a%2C b%2C c%25d%0D%0Anext"), std::string::npos);
    EXPECT_NE(texto.find(larga), std::string::npos);

    TBalizas leida;
    ASSERT_TRUE(Carga(leida, ruta, error)) << error.c_str();
    ASSERT_EQ(leida.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TBaliza* b = leida.At(i);
        EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), casos[i].nombre);
        EXPECT_STREQ(b->GetSubString(TBaliza::kDescripcion).c_str(), i == 2 ? larga.c_str() : casos[i].descripcion);
        // Six decimals were given, so the tolerance of a millionth of a degree is about the last
        // digit and catches a loss of precision in the text.
        EXPECT_NEAR(b->punto.Longitud(), 2.123456, 1e-6);
        EXPECT_NEAR(b->punto.Latitud(), 41.654321, 1e-6);
        EXPECT_FLOAT_EQ(b->punto.altitude, casos[i].altitud);
    }
    EXPECT_DOUBLE_EQ(leida.At(0)->tiempo, 1262347200.0);
    // The time of a waypoint without one reads back as the stamp's own date, in 1962.
    TTempsUTC t;
    t.SetSegs1970(leida.At(1)->tiempo);
    EXPECT_EQ(t.anyo, 1962);
    // Filling the list during a load must not count as a change by the user.
    EXPECT_FALSE(leida.Modificado());
}

// Feeds small hand-written files to the loader and checks its answer, the number of waypoints
// kept, and the name and symbol of the first. The answer and the list are separate matters: a
// damaged line can make the load answer false while the readable waypoints remain.
TEST_F(WptFiles, LinesOfTheFormat) {
    struct Caso {
        const char* texto;
        bool ok;
        int cuenta;
        const char* nombre; // of the first waypoint
        const char* simbolo;
    };
    const Caso casos[] = {
        // "VOID" reads as an empty name.
        {"G  WGS 84\r\nU  1\r\nW  VOID A 41.5N 2.5E 01-JAN-2010 10:00:00 100.0 d\r\n", true, 1, "", ""},
        // Seven words: a word more before the name, no time, altitude or description.
        {"U  1\r\nW  x NAME A 41.5N 2.5E 01-JAN-2010\r\n", true, 1, "NAME", ""},
        // A template before the first waypoint gives its look to all; a "t" line carries nothing.
        {"U  1\r\nt  anything\r\nw Flag,0,0.0,16777215,255,1,39,,0.0,0,-1,0,0\r\nW  P1 A 41.5N 2.5E 01-JAN-2010 "
         "10:00:00 1.0 d\r\n",
         true, 1, "P1", "Flag"},
        // Too few words: that waypoint is dropped and the load answers false; the others stay.
        {"U  1\r\nW  short A 41.5N\r\nW  good A 41.5N 2.5E 01-JAN-2010 10:00:00 1.0 d\r\n", false, 1, "good", ""},
        // Huge numbers and an unreadable time: the waypoint stays, without them.
        {"U  1\r\nW  big A 41.5N 2.5E 99-XXX-9999 99:99:99 1e400 "
         "d\r\nw ,99999999999,1e300,-5,99999999999,7,999,,1e300,0,100000,100000,9\r\n",
         true, 1, "big", ""},
        // A truncated last line without its end.
        {"U  1\r\nW  one A 41.5N 2.5E 01-JAN-2010 10:00:00 1.0 d\r\nW  tw", false, 1, "one", ""},
        // "$Format" files are not ours.
        {"$FormatUTM\r\n", false, 0, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        // Each case overwrites the same file, while the list and the message are new for every
        // round, so nothing carries over from the case before.
        const std::string ruta = P("case.wpt");
        Spit(ruta, c.texto);
        TBalizas lista;
        DString error;
        EXPECT_EQ(Carga(lista, ruta, error), c.ok) << c.texto;
        // This has to be an ASSERT: with fewer waypoints than expected, At(0) below could reach
        // into an empty list.
        ASSERT_EQ(lista.Count(), c.cuenta) << c.texto;
        // The case without waypoints has null names and no first element, so there is nothing to
        // compare.
        if (c.cuenta > 0) {
            EXPECT_STREQ(lista.At(0)->GetSubString(TBaliza::kNombre).c_str(), c.nombre) << c.texto;
            EXPECT_STREQ(lista.At(0)->GetSubString(TBaliza::kSimbolo).c_str(), c.simbolo) << c.texto;
        }
    }
}

// The W line is present in the file but must not be loaded. The rectangle comes from the z line,
// whose numbers are west, south, east and north: longitude 1 to 3 and latitude 40 to 42. The point
// (2, 41) is inside, and (5, 41) is outside because of its longitude alone.
TEST_F(WptFiles, HeaderOnlyReadsTheExtentsOfTheZLine) {
    const std::string ruta = P("z.wpt");
    Spit(ruta, "z  1.000000,40.000000,3.000000,42.000000\r\nU  1\r\nW  P A 41.5N 2.5E 01-JAN-2010 10:00:00 1 d\r\n");
    TBalizas lista;
    DString error;
    ASSERT_TRUE(Carga(lista, ruta, error, true));
    EXPECT_EQ(lista.Count(), 0);
    ASSERT_TRUE(lista.Rectangulo().Rellenado());
    TPuntoCoord dentro, fuera;
    dentro.De_Doubles(2.0, 41.0);
    fuera.De_Doubles(5.0, 41.0);
    EXPECT_TRUE(lista.Rectangulo().Contiene(dentro));
    EXPECT_FALSE(lista.Rectangulo().Contiene(fuera));
}

TEST(BoundsLine, ReadsFourWholeNumbersOnly) {
    // Route and waypoint files share this line; a damaged one is no rectangle, so the whole file is read.
    struct Caso {
        // The line is passed without its line end. Spaces around the numbers are accepted, while a
        // missing, extra, empty or non-finite number, or a letter after the last digit, refuses
        // it.
        const char* linea;
        bool lee;
    } casos[] = {
        {"z  1.000000,40.000000,3.000000,42.000000", true},
        {"z 1,40,3,42", true},
        {"z  -3.5,-42.25, 1.5 ,40", true},
        {"z  1,40,3", false},
        {"z  1,40,3,42,5", false},
        {"z  1,40,3,42x", false},
        {"z  1,40,nan,42", false},
        {"z  1,40,inf,42", false},
        {"z  1,40,,42", false},
        {"z", false},
        {"", false},
    };
    for (const Caso& c : casos) {
        TRectCoord r;
        TPuntoCoord marca;
        // The marker lies far from the rectangles of the cases. A reader that stored numbers
        // before finding the fault, say 1, 40 and 3 of "z  1,40,3,42x", would lose it, and the
        // check after a refusal would fail.
        marca.De_Doubles(100.0, 10.0);
        r.Incrementa(marca, 0.0, false);
        EXPECT_EQ(Lee_Linea_Extremos(DString(c.linea), r), c.lee) << c.linea;
        if (!c.lee) {
            EXPECT_TRUE(r.Contiene(marca)) << "a refused line leaves the rectangle: " << c.linea;
        }
    }
}

// Goes from rectangle to text, back to a rectangle and to text again. Comparing the two texts
// avoids comparing doubles and still shows that no corner moved.
TEST(BoundsLine, WrittenLineReadsBackToTheSameRectangle) {
    TRectCoord r;
    TPuntoCoord a, b;
    a.De_Doubles(-3.25, 40.5);
    b.De_Doubles(2.75, 42.125);
    // The rectangle grows from empty to hold both points, so the line lists the smaller longitude
    // and latitude first: -3.25, 40.5, then 2.75, 42.125.
    r.Incrementa(a, 0.0, false);
    r.Incrementa(b, 0.0, false);
    DString linea;
    Escribe_Linea_Extremos(r, linea);
    EXPECT_STREQ(linea.c_str(), "z  -3.250000,40.500000,2.750000,42.125000\r\n");
    TRectCoord leido;
    // The writer ends its line with CR LF, while the reader takes a line without its end, so the
    // last two characters are cut off.
    ASSERT_TRUE(Lee_Linea_Extremos(linea.SubString(0, linea.strlen() - 2), leido));
    DString otra;
    Escribe_Linea_Extremos(leido, otra);
    EXPECT_STREQ(otra.c_str(), linea.c_str());
    DString vacia;
    Escribe_Linea_Extremos(TRectCoord(), vacia);
    // An empty rectangle has no extents to tell, so no line at all is written for it.
    EXPECT_EQ(vacia.strlen(), 0);
}

// The look of a waypoint travels in an extra line beside its W line. The first waypoint sets many
// of those fields and the second none, which shows both that they survive and that they do not
// leak into the next waypoint.
TEST_F(WptFiles, ExtensionLineRoundTrip) {
    TBalizas lista;
    TBaliza* b = NuevaFiles(lista, 2.0, 41.0, "Look");
    b->SetSimbolo("Flag");
    b->SetLink("http://example.org/a");
    b->SetRadio(120.0f);
    // Directions are kept in steps of two degrees, so 45 stands for 90 degrees. The numbers set
    // here all differ from one another, so two columns swapped between writer and reader would be
    // noticed.
    b->SetDireccion(45);
    b->SetVelocidad(5);
    b->SetEstiloMarco(2);
    b->SetPosicionEtiqueta(3);
    NuevaFiles(lista, 2.1, 41.1, "Plain");
    lista.Recalcula_Extremos();
    const std::string ruta = P("ext.wpt");
    DString error;
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    TBalizas leida;
    ASSERT_TRUE(Carga(leida, ruta, error)) << error.c_str();
    ASSERT_EQ(leida.Count(), 2);
    const TBaliza* l = leida.At(0);
    EXPECT_STREQ(l->GetSubString(TBaliza::kSimbolo).c_str(), "Flag");
    EXPECT_STREQ(l->GetSubString(TBaliza::kEnlace).c_str(), "http://example.org/a");
    EXPECT_FLOAT_EQ(l->Radio(), 120.0f);
    EXPECT_EQ(l->Direccion(), 45);
    EXPECT_EQ(l->Velocidad(), 5);
    EXPECT_EQ(l->EstiloMarco(), 2);
    EXPECT_EQ(l->PosicionEtiqueta(), 3);
    // The plain waypoint after it does not take its look.
    EXPECT_STREQ(leida.At(1)->GetSubString(TBaliza::kSimbolo).c_str(), "");
}

// gpsbabel's unicsv: No,Latitude,Longitude,Name,... with quoted texts.
struct TFila {
    // A row of the expected results, with the columns the tests use most already converted; campos
    // keeps the raw texts for those that need more.
    double lat, lon;
    std::string nombre;
    std::vector<std::string> campos; // every column, as gpsbabel wrote it
};
// Splits the file by hand into rows and columns. A row ends at the next newline, even between
// quotes, so a fixture must keep each record on one line.
std::vector<TFila> LeeCsv(const std::string& ruta) {
    std::vector<TFila> filas;
    const std::string t = Slurp(ruta);
    // Skips the heading row. For an empty text find gives npos, which plus one wraps to 0; the
    // loop then does not start and no rows come back.
    size_t pos = t.find('\n') + 1;
    while (pos < t.size()) {
        size_t fin = t.find('\n', pos);
        // The last row may lack a newline; it then runs to the end of the text, and the next pos
        // is past the size and ends the loop.
        if (fin == std::string::npos) fin = t.size();
        std::vector<std::string> c;
        std::string campo;
        bool comillas = false;
        for (size_t i = pos; i < fin; ++i) {
            const char ch = t[i];
            // Quotes only switch the state and are not copied, so "a, b" between quotes arrives as
            // one column with its comma.
            if (ch == '"')
                comillas = !comillas;
            else if (ch == ',' && !comillas) {
                c.push_back(campo);
                campo.clear();
            } else if (ch != '\r')
                campo += ch;
        }
        // The last column has no comma after it and is stored here; a row ending in a comma gets
        // an empty last column.
        c.push_back(campo);
        // Blank lines give a single empty column and are dropped by the size check, which also
        // guards c[3]. std::stod throws on an empty text, so a row that is kept must have both
        // coordinates.
        if (c.size() >= 4) filas.push_back({std::stod(c[1]), std::stod(c[2]), c[3], c});
        pos = fin + 1;
    }
    return filas;
}

// Each sample has a CSV beside it with the same name plus ".csv". Equal counts are checked first,
// since matching by name alone would not reveal additional waypoints in the list.
TEST_F(WptFiles, SamplesAgreeWithGpsbabel) {
    for (const char* nombre : {"ozi.wpt", "ozi-color.wpt", "geocaching.loc", "gl.loc"}) {
        TBalizas lista;
        DString error;
        ASSERT_TRUE(Carga(lista, kDatosFiles + nombre, error)) << nombre << ": " << error.c_str();
        const std::vector<TFila> esperado = LeeCsv(kDatosFiles + nombre + ".csv");
        ASSERT_EQ(lista.Count(), int(esperado.size())) << nombre;
        // The list may have been sorted by the settings: match by name.
        for (const TFila& f : esperado) {
            const int i = lista.Busca_Nombre(f.nombre.c_str());
            ASSERT_GE(i, 0) << nombre << " " << f.nombre;
            EXPECT_NEAR(lista.At(i)->punto.Latitud(), f.lat, 1e-6) << f.nombre;
            EXPECT_NEAR(lista.At(i)->punto.Longitud(), f.lon, 1e-6) << f.nombre;
        }
    }
}

TEST_F(WptFiles, OziAltitudesAndDatesAgreeWithGpsbabel) {
    // Columns of ozi-alt.wpt.csv: No, Latitude, Longitude, Name, Altitude, Proximity, Date, Time. The file
    // has -777 ft (no altitude) for one point and no date for another.
    TBalizas lista;
    DString error;
    ASSERT_TRUE(Carga(lista, kDatosFiles + "ozi-alt.wpt", error)) << error.c_str();
    const std::vector<TFila> esperado = LeeCsv(kDatosFiles + "ozi-alt.wpt.csv");
    ASSERT_EQ(lista.Count(), 3);
    for (const TFila& f : esperado) {
        // Columns 4, 6 and 7 are read below, so a row of another shape must stop the test before
        // it is indexed.
        ASSERT_EQ(f.campos.size(), 8u);
        const int i = lista.Busca_Nombre(f.nombre.c_str());
        ASSERT_GE(i, 0) << f.nombre;
        const TBaliza& b = *lista.At(i);
        if (f.campos[4].empty())
            EXPECT_EQ(b.punto.altitude, TBaliza::kAltitudDesconocida) << f.nombre;
        else
            EXPECT_NEAR(b.punto.altitude, std::stod(f.campos[4]), 0.05) << f.nombre;
        if (f.campos[6].empty()) {
            // A missing date may be stored as zero or as a time before 1970, so the check is for
            // anything under one second.
            EXPECT_LT(b.tiempo, 1.0) << f.nombre;
        } else {
            TTempsUTC t;
            t.SetSegs1970(b.tiempo);
            char texto[40];
            // Formats the time as the CSV does, "YYYY/MM/DD HH:MM". The time column is cut to its
            // first five characters to match, so seconds are not compared.
            std::snprintf(texto, sizeof texto, "%04d/%02d/%02d %02d:%02d", t.anyo, t.mes, t.dia, t.hora, t.minuto);
            EXPECT_EQ(std::string(texto), f.campos[6] + " " + f.campos[7].substr(0, 5)) << f.nombre;
        }
    }
}

TEST_F(WptFiles, AnOziLineOfManyCommasReadsQuickly) {
    // 200,000 empty columns: the split of the line must not grow its list a few words at a time.
    const std::string ruta = P("commas.wpt");
    // The line has four real columns followed by 200,000 commas, which makes 200,004 columns in
    // all.
    Spit(ruta, "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nR\r\nR\r\n1,A,41.0,2.0" + std::string(200000, ',') +
                   "\r\n");
    TBalizas lista;
    DString error;
    // steady_clock does not jump when the system time is adjusted, so the measured span is real
    // elapsed time.
    const auto inicio = std::chrono::steady_clock::now();
    // The answer is ignored on purpose: this test is about the time taken and about the waypoint
    // being kept.
    Carga(lista, ruta, error);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_EQ(lista.Count(), 1) << error.c_str();
}

// The first line has exactly ten columns and the second nine. With nine, the text colour is
// present in the line, yet both colours stay at their defaults: they are taken as a pair or not at
// all.
TEST_F(WptFiles, OziColoursNeedTenColumns) {
    const char* cabecera = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
    struct Caso {
        const char* linea;
        bool colores;
    };
    for (const Caso& c :
         {Caso{"1,A,41.0,2.0,,0,1,3,255,65280\r\n", true}, Caso{"1,A,41.0,2.0,,0,1,3,255\r\n", false}}) {
        const std::string ruta = P("c.wpt");
        Spit(ruta, std::string(cabecera) + c.linea);
        TBalizas lista;
        DString error;
        ASSERT_TRUE(Carga(lista, ruta, error)) << error.c_str();
        ASSERT_EQ(lista.Count(), 1);
        // A waypoint built with no data supplies the default colours, so the test need not repeat
        // their values.
        TBaliza defecto;
        if (c.colores) {
            // Colours lose their low bits when stored: 255 is 0x0000FF and keeps the top five bits
            // of its red byte, 0xF8; 65280 is 0x00FF00 and keeps the top six of its green byte,
            // 0xFC00.
            EXPECT_EQ(lista.At(0)->ColorTexto(), 0xF8u);
            EXPECT_EQ(lista.At(0)->ColorFondo(), 0xFC00u);
        } else {
            EXPECT_EQ(lista.At(0)->ColorTexto(), defecto.ColorTexto());
            EXPECT_EQ(lista.At(0)->ColorFondo(), defecto.ColorFondo());
        }
    }
}

// A list remembers that it came from an OziExplorer file. Saving it under a .wpt name is refused
// even for a different path, and the refusal must come before the target is opened for writing, or
// "keep" would be lost.
TEST_F(WptFiles, OziFileIsNotSavedBackAsWpt) {
    TBalizas lista;
    DString error;
    ASSERT_TRUE(Carga(lista, kDatosFiles + "ozi.wpt", error));
    EXPECT_TRUE(lista.EsOzi());
    const std::string ruta = P("copy.wpt");
    Spit(ruta, "keep");
    EXPECT_FALSE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, ""));
    EXPECT_STREQ(error.c_str(), "Orvandal cannot save waypoints in the OZI original format. To save in Orvandal "
                                "format, select 'Save Waypoints As'");
    EXPECT_EQ(Slurp(ruta), "keep");
}

TEST_F(WptFiles, BadOziAndLocFilesGiveClearErrors) {
    struct Caso {
        const char* fichero;
        const char* texto;
        // This one field also fixes the expected answer of the load: an empty text or one starting
        // with "@" means true, anything else, null included, means false.
        const char* error; // the start of the message; null: any
        int cuenta;
    };
    // In "s.wpt" the short line "2,B" ends the reading, so A is kept and C after it is not loaded:
    // the count is 1. The LOC reader instead skips the waypoint without a longitude, goes on to B
    // and reports the skipped one as a warning.
    const Caso casos[] = {
        {"h.wpt", "OziExplorer Waypoint File Version 9\r\nWGS 84\r\n", "Unknown OziExplorer waypoint format", 0},
        {"d.wpt", "OziExplorer Waypoint File Version 1.1\r\nNo Such Datum\r\nR\r\nR\r\n1,A,41,2\r\n", "Unknown datum",
         0},
        {"s.wpt", "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nR\r\nR\r\n1,A,41.0,2.0\r\n2,B\r\n3,C,1,1\r\n",
         "Error in OziExplorer waypoint format", 1},
        {"n.loc", "this is not xml at all <<<", nullptr, 0},
        {"x.loc",
         "<loc><waypoint><name id=\"A\">a</name><coord lat=\"41\"/></waypoint><waypoint><name id=\"B\">b</name>"
         "<coord lat=\"41\" lon=\"2\"/></waypoint></loc>",
         "@1 waypoints without a readable position were skipped", 1},
        // Nothing of the format: an empty file, another format's content under the name.
        {"empty.wpt", "", "No waypoints sections in this file!", 0},
        {"gpx.wpt", "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n<wpt lat=\"41\" lon=\"2\"/>\r\n</gpx>\r\n",
         "No waypoints sections in this file!", 0},
        {"gpx.kml", "<gpx version=\"1.1\"><wpt lat=\"41\" lon=\"2\"/></gpx>", "No waypoints sections in this file!", 0},
        // An OziExplorer file cut inside its header.
        {"c1.wpt", "OziExplorer Waypoint File Version 1.1\r\n", "The OziExplorer waypoint file ends inside", 0},
        {"c2.wpt", "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\n",
         "The OziExplorer waypoint file ends inside", 0},
        {"c3.wpt", "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nRes",
         "The OziExplorer waypoint file ends inside", 0},
        // The whole header and no waypoint: an empty list, opened without a message.
        {"e.wpt", "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n", "", 0},
        {"e2.wpt", "OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nReserved 3\n1,A,41.0,2.0", "", 1},
    };
    for (const Caso& c : casos) {
        const std::string ruta = P(c.fichero);
        Spit(ruta, c.texto);
        TBalizas lista;
        DString error;
        const bool ok = Carga(lista, ruta, error);
        // An empty text or a warning ("@...") goes with a list that opened.
        EXPECT_EQ(ok, c.error != nullptr && (c.error[0] == 0 || c.error[0] == '@'))
            << c.fichero << " " << error.c_str();
        if (c.error && c.error[0]) {
            // rfind with position 0 can match at the start alone, so this is a prefix test; the
            // rest of the message is free to vary.
            EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << error.c_str();
        }
        // Where the wording is not fixed, a refused load must still say something.
        if (!ok && c.error == nullptr) {
            EXPECT_GT(error.strlen(), 0) << c.fichero;
        }
        EXPECT_EQ(lista.Count(), c.cuenta) << c.fichero;
    }
}

// Two ways for a save to fail, an unsupported extension and a cancelled job. In both, the previous
// file must keep its content, so nothing may truncate it before the save is sure to finish.
TEST_F(WptFiles, RefusedSavesLeaveTheFileWhole) {
    TBalizas lista;
    NuevaFiles(lista, 2.0, 41.0, "A");
    DString error;
    for (const char* nombre : {"a.xyz"}) {
        const std::string ruta = P(nombre);
        Spit(ruta, "old content");
        EXPECT_FALSE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << nombre;
        EXPECT_GT(error.strlen(), 0);
        EXPECT_EQ(Slurp(ruta), "old content") << nombre;
    }
    // A stopped save keeps the old file too.
    const std::string ruta = P("stop.wpt");
    Spit(ruta, "old content");
    // The user stopped the whole work this save is a step of.
    TMonitorProc trabajo;
    // The parent is cancelled, not the child handed to the save, so the save has to learn of it
    // through the child monitor.
    trabajo.Cancelar();
    TMonitorProcHijo monitor(&trabajo, 1);
    EXPECT_FALSE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, &monitor, ""));
    EXPECT_EQ(Slurp(ruta), "old content");
}

// The file exists and has content, so the refusal is due to its extension and not to a failed
// opening.
TEST_F(WptFiles, UnknownExtensionIsRefused) {
    TBalizas lista;
    DString error;
    const std::string ruta = P("a.foo");
    Spit(ruta, "x");
    EXPECT_FALSE(Carga(lista, ruta, error));
    EXPECT_EQ(std::string(error.c_str()).rfind("Unknown file format: ", 0), 0u);
}

// A GPX counts as a geocache file by its content, here the groundspeak:cache element. For LOC the
// extension is enough, in capitals too: the test creates no "missing.LOC", yet the answer is true.
TEST_F(WptFiles, GeocacheFilesAreRecognised) {
    const std::string gpx = P("g.gpx"), otro = P("o.gpx");
    Spit(gpx, "<gpx><wpt><extensions><groundspeak:cache/></extensions></wpt></gpx>");
    Spit(otro, "<gpx><wpt/></gpx>");
    EXPECT_TRUE(TBalizas::EsFicheroGeocaches(TStringNomFitx(gpx.c_str())));
    EXPECT_FALSE(TBalizas::EsFicheroGeocaches(TStringNomFitx(otro.c_str())));
    EXPECT_TRUE(TBalizas::EsFicheroGeocaches(TStringNomFitx("missing.LOC")));
}

} // namespace
