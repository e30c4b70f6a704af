// Tests of the friends service client's exchange and its contact search, against a loopback server that
// records the requests.
#include "online/friends_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/progress_monitor.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "base/xml.h"
#include "model/forms/imported_contacts.h"
#include "online/http_client.h"
#include "settings/config.h"
#include "test_support/friends_service.h"
#include "test_support/loopback_http_server.h"

namespace {

// The request text the client sent: the query's "xml" value decoded back.
std::string DecodedRequest(const std::string& path) {
    // A recorded path has the form kRuta, then the encoded document, then "&a=1". The tail is
    // searched from the end, so the text between the two marks is the whole value. A path without
    // both marks gives an empty string, which then fails the caller's parse.
    const std::string ruta = TZPosClient::kRuta;
    size_t at = path.find(ruta);
    size_t end = path.rfind("&a=1");
    // The two searches are independent, so the tail could be found before the prefix ends. The
    // last test stops that, because the unsigned length in the substr below would wrap to a huge
    // number.
    if (at == std::string::npos || end == std::string::npos || end < at + ruta.size()) return "";
    return test_support::FriendsService::Decode(path.substr(at + ruta.size(), end - at - ruta.size()));
}

// Points the service address at a server for one test.
class ServiceHost {
public:
    // The setting is global, so the guard must be declared after the server and live as long as
    // the exchanges. Its destructor puts back the setting's default, not the value it found, so
    // two guards must not be nested.
    explicit ServiceHost(const test_support::LoopbackHttpServer& server) {
        Config().GPRS_Friends_Sending_Host__ = server.Url("").c_str();
    }
    ~ServiceHost() { Config().GPRS_Friends_Sending_Host__ = Config().GPRS_Friends_Sending_Host__.Defecto(); }
};

// Collects the warnings raised while it lives.
class Warnings {
public:
    // The receiver is a static function that gets this object's address as its context, so a
    // Warnings must stay where it was built until its destructor unregisters it.
    Warnings() : previous(Warning_Orvandal_GetReceiver()) { Warning_Orvandal_SetReceiver(&Receive, this); }
    ~Warnings() { Warning_Orvandal_SetReceiver(previous, nullptr); }
    std::vector<std::pair<int, std::string>> seen;

private:
    static void Receive(void* self, int code, const char* text, int /*type*/) {
        static_cast<Warnings*>(self)->seen.emplace_back(code, text);
    }
    TFuncWarningOrvandal previous;
};

// Each entry is a name, a bar and an identifier, and semicolons separate entries. The text is out
// of order and mixes cases on purpose: the loaded list is expected as anna, Bob, Zoe, and the
// service's answers refer to those positions.
TManagerPhoneList& ThreeContacts() {
    TManagerPhoneList* lista = TManagerPhoneList::Carga("Zoe|12;anna|fb/34/x;Bob|56");
    EXPECT_NE(lista, nullptr);
    return *lista;
}

TEST(FriendsClient, ExternalFriendsSendsTheContactsAndStoresTheFoundIds) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{
        {"/lapatata", "<?xml version=\"1.0\"?>\r\n<rx><ExternalFriends found=\"0-7,2-9,1-0,5-3\"/></rx>"}});
    ASSERT_TRUE(server.Ok());
    ServiceHost host(server);
    TManagerPhoneList& lista = ThreeContacts();
    TZPosClient client;
    client.sid = 42;
    DString error;
    ASSERT_TRUE(client.ExternalFriends(lista, error, nullptr)) << error.c_str();

    // anna, Bob, Zoe in that order: index 1 reported 0 and index 5 does not exist.
    EXPECT_EQ(lista.contactos[0]->id_amigo, 7);
    // Position 1 came back as "1-0". An id of 0 means no user was found, so the contact keeps its
    // initial -1 and does not take 0.
    EXPECT_EQ(lista.contactos[1]->id_amigo, -1);
    EXPECT_EQ(lista.contactos[2]->id_amigo, 9);

    ASSERT_EQ(server.Paths().size(), 1u);
    const std::string path = server.Paths()[0];
    // The numbers used below come from this shape: "/lapatata?xml=" is 14 characters and "&a=1" is
    // 4, so the encoded part starts at 14 and is 18 shorter than the path.
    EXPECT_EQ(path.rfind("/lapatata?xml=", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), "&a=1");
    // The query is letters and digits only.
    for (char c : path.substr(14, path.size() - 18))
        EXPECT_NE(std::strchr(kSimbolosTexto32, c), nullptr) << c;

    TItemXML tx;
    TParserXML parser;
    const std::string request = DecodedRequest(path);
    ASSERT_TRUE(parser.Lee_String(request.c_str(), tx, nullptr)) << request;
    EXPECT_STREQ(tx.nom.c_str(), "tx");
    ASSERT_GE(tx.Numero_Items(), 2);
    EXPECT_STREQ(tx.Item(0).nom.c_str(), "sid");
    EXPECT_STREQ(tx.Item(0).valor.c_str(), "42");
    TItemXML* ext = tx.Busca_Item("ExternalFriends");
    ASSERT_NE(ext, nullptr);
    EXPECT_STREQ(ext->Atributo("type").c_str(), "facebook");
    ASSERT_EQ(ext->Cuenta_Items("exFriend"), 3);
    const char* names[] = {"anna", "Bob", "Zoe"};
    const char* ids[] = {"fb/34/x", "56", "12"};
    // k counts the exFriend elements while i walks every child, so other children may stand
    // between them. The count of 3 asserted above keeps k inside both arrays.
    int k = 0;
    for (int i = 0; i < ext->Numero_Items(); ++i) {
        const TItemXML& f = ext->Item(i);
        if (f.nom.Strcmp("exFriend") != 0) continue;
        EXPECT_STREQ(f.Atributo("name").c_str(), names[k]);
        EXPECT_STREQ(f.Atributo("facebook").c_str(), ids[k]);
        ++k;
    }
}

// One bad answer and what the client must make of it. The default of one request states that an
// answer which arrived is not asked for again, even when its content is an error.
struct FailureCase {
    std::string body; // served for the service path
    const char* error;
    int warning; // expected warning code, 0 none
    int requests = 1;
};

class FriendsClientFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(FriendsClientFailure, FailsWithTheTextAndStoresNothing) {
    const FailureCase& c = GetParam();
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/lapatata", c.body}});
    ASSERT_TRUE(server.Ok());
    ServiceHost host(server);
    TManagerPhoneList& lista = ThreeContacts();
    Warnings warnings;
    TZPosClient client;
    DString error;
    EXPECT_FALSE(client.ExternalFriends(lista, error, nullptr));
    EXPECT_STREQ(error.c_str(), c.error);
    for (int i = 0; i < lista.contactos.Count(); ++i)
        EXPECT_EQ(lista.contactos[i]->id_amigo, -1);
    EXPECT_EQ(server.Requests(), c.requests);
    // With an expected code of 0 the loop finds no match and warned stays false. Other codes
    // raised in that case are not checked.
    bool warned = false;
    for (auto& w : warnings.seen)
        if (w.first == c.warning) warned = true;
    EXPECT_EQ(warned, c.warning != 0);
}

// The first case also carries a valid found list, "0-7", so it shows that the error attribute wins
// and no id is stored. The second is not XML, and its text is expected back unchanged as the
// error.
INSTANTIATE_TEST_SUITE_P(
    Answers, FriendsClientFailure,
    testing::Values(FailureCase{"<rx error=\"not logged in\"><ExternalFriends found=\"0-7\"/></rx>", "not logged in",
                                0},
                    FailureCase{"error=service down", "error=service down", 0},
                    FailureCase{"<rx><unclosed", "Format xml error reading response from AMIGOS server", 42007},
                    // A body of one zero byte reads as an empty answer.
                    FailureCase{std::string(1, '\0'), "Format xml error reading response from AMIGOS server", 42007},
                    // No body at all is an HTTP failure: three attempts for each of the client's exchanges.
                    FailureCase{"", "Error reading HTTP : no response", 0,
                                TClienteHttp::kMaxIntentos*(1 + TZPosClient::kReintentos)}));

TEST(FriendsClient, FailedExchangesAreRetriedThreeTimes) {
    test_support::LoopbackHttpServer server({});
    ASSERT_TRUE(server.Ok());
    ServiceHost host(server);
    TZPosClient client;
    TItemXML tx("tx"), rx("rx");
    tx.Anyade_Item_Int("sid", 0);
    DString error;
    EXPECT_FALSE(client.TransRecX(tx, rx, error, nullptr, nullptr));
    EXPECT_GT(error.strlen(), 0);
    // One first exchange plus kReintentos repeats. Here each exchange makes a single HTTP request,
    // unlike the empty body above, where the HTTP client's own attempts multiply the count.
    EXPECT_EQ(server.Requests(), 1 + TZPosClient::kReintentos);
}

TEST(FriendsClient, AStopRequestEndsTheRetries) {
    test_support::LoopbackHttpServer server({});
    ASSERT_TRUE(server.Ok());
    ServiceHost host(server);
    TMonitorProc monitor;
    monitor.Cancelar();
    TZPosClient client;
    TItemXML tx("tx"), rx("rx");
    DString error;
    EXPECT_FALSE(client.TransRecX(tx, rx, error, &monitor, nullptr));
    // The stop is already set when the exchange begins, so either no request or one started
    // request is accepted. What must not happen is a second one.
    EXPECT_LE(server.Requests(), 1);
    EXPECT_TRUE(monitor.HayStop());
}

} // namespace
