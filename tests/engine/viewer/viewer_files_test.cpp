// The viewer's open path (every file kind through the data set, lists with one message, the option switches,
// refused programs and libraries, errors of an opening off the user-interface thread), workspaces opened and
// saved, the removal and deletion of elements, and the demonstration's start workspace at Monaco.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/deferred_calls.h"
#include "base/threads.h"
#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/workspace_files.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"

namespace fs = std::filesystem;

namespace {

// The device viewer that records what it shows the user and answers every question with the given button.
class TVisorPrueba : public TVisor_OrvandalDuvari {
public:
    void ShowError(const char* texto) override { errores.emplace_back(texto ? texto : ""); }
    std::vector<std::string> errores;
};

int Responde(void* contexto, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    auto* r = static_cast<std::pair<int, std::vector<std::string>>*>(contexto);
    r->second.emplace_back(texto ? texto : "");
    return r->first;
}

// Tracks are measured on the datums of the program folder: each suite runs in a process of its own.
void CargaDatums() {
    EXPECT_TRUE(test_support::LoadDatumTable());
}

struct VisorConDatos {
    VisorConDatos() : datos(&visor) {
        CargaDatums();
        visor.SetDatos(&datos);
        // The window's size, as the first start-up stage gives it.
        visor.Contexto().width = 800.0f;
        visor.Contexto().height = 480.0f;
        visor.Contexto().fixedRect = TRectIG(0, 0, 800, 480);
        visor.Contexto().fixedRectOn = true;
        datos.SetCallbackMessageBox(&Responde, &respuestas);
    }
    TVisorPrueba visor;
    TDatos_Orvandal_Duvari datos;
    std::pair<int, std::vector<std::string>> respuestas{RESPUESTA_NO, {}};
};

std::string Exchange(const char* nombre) {
    return std::string(test_support::TestDataFolder()) + "/exchange/" + nombre;
}

TElementoGPS* AbreUno(VisorConDatos& v, const std::string& f, const char* opciones = "/nothread") {
    return v.visor.Abre_Archivo(f.c_str(), nullptr, opciones, 0, -1);
}

// Every exchange file becomes the element its extension names.
TEST(ViewerOpen, ExchangeFilesBecomeTheElementOfTheirExtension) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    struct Caso {
        const char* fichero;
        TTipoObjetoGPS tipo;
    };
    const Caso casos[] = {
        {"20070813_short.plt", OBJ_TRACK},
        {"27GLQKF3.igc", OBJ_TRACK},
        {"igc2.igc", OBJ_TRACK},
        {"bike.tcx", OBJ_TRACK},
        {"24173415.gpx", OBJ_TRACK},
        {"route.gpx", OBJ_RUTA},
        {"Placemark-Track-1.kml", OBJ_TRACK},
    };
    for (const Caso& c : casos) {
        VisorConDatos v;
        TElementoGPS* e = AbreUno(v, Exchange(c.fichero));
        ASSERT_NE(e, nullptr) << c.fichero << ": " << (v.visor.errores.empty() ? "" : v.visor.errores[0]);
        // A file of several elements is an element set holding them.
        TElementoGPS* uno = e;
        if (e->Tipo_Obj() == OBJ_CONJUNTO) {
            TVectorElementosGPS hijos(10, 10, false);
            e->ObtenHijos_Adv(hijos, nullptr);
            ASSERT_GT(hijos.Count(), 0) << c.fichero;
            uno = hijos[0];
        }
        EXPECT_EQ(uno->Tipo_Obj(), c.tipo) << c.fichero;
        EXPECT_TRUE(v.visor.errores.empty()) << c.fichero;
        EXPECT_EQ(v.datos.Busca_Por_Fichero(TStringNomFitx(Exchange(c.fichero).c_str())), e) << c.fichero;
    }
}

// Programs and libraries are never run or loaded, however the name comes (quoted with arguments, too); names
// with control bytes or of unknown kinds give one clear message and nothing else.
TEST(ViewerOpen, ProgramsLibrariesAndBadNamesAreRefusedWithAMessage) {
    test_support::TempFolder tmp;
    const std::string marca = tmp.Path("ran");
    const std::string programa = tmp.Path("tool.exe");
    test_support::Spit(programa, "#!/bin/sh\ntouch " + marca + "\n");
    fs::permissions(programa, fs::perms::owner_all);
    struct Caso {
        std::string nombre;
        const char* error;
    };
    const Caso casos[] = {
        {programa, "Programs and libraries are not opened"},
        {"\"" + programa + "\" -arg", "Programs and libraries are not opened"},
        {"\"" + tmp.Path("lib.dll") + "\"Function argument", "Programs and libraries are not opened"},
        {tmp.Path("lib.so"), "Programs and libraries are not opened"},
        {tmp.Path("a\x01name.gpx"), "Invalid file name"},
        {tmp.Path("shape.pol"), "shape.pol"},
        {tmp.Path("start.ovs"), "start.ovs"},
    };
    for (const Caso& c : casos) {
        VisorConDatos v;
        EXPECT_EQ(AbreUno(v, c.nombre), nullptr) << c.nombre;
        ASSERT_EQ(v.visor.errores.size(), 1u) << c.nombre;
        EXPECT_NE(v.visor.errores[0].find(c.error), std::string::npos) << v.visor.errores[0];
    }
    EXPECT_FALSE(fs::exists(marca));
}

// One of three files failing: the two others stay open and the user gets one message, marked with "@".
TEST(ViewerOpen, AListWithOneFailureKeepsTheRestAndShowsOneMarkedMessage) {
    VisorConDatos v;
    test_support::TempFolder tmp;
    const std::string danyado = tmp.Path("broken.gpx");
    test_support::Spit(danyado, "<gpx><trk><trkseg><trkpt lat=");
    VectorS<DString> lista(3, 3);
    for (const std::string& f : {Exchange("24173415.gpx"), danyado, Exchange("igc2.igc")}) {
        const DString d(f.c_str());
        lista.Inserta(&d);
    }
    TElementoGPS* primero = v.visor.Abre_Archivos(lista, nullptr, 0, -1, "/nothread");
    ASSERT_NE(primero, nullptr);
    EXPECT_NE(v.datos.Busca_Por_Fichero(TStringNomFitx(Exchange("igc2.igc").c_str())), nullptr);
    ASSERT_EQ(v.visor.errores.size(), 1u);
    EXPECT_EQ(v.visor.errores[0].substr(0, 1), "@");
    EXPECT_NE(v.visor.errores[0].find("broken.gpx"), std::string::npos) << v.visor.errores[0];
    EXPECT_FALSE(v.visor.AbriendoFicheros());
}

TEST(ViewerOpen, CloseIfOpenClosesAnOpenFileAndOpensAClosedOne) {
    VisorConDatos v;
    const std::string f = Exchange("igc2.igc");
    TElementoGPS* e = v.visor.Abre_Archivo(f.c_str(), nullptr, "/closeIfOpen", 0, -1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(v.visor.Abre_Archivo(f.c_str(), nullptr, "/closeIfOpen", 0, -1), nullptr);
    EXPECT_EQ(v.datos.Busca_Por_Fichero(TStringNomFitx(f.c_str())), nullptr);
    EXPECT_NE(v.visor.Abre_Archivo(f.c_str(), nullptr, "/closeIfOpen", 0, -1), nullptr);
}

// Recent files: an opened file is listed; a file that failed to open, "/norecent" and "http://" names never.
TEST(ViewerOpen, RecentFilesListOnlyWhatOpened) {
    VisorConDatos v;
    test_support::TempFolder tmp;
    test_support::Spit(tmp.Path("shape.pol"), "x");
    TConfigRecent& recientes = Config().RecentFiles.Recent;
    recientes.Clear();
    AbreUno(v, Exchange("igc2.igc"), "/nothread /norecent");
    AbreUno(v, "http://example.invalid/track.gpx");
    EXPECT_FALSE(recientes.ItemVisible(0));
    AbreUno(v, Exchange("27GLQKF3.igc"));
    const std::string abierto = recientes.Item(0).c_str();
    EXPECT_NE(abierto.find("27GLQKF3.igc"), std::string::npos);
    for (const char* fallido : {"missing.gpx", "missing.plt", "missing.jpg", "shape.pol", "missing.cjt"}) {
        EXPECT_EQ(AbreUno(v, tmp.Path(fallido)), nullptr) << fallido;
        EXPECT_EQ(std::string(recientes.Item(0).c_str()), abierto) << fallido << " is not listed";
        EXPECT_FALSE(recientes.ItemVisible(1)) << fallido;
    }
    recientes.Clear();
}

// A "|sel:" name with nothing selected is used unchanged; every opening is logged.
TEST(ViewerOpen, SelectionFolderNamesWithoutSelectionStayAsTheyAre) {
    test_support::TempFolder tmp;
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    VisorConDatos v;
    EXPECT_EQ(AbreUno(v, "|sel:walk.gpx"), nullptr);
    ASSERT_EQ(v.visor.errores.size(), 1u);
    EXPECT_NE(v.visor.errores[0].find("|sel:walk.gpx"), std::string::npos) << v.visor.errores[0];
    EXPECT_NE(log.Text().find("---> Abre Archivo : |sel:walk.gpx"), std::string::npos);
}

// An opening off the user-interface thread touches no view and shows nothing there: its error waits for the
// user-interface thread's deferred call.
TEST(ViewerOpen, AnOpeningOnAnotherThreadShowsItsErrorOnTheUserInterfaceThread) {
    TThreadZVK__SetThisAsMainThread();
    VisorConDatos v;
    std::thread otro([&] { v.visor.Abre_Archivo("/nonexistent/folder/x.gpx", nullptr, "", 0, -1); });
    otro.join();
    EXPECT_TRUE(v.visor.errores.empty());
    EXPECT_EQ(v.visor.ErroresDiferidosPendientes(), 1);
    TBasePostExecute::BeatTimer();
    ASSERT_EQ(v.visor.errores.size(), 1u);
    EXPECT_NE(v.visor.errores[0].find("x.gpx"), std::string::npos);
}

// ---- Removing and deleting ----------------------------------------------------------------------------------

TEST(ViewerDelete, ForceDeletesWithoutAskingAndFileNamesAnotherFile) {
    test_support::TempFolder tmp;
    const std::string copia = tmp.Path("copy.igc");
    const std::string otro = tmp.Path("other file.txt");
    fs::copy_file(Exchange("igc2.igc"), copia);
    test_support::Spit(otro, "x");
    VisorConDatos v;
    TElementoGPS* e = AbreUno(v, copia);
    ASSERT_NE(e, nullptr);
    // Asked and answered no: nothing happens.
    EXPECT_FALSE(v.visor.Borra_Fichero_Disco(e, ""));
    EXPECT_EQ(v.respuestas.second.size(), 1u);
    EXPECT_TRUE(fs::exists(copia));
    // "/file:" with a quoted name deletes that file, without a question with "/force=1".
    EXPECT_TRUE(v.visor.Borra_Fichero_Disco(e, ("/force=1 /file:\"" + otro + "\"").c_str()));
    EXPECT_FALSE(fs::exists(otro));
    EXPECT_TRUE(fs::exists(copia));
    EXPECT_EQ(v.respuestas.second.size(), 1u);
    EXPECT_EQ(v.datos.Busca_Por_Fichero(TStringNomFitx(copia.c_str())), nullptr) << "the element left the data";
}

TEST(ViewerDelete, AProtectedElementIsNeitherRenamedNorDeleted) {
    test_support::TempFolder tmp;
    const std::string copia = tmp.Path("keep.igc");
    fs::copy_file(Exchange("igc2.igc"), copia);
    VisorConDatos v;
    TElementoGPS* e = AbreUno(v, copia);
    ASSERT_NE(e, nullptr);
    e->PonFlag(TElementoGPS::kFlagSoloLectura, true);
    EXPECT_FALSE(v.visor.Borra_Fichero_Disco(e, "/force=1"));
    EXPECT_FALSE(v.visor.Renombra_Elemento(e, "renamed"));
    EXPECT_TRUE(fs::exists(copia));
    EXPECT_STREQ(e->Nombre().nom_fitx_ext(), "keep.igc");
}

TEST(ViewerDelete, RemovingAnElementTakesItOutOfTheDataSet) {
    VisorConDatos v;
    TElementoGPS* e = AbreUno(v, Exchange("igc2.igc"));
    ASSERT_NE(e, nullptr);
    v.visor.SetObjetoSeleccionado(e, -1);
    EXPECT_TRUE(v.visor.Elimina_Objeto(e, nullptr, false));
    EXPECT_EQ(v.visor.ObjetoSeleccionado(), nullptr);
    EXPECT_EQ(v.datos.Busca_Por_Fichero(TStringNomFitx(Exchange("igc2.igc").c_str())), nullptr);
    EXPECT_FALSE(v.visor.Elimina_Objeto(nullptr, nullptr, false));
}

// ---- Workspaces and the demonstration ---------------------------------------------------------------------

// The installed data (the Monaco map, the demonstration) as the program folder.
class ViewerWorkspace : public ::testing::Test {
protected:
    void SetUp() override {
        TThreadZVK__SetThisAsMainThread();
        ASSERT_TRUE(test_support::LoadDatumTable());
        // The program folder is the folder part of the name given.
        TCarpetasConocidas::Set_this_Path_Exe((std::string(test_support::BuildDataFolder()) + "/program").c_str());
    }
    void TearDown() override { TCarpetasConocidas::Set_this_Path_Exe(""); }
};

void CompruebaDemo(VisorConDatos& v) {
    TDatos_Orvandal& d = v.datos;
    ASSERT_EQ(d.Mapas().NumMapas(), 1);
    EXPECT_STREQ(d.Mapas().Mapa(0)->Nombre().nom_fitx_ext(), "monaco.mpvf");
    ASSERT_EQ(d.Tracks().Count(), 1);
    EXPECT_STREQ(d.Tracks()[0]->Nombre().nom_fitx_ext(), "monaco_drive.gpx");
    ASSERT_GE(d.Balizas().Count(), 1);
    EXPECT_NE(d.Busca_Por_Fichero(
                  TStringNomFitx((std::string(test_support::BuildDataFolder()) + "/demo/monaco_pois.gpx").c_str())),
              nullptr);
    // Everything lies at Monaco.
    TRectCoord r;
    d.Tracks()[0]->Incre_Extremos(r);
    TPuntoCoord c;
    ASSERT_TRUE(r.Centro(c));
    double lon = 0, lat = 0;
    c.A_Doubles(lon, lat);
    EXPECT_NEAR(lon, 7.42, 0.05);
    EXPECT_NEAR(lat, 43.73, 0.05);
}

TEST_F(ViewerWorkspace, TheDemonstrationWorkspaceOpensAtMonaco) {
    VisorConDatos v;
    DString error;
    const std::string inicio = std::string(test_support::BuildDataFolder()) + "/demo/start.cjt";
    ASSERT_TRUE(v.visor.Abre_Workspace(inicio.c_str(), error, nullptr, true)) << error.c_str();
    CompruebaDemo(v);
    EXPECT_TRUE(v.visor.errores.empty()) << v.visor.errores[0];
    // The workspace's first waypoint file is the one shown.
    auto* balizas = dynamic_cast<TVecBalizas*>(&v.datos.Balizas());
    ASSERT_NE(balizas, nullptr);
    ASSERT_NE(balizas->GetBalizasActual(), nullptr);
    EXPECT_STREQ(balizas->GetBalizasActual()->Nombre().nom_fitx_ext(), "monaco_pois.gpx");
    // The view took the map's projection and shows the drive: its centre lies near the middle of the screen.
    ASSERT_NE(v.visor.Contexto().GetProyeccion(), nullptr);
    TRectCoord r;
    v.datos.Tracks()[0]->Incre_Extremos(r);
    TPuntoCoord c;
    ASSERT_TRUE(r.Centro(c));
    TPointIG p;
    ASSERT_TRUE(v.visor.Contexto().GeoToScreen(c, p));
    EXPECT_GT(p.x, 100);
    EXPECT_LT(p.x, 700);
    EXPECT_GT(p.y, 50);
    EXPECT_LT(p.y, 430);
}

TEST_F(ViewerWorkspace, AWorkspaceSavedAndOpenedAgainRestoresItsFiles) {
    test_support::TempFolder tmp;
    const std::string guardado = tmp.Path("saved.cjt");
    {
        VisorConDatos v;
        DString error;
        const std::string inicio = std::string(test_support::BuildDataFolder()) + "/demo/start.cjt";
        ASSERT_TRUE(v.visor.Abre_Workspace(inicio.c_str(), error, nullptr, true)) << error.c_str();
        ASSERT_TRUE(v.visor.Guarda_Workspace(guardado.c_str(), error)) << error.c_str();
    }
    TEspacioTrabajo leido;
    DString error;
    ASSERT_TRUE(leido.Lee(TStringNomFitx(guardado.c_str()), error)) << error.c_str();
    EXPECT_TRUE(leido.vista_definida);
    VisorConDatos v;
    ASSERT_TRUE(v.visor.Abre_Workspace(guardado.c_str(), error, nullptr, true)) << error.c_str();
    EXPECT_EQ(v.datos.Mapas().NumMapas(), 1);
    EXPECT_EQ(v.datos.Tracks().Count(), 1);
    EXPECT_GE(v.datos.Balizas().Count(), 1);
}

// Opening a workspace closes everything first: a modified file is asked about before. Cancel opens
// nothing and keeps the file; no drops it and opens; yes saves it, then opens.
TEST_F(ViewerWorkspace, OpeningAWorkspaceAsksAboutUnsavedFilesFirst) {
    struct Caso {
        int boton;
        bool queda, guardada, abierto;
    } casos[] = {
        {RESPUESTA_CANCELAR, true, false, false},
        {RESPUESTA_NO, false, false, true},
        {RESPUESTA_SI, false, true, true},
    };
    const std::string inicio = std::string(test_support::BuildDataFolder()) + "/demo/start.cjt";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        test_support::TempFolder tmp;
        const std::string fichero = tmp.Path("mine.wpt");
        VisorConDatos v;
        auto* lista = new TBalizas;
        lista->SetNombre(TStringNomFitx(fichero.c_str()));
        auto* b = new TBaliza;
        b->punto.De_Doubles(7.42, 43.73);
        lista->Inserta(b, -1, false);
        DString error;
        ASSERT_TRUE(v.datos.Anyade_Objeto(lista, error)) << error.c_str();
        lista->PonFlag(TElementoGPS::kFlagNuevo, false);
        lista->TeModifique(TeModifiqueParam(0));
        v.respuestas.first = c.boton;
        v.visor.Abre_Archivo(inicio.c_str(), nullptr, "", 0, -1);
        EXPECT_EQ(v.respuestas.second.size(), 1u) << "one question";
        EXPECT_EQ(v.datos.ContainsElement(lista), c.queda);
        EXPECT_EQ(orvan_platform::PathExists(fichero.c_str()), c.guardada);
        EXPECT_EQ(v.datos.Mapas().NumMapas(), c.abierto ? 1 : 0);
        EXPECT_EQ(v.visor.PasosDialogo(), 0);
        EXPECT_EQ(v.visor.PeticionPendiente(), 0);
    }
}

// A workspace opened with clearing replaces what is open; one that cannot be read closes nothing; modified
// files nobody was asked about keep everything open.
TEST_F(ViewerWorkspace, AWorkspaceOpenedWithClearingReplacesTheOpenFiles) {
    test_support::TempFolder tmp;
    const std::string inicio = std::string(test_support::BuildDataFolder()) + "/demo/start.cjt";
    for (const bool modificada : {false, true}) {
        SCOPED_TRACE(modificada);
        VisorConDatos v;
        TElementoGPS* previo = AbreUno(v, Exchange("igc2.igc"));
        ASSERT_NE(previo, nullptr);
        DString error;
        EXPECT_FALSE(v.visor.Abre_Workspace(tmp.Path("none.cjt").c_str(), error, nullptr, true));
        EXPECT_TRUE(v.datos.ContainsElement(previo)) << "a failed read closes nothing";
        if (modificada) previo->PonFlag(TElementoGPS::kFlagModificado, true);
        ASSERT_TRUE(v.visor.Abre_Workspace(inicio.c_str(), error, nullptr, true)) << error.c_str();
        EXPECT_EQ(v.datos.ContainsElement(previo), modificada);
        EXPECT_EQ(v.datos.Tracks().Count(), modificada ? 2 : 1);
        EXPECT_NE(v.datos.Busca_Por_Fichero(TStringNomFitx(
                      (std::string(test_support::BuildDataFolder()) + "/demo/monaco_drive.gpx").c_str())),
                  nullptr);
        EXPECT_TRUE(v.respuestas.second.empty()) << "no question on this path";
    }
}

TEST(ViewerWorkspaceErrors, AWorkspaceNamingMissingFilesAndProgramsOpensTheRest) {
    test_support::TempFolder tmp;
    const std::string w = tmp.Path("w.cjt");
    test_support::Spit(w, "<?xml version=\"1.0\"?>\n<XCJT version=\"10\"><trks><file name=\"" + Exchange("igc2.igc") +
                              "\"/><file name=\"" + tmp.Path("missing.gpx") + "\"/><file name=\"" +
                              tmp.Path("evil.exe") + "\"/></trks></XCJT>\n");
    test_support::Spit(tmp.Path("evil.exe"), "#!/bin/sh\n");
    VisorConDatos v;
    DString error;
    EXPECT_TRUE(v.visor.Abre_Workspace(w.c_str(), error, nullptr, true));
    EXPECT_EQ(v.datos.Tracks().Count(), 1);
    // The program is refused with the opening's message; the missing file is not opened and is named in a
    // message of its own.
    ASSERT_EQ(v.visor.errores.size(), 2u);
    EXPECT_NE(v.visor.errores[0].find("evil.exe"), std::string::npos);
    EXPECT_NE(v.visor.errores[1].find("missing.gpx"), std::string::npos) << v.visor.errores[1];
    EXPECT_EQ(v.visor.errores[1].find("evil.exe"), std::string::npos) << v.visor.errores[1];
    EXPECT_FALSE(v.visor.Abre_Workspace(tmp.Path("none.cjt").c_str(), error, nullptr, true));
}

} // namespace

// A chosen list keeps the first of each name in its order; repeats and marked names go.
TEST(ViewerOpen, ChosenFileListsLoseRepeatsAndMarkedNames) {
    const struct {
        std::vector<std::string> entrada, salida;
    } casos[] = {
        {{}, {}},
        {{"/d/a.gpx", "/d/b.gpx"}, {"/d/a.gpx", "/d/b.gpx"}},
        {{"/d/a.gpx", "/d/b.gpx", "/d/a.gpx", "/d/a.gpx", "/d/b.gpx", "/d/c.gpx"},
         {"/d/a.gpx", "/d/b.gpx", "/d/c.gpx"}},
        {{"*/d/a.gpx", "/d/a.gpx", "*x"}, {"/d/a.gpx"}},
        {{"/d/a.gpx", "/e/a.gpx", "/d/A.gpx"}, {"/d/a.gpx", "/e/a.gpx", "/d/A.gpx"}}, // other files
    };
    for (const auto& c : casos) {
        VectorS<DString> lista(2, 2);
        for (const std::string& s : c.entrada) {
            const DString d(s.c_str());
            lista.Inserta(&d);
        }
        TVisor_Orvandal_Comun::Filtra_Lista_Ficheros(lista);
        std::vector<std::string> quedan;
        for (int i = 0; i < lista.Count(); ++i)
            quedan.emplace_back(lista[lista.Base() + i]->c_str());
        EXPECT_EQ(quedan, c.salida) << (c.entrada.empty() ? std::string() : c.entrada.front());
    }
}
