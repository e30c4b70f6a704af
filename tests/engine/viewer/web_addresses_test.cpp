// The web-service address table: hosts by kind, the parameter taken only where the host is the
// parameter, and each kind's scheme from its own setting.
#include "viewer/web_addresses.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/config.h"

namespace {

// Compares the addresses GetUrlOrvanWeb builds, whole or by their start and end, with the scheme,
// host and path expected for a kind. Schemes, base address and language are settings shared by the
// tests, so the fixture puts them back after each one. Url copies the answer into a std::string,
// which gives the tests comparison by value and searching.
std::string Url(int tipo, const char* param = "") {
    return GetUrlOrvanWeb(tipo, param).c_str();
}

class WebAddresses : public ::testing::Test {
protected:
    // gtest runs this even when an assertion ends the body early, so a changed scheme or base
    // cannot reach the next test. The schemes go back to https, not to a remembered value.
    void TearDown() override {
        for (int tipo : {0, 1, 16, 19, 20, 23, 28, 32, 33})
            SetEsquemaUrlOrvanWeb(tipo, "https");
        SetBaseUrlOrvanWeb(nullptr);
        Config().num_idioma = idioma;
    }
    // Read while the fixture is being built, before the test body runs, so it holds the language
    // as it was before the test changes it.
    int idioma = Config().num_idioma;
};

TEST_F(WebAddresses, EachKindJoinsSchemeHostAndPath) {
    const std::string web = std::string("https://") + Config().ServidorWeb();
    const std::string dispositivos = std::string("https://") + Config().ServidorHal();
    EXPECT_EQ(Url(kUrlServidorWeb), web);
    EXPECT_EQ(Url(kUrlLogin), web + "/login");
    EXPECT_EQ(Url(kUrlDatosDemo), web + "/sarvikdata");
    EXPECT_EQ(Url(kUrlActualizacion), web + "/updatesarvik");
    EXPECT_EQ(Url(kUrlStatusInformation), web + "/middleware/StatusInformation/index.php?par=");
    EXPECT_EQ(Url(kUrlCanalesBroadcast), dispositivos + "/broadcast/channel_embedded.php");
    EXPECT_EQ(Url(kUrlInsertaTrackServerDispositivos), dispositivos + "/insertrackserver.php");
    EXPECT_NE(Url(kUrlPlugIns).find("/download/plugins/"), std::string::npos);
    EXPECT_NE(Url(kUrlCondicionesAmigos).find("/cluf"), std::string::npos);
    // A number without an address gives an empty text, not the web server's root.
    EXPECT_EQ(Url(4), "");
    EXPECT_EQ(Url(99), "");
}

TEST_F(WebAddresses, OnlyTheWizardKindsTakeTheirHostFromTheParameter) {
    EXPECT_EQ(Url(kUrlAsistente, "wizard.example:81"), "https://wizard.example:81/installwizard/index.php?");
    EXPECT_EQ(Url(kUrlAsistenteMail, "w.example"), "https://w.example/installwizard/enviaemail.php");
    // For these kinds the address must be the same with and without a parameter, so a caller's
    // text cannot choose the host.
    for (int tipo : {0, 2, 12, 13, 14, 19, 20, 23, 28})
        EXPECT_EQ(Url(tipo, "evil.example/"), Url(tipo)) << tipo;
}

TEST_F(WebAddresses, FriendsShopEndsWithTheLanguageNumber) {
    Config().num_idioma = 0;
    const std::string u = Url(kUrlTiendaAmigos);
    // The start is counted back from the end, so the host may have any length. An address shorter
    // than the tail would make substr throw.
    EXPECT_EQ(u.substr(u.size() - std::string("/shop/friends.php?webview=0&lang=0").size()),
              "/shop/friends.php?webview=0&lang=0");
    Config().num_idioma = 7;
    EXPECT_EQ(Url(kUrlTiendaAmigos).back(), '7');
}

TEST_F(WebAddresses, SchemeOfEachKindComesFromItsSetting) {
    SetEsquemaUrlOrvanWeb(kUrlDatosDemo, "http");
    // rfind with position 0 can match only at the start, so it serves as a "starts with" check.
    EXPECT_EQ(Url(kUrlDatosDemo).rfind("http://", 0), 0u);
    EXPECT_EQ(Url(kUrlActualizacion).rfind("https://", 0), 0u);
    EXPECT_EQ(Url(kUrlStatusInformation).rfind("https://", 0), 0u);
    SetEsquemaUrlOrvanWeb(kUrlDatosDemo, "gopher"); // anything else is the secure scheme
    EXPECT_EQ(Url(kUrlDatosDemo).rfind("https://", 0), 0u);
    // The base a test or deployment sets replaces scheme and host of the web server's kinds only.
    SetBaseUrlOrvanWeb("http://127.0.0.1:9/");
    // The base ends in a slash and the path begins with one, yet a single slash is expected
    // between them.
    EXPECT_EQ(Url(kUrlDatosDemo), "http://127.0.0.1:9/sarvikdata");
    EXPECT_EQ(Url(kUrlCanalesBroadcast).rfind("https://", 0), 0u);
}

TEST_F(WebAddresses, AccountDataTravelsOnlyOverHttpsOrToLoopback) {
    struct {
        const char* url;
        bool ok;
    } casos[] = {
        {"https://x.example/a", true}, {"http://127.0.0.1:80/a", true},
        {"http://localhost/a", true},  {"http://[::1]:8/a", true},
        {"http://x.example/a", false}, {"http://127.0.0.1@x.example/", false},
        {"ftp://127.0.0.1/", false},   {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Direccion_Admite_Credenciales(c.url), c.ok) << c.url;
}

} // namespace
