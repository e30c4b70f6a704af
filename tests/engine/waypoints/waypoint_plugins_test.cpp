// Waypoint files read by format plug-in libraries (the test libraries of plugin/): waypoints handed over
// one by one, waypoints handed back as waypoint text, and the plug-ins that cannot serve a file.
#include <gtest/gtest.h>

#include <string>

#include "base/progress_monitor.h"
#include "maps/map_plugins.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

// Every test starts with the three test libraries loaded into the one shared plug-in list and
// leaves it empty. Files are then read through a waypoint list, where the extension decides which
// library is asked.
class WaypointPlugIns : public TempFolderTest {
protected:
    void SetUp() override {
        sistema = int(Config().Sistema_Guardar);
        Config().Sistema_Guardar = 1;
        // The order of loading fixes the positions that BuscaPlugIn gives: the text library,
        // loaded second, is number 1.
        for (const char* ruta : {ORVAN_WPT_PLUGIN_CALLBACK, ORVAN_WPT_PLUGIN_TEXT, ORVAN_WPT_PLUGIN_NONE}) {
            DString error;
            // A fatal failure here skips the test body, but TearDown still runs and unloads
            // whatever was loaded.
            ASSERT_GE(Lista().CargaPlugIn(ruta, error), 0) << error.c_str();
        }
    }
    void TearDown() override {
        Lista().DescargaTodos();
        Config().Sistema_Guardar = sistema;
    }
    static TListaMapasPlugIn& Lista() { return TListaMapasPlugIn::Inst(); }
    bool Carga(TBalizas& lista, const std::string& ruta, DString& error) {
        // Goes through the list's own reading, so the choice by extension is tested along with the
        // plug-in.
        return lista.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "");
    }

    int sistema = 1;
};

// Longitude and latitude in degrees of the exchange datum.
void Grados(const TBaliza& b, double& lon, double& lat) {
    TRegistroBaliza r;
    // The degrees are taken from the filled record and not from b.punto, whose coordinates need
    // not be in the same datum.
    b.Llena_Registro(r);
    lon = r.lon;
    lat = r.lat;
}

TEST_F(WaypointPlugIns, DeclaredWaypointExtensionsAreAccepted) {
    EXPECT_TRUE(Lista().AceptaFichero(TStringNomFitx("/x/a.twp")));
    // Capital letters in the extension make no difference.
    EXPECT_TRUE(Lista().AceptaFichero(TStringNomFitx("/x/A.TWT")));
    // Accepted because the extension is declared, although this library has no function to read
    // waypoints; that shows only when a file is read, as in the failure test below.
    EXPECT_TRUE(Lista().AceptaFichero(TStringNomFitx("/x/a.tnr")));
    EXPECT_FALSE(Lista().AceptaFichero(TStringNomFitx("/x/a.tim"))) << "declared as tracks, not waypoints";
    EXPECT_FALSE(Lista().AceptaFichero(TStringNomFitx("/x/a.zzz")));
    EXPECT_EQ(Lista().BuscaPlugIn("orvanplugin_testtext.so"), 1);
}

TEST_F(WaypointPlugIns, WaypointsHandedOverOneByOne) {
    const std::string ruta = P("puntos.twp");
    Spit(ruta, "whatever the plug-in reads");
    TBalizas lista;
    DString error;
    ASSERT_TRUE(Carga(lista, ruta, error)) << error.c_str();
    // The third record has a latitude of 200 degrees: refused and dropped.
    ASSERT_EQ(lista.Count(), 2);
    // The order of the two waypoints is not taken for granted: whichever is called Alpha becomes
    // a, and the other one b.
    const TBaliza* a = lista.At(0)->StrForComparations() == std::string("Alpha") ? lista.At(0) : lista.At(1);
    const TBaliza* b = a == lista.At(0) ? lista.At(1) : lista.At(0);
    EXPECT_STREQ(a->GetSubString(TBaliza::kNombre).c_str(), "Alpha");
    EXPECT_STREQ(a->GetSubString(TBaliza::kDescripcion).c_str(), "First point");
    EXPECT_STREQ(a->GetSubString(TBaliza::kSimbolo).c_str(), "Flag, Red");
    EXPECT_FLOAT_EQ(a->punto.altitude, 120.0f);
    EXPECT_FLOAT_EQ(a->Radio(), 30.0f);
    double lon = 0, lat = 0;
    Grados(*a, lon, lat);
    EXPECT_NEAR(lon, 2.0, 1e-6);
    EXPECT_NEAR(lat, 41.5, 1e-6);
    EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), "Beta");
    // A record without an altitude must end up with the unknown value and not with 0, which would
    // be a real height.
    EXPECT_FLOAT_EQ(b->punto.altitude, TBaliza::kAltitudDesconocida);
    EXPECT_STREQ(lista.Nombre().c_str(), ruta.c_str());
    EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagNuevo)) << "not to be saved back in the plug-in's format";
}

TEST_F(WaypointPlugIns, WaypointsHandedBackAsWaypointText) {
    TBalizas fuente;
    for (auto [lon, lat, nombre] : {std::tuple{2.25, 41.75, "Uno"}, std::tuple{-0.5, 38.125, "Dos tres"}}) {
        auto* b = new TBaliza(&fuente);
        b->punto.De_Doubles(lon, lat);
        b->SetSubString(TBaliza::kNombre, nombre);
        fuente.Inserta(b, -1, false);
    }
    // The waypoint file as the program writes it, byte-order mark and all.
    DString error;
    ASSERT_TRUE(fuente.GravateComo(TStringNomFitx(P("fuente.wpt").c_str()), error, nullptr, "")) << error.c_str();
    const std::string ruta = P("puntos.twt");
    // The same bytes under another extension: .twt sends the file to the text library, while .wpt
    // is the program's own format.
    Spit(ruta, Slurp(P("fuente.wpt")));

    TBalizas lista;
    ASSERT_TRUE(Carga(lista, ruta, error)) << error.c_str();
    ASSERT_EQ(lista.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Looked up by name, so the test does not depend on the order in which the waypoints come
        // back.
        const TBaliza* b = lista.At(lista.Busca_Nombre(fuente.At(i)->GetSubString(TBaliza::kNombre).c_str()));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_NEAR(b->punto.Longitud(), fuente.At(i)->punto.Longitud(), 1e-6);
        EXPECT_NEAR(b->punto.Latitud(), fuente.At(i)->punto.Latitud(), 1e-6);
    }
    EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagNuevo));
}

TEST_F(WaypointPlugIns, FailuresGiveTheirMessagesAndKeepTheList) {
    struct Caso {
        const char* fichero;
        const char* mensaje;
    } casos[] = {
        {"unreadable.twp", "Test plug-in: cannot read the file"},
        {"unreadable.twt", "Test plug-in: cannot read the file"},
        {"sin_lector.tnr", "OrvanPlugIn_Read_Wpts not present"},
    };
    for (const Caso& c : casos) {
        const std::string ruta = P(c.fichero);
        // The file exists in all three cases, so the errors do not come from a missing file.
        Spit(ruta, "x");
        TBalizas lista;
        auto* b = new TBaliza(&lista);
        b->SetSubString(TBaliza::kNombre, "Kept");
        lista.Inserta(b, -1, false);
        DString error;
        EXPECT_FALSE(Carga(lista, ruta, error)) << c.fichero;
        EXPECT_STREQ(error.c_str(), c.mensaje) << c.fichero;
        // The list held one waypoint before the attempt and must hold the same one after it: a
        // failed read neither clears the list nor leaves half of the new waypoints in it.
        ASSERT_EQ(lista.Count(), 1) << c.fichero;
        EXPECT_STREQ(lista.At(0)->GetSubString(TBaliza::kNombre).c_str(), "Kept");
    }
}

TEST_F(WaypointPlugIns, NoPlugInForTheExtension) {
    TBalizas lista;
    TPeticionDatosPlugIn peticion;
    DString texto, error;
    // The file is never created; the extension alone decides, before anything is opened. Asked
    // directly, the plug-in list gives its own message, different from the one of the file
    // dispatch below.
    EXPECT_FALSE(Lista().Lee_Wpts(TStringNomFitx(P("a.zzz").c_str()), peticion, texto, error));
    EXPECT_STREQ(error.c_str(), "There is No plugIn for this extension");
    // The file dispatch never hands such a file to the plug-ins.
    EXPECT_FALSE(Carga(lista, P("a.zzz"), error));
    // rfind with position 0 finds the text only at the very start, so this checks the beginning of
    // the message and leaves the rest free.
    EXPECT_EQ(std::string(error.c_str()).rfind("Unknown file format: ", 0), 0u) << error.c_str();
}

TEST_F(WaypointPlugIns, LibrariesThatAreNoPlugInsAreRefused) {
    DString error;
    EXPECT_EQ(Lista().CargaPlugIn(P("missing.so").c_str(), error), -1);
    EXPECT_EQ(std::string(error.c_str()).rfind("Error in LoadLibrary ", 0), 0u) << error.c_str();
    const int antes = Lista().NumFormatos();
    // A library without the version entry point: the engine library itself.
    error = "";
    // The message was emptied just before, so what is checked next comes from this call and not
    // from the missing library.
    EXPECT_EQ(Lista().CargaPlugIn(ORVAN_ENGINE_LIBRARY, error), -1);
    EXPECT_EQ(std::string(error.c_str()).rfind("Error: Function OrvanPlugIn_Version not found. ", 0), 0u)
        << error.c_str();
    // A refused library must leave no format behind, even when it could be opened and only lacked
    // the entry point.
    EXPECT_EQ(Lista().NumFormatos(), antes);
}

// The start-up scan of the program folder for plug-in libraries.
class PlugInScan : public TempFolderTest {
protected:
    // The scan fills the shared list, so it is emptied for the tests that follow.
    void TearDown() override { TListaMapasPlugIn::Inst().DescargaTodos(); }
    // Copies the library byte for byte under a new name, since the scan goes by file names.
    void Copia(const char* desde, const char* nombre) { Spit(P(nombre), Slurp(desde)); }
    // The program folder is the installed data folder.
    test_support::ScopedEnv programa{"ORVAN_DATA_DIR", dir};
};

TEST_F(PlugInScan, LoadsEveryPlugInOfTheProgramFolderOnceAndReportsTheBrokenOnes) {
    Copia(ORVAN_WPT_PLUGIN_CALLBACK, "OrvanPlugIn_TestCallback.so");
    Copia(ORVAN_WPT_PLUGIN_TEXT, "OrvanPlugIn_TestText.so");
    Copia(ORVAN_WPT_PLUGIN_TEXT, "OtherLibrary.so"); // not a plug-in by its name
    Spit(P("OrvanPlugIn_Broken.so"), "not a library");
    Copia(ORVAN_WPT_PLUGIN_TEXT, "OrvanPlugIn_PGN_CE.so"); // stale: deleted, never loaded
    TListaMapasPlugIn& lista = TListaMapasPlugIn::Inst();
    DString error;
    lista.Init(error);
    EXPECT_EQ(lista.EstadoCarga(), TListaMapasPlugIn::kCargados);
    // Five files were put in the folder, but only two count: one has another name, one is no
    // library and one is deleted.
    EXPECT_EQ(lista.NumFormatos(), 2);
    EXPECT_GE(lista.BuscaPlugIn("OrvanPlugIn_TestCallback.so"), 0);
    EXPECT_GE(lista.BuscaPlugIn("OrvanPlugIn_TestText.so"), 0);
    EXPECT_TRUE(lista.AceptaFichero(TStringNomFitx("/x/a.twp")));
    EXPECT_FALSE(orvan_platform::PathExists(P("OrvanPlugIn_PGN_CE.so").c_str()));
    const std::string t = error.c_str();
    EXPECT_EQ(t.rfind("Error reading plugin: OrvanPlugIn_Broken.so Error in LoadLibrary ", 0), 0u) << t;
    // The first line end is also the last two characters, so the text holds exactly one line.
    EXPECT_EQ(t.size() - 2, t.find("\r\n")) << "one line, for the broken library only";
    // Scanning again loads nothing twice; the files met are counted, the loaded ones too.
    DString otra;
    TStringNomFitx patron(P("OrvanPlugIn_*.so").c_str());
    // The count is of files that match the pattern: the two loaded ones and the broken one. The
    // deleted file is no longer there, and OtherLibrary.so does not match.
    EXPECT_EQ(lista.CargaFicheros(patron, otra, nullptr), 3);
    EXPECT_EQ(lista.NumFormatos(), 2);
    // Nothing to wait for once the scan has ended, nor without a monitor.
    TMonitorProc monitor;
    EXPECT_FALSE(lista.WaintUntillAllLoaded(&monitor));
    EXPECT_FALSE(lista.WaintUntillAllLoaded(nullptr));
    // A new start-up scan starts from an empty list.
    orvan_platform::RemoveFile(P("OrvanPlugIn_TestText.so").c_str());
    DString de_nuevo;
    lista.Init(de_nuevo);
    // One library was removed from the folder before this scan, so a 2 here would mean that the
    // earlier entries had been kept.
    EXPECT_EQ(lista.NumFormatos(), 1);
}

} // namespace

namespace {

TEST(PlugInScanWait, NoScanStartedMeansNothingToWaitFor) {
    // A list of its own and not the shared one, so its state is that of a list never scanned,
    // whatever the other tests did.
    TListaMapasPlugIn lista;
    ASSERT_EQ(lista.EstadoCarga(), TListaMapasPlugIn::kSinCargar);
    TMonitorProc monitor;
    EXPECT_FALSE(lista.WaintUntillAllLoaded(&monitor)); // returns at once instead of waiting for a stop
    // The monitor receives this text even though there is no wait.
    EXPECT_STREQ(monitor.texto.Get().c_str(), "TListaMapasPlugIn::WaintUntillAllLoaded");
}

} // namespace
