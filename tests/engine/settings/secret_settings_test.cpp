// Secret text settings: the enciphered form, texts that do not decipher, migration of secrets stored in
// clear or under the program's key, the per-user key (secret store or owner-only file) that a copy of the
// settings file does not carry, the program's key and re-enciphering when it changes, each secret an item
// of the desktop's secret store where one runs (a store that refuses, or goes away, loses nothing), and
// secrets kept out of the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>

#include "base/ciphers.h"
#include "settings/config.h"
#include "platform/secret_store.h"
#include "settings/secret_settings.h"
#include "settings/user_key.h"
#include "settings_home.h"
#include "test_support/program_log_capture.h"

namespace {

using settings_test::IniValue;
using settings_test::Raw;
using test_support::Slurp;
using test_support::Spit;

// No desktop secret store in these tests unless one puts its own in place.
class SecretSettings : public settings_test::SettingsHome {
protected:
    void SetUp() override {
        SettingsHome::SetUp();
        orvan_platform::SetSecretStore(&sin_almacen_);
    }
    void TearDown() override {
        orvan_platform::SetSecretStore(nullptr);
        SettingsHome::TearDown();
    }
    // The per-user key as its file holds it.
    std::string UserKey() const {
        std::string k = Slurp(Home("private/settings.key"));
        while (!k.empty() && k.back() == '\n')
            k.pop_back();
        return k;
    }
    static int Mode(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private:
    orvan_platform::SecretStoreOps sin_almacen_{[] { return false; }, nullptr, nullptr, nullptr};
};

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
    const std::string key = UserKey();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(Decipher(key.c_str(), primero), "hunter2");
    EXPECT_EQ(Decipher(key.c_str(), segundo), "hunter2");
    EXPECT_NE(Decipher(TConfiguracion::kClaveAjustes, primero), "hunter2");
    EXPECT_STREQ(secreto.c_str(), "hunter2");
    DString t;
    EXPECT_TRUE(c.GetValorStr("General", "Pass", t));
    EXPECT_STREQ(t.c_str(), "hunter2");
    // The option pages give the plain text too.
    EXPECT_TRUE(c.SetValorStr("General", "Pass", "other"));
    EXPECT_EQ(Decipher(key.c_str(), Raw(c, "General", "Pass")), "other");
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
    // Written back once under the user's key.
    const std::string now = Raw(c, "General", "Pass");
    EXPECT_NE(now, stored);
    EXPECT_EQ(std::string(secreto.Cifrado().c_str()), now);
    EXPECT_EQ(Decipher(UserKey().c_str(), now), "from an older file");
    EXPECT_NE(Decipher(TConfiguracion::kClaveAjustes, now), "from an older file");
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
    const std::string user_key = UserKey();
    const char* key = user_key.c_str();
    EXPECT_EQ(Decipher(key, IniValue(file, "GPRS", "GPRS_Sending_Email")), "hiker@mail.example");
    EXPECT_EQ(Decipher(key, IniValue(file, "General", "DropBoxToken2")), "plain token");
    EXPECT_EQ(Decipher(key, IniValue(file, "General", "MySarvikToken")), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(IniValue(file, "GPRS", "GPRS_User_Password"), "");
    // A secret set now is stored enciphered.
    c->Password_Private_Channel = "channel";
    EXPECT_EQ(Decipher(key, Raw(*c, "GPRS", "Password_Private_Channel")), "channel");
}

TEST_F(SecretSettings, WithoutAUserKeyANewProgramKeyReEnciphersEverySecretInTheSameChange) {
    // Neither a store nor a private folder (a file stands in its way): the program's key serves.
    Spit(Home("private"), "not a folder");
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

TEST_F(SecretSettings, AKeyFileWithAZeroByteIsNoKeyAndSecretsStillComeBack) {
    // A key used as a text would end at its zero byte: an empty key, under which nothing deciphers.
    Spit(Home("private/settings.key"), std::string("\0abcdefghijklmnopqrstuvwxyz012345\n", 34));
    OlvidaLlavesUsuario();
    EXPECT_TRUE(LlavesDeUsuario(root).principal.empty());
    {
        auto c = std::make_unique<TConfig>();
        c->Init();
        c->MySarvikPass = "pass-5678";
        ASSERT_TRUE(c->Flush());
    }
    EXPECT_NE(IniValue(Slurp(Home("gps.ini")), "General", "MySarvikPass"), "");
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    auto again = std::make_unique<TConfig>();
    again->Init();
    EXPECT_STREQ(again->MySarvikPass.c_str(), "pass-5678");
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

TEST_F(SecretSettings, ACopyOfTheSettingsFileAloneGivesNoSecretAway) {
    {
        auto c = std::make_unique<TConfig>();
        c->Init();
        c->MySarvikPass = "pass-5678";
        c->DropBoxToken2 = "token-1234";
        ASSERT_TRUE(c->Flush());
    }
    // The key lives outside the settings, kept to its owner.
    EXPECT_EQ(Mode(Home("private")), 0700);
    EXPECT_EQ(Mode(Home("private/settings.key")), 0600);
    const std::string file = Slurp(Home("gps.ini"));
    EXPECT_EQ(file.find(UserKey()), std::string::npos);
    EXPECT_NE(Decipher(TConfiguracion::kClaveAjustes, IniValue(file, "General", "MySarvikPass")), "pass-5678");

    // The same file in another user's data root: its secrets read as empty, the rest as stored.
    const std::string other = folder.MakeFolder("other");
    Spit(other + "/gps.ini", file);
    test_support::ScopedEnv home_other{"ORVAN_HOME", other};
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    auto copy = std::make_unique<TConfig>();
    copy->Init();
    EXPECT_STREQ(copy->MySarvikPass.c_str(), "");
    // A setting that takes texts stored in clear does not take the enciphered digits for one, nor write
    // them back as its own: the stored form stays as it was.
    EXPECT_STREQ(copy->DropBoxToken2.c_str(), "");
    ASSERT_TRUE(copy->Flush());
    EXPECT_EQ(IniValue(Slurp(other + "/gps.ini"), "General", "DropBoxToken2"),
              IniValue(file, "General", "DropBoxToken2"));

    // The owner's next run reads them back.
    test_support::ScopedEnv home_again{"ORVAN_HOME", root};
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    auto again = std::make_unique<TConfig>();
    again->Init();
    EXPECT_STREQ(again->MySarvikPass.c_str(), "pass-5678");
    EXPECT_STREQ(again->DropBoxToken2.c_str(), "token-1234");
}

// A secret store of the test's own: a map, whether it runs, whether it takes new secrets, and how often
// it was asked to keep one.
struct FakeStore {
    std::map<std::string, std::string> secrets;
    bool runs = true;
    bool takes = true;
    int saves = 0;
    orvan_platform::SecretStoreOps ops{[this] { return runs; },
                                       [this](const std::string& name, std::string& value) {
                                           auto it = secrets.find(name);
                                           if (!runs || it == secrets.end()) return false;
                                           value = it->second;
                                           return true;
                                       },
                                       [this](const std::string& name, const std::string&, const std::string& value) {
                                           if (!runs || !takes) return false;
                                           ++saves;
                                           secrets[name] = value;
                                           return true;
                                       },
                                       [this](const std::string& name) {
                                           if (!runs) return false;
                                           secrets.erase(name);
                                           return true;
                                       }};
};

// The names a secret's item has in the store (the settings file, the section and the key), and the test's store.
class SecretStoreItems : public SecretSettings {
protected:
    std::string Item(const char* seccion, const char* clave) const {
        return "setting:" + Home("gps.ini") + ":" + seccion + ":" + clave;
    }
    // A new run of the program: keys and settings looked up afresh.
    std::unique_ptr<TConfig> NewRun() {
        OlvidaLlavesUsuario();
        TCarpetasConocidas::DeleteGlobals();
        TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
        auto c = std::make_unique<TConfig>();
        c->Init();
        return c;
    }
    // A run that sets what the body sets and saves; false when the save fails.
    bool SavedByANewRun(const std::function<void(TConfig&)>& body) {
        auto c = NewRun();
        body(*c);
        return c->Flush();
    }
    // The test's own store in place of none.
    void UseStore() { orvan_platform::SetSecretStore(&store.ops); }
    FakeStore store;
    static constexpr const char* kMarker = TCryptStringConfig::kEnAlmacen;
};

TEST_F(SecretStoreItems, WhereAStoreRunsEachSecretIsAnItemOfItsOwnAndTheFileKeepsOnlyAMarker) {
    UseStore();
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) {
        c.MySarvikToken = "token-in-store";
        c.GPRS_User_Password = "gprs-pass";
    }));
    EXPECT_EQ(store.secrets[Item("General", "MySarvikToken")], "token-in-store");
    EXPECT_EQ(store.secrets[Item("GPRS", "GPRS_User_Password")], "gprs-pass");
    EXPECT_EQ(store.secrets.size(), 2u) << "neither a key nor anything else is kept";
    EXPECT_FALSE(test_support::Exists(Home("private/settings.key")));
    const std::string file = Slurp(Home("gps.ini"));
    EXPECT_EQ(IniValue(file, "General", "MySarvikToken"), kMarker);
    EXPECT_EQ(IniValue(file, "GPRS", "GPRS_User_Password"), kMarker);
    EXPECT_EQ(file.find("token-in-store"), std::string::npos);

    // The next run reads them from the store; the same text again asks the store nothing; an empty text
    // removes the item.
    auto c = NewRun();
    EXPECT_STREQ(c->MySarvikToken.c_str(), "token-in-store");
    EXPECT_STREQ(c->GPRS_User_Password.c_str(), "gprs-pass");
    const int saves = store.saves;
    c->MySarvikToken = "token-in-store";
    EXPECT_EQ(store.saves, saves);
    c->MySarvikToken = "a new token";
    EXPECT_EQ(store.secrets[Item("General", "MySarvikToken")], "a new token");
    c->GPRS_User_Password = "";
    EXPECT_EQ(store.secrets.count(Item("GPRS", "GPRS_User_Password")), 0u);
    EXPECT_EQ(Raw(*c, "GPRS", "GPRS_User_Password"), "");
}

TEST_F(SecretStoreItems, EveryEarlierFormMovesIntoTheStoreOnce) {
    // A key file of the days without a store, and one secret stored under it.
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) { c.MySarvikPass = "from-file-days"; }));
    const std::string under_file_key = IniValue(Slurp(Home("gps.ini")), "General", "MySarvikPass");
    ASSERT_NE(under_file_key, "");
    struct Case {
        const char* seccion;
        const char* clave;
        std::string stored;
        const char* plain;
    };
    const Case cases[] = {
        {"General", "MySarvikPass", under_file_key, "from-file-days"},
        {"General", "DropBoxToken2", "plain token", "plain token"}, // in clear, by an older program
        {"General", "DropBoxSecretToken2", Encipher(TConfiguracion::kClaveAjustes, "program key"), "program key"},
        {"GPRS", "GPRS_Sending_Email", "hiker@mail.example", "hiker@mail.example"},
    };
    std::string ini = "[General]\r\n";
    for (const Case& k : cases)
        if (std::string(k.seccion) == "General") ini += std::string(k.clave) + "=" + k.stored + "\r\n";
    ini += "[GPRS]\r\nGPRS_Sending_Email=hiker@mail.example\r\n";
    Spit(Home("gps.ini"), ini);

    UseStore();
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) {
        EXPECT_STREQ(c.MySarvikPass.c_str(), "from-file-days");
        EXPECT_STREQ(c.DropBoxToken2.c_str(), "plain token");
        EXPECT_STREQ(c.DropBoxSecretToken2.c_str(), "program key");
        EXPECT_STREQ(c.GPRS_Sending_Email.c_str(), "hiker@mail.example");
    }));
    const std::string file = Slurp(Home("gps.ini"));
    for (const Case& k : cases) {
        EXPECT_EQ(store.secrets[Item(k.seccion, k.clave)], k.plain) << k.clave;
        EXPECT_EQ(IniValue(file, k.seccion, k.clave), kMarker) << k.clave;
    }
    // Once: a second run reads the store and keeps nothing anew.
    const int saves = store.saves;
    auto c = NewRun();
    for (const Case& k : cases) {
        DString t;
        ASSERT_TRUE(c->GetValorStr(k.seccion, k.clave, t));
        EXPECT_STREQ(t.c_str(), k.plain) << k.clave;
    }
    EXPECT_EQ(store.saves, saves);
}

TEST_F(SecretStoreItems, AStoreThatRefusesLeavesTheSecretEncipheredInTheFile) {
    store.takes = false;
    UseStore();
    Spit(Home("gps.ini"), "[General]\r\nMySarvikToken=clear-token\r\n");
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) {
        EXPECT_STREQ(c.MySarvikToken.c_str(), "clear-token");
        c.MySarvikPass = "refused-pass";
        EXPECT_STREQ(c.MySarvikPass.c_str(), "refused-pass");
    }));
    EXPECT_TRUE(store.secrets.empty());
    const std::string file = Slurp(Home("gps.ini"));
    EXPECT_EQ(file.find("clear-token"), std::string::npos);
    EXPECT_NE(IniValue(file, "General", "MySarvikPass"), kMarker);
    EXPECT_EQ(file.find("refused-pass"), std::string::npos);
    // Once it takes them, they move in.
    store.takes = true;
    auto c = NewRun();
    EXPECT_STREQ(c->MySarvikToken.c_str(), "clear-token");
    EXPECT_STREQ(c->MySarvikPass.c_str(), "refused-pass");
    EXPECT_EQ(store.secrets[Item("General", "MySarvikPass")], "refused-pass");
    EXPECT_EQ(Raw(*c, "General", "MySarvikPass"), kMarker);
}

TEST_F(SecretStoreItems, ARunWithoutTheStoreLosesNothingKeptThere) {
    UseStore();
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) {
        c.MySarvikPass = "kept-pass";
        c.DropBoxToken2 = "kept-token";
    }));
    // A run where the store is away (another session, no bus): the secrets read empty, the markers stay,
    // a change of the program's key passes them by, and a secret set now goes to the file.
    store.runs = false;
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) {
        EXPECT_STREQ(c.MySarvikPass.c_str(), "");
        c.DropBoxToken2 = "a token set while away";
        c.ClaveAjustes = "a new key of thirty-one letters";
        EXPECT_EQ(Raw(c, "General", "MySarvikPass"), kMarker);
    }));
    EXPECT_EQ(IniValue(Slurp(Home("gps.ini")), "General", "MySarvikPass"), kMarker);
    EXPECT_NE(IniValue(Slurp(Home("gps.ini")), "General", "DropBoxToken2"), kMarker);
    // The store back: both come back, the newer one moved into the store over the stale item.
    store.runs = true;
    auto c = NewRun();
    EXPECT_STREQ(c->MySarvikPass.c_str(), "kept-pass");
    EXPECT_STREQ(c->DropBoxToken2.c_str(), "a token set while away");
    EXPECT_EQ(store.secrets[Item("General", "DropBoxToken2")], "a token set while away");
}

TEST_F(SecretStoreItems, ACopyOfTheFileKeepsTheMarkerAndGivesNothingAway) {
    UseStore();
    ASSERT_TRUE(SavedByANewRun([&](TConfig& c) { c.DropBoxToken2 = "token-1234"; }));
    // Another data root with a copy of the file: its item would be another file's, so nothing is found.
    const std::string other = folder.MakeFolder("other");
    Spit(other + "/gps.ini", Slurp(Home("gps.ini")));
    test_support::ScopedEnv home_other{"ORVAN_HOME", other};
    auto copy = NewRun();
    EXPECT_STREQ(copy->DropBoxToken2.c_str(), "");
    ASSERT_TRUE(copy->Flush());
    EXPECT_EQ(IniValue(Slurp(other + "/gps.ini"), "General", "DropBoxToken2"), kMarker);
}

} // namespace
