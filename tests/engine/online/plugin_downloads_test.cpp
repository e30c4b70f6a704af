// The download service a plug-in raster offers its plug-in, through the engine's HTTP client against a
// loopback server: text and file downloads, the plug-in's user agent, and a response longer than the
// plug-in's buffer.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "maps/map_plugins.h"
#include "maps/plugin_records.h"
#include "test_support/build_paths.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Loads the raster plug-in, opens a picture through it and gives the tests the download service
// held in the opened raster's handle. A test fills a request record, passes it to the service
// together with the service itself, then examines the buffer or file and what the loopback server
// received. The steps of SetUp depend on one another: the plug-in must be loaded before a viewer
// can be made, and the service is read after the picture has opened. TearDown goes the opposite
// way.
class PlugInDownloads : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty registry, whatever plug-ins earlier tests left loaded.
        TListaMapasPlugIn::Inst().DescargaTodos();
        DString error;
        ASSERT_GE(TListaMapasPlugIn::Inst().CargaPlugIn(ORVAN_RASTER_PLUGIN, error), 0) << error.c_str();
        // The bytes are those of a PNG, copied under the extension .tpn into the temporary folder,
        // so the shared test data stays untouched.
        const std::string f = dir.Path("x.tpn");
        fs::copy_file(std::string(ORVAN_TEST_DATA) + "/images/png/rgb.png", f);
        source = TListaMapasPlugIn::Inst().NuevoVisorPlugIn(error);
        ASSERT_TRUE(source->Abre(TStringNomFitx(f.c_str()), error, 1, nullptr, nullptr)) << error.c_str();
        // A borrowed view of the object that source owns; it must not be used once source is
        // reset.
        visor = dynamic_cast<TVisorPlugInRasters*>(source.get());
        ASSERT_NE(visor, nullptr);
        servicio = visor->Handle().descarga;
        ASSERT_NE(servicio, nullptr);
    }
    void TearDown() override {
        // The viewer goes before the plug-ins are unloaded, since destroying it may still run the
        // plug-in's code.
        source.reset();
        TListaMapasPlugIn::Inst().DescargaTodos();
    }

    // The user agent of the last request the server took.
    static std::string Agente(const test_support::LoopbackHttpServer& server) {
        // Received is kept in a local because h below refers into it.
        const auto r = server.Received();
        if (r.empty()) return "";
        const std::string& h = r.back().headers;
        const size_t p = h.find("User-Agent:");
        if (p == std::string::npos) return "";
        // 11 is the length of "User-Agent:". In "User-Agent: T/1\r\n" i moves from 11 to 12 past
        // the space, the line end is at 15, and the three characters "T/1" are returned.
        size_t i = p + 11;
        while (i < h.size() && h[i] == ' ')
            ++i;
        return h.substr(i, h.find("\r\n", i) - i);
    }

    test_support::TempFolder dir{"plugin_downloads"};
    std::unique_ptr<TVisorGrandesBitmaps> source;
    TVisorPlugInRasters* visor = nullptr;
    TServicioDescargaPlugIn* servicio = nullptr;
};

TEST_F(PlugInDownloads, TextAndFileDownloadsCarryThePlugInsUserAgent) {
    test_support::LoopbackHttpServer server(
        std::map<std::string, std::string>{{"/tile.txt", "0123456789abcdef"}, {"/tile.png", "PNGDATA"}});
    ASSERT_TRUE(server.Ok());
    const std::string url = server.Url("/tile.txt");

    TPeticionDescargaPlugIn texto{};
    // The record states its own size, and one that is too short is refused. The braces zero the
    // remaining fields, so a_fichero is 0 and the answer goes to the text buffer.
    texto.tamanyo = sizeof texto;
    texto.url = url.c_str();
    char buffer[64] = {};
    texto.texto = buffer;
    texto.cuenta = sizeof buffer;
    ASSERT_EQ(servicio->descarga(servicio, &texto), 1) << texto.error;
    EXPECT_STREQ(buffer, "0123456789abcdef");
    EXPECT_EQ(Agente(server), TVisorPlugInRasters::kAgenteDescarga);

    // The plug-in names its own user agent: kept for the requests that follow.
    const std::string fichero = dir.Path("tile.png");
    const std::string url_png = server.Url("/tile.png");
    TPeticionDescargaPlugIn aFichero{};
    aFichero.tamanyo = sizeof aFichero;
    aFichero.a_fichero = 1;
    aFichero.url = url_png.c_str();
    aFichero.fichero = fichero.c_str();
    // The first request left this field null and got the default agent.
    aFichero.agente = "TestTiles/3.0";
    ASSERT_EQ(servicio->descarga(servicio, &aFichero), 1) << aFichero.error;
    EXPECT_EQ(Agente(server), "TestTiles/3.0");
    std::ifstream in(fichero, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNGDATA");
    // The same text record again, still with no agent of its own, now goes out under the name set
    // by the file request.
    ASSERT_EQ(servicio->descarga(servicio, &texto), 1);
    EXPECT_EQ(Agente(server), "TestTiles/3.0");
}

TEST_F(PlugInDownloads, ALongResponseIsCutInsideTheBuffer) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/long", std::string(100, 'z')}});
    const std::string url = server.Url("/long");
    // Exactly as many bytes as the count: the terminator must fall inside (ASan watches the heap block).
    auto buffer = std::make_unique<char[]>(10);
    TPeticionDescargaPlugIn p{};
    p.tamanyo = sizeof p;
    p.url = url.c_str();
    p.texto = buffer.get();
    p.cuenta = 10;
    // A cut answer still counts as success: 9 of the 100 characters and the terminator fill the 10
    // bytes.
    ASSERT_EQ(servicio->descarga(servicio, &p), 1);
    EXPECT_EQ(std::string(buffer.get()), std::string(9, 'z'));
}

TEST_F(PlugInDownloads, FailuresAndBadRequestsAnswerZero) {
    // With no documents the server has nothing to give for "/missing".
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{});
    const std::string url = server.Url("/missing");
    char buffer[16] = {};
    TPeticionDescargaPlugIn p{};
    p.tamanyo = sizeof p;
    p.url = url.c_str();
    p.texto = buffer;
    p.cuenta = sizeof buffer;
    EXPECT_EQ(servicio->descarga(servicio, &p), 0);
    EXPECT_GT(std::strlen(p.error), 0u);
    // A length below the array's size shows that the error text is terminated inside its field.
    EXPECT_LT(std::strlen(p.error), sizeof p.error);

    // A request shorter than its fixed part, or without a URL, is not read.
    TPeticionDescargaPlugIn corta = p;
    // The URL and buffer are still valid in this copy, so the size alone causes the refusal.
    corta.tamanyo = 12;
    EXPECT_EQ(servicio->descarga(servicio, &corta), 0);
    TPeticionDescargaPlugIn sin_url = p;
    sin_url.url = nullptr;
    EXPECT_EQ(servicio->descarga(servicio, &sin_url), 0);
}

} // namespace
