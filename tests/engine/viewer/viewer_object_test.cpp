// The viewer object: the device viewer's start values, its words that point at elements (cleared when
// the element dies, so a new element at the same address is never taken for the old one), Clear_All and
// the errors shown later on the user-interface thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/deferred_calls.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "model/interfaces/shell_services.h"
#include "viewer/device_viewer.h"

namespace {

// Overriding ShowError keeps each text in a list instead of displaying it, so a test can tell both
// what was shown and at which moment the deferred delivery happened.
class TVisorErrores : public TVisor_OrvandalDuvari {
public:
    std::vector<std::string> errores;
    void ShowError(const char* texto) override { errores.emplace_back(texto); }
};

TEST(DeviceViewer, StartsWithItsNameWorkspaceAndNothingSelected) {
    TVisor_OrvandalDuvari visor;
    EXPECT_STREQ(visor.Nombre().c_str(), IdiomaGPS().gps[TVisor_OrvandalDuvari::kTextoNombre].c_str());
    // Set_Path_AppData rewrites its argument in place, so the bare name becomes the full path that
    // the viewer must have built for its workspace.
    TStringNomFitx esperado("default.cjt");
    TCarpetasConocidas::Set_Path_AppData(esperado);
    EXPECT_STREQ(visor.FicheroWorkspace().c_str(), esperado.c_str());
    EXPECT_EQ(visor.ModoVistaGuardado(), -1);
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
    EXPECT_EQ(visor.ObjetoSenyalado(), nullptr);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(GetVisorRaiz(), &visor) << "the device viewer answers for the element trees";
    EXPECT_EQ(TVisor_Orvandal_Comun::Viewer_Actual(), &visor);
}

TEST(DeviceViewer, GoneViewerIsNoLongerReachable) {
    { TVisor_OrvandalDuvari visor; }
    // The inner scope has already destroyed the viewer. Both lookups must give null here, because
    // a pointer kept past the destructor would dangle.
    EXPECT_EQ(TVisor_Orvandal_Comun::Viewer_Actual(), nullptr);
    EXPECT_EQ(GetVisorRaiz(), nullptr);
}

TEST(DeviceViewer, ADeadElementIsReferencedByNoViewerWord) {
    TVisor_OrvandalDuvari visor;
    auto e = std::make_unique<TElementoGPS>(OBJ_BALIZA, &visor);
    // Both elements are declared after the viewer, so whatever is left of them is destroyed while
    // it still exists.
    auto otro = std::make_unique<TElementoGPS>(OBJ_BALIZA, &visor);
    visor.SetObjetoSeleccionado(e.get(), 0);
    visor.SetObjetoSenyalado(e.get(), 1, 2);
    visor.SetCapturado(e.get());
    visor.SetElementoProximidad(e.get());
    // One request holds two elements in separate words. Giving them different elements shows that
    // the death of the first clears its own word and leaves the second alone.
    visor.SetPeticionPendiente(7, e.get(), otro.get());
    e.reset();
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
    EXPECT_EQ(visor.ObjetoSenyalado(), nullptr);
    EXPECT_EQ(visor.Capturado(), nullptr);
    EXPECT_EQ(visor.ElementoProximidad(), nullptr);
    EXPECT_EQ(visor.ElementoPeticion(), nullptr);
    EXPECT_EQ(visor.ElementoPeticion2(), otro.get()) << "words on other elements stay";
}

TEST(DeviceViewer, ClearAllForgetsAndRepaintsOnlyWhenAsked) {
    TVisor_OrvandalDuvari visor;
    auto e = std::make_unique<TElementoGPS>(OBJ_BALIZA, &visor);
    visor.SetObjetoSenyalado(e.get(), 0, 0);
    visor.SetPeticionPendiente(3, e.get());
    // The argument true means forget without repainting, so the repaint counter stays at 0. The
    // later call with false raises it to 1.
    visor.Clear_All(true);
    EXPECT_EQ(visor.ObjetoSenyalado(), nullptr);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(visor.PeticionesRepintado(), 0);
    visor.Clear_All(false);
    EXPECT_EQ(visor.PeticionesRepintado(), 1);
}

TEST(DeviceViewer, DeferredErrorsShowOnTheUIThread) {
    TVisorErrores visor;
    std::thread t([&] {
        // The second argument decides whether the text is dropped: false queues it, true discards
        // it at once.
        visor.ShowError_Diferido("from a worker", false);
        visor.ShowError_Diferido("ignored", true);
    });
    // Joining first guarantees that both calls have finished before the list and the queue are
    // looked at.
    t.join();
    EXPECT_TRUE(visor.errores.empty()) << "nothing shown on the worker";
    // BeatTimer runs the queued calls on the thread that calls it, here the test's own, which
    // stands in for the user-interface thread.
    TBasePostExecute::BeatTimer();
    // An assertion rather than an expectation, since the next line reads element 0 and an empty
    // list must end the test here.
    ASSERT_EQ(visor.errores.size(), 1u);
    EXPECT_EQ(visor.errores[0], "from a worker");
    EXPECT_EQ(visor.ErroresDiferidosPendientes(), 0);
}

TEST(DeviceViewer, QueuedErrorsOfAGoneViewerAreFreed) {
    auto visor = std::make_unique<TVisor_OrvandalDuvari>();
    visor->ShowError_Diferido("never shown", false);
    visor.reset();
    TBasePostExecute::BeatTimer(); // the withdrawn call does not run; LSan finds no lost text
}

// One row of the table: the text given, how many boxes it must raise, and the kind and text of
// that box. The last two are compared only when a box is expected.
struct CasoError {
    const char* texto;
    int veces;
    uint32_t tipo;
    const char* mostrado;
};

// Stands in for the program's message box. It answers OK immediately, so ShowError returns without
// a user, and it keeps the last text and button flags.
class ServiciosCaja : public TServiciosFachada {
public:
    int MensajeUsuario(const char* texto, const char*, uint32_t botones) override {
        ++veces;
        ultimo = texto;
        tipo = botones;
        return RESPUESTA_OK;
    }
    int veces = 0;
    std::string ultimo;
    uint32_t tipo = 0;
};

TEST(DeviceViewer, ShowErrorKindsOfText) {
    const CasoError casos[] = {{"", 0, 0, ""},
                               {"noerror", 0, 0, ""},
                               {"@Saved", 1, MENSAJE_INFORMACION, "Saved"},
                               {"Disk full", 1, MENSAJE_ERROR, "Disk full"}};
    for (const CasoError& c : casos) {
        // A new box for each row starts the count at 0, so a row that must stay silent is not
        // helped or spoiled by the one before it.
        ServiciosCaja caja;
        SetServiciosFachada(&caja);
        TVisor_OrvandalDuvari visor;
        visor.ShowError(c.texto);
        // The registered pointer refers to a local of this loop pass, so it is withdrawn before
        // that object goes out of scope.
        SetServiciosFachada(nullptr);
        EXPECT_EQ(caja.veces, c.veces) << c.texto;
        if (c.veces) {
            EXPECT_EQ(caja.ultimo, c.mostrado);
            EXPECT_EQ(caja.tipo, c.tipo);
        }
    }
}

// ---- Callbacks into the program ----

struct Programa {
    // The state behind the callbacks below. They are plain functions, so this record reaches them
    // as the untyped app pointer given to Set and must be cast back to this same type.
    std::vector<std::string> temas;
    int textos = 0;
    std::vector<bool> inmediatos;
};

void Tema(void* app, const char* tema) {
    static_cast<Programa*>(app)->temas.emplace_back(tema);
}
int Texto(void* app, const char*, const char*, const char*, const char*, int, bool, TFuncEvent*) {
    ++static_cast<Programa*>(app)->textos;
    // With a result of 0 the request stays open: the test still finds number 5 pending after the
    // call.
    return 0;
}
void Comanda(void* app, TCommandOrvandaladv&, bool inmediato) {
    static_cast<Programa*>(app)->inmediatos.push_back(inmediato);
}
int Memoria(void*) {
    return 12345;
}

TEST(ViewerCallbacks, UnregisteredMeansNoCallAndNoPendingRequest) {
    TVisor_OrvandalDuvari visor;
    auto e = std::make_unique<TElementoGPS>(OBJ_BALIZA, &visor);
    EXPECT_FALSE(visor.PideTexto(5, e.get(), "t", "x", ""));
    // The number 5 passed to PideTexto must not stay behind when nobody was asked, or the viewer
    // would wait for an answer that cannot come.
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_EQ(visor.MemoriaUIEngine(), 0);
    TCommandOrvandaladv c(7);
    EXPECT_FALSE(visor.Ejecuta_Comanda_UI(c, true));
    visor.CambiaTemaUI("blue"); // nothing to call: no crash

    Programa p;
    visor.Callbacks().input_text.Set(&Texto, &p);
    visor.CallbacksDevice().memoria_ui.Set(&Memoria, &p);
    EXPECT_TRUE(visor.PideTexto(5, e.get(), "t", "x", ""));
    EXPECT_EQ(p.textos, 1);
    EXPECT_EQ(visor.PeticionPendiente(), 5);
    EXPECT_EQ(visor.ElementoPeticion(), e.get());
    EXPECT_EQ(visor.MemoriaUIEngine(), 12345);
}

TEST(ViewerCallbacks, AnEmptyThemeAsksForGreen) {
    TVisor_OrvandalDuvari visor;
    Programa p;
    visor.CallbacksDevice().tema_ui.Set(&Tema, &p);
    visor.CambiaTemaUI("");
    visor.CambiaTemaUI(nullptr);
    visor.CambiaTemaUI("night");
    // Empty and null both become "green", while "night" passes through unchanged, in the order of
    // the calls.
    EXPECT_EQ(p.temas, (std::vector<std::string>{"green", "green", "night"}));
}

TEST(ViewerCallbacks, ACommandFromAWorkerIsQueued) {
    TVisor_OrvandalDuvari visor;
    Programa p;
    visor.CallbacksDevice().ejecuta_comanda.Set(&Comanda, &p);
    TCommandOrvandaladv c(169, "x");
    EXPECT_TRUE(visor.Ejecuta_Comanda_UI(c, true));
    // The caller passes true again, but from another thread the callback receives false, so the
    // program knows it must not act on the spot.
    std::thread t([&] { visor.Ejecuta_Comanda_UI(c, true); });
    t.join();
    EXPECT_EQ(p.inmediatos, (std::vector<bool>{true, false}));
}

TEST(ViewerCallbacks, ACommandRecordWithOnlyAnIdHasNothingElse) {
    TCommandOrvandaladv c(42);
    EXPECT_EQ(c.comanda, 42);
    EXPECT_STREQ(c.argumento.c_str(), "");
    EXPECT_EQ(c.elemento, nullptr);
    EXPECT_EQ(c.valor2, 0);
    EXPECT_EQ(c.valor3, 0);
    // The number field starts at -1 while the two integer values start at 0.
    EXPECT_FLOAT_EQ(c.valor_numero, -1.0f);
}

} // namespace
