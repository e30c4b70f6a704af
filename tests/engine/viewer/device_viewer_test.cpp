// The device viewer's own global fields and data-field menu, the data-folder check and the map index
// reload after a card came, and the answers of the program's pages (the End* completions).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"

namespace {

// The viewer with its data set, as the engine interface binds them.
struct VisorConDatos {
    // Members are built in declaration order, so the data set receives a finished viewer; the
    // viewer can be given its data set only afterwards, in the body.
    VisorConDatos() : datos(&visor) { visor.SetDatos(&datos); }
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

// Asks the viewer for one global field. The text starts as "old", so a field that leaves its text
// unwritten shows up in the comparison. The call's own result is dropped here; tests that expect
// false call the viewer directly.
TValCampo Campo(TVisor_OrvandalDuvari& visor, TEnumCampo campo) {
    TValCampo v;
    v.texto = "old";
    visor.Retorna_Val_Campo_Global2(campo, v, TParamsRetValCampo(false, false, 0, 1, 0));
    return v;
}

int MemoriaUI(void*) {
    // 11263 bytes, one short of 11 Kb: cutting gives 10 and rounding would give 11, so the
    // expected "10 Kb" tells the two apart.
    return 10 * 1024 + 1023;
}

TEST(DeviceViewerFields, MemoryFieldsEndWithTheirOwnUnits) {
    VisorConDatos v;
    // Without the program's callback the UI engine uses nothing.
    EXPECT_STREQ(Campo(v.visor, CAMPO_MEMORIA_UI).texto.c_str(), "0 Kb");
    v.visor.CallbacksDevice().memoria_ui.Set(&MemoriaUI, nullptr);
    EXPECT_STREQ(Campo(v.visor, CAMPO_MEMORIA_UI).texto.c_str(), "10 Kb") << "whole units of 1024 bytes";

    const TValCampo total = Campo(v.visor, CAMPO_MEMORIA);
    // The viewer's own object counts as well as the data set's memory. The bytes are added before
    // the one division; dividing each part first could lose a unit, as 1000 + 1000 bytes give 1
    // when added first and 0 when divided first.
    const unsigned kb = (v.datos.MemoriaUsada() + unsigned(sizeof(TVisor_OrvandalDuvari))) / 1024;
    EXPECT_EQ(total.valor, double(kb));
    EXPECT_EQ(std::string(total.texto.c_str()), std::to_string(kb) + " kB");

    const std::string indice = Campo(v.visor, CAMPO_MEMORIA_INDICE_MAPAS).texto.c_str();
    // Has to stop the test when it fails: with a shorter text the unsigned size() - 3 would wrap
    // around and substr would throw. The amount itself is left open and just the unit is checked.
    ASSERT_GE(indice.size(), 3u);
    EXPECT_EQ(indice.substr(indice.size() - 3), " kB");
}

TEST(DeviceViewerFields, ExternalValuesAndTheFieldWithNoValue) {
    VisorConDatos v;
    // The array counts from 0 while the fields count from 1, so index 1 is answered by
    // CAMPO_VALOR_EXTERNO_1 + 1. The third value stays unset and must still read "0", not the
    // "old" that Campo puts in.
    v.visor.valores_externos[1] = 200;
    const TValCampo segundo = Campo(v.visor, TEnumCampo(CAMPO_VALOR_EXTERNO_1 + 1));
    EXPECT_EQ(segundo.valor, 200.0);
    EXPECT_STREQ(segundo.texto.c_str(), "200");
    EXPECT_STREQ(Campo(v.visor, CAMPO_VALOR_EXTERNO_3).texto.c_str(), "0");
    TValCampo nada;
    EXPECT_FALSE(v.visor.Retorna_Val_Campo_Global2(CAMPO_VIEWER_SIN_VALOR, nada, TParamsRetValCampo()));
    EXPECT_STREQ(nada.texto.c_str(), "");
}

// A waypoint that answers its own fields 319 and 728.
class TBalizaCampos : public TElementoGPS {
public:
    explicit TBalizaCampos(TElementoGPS* padre) : TElementoGPS(OBJ_BALIZA, padre) {}
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        // Two different answers show which field the viewer passed on: 12 for the speed field, 319
        // for whatever else is asked.
        valor.SetDouble(campo == CAMPO_VELOCIDAD_BALIZA ? 12.0 : 319.0);
        return true;
    }
};

TEST(DeviceViewerFields, TheProximityWaypointFieldsForgetAWaypointThatDied) {
    VisorConDatos v;
    auto baliza = std::make_unique<TBalizaCampos>(&v.visor);
    // The viewer gets a plain pointer and the test keeps the ownership, which lets it destroy the
    // waypoint further down while it is still the proximity element.
    v.visor.SetElementoProximidad(baliza.get());
    EXPECT_EQ(Campo(v.visor, CAMPO_VELOCIDAD_BALIZA_ACTUAL).valor, 12.0) << "352 answers the waypoint's 728";
    EXPECT_EQ(Campo(v.visor, CAMPO_INFO_BALIZA_ACTUAL).valor, 319.0);
    EXPECT_EQ(Campo(v.visor, CAMPO_BALIZA_ACTUAL).objeto, baliza.get());
    // The viewer is not told through SetElementoProximidad; the death of the element alone must
    // make its fields stop answering.
    baliza.reset();
    // A new element may take the old address: no field may still point there.
    auto otra = std::make_unique<TBalizaCampos>(&v.visor);
    TValCampo valor;
    EXPECT_FALSE(v.visor.Retorna_Val_Campo_Global2(CAMPO_BALIZA_ACTUAL, valor, TParamsRetValCampo()));
    EXPECT_EQ(valor.objeto, nullptr);
    EXPECT_FALSE(v.visor.Retorna_Val_Campo_Global2(CAMPO_VELOCIDAD_BALIZA_ACTUAL, valor, TParamsRetValCampo()));
}

// The Bluetooth icon, the map status line and the start-up progress read these three global fields.
TEST(DeviceViewerFields, BluetoothAnswersItsSettingAsNumberAndText) {
    VisorConDatos v;
    // The configuration is shared by the tests of the program, so the user setting is kept and put
    // back. The checks in between are EXPECTs, which do not leave the test, so the restoring line
    // is reached even when one fails.
    const bool antes = bool(Config().BluetoothEnabled);
    for (const bool encendido : {true, false}) {
        Config().BluetoothEnabled = encendido;
        const TValCampo campo = Campo(v.visor, CAMPO_BLUETOOTH);
        EXPECT_EQ(campo.valor, encendido ? 1.0 : 0.0);
        EXPECT_STREQ(campo.texto.c_str(), encendido ? "1" : "0");
    }
    Config().BluetoothEnabled = antes;
}

// A bare element whose kind is a constructor argument, so one class can stand for both the track
// and the route that the viewer looks at.
class TRutaEditada : public TElementoGPS {
public:
    TRutaEditada(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}
};

TEST(DeviceViewerFields, TheMapWindowStateAndTheEditedRoute) {
    VisorConDatos v;
    // The common viewer's state change alone: the device's own also turns its map view.
    v.visor.TVisor_Orvandal_Comun::SetEstado(19);
    TValCampo estado = Campo(v.visor, CAMPO_ESTADO_VENTANA_MAPA);
    EXPECT_EQ(estado.valor, 19.0);
    EXPECT_STREQ(estado.texto.c_str(), "") << "number only";

    // Point editing reads 22 for a track and 278 for a route.
    TRutaEditada track(OBJ_TRACK, &v.visor), ruta(OBJ_RUTA, &v.visor);
    v.visor.TVisor_Orvandal_Comun::SetEstado(TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    // The state stays the same from here to the next selection; just the selected object changes.
    // The field is therefore worked out from both: 22 with the track, and 278, which is 22 + 256,
    // with the route.
    v.visor.SetObjetoSeleccionado(&track, -1, false);
    EXPECT_EQ(Campo(v.visor, CAMPO_ESTADO_VENTANA_MAPA).valor, 22.0);
    v.visor.SetObjetoSeleccionado(&ruta, -1, false);
    EXPECT_EQ(Campo(v.visor, CAMPO_ESTADO_VENTANA_MAPA).valor, 278.0);
    v.visor.TVisor_Orvandal_Comun::SetEstado(0);
    EXPECT_EQ(Campo(v.visor, CAMPO_ESTADO_VENTANA_MAPA).valor, 0.0) << "278 only while points are edited";
    // The track and the route are declared after the viewer and so die before it. Clearing the
    // selection keeps the viewer from ending with a pointer to a dead element.
    v.visor.SetObjetoSeleccionado(nullptr, -1, false);
}

TEST(DeviceViewerStates, RouteNavigationAndTheSpecialMapWindowFollowTheState) {
    VisorConDatos v;
    struct Caso {
        int estado;
        bool navegando;
        bool especial;
    };
    // Three groups: 0, 24 and 25 are neither, 22 is both route navigation and special window, and
    // 12, 19, 1 and 278 are special windows without navigation. 278 is set here as a plain state,
    // not reached through a selected route.
    const Caso casos[] = {{0, false, false}, {24, false, false}, {25, false, false}, {22, true, true},
                          {12, false, true}, {19, false, true},  {1, false, true},   {278, false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE("state " + std::to_string(c.estado));
        v.visor.TVisor_Orvandal_Comun::SetEstado(c.estado);
        EXPECT_EQ(v.visor.Navegando_Ruta_Vista(), c.navegando);
        // The answer depends on the state alone: the three modes must agree for every state in the
        // table.
        for (int modo : {0, 1, 2})
            EXPECT_EQ(v.visor.Ventana_Mapa_Especial(modo), c.especial) << "mode " << modo;
    }
    v.visor.TVisor_Orvandal_Comun::SetEstado(0);
}

// The end of the point editing (805) is a row of the map's menu only while points are being edited: outside
// that state it would end an editing that is not there.
TEST(DeviceViewerStates, TheEndOfThePointEditingIsOfferedOnlyWhilePointsAreEdited) {
    VisorConDatos v;
    for (const int estado : {0, 19, 25, int(TVisor_Orvandal_Comun::kEstadoEdicionPuntos)}) {
        v.visor.TVisor_Orvandal_Comun::SetEstado(estado);
        TCommandOrvandaladv r(COMANDA_RECALCULAR_NAVEGACION, "", nullptr);
        // The type and the enabled flag start at values other than the expected 0 and true, so the
        // checks below pass only if GetCommandState writes them.
        int tipo = -1, valor = -1;
        bool visible = false, habilitado = false;
        v.visor.GetCommandState(r, tipo, valor, visible, habilitado);
        EXPECT_EQ(visible, estado == TVisor_Orvandal_Comun::kEstadoEdicionPuntos) << "state " << estado;
        EXPECT_EQ(tipo, 0) << "no check mark";
        EXPECT_TRUE(habilitado);
    }
    v.visor.TVisor_Orvandal_Comun::SetEstado(0);
}

TEST(DeviceViewerFields, TheLoadProgressIsEmptyOnceNothingLoads) {
    VisorConDatos v;
    TValCampo progreso;
    progreso.texto = "old";
    // Returning false is not enough: the call must also clear the text it was given, or a caller
    // would go on showing the last progress.
    EXPECT_FALSE(v.visor.Retorna_Val_Campo_Global2(CAMPO_PROGRESO_CARGA, progreso, TParamsRetValCampo()));
    EXPECT_STREQ(progreso.texto.c_str(), "") << "no start-up thread: no progress text";
}

struct Entrada {
    int comando;
    std::string datos;
    std::string etiqueta;
};

// Flattens the viewer's menu into plain entries. The strings are copied because the command list
// ends with this function.
std::vector<Entrada> Menu(TVisor_OrvandalDuvari& visor, int campo) {
    TVectorComandas lista;
    visor.Menu_Contexto_Campo(lista, TEnumCampo(campo));
    std::vector<Entrada> r;
    for (int i = 0; i < lista.Count(); ++i)
        r.push_back({lista[i].command, lista[i].param.c_str(), lista[i].name.c_str()});
    return r;
}

TEST(DeviceViewerFields, EachDataFieldGetsItsMenu) {
    TVisor_OrvandalDuvari visor;
    // The two labels are taken from the language tables instead of being written out, so the
    // expected menus follow the language that is loaded.
    const std::string pendiente = IdiomaGPS().menu[1128].c_str();
    const std::string legmode = IdiomaGPS().vuelos[216].c_str();
    struct Caso {
        int campo;
        std::vector<Entrada> menu;
    };
    // Expected menus share a frame: 2464, then 234 with the field's number as its data when the
    // field can have an alarm, then 10 and 240. The field's own entries come after these. Field 14
    // shows the bare frame, and field 242 the frame without the alarm plus one labelled entry.
    const Caso casos[] = {
        // A distance: the alarm carries the field's number; then the counter's own entries.
        {65,
         {{2464, "", ""}, {234, "65", ""}, {10, "", ""}, {240, "", ""}, {238, "", ""}, {2466, "", ""}, {2516, "", ""}}},
        // Magnitude 15 (a text): no alarm entry.
        {346,
         {{2464, "", ""},
          {10, "", ""},
          {240, "", ""},
          {2537, "", ""},
          {2466, "", ""},
          {290, "", ""},
          {291, "", ""},
          {292, "", ""}}},
        {59, {{2464, "", ""}, {234, "59", ""}, {10, "", ""}, {240, "", ""}, {561, "slope", pendiente}}},
        // Magnitude 10 inside the leg-mode range.
        {242, {{2464, "", ""}, {10, "", ""}, {240, "", ""}, {561, "legmode", legmode}}},
        {124, {{2464, "", ""}, {234, "124", ""}, {10, "", ""}, {240, "", ""}, {2545, "", ""}, {2466, "", ""}}},
        // A field with no entries of its own.
        {14, {{2464, "", ""}, {234, "14", ""}, {10, "", ""}, {240, "", ""}}},
    };
    for (const Caso& c : casos) {
        const std::vector<Entrada> menu = Menu(visor, c.campo);
        // Both lists are indexed together below, so a difference in length must stop the test
        // before an entry past the end is read.
        ASSERT_EQ(menu.size(), c.menu.size()) << "field " << c.campo;
        for (size_t i = 0; i < menu.size(); ++i) {
            EXPECT_EQ(menu[i].comando, c.menu[i].comando) << "field " << c.campo << " entry " << i;
            EXPECT_EQ(menu[i].datos, c.menu[i].datos) << "field " << c.campo << " entry " << i;
            EXPECT_EQ(menu[i].etiqueta, c.menu[i].etiqueta) << "field " << c.campo << " entry " << i;
        }
    }
}

// The program's message box: records the texts and answers what the test says.
struct Cajas {
    // 0 means that no answer has been given yet: the request then stays pending until
    // Respuesta_MessageBox. Another value is taken as the user's answer at once.
    int respuesta = 0;
    std::vector<std::string> textos;
};
// The first argument is the pointer registered with the callback, here the fixture's Cajas. Each
// text is copied in the order shown, so tests can check both how many boxes came and which.
int Caja(void* app, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    auto* c = static_cast<Cajas*>(app);
    c->textos.emplace_back(texto);
    return c->respuesta;
}

// The four data folders of the check point into a temporary folder (restored at the end).
class DataFolders : public ::testing::Test {
protected:
    void SetUp() override {
        TConfig& c = Config();
        // The old folders are copied before Apunta overwrites them; the order here is the order in
        // which TearDown hands them back.
        antes_ = {c.Data.texto.d_str(), c.POIs.d_str(), c.Maps2.texto.d_str(), c.SpeedCams.d_str()};
        Apunta(carpeta.Path("data"), carpeta.Path("pois"), carpeta.Path("maps"), carpeta.Path("cams"));
        v.datos.SetCallbackMessageBox(&Caja, &cajas);
    }
    // Goes through Apunta so that the parsed folder lists are rebuilt along with the texts. The
    // test framework runs it even after a failed ASSERT in the test body.
    void TearDown() override { Apunta(antes_[0].c_str(), antes_[1].c_str(), antes_[2].c_str(), antes_[3].c_str()); }
    // Data and Maps2 hold a text and a list parsed from it, so Parse must follow the assignment or
    // the old folders would stay in use. POIs and SpeedCams are plain texts.
    static void Apunta(const std::string& data, const std::string& pois, const std::string& maps,
                       const std::string& cams) {
        TConfig& c = Config();
        c.Data.texto = data.c_str();
        c.Data.Parse(true);
        c.POIs = pois.c_str();
        c.Maps2.texto = maps.c_str();
        c.Maps2.Parse(true);
        c.SpeedCams = cams.c_str();
    }
    // Counts on the disk, not in the configuration, how many of the four folders exist: 0 before a
    // yes, 4 after it.
    int Existentes() const {
        int n = 0;
        for (const char* f : {"data", "pois", "maps", "cams"})
            n += orvan_platform::IsDirectory(carpeta.Path(f).c_str());
        return n;
    }

    test_support::TempFolder carpeta;
    std::vector<DString> antes_;
    VisorConDatos v;
    Cajas cajas;
};

TEST_F(DataFolders, YesCreatesTheMissingFoldersAtOnceOrLater) {
    // The answer given at once.
    cajas.respuesta = RESPUESTA_SI;
    v.visor.Comprueba_Carpetas_Datos(false);
    EXPECT_EQ(Existentes(), 4);
    // The notice that they were made comes on the next turn of the message loop, never inside the step
    // that made them (at start that step is the splash page's).
    EXPECT_EQ(cajas.textos.size(), 1u);
    // No message loop runs in the test, so the next turn is made by hand; this runs the deferred
    // notice.
    TBasePostExecute::BeatTimer();
    ASSERT_EQ(cajas.textos.size(), 2u);
    EXPECT_EQ(cajas.textos[1], IdiomaGPS().menu[TVisor_OrvandalDuvari::kTextoCarpetasCreadas].c_str());
    EXPECT_EQ(v.visor.PeticionPendiente(), 0);
    // All there: nothing is asked.
    v.visor.Comprueba_Carpetas_Datos(false);
    EXPECT_EQ(cajas.textos.size(), 2u);
}

// At start the folders are made in the splash page's step: their notice waits for the second stage (the
// map page is up), so that no message box holds the splash.
TEST_F(DataFolders, AtStartTheNoticeWaitsForTheSecondStage) {
    const int antes = Config().ExecCommand_at_Start;
    Config().ExecCommand_at_Start = 2425; // no start-up thread
    v.visor.Carga_AutoOpen1("", 800, 480, "");
    // The folders are there although the box answers 0 and no text has been recorded: at start
    // they are made without a question.
    EXPECT_EQ(Existentes(), 4);
    TBasePostExecute::BeatTimer();
    EXPECT_TRUE(cajas.textos.empty());
    v.visor.Carga_AutoOpen2();
    // Put back before the ASSERT further down, which could leave the test early and pass the
    // changed start command on to later tests.
    Config().ExecCommand_at_Start = antes;
    EXPECT_TRUE(cajas.textos.empty());
    TBasePostExecute::BeatTimer();
    ASSERT_EQ(cajas.textos.size(), 1u);
    EXPECT_EQ(cajas.textos[0], IdiomaGPS().menu[TVisor_OrvandalDuvari::kTextoCarpetasCreadas].c_str());
}

TEST_F(DataFolders, APageAnswersLaterThroughTheMessageBoxCompletion) {
    cajas.respuesta = 0; // the program's page is open
    v.visor.Comprueba_Carpetas_Datos(false);
    EXPECT_EQ(v.visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionCarpetasDatos);
    EXPECT_EQ(Existentes(), 0);
    // The answer is matched to the pending request. After a no, the notice appears within this
    // call, with no turn of the loop in between, unlike the notice that folders were created.
    v.visor.Respuesta_MessageBox(RESPUESTA_NO);
    EXPECT_EQ(Existentes(), 0);
    EXPECT_EQ(v.visor.PeticionPendiente(), 0);
    ASSERT_EQ(cajas.textos.size(), 2u);
    EXPECT_EQ(cajas.textos[1], IdiomaGPS().menu[TVisor_OrvandalDuvari::kTextoCarpetasNoCreadas].c_str());
    // A second answer finds nothing pending.
    v.visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_EQ(Existentes(), 0);

    // The folders are still missing, so the check asks again and sets a new pending request; this
    // time the yes has something to act on.
    v.visor.Comprueba_Carpetas_Datos(false);
    v.visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_EQ(Existentes(), 4);
}

TEST_F(DataFolders, ACardThatCameIsLookedAtOnlyAfterItsDelay) {
    cajas.respuesta = RESPUESTA_SI;
    const int antes = v.visor.CargasIndiceMapas();
    v.visor.Reindexa_Tras_Tarjeta(60);
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(v.visor.CargasIndiceMapas(), antes) << "the UI thread was not held: nothing ran yet";
    EXPECT_EQ(Existentes(), 0);
    // The turn of the loop is made inside the condition because the delayed work needs one to run;
    // waiting without it would just run into the time limit.
    EXPECT_TRUE(test_support::WaitUntil([&] {
        TBasePostExecute::BeatTimer();
        return v.visor.CargasIndiceMapas() > antes;
    }));
    // Exactly one load for one card, and the folder check ran with it: the four folders below come
    // from the box's immediate yes.
    EXPECT_EQ(v.visor.CargasIndiceMapas(), antes + 1);
    EXPECT_TRUE(v.visor.IndiceMapasCargado());
    EXPECT_EQ(Existentes(), 4);
}

TEST(DeviceViewerMapIndex, LoadedOnceUnlessForced) {
    TVisor_OrvandalDuvari visor;
    visor.Carga_Indice_Mapas(nullptr, false, 0);
    visor.Carga_Indice_Mapas(nullptr, false, 0);
    // The counter tells loads, not calls: two unforced calls give 1, and the forced one below
    // makes it 2 although the index is already loaded.
    EXPECT_EQ(visor.CargasIndiceMapas(), 1);
    visor.Carga_Indice_Mapas(nullptr, true, 0);
    EXPECT_EQ(visor.CargasIndiceMapas(), 2);
}

// ---- Completions ----

struct Respuesta {
    int veces = 0;
    int codigo = 0;
    std::string texto;
};
// Writes the answer into the Respuesta registered with the event. The text is copied, so it can be
// compared after the completion has returned.
void Anota(TFuncEventArgs* a) {
    auto* r = static_cast<Respuesta*>(a->value);
    ++r->veces;
    r->codigo = a->code;
    r->texto = a->text->c_str();
}

TEST(DeviceViewerAnswers, AContinuationTakesTheAnswerAndLeavesThePendingRequest) {
    TVisor_OrvandalDuvari visor;
    Respuesta r;
    TFuncEvent continuacion(&Anota, &r);
    // A request is set just to be left alone: four completions follow, and 23 must still be
    // pending after them.
    visor.SetPeticionPendiente(23, nullptr);
    visor.Respuesta_Texto(1, "12.5", &continuacion);
    EXPECT_EQ(r.veces, 1);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.texto, "12.5");
    // The first number is the answer's code and the second the chosen index, which reaches the
    // continuation as text: 3 arrives as "3".
    visor.Respuesta_Opcion(1, 3, &continuacion);
    EXPECT_EQ(r.veces, 2);
    EXPECT_EQ(r.texto, "3") << "the chosen index";
    // Starts as true so that the false expected below must have been written by the completion.
    bool cerrar = true;
    visor.Respuesta_Listas(nullptr, 0, nullptr, cerrar, &continuacion);
    EXPECT_EQ(r.veces, 3);
    EXPECT_FALSE(cerrar);
    visor.Respuesta_Propiedades_UI(nullptr, 2, &continuacion);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(visor.PeticionPendiente(), 23) << "answers through a continuation do not touch the request";
}

TEST(DeviceViewerAnswers, AnAnswerOfAnUnknownKindIsLoggedAndEndsTheRequest) {
    TVisor_OrvandalDuvari visor;
    test_support::TempFolder carpeta;
    // Declared after the folder that holds its file, so the capture ends before the folder goes
    // away.
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    TFuncEvent sin_destino; // no callback: it has nowhere to go
    constexpr int kDesconocida = 999;
    visor.SetPeticionPendiente(kDesconocida, nullptr);
    visor.Respuesta_Texto(1, "x", &sin_destino);
    EXPECT_EQ(visor.PeticionPendiente(), 0) << "the common text answer ends every request it does not keep";
    EXPECT_NE(log.Text().find("Fin_Pide_Texto: no operation for pending request 999"), std::string::npos) << log.Text();
    // Set again because the text answer above ended the request. The list answer behaves
    // differently: it logs the unknown kind but leaves the request pending, and the message box
    // answer at the end is what clears it.
    visor.SetPeticionPendiente(kDesconocida, nullptr);
    bool cerrar = true;
    visor.Respuesta_Listas(nullptr, 1, nullptr, cerrar, nullptr);
    EXPECT_EQ(visor.PeticionPendiente(), kDesconocida);
    EXPECT_NE(log.Text().find("EndLists: no handler for pending request 999"), std::string::npos);
    visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

} // namespace
