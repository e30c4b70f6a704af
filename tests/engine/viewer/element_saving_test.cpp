// The viewer's saving and deleting of elements: the save-as request answered later by the file page, the marked
// elements saved one after another through the dialog chain, a failed save that keeps the old file, the delete
// command on waypoints and route points, and the status report's zip with its secrets left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_collection.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint_list.h"

namespace fs = std::filesystem;

namespace {

class TVisorPrueba : public TVisor_OrvandalDuvari {
public:
    void ShowError(const char* texto) override { errores.emplace_back(texto ? texto : ""); }
    std::vector<std::string> errores;
};

// The questions and messages of the data set, answered with the given button.
int Responde(void* contexto, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    auto* r = static_cast<std::pair<int, std::vector<std::string>>*>(contexto);
    r->second.emplace_back(texto ? texto : "");
    return r->first;
}

// What the file page was asked: the request's mode, name and type table, one entry per request.
struct TPeticionVista {
    int modo = -1;
    std::string nombre;
    std::vector<std::string> primeras_extensiones; // the first extension of each type, in table order
};
std::vector<TPeticionVista> g_peticiones;

int PaginaFicheros(void*, TOpenFileNameOrvan& p) {
    TPeticionVista v;
    v.modo = p.modo;
    v.nombre = p.nombre.c_str();
    for (int i = 0; i < p.tipos.Count(); ++i)
        v.primeras_extensiones.emplace_back(p.tipos[i]->extensiones.Count() ? p.tipos[i]->extensiones[0]->c_str() : "");
    g_peticiones.push_back(v);
    return 1;
}

struct VisorConDatos {
    VisorConDatos() : datos(&visor) {
        TThreadZVK__SetThisAsMainThread();
        EXPECT_TRUE(test_support::LoadDatumTable());
        visor.SetDatos(&datos);
        datos.SetCallbackMessageBox(&Responde, &respuestas);
        g_peticiones.clear();
        visor.Callbacks().file_open.Set(&PaginaFicheros, nullptr);
    }
    TVisorPrueba visor;
    TDatos_Orvandal_Duvari datos;
    std::pair<int, std::vector<std::string>> respuestas{RESPUESTA_NO, {}};
};

std::string Exchange(const char* nombre) {
    return std::string(test_support::TestDataFolder()) + "/exchange/" + nombre;
}

// A modified track of the data set that will be saved under the name (none: a new track without a file).
TElementoGPS* TrackModificado(VisorConDatos& v, const test_support::TempFolder& tmp, const char* nombre) {
    const std::string copia = tmp.Path(std::string("src_") + (nombre ? nombre : "new") + ".igc");
    fs::copy_file(Exchange("igc2.igc"), copia);
    TElementoGPS* e = v.visor.Abre_Archivo(copia.c_str(), nullptr, "/nothread", 0, -1);
    if (!e) return nullptr;
    if (nombre) {
        e->SetNombre(TStringNomFitx(tmp.Path(nombre).c_str()));
    } else {
        e->SetNombre(TStringNomFitx(""));
        e->PonFlag(TElementoGPS::kFlagNuevo, true);
    }
    e->PonFlag(TElementoGPS::kFlagModificado, true);
    return e;
}

// The 1-based position of the type whose first extension is ext, 0 when none.
int TipoDeExtension(const TPeticionVista& p, const char* ext) {
    for (size_t i = 0; i < p.primeras_extensiones.size(); ++i)
        if (strcasecmp(p.primeras_extensiones[i].c_str(), ext) == 0) return int(i) + 1;
    return 0;
}

// ---- Saving ------------------------------------------------------------------------------------------------

// A track without a file asks the page for a name (save mode 3, pending save request); the answer without an
// extension gets the chosen type's; a cancelled page leaves nothing pending and nothing written.
TEST(ViewerSave, AnElementWithoutAFileIsSavedUnderTheNameThePageGives) {
    test_support::TempFolder tmp;
    VisorConDatos v;
    TElementoGPS* e = TrackModificado(v, tmp, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(v.visor.Guarda_Elemento(e, false));
    ASSERT_EQ(g_peticiones.size(), 1u);
    EXPECT_EQ(g_peticiones[0].modo, 3);
    EXPECT_EQ(v.visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardar);
    EXPECT_EQ(v.visor.ElementoPeticion(), e);
    EXPECT_FALSE(v.visor.TextoPeticion().IsEmpty()) << "the pending text is the page's filter";

    // Cancelled: nothing pending, nothing written.
    v.visor.Respuesta_Fichero(0, "", 0);
    EXPECT_EQ(v.visor.PeticionPendiente(), 0);
    EXPECT_TRUE(e->Modificado());

    // Asked again and answered with a name without extension and the TRK type.
    v.visor.Guarda_Elemento(e, false);
    ASSERT_EQ(g_peticiones.size(), 2u);
    const int trk = TipoDeExtension(g_peticiones[1], "trk");
    ASSERT_GT(trk, 0) << "the track kind offers TRK";
    v.visor.Respuesta_Fichero(1, tmp.Path("chosen").c_str(), trk);
    EXPECT_TRUE(fs::exists(tmp.Path("chosen.trk")));
    EXPECT_STREQ(e->Nombre().nom_fitx_ext(), "chosen.trk");
    EXPECT_FALSE(e->Modificado());
    EXPECT_EQ(v.visor.PeticionPendiente(), 0);
}

// Three marked elements are saved one after the other: the second waits for its page, and the third is saved
// only after that page answered.
TEST(ViewerSave, ThreeMarkedElementsAreSavedEachAfterThePreviousDialogEnded) {
    test_support::TempFolder tmp;
    VisorConDatos v;
    TElementoGPS* a = TrackModificado(v, tmp, "a.trk");
    TElementoGPS* b = TrackModificado(v, tmp, nullptr);
    TElementoGPS* c = TrackModificado(v, tmp, "c.trk");
    ASSERT_TRUE(a && b && c);
    v.visor.Guarda_Marcados();
    EXPECT_TRUE(fs::exists(tmp.Path("a.trk")));
    EXPECT_FALSE(a->Modificado());
    ASSERT_EQ(g_peticiones.size(), 1u) << "the second element's page";
    EXPECT_EQ(v.visor.ElementoPeticion(), b);
    EXPECT_FALSE(fs::exists(tmp.Path("c.trk"))) << "the third waits for the second's page";
    EXPECT_EQ(v.visor.PasosDialogo(), 1);

    v.visor.Respuesta_Fichero(1, tmp.Path("b.trk").c_str(), 0);
    EXPECT_TRUE(fs::exists(tmp.Path("b.trk")));
    EXPECT_TRUE(fs::exists(tmp.Path("c.trk")));
    EXPECT_FALSE(b->Modificado());
    EXPECT_FALSE(c->Modificado());
    EXPECT_EQ(v.visor.PasosDialogo(), 0);
    EXPECT_EQ(v.visor.PeticionPendiente(), 0);
    EXPECT_EQ(g_peticiones.size(), 1u);
}

// A save that cannot be written leaves the old file as it was, keeps the element modified and tells the user;
// the close-all step behind it in the chain is not run.
TEST(ViewerSave, AFailedSaveKeepsTheOldFileAndSaysSo) {
    test_support::TempFolder tmp;
    VisorConDatos v;
    TElementoGPS* e = TrackModificado(v, tmp, "keep.trk");
    ASSERT_NE(e, nullptr);
    const std::string viejo = "old content that must stay\n";
    test_support::Spit(tmp.Path("keep.trk"), viejo);
    // The disk is full while the writer saves.
    test_support::ScopedFileSizeLimit full(0);
    int salidas = 0;
    v.visor.Callbacks().quit.Set(static_cast<TCbVoid>([](void* n) { ++*static_cast<int*>(n); }), &salidas);
    v.visor.Empuja_Paso_Dialogo(TVisor_Orvandal_Comun::kPasoCierraSalir, nullptr, "");
    v.visor.Empuja_Paso_Dialogo(TVisor_Orvandal_Comun::kPeticionGuardar, e, "");
    v.visor.Continua_Pila_Dialogos();
    EXPECT_EQ(test_support::Slurp(tmp.Path("keep.trk")), viejo);
    EXPECT_TRUE(e->Modificado());
    EXPECT_STREQ(e->Nombre().nom_fitx_ext(), "keep.trk");
    EXPECT_FALSE(v.respuestas.second.empty()) << "the failure was shown";
    EXPECT_EQ(salidas, 0) << "nothing was closed over the unsaved track";
    EXPECT_EQ(v.visor.PasosDialogo(), 0);
    EXPECT_NE(v.datos.Busca_Por_Fichero(TStringNomFitx(tmp.Path("keep.trk").c_str())), nullptr);
}

// Saved under a new name that cannot be written, the element keeps its old name.
TEST(ViewerSave, AFailedSaveAsKeepsTheOldName) {
    test_support::TempFolder tmp;
    VisorConDatos v;
    TElementoGPS* e = TrackModificado(v, tmp, "first.trk");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(v.visor.Guarda_Como(e, true));
    EXPECT_EQ(v.visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarQuitar);
    v.visor.Respuesta_Fichero(1, tmp.Path("no such folder/second.trk").c_str(), 0);
    EXPECT_STREQ(e->Nombre().nom_fitx_ext(), "first.trk");
    EXPECT_TRUE(e->Modificado());
    EXPECT_NE(v.datos.Busca_Por_Fichero(TStringNomFitx(tmp.Path("first.trk").c_str())), nullptr)
        << "a failed save is not followed by the removal";
}

// ---- Deleting ----------------------------------------------------------------------------------------------

TElementoGPS* PrimeroDeTipo(TElementoGPS* e, TTipoObjetoGPS tipo) {
    if (!e || e->Tipo_Obj() == tipo) return e;
    TVectorElementosGPS hijos(10, 10, false);
    e->ObtenHijos_Adv(hijos, nullptr);
    for (int i = 0; i < hijos.Count(); ++i)
        if (hijos[i]->Tipo_Obj() == tipo) return hijos[i];
    return nullptr;
}

// A route picked on the map loses the point at the selected index, and only that one; without a valid selected
// index nothing is deleted; a "no" to the question keeps the point.
TEST(ViewerDeleteCommand, ARoutePointSelectedOnTheMapIsDeletedAtItsIndex) {
    VisorConDatos v;
    auto* ruta = dynamic_cast<TBalizasBase*>(
        PrimeroDeTipo(v.visor.Abre_Archivo(Exchange("route.gpx").c_str(), nullptr, "/nothread", 0, -1), OBJ_RUTA));
    ASSERT_NE(ruta, nullptr);
    const int antes = ruta->Count();
    ASSERT_GE(antes, 3);
    std::vector<std::string> nombres;
    for (int i = 0; i < antes; ++i)
        nombres.emplace_back(ruta->At(i)->GetSubString(TBaliza::kNombre).c_str());

    for (int64_t malo : {int64_t(-1), int64_t(antes)}) {
        v.visor.SetObjetoSeleccionado(ruta, -1);
        v.visor.SetSubSeleccionado(malo);
        EXPECT_FALSE(v.visor.Borra_Baliza(ruta, "/force=1")) << malo;
        EXPECT_EQ(ruta->Count(), antes);
    }
    v.visor.SetSubSeleccionado(1);
    EXPECT_FALSE(v.visor.Borra_Baliza(ruta, ""));
    EXPECT_EQ(ruta->Count(), antes) << "answered no";
    ASSERT_EQ(v.respuestas.second.size(), 1u);
    EXPECT_NE(v.respuestas.second[0].find(nombres[1]), std::string::npos) << "the question names the point";

    TCommandOrvandaladv r(452, "/force=1", ruta);
    v.visor.SetSubSeleccionado(1);
    EXPECT_TRUE(v.visor.Ejecuta_Comanda_Elemento(r));
    ASSERT_EQ(ruta->Count(), antes - 1);
    for (int i = 0; i < ruta->Count(); ++i)
        EXPECT_EQ(ruta->At(i)->GetSubString(TBaliza::kNombre).c_str(), nombres[size_t(i < 1 ? i : i + 1)]) << i;
}

// The delete command sends a waypoint of a loaded list to the waypoint deletion and a file element to the
// deletion of its file; "/force=1" asks nothing.
TEST(ViewerDeleteCommand, WaypointsAndFilesGoToTheirOwnDeletion) {
    test_support::TempFolder tmp;
    VisorConDatos v;
    const std::string copia = tmp.Path("points.wpt");
    fs::copy_file(std::string(test_support::TestDataFolder()) + "/waypoints/ozi.wpt", copia);
    TElementoGPS* abierto = v.visor.Abre_Archivo(copia.c_str(), nullptr, "/nothread", 0, -1);
    auto* lista = dynamic_cast<TBalizasBase*>(PrimeroDeTipo(abierto, OBJ_LISTA_BALIZAS));
    ASSERT_NE(lista, nullptr);
    const int antes = lista->Count();
    ASSERT_GE(antes, 2);
    TBaliza* segunda = lista->At(1);
    EXPECT_TRUE(v.visor.Borra_Elemento(segunda, "/force=1"));
    EXPECT_EQ(lista->Count(), antes - 1);
    EXPECT_EQ(lista->Busca(segunda), -1);
    EXPECT_TRUE(v.respuestas.second.empty());
    EXPECT_TRUE(fs::exists(copia));

    const std::string track = tmp.Path("t.igc");
    fs::copy_file(Exchange("igc2.igc"), track);
    TElementoGPS* t = v.visor.Abre_Archivo(track.c_str(), nullptr, "/nothread", 0, -1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(v.visor.Borra_Elemento(t, "/force=1"));
    EXPECT_FALSE(fs::exists(track));
    EXPECT_EQ(v.datos.Busca_Por_Fichero(TStringNomFitx(track.c_str())), nullptr);
}

// ---- The status report -------------------------------------------------------------------------------------

std::tm Hora(int anyo, int mes, int dia, int hora, int minuto) {
    std::tm t{};
    t.tm_year = anyo - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    t.tm_hour = hora;
    t.tm_min = minuto;
    return t;
}

TEST(StatusReport, TheNameCarriesTheDateAndTheMinutesWithoutALeadingZero) {
    EXPECT_STREQ(TVisor_Orvandal_Comun::Nombre_Informe_Estado(Hora(2014, 3, 3, 10, 5)).c_str(),
                 "Sarvik_20140303_105_report");
    EXPECT_STREQ(TVisor_Orvandal_Comun::Nombre_Informe_Estado(Hora(2026, 12, 31, 0, 45)).c_str(),
                 "Sarvik_20261231_0045_report");
}

std::tm Reloj() {
    return Hora(2014, 3, 3, 10, 5);
}

// The report zips the existing files in their order, beside the first data folder, with the settings copy
// holding no secret; a second report in the same minute replaces the first.
TEST(StatusReport, TheZipHoldsTheExistingFilesInOrderWithTheSecretsLeftOut) {
    test_support::TempFolder tmp;
    const std::string app = tmp.Path("app");
    const std::string datos = tmp.Path("card/data");
    fs::create_directories(app);
    fs::create_directories(datos);
    TCarpetasConocidas::Set_this_Path_de_AppData(app.c_str());
    test_support::CapturedProgramLog log(tmp.Path("app/gps.log"));
    RegistraComun("a line of the program log", true);
    TConfig& c = Config();
    c.Init();
    c.Data.texto = datos.c_str();
    c.Data.Parse(true);
    c.GPRS_User_Password = "hunter2-secret";
    c.Last_Open_Format = 123;
    ASSERT_TRUE(c.Flush());
    const std::string cifrado = c.GPRS_User_Password.Cifrado().c_str();
    ASSERT_FALSE(cifrado.empty());
    ASSERT_NE(test_support::Slurp(c.Nombre()).find(cifrado), std::string::npos) << "the file holds the cipher text";

    VisorConDatos v;
    TVisor_Orvandal_Comun::SetRelojInforme(&Reloj);
    const std::string zip = tmp.Path("card/Sarvik_20140303_105_report.zip");
    test_support::Spit(zip, "an older report of the same minute");
    const TStringNomFitx hecho = v.visor.Crea_Informe_Estado();
    EXPECT_STREQ(hecho.c_str(), zip.c_str());
    ASSERT_EQ(v.respuestas.second.size(), 1u) << "the user is told where it went";

    VectorS<DString> nombres(10, 10);
    ASSERT_TRUE(Lista_Zip(TStringNomFitx(zip.c_str()), nombres));
    std::vector<std::string> lista;
    for (int i = 0; i < nombres.Count(); ++i)
        lista.emplace_back(nombres[i]->c_str());
    // No previous log, no saved workspace, no profiles: the log, the settings and the listing.
    const std::string ini = fs::path(c.Nombre()).filename().string();
    ASSERT_EQ(lista, (std::vector<std::string>{"gps.log", ini, "Sarvik_20140303_105_report.log"}));

    const std::string copia = tmp.Path("gps_copy.ini");
    ASSERT_TRUE(Extrae_Fichero_Zip(TStringNomFitx(zip.c_str()), ini.c_str(), TStringNomFitx(copia.c_str()), false));
    const std::string texto = test_support::Slurp(copia);
    EXPECT_EQ(texto.find(cifrado), std::string::npos) << "the enciphered secret is left out";
    EXPECT_NE(texto.find("GPRS_User_Password="), std::string::npos) << "its key stays, empty";
    EXPECT_NE(texto.find("123"), std::string::npos) << "the other settings stay";

    // With the previous log and the saved workspace, these go in too, after the profiles' place.
    test_support::Spit(tmp.Path("app/gps.OLD"), "older log");
    test_support::Spit(tmp.Path("app/default.cjt"), "<XCJT/>");
    EXPECT_STREQ(v.visor.Crea_Informe_Estado().c_str(), zip.c_str());
    nombres.Vacia();
    ASSERT_TRUE(Lista_Zip(TStringNomFitx(zip.c_str()), nombres));
    lista.clear();
    for (int i = 0; i < nombres.Count(); ++i)
        lista.emplace_back(nombres[i]->c_str());
    EXPECT_EQ(lista,
              (std::vector<std::string>{"gps.log", ini, "gps.OLD", "default.cjt", "Sarvik_20140303_105_report.log"}));
    // An independent reader agrees: python's zipfile checks every member's CRC and lists the same names.
    if (std::system("python3 -c 'import zipfile' > /dev/null 2>&1") == 0) {
        const std::string salida = tmp.Path("names.txt");
        const std::string orden = "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                  "assert z.testzip() is None; print(','.join(z.namelist()))\" '" +
                                  zip + "' > '" + salida + "'";
        ASSERT_EQ(std::system(orden.c_str()), 0);
        EXPECT_EQ(test_support::Slurp(salida),
                  "gps.log," + ini + ",gps.OLD,default.cjt,Sarvik_20140303_105_report.log\n");
    }
    TVisor_Orvandal_Comun::SetRelojInforme(nullptr);
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}

} // namespace
