// The remote-data downloads against a loopback service: the folder an entry lands in, whole files only,
// the flags of an entry, zip archives, the opening of what came, the speed-camera update, and names from
// the server that try to leave the user's folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/progress_monitor.h"
#include "model/interfaces/shell_services.h"
#include "model/elements/element_lifetime.h"
#include "online/json_item.h"
#include "remote_data_fixture.h"

namespace {

namespace fs = std::filesystem;
using remote_test::RemoteDataTest;

// Shared ground for the download tests. Sirve puts a file on the loopback service, datos holds the
// JSON answer for a provider and parent id, and Descarga lists and then downloads, so a test only
// states its entries and checks the disk or the recorded service calls.
class RemoteDownloadTest : public RemoteDataTest {
protected:
    void SetUp() override {
        RemoteDataTest::SetUp();
        // The first name carries quotes and a backslash on purpose: the usage event test reads it
        // back through a JSON parser. The other two providers are hidden; "hid" serves the message
        // test and "Radars" is the id the speed-camera update asks for.
        proveedores = R"({"DownloadDataProviders":{"Providers":[{"Id":"abc","Name":"Trails \"best\" \\ ones"},
                         {"Id":"hid","Name":"Hidden","Hidden":true},{"Id":"Radars","Name":"Cams","Hidden":true}]}})";
        // The sample files of the other fixture folders, kept there once.
        Sirve("route.gpx", test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/exchange/route.gpx"));
        Sirve("ozi.wpt", test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/waypoints/ozi.wpt"));
        Sirve("ozi.rte", test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/routes/ozi.rte"));
        Sirve("bundle.zip");
        Sirve("climbing.zip");
    }
    // One entry's JSON object: the members given, with "Id" and "Name".
    static std::string Entrada(const std::string& id, const std::string& miembros) {
        // Entrada("r", X) gives {"Id":"r","Name":"N r",X}. Nothing is escaped, so the members must
        // already be valid JSON text without a leading comma; an empty string adds no comma.
        return R"({"Id":")" + id + R"(","Name":"N )" + id + R"(")" + (miembros.empty() ? "" : "," + miembros) + "}";
    }
    // Gives only the "Url" member with no trailing comma, so callers begin what they append with
    // one.
    std::string UrlDe(const std::string& nombre) const { return R"("Url":")" + Url("/files/" + nombre) + R"(")"; }
    // Lists the provider's top level with these entries and downloads item id.
    bool Descarga(const std::vector<std::string>& entradas, const char* id, DString& error,
                  TElementoGPS* elemento = nullptr, const char* proveedor = "abc") {
        std::string res;
        for (const std::string& e : entradas)
            res += (res.empty() ? "" : ",") + e;
        // The empty second key is the provider's top level, matching the empty parent id passed to
        // GetDataFromProvider below.
        datos[{proveedor, ""}] = R"({"DownloadDataRestults":{"Results":[)" + res + "]}}";
        TVectorElementosGPS out(5, 5, true);
        bool flag;
        // The listing has to come first: DownloadFiles gets only ids, so the addresses, names and
        // flags of the entries come from this answer. A false from Descarga can therefore mean a
        // failed listing as well as a failed download.
        if (!cliente.GetDataFromProvider(proveedor, "", out, flag, error, nullptr, nullptr)) return false;
        return cliente.DownloadFiles(proveedor, id, error, elemento);
    }
    // Counts the requests for exactly this file since the service started recording. The count
    // grows over a whole test, so callers compare it with an earlier value.
    int Pedidos(const std::string& fichero) {
        int n = 0;
        for (const std::string& p : servidor.Paths())
            n += p == "/files/" + fichero;
        return n;
    }
    // Every file below the temporary folder that is not below one of the user's folders.
    std::vector<std::string> FicherosFuera() {
        std::vector<std::string> fuera;
        for (const auto& e : fs::recursive_directory_iterator(tmp.Root())) {
            if (!e.is_regular_file()) continue;
            const std::string p = e.path().string();
            bool dentro = false;
            // The trailing slash matters: a file in a sibling such as cams.download/ does not
            // start with cams/ and is reported as outside.
            for (const char* d : {"data/", "maps/", "cams/", "root/"})
                if (p.rfind(Ruta(d), 0) == 0) dentro = true;
            if (!dentro) fuera.push_back(p);
        }
        return fuera;
    }

    using RemoteDataTest::Pedidos;

    // Declared before cliente, so it is destroyed after the client that may hold a pointer to it.
    TVisor_OrvandalDuvari visor;
    TDownloadRemoteData cliente;
    void SetUpClient() { cliente.SetVisor(&visor); }
};

// Checks GetFilePath alone, with no transfer. The result is the folder with its closing slash and
// without the file name. Type is compared exactly, letter case included, and folders inside the
// file name are appended: Europe/Alps/north.rmap of type Map gives maps/Europe/Alps/. The rows
// with a path leave the type empty, so the table does not fix which of the two wins.
TEST_F(RemoteDownloadTest, TypePicksTheFolderExactlyAndFileSubFoldersGoBelowIt) {
    struct Caso {
        const char* file;
        const char* type;
        const char* path;
        std::string carpeta;
    } const casos[] = {
        {"a.gpx", "Track", "", Ruta("data/")},
        {"a.gpx", "Map", "", Ruta("maps/")},
        {"a.gpx", "map", "", Ruta("data/")}, // any other text: the downloads folder
        {"a.gpx", "", "", Ruta("data/")},
        {"a.rds", "Radars", "", Ruta("cams/")},
        {"Europe/Alps/north.rmap", "Map", "", Ruta("maps/Europe/Alps/")},
        {"north.rmap", "", "/documents/Maps/Alps/", Ruta("maps/Alps/")},
        {"x.rds", "", "/documents/Radars/", Ruta("cams/")},
        {"y.gpx", "", "/documents/Data/Walks/", Ruta("data/Walks/")},
        {"z.gpx", "", "/elsewhere/Sub/", Ruta("data/")}, // no known prefix: the downloads folder
    };
    for (const Caso& c : casos) {
        TStringNomFitx carpeta;
        DString error;
        ASSERT_TRUE(cliente.GetFilePath(c.file, c.type, carpeta, c.path, error)) << c.file << " " << error.c_str();
        EXPECT_EQ(std::string(carpeta.c_str()), c.carpeta) << c.file << " " << c.type << " " << c.path;
    }
}

// Tries the names twice: straight through GetFilePath, where each must give the rejection error,
// and then inside a server answer, where the disk is inspected. Some rows, such as ./x.gpx and
// a//x.gpx, would not leave the folder at all; they are refused for their form.
TEST_F(RemoteDownloadTest, NamesThatClimbOutOfTheFolderAreRefusedAndNothingIsWrittenOutside) {
    const std::string largo(5000, 'a');
    // 304 characters in one path component, above the 255 that common file systems accept, while
    // the whole path stays short. The 5000 letters above test an overlong name as a whole.
    const std::string parte_larga = std::string(300, 'b') + ".gpx";
    struct Caso {
        std::string file;
        std::string type;
        std::string path;
    } const casos[] = {
        {"../../x.gpx", "Track", ""},
        {"/etc/x.gpx", "Track", ""},
        {"C:\\x.gpx", "Track", ""},
        {"a/../../x.gpx", "Map", ""},
        {"a\\..\\..\\x.gpx", "", ""},
        {largo, "Track", ""},
        {parte_larga, "Track", ""},
        {"ok.gpx", "", "/documents/Maps/../../"},
        {"x.gpx", "", "/documents/Data/a/../../../"},
        {"./x.gpx", "Track", ""},
        {"a//x.gpx", "Track", ""},
        {"x\x01.gpx", "Track", ""},
    };
    for (const Caso& c : casos) {
        TStringNomFitx carpeta;
        DString error;
        EXPECT_FALSE(cliente.GetFilePath(c.file.c_str(), c.type.c_str(), carpeta, c.path.c_str(), error))
            << c.file.substr(0, 40) << " " << c.path << " -> " << carpeta.c_str();
        // rfind with position 0 is a starts-with test, so the text after the fixed prefix may
        // vary.
        EXPECT_EQ(std::string(error.c_str()).rfind(TDownloadRemoteData::kErrNombreRechazado, 0), 0u) << error.c_str();
    }
    // The same names in a real answer: each download fails with the clear error, nothing lands outside.
    std::vector<std::string> entradas;
    for (const char* f : {"../../x.gpx", "/tmp/remote-test-abs.gpx", "a/../../y.gpx"})
        entradas.push_back(Entrada("bad", UrlDe("route.gpx") + R"(,"File":")" + f + R"(","Type":"Track")"));
    entradas.push_back(Entrada("bad", UrlDe("route.gpx") + R"(,"File":"nul\u0000/../../z.gpx","Type":"Track")"));
    DString error;
    Descarga(entradas, "bad", error);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(FicherosFuera().empty()) << FicherosFuera().front();
    // Looked up by name because FicherosFuera walks just the fixture's temporary folder.
    EXPECT_FALSE(test_support::Exists("/tmp/remote-test-abs.gpx"));
}

// The download itself must succeed: a member with a climbing name is left out without failing the
// archive.
TEST_F(RemoteDownloadTest, ZipMembersThatClimbOutAreNotExtracted) {
    DString error;
    EXPECT_TRUE(
        Descarga({Entrada("z", UrlDe("climbing.zip") + R"(,"File":"Sub/climbing.zip","Type":"Track")")}, "z", error));
    EXPECT_TRUE(FicherosFuera().empty()) << FicherosFuera().front();
    EXPECT_FALSE(test_support::Exists("/tmp/absolute.gpx"));
    // The archive lands in data/Sub/, so one step up is data/, which FicherosFuera counts as
    // inside. This place needs its own check.
    EXPECT_FALSE(test_support::Exists(Ruta("data/escaped.gpx")));
    EXPECT_FALSE(test_support::Exists(Ruta("escaped.gpx")));
}

TEST_F(RemoteDownloadTest, FileAppearsOnlyWhenCompleteAndAFailedTransferKeepsTheOldOne) {
    test_support::Spit(Ruta("data/route.gpx"), "OLD");
    // With these arguments the transfer breaks off and the download fails; the call further down
    // with 0 as the last argument lets the same file through.
    servidor.DropAfter("/files/route.gpx", 100, 10);
    DString error;
    EXPECT_FALSE(Descarga({Entrada("r", UrlDe("route.gpx") + R"(,"File":"route.gpx","Type":"Track")")}, "r", error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(test_support::Slurp(Ruta("data/route.gpx")), "OLD");
    // Any other name in the folder fails here, so a temporary file left behind is caught whatever
    // it is called.
    for (const auto& e : fs::directory_iterator(Ruta("data")))
        EXPECT_EQ(e.path().filename(), "route.gpx") << "no partial file is left";
    servidor.DropAfter("/files/route.gpx", 100, 0);
    ASSERT_TRUE(Descarga({Entrada("r", UrlDe("route.gpx") + R"(,"File":"route.gpx","Type":"Track")")}, "r", error))
        << error.c_str();
    EXPECT_EQ(test_support::Slurp(Ruta("data/route.gpx")),
              test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/exchange/route.gpx"));
}

TEST_F(RemoteDownloadTest, CancelledDownloadLeavesTheOldFile) {
    test_support::Spit(Ruta("data/route.gpx"), "OLD");
    // A slow process whose monitor is stopped before the work runs: the user cancelled.
    struct TCancela : TServiciosFachada {
        // The download runs its work through this service, which lets the test supply the monitor.
        // It is cancelled before the function starts, so the work has to look at the monitor
        // itself and give up without touching the old file.
        bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char*,
                                   const char*) override {
            TMonitorProc monitor;
            monitor.Cancelar();
            return funcion(argumento, error, &monitor);
        }
    } cancela;
    SetServiciosFachada(&cancela);
    DString error;
    const bool ok = Descarga({Entrada("r", UrlDe("route.gpx") + R"(,"File":"route.gpx","Type":"Track")")}, "r", error);
    // cancela is a local object, so the global pointer must be cleared before the test ends.
    SetServiciosFachada(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(test_support::Slurp(Ruta("data/route.gpx")), "OLD");
}

TEST_F(RemoteDownloadTest, OptionalAndDownloadOnceKeepAPresentFileOfTheExpectedSize) {
    const std::string gpx = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/exchange/route.gpx");
    // Kept as text because Size goes into the JSON as a bare number.
    const std::string tam = std::to_string(gpx.size());
    Sirve("cal.imp", "calibration");
    // pedido tells whether a request must reach the service. "short" is 5 bytes and never equals
    // the real size, so it is fetched again; "calibration" is exactly 11 bytes and is fetched all
    // the same. The last row adds 2^32 to the true size: cut to 32 bits it would equal the file
    // and wrongly keep it.
    struct Caso {
        const char* bandera;
        const char* fichero;
        std::string presente;
        std::string size;
        bool pedido;
    } const casos[] = {
        {"Optional", "route.gpx", gpx, tam, false},
        {"Optional", "route.gpx", "short", tam, true},
        {"Optional", "cal.imp", "calibration", "11", true}, // calibration files are always fetched
        {"DownloadOnce", "route.gpx", gpx, tam, false},
        {"DownloadOnce", "route.gpx", "short", tam, true},
        {"Optional", "route.gpx", gpx, "-5", true},                 // an unknown size never matches
        {"Optional", "route.gpx", gpx, "9007199254740993.0", true}, // beyond 2^53
        {"DownloadOnce", "route.gpx", gpx, std::to_string((int64_t(1) << 32) + int64_t(gpx.size())), true}, // 64 bits
    };
    for (const Caso& c : casos) {
        // Written anew for each row, since the row before may have replaced the file.
        test_support::Spit(Ruta(std::string("data/") + c.fichero), c.presente);
        const int antes = Pedidos(c.fichero);
        DString error;
        const std::string miembros = UrlDe(c.fichero) + R"(,"File":")" + c.fichero + R"(","Type":"Track","Size":)" +
                                     c.size + R"(,")" + c.bandera + R"(":true)";
        EXPECT_TRUE(Descarga({Entrada("o", miembros)}, "o", error)) << c.bandera << " " << c.size;
        EXPECT_TRUE(error.IsEmpty()) << error.c_str();
        // Asks only whether there was a new request, not how many. Keeping the present file also
        // counts as success, so the return value cannot tell the two cases apart.
        EXPECT_EQ(Pedidos(c.fichero) > antes, c.pedido) << c.bandera << " " << c.presente << " " << c.size;
    }
}

TEST_F(RemoteDownloadTest, ZipIsExtractedDeletedAndOnlyItsDataFilesOpened) {
    SetUpClient();
    DString error;
    ASSERT_TRUE(Descarga({Entrada("z", UrlDe("bundle.zip") + R"(,"File":"Walks/bundle.zip","Type":"Track")")}, "z",
                         error, nullptr))
        << error.c_str();
    EXPECT_FALSE(test_support::Exists(Ruta("data/Walks/bundle.zip")));
    // All four members are extracted beside the archive, in Walks, but the route and the text file
    // are missing from the opened list below.
    for (const char* f : {"route.gpx", "ozi.wpt", "ozi.rte", "notes.txt"})
        EXPECT_TRUE(test_support::Exists(Ruta(std::string("data/Walks/") + f))) << f;
    std::vector<std::string> abiertos = servicios.abiertos;
    // Sorted so that the test does not depend on the order in which the files are opened.
    std::sort(abiertos.begin(), abiertos.end());
    EXPECT_EQ(abiertos, (std::vector<std::string>{Ruta("data/Walks/ozi.wpt"), Ruta("data/Walks/route.gpx")}));
}

TEST_F(RemoteDownloadTest, OpeningFollowsTheNumberOfFilesAndDisableAutoOpen) {
    SetUpClient();
    DString error;
    // Two entries: both opened, unlinked.
    ASSERT_TRUE(Descarga({Entrada("two", UrlDe("route.gpx") + R"(,"File":"route.gpx","Type":"Track")"),
                          Entrada("two", UrlDe("ozi.wpt") + R"(,"File":"ozi.wpt","Type":"Wpts")")},
                         "two", error, nullptr));
    // Both entries share the id "two", so a single DownloadFiles call fetches both. With more than
    // one file no element is linked to the item.
    EXPECT_EQ(servicios.abiertos.size(), 2u);
    EXPECT_TRUE(servicios.vinculados.empty());
    // DisableAutoOpen: downloaded, not opened.
    servicios.abiertos.clear();
    ASSERT_TRUE(Descarga({Entrada("no", UrlDe("ozi.wpt") + R"(,"File":"b.wpt","Type":"Wpts","DisableAutoOpen":true)")},
                         "no", error));
    EXPECT_TRUE(test_support::Exists(Ruta("data/b.wpt")));
    EXPECT_TRUE(servicios.abiertos.empty());
    // A route file is downloaded but not opened.
    ASSERT_TRUE(Descarga({Entrada("rt", UrlDe("ozi.rte") + R"(,"File":"ozi.rte","Type":"Route")")}, "rt", error));
    EXPECT_TRUE(servicios.abiertos.empty());
}

// Goes through the tree instead of the bare client: expanding the root gives the providers,
// expanding a provider gives its items, and Load on an item downloads and opens the file. The
// loaded mark must follow the life of the opened element.
TEST_F(RemoteDownloadTest, SingleFileOpensLinkedAndTheItemShowsLoaded) {
    datos[{"abc", ""}] = R"({"DownloadDataRestults":{"Results":[)" +
                         Entrada("one", UrlDe("route.gpx") + R"(,"File":"route.gpx","Type":"Track","msg":"Thanks")") +
                         "]}}";
    TRemoteData raiz(&visor);
    TVectorElementosGPS hijos;
    raiz.ObtenHijos_Adv(hijos, nullptr);
    auto* prov = dynamic_cast<TRemoteProvider*>(raiz.children[0]);
    ASSERT_NE(prov, nullptr);
    TVectorElementosGPS items;
    ASSERT_EQ(prov->ObtenHijos_Adv(items, nullptr), 1);
    auto* item = dynamic_cast<TRemoteElement*>(items[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsLoadChecked());
    ASSERT_TRUE(item->Load());
    EXPECT_EQ(servicios.vinculados, std::vector<std::string>{Ruta("data/route.gpx")});
    EXPECT_TRUE(item->IsLoadChecked());
    EXPECT_TRUE(item->IsVisible());
    EXPECT_EQ(servicios.mensajes, std::vector<std::string>{"Thanks"});
    // The opened element goes: the item forgets it.
    servicios.abiertos_elementos.clear();
    EXPECT_FALSE(item->IsLoadChecked());
    // The usage event names the provider as one JSON text, whatever its name holds.
    ASSERT_FALSE(servicios.usos.empty());
    EXPECT_EQ(servicios.usos.back().first, "RemoteFileDownloaded");
    TJsonItem j;
    // Parsing fails if the provider name was pasted in without escaping its quotes and backslash.
    ASSERT_TRUE(j.Parse(servicios.usos.back().second.c_str(), servicios.usos.back().second.size()));
    EXPECT_STREQ(j.GetString("Provider"), "Trails \"best\" \\ ones");
}

TEST_F(RemoteDownloadTest, MessageShownOncePerEntryAndNeverForAHiddenProvider) {
    SetUpClient();
    DString error;
    ASSERT_TRUE(Descarga({Entrada("m", UrlDe("route.gpx") + R"(,"File":"a.gpx","Type":"Track","msg":"one")"),
                          Entrada("m", UrlDe("ozi.wpt") + R"(,"File":"a.wpt","Type":"Wpts","msg":"two")")},
                         "m", error));
    EXPECT_EQ(servicios.mensajes, (std::vector<std::string>{"one", "two"}));
    servicios.mensajes.clear();
    // The download still succeeds for the hidden provider; only its message is withheld.
    ASSERT_TRUE(Descarga({Entrada("h", UrlDe("route.gpx") + R"(,"File":"h.gpx","Type":"Track","msg":"secret")")}, "h",
                         error, nullptr, "hid"));
    EXPECT_TRUE(servicios.mensajes.empty());
}

TEST_F(RemoteDownloadTest, FailedItemLoadWarnsWithTheError) {
    datos[{"abc", ""}] =
        R"({"DownloadDataRestults":{"Results":[)" +
        Entrada("gone", R"("Url":")" + Url("/files/missing.gpx") + R"(","File":"m.gpx","Type":"Track")") + "]}}";
    TRemoteData raiz(nullptr);
    TVectorElementosGPS hijos, items;
    raiz.ObtenHijos_Adv(hijos, nullptr);
    auto* prov = dynamic_cast<TRemoteProvider*>(raiz.children[0]);
    ASSERT_EQ(prov->ObtenHijos_Adv(items, nullptr), 1);
    EXPECT_FALSE(dynamic_cast<TRemoteElement*>(items[0])->Load());
    // Exactly one warning for the failed load, and the check below makes sure no m.gpx is left.
    EXPECT_EQ(Avisos(TDownloadRemoteData::kWarnDescarga).size(), 1u);
    EXPECT_FALSE(test_support::Exists(Ruta("data/m.gpx")));
}

// A fresh client has not read the provider list, so it must refuse before sending any request.
TEST_F(RemoteDownloadTest, SpeedCamerasNeedTheProviderListFirst) {
    TDownloadRemoteData c;
    EXPECT_FALSE(c.DownloadRadars());
    EXPECT_TRUE(Pedidos().empty());
}

// The update replaces the whole camera folder, so a failure must leave the old one untouched and a
// success must leave neither old cameras nor the cams.download and cams.old folders beside it.
TEST_F(RemoteDownloadTest, SpeedCameraUpdateSwapsTheFolderOnlyOnSuccess) {
    test_support::Spit(Ruta("cams/old.rds"), "old cameras");
    TRemoteData raiz(nullptr);
    TVectorElementosGPS hijos;
    raiz.ObtenHijos_Adv(hijos, nullptr);
    // The camera list fails: the old data stays.
    DString error;
    // No answer is set for "Radars" yet, which is what makes the camera list fail.
    EXPECT_FALSE(raiz.UpdateRadars(error));
    EXPECT_TRUE(test_support::Exists(Ruta("cams/old.rds")));
    // It works: the folder holds the new data only.
    Sirve("new.rds", "new cameras");
    datos[{"Radars", ""}] = R"({"DownloadDataRestults":{"Results":[)" +
                            Entrada("c", UrlDe("new.rds") + R"(,"File":"new.rds","Type":"Radars")") + "]}}";
    ASSERT_TRUE(raiz.UpdateRadars(error)) << error.c_str();
    EXPECT_FALSE(test_support::Exists(Ruta("cams/old.rds")));
    EXPECT_EQ(test_support::Slurp(Ruta("cams/new.rds")), "new cameras");
    EXPECT_FALSE(test_support::Exists(Ruta("cams.download")));
    EXPECT_FALSE(test_support::Exists(Ruta("cams.old")));
}

TEST_F(RemoteDownloadTest, SpeedCameraUpdateNeverReplacesADataOrMapsFolder) {
    test_support::Spit(Ruta("data/mine.gpx"), "mine");
    // Points the camera folder at the downloads folder. Swapping it would remove mine.gpx, so the
    // update must stop with an error before it sends a single request, even for the provider list.
    Config().SpeedCams = Ruta("data").c_str();
    TRemoteData raiz(nullptr);
    DString error;
    EXPECT_FALSE(raiz.UpdateRadars(error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_TRUE(test_support::Exists(Ruta("data/mine.gpx")));
    EXPECT_TRUE(Pedidos().empty());
}

TEST_F(RemoteDownloadTest, UploadRetryCommandNamesTheFile) {
    // The path goes in as it is, blank included and without quotes; the text begins with a space
    // and the closing !@ follows the name directly.
    EXPECT_STREQ(TextoComandaSubida("/data/a b.gpx").c_str(), " /command=2619 /fitx=/data/a b.gpx!@");
}

} // namespace
