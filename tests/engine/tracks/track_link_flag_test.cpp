// The link flag of a track point means the link to the next point in every reader and writer: a
// two-piece line read from GPX, TCX, PLT and TRK, built from exchange points or recorded across a gap
// breaks once, between the last point of the first piece and the first of the second, the distance
// leaves that leg out, and the writers give the two pieces back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "geodesy/datums.h"
#include "model/interfaces/exchange_points.h"
#include "test_support/temp_folder.h"
#include "tracks/gpx_documents.h"
#include "tracks/tracks.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

constexpr double kInicio = 1715000000.0; // 6 May 2024

// Two pieces of three points each along a meridian, about 111 m apart inside a piece and 890 m
// across the break.
const double kLatitudes[6] = {41.000, 41.001, 41.002, 41.010, 41.011, 41.012};
constexpr double kLongitud = 2.0;

// The points i whose link to point i + 1 is broken.
std::vector<int> Cortes(const TTrack& t) {
    std::vector<int> r;
    for (int i = 0; i + 1 < t.NumPuntos(); ++i)
        if (!t.Punto(i)->Tiene_Flag(kPuntoEnlazado)) r.push_back(i);
    return r;
}

std::vector<std::pair<int, int>> Tramos(const TTrack& t) {
    std::vector<std::pair<int, int>> r;
    for (int k = 0; k < t.Num_Tramos(); ++k)
        r.emplace_back(t.Tramo(k)->primero, t.Tramo(k)->ultimo);
    return r;
}

// The number of trkpt elements of each trkseg of a GPX text, in order.
std::vector<int> PuntosPorTrkseg(const std::string& x) {
    std::vector<int> r;
    for (size_t at = x.find("<trkseg"); at != std::string::npos;) {
        const size_t siguiente = x.find("<trkseg", at + 1);
        int n = 0;
        for (size_t p = x.find("<trkpt", at); p != std::string::npos && p < siguiente; p = x.find("<trkpt", p + 1))
            ++n;
        r.push_back(n);
        at = siguiente;
    }
    return r;
}

double Tramo(const TTrack& t, int i) {
    return t.Punto(i)->punto.Distancia(t.Punto(i + 1)->punto, 1);
}

// The line breaks once after point 2, the segment table holds the two pieces and the cumulative
// distance runs over the legs 0-1, 1-2, 3-4 and 4-5 only.
void CompruebaDosPiezas(const TTrack& t, bool con_tramos = true) {
    ASSERT_EQ(t.NumPuntos(), 6);
    EXPECT_EQ(Cortes(t), std::vector<int>{2});
    if (con_tramos) {
        EXPECT_EQ(Tramos(t), (std::vector<std::pair<int, int>>{{0, 2}, {3, 5}}));
    }
    EXPECT_NEAR(t.Punto(2)->distancia, Tramo(t, 0) + Tramo(t, 1), 0.5);
    EXPECT_NEAR(t.Punto(3)->distancia, t.Punto(2)->distancia, 0.01) << "no leg across the break";
    EXPECT_NEAR(t.Punto(5)->distancia - t.Punto(3)->distancia, Tramo(t, 3) + Tramo(t, 4), 0.5);
}

class TrackLinkFlag : public test_support::TempFolderTest {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
    TStringNomFitx F(const char* nombre) const { return TStringNomFitx(P(nombre).c_str()); }
    void Lee(const char* nombre, TTrack& t) {
        DString error;
        ASSERT_TRUE(t.LeeEx(F(nombre), error, nullptr, false, "")) << error.c_str();
        EXPECT_EQ(t.recalcular, 0);
    }
    // The track's GPX document as the save-as writer and as the appending save write it whole.
    void CompruebaGPX(TTrack& t) {
        DString error;
        ASSERT_TRUE(Guarda_GPX_Track(t, F("out.gpx"), error, nullptr)) << error.c_str();
        EXPECT_EQ(PuntosPorTrkseg(Slurp(P("out.gpx"))), (std::vector<int>{3, 3})) << Slurp(P("out.gpx"));
        t.SetNombre(F("whole.gpx"));
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        EXPECT_EQ(PuntosPorTrkseg(Slurp(P("whole.gpx"))), (std::vector<int>{3, 3})) << Slurp(P("whole.gpx"));
    }
};

std::string GpxDosTrkseg() {
    std::string x = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                    "<trk><name>Two</name>";
    for (int i = 0; i < 6; ++i) {
        if (i % 3 == 0) x += "<trkseg>";
        x += "<trkpt lat=\"" + std::to_string(kLatitudes[i]) + "\" lon=\"2.0\"></trkpt>";
        if (i % 3 == 2) x += "</trkseg>";
    }
    return x + "</trk></gpx>\n";
}

TEST_F(TrackLinkFlag, GpxTrksegsBreakTheLineBetweenThemAndAreWrittenBack) {
    Spit(P("two.gpx"), GpxDosTrkseg());
    TTrack t;
    Lee("two.gpx", t);
    CompruebaDosPiezas(t);
    ASSERT_NE(t.Punto(3)->tramo, nullptr) << "the second trkseg starts a segment";
    CompruebaGPX(t);

    // Read back, the written document gives the same line.
    TTrack r;
    Lee("out.gpx", r);
    CompruebaDosPiezas(r);
}

TEST_F(TrackLinkFlag, TcxLapsBreakTheLineBetweenThem) {
    std::string x = "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase "
                    "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"><Activities>"
                    "<Activity Sport=\"Biking\"><Id>2024-05-06T12:53:20Z</Id>";
    for (int i = 0; i < 6; ++i) {
        if (i % 3 == 0) x += "<Lap StartTime=\"2024-05-06T12:53:20Z\"><Track>";
        x += "<Trackpoint><Position><LatitudeDegrees>" + std::to_string(kLatitudes[i]) +
             "</LatitudeDegrees><LongitudeDegrees>2.0</LongitudeDegrees></Position></Trackpoint>";
        if (i % 3 == 2) x += "</Track></Lap>";
    }
    x += "</Activity></Activities></TrainingCenterDatabase>\n";
    Spit(P("two.tcx"), x);
    TTrack t;
    Lee("two.tcx", t);
    CompruebaDosPiezas(t);
    CompruebaGPX(t);
}

TEST_F(TrackLinkFlag, PltBreakCodeOnTheFirstPointOfAPieceBreaksTheLineBeforeIt) {
    std::string x = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                    "0,2,255,Two,0,0,2,8421376\r\n6\r\n";
    for (int i = 0; i < 6; ++i)
        x += std::to_string(kLatitudes[i]) + ",2.0," + (i == 3 ? "1" : "0") + ",-777\r\n";
    Spit(P("two.plt"), x);
    TTrack t;
    Lee("two.plt", t);
    // PLT carries no segment style: one segment, broken in the line.
    CompruebaDosPiezas(t, false);
    CompruebaGPX(t);

    // A break code on the first point has no leg before it to break.
    std::string y = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                    "0,2,255,One,0,0,2,8421376\r\n2\r\n41.0,2.0,1,-777\r\n41.001,2.0,0,-777\r\n";
    Spit(P("one.plt"), y);
    TTrack u;
    Lee("one.plt", u);
    ASSERT_EQ(u.NumPuntos(), 2);
    EXPECT_TRUE(Cortes(u).empty());
}

// The system's own TRK file carries the flag as it is: "N" on the point whose link to the next one is
// broken; writing and reading keep the line.
TEST_F(TrackLinkFlag, TrkCarriesTheBreakOnThePointBeforeItAndReadsItBack) {
    Spit(P("two.gpx"), GpxDosTrkseg());
    TTrack t;
    Lee("two.gpx", t);
    DString error;
    ASSERT_TRUE(t.GravateComo(F("two.trk"), error, nullptr, "")) << error.c_str();
    const std::string texto = Slurp(P("two.trk"));
    std::vector<std::string> letras;
    for (size_t at = texto.find("\nT  "); at != std::string::npos; at = texto.find("\nT  ", at + 1)) {
        const std::string linea = texto.substr(at + 1, texto.find('\n', at + 1) - at - 1);
        letras.push_back(linea.find(" N ") != std::string::npos   ? "N"
                         : linea.find(" s ") != std::string::npos ? "s"
                                                                  : "?");
    }
    EXPECT_EQ(letras, (std::vector<std::string>{"s", "s", "N", "s", "s", "s"})) << texto;
    TTrack r;
    Lee("two.trk", r);
    CompruebaDosPiezas(r);
    CompruebaGPX(r);
}

TEST_F(TrackLinkFlag, ExchangePointsStartANewSegmentAfterTheBreak) {
    TTrack t;
    for (int i = 0; i < 6; ++i) {
        TPuntoIntercambio q;
        q.punto.De_Doubles(kLongitud, kLatitudes[i]);
        q.nuevo_segmento = i == 3;
        t.AnyadePuntoIntercambio(q);
    }
    EXPECT_EQ(Cortes(t), std::vector<int>{2});
    t.recalcular = 1;
    t.Recalculate(true, false, true, nullptr);
    CompruebaDosPiezas(t, false);
    for (int i = 0; i < 6; ++i) {
        TPuntoIntercambio q;
        ASSERT_TRUE(t.PuntoIntercambio(i, q));
        EXPECT_EQ(q.nuevo_segmento, i == 3) << i;
    }
    TResumenTrack r;
    t.Resumen(r);
    EXPECT_EQ(r.segmentos, 2);
    EXPECT_NEAR(r.distancia, Tramo(t, 0) + Tramo(t, 1) + Tramo(t, 3) + Tramo(t, 4), 1.0);
}

// A recording with a gap of 900 s: the point before the gap loses its link, and the GPX documents of
// the appending save and of save-as start the second trkseg at the point after the gap.
TEST_F(TrackLinkFlag, ARecordingGapBreaksTheLineBeforeTheLatePoint) {
    TTrack t;
    t.SetNombre(F("rec.gpx"));
    DString error;
    for (int i = 0; i < 6; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(kLongitud, kLatitudes[i]);
        p.punto.altitude = 100.0f;
        p.tiempo = kInicio + 10.0 * i + (i >= 3 ? 900.0 : 0.0);
        ASSERT_EQ(t.Anyade_Punto_Temps(p, 900.0), i);
        // The first three points are saved before the gap, the rest after it.
        if (i == 2 || i == 5) {
            ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        }
    }
    EXPECT_EQ(Cortes(t), std::vector<int>{2});
    EXPECT_NEAR(t.Punto(3)->distancia, t.Punto(2)->distancia, 0.01);
    EXPECT_EQ(PuntosPorTrkseg(Slurp(P("rec.gpx"))), (std::vector<int>{3, 3})) << Slurp(P("rec.gpx"));
    TTrack r;
    Lee("rec.gpx", r);
    EXPECT_EQ(Cortes(r), std::vector<int>{2});
    EXPECT_EQ(Tramos(r), (std::vector<std::pair<int, int>>{{0, 2}, {3, 5}}));
    CompruebaGPX(t);

    // The gap is a long pause, and splitting by gaps cuts there, in the recording and read back.
    for (TTrack* u : {&t, &r}) {
        EXPECT_TRUE(u->Tiene_Pausa_Larga());
        EXPECT_TRUE(u->Tiene_Hueco());
        std::vector<std::unique_ptr<TTrack>> piezas;
        ASSERT_TRUE(u->Divide(0, piezas, 0));
        ASSERT_EQ(piezas.size(), 2u);
        EXPECT_EQ(piezas[0]->NumPuntos(), 3);
        EXPECT_EQ(piezas[1]->NumPuntos(), 3);
    }
    // A break without a long pause is no gap.
    TTrack s;
    for (int i = 0; i < 6; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(kLongitud, kLatitudes[i]);
        p.tiempo = kInicio + 10.0 * i;
        s.Anyade_Punto(p, -1);
    }
    s.PuntoMod(2)->Pon_Flag(kPuntoEnlazado, false);
    EXPECT_FALSE(s.Tiene_Pausa_Larga());
    EXPECT_FALSE(s.Tiene_Hueco());
}

} // namespace
