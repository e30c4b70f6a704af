// The usage-event reporter with its client: events wait and go together after the send interval or at
// the end, and every event text is valid JSON whatever the names hold (checked with python3's reader).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ciphers.h"
#include "online/file_download.h"
#include "online/status_information.h"
#include "online/usage_reports.h"
#include "online/weather_answer.h"
#include "settings/config.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "status_server_fixture.h"
#include "viewer/usage_events.h"
#include "viewer/web_addresses.h"

namespace {

using status_test::Ahora;
using status_test::kRuta;

// The printed document of a request's "par=" value ("" without one or when it does not decipher).
std::string DocumentoReporter(const std::string& path) {
    const size_t p = path.find("?par=");
    std::string documento;
    if (p == std::string::npos || !status_test::DescifraPar(path.substr(p + 5), ClavePayloadWeb().c_str(), documento))
        return "";
    return documento;
}

class UsageReporter : public status_test::ConServidorEstado<test_support::TempFolderTest> {
protected:
    // The event documents received so far (those holding "events"), after waiting for n of them.
    std::vector<std::string> Eventos(size_t n) {
        std::vector<std::string> r;
        for (int i = 0; i < 200; ++i) {
            r.clear();
            for (const auto& q : servidor.Received()) {
                const std::string d = DocumentoReporter(q.path);
                if (d.find("\"events\"") != std::string::npos) r.push_back(d);
            }
            if (r.size() >= n) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return r;
    }
    // What python3's JSON reader makes of the text: the value the expression takes (written without single
    // quotes: it goes inside a single-quoted shell word), or "ERROR".
    std::string Python(const std::string& json, const std::string& expresion) {
        const std::string f = P("doc.json");
        test_support::Spit(f, json);
        std::string out;
        test_support::RunCommand("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expresion +
                                     ")' " + f + " 2>/dev/null || echo ERROR",
                                 out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
};

TEST_F(UsageReporter, EventsAreBatchedPerIntervalAndTheRestSentAtTheEnd) {
    auto r = TReportadorUso::Crea();
    Ahora() += 10;
    r->Reporta("MapOpened", R"({"Map": "a.rmap", "MapId": 1})");
    Ahora() += TReportadorUso::kIntervaloEnvioSegs - 20;
    r->Reporta("FTPServerStarted", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Eventos(0).empty()); // nothing before the interval has passed
    Ahora() += 11;                   // now past it: this event takes the two waiting ones along
    r->Reporta("AmigosActivated", nullptr);
    auto docs = Eventos(1);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_NE(docs[0].find("\"MapOpened\""), std::string::npos);
    EXPECT_NE(docs[0].find("\"FTPServerStarted\""), std::string::npos);
    EXPECT_NE(docs[0].find("\"AmigosActivated\""), std::string::npos);
    Ahora() += 5;
    r->Reporta("DropBoxFileUploaded", nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Eventos(1).size(), 1u);
    r.reset(); // the end sends what waits
    docs = Eventos(2);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_NE(docs[1].find("\"DropBoxFileUploaded\""), std::string::npos);
    EXPECT_EQ(docs[1].find("\"MapOpened\""), std::string::npos);
}

TEST_F(UsageReporter, EventTextsParseWithQuotesAndBackslashesInNames) {
    const char* nombres[] = {"Free", "say \"hi\"", "back\\slash", "tab\there", "\\\"", ""};
    for (const char* n : nombres) {
        const std::string json = ObjetoJsonUso("Activity", n);
        EXPECT_EQ(Python(json, "d[\"Activity\"]"), n) << json;
    }
    // And through the client: the event's attributes arrive whole in the document sent.
    auto r = TReportadorUso::Crea();
    r->Reporta("StartNavigating", ObjetoJsonUso("Activity", "x\"y\\z").c_str());
    r.reset();
    const auto docs = Eventos(1);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(Python(docs[0], "[e for e in d[\"orvan_StatusInformation\"][\"provider_data\"][\"events\"] if "
                              "e[\"key\"]==\"StartNavigating\"][0][\"segmentation\"][\"Activity\"]"),
              "x\"y\\z");
}

TEST_F(UsageReporter, ClientRecordDescribesTheProgram) {
    const StatusInformationData d = TReportadorUso::DatosCliente();
    EXPECT_EQ(d.versionNumber, 300);
    EXPECT_EQ(std::string(d.product.c_str()), "Sarvik");
    EXPECT_EQ(std::string(d.environment.c_str()), "Release");
    EXPECT_FALSE(d.deviceId.IsEmpty());
    ASSERT_FALSE(d.platform.IsEmpty());
    EXPECT_TRUE(d.platform.c_str()[0] >= 'A' && d.platform.c_str()[0] <= 'Z');
}

TEST_F(UsageReporter, UpdateRequestCarriesTheCleanedPushTokenEnciphered) {
    servidor.SetDocument("/updatesarvik", "OK");
    Config().GPRS_iOS_pushToken = "<740f4707 bebcf74f>";
    Envia_Peticion_Actualizacion();
    std::string par;
    for (int i = 0; i < 200 && par.empty(); ++i) {
        for (const auto& q : servidor.Received())
            if (q.path.rfind("/updatesarvik?par=", 0) == 0)
                par = q.path.substr(std::string("/updatesarvik?par=").size());
        if (par.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Config().GPRS_iOS_pushToken = "";
    ASSERT_FALSE(par.empty());
    TCryptZVK cripto("TwoFish");
    cripto.Carga_Llave(ClavePayloadWeb().c_str());
    DString texto;
    ASSERT_TRUE(cripto.Desencripta(DString(par.c_str()), texto));
    const std::string t = texto.c_str();
    EXPECT_EQ(t.rfind("devid=", 0), 0u) << t;
    EXPECT_NE(t.find("&ver=3.0&lang="), std::string::npos) << t;
    EXPECT_NE(t.find("&bdn=&tkpush=740f4707bebcf74f"), std::string::npos) << t;
    // Never in clear on a plain connection to another host.
    EXPECT_EQ(Parametros_Peticion_Actualizacion("http://updates.example/x").find("740f"), std::string::npos);
}

TEST_F(UsageReporter, WeatherAnswersAreReadOnlyWithAnObservation) {
    TObservacionTiempo o;
    EXPECT_TRUE(Lee_Observacion_Tiempo(
        R"({"current_observation":{"display_location":{"full":"Monaco"},"weather":"Clear","temp_c":21.5,"wind_degrees":"40"}})",
        o));
    EXPECT_EQ(o.lugar, "Monaco");
    EXPECT_DOUBLE_EQ(o.temperatura, 21.5);
    EXPECT_DOUBLE_EQ(o.gradosViento, 40);
    for (const char* malo :
         {"", "{", "[]", R"({"current_observation":[1]})", R"({"response":{"error":"x"}})", "<html>500</html>"})
        EXPECT_FALSE(Lee_Observacion_Tiempo(malo, o)) << malo;
}

} // namespace
