// The usage-report client: the documents it sends, their enciphering and how they travel.
#include "online/status_information.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/ciphers.h"
#include "online/file_download.h"
#include "online/track_upload.h"
#include "test_support/loopback_http_server.h"
#include "status_server_fixture.h"

namespace {

using status_test::Ahora;
using status_test::kRuta;

// The expected documents below spell these values out again: kOrvan repeats the product,
// environment, platform and the number 300, and the events repeat application, "3.0.0" and
// "linux". A change here has to be made there too.
StatusInformationData Datos() {
    StatusInformationData d;
    d.deviceId = "AB123-456";
    d.platform = "linux";
    d.osVersion = "Version not supported";
    d.appVersion = "3.0.0";
    d.versionNumber = 300;
    d.sdkVersion = "1.0";
    d.resolution = "480 x 800";
    d.device = "Sarvik";
    d.application = "Sarvik";
    d.product = "Sarvik";
    d.environment = "Release";
    return d;
}

// The printed document of a request's "par=" value.
std::string Descifra(const std::string& par) {
    std::string documento;
    return status_test::DescifraPar(par, kClavePayloadWebDefecto, documento) ? documento : "<undecipherable>";
}

// Takes everything after the five characters of "?par=", so the value must be the last thing in
// the address. A request without it yields a marker text, which then shows up in the failed
// comparison.
std::string Documento(const test_support::LoopbackHttpServer::Request& r) {
    const size_t p = r.path.find("?par=");
    return p == std::string::npos ? "<no par>" : Descifra(r.path.substr(p + 5));
}

// The tail that ends the expected documents. Its three closing braces end orvan_data, the
// orvan_StatusInformation object and the whole document, so what stands before it must already
// have closed provider_data.
const std::string kOrvan =
    R"("orvan_data":{"product":"Sarvik","environment":"Release","platform":"linux","version":300}}})";

class StatusInformationTest : public status_test::ConServidorEstado<::testing::Test> {
protected:
    // The documents the server received, in order, after waiting for n of them.
    std::vector<std::string> Documentos(int n) {
        // Polls at most 100 times, 50 ms apart, so about five seconds. Running out of time is no
        // failure here: callers check the size before they index the result. Some tests drop the
        // result and call this just to fix the order of arrival.
        for (int i = 0; i < 100 && servidor.Requests() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> r;
        for (const auto& q : servidor.Received())
            r.push_back(Documento(q));
        return r;
    }
};

} // namespace

TEST_F(StatusInformationTest, AddressIsTheServiceOfTheConfiguredWebServer) {
    // The address already ends in "?par=", so the enciphered document can follow it directly.
    EXPECT_EQ(std::string(GetUrlOrvanWeb(kUrlStatusInformation).c_str()), servidor.Url(kRuta) + "?par=");
    SetBaseUrlOrvanWeb(nullptr);
    EXPECT_EQ(std::string(GetUrlOrvanWeb(kUrlStatusInformation).c_str()).rfind("https://", 0), 0u);
}

// The session opens on the download thread; the client may be gone before the request is made.
TEST_F(StatusInformationTest, BeginSessionSendsTheEnvelopeAsynchronously) {
    // Created with new so that it can be destroyed right after BeginSession, while the request may
    // still be queued. The queued work must therefore hold all it needs without the client.
    auto* c = new OrvanStatusInformationClient(Datos(), GetUrlOrvanWeb(kUrlStatusInformation).c_str());
    c->BeginSession();
    EXPECT_EQ(c->SessionStart(), 1500000000);
    delete c;
    const auto docs = Documentos(1);
    ASSERT_EQ(docs.size(), 1u);
    // The whole text is compared, so the order of the members and the absence of spaces are fixed
    // too. Datos gives no carrier, hence the empty "_carrier".
    EXPECT_EQ(docs[0], R"({"orvan_StatusInformation":{"provider_data":{"device_id":"AB123-456","timestamp":1500000000,)"
                       R"("metrics":{"_os":"linux","_os_version":"Version not supported","_device":"Sarvik",)"
                       R"("_resolution":"480 x 800","_carrier":"","_app_version":"3.0.0"},"begin_session":1,)"
                       R"("sdk_version":"1.0"},)" +
                           kOrvan);
}

TEST_F(StatusInformationTest, AClockBefore2008LeavesTheTimestampOutAndTheSessionUnstarted) {
    // This reading is refused as a time, while the fixture's 1500000000 is accepted. The session
    // then keeps 0 as its start and the documents carry no timestamp.
    Ahora() = 1200000000;
    OrvanStatusInformationClient c(Datos(), GetUrlOrvanWeb(kUrlStatusInformation).c_str());
    c.BeginSession();
    EXPECT_EQ(c.SessionStart(), 0);
    // BeginSession sends through the download thread and EndSession does not. Waiting here makes
    // sure that the opening document is the first one received.
    Documentos(1);
    c.EndSession();
    const auto docs = Documentos(2);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].find("timestamp"), std::string::npos);
    // With no session start the duration is 0, not the clock reading minus zero, which would give
    // 1200000000 seconds.
    EXPECT_EQ(docs[1], R"({"orvan_StatusInformation":{"provider_data":{"device_id":"AB123-456",)"
                       R"("session_duration":0,"end_session":1},)" +
                           kOrvan);
}

TEST_F(StatusInformationTest, EventsAreBuiltFromCountSumAndAttributes) {
    // Three hostile shapes of attributes: eight bytes that are neither valid UTF-8 nor complete
    // JSON, a valid object with a 300000-character value, and 10000 open brackets, which would
    // nest a recursive parser that deep if it had no limit.
    const std::string binario("\x01\xff{\"a\":\x80", 8);
    const std::string enorme = "{\"Big\":\"" + std::string(300000, 'x') + "\"}";
    const std::string profundo = std::string(10000, '[');
    // A JSON object's members go before the three fixed ones; null, empty, broken or non-object
    // attributes leave just those three. A count of 0 or -3 becomes 1, and a sum of 0 or -2.5 is
    // left out, while 4 and 2.5 are kept.
    struct Caso {
        int count;
        double sum;
        const char* attributes;
        std::string esperado;
    } casos[] = {
        {0, 0, nullptr,
         R"({"key":"E","count":1,"segmentation":{"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
        {-3, -2.5, "",
         R"({"key":"E","count":1,"segmentation":{"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
        {4, 2.5, R"({"Activity":"Hiking","n":2})",
         R"({"key":"E","count":4,"sum":2.5,"segmentation":{"Activity":"Hiking","n":2,"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
        {1, 0, "not json",
         R"({"key":"E","count":1,"segmentation":{"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
        {1, 0, "[1,2]",
         R"({"key":"E","count":1,"segmentation":{"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
        {1, 0, binario.c_str(),
         R"({"key":"E","count":1,"segmentation":{"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
        {1, 0, profundo.c_str(),
         R"({"key":"E","count":1,"segmentation":{"Application":"Sarvik","Version":"3.0.0","OS":"linux"}})"},
    };
    OrvanStatusInformationClient c(Datos(), GetUrlOrvanWeb(kUrlStatusInformation).c_str());
    std::string eventos;
    for (const Caso& k : casos) {
        c.AddEvent("E", k.count, k.sum, k.attributes);
        // Joins the expected events with commas in the order they were added, which is the order
        // the document must keep.
        eventos += (eventos.empty() ? "" : ",") + k.esperado;
    }
    // The huge event is added last and kept out of the expected text, so the small ones can be
    // compared as one block and this one looked up on its own.
    c.AddEvent("Big", 1, 0, enorme.c_str());
    EXPECT_TRUE(c.Pending());
    c.Flush(false);
    // The queue is empty as soon as Flush returns; the document itself is waited for below. All
    // eight events must arrive in that one document.
    EXPECT_FALSE(c.Pending());
    const auto docs = Documentos(1);
    ASSERT_EQ(docs.size(), 1u);
    const std::string inicio =
        R"({"orvan_StatusInformation":{"provider_data":{"device_id":"AB123-456","timestamp":1500000000,"events":[)";
    ASSERT_EQ(docs[0].substr(0, inicio.size()), inicio);
    EXPECT_EQ(docs[0].substr(inicio.size(), eventos.size()), eventos);
    EXPECT_NE(docs[0].find(std::string(300000, 'x') + R"(","Application":"Sarvik")"), std::string::npos);
    // The three characters "]}," close the event array and provider_data, so the compared tail
    // begins kOrvan.size() + 3 characters before the end.
    EXPECT_EQ(docs[0].substr(docs[0].size() - kOrvan.size() - 3), "]}," + kOrvan);
}

TEST_F(StatusInformationTest, FlushSendsOnlyWhatIsPendingAndTheSessionEndsOnce) {
    OrvanStatusInformationClient c(Datos(), GetUrlOrvanWeb(kUrlStatusInformation).c_str());
    c.Flush(true);
    c.Flush(false);
    // Nothing is pending and no session is open, so neither flush may send. The pause gives a
    // request wrongly put on the download thread time to reach the server before the count is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(servidor.Requests(), 0);

    c.BeginSession();
    // Waiting for the opening document keeps it at index 0, ahead of the events.
    Documentos(1);
    Ahora() += 75;
    c.AddEvent("MapOpened", 1, 0, R"({"MapId":1})");
    c.Flush(true); // the events synchronously, the session update through the download thread
    // When the flush returns, the opening and the events have arrived. The session update travels
    // on the other thread and may or may not be there yet, so the count is 2 or 3.
    EXPECT_GE(servidor.Requests(), 2);
    Documentos(3);
    Ahora() += 5;
    c.EndSession();
    // Read without waiting, because EndSession returns after its request was made. The flush that
    // follows finds neither events nor an open session and adds nothing.
    EXPECT_EQ(servidor.Requests(), 4);
    c.Flush(true);
    EXPECT_EQ(servidor.Requests(), 4);

    const auto docs = Documentos(4);
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_NE(docs[1].find(R"("events":[{"key":"MapOpened","count":1,"segmentation":{"MapId":1,)"), std::string::npos);
    EXPECT_EQ(docs[2], R"({"orvan_StatusInformation":{"provider_data":{"device_id":"AB123-456","timestamp":1500000075,)"
                       R"("session_duration":75},)" +
                           kOrvan);
    // The duration counts from the start of the session and not from the last update: 1500000080 -
    // 1500000000 = 80, although 75 had been reported five seconds before.
    EXPECT_EQ(docs[3], R"({"orvan_StatusInformation":{"provider_data":{"device_id":"AB123-456","timestamp":1500000080,)"
                       R"("session_duration":80,"end_session":1},)" +
                           kOrvan);
}

// "=" and "/" of the Base64 text travel as "@" and "\", percent-encoded; the rest decodes back exactly.
TEST(StatusInformationEncoding, PaddingAndSlashTravelEncoded) {
    // This second cipher, with the same method and key as the client, serves to find texts whose
    // Base64 form holds both "=" and "/".
    TCryptZVK cripto("ZipTwoFishBase64");
    cripto.Carga_Llave(kClavePayloadWebDefecto);
    for (int i = 0; i < 500; ++i) {
        std::string relleno; // little to compress, so that the lengths vary
        // The filler has i % 61 letters, so 0 to 60. For i = 62 it is one letter, 'a' + 62 % 26 =
        // 'k'.
        for (int j = 0; j < i % 61; ++j)
            relleno += static_cast<char>('a' + (j * j * 31 + i) % 26);
        const std::string texto = "{\"n\":" + std::to_string(i) + ",\"s\":\"" + relleno + "\"}";
        DString b64;
        ASSERT_TRUE(cripto.Encripta(DString(texto.c_str()), b64));
        const std::string plano(b64.c_str());
        if (plano.find('=') == std::string::npos || plano.find('/') == std::string::npos) continue;
        const std::string enviado = OrvanStatusInformationClient::Codifica_Payload(DString(texto.c_str())).c_str();
        // None of these may travel bare: "=" and "/" are replaced, their replacements are
        // percent-encoded, and a bare "+" in a query is commonly read as a space.
        EXPECT_EQ(enviado.find_first_of("=/@\\+"), std::string::npos) << enviado;
        EXPECT_EQ(Descifra(enviado), texto);
        // The payload is enciphered afresh, so its own text must hold both marks to show them.
        if (enviado.find("%40") == std::string::npos || enviado.find("%5C") == std::string::npos) continue;
        return;
    }
    // Reached when none of the 500 texts showed both marks. The return inside the loop is the sole
    // way to pass, so the test cannot succeed without having checked something.
    FAIL() << "no text gave both '=' and '/'";
}

TEST(StatusInformationEncoding, PayloadKeyIsASetting) {
    const DString d(DString("{}"));
    const std::string normal = OrvanStatusInformationClient::Codifica_Payload(d).c_str();
    SetClavePayloadWeb("another key of thirty-one chars");
    const std::string otro = OrvanStatusInformationClient::Codifica_Payload(d).c_str();
    // The key is shared by the whole program. Null brings the default back, which later tests and
    // the Descifra call below rely on.
    SetClavePayloadWeb(nullptr);
    EXPECT_NE(normal, otro);
    EXPECT_EQ(std::string(ClavePayloadWeb().c_str()), kClavePayloadWebDefecto);
    EXPECT_EQ(Descifra(normal), "{}");
}

// A server that takes the connection and never answers does not hold up the shutdown.
TEST(StatusInformationShutdown, SynchronousRequestsAreBounded) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    // The port stays 0 from the initialisation, so the system picks a free one and getsockname
    // tells which.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections to a listening socket even if accept is not called. The
    // client therefore connects and then waits for an answer that does not come.
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + kRuta + "?par=";
    OrvanStatusInformationClient c(Datos(), base.c_str());
    // The steady clock is used because a change of the system time during the wait would falsify
    // the measure.
    const auto t0 = std::chrono::steady_clock::now();
    c.EndSession();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    ::close(fd);
    // The limit is the client's own waiting time plus two seconds of slack for a busy machine. The
    // seconds are truncated, so a fraction above the limit still passes.
    EXPECT_LE(s, StatusInformationClientBase::kEsperaSincronaSegs + 2);
}
