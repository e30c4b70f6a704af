// The service credentials: login state and names, the cloud-storage authorisation with the user's answer,
// the login page, and logging out of one service or of all.
#include "model/interfaces/dispatch_numbers.h"
#include "online/credentials.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "online/cloud_storage.h"
#include "online/web_account.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "web_account_service.h"

namespace {

using web_account_test::Service;
using web_account_test::Viewer;

// Addresses passed to Abre, in call order. The browser hook is a plain function pointer and can
// carry no state of its own, so the record has to be global, and SetUp empties it before each
// test.
std::vector<std::string> g_abiertas;
bool Abre(const char* url) {
    g_abiertas.push_back(url);
    return true;
}

// The tests write straight into the shared Config(), because Credentials reads its state from
// there. Whatever a test stores would therefore reach the next one without TearDown; a test that
// sets a further field must add it to that list.
class CredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_abiertas.clear();
        Credentials::SetAbreNavegador(&Abre);
    }
    void TearDown() override {
        Credentials::SetAbreNavegador(nullptr);
        TConfig& c = Config();
        c.MySarvikPass = "";
        c.MySarvikUser = "";
        c.MySarvikToken = "";
        c.MySarvikSecretToken = "";
        c.MySarvikRemember = false;
        c.MySarvikIsFaceBookLogin = false;
        c.DropBoxToken2 = "";
        c.DropBoxSecretToken2 = "";
        c.GPRS_Sending_Email = "";
        c.GPRS_Sending_Config_Ok = false;
        // A default-built set drops the loopback address that a test may have installed. That
        // server is a local of the test body and is already gone when TearDown runs.
        SetServidoresNube(TServidoresNube());
    }
};

TEST_F(CredentialsTest, TheThreeServicesInTheirOrder) {
    VectorP<DString> s;
    Credentials::GetCredentialServices(s);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_STREQ(s[0]->c_str(), "Dropbox");
    EXPECT_STREQ(s[1]->c_str(), "MySarvik");
    EXPECT_STREQ(s[2]->c_str(), "Zezave");
}

// Each service derives its state from other fields: an identity plus its confirmation, both halves
// of a token pair, or a password. The same object changes its answer once Config() changes, so the
// state is read at each call and not kept from construction.
TEST_F(CredentialsTest, LoginStateOfEachService) {
    TConfig& c = Config();
    Credentials zezave("Zezave", nullptr);
    c.GPRS_Sending_Email = "+34600000000";
    EXPECT_FALSE(zezave.IsLogIn()) << "an identity not yet confirmed";
    c.GPRS_Sending_Config_Ok = true;
    EXPECT_TRUE(zezave.IsLogIn());
    EXPECT_STREQ(zezave.GetLogin().c_str(), "+34600000000");

    Credentials dropbox("Dropbox", nullptr);
    c.DropBoxToken2 = "t";
    EXPECT_FALSE(dropbox.IsLogIn());
    c.DropBoxSecretToken2 = "s";
    EXPECT_TRUE(dropbox.IsLogIn());
    // The cloud service has no user name to show; its login is a text from the program's language
    // table.
    EXPECT_STREQ(dropbox.GetLogin().c_str(), IdiomaGPS().menu[Credentials::kTextoNombreNube].c_str());

    Credentials cuenta("MySarvik", nullptr);
    EXPECT_FALSE(cuenta.IsLogIn());
    c.MySarvikPass = "pw";
    EXPECT_TRUE(cuenta.IsLogIn()) << "without a viewer: a stored password";
    // The password "pw" is still stored here, yet the answer turns to false: once there is a
    // viewer, the stored password no longer decides.
    Viewer v;
    EXPECT_FALSE(Credentials("MySarvik", &v).IsLogIn()) << "with a viewer: its client's login";
}

// A name outside the three must fail in each operation without side effects. The viewer's three
// records stay empty, so neither a question nor a command got through, not even from Logout.
TEST_F(CredentialsTest, AFourthNameIsNoService) {
    Viewer v;
    Credentials otro("Other", &v);
    EXPECT_FALSE(otro.IsLogIn());
    EXPECT_TRUE(otro.GetLogin().IsEmpty());
    EXPECT_FALSE(otro.SetLogin("x"));
    DString error;
    EXPECT_FALSE(otro.ServiceAuth("", "/pwd=x ", true, false, error));
    otro.Logout();
    EXPECT_TRUE(v.boxes.empty());
    EXPECT_TRUE(v.commands.empty());
    EXPECT_TRUE(v.grouped.empty());
}

// The fourth argument is the remember choice, the fifth the social-login mark. With remember false
// the password "new" and the mark are both dropped although they were passed; with remember true
// the same values are stored.
TEST_F(CredentialsTest, SavingWithoutRememberOnlyTurnsRememberOff) {
    TConfig& c = Config();
    c.MySarvikPass = "kept";
    c.MySarvikRemember = true;
    Credentials("MySarvik", nullptr).SaveLoginData("new", "t", "s", false, true);
    EXPECT_FALSE(bool(c.MySarvikRemember));
    EXPECT_STREQ(c.MySarvikPass.d_str().c_str(), "kept");
    EXPECT_FALSE(bool(c.MySarvikIsFaceBookLogin));
    Credentials("MySarvik", nullptr).SaveLoginData("new", "t", "s", true, true);
    EXPECT_STREQ(c.MySarvikPass.d_str().c_str(), "new");
    EXPECT_STREQ(c.MySarvikToken.d_str().c_str(), "t");
    EXPECT_TRUE(bool(c.MySarvikIsFaceBookLogin));
}

TEST_F(CredentialsTest, AFailedLoginOpensTheLoginPageAndForgetsThePassword) {
    Service service;
    service.AnswerAlways(R"({"errorMsg":"Wrong password"})");
    Viewer v;
    // The old password is needed for the check that it is forgotten: with nothing stored, the
    // later IsEmpty would hold even if ServiceAuth cleared nothing.
    Config().MySarvikUser = "ana";
    Config().MySarvikPass = "old";
    DString error;
    // The answer is the login page's: the command record was handed over.
    EXPECT_TRUE(Credentials("MySarvik", &v).ServiceAuth(" /command=200", " /pwd=pw ", false, false, error));
    EXPECT_FALSE(Credentials("MySarvik", &v).IsLogIn());
    EXPECT_TRUE(Config().MySarvikPass.d_str().IsEmpty());
    const auto texts = v.Texts(COMANDA_LOGIN);
    ASSERT_EQ(texts.size(), 1u);
    const std::string& t = texts[0];
    EXPECT_NE(t.find(" /msg=Wrong password!@ /retryUserLogin=1"), std::string::npos) << t;
    EXPECT_NE(t.find(" /showNewRegister:50003 /showRememberPassword:50004"), std::string::npos) << t;
    const std::string fin = " /command=200 /service=MySarvik";
    // Were the text shorter than the expected ending, the unsigned subtraction below would wrap
    // round and substr would throw; the assertion ends the test first.
    ASSERT_GE(t.size(), fin.size());
    EXPECT_EQ(t.substr(t.size() - fin.size()), fin) << t;
}

// The same authorisation runs twice, first refused and then accepted. It fetches a request token,
// opens the authorisation page with it, asks the user, and only after a yes keeps the access pair.
TEST_F(CredentialsTest, CloudAuthorisationStoresTheAccessPairEnciphered) {
    test_support::LoopbackHttpServer servidor(std::map<std::string, std::string>{
        {"/1/oauth/request_token", "oauth_token=rt1&oauth_token_secret=rts1"},
        {"/1/oauth/access_token", "oauth_token=ACCESS7&oauth_token_secret=SECRET8"}});
    TServidoresNube s;
    // The two addresses serve different steps: web only ends up in the text given to the browser
    // hook, so it needs no server, while the token requests go to api, the loopback server.
    s.web = "https://web.example";
    s.api = servidor.Base().c_str();
    SetServidoresNube(s);
    Viewer v;
    v.answer = 7;
    DString error;
    // A refusal returns false with the text "noerror" and stores nothing, although the page has
    // already been opened with the token rt1 from the first reply.
    EXPECT_FALSE(Credentials("Dropbox", &v).ServiceAuth("", "", false, false, error));
    EXPECT_STREQ(error.c_str(), "noerror");
    EXPECT_TRUE(Config().DropBoxToken2.d_str().IsEmpty());
    ASSERT_EQ(g_abiertas.size(), 1u);
    EXPECT_EQ(g_abiertas[0], "https://web.example/1/oauth/authorize?oauth_token=rt1");
    ASSERT_EQ(v.boxes.size(), 1u);
    EXPECT_EQ(v.boxes[0].text, IdiomaGPS().menu[Credentials::kTextoAutorizado].c_str());
    EXPECT_EQ(v.boxes[0].flags, 20u);

    v.answer = 6;
    // The refused round left "noerror" in the string, and the assertion below prints it; clearing
    // it keeps an old text out of a failure message.
    error = "";
    ASSERT_TRUE(Credentials("Dropbox", &v).ServiceAuth("", "", false, false, error)) << error.c_str();
    EXPECT_STREQ(Config().DropBoxToken2.d_str().c_str(), "ACCESS7");
    EXPECT_STREQ(Config().DropBoxSecretToken2.d_str().c_str(), "SECRET8");
    EXPECT_TRUE(Credentials("Dropbox", &v).IsLogIn());
    // The values in memory are readable, so only the file can show the enciphering. Without a
    // successful Flush the searches below could pass merely because the pair was not written yet.
    ASSERT_TRUE(Config().Flush());
    const std::string fichero = test_support::Slurp(Config().Nombre());
    EXPECT_EQ(fichero.find("ACCESS7"), std::string::npos);
    EXPECT_EQ(fichero.find("SECRET8"), std::string::npos);
    EXPECT_TRUE(v.Texts(COMANDA_LOGIN).empty()) << "a cloud login opens no login page";
}

// The viewer's records add up over the calls: the refused and the accepted cloud logout make two
// boxes, and the friends logout must leave that count at 2 and add just its grouped command.
TEST_F(CredentialsTest, LogoutAsksForTheFirstTwoAndRunsTheFriendsCommandForTheThird) {
    TConfig& c = Config();
    Viewer v;
    c.DropBoxToken2 = "t";
    c.DropBoxSecretToken2 = "s";
    v.answer = 7;
    Credentials("Dropbox", &v).Logout();
    EXPECT_STREQ(c.DropBoxToken2.d_str().c_str(), "t") << "answered no";
    v.answer = 6;
    Credentials("Dropbox", &v).Logout();
    EXPECT_TRUE(c.DropBoxToken2.d_str().IsEmpty());
    EXPECT_TRUE(c.DropBoxSecretToken2.d_str().IsEmpty());
    ASSERT_EQ(v.boxes.size(), 2u);
    EXPECT_EQ(v.boxes[1].text, IdiomaGPS().menu[Credentials::kTextoLogout].c_str());
    EXPECT_EQ(v.boxes[1].flags, 20u);

    Credentials("Zezave", &v).Logout();
    EXPECT_EQ(v.boxes.size(), 2u) << "no question for the friends service";
    EXPECT_EQ(v.grouped, std::vector<int>{3209});
}

TEST_F(CredentialsTest, LoggingOutOfASocialLoginForgetsTheUser) {
    TConfig& c = Config();
    Viewer v;
    Cuenta_Web_Visor(v);
    c.MySarvikUser = "ana@example.org";
    c.MySarvikPass = "fb1";
    c.MySarvikToken = "t";
    c.MySarvikIsFaceBookLogin = true;
    c.MySarvikRemember = true;
    // The answer is left at the viewer's default, which the checks below need to count as consent.
    Credentials("MySarvik", &v).Logout();
    EXPECT_TRUE(c.MySarvikUser.d_str().IsEmpty());
    EXPECT_TRUE(c.MySarvikPass.d_str().IsEmpty());
    EXPECT_TRUE(c.MySarvikToken.d_str().IsEmpty());
    EXPECT_FALSE(bool(c.MySarvikIsFaceBookLogin));
    EXPECT_FALSE(bool(c.MySarvikRemember));
    EXPECT_FALSE(v.cuenta_web);
    // A password login keeps its name.
    c.MySarvikUser = "ana";
    // The logout above has cleared MySarvikIsFaceBookLogin, which makes this second one a password
    // login: the password goes, the name stays.
    c.MySarvikPass = "pw";
    Credentials("MySarvik", &v).Logout();
    EXPECT_STREQ(c.MySarvikUser.d_str().c_str(), "ana");
    EXPECT_TRUE(c.MySarvikPass.d_str().IsEmpty());
}

// An empty name spreads the logout over the three services. Two boxes and one grouped command
// result, since the third service asks nothing.
TEST_F(CredentialsTest, AnEmptyNameLogsOutOfEachServiceWithItsOwnQuestion) {
    TConfig& c = Config();
    Viewer v;
    c.DropBoxToken2 = "t";
    c.DropBoxSecretToken2 = "s";
    c.MySarvikPass = "pw";
    Credentials("", &v).Logout();
    EXPECT_EQ(v.boxes.size(), 2u);
    EXPECT_TRUE(c.DropBoxToken2.d_str().IsEmpty());
    EXPECT_TRUE(c.MySarvikPass.d_str().IsEmpty());
    EXPECT_EQ(v.grouped, std::vector<int>{3209});
}

// With no viewer there is nobody to ask, so ServiceAuth fails and Logout leaves the stored pair
// alone. Reading the login state still works without one, as the state test shows.
TEST_F(CredentialsTest, WithoutAViewerNothingIsLoggedInOrOut) {
    TConfig& c = Config();
    c.DropBoxToken2 = "t";
    c.DropBoxSecretToken2 = "s";
    DString error;
    EXPECT_FALSE(Credentials("Dropbox", nullptr).ServiceAuth("", "", true, false, error));
    Credentials("Dropbox", nullptr).Logout();
    EXPECT_STREQ(c.DropBoxToken2.d_str().c_str(), "t");
}

} // namespace
