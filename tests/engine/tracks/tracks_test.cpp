// Tracks opened by extension, the IGC reader, the summary and its fields, and the track listing test.
#include <gtest/gtest.h>

#include <string>

#include "geodesy/datums.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/igc_reader.h"
#include "tracks/track_summary.h"
#include "tracks/tracks.h"
#include "tracks/xml_documents.h"

namespace {

// Opens sample and hand-written tracks through LeeEx, which picks a reader from the file's
// extension, and compares points, name, flags and error text with what is expected. Further tests
// build tracks in memory and ask for their summary, their point names and whether a listing shows
// them. Two pieces of state are shared beyond a single test: the datum table, loaded by the tests
// that need it, and the configuration, which the listing test changes and must put back.
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/exchange/";

// A valid B record at hh:mm:ss.
std::string B(const char* hhmmss, const char* resto = "4612345N01234567EA0123401300") {
    // The default remainder reads as latitude 46 degrees 12.345 minutes north, longitude 12
    // degrees 34.567 minutes east, validity A, pressure altitude 1234 m and GNSS altitude 1300 m.
    // The expected values in the reader test are worked out from these digits.
    return std::string("B") + hhmmss + resto + "\r\n";
}

// Feeds the IGC text straight to the parser, so neither a file nor the choice by extension is
// involved.
TEST(IgcReader, FixesAreDatedAcrossMidnightAndBrokenRecordsSkipped) {
    // The header dates the flight 31 December 2012. Three fixes are good, three B records are each
    // broken in a different way, and the closing G line is not a B record, so it counts as
    // neither.
    const std::string texto = "AXXX001\r\nHFDTEDATE:311212,01\r\n" + B("235958") +
                              "B2359594612345N01234567EA\r\n"           // cut short
                              + B("2359x9") +                           // not a time
                              "B0000004699999N01234567EA0123401300\r\n" // minutes 99.999
                              + B("000001") + B("000002", "4612345N01234567WV0123400000") + "GABCDEF\r\n";
    TTrack t;
    DString error;
    int32_t rotos = 0;
    ASSERT_TRUE(Lee_IGC_Texto(texto.data(), texto.size(), t, error, &rotos)) << error.c_str();
    EXPECT_EQ(rotos, 3);
    ASSERT_EQ(t.NumPuntos(), 3);
    const double medianoche = 1356998400.0; // 2013-01-01T00:00:00Z
    // 23:59:58 belongs to the header's day. The next good fix, 00:00:01, has an earlier time of
    // day, so it must be dated one day later instead of jumping back almost 24 hours.
    EXPECT_DOUBLE_EQ(t.Punto(0)->tiempo, medianoche - 2);
    EXPECT_DOUBLE_EQ(t.Punto(1)->tiempo, medianoche + 1);
    // 46 + 12.345 / 60 is 46.20575 degrees. The tolerance is there because a position is held in
    // whole units, not as the exact decimal value.
    EXPECT_NEAR(t.Punto(0)->punto.Latitud(), 46 + 12.345 / 60, 2e-7);
    EXPECT_NEAR(t.Punto(0)->punto.Longitud(), 12 + 34.567 / 60, 2e-7);
    EXPECT_FLOAT_EQ(t.Punto(0)->punto.altitude, 1300.0f); // GNSS altitude
    EXPECT_FLOAT_EQ(t.Punto(2)->punto.altitude, 1234.0f); // pressure altitude when GNSS is 0
    // This record has W instead of E, hence the minus sign. It also carries validity V, which must
    // not cause the fix to be dropped.
    EXPECT_NEAR(t.Punto(2)->punto.Longitud(), -(12 + 34.567 / 60), 2e-7);
}

TEST(IgcReader, AFileWithoutAValidFixFailsWithItsName) {
    test_support::TempFolder tmp;
    // The broken case holds only unusable B records: one too short, one with validity X and one
    // made of letters. The binary case passes an explicit length because its first byte is NUL,
    // which would otherwise end the string at once.
    const struct {
        const char* nombre;
        std::string contenido;
    } kCasos[] = {
        {"empty.igc", ""},
        {"header.igc", "AXXX\r\nHFDTE010112\r\n"},
        {"broken.igc", "B12\r\nB1200004612345N01234567EX0123401300\r\nBzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\r\n"},
        {"binary.igc", std::string("\0\xff\x01B\0", 5)},
    };
    for (const auto& c : kCasos) {
        const std::string ruta = tmp.Path(c.nombre);
        test_support::Spit(ruta, c.contenido);
        TTrack t;
        t.SetNombre(TStringNomFitx("keep.trk"));
        DString error;
        EXPECT_FALSE(t.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "")) << c.nombre;
        EXPECT_NE(std::string(error.c_str()).find(c.nombre), std::string::npos) << error.c_str();
        EXPECT_EQ(t.NumPuntos(), 0);
        EXPECT_STREQ(t.Nombre().c_str(), "keep.trk"); // a failed read leaves the track as it was
    }
}

// Each case gives a path, whether it opens, and one text that serves as the expected name or the
// expected error.
TEST(TrackOpening, ChoosesTheReaderByExtension) {
    ASSERT_TRUE(test_support::LoadDatumTable()); // the exchange documents' waypoint lists measure their extent
    test_support::TempFolder tmp;
    const std::string kDesconocido = "Unknown file format opening track: ";
    const struct {
        std::string ruta;
        bool abre;
        std::string resultado; // the track's name after an open, else the error text
    } kCasos[] = {
        {kDatos + "27GLQKF3.igc", true, kDatos + "27GLQKF3.igc"},
        // Waypoints and routes besides the track: a save must not overwrite them.
        {kDatos + "gdb-sample.gpx", true, kDatos + "gdb-sample.trk"},
        {kDatos + "bike.tcx", true, kDatos + "bike.tcx"},
        {kDatos + "Placemark-Track-1.kml", true, kDatos + "Placemark-Track-1.kml"},
        {kDatos + "route.gpx", false, "No trk sections in this file!"},
        {tmp.Path("x.doc"), false, kDesconocido + tmp.Path("x.doc")},
        {tmp.Path("noext"), false, kDesconocido + tmp.Path("noext")},
        // The file layer's wording of a missing file depends on the language texts loaded: only the path is
        // checked.
        {tmp.Path("x.btrk"), false, tmp.Path("x.btrk")},
    };
    for (const auto& c : kCasos) {
        TTrack t;
        // Set beforehand so that the Modificado check below proves a successful open clears the
        // flag; on a fresh track it could pass without that.
        t.PonFlag(TElementoGPS::kFlagModificado, true);
        DString error;
        EXPECT_EQ(t.LeeEx(TStringNomFitx(c.ruta.c_str()), error, nullptr, false, ""), c.abre) << c.ruta;
        if (c.abre) {
            EXPECT_GT(t.NumPuntos(), 0) << c.ruta;
            EXPECT_STREQ(t.Nombre().c_str(), c.resultado.c_str());
            EXPECT_FALSE(t.Modificado());
        } else {
            // A leading slash marks an expected text that is only a path, to be found somewhere
            // inside the message. The other error texts begin with a letter and must match in
            // full.
            if (c.resultado.front() == '/')
                EXPECT_NE(std::string(error.c_str()).find(c.resultado), std::string::npos) << error.c_str();
            else
                EXPECT_EQ(std::string(error.c_str()), c.resultado);
        }
    }
    // A TRK file goes to the TRK reader: a missing one fails with a reason.
    TTrack t;
    DString error;
    EXPECT_FALSE(t.LeeEx(TStringNomFitx(tmp.Path("x.trk").c_str()), error, nullptr, false, ""));
    EXPECT_GT(error.strlen(), 0);
}

// A track saved as BTRK opens again through the dispatch with its points, times and name.
TEST(TrackOpening, ABinaryTrackOpensThroughTheDispatch) {
    test_support::TempFolder tmp;
    DString error;
    TTrack t;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((kDatos + "27GLQKF3.igc").c_str()), error, nullptr, false, "")) << error.c_str();
    const TStringNomFitx binario(tmp.Path("vuelo.btrk").c_str());
    ASSERT_TRUE(t.GravateComo(binario, error, nullptr, "")) << error.c_str();
    TTrack leido;
    ASSERT_TRUE(leido.LeeEx(binario, error, nullptr, false, "")) << error.c_str();
    ASSERT_EQ(leido.NumPuntos(), t.NumPuntos());
    // First, middle and last point stand for the whole track. Times and coordinates are compared
    // exactly, since the binary format must not round them.
    for (int i : {0, t.NumPuntos() / 2, t.NumPuntos() - 1}) {
        EXPECT_EQ(leido.Punto(i)->tiempo, t.Punto(i)->tiempo) << i;
        EXPECT_EQ(leido.Punto(i)->punto.lon, t.Punto(i)->punto.lon) << i;
        EXPECT_EQ(leido.Punto(i)->punto.lat, t.Punto(i)->punto.lat) << i;
    }
    EXPECT_STREQ(leido.Nombre().c_str(), binario.c_str());
    EXPECT_EQ(leido.recalcular, 0);
    EXPECT_FALSE(leido.Modificado());
}

// Every reader's track is recalculated when opened: distances, statistics and the start and end
// markers are there at once, and the track stays unmodified. "/noRecalc" and the header-only read
// leave the points as read, still due for a recalculation.
TEST(TrackOpening, RecalculatesUnlessTheOptionsSayNot) {
    const char* kFicheros[] = {"27GLQKF3.igc", "20070813_short.plt", "gdb-sample.gpx", "bike.tcx",
                               "Placemark-Track-1.kml"};
    ASSERT_TRUE(test_support::LoadDatumTable()); // the PLT reader names its datum
    for (const char* f : kFicheros) {
        const TStringNomFitx ruta((kDatos + f).c_str());
        DString error;
        TTrack t;
        ASSERT_TRUE(t.LeeEx(ruta, error, nullptr, false, "")) << f << " " << error.c_str();
        // With a single point, the start and end markers checked below would fall on the same
        // point.
        ASSERT_GE(t.NumPuntos(), 2) << f;
        EXPECT_EQ(t.recalcular, 0) << f;
        EXPECT_EQ(t.estadisticas_pendientes, 0) << f;
        EXPECT_GT(t.distancia_2d, 0.0f) << f;
        // Each point carries its distance from the start, so the last one must agree with the
        // track's 3D total.
        EXPECT_FLOAT_EQ(t.Punto(t.NumPuntos() - 1)->distancia, t.distancia_3d) << f;
        const TRkBaliza* inicio = t.Punto(0)->baliza.get();
        const TRkBaliza* fin = t.Punto(t.NumPuntos() - 1)->baliza.get();
        ASSERT_NE(inicio, nullptr) << f;
        ASSERT_NE(fin, nullptr) << f;
        EXPECT_STREQ(inicio->GetSubString(TBaliza::kSimbolo).c_str(), "Flag_green") << f;
        EXPECT_STREQ(fin->GetSubString(TBaliza::kSimbolo).c_str(), "Flag_red") << f;
        EXPECT_FALSE(t.Modificado()) << f;

        // Each pass tests one way of skipping the recalculation: first the option text on a full
        // read, then the header-only flag with empty options.
        for (const bool cabecera : {false, true}) {
            TTrack leido;
            ASSERT_TRUE(leido.LeeEx(ruta, error, nullptr, cabecera, cabecera ? "" : "/ab /noRecalc"))
                << f << " " << error.c_str();
            // For these formats a header-only read still brings in every point; only the derived
            // values are missing.
            EXPECT_EQ(leido.NumPuntos(), t.NumPuntos()) << f;
            EXPECT_EQ(leido.recalcular, 1) << f;
            EXPECT_EQ(leido.distancia_2d, 0.0f) << f;
            // A KML placemark's track is recalculated by the KML reader itself as it is read.
            if (TStringNomFitx(f).es_extension("KML")) continue;
            EXPECT_EQ(leido.Punto(0)->baliza, nullptr) << f;
            EXPECT_TRUE(leido.marcas.empty()) << f;
        }
    }
}

TEST(TrackSummary, CountsTimesDistanceAndFirstPoint) {
    TTrack t;
    TResumenTrack r;
    // A track without points gives an empty summary, and its start and duration read as "--" while
    // the call still returns true.
    t.Resumen(r);
    EXPECT_TRUE(r.Vacio());
    EXPECT_FALSE(r.primero.Rellenado());
    TValCampo v;
    const TParamsRetValCampo p;
    ASSERT_TRUE(Val_Campo_Resumen(r, CAMPO_INICIO_TRACK, v, p));
    EXPECT_STREQ(v.texto.c_str(), "--");
    ASSERT_TRUE(Val_Campo_Resumen(r, CAMPO_DURACION_TRACK, v, p));
    EXPECT_STREQ(v.texto.c_str(), "--");

    // The first point has time 0, which means no time, and the last one opens a second segment.
    const struct {
        double lat, lon, tiempo;
        bool segmento;
    } kPuntos[] = {
        {0.0, 0.0, 0.0, false}, {0.0, 0.01, 1000.0, false}, {0.0, 0.02, 4723.0, false}, {1.0, 1.0, 8000.0, true}};
    for (const auto& k : kPuntos) {
        TPuntoIntercambio q;
        q.punto.De_Doubles(k.lon, k.lat);
        q.tiempo = k.tiempo;
        q.nuevo_segmento = k.segmento;
        t.AnyadePuntoIntercambio(q);
    }
    // The summary filled from the empty track is reused, so this call must replace its earlier
    // contents.
    t.Resumen(r);
    EXPECT_EQ(r.puntos, 4);
    EXPECT_EQ(r.segmentos, 2);
    EXPECT_DOUBLE_EQ(r.inicio, 1000.0); // the first timed point
    EXPECT_DOUBLE_EQ(r.fin, 8000.0);
    // The leg to the fourth point, more than 150 km, would swamp the total if segment gaps were
    // counted.
    EXPECT_NEAR(r.distancia, 2 * 1113.2, 5.0); // two steps of 0.01 degree on the equator; no jump between segments
    EXPECT_EQ(r.primero.lat, t.Punto(0)->punto.lat);
    ASSERT_TRUE(Val_Campo_Resumen(r, CAMPO_DURACION_TRACK, v, p));
    // 8000 - 1000 = 7000 seconds, which is 1 hour (3600), 56 minutes (3360) and 40 seconds.
    EXPECT_STREQ(v.texto.c_str(), "1:56:40");
    EXPECT_DOUBLE_EQ(v.AsDouble(), 7000.0);
    ASSERT_TRUE(Val_Campo_Resumen(r, CAMPO_INICIO_TRACK, v, p));
    EXPECT_STREQ(v.texto.c_str(), "1970-01-01 00:16:40");
    ASSERT_TRUE(Val_Campo_Resumen(r, CAMPO_PUNTOS_TRACK, v, p));
    EXPECT_EQ(v.AsInteger(), 4);
    // False tells the caller that the summary has no answer for this field, unlike "--", which is
    // an answer without a value.
    EXPECT_FALSE(Val_Campo_Resumen(r, TEnumCampo(705), v, p));
}

// Builds four points: segment name only, segment name plus a described attachment, an attachment
// without description, and nothing at all. The points are appended, so indexes 0 to 3 follow that
// order.
TEST(TrackPointName, MarkAttachmentsSpeakOverTheSegmentName) {
    TTrack t;
    TPuntVol solo_tramo;
    solo_tramo.Crea_Datos_Tramo()->nombre = "North ridge";
    t.Anyade_Punto(solo_tramo, -1);
    // Copied from the first point so that it has both a segment name and a mark, which makes the
    // precedence visible.
    TPuntVol con_marca = solo_tramo;
    con_marca.Crea_Baliza(&t)->GetContenedor(0)->Anyade_Fichero("hut.jpg", "Hut at the col", 0);
    t.Anyade_Punto(con_marca, -1);
    TPuntVol solo_fichero;
    solo_fichero.Crea_Baliza(&t)->GetContenedor(0)->Anyade_Fichero("spring.jpg", nullptr, 0);
    t.Anyade_Punto(solo_fichero, -1);
    t.Anyade_Punto(TPuntVol(), -1);
    ASSERT_EQ(t.NumPuntos(), 4);

    EXPECT_STREQ(t.Nombre_Punto(0).c_str(), "North ridge");
    EXPECT_STREQ(t.Nombre_Punto(1).c_str(), "Hut at the col");
    // Without a description, the name falls back to text containing the attachment's file name.
    EXPECT_NE(std::string(t.Nombre_Punto(2).c_str()).find("spring.jpg"), std::string::npos);
    EXPECT_STREQ(t.Nombre_Punto(3).c_str(), "");
    // One past the last point and -1 both give an empty name, so callers may ask with an index out
    // of range.
    EXPECT_STREQ(t.Nombre_Punto(4).c_str(), "");
    EXPECT_STREQ(t.Nombre_Punto(-1).c_str(), "");
}

TEST(TrackListing, RecordedAndBackupFoldersAreLeftOut) {
    // The settings are shared by the whole program, so their values are copied here before being
    // replaced.
    const std::string recorded = DString(Config().Recorded_Tracks4).c_str();
    const std::string backup = DString(Config().dir_vuelos_movingmap_backup).c_str();
    const bool hide = Config().Hide_Recorded_Tracks;
    Config().Recorded_Tracks4 = "/data/Recorded";
    Config().dir_vuelos_movingmap_backup = "/data/backup/";
    // The recorded folder is hidden only while the setting is on, regardless of letter case, and
    // only for files directly in it: a subfolder stays visible. The backup folder is left out even
    // with the setting off. One folder is configured with a trailing slash and the other without,
    // and both must match.
    const struct {
        const char* fichero;
        bool ocultos;
        bool visible;
    } kCasos[] = {
        {"/data/Recorded/a.gpx", true, false}, {"/data/recorded/a.gpx", true, false},
        {"/data/Recorded/a.gpx", false, true}, {"/data/Recorded/sub/a.gpx", true, true},
        {"/data/backup/a.trk", false, false},  {"/data/other/a.gpx", true, true},
    };
    for (const auto& c : kCasos) {
        Config().Hide_Recorded_Tracks = c.ocultos;
        TTrack t;
        // The name alone is enough for the decision, so these paths need not exist on disk.
        t.SetNombre(TStringNomFitx(c.fichero));
        EXPECT_EQ(t.Visible_Modificable(), c.visible) << c.fichero << " " << c.ocultos;
    }
    // The loop above uses EXPECT because a failed ASSERT would return before these lines and leave
    // the changed settings to later tests.
    Config().Recorded_Tracks4 = recorded.c_str();
    Config().dir_vuelos_movingmap_backup = backup.c_str();
    Config().Hide_Recorded_Tracks = hide;
}

} // namespace
