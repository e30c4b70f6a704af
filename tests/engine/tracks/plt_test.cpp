// OziExplorer track files: the header and track lines, the point lines (altitudes, breaks), the end of
// the points, errors, and a real file read with the same fixes as gpsbabel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/progress_monitor.h"
#include "geodesy/datums.h"
#include "test_support/datum_table.h"
#include "test_support/fixture_table.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"

namespace {

using test_support::Spit;

class PltTest : public test_support::TempFolderTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    // A file of the header, datum and track lines followed by the point lines.
    static std::string Fichero(const char* cabecera, const std::string& puntos, const char* datum = "WGS 84") {
        return std::string(cabecera) + "\r\n" + datum + "\r\nAltitude is in Feet\r\nReserved 3\r\n" +
               "0,3,255,Morning ride,1,2,3,8421376,0\r\n" + "5\r\n" + puntos;
    }
    bool Lee(const std::string& texto, TTrack& t, DString& error, TMonitorProc* monitor = nullptr,
             bool solo_primero = false) {
        const std::string f = P("t.plt");
        Spit(f, texto);
        return t.Lee_PLT(TStringNomFitx(f.c_str()), error, monitor, solo_primero);
    }
};

constexpr const char* kV1 = "OziExplorer Track Point File Version 1.0";
constexpr const char* kV2 = "OziExplorer Track Point File Version 2.0";

TEST_F(PltTest, TrackLineAndPointsAreRead) {
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(Fichero(kV2, "  47.5, 3.75,0, 1000,39307.3\r\n47.6,3.76,1,-1000\r\n47.7,3.77,0,-984\r\n"
                                 "47.8,3.78\r\n"),
                    t, error))
        << error.c_str();
    EXPECT_EQ(t.ancho, 3);
    EXPECT_STREQ(t.descripcion.c_str(), "Morning ride");
    EXPECT_EQ(t.color.col, 255u);
    EXPECT_EQ(t.tipo_track_plt, 2);
    EXPECT_EQ(t.estilo_relleno_plt, 3);
    EXPECT_EQ(t.color_relleno_plt, 8421376);
    EXPECT_EQ(t.color_relleno, 0xFFFFFFFFu) << "the fill of closed tracks is not the file's fill colour";
    ASSERT_EQ(t.NumPuntos(), 4);
    EXPECT_NEAR(t.Punto(0)->punto.Latitud(), 47.5, 1e-6);
    EXPECT_NEAR(t.Punto(0)->punto.Longitud(), 3.75, 1e-6);
    EXPECT_NEAR(t.Punto(0)->punto.altitude, 304.8, 1e-3);
    // Break code 1 starts a new line: the point before it is not linked to it. -1000 ft (-304.8 m) is
    // no altitude, -984 ft (-299.92 m) is one.
    EXPECT_FALSE(t.Punto(0)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_TRUE(t.Punto(1)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(t.Punto(1)->punto.altitude, -9999.0f);
    EXPECT_NEAR(t.Punto(2)->punto.altitude, -984 * 0.3048, 1e-3);
    // Latitude and longitude only: joined, no altitude.
    EXPECT_TRUE(t.Punto(3)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(t.Punto(3)->punto.altitude, -9999.0f);
    EXPECT_FALSE(t.Punto(3)->Tiempo_Valido());
}

TEST_F(PltTest, MinusSevenSevenSevenFeetIsNoAltitude) {
    // The marker is in feet: in metres it would pass as a plausible -236.8 m.
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(Fichero(kV2, "47.5,3.75,0,-777\r\n47.6,3.76,0,-776\r\n47.7,3.77,0,nan\r\n"), t, error))
        << error.c_str();
    ASSERT_EQ(t.NumPuntos(), 3);
    EXPECT_EQ(t.Punto(0)->punto.altitude, -9999.0f);
    EXPECT_NEAR(t.Punto(1)->punto.altitude, -776 * 0.3048, 1e-3);
    EXPECT_EQ(t.Punto(2)->punto.altitude, -9999.0f);
}

TEST_F(PltTest, AFileCutInsideItsHeaderIsAnError) {
    const std::string entero = Fichero(kV2, "");
    // Cut after each of the first five header lines (the sixth, the point count, may end the file).
    size_t fin = 0;
    for (int lineas = 0; lineas < 5; ++lineas) {
        TTrack t;
        DString error;
        EXPECT_FALSE(Lee(entero.substr(0, fin), t, error)) << lineas;
        EXPECT_GT(error.strlen(), 0) << lineas;
        fin = entero.find("\r\n", fin) + 2;
    }
    TTrack t;
    DString error;
    EXPECT_TRUE(Lee(entero, t, error)) << error.c_str();
}

TEST_F(PltTest, VersionOneFilesCarryNoAltitude) {
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(Fichero(kV1, "47.5,3.75,0,1000\r\n47.6,3.76,0,2000\r\n"), t, error)) << error.c_str();
    ASSERT_EQ(t.NumPuntos(), 2);
    EXPECT_EQ(t.Punto(0)->punto.altitude, -9999.0f);
    EXPECT_EQ(t.Punto(1)->punto.altitude, -9999.0f);
}

TEST_F(PltTest, AnEmptyLineEndsThePoints) {
    TTrack t;
    DString error;
    ASSERT_TRUE(Lee(Fichero(kV2, "47.5,3.75,0,1000\r\n\r\n47.6,3.76,0,2000\r\n"), t, error));
    EXPECT_EQ(t.NumPuntos(), 1);
}

TEST_F(PltTest, FirstPointOnly) {
    std::string puntos;
    for (int i = 0; i < 1000; ++i)
        puntos += "47." + std::to_string(i) + ",3.5,0,100\r\n";
    TTrack t;
    DString error;
    EXPECT_TRUE(Lee(Fichero(kV2, puntos), t, error, nullptr, true));
    EXPECT_EQ(t.NumPuntos(), 1);
}

TEST_F(PltTest, ErrorsKeepThePointsReadBefore) {
    struct Caso {
        std::string texto;
        int puntos;
        const char* error; // start of the error text; null: the datum line follows the language text
    } casos[] = {
        {Fichero(kV2, "47.5,3.75,0,1000\r\n47.6\r\n47.7,3.7\r\n"), 1, "Error reading coordinates"},
        {Fichero(kV2, "47.5,3.75\r\n400,3.7\r\n"), 1, "Error reading coordinates"},
        // Outside the world, though a point word would hold them.
        {Fichero(kV2, "47.5,3.75\r\n95,3.7\r\n"), 1, "Error reading coordinates"},
        {Fichero(kV2, "47.5,3.75\r\n47.46615, 297.0\r\n"), 1, "Error reading coordinates"},
        {Fichero(kV2, "47.5,3.75\r\n47.4,-180.5\r\n"), 1, "Error reading coordinates"},
        {Fichero(kV2, "47.5,3.75\r\n", "Datum of Nowhere"), 0, nullptr},
    };
    for (const Caso& c : casos) {
        TTrack t;
        DString error;
        EXPECT_FALSE(Lee(c.texto, t, error));
        EXPECT_EQ(t.NumPuntos(), c.puntos);
        if (c.error)
            EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << error.c_str();
        else
            EXPECT_NE(std::string(error.c_str()).find("Datum of Nowhere"), std::string::npos) << error.c_str();
    }
    // The world's edges themselves are read.
    TTrack bordes;
    DString error;
    EXPECT_TRUE(Lee(Fichero(kV2, "90,180\r\n-90,-180\r\n"), bordes, error)) << error.c_str();
    EXPECT_EQ(bordes.NumPuntos(), 2);
    TTrack t;
    EXPECT_FALSE(t.Lee_PLT(TStringNomFitx(P("missing.plt").c_str()), error, nullptr, false));
    EXPECT_GT(error.strlen(), 0);
}

TEST_F(PltTest, CancelStopsWithAnError) {
    // A stop asked on the parent before the reading starts its own count.
    TMonitorProc padre;
    padre.Start(100);
    TMonitorProcHijo monitor(&padre, 50);
    padre.Cancelar();
    TTrack t;
    DString error;
    EXPECT_FALSE(Lee(Fichero(kV2, "47.5,3.75\r\n47.6,3.76\r\n"), t, error, &monitor));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_EQ(t.NumPuntos(), 0);
}

TEST_F(PltTest, RealFileMatchesGpsbabel) {
    const std::string base = std::string(ORVAN_TEST_DATA) + "/exchange/20070813_short.plt";
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(base.c_str()), error, nullptr, false, "")) << error.c_str();
    std::vector<test_support::TableLine> esperado;
    for (auto& l : test_support::ReadTable("exchange/20070813_short.plt.unicsv", ','))
        if (l.fields[0] != "No") esperado.push_back(l);
    ASSERT_EQ(size_t(t.NumPuntos()), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) {
        const TPuntVol* p = t.Punto(int(i));
        EXPECT_NEAR(p->punto.Latitud(), esperado[i].Number(1), 1e-6) << i;
        EXPECT_NEAR(p->punto.Longitud(), esperado[i].Number(2), 1e-6) << i;
        EXPECT_NEAR(p->punto.altitude, esperado[i].Number(3), 0.051) << i;
    }
    EXPECT_FALSE(t.Modificado());
}

} // namespace
