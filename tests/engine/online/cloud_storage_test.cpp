// The cloud-storage client and its OAuth signing, against python3-oauthlib: the signatures it computes for
// the same addresses, and a loopback stand-in of the service (cloud/cloud_storage_server.py) that checks
// the signature of every request.
#include "online/cloud_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "online/json_item.h"
#include "online/oauth_signing.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

// Checks the cloud client from single signatures up to whole sessions. The signing tests fix nonce
// and timestamp, so the addresses are the same on each run, and a Python script computes base
// string and signature for them independently. Parsers of answers are fed text directly. The
// session tests start a Python service as a child process, point the client's global hosts and
// consumer pair at it, take a request token and then an access token, and read the service's log
// to learn which requests were really sent. Those globals outlive a test, so each test or its
// fixture puts them back.
constexpr const char* kClave = "testconsumerkey";
constexpr const char* kSecreto = "testconsumersec";
constexpr const char* kNonce = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr int64_t kTimestamp = 1765000000;

// Debian's python3, which python3-oauthlib serves; another python3 on PATH may lack the module.
std::string Python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// ORVAN_SOURCE_DIR must be defined by the build as a string, which makes the scripts independent
// of the folder the tests run in.
std::string Script(const char* nombre) {
    return std::string(ORVAN_SOURCE_DIR) + "/tests/engine/online/cloud/" + nombre;
}

// Quotes an argument for the shell. Inside single quotes only the quote itself is special, so it
// is written by closing, escaping and opening again: it's becomes 'it'\''s'. Without this the &
// and ? of an address would be read by the shell.
std::string Comillas(const std::string& s) {
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// python3-oauthlib's base string and signature for an address without its signature.
bool Peer(const std::string& metodo, const std::string& url, const std::string& secreto_token, std::string& base,
          std::string& firma) {
    // The method and the consumer secret go in unquoted and must stay plain words. An empty token
    // secret is passed as '' and so still counts as an argument.
    const std::string orden = Python() + " " + Comillas(Script("oauth_peer.py")) + " " + metodo + " " + Comillas(url) +
                              " " + kSecreto + " " + Comillas(secreto_token) + " 2>/dev/null";
    FILE* p = ::popen(orden.c_str(), "r");
    if (!p) return false;
    std::string out;
    char buffer[512];
    size_t n;
    // The output is read to its end before the pipe is closed, so the script cannot block on a
    // full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    // A status other than 0, for instance because the module is not installed, counts as no
    // answer; the caller then names the package needed.
    if (::pclose(p) != 0) return false;
    const size_t nl = out.find('\n');
    if (nl == std::string::npos) return false;
    // The script prints two lines, the base string and then the signature. The newline at the very
    // end is dropped so that the signature compares equal.
    base = out.substr(0, nl);
    firma = out.substr(nl + 1);
    if (!firma.empty() && firma.back() == '\n') firma.pop_back();
    return true;
}

// Undoes percent-encoding: "%2B" becomes "+". A "%" with fewer than two characters after it is
// kept as it is. std::stoi throws if no hexadecimal digit follows, so this is for well-formed text
// only.
std::string Decode(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

class FixedSigning : public ::testing::Test {
protected:
    // The fixed values are static in TFirmaOAuth and hold for every signer until TearDown clears
    // them. Left in place, they would make the test of fresh nonces fail.
    void SetUp() override { TFirmaOAuth::SetValoresFijos(kNonce, kTimestamp); }
    void TearDown() override { TFirmaOAuth::SetValoresFijos(nullptr, 0); }
};

// ---- Signing -------------------------------------------------------------------------------------

TEST_F(FixedSigning, BaseTextAndSignatureEqualOauthlibs) {
    struct Case {
        const char* metodo;
        const char* url;
        const char* token;
        const char* secreto;
    } cases[] = {
        {"GET", "https://api.example/1/metadata/dropbox/tracks?", "at789", "ats012"},
        {"GET", "https://content.example/1/files/dropbox/x.gpx?", "at789", "ats012"},
        {"POST", "https://content.example/1/files/dropbox/tracks?file=my%20route.gpx&", "at789", "ats012"},
        {"GET", "https://api.example/1/metadata/dropbox/a%20b?", "at789", "ats012"},
        {"GET", "https://api.example/1/metadata/dropbox/~user/a.gpx?", "at789", "ats012"},
        {"POST", "https://api.example/1/oauth/request_token?", "", ""},
    };
    for (const Case& c : cases) {
        TFirmaOAuth f(kClave, kSecreto);
        f.SetToken(c.token, c.secreto);
        DString url(c.url);
        // The last argument asks for a signature in any case; the last row needs it, since it has
        // neither token nor secret yet.
        f.Firma(url, nullptr, c.metodo, true);
        const std::string firmada = url.c_str();
        const size_t at = firmada.find("&oauth_signature=");
        ASSERT_NE(at, std::string::npos) << c.url;
        // The signature is the last parameter added, so what stands before it is exactly the
        // address that was signed.
        const std::string sin_firma = firmada.substr(0, at);
        std::string base, firma;
        ASSERT_TRUE(Peer(c.metodo, sin_firma, c.secreto, base, firma))
            << "python3 with python3-oauthlib (tools/debian-packages.txt) cannot be run";
        // Builds the text to sign as method, "?" and address and encodes it in place. Comparing it
        // apart from the signature tells a wrong encoding from a wrong key or hash.
        DString nuestra(c.metodo);
        nuestra << "?" << sin_firma.c_str();
        TFirmaOAuth::CodificaBase(nuestra);
        EXPECT_EQ(std::string(nuestra.c_str()), base) << c.url;
        // "&oauth_signature=" is 17 characters long. The value is percent-encoded in the address,
        // while the script prints plain Base64, so it is decoded first.
        EXPECT_EQ(Decode(firmada.substr(at + 17)), firma) << c.url;
        // "+", "=" and "/" of the Base64 text: the first two encoded, never a raw one in the address.
        EXPECT_EQ(firmada.substr(at + 17).find_first_of("+="), std::string::npos);
    }
}

TEST_F(FixedSigning, AnEncodedBlankIsEncodedAgainAndTheTildeStaysInTheBaseText) {
    DString base("GET?https://h/1/metadata/dropbox/a%20b~c?oauth_version=1.0");
    TFirmaOAuth::CodificaBase(base);
    // Both question marks turn into a bare "&", the separator of the three parts of the base text.
    // Within the parts "%20" becomes "%2520", because its "%" is encoded once more, and "="
    // becomes "%3D", but "~" stays.
    EXPECT_STREQ(base.c_str(), "GET&https%3A%2F%2Fh%2F1%2Fmetadata%2Fdropbox%2Fa%2520b~c&oauth_version%3D1.0");
}

TEST_F(FixedSigning, WhatIsAppendedDependsOnTokenAndSecret) {
    // Without a secret and without siempre there is no signature, and a token is left out too, as
    // the second row shows. In the third row a secret without a token is signed but adds no
    // oauth_token. The parameters stand in alphabetical order, as OAuth wants them in the text it
    // signs.
    struct Case {
        const char* token;
        const char* secreto;
        bool siempre;
        const char* esperado; // the address after "?"
    } cases[] = {
        {"", "", false,
         "oauth_consumer_key=testconsumerkey&oauth_nonce=0123456789ABCDEFGHIJKLMNOPQRSTUV&oauth_timestamp=1765000000"
         "&oauth_version=1.0"},
        {"tok", "", false,
         "oauth_consumer_key=testconsumerkey&oauth_nonce=0123456789ABCDEFGHIJKLMNOPQRSTUV&oauth_timestamp=1765000000"
         "&oauth_version=1.0"},
        {"", "sec", true,
         "oauth_consumer_key=testconsumerkey&oauth_nonce=0123456789ABCDEFGHIJKLMNOPQRSTUV&oauth_signature_method="
         "HMAC-SHA1&oauth_timestamp=1765000000&oauth_version=1.0&oauth_signature="},
        {"tok", "sec", false,
         "oauth_consumer_key=testconsumerkey&oauth_nonce=0123456789ABCDEFGHIJKLMNOPQRSTUV&oauth_signature_method="
         "HMAC-SHA1&oauth_timestamp=1765000000&oauth_token=tok&oauth_version=1.0&oauth_signature="},
    };
    for (const Case& c : cases) {
        TFirmaOAuth f(kClave, kSecreto);
        f.SetToken(c.token, c.secreto);
        DString url("https://h/p?");
        f.Firma(url, nullptr, "GET", c.siempre);
        const std::string t = std::string(url.c_str()).substr(12);
        // Only the beginning is compared, because the value of the signature follows the expected
        // text.
        EXPECT_EQ(t.substr(0, std::string(c.esperado).size()), c.esperado) << c.token << "/" << c.secreto;
        // A row without a signature must match to its end, which shows that nothing else was
        // added.
        if (std::string(c.esperado).find("oauth_signature=") == std::string::npos) {
            EXPECT_EQ(t, c.esperado);
        }
    }
}

TEST(OAuthSigning, NoncesAreFreshAndOfTheirAlphabet) {
    // This test does not use the FixedSigning fixture, so the signer makes its own nonces.
    TFirmaOAuth f(kClave, kSecreto);
    DString a("h?"), b("h?");
    f.Firma(a, nullptr, "GET", true);
    f.Firma(b, nullptr, "GET", true);
    const std::string na = DString(a).GetUrlParam("oauth_nonce=").c_str();
    const std::string nb = DString(b).GetUrlParam("oauth_nonce=").c_str();
    ASSERT_EQ(na.size(), 32u);
    EXPECT_NE(na, nb);
    // The alphabet has 32 characters, the digits and A to V.
    EXPECT_EQ(na.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUV"), std::string::npos);
}

// ---- Token answers and metadata ------------------------------------------------------------------

TEST(CloudTokenAnswer, OnlyTwoPlainBoundedValuesAreTaken) {
    // The order of the two values does not matter and further ones are ignored, but a name must
    // match whole: xoauth_token is not oauth_token. Empty values and values with a blank or a line
    // break are refused. The length limit is inclusive: kMaxToken characters pass and one more
    // fails.
    struct Case {
        std::string respuesta;
        bool ok;
    } cases[] = {
        {"oauth_token_secret=s1&oauth_token=t1", true},
        {"oauth_token=t1&oauth_token_secret=s1&uid=5", true},
        {"oauth_token=t1", false},
        {"oauth_tokent1oauth_token_secrets1", false},
        {"", false},
        {"xoauth_token=t1&oauth_token_secret=s1", false},
        {"oauth_token=&oauth_token_secret=s1", false},
        {"oauth_token=t 1&oauth_token_secret=s1", false},
        {"oauth_token=t1\r\nX: y&oauth_token_secret=s1", false},
        {"oauth_token=" + std::string(TDropBoxClient::kMaxToken + 1, 'a') + "&oauth_token_secret=s1", false},
        {"oauth_token=" + std::string(TDropBoxClient::kMaxToken, 'a') + "&oauth_token_secret=s1", true},
    };
    for (const Case& c : cases) {
        // The old values show that a refused answer writes neither text, even when one of the two,
        // as in "oauth_token=t1", could have been read.
        DString t("old"), s("olds");
        EXPECT_EQ(Lee_Respuesta_Token(DString(c.respuesta.c_str()), t, s), c.ok) << c.respuesta.substr(0, 60);
        if (!c.ok) {
            EXPECT_STREQ(t.c_str(), "old");
            EXPECT_STREQ(s.c_str(), "olds");
        }
    }
}

TEST(CloudMetadata, MembersOfWrongTypesReadAsEmptyAndNestedFoldersAreKept) {
    TJsonItem j;
    ASSERT_TRUE(j.Parse(DString(R"({"BYTES":"12","is_dir":1,"path":7,"hash":"h1","contents":[)"
                                R"({"path":"/a","bytes":5,"contents":[{"path":"/a/b"}]},3,null]})")));
    TDropBoxFileInfo info;
    info.Lee(j);
    // Nothing is converted: the string "12" does not become 12, the 1 does not become true and the
    // 7 does not become a path.
    EXPECT_EQ(info.bytes, 0);
    EXPECT_FALSE(info.is_dir);
    EXPECT_STREQ(info.path.c_str(), "");
    EXPECT_STREQ(info.hash.c_str(), "h1");
    ASSERT_TRUE(info.contents);
    // The 3 and the null count as entries as well, so positions follow the list in the answer;
    // their fields just stay empty.
    ASSERT_EQ(info.contents->Count(), 3);
    const TDropBoxFileInfo& a = *(*info.contents)[0];
    EXPECT_EQ(a.bytes, 5);
    ASSERT_TRUE(a.contents);
    EXPECT_STREQ((*a.contents)[0]->path.c_str(), "/a/b");
    EXPECT_FALSE((*info.contents)[1]->contents);
}

// ---- The client against the loopback service -----------------------------------------------------

// The python service on loopback, serving a folder of the test, its hosts set as the client's three.
class CloudService : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Remoto("tracks"));
        std::filesystem::create_directories(Remoto("empty"));
        std::filesystem::create_directories(Remoto("a b"));
        for (const char* n : {"one.gpx", "two.gpx", "three.kml"})
            test_support::Spit(Remoto(std::string("tracks/") + n), std::string("<gpx>") + n + "</gpx>");
        test_support::Spit(Remoto("x.gpx"), contenido);
        test_support::Spit(Remoto("forbidden.gpx"), "no");
        // The service leaves its port number in this file, and the file's appearance is the sign
        // that it is ready.
        const std::string puerto = P("port");
        const std::string orden = Python() + " " + Comillas(Script("cloud_storage_server.py")) + " " +
                                  Comillas(puerto) + " " + Comillas(P("remote")) + " " + Comillas(P("log")) + " " +
                                  kClave + " " + kSecreto + " 2>/dev/null";
        // Opened for writing, so the test holds the other end of the service's standard input for
        // as long as the fixture lives.
        servidor = ::popen(orden.c_str(), "w");
        ASSERT_TRUE(servidor);
        ASSERT_TRUE(test_support::WaitUntil([&] { return std::filesystem::exists(puerto); }))
            << "python3 with python3-oauthlib (tools/debian-packages.txt) cannot be run";
        const std::string base = "http://127.0.0.1:" + test_support::Slurp(puerto);
        TServidoresNube s;
        // One server plays all three hosts. Only the web address gets a path of its own, which
        // makes the login page's address recognisable.
        s.web = (base + "/web").c_str();
        s.api = base.c_str();
        s.contenido = base.c_str();
        SetServidoresNube(s);
        SetConsumidorNube(kClave, kSecreto);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, so the pipe may be null. pclose waits for the
        // child to end, so the service has to stop once its input is closed.
        if (servidor) ::pclose(servidor);
        SetServidoresNube(TServidoresNube());
        SetConsumidorNube(nullptr, nullptr);
    }
    std::string Remoto(const std::string& n) const { return P("remote") + "/" + n; }
    // The service's log: one line per request.
    std::vector<std::string> Log() const {
        std::vector<std::string> lineas;
        std::ifstream f(P("log"));
        for (std::string l; std::getline(f, l);)
            lineas.push_back(l);
        return lineas;
    }
    // A client holding the access pair the service issues.
    TDropBoxClient Autorizado() {
        // Takes the request token and exchanges it. t and s carry the request pair into the second
        // call and the access pair out of it. The client returned is a new one, built from the
        // access pair alone.
        TDropBoxClient c("", "");
        DString t, s, e;
        EXPECT_TRUE(c.GetRequestToken("user", DString("p w"), t, s, e)) << e.c_str();
        EXPECT_TRUE(c.GetAccessToken(t, s, e)) << e.c_str();
        return TDropBoxClient(t.c_str(), s.c_str());
    }

    FILE* servidor = nullptr;
    // 70003 bytes, with an ending unlike the rest, so that a cut or shifted download does not
    // compare equal.
    const std::string contenido = std::string(70000, 'g') + "end";
};

TEST_F(CloudService, TheThreeStepsGiveAnAccessPairAndEveryRequestIsSigned) {
    TDropBoxClient c("", "");
    EXPECT_TRUE(c.NeedsLogin());
    DString token, secreto, error;
    DString password("a&b c");
    ASSERT_TRUE(c.GetRequestToken("user", password, token, secreto, error)) << error.c_str();
    EXPECT_STREQ(password.c_str(), "a&b c") << "the caller's text is left as it is";
    EXPECT_STREQ(token.c_str(), "rt123");
    EXPECT_STREQ(secreto.c_str(), "rts456");
    DString pagina;
    // The second step only builds an address from the request token the client kept. It sends
    // nothing and so has no line in the log below.
    c.GetAuthorizeUrl(pagina);
    EXPECT_EQ(std::string(pagina.c_str()),
              ServidoresNube().web.c_str() + std::string("/1/oauth/authorize?oauth_token=rt123"));
    ASSERT_TRUE(c.GetAccessToken(token, secreto, error)) << error.c_str();
    EXPECT_STREQ(token.c_str(), "at789");
    EXPECT_STREQ(secreto.c_str(), "ats012");
    EXPECT_FALSE(c.NeedsLogin());

    TDropBoxFileInfo info;
    ASSERT_TRUE(c.GetMetadata("a b", info, error)) << error.c_str();
    ASSERT_TRUE(c.DownloadFile("x.gpx", TStringNomFitx(P("x.gpx").c_str()), error)) << error.c_str();
    test_support::Spit(P("my route.gpx"), "<gpx/>");
    ASSERT_TRUE(c.UploadFile("my route.gpx", TStringNomFitx(P("my route.gpx").c_str()), "tracks", error))
        << error.c_str();
    EXPECT_EQ(test_support::Slurp(Remoto("tracks/my route.gpx")), "<gpx/>");

    // Each line holds the method, the address without its OAuth parameters, the outcome of the
    // signature check and the byte range, or "-" without one. An upload names the folder in the
    // path and the file in the query.
    const std::vector<std::string> esperado = {
        "POST /1/oauth/request_token? signed -",
        "POST /1/oauth/access_token? signed -",
        "GET /1/metadata/dropbox/a%20b? signed -",
        "GET /1/files/dropbox/x.gpx? signed -",
        "POST /1/files/dropbox/tracks?file=my%20route.gpx& signed -",
    };
    std::vector<std::string> log = Log();
    // A download into a file may ask the size first: the same signed GET.
    log.erase(std::unique(log.begin(), log.end()), log.end());
    EXPECT_EQ(log, esperado);
}

TEST_F(CloudService, AFolderListsItsEntriesAndAnEmptyFolderNone) {
    TDropBoxClient c = Autorizado();
    TDropBoxFileInfo tracks, vacia;
    DString error;
    ASSERT_TRUE(c.GetMetadata("/tracks", tracks, error)) << error.c_str();
    EXPECT_TRUE(tracks.is_dir);
    ASSERT_TRUE(tracks.contents);
    ASSERT_EQ(tracks.contents->Count(), 3);
    EXPECT_STREQ((*tracks.contents)[0]->path.c_str(), "/tracks/one.gpx");
    // The entries come sorted by name, one, three, two, so the last is two.gpx with 5 + 7 + 6 = 18
    // bytes.
    EXPECT_EQ((*tracks.contents)[2]->bytes, int64_t(std::string("<gpx>two.gpx</gpx>").size()));
    ASSERT_TRUE(c.GetMetadata("/empty", vacia, error)) << error.c_str();
    EXPECT_TRUE(vacia.is_dir);
    // An empty folder has a null contents, not a list of length 0, so callers must test it before
    // they count.
    EXPECT_FALSE(vacia.contents);
}

TEST_F(CloudService, AnErrorAnswerGivesTheHttpTextABlankAndTheServicesMessage) {
    TDropBoxClient c = Autorizado();
    TDropBoxFileInfo info;
    DString error;
    EXPECT_FALSE(c.GetMetadata("/nothing.gpx", info, error));
    EXPECT_STREQ(error.c_str(), "Error HTTP Head: 404 Path '/nothing.gpx' not found");
    // A missing file says nothing about the access pair, so the client stays logged in.
    EXPECT_FALSE(c.NeedsLogin());
}

TEST_F(CloudService, AForbiddenAnswerIsTriedTwiceWithTheRetryFlagAndOnceWithout) {
    TDropBoxClient c = Autorizado();
    const size_t antes = Log().size();
    DString error;
    EXPECT_FALSE(c.DownloadFile("forbidden.gpx", TStringNomFitx(P("f.gpx").c_str()), error, true));
    const size_t con = Log().size() - antes;
    EXPECT_FALSE(c.DownloadFile("forbidden.gpx", TStringNomFitx(P("f.gpx").c_str()), error, false));
    const size_t sin = Log().size() - antes - con;
    // A download may send more than one request per try, so only the ratio is fixed: twice as many
    // with the flag as without.
    EXPECT_EQ(con, 2 * sin);
    TDropBoxFileInfo info;
    const size_t antes_meta = Log().size();
    EXPECT_FALSE(c.GetMetadata("/forbidden.gpx", info, error, true));
    // Metadata takes one request per try, so here the numbers are exact: 2 with the flag, then 1
    // more without it.
    EXPECT_EQ(Log().size() - antes_meta, 2u);
    EXPECT_FALSE(c.GetMetadata("/forbidden.gpx", info, error, false));
    EXPECT_EQ(Log().size() - antes_meta, 3u);
    // strstr gives a position, and -1 when the text is not found.
    EXPECT_NE(error.strstr("403"), -1) << error.c_str();
}

TEST_F(CloudService, ARefusedTokenNeedsALoginAndLaterRequestsAreNotSent) {
    TDropBoxClient c = Autorizado();
    TDropBoxFileInfo info;
    DString error;
    EXPECT_FALSE(c.GetMetadata("/unauthorized.gpx", info, error));
    EXPECT_TRUE(c.NeedsLogin());
    EXPECT_NE(error.strstr("Token expired"), -1) << error.c_str();
    const size_t antes = Log().size();
    // Emptied so that the last check can show that the refused calls add no text of their own.
    error = "";
    EXPECT_FALSE(c.GetMetadata("/tracks", info, error));
    test_support::Spit(P("u.gpx"), "data");
    EXPECT_FALSE(c.UploadFile("u.gpx", TStringNomFitx(P("u.gpx").c_str()), nullptr, error));
    // Once a login is needed, both calls fail before they reach the network, although the client
    // still holds its old pair.
    EXPECT_EQ(Log().size(), antes);
    EXPECT_TRUE(error.IsEmpty());
}

TEST_F(CloudService, AnEmptyFileIsNotUploaded) {
    TDropBoxClient c = Autorizado();
    test_support::Spit(P("empty.gpx"), "");
    const size_t antes = Log().size();
    DString error;
    EXPECT_FALSE(c.UploadFile("empty.gpx", TStringNomFitx(P("empty.gpx").c_str()), "/tracks", error));
    EXPECT_STREQ(error.c_str(), "Empty file");
    // A file that does not exist is reported with the same text as an empty one, and again no
    // request goes out.
    EXPECT_FALSE(c.UploadFile("gone.gpx", TStringNomFitx(P("gone.gpx").c_str()), "/tracks", error));
    EXPECT_STREQ(error.c_str(), "Empty file");
    EXPECT_EQ(Log().size(), antes);
}

TEST_F(CloudService, ADownloadResumesThroughItsPartFile) {
    TDropBoxClient c = Autorizado();
    // The unfinished part lies beside the target under its name plus ".part". It holds the first
    // 40000 bytes, so 30003 remain to be fetched.
    test_support::Spit(P("x.gpx.part"), contenido.substr(0, 40000));
    DString error;
    ASSERT_TRUE(c.DownloadFile("/x.gpx", TStringNomFitx(P("x.gpx").c_str()), error)) << error.c_str();
    EXPECT_EQ(test_support::Slurp(P("x.gpx")), contenido);
    // On success the part file must be gone, or the next download would try to continue from it.
    EXPECT_FALSE(std::filesystem::exists(P("x.gpx.part")));
    EXPECT_EQ(Log().back(), "GET /1/files/dropbox/x.gpx? signed bytes=40000-");
}

TEST(CloudClient, AClientWithoutSecretRefusesMetadataAndUploadsWithoutARequest) {
    // The server has no documents; it is there only to count requests.
    test_support::LoopbackHttpServer servidor(std::map<std::string, std::string>{});
    TServidoresNube s;
    s.api = servidor.Base().c_str();
    s.contenido = servidor.Base().c_str();
    SetServidoresNube(s);
    TDropBoxClient c("token", "");
    TDropBoxFileInfo info;
    DString error;
    EXPECT_TRUE(c.NeedsLogin());
    EXPECT_FALSE(c.GetMetadata("/", info, error));
    EXPECT_FALSE(c.UploadFile("a", TStringNomFitx("/etc/hostname"), nullptr, error));
    EXPECT_EQ(servidor.Requests(), 0);
    // There is no fixture to put the hosts back, so the test does it itself. The checks above are
    // EXPECTs, which do not return early and skip this line.
    SetServidoresNube(TServidoresNube());
}

TEST(CloudClient, BadTokenAnswersFailAndKeepTheTokensHeld) {
    test_support::LoopbackHttpServer servidor(std::map<std::string, std::string>{});
    TServidoresNube s;
    s.api = servidor.Base().c_str();
    SetServidoresNube(s);
    // Three ways to fail: no pair at all, a token that is too long, and a JSON error where a pair
    // was expected.
    for (const std::string& respuesta :
         {std::string("no equals sign"), "oauth_token=" + std::string(100000, 'x') + "&oauth_token_secret=s",
          std::string("{\"error\":\"Bad consumer\"}")}) {
        servidor.SetDocument("/1/oauth/access_token", respuesta);
        TDropBoxClient c("rt", "rts");
        DString t("kept"), sec("kept2"), error;
        EXPECT_FALSE(c.GetAccessToken(t, sec, error));
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_STREQ(t.c_str(), "kept");
        EXPECT_STREQ(sec.c_str(), "kept2");
        // The client's own pair must survive too, so that the exchange can be tried again with the
        // same request token.
        EXPECT_STREQ(c.Firma().Token().c_str(), "rt");
        EXPECT_STREQ(c.Firma().TokenSecret().c_str(), "rts");
    }
    // Ten thousand nested lists must come back as an ordinary error, not exhaust the stack of the
    // parser.
    servidor.SetDocument("/1/metadata/dropbox/deep", std::string(10000, '[') + std::string(10000, ']'));
    TDropBoxClient c("at", "ats");
    TDropBoxFileInfo info;
    DString error;
    EXPECT_FALSE(c.GetMetadata("/deep", info, error));
    EXPECT_FALSE(error.IsEmpty());
    SetServidoresNube(TServidoresNube());
}

} // namespace
