// The questions the viewer asks and the answers the program's pages give back: typed values, the answers
// of property pages and lists, error display, closing elements and lists with the save question, setting
// writes and the options pages. The viewer is driven directly, as the engine interface's End* exports do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/deferred_calls.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/units.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "graphics/color_ramp.h"
#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_collection.h"
#include "model/interfaces/route_conversion.h"
#include "model/elements/field_alarms.h"
#include "model/forms/options_model.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "test_support/engine_hooks.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::Spit;

// Longitude comes first, the reverse of the lat, lon order in which a GPX point is written.
// Punto(7.42, 43.73) lies at Monaco; swapped numbers would still compile and give a point far
// away.
TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// A message box of the program: records what it was asked and answers what the test says.
struct Caja {
    std::string texto;
    uint32_t estilo;
};
struct Cajas {
    // What every box returns. The tests leave it at 0, so a save question stays open after the box
    // has been shown, and the test gives the real answer later through Respuesta_MessageBox.
    int respuesta = 0;
    std::vector<Caja> pedidas;
};
// The app pointer is the one SetUp registered together with this function, so it must point to a
// Cajas. A null text is recorded as an empty one, because a std::string must not be built from a
// null pointer.
int PideCaja(void* app, const char* texto, const char*, uint32_t estilo, int, TCallbackOrvan*) {
    auto* c = static_cast<Cajas*>(app);
    c->pedidas.push_back({texto ? texto : "", estilo});
    return c->respuesta;
}

// Warnings with their codes and texts; the repeat filter's clock moves on a minute at every look.
struct Avisos {
    std::vector<std::pair<int, std::string>> lista;
    // The list keeps growing until somebody empties it, so a test that checks several cases has to
    // clear it before each one, or a warning of an earlier case answers for a later one.
    bool Hay(int codigo) const {
        for (const auto& a : lista)
            if (a.first == codigo) return true;
        return false;
    }
};
double g_reloj_avisos = 0.0;
// The count is kept for the whole process and never set back, so the filter sees 60, 120, 180 and
// so on across the tests, and time never runs backwards when a new fixture starts.
double RelojAvisos() {
    return g_reloj_avisos += 60.0;
}
// Runs with the address of the fixture's own Avisos, which is why TearDown has to take the
// receiver away before that object dies.
void RecibeAviso(void* datos, int codigo, const char* texto, int) {
    static_cast<Avisos*>(datos)->lista.emplace_back(codigo, texto ? texto : "");
}

// A device viewer whose view counts as showing something (the popup menus need it) and that records the
// 3D mode requests of the setting writes.
class TVisorPrueba : public TVisor_OrvandalDuvari {
public:
    bool SinPosicionVista() const override { return false; }
    // Records the request and does not call the base class, so a setting write can be checked
    // without any view being switched. The order of the entries is the order of the calls.
    void Aplica_Modo_3D(const char* texto, bool animado) override {
        modos_3d.emplace_back(texto ? texto : "", animado);
    }
    void Cambia_Modo_OnRoad() override { ++cambios_modo; }
    std::vector<std::pair<std::string, bool>> modos_3d;
    int cambios_modo = 0;
};

// Each test gets a fresh viewer joined to a fresh data set, with the program's boxes and warnings
// caught in the fixture. The tests put a request in place, hand over the answer a page would give,
// and look at the data set, the pending request and the boxes shown. Settings, clocks and
// receivers belong to the process and not to the fixture, so whatever a test changes there has to
// be put back.
class ViewerAnswers : public ::testing::Test {
protected:
    ViewerAnswers() : datos(&visor) {}
    void SetUp() override {
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        datos.SetCallbackMessageBox(&PideCaja, &cajas);
        Warning_Orvandal_SetClock(&RelojAvisos);
        Warning_Orvandal_SetReceiver(&RecibeAviso, &avisos);
    }
    // Receiver and clock go first, since they lead to this fixture. The settings listed are those
    // that tests change without restoring them on the spot; a new test that writes another setting
    // must add it here or reset it itself.
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        // The first pair names its type and the bare braces after it take the same one. Without it
        // the loop could not deduce what the list holds.
        for (const auto& [s, k] : {std::pair{"TiempoReal", "TrackUp_MovingMap"},
                                   {"Windows", "WindowsMaximizeMode"},
                                   {"General", "Advanced_Level"},
                                   {"Tracks", "TrackLegMode2"},
                                   {"Vistas", "Preferred_3Dmode"}})
            Config().SetValorDefault(s, k);
    }
    // A track of n points along a slightly bent line, added to the data set.
    TTrack* Track(int n, bool modificado = false) {
        auto* t = new TTrack;
        for (int i = 0; i < n; ++i) {
            TPuntVol v;
            // Odd points are shifted 0.0002 degrees north, so no three neighbours lie on one line.
            // Track(3) gives 7.420/43.7300, 7.421/43.7302 and 7.422/43.7300.
            v.punto = Punto(7.42 + 0.001 * i, 43.73 + (i % 2 ? 0.0002 : 0.0));
            t->Anyade_Punto(v, -1);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(t, error)) << error.c_str();
        // Set only when the track is already in the data set, so the state the test asked for is
        // the last one written, whatever adding the track did to it.
        if (modificado)
            t->TeModifique(TeModifiqueParam(0));
        else
            t->TeGuarde();
        return t;
    }
    // The name doubles as the path a save writes to, so tests that answer yes pass a path inside
    // the temporary folder. The list holds one waypoint, which tests fetch with At(0).
    TBalizas* Lista(const char* nombre, bool modificada) {
        auto* lista = new TBalizas;
        lista->SetNombre(TStringNomFitx(nombre));
        auto* b = new TBaliza;
        b->punto = Punto(7.42, 43.73);
        lista->Inserta(b, -1, false);
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
        if (modificada) {
            // A list that is modified but not new has a file of its own, so a yes can save it at
            // once. An element still marked new has no such file, and a yes then leaves it open.
            lista->PonFlag(TElementoGPS::kFlagNuevo, false);
            lista->TeModifique(TeModifiqueParam(0));
        } else {
            lista->TeGuarde();
        }
        return lista;
    }
    // Puts the request in place as if the viewer had just asked, then delivers the answer. The
    // order matters, because the text alone does not say which question it belongs to; ok 0 is a
    // cancelled input.
    void Contesta(int tipo, TElementoGPS* e, int ok, const char* texto) {
        visor.SetPeticionPendiente(tipo, e);
        visor.Respuesta_Texto(ok, texto, nullptr);
    }

    test_support::TempFolder carpeta;
    TVisorPrueba visor;
    // Built with the viewer's address, so it has to be declared after visor: members are made in
    // the order of declaration and destroyed in the reverse order, and the viewer therefore
    // outlives its data set.
    TDatos_Orvandal_Duvari datos;
    Cajas cajas;
    Avisos avisos;
};

// ---- Text input ------------------------------------------------------------------------------------

TEST_F(ViewerAnswers, PointReductionTakesOnlyAFewerWellFormedCount) {
    TTrack* t = Track(8);
    struct Caso {
        const char* texto;
        // Whether the text must bring up a box. 8 and 9 are proper numbers and pass in silence
        // although they reduce nothing, while 1:xx is refused as a whole even though it begins
        // with a digit.
        bool error;
    };
    // Equal, larger, and typed values that are no whole number: nothing changes.
    for (const Caso& k : {Caso{"8", false}, Caso{"9", false}, Caso{"1:xx", true}, Caso{"", true}, Caso{"-", true},
                          Caso{"1e999", true}, Caso{"99999999999999999999", true}, Caso{"2.5", true}}) {
        cajas.pedidas.clear();
        Contesta(TVisor_Orvandal_Comun::kPeticionReduccion, t, 1, k.texto);
        EXPECT_EQ(t->NumPuntos(), 8) << k.texto;
        EXPECT_EQ(visor.PeticionPendiente(), 0) << k.texto;
        EXPECT_EQ(!cajas.pedidas.empty(), k.error) << k.texto;
    }
    Contesta(TVisor_Orvandal_Comun::kPeticionReduccion, t, 1, "4");
    // The typed 4 is a target and not an exact result: from 8 points, anything from 3 to 7 is
    // accepted here.
    EXPECT_LT(t->NumPuntos(), 8);
    EXPECT_GE(t->NumPuntos(), 3);
}

// The route builder the conversion was given, with its wanted count.
int g_puntos_ruta = -1;
bool ConstructorEspia(TElementoGPS* ruta, TElementoGPS* elemento, int modo, int n, int otra, TMonitorProc* m) {
    // Three outcomes can be told apart: -1 means that the builder was never called, -100 that it
    // was called with a mode other than 5, and any other value is the count it was given. The
    // typed 2 arrives as 3.
    g_puntos_ruta = modo == 5 ? n : -100;
    // The call goes on to the real builder, so the route is truly made and can be counted in the
    // data set afterwards.
    return Copia_Puntos_A_Ruta(ruta, elemento, modo, n, otra, m);
}

TEST_F(ViewerAnswers, ARouteFromATrackHasAtLeastThreePoints) {
    test_support::THooksMotorAlSalir restaura;
    RegistraConstructorRuta(&ConstructorEspia);
    TTrack* t = Track(6);
    g_puntos_ruta = -1;
    Contesta(TVisor_Orvandal_Comun::kPeticionRutaDesdeTrack, t, 1, "abc");
    EXPECT_EQ(g_puntos_ruta, -1) << "a text that is no number makes no route";
    EXPECT_EQ(datos.Rutas().Count(), 0);
    Contesta(TVisor_Orvandal_Comun::kPeticionRutaDesdeTrack, t, 1, "2");
    EXPECT_EQ(g_puntos_ruta, 3);
    EXPECT_EQ(datos.Rutas().Count(), 1);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(ViewerAnswers, ATypedHeadingTurnsInRadiansAndFollowsTheHeading) {
    Config().TrackUp_MovingMap = 0;
    // 0.1 degrees is 0.1 * 0.0174533 = 0.0017 radians, below the 0.01 (about 0.57 degrees) that
    // counts as a turn, so the setting keeps its 0. 90 degrees is 1.5708 radians and switches it
    // to 1.
    Contesta(TVisor_Orvandal_Comun::kPeticionGiro, nullptr, 1, "0.1");
    EXPECT_EQ(int(Config().TrackUp_MovingMap), 0) << "0.1 degrees is within the 0.01 radians";
    Contesta(TVisor_Orvandal_Comun::kPeticionGiro, nullptr, 1, "90");
    EXPECT_NEAR(visor.RumboObjetivo(), 90 * 0.0174533, 1e-4);
    EXPECT_EQ(int(Config().TrackUp_MovingMap), 1);
}

TEST_F(ViewerAnswers, ACancelClearsTheRequestWithoutActingButTheFriendsChoiceStays) {
    TTrack* t = Track(8);
    Contesta(TVisor_Orvandal_Comun::kPeticionReduccion, t, 0, "3");
    EXPECT_EQ(t->NumPuntos(), 8);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    // Also answered with 0, yet this request remains. Code that follows a cancelled input can
    // therefore not take it for granted that nothing is pending.
    Contesta(TVisor_Orvandal_Comun::kPeticionAmigosA, nullptr, 0, "x");
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionAmigosA);
}

struct Peticion {
    int llamadas = 0;
    std::string inicial;
    int modo = -1;
};
// Notes what the viewer offers and gives no answer itself, so the request is still pending when
// the call returns and the test can read its number.
int PideTexto(void* app, const char*, const char*, const char* inicial, const char*, int modo, bool, TFuncEvent*) {
    auto* p = static_cast<Peticion*>(app);
    ++p->llamadas;
    p->inicial = inicial ? inicial : "";
    p->modo = modo;
    return 1;
}

TEST_F(ViewerAnswers, WithoutTheInputCallbackNoRequestIsPending) {
    TTrack* t = Track(5);
    EXPECT_FALSE(visor.Pide_Ruta_Desde_Track(t));
    EXPECT_FALSE(visor.Pide_Reduccion_Puntos(t));
    EXPECT_FALSE(visor.Pide_Nombre_Fichero_Balizas());
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    Peticion p;
    visor.Callbacks().input_text.Set(&PideTexto, &p);
    EXPECT_TRUE(visor.Pide_Ruta_Desde_Track(t));
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionRutaDesdeTrack);
    // The route question proposes 10 even for this track of 5 points, whereas the reduction
    // question below proposes the track's own count.
    EXPECT_EQ(p.inicial, "10");
    EXPECT_EQ(p.modo, TVisor_Orvandal_Comun::kEntradaEntero);
    EXPECT_TRUE(visor.Pide_Reduccion_Puntos(t));
    EXPECT_EQ(p.inicial, "5");
}

// ---- Answers of pages ---------------------------------------------------------------------------------

void Anota(TFuncEventArgs* args) {
    *static_cast<int*>(args->value) = args->code;
}

TEST_F(ViewerAnswers, AContinuationWithATargetNeverLooksAtThePendingRequest) {
    TBalizas* lista = Lista("a.wpt", false);
    TElementoGPS* b = lista->At(0);
    // The start value is one the page does not send here. The event carries the address of this
    // variable and Anota writes the answer's code through it, so a 0 afterwards shows that the
    // continuation really ran.
    int codigo = -1;
    TFuncEvent continuacion(&Anota, &codigo);
    visor.SetPeticionPendiente(TVisor_OrvandalDuvari::kPeticionBaliza, b);
    visor.Respuesta_Propiedades_UI(b, 0, &continuacion);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionBaliza);
    EXPECT_TRUE(datos.ContainsElement(b)) << "the cancel went to the continuation, not to the new waypoint";
}

TEST_F(ViewerAnswers, CancellingTheNewWaypointsPropertiesRemovesIt) {
    TBalizas* lista = Lista("a.wpt", false);
    TElementoGPS* b = lista->At(0);
    visor.SetPeticionPendiente(TVisor_OrvandalDuvari::kPeticionBaliza, b);
    visor.Respuesta_Propiedades_UI(b, 0, nullptr);
    // After the cancel the pointer is only an address to look up in the data set; nothing may be
    // read through it any more.
    EXPECT_FALSE(datos.ContainsElement(b));
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(ViewerAnswers, AnAnswerForAnElementDeletedMeanwhileFindsNone) {
    // An element made and deleted under the viewer: its death clears the pending request's element and
    // the dialog steps that name it, so no answer reaches the freed address.
    auto* e = new TBaliza;
    // The waypoint is in no list, so this parent link is what ties it to the viewer when it is
    // deleted.
    e->SetPadre(&visor);
    visor.SetPeticionPendiente(TVisor_OrvandalDuvari::kPeticionBaliza, e);
    visor.Empuja_Paso_Dialogo(TVisor_Orvandal_Comun::kPeticionGuardarCerrar, e, "");
    delete e;
    EXPECT_EQ(visor.ElementoPeticion(), nullptr);
    // The answer names no element and the viewer holds none either, so there is nothing to remove;
    // the request must still be closed, and the stack must have no step left to continue with.
    visor.Respuesta_Propiedades_UI(nullptr, 0, nullptr);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(visor.Continua_Pila_Dialogos(), nullptr);
    EXPECT_TRUE(cajas.pedidas.empty()) << "no save question for a dead element";
}

TEST_F(ViewerAnswers, ACancelledListResetsTheChoosersListMode) {
    visor.modo_lista_balizas = 1;
    visor.SetPeticionPendiente(1, nullptr);
    // Starts as true so that the false checked below can only have been written by the answer.
    bool cerrar = true;
    visor.Respuesta_Listas(nullptr, 0, nullptr, cerrar, nullptr);
    EXPECT_EQ(visor.modo_lista_balizas, 0);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_FALSE(cerrar);
}

TEST_F(ViewerAnswers, AFleetDistanceBelowAMetreOrNotANumberChangesNothing) {
    struct Caso {
        int tipo;
        const char* texto;
        bool fijada;
    };
    // The user types in the unit of the settings and the viewer keeps metres, so the expected
    // value goes through the same conversion. The check after it makes sure that the valid case
    // really lies above the limit of one metre.
    const double metros = Unidades().Convierte_a_Metrico(1500.0, MAG_DISTANCIA);
    ASSERT_GE(metros, 1.0);
    for (const Caso& k : {Caso{23, "0.000001", false}, Caso{23, "abc", false}, Caso{23, "", false},
                          Caso{24, "-5", false}, Caso{25, "1e999", false}, Caso{24, "1500", true}}) {
        // Requests 23, 24 and 25 belong to entries 0, 1 and 2, so 24 uses entry 1. The entry is
        // reset for every case, because several cases share one and a distance taken earlier would
        // hide a refusal.
        auto& d = visor.distancias_flota[k.tipo - 23];
        d = TVisor_OrvandalDuvari::TDistanciaFlota();
        // The distances are taken whatever the page's code.
        Contesta(k.tipo, nullptr, 0, k.texto);
        EXPECT_EQ(d.fijada, k.fijada) << k.texto;
        if (k.fijada) {
            EXPECT_DOUBLE_EQ(d.metros, metros);
        }
        EXPECT_EQ(visor.PeticionPendiente(), 0);
    }
}

int g_pantalla = 0;
void ActuPantalla(void*) {
    ++g_pantalla;
}

TEST_F(ViewerAnswers, TheOptionsPageActsOnTheSettingsThatChanged) {
    visor.CallbacksDevice().actu_screen.Set(&ActuPantalla, nullptr);
    DString error;
    TElementoGPS* modelo = visor.GetConfigManager(error, 0, "");
    ASSERT_NE(modelo, nullptr) << error.c_str();
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_OrvandalDuvari::kPeticionOpciones);
    // The counter is global and opening the page may already have touched it, so counting starts
    // only here.
    g_pantalla = 0;
    // Nothing changed: no effect.
    visor.Respuesta_Propiedades_UI(modelo, 1, nullptr);
    EXPECT_EQ(g_pantalla, 0);
    EXPECT_FALSE(visor.RefreshMenu());

    // The page is opened again before each change: the answer acts on the difference between the
    // settings at the opening and those at the answer. A setting changed before this call would
    // count as unchanged.
    modelo = visor.GetConfigManager(error, 0, "");
    // Both new values are derived from the present ones, so they differ whatever the configuration
    // held before.
    Config().WindowsMaximizeMode = int(Config().WindowsMaximizeMode) + 1;
    Config().Advanced_Level = int(Config().Advanced_Level) == 0 ? 1 : 0;
    visor.Respuesta_Propiedades_UI(modelo, 1, nullptr);
    EXPECT_EQ(g_pantalla, 1);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_TRUE(visor.RefreshMenu());
    EXPECT_FALSE(visor.RefreshMenu()) << "answered once";
    // Neither of these two settings concerns the on-road mode, so it must not have been taken up
    // again.
    EXPECT_EQ(visor.cambios_modo, 0);

    // Automatic routing switched: the on-road mode is taken up again once.
    modelo = visor.GetConfigManager(error, 0, "");
    Config().AutoRouting = !bool(Config().AutoRouting);
    visor.Respuesta_Propiedades_UI(modelo, 1, nullptr);
    EXPECT_EQ(visor.cambios_modo, 1);
    Config().SetValorDefault("TiempoReal", "AutoRouting");
}

// The question whether to continue the last navigation follows "AskReRoutingAtStart" in the start-up
// steps: put in front once when switched on, every occurrence taken out when switched off.
TEST_F(ViewerAnswers, TheContinueQuestionFollowsItsSettingInTheStartUpSteps) {
    const std::string paso = "stepShowContinueOrNewNavigation";
    struct Caso {
        bool antes, despues;
        const char* pasos;
        // Compared as exact text, commas included. In the second case the step is already in the
        // list, so it stays where it is and no copy is put in front; in the third both occurrences
        // go, but the comma before the last one remains.
        std::string esperado;
    } casos[] = {
        {false, true, "stepShowPageAdvice,stepNavigateTo:previous",
         paso + ",stepShowPageAdvice,stepNavigateTo:previous"},
        {false, true, "stepShowPageAdvice,stepShowContinueOrNewNavigation", "stepShowPageAdvice," + paso},
        {true, false, "stepShowContinueOrNewNavigation,stepShowPageAdvice,stepShowContinueOrNewNavigation",
         "stepShowPageAdvice,"},
        {true, true, "stepShowPageAdvice", "stepShowPageAdvice"}, // unchanged: the steps are left alone
    };
    DString error;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.pasos);
        // The old value is written before the page is opened and the new one after it, so the
        // viewer sees exactly the change from antes to despues. In the last case both are true,
        // and the steps stay without the question.
        Config().AskReRoutingAtStart = k.antes;
        Config().UIPageInitialSteps6 = k.pasos;
        TElementoGPS* modelo = visor.GetConfigManager(error, 0, "");
        ASSERT_NE(modelo, nullptr) << error.c_str();
        Config().AskReRoutingAtStart = k.despues;
        visor.Respuesta_Propiedades_UI(modelo, 1, nullptr);
        EXPECT_EQ(std::string(Config().UIPageInitialSteps6.d_str().c_str()), k.esperado);
    }
    // These two settings are not among those TearDown puts back, so the test does it itself.
    Config().SetValorDefault("TiempoReal", "AskReRoutingAtStart");
    Config().SetValorDefault("Windows", "UIPageInitialSteps6");
}

// A changed lap setting has the current mobile arm its training alarms anew: a running goal is dropped.
TEST_F(ViewerAnswers, ALapSettingChangeResetsTheCurrentMobilesTrainingAlarms) {
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    TDatosGPSActual d;
    d.posicion.De_Doubles(7.40, 43.72);
    bool cambiado = false;
    // One position for mobile 0, so that the fleet has a current mobile whose goal can be watched.
    flota->RecibePosicion(0, d, cambiado);
    TDatosMovilMovingMap* movil = flota->Movil(0);
    ASSERT_NE(movil, nullptr);
    TAlarmaCampo objetivo("Test", nullptr);
    objetivo.campo = TEnumCampo(528); // a distance goal
    DString error;
    for (const char* clave : {"TrackLegMode2", "TrackLegTimeInterval", "TrackLegChangeAlarm", "none"}) {
        SCOPED_TRACE(clave);
        // Set again in every round, since a changed lap setting drops it. The round called none
        // changes nothing and is the counter-check: opening and answering the page alone must
        // leave the goal in place.
        movil->alarma_entrenamiento = &objetivo;
        TElementoGPS* modelo = visor.GetConfigManager(error, 0, "");
        ASSERT_NE(modelo, nullptr) << error.c_str();
        const std::string k = clave;
        if (k == "TrackLegMode2") Config().TrackLegMode2 = 2;
        if (k == "TrackLegTimeInterval") Config().TrackLegTimeInterval = 600;
        if (k == "TrackLegChangeAlarm") Config().TrackLegChangeAlarm = !bool(Config().TrackLegChangeAlarm);
        visor.Respuesta_Propiedades_UI(modelo, 1, nullptr);
        EXPECT_EQ(movil->Hay_Entrenamiento(), k == "none");
    }
    // The goal is a local variable of this test while the mobile lives on in the fixture's data
    // set, so the mobile must let go of it before the test returns.
    movil->alarma_entrenamiento = nullptr;
    for (const char* clave : {"TrackLegTimeInterval", "TrackLegChangeAlarm"})
        Config().SetValorDefault("Tracks", clave);
}

// ---- Errors ----------------------------------------------------------------------------------------

TEST_F(ViewerAnswers, ErrorsAreShownByTheirText) {
    struct Caso {
        const char* texto;
        const char* mostrado; // null: nothing shown
        uint32_t estilo;
        bool aviso;
    };
    // A leading @ turns the text into plain information and is not shown itself. The word noerror
    // shows nothing at all, and an empty text opens no box either but leaves a warning behind.
    for (const Caso& k : {Caso{"@Saved to card", "Saved to card", MENSAJE_INFORMACION, false},
                          Caso{"Disk full", "Disk full", MENSAJE_ERROR, false}, Caso{"noerror", nullptr, 0, false},
                          Caso{"", nullptr, 0, true}}) {
        cajas.pedidas.clear();
        avisos.lista.clear();
        visor.ShowError(k.texto);
        if (k.mostrado) {
            ASSERT_EQ(cajas.pedidas.size(), 1u) << k.texto;
            EXPECT_EQ(cajas.pedidas[0].texto, k.mostrado);
            EXPECT_EQ(cajas.pedidas[0].estilo, k.estilo);
        } else {
            EXPECT_TRUE(cajas.pedidas.empty()) << k.texto;
        }
        EXPECT_EQ(avisos.Hay(TVisor_Orvandal_Comun::kWarningErrorVacio), k.aviso) << k.texto;
    }
}

// The first deferred error's box runs the message loop, in which a second deferred error comes due.
struct CajaConBucle {
    TVisor_Orvandal_Comun* visor;
    std::vector<std::string> textos;
};
int CajaBucle(void* app, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    auto* c = static_cast<CajaConBucle*>(app);
    c->textos.emplace_back(texto);
    // Only the first box raises another error. If every box did, a viewer that showed them all
    // would nest boxes without end instead of failing the check.
    if (c->textos.size() == 1) {
        c->visor->ShowError_Diferido("second", false);
        TBasePostExecute::BeatTimer();
    }
    return 1;
}

TEST_F(ViewerAnswers, ASecondDeferredErrorWhileTheFirstBoxIsOpenIsDropped) {
    CajaConBucle caja{&visor, {}};
    datos.SetCallbackMessageBox(&CajaBucle, &caja);
    visor.ShowError_Diferido("first", false);
    TBasePostExecute::BeatTimer();
    // The second beat shows that the other error was really dropped and not merely put off until
    // the first box had closed.
    TBasePostExecute::BeatTimer();
    ASSERT_EQ(caja.textos.size(), 1u);
    EXPECT_EQ(caja.textos[0], "first");
}

TEST_F(ViewerAnswers, ClosingAnUnmodifiedTrackRemovesItAModifiedNewOneAsks) {
    TTrack* limpio = Track(3);
    EXPECT_EQ(visor.Cierra_Elemento(limpio, 0), 1);
    EXPECT_FALSE(datos.ContainsElement(limpio));
    EXPECT_TRUE(cajas.pedidas.empty());

    TTrack* nuevo = Track(3, true);
    nuevo->PonFlag(TElementoGPS::kFlagNuevo, true);
    // The 0 is no failure: the question is open and the track stays in the data set until
    // Respuesta_MessageBox brings the answer. A 1, as for the unmodified track above, means that
    // it is already gone.
    EXPECT_EQ(visor.Cierra_Elemento(nuevo, 0), 0);
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarCerrar);
    EXPECT_EQ(visor.ElementoPeticion(), nuevo);
    ASSERT_EQ(cajas.pedidas.size(), 1u);
    EXPECT_EQ(cajas.pedidas[0].estilo, 4131u);
    EXPECT_TRUE(datos.ContainsElement(nuevo));
}

TEST_F(ViewerAnswers, TheShortWaypointMenuHoldsTheSubmenuWithOnly1101ThenItsOwnEntries) {
    TBalizas* lista = Lista("a.wpt", false);
    TElementoGPS* b = lista->At(0);
    // What the waypoint offers by itself, taken as the reference. The viewer puts its submenu in
    // front, so entry i here is expected as entry i + 1 there.
    TVectorComandas propias;
    b->SetMenuPopup(propias, MENU_CENTRADO, -1);
    TVectorComandas menu;
    // The qualified name calls the common viewer's version directly and passes by the device's own
    // override, which the calls further down use.
    visor.TVisor_Orvandal_Comun::BuildPopupMenu(menu, MENU_CENTRADO, b);
    ASSERT_EQ(menu.Count(), propias.Count() + 1);
    ASSERT_TRUE(menu[0].EsSubmenu());
    ASSERT_EQ(menu[0].submenu->Count(), 1);
    EXPECT_EQ((*menu[0].submenu)[0].command, 1101);
    for (int i = 0; i < propias.Count(); ++i)
        EXPECT_EQ(menu[i + 1].command, propias[i].command) << i;

    // The device's own flags come first; a dead element gets no menu.
    visor.BuildPopupMenu(menu, 0x1000, b);
    ASSERT_EQ(menu.Count(), 1);
    EXPECT_EQ(menu[0].command, 4600);
    TBaliza suelta;
    // This waypoint was never added to the data set, so the viewer does not find it there. The
    // menu still holds the entry of the call before, so a count of 0 also shows that it is
    // emptied.
    visor.BuildPopupMenu(menu, 0, &suelta);
    EXPECT_EQ(menu.Count(), 0);
}

// ---- Closing lists and the save questions ---------------------------------------------------------

TEST_F(ViewerAnswers, AllTracksUnmodifiedCloseWithoutAQuestion) {
    Track(3);
    Track(4);
    Track(5);
    EXPECT_TRUE(visor.Cierra_Tracks(nullptr));
    EXPECT_EQ(datos.Tracks().Count(), 0);
    EXPECT_TRUE(cajas.pedidas.empty());
}

TEST_F(ViewerAnswers, OneModifiedElementLeftClosesThroughCierraElemento) {
    Track(3);
    TTrack* cambiado = Track(4, true);
    cambiado->PonFlag(TElementoGPS::kFlagNuevo, true);
    Track(5);
    // False because not everything is closed yet. The two unmodified tracks have gone at once, and
    // only the changed one waits for its answer.
    EXPECT_FALSE(visor.Cierra_Tracks(nullptr));
    EXPECT_EQ(datos.Tracks().Count(), 1);
    EXPECT_EQ(visor.PasosDialogo(), 0) << "one element is asked about at once";
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarCerrar);
    EXPECT_EQ(visor.ElementoPeticion(), cambiado);
}

TEST_F(ViewerAnswers, ThreeModifiedListsNoThenCancel) {
    TBalizas* a = Lista(carpeta.Path("a.wpt").c_str(), true);
    TBalizas* b = Lista(carpeta.Path("b.wpt").c_str(), true);
    TBalizas* c = Lista(carpeta.Path("c.wpt").c_str(), true);
    EXPECT_FALSE(visor.Cierra_Listas_Waypoints(nullptr));
    EXPECT_EQ(visor.ElementoPeticion(), a);
    // Of three modified lists the first is asked about at once, and the other two wait as steps: 3
    // - 1 = 2.
    EXPECT_EQ(visor.PasosDialogo(), 2);
    visor.Respuesta_MessageBox(RESPUESTA_NO);
    EXPECT_FALSE(datos.ContainsElement(a));
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarCerrar);
    EXPECT_EQ(visor.ElementoPeticion(), b);
    // A cancel ends the whole round and not just this question: the step for the third list goes
    // too, so both remaining lists stay open without being asked about.
    visor.Respuesta_MessageBox(RESPUESTA_CANCELAR);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(visor.PasosDialogo(), 0);
    EXPECT_TRUE(datos.ContainsElement(b));
    EXPECT_TRUE(datos.ContainsElement(c));
}

TEST_F(ViewerAnswers, YesSavesTheListToItsFileAndClosesIt) {
    const std::string fichero = carpeta.Path("saved.wpt");
    TBalizas* a = Lista(fichero.c_str(), true);
    // A second modified list, so that the test can see the questions go on after the first one was
    // saved and closed.
    Lista(carpeta.Path("other.wpt").c_str(), true);
    visor.Cierra_Listas_Waypoints(nullptr);
    ASSERT_EQ(visor.ElementoPeticion(), a);
    visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_TRUE(orvan_platform::PathExists(fichero.c_str()));
    EXPECT_FALSE(datos.ContainsElement(a));
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarCerrar) << "the next list is asked";
}

// ---- Quitting with unsaved files ----------------------------------------------------------------------

int g_salidas = 0;
void CuentaSalida(void*) {
    ++g_salidas;
}

TEST_F(ViewerAnswers, QuittingAsksAboutEachModifiedFileAndQuitsAfterTheLastAnswer) {
    // The counter is shared by all the quitting tests and has to start from 0 in each.
    g_salidas = 0;
    visor.Callbacks().quit.Set(&CuentaSalida, nullptr);
    const std::string fichero = carpeta.Path("kept.wpt");
    TBalizas* a = Lista(fichero.c_str(), true);
    TBalizas* b = Lista(carpeta.Path("dropped.wpt").c_str(), true);
    // An unmodified track among the modified lists: it must neither bring a question of its own
    // nor hold up the quitting.
    Track(3);
    visor.Sale_Preguntando_Guardar();
    EXPECT_EQ(g_salidas, 0);
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarCerrar);
    EXPECT_EQ(visor.ElementoPeticion(), a);
    visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_TRUE(orvan_platform::PathExists(fichero.c_str()));
    EXPECT_EQ(g_salidas, 0);
    EXPECT_EQ(visor.ElementoPeticion(), b);
    visor.Respuesta_MessageBox(RESPUESTA_NO);
    EXPECT_EQ(g_salidas, 1) << "all answered: the program quits";
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(visor.PasosDialogo(), 0);
}

TEST_F(ViewerAnswers, QuittingKeepsTheDataWhenCancelledOrWhenASaveFails) {
    g_salidas = 0;
    visor.Callbacks().quit.Set(&CuentaSalida, nullptr);
    TBalizas* lista = Lista(carpeta.Path("a.wpt").c_str(), true);
    visor.Sale_Preguntando_Guardar();
    visor.Respuesta_MessageBox(RESPUESTA_CANCELAR);
    EXPECT_EQ(g_salidas, 0);
    EXPECT_TRUE(datos.ContainsElement(lista));
    EXPECT_TRUE(lista->Modificado());
    EXPECT_EQ(visor.PasosDialogo(), 0);

    // A file that cannot be written: the quit step goes, the list stays open and modified.
    lista->SetNombre(TStringNomFitx(carpeta.Path("no/such/folder/a.wpt").c_str()));
    // The folders in the new name do not exist, so the write fails whatever rights the user
    // running the test has.
    visor.Sale_Preguntando_Guardar();
    visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_EQ(g_salidas, 0);
    EXPECT_TRUE(datos.ContainsElement(lista));
    EXPECT_TRUE(lista->Modificado());
    EXPECT_EQ(visor.PasosDialogo(), 0);

    // A new track has no file to save to and no file page to name one: it stays too.
    lista->TeGuarde();
    // The list has just been marked as saved, so this track is the only thing left to ask about.
    TTrack* nuevo = Track(3, true);
    nuevo->PonFlag(TElementoGPS::kFlagNuevo, true);
    visor.Sale_Preguntando_Guardar();
    ASSERT_EQ(visor.ElementoPeticion(), nuevo);
    visor.Respuesta_MessageBox(RESPUESTA_SI);
    EXPECT_EQ(g_salidas, 0);
    EXPECT_TRUE(datos.ContainsElement(nuevo));
    EXPECT_EQ(visor.PasosDialogo(), 0);
}

TEST_F(ViewerAnswers, QuittingWithNothingModifiedQuitsAtOnce) {
    g_salidas = 0;
    visor.Callbacks().quit.Set(&CuentaSalida, nullptr);
    Track(3);
    visor.Sale_Preguntando_Guardar();
    EXPECT_EQ(g_salidas, 1);
    EXPECT_TRUE(cajas.pedidas.empty());
}

// ---- Setting writes -----------------------------------------------------------------------------------

TEST_F(ViewerAnswers, SettingWritesApplyTheirEffects) {
    EXPECT_TRUE(visor.SetValorConfig("Vistas", "Preferred_3Dmode", "2"));
    ASSERT_EQ(visor.modos_3d.size(), 1u);
    EXPECT_EQ(visor.modos_3d[0].first, "2");
    EXPECT_TRUE(visor.modos_3d[0].second) << "with animation";

    Track(3);
    // The present value is read and written back unchanged, so the recalculation counted below
    // cannot come from a difference in the setting.
    DString modo;
    Config().GetValorStr("Tracks", "TrackLegMode2", modo);
    const int antes = visor.RecalculosTracks();
    EXPECT_TRUE(visor.SetValorConfig("Tracks", "TrackLegMode2", modo.c_str()));
    EXPECT_EQ(visor.RecalculosTracks(), antes + 1) << "recalculated even though the value is the same";

    // An unknown key is reported by false and must have no side effect, hence the second look at
    // the same counter.
    EXPECT_FALSE(visor.SetValorConfig("Nowhere", "NoSuchKey", "1"));
    EXPECT_EQ(visor.RecalculosTracks(), antes + 1);
}

// ---- Options pages ---------------------------------------------------------------------------------

class OptionsPages : public ViewerAnswers {
protected:
    // The options definition is looked for in the program's folder, so that folder is moved to the
    // temporary one for the test. The old one is read first, because TearDown has to give it back.
    void SetUp() override {
        ViewerAnswers::SetUp();
        antes_ = TCarpetasConocidas::Ret_Path_Exe().c_str();
        TCarpetasConocidas::Set_this_Path_Exe(carpeta.Path("OrvanDuvari").c_str());
        // Detail lies inside Maps, so finding it takes a search below the top level. In Tracks the
        // order of the properties counts: the tests reach them as Campo(0), Campo(1) and Campo(2).
        Spit(carpeta.Path("options.qxml"), R"(<TConfigManager name="Options">
  <TConfigManager name="GPS"><Property name="Port" type="1" c1="Com" c2="Puerto"/></TConfigManager>
  <TConfigManager name="Maps"><TConfigManager name="Detail"/></TConfigManager>
  <TConfigManager name="Tracks"><Property name="Cyclable" extype="101" campo="405"/>
    <Property name="Viewer" extype="104"/><Property name="IGC name example" extype="56"/></TConfigManager>
</TConfigManager>)");
    }
    void TearDown() override {
        // The setter takes a program's path and keeps its folder: the folder read before is given a name.
        TCarpetasConocidas::Set_this_Path_Exe(antes_.empty() ? "" : (antes_ + "/OrvanDuvari").c_str());
        ViewerAnswers::TearDown();
    }
    std::string antes_;
};

TEST_F(OptionsPages, TheSameSectionTwiceReadsTheFileOnce) {
    DString error;
    TElementoGPS* a = visor.GetConfigManager(error, 1, "Detail");
    TElementoGPS* b = visor.GetConfigManager(error, 1, "Detail");
    ASSERT_NE(a, nullptr) << error.c_str();
    EXPECT_EQ(a, b);
    EXPECT_EQ(visor.LecturasOpciones(), 1);
}

TEST_F(OptionsPages, Command1013WithoutASectionOpensGPS) {
    DString error;
    TElementoGPS* e = visor.GetConfigManager(error, COMANDA_AJUSTES_GPS, "");
    ASSERT_NE(e, nullptr) << error.c_str();
    DString nombre;
    e->Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), "GPS");
}

TEST_F(OptionsPages, AMissingSectionOrFileIsAnErrorAndTheNextCallReadsAgain) {
    DString error;
    EXPECT_EQ(visor.GetConfigManager(error, 1, "Nope"), nullptr);
    EXPECT_STREQ(error.c_str(), "Section Nope not found in options.qxml");
    // The failed search also drops the model that was read, which is why the next call has to read
    // the file again and the count below reaches 2.
    EXPECT_EQ(visor.ModeloOpciones(), nullptr);
    error = "";
    EXPECT_NE(visor.GetConfigManager(error, 1, "Maps"), nullptr) << error.c_str();
    EXPECT_EQ(visor.LecturasOpciones(), 2);

    // A file that is no definition: an error text, no model.
    Spit(carpeta.Path("options.qxml"), "<TConfigManager><Property");
    // A viewer of its own, since it has no model yet and must read the broken file, while the
    // fixture's viewer still holds the good one.
    TVisor_OrvandalDuvari otro;
    error = "";
    EXPECT_EQ(otro.GetConfigManager(error, 1, "Maps"), nullptr);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(otro.ModeloOpciones(), nullptr);
}

// The track category filters list the category's values and show the chosen one by its name; the viewer
// options that this viewer has not read "Not available".
TEST_F(OptionsPages, CategoryFiltersListAndNameTheirValues) {
    DString error;
    auto* pagina = dynamic_cast<TConfigManager*>(visor.GetConfigManager(error, 1, "Tracks"));
    ASSERT_NE(pagina, nullptr) << error.c_str();
    const int antes = Config().Filtro_Categoria_Ciclability;
    VectorP<TValCampo> lista(10, 10, true);
    ASSERT_TRUE(pagina->Campo(0)->GetLista(lista));
    ASSERT_EQ(lista.Count(), 3) << "'all', then no and yes";
    EXPECT_EQ(int(lista[0]->valor), -1);
    for (int j = 1; j < lista.Count(); ++j)
        EXPECT_FALSE(lista[j]->texto.IsEmpty()) << "choice " << j;
    // The filter set to the third choice ("yes") shows that choice's name.
    Config().Filtro_Categoria_Ciclability = int(lista[2]->valor);
    TValCampo elegido;
    ASSERT_TRUE(pagina->Campo(0)->GetValor(elegido, false));
    EXPECT_EQ(int(elegido.valor), int(lista[2]->valor));
    EXPECT_STREQ(elegido.texto.c_str(), lista[2]->texto.c_str());
    Config().Filtro_Categoria_Ciclability = antes;
    TValCampo v;
    ASSERT_TRUE(pagina->Campo(1)->GetValor(v, false));
    // The field answers although there is no value to show: it gives -1 together with the text for
    // that case.
    EXPECT_EQ(int(v.valor), -1);
    EXPECT_STREQ(v.texto.c_str(), IdiomaGPS().gps[245].c_str());
}

// The IGC name example shows the name a recorded flight would get, by the naming the recordings use (it showed
// nothing: no viewer answered it).
TEST_F(OptionsPages, TheIgcExampleIsTheNameAFlightGetsByTheRecordingsNaming) {
    DString error;
    auto* pagina = dynamic_cast<TConfigManager*>(visor.GetConfigManager(error, 1, "Tracks"));
    ASSERT_NE(pagina, nullptr) << error.c_str();
    const DString nombre = Config().Default_IGC_Name.d_str();
    const int nombrado = Config().Default_Naming_Track;
    const TDifTemps programa = Get_Diferencia_Horaria();
    // The difference to universal time is set to zero so that the expected names do not depend on
    // the time zone of the machine. The program's own value is put back at the end with the two
    // settings.
    Set_Diferencia_Horaria(TDifTemps(0.0));
    Config().Default_IGC_Name = "xYYY";
    struct Caso {
        // Naming 2 gives the short form and 5 the long one with the date in full. Naming 1 gives
        // the same long name as 5, and the configured xYYY appears in both forms.
        int nombrado;
        const char* ejemplo;
    } const casos[] = {{2, "23NxYYY1.IGC"}, {5, "2002-03-23-OVP-xYYY-01.IGC"}, {1, "2002-03-23-OVP-xYYY-01.IGC"}};
    for (const Caso& c : casos) {
        Config().Default_Naming_Track = c.nombrado;
        TValCampo v;
        ASSERT_TRUE(pagina->Campo(2)->GetValor(v, false));
        EXPECT_STREQ(v.texto.c_str(), c.ejemplo) << "naming " << c.nombrado;
    }
    Config().Default_Naming_Track = nombrado;
    Config().Default_IGC_Name = nombre.c_str();
    Set_Diferencia_Horaria(programa);
}

// A new hypsometric colour file chosen in the options is read when the page closes.
TEST_F(OptionsPages, ANewHypsometricRampIsReadWhenThePageCloses) {
    TCarpetasConocidas::Set_this_Path_de_AppData(carpeta.MakeFolder("app").c_str());
    TColorVariableParams rampa;
    // Limits chosen to be recognised again: finding -120 and 4321 in the shared ramp afterwards
    // shows that this file was read.
    rampa.SetRango(-120.0, 4321.0);
    ASSERT_TRUE(rampa.Guarda(TStringNomFitx(carpeta.Path("app/prueba.hipcolrs").c_str())));
    DString error;
    TElementoGPS* modelo = visor.GetConfigManager(error, 0, "");
    ASSERT_NE(modelo, nullptr) << error.c_str();
    // Only the bare file name is set; the file itself lies in the application data folder moved
    // above. The change comes after the page was opened, or the answer would see no difference.
    Config().Hypsometric_Colors = "prueba.hipcolrs";
    visor.Respuesta_Propiedades_UI(modelo, 1, nullptr);
    EXPECT_DOUBLE_EQ(ColoresHipsometricos().Maximo(), 4321.0);
    EXPECT_DOUBLE_EQ(ColoresHipsometricos().Minimo(), -120.0);
    Config().SetValorDefault("Colores", "Hypsometric_Colors");
    // The ramp is shared by the whole process, and resetting the setting alone would leave this
    // test's colours in it.
    ColoresHipsometricos().SetDefault();
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}

} // namespace
