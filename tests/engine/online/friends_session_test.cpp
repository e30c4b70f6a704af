// Tests of the friends service client's transport and session against the loopback friends service
// (tests/test_support/friends_service.h): the address, long requests uploaded through a private temporary
// file, the login, registration and unregistration documents, the re-login of an expired session, the
// evaluations of the answers and what bad answers leave behind.
#include "online/friends_client.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "facade/program_log_gps.h"
#include "model/dataset/device_id.h"
#include "online/friends_client_port.h"
#include "online/track_upload.h"
#include "settings/config.h"
#include "test_support/friends_service.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::FriendsService;
using test_support::LoopbackHttpServer;

// Points the service address at a server for one test (with or without a final "/").
class ServiceHost {
public:
    // The address is written to the shared configuration, where a client created afterwards finds
    // it. The ending lets a test add a final slash.
    explicit ServiceHost(const LoopbackHttpServer& server, const char* ending = "") {
        Config().GPRS_Friends_Sending_Host__ = (server.Url("") + ending).c_str();
    }
    // Goes back to the default address, not to the one found at construction, so two of these must
    // not be nested.
    ~ServiceHost() { Config().GPRS_Friends_Sending_Host__ = Config().GPRS_Friends_Sending_Host__.Defecto(); }
};

// Collects the warnings raised while it lives.
class Warnings {
public:
    // The receiver is registered with this object as its context, so the object must stay at its
    // address until the destructor hands reception back.
    Warnings() : previous(Warning_Orvandal_GetReceiver()) { Warning_Orvandal_SetReceiver(&Receive, this); }
    ~Warnings() { Warning_Orvandal_SetReceiver(previous, nullptr); }
    std::vector<std::pair<int, std::string>> seen;
    // Returns the texts of one warning code in the order they were raised, so a test can count
    // them and ignore unrelated warnings.
    std::vector<std::string> Of(int code) const {
        std::vector<std::string> out;
        for (const auto& w : seen)
            if (w.first == code) out.push_back(w.second);
        return out;
    }

private:
    // The receiver is a plain function with a context pointer, so it has to be static and find its
    // object through self.
    static void Receive(void* self, int code, const char* text, int /*type*/) {
        static_cast<Warnings*>(self)->seen.emplace_back(code, text);
    }
    TFuncWarningOrvandal previous;
};

// The files of the process's private temporary folder.
std::set<std::string> TemporaryFiles() {
    // A temporary name is requested just to learn which folder the process uses. The probe is
    // deleted before the listing, or it would show up as a leftover in the comparisons.
    TStringNomFitx probe;
    EXPECT_TRUE(probe.SetTempFile());
    const std::filesystem::path folder = std::filesystem::path(probe.c_str()).parent_path();
    TFitxUtils::Delete_File(probe);
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.insert(e.path().string());
    return out;
}

// A request text whose Texto32 form has exactly this many letters (a multiple of 8): the bytes' hexadecimal
// digits are padded with "00" to a multiple of 5, so 5 bytes make 10 digits make 8 letters.
DString RequestOfEncodedLength(size_t letters) {
    // For 16 letters this gives 16 / 8 * 5 = 10 bytes, which make 20 digits and 16 letters again.
    // The division comes first, so 12 letters would yield a text of 8: hence the demand for a
    // multiple of 8.
    return DString(std::string(letters / 8 * 5, 'x').c_str());
}

// Searches the direct children and returns the first with that name, or null. Attributes are items
// as well, so the tests also use it to show that an attribute is absent. The pointer refers into
// the parent and is valid as long as that element is.
TItemXML* Child(TItemXML& parent, const char* name) {
    for (int i = 0; i < parent.Numero_Items(); ++i)
        if (parent.Item(i).nom.Strcmp(name) == 0) return &parent.Item(i);
    return nullptr;
}

// The request element of a recorded exchange, parsed again.
struct Parsed {
    TItemXML tx;
    // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor. After a
    // parse failure the test goes on with whatever tx holds, and the request text is printed.
    explicit Parsed(const std::string& text) {
        TParserXML parser;
        EXPECT_TRUE(parser.Lee_String(text.c_str(), tx, nullptr)) << text;
    }
};

TEST(FriendsTransport, TheAddressHasOneSlashBetweenHostAndPath) {
    // Each ending gets its own service, so the count of one exchange holds for both rounds.
    for (const char* ending : {"", "/"}) {
        FriendsService service;
        ServiceHost host(service.server, ending);
        TZPosClient client;
        DString respuesta, error;
        ASSERT_TRUE(client.TransRec(DString("<tx/>"), respuesta, error, nullptr, nullptr)) << error.c_str();
        ASSERT_EQ(service.Exchanges().size(), 1u);
        const auto e = service.Exchanges()[0];
        // rfind with position 0 is a prefix test. A doubled slash, or a missing one, between host
        // and path would fail it.
        EXPECT_EQ(e.path.rfind("/lapatata?xml=", 0), 0u) << ending << " " << e.path;
        EXPECT_EQ(e.path.substr(e.path.size() - 4), "&a=1");
        EXPECT_EQ(e.text, "<tx/>");
        EXPECT_FALSE(e.uploaded);
    }
}

TEST(FriendsTransport, RequestsFromTheLimitOnAreUploadedThroughAPrivateFileRemovedAfterwards) {
    struct Case {
        size_t letters;
        bool uploaded;
    };
    // Checks both sides of the limit: 8 letters below it, the nearest length the helper can build,
    // the request still goes in the address; exactly at the limit it is uploaded.
    for (const Case c : {Case{TZPosClient::kMaxPeticionURL - 8, false}, Case{TZPosClient::kMaxPeticionURL, true}}) {
        FriendsService service;
        ServiceHost host(service.server);
        // Taken before the client runs, so files of other origin in the folder do not disturb the
        // comparison afterwards.
        const auto before = TemporaryFiles();
        const DString request = RequestOfEncodedLength(c.letters);
        TZPosClient client;
        DString respuesta, error;
        ASSERT_TRUE(client.TransRec(request, respuesta, error, nullptr, nullptr)) << error.c_str();
        ASSERT_EQ(service.Exchanges().size(), 1u);
        const auto e = service.Exchanges()[0];
        // Confirms that the helper really produced the intended length, without which the two
        // cases would not sit at the limit.
        EXPECT_EQ(e.encoded.size(), c.letters);
        EXPECT_EQ(e.text, request.c_str());
        EXPECT_EQ(e.uploaded, c.uploaded);
        EXPECT_EQ(e.method, c.uploaded ? "POST" : "GET");
        if (c.uploaded) {
            // For an upload the address carries the word POST in place of the encoded request, so
            // it stays short however long the request is.
            EXPECT_EQ(e.path, "/lapatata?xml=POST&a=1");
        }
        EXPECT_EQ(TemporaryFiles(), before) << c.letters;
    }
}

TEST(FriendsTransport, TheUploadedFileIsPrivateAndGoneAlsoAfterAFailure) {
    LoopbackHttpServer server(std::map<std::string, std::string>{});
    const auto before = TemporaryFiles();
    std::vector<unsigned> modes;
    // The handler runs while the client is waiting for its answer, the one moment at which the
    // request file can be observed. Whatever is in the folder now and was not there before is
    // taken to be that file.
    server.SetHandler("/lapatata", [&](const LoopbackHttpServer::Request&) {
        for (const std::string& f : TemporaryFiles())
            if (!before.count(f)) {
                // The mask 0777 keeps the permission bits and drops the file type, so the value
                // can be compared with 0600, read and write for the owner alone.
                struct stat st;
                if (::stat(f.c_str(), &st) == 0) modes.push_back(st.st_mode & 0777);
            }
        LoopbackHttpServer::Answer a;
        // Status 500 makes the transfer fail, to show that the file is removed on this path as
        // well.
        a.status = 500;
        a.body = "down";
        return a;
    });
    ServiceHost host(server);
    TZPosClient client;
    DString respuesta, error;
    EXPECT_FALSE(
        client.TransRec(RequestOfEncodedLength(TZPosClient::kMaxPeticionURL), respuesta, error, nullptr, nullptr));
    EXPECT_FALSE(error.IsEmpty());
    ASSERT_EQ(modes.size(), 1u) << "the request file exists while it is uploaded";
    EXPECT_EQ(modes[0], 0600u);
    EXPECT_EQ(TemporaryFiles(), before);
}

TEST(FriendsTransport, ARequestCarryingAFileTravelsInTheAddressWhateverItsLength) {
    test_support::TempFolder folder;
    const std::string file = folder.Path("shared.bin");
    test_support::Spit(file, "file bytes");
    FriendsService service;
    ServiceHost host(service.server);
    TZPosClient client;
    const TStringNomFitx fichero(file.c_str());
    // 400 letters over the limit, a length that would be uploaded as a request file if no file
    // were attached.
    const DString request = RequestOfEncodedLength(TZPosClient::kMaxPeticionURL + 400);
    DString respuesta, error;
    ASSERT_TRUE(client.TransRec(request, respuesta, error, nullptr, &fichero)) << error.c_str();
    ASSERT_EQ(service.Exchanges().size(), 1u);
    const auto e = service.Exchanges()[0];
    EXPECT_EQ(e.method, "POST");
    EXPECT_EQ(e.text, request.c_str());
    // The body of the POST is taken by the attached file, so the request itself stays in the
    // address.
    EXPECT_FALSE(e.uploaded);
    const auto received = service.server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].body.find("file bytes"), std::string::npos);
}

TEST(FriendsTransport, AnEmptyAnswerIsWarnedAsNoResponseAndFailsAsAFormatError) {
    // The body is one zero byte and not a body of length zero; read as a C string it is an empty
    // answer.
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/lapatata", std::string(1, '\0')}});
    ServiceHost host(server);
    Warnings warnings;
    TZPosClient client;
    TItemXML tx("tx"), rx("rx");
    DString error;
    // Two things are reported separately: the caller gets the general format error, and the
    // warning adds that there was no response.
    EXPECT_FALSE(client.TransRecX(tx, rx, error, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "Format xml error reading response from AMIGOS server");
    const auto w = warnings.Of(TZPosClient::kAvisoFormato);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("No response from TZPosClient::TransRec"), std::string::npos) << w[0];
}

TEST(FriendsTransport, TheFormatWarningQuotesAtMostTheAnswersStartAndNeverTheAddress) {
    // An opening bracket followed by 5000 letters is not well-formed, and it is longer than the
    // part a warning may quote.
    const std::string answer = "<" + std::string(5000, 'q');
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/lapatata", answer}});
    ServiceHost host(server);
    Warnings warnings;
    TZPosClient client;
    TItemXML tx("tx"), rx("rx");
    // Puts a phone number into the request, so the search further down would find it if a warning
    // quoted what was sent.
    tx.Nuevo_Item("Login")->Anyade_Item("tel", "+34600111222");
    DString error;
    EXPECT_FALSE(client.TransRecX(tx, rx, error, nullptr, nullptr));
    const auto w = warnings.Of(TZPosClient::kAvisoFormato);
    ASSERT_EQ(w.size(), 1u);
    // The quoted start must be followed directly by END, which proves that the text was cut at
    // kMaxRespuestaAviso characters.
    EXPECT_NE(w[0].find("data=" + answer.substr(0, TZPosClient::kMaxRespuestaAviso) + "END"), std::string::npos);
    // Looks through the warnings of every code, not just the format one, for the service path and
    // the phone number.
    for (const auto& seen : warnings.seen) {
        EXPECT_EQ(seen.second.find("lapatata"), std::string::npos) << seen.second;
        EXPECT_EQ(seen.second.find("+34600111222"), std::string::npos) << seen.second;
    }
}

// ---- Login, registration, unregistration

class FriendsSession : public ::testing::Test {
protected:
    // Both settings are process-wide. The push token starts empty because it changes the login
    // document, and the configuration starts as valid so that a test can see it turned off.
    void SetUp() override {
        Config().GPRS_iOS_pushToken = "";
        Config().GPRS_Sending_Config_Ok = true;
    }
    void TearDown() override {
        Config().GPRS_iOS_pushToken = "";
        Config().GPRS_Sending_Config_Ok = false;
    }
    // The order matters: host reads the address of service, so service is constructed before it
    // and destroyed after it.
    FriendsService service;
    ServiceHost host{service.server};
    TZPosClient client;
    Warnings warnings;
    DString error;
    // Starts at -1, a value no test expects, so a login that left the number unwritten would be
    // noticed.
    int nerror = -1;

    // Logs in with an answer carrying the session id.
    void LogIn(int sid) {
        // An ASSERT in a helper leaves just the helper. The calling test continues after a failed
        // login, and its own checks then fail as well.
        service.Answer("Login", {"<rx sid=\"" + std::to_string(sid) + "\"/>"});
        ASSERT_TRUE(client.Login(DString("+34600111222"), error, nerror, nullptr)) << error.c_str();
    }
};

TEST_F(FriendsSession, LoginSendsTheIdentityTheDeviceAndAFriendsUpdateWithoutCounter) {
    // A counter left from earlier use must not reach the login: the update is expected to carry 0,
    // not 9.
    client.posCounter = 9;
    LogIn(5);
    EXPECT_EQ(client.sid.load(), 5);
    EXPECT_STREQ(client.Tel().c_str(), "+34600111222");
    ASSERT_EQ(service.Exchanges().size(), 1u);
    const std::string text = service.Exchanges()[0].text;
    Parsed p(text);
    TItemXML* login = Child(p.tx, "Login");
    ASSERT_NE(login, nullptr) << text;
    EXPECT_STREQ(login->Atributo("tel").c_str(), "+34600111222");
    TItemXML* soft = Child(*login, "Software");
    TItemXML* hard = Child(*login, "Hardware");
    ASSERT_TRUE(soft && hard) << text;
    EXPECT_STREQ(soft->Atributo("ver").c_str(), "3.0");
    EXPECT_STREQ(soft->Atributo("lang").c_str(), std::to_string(int(Config().num_idioma)).c_str());
    EXPECT_NE(Child(*soft, "soft"), nullptr);
    DString devid;
    // The expected id comes from the same function as the product's, so the test holds on any
    // machine.
    GetDeviceId(devid);
    EXPECT_STREQ(hard->Atributo("devid").c_str(), devid.c_str());
    EXPECT_STREQ(hard->Atributo("ptf").c_str(), "wince");
    EXPECT_EQ(Child(*hard, "iOStokPush"), nullptr) << "no token, no attribute";
    TItemXML* update = Child(p.tx, "FriendsUpdate");
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->Atributo("posCounter").c_str(), "0");
    TTemps t;
    // The time is checked just for being readable, since its value depends on when the test runs.
    EXPECT_TRUE(update->Lee_Temps("timeC", t));

    // The written request is well-formed XML for an independent reader.
    test_support::TempFolder folder;
    const std::string file = folder.Path("login.xml");
    test_support::Spit(file, text);
    // The check with the external tool is made where xmllint is installed and skipped silently
    // elsewhere. The quotes around the file name keep a path with blanks in one piece.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << text;
    }
}

TEST_F(FriendsSession, ThePushTokenTravelsWithTheDeviceWhenSet) {
    Config().GPRS_iOS_pushToken = "tok123";
    LogIn(5);
    Parsed p(service.Exchanges()[0].text);
    // The token belongs to the Hardware element inside Login. The login test above shows the
    // opposite case, in which an empty token leaves the attribute out.
    TItemXML* hard = Child(*Child(p.tx, "Login"), "Hardware");
    ASSERT_NE(hard, nullptr);
    EXPECT_STREQ(hard->Atributo("iOStokPush").c_str(), "tok123");
}

TEST_F(FriendsSession, RegisterSendsTheValidationCodeOrAsksForOne) {
    // The cast gives both elements of the list the type const char*; with a bare nullptr the
    // loop's list type could not be deduced. Null stands for a user who has no code yet.
    for (const char* code : {"4711", static_cast<const char*>(nullptr)}) {
        service.Answer("Register", {"<rx sid=\"8\"/>"});
        ASSERT_TRUE(client.Register(DString("a@b.cd"), code, error, nerror, nullptr)) << error.c_str();
        // The service keeps recording across the loop, so the latest exchange is the one that
        // belongs to this round.
        Parsed p(service.Exchanges().back().text);
        TItemXML* reg = Child(p.tx, "Register");
        ASSERT_NE(reg, nullptr);
        EXPECT_STREQ(reg->Atributo("tel").c_str(), "a@b.cd");
        // The two attributes exclude each other: a known code is sent as valCode, and without one
        // sendValCode="1" asks the service to issue it.
        if (code) {
            EXPECT_STREQ(reg->Atributo("valCode").c_str(), "4711");
            EXPECT_EQ(Child(*reg, "sendValCode"), nullptr);
        } else {
            EXPECT_STREQ(reg->Atributo("sendValCode").c_str(), "1");
            EXPECT_EQ(Child(*reg, "valCode"), nullptr);
        }
        EXPECT_NE(Child(p.tx, "FriendsUpdate"), nullptr);
    }
}

// One login answer with the result expected from it. A refused case expects sid 3, the value set
// before the login, which is how the table states that nothing was changed.
struct LoginCase {
    std::string answer;
    bool ok;
    const char* error; // expected error text when refused
    int nerror;
    int sid; // the client's sid afterwards (it was 3)
};

// Takes the service, client and warnings from FriendsSession, so each case runs with a new client
// and its own server.
class FriendsLoginAnswers : public FriendsSession, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(FriendsLoginAnswers, EvaluateTheAnswerWholeOrChangeNothing) {
    const LoginCase& c = GetParam();
    // Recognisable values are set beforehand. After a refusal the session, the name and the mid
    // must still be these, so an answer that was evaluated halfway would be seen.
    client.sid = 3;
    TZPosMyData mine;
    mine.name = "before";
    mine.mid = 11;
    client.SetMyData(mine);
    service.Answer("Login", {c.answer});
    EXPECT_EQ(client.Login(DString("+34600111222"), error, nerror, nullptr), c.ok) << error.c_str();
    EXPECT_EQ(client.sid.load(), c.sid);
    EXPECT_EQ(nerror, c.nerror);
    if (!c.ok) {
        EXPECT_STREQ(error.c_str(), c.error);
        EXPECT_EQ(warnings.Of(TZPosClient::kAvisoLogin).size(), 1u);
        EXPECT_STREQ(client.MyData().name.c_str(), "before");
        EXPECT_EQ(client.MyData().mid, 11);
        // Friends that came with a refused answer must not be stored either.
        EXPECT_EQ(client.FriendsAnswer(), nullptr);
    }
    // The identity is remembered once an answer came, whatever it said.
    EXPECT_STREQ(client.Tel().c_str(), "+34600111222");
}

// 1 << 20 is 1,048,576 letters, used below as a description that is refused for its length.
const std::string kMega(1 << 20, 'm');

// An error refuses the login even beside a sid: nerror 1 with sid 9 leaves 3. The service's own
// text is preferred to the built-in one, so nerror 2 with "who?" reports "who?". Numbers must be
// whole and in range: "12abc" has trailing letters and 99999999999 exceeds the 32-bit maximum of
// 2147483647. A fault in the nested MyData refuses the whole login despite a valid sid. Where no
// readable nerror came, 0 is reported.
INSTANTIATE_TEST_SUITE_P(
    Answers, FriendsLoginAnswers,
    testing::Values(
        LoginCase{"<rx sid=\"42\"><MyData name=\"Ann\" mid=\"5\"/><Friends n=\"1\"/></rx>", true, "", 0, 42},
        LoginCase{"<rx nerror=\"2\"/>", false, "nerror=2 => User unknown", 2, 3},
        LoginCase{"<rx nerror=\"1\" sid=\"9\"/>", false, "nerror=1 => Session not valid", 1, 3},
        LoginCase{"<rx nerror=\"2\" error=\"who?\"/>", false, "who?", 2, 3},
        LoginCase{"<rx sid=\"9\" error=\"blocked\"/>", false, "blocked", 0, 3},
        LoginCase{"<rx/>", false, "Error in Login response, no sid, no error", 0, 3},
        LoginCase{"<rx sid=\"12abc\"/>", false, "Error in Login response, sid is not a number", 0, 3},
        LoginCase{"<rx sid=\"99999999999\"/>", false, "Error in Login response, sid is not a number", 0, 3},
        LoginCase{"<rx nerror=\"x\" sid=\"9\"/>", false, "Error in Login response, nerror is not a number", 0, 3},
        LoginCase{"<rx sid=\"9\"><MyData mid=\"five\"/></rx>", false, "Error in MyData, a number is not a number", 0,
                  3},
        LoginCase{"<rx sid=\"9\"><MyData descr=\"" + kMega + "\"/></rx>", false,
                  "Error in MyData, text too long: descr", 0, 3}));

TEST_F(FriendsSession, UnknownUserTurnsTheConfigurationOff) {
    service.Answer("Login", {"<rx nerror=\"2\"/>"});
    EXPECT_FALSE(client.Login(DString("+34600111222"), error, nerror, nullptr));
    // SetUp switched the setting on, so the false seen here comes from the refused login.
    EXPECT_FALSE(bool(Config().GPRS_Sending_Config_Ok));
}

TEST_F(FriendsSession, UnregisterNeedsTheOwnIdAndSendsNoSession) {
    // No own data has been received yet, so there is no mid to name the account. The call fails
    // locally, and the empty list of exchanges shows that nothing was sent.
    EXPECT_FALSE(client.tUnregister(1, error, nullptr));
    EXPECT_STREQ(error.c_str(), "TZPosClient::tUnregister, err mid");
    EXPECT_TRUE(service.Exchanges().empty());

    TZPosMyData mine;
    mine.mid = 31;
    client.SetMyData(mine);
    // A session is open on purpose: the document must leave the sid out even when the client has
    // one.
    client.sid = 4;
    // The answers are used up in order, the first for the accepted call and the second for the
    // refused one.
    service.Answer("Unregister", {"<rx/>", "<rx error=\"not now\"/>"});
    EXPECT_TRUE(client.tUnregister(2, error, nullptr)) << error.c_str();
    Parsed p(service.Exchanges().back().text);
    EXPECT_EQ(Child(p.tx, "sid"), nullptr);
    TItemXML* u = Child(p.tx, "Unregister");
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->Atributo("mid").c_str(), "31");
    EXPECT_STREQ(u->Atributo("mode").c_str(), "2");
    EXPECT_NE(Child(*u, "Hardware"), nullptr);
    EXPECT_FALSE(client.tUnregister(2, error, nullptr));
    EXPECT_STREQ(error.c_str(), "not now");
}

TEST_F(FriendsSession, ThePositionSourcesDoorEndsTheSessionWithTheAccount) {
    std::unique_ptr<TClienteAmigos> door = CreaClienteAmigosZPos();
    // The mid in the login answer is needed for what follows, because unregistering without an own
    // id fails before anything is sent.
    service.Answer("Login", {"<rx sid=\"6\"><MyData mid=\"40\"/></rx>"});
    ASSERT_TRUE(door->Login(DString("+34600111222"), error, nerror, nullptr)) << error.c_str();
    EXPECT_EQ(door->LoginId(), 6);
    EXPECT_TRUE(door->Unregister(1, error, nullptr)) << error.c_str();
    // Through this interface a successful unregistration also closes the session; the id goes from
    // 6 to 0 without a separate Logout.
    EXPECT_EQ(door->LoginId(), 0);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"Login", "Unregister"}));
    DString refused;
    // The identifier check works without the service and returns 0 for a refusal: "+123" has too
    // few digits.
    EXPECT_EQ(door->CheckId(DString("+123"), refused), 0);
    EXPECT_STREQ(refused.c_str(), "Error, tel/email too short");
}

// ---- Requests in a session

TEST_F(FriendsSession, AnExpiredSessionLogsInOnceAndRepeatsTheRequestWithTheNewId) {
    LogIn(5);
    // Prepared after the first login has used its answer, so this one is kept for the repeated
    // login and gives a different id.
    service.Answer("Login", {"<rx sid=\"77\"/>"});
    // The first Get is told that its session is not valid (nerror 1) and the second succeeds, so
    // "done" in rx proves that the caller received the repeated answer.
    service.Answer("Get", {"<rx nerror=\"1\"/>", "<rx done=\"yes\"/>"});
    TItemXML tx("tx"), rx("rx");
    tx.Nuevo_Item("Get");
    ASSERT_TRUE(client.TransRecSession(tx, rx, error, nullptr)) << error.c_str();
    EXPECT_STREQ(rx.Atributo("done").c_str(), "yes");
    EXPECT_EQ(client.sid.load(), 77);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"Login", "Get", "Login", "Get"}));
    const auto e = service.Exchanges();
    // The same request went out twice with different ids, 5 before the new login and 77 after it.
    // Repeating it with the old id would simply expire again.
    EXPECT_EQ(e[1].sid, "5");
    EXPECT_EQ(e[3].sid, "77");
    Parsed repeated(e[3].text);
    ASSERT_GE(repeated.tx.Numero_Items(), 1);
    // The session id stands in front of the request's own elements in the repeated document too.
    EXPECT_STREQ(repeated.tx.Item(0).nom.c_str(), "sid");
    EXPECT_EQ(Child(repeated.tx, "sid"), &repeated.tx.Item(0));
    EXPECT_EQ(warnings.Of(TZPosClient::kAvisoSesionCaducada).size(), 1u);
}

TEST_F(FriendsSession, AFailedReLoginFailsTheRequestAndKeepsTheSession) {
    LogIn(5);
    service.Answer("Login", {"<rx error=\"gone\"/>"});
    // A single answer is enough, since the Get must not be repeated once the new login has failed.
    service.Answer("Get", {"<rx nerror=\"1\"/>"});
    TItemXML tx("tx"), rx("rx");
    tx.Nuevo_Item("Get");
    EXPECT_FALSE(client.TransRecSession(tx, rx, error, nullptr));
    // The caller sees why the login failed, not the expired session that caused it.
    EXPECT_STREQ(error.c_str(), "gone");
    // A failed login leaves the old id in place, so a later request can run into the expiry again
    // and retry the login.
    EXPECT_EQ(client.sid.load(), 5);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"Login", "Get", "Login"}));
    const auto w = warnings.Of(TZPosClient::kAvisoFalloRelogin);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("zPos fallo Login tras sesion caducada. gone"), std::string::npos) << w[0];
}

TEST_F(FriendsSession, WithoutAnIdentityAnExpiredSessionIsAnsweredAsItStands) {
    // This test does not log in first, so the client knows no identity it could log in with again.
    service.Answer("Get", {"<rx nerror=\"1\"/>"});
    TItemXML tx("tx"), rx("rx");
    tx.Nuevo_Item("Get");
    // Success here means that an answer arrived. The nerror stays in rx for the caller to
    // evaluate, so true alone does not say that the service accepted the request.
    EXPECT_TRUE(client.TransRecSession(tx, rx, error, nullptr)) << error.c_str();
    EXPECT_STREQ(rx.Atributo("nerror").c_str(), "1");
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"Get"}));
    EXPECT_EQ(service.Exchanges()[0].sid, "0");
}

TEST_F(FriendsSession, ANonNumericErrorNumberFailsTheRequest) {
    LogIn(5);
    service.Answer("Get", {"<rx nerror=\"one\"/>"});
    TItemXML tx("tx"), rx("rx");
    tx.Nuevo_Item("Get");
    // "one" cannot be read as a number, so it is not taken for an expired session: no new login
    // follows, the Get is not repeated and the session stays at 5.
    EXPECT_FALSE(client.TransRecSession(tx, rx, error, nullptr));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(client.sid.load(), 5);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"Login", "Get"}));
}

// ---- Documents and answer evaluations

TEST(FriendsDocuments, AnElementWithoutValueOrChildrenIsWrittenAsAnEmptyAttribute) {
    TItemXML tx("tx");
    tx.Anyade_Item_Int("sid", 4);
    // An item with neither value nor children cannot be told from an empty attribute, so the
    // writer produces Get="" and not an element of its own.
    tx.Nuevo_Item("Get");
    TZPosClient client;
    client.posCounter = 17;
    // With true the update carries the current counter, 17 here, in contrast to the login, which
    // sends 0.
    client.AddFriendsUpdate(tx, true);
    DString text;
    TParserXML writer;
    ASSERT_TRUE(writer.Guarda_String(text, tx));
    const std::string s = text.c_str();
    EXPECT_NE(s.find("Get=\"\""), std::string::npos) << s;
    EXPECT_NE(s.find("<FriendsUpdate"), std::string::npos) << s;
    EXPECT_NE(s.find("posCounter=\"17\""), std::string::npos) << s;
}

TEST(FriendsDocuments, MyDataTakesTheMaskOnlyWhenPresent) {
    TZPosClient client;
    TItemXML a("MyData");
    a.Anyade_Item("name", "Ann");
    a.Anyade_Item("descr", "walker");
    a.Anyade_Item("facebook", "fb/1");
    a.Anyade_Item("icon", "i.png");
    a.Anyade_Item("intTel", "+1555");
    a.Anyade_Item("currency", "EUR");
    a.Anyade_Item_Int("mid", 5);
    a.Anyade_Item_Int("nFiles", 2);
    a.Anyade_Item_Int("flags", 1);
    ASSERT_TRUE(client.ParseMyData(a));
    const TZPosMyData d = client.MyData();
    EXPECT_STREQ(d.name.c_str(), "Ann");
    EXPECT_STREQ(d.descr.c_str(), "walker");
    EXPECT_STREQ(d.facebook.c_str(), "fb/1");
    EXPECT_STREQ(d.icon.c_str(), "i.png");
    EXPECT_STREQ(d.intTel.c_str(), "+1555");
    EXPECT_STREQ(d.currency.c_str(), "EUR");
    EXPECT_EQ(d.mid, 5);
    EXPECT_EQ(d.nFiles, 2);
    EXPECT_EQ(d.flags, 1);
    // With no mask in the answer the client holds 0xFFFF, the sixteen low bits set.
    EXPECT_EQ(client.maskNotify.load(), 0xFFFF);
    // The same element is parsed a second time with the mask added, so the change to 12 can come
    // from that attribute alone.
    a.Anyade_Item_Int("maskNotify", 12);
    ASSERT_TRUE(client.ParseMyData(a));
    EXPECT_EQ(client.maskNotify.load(), 12);
}

TEST(FriendsDocuments, TheCommonAnswerStoresTheFriendsAndTheMessageCounterAndResetDropsThem) {
    TZPosClient client;
    client.sid = 8;
    // Neither 0 nor 1, so the value of 1 after the reset is visibly written by it.
    client.posCounter = 30;
    TItemXML rx;
    TParserXML parser;
    ASSERT_TRUE(parser.Lee_String("<rx><Friends><f id=\"1\"/><f id=\"2\"/></Friends><Messages msgCounter=\"6\"/></rx>",
                                  rx, nullptr));
    client.ParseCommonAnswer(rx);
    EXPECT_EQ(client.msgCounter.load(), 6);
    {
        // FriendsAnswer returns a pointer into data guarded by this lock, so it is held for as
        // long as the pointer is used. The inner braces release it before ResetSession drops the
        // answer.
        TCriticalSectionZVKEntra l(&client.Lock());
        ASSERT_NE(client.FriendsAnswer(), nullptr);
        EXPECT_STREQ(client.FriendsAnswer()->nom.c_str(), "Friends");
        EXPECT_EQ(client.FriendsAnswer()->Cuenta_Items("f"), 2);
    }
    // The answer keeps an empty node in the element's place.
    TItemXML* left = rx.Busca_Item("Friends");
    EXPECT_EQ(left, nullptr);
    // The friends are moved out of rx, not copied: it still counts two items, but the first has
    // lost its name and its children. Code that reads rx after this call no longer finds the
    // friends there.
    EXPECT_EQ(rx.Numero_Items(), 2);
    EXPECT_EQ(rx.Item(0).Numero_Items(), 0);

    client.ResetSession();
    EXPECT_EQ(client.sid.load(), 0);
    // The counter returns to 1 and not to 0, the value a login sends.
    EXPECT_EQ(client.posCounter.load(), 1);
    EXPECT_EQ(client.FriendsAnswer(), nullptr);
    // The message counter survives the reset, unlike the session id and the stored friends.
    EXPECT_EQ(client.msgCounter.load(), 6);
}

} // namespace
