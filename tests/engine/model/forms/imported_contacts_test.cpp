// The imported contact list: loading and sorting the login's text, the picture addresses and files,
// the request fragment, the reported ids, the ticked contacts, and the pictures fetched from a
// loopback picture host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "base/xml.h"
#include "model/forms/imported_contacts.h"
#include "online/file_download.h"
#include "settings/config.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

// Returns the names in stored order, so a comparison checks the sorting as well as the contents.
std::vector<std::string> Nombres(const TManagerPhoneList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.contactos.Count(); ++i)
        v.push_back(l.contactos[i]->Nombre().c_str());
    return v;
}

class ContactList : public ::testing::Test {
protected:
    // getI gives null when there is no list or it is empty, hence the test. Emptying matters
    // because the list is shared by the whole process, and a later test may expect to find none.
    void TearDown() override {
        if (TManagerPhoneList* l = TManagerPhoneList::getI()) l->Vacia();
    }
};

TEST_F(ContactList, EntriesAreSortedByNameAndUnticked) {
    // Entries are name|id, separated by semicolons. The order ignores case: by byte value "Bob"
    // would come before "anna".
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString("Zoe|12;anna|fb/34/x;Bob|56"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Nombres(*l), (std::vector<std::string>{"anna", "Bob", "Zoe"}));
    EXPECT_STREQ(l->contactos[0]->id.c_str(), "fb/34/x");
    // The id is kept whole, but for the fb/34/x form the picture address takes just the middle
    // part; a plain id such as 56 is used as it is.
    EXPECT_STREQ(l->contactos[0]->direccion_foto.c_str(), "/34/picture");
    EXPECT_STREQ(l->contactos[1]->direccion_foto.c_str(), "/56/picture");
    for (int i = 0; i < 3; ++i) {
        // The visible flag serves as the tick here, and an id_amigo of -1 means that no id has
        // been reported for the contact.
        EXPECT_FALSE(l->contactos[i]->TieneFlag(TElementoGPS::kFlagVisible)) << i;
        EXPECT_EQ(l->contactos[i]->id_amigo, -1);
        EXPECT_EQ(l->contactos[i]->GetPadre(), l);
        EXPECT_TRUE(l->Busca_Elemento_GPS(l->contactos[i]));
    }
    EXPECT_EQ(l->TieneHijos(), 3);
    TVectorElementosGPS hijos;
    EXPECT_EQ(l->ObtenHijos_Adv(hijos, nullptr), 3);
}

TEST_F(ContactList, EmptyTextKeepsTheListAndAnEmptyListIsNone) {
    EXPECT_EQ(TManagerPhoneList::Carga(DString("")), nullptr);
    EXPECT_EQ(TManagerPhoneList::getI(), nullptr);
    ASSERT_NE(TManagerPhoneList::Carga(DString("a|1;b|2")), nullptr);
    // Text without a single entry does not replace what is loaded: the two contacts stay and the
    // existing list is returned.
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString(";;"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->contactos.Count(), 2);
    l->Vacia();
    EXPECT_EQ(TManagerPhoneList::getI(), nullptr);
}

TEST_F(ContactList, MalformedEntriesGiveEmptyNamesAndIds) {
    // Each of the four pieces still becomes a contact, including "|123", whose digits yield no id
    // because the name is missing. All four are expected to be alike, so the checks don't depend
    // on the sorted order.
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString("ab;|123;noid;x|"));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->contactos.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(l->contactos[i]->id.IsEmpty()) << i;
        EXPECT_TRUE(l->contactos[i]->direccion_foto.IsEmpty()) << i;
    }
}

TEST_F(ContactList, AHundredThousandEntriesLoadInOrder) {
    std::string texto;
    // Entries arrive in exactly the reverse of the wanted order. Adding 100000 gives each number
    // six digits, so text order equals numeric order: i = 0 becomes n100000 and comes first, i =
    // 99999 becomes n199999 and comes last.
    for (int i = 99999; i >= 0; --i)
        texto += "n" + std::to_string(100000 + i) + "|" + std::to_string(i) + ";";
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString(texto.c_str()));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->contactos.Count(), 100000);
    EXPECT_STREQ(l->contactos[0]->Nombre().c_str(), "n100000");
    EXPECT_STREQ(l->contactos[99999]->id.c_str(), "99999");
}

TEST_F(ContactList, ReportedIdsSetOnlyExistingContactsWithPositiveIds) {
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString("a|1;b|2;c|3"));
    ASSERT_NE(l, nullptr);
    // Pairs of contact index and id: contact 0 takes 7, index 5 is past the three contacts, and
    // the id 0 is not positive, so contact 1 keeps -1.
    l->Lee_Encontrados(DString("0-7,5-9,1-0"));
    EXPECT_EQ(l->contactos[0]->id_amigo, 7);
    EXPECT_EQ(l->contactos[1]->id_amigo, -1);
    EXPECT_EQ(l->contactos[2]->id_amigo, -1);
    // Malformed pairs, a number too large for 32 bits, an empty piece and a lone index come before
    // the one good pair, and must not stop the reading before 2-8. Contact 0 keeps its 7, so a
    // second call adds to the first instead of resetting it.
    l->Lee_Encontrados(DString("-1-4,x-5,2-y,2-99999999999,,2,2-8"));
    EXPECT_EQ(l->contactos[2]->id_amigo, 8);
    EXPECT_EQ(l->contactos[0]->id_amigo, 7);
}

TEST_F(ContactList, TickedContactsBecomeInvitations) {
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString("a|1;b|2;c|3"));
    ASSERT_NE(l, nullptr);
    VectorS<TInvitacionAmigo> nuevos;
    // With nothing ticked the call returns false, which tells the caller that there is nobody to
    // invite.
    EXPECT_FALSE(l->Anyade_Marcados(nuevos));
    l->contactos[0]->PonFlag(TElementoGPS::kFlagVisible, true);
    l->contactos[2]->PonFlag(TElementoGPS::kFlagVisible, true);
    EXPECT_TRUE(l->Anyade_Marcados(nuevos));
    // Unticked b is skipped and the list order is kept, so the second invitation is contact c,
    // index 2 in the list.
    ASSERT_EQ(nuevos.Count(), 2);
    EXPECT_STREQ(nuevos[0]->id.c_str(), "1");
    EXPECT_STREQ(nuevos[1]->nombre.c_str(), "c");
    EXPECT_EQ(nuevos[1]->estado, 10);
}

TEST_F(ContactList, RequestFragmentListsEveryContact) {
    TItemXML vacio("ExternalFriends");
    TManagerPhoneList::Carga(DString("b|fb/2;a|1"));
    // Fills the element it is given, one exFriend per contact, in the list's sorted order: a comes
    // first although b was loaded first.
    TManagerPhoneList::getI()->GravaXML(vacio);
    EXPECT_STREQ(vacio.Atributo("type").c_str(), "facebook");
    ASSERT_EQ(vacio.Cuenta_Items("exFriend"), 2);
    TItemXML* primero = vacio.Busca_Item("exFriend");
    ASSERT_NE(primero, nullptr);
    EXPECT_STREQ(primero->Atributo("name").c_str(), "a");
    EXPECT_STREQ(primero->Atributo("facebook").c_str(), "1");
    TManagerPhoneList* l = TManagerPhoneList::getI();
    l->Vacia();
    TItemXML nada("ExternalFriends");
    l->GravaXML(nada); // no contacts: nothing written
    EXPECT_EQ(nada.Numero_Items(), 0);
}

TEST_F(ContactList, PictureFileNamesStayInsideTheTemporaryFolder) {
    struct Caso {
        const char* id;
        const char* fichero;
    } casos[] = {
        {"+34", "34.jpg"},
        {"56", "56.jpg"},
        {"fb/34/x", "fb_34_x.jpg"},
        {"../../etc/passwd", ".__.__etc_passwd.jpg"},
        {"a b%c\\d\x01", "a_b_c_d_.jpg"},
        {"..", "._.jpg"},
    };
    // A leading plus is dropped, and separators, blanks, percent signs and control characters
    // become underscores. In ".." the second dot is replaced too, so "../../etc/passwd" turns into
    // ".__.__etc_passwd" and can't climb out of the folder.
    for (const Caso& c : casos) {
        DString nombre;
        TContactoTel::Nombre_Fichero_Foto(DString(c.id), nombre);
        EXPECT_STREQ(nombre.c_str(), c.fichero) << c.id;
    }
}

TEST_F(ContactList, PictureAddressesAreEncodedButShownAsGiven) {
    // The host ends in a slash and the picture paths begin with one; the expected addresses have a
    // single slash between them.
    Config().Social_Picture_Host = "http://pictures.example/";
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString("x|fb/3 4/z;y|a/../b%;w|+7"));
    ASSERT_NE(l, nullptr);
    DString url;
    // Sorting puts the contacts in the order w, x, y, the reverse of how they were... loaded only
    // in part, so the indices follow the names. The plus is encoded here, whereas the file name
    // drops it.
    l->contactos[0]->URL_Foto(url); // w
    EXPECT_STREQ(url.c_str(), "http://pictures.example/%2B7/picture");
    EXPECT_STREQ(l->contactos[1]->direccion_foto.c_str(), "/3 4/picture"); // x
    l->contactos[1]->URL_Foto(url);
    EXPECT_STREQ(url.c_str(), "http://pictures.example/3%204/picture");
    // This id lacks the fb/ prefix, so all of it is used. Its slashes are encoded as %2F, which
    // keeps "a/../b%" a single path segment that can't move up the host's folders.
    l->contactos[2]->URL_Foto(url); // y
    EXPECT_STREQ(url.c_str(), "http://pictures.example/a%2F..%2Fb%25/picture");
    // The fixture's TearDown only empties the list, so the host has to be put back here.
    Config().Social_Picture_Host = Config().Social_Picture_Host.Defecto();
}

class ContactPictures : public test_support::TempFolderTest {
protected:
    // The process's download thread is joined before the process ends.
    static void TearDownTestSuite() { TThreadFileDownload::DeleteGlobals(); }
    void SetUp() override { TCarpetasConocidas::Set_this_Path_Temp(dir.c_str()); }
    void TearDown() override {
        // The contacts go first, while the temporary folder that holds their picture files is
        // still the one in force.
        if (TManagerPhoneList* l = TManagerPhoneList::getI()) l->Vacia();
        TCarpetasConocidas::Set_this_Path_Temp("");
        Config().Social_Picture_Host = Config().Social_Picture_Host.Defecto();
    }
};

TEST_F(ContactPictures, PicturesComeFromThePictureHost) {
    const std::string jpg = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/images/jpeg/baseline.jpg");
    // The keys are paths as they are requested, so +56 is listed in its encoded form. Contact 9
    // has no entry, which makes its download fail.
    test_support::LoopbackHttpServer server({{"/34/picture", jpg}, {"/%2B56/picture", jpg}},
                                            {{"/34/picture", "image/jpeg"}, {"/%2B56/picture", "image/jpeg"}});
    ASSERT_TRUE(server.Ok());
    Config().Social_Picture_Host = server.Url("").c_str();
    TManagerPhoneList* l = TManagerPhoneList::Carga(DString("anna|fb/34/x;bob|+56;cai|9"));
    ASSERT_NE(l, nullptr);
    TDibIG defecto;
    l->icono_defecto = &defecto;
    for (int i = 0; i < 3; ++i) {
        int indice = 0;
        TStringNomFitx fichero;
        // GetIcon does not wait for the network: until the picture has arrived it hands out the
        // list's default icon with index -1.
        EXPECT_EQ(l->contactos[i]->GetIcon(indice, fichero), &defecto) << i; // still downloading
        EXPECT_EQ(indice, -1);
    }
    ASSERT_TRUE(test_support::WaitUntil([&] {
        // Despite its name, kPendiente is the state awaited for the two served pictures: the next
        // GetIcon returns the contact's own picture with a real width. The failed one keeps the
        // default icon.
        return l->contactos[0]->foto->State() == TDibIGurl::kPendiente &&
               l->contactos[1]->foto->State() == TDibIGurl::kPendiente &&
               l->contactos[2]->foto->State() == TDibIGurl::kError;
    }));
    int indice = 0;
    TStringNomFitx fichero;
    TDibIG* anna = l->contactos[0]->GetIcon(indice, fichero);
    EXPECT_EQ(anna, l->contactos[0]->foto.get());
    EXPECT_GT(anna->Width(), 0);
    EXPECT_EQ(l->contactos[2]->GetIcon(indice, fichero), &defecto);
    std::vector<std::string> caminos = server.Paths();
    // Downloads may reach the server in any order, so the paths are sorted before comparing. Each
    // appears once, although GetIcon was called twice for contacts 0 and 2.
    std::sort(caminos.begin(), caminos.end());
    EXPECT_EQ(caminos, (std::vector<std::string>{"/%2B56/picture", "/34/picture", "/9/picture"}));
    EXPECT_EQ(std::string(l->contactos[1]->foto->TempFile().c_str()), dir + "/56.jpg");
}

} // namespace
