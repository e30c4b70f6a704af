// Enciphered text settings: the stored form, texts that do not decipher, migration of secrets stored in
// clear, the settings key and re-enciphering when it changes, and secrets kept out of the log.
#include <gtest/gtest.h>

#include <string>

#include "base/ciphers.h"
#include "settings/config.h"
#include "settings/secret_settings.h"
#include "settings_home.h"
#include "test_support/program_log_capture.h"

namespace {

using settings_test::IniValue;
using settings_test::Raw;
using test_support::Slurp;
using test_support::Spit;

class SecretSettings : public settings_test::SettingsHome {};

std::string Encipher(const char* key, const char* plain) {
    TCryptZVK c("TwoFish");
    c.Carga_Llave(key);
    DString out;
    c.Encripta(DString(plain), out);
    return out.c_str();
}

std::string Decipher(const char* key, const std::string& stored) {
    TCryptZVK c("TwoFish");
    c.Carga_Llave(key);
    DString out;
    return c.Desencripta(DString(stored.c_str()), out) ? std::string(out.c_str()) : "<fails>";
}

TEST_F(SecretSettings, EachWriteOfOneTextStoresOtherDigitsThatBothDecipher) {
    TConfiguracion c("gps.ini", 0);
    TCryptStringConfig secreto(true, "General", "Pass", &c, "");
    c.Init();
    secreto = "hunter2";
    const std::string primero = Raw(c, "General", "Pass");
    secreto = "hunter2";
    const std::string segundo = Raw(c, "General", "Pass");
    EXPECT_NE(primero, segundo);
    EXPECT_EQ(primero.find("hunter2"), std::string::npos);
    EXPECT_EQ(Decipher(TConfiguracion::kClaveAjustes, primero), "hunter2");
    EXPECT_EQ(Decipher(TConfiguracion::kClaveAjustes, segundo), "hunter2");
    EXPECT_STREQ(secreto.c_str(), "hunter2");
    DString t;
    EXPECT_TRUE(c.GetValorStr("General", "Pass", t));
    EXPECT_STREQ(t.c_str(), "hunter2");
    // The option pages give the plain text too.
    EXPECT_TRUE(c.SetValorStr("General", "Pass", "other"));
    EXPECT_EQ(Decipher(TConfiguracion::kClaveAjustes, Raw(c, "General", "Pass")), "other");
    secreto = "";
    EXPECT_EQ(Raw(c, "General", "Pass"), "");
}

TEST_F(SecretSettings, ValuesStoredUnderTheProgramsKeyDecipher) {
    const std::string stored = Encipher("Unknown token near header row. ", "from an older file");
    Spit(Home("gps.ini"), "[General]\r\nPass=" + stored + "\r\n");
    TConfiguracion c("gps.ini", 0);
    TCryptStringConfig secreto(true, "General", "Pass", &c, "");
    c.Init();
    EXPECT_STREQ(secreto.c_str(), "from an older file");
    EXPECT_EQ(std::string(secreto.Cifrado().c_str()), stored);
}

TEST_F(SecretSettings, TextsThatDoNotDecipherReadAsEmpty) {
    const std::string good = Encipher(TConfiguracion::kClaveAjustes, "a secret text of some length");
    const std::string cases[] = {
        "not hex at all",
        "ABCDEF",                                           // shorter than a vector and a block
        good.substr(0, good.size() - 32),                   // the last block cut off
        good.substr(0, good.size() - 1),                    // an odd digit missing
        Encipher("another key of thirty-one chars", "x y"), // another key
        std::string(64, '0'),                               // digits that decipher to no text
    };
    for (const std::string& stored : cases) {
        TConfiguracion c("gps.ini", 0);
        TCryptStringConfig secreto(true, "General", "Pass", &c, "");
        c.WritePrivateProfileString2("General", "Pass", stored.c_str());
        EXPECT_STREQ(secreto.c_str(), "") << stored;
        EXPECT_STREQ(secreto.Cifrado().c_str(), "") << stored;
    }
}

TEST_F(SecretSettings, SecretsStoredInClearAreMigratedOnce) {
    Spit(Home("gps.ini"), "[General]\r\nMySarvikToken=0123456789abcdef0123456789abcdef\r\n"
                          "DropBoxToken2=plain token\r\n[GPRS]\r\nGPRS_User_Password=\r\n"
                          "GPRS_Sending_Email=hiker@mail.example\r\n");
    auto c = std::make_unique<TConfig>();
    c->Init();
    EXPECT_STREQ(c->MySarvikToken.c_str(), "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(c->DropBoxToken2.c_str(), "plain token");
    EXPECT_STREQ(c->GPRS_User_Password.c_str(), "");
    EXPECT_STREQ(c->GPRS_Sending_Email.c_str(), "hiker@mail.example");
    DString t;
    ASSERT_TRUE(c->GetValorStr("General", "DropBoxToken2", t));
    EXPECT_STREQ(t.c_str(), "plain token");
    ASSERT_TRUE(c->Flush());
    const std::string file = Slurp(Home("gps.ini"));
    EXPECT_EQ(file.find("plain token"), std::string::npos);
    EXPECT_EQ(file.find("0123456789abcdef0123456789abcdef"), std::string::npos);
    EXPECT_EQ(file.find("hiker@mail.example"), std::string::npos);
    EXPECT_EQ(Decipher(TConfiguracion::kClaveAjustes, IniValue(file, "GPRS", "GPRS_Sending_Email")), "hiker@mail.example");
    const char* key = TConfiguracion::kClaveAjustes;
    EXPECT_EQ(Decipher(key, IniValue(file, "General", "DropBoxToken2")), "plain token");
    EXPECT_EQ(Decipher(key, IniValue(file, "General", "MySarvikToken")), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(IniValue(file, "GPRS", "GPRS_User_Password"), "");
    // A secret set now is stored enciphered.
    c->Password_Private_Channel = "channel";
    EXPECT_EQ(Decipher(key, Raw(*c, "GPRS", "Password_Private_Channel")), "channel");
}

TEST_F(SecretSettings, ANewKeyReEnciphersEverySecretInTheSameChange) {
    auto c = std::make_unique<TConfig>();
    c->Init();
    EXPECT_STREQ(c->ClaveAjustes.c_str(), "Unknown token near header row. ");
    c->MySarvikPass = "pass one";
    c->DropBoxSecretToken2 = "token two";
    const std::string antes = Raw(*c, "General", "MySarvikPass");
    c->ClaveAjustes = "a new key of thirty-one letters";
    const std::string despues = Raw(*c, "General", "MySarvikPass");
    EXPECT_NE(antes, despues);
    EXPECT_EQ(Decipher("a new key of thirty-one letters", despues), "pass one");
    EXPECT_EQ(Decipher("a new key of thirty-one letters", Raw(*c, "General", "DropBoxSecretToken2")), "token two");
    EXPECT_STREQ(c->MySarvikPass.c_str(), "pass one");
    ASSERT_TRUE(c->Flush());
    c.reset();
    // A new run reads the key and the secrets back.
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    auto again = std::make_unique<TConfig>();
    again->Init();
    EXPECT_STREQ(again->MySarvikPass.c_str(), "pass one");
    EXPECT_STREQ(again->DropBoxSecretToken2.c_str(), "token two");
}

TEST_F(SecretSettings, PlainSecretsNeverReachTheLog) {
    test_support::CapturedProgramLog log(P("log.txt"));
    Spit(Home("gps.ini"), "[General]\r\nMySarvikToken=clear-token-1234\r\n");
    {
        auto c = std::make_unique<TConfig>();
        c->Init();
        (void)c->MySarvikToken.d_str();
        c->MySarvikPass = "pass-5678";
        c->ClaveAjustes = "a new key of thirty-one letters";
        ASSERT_TRUE(c->Flush());
    }
    const std::string text = log.Text();
    EXPECT_EQ(text.find("clear-token-1234"), std::string::npos);
    EXPECT_EQ(text.find("pass-5678"), std::string::npos);
}

} // namespace
