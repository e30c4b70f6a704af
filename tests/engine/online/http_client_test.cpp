// Tests of the HTTP client against a loopback server: status handling and retries, resumed downloads
// through the ".part" file, time-outs, form and multipart posts, the raw GET fallback, the header readers
// and the error-page check, and the record runner.
#include "online/http_client.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "base/known_folders.h"
#include "base/progress_monitor.h"
#include "graphics/image_url.h"
#include "model/interfaces/shell_services.h"
#include "online/engine_stages_online.h"
#include "platform/http_transfer.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::LoopbackHttpServer;
using test_support::Slurp;
using test_support::Spit;

// A port of the loopback interface on which nothing listens.
int ClosedPort() {
    // The port is left at zero in the address, so bind lets the kernel pick a free one.
    // getsockname then reads which one it was, and closing the socket leaves that port without a
    // listener. The number is returned in host order, ready to be put into an address.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Makes the HTTP library fail at once with an error number while it lives.
struct ForcedError {
    // The forced error is static state of TClienteHttp, so it reaches each client used during this
    // object's life, including clients made before it. Zero in the destructor switches it off
    // again, even when an ASSERT leaves the test early.
    explicit ForcedError(int e) { TClienteHttp::SetForcedOpenError(e); }
    ~ForcedError() { TClienteHttp::SetForcedOpenError(0); }
};

// Repeatable test data whose bytes depend on their position. With seed 7, byte 0 is 7 * 17 = 119
// and byte 1 is 131 + 119 = 250. The product alone would repeat after 256 bytes; the term i / 251
// breaks that, so a piece written at an offset wrong by 256 no longer compares equal.
std::string Bytes(size_t n, unsigned seed = 7) {
    std::string s(n, '\0');
    // Bytes 256 apart differ by one or two: 256 * 131 is a multiple of 256 and drops out, while i
    // / 251 has grown by one or two.
    for (size_t i = 0; i < n; i++)
        s[i] = char((i * 131 + seed * 17 + i / 251) & 0xFF);
    return s;
}

// Each row sets up one kind of answer for "/f" and gives the result, the exact error text and the
// number of requests the server must have counted. That number is what tells a retried failure
// from a final one: 404 ends after one request, while 500, 401 and an empty 200 use up three
// attempts.
TEST(HttpClient, StatusesAndRetries) {
    struct Caso {
        const char* name;
        std::function<void(LoopbackHttpServer&)> setup;
        bool ok;
        const char* error;
        int requests;
    } casos[] = {
        {"404 is not retried", [](LoopbackHttpServer&) {}, false, "Error HTTP Head: 404", 1},
        {"500 three times", [](LoopbackHttpServer& s) { s.SetStatus("/f", 500); }, false, "Error HTTP Head: 500", 3},
        {"500 then 200",
         [](LoopbackHttpServer& s) {
             // The statuses are given out one per request, so the first attempt gets 500 and the
             // second gets 200 with the body. The row therefore expects success after two
             // requests, with the error text empty again.
             s.SetDocument("/f", "body"), s.SetSequence("/f", {500, 200});
         },
         true, "", 2},
        {"empty 200", [](LoopbackHttpServer& s) { s.SetDocument("/f", ""); }, false, "Error reading HTTP : no response",
         3},
        {"401 without a user", [](LoopbackHttpServer& s) { s.SetStatus("/f", 401); }, false, "Error HTTP Head: 401", 3},
    };
    for (const Caso& c : casos) {
        // A new server for each row starts the request count at zero and drops the statuses set by
        // the row before.
        LoopbackHttpServer server(std::map<std::string, std::string>{});
        ASSERT_TRUE(server.Ok());
        c.setup(server);
        test_support::TempFolder folder;
        std::string out = folder.Path("f.bin");
        DString error;
        TClienteHttp client("", "", 0);
        EXPECT_EQ(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr), c.ok) << c.name;
        EXPECT_STREQ(error.c_str(), c.error) << c.name;
        EXPECT_EQ(server.Requests(), c.requests) << c.name;
        // The target must exist exactly when the download succeeded. The ".part" file must be gone
        // in both cases, since this client is not in resume mode.
        EXPECT_EQ(Exists(out), c.ok) << c.name;
        EXPECT_FALSE(Exists(out + ".part")) << c.name;
    }
}

TEST(HttpClient, DownloadsTheWholeBodyWithProgressInKb) {
    std::string body = Bytes(300000);
    // The second map gives the content type, here with a blank on each side. The client must hand
    // it back trimmed, as the check of type below shows.
    LoopbackHttpServer server({{"/f.bin", body}}, {{"/f.bin", " image/png "}});
    // The quoted file name contains a blank, so a reader that stopped at the first blank would
    // return only part of it.
    server.SetExtraHeaders("/f.bin", "Content-Disposition: attachment; filename=\"a b.zip\"\r\n");
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    TMonitorProc monitor;
    DString error, name, type;
    TClienteHttp client("", "", 0);
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f.bin").c_str(), out.c_str(), &error, &monitor, &name, &type))
        << error.c_str();
    EXPECT_TRUE(Slurp(out) == body);
    // The monitor counts in units of 1024 bytes, rounded down: 300000 >> 10 is 292, with 992 bytes
    // left over. Both done and total must show this value at the end.
    EXPECT_EQ(monitor.done.load(), 300000 >> 10);
    EXPECT_EQ(monitor.total.load(), 300000 >> 10);
    EXPECT_STREQ(name.c_str(), "a b.zip");
    EXPECT_STREQ(type.c_str(), "image/png");
    EXPECT_FALSE(Exists(out + ".part"));
}

// The target may be replaced only by a complete download, with or without resume mode. Writing
// straight into the target would lose the old content at the first failed attempt.
TEST(HttpClient, AFailedDownloadKeepsTheOldTarget) {
    LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    server.SetStatus("/f", 500);
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    Spit(out, "old content");
    for (bool resume : {false, true}) {
        TClienteHttp client("", "", 0);
        client.SetResumeMode(resume);
        DString error;
        // The last argument is the size the caller already knows for the file. With it a resumed
        // download needs no size query first.
        EXPECT_FALSE(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr, nullptr, nullptr, 0,
                                           nullptr, 100));
        EXPECT_EQ(Slurp(out), "old content") << resume;
    }
}

TEST(HttpClient, GetKeepsTheAnswerAsText) {
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/a.json", "{\"x\":1}"}});
    ASSERT_TRUE(server.Ok());
    TClienteHttp client("", "", 0);
    DString answer, error;
    ASSERT_TRUE(client.Get(server.Url("/a.json").c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_STREQ(answer.c_str(), "{\"x\":1}");
    // A failed Get still hands over the body of the error answer: answer changes from the JSON
    // text to the server's 404 body, although the call returns false. Callers must go by the
    // result, not by whether there is text.
    EXPECT_FALSE(client.Get(server.Url("/none").c_str(), answer, &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error HTTP Head: 404");
    EXPECT_STREQ(answer.c_str(), "not here");
}

// Three ways to fail before any answer arrives, each with its own number and words: nothing
// listens on the port, the name is not resolved, or the scheme is not one of the web's. One client
// makes all three calls, so error must be overwritten each time.
TEST(HttpClient, OpeningFailuresCarryTheirNumbers) {
    TClienteHttp client("", "", 0);
    DString answer, error;
    // A closed port: the raw fallback is tried and fails too.
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    EXPECT_FALSE(client.Get(url.c_str(), answer, &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error opening URL 12029 Verify your PC Internet connection.");
    // Raw mode is kept for later requests only after a raw GET has worked. A fallback that failed
    // as well must leave the client trying the library first.
    EXPECT_FALSE(client.RawMode());
    // Placeholder hosts are never looked up.
    EXPECT_FALSE(client.Get("http://service.example/q", answer, &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error opening URL 12007 The server name could not be resolved");
    EXPECT_FALSE(client.Get("file:///etc/hostname", answer, &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error opening URL 12006 Not a web address");
}

// An https server on the loopback interface, python3's, with the certificate and key given. Every GET is
// logged (its path, one line each); "/to-https" redirects to this server's "/f", "/to-http" to the address
// given, every other path answers "secret". It ends when the object goes.
class TlsServer {
public:
    // Writes the script into the temporary folder, starts it and waits for its port file. The
    // constructor reports no failure itself, so a test must check Ok() before it uses Url().
    TlsServer(const std::string& cert, const std::string& key, const std::string& httpTarget = "") {
        const std::string programa = folder.Path("tls_server.py");
        Spit(programa, R"PY(
import http.server, os, ssl, sys, threading
cert, key, port, log, target = sys.argv[1:6]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, "a") as f: f.write(self.path + "\n")
        if self.path in ("/to-https", "/to-http"):
            self.send_response(302)
            where = target if self.path == "/to-http" else "https://127.0.0.1:%d/f" % s.server_address[1]
            self.send_header("Location", where); self.send_header("Content-Length", "5"); self.end_headers()
            self.wfile.write(b"moved")
            return
        self.send_response(200); self.send_header("Content-Length", "6"); self.end_headers()
        self.wfile.write(b"secret")
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(cert, key)
s.socket = c.wrap_socket(s.socket, server_side=True)
threading.Thread(target=s.serve_forever, daemon=True).start()
open(port + ".tmp", "w").write(str(s.server_address[1]))
os.rename(port + ".tmp", port)
sys.stdin.read()
)PY");
        // The five quoted arguments match the five names the script unpacks from sys.argv[1:6].
        // The quotes matter for an empty httpTarget as well: '' still counts as an argument, and
        // without it the unpacking would fail.
        const std::string orden = "python3 '" + programa + "' '" + cert + "' '" + key + "' '" + PortFile() + "' '" +
                                  Log() + "' '" + httpTarget + "' 2>/dev/null";
        // Mode "w" makes the script's standard input a pipe held by this object. The script's main
        // thread blocks in sys.stdin.read() while its daemon thread serves, so closing the pipe is
        // what ends the server.
        server = ::popen(orden.c_str(), "w");
        // Waits at most 200 * 50 ms = 10 s. The script writes the number under a ".tmp" name and
        // renames it, so once the port file exists its content is complete.
        for (int i = 0; server && i < 200 && !Exists(PortFile()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~TlsServer() {
        // pclose closes the pipe, which gives the script its end of input, and then waits for the
        // process to exit. The members are destroyed after this body, so the folder with the
        // script and the log outlives the process using it.
        if (server) ::pclose(server);
    }
    bool Ok() const { return server && Exists(PortFile()); }
    // The kernel chose the port, as the script binds to port 0, so the number is read from the
    // port file. Before Ok() holds there is no such number to put into the address.
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + Slurp(PortFile()) + path; }
    // The paths requested so far, one line each.
    std::string Requests() const { return Exists(Log()) ? Slurp(Log()) : ""; }
    static bool ToolsInstalled() {
        // The shell joins both lookups with "&&", so the status is zero only when both programs
        // are found.
        return std::system("command -v openssl >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") == 0;
    }

private:
    std::string PortFile() const { return folder.Path("port"); }
    std::string Log() const { return folder.Path("log"); }
    // Declared before server, and it must be ready when the constructor's body runs, since the
    // script, the port file and the log all live in it.
    test_support::TempFolder folder;
    FILE* server = nullptr;
};

// Trusts the test authority (tests/data/online/tls, tools/tls/make_test_ca.sh) while it lives.
struct TestAuthorityTrusted {
    // The authority is static state of the client class: while this object lives, it applies to
    // all clients in the process. The destructor passes nullptr to withdraw it, so that other
    // tests meet the usual checks again.
    TestAuthorityTrusted() { TClienteHttp::SetTrustedAuthorities(TlsData("ca.pem").c_str()); }
    ~TestAuthorityTrusted() { TClienteHttp::SetTrustedAuthorities(nullptr); }
    static std::string TlsData(const char* name) { return std::string(ORVAN_TEST_DATA) + "/online/tls/" + name; }
};

// The client refuses an https server whose certificate no trusted authority signed (the certificate is
// checked), while curl told to skip the check reaches it, so the server itself works.
TEST(HttpClient, AnHttpsServerWithAnUntrustedCertificateIsRefused) {
    // Missing tools make the test skipped rather than failed, as they say nothing about the
    // client. This comes before the server is started, which needs python3.
    if (!TlsServer::ToolsInstalled() || std::system("command -v curl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl, python3 or curl is not installed";
    // No TestAuthorityTrusted object exists in this test, so the signer of server.pem is unknown
    // to the client.
    TlsServer server(TestAuthorityTrusted::TlsData("server.pem"), TestAuthorityTrusted::TlsData("server.key"));
    ASSERT_TRUE(server.Ok());
    const std::string url = server.Url("/f");

    TClienteHttp client("", "", 0);
    DString answer, error;
    // The refusal must come during the TLS handshake, before any HTTP is sent. That is why the
    // answer stays empty and the server's log, written at the start of each GET, has no line.
    EXPECT_FALSE(client.Get(url.c_str(), answer, &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_EQ(answer.strlen(), 0);
    EXPECT_EQ(server.Requests(), "") << "no request reached the server";

    std::string peer;
    // The option -k skips the certificate check and -s keeps progress output away, so what the
    // pipe delivers is the body alone.
    if (FILE* p = ::popen(("curl -sk '" + url + "'").c_str(), "r")) {
        char buffer[64];
        size_t n = 0;
        // One fread may return only a part of the output, so the pieces are joined until it
        // returns zero at the end of the pipe.
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            peer.append(buffer, n);
        ::pclose(p);
    }
    EXPECT_EQ(peer, "secret");
    // The log holds exactly one line, the one from curl. This also shows that the log does record
    // requests, which gives the empty log seen earlier its meaning.
    EXPECT_EQ(server.Requests(), "/f\n");
}

// With the test authority trusted, the https server is reached and its redirects to https are followed,
// but a redirect from https to http is not: the plain http server never gets the request.
TEST(HttpClient, ARedirectFromHttpsToHttpIsNotFollowed) {
    if (!TlsServer::ToolsInstalled()) GTEST_SKIP() << "openssl or python3 is not installed";
    LoopbackHttpServer plain(std::map<std::string, std::string>{{"/there", "in the clear"}});
    ASSERT_TRUE(plain.Ok());
    // The third argument is the address "/to-http" redirects to. The plain server must exist
    // first, because its port is known only once it runs.
    TlsServer server(TestAuthorityTrusted::TlsData("server.pem"), TestAuthorityTrusted::TlsData("server.key"),
                     plain.Url("/there"));
    ASSERT_TRUE(server.Ok());
    // Has to be alive before the first Get below; otherwise the handshake would fail and the
    // redirects would not be tested at all.
    TestAuthorityTrusted trusted;

    TClienteHttp client("", "", 0);
    DString answer, error;
    EXPECT_TRUE(client.Get(server.Url("/f").c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_STREQ(answer.c_str(), "secret");
    EXPECT_TRUE(client.Get(server.Url("/to-https").c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_STREQ(answer.c_str(), "secret");

    // Emptied because it still holds the text of the previous call. What is searched below can
    // then come only from this Get.
    answer = "";
    EXPECT_FALSE(client.Get(server.Url("/to-http").c_str(), answer, &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_EQ(std::string(answer.c_str()).find("in the clear"), std::string::npos);
    EXPECT_EQ(plain.Requests(), 0) << "the redirect to http was followed";
    // The log shows the order of the requests: "/f" asked for directly, then "/to-https" followed
    // by the "/f" it leads to, then "/to-http" with nothing after it.
    EXPECT_EQ(server.Requests(), "/f\n/to-https\n/f\n/to-http\n");
}

// A redirect is followed to another web address only: never to a local file or another scheme.
TEST(HttpClient, RedirectsGoToWebAddressesOnly) {
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/there", "arrived"}});
    ASSERT_TRUE(server.Ok());
    // The first target is the control: it shows that this handler's redirects are followed when
    // the target is allowed, so the two refusals are not due to a broken answer.
    for (const char* destino : {"/there", "file:///etc/hostname", "ftp://127.0.0.1/x"}) {
        // The handler is replaced on each turn. It captures the pointer by value, since it runs
        // later, when the client asks; the literals it points to last for the whole program.
        server.SetHandler("/r", [destino](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Answer a;
            a.status = 302;
            a.headers = std::string("Location: ") + destino + "\r\n";
            a.body = "moved";
            return a;
        });
        TClienteHttp client("", "", 0);
        DString answer, error;
        const bool ok = client.Get(server.Url("/r").c_str(), answer, &error, nullptr);
        if (destino[0] == '/') {
            EXPECT_TRUE(ok) << error.c_str();
            EXPECT_STREQ(answer.c_str(), "arrived");
        } else {
            EXPECT_FALSE(ok) << destino;
            EXPECT_EQ(std::string(answer.c_str()).find("arrived"), std::string::npos) << destino;
            std::string host = Slurp("/etc/hostname");
            // An empty search text is found at position 0 in any string, so with an empty or
            // unreadable host file the check would fail for no reason. It is made only when there
            // is something to look for.
            if (!host.empty()) {
                EXPECT_EQ(std::string(answer.c_str()).find(host), std::string::npos) << destino;
            }
        }
    }
}

// Each attempt first asks for the rest of the partial file and, when the connection breaks without
// an answer, asks once more without the Range header. With three attempts this gives six requests,
// even numbered from r[0] with the range and odd ones without.
TEST(HttpClient, AConnectionResetIsSentOnceMoreWithoutTheRange) {
    LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    server.DropConnection("/f");
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    // These 1000 bytes decide the offset of the Range header: the download goes on at byte 1000,
    // the first one not yet on disk.
    Spit(out + ".part", std::string(1000, 'p'));
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    // The known size of 5000 spares the size query, so r[0] is already the request with the range.
    EXPECT_FALSE(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr, nullptr, nullptr, 0,
                                       nullptr, 5000));
    EXPECT_STREQ(error.c_str(), "Error opening URL 12031 The connection was broken");
    auto r = server.Received();
    ASSERT_EQ(r.size(), 6u); // three attempts of two requests
    EXPECT_NE(r[0].headers.find("\r\nRange: bytes=1000-"), std::string::npos);
    EXPECT_EQ(r[1].headers.find("Range:"), std::string::npos);
    EXPECT_EQ(Slurp(out + ".part"), std::string(1000, 'p')); // kept for the next attempt
}

TEST(HttpClient, ADropInTheBodyIsResumedByTheNextAttempt) {
    const std::string body = Bytes(200000);
    LoopbackHttpServer server({{"/f", body}});
    ASSERT_TRUE(server.Ok());
    // The first answer breaks off after 70000 of the 200000 bytes. There was no partial file
    // before, so the ".part" file now holds exactly these bytes, and the second attempt must ask
    // from 70000 on instead of starting over.
    server.DropAfter("/f", 70000);
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr, nullptr, nullptr, 0,
                                      nullptr, int64_t(body.size())))
        << error.c_str();
    // Comparing all bytes catches a piece written twice or left out where the two answers meet,
    // which the size alone might not show.
    EXPECT_TRUE(Slurp(out) == body);
    auto r = server.Received();
    ASSERT_EQ(r.size(), 2u); // the cut answer, then the rest
    EXPECT_NE(r.back().headers.find("\r\nRange: bytes=70000-"), std::string::npos);
}

// No size is passed here, so the client must find out the total itself before it can judge the
// partial file. That makes two requests: one without a range for the size, then one from byte
// 1000.
TEST(HttpClient, ResumesAPartialFile) {
    const std::string body = Bytes(5000);
    LoopbackHttpServer server({{"/f", body}});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    // A finished older file lies at the target. It must be neither resumed nor appended to: only
    // the ".part" file counts for the offset, and success replaces the target.
    Spit(out, "an older version");
    Spit(out + ".part", body.substr(0, 1000));
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr)) << error.c_str();
    EXPECT_TRUE(Slurp(out) == body) << Slurp(out).size();
    EXPECT_FALSE(Exists(out + ".part"));
    auto r = server.Received();
    ASSERT_EQ(r.size(), 2u); // the size query, then the rest
    EXPECT_EQ(r[0].headers.find("Range:"), std::string::npos);
    EXPECT_NE(r[1].headers.find("\r\nRange: bytes=1000-\r\n"), std::string::npos);
    // The header is expected without a blank after the colon, just as the client sends it, so the
    // search text must not have one either.
    EXPECT_NE(r[1].headers.find("\r\nUser-Agent:Orvandal"), std::string::npos);
}

// The resumed file is byte for byte what curl makes of the same partial file on the same server.
TEST(HttpClient, AResumedFileIsWhatCurlResumes) {
    if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
    const std::string body = Bytes(5000, 11);
    LoopbackHttpServer server({{"/f", body}});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    const std::string ours = folder.Path("ours.bin");
    const std::string theirs = folder.Path("theirs.bin");
    // A partial file whose bytes differ from the body: both programs must keep them and append the rest.
    const std::string partial(1000, 'p');
    Spit(ours + ".part", partial);
    Spit(theirs, partial);
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f").c_str(), ours.c_str(), &error, nullptr)) << error.c_str();
    // With "-C -" curl takes the offset from the size of its output file, here 1000, which is the
    // same rule the client applies to its ".part" file.
    const std::string orden = "curl -s -S -C - -o '" + theirs + "' '" + server.Url("/f") + "'";
    ASSERT_EQ(std::system(orden.c_str()), 0) << orden;
    const std::string a = Slurp(ours), b = Slurp(theirs);
    EXPECT_EQ(a.size(), 5000u);
    EXPECT_TRUE(a == b) << a.size() << " / " << b.size();
    // Beyond the kept bytes, both files must continue with the body from the same offset. Without
    // this check, two files that were wrong in the same way would pass the comparison above.
    EXPECT_TRUE(a.substr(1000) == body.substr(1000));
}

TEST(HttpClient, AWholeAnswerToARangeRestartsThePartialFile) {
    const std::string body = Bytes(5000, 3);
    LoopbackHttpServer server({{"/f", body}});
    ASSERT_TRUE(server.Ok());
    // The server now answers a range request with the whole body. Appending it to the 1000 bytes
    // would give a file of 6000, so the client has to notice that the answer is not a partial one
    // and write from the start.
    server.IgnoreRange("/f");
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    Spit(out + ".part", std::string(1000, 'x'));
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr, nullptr, nullptr, 0,
                                      nullptr, 5000))
        << error.c_str();
    EXPECT_TRUE(Slurp(out) == body);
}

// Two partial files that cannot be continued: one longer than the file on the server (6000 against
// 5000 bytes), and one whose total cannot be learned. Both downloads must fail, leave the ".part"
// file at its length and create no target.
TEST(HttpClient, APartialFileThatCannotBeResumedFails) {
    LoopbackHttpServer server({{"/f", Bytes(5000)}});
    ASSERT_TRUE(server.Ok());
    // No Content-Length: the total is unknown.
    server.SetHandler("/nolength", [](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Answer a;
        // A raw answer is used because it can leave out the Content-Length header; the end of the
        // body is marked by closing the connection.
        a.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc";
        return a;
    });
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    struct Caso {
        const char* path;
        size_t partial;
        const char* error;
    } casos[] = {{"/f", 6000, ""}, {"/nolength", 1000, "Error reading content length 12150"}};
    for (const Caso& c : casos) {
        Spit(out + ".part", std::string(c.partial, 'p'));
        TClienteHttp client("", "", 0);
        client.SetResumeMode(true);
        DString error;
        EXPECT_FALSE(client.DownloadToFile(server.Url(c.path).c_str(), out.c_str(), &error, nullptr)) << c.path;
        // error is new on each turn, so the empty text expected for "/f" means that the client
        // fails there without giving a reason.
        EXPECT_STREQ(error.c_str(), c.error) << c.path;
        EXPECT_EQ(Slurp(out + ".part").size(), c.partial) << c.path;
        EXPECT_FALSE(Exists(out)) << c.path;
    }
}

// Checks that offsets are held in 64 bits. 5000000000 is above 2^32 = 4294967296; cut to 32 bits
// it would become 705032704, and the Range header would name that offset.
TEST(HttpClient, RangesBeyondFourGigabytes) {
    LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    server.SetHandler("/big", [](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Answer a;
        // The refusal ends the exchange at once. The request's header is what this test is about,
        // so no gigabytes have to be sent.
        a.status = 416;
        a.body = "no";
        return a;
    });
    test_support::TempFolder folder;
    std::string out = folder.Path("big.bin");
    {
        // resize_file needs an existing file, so an empty one is created first. Enlarging it sets
        // the length without writing the bytes.
        FILE* f = std::fopen((out + ".part").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        std::filesystem::resize_file(out + ".part", 5000000000ULL); // sparse
    }
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    // The size of 6000000000 is larger than the partial file, so there is something left to ask
    // for, and no size query comes before the range request.
    EXPECT_FALSE(client.DownloadToFile(server.Url("/big").c_str(), out.c_str(), &error, nullptr, nullptr, nullptr, 0,
                                       nullptr, 6000000000LL));
    EXPECT_STREQ(error.c_str(), "Error HTTP Head: 416");
    auto r = server.Received();
    ASSERT_FALSE(r.empty());
    EXPECT_NE(r[0].headers.find("\r\nRange: bytes=5000000000-\r\n"), std::string::npos);
}

// Sixty seconds is the last value that leaves the three time-outs unset, shown as 0; 61 sets each
// of them, in milliseconds. The same client is used for both, so a change must take effect at the
// next request.
TEST(HttpClient, TimeoutsAboveSixtySecondsAreApplied) {
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/f", "x"}});
    ASSERT_TRUE(server.Ok());
    DString answer, error;
    TClienteHttp client("", "", 0);
    client.SetTimeout(60);
    ASSERT_TRUE(client.Get(server.Url("/f").c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_EQ(client.AppliedTimeouts().connect, 0);
    EXPECT_EQ(client.AppliedTimeouts().send, 0);
    EXPECT_EQ(client.AppliedTimeouts().receive, 0);
    client.SetTimeout(61);
    ASSERT_TRUE(client.Get(server.Url("/f").c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_EQ(client.AppliedTimeouts().connect, 61000);
    EXPECT_EQ(client.AppliedTimeouts().send, 61000);
    EXPECT_EQ(client.AppliedTimeouts().receive, 61000);
}

TEST(HttpClient, AStopEndsASlowTransfer) {
    LoopbackHttpServer server({{"/slow", std::string(100000, 's')}});
    ASSERT_TRUE(server.Ok());
    // 100000 bytes in pieces of 1000 with 50 ms between them take about 5 s. The limit of 3 s
    // below can therefore be met only if the stop really cuts the transfer short.
    server.SetTrickle("/slow", 1000, 50);
    test_support::TempFolder folder;
    std::string out = folder.Path("slow.bin");
    TMonitorProc monitor;
    // The thread uses monitor by reference, so it must be joined before monitor goes. The check
    // between its start and the join is an EXPECT for that reason: an ASSERT could return with the
    // thread still joinable, and destroying it then ends the program.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        monitor.Cancelar();
    });
    TClienteHttp client("", "", 0);
    DString error;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.DownloadToFile(server.Url("/slow").c_str(), out.c_str(), &error, &monitor));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    EXPECT_STREQ(error.c_str(), "Operation Canceled");
    EXPECT_FALSE(Exists(out));
}

// Sets the process-wide bounds of the exchanges while it lives.
struct Limites {
    // The bounds in force are saved in the initialiser, before the body sets the new ones; the
    // other way round there would be nothing to go back to. Since each object restores what it
    // found, nested ones undo each other correctly.
    explicit Limites(const TClienteHttp::TLimites& l) : antes(TClienteHttp::Limites()) { TClienteHttp::SetLimites(l); }
    ~Limites() { TClienteHttp::SetLimites(antes); }
    TClienteHttp::TLimites antes;
};

// The size query of a resumed download reads headers only: a file larger than an answer held in memory may
// be, as map files are, is resumed all the same (the query was refused at its Content-Length).
TEST(HttpClient, AFileLargerThanAnAnswerInMemoryIsResumed) {
    TClienteHttp::TLimites l;
    // The limit of 2000 lies below the file's 5000 bytes, so a size query that treated the
    // announced length as an answer to be held in memory would fail.
    l.max_memoria = 2000;
    Limites guarda(l);
    const std::string body = Bytes(5000);
    LoopbackHttpServer server({{"/f", body}});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    const std::string out = folder.Path("f.bin");
    Spit(out + ".part", body.substr(0, 1000));
    TClienteHttp client("", "", 0);
    client.SetResumeMode(true);
    DString error;
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f").c_str(), out.c_str(), &error, nullptr)) << error.c_str();
    EXPECT_TRUE(Slurp(out) == body) << Slurp(out).size();
    auto r = server.Received();
    ASSERT_EQ(r.size(), 2u); // the size query, then the rest
    EXPECT_NE(r[1].headers.find("\r\nRange: bytes=1000-\r\n"), std::string::npos);
}

// The bounds come from the settings' section "Limites"; a value below its least sensible one keeps the default,
// and a 2 MB answer is refused under a 1 MB setting.
TEST(HttpClient, TheBoundsComeFromTheSettings) {
    // Setting the bounds to their present values changes nothing; the object is there for its
    // destructor, which undoes what AplicaLimitesDescarga does below.
    Limites guarda(TClienteHttp::Limites());
    const TClienteHttp::TLimites defecto;
    // In the first row each value is accepted and converted: 1 MB becomes 1 << 20 = 1048576 bytes,
    // 20 s becomes 20000 ms and 600 s becomes 600000 ms, while the speed and the slow seconds pass
    // unchanged. In the second row each value lies just below or under its least accepted one, so
    // all five defaults stay. A speed of 0 is accepted, while -1 is not.
    struct Caso {
        int memoria_mb, plazo_memoria_s, plazo_fichero_s, velocidad, lentos;
        TClienteHttp::TLimites esperado;
    } casos[] = {
        {1, 20, 600, 0, 5, {int64_t(1) << 20, 20000, 600000, 0, 5}},
        {0, -1, -1, -1, 0, defecto},
        {16, 300, 0, 100, 60, defecto}, // the settings' own defaults are the program's
    };
    for (const Caso& c : casos) {
        Config().Descarga_Max_Memoria_MB = c.memoria_mb;
        Config().Descarga_Plazo_Memoria_s = c.plazo_memoria_s;
        Config().Descarga_Plazo_Fichero_s = c.plazo_fichero_s;
        Config().Descarga_Velocidad_Minima = c.velocidad;
        Config().Descarga_Segundos_Lentos = c.lentos;
        // Changing the settings alone has no effect on the client; this call carries them over
        // into its static bounds.
        AplicaLimitesDescarga();
        const TClienteHttp::TLimites l = TClienteHttp::Limites();
        EXPECT_EQ(l.max_memoria, c.esperado.max_memoria) << c.memoria_mb;
        EXPECT_EQ(l.plazo_memoria_ms, c.esperado.plazo_memoria_ms) << c.plazo_memoria_s;
        EXPECT_EQ(l.plazo_fichero_ms, c.esperado.plazo_fichero_ms) << c.plazo_fichero_s;
        EXPECT_EQ(l.velocidad_minima, c.esperado.velocidad_minima) << c.velocidad;
        EXPECT_EQ(l.segundos_lentos, c.esperado.segundos_lentos) << c.lentos;
    }
    // The other four settings still have the values of the last row, so only the size bound
    // differs from the defaults.
    Config().Descarga_Max_Memoria_MB = 1;
    AplicaLimitesDescarga();
    LoopbackHttpServer server({{"/big", std::string(2 << 20, 'b')}});
    ASSERT_TRUE(server.Ok());
    TClienteHttp client("", "", 0);
    DString answer, error;
    EXPECT_FALSE(client.Get(server.Url("/big").c_str(), answer, &error, nullptr));
    // The text is searched for anywhere in the message, because a number and other words may stand
    // before it.
    EXPECT_NE(std::string(error.c_str()).find("The answer is larger than allowed"), std::string::npos) << error.c_str();
    // guarda restores the client's bounds but not the settings, which are shared by the whole
    // process. They are set back by hand to the values of the third row.
    Config().Descarga_Max_Memoria_MB = 16;
    Config().Descarga_Plazo_Memoria_s = 300;
    Config().Descarga_Plazo_Fichero_s = 0;
    Config().Descarga_Velocidad_Minima = 100;
    Config().Descarga_Segundos_Lentos = 60;
}

// Answers into memory are bounded in size (with or without a Content-Length), in time and in speed; each ends
// soon with an error in words, and a download of a stalled file leaves nothing behind.
TEST(HttpClient, HugeSlowAndStalledAnswersEndWithWords) {
    LoopbackHttpServer server(
        {{"/big", std::string(5000, 'b')}, {"/slow", std::string(900, 's')}, {"/stalled", std::string(900, 't')}});
    ASSERT_TRUE(server.Ok());
    server.SetHandler("/nolength", [](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Answer a;
        a.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'n');
        return a;
    });
    server.SetTrickle("/slow", 10, 100);      // 100 bytes a second, 9 s in all
    // 100 bytes arrive at once, then nothing for 5 s, which is longer than both the 2 slow seconds
    // and the 4 s deadline set below.
    server.SetTrickle("/stalled", 100, 5000); // a piece, then a long silence
    TClienteHttp::TLimites l;
    // The size limit of 1000 lies between the bodies: 5000 bytes are too many, while the 900 of
    // "/slow" and "/stalled" fit, so those two can fail only for their time or speed. "/slow"
    // delivers 100 bytes a second against the 500 required.
    l.max_memoria = 1000;
    l.plazo_memoria_ms = 4000;
    l.plazo_fichero_ms = 4000;
    l.velocidad_minima = 500;
    l.segundos_lentos = 2;
    Limites limites(l);
    // "/big" is refused by its announced length. "/nolength" announces none, so the excess shows
    // only while the body is read, and the text begins with "Error reading HTTP". Both slow
    // answers end with the time-out's number, whichever of the two bounds was reached first.
    struct Caso {
        const char* path;
        const char* error; // the start of the error text
    } casos[] = {
        {"/big", "12199 The answer is larger than allowed"},
        {"/nolength", "Error reading HTTP 12199 The answer is larger than allowed"},
        {"/slow", "12002"},
        {"/stalled", "12002"},
    };
    for (const Caso& c : casos) {
        TClienteHttp client("", "", 0);
        DString answer, error;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.Get(server.Url(c.path).c_str(), answer, &error, nullptr)) << c.path;
        // The limit is below the 9 s that "/slow" needs for its whole body, so waiting for the end
        // of the answer would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8)) << c.path;
        EXPECT_NE(std::string(error.c_str()).find(c.error), std::string::npos) << c.path << ": " << error.c_str();
        // Even after a failure, no more text than the limit allows may be left in the answer.
        EXPECT_LE(answer.strlen(), 1000) << c.path;
    }
    // Within the bounds all is well; a file download is bounded by the disk, not by the memory's limit. (A server
    // of its own: the first one still trickles its stalled answer.)
    LoopbackHttpServer libre({{"/big", std::string(5000, 'b')}, {"/small", std::string(900, 'k')}});
    ASSERT_TRUE(libre.Ok());
    TClienteHttp client("", "", 0);
    DString answer, error;
    ASSERT_TRUE(client.Get(libre.Url("/small").c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_EQ(answer.strlen(), 900);
    test_support::TempFolder folder;
    // The limit of 1000 bytes is still in force here, and the file has 5000. The download must
    // succeed all the same, as its body goes to the disk.
    EXPECT_TRUE(client.DownloadToFile(libre.Url("/big").c_str(), folder.Path("big.bin").c_str(), &error, nullptr))
        << error.c_str();
    EXPECT_EQ(Slurp(folder.Path("big.bin")), std::string(5000, 'b'));
    // A stalled download ends by its deadline and leaves neither the file nor its partial copy.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.DownloadToFile(server.Url("/stalled").c_str(), folder.Path("st.bin").c_str(), &error, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(40));
    EXPECT_NE(std::string(error.c_str()).find("12002"), std::string::npos) << error.c_str();
    EXPECT_FALSE(Exists(folder.Path("st.bin")));
    // The client is not in resume mode, so a failed download also removes what it had received.
    EXPECT_FALSE(Exists(folder.Path("st.bin.part")));
}

// Errors name what went wrong in words after their number.
TEST(HttpClient, ErrorNumbersHaveWords) {
    EXPECT_STREQ(TClienteHttp::TextoError(orvan_platform::kHttpErrSecurity), "The server's certificate is not trusted");
    EXPECT_STREQ(TClienteHttp::TextoError(orvan_platform::kHttpErrTimeout), "No answer from the server in time");
    EXPECT_STREQ(TClienteHttp::TextoError(orvan_platform::kHttpOk), "");
}

// Three malformed answers, each read in two ways: by the HTTP library and by the raw GET. Both
// must refuse them, but with different texts, hence two expected errors in each row.
TEST(HttpClient, BadAnswersGiveClearErrors) {
    LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    auto raw = [&](const char* path, std::string text) {
        // The handler keeps its own copy of the text, because it is called after this helper has
        // returned and its parameter is gone.
        server.SetHandler(path, [text](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Answer a;
            a.raw = text;
            return a;
        });
    };
    raw("/huge", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70000, 'h') + "\r\nContent-Length: 2\r\n\r\nok");
    // 100 bytes are announced and 5 are sent, so the body ends early. Taking "short" for the whole
    // answer would pass a cut file off as complete.
    raw("/lying", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
    raw("/letters", "HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nok");
    struct Caso {
        const char* path;
        const char* curl;
        const char* raw;
    } casos[] = {
        {"/huge", "Error opening URL 12153", "Error receiving http header"},
        {"/lying", "Error reading HTTP 12031", "Error reading HTTP : incomplete answer"},
        {"/letters", "Error opening URL ", "Error HTTP Head: 0"}, // the library's number for it varies
    };
    server.SetDocument("/ok", "fine");
    test_support::TempFolder folder;
    ForcedError forced(orvan_platform::kHttpErrCannotConnect);
    TClienteHttp rawClient("", "", 0); // its requests go straight to the raw GET once one succeeded
    DString answer, error;
    // With the library forced to fail, this Get succeeds through the raw GET and so puts rawClient
    // into raw mode, in which it stays for the loop below.
    ASSERT_TRUE(rawClient.Get(server.Url("/ok").c_str(), answer, &error, nullptr)) << error.c_str();
    ASSERT_TRUE(rawClient.RawMode());
    for (const Caso& c : casos) {
        std::string out = folder.Path("bad.bin");
        {
            // The forced error is lifted for this block so that the new client really goes through
            // the library, and set again at the end of the block. rawClient is not touched by
            // this, as it is already in raw mode.
            TClienteHttp::SetForcedOpenError(0);
            TClienteHttp client("", "", 0);
            EXPECT_FALSE(client.Get(server.Url(c.path).c_str(), answer, &error, nullptr)) << c.path;
            // rfind with position 0 looks only at the start of the text, so this tests for a
            // prefix; what follows the number is left open.
            EXPECT_EQ(std::string(error.c_str()).rfind(c.curl, 0), 0u) << c.path << ": " << error.c_str();
            TClienteHttp::SetForcedOpenError(orvan_platform::kHttpErrCannotConnect);
        }
        EXPECT_FALSE(rawClient.DownloadToFile(server.Url(c.path).c_str(), out.c_str(), &error, nullptr)) << c.path;
        EXPECT_STREQ(error.c_str(), c.raw) << c.path;
        EXPECT_FALSE(Exists(out)) << c.path;
        EXPECT_FALSE(Exists(out + ".part")) << c.path;
    }
}

TEST(HttpClient, TheRawGetIsTheFallbackWhenTheLibraryCannotConnect) {
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/r.txt", "raw body"}});
    ASSERT_TRUE(server.Ok());
    server.SetHandler("/", [](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Answer a;
        // Ten bytes follow the header, but its length says 5, so the raw GET must stop after
        // "hello". The odd letter case and the extra blanks test how the header's name and value
        // are read.
        a.raw = "HTTP/1.1 200 OK\r\ncontent-LENGTH:   5\r\n\r\nhelloEXTRA";
        return a;
    });
    test_support::TempFolder folder;
    std::string out = folder.Path("r.txt");
    ForcedError forced(orvan_platform::kHttpErrCannotConnect);
    TClienteHttp client("", "", 0);
    DString error, answer;
    ASSERT_TRUE(client.DownloadToFile(server.Url("/r.txt").c_str(), out.c_str(), &error, nullptr)) << error.c_str();
    EXPECT_TRUE(client.RawMode());
    EXPECT_EQ(Slurp(out), "raw body");
    const std::string host = server.Base().substr(7);
    auto r = server.Received();
    // The forced error strikes before anything is sent, so the server sees the raw GET and no
    // request from the library.
    ASSERT_EQ(r.size(), 1u);
    // The raw request is compared as a whole, so a change to any of its header lines or to their
    // order has to be made here too.
    EXPECT_EQ(r[0].headers, "GET /r.txt HTTP/1.1\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; "
                            "SV1; .NET CLR 1.1.4322)\r\nHost: " +
                                host + "\r\nConnection: Keep-Alive");
    // An address without a path asks for "/"; the length is read in any case and spacing.
    ASSERT_TRUE(client.Get(server.Base().c_str(), answer, &error, nullptr)) << error.c_str();
    EXPECT_STREQ(answer.c_str(), "hello");
    EXPECT_EQ(server.Received().back().headers.rfind("GET / HTTP/1.1\r\n", 0), 0u);
    // Only 200 and 206 are written to the file.
    EXPECT_FALSE(client.DownloadToFile(server.Url("/none").c_str(), folder.Path("none").c_str(), &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error HTTP Head: 404");
    EXPECT_FALSE(Exists(folder.Path("none")));
    // A secure address never goes over the plain socket.
    EXPECT_FALSE(client.Get("https://127.0.0.1:1/x", answer, &error, nullptr));
    // The same forced error that leads to the fallback for http gives a plain failure for https:
    // the raw GET would send the request unencrypted.
    EXPECT_STREQ(error.c_str(), "Error opening URL 12006");
}

TEST(HttpClient, FormPostSendsTheEncodedPairs) {
    LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    TClienteHttp client("", "", 0);
    DString answer, error;
    // The caller passes the pairs already encoded. The body must arrive unchanged; encoding it
    // again would turn "%20" into "%2520".
    ASSERT_TRUE(client.PostForm(server.Url("/form").c_str(), "a=1&b=x%20y", answer, &error, nullptr)) << error.c_str();
    EXPECT_STREQ(answer.c_str(), "OK");
    auto r = server.Received();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_NE(r[0].headers.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_EQ(r[0].body, "a=1&b=x%20y");
    server.SetStatus("/bad", 500);
    EXPECT_FALSE(client.PostForm(server.Url("/bad").c_str(), "a=1", answer, &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error HTTP Head: 500");
}

// The readers take the header block as text and need no connection. A missing or unreadable value
// gives a fixed result: -1 for the length, 0 for the status, empty text for the file name.
TEST(HttpClient, HeaderReaders) {
    const char* h = "HTTP/1.1 206 Partial Content\r\nContent-Type:  text/html; charset=utf-8 \r\n"
                    "Content-Disposition: attachment; filename=\"a b.zip\"\r\ncontent-length:7\r\n\r\n";
    EXPECT_EQ(TClienteHttp::GetHeaderStatusCode(h), 206);
    EXPECT_STREQ(TClienteHttp::GetHeaderFileName(h).c_str(), "a b.zip");
    EXPECT_STREQ(TClienteHttp::GetHeaderContentType(h).c_str(), "text/html; charset=utf-8");
    EXPECT_EQ(TClienteHttp::GetHeaderContentLength(h), 7);
    // A length above 32 bits must come back whole.
    EXPECT_EQ(TClienteHttp::GetHeaderContentLength("HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n"), 5000000000LL);
    // The name has to match from the start of the line: "Content-Length" inside a longer header
    // name does not count.
    EXPECT_EQ(TClienteHttp::GetHeaderContentLength("HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n"), -1);
    EXPECT_EQ(TClienteHttp::GetHeaderContentLength("HTTP/1.1 200 OK\r\nContent-Length: x\r\n"), -1);
    EXPECT_EQ(TClienteHttp::GetHeaderStatusCode("HTTP/1.1 abc"), 0);
    EXPECT_EQ(TClienteHttp::GetHeaderStatusCode(""), 0);
    EXPECT_STREQ(TClienteHttp::GetHeaderFileName("HTTP/1.1 200 OK\r\n").c_str(), "");
}

// A text that starts like an HTML page counts as an error page only up to a certain size. "<!D"
// has three characters, so the first row makes a file of 3000 bytes, which still counts, and the
// second one of 3001, which does not.
TEST(HttpClient, ErrorPageFiles) {
    test_support::TempFolder folder;
    struct Caso {
        std::string content;
        bool page;
    } casos[] = {
        {"<!D" + std::string(2997, ' '), true},
        {"<!D" + std::string(2998, ' '), false},
        {"Error 404 not found", true},
        {"PK\x03\x04", false},
    };
    for (const Caso& c : casos) {
        Spit(folder.Path("f"), c.content);
        EXPECT_EQ(TClienteHttp::IsErrorPageFile(folder.Path("f").c_str()), c.page) << c.content.size();
    }
    // A file that is not there gives the same result as an error page, so a caller needs no
    // separate test for it.
    EXPECT_TRUE(TClienteHttp::IsErrorPageFile(folder.Path("missing").c_str()));
}

TEST(HttpClient, TransferTextsAreCopiedAndChecked) {
    // Both arguments are in Kb. A total of 0 means that it is unknown, and the shorter text
    // without "of" is used.
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(3, 0).c_str(), "3 Kb transferred");
    // 1536 >> 10 is 1 and 3 << 10 is 3072 Kb. Each amount gets its own unit: the first stays at
    // 1.00 Kb, the second becomes 3.00 Mb.
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(1536 >> 10, 3 << 10).c_str(), "1.00 Kb of 3.00 Mb transferred");
    std::string kb = "%d Kb recibidos";
    std::string of = "%s %s de %s %s";
    ASSERT_TRUE(TClienteHttp::SetProgressTexts(kb.c_str(), of.c_str()));
    kb.assign(kb.size(), '%'); // the language texts change or go away: the copies stay
    of.clear();
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(2, 0).c_str(), "2 Kb recibidos");
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(1, 2).c_str(), "1.00 Kb de 2.00 Kb");
    // Formats whose conversions do not match the arguments are refused.
    EXPECT_FALSE(TClienteHttp::SetProgressTexts("%s Kb", "%s %s of %s %s"));
    EXPECT_FALSE(TClienteHttp::SetProgressTexts("%d Kb", "%s %s %n"));
    EXPECT_FALSE(TClienteHttp::SetProgressTexts("%d Kb", "%s %s of %s %s %s"));
    // A refused pair leaves the earlier texts in force as a whole: "%d Kb" was acceptable in the
    // last two calls, yet it was not taken over.
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(2, 0).c_str(), "2 Kb recibidos");
    // The texts are shared by the process, so the English ones are put back for the tests that
    // follow.
    ASSERT_TRUE(TClienteHttp::SetProgressTexts("%d Kb transferred", "%s %s of %s %s transferred"));
}

// The fields of the record decide what is done: a GET goes into respuesta, or into a file when one
// is named; with get set to false, parametros is posted as a form, and file with campoUpload is
// sent as an upload.
TEST(HttpClient, RecordsRunByTheirKind) {
    LoopbackHttpServer server(std::map<std::string, std::string>{{"/doc", "document"}});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    std::string up = folder.Path("up.bin");
    Spit(up, "upload");
    // GET into memory, as a slow process.
    TDownloadData get;
    get.url = server.Url("/doc").c_str();
    DString error;
    ASSERT_TRUE(ServiciosFachada().Ejecuta_Proceso_Lento(&FuncHttpDownloadData, &get, error, "", "")) << error.c_str();
    EXPECT_STREQ(get.respuesta.c_str(), "document");
    // GET into a file: resumed through its ".part" file.
    TDownloadData file;
    file.url = server.Url("/doc").c_str();
    file.file = folder.Path("doc.txt").c_str();
    // Four of the eight bytes of "document" are already there, so the request must start at byte 4
    // and the result is "docu" plus "ment".
    Spit(folder.Path("doc.txt.part"), "docu");
    ASSERT_TRUE(FuncHttpDownloadData(&file, error, nullptr)) << error.c_str();
    EXPECT_EQ(Slurp(folder.Path("doc.txt")), "document");
    // The last request is the one to look at, since the size query comes before it.
    EXPECT_NE(server.Received().back().headers.find("Range: bytes=4-"), std::string::npos);
    // POST of a form.
    TDownloadData post;
    post.url = server.Url("/form").c_str();
    post.get = false;
    post.parametros = "k=v";
    ASSERT_TRUE(FuncHttpDownloadData(&post, error, nullptr)) << error.c_str();
    EXPECT_EQ(server.Received().back().body, "k=v");
    EXPECT_STREQ(post.respuesta.c_str(), "OK");
    // Upload of the local file.
    TDownloadData upload;
    upload.url = server.Url("/up").c_str();
    upload.get = false;
    upload.file = up.c_str();
    upload.campoUpload = "f";
    ASSERT_TRUE(FuncHttpDownloadData(&upload, error, nullptr)) << error.c_str();
    // Only the last part of the local path is sent as the file name, without its folders.
    EXPECT_NE(server.Received().back().body.find("name=\"f\"; filename=\"up.bin\""), std::string::npos);
    // A failed upload without a reason of its own.
    upload.url = ("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/up").c_str();
    // Emptied so that the text checked below must come from the failed upload.
    error = "";
    EXPECT_FALSE(FuncHttpDownloadData(&upload, error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    // Targets in the program's temporary folder are not resumed.
    DString temp = TCarpetasConocidas::Ret_Path_Temp();
    std::string inTemp = std::string(temp.c_str()) + "/o1-doc.txt";
    // The same leftover that was resumed above. In this folder it must be ignored: the file is
    // fetched from its start, and the request carries no Range header.
    Spit(inTemp + ".part", "docu");
    TDownloadData tmp;
    tmp.url = server.Url("/doc").c_str();
    tmp.file = inTemp.c_str();
    ASSERT_TRUE(FuncHttpDownloadData(&tmp, error, nullptr)) << error.c_str();
    EXPECT_EQ(Slurp(inTemp), "document");
    EXPECT_EQ(server.Received().back().headers.find("Range:"), std::string::npos);
    // This file lies outside the test's own folder, so nothing else here removes it.
    std::remove(inTemp.c_str());
}

TEST(HttpClient, UploadSendsTheMultipartLayout) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    std::string file = folder.Path("doc 1.json");
    std::string content(5000, 'q');
    // The length is given because the first byte is a zero, at which a plain C string would end.
    // These two bytes show that the file is sent as binary data, neither cut at the zero nor
    // converted.
    content += std::string("\0\xff", 2);
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    TClienteHttp client("", "", 0);
    DString answer, error;
    TMonitorProc monitor;
    // The "&" outside quotes separates the pairs: " a=1=2 " gives the name a and the value 1, the
    // blank piece is dropped, and b keeps its quotes and the "&" between them.
    ASSERT_TRUE(client.UploadFile(server.Url("/up.php").c_str(), file.c_str(), " a=1=2 & &b=\"x&y\"", "nom_fitxer",
                                  answer, &error, &monitor))
        << error.c_str();
    EXPECT_STREQ(answer.c_str(), "OK");
    auto p = server.Received();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].method, "POST");
    EXPECT_NE(p[0].headers.find("Content-Type: multipart/form-data; boundary=MULTI-PARTS-FORM-DATA-BOUNDARY-QUEWIRA"),
              std::string::npos);
    // In the body each boundary stands with two more hyphens in front than in the Content-Type
    // header, and the last one also has two behind it.
    const std::string b = "--MULTI-PARTS-FORM-DATA-BOUNDARY-QUEWIRA";
    // A pair with two "=" sends only the text between them; quotes keep an "&" inside a pair.
    const std::string esperado = "\r\n" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + b +
                                 "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n\"x&y\"\r\n" + b +
                                 "\r\nContent-Disposition: form-data; name=\"nom_fitxer\"; filename=\"doc 1.json\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 content + "\r\n" + b + "--\r\n";
    EXPECT_EQ(p[0].body, esperado);
    // The list is built from the body's size alone, so it can be checked here against what the
    // server received.
    const std::string lista = TClienteHttp::Cabeceras_Multipart(int64_t(esperado.size()));
    EXPECT_EQ(lista, "Content-Type: multipart/form-data; boundary=MULTI-PARTS-FORM-DATA-BOUNDARY-QUEWIRA\r\n"
                     "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                     "Accept-Encoding: gzip,deflate\r\n"
                     "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
                     "Content-Length: " +
                         std::to_string(esperado.size()));
    // Goes through the list line by line and looks for each line between two line ends, so that a
    // part of a longer header does not count as a match.
    size_t a = 0;
    for (size_t b; (b = lista.find("\r\n", a)) != std::string::npos; a = b + 2)
        EXPECT_NE(p[0].headers.find("\r\n" + lista.substr(a, b - a) + "\r\n"), std::string::npos)
            << lista.substr(a, b - a);
    // The last line of the list, Content-Length, has no line end of its own and so is not reached
    // by the loop. It is searched for without one behind it, as it may also be the last header
    // received.
    EXPECT_NE(p[0].headers.find("\r\n" + lista.substr(a)), std::string::npos);
}

// An upload can fail by the server's status, by a broken connection or because the local file
// cannot be opened. In each case the call must return false and leave some text; the wording is
// not fixed here.
TEST(HttpClient, UploadFailuresAreReported) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{});
    ASSERT_TRUE(server.Ok());
    server.SetStatus("/err", 500);
    server.DropConnection("/drop");
    test_support::TempFolder folder;
    std::string file = folder.Path("f.bin");
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fputs("data", f);
        std::fclose(f);
    }
    TClienteHttp client("", "", 0);
    DString answer, error;
    EXPECT_FALSE(client.UploadFile(server.Url("/err").c_str(), file.c_str(), "", "f", answer, &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    // Emptied before each further call, as the old text would otherwise satisfy the length check.
    error = "";
    EXPECT_FALSE(client.UploadFile(server.Url("/drop").c_str(), file.c_str(), "", "f", answer, &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    error = "";
    EXPECT_FALSE(
        client.UploadFile(server.Url("/ok").c_str(), folder.Path("missing").c_str(), "", "f", answer, &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
}

} // namespace
