// The task of a flight log: C records written from a route and read into one, the track's declared task
// through the IGC writer and reader (also as gpsbabel reads it), and the FAI triangle task of a route.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/temp_folder.h"
#include "tracks/igc_reader.h"
#include "tracks/igc_tasks.h"
#include "tracks/igc_writer.h"
#include "tracks/route.h"
#include "tracks/tracks.h"

namespace {

class IgcTasks : public test_support::TempFolderTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
};

TPuntoCoord Grados(double lat, double lon) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    p.Cambia_Sistema(0, -1);
    return p;
}

void Anyade(TRuta& r, double lat, double lon, const char* nombre) {
    r.Anyade_Punto_Ruta(r.Nuevo_Punto(Grados(lat, lon), nombre));
}

// The lines of a text, without their CR LF.
std::vector<std::string> Lineas(const std::string& s) {
    std::vector<std::string> v;
    size_t desde = 0;
    while (desde < s.size()) {
        size_t fin = s.find('\n', desde);
        if (fin == std::string::npos) fin = s.size();
        std::string l = s.substr(desde, fin - desde);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
        desde = fin + 1;
    }
    return v;
}

TEST_F(IgcTasks, ATaskWrittenAndReadBackKeepsItsPointsNamesNumberAndDeclaration) {
    TRuta r;
    r.SetNombre(TStringNomFitx("Triangle 100"));
    r.numero_tarea = "7";
    r.declaracion = TTempsUTC(2014, 7, 4, 18, 5, 9);
    Anyade(r, 46.20575, 12.576117, "Takeoff");
    Anyade(r, 46.2, 12.5, "South");
    Anyade(r, -45.2, -1.5, "West"); // south and west are points like any other
    Anyade(r, 46.20575, 12.576117, "Landing");
    std::string texto;
    Escribe_Tarea_IGC(r, texto, TTempsLocal(2014, 7, 5, 10, 0, 0));
    const std::vector<std::string> l = Lineas(texto);
    ASSERT_EQ(l.size(), 5u);
    // Declared 4 July 18:05:09 UTC, flight on 5 July, task "0007", four points, the route's name.
    EXPECT_EQ(l[0], "C040714180509050714000704Triangle 100");
    EXPECT_EQ(l[1], "C4612345N01234567ETakeoff");
    EXPECT_EQ(l[3], "C4512000S00130000WWest");
    EXPECT_EQ(texto.find("\r\n"), l[0].size());

    TRuta leida;
    Anyade(leida, 10.0, 10.0, "old"); // the declaration empties the route
    for (size_t i = 0; i < l.size(); ++i)
        Lee_Registro_C_IGC(leida, l[i] + "\r\n", i == 0);
    EXPECT_STREQ(leida.Nombre().c_str(), "Triangle 100");
    EXPECT_STREQ(leida.numero_tarea.c_str(), "0007");
    EXPECT_TRUE(leida.declaracion == r.declaracion);
    ASSERT_EQ(leida.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(leida.At(i)->GetSubString(TBaliza::kNombre).c_str(),
                     r.At(i)->GetSubString(TBaliza::kNombre).c_str())
            << i;
        EXPECT_NEAR(leida.At(i)->punto.Latitud(), r.At(i)->punto.Latitud(), 1e-5) << i;
        EXPECT_NEAR(leida.At(i)->punto.Longitud(), r.At(i)->punto.Longitud(), 1e-5) << i;
    }
    EXPECT_FALSE(leida.Modificado());
}

TEST_F(IgcTasks, TaskNumbersArePaddedAndCutToFourCharacters) {
    const struct {
        const char* numero;
        const char* escrito;
    } kCasos[] = {{"7", "0007"}, {"", "0000"}, {"1234", "1234"}, {"123456", "1234"}, {"AB", "00AB"}};
    for (const auto& c : kCasos) {
        TRuta r;
        r.numero_tarea = c.numero;
        std::string texto;
        Escribe_Tarea_IGC(r, texto, TTempsLocal(2020, 1, 2, 0, 0, 0));
        EXPECT_EQ(texto.substr(19, 6), std::string(c.escrito) + "00") << c.numero;
    }
}

TEST_F(IgcTasks, TwoDigitYearsFiftyToNinetyNineAreOfTheLastCentury) {
    const struct {
        const char* anyo;
        int esperado;
    } kCasos[] = {{"50", 1950}, {"99", 1999}, {"00", 2000}, {"49", 2049}, {"xx", 2000}};
    for (const auto& c : kCasos) {
        TRuta r;
        Lee_Registro_C_IGC(r, std::string("C0102") + c.anyo + "1122330000000001Name\r\n", true);
        EXPECT_EQ(r.declaracion.anyo, c.esperado) << c.anyo;
        EXPECT_EQ(r.declaracion.mes, 2) << c.anyo;
        EXPECT_EQ(r.declaracion.hora, 11) << c.anyo;
    }
    // A short, garbled declaration gives what its digits give.
    TRuta r;
    Lee_Registro_C_IGC(r, "C05", true);
    EXPECT_EQ(r.declaracion.dia, 5);
    EXPECT_STREQ(r.numero_tarea.c_str(), "");
    EXPECT_EQ(r.Nombre().strlen(), 0);
}

TEST_F(IgcTasks, PointRecordsThatAreNoPositionAddNothing) {
    const struct {
        const char* linea;
        bool anyade;
    } kCasos[] = {
        {"C4612345N01234567EName", true},
        {"C4612345S01234567WName", true},
        {"C0000000N01234567EZero latitude", false},
        {"C4612345N00000000EZero longitude", false},
        {"C46123x5N01234567EGarbled", false},
        {"C4660000N01234567EMinutes past 60", false},
        {"C4612345N0123456", false}, // cut short
        {"C", false},
        {"", false},
    };
    for (const auto& c : kCasos) {
        TRuta r;
        Lee_Registro_C_IGC(r, c.linea, false);
        EXPECT_EQ(r.Count(), c.anyade ? 1 : 0) << c.linea;
    }
    TRuta r;
    Lee_Registro_C_IGC(r, "C4612345S01234567WName\r\n", false);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_LT(r.At(0)->punto.Latitud(), 0.0);
    EXPECT_LT(r.At(0)->punto.Longitud(), 0.0);
    EXPECT_STREQ(r.At(0)->GetSubString(TBaliza::kNombre).c_str(), "Name");
}

// A track's declared task goes into the IGC log it is saved as and comes back with it.
TEST_F(IgcTasks, TheTrackTaskTravelsThroughTheFlightLog) {
    TTrack t;
    for (int i = 0; i < 3; ++i) {
        TPuntVol p;
        p.punto = Grados(46.2 + 0.001 * i, 12.5);
        p.punto.altitude = 1000.0f;
        p.tiempo = 1404561600.0 + 10.0 * i; // 5 July 2014 12:00 UTC
        p.Pon_Flag(kPuntoEnlazado, true);
        t.Anyade_Punto(p, -1);
    }
    auto tarea = std::make_unique<TRuta>(&t);
    tarea->numero_tarea = "12";
    tarea->SetNombre(TStringNomFitx("Out and return"));
    Anyade(*tarea, 46.2, 12.5, "Start");
    Anyade(*tarea, 46.5, 12.9, "Turn");
    Anyade(*tarea, 46.2, 12.5, "Goal");
    t.tarea_declarada = std::move(tarea);
    std::string texto;
    DString error;
    ASSERT_TRUE(Guarda_IGC_2(t, texto, error)) << error.c_str();
    // The flight date is the day of the first fix.
    EXPECT_NE(texto.find("050714001203Out and return\r\n"), std::string::npos) << texto;

    TTrack leido;
    ASSERT_TRUE(Lee_IGC_Texto(texto.data(), texto.size(), leido, error)) << error.c_str();
    const auto* ruta = dynamic_cast<const TRuta*>(leido.tarea_declarada.get());
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(ruta->GetPadre(), &leido);
    ASSERT_EQ(ruta->Count(), 3);
    EXPECT_STREQ(ruta->At(1)->GetSubString(TBaliza::kNombre).c_str(), "Turn");
    EXPECT_EQ(leido.NumPuntos(), 3);

    // Opened as a file, the track keeps the task.
    const std::string f = P("task.igc");
    test_support::Spit(f, texto);
    TTrack abierto;
    ASSERT_TRUE(abierto.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << error.c_str();
    ASSERT_NE(abierto.tarea_declarada, nullptr);
    EXPECT_EQ(abierto.tarea_declarada->GetPadre(), &abierto);
    EXPECT_EQ(abierto.tarea_declarada->Count(), 3);
}

// gpsbabel's reading of a hand-written log's task (tests/data/tracks/make_fixtures.sh) is what we read.
TEST_F(IgcTasks, AHandWrittenTaskReadsAsGpsbabelReadsIt) {
    const std::string base = std::string(ORVAN_TEST_DATA) + "/tracks/";
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((base + "task.igc").c_str()), error, nullptr, false, "")) << error.c_str();
    const auto* ruta = dynamic_cast<const TRuta*>(t.tarea_declarada.get());
    ASSERT_NE(ruta, nullptr);
    const std::vector<std::string> filas = Lineas(test_support::Slurp(base + "task.igc.route.csv"));
    ASSERT_EQ(int(filas.size()), ruta->Count() + 1);
    for (int i = 0; i < ruta->Count(); ++i) {
        int n = 0;
        double lat = 0, lon = 0;
        char nombre[32] = {}, descripcion[32] = {};
        ASSERT_EQ(std::sscanf(filas[size_t(i + 1)].c_str(), "%d,%lf,%lf,\"%31[^\"]\",\"%31[^\"]\"", &n, &lat, &lon,
                              nombre, descripcion),
                  5);
        EXPECT_NEAR(ruta->At(i)->punto.Latitud(), lat, 1e-6) << i;
        EXPECT_NEAR(ruta->At(i)->punto.Longitud(), lon, 1e-6) << i;
        EXPECT_STREQ(ruta->At(i)->GetSubString(TBaliza::kNombre).c_str(), descripcion) << i;
    }
    EXPECT_STREQ(ruta->numero_tarea.c_str(), "0007");
}

// A task we write is read by gpsbabel as a route with the same points.
TEST_F(IgcTasks, GpsbabelReadsTheTasksWeWrite) {
    std::string salida;
    if (!test_support::RunCommand("gpsbabel -V 2>&1", salida)) GTEST_SKIP() << "gpsbabel is not installed";
    TTrack t;
    TPuntVol p;
    p.punto = Grados(46.2, 12.5);
    p.tiempo = 1404561600.0;
    p.Pon_Flag(kPuntoEnlazado, true);
    t.Anyade_Punto(p, -1);
    auto tarea = std::make_unique<TRuta>(&t);
    tarea->numero_tarea = "3";
    tarea->declaracion = TTempsUTC(2014, 7, 5, 8, 0, 0);
    Anyade(*tarea, 46.205750, 12.576117, "Takeoff");
    Anyade(*tarea, 46.7123, 13.0111, "North");
    Anyade(*tarea, -0.5, -77.25, "Equator");
    Anyade(*tarea, 46.205750, 12.576117, "Landing");
    t.tarea_declarada = std::move(tarea);
    const std::string f = P("ours.IGC");
    t.SetNombre(TStringNomFitx(f.c_str()));
    DString error;
    ASSERT_TRUE(t.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -r -i igc -f '" + f + "' -o unicsv -F - 2>&1", salida)) << salida;
    const std::vector<std::string> filas = Lineas(salida);
    const TRuta& r = *dynamic_cast<const TRuta*>(t.tarea_declarada.get());
    ASSERT_EQ(int(filas.size()), r.Count() + 1) << salida;
    for (int i = 0; i < r.Count(); ++i) {
        int n = 0;
        double lat = 0, lon = 0;
        char nombre[32] = {}, descripcion[32] = {};
        ASSERT_EQ(std::sscanf(filas[size_t(i + 1)].c_str(), "%d,%lf,%lf,\"%31[^\"]\",\"%31[^\"]\"", &n, &lat, &lon,
                              nombre, descripcion),
                  5)
            << filas[size_t(i + 1)];
        // Thousandths of a minute: 1.7e-5 degree.
        EXPECT_NEAR(lat, r.At(i)->punto.Latitud(), 1e-5) << i;
        EXPECT_NEAR(lon, r.At(i)->punto.Longitud(), 1e-5) << i;
        EXPECT_STREQ(descripcion, r.At(i)->GetSubString(TBaliza::kNombre).c_str()) << i;
    }
}

TEST_F(IgcTasks, FaiTrianglesSetRadiiAndStayClosed) {
    TRuta r;
    Anyade(r, 46.0, 12.0, "A");
    Anyade(r, 46.2, 12.0, "B");
    Anyade(r, 46.1, 12.3, "C");
    Anyade(r, 46.0, 12.0, "D");
    r.TeModifique(TeModifiqueParam(0));
    DString error;
    TValCampo uno;
    uno.SetInteger(1);
    ASSERT_TRUE(r.Modifica_Campo_Global2(TEnumCampo(1207), uno, error));
    const float kRadios[] = {2500.0f, 400.0f, 400.0f, 2500.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(r.At(i)->Radio(), kRadios[i]) << i;
    // End points once, the others twice.
    EXPECT_NEAR(r.Distancia_Optimizada(), r.Longitud_Total() - 2 * 2500.0 - 4 * 400.0, 1.0);

    // Moving the first point drags the last one with it, and the other way round.
    r.At(0)->punto = Grados(45.9, 11.9);
    r.TeModifique(TeModifiqueParam(0));
    EXPECT_NEAR(r.At(3)->punto.Latitud(), 45.9, 1e-6);
    EXPECT_NEAR(r.At(3)->punto.Longitud(), 11.9, 1e-6);
    r.At(3)->punto = Grados(45.8, 11.8);
    r.TeModifique(TeModifiqueParam(0));
    EXPECT_NEAR(r.At(0)->punto.Latitud(), 45.8, 1e-6);

    // Setting the flag to 0 leaves the radii.
    TValCampo cero;
    cero.SetInteger(0);
    ASSERT_TRUE(r.Modifica_Campo_Global2(TEnumCampo(1207), cero, error));
    EXPECT_FLOAT_EQ(r.At(0)->Radio(), 2500.0f);

    // Five points are not kept closed.
    TRuta cinco;
    for (int i = 0; i < 5; ++i)
        Anyade(cinco, 46.0 + 0.1 * i, 12.0, "P");
    ASSERT_TRUE(cinco.Modifica_Campo_Global2(TEnumCampo(1207), uno, error));
    cinco.At(0)->punto = Grados(45.0, 11.0);
    cinco.TeModifique(TeModifiqueParam(0));
    EXPECT_NEAR(cinco.At(4)->punto.Latitud(), 46.4, 1e-6);
}

} // namespace
