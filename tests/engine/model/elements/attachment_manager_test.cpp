/*
 * Checks TContenedorManager, which shows an object's attachments as numbered fields starting at
 * 2851, and how setting or emptying those fields changes the object's container. A test points the
 * manager at a TDuenyo with Muestra, works through the manager's fields, and then looks at the
 * container directly. Field 2851 stands for the first attachment, 2852 for the second, and the
 * field after the last one adds a new attachment. The managers live until Borra_Singletons deletes
 * them, which TearDown does after each test, so a manager can outlast the object it last showed.
 */
#include "model/elements/attachment_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using namespace test_support;

// An object that keeps its attachments in a container made on demand, or refuses to make one.
class TDuenyo : public TElementoGPS {
public:
    TDuenyo() : TElementoGPS(OBJ_BALIZA, nullptr) {}
    // Null until CreateContenedor has succeeded, which is how the tests tell an object without a
    // container from one with an empty container.
    TContenedor* GetContenedor(int) override { return contenedor.get(); }
    // Calling it again keeps the existing container and its attachments. The container gets this
    // object as its owner, whatever argument is passed.
    bool CreateContenedor(TElementoGPS*) override {
        if (!acepta) return false;
        if (!contenedor) contenedor = std::make_unique<TContenedor>(this);
        return true;
    }
    std::unique_ptr<TContenedor> contenedor;
    bool acepta = true;
};

// Gives the field numbers in the order in which the manager offers them.
std::vector<int> Campos(TElementoGPS& e) {
    TCampos campos;
    e.Obten_Campos_Props(campos);
    std::vector<int> v;
    for (int i = 0; i < campos.Count(); ++i)
        v.push_back(campos[i]->campo);
    return v;
}

// Both ends are included: Rango(2851, 2853) gives three fields.
std::vector<int> Rango(int desde, int hasta) {
    std::vector<int> v;
    for (int c = desde; c <= hasta; ++c)
        v.push_back(c);
    return v;
}

TValCampo Texto(const std::string& t) {
    TValCampo v;
    v.SetString(t.c_str());
    return v;
}

class AttachmentManagerTest : public TempFolderTest {
protected:
    void SetUp() override {
        // Real files are needed because setting a field to a path that does not exist is refused.
        // One letter of content is enough, even for the file that must count as a picture.
        Spit(P("a.jpg"), "a");
        Spit(P("b.wav"), "b");
    }
    void TearDown() override {
        // The mode is global configuration, so it is put back for the tests that follow. The
        // managers are deleted while the fixture's own object still exists.
        Config().Modo_Proto = 0;
        TElementoGPS_Singleton::Borra_Singletons();
    }
    // Appends to what is already there, and Llena(0) leaves an empty container. The object must
    // accept making one, since the pointer is used unchecked. The names f0.jpg, f1.jpg and so on
    // match no file made by SetUp.
    void Llena(int n) {
        duenyo.CreateContenedor(nullptr);
        for (int i = 0; i < n; ++i)
            duenyo.contenedor->Anyade_Fichero(("f" + std::to_string(i) + ".jpg").c_str(), nullptr, 0);
    }
    // Expects the manager to answer for the field even when it has no attachment; the value is
    // then an empty text.
    std::string Valor(TContenedorManager* m, int campo) {
        TValCampo v;
        EXPECT_TRUE(m->Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo()));
        return v.texto.c_str();
    }

    TDuenyo duenyo;
};

TEST_F(AttachmentManagerTest, OffersOneFieldPerAttachmentPlusOneToAddUpToTen) {
    struct Caso {
        // -1 stands for no container at all, as opposed to 0 for an empty one.
        int adjuntos;
        bool editable;
        std::vector<int> campos;
    } casos[] = {
        {-1, true, {2851}},             // no container yet: only the field to add one
        {-1, false, {}},                // read-only without container: nothing
        {0, true, {2851}},              // empty container
        {1, true, {2851, 2852}},        // one attachment and the empty field after it
        {1, false, {2851}},             // read-only: no empty field
        {9, true, Rango(2851, 2860)},   // the empty field is the tenth
        {12, true, Rango(2851, 2860)},  // attachments 11 and 12 are not reachable here
        {12, false, Rango(2851, 2860)}, //
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.adjuntos) + (c.editable ? " editable" : " read-only"));
        // Without this the attachments of one row would add up with those of the next, since Llena
        // appends.
        duenyo.contenedor.reset();
        if (c.adjuntos >= 0) Llena(c.adjuntos);
        TContenedorManager* m = TContenedorManager::Muestra(&duenyo, c.editable);
        EXPECT_EQ(Campos(*m), c.campos);
        EXPECT_EQ(m->GetPadre(), &duenyo);
        EXPECT_TRUE(m->PropsGotoParentOk());
        // Asked even in the read-only row where the field is not offered, and the answer still has
        // to be 0.
        EXPECT_EQ(m->Campo_Global_Editable(TEnumCampo(2851)), c.editable ? 1 : 0);
    }
    // Showing an object never makes a container for it.
    duenyo.contenedor.reset();
    TContenedorManager::Muestra(&duenyo, true);
    EXPECT_EQ(duenyo.contenedor, nullptr);
}

TEST_F(AttachmentManagerTest, FieldsShowThePathsOfTheAttachmentsInOrder) {
    Llena(2);
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    EXPECT_EQ(Valor(m, 2851), "f0.jpg");
    EXPECT_EQ(Valor(m, 2852), "f1.jpg");
    // With two attachments this is the field for adding one: it reads as empty and offers no
    // deletion.
    EXPECT_EQ(Valor(m, 2853), "");
    EXPECT_TRUE(m->PropiedadDeleteable(TEnumCampo(2852)));
    EXPECT_FALSE(m->PropiedadDeleteable(TEnumCampo(2853)));

    // An object without a container must give the same answers as an empty field.
    TDuenyo vacio;
    m = TContenedorManager::Muestra(&vacio, true);
    EXPECT_EQ(Valor(m, 2851), "");
    EXPECT_FALSE(m->PropiedadDeleteable(TEnumCampo(2851)));
}

TEST_F(AttachmentManagerTest, SettingTheEmptyFieldAppendsAndEmptyingAFieldDeletes) {
    Llena(1);
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    DString error;
    // With one attachment, 2852 is the field just past the last, so a path set there is appended.
    ASSERT_TRUE(m->Modifica_Campo_Global2(TEnumCampo(2852), Texto(P("b.wav")), error));
    ASSERT_EQ(duenyo.contenedor->Count(), 2);
    EXPECT_EQ(std::string((*duenyo.contenedor)[1]->Nombre().c_str()), P("b.wav"));
    EXPECT_EQ((*duenyo.contenedor)[1]->GetPadre(), &duenyo);
    EXPECT_TRUE(duenyo.Modificado());

    // Deleting the first attachment moves the rest down one field: b.wav, which was at 2852, is
    // now at 2851.
    ASSERT_TRUE(m->Modifica_Campo_Global2(TEnumCampo(2851), Texto(""), error));
    ASSERT_EQ(duenyo.contenedor->Count(), 1);
    EXPECT_EQ(std::string((*duenyo.contenedor)[0]->Nombre().c_str()), P("b.wav"));
    // Emptying the field past the last attachment deletes nothing.
    ASSERT_TRUE(m->Modifica_Campo_Global2(TEnumCampo(2853), Texto(""), error));
    EXPECT_EQ(duenyo.contenedor->Count(), 1);
}

TEST_F(AttachmentManagerTest, ReplacingAPathClassifiesTheNewFileAfresh) {
    Llena(0);
    // Starts as HTML with a fragment, so that a kind or fragment left over from the old file would
    // show after the change to a picture.
    TFitxCont* a = duenyo.contenedor->Anyade_Fichero("page.html", nullptr, ADJ_HTML);
    a->fragmento = "top";
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    DString error;
    ASSERT_TRUE(m->Modifica_Campo_Global2(TEnumCampo(2851), Texto(P("a.jpg")), error));
    ASSERT_EQ(duenyo.contenedor->Count(), 1);
    // The pointer taken before the change is still used: the attachment is edited in place, not
    // deleted and made again.
    EXPECT_EQ(std::string(a->Nombre().c_str()), P("a.jpg"));
    EXPECT_EQ(a->TipoEfectivo(), ADJ_IMAGEN);
    EXPECT_EQ(std::string(a->fragmento.c_str()), "");
}

TEST_F(AttachmentManagerTest, MissingFileIsRefusedWithItsPathAndChangesNothing) {
    Llena(1);
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    const std::string falta = P("missing.jpg");
    // Covers both paths through the setter: 2851 replaces the existing attachment and 2852 would
    // append one.
    for (int campo : {2851, 2852}) {
        DString error;
        EXPECT_FALSE(m->Modifica_Campo_Global2(TEnumCampo(campo), Texto(falta), error));
        EXPECT_EQ(std::string(error.c_str()), "Error: " + falta + " File not found");
    }
    ASSERT_EQ(duenyo.contenedor->Count(), 1);
    EXPECT_EQ(std::string((*duenyo.contenedor)[0]->Nombre().c_str()), "f0.jpg");
    // Llena adds straight to the container without marking the object as modified, so a mark here
    // could come only from the refused edits.
    EXPECT_FALSE(duenyo.Modificado());
}

TEST_F(AttachmentManagerTest, EditingMakesTheContainerThroughTheObjectOrFails) {
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    DString error;
    ASSERT_TRUE(m->Modifica_Campo_Global2(TEnumCampo(2851), Texto(P("a.jpg")), error));
    // Muestra made no container, so this one was made by setting the field.
    ASSERT_NE(duenyo.contenedor, nullptr);
    EXPECT_EQ(duenyo.contenedor->Count(), 1);

    TDuenyo terco;
    terco.acepta = false;
    m = TContenedorManager::Muestra(&terco, true);
    EXPECT_FALSE(m->Modifica_Campo_Global2(TEnumCampo(2851), Texto(P("a.jpg")), error));
    // This call returns no result, so the refusal is judged by the container still being null.
    m->Anyade_Imagen(P("a.jpg").c_str(), true);
    EXPECT_EQ(terco.contenedor, nullptr);
}

TEST_F(AttachmentManagerTest, PickedPictureIsAppendedWithThePlayedFlag) {
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    // Unlike setting a field, adding a picked picture does not require the file to exist; the test
    // creates none at this path.
    m->Anyade_Imagen("/photos/p1.jpg", true);
    ASSERT_NE(duenyo.contenedor, nullptr);
    ASSERT_EQ(duenyo.contenedor->Count(), 1);
    EXPECT_EQ(std::string((*duenyo.contenedor)[0]->Nombre().c_str()), "/photos/p1.jpg");
    EXPECT_EQ((*duenyo.contenedor)[0]->tipo, 0);
    // The flag belongs to the container and not to the picture, so the last call decides: true
    // after the first picture, false after the second.
    EXPECT_TRUE(duenyo.contenedor->reproducido);
    EXPECT_TRUE(duenyo.Modificado());
    m->Anyade_Imagen("/photos/p2.jpg", false);
    EXPECT_EQ(duenyo.contenedor->Count(), 2);
    EXPECT_FALSE(duenyo.contenedor->reproducido);
}

TEST_F(AttachmentManagerTest, PrototypeModeOffersTheListOfAllAttachmentsExceptOnThatList) {
    TContenedorManager* m = TContenedorManager::Muestra(&duenyo, true);
    TVectorComandas comandas;
    // In the normal mode the manager reports no menu and leaves the command list untouched.
    EXPECT_FALSE(m->SetMenuPopup(comandas, EFlagsContextMenuElemGPS(0), 0));
    EXPECT_TRUE(comandas.Vacio());

    Config().Modo_Proto = TConfig::kCodigoModoProto;
    ASSERT_TRUE(m->SetMenuPopup(comandas, EFlagsContextMenuElemGPS(0), 0));
    ASSERT_EQ(comandas.Count(), 1);
    EXPECT_EQ(comandas[0].command, 2003);

    // A fresh list, because the first one already holds a command and could not show that nothing
    // was added.
    TVectorComandas otras;
    EXPECT_FALSE(TContenedorManager::Lista_General()->SetMenuPopup(otras, EFlagsContextMenuElemGPS(0), 0));
    EXPECT_TRUE(otras.Vacio());
}

TEST_F(AttachmentManagerTest, ListOfAllBorrowsAttachmentsAndNeverEdits) {
    Llena(3);
    TContenedorManager* lista = TContenedorManager::Lista_General();
    EXPECT_NE(lista, TContenedorManager::Muestra(&duenyo, true));
    EXPECT_EQ(lista->GetPadre(), nullptr);
    // The list of all works on a container of its own instead of one belonging to an object.
    EXPECT_EQ(lista->contenedor, &lista->propio);
    for (int i = 0; i < duenyo.contenedor->Count(); ++i)
        lista->propio.adjuntos.Inserta((*duenyo.contenedor)[i]);
    // Three attachments give exactly three fields: being read-only, the list has no extra field
    // for adding.
    EXPECT_EQ(Campos(*lista), Rango(2851, 2853));
    EXPECT_EQ(lista->Campo_Global_Editable(TEnumCampo(2851)), 0);
    EXPECT_EQ(Valor(lista, 2852), "f1.jpg");
    DString error;
    // On an object's manager an empty text would delete the first attachment; here it must be
    // refused and the owner must keep its three.
    EXPECT_FALSE(lista->Modifica_Campo_Global2(TEnumCampo(2851), Texto(""), error));
    EXPECT_EQ(duenyo.contenedor->Count(), 3);
    // Deleting the list (at shutdown) leaves the attachments to their own container: ASan would catch
    // a second deletion when the owner goes.
    TElementoGPS_Singleton::Borra_Singletons();
    // The list pointer is no longer valid from here on, so the checks go through the owner, whose
    // attachments must still be readable.
    EXPECT_EQ(duenyo.contenedor->Count(), 3);
    EXPECT_EQ(std::string((*duenyo.contenedor)[2]->Nombre().c_str()), "f2.jpg");
}

TEST_F(AttachmentManagerTest, ShutdownDoesNotTellAnObjectAlreadyGone) {
    auto efimero = std::make_unique<TDuenyo>();
    TContenedorManager::Muestra(efimero.get(), true);
    // The object goes first, while the manager still has it as the one last shown; deleting the
    // manager must then not reach back to it.
    efimero.reset();
    TElementoGPS_Singleton::Borra_Singletons(); // ASan: no call into the deleted object
}

} // namespace
