// The element base: the header of a new element, modification marks up to the first read-only ancestor,
// full paths, siblings, names of URL elements, the type comparison of null elements, SavedOk, moving an
// element, the requests that climb to the root, and the signature question.
#include "model/elements/element.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/commands/commands.h"
#include "model/elements/element_root.h"
#include "settings/config.h"
#include "engine/model/test_elements.h"
#include "test_support/temp_folder.h"

namespace {

using model_test::TFichero;
using model_test::TNodo;
using model_test::TServiciosPrueba;

TEST(Element, ANewElementIsVisibleUnmodifiedUnblockedAndKeepsAnEightBitType) {
    // The type is kept in eight bits, so larger or negative numbers are cut to their low byte: 259
    // becomes 3 and -1 becomes 255.
    struct Case {
        int tipo;
        int esperado;
    } cases[] = {{0, 0}, {8, 8}, {255, 255}, {256 + 3, 3}, {-1, 255}};
    TNodo padre("P");
    for (const Case& k : cases) {
        TElementoGPS e(static_cast<TTipoObjetoGPS>(k.tipo), &padre);
        EXPECT_TRUE(e.IsVisible());
        EXPECT_FALSE(e.Modificado());
        EXPECT_FALSE(e.TieneFlag(TElementoGPS::kFlagNuevo));
        EXPECT_FALSE(e.Blockeado());
        EXPECT_EQ(static_cast<int>(e.Tipo_Obj()), k.esperado);
        EXPECT_EQ(e.GetPadre(), &padre);
        // The parent is not told of the child.
        EXPECT_TRUE(padre.hijos.empty());
    }
}

TEST(Element, ModificationClimbsUpToTheFirstReadOnlyAncestor) {
    TNodo raiz("R");
    TNodo* solo_lectura = raiz.Hijo("S");
    TNodo* medio = solo_lectura->Hijo("M");
    TNodo* hoja = medio->Hijo("H");
    // The flag sits in the middle of the chain R, S, M, H. The mark set on H therefore reaches M
    // and stops below S, and R stays unmodified. Being read-only works the other way and is
    // inherited downwards, so H counts as read-only without having the flag.
    solo_lectura->PonFlag(TElementoGPS::kFlagSoloLectura, true);

    hoja->TeModifique(TeModifiqueParam(0));
    EXPECT_TRUE(hoja->Modificado());
    EXPECT_TRUE(medio->Modificado());
    EXPECT_FALSE(solo_lectura->Modificado());
    EXPECT_FALSE(raiz.Modificado());
    EXPECT_TRUE(hoja->EsSoloLectura());
    EXPECT_FALSE(raiz.EsSoloLectura());

    // A read-only element neither changes nor passes the call on.
    solo_lectura->TeModifique(TeModifiqueParam(0));
    EXPECT_FALSE(solo_lectura->Modificado());
    EXPECT_FALSE(raiz.Modificado());
}

TEST(Element, EmptyingMakesItNewAndSavingClearsBoth) {
    TNodo e("E");
    e.TeModifique(TeModifiqueParam(0));
    // Emptying replaces the modified mark by the new mark. A later change adds the modified mark
    // again, and TeGuarde has to remove both.
    e.Vacia();
    EXPECT_TRUE(e.TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_FALSE(e.Modificado());
    e.TeModifique(TeModifiqueParam(0));
    e.TeGuarde();
    EXPECT_FALSE(e.TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_FALSE(e.Modificado());
}

// An element whose virtual parent is itself, while its header names another parent.
class TPropioPadre : public TNodo {
public:
    using TNodo::TNodo;
    // A walk up through GetPadre would stay on this element for ever. The full path must notice
    // this and come back empty.
    TElementoGPS* GetPadre() override { return this; }
};

TEST(Element, FullPathNamesTheElementInsideItsFile) {
    TFichero f("/data/F.wpt");
    TNodo* g = f.Hijo("G");
    TNodo* w = g->Hijo("W");
    // The path starts with the nearest file above the element and adds the names below it,
    // separated by #. For the file itself nothing is added.
    EXPECT_STREQ(w->GetFullPath().nom_total(), "/data/F.wpt#G#W");
    EXPECT_STREQ(g->GetFullPath().nom_total(), "/data/F.wpt#G");
    EXPECT_STREQ(f.GetFullPath().nom_total(), "/data/F.wpt");

    TNodo suelto("L");
    TNodo* sin_fichero = suelto.Hijo("X");
    // Without a file anywhere above there is nothing to start from, so the path is empty and not
    // just "#X".
    EXPECT_STREQ(sin_fichero->GetFullPath().nom_total(), "");

    TPropioPadre raro("Z", &f);
    EXPECT_STREQ(raro.GetFullPath().nom_total(), "");
}

TEST(Element, SiblingsWrapAtBothEndsAndOtherStepsGiveNone) {
    TNodo padre("P");
    TNodo* a = padre.Hijo("a");
    TNodo* b = padre.Hijo("b");
    TNodo* c = padre.Hijo("c");
    EXPECT_EQ(a->Siguiente_Elem(1), b);
    EXPECT_EQ(c->Siguiente_Elem(1), a);
    EXPECT_EQ(a->Siguiente_Elem(-1), c);
    EXPECT_EQ(b->Siguiente_Elem(-1), a);
    // Only steps of 1 and -1 are accepted. A step of 2 would wrap round to b itself if it were
    // counted, but it gives null.
    EXPECT_EQ(b->Siguiente_Elem(2), nullptr);
    EXPECT_EQ(b->Siguiente_Elem(0), nullptr);
    EXPECT_EQ(padre.Siguiente_Elem(1), nullptr); // no parent
    // An element its parent does not list: -1 + 1 is the first child, -1 - 1 none.
    TNodo ajeno("x", &padre);
    EXPECT_EQ(ajeno.Siguiente_Elem(1), a);
    EXPECT_EQ(ajeno.Siguiente_Elem(-1), nullptr);
}

TEST(Element, SiblingInfoGivesThePositionAmongTheSiblings) {
    TNodo padre("P");
    std::vector<TNodo*> hijos;
    for (int i = 0; i < 7; ++i)
        hijos.push_back(padre.Hijo(std::to_string(i).c_str()));
    // The position is appended to the text already there and counts from 1: index 2 of 7 children
    // reads "3/7".
    DString texto("at ");
    bool anterior = false, siguiente = false;
    ASSERT_TRUE(hijos[2]->Siguientes_Info(texto, anterior, siguiente));
    EXPECT_STREQ(texto.c_str(), "at 3/7");
    EXPECT_TRUE(anterior);
    EXPECT_TRUE(siguiente);

    TNodo solo("S");
    TNodo* unico = solo.Hijo("u");
    DString vacio;
    // An only child has no siblings to step to, so the answer is false and the text stays empty.
    EXPECT_FALSE(unico->Siguientes_Info(vacio, anterior, siguiente));
    EXPECT_TRUE(vacio.IsEmpty());
    TNodo sin_padre("N");
    EXPECT_FALSE(sin_padre.Siguientes_Info(vacio, anterior, siguiente));
}

TEST(Element, AUrlNameStaysWholeUnlessTheElementIsAFile) {
    TNodo url("https://example.org/tracks/x.gpx");
    DString texto;
    // The part after the last slash is taken only for a file or a local path. A URL on an element
    // that is not a file stays complete.
    url.Nom__Elemento(texto);
    EXPECT_STREQ(texto.c_str(), "https://example.org/tracks/x.gpx");
    TFichero fichero("https://example.org/tracks/x.gpx");
    fichero.Nom__Elemento(texto);
    EXPECT_STREQ(texto.c_str(), "x.gpx");
    TNodo local("/data/a/b.wpt");
    local.Nom__Elemento(texto);
    EXPECT_STREQ(texto.c_str(), "b.wpt");
}

TEST(Element, ANullElementIsOfNoType) {
    TElementoGPS* nulo = nullptr;
    TNodo mapa("M", nullptr, OBJ_MAPA);
    TElementoGPS* e = &mapa;
    // These operators compare the type of the element, not the pointer, so a null pointer must be
    // answered without reading through it: == gives false and != gives true.
    EXPECT_FALSE(nulo == OBJ_MAPA);
    EXPECT_FALSE(nulo == OBJ_TRACK);
    EXPECT_TRUE(nulo != OBJ_MAPA);
    EXPECT_TRUE(e == OBJ_MAPA);
    EXPECT_TRUE(e != OBJ_TRACK);
    EXPECT_TRUE(mapa == OBJ_MAPA);
}

TEST(Element, SavedOkNeedsAnUnmodifiedFileThatExists) {
    test_support::TempFolder carpeta;
    const std::string ruta = carpeta.Path("a.wpt");
    test_support::Spit(ruta, "x");
    TFichero f(ruta.c_str());
    EXPECT_TRUE(f.SavedOk());
    f.TeModifique(TeModifiqueParam(0));
    EXPECT_FALSE(f.SavedOk());
    // Saving clears the mark again, so the next failure can only come from the file that was
    // removed.
    f.TeGuarde();
    std::remove(ruta.c_str());
    EXPECT_FALSE(f.SavedOk());
    TNodo no_fichero(ruta.c_str());
    EXPECT_FALSE(no_fichero.SavedOk());
}

TEST(Element, ChangeParentMovesOnlyWhatTheOldParentLetsGo) {
    TNodo viejo("V"), nuevo("N");
    TNodo* h = viejo.Hijo("h");
    // The old parent has to let go first. Only then does the child enter the new list and change
    // its own pointer, so it is not listed in two places.
    ASSERT_TRUE(h->ChangeParent(&nuevo));
    EXPECT_TRUE(viejo.hijos.empty());
    ASSERT_EQ(nuevo.hijos.size(), 1u);
    EXPECT_EQ(h->GetPadre(), &nuevo);
    // Not a child of its parent's list: the parent refuses and nothing changes.
    TNodo intruso("i", &viejo);
    EXPECT_FALSE(intruso.ChangeParent(&nuevo));
    EXPECT_EQ(intruso.GetPadre(), &viejo);
    TNodo huerfano("o");
    // Without a parent there is nobody to release the element, and the move is refused.
    EXPECT_FALSE(huerfano.ChangeParent(&nuevo));
}

TEST(Element, TreeQueriesWalkUpThroughTheParents) {
    TNodo raiz("R", nullptr, OBJ_VISOR);
    TNodo* lista = raiz.Hijo("L");
    TNodo* baliza = lista->Hijo("B");
    EXPECT_EQ(baliza->GetMain(), &raiz);
    EXPECT_EQ(baliza->GetPadreTipo(OBJ_VISOR), &raiz);
    // The search can end at the element it starts from: for OBJ_SINGLETON it gives baliza itself.
    // A type not found on the way up gives null.
    EXPECT_EQ(baliza->GetPadreTipo(OBJ_SINGLETON), baliza);
    EXPECT_EQ(baliza->GetPadreTipo(OBJ_MAPA), nullptr);
}

TEST(Element, TheDyingElementTellsItsParentAndPreDeleteDropsIt) {
    TNodo padre("P");
    { TNodo hijo("h", &padre); }
    ASSERT_EQ(padre.muertos.size(), 1u);
    TNodo otro("o", &padre);
    // Does the parent's notification early and then cuts the link, so the destructor has no parent
    // left to tell a second time.
    otro.PreDelete();
    EXPECT_EQ(padre.muertos.size(), 2u);
    EXPECT_EQ(otro.GetPadre(), nullptr);
}

TEST(Element, DefaultsOfLoadingAndSavingFailWithTheirTexts) {
    // The base class knows no file format. A type that doesn't override these methods fails with a
    // text instead of seeming to succeed.
    TElementoGPS e(OBJ_TRACK, nullptr);
    DString error;
    EXPECT_FALSE(e.GravateI(error, nullptr));
    EXPECT_STREQ(error.c_str(), "Save: Command not implemented");
    EXPECT_FALSE(e.LeeEx("/x.trk", error, nullptr, false, ""));
    EXPECT_STREQ(error.c_str(), "Load: Command not implemented");
}

// The viewer's answers, as a test registers them.
class TVisorPrueba : public TVisorRaiz {
public:
    bool GarbageDelete(TElementoGPS* e) override {
        aparcados.push_back(e);
        return true;
    }
    void Destroying(TElementoGPS* e) override { olvidados.push_back(e); }
    void Post_DatosModificados(TElementoGPS* e, EFlgaDatosModificados) override { avisos.push_back(e); }
    bool GetCoordProximityCenter(TPuntoCoord&) override { return true; }
    bool GetCurrentBearing(float& r) override {
        r = 42.0f;
        return true;
    }
    std::vector<TElementoGPS*> aparcados, olvidados, avisos;
};

TEST(ElementRoot, WithoutAViewerNothingIsParkedOrPosted) {
    SetVisorRaiz(nullptr);
    TElementoRaiz raiz;
    TNodo hoja("h", &raiz);
    float rumbo = -5.0f;
    // A false answer tells the caller that nobody took the element, so it still has to deal with
    // it itself.
    EXPECT_FALSE(hoja.GarbageDelete(&hoja));
    EXPECT_FALSE(hoja.GetCurrentBearing(rumbo));
    // On failure the bearing must stay as the caller set it, which is why it starts at a value no
    // viewer gave.
    EXPECT_EQ(rumbo, -5.0f);
    hoja.Post_DatosModificados(&hoja, EFlgaDatosModificados(0)); // dropped
    EXPECT_EQ(raiz.Tipo_Obj(), OBJ_VISOR);
}

TEST(ElementRoot, RequestsOfTheTreeReachTheRegisteredViewer) {
    TVisorPrueba visor;
    SetVisorRaiz(&visor);
    {
        // The elements live in an inner block so that they die while the viewer is still
        // registered. They go in reverse order, leaf first, so the chain up to the root is still
        // whole when each one reports its end.
        TElementoRaiz raiz;
        TNodo lista("L", &raiz);
        TNodo hoja("h", &lista);
        float rumbo = 0.0f;
        EXPECT_TRUE(hoja.GarbageDelete(&hoja));
        EXPECT_TRUE(hoja.GetCurrentBearing(rumbo));
        EXPECT_EQ(rumbo, 42.0f);
        hoja.Post_DatosModificados(&hoja, EFlgaDatosModificados(0));
        ASSERT_EQ(visor.aparcados.size(), 1u);
        EXPECT_EQ(visor.aparcados[0], &hoja);
        ASSERT_EQ(visor.avisos.size(), 1u);
        EXPECT_EQ(visor.avisos[0], &hoja);
    }
    // The dying elements were forgotten by the viewer on the way out.
    EXPECT_GE(visor.olvidados.size(), 1u);
    // The viewer is a local object. Its pointer must be withdrawn before it dies, or elements of
    // later tests would call into it.
    SetVisorRaiz(nullptr);
}

// A signed element: kind of signature and the cancellations it received.
class TFirmado : public TNodo {
public:
    using TNodo::TNodo;
    int Tipo_Firma() const override { return firma; }
    // Notes the mode it was called with; in the test below this equals the kind of signature
    // present.
    bool Cancela_Firma(int modo) override {
        cancelaciones.push_back(modo);
        return true;
    }
    int firma = 2;
    std::vector<int> cancelaciones;
};

TEST(Element, SignatureQuestionAsksOnlyWhenASignatureIsInTheWay) {
    TServiciosPrueba servicios;
    TNodo padre("P");
    TFirmado e("/d/x.wpt", &padre);
    e.firma = 0;
    EXPECT_TRUE(e.Pregunta_Firma_Editable(true));
    e.firma = 1;
    // Kind 1 is in the way only when the argument is true. Kind 0 passes even then, and neither
    // case asks anything.
    EXPECT_TRUE(e.Pregunta_Firma_Editable(false));
    EXPECT_TRUE(servicios.preguntas.empty());

    servicios.respuesta = RESPUESTA_NO;
    // Answering no refuses the edit and leaves the signature alone; cancelling it must wait for a
    // yes.
    EXPECT_FALSE(e.Pregunta_Firma_Editable(true));
    ASSERT_EQ(servicios.preguntas.size(), 1u);
    EXPECT_NE(servicios.preguntas[0].find("x.wpt: "), std::string::npos);
    EXPECT_NE(servicios.preguntas[0].find("|4"), std::string::npos);
    EXPECT_TRUE(e.cancelaciones.empty());

    servicios.respuesta = RESPUESTA_SI;
    EXPECT_TRUE(e.Pregunta_Firma_Editable(true));
    e.firma = 2;
    // Unlike kind 1, kind 2 has to be cancelled even when the argument is false.
    EXPECT_TRUE(e.Pregunta_Firma_Editable(false));
    EXPECT_EQ(e.cancelaciones, (std::vector<int>{1, 2}));

    // Read-only above: refused without a question.
    padre.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    const size_t preguntas = servicios.preguntas.size();
    EXPECT_FALSE(e.Pregunta_Firma_Editable(true));
    EXPECT_EQ(servicios.preguntas.size(), preguntas);
}

TEST(Element, SortingByNameIgnoresCaseAndCanPutTheVisibleFirst) {
    TNodo b("beta"), a("Alfa"), c("charlie"), d("Delta");
    // Unloading makes c invisible, which matters only for the second sort.
    c.UnLoad();
    TVectorElementosGPS v;
    for (TElementoGPS* e : {&b, &d, &c, &a})
        v.Inserta(e);
    // By character codes "Delta" would come before "beta", since capitals sort first; ignoring
    // case puts it last.
    TElementoGPS::Ordena_Por_Nombre(v, -1, -1);
    std::string orden;
    for (int i = 0; i < v.Count(); ++i)
        orden += std::string(v[i]->Nombre().nom_total()) + " ";
    EXPECT_EQ(orden, "Alfa beta charlie Delta ");
    TElementoGPS::Ordena_Por_Visible_Nombre(v, -1, -1);
    orden.clear();
    for (int i = 0; i < v.Count(); ++i)
        orden += std::string(v[i]->Nombre().nom_total()) + " ";
    // The visible ones come first in name order, so the invisible "charlie" moves behind "Delta".
    EXPECT_EQ(orden, "Alfa beta Delta charlie ");
}

TEST(Element, AssignmentCopiesTheHeaderButNoBlocks) {
    TNodo padre("P");
    TNodo a("a", &padre, OBJ_RUTA);
    a.SetSaveProhibido(true);
    a.TeModifique(TeModifiqueParam(0));
    TNodo b("b");
    // The cast picks the assignment of the base class, so only the header is copied and the node's
    // own list of children is not involved.
    static_cast<TElementoGPS&>(b) = a;
    EXPECT_STREQ(b.Nombre().nom_total(), "a");
    EXPECT_EQ(b.Tipo_Obj(), OBJ_RUTA);
    EXPECT_TRUE(b.Modificado());
    EXPECT_TRUE(b.SaveProhibido());
    EXPECT_EQ(b.GetPadre(), &padre);
    EXPECT_FALSE(b.Blockeado());
    // The assignment also copied the parent pointer, though padre never listed b. It is cut here
    // so that b doesn't report its end to that parent.
    b.SetPadre(nullptr);
}

} // namespace

TEST(Element, SendToFriendsCommandsNeedASendingEmail) {
    TVectorComandas primera, segunda;
    // The configuration is global, so the address is set explicitly for both halves of the test.
    // Without one, neither vector gets a command.
    Config().GPRS_Sending_Email = "";
    TElementoGPS::AddSentToFriends(primera, segunda);
    EXPECT_EQ(0, primera.Count());
    EXPECT_EQ(0, segunda.Count());

    Config().GPRS_Sending_Email = "me@example.org";
    TElementoGPS::AddSentToFriends(primera, segunda);
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // skip it.
    Config().GPRS_Sending_Email = "";
    ASSERT_EQ(1, primera.Count());
    ASSERT_EQ(1, segunda.Count());
    EXPECT_EQ(2626, primera[0].command);
    EXPECT_EQ(2631, segunda[0].command);
}
