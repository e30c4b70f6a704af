// The track's own file operations: the flight-log save through a temporary file, flight logs read from
// memory, exchange-document elements, and the names tracks are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/program_language.h"
#include "base/xml.h"
#include "graphics/color.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// The log holds one date record (5 July 2014) and two fixes ten seconds apart, at 12:00:00 and
// 12:00:10. Tests compare it byte for byte with what is saved or kept, so the CR LF line ends
// matter.
const std::string kLog = "AXXX001\r\nHFDTE050714\r\nB1200004612345N01234567EA0123401300\r\n"
                         "B1200104612355N01234577EA0123501310\r\n";

// Restores a setting's text when the test ends.
struct GuardaTexto {
    // The member is a reference, so the guard works on the live setting, while `antes` holds the
    // text from before the test. Restoring in the destructor also covers a test left early by a
    // failed ASSERT.
    explicit GuardaTexto(TstringConfig& s) : s(s), antes(s.d_str()) {}
    ~GuardaTexto() { s = antes; }
    TstringConfig& s;
    DString antes;
};
struct GuardaEntero {
    explicit GuardaEntero(TintConfig& s) : s(s), antes(s) {}
    ~GuardaEntero() { s = antes; }
    TintConfig& s;
    int antes;
};

class TrackFiles : public test_support::TempFolderTest {};

// The track is named flight.trk but the log lands in flight.IGC: the save swaps the extension and
// then gives the track the new name. A text held in `texto_igc` is written as it stands.
TEST_F(TrackFiles, AFlightLogIsSavedThroughATemporaryFileThatTakesTheName) {
    TTrack t;
    t.SetNombre(TStringNomFitx(P("flight.trk").c_str()));
    t.texto_igc = kLog.c_str();
    DString error;
    ASSERT_TRUE(t.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
    EXPECT_EQ(Slurp(P("flight.IGC")), kLog);
    EXPECT_FALSE(std::filesystem::exists(P("flight.IGC.tmp")));
    EXPECT_STREQ(t.Nombre().c_str(), P("flight.IGC").c_str());
    // Saving again replaces the file.
    t.texto_igc = "AYYY\r\n";
    // The track is already called flight.IGC here, so the target exists. The new text is six
    // bytes, far shorter than the first, so leftovers of the old log would show up in the
    // comparison.
    ASSERT_TRUE(t.Guarda_IGC_Temporal(error, true, nullptr)) << error.c_str();
    EXPECT_EQ(Slurp(P("flight.IGC")), "AYYY\r\n");
}

TEST_F(TrackFiles, AFailedFlightLogSaveLeavesTheExistingFileAsItWas) {
    Spit(P("old.IGC"), "previous log");
    // The temporary file cannot be made (its folder is missing); then the log cannot be written. A folder
    // planted under the old fixed temporary name is in nobody's way.
    std::filesystem::create_directory(P("old.IGC.tmp"));
    {
        TTrack t;
        // The folder "missing" was not created, so the save fails before anything can be written.
        t.SetNombre(TStringNomFitx(P("missing/old.IGC").c_str()));
        t.texto_igc = kLog.c_str();
        DString error;
        EXPECT_FALSE(t.Guarda_IGC_Temporal(error, true, nullptr));
        EXPECT_FALSE(error.IsEmpty());
    }
    {
        TTrack t; // a point without a position cannot be written
        // With `texto_igc` empty the save has to build the log from the points. This one carries a
        // time (5 July 2014, 12:00 UTC) but no position, so the failure comes after the target's
        // folder was found.
        TPuntVol sin_posicion;
        sin_posicion.tiempo = 1404561600.0;
        t.Anyade_Punto(sin_posicion, -1);
        t.SetNombre(TStringNomFitx(P("old.IGC").c_str()));
        DString error;
        EXPECT_FALSE(t.Guarda_IGC_Temporal(error, true, nullptr));
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_TRUE(test_support::TempCopiesBeside(P("old.IGC")).empty()) << "the temporary file is removed";
    }
    // Checked after both failures, but the second case is the one aimed at this name; the first
    // went to another folder.
    EXPECT_EQ(Slurp(P("old.IGC")), "previous log");
    EXPECT_TRUE(std::filesystem::is_directory(P("old.IGC.tmp")));
}

TEST_F(TrackFiles, AFailedRenameIsReportedAndLoggedAndLosesNothing) {
    // The capture has to be in place before the save, because the test reads the message back from
    // the program log as well as from `error`.
    test_support::CapturedProgramLog log(P("program.log"));
    // The log's name is taken by a folder holding a file: the new log cannot replace it.
    std::filesystem::create_directory(P("busy.IGC"));
    Spit(P("busy.IGC/inside.txt"), "keep");
    TTrack t;
    t.SetNombre(TStringNomFitx(P("busy.trk").c_str()));
    t.texto_igc = kLog.c_str();
    // Set by hand so that the check after the save can tell a mark that was kept from one that was
    // cleared.
    t.PonFlag(TElementoGPS::kFlagModificado, true);
    DString error;
    EXPECT_FALSE(t.Guarda_IGC_Temporal(error, true, nullptr));
    EXPECT_TRUE(t.Modificado()) << "a log that did not take the name is not saved";
    EXPECT_STREQ(error.c_str(), "Error renaming the tmp file to igc");
    EXPECT_NE(log.Text().find("Error renaming the tmp file to igc"), std::string::npos);
    EXPECT_EQ(Slurp(P("busy.IGC/inside.txt")), "keep");
    // A failed write removes its temporary file, but a failed rename keeps it: at that point it is
    // the one file on disk holding the complete new log.
    const std::vector<std::string> copias = test_support::TempCopiesBeside(P("busy.IGC"));
    // Exactly one copy is required before `copias[0]` is read.
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_EQ(Slurp(P(copias[0])), kLog) << "the written log is kept beside it";
}

TEST_F(TrackFiles, FlightLogsReadFromMemoryKeepTheirTextAndAFailureChangesNothing) {
    TTrack t;
    DString error;
    ASSERT_TRUE(t.Lee_IGC_Memoria(kLog.c_str(), error, nullptr)) << error.c_str();
    EXPECT_EQ(t.NumPuntos(), 2);
    EXPECT_EQ(std::string(t.texto_igc.c_str()), kLog);
    EXPECT_FALSE(t.Modificado());
    // A text without a fix and a null text are both refused. The two points and the kept text of
    // the first read must survive, so a reader may not leave the track emptied when it fails.
    EXPECT_FALSE(t.Lee_IGC_Memoria("AXXX\r\nno fixes\r\n", error, nullptr));
    EXPECT_FALSE(t.Lee_IGC_Memoria(nullptr, error, nullptr));
    EXPECT_EQ(t.NumPuntos(), 2);
    EXPECT_EQ(std::string(t.texto_igc.c_str()), kLog);

    Spit(P("f.igc"), kLog);
    TTrack primero;
    // With the last argument true the track ends up with one point, though the same log gave two
    // when read from memory.
    ASSERT_TRUE(primero.Lee_IGC_Fichero(TStringNomFitx(P("f.igc").c_str()), error, nullptr, true)) << error.c_str();
    EXPECT_EQ(primero.NumPuntos(), 1);
    EXPECT_STREQ(primero.Nombre().c_str(), P("f.igc").c_str());
    TTrack ninguno;
    EXPECT_FALSE(ninguno.Lee_IGC_Fichero(TStringNomFitx(P("missing.igc").c_str()), error, nullptr, false));
}

TEST(TrackXmlElements, NameDescriptionAndLink) {
    TTrack t;
    TItemXML nombre("name");
    nombre.valor = "Ridge walk";
    TItemXML otro("name");
    otro.valor = "Later name";
    TItemXML desc("desc");
    desc.valor = "Two\nlines";
    TItemXML enlace("link");
    // The address of a link sits in its `href` item, not in the value of the element as with name
    // and description.
    enlace.Anyade_Item("href", "https://example.org/t");
    EXPECT_FALSE(t.Lee_Elemento_XML("name", &nombre, true)) << "copy-only takes nothing";
    EXPECT_TRUE(t.nombre_track.IsEmpty());
    EXPECT_TRUE(t.Lee_Elemento_XML("name", &nombre, false));
    EXPECT_TRUE(t.Lee_Elemento_XML("name", &otro, false));
    EXPECT_STREQ(t.nombre_track.c_str(), "Ridge walk") << "the first name stays";
    EXPECT_TRUE(t.Lee_Elemento_XML("desc", &desc, false));
    EXPECT_STREQ(t.descripcion.c_str(), "Two\nlines");
    // For a link the result is false although the address has been stored, so a caller cannot take
    // false to mean that the track is unchanged.
    EXPECT_FALSE(t.Lee_Elemento_XML("link", &enlace, false));
    EXPECT_STREQ(t.enlace.c_str(), "https://example.org/t");
    EXPECT_FALSE(t.Lee_Elemento_XML("time", &desc, false));
}

TEST(TrackNames, SuffixAndFlightLogNames) {
    TTrack t;
    t.SetNombre(TStringNomFitx("/data/walk.trk"));
    // The suffix goes before the extension (walk.trk with 3 gives walk-3.trk), or at the end when
    // there is none.
    t.Anyade_Sufijo_Nombre(3);
    EXPECT_STREQ(t.Nombre().c_str(), "/data/walk-3.trk");
    t.SetNombre(TStringNomFitx("/data/walk"));
    t.Anyade_Sufijo_Nombre(4);
    EXPECT_STREQ(t.Nombre().c_str(), "/data/walk-4");

    GuardaTexto nombre(Config().Default_IGC_Name);
    Config().Default_IGC_Name = "xYYY";
    const TDifTemps programa = Get_Diferencia_Horaria();
    // The program-wide time difference is set to zero so that the dates in the expected names do
    // not depend on the value in force before the test.
    Set_Diferencia_Horaria(TDifTemps(0.0));
    TTrack vuelo;
    TPuntVol p;
    p.punto.De_Doubles(7.0, 46.0);
    p.tiempo = TTempsUTC(2014, 11, 5, 9, 0, 0).Segs1970();
    vuelo.Anyade_Punto(p, -1, true);
    // The short name is the last digit of the year, the month and day as one character each, up to
    // four characters of the configured name, and the flight number as one character. 5 November
    // 2014 gives 4, B, 5; flight 11 becomes B just as month 11 does.
    EXPECT_STREQ(vuelo.Nombre_IGC_Corto(1).c_str(), "4B5xYYY1");
    EXPECT_STREQ(vuelo.Nombre_IGC_Corto(11).c_str(), "4B5xYYYB");
    EXPECT_STREQ(vuelo.Nombre_IGC_Largo(1).c_str(), "2014-11-05-OVP-xYYY-01");
    Config().Default_IGC_Name = "ab";
    // A name shorter than four characters is not padded, so this result has seven characters; the
    // longer one below is cut to "long".
    EXPECT_STREQ(vuelo.Nombre_IGC_Corto(2).c_str(), "4B5xab2");
    Config().Default_IGC_Name = "longername";
    EXPECT_STREQ(vuelo.Nombre_IGC_Corto(0).c_str(), "4B5long0");
    Set_Diferencia_Horaria(programa);
}

TEST_F(TrackFiles, ANewEditingTrackGetsAFreeNumberedNameInTheDataFolder) {
    GuardaTexto datos(Config().Data.texto);
    Config().Data.texto = folder.Path("").c_str();
    // Changing the text is not enough: `Parse` makes the folder take effect. That is why the end
    // of the test restores the text and parses again by hand instead of leaving it to the guard.
    Config().Data.Parse(true);
    Spit(P("NewTrackEditing1.trk"), "taken");
    TTrack t;
    // Cleared first, so that the check at the end proves the naming call sets it.
    t.PonFlag(TElementoGPS::kFlagNuevo, false);
    t.Nombre_Nuevo_Editando();
    const std::string nombre = t.Nombre().c_str();
    // `rfind` with position 0 tests whether the name starts with this text. The number itself is
    // left open; it just may not be the one already taken.
    EXPECT_EQ(nombre.rfind(P("NewTrackEditing"), 0), 0u) << nombre;
    EXPECT_NE(nombre, P("NewTrackEditing1.trk"));
    EXPECT_EQ(nombre.substr(nombre.size() - 4), ".trk");
    EXPECT_TRUE(t.TieneFlag(TElementoGPS::kFlagNuevo));
    Config().Data.texto = datos.antes;
    Config().Data.Parse(true);
}

TEST_F(TrackFiles, ARecordingTrackIsNamedByTheSettingsOnce) {
    GuardaEntero modo(Config().Default_Naming_Track);
    GuardaEntero formato(Config().DefaultTrackFormat);
    GuardaTexto igc(Config().Default_IGC_Name);
    Config().Default_IGC_Name = "xYYY";
    const std::string carpeta = P("rec/");
    std::filesystem::create_directory(P("rec"));

    // The long flight-log name with the counter, then the format's extension.
    Config().Default_Naming_Track = 5;
    Config().DefaultTrackFormat = 3;
    TTrack largo;
    // The name is a folder with a trailing slash and no file name, which leaves the file name to
    // the settings.
    largo.SetNombre(TStringNomFitx(carpeta.c_str()));
    // The counter is shared by all tracks, so the test compares with its value before the call and
    // not with a fixed number.
    const int antes = TTrack::Contador_Grabaciones();
    largo.Nombre_Fichero_Grabacion("b");
    const std::string l = largo.Nombre().c_str();
    EXPECT_EQ(TTrack::Contador_Grabaciones(), antes + 1);
    EXPECT_EQ(l.rfind(carpeta, 0), 0u) << l;
    EXPECT_NE(l.find("-OVP-xYYY-"), std::string::npos) << l;
    // The text passed to the call is joined with a dash after the number, and format 3 supplies
    // the extension.
    EXPECT_EQ(l.substr(l.size() - 6), "-b.GPX") << l;
    EXPECT_TRUE(largo.TieneFlag(TElementoGPS::kFlagNuevo));

    // A track holding a flight-log text is an IGC file; the short name.
    Config().Default_Naming_Track = 2;
    Config().DefaultTrackFormat = 1;
    TTrack corto;
    corto.SetNombre(TStringNomFitx(carpeta.c_str()));
    // One character is enough: a non-empty log text makes the extension IGC, although format 1
    // gives TRK for the next track.
    corto.texto_igc = "A";
    corto.Nombre_Fichero_Grabacion(nullptr);
    const std::string c = corto.Nombre().c_str();
    // Eight characters for a short name such as 4B5xYYY1, plus four for the extension.
    EXPECT_EQ(c.size(), carpeta.size() + 8 + 4) << c;
    EXPECT_EQ(c.substr(c.size() - 4), ".IGC");

    // A device's name replaces the name, made fit to be one file name.
    TTrack dispositivo;
    dispositivo.SetNombre(TStringNomFitx(carpeta.c_str()));
    // The leading "../" turns into two underscores and the later slash into one, so the file stays
    // in the recording folder. The space is kept.
    dispositivo.nombre_origen = "../up/ROUTE 2";
    dispositivo.Nombre_Fichero_Grabacion(nullptr);
    EXPECT_EQ(std::string(dispositivo.Nombre().c_str()), carpeta + "__up_ROUTE 2.TRK");

    // A file that exists keeps its name and the counter stays.
    Spit(P("rec/kept.trk"), "x");
    TTrack existe;
    existe.SetNombre(TStringNomFitx(P("rec/kept.trk").c_str()));
    const int n = TTrack::Contador_Grabaciones();
    existe.Nombre_Fichero_Grabacion("z");
    EXPECT_STREQ(existe.Nombre().c_str(), P("rec/kept.trk").c_str());
    EXPECT_EQ(TTrack::Contador_Grabaciones(), n);
}

TEST_F(TrackFiles, TheNamingTextFillsCounterTimeAndDateAndCannotActAsAFormat) {
    DString error_idioma;
    if (!IdiomaGPS().vuelos.Existe(34)) {
        ASSERT_TRUE(IdiomaGPS().Init2(0, error_idioma)) << error_idioma.c_str();
    }
    ASSERT_TRUE(IdiomaGPS().vuelos.Existe(34));
    GuardaEntero modo(Config().Default_Naming_Track);
    const DString antes = IdiomaGPS().vuelos[34];
    Config().Default_Naming_Track = 1;
    // The first %d takes the counter and the first two %s the time and the date. The third %s has
    // nothing left and vanishes, while %n and %x stay as plain characters, which shows that the
    // text is not handed to a printf-style call.
    IdiomaGPS().vuelos.Modifica_Linea(34, "Track %d at %s on %s %n%s%x");
    TTrack t;
    t.SetNombre(TStringNomFitx(P("Log").c_str()));
    t.nombre_origen = "ACTIVE LOG";
    TPuntVol p;
    p.punto.De_Doubles(7.0, 46.0);
    p.tiempo = TTempsUTC(2020, 2, 3, 4, 5, 6).Segs1970();
    t.Anyade_Punto(p, -1, true);
    const TDifTemps programa = Get_Diferencia_Horaria();
    // One hour ahead: the point's 04:05:06 UTC is written as 05:05:06.
    Set_Diferencia_Horaria(TDifTemps(3600.0));
    t.Nombre_Fichero_Grabacion(nullptr);
    Set_Diferencia_Horaria(programa);
    // The shared texts and the time difference are put back before the checks, so a failed check
    // cannot leave them changed.
    IdiomaGPS().vuelos.Modifica_Linea(34, antes.c_str());
    const std::string n = t.Nombre().c_str();
    // The counter is read after the call and equals the number in the name, so it is raised first
    // and then used. The track's own name "Log" stays in front.
    const std::string esperado =
        "Log Track " + std::to_string(TTrack::Contador_Grabaciones()) + " at 05:05:06 on 03-02-2020 %n%x";
    // The last four characters are copied from the result itself, because the test does not set
    // the track format and so accepts whichever extension it gives.
    EXPECT_EQ(n.substr(P("").size()), esperado + (n.substr(n.size() - 4)));
}

TEST(TrackNames, RecordingFilesNamedFromSeveralThreadsGetDistinctNumbers) {
    GuardaEntero modo(Config().Default_Naming_Track);
    Config().Default_Naming_Track = 5;
    constexpr int kHilos = 4, kPorHilo = 200;
    const int antes = TTrack::Contador_Grabaciones();
    std::vector<std::vector<std::string>> nombres(kHilos);
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h)
        hilos.emplace_back([h, &nombres] {
            for (int i = 0; i < kPorHilo; ++i) {
                TTrack t;
                // The folder does not exist, so no file can force another name; the counter alone
                // has to keep the names apart.
                t.SetNombre(TStringNomFitx("/nonexistent-folder/"));
                t.Nombre_Fichero_Grabacion(nullptr);
                // The outer vector has its full size before the threads start and each thread
                // appends to its own inner one, so the collecting needs no lock.
                nombres[size_t(h)].push_back(t.Nombre().c_str());
            }
        });
    for (std::thread& h : hilos)
        h.join();
    // The total must be exactly 800 higher. A raise lost between two threads would show here, a
    // number handed out twice in the set below.
    EXPECT_EQ(TTrack::Contador_Grabaciones(), antes + kHilos * kPorHilo);
    std::set<std::string> distintos;
    for (const auto& v : nombres)
        distintos.insert(v.begin(), v.end());
    EXPECT_EQ(int(distintos.size()), kHilos * kPorHilo) << "two recordings got the same file name";
}

} // namespace

namespace {

TEST_F(TrackFiles, ReadingATrackTakesOneColourOfTheSequence) {
    const int32_t cursor = TColoresIG::num_predeterminado_select;
    TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000,00FFFF");
    // Tracks take a colour when constructed, so `a`, `b` and `c` should get entries 0, 1 and 2. If
    // a read built a helper track that drew its own colour, the later ones would be shifted.
    TColoresIG::num_predeterminado_select = 0;
    Spit(P("a.igc"), kLog);
    TTrack a;
    DString error;
    ASSERT_TRUE(a.LeeEx(TStringNomFitx(P("a.igc").c_str()), error, nullptr, false, "")) << error.c_str();
    TTrack b;
    ASSERT_TRUE(b.Lee_IGC_Memoria(kLog.c_str(), error, nullptr)) << error.c_str();
    TTrack c;
    EXPECT_EQ(a.color.col, 0x0000FFu);
    EXPECT_EQ(b.color.col, 0x00FF00u);
    EXPECT_EQ(c.color.col, 0xFF0000u) << "the reads took colours of their own";
    TColoresIG::Lee_Predeterminados("");
    // The cursor is shared by the whole program, so later tests would otherwise start from this
    // test's position.
    TColoresIG::num_predeterminado_select = cursor;
}

} // namespace
