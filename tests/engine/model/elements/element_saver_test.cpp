// The element saver: numbered names that never name an existing file, saving one element or many with the
// outcome shown, forbidden saves, save-as through the file chooser, reading with its errors, and the
// message box without the application's callback.
#include "model/elements/element_saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "platform/system_services.h"
#include "engine/model/test_elements.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using model_test::TFichero;
using model_test::TServiciosPrueba;
using test_support::Spit;

struct Mostrado {
    std::string texto, titulo;
    uint32_t tipo;
};

// Catches what the saver shows. The saver is reached through a global function and holds a raw
// pointer to the fixture as context, so TearDown has to take the callback away before the fixture
// dies.
class ElementSaver : public test_support::TempFolderTest {
protected:
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    void SetUp() override { GuardaElementos().SetCallback(&Recoge, this); }
    void TearDown() override { GuardaElementos().SetCallback(nullptr, nullptr); }

    // Static because the callback is a plain function pointer; the fixture comes back through ctx.
    // The texts are copied into strings, so the checks don't depend on how long the saver keeps
    // its pointers valid.
    static int Recoge(void* ctx, const char* texto, const char* titulo, uint32_t tipo, int, int) {
        static_cast<ElementSaver*>(ctx)->mostrados.push_back({texto, titulo, tipo});
        return RESPUESTA_OK;
    }

    // A file element in the test's folder, already saved once (neither new nor modified).
    std::unique_ptr<TFichero> Fichero(const char* nombre) {
        auto f = std::make_unique<TFichero>(P(nombre).c_str());
        // The autosave flag and the modified mark are both set here so that a test can see them
        // change: a good save clears the mark and keeps the flag, a failed one does the reverse.
        f->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
        f->TeModifique(TeModifiqueParam(0));
        return f;
    }

    std::vector<Mostrado> mostrados;
    // Stands in for the services of the application. It records progress texts and file chooser
    // requests, and elegido is the file the chooser answers with; while it is unset the chooser
    // behaves as cancelled.
    TServiciosPrueba servicios;
};

TEST_F(ElementSaver, NumberedNamesSkipTakenNumbersAndTheCounterOnlyGrows) {
    for (int i = 1; i <= 3; ++i)
        Spit(P("polar" + std::to_string(i) + ".pol"), "x");
    // The counter is global and keeps its value between tests, so it is set before use. From 1 it
    // passes the taken 1, 2 and 3, gives 4 and stands at 5. No polar4.pol is written to disk, so b
    // gets 5 because of the counter, not because of a file.
    Pon_Contador_Nombres_Auto(1);
    const std::string patron = P("polar%d.pol");
    TElementoGPS a(OBJ_POLAR, nullptr), b(OBJ_POLAR, nullptr);
    ASSERT_TRUE(a.SetNewNameAutoNumeric(patron.c_str()));
    EXPECT_EQ(a.Nombre().nom_total(), P("polar4.pol"));
    EXPECT_EQ(Contador_Nombres_Auto(), 5);
    ASSERT_TRUE(b.SetNewNameAutoNumeric(patron.c_str()));
    EXPECT_EQ(b.Nombre().nom_total(), P("polar5.pol"));
    EXPECT_EQ(Contador_Nombres_Auto(), 6);
}

TEST_F(ElementSaver, APatternWithoutANumberKeepsTheName) {
    Pon_Contador_Nombres_Auto(1);
    TElementoGPS e(OBJ_POLAR, nullptr);
    e.SetNombre("keep.pol");
    // None of these holds a %d. The last one ends in a bare percent sign, where a scan for the
    // directive must stop at the end of the text. A refused pattern changes neither the name nor
    // the counter.
    for (const char* patron : {"polar.pol", "polar%s.pol", "", "100%"}) {
        EXPECT_FALSE(e.SetNewNameAutoNumeric(patron)) << patron;
        EXPECT_STREQ(e.Nombre().nom_total(), "keep.pol");
    }
    EXPECT_FALSE(e.SetNewNameAutoNumeric(nullptr));
    EXPECT_EQ(Contador_Nombres_Auto(), 1);
}

TEST_F(ElementSaver, ANumberedNameNeverNamesAnExistingFilePastAHundred) {
    // More taken numbers than a hundred tries would get past: the search has to go on until it
    // reaches 151.
    for (int i = 1; i <= 150; ++i)
        Spit(P("t" + std::to_string(i) + ".trk"), "track");
    Pon_Contador_Nombres_Auto(1);
    TElementoGPS e(OBJ_TRACK, nullptr);
    ASSERT_TRUE(e.SetNewNameAutoNumeric(P("t%d.trk").c_str()));
    EXPECT_EQ(e.Nombre().nom_total(), P("t151.trk"));
    // Other directives of the pattern are text, never a format.
    ASSERT_TRUE(e.SetNewNameAutoNumeric(P("%s%n%d.trk").c_str()));
    // Only %d is replaced. The counter stood at 152 after the previous name, and %s and %n are
    // left in the name as they were written.
    EXPECT_EQ(e.Nombre().nom_total(), P("%s%n152.trk"));
}

TEST_F(ElementSaver, SavingOneElementMarksItSavedAndShowsTheProgress) {
    auto f = Fichero("a.wpt");
    ASSERT_TRUE(GuardaElementos().Guarda(f.get()));
    EXPECT_EQ(f->guardados, std::vector<std::string>{P("a.wpt")});
    EXPECT_FALSE(f->Modificado());
    ASSERT_EQ(servicios.progresos.size(), 1u);
    // The progress text uses the file name without its folder, unlike the path handed to the
    // writer.
    EXPECT_EQ(servicios.progresos[0], "Saving a.wpt...");
    EXPECT_EQ(servicios.titulos[0], "Orvandal Sarvik");
    EXPECT_TRUE(mostrados.empty());
}

TEST_F(ElementSaver, AFailedSaveIsShownAndLeavesTheElementOutOfTheAutosave) {
    // One outcome of the writer and what the user sees of it. A leading @ marks a text to be shown
    // even after a success; it is then removed and the message has type 64. After a failure the
    // text is shown unchanged with type 16, @ included. A success without @ stays silent, and a
    // failure without a text gets a default one naming the file.
    struct Case {
        std::string error;
        bool exito;
        std::string mostrado; // empty: nothing shown
        uint32_t tipo;
    } cases[] = {
        {"disk full", false, "disk full", 16},
        {"@Saved with warnings", false, "@Saved with warnings", 16},
        {"@Saved with warnings", true, "Saved with warnings", 64},
        {"plain note", true, "", 0},
        {"", false, "Error writing " + P("a.wpt") + " file.", 16},
    };
    for (const Case& k : cases) {
        mostrados.clear();
        // A new element for each case, because a failed save changes the flags that the next case
        // checks.
        auto f = Fichero("a.wpt");
        f->resultado = k.exito;
        f->texto_error = k.error;
        EXPECT_EQ(GuardaElementos().Guarda_Elemento(f->Nombre(), f.get(), ""), k.exito);
        EXPECT_EQ(f->Modificado(), !k.exito);
        // Clearing the flag keeps the autosave from repeating the same failure, while the element
        // stays modified so that its changes still count as unsaved.
        EXPECT_EQ(f->TieneFlag(TElementoGPS::kFlagGuardarAuto), k.exito);
        if (k.mostrado.empty()) {
            EXPECT_TRUE(mostrados.empty()) << k.error;
        } else {
            ASSERT_EQ(mostrados.size(), 1u) << k.error;
            EXPECT_EQ(mostrados[0].texto, k.mostrado);
            EXPECT_EQ(mostrados[0].tipo, k.tipo);
            EXPECT_EQ(mostrados[0].titulo, "Orvandal Sarvik");
        }
    }
}

TEST_F(ElementSaver, AForbiddenSaveIsRefusedAlsoByTheAutosave) {
    // The same refusal is expected on both routes, saving the element alone and saving it as part
    // of a vector. The writer must not be reached on either.
    for (bool vector : {false, true}) {
        mostrados.clear();
        auto f = Fichero("b.wpt");
        f->SetSaveProhibido(true);
        TVectorElementosGPS v;
        v.Inserta(f.get());
        const bool ok = vector ? GuardaElementos().Guarda_Vector(v, "")
                               : GuardaElementos().Guarda_Elemento(f->Nombre(), f.get(), "");
        EXPECT_FALSE(ok);
        EXPECT_TRUE(f->guardados.empty());
        EXPECT_TRUE(f->Modificado());
        EXPECT_FALSE(f->TieneFlag(TElementoGPS::kFlagGuardarAuto));
        ASSERT_EQ(mostrados.size(), 1u);
        // The user gets the text of the refusing condition itself, so this string is part of the
        // expected behaviour.
        EXPECT_EQ(mostrados[0].texto, "datos.obj->bits.save_prohibido");
        EXPECT_EQ(mostrados[0].tipo, 16u);
    }
}

TEST_F(ElementSaver, SavingManyWithAskingStopsAtTheFirstFailureWithoutAskingGoesOn) {
    // The middle one of three fails. With asking, the loop ends at b, so c is not written and
    // stays modified. Without asking, c is still saved. In both runs the result is false and the
    // failure of b is shown once.
    for (bool pregunta : {true, false}) {
        mostrados.clear();
        auto a = Fichero("a.wpt"), b = Fichero("b.wpt"), c = Fichero("c.wpt");
        b->resultado = false;
        b->texto_error = "b failed";
        TVectorElementosGPS v;
        for (TFichero* f : {a.get(), b.get(), c.get()})
            v.Inserta(f);
        EXPECT_FALSE(GuardaElementos().Guarda_Elementos(v, pregunta, "/x"));
        EXPECT_EQ(a->guardados.size(), 1u);
        EXPECT_EQ(b->guardados.size(), 1u);
        EXPECT_EQ(c->guardados.size(), pregunta ? 0u : 1u);
        EXPECT_EQ(c->Modificado(), pregunta);
        EXPECT_FALSE(a->Modificado());
        ASSERT_EQ(mostrados.size(), 1u);
        EXPECT_EQ(mostrados[0].texto, "b failed");
        if (!pregunta) {
            // Without asking, the caller's options reach the writer, and the progress shows one
            // common text instead of a file name.
            EXPECT_EQ(a->opciones_vistas[0], "/x");
            EXPECT_EQ(servicios.progresos.back(), "Saving Files...");
        }
    }
}

TEST_F(ElementSaver, ANewElementGetsItsNameFromTheFileChooser) {
    auto f = Fichero("old.trk");
    f->Vacia(); // new: saving asks for a name even though it has one
    // The user cancels: nothing happens.
    EXPECT_FALSE(GuardaElementos().Guarda(f.get()));
    EXPECT_TRUE(f->guardados.empty());
    // Cancelling comes back as a failed save, but no message is expected: the chooser was opened
    // once and the writer was not called.
    ASSERT_EQ(servicios.pedidos.size(), 1u);
    EXPECT_EQ(servicios.pedidos[0].modo, TServiciosFachada::kPideGuardar);
    EXPECT_EQ(servicios.pedidos[0].tipo, 4); // a waypoint file
    EXPECT_EQ(servicios.pedidos[0].titulo, "Save waypoints as");
    EXPECT_EQ(servicios.pedidos[0].propuesto, P("old.trk"));

    // Confirmed with a subtype: saved under the new name with the subtype as an option.
    servicios.elegido = P("new.wpt");
    // The subtype chosen in the dialog reaches the writer only as option text, here "/subtipo=2".
    servicios.subtipo_elegido = 2;
    ASSERT_TRUE(GuardaElementos().Guarda(f.get()));
    EXPECT_EQ(f->guardados, std::vector<std::string>{P("new.wpt")});
    EXPECT_EQ(f->opciones_vistas[0], "/subtipo=2");
    EXPECT_EQ(f->Nombre().nom_total(), P("new.wpt"));

    // A failed save under a new name takes the previous name back.
    f->resultado = false;
    servicios.elegido = P("other.wpt");
    // The new name is already in place when the writer runs, so a failure has to undo it.
    // Otherwise the element would point at other.wpt, a file that was not written.
    EXPECT_FALSE(GuardaElementos().Guarda_Como(f.get(), -1));
    EXPECT_EQ(f->Nombre().nom_total(), P("new.wpt"));
}

TEST_F(ElementSaver, AnEmptyElementCountsAsSaved) {
    class TVacio : public TFichero {
    public:
        using TFichero::TFichero;
        // Being empty is checked before the name: this element has none, and still the chooser
        // stays closed and the result is true.
        bool Es_Vacio() const override { return true; }
    } vacio("");
    EXPECT_TRUE(GuardaElementos().Guarda(&vacio));
    EXPECT_TRUE(vacio.guardados.empty());
    EXPECT_TRUE(servicios.pedidos.empty());
}

TEST_F(ElementSaver, ReadingShowsProgressSkipsUrlsAndCatchesExceptions) {
    TFichero f("x");
    DString error;
    ASSERT_TRUE(GuardaElementos().Lee_Elemento(&f, P("r.trk").c_str(), error, true, "", nullptr));
    EXPECT_EQ(f.leidos, std::vector<std::string>{P("r.trk")});
    ASSERT_EQ(servicios.progresos.size(), 1u);
    EXPECT_EQ(servicios.progresos[0], "Reading r.trk...");

    // A URL is refused before the reader is called, which is why the count of files read stays at
    // 1.
    EXPECT_FALSE(GuardaElementos().Lee_Elemento(&f, "http://example.org/r.trk", error, true, "", nullptr));
    EXPECT_EQ(f.leidos.size(), 1u);

    f.lanza = true;
    for (bool progreso : {true, false}) {
        // Emptied in each round, so the text checked below comes from this call and not from the
        // one before. The exception must be caught with and without the progress display.
        error = "";
        EXPECT_FALSE(GuardaElementos().Lee_Elemento(&f, P("r.trk").c_str(), error, progreso, "", nullptr));
        EXPECT_EQ(std::string(error.c_str()), "Undefined Exception reading " + P("r.trk"));
    }
    // A writer that throws is a failed save, shown as such.
    auto g = Fichero("t.wpt");
    g->lanza = true;
    EXPECT_FALSE(GuardaElementos().Guarda_Elemento(g->Nombre(), g.get(), ""));
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_EQ(mostrados[0].texto, "Undefined Exception saving " + P("t.wpt"));
}

TEST_F(ElementSaver, DefaultFileKindsAndTitlesFollowTheElementType) {
    // Expected file kind and dialog title for an element type, given as its number. For types 6
    // and 8 the extension decides as well: type 6 gives 13 for .3dr but 14 for .hdr. A type
    // without a file kind gives -1.
    struct Case {
        int tipo;
        const char* nombre;
        int kind;
        const char* titulo;
    } cases[] = {
        {0, "a.trk", 0, "Save track as"},
        {1, "a.rte", 5, "keep"},
        {2, "w", 49, "keep"},
        {3, "a.wpt", 4, "Save waypoints as"},
        {6, "a.3dr", 13, "keep"},
        {6, "a.hdr", 14, "keep"},
        {8, "a.mpv", 21, "Save map as"},
        {8, "a.rmap", 2, "Save map as"},
        {13, "p.pol", 33, "keep"},
        {20, "v", 21, "keep"},
        {23, "d", 14, "keep"},
        {31, "l", 53, "keep"},
        {36, "f.jpg", 50, "keep"},
        {39, "x", 49, "keep"},
        {59, "s", 57, "keep"},
        {64, "i", -1, "keep"},
    };
    for (const Case& k : cases) {
        TElementoGPS e(static_cast<TTipoObjetoGPS>(k.tipo), nullptr);
        e.SetNombre(k.nombre);
        EXPECT_EQ(TGuardaElementos::Tipo_Fichero_Defecto(&e), k.kind) << k.tipo << " " << k.nombre;
        // Titulo_Guardar_Como writes only when it has a title for the type, so a surviving "keep"
        // shows that the caller's text was left alone.
        DString titulo("keep");
        TGuardaElementos::Titulo_Guardar_Como(&e, titulo);
        EXPECT_STREQ(titulo.c_str(), k.titulo) << k.tipo;
    }
}

// The system message box as the application would register it: answers yes and tries a nested message.
int g_cajas = 0;
// Starts at a value the test does not expect, so the 1 found later proves that the nested call
// really ran and returned.
int g_anidada = -1;
// Calls back into the saver while its own box is open. If the nested message reached the box
// again, the two would call each other without end; g_cajas staying at 1 shows that it did not.
int CajaSistema(void*, const std::u16string&, const std::u16string&, uint32_t) {
    ++g_cajas;
    g_anidada = GuardaElementos().Mensaje("nested", "t", 0);
    return RESPUESTA_SI;
}

TEST_F(ElementSaver, WithoutTheCallbackMessagesGoToTheSystemBoxAndTheLog) {
    test_support::CapturedProgramLog log(P("log.txt"));
    // Takes away the callback that SetUp installed, so messages have to use the fallback. The log
    // receives them as title, colon and text.
    GuardaElementos().SetCallback(nullptr, nullptr);
    orvan_platform::SetMessageBoxHandler(&CajaSistema);
    EXPECT_EQ(GuardaElementos().Mensaje("disk full", "Orvandal Sarvik", 16), RESPUESTA_SI);
    // The handler is registered globally, so it is removed before other tests can run into it.
    orvan_platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(g_cajas, 1);
    // While the box is open a nested message shows nothing and answers 1.
    EXPECT_EQ(g_anidada, 1);
    EXPECT_NE(log.Text().find("Orvandal Sarvik: disk full"), std::string::npos);
    EXPECT_TRUE(mostrados.empty());
}

} // namespace
