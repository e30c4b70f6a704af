// The web account client against a loopback web-account service: the enciphered parameters, the answers
// it accepts and refuses, the session refresh, the asynchronous login and what the login page is told.
#include "model/interfaces/dispatch_numbers.h"
#include "online/web_account.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/program_language.h"
#include "graphics/image_url.h"
#include "online/credentials.h"
#include "online/file_download.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "web_account_service.h"

namespace {

using web_account_test::Service;
using web_account_test::Viewer;

// A complete accepted answer: an empty errorMsg and a session id make it a login. The timeout of
// 60000 is the figure that the refresh test counts in ticks.
constexpr const char* kLoginOk = R"({"errorMsg":"","sessionId":"S-1","Token":"T-1","timeout":60000})";

// The tick that Reloj hands to the client. The refresh test moves it by hand, so a minute passes
// without waiting; being unsigned and 32 bits wide, it also wraps as a real tick counter does.
uint32_t g_ahora = 1000;
uint32_t Reloj() {
    return g_ahora;
}

// Each test gets a new service, but the clock, the cancelled flag and Config() are shared by the
// whole process, so TearDown clears what a test may have left in them for the next one.
class WebAccount : public ::testing::Test {
protected:
    void TearDown() override {
        MySarvikClient::SetReloj(nullptr);
        MySarvikClient::resetUserCancelled();
        // These fields are filled in two ways, by tests that set the user themselves and by logins
        // that the client stores. Both kinds are emptied here.
        Config().MySarvikPass = "";
        Config().MySarvikUser = "";
        Config().MySarvikToken = "";
        Config().MySarvikSecretToken = "";
        Config().MySarvikRemember = false;
        Config().MySarvikIsFaceBookLogin = false;
    }
    Service service;
};

// The tail that each full request expected in these tests ends with. The language is read at the
// moment of the call, so the expectation follows the current setting rather than a fixed number.
std::string Sufijo() {
    return "&version=300&Device_product=Sarvik&lang=" + std::to_string(int(Config().num_idioma));
}

TEST_F(WebAccount, TheParametersAreEncodedAndEncipheredIntoASecureAddress) {
    service.AnswerAlways(kLoginOk);
    MySarvikClient c(nullptr);
    DString error;
    // Both values hold characters that have a meaning in a query. Left unencoded, the & in
    // "ana&co" would end the usr field and start another one.
    ASSERT_TRUE(c.Login("ana&co", "p&w=d %x", DString(), DString(), error, false)) << error.c_str();
    ASSERT_EQ(service.Requests().size(), 1u);
    // Each reserved character is encoded once: & gives %26, = gives %3D, the space gives %20
    // rather than a plus sign, and the literal % gives %25.
    EXPECT_EQ(service.Requests()[0], "func=LOGINCHECK&usr=ana%26co&pwd=p%26w%3Dd%20%25x" + Sufijo());
    EXPECT_TRUE(c.IsLoggedIn());
    EXPECT_STREQ(c.GetSessionId().c_str(), "S-1");
    EXPECT_STREQ(c.GetToken().c_str(), "T-1");
    // Nothing of the request is readable in the address.
    const std::string path = service.server.Received()[0].path;
    // A search backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(path.rfind("/login?par=", 0), 0u);
    EXPECT_EQ(path.find("ana"), std::string::npos);
    EXPECT_EQ(path.find("LOGINCHECK"), std::string::npos);
}

TEST_F(WebAccount, ThePayloadKeyIsASettingAndNoRequestReachesTheLog) {
    // The folder is declared before the log so that, with destructors running in reverse order,
    // the capture ends before the folder holding its file goes.
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    SetClavePayloadWeb("another shared key of the server");
    service.AnswerAlways(kLoginOk);
    MySarvikClient c(nullptr);
    DString error;
    // The result is kept and checked only after the key has been put back, so that the check does
    // not come between the two logins.
    const bool ok = c.Login("ana", "secret-pw", DString(), DString(), error, false);
    MySarvikClient asincrono(nullptr);
    ASSERT_TRUE(asincrono.Login("ana", "secret-pw", DString(), DString(), error, true));
    EXPECT_TRUE(test_support::WaitUntil([&] { return asincrono.IsLoggedIn(); }));
    // The key is shared by the process, so it is put back once the asynchronous login has been
    // waited for, and before the ASSERT_EQ below, which may leave the test early.
    SetClavePayloadWeb(nullptr);
    EXPECT_TRUE(ok) << error.c_str();
    ASSERT_EQ(service.Requests().size(), 2u);
    EXPECT_EQ(service.Requests()[0].rfind("func=LOGINCHECK&usr=ana&pwd=secret-pw", 0), 0u);
    const std::string t = log.Text();
    // Three traces are looked for: the enciphered parameter, the path of the address and the plain
    // password. Both the synchronous and the asynchronous login have run by now.
    EXPECT_EQ(t.find("par="), std::string::npos) << t;
    EXPECT_EQ(t.find("/login"), std::string::npos) << t;
    EXPECT_EQ(t.find("secret-pw"), std::string::npos) << t;
}

TEST_F(WebAccount, TheAddressIsHttpsByDefault) {
    // With no base address set, the client must build the address from the configured server name
    // and put https in front. Only the text is compared; nothing is sent.
    SetBaseUrlOrvanWeb(nullptr);
    EXPECT_EQ(std::string(MySarvikClient::UrlLogin().c_str()),
              "https://" + std::string(Config().ServidorWeb()) + "/login?");
    // Points the client at the loopback service again, as it was when the test began.
    SetBaseUrlOrvanWeb(service.server.Base().c_str());
}

TEST_F(WebAccount, AnEmptyPasswordWithoutSocialModeSendsNothing) {
    MySarvikClient c(nullptr);
    DString error;
    EXPECT_FALSE(c.Login("ana", "", DString(), DString(), error, false));
    EXPECT_FALSE(c.Login("", "pw", DString(), DString(), error, false));
    // Counts what reached the server at all, so it shows that both logins were refused before any
    // connection was made.
    EXPECT_EQ(service.server.Requests(), 0);
}

TEST_F(WebAccount, LoginAnswersTheClientRefuses) {
    // ERROR= hands over the text after it, here "bad". JSON that parses but brings no usable
    // session id fails with an empty error, also when its fields have the wrong types. What is not
    // a JSON object, or nests 10000 arrays deep, gives kErrorRespuesta.
    struct Case {
        std::string body;
        const char* error; // null: any non-empty text
    } cases[] = {
        {"raw:ERROR=bad", "bad"},
        {R"({"errorMsg":"Wrong password","sessionId":"S-9"})", "Wrong password"},
        {R"({"errorMsg":"","Token":"T-9"})", ""},
        {"raw:not enciphered at all", MySarvikClient::kErrorRespuesta},
        {"this is not JSON", MySarvikClient::kErrorRespuesta},
        {"[1,2]", MySarvikClient::kErrorRespuesta},
        {std::string(10000, '[') + std::string(10000, ']'), MySarvikClient::kErrorRespuesta},
        {R"({"errorMsg":5,"sessionId":["S"],"timeout":"x"})", ""},
    };
    // Each round first logs in properly and then gets the bad answer on the same client, so that
    // it can show that the earlier session survives.
    for (const Case& k : cases) {
        service.AnswerAlways(kLoginOk);
        MySarvikClient c(nullptr);
        DString error;
        ASSERT_TRUE(c.Login("ana", "pw", DString(), DString(), error, false));
        service.AnswerAlways(k.body);
        // Cleared so that the text compared below can come only from the refused login.
        error = "";
        EXPECT_FALSE(c.Login("ana", "pw", DString(), DString(), error, false)) << k.body.substr(0, 40);
        EXPECT_STREQ(error.c_str(), k.error) << k.body.substr(0, 40);
        EXPECT_TRUE(c.IsLoggedIn()) << "a refused answer does not log out";
    }
    // A first answer without a session id is no login.
    service.AnswerAlways(R"({"errorMsg":"","Token":"T-9"})");
    // The clients of the loop already had a session. This new one has none to fall back on, so the
    // missing session id must leave it logged out.
    MySarvikClient c(nullptr);
    DString error;
    EXPECT_FALSE(c.Login("ana", "pw", DString(), DString(), error, false));
    EXPECT_FALSE(c.IsLoggedIn());
}

TEST_F(WebAccount, TheSessionIsRefreshedOnlyOnceItsTimeoutHasPassed) {
    // Installed before the login, because the client notes the time of the login and later
    // measures the timeout from it.
    MySarvikClient::SetReloj(&Reloj);
    g_ahora = 1000;
    service.AnswerAlways(kLoginOk);
    MySarvikClient c(nullptr);
    DString error;
    ASSERT_TRUE(c.Login("ana", "pw", DString(), DString(), error, false));
    // 59999 ticks after the login, one short of the timeout: the call succeeds without a request,
    // and the count stays at 1.
    g_ahora = 1000 + 60000 - 1;
    EXPECT_TRUE(c.RefreshSession());
    EXPECT_EQ(service.Requests().size(), 1u);
    // Exactly 60000 ticks after the login already counts as expired, so the client asks again.
    g_ahora = 1000 + 60000;
    EXPECT_TRUE(c.RefreshSession());
    ASSERT_EQ(service.Requests().size(), 2u);
    // The refresh is an ordinary login repeated with the user and password that the client kept
    // from the first one.
    EXPECT_EQ(service.Requests()[1], "func=LOGINCHECK&usr=ana&pwd=pw" + Sufijo());
    // The tick counter wraps: the session stays fresh across it.
    g_ahora = 0xFFFFFF00u;
    // The jump is far beyond the timeout, so this makes the third request and starts a new period
    // just below the wrap.
    ASSERT_TRUE(c.RefreshSession());
    // In 32-bit arithmetic 0x100 - 0xFFFFFF00 is 0x200, that is 512 ticks, well under 60000.
    // Comparing against an absolute expiry time instead could take the session for expired, and a
    // fourth request would show it.
    g_ahora = 0x100;
    EXPECT_TRUE(c.RefreshSession());
    EXPECT_EQ(service.Requests().size(), 3u);
}

TEST_F(WebAccount, TheAsynchronousLoginCompletesOnTheDownloadThread) {
    // Atomic because the test thread sets it while the gate reads it from the service's side.
    std::atomic<bool> release{false};
    // Holds the answer back until the test releases it. Without this the login might finish before
    // the check that it is still pending.
    service.gate = [&] { test_support::WaitUntil([&] { return release.load(); }); };
    service.AnswerAlways(kLoginOk);
    MySarvikClient c(nullptr);
    DString error;
    // With the last argument true the result says only that the login was started; its outcome has
    // to be polled for below.
    ASSERT_TRUE(c.Login("ana", "pw", DString(), DString(), error, true));
    EXPECT_FALSE(c.IsLoggedIn()) << "the answer has not come yet";
    release = true;
    ASSERT_TRUE(test_support::WaitUntil([&] { return c.IsLoggedIn(); }));
    EXPECT_STREQ(c.GetSessionId().c_str(), "S-1");
    EXPECT_TRUE(c.UltimoError().IsEmpty());
}

TEST_F(WebAccount, AClientDeletedBeforeItsAsynchronousAnswerIsNotWrittenTo) {
    std::atomic<bool> release{false};
    service.gate = [&] { test_support::WaitUntil([&] { return release.load(); }, std::chrono::seconds(5)); };
    service.AnswerAlways(kLoginOk);
    {
        MySarvikClient c(nullptr);
        DString error;
        ASSERT_TRUE(c.Login("ana", "pw", DString(), DString(), error, true));
        // Waits until the request has reached the server, so the client is destroyed with an
        // answer pending and not before anything was sent.
        ASSERT_TRUE(test_support::WaitUntil([&] { return service.server.Requests() == 1; }));
        // Released just before the scope ends, so that the answer and the destructor of the client
        // run close together.
        release = true;
    }
    // The address sanitizer reports a write into the deleted client, should one happen.
    SUCCEED();
}

TEST_F(WebAccount, NewUserAndReminderFailOnAnAnswerThatDoesNotParse) {
    MySarvikClient c(nullptr);
    DString mensaje, error;
    service.AnswerAlways("garbage");
    EXPECT_FALSE(c.NewUser("ana", "pw", "Ana", "Ruiz", "", true, mensaje, error));
    EXPECT_STREQ(error.c_str(), MySarvikClient::kErrorRespuesta);
    EXPECT_FALSE(c.RememberPassword("ana", mensaje, error));
    EXPECT_STREQ(error.c_str(), MySarvikClient::kErrorRespuesta);
    // The registration answer spells the field "Msg" and the reminder below "msg"; both have to
    // reach mensaje.
    service.AnswerAlways(R"({"errorMsg":"","Msg":"Welcome"})");
    ASSERT_TRUE(c.NewUser("ana", "p w", "Ana M", "Ruiz", "", true, mensaje, error));
    EXPECT_STREQ(mensaje.c_str(), "Welcome");
    service.AnswerAlways(R"({"errorMsg":"","msg":"Sent"})");
    ASSERT_TRUE(c.RememberPassword("ana", mensaje, error));
    EXPECT_STREQ(mensaje.c_str(), "Sent");
    const auto r = service.Requests();
    // The two calls answered with garbage were sent as well, so the well-formed exchanges are the
    // third and fourth requests.
    ASSERT_EQ(r.size(), 4u);
    // The empty fifth argument leaves no field in the form, while the true newsletter flag goes
    // out as 1.
    EXPECT_EQ(r[2], "func=NEWUSER&usr=ana&pwd=p%20w&nombre=Ana%20M&apellidos=Ruiz&aceptar=1&newsletter=1" + Sufijo());
    EXPECT_EQ(r[3], "func=REMEMBERPASSWORD&usr=ana" + Sufijo());
}

TEST_F(WebAccount, ARegistrationWhoseLoginFailsAsksToRetryTheRegistration) {
    Viewer v;
    Config().MySarvikUser = "ana";
    // Answers by the kind of request: the registration is accepted and the login that Register
    // makes after it is refused with "nope".
    service.Answer([](const std::string& p) {
        return p.rfind("func=NEWUSER", 0) == 0 ? R"({"errorMsg":"","Msg":""})" : R"({"errorMsg":"nope"})";
    });
    MySarvikClient& c = Cuenta_Web_Visor(v);
    // The text carries no user name; that one comes from Config(). Names end in !@, which lets
    // them hold spaces, while the password here ends at the space.
    EXPECT_TRUE(c.Register("/pwd=pw /name=Ana!@ /surname=Ruiz!@ /newsletter=0 /rememberRegister=0"));
    const auto texts = v.Texts(COMANDA_LOGIN);
    ASSERT_FALSE(texts.empty());
    // Only the last login command counts, since the page may have been told other things before.
    // It has to carry both the server's text and the mark to retry the registration.
    EXPECT_NE(texts.back().find(" /msg=nope!@ /retryNewRegister=1/remember=0"), std::string::npos) << texts.back();
    EXPECT_TRUE(v.events.empty());
}

TEST_F(WebAccount, ASuccessfulRegistrationIsReportedAndRemembered) {
    Viewer v;
    Config().MySarvikUser = "ana";
    service.Answer([](const std::string& p) {
        return p.rfind("func=NEWUSER", 0) == 0 ? std::string(R"({"errorMsg":"","Msg":""})") : std::string(kLoginOk);
    });
    MySarvikClient& c = Cuenta_Web_Visor(v);
    EXPECT_TRUE(c.Register("/pwd=pw /name=Ana!@ /surname=Ruiz!@ /newsletter=1 /rememberRegister=1"));
    EXPECT_EQ(v.events, std::vector<std::string>{"MySarvikRegistration"});
    EXPECT_TRUE(c.IsLoggedIn());
    // The login after the registration stores its password, since rememberRegister=1 was asked
    // for, and marks the account as an ordinary one.
    EXPECT_STREQ(Config().MySarvikPass.d_str().c_str(), "pw");
    EXPECT_TRUE(bool(Config().MySarvikRemember));
    EXPECT_FALSE(bool(Config().MySarvikIsFaceBookLogin));
}

TEST_F(WebAccount, TheReminderTellsTheLoginPageItsOutcome) {
    Viewer v;
    Config().MySarvikUser = "ana";
    MySarvikClient& c = Cuenta_Web_Visor(v);
    // A text from the server is passed on as it is, whether it reports success or an error. Only
    // when there is none does a {H...} text take its place, a different one for success and for
    // failure.
    struct Case {
        const char* body;
        const char* msg;
    } cases[] = {
        {R"({"errorMsg":"","msg":""})", " /msg={H942}!@"},
        {R"({"errorMsg":"","msg":"Mail sent"})", " /msg=Mail sent!@"},
        {"raw:ERROR=", " /msg={H943}!@"},
        {R"({"errorMsg":"Unknown user"})", " /msg=Unknown user!@"},
    };
    for (const Case& k : cases) {
        // Dropped so that the single command counted below belongs to this round.
        v.commands.clear();
        service.AnswerAlways(k.body);
        // True even for the failed reminders: the outcome travels in the command to the page, not
        // in the return value.
        EXPECT_TRUE(c.RememberPasswordCommand());
        const auto texts = v.Texts(COMANDA_LOGIN);
        ASSERT_EQ(texts.size(), 1u) << k.body;
        EXPECT_EQ(texts[0].rfind(k.msg, 0), 0u) << texts[0];
    }
}

TEST_F(WebAccount, ASocialLoginWithoutAConnectionIsLogged) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    Viewer v;
    MySarvikClient& c = Cuenta_Web_Visor(v);
    c.SetFacebookMode(true);
    DString error;
    // In social mode empty credentials are no error: the call returns true, yet no request goes
    // out, as the next check shows.
    EXPECT_TRUE(c.Login("", "", DString(), DString(), error, false));
    EXPECT_EQ(service.server.Requests(), 0);
    // This client has no viewer at all, unlike the first. Between them the two calls must leave
    // both texts checked below in the log.
    MySarvikClient sin_visor(nullptr);
    sin_visor.ConnectFacebookLoginCallback();
    const std::string t = log.Text();
    EXPECT_NE(t.find("MySarvikClient::ConnectFacebookLoginCallback sin connex"), std::string::npos) << t;
    EXPECT_NE(t.find("MySarvikClient::ConnectFacebookLoginCallback fe ko"), std::string::npos) << t;
}

TEST_F(WebAccount, ASocialLoginSendsTheSocialFormAndIsStored) {
    Viewer v;
    service.AnswerAlways(kLoginOk);
    MySarvikClient& c = Cuenta_Web_Visor(v);
    c.SetFacebookMode(true);
    DString error;
    ASSERT_TRUE(c.Login("ana@example.org", "fb123", DString("t"), DString("s"), error, false)) << error.c_str();
    // The user goes out as facebook_email and the password as facebook_id; the two token arguments
    // do not appear in the request.
    EXPECT_EQ(service.Requests()[0],
              "func=FB_LOGINCHECK&facebook_email=ana%40example.org&facebook_id=fb123" + Sufijo());
    // The social login is kept in the same fields as an ordinary one, so the flag is what tells
    // them apart.
    EXPECT_STREQ(Config().MySarvikUser.d_str().c_str(), "ana@example.org");
    EXPECT_TRUE(bool(Config().MySarvikIsFaceBookLogin));
    EXPECT_STREQ(Config().MySarvikPass.d_str().c_str(), "fb123");
}

TEST_F(WebAccount, TheUserCancelledFlagIsSetAndResetByTheEntry) {
    Viewer v;
    // A cancelled login returns false, but the viewer's client is created all the same.
    EXPECT_FALSE(Login_MySarvik(v, " /userCancelled"));
    EXPECT_TRUE(MySarvikClient::userHasCancelled());
    EXPECT_TRUE(v.cuenta_web);
    // Any call without the cancelled mark clears the flag again; its own result does not matter
    // here.
    Login_MySarvik(v, " /other");
    EXPECT_FALSE(MySarvikClient::userHasCancelled());
}

TEST_F(WebAccount, TheTrackUploadUsesTheViewersClient) {
    Viewer v;
    service.AnswerAlways(kLoginOk);
    TServiciosCompartirTrack servicios;
    TCuentaWebTrack* cuenta = servicios.Cuenta();
    ASSERT_TRUE(cuenta);
    EXPECT_FALSE(cuenta->IsLoggedIn());
    Config().MySarvikUser = "ana";
    DString error;
    // The user comes from Config() and the password from the text, so this is a full login with
    // one request.
    EXPECT_TRUE(cuenta->ServiceAuth(" /pwd=pw ", "", error)) << error.c_str();
    EXPECT_TRUE(cuenta->IsLoggedIn());
    EXPECT_STREQ(cuenta->GetSessionId().c_str(), "S-1");
    EXPECT_STREQ(cuenta->GetToken().c_str(), "T-1");
    EXPECT_TRUE(Autentica_Proveedor_Track(servicios, "MySarvik", nullptr, ""));
    EXPECT_EQ(service.Requests().size(), 1u) << "a logged-in account is not asked again";
}

} // namespace
