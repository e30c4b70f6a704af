// The cloud-storage account as a remote-data provider, against the loopback cloud-storage service of the
// client's own tests (cloud/cloud_storage_server.py, python3-oauthlib): its folder listing, its files'
// downloads into the user's folders and the kinds that are opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "online/cloud_storage.h"
#include "remote_data_fixture.h"
#include "test_support/wait_until.h"

namespace {

// The pair goes both to the service's command line and to the client, and the two sides must agree
// on it.
constexpr const char* kClave = "testconsumerkey";
constexpr const char* kSecreto = "testconsumersec";

// Quotes a text for the shell. Inside single quotes nothing is special except the quote itself, so
// each one closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Comillas(const std::string& s) {
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

class RemoteCloudTest : public remote_test::RemoteDataTest {
protected:
    void SetUp() override {
        // Must come first: it sets up the folders, settings and recorder that the rest builds on.
        RemoteDataTest::SetUp();
        // An empty provider list leaves the cloud account as the provider to test.
        proveedores = R"({"DownloadDataProviders":{"Providers":[]}})";
        for (const char* d : {"zeta", "alpha"})
            std::filesystem::create_directories(Remoto(d));
        test_support::Spit(Remoto("b.gpx"), "<gpx version=\"1.1\"></gpx>");
        // One file of a kind that gets opened, above, and one of a kind that is downloaded but
        // refused afterwards.
        test_support::Spit(Remoto("a.rte"), "OziExplorer Route File Version 1.0\r\n");
        // The service reports its port through this file, so the file's appearance also signals
        // that it is running.
        const std::string puerto = Ruta("port");
        const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        const std::string orden =
            python + " " +
            Comillas(std::string(ORVAN_SOURCE_DIR) + "/tests/engine/online/cloud/cloud_storage_server.py") + " " +
            Comillas(puerto) + " " + Comillas(Ruta("remote")) + " " + Comillas(Ruta("log")) + " " + kClave + " " +
            kSecreto + " 2>/dev/null";
        // Opened for writing, so the process holds a pipe from the test as its input; pclose in
        // TearDown closes that pipe and waits for the process to end.
        nube = ::popen(orden.c_str(), "w");
        ASSERT_TRUE(nube);
        ASSERT_TRUE(test_support::WaitUntil([&] { return std::filesystem::exists(puerto); }))
            << "python3 with python3-oauthlib (tools/debian-packages.txt) cannot be run";
        const std::string base = "http://127.0.0.1:" + test_support::Slurp(puerto);
        TServidoresNube s;
        s.web = (base + "/web").c_str();
        s.api = base.c_str();
        s.contenido = base.c_str();
        SetServidoresNube(s);
        SetConsumidorNube(kClave, kSecreto);
        // The access pair the service issues, stored as a login leaves it.
        TDropBoxClient c("", "");
        DString t, sec, e;
        ASSERT_TRUE(c.GetRequestToken("user", DString("pw"), t, sec, e)) << e.c_str();
        // t and sec go in as the request pair and come out as the access pair, which is what gets
        // stored below.
        ASSERT_TRUE(c.GetAccessToken(t, sec, e)) << e.c_str();
        // The user's own pair is kept before it is overwritten, for TearDown to put back.
        token_viejo = Config().DropBoxToken2.d_str().c_str();
        secreto_viejo = Config().DropBoxSecretToken2.d_str().c_str();
        Config().DropBoxToken2 = t.c_str();
        Config().DropBoxSecretToken2 = sec.c_str();
        cliente.SetVisor(&visor);
    }
    void TearDown() override {
        // Null when SetUp stopped before the service was started.
        if (nube) ::pclose(nube);
        SetServidoresNube(TServidoresNube());
        SetConsumidorNube(nullptr, nullptr);
        Config().DropBoxToken2 = token_viejo.c_str();
        Config().DropBoxSecretToken2 = secreto_viejo.c_str();
        RemoteDataTest::TearDown();
    }
    std::string Remoto(const std::string& n) const { return Ruta("remote") + "/" + n; }

    FILE* nube = nullptr;
    std::string token_viejo, secreto_viejo;
    // Declared before cliente, which holds a pointer to it and is therefore destroyed first.
    TVisor_OrvandalDuvari visor;
    TDownloadRemoteData cliente;
};

TEST_F(RemoteCloudTest, FoldersComeBeforeFilesAndTheIdIsThePath) {
    TVectorElementosGPS out(5, 5, true);
    bool flag = true;
    DString error;
    ASSERT_TRUE(cliente.GetDataFromProvider("Dropbox", "", out, flag, error, nullptr, nullptr)) << error.c_str();
    // The two folders and two files made in SetUp.
    ASSERT_EQ(out.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* e = dynamic_cast<TListElement*>(out[i]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->tipo_lista, i < 2 ? TDownloadRemoteData::kCarpeta : TDownloadRemoteData::kItem) << i;
        // For the folder "alpha" the id is "/alpha", the path a later request uses.
        EXPECT_STREQ(e->texto1.c_str(), (std::string("/") + e->Nombre().c_str()).c_str());
    }
}

TEST_F(RemoteCloudTest, DownloadedFilesLandInTheirKindsFolderAndOnlyOpenedKindsSucceed) {
    TVectorElementosGPS out(5, 5, true);
    bool flag;
    DString error;
    ASSERT_TRUE(cliente.GetDataFromProvider("Dropbox", "", out, flag, error, nullptr, nullptr)) << error.c_str();
    ASSERT_TRUE(cliente.DownloadFiles("Dropbox", "/b.gpx", error, nullptr)) << error.c_str();
    EXPECT_TRUE(test_support::Exists(Ruta("data/b.gpx")));
    // The exact list shows that the file was opened once and nothing else was.
    EXPECT_EQ(servicios.abiertos, std::vector<std::string>{Ruta("data/b.gpx")});
    // The false result concerns the opening: the transfer itself worked, as the file in the data
    // folder shows.
    EXPECT_FALSE(cliente.DownloadFiles("Dropbox", "/a.rte", error, nullptr));
    EXPECT_STREQ(error.c_str(), "wrong file Type, mantis18575");
    EXPECT_TRUE(test_support::Exists(Ruta("data/a.rte"))) << "the file stays downloaded";
    // A path whose name climbs out is refused before anything is asked.
    EXPECT_FALSE(cliente.DownloadFiles("Dropbox", "/x/..", error, nullptr));
    EXPECT_FALSE(error.IsEmpty());
}

} // namespace
