// The track's save-as and open dispatch by extension with its messages, the appending save of a recording
// track (TRK, IGC and GPX files, a process killed meanwhile, the thinning in memory) and the automatic
// names of recording files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/igc_reader.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// Restores a setting when the test ends.
template <class S, class V> struct Guarda {
    explicit Guarda(S& s) : s(s), antes(s) {}
    ~Guarda() { s = antes; }
    S& s;
    V antes;
};
using GuardaEntero = Guarda<TintConfig, int>;
using GuardaBool = Guarda<TboolConfig, bool>;
using GuardaFloat = Guarda<TfloatConfig, float>;

constexpr double kInicio = 1715000000.0; // 6 May 2024, 12:53:20 UTC

// Appends n linked points, one every 10 s after the last one, heading north.
void Anyade_Puntos(TTrack& t, int n) {
    for (int k = 0; k < n; ++k) {
        const int i = t.NumPuntos();
        TPuntVol p;
        TPuntoCoord c;
        c.De_Doubles(12.5 + 0.0001 * (i % 7), 46.0 + 0.0002 * i);
        p.punto = c;
        p.punto.altitude = float(1000 + i);
        p.tiempo = i == 0 ? kInicio : t.Punto(i - 1)->tiempo + 10.0;
        p.flags = uint8_t(p.flags | 0x0F);
        p.Pon_Flag(kPuntoEnlazado, true);
        t.Anyade_Punto(p, -1);
    }
}

class TrackFileDispatch : public test_support::TempFolderTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    TStringNomFitx F(const char* nombre) const { return TStringNomFitx(P(nombre).c_str()); }
};

TEST_F(TrackFileDispatch, EveryRefusalHasItsMessage) {
    const std::string otro = P("other.xyz");
    const struct {
        const char* caso;
        std::function<bool(TTrack&, DString&)> accion;
        std::string error;
    } kCasos[] = {
        {"saving forbidden",
         [&](TTrack& t, DString& e) {
             t.SetSaveProhibido(true);
             return t.GravateComo(F("a.trk"), e, nullptr, "");
         },
         "datos.obj->bits.save_prohibido"},
        {"live log in another format",
         [&](TTrack& t, DString& e) {
             t.SetNombre(F("live.igc"));
             t.MarcaTrackLog();
             return t.GravateComo(F("live.trk"), e, nullptr, "");
         },
         "No se puede cambiar el formato del track actual"},
        {"BTRK over a modified track",
         [&](TTrack& t, DString& e) {
             t.SetNombre(F("a.trk"));
             t.PonFlag(TElementoGPS::kFlagModificado, true);
             return t.GravateComo(F("a.btrk"), e, nullptr, "");
         },
         "El archivo ha sido modificado. Antes de guardar BTRK, guardalo en su formato original"},
        {"PLT", [&](TTrack& t, DString& e) { return t.GravateComo(F("a.plt"), e, nullptr, ""); }, ""},
        {"unknown extension saving",
         [&](TTrack& t, DString& e) { return t.GravateComo(TStringNomFitx(otro.c_str()), e, nullptr, ""); },
         "Unknown file format saving tracks: " + otro},
        {"unknown extension opening",
         [&](TTrack& t, DString& e) { return t.LeeEx(TStringNomFitx(otro.c_str()), e, nullptr, false, ""); },
         "Unknown file format opening track: " + otro},
        {"exchange document without a track",
         [&](TTrack& t, DString& e) {
             Spit(P("w.gpx"), "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"x\">"
                              "<wpt lat=\"46\" lon=\"12\"><name>A</name></wpt></gpx>");
             return t.LeeEx(F("w.gpx"), e, nullptr, false, "");
         },
         "No trk sections in this file!"},
        {"thinned track in another format",
         [&](TTrack& t, DString& e) {
             t.SetNombre(F("thin.plt"));
             t.puntos_reducidos = 1;
             return t.GravateAppendReduciendo(e, 4);
         },
         "Error name in GravateAppendReduciendo " + P("thin.plt")},
    };
    for (const auto& c : kCasos) {
        TTrack t;
        Anyade_Puntos(t, 3);
        DString error;
        EXPECT_FALSE(c.accion(t, error)) << c.caso;
        EXPECT_EQ(std::string(error.c_str()), c.error) << c.caso;
    }
}

// The name follows a save only when the file was written.
TEST_F(TrackFileDispatch, AFailedSaveKeepsTheName) {
    for (const char* ext : {"plt", "kml", "kmz", "gpx", "tcx", "trk", "igc"}) {
        TTrack t;
        Anyade_Puntos(t, 3);
        t.SetNombre(F("old.trk"));
        const std::string destino = P("missing/folder/new.") + ext;
        DString error;
        EXPECT_FALSE(t.GravateComo(TStringNomFitx(destino.c_str()), error, nullptr, "")) << ext;
        EXPECT_STREQ(t.Nombre().c_str(), P("old.trk").c_str()) << ext;
    }
    // A save that works takes the name.
    TTrack t;
    Anyade_Puntos(t, 3);
    DString error;
    ASSERT_TRUE(t.GravateComo(F("new.gpx"), error, nullptr, "")) << error.c_str();
    EXPECT_STREQ(t.Nombre().c_str(), P("new.gpx").c_str());
    ASSERT_TRUE(t.GravateComo(F("new.trk"), error, nullptr, "")) << error.c_str();
    EXPECT_STREQ(t.Nombre().c_str(), P("new.trk").c_str());
    // An unmodified track may become BTRK: the binary save decides.
    ASSERT_FALSE(t.Modificado());
    DString btrk;
    const bool guardado = t.GravateComo(F("new.btrk"), btrk, nullptr, "");
    EXPECT_STRNE(btrk.c_str(), "El archivo ha sido modificado. Antes de guardar BTRK, guardalo en su formato original");
    EXPECT_STREQ(t.Nombre().c_str(), P(guardado ? "new.btrk" : "new.trk").c_str());
}

TEST_F(TrackFileDispatch, AnExchangeDocumentWithTwoTracksGivesTheFirstUnderATrkName) {
    Spit(P("two.gpx"), "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\">\n"
                       "<trk><name>one</name><trkseg>"
                       "<trkpt lat=\"46.0\" lon=\"12.0\"></trkpt><trkpt lat=\"46.1\" lon=\"12.0\"></trkpt>"
                       "<trkpt lat=\"46.2\" lon=\"12.0\"></trkpt></trkseg></trk>\n"
                       "<trk><name>two</name><trkseg><trkpt lat=\"10.0\" lon=\"10.0\"></trkpt></trkseg></trk>\n"
                       "</gpx>\n");
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(F("two.gpx"), error, nullptr, false, "")) << error.c_str();
    EXPECT_EQ(t.NumPuntos(), 3);
    EXPECT_NEAR(t.Punto(2)->punto.Latitud(), 46.2, 1e-6);
    EXPECT_STREQ(t.Nombre().c_str(), P("two.trk").c_str());
    // A save now writes the TRK beside the document, which stays as it was.
    const std::string antes = Slurp(P("two.gpx"));
    ASSERT_TRUE(t.GravateI(error, nullptr)) << error.c_str();
    EXPECT_TRUE(std::filesystem::exists(P("two.trk")));
    EXPECT_EQ(Slurp(P("two.gpx")), antes);

    // A document with one track keeps its name.
    ASSERT_TRUE(t.GravateComo(F("one.gpx"), error, nullptr, "")) << error.c_str();
    TTrack uno;
    ASSERT_TRUE(uno.LeeEx(F("one.gpx"), error, nullptr, false, "")) << error.c_str();
    EXPECT_STREQ(uno.Nombre().c_str(), P("one.gpx").c_str());
}

// ---- Automatic names ----

class AutomaticNames : public TrackFileDispatch {
protected:
    GuardaEntero formato{Config().DefaultTrackFormat};
    GuardaEntero modo{Config().Default_Naming_Track};
    GuardaFloat tiempo{Config().AppendPreviousTrackTime};
    GuardaBool reengancha{Config().ReengancharConElAnterior};
    GuardaEntero grabar{Config().GravarTrack_MovingMap};
    const TTempsLocal fecha{2024, 5, 6, 14, 0, 0};

    std::string Nombre(const char* texto, bool* nuevo = nullptr) {
        TStringNomFitx f;
        const bool r = TTrack::Nombre_Track_Automatico(f, dir.c_str(), fecha, texto);
        if (nuevo) *nuevo = r;
        return std::filesystem::path(f.c_str()).filename().string();
    }
};

TEST_F(AutomaticNames, TheFirstFreeNumberOfTheDay) {
    Config().DefaultTrackFormat = 1;
    Config().AppendPreviousTrackTime = 0.0f;
    Config().ReengancharConElAnterior = false;
    EXPECT_EQ(Nombre(""), "2024-05-06-01.TRK");
    EXPECT_TRUE(bool(Config().ReengancharConElAnterior));
    Spit(P("2024-05-06-01.TRK"), "x");
    EXPECT_EQ(Nombre(""), "2024-05-06-02.TRK");
    for (int i = 2; i <= 98; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "2024-05-06-%02d.TRK", i);
        Spit(P(n), "x");
    }
    EXPECT_EQ(Nombre(""), "2024-05-06-98.TRK");

    // The format setting gives the extension; with naming 5 the text is added, never as a folder.
    const struct {
        int formato;
        int modo;
        const char* texto;
        const char* nombre;
    } kCasos[] = {
        {2, 1, "", "2024-05-06-01.IGC"},          {3, 1, "", "2024-05-06-01.GPX"},
        {7, 1, "", "2024-05-06-01.IGC"},          {2, 1, "ride", "2024-05-06-01.IGC"},
        {2, 5, "ride", "2024-05-06-01_ride.IGC"}, {2, 5, "../up/ride", "2024-05-06-01_.._up_ride.IGC"},
    };
    for (const auto& c : kCasos) {
        Config().DefaultTrackFormat = c.formato;
        Config().Default_Naming_Track = c.modo;
        EXPECT_EQ(Nombre(c.texto), c.nombre) << c.formato << " " << c.modo << " " << c.texto;
    }
}

TEST_F(AutomaticNames, ARecentPreviousRecordingIsContinued) {
    Config().DefaultTrackFormat = 1;
    Config().Default_Naming_Track = 1;
    Config().GravarTrack_MovingMap = 1;
    TTrack previa;
    Anyade_Puntos(previa, 5);
    previa.SetNombre(F("2024-05-06-01.TRK"));
    DString error;
    ASSERT_TRUE(previa.Guarda_TRK(error, nullptr)) << error.c_str();
    TTempsLocal fin;
    previa.Tiempo_Local_Punto(fin, 4);

    const struct {
        float segundos;
        bool reengancha;
        double despues;
        const char* nombre;
    } kCasos[] = {
        {3600.0f, true, 1800.0, "2024-05-06-01.TRK"}, // continued
        {3600.0f, true, 7200.0, "2024-05-06-02.TRK"}, // too late
        {3600.0f, false, 1800.0, "2024-05-06-02.TRK"},
        {0.0f, true, 1800.0, "2024-05-06-02.TRK"},
    };
    for (const auto& c : kCasos) {
        Config().AppendPreviousTrackTime = c.segundos;
        Config().ReengancharConElAnterior = c.reengancha;
        TStringNomFitx f;
        const TTempsLocal fecha = fin + TDifTemps(c.despues);
        const bool nuevo = TTrack::Nombre_Track_Automatico(f, dir.c_str(), fecha, "");
        EXPECT_EQ(std::filesystem::path(f.c_str()).filename().string(), c.nombre) << c.despues;
        EXPECT_EQ(nuevo, std::string(c.nombre) != "2024-05-06-01.TRK") << c.despues;
    }
}

// ---- Appending save ----

class AppendingSave : public TrackFileDispatch {
protected:
    GuardaEntero reduccion{Config().Track_Reduction};
    void SetUp() override {
        TrackFileDispatch::SetUp();
        Config().Track_Reduction = 0;
    }
    // A recording track that signs its file.
    void Graba(TTrack& t, const char* nombre) {
        t.SetNombre(F(nombre));
        t.Inicia_Firma();
    }
    // Reads a file back (every point, no recalculation).
    static bool Lee(const std::string& f, TTrack& t, DString& error) {
        return t.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, TTrack::kSinRecalculo);
    }
    // The points of b begin with the n first points of a.
    static void MismosPuntos(const TTrack& a, const TTrack& b, int n, const std::string& caso) {
        ASSERT_GE(b.NumPuntos(), n) << caso;
        for (int i = 0; i < n; ++i) {
            ASSERT_DOUBLE_EQ(b.Punto(i)->tiempo, a.Punto(i)->tiempo) << caso << " " << i;
            ASSERT_NEAR(b.Punto(i)->punto.Latitud(), a.Punto(i)->punto.Latitud(), 1e-5) << caso << " " << i;
        }
    }
};

TEST_F(AppendingSave, TrkAndIgcFilesGrowByTheNewPointsAndTheirSignatureLine) {
    for (const char* nombre : {"rec.TRK", "rec.IGC"}) {
        const bool trk = std::string(nombre) == "rec.TRK";
        TTrack t;
        Graba(t, nombre);
        Anyade_Puntos(t, 10);
        DString error;
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        const std::string primero = Slurp(P(nombre));
        ASSERT_NE(t.firmando, nullptr);
        const size_t firma = size_t(t.firmando->posicion);
        ASSERT_LT(firma, primero.size());
        EXPECT_EQ(primero[firma], trk ? 'F' : 'G') << nombre;
        EXPECT_FALSE(t.tiempo_ultimo_append.Es_Vacio());

        Anyade_Puntos(t, 5);
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        const std::string segundo = Slurp(P(nombre));
        // Everything before the old signature line stays but the summary line, refreshed in place; only
        // new points and a new signature follow.
        const size_t z = size_t(t.vuelo.pos_resumen);
        ASSERT_GT(z, 0u) << nombre;
        EXPECT_EQ(segundo.substr(0, z), primero.substr(0, z));
        EXPECT_EQ(segundo.substr(z + 256, firma - z - 256), primero.substr(z + 256, firma - z - 256));
        EXPECT_NE(segundo.substr(z, 256), primero.substr(z, 256));
        if (!trk) {
            // The log's signature holds for all it now carries.
            const size_t g = size_t(t.firmando->posicion);
            EXPECT_TRUE(FirmaVerifica(segundo.data(), g, segundo.c_str() + g)) << segundo.substr(g);
        }
        EXPECT_EQ(segundo[size_t(t.firmando->posicion)], trk ? 'F' : 'G');
        EXPECT_EQ(segundo.size() - segundo.find('\n', size_t(t.firmando->posicion)), 1u); // the last line

        TTrack leido;
        ASSERT_TRUE(Lee(P(nombre), leido, error)) << nombre << " " << error.c_str();
        EXPECT_EQ(leido.NumPuntos(), 15) << nombre;
        MismosPuntos(t, leido, 15, nombre);

        // Nothing new: the signature line is written again, the points stay.
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        TTrack otra_vez;
        ASSERT_TRUE(Lee(P(nombre), otra_vez, error)) << error.c_str();
        EXPECT_EQ(otra_vez.NumPuntos(), 15) << nombre;
    }
}

// A process that dies while appending leaves the file with every point of the earlier saves: whatever
// part of the last append reached the disk, the file still reads. (A GPX document cut short is no document;
// its append is one write call, which a killed process does not leave half done.)
TEST_F(AppendingSave, AFileCutInsideTheLastAppendReadsBackWithTheEarlierPoints) {
    for (const char* nombre : {"cut.TRK", "cut.IGC"}) {
        TTrack t;
        Graba(t, nombre);
        Anyade_Puntos(t, 20);
        DString error;
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        const size_t antes = size_t(t.firmando->posicion);
        Anyade_Puntos(t, 6);
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        const std::string todo = Slurp(P(nombre));
        for (size_t corte = antes; corte <= todo.size(); corte += 7) {
            const std::string f = P((std::to_string(corte) + "-" + nombre).c_str());
            Spit(f, todo.substr(0, corte));
            TTrack leido;
            DString e;
            ASSERT_TRUE(Lee(f, leido, e)) << nombre << " cut at " << corte << ": " << e.c_str();
            MismosPuntos(t, leido, 20, std::string(nombre) + " cut at " + std::to_string(corte));
        }
    }
}

// An append that runs out of room leaves the file as it was, and the next one goes on from there.
TEST_F(AppendingSave, AnAppendThatCannotBeWrittenLeavesTheFileAsItWas) {
    TTrack t;
    Graba(t, "full.IGC");
    Anyade_Puntos(t, 10);
    DString error;
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    const std::string antes = Slurp(P("full.IGC"));
    Anyade_Puntos(t, 5);
    {
        // The file may not grow by more than a few bytes: the write is cut short.
        rlimit viejo{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &viejo), 0);
        const auto senyal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = viejo;
        limite.rlim_cur = rlim_t(antes.size() + 10);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        const bool escrito = t.GravateAppendReduciendo(error, 4);
        setrlimit(RLIMIT_FSIZE, &viejo);
        std::signal(SIGXFSZ, senyal);
        EXPECT_FALSE(escrito);
    }
    EXPECT_EQ(Slurp(P("full.IGC")), antes);
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    const std::string despues = Slurp(P("full.IGC"));
    const size_t g = size_t(t.firmando->posicion);
    EXPECT_TRUE(FirmaVerifica(despues.data(), g, despues.c_str() + g));
    TTrack leido;
    ASSERT_TRUE(Lee(P("full.IGC"), leido, error)) << error.c_str();
    EXPECT_EQ(leido.NumPuntos(), 15);
}

TEST_F(AppendingSave, IgcPointsThatCannotBeWrittenAreNamed) {
    TTrack t;
    Graba(t, "bad.IGC");
    Anyade_Puntos(t, 3);
    DString error;
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    Anyade_Puntos(t, 2);
    TPuntVol sin_posicion;
    sin_posicion.tiempo = kInicio + 1000.0;
    t.Anyade_Punto(sin_posicion, -1);
    EXPECT_FALSE(t.GravateAppendReduciendo(error, 4));
    EXPECT_NE(std::string(error.c_str()).find(" >>np=5"), std::string::npos) << error.c_str();
    // The points that could be written are in the file.
    TTrack leido;
    DString e;
    ASSERT_TRUE(Lee(P("bad.IGC"), leido, e)) << e.c_str();
    EXPECT_EQ(leido.NumPuntos(), 5);
}

TEST_F(AppendingSave, GpxFilesStayDocumentsAndAreRewrittenWhenTheirEndChanged) {
    TTrack t;
    t.SetNombre(F("rec.GPX"));
    Anyade_Puntos(t, 8);
    DString error;
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    std::string texto = Slurp(P("rec.GPX"));
    ASSERT_GT(texto.size(), std::strlen(TTrack::kCierreGPX));
    EXPECT_EQ(texto.substr(texto.size() - std::strlen(TTrack::kCierreGPX)), TTrack::kCierreGPX);

    Anyade_Puntos(t, 4);
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    const std::string segundo = Slurp(P("rec.GPX"));
    // Appended: the first document up to its closing text is still there.
    const size_t prefijo = texto.size() - std::strlen(TTrack::kCierreGPX);
    EXPECT_EQ(segundo.substr(0, prefijo), texto.substr(0, prefijo));
    TTrack leido;
    ASSERT_TRUE(Lee(P("rec.GPX"), leido, error)) << error.c_str();
    EXPECT_EQ(leido.NumPuntos(), 12);
    MismosPuntos(t, leido, 12, "gpx");

    // Another program rewrote the end of the document: the file is written whole, still a document.
    std::string cambiado = segundo.substr(0, segundo.size() - 2) + "<!-- edited -->\n";
    Spit(P("rec.GPX"), cambiado);
    Anyade_Puntos(t, 3);
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    TTrack reescrito;
    ASSERT_TRUE(Lee(P("rec.GPX"), reescrito, error)) << error.c_str();
    EXPECT_EQ(reescrito.NumPuntos(), 15);
    MismosPuntos(t, reescrito, 15, "rewritten gpx");
    EXPECT_EQ(Slurp(P("rec.GPX")).find("edited"), std::string::npos);
}

// A recording climbing and sinking, with fixes close together and far apart and some without altitude:
// the summary the appending save writes again in the file after each append is the one a whole save of
// the same points writes. In a flight log its signature still holds for the new summary.
TEST_F(AppendingSave, TheSummaryWrittenAgainIsTheWholeSavesSummary) {
    for (const char* nombre : {"sum.TRK", "sum.IGC"}) {
        TTrack t;
        Graba(t, nombre);
        int i = 0;
        auto anyade = [&](int n) {
            for (int k = 0; k < n; ++k, ++i) {
                TPuntVol p;
                p.punto.De_Doubles(12.5 + 0.0003 * i, 46.0 + 0.0001 * i + 0.0002 * std::sin(i * 0.3));
                const bool sin_altitud = i < 2 || i % 13 == 0;
                p.punto.altitude = sin_altitud ? -9999.0f : float(1000.0 + 80.0 * std::sin(i / 7.0) + (i % 3));
                p.tiempo = kInicio + 4.0 * i + (i / 5) * 21.0;
                p.flags = uint8_t(p.flags | 0x0F);
                p.Pon_Flag(kPuntoEnlazado, true);
                t.Anyade_Punto_Temps(p, 900.0);
            }
        };
        DString error;
        anyade(1);
        ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
        for (int vez = 0; vez < 30; ++vez) {
            anyade(1 + (vez * 7) % 17);
            ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << nombre << " " << error.c_str();
            const std::string fichero = Slurp(P(nombre));
            const size_t z = size_t(t.vuelo.pos_resumen);
            ASSERT_GT(z, 0u) << nombre;
            ASSERT_LE(z + 256, fichero.size()) << nombre;
            DString entero;
            t.GeneraResumen_TRK(entero);
            ASSERT_EQ(fichero.substr(z, 256), std::string(entero.c_str())) << nombre << " after append " << vez;
            if (std::string(nombre) == "sum.IGC") {
                const size_t g = size_t(t.firmando->posicion);
                ASSERT_TRUE(FirmaVerifica(fichero.data(), g, fichero.c_str() + g)) << vez;
            }
        }
        // What a file listing reads of the file: the figures of the whole track.
        TTrack cabecera;
        ASSERT_TRUE(t.NumPuntos() > 200);
        const bool leido = std::string(nombre) == "sum.IGC"
                               ? Lee_IGC(F(nombre), cabecera, error, nullptr, nullptr, true)
                               : cabecera.Lee_TRK(F(nombre), error, nullptr, true);
        ASSERT_TRUE(leido) << nombre << " " << error.c_str();
        EXPECT_EQ(cabecera.NumPuntos(), std::string(nombre) == "sum.IGC" ? 0 : 1) << nombre;
        EXPECT_FLOAT_EQ(cabecera.distancia_2d, t.distancia_2d) << nombre;
        // (The line carries whole metres.)
        EXPECT_FLOAT_EQ(cabecera.subida_total, std::trunc(t.Acumulado_Altura(0, -1, true))) << nombre;
        EXPECT_GT(cabecera.subida_total, 100.0f) << nombre;
        EXPECT_DOUBLE_EQ(cabecera.fin_guardado.Segs1970(), t.Punto(t.NumPuntos() - 1)->tiempo) << nombre;
        if (std::string(nombre) == "sum.IGC") {
            TTrack firmado;
            ASSERT_TRUE(Lee(P(nombre), firmado, error)) << error.c_str();
            EXPECT_EQ(firmado.estado_firma[1], 1); // still read as signed by us
        }
    }
}

// A log of some megabytes, whose signed part is digested again in pieces: the signature still holds.
TEST_F(AppendingSave, ALongLogIsSignedAgainWithItsNewSummary) {
    TTrack t;
    Graba(t, "long.IGC");
    Anyade_Puntos(t, 60000);
    DString error;
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    Anyade_Puntos(t, 20);
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    const std::string fichero = Slurp(P("long.IGC"));
    ASSERT_GT(fichero.size(), size_t(2) << 20);
    const size_t g = size_t(t.firmando->posicion);
    EXPECT_TRUE(FirmaVerifica(fichero.data(), g, fichero.c_str() + g));
    DString linea;
    t.GeneraResumen_TRK(linea);
    EXPECT_EQ(fichero.substr(size_t(t.vuelo.pos_resumen), 256), std::string(linea.c_str()));
}

// "Track_Reduction" 80 keeps every 5th point of the thinned range; marks, line breaks and the newest
// points stay.
TEST_F(AppendingSave, ThinningKeepsEveryFifthPointMarksBreaksAndTheNewest) {
    Config().Track_Reduction = 80;
    // Without a signature state the file is written whole every time: nothing may be thinned.
    TTrack entero;
    entero.SetNombre(F("whole.TRK"));
    Anyade_Puntos(entero, 600);
    DString error;
    ASSERT_TRUE(entero.GravateAppendReduciendo(error, 4)) << error.c_str();
    EXPECT_EQ(entero.NumPuntos(), 600);

    TTrack t;
    Graba(t, "thin.TRK");
    Anyade_Puntos(t, 600);
    t.PuntoMod(7)->Crea_Baliza(&t);
    t.PuntoMod(301)->Pon_Flag(kPuntoEnlazado, false);
    std::vector<double> esperados;
    for (int i = 0; i < 600; ++i)
        if (i % 5 == 0 || i == 7 || i == 301 || i >= 596) esperados.push_back(t.Punto(i)->tiempo);
    ASSERT_TRUE(t.GravateAppendReduciendo(error, 4)) << error.c_str();
    ASSERT_EQ(t.NumPuntos(), int(esperados.size()));
    for (int i = 0; i < t.NumPuntos(); ++i)
        ASSERT_DOUBLE_EQ(t.Punto(i)->tiempo, esperados[size_t(i)]) << i;
    EXPECT_EQ(t.puntos_reducidos, 600 - int(esperados.size()));
    EXPECT_EQ(t.limite_reducido, 595 - t.puntos_reducidos);
    EXPECT_EQ(t.limite_reducible, t.limite_reducido);
    // The file holds every point.
    TTrack leido;
    ASSERT_TRUE(Lee(P("thin.TRK"), leido, error)) << error.c_str();
    EXPECT_EQ(leido.NumPuntos(), 600);

    // Fewer than 500 new points wait; the thinned track saved under another name copies its file.
    Anyade_Puntos(t, 10);
    const int antes = t.NumPuntos();
    ASSERT_TRUE(t.GravateComo(F("copy.TRK"), error, nullptr, "")) << error.c_str();
    EXPECT_EQ(t.NumPuntos(), antes);
    EXPECT_STREQ(t.Nombre().c_str(), P("copy.TRK").c_str());
    EXPECT_EQ(Slurp(P("copy.TRK")), Slurp(P("thin.TRK")));
    TTrack copia;
    ASSERT_TRUE(Lee(P("copy.TRK"), copia, error)) << error.c_str();
    EXPECT_EQ(copia.NumPuntos(), 610);

    // Saved in another format, the whole file is converted; the track goes on with its own file.
    ASSERT_TRUE(t.GravateComo(F("copy.gpx"), error, nullptr, "")) << error.c_str();
    EXPECT_STREQ(t.Nombre().c_str(), P("copy.TRK").c_str());
    TTrack convertido;
    ASSERT_TRUE(Lee(P("copy.gpx"), convertido, error)) << error.c_str();
    EXPECT_EQ(convertido.NumPuntos(), 610);
}

TEST_F(AppendingSave, ThinningFollowsThePercentage) {
    const struct {
        int porcentaje;
        int quedan; // of 600 points, 4 kept apart
    } kCasos[] = {{0, 600}, {50, 298 + 4}, {90, 60 + 4}, {95, 30 + 4}, {33, 120 + 4}};
    for (const auto& c : kCasos) {
        Config().Track_Reduction = c.porcentaje;
        TTrack t;
        Anyade_Puntos(t, 600);
        t.Reduce_Puntos_Memoria(4);
        EXPECT_EQ(t.NumPuntos(), c.quedan) << c.porcentaje;
    }
}

} // namespace
