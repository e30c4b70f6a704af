// The social-network stub: the fixed answers of the client, the picture addresses it composes and the
// element's property list.
#include "online/social_network.h"

#include <gtest/gtest.h>

#include <string>

#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// One error string serves the whole chain of calls, so a check after a failing call shows that
// this call wrote its own text over the previous one. The user name starts as "kept" so that a
// change made by IsConnected would show.
TEST(SocialNetwork, TheClientsOperationsAnswerThatTheyAreNotImplemented) {
    TFacebookClient client;
    DString error, user("kept");
    EXPECT_FALSE(client.IsConnected(user));
    EXPECT_STREQ(user.c_str(), "kept");
    EXPECT_FALSE(client.Login(0, error));
    EXPECT_STREQ(error.c_str(), "TFacebookClient::Login not implemented");
    EXPECT_FALSE(client.SendToMyWall(nullptr, DString("text"), error));
    EXPECT_STREQ(error.c_str(), "POR IMPLEMENTAR FacebookClient::SendToMyWall !!!");
    // Both SendToMyWall overloads give the same text. Without emptying the string, the text left
    // by the first overload would satisfy the check on the second.
    error = "";
    EXPECT_FALSE(client.SendToMyWall(error));
    EXPECT_STREQ(error.c_str(), "POR IMPLEMENTAR FacebookClient::SendToMyWall !!!");
    EXPECT_FALSE(client.Invitaciones(DString("1,2"), DString("come"), error));
    EXPECT_STREQ(error.c_str(), "POR IMPLEMENTAR invitaciones FB!");
    // GetFriends fails without giving a text, unlike the calls above. Emptying the string first
    // separates "wrote nothing" from the invitation text still in it.
    error = "";
    EXPECT_FALSE(client.GetFriends(error, nullptr));
    EXPECT_TRUE(error.IsEmpty());
}

TEST(SocialNetwork, APictureAddressIsTheSameForAProfileIdAndItsBareNumber) {
    // The marker in c shows that a refused empty id leaves the output string as it was.
    DString a, b, c("untouched");
    ASSERT_TRUE(TFacebookClient::GetPictureUrl(DString("fb/12345/x"), a));
    ASSERT_TRUE(TFacebookClient::GetPictureUrl(DString("12345"), b));
    EXPECT_STREQ(a.c_str(), b.c_str());
    EXPECT_EQ(std::string(a.c_str()), std::string(Config().Social_Picture_Host.d_str().c_str()) + "/12345/picture");
    EXPECT_FALSE(TFacebookClient::GetPictureUrl(DString(""), c));
    EXPECT_STREQ(c.c_str(), "untouched");
}

TEST(SocialNetwork, ANewElementListsTheStatusFirstAndOnlyTheLoginIsEditable) {
    TFacebookElem elem(nullptr);
    TCampos campos;
    elem.Obten_Campos_Props(campos);
    ASSERT_EQ(campos.Count(), 10);
    const char* order[] = {"CMyFace::Status",    "CMyFace::Login",    "CMyFace::Name",   "CMyFace::Icon",
                           "CMyFace::UrName",    "CMyFace::Zezave",   "CMyFace::Screen", "CMyFace::emsil",
                           "CMyFace::fist_name", "CMyFace::last_name"};
    for (int i = 0; i < campos.Count(); ++i) {
        // The index is both the place in the list and the place in order[]. The login stands at 1,
        // so that field must answer 1 and the other nine 0.
        const TEnumCampo campo = campos[i]->campo;
        EXPECT_STREQ(Nombre_Campo_Registrado(campo), order[i]) << i;
        EXPECT_EQ(elem.Campo_Global_Editable(campo), i == 1 ? 1 : 0) << order[i];
    }
    TValCampo valor;
    TParamsRetValCampo params;
    ASSERT_TRUE(elem.Retorna_Val_Campo_Global2(campos[0]->campo, valor, params));
    EXPECT_STREQ(valor.texto.c_str(), "Not connected");
    EXPECT_FALSE(elem.Retorna_Val_Campo_Global2(campos[1]->campo, valor, params));

    // A page text adds an eleventh field and puts it at the front, ahead of the status. A second
    // list takes the result, so the count of 11 belongs to this call alone.
    elem.pageText = "Welcome";
    TCampos conTexto;
    elem.Obten_Campos_Props(conTexto);
    ASSERT_EQ(conTexto.Count(), 11);
    EXPECT_STREQ(Nombre_Campo_Registrado(conTexto[0]->campo), "CMyFace::MsgPre");
    ASSERT_TRUE(elem.Retorna_Val_Campo_Global2(conTexto[0]->campo, valor, params));
    EXPECT_STREQ(valor.texto.c_str(), "Welcome");
}

} // namespace
