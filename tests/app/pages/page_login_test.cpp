// The login and registration page: the option text read, the validation rules, the answer built so that the
// web account client reads the typed values back unchanged whatever they hold, the form modes, the error
// labels, the commands posted to the engine and the typed texts kept across a rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/elements/check_box.h"
#include "app/elements/slider_box.h"
#include "app/elements/text_box.h"
#include "online/login_options.h"
#include "online_fixture.h"
#include "settings/config.h"
#include "tests/test_support/program_log_capture.h"
#include "tests/test_support/temp_folder.h"

namespace {

using namespace onlinetest;

// An address needs text before its last @, then a domain with at least one character on each side
// of a dot. So \"ab@.c\" fails for the empty part before the dot, \"a@b.\" for the one after it,
// and \"a.b@c\" because a dot before the @ does not count.
TEST(LoginOptions, EmailRules) {
    const struct {
        const char* text;
        bool valid;
    } casos[] = {{"a@b.c", true},      {"@b.c", false},   {"ab@.c", false},
                 {"a@b.", false},      {"a@bc", false},   {"", false},
                 {"a.b@c", false},     {"x@y.z.w", true}, {"a@b@c.d", true} /* the last @ counts */,
                 {"ana@mail.es", true}};
    for (const auto& c : casos)
        EXPECT_EQ(EsEmailValido(DString(c.text)), c.valid) << c.text;
    // Six characters is the shortest password accepted, and two the shortest name.
    EXPECT_TRUE(EsPasswordValido(DString("123456")));
    EXPECT_FALSE(EsPasswordValido(DString("12345")));
    // Characters, not bytes: five accented letters are five.
    EXPECT_FALSE(EsPasswordValido(DString("ñññññ")));
    EXPECT_TRUE(EsNombreValido(DString("Al")));
    EXPECT_FALSE(EsNombreValido(DString("A")));
}

TEST(LoginOptions, MarkersEndAtTheirOwnEndMarkers) {
    // The end marker depends on the option. The service, command and formats stop at a blank, so
    // \"MySarvik x\" gives \"MySarvik\". The file, message and provider id stop at !@ and may hold
    // blanks; the page command stops at #@# and the provider name at a single @. The last option
    // has no end marker and runs to the end of the text.
    const TOpcionesLogin o = TOpcionesLogin::Lee(
        DString("/service=MySarvik x /fitx=a b.gpx!@ /msg=Hi there!@ /command=200 more /UICommand=doIt x#@# "
                "/providerId=P 1!@ /showNewRegister:7 /showRememberPassword:0 /formats=gpx|kml /provider=Pr "
                "/providerName=Name x@ /credentials=cr"));
    EXPECT_STREQ(o.service.c_str(), "MySarvik");
    EXPECT_STREQ(o.file.c_str(), "a b.gpx");
    EXPECT_STREQ(o.message.c_str(), "Hi there");
    EXPECT_EQ(o.command, 200);
    EXPECT_STREQ(o.uiCommand.c_str(), "doIt x");
    EXPECT_STREQ(o.providerId.c_str(), "P 1");
    EXPECT_EQ(o.newRegisterId, 7);
    EXPECT_EQ(o.recoveryId, 0);
    EXPECT_STREQ(o.formats.c_str(), "gpx|kml");
    EXPECT_STREQ(o.provider.c_str(), "Pr");
    EXPECT_STREQ(o.providerName.c_str(), "Name x");
    EXPECT_STREQ(o.credentials.c_str(), "cr");
    EXPECT_TRUE(o.EsCuentaWeb());
    // A blank service value, an absent marker, a number that is none.
    const TOpcionesLogin v = TOpcionesLogin::Lee(DString("/service= /command=abc /fitx=unterminated"));
    // The value ends at the blank that follows the marker at once, so it is empty and the options
    // name no web account.
    EXPECT_STREQ(v.service.c_str(), "");
    EXPECT_EQ(v.command, 0);
    // Without its end marker a value takes the rest of the text.
    EXPECT_STREQ(v.file.c_str(), "unterminated");
    EXPECT_FALSE(v.EsCuentaWeb());
}

TEST(LoginOptions, SwitchesCountAlsoAtTheStartOfTheText) {
    // A marker at the very start is found at position 0, which must count as found and not as
    // absent. The two errorFB switches set the same flags as the matching retry options.
    const struct {
        const char* text;
        bool cancelled, register_, login;
    } casos[] = {{"/sendUserCancelled /service=x", true, false, false},
                 {"/service=x /sendUserCancelled", true, false, false},
                 {"/errorFBLogin /service=x", false, false, true},
                 {"/errorFBRegister", false, true, false},
                 {"/retryNewRegister=1", false, true, false},
                 {"/retryUserLogin=1", false, false, true},
                 {"/service=x", false, false, false}};
    for (const auto& c : casos) {
        const TOpcionesLogin o = TOpcionesLogin::Lee(DString(c.text));
        EXPECT_EQ(o.sendUserCancelled, c.cancelled) << c.text;
        EXPECT_EQ(o.retryNewRegister, c.register_) << c.text;
        EXPECT_EQ(o.retryUserLogin, c.login) << c.text;
    }
}

TEST(LoginOptions, TypedValuesComeBackUnchangedAndRewriteNoOption) {
    const TOpcionesLogin o = TOpcionesLogin::Lee(DString("/fitx=track.gpx!@ /providerId=7!@ /providerName=Web@"));
    // Each value tests something that could break the answer: blanks and end markers that would
    // cut a value short, whole options that would be read as real ones, a percent sign, letters of
    // more than one byte, and a lone blank. \"a /remember=1\" written raw would be read back as
    // \"a\" and would switch on an option nobody chose.
    const char* valores[] = {"plain1", "a /remember=1", "x!@ /fitx=evil!@", "a@b", "50% +1", "ñandú #@# /pwd=z", " "};
    for (const char* v : valores) {
        TDatosLogin d;
        d.password = v;
        d.name = v;
        d.surname = v;
        d.registration = true;
        const DString answer = ComponeRespuestaLogin(o, d);
        // The web account client's reading (credentials and registration).
        EXPECT_STREQ(LeeValorLogin(answer, "/pwd=", " ").c_str(), v) << answer.c_str();
        EXPECT_STREQ(LeeValorLogin(answer, "/name=", "!@").c_str(), v);
        EXPECT_STREQ(LeeValorLogin(answer, "/surname=", "!@").c_str(), v);
        // These values come from the chosen data and the engine's options. Finding 1 or evil here
        // would mean that typed text had been read as an option.
        EXPECT_STREQ(answer.GetParam("/remember=", " ").c_str(), "0");
        EXPECT_STREQ(answer.GetParam("/fitx=", "!@").c_str(), "track.gpx");
        EXPECT_STREQ(answer.GetParam("/providerName=", "@").c_str(), "Web");
    }
}

// The engine's own values go back in the answer as they came; one holding another option's marker must
// not be read in place of what the user typed or chose.
TEST(LoginOptions, EchoedOptionValuesStandInForNoTypedValue) {
    // Each text hides a marker of the answer inside an option value. With \"/credentials=/name=x\"
    // a plain search for /name= could stop at x instead of the typed Ana.
    const char* opciones[] = {"/credentials=/name=x", "/formats=/surname=y /provider=/newsletter=1",
                              "/providerId=/name=Eva!@ /fitx=/surname=Mar!@", "/providerName=/pwd=z /name=w@",
                              "/provider=/rememberRegister=1"};
    for (const char* t : opciones) {
        const TOpcionesLogin o = TOpcionesLogin::Lee(DString(t));
        TDatosLogin d;
        d.password = "pw";
        d.name = "Ana";
        d.surname = "Ruiz Gil";
        d.registration = true;
        d.newsletter = false;
        d.rememberRegister = false;
        const DString answer = ComponeRespuestaLogin(o, d);
        EXPECT_STREQ(LeeValorLogin(answer, "/pwd=", " ").c_str(), "pw") << answer.c_str();
        EXPECT_STREQ(LeeValorLogin(answer, "/name=", "!@").c_str(), "Ana") << answer.c_str();
        EXPECT_STREQ(LeeValorLogin(answer, "/surname=", "!@").c_str(), "Ruiz Gil") << answer.c_str();
        EXPECT_STREQ(answer.GetParam("/newsletter=", " ").c_str(), "0") << answer.c_str();
        EXPECT_STREQ(answer.GetParam("/rememberRegister=", " ").c_str(), "0") << answer.c_str();
        // The engine's values themselves still come back.
        EXPECT_TRUE(answer.GetParam("/fitx=", "!@") == o.file) << answer.c_str();
        // The engine expects its own values back as it sent them, so the typed values have to be
        // kept apart without changing these.
        EXPECT_TRUE(answer.GetParam("/credentials=", " ") == o.credentials) << answer.c_str();
    }
}

TEST(LoginOptions, HugeAndBrokenOptionTextsAreReadWithoutHarm) {
    std::string largo(100000, 'x');
    const std::string textos[] = {"/service=" + largo,
                                  "/fitx=" + largo,
                                  "/msg=/msg=/msg=!@!@",
                                  "/command=",
                                  "/showNewRegister:99999999999999999999",
                                  "/fitx=/fitx=/fitx=" + largo};
    for (const std::string& t : textos) {
        const TOpcionesLogin o = TOpcionesLogin::Lee(DString(t.c_str()));
        const DString answer = ComponeRespuestaLogin(o, TDatosLogin());
        // Only asks that reading and composing finish with some text; what these inputs mean is
        // left open.
        EXPECT_GT(answer.strlen(), 0);
    }
    // A number too large for an int gives 0, the id that leaves the registration button hidden,
    // and not a wrapped or cut id.
    EXPECT_EQ(TOpcionesLogin::Lee(DString("/showNewRegister:99999999999999999999")).newRegisterId, 0);
}

// Opens the page from an option text and reads the result in three places: the engine's queue, the
// commands the root page received, and the page's own state.
class LoginPage : public Online {
protected:
    TPageLoginPasswordInputBox* AbreLogin(const char* options) {
        // The last argument is the command the page would send on closing. Tests where the page
        // posts its own answer check that this command has been emptied, so the opener isn't
        // answered twice.
        auto* p = Abre<TPageLoginPasswordInputBox>("TPageLoginPasswordInputBox", {std::string(options)},
                                                   "OrvanEngCommand:675");
        EXPECT_NE(p, nullptr);
        return p;
    }
    // SetValue alone does not stand for typing, so the typed mark is set by hand; the error labels
    // depend on it. ASSERT_NE returns only from this helper, not from the test that called it.
    static void Escribe(TPDAUIEngineElementTextBox* t, const char* text) {
        ASSERT_NE(t, nullptr);
        t->SetValue(DString(text), int(std::strlen(text)), false);
        t->typed = 1;
    }
    void SetUp() override {
        Online::SetUp();
        // The registration test stores a user name in this setting, so each test starts with it
        // empty.
        Config().MySarvikUser = "";
    }
};

TEST_F(LoginPage, RegistrationButtonFollowsItsIdAndAnswersWithIt) {
    TPageLoginPasswordInputBox* sin = AbreLogin("/service=MySarvik /command=200 /showNewRegister:0");
    EXPECT_FALSE(Visible(sin->btnNewRegister));
    // Leaves the first page before the second opens, so that the two don't compete for the
    // commands that follow.
    Envia(sin, "cancel");
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /showNewRegister:7");
    ASSERT_TRUE(Visible(p->btnNewRegister));
    // The command is built by hand so that it carries the button as its sender.
    TPDAUIEngineCommand nuevo(p->btnNewRegister, "newRegister");
    p->OnCommand(nuevo);
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kRegistro);
    EXPECT_EQ(p->sliderMain->GetSelectedIndex(), 1);
    Escribe(p->txtLogin, "ana@mail.es");
    // The password holds an end marker and a slash on purpose: it must come through the page, the
    // queue and the reading unchanged.
    Escribe(p->txtPassword, "secret!@ /x");
    Escribe(p->txtName, "Ana");
    Escribe(p->txtSurname, "Ruiz");
    // Makes the page judge the fields again. OK is enabled although the conditions are not
    // accepted yet, because that is checked only when OK is sent.
    Envia(p, "refreshButtons");
    EXPECT_TRUE(p->btnOk->enabled);
    // Conditions not accepted: a message, and nothing posted.
    Envia(p, "ok");
    auto* caja = Arriba<TPageMessageBox>();
    ASSERT_NE(caja, nullptr);
    EXPECT_STREQ(caja->message.c_str(), Traduce(*p, "{H837}").c_str());
    // Captioned with the program's name.
    EXPECT_FALSE(caja->title.IsEmpty());
    EXPECT_STRNE(caja->title.c_str(), "Un titulo");
    EXPECT_TRUE(Cola().empty());
    Envia(Arriba<TPageMessageBox>(), "cancel");
    // The message box has to be off the stack before the page is asked again; this removes it
    // without waiting for a tick.
    engine->CloseMarkedPages(false);
    p->chkAccepted->checked = 1;
    Envia(p, "ok");
    const std::vector<std::string> cola = Cola();
    ASSERT_EQ(cola.size(), 1u);
    // The answer goes to 7, the registration id, and not to the 200 given as the general command.
    EXPECT_EQ(cola[0].rfind("OrvanEngCommand:7,/pwd=", 0), 0u) << cola[0];
    // The first comma parts the command number from its text, so the search must not go on to a
    // later one.
    const DString answer(cola[0].substr(cola[0].find(',') + 1).c_str());
    EXPECT_STREQ(LeeValorLogin(answer, "/pwd=", " ").c_str(), "secret!@ /x");
    EXPECT_STREQ(LeeValorLogin(answer, "/name=", "!@").c_str(), "Ana");
    EXPECT_STREQ(Config().MySarvikUser.d_str().c_str(), "ana@mail.es");
    // The page finished by itself: its close command reaches nobody.
    EXPECT_TRUE(p->closeCommand.name.IsEmpty());
    EXPECT_TRUE(p->closing);
}

TEST_F(LoginPage, LoginNeedsSixCharactersOfPassword) {
    // This option skips the start form and opens the page in login mode.
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /retryUserLogin=1");
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kLogin);
    Escribe(p->txtLogin, "a@b.c");
    Escribe(p->txtPassword, "12345");
    Envia(p, "refreshButtons");
    EXPECT_FALSE(p->btnOk->enabled);
    Escribe(p->txtPassword, "123456");
    Envia(p, "refreshButtons");
    EXPECT_TRUE(p->btnOk->enabled);
    // In login mode the answer goes to the id in /command=, here 200. The password holds nothing
    // that needs encoding, so it can be compared as it is.
    Envia(p, "ok");
    const std::vector<std::string> cola = Cola();
    ASSERT_EQ(cola.size(), 1u);
    EXPECT_EQ(cola[0].rfind("OrvanEngCommand:200,/pwd=123456 /remember=", 0), 0u) << cola[0];
}

TEST_F(LoginPage, TheAnswerNeverReachesTheLog) {
    test_support::CapturedProgramLog log(test_support::ProcessTempFolder().MakeFolder("loginlog") + "/log.txt");
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /retryUserLogin=1");
    Escribe(p->txtLogin, "a@b.c");
    Escribe(p->txtPassword, "Zq9secretWord");
    Envia(p, "ok");
    // The engine command runs from the queue.
    for (int i = 0; i < 5; ++i)
        Tick(50);
    // Looks for the marker as well as the password, so an answer logged with its value in another
    // form would also be noticed.
    EXPECT_EQ(log.Text().find("Zq9secretWord"), std::string::npos);
    EXPECT_EQ(log.Text().find("/pwd="), std::string::npos);
}

TEST_F(LoginPage, ErrorLabelsShowOnlyAfterTyping) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /retryUserLogin=1");
    // Takes the focus off the boxes, because the one being edited shows no error and would hide
    // what is tested here.
    p->SetFocus(nullptr, true);
    p->OnTimer(500, 0);
    EXPECT_FALSE(Visible(p->lblLoginError));
    EXPECT_FALSE(Visible(p->lblPasswordError));
    // Three characters are too few and the box now counts as typed in, so its label appears. The
    // login box is just as invalid but untouched, and stays quiet.
    Escribe(p->txtPassword, "abc");
    p->OnTimer(500, 0);
    EXPECT_TRUE(Visible(p->lblPasswordError));
    EXPECT_TRUE(p->txtPassword->error);
    EXPECT_FALSE(Visible(p->lblLoginError));
    // The box being edited shows no error.
    p->SetFocus(p->txtPassword, true);
    // The same invalid text, but now with the focus on its box: the label goes away again.
    p->OnTimer(500, 0);
    EXPECT_FALSE(Visible(p->lblPasswordError));
}

TEST_F(LoginPage, UserCancelledIsReportedWhereverTheSwitchStands) {
    TPageLoginPasswordInputBox* p = AbreLogin("/sendUserCancelled /service=MySarvik /command=200");
    Envia(p, "cancel");
    const std::vector<std::string> cola = Cola();
    ASSERT_EQ(cola.size(), 1u);
    // The text is compared whole, blanks included. They set the switch apart from whatever stands
    // around it when the text is searched.
    EXPECT_EQ(cola[0], "OrvanEngCommand:200, /userCancelled ");
    EXPECT_TRUE(p->closing);
    EXPECT_TRUE(p->closeCommand.name.IsEmpty());
}

TEST_F(LoginPage, CancelStepsBackThenCloses) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /showRememberPassword:9");
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kInicio);
    // Goes from the start form to login and then to recovery, so the three cancels below have two
    // steps to undo before the last one closes the page.
    Envia(p, "userAlready");
    Envia(p, "forgotPassword");
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kRecuperacion);
    Envia(p, "cancel");
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kLogin);
    Envia(p, "cancel");
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kInicio);
    EXPECT_EQ(p->sliderMain->GetSelectedIndex(), 0);
    EXPECT_FALSE(p->closing);
    Envia(p, "cancel");
    EXPECT_TRUE(p->closing);
    // Without /sendUserCancelled in the options, closing by cancel posts nothing to the engine.
    EXPECT_TRUE(Cola().empty());
}

TEST_F(LoginPage, RecoveryAnswersWithItsOwnId) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /showRememberPassword:9");
    Envia(p, "forgotPassword");
    Escribe(p->txtLogin, "a@b.c");
    Envia(p, "refreshButtons");
    // Recovery needs only a valid address: no password was typed, yet OK is enabled.
    EXPECT_TRUE(p->btnOk->enabled);
    Envia(p, "ok");
    const std::vector<std::string> cola = Cola();
    ASSERT_EQ(cola.size(), 1u);
    // 9 is the id from /showRememberPassword and takes the place of the 200 in /command=.
    EXPECT_EQ(cola[0].rfind("OrvanEngCommand:9,", 0), 0u);
}

TEST_F(LoginPage, WithoutCommandIdTheNamedPageCommandGoesToEveryPage) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=Dropbox /UICommand=loginDone#@#");
    // Only the password is filled in and OK still goes through: this service is not the web
    // account and does not ask for an address here.
    Escribe(p->txtPassword, "pw1234");
    Envia(p, "ok");
    EXPECT_TRUE(Cola().empty());
    ASSERT_FALSE(root->received.empty());
    // The answer follows the command's name with nothing between them; its leading slash marks
    // where the name ends.
    EXPECT_EQ(root->received.back().rfind("loginDone/pwd=pw1234 ", 0), 0u) << root->received.back();
    // No id and no page command: nothing sent, the page still closes.
    TPageLoginPasswordInputBox* q = AbreLogin("/service=Dropbox");
    // Counted after the page opened, so that only what OK sends could change it.
    const size_t antes = root->received.size();
    Envia(q, "ok");
    EXPECT_TRUE(q->closing);
    EXPECT_EQ(root->received.size(), antes);
}

TEST_F(LoginPage, RetryRegistrationRefillsTheFormWithTheEncodedValues) {
    // Builds the text as a refused registration would return it, with the values encoded as the
    // page's answer encodes them. The surname is left plain, to show that an ordinary word reads
    // back as itself. /pwd= follows /remember=0 without a blank and must still be found.
    const std::string opciones = std::string("/msg=Taken!@ /retryNewRegister=1 /remember=0/pwd=") +
                                 CodificaValorLogin("p w!@").c_str() + " /name=" + CodificaValorLogin("Ana @").c_str() +
                                 "!@ /surname=Ruiz!@ /newsletter=0 /service=MySarvik /showNewRegister:7";
    TPageLoginPasswordInputBox* p = AbreLogin(opciones.c_str());
    EXPECT_EQ(p->mode, TPageLoginPasswordInputBox::kRegistro);
    // The encoded !@ is text again in the box; read without decoding, the form would show the
    // encoded letters to the user.
    EXPECT_STREQ(p->txtPassword->value.c_str(), "p w!@");
    EXPECT_STREQ(p->txtName->value.c_str(), "Ana @");
    EXPECT_STREQ(p->txtSurname->value.c_str(), "Ruiz");
    EXPECT_FALSE(p->chkNewsletter->checked);
    EXPECT_STREQ(p->lblMessage->label.c_str(), "Taken");
}

TEST_F(LoginPage, RotationKeepsTheTypedTexts) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /retryNewRegister=1");
    Escribe(p->txtLogin, "ana@mail.es");
    Escribe(p->txtPassword, "secret1");
    Escribe(p->txtName, "Ana");
    Escribe(p->txtSurname, "Ruiz");
    // Reload builds the controls anew, so the text boxes must be taken from the page again
    // afterwards; a pointer kept from before would no longer be valid.
    p->Reload();
    ASSERT_NE(p->txtLogin, nullptr);
    EXPECT_STREQ(p->txtLogin->value.c_str(), "ana@mail.es");
    EXPECT_STREQ(p->txtPassword->value.c_str(), "secret1");
    EXPECT_STREQ(p->txtName->value.c_str(), "Ana");
    EXPECT_STREQ(p->txtSurname->value.c_str(), "Ruiz");
}

TEST_F(LoginPage, ConditionsOpenThroughCommand3027WithTheLanguage) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200");
    // Empties the record of commands, so that the last entry can only come from this request.
    App().ran.clear();
    Envia(p, "openConditions");
    // This must stop the test when the list is empty, since calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(App().ran.empty());
    EXPECT_EQ(App().ran.back(), 3027);
    const std::string texto = App().lastCommandText.c_str();
    // The language goes into the address as its number, taken from the same setting the page uses.
    EXPECT_NE(texto.find("?lang=" + std::to_string(int(Config().num_idioma))), std::string::npos) << texto;
    EXPECT_EQ(texto.rfind("https://", 0), 0u) << texto;
}

TEST_F(LoginPage, ScreenKeysTypeIntoTheFocusedBox) {
    TPageLoginPasswordInputBox* p = AbreLogin("/service=MySarvik /command=200 /retryUserLogin=1");
    // Starts from an empty box with the caret at 0, then gives it the focus, since screen keys
    // type into the focused box.
    p->txtLogin->SetValue(DString(""), 0, false);
    p->SetFocus(p->txtLogin, true);
    // The number after \"key\" is the character's Unicode value in decimal: 97 is a, 64 is @ and
    // 241 is ñ.
    Envia(p, "key97");
    Envia(p, "key64");
    Envia(p, "key241");
    EXPECT_STREQ(p->txtLogin->value.c_str(), "a@ñ");
    // Deletes a whole character: ñ takes two bytes in UTF-8, and removing only one would leave a
    // broken text.
    Envia(p, "back");
    EXPECT_STREQ(p->txtLogin->value.c_str(), "a@");
}

} // namespace
