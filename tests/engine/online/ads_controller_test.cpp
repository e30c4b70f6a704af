// The banner controller: its enciphered request, the reading of the answer and how the answer reaches the
// caller.
#include "online/ads_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ciphers.h"
#include "model/dataset/device_id.h"
#include "online/file_download.h"
#include "online/status_information.h"
#include "online/track_upload.h"
#include "download_thread_end.h"
#include "test_support/loopback_http_server.h"

namespace {

// Runs the banner controller against a loopback HTTP server and tests its parser on its own.
// Canned JSON is enciphered here, served by the fixture and collected by a callback in one shared
// record. The server's handler stops at a gate the test can close, which keeps a request in flight
// while a second request, a cancel or a delete is made. Handler and callback run on other threads,
// so the captured parameters and the record have a mutex each, and tests wait for a number of
// callbacks before they look at the result.
std::string Cifra(const std::string& texto) {
    TCryptZVK c("TwoFish");
    c.Carga_Llave(kClavePayloadWebDefecto);
    DString out;
    c.Encripta(DString(texto.c_str()), out);
    return out.c_str();
}

// The inverse of Cifra, for the parameters the server receives. A text that does not decipher
// comes back as a marker instead of an empty string, so the comparison that follows shows what
// went wrong.
std::string Descifra(const std::string& texto) {
    TCryptZVK c("TwoFish");
    c.Carga_Llave(kClavePayloadWebDefecto);
    DString out;
    if (!c.Desencripta(DString(texto.c_str()), out)) return "<undecipherable>";
    return out.c_str();
}

// The vector starts with a stale entry, so a parser that appended instead of replacing would spoil
// the counts: "[]" must give 0 banners here, not 1.
std::vector<AdsData> Lee(const std::string& answer) {
    VectorS<AdsData> v;
    AdsData basura;
    basura.id = "stale";
    v.Inserta(&basura);
    InAppAdsController::ParseAnswer(DString(answer.c_str()), v);
    std::vector<AdsData> r;
    for (int i = 0; i < v.Count(); ++i)
        r.push_back(*v[i]);
    return r;
}

// What the callbacks received.
struct Registro {
    // One callback as it arrived. hilo is the thread that ran it, kept so that a test can tell it
    // from its own.
    struct Llamada {
        void* user;
        bool ok;
        std::vector<std::string> ids;
        std::thread::id hilo;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Llamada> llamadas;

    // A static function has no object of its own, so it finds the record through g_registro, and
    // user stays free for the tests to compare. The ids are copied because the list belongs to the
    // caller.
    static void Callback(VectorS<AdsData>& banners, void* user, bool ok) {
        Registro& r = *g_registro;
        Llamada l{user, ok, {}, std::this_thread::get_id()};
        for (int i = 0; i < banners.Count(); ++i)
            l.ids.push_back(banners[i]->id.c_str());
        std::lock_guard<std::mutex> g(r.m);
        r.llamadas.push_back(l);
        r.cv.notify_all();
    }
    // Waits until n calls have arrived since the start of the test, not n further ones, and
    // returns false after ms milliseconds. Because the condition is checked first, a call that
    // came before the wait counts too.
    bool Espera(size_t n, int ms = 5000) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return llamadas.size() >= n; });
    }
    // SetUp points this at the running test's record. Callback follows it unchecked, so it must be
    // set before a download starts.
    static Registro* g_registro;
};
Registro* Registro::g_registro = nullptr;

class AdsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.Ok());
        Registro::g_registro = &registro;
        SetBaseUrlOrvanWeb(servidor.Base().c_str());
        servidor.SetHandler("/banners/", [this](const test_support::LoopbackHttpServer::Request& q) {
            {
                // The gate: a request waits here while abierta is false, for ten seconds at most.
                // The inner block ends before the mutex is taken again below, since locking a
                // std::mutex twice from one thread would hang.
                std::unique_lock<std::mutex> l(puerta_m);
                puerta_cv.wait_for(l, std::chrono::seconds(10), [&] { return abierta; });
            }
            const size_t p = q.path.find("par=");
            std::lock_guard<std::mutex> l(puerta_m);
            // The text after "par=" starts four characters on and runs to the end of the path. A
            // request without it is stored as an empty string, so there is still one entry per
            // request.
            parametros.push_back(p == std::string::npos ? "" : Descifra(q.path.substr(p + 4)));
            test_support::LoopbackHttpServer::Answer a;
            a.status = estado;
            a.body = respuesta;
            return a;
        });
    }
    // The gate opens first, since a handler still waiting at it would otherwise sit out the rest
    // of its ten seconds.
    void TearDown() override {
        Abre();
        SetBaseUrlOrvanWeb(nullptr);
    }
    void Cierra() {
        std::lock_guard<std::mutex> l(puerta_m);
        abierta = false;
    }
    void Abre() {
        std::lock_guard<std::mutex> l(puerta_m);
        abierta = true;
        puerta_cv.notify_all();
    }
    // Polls 200 times at 25 ms, so 5 seconds at most, and returns without a word if the time runs
    // out. The count runs from the start of the server, so a later wait in the same test must
    // include earlier requests.
    void EsperaPeticiones(int n) {
        for (int i = 0; i < 200 && servidor.Requests() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }

    test_support::LoopbackHttpServer servidor{{}};
    Registro registro;
    std::mutex puerta_m;
    std::condition_variable puerta_cv;
    bool abierta = true;
    int estado = 200;
    // A valid enciphered empty list, so tests that do not care about the content get a successful
    // answer.
    std::string respuesta = Cifra("[]");
    std::vector<std::string> parametros;
};

} // namespace

TEST(AdsAnswer, BannersAreReadInOrderWithTheirDefaults) {
    const auto v = Lee(R"([{"banner":{"id":"b1","link":"L","image":"I","interval":30,"imgWidth":320,"imgHeight":50,)"
                       R"("imgScale":2,"imgPaintMode":2,"positionX":5,"positionY":-7,"placement":"map"}},)"
                       R"({"Banner":{"id":"b2"}},{"other":{"id":"x"}},{"banner":"text"}])");
    // All four elements count, though only two hold a banner object. The others are not skipped,
    // so positions in the list match those in the answer.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(std::string(v[0].id.c_str()), "b1");
    EXPECT_EQ(std::string(v[0].link.c_str()), "L");
    EXPECT_EQ(std::string(v[0].image.c_str()), "I");
    EXPECT_EQ(std::string(v[0].placement.c_str()), "map");
    // The answer carries the mode as the number 2, while the record keeps it as text.
    EXPECT_EQ(std::string(v[0].imgPaintMode.c_str()), "2");
    EXPECT_EQ(v[0].interval, 30);
    EXPECT_EQ(v[0].imgWidth, 320);
    EXPECT_EQ(v[0].imgHeight, 50);
    EXPECT_EQ(v[0].imgScale, 2);
    EXPECT_EQ(v[0].positionX, 5);
    EXPECT_EQ(v[0].positionY, -7);
    // The member name's case does not matter; missing members are empty or 0.
    EXPECT_EQ(std::string(v[1].id.c_str()), "b2");
    EXPECT_EQ(std::string(v[1].link.c_str()), "");
    EXPECT_EQ(v[1].interval, 0);
    EXPECT_EQ(std::string(v[1].imgPaintMode.c_str()), "0");
    // Two kinds of absence differ: a member missing from a banner object reads as 0, but an
    // element with no banner object at all reads as -1.
    for (size_t i : {2u, 3u}) { // no "banner" object
        EXPECT_EQ(std::string(v[i].id.c_str()), "");
        EXPECT_EQ(std::string(v[i].placement.c_str()), "");
        for (int n : {v[i].interval, v[i].imgWidth, v[i].imgHeight, v[i].imgScale, v[i].positionX, v[i].positionY})
            EXPECT_EQ(n, -1);
        EXPECT_EQ(std::string(v[i].imgPaintMode.c_str()), "-1");
    }
}

TEST(AdsAnswer, BadAnswersGiveAnEmptyOrDefaultedList) {
    std::string largo = "[";
    for (int i = 0; i < 100000; ++i)
        largo += i ? ",{}" : "{}";
    largo += "]";
    // n is the number of banners expected. An object or a number at the top level is valid JSON
    // but no list, so it gives 0. The text with the explicit length 4 ends in a zero byte, and
    // since Lee passes c_str(), the parser gets only the three bytes before it.
    struct Caso {
        std::string texto;
        size_t n;
    } casos[] = {
        {"[]", 0},
        {"", 0},
        {"not json", 0},
        {R"({"banner":{"id":"x"}})", 0},
        {"42", 0},
        {std::string(10000, '[') + std::string(10000, ']'), 0},
        {std::string(10000, '['), 0},
        {std::string("[\x01\xff\0", 4), 0},
        {largo, 100000},
        {R"([{"banner":{"id":7,"link":null,"interval":"30","imgWidth":true,"imgPaintMode":[2]}}])", 1},
    };
    for (const Caso& k : casos) {
        const auto v = Lee(k.texto);
        EXPECT_EQ(v.size(), k.n) << k.texto.substr(0, 40);
        if (k.n == 100000) {
            EXPECT_EQ(v.back().interval, -1);
        }
        // Members of the wrong type read like missing ones: the string "30" is not converted, true
        // does not become 1 and the list [2] is not opened.
        if (k.n == 1) {
            EXPECT_EQ(std::string(v[0].id.c_str()), "");
            EXPECT_EQ(v[0].interval, 0);
            EXPECT_EQ(v[0].imgWidth, 0);
            EXPECT_EQ(std::string(v[0].imgPaintMode.c_str()), "0");
        }
    }
}

TEST_F(AdsControllerTest, TheRequestCarriesTheEncipheredScreenAndDevice) {
    const std::string url = InAppAdsController::Url(800, 480, 1.5f, true).c_str();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(url.rfind(servidor.Base() + "/banners/?par=", 0), 0u);
    const std::string p = InAppAdsController::Parametros(800, 480, 1.5f, true).c_str();
    DString devid;
    GetDeviceId(devid);
    EXPECT_EQ(p.rfind("&version=300&lang=", 0), 0u) << p;
    EXPECT_NE(p.find("&screenW=800&screenH=480&screenScale=1.50000000&screenLandscape=true&soft="), std::string::npos)
        << p;
    EXPECT_NE(p.find(std::string("&ver=3.0&devid=") + devid.c_str() + "&ptf="), std::string::npos) << p;
    EXPECT_EQ(p.substr(p.size() - 5), "&bdn=");
    const std::string q = InAppAdsController::Parametros(480, 800, 1.0f, false).c_str();
    EXPECT_NE(q.find("&screenLandscape=false"), std::string::npos);

    InAppAdsController c;
    respuesta = Cifra(R"([{"banner":{"id":"b1"}},{"banner":{"id":"b2"}}])");
    int usuario = 0;
    c.DownloadBanner(DString(), 800, 480, 1.5f, true, Registro::Callback, &usuario);
    ASSERT_TRUE(registro.Espera(1));
    {
        std::lock_guard<std::mutex> l(puerta_m);
        ASSERT_EQ(parametros.size(), 1u);
        // What the server deciphered must equal the plain parameters computed above, which ties
        // the request on the wire to Parametros for the same screen.
        EXPECT_EQ(parametros[0], p);
    }
    const auto& r = registro.llamadas[0];
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.user, &usuario);
    EXPECT_EQ(r.ids, (std::vector<std::string>{"b1", "b2"}));
    EXPECT_NE(r.hilo, std::this_thread::get_id());
}

TEST_F(AdsControllerTest, FailuresReachTheCallerAsAnEmptyList) {
    // ok says that the download and the deciphering worked, not that the content made sense: text
    // that is not JSON still gives true, with no banners.
    struct Caso {
        int estado;
        std::string respuesta;
        bool ok;
    } casos[] = {
        {500, Cifra("[]"), false},             // failed download
        {200, "not enciphered at all", false}, // does not decipher
        {200, Cifra("no json here"), true},    // deciphers, no JSON
        {200, Cifra("[]"), true},
    };
    InAppAdsController c;
    size_t n = 0;
    for (const Caso& k : casos) {
        estado = k.estado;
        respuesta = k.respuesta;
        c.DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, nullptr);
        // Espera counts from the start of the test, so the third case waits for 3 calls. The wait
        // also keeps the next case from changing estado and respuesta while this request still
        // needs them.
        ASSERT_TRUE(registro.Espera(++n));
        std::lock_guard<std::mutex> l(registro.m);
        EXPECT_EQ(registro.llamadas.back().ok, k.ok) << k.respuesta;
        EXPECT_TRUE(registro.llamadas.back().ids.empty());
    }
}

TEST_F(AdsControllerTest, ASecondRequestTakesOverTheCallback) {
    InAppAdsController c;
    int primero = 1, segundo = 2;
    Cierra();
    c.DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, &primero);
    // The first request must already be at the gate, so that the second one replaces the callback
    // data of a running download.
    EsperaPeticiones(1);
    c.DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, &segundo);
    Abre();
    ASSERT_TRUE(registro.Espera(2));
    std::lock_guard<std::mutex> l(registro.m);
    // Both answers arrive, and both carry the second user: the user is looked up when an answer
    // comes, not when its request was made.
    EXPECT_EQ(registro.llamadas[0].user, &segundo);
    EXPECT_EQ(registro.llamadas[1].user, &segundo);
}

TEST_F(AdsControllerTest, CancelledOrDestroyedBeforeTheAnswerNoCallbackComes) {
    {
        InAppAdsController c;
        Cierra();
        c.DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, nullptr);
        EsperaPeticiones(1);
        c.DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, nullptr); // still queued
        c.CancelDownload();
        Abre();
        // That nothing comes can only be shown by waiting, so a wrong callback gets 300 ms to
        // appear.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(registro.llamadas.empty());
    }
    {
        auto* c = new InAppAdsController;
        Cierra();
        c->DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, nullptr);
        // The count includes the request of the block above, so this block's own request is the
        // second.
        EsperaPeticiones(2);
        delete c; // the running request ends without touching it
        Abre();
    }
    InAppAdsController marca; // the thread has finished the request above once this one's answer is in
    marca.DownloadBanner(DString(), 800, 480, 1.0f, false, Registro::Callback, &marca);
    ASSERT_TRUE(registro.Espera(1));
    std::lock_guard<std::mutex> l(registro.m);
    // One call in the whole test, the marker's. A callback from the cancelled or deleted requests
    // would have raised the count.
    ASSERT_EQ(registro.llamadas.size(), 1u);
    EXPECT_EQ(registro.llamadas[0].user, &marca);
}
