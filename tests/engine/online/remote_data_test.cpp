// The remote-data client against a loopback service: the requests it sends, the provider list, the data
// lists, the details, the start-up data; and the list elements built on it.
#include "model/interfaces/system_numbers.h"
#include "online/remote_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/deferred_calls.h"
#include "base/progress_monitor.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "online/file_download.h"
#include "online/json_item.h"
#include "remote_data_fixture.h"

namespace {

using remote_test::RemoteDataTest;

// One entry that can be shown among four that cannot: two are hidden, one has an empty id and one
// an empty name.
constexpr const char* kProveedores = R"({"DownloadDataProviders":{"Providers":[
  {"Id":"abc","Name":"Trails","Image":"","NeedCredentials":false},
  {"Id":"hid","Name":"Hidden one","Hidden":true},
  {"Id":"","Name":"No id"},
  {"Id":"noname","Name":""},
  {"Id":"cams","Name":"Cams","Hidden":true}
]}})";

// Covers the filters of a data list: three notifications of which the first alone has both title
// and description, a "Folder" beside a lower-case "folder", and an entry with an empty id. Its
// keys are in lower case while other answers below use mixed case, and both must be read. The odd
// spelling in the outer key is the one the client expects.
constexpr const char* kDatosTop = R"({"downloaddatarestults":{
  "notifications":[{"Type":"warning","Title":"Late","Description":"Some data is late"},
                   {"Type":"error","Title":"","Description":"no title"},
                   {"Type":"info","Title":"T","Description":""}],
  "results":[{"Id":"f1","Name":"Alps","Type":"Folder"},
             {"Id":"t1","Name":"North ridge.gpx","Type":"folder","Description":"Ridge walk","Lat":43.7,"Lon":7.4,
              "Size":2048,"Circular":false,"Author":"Ana","ExternalUrl":"http://example.org/t1"},
             {"Id":"","Name":"Nameless id"},
             {"Id":"t2","Name":"Lake"}]}})";

// Keeps the list's order, so comparing the result checks order and content together.
std::vector<std::string> Nombres(const TVectorElementosGPS& v) {
    std::vector<std::string> n;
    for (int i = 0; i < v.Count(); ++i)
        n.emplace_back(v[i]->Nombre().c_str());
    return n;
}

// Waits up to 3000 times 10 ms, about 30 seconds, and ends as soon as the download does. A failed
// ASSERT leaves this function but not the test that called it.
void Espera(const TDownloadRemoteData& c) {
    for (int i = 0; i < 3000 && c.IsDownloading(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(c.IsDownloading());
}

// ---- Requests -----------------------------------------------------------------------------------------

TEST_F(RemoteDataTest, ProviderRequestCarriesTheCommonParametersAndCornersOnlyWhenTheyConvert) {
    proveedores = kProveedores;
    TVisor_OrvandalDuvari visor;
    struct Caso {
        TVisor_Orvandal_Comun* visor;
        bool esquinas;
        bool con_esquinas;
    } const casos[] = {{nullptr, true, false}, {&visor, false, false}, {&visor, true, true}};
    // Corners need both a viewer and a successful conversion: without a viewer they are left out
    // even though the recorder would supply them, and with a viewer they appear only in the third
    // case.
    for (const Caso& caso : casos) {
        servicios.esquinas = caso.esquinas;
        // A new client in each round, since a client that has its list does not ask again.
        TDownloadRemoteData c;
        c.SetVisor(caso.visor);
        // Asking for the number is what sends the request. The 6 is the five entries of the
        // answer, hidden and incomplete ones included, and the cloud provider.
        EXPECT_EQ(c.GetNumProviders(), 6);
        const std::string p = Pedidos().back();
        std::string esperado = "/downloaddata?type=providers&version=" + std::to_string(GetVersionNumber()) +
                               "&Device_product=Sarvik&lang=" + std::to_string(int(Config().num_idioma)) +
                               "&ptf=wince&bdn=&soft=";
        EXPECT_EQ(p.rfind(esperado, 0), 0u) << p;
        // The recorder's numbers with six decimals: 43.75 is sent as 43.750000.
        const bool esquinas = p.find("&lat1=43.750000&lon1=7.400000&lat2=43.720000&lon2=7.440000") != std::string::npos;
        EXPECT_EQ(esquinas, caso.con_esquinas) << p;
        // Looks for the bare parameter as well, so corners in some other format cannot pass as
        // absent.
        EXPECT_EQ(p.find("&lat1=") != std::string::npos, caso.con_esquinas) << p;
    }
}

TEST_F(RemoteDataTest, DataRequestPercentEncodesBothIds) {
    // The id contains a space, "&" and "=", which would break the address into other parameters if
    // sent as they are.
    proveedores = R"({"DownloadDataProviders":{"Providers":[{"Id":"a b&c=d","Name":"Odd"}]}})";
    TDownloadRemoteData c;
    TVectorElementosGPS out(5, 5, true);
    // Starts as true, so the false expected below must have been written by the call.
    bool flag = true;
    DString error;
    // The result is not checked: no answer is listed for this pair, and the address sent is what
    // matters.
    c.GetDataFromProvider("a b&c=d", "x/y?z#", out, flag, error, nullptr, nullptr);
    EXPECT_FALSE(flag);
    const std::string p = Pedidos().back();
    EXPECT_NE(p.find("?type=data&providerId=a%20b%26c%3Dd&providerDetailId=x%2Fy%3Fz%23&version="), std::string::npos)
        << p;
}

// ---- Provider list ------------------------------------------------------------------------------------

TEST_F(RemoteDataTest, OnlyNamedVisibleProvidersAreListedAndTheCloudProviderLast) {
    proveedores = kProveedores;
    TDownloadRemoteData c;
    TVectorElementosGPS out(5, 5, true);
    DString error;
    ASSERT_TRUE(c.GetDataProviders(out, error, nullptr, nullptr)) << error.c_str();
    // Of the five entries "Trails" alone has an id and a name and is not hidden; the cloud
    // provider is added by the client.
    EXPECT_EQ(Nombres(out), (std::vector<std::string>{"Trails", "Dropbox"}));
    auto* p = dynamic_cast<TRemoteProvider*>(out[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tipo_lista, TDownloadRemoteData::kCarpeta);
    // texto1 carries the provider's id, the value later requests are made with.
    EXPECT_STREQ(p->texto1.c_str(), "abc");
}

TEST_F(RemoteDataTest, UnreadableProviderAnswersListOnlyTheCloudProviderAndAreNotAskedAgain) {
    // Four ways to be unreadable: no JSON at all, no "Providers" key, "Providers" that is not a
    // list, and a list where an object belongs.
    for (const char* respuesta : {"this is no JSON", R"({"DownloadDataProviders":{"Notifications":[]}})",
                                  R"({"DownloadDataProviders":{"Providers":"none"}})", "[1,2]"}) {
        proveedores = respuesta;
        // The counter runs on through the loop, so each round compares with its own starting
        // value.
        const int antes = pedidos_proveedores;
        TDownloadRemoteData c;
        TVectorElementosGPS out(5, 5, true);
        DString error;
        ASSERT_TRUE(c.GetDataProviders(out, error, nullptr, nullptr)) << respuesta;
        EXPECT_EQ(Nombres(out), std::vector<std::string>{"Dropbox"}) << respuesta;
        TVectorElementosGPS otra(5, 5, true);
        // The transfer worked, so the client treats the question as answered and this second call
        // sends nothing. A failed transfer behaves differently, as the next test shows.
        c.GetDataProviders(otra, error, nullptr, nullptr);
        EXPECT_EQ(pedidos_proveedores, antes + 1) << respuesta;
    }
}

TEST_F(RemoteDataTest, FailedProviderTransferLeavesNoListAndTheNextCallAsksAgain) {
    estado_proveedores = 500;
    TDownloadRemoteData c;
    TVectorElementosGPS out(5, 5, true);
    DString error;
    EXPECT_FALSE(c.GetDataProviders(out, error, nullptr, nullptr));
    EXPECT_FALSE(error.IsEmpty());
    // The failure is not remembered as an empty list, which is what lets the next call try again.
    EXPECT_FALSE(c.TieneProveedores());
    estado_proveedores = 200;
    proveedores = kProveedores;
    EXPECT_TRUE(c.GetDataProviders(out, error, nullptr, nullptr));
    // One request for each of the two calls.
    EXPECT_EQ(pedidos_proveedores, 2);
}

TEST_F(RemoteDataTest, ServiceErrorTextIsTheErrorWithoutItsPrefix) {
    // Arrives with status 200, so the text itself has to be recognised as a failure; "ERROR=" is
    // cut off and "busy" remains.
    proveedores = "ERROR=busy";
    TDownloadRemoteData c;
    TVectorElementosGPS out(5, 5, true);
    DString error;
    EXPECT_FALSE(c.GetDataProviders(out, error, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "busy");
    EXPECT_EQ(out.Count(), 0);
}

// ---- Data lists ---------------------------------------------------------------------------------------

TEST_F(RemoteDataTest, DataListPutsCompleteNotificationsFirstAndOnlyFolderMakesAFolder) {
    proveedores = kProveedores;
    datos[{"abc", ""}] = kDatosTop;
    TDownloadRemoteData c;
    TVectorElementosGPS out(5, 5, true);
    bool flag = true;
    DString error;
    ASSERT_TRUE(c.GetDataFromProvider("abc", "", out, flag, error, nullptr, nullptr)) << error.c_str();
    // The two incomplete notifications and the entry with the empty id are missing; the rest keep
    // the answer's order.
    EXPECT_EQ(Nombres(out), (std::vector<std::string>{"Late", "Alps", "North ridge.gpx", "Lake"}));
    auto* nota = dynamic_cast<TRemoteNotification*>(out[0]);
    ASSERT_NE(nota, nullptr);
    // The kind given to a notification of type "warning".
    EXPECT_EQ(nota->kind, 1);
    EXPECT_STREQ(nota->description.c_str(), "Some data is late");
    EXPECT_EQ(dynamic_cast<TListElement*>(out[1])->tipo_lista, TDownloadRemoteData::kCarpeta);
    EXPECT_EQ(dynamic_cast<TListElement*>(out[2])->tipo_lista, TDownloadRemoteData::kItem) << "\"folder\" is an item";
    // One warning for the entry left out. The incomplete notifications cause none under this code.
    const auto a = Avisos(TDownloadRemoteData::kWarnElementoSinNombre);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].texto.find("Element data without name or id Name: Nameless id id: "), std::string::npos);
}

TEST_F(RemoteDataTest, FailedDataRequestEmptiesTheListAndNamesTheAddress) {
    proveedores = kProveedores;
    TDownloadRemoteData c;
    TVectorElementosGPS out(5, 5, true);
    // Something for the failing call to remove; with an empty list the check on the count would
    // prove nothing.
    out.Inserta(new TListElement(nullptr));
    bool flag = false;
    DString error;
    // The provider exists but this folder has no answer, so the service replies 404.
    EXPECT_FALSE(c.GetDataFromProvider("abc", "missing", out, flag, error, nullptr, nullptr));
    EXPECT_EQ(out.Count(), 0);
    EXPECT_NE(std::string(error.c_str()).find(" url=http://"), std::string::npos) << error.c_str();
    // The provider is listed as "abc".
    EXPECT_FALSE(c.GetDataFromProvider("ABC", "", out, flag, error, nullptr, nullptr)) << "ids compare exactly";
}

TEST_F(RemoteDataTest, DetailsComeOnlyFromTheInstanceThatListedTheItem) {
    proveedores = kProveedores;
    datos[{"abc", ""}] = kDatosTop;
    datos[{"abc", "f1"}] = R"({"DownloadDataRestults":{"Results":[{"Id":"x","Name":"Other"}]}})";
    // Two clients of the same service, one of which never asks for a list.
    TDownloadRemoteData lista, otra;
    TVectorElementosGPS out(5, 5, true);
    bool flag;
    DString error, nombre, detalles;
    ASSERT_TRUE(lista.GetDataFromProvider("abc", "", out, flag, error, nullptr, nullptr));
    ASSERT_TRUE(lista.GetDataDetails("abc", "t1", nombre, detalles, error));
    EXPECT_STREQ(nombre.c_str(), "North ridge.gpx");
    // The description comes first, then a line for the position.
    EXPECT_EQ(std::string(detalles.c_str()).rfind("Ridge walk\r\nLAT:43.7", 0), 0u) << detalles.c_str();
    EXPECT_FALSE(otra.GetDataDetails("abc", "t1", nombre, detalles, error));
    // Listing another folder replaces the answer that details are looked up in, so "t1" can no
    // longer be found.
    ASSERT_TRUE(lista.GetDataFromProvider("abc", "f1", out, flag, error, nullptr, nullptr));
    EXPECT_FALSE(lista.GetDataDetails("abc", "t1", nombre, detalles, error)) << "replaced by the newer answer";
    // Ids match exactly and the first of equal ids gives the details.
    datos[{"abc", "f2"}] = R"({"DownloadDataRestults":{"Results":[{"Id":"d","Name":"First"},
                              {"Id":"d","Name":"Second"},{"Id":"D","Name":"Upper"},{"Id":7,"Name":"Number"}]}})";
    // The answer has two equal ids, one that differs only in case and one that is a number.
    ASSERT_TRUE(lista.GetDataFromProvider("abc", "f2", out, flag, error, nullptr, nullptr));
    ASSERT_TRUE(lista.GetDataDetails("abc", "d", nombre, detalles, error));
    EXPECT_STREQ(nombre.c_str(), "First");
    ASSERT_TRUE(lista.GetDataDetails("abc", "D", nombre, detalles, error));
    EXPECT_STREQ(nombre.c_str(), "Upper");
    EXPECT_FALSE(lista.GetDataDetails("abc", "7", nombre, detalles, error)) << "an id that is no text is no id";
}

// ---- Start-up data ------------------------------------------------------------------------------------

TEST_F(RemoteDataTest, StartUpDataIsFetchedOncePerProcessWhicheverInstanceAsks) {
    // Both providers are hidden, yet DownloadAtStart makes the client fetch their data. "boot" has
    // an answer below, while "bad" has none and so gets a 404.
    proveedores = R"({"DownloadDataProviders":{"Providers":[
        {"Id":"boot","Name":"Boot","Hidden":true,"DownloadAtStart":true},
        {"Id":"bad","Name":"Bad","Hidden":true,"DownloadAtStart":true}]}})";
    // Built at run time because the loopback server's address is part of it.
    const std::string url = Url("/files/start.wpt");
    datos[{"boot", ""}] = R"({"DownloadDataRestults":{"Results":[{"Id":"s","Name":"S","Url":")" + url +
                          R"(","File":"start.wpt","Type":"Wpts"}]}})";
    Sirve("start.wpt", "OziExplorer Waypoint File Version 1.1\r\n");
    // Counts in the server's own record, so requests from any client are included.
    auto descargas = [this] {
        int n = 0;
        for (const std::string& p : servidor.Paths())
            n += p == "/files/start.wpt";
        return n;
    };
    {
        TDownloadRemoteData c;
        // The two hidden providers and the cloud provider. The client is destroyed at the end of
        // the block, so the next one starts without its list.
        EXPECT_EQ(c.GetNumProviders(), 3);
    }
    const int primera = descargas();
    // How many requests one download takes is left open; what matters is that the number does not
    // grow afterwards.
    EXPECT_GT(primera, 0);
    {
        TDownloadRemoteData c;
        EXPECT_EQ(c.GetNumProviders(), 3);
    }
    EXPECT_EQ(descargas(), primera) << "the second instance fetches nothing";
    EXPECT_TRUE(test_support::Exists(Ruta("data/start.wpt")));
    // "bad" fails once in total: the second instance does not try it again.
    const auto a = Avisos(TDownloadRemoteData::kWarnDatosInicio);
    ASSERT_EQ(a.size(), 1u) << "the provider whose list fails";
    EXPECT_EQ(a[0].texto.rfind("DownloadRemoteData::DownloadDefaultData(): ", 0), 0u) << a[0].texto;
    EXPECT_TRUE(TDownloadRemoteData::DefaultDataDownloaded());
}

// ---- Asynchronous provider list -----------------------------------------------------------------------

TEST_F(RemoteDataTest, AsynchronousListRefreshesTheViewerOnTheUserInterfaceThreadOnly) {
    proveedores = kProveedores;
    TVisor_OrvandalDuvari visor;
    TBasePostExecute::BeatTimer(); // nothing of earlier tests left waiting
    TRemoteData raiz(&visor);
    // Returns while the provider list is still being fetched on another thread.
    raiz.DownloadData(true, nullptr);
    Espera(raiz.client);
    EXPECT_TRUE(raiz.client.TieneProveedores());
    EXPECT_EQ(servicios.refrescos, 0) << "the download thread does not touch the viewer";
    // Runs the calls left waiting, on the thread that calls it. The test's thread plays the part
    // of the user interface here, so the refresh must carry its id.
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(servicios.refrescos, 1);
    EXPECT_EQ(servicios.recargas, 1);
    EXPECT_EQ(servicios.hilo_refresco, std::this_thread::get_id());
    // Expanding lists the providers without asking again.
    TVectorElementosGPS hijos;
    // "Trails" and the cloud provider, from the list the download left in the client.
    EXPECT_EQ(raiz.ObtenHijos_Adv(hijos, nullptr), 2);
    EXPECT_EQ(pedidos_proveedores, 1);
}

TEST_F(RemoteDataTest, UnreachableServiceAtStartLeavesOneLogLineNoMessageAndAnEmptyRootUntilExpanded) {
    // A port held bound without listening: connections are refused, and no other test can take it meanwhile.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and the system chooses a free one when the socket is bound.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The chosen port has to be read back before an address can be made from it.
    socklen_t largo = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &largo);
    SetBaseUrlOrvanWeb(("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port))).c_str());
    TVisor_OrvandalDuvari visor;
    TRemoteData raiz(&visor);
    raiz.DownloadData(true, nullptr); // returns at once: start-up does not wait
    // A refused connection ends the download quickly; the wait is there because it ends on another
    // thread.
    Espera(raiz.client);
    // Gives any refresh that was left waiting the chance to run, without which the checks below
    // would pass too easily.
    TBasePostExecute::BeatTimer();
    EXPECT_FALSE(raiz.client.TieneProveedores());
    EXPECT_EQ(raiz.children.Count(), 0);
    EXPECT_TRUE(servicios.mensajes.empty());
    EXPECT_EQ(servicios.refrescos, 0);
    EXPECT_TRUE(Avisos(TDownloadRemoteData::kWarnProveedores).empty()) << "a log line only, no warning";
    EXPECT_TRUE(Avisos(TDownloadRemoteData::kWarnDatosInicio).empty());
    // Expanding asks again, now from a reachable service.
    SetBaseUrlOrvanWeb(servidor.Base().c_str());
    // The handler sends whatever this holds when the request arrives, so it is set before the
    // expansion.
    proveedores = kProveedores;
    TVectorElementosGPS hijos;
    // Expansion after a failed start asks in the same call and returns with the children in place.
    EXPECT_EQ(raiz.ObtenHijos_Adv(hijos, nullptr), 2);
    ::close(fd);
}

TEST_F(RemoteDataTest, DestroyedClientGetsNoCompletionNorRefresh) {
    proveedores = kProveedores;
    // Slows the answer so that the block below can end while the download is still under way.
    servidor.SetTrickle("/downloaddata", 16, 20);
    TVisor_OrvandalDuvari visor;
    {
        TRemoteData raiz(&visor);
        // The root, and the client inside it, are destroyed right after this call.
        raiz.DownloadData(true, nullptr);
    }
    // A completion still queued for the destroyed client would run here and touch freed memory.
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(servicios.refrescos, 0);
}

// ---- Elements -----------------------------------------------------------------------------------------

class RemoteTreeTest : public RemoteDataTest {
protected:
    // Prepares a tree three levels deep: provider "abc" holds folder "f1", which holds folder
    // "g1", which holds one file. Only the root is expanded here; each test opens the rest itself,
    // so the count of data requests starts at zero.
    void SetUp() override {
        RemoteDataTest::SetUp();
        proveedores = kProveedores;
        datos[{"abc", ""}] = kDatosTop;
        datos[{"abc", "f1"}] = R"({"DownloadDataRestults":{"Results":[{"Id":"g1","Name":"Sub","Type":"Folder"},
                                   {"Id":"n1","Name":"north.rmap","Size":2097152}]}})";
        datos[{"abc", "g1"}] = R"({"DownloadDataRestults":{"Results":[{"Id":"z","Name":"Deep.wpt"}]}})";
        TVectorElementosGPS hijos;
        raiz.ObtenHijos_Adv(hijos, nullptr);
        // The first child is "Trails", because the cloud provider comes last. The root owns it, so
        // the pointer is borrowed.
        proveedor = dynamic_cast<TRemoteProvider*>(raiz.children[0]);
    }
    // Finds an item by its id among the direct children. Groups and notifications fail the cast
    // and are skipped, and null means that no item has the id.
    TRemoteElement* Item(TRemoteContainer* c, const char* id) {
        for (int i = 0; i < c->children.Count(); ++i)
            if (auto* e = dynamic_cast<TRemoteElement*>(c->children[i]); e && e->texto1 == id) return e;
        return nullptr;
    }
    // The same search for folders, so a folder and an item with equal ids are never confused.
    TRemoteGroup* Grupo(TRemoteContainer* c, const char* id) {
        for (int i = 0; i < c->children.Count(); ++i)
            if (auto* e = dynamic_cast<TRemoteGroup*>(c->children[i]); e && e->texto1 == id) return e;
        return nullptr;
    }
    std::string Campo(TRemoteElement* e, int campo) {
        TValCampo v;
        if (!e->Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo())) return "<none>";
        return v.texto.c_str();
    }

    // Has no viewer, so these tests work on the tree alone.
    TRemoteData raiz{nullptr};
    TRemoteProvider* proveedor = nullptr;
};

TEST_F(RemoteTreeTest, ProviderChildrenAreElementsGroupsAndNotificationsInAnswerOrder) {
    ASSERT_NE(proveedor, nullptr);
    TVectorElementosGPS hijos;
    EXPECT_EQ(proveedor->ObtenHijos_Adv(hijos, nullptr), 4);
    EXPECT_NE(dynamic_cast<TRemoteNotification*>(hijos[0]), nullptr);
    // A child's link to its parent is set for notifications as well as for items.
    EXPECT_EQ(hijos[0]->GetPadre(), proveedor);
    EXPECT_NE(dynamic_cast<TRemoteGroup*>(hijos[1]), nullptr);
    EXPECT_NE(dynamic_cast<TRemoteElement*>(hijos[2]), nullptr);
    EXPECT_EQ(hijos[2]->GetPadre(), proveedor);
    TVectorElementosGPS otra;
    proveedor->ObtenHijos_Adv(otra, nullptr);
    // The second call is served from the children already there.
    EXPECT_EQ(pedidos_datos, 1) << "children are fetched once";
}

TEST_F(RemoteTreeTest, ItemDetailsAndSizesReadAsTheListsShowThem) {
    TVectorElementosGPS hijos;
    proveedor->ObtenHijos_Adv(hijos, nullptr);
    TRemoteElement* t1 = Item(proveedor, "t1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(Campo(t1, 849), "Ridge walk");
    EXPECT_EQ(Campo(t1, 3301), "Ana");
    // The value is false, yet it is shown, because the answer did contain "Circular".
    EXPECT_EQ(Campo(t1, 406), TDownloadRemoteData::TextoIdioma("{B8}").c_str());
    ASSERT_NE(t1->CoordPtr(0), nullptr);
    // Positions are whole numbers in which 2^31 stands for 360 degrees: 43.7 degrees gives
    // 260680653 once the fraction is dropped.
    EXPECT_EQ(t1->CoordPtr(0)->lat, int32_t(43.7 * 2147483648.0 / 360.0));
    // The unit changes at two of the larger one, and fractions are dropped. So 2047 stays in bytes
    // and 2048 is 2 Kb; 2097151 is just under 2048 Kb and shows as 2047 Kb, while one byte more is
    // 2 Mb. The last size does not fit in 32 bits: 5000000000 / 1048576 is 4768.37, shown as 4768
    // Mb.
    struct {
        int64_t bytes;
        const char* texto;
    } const tamanyos[] = {{0, "0 bytes"},       {2047, "2047 bytes"}, {2048, "2 Kb"},
                          {2097151, "2047 Kb"}, {2097152, "2 Mb"},    {5000000000LL, "4768 Mb"}};
    for (const auto& t : tamanyos) {
        // Written straight into the item, so all sizes can be tried without another request.
        t1->size = t.bytes;
        EXPECT_EQ(Campo(t1, 2713), t.texto) << t.bytes;
    }
    // No "Lat"/"Lon", no "Circular": no position and no field 406 offered.
    TRemoteElement* t2 = Item(proveedor, "t2");
    ASSERT_NE(t2, nullptr);
    // Null, not a position at 0, 0, which would be a real place.
    EXPECT_EQ(t2->CoordPtr(0), nullptr);
    TCampos campos;
    t2->Obten_Campos_Props(campos);
    // Busca gives -1 for a field that is not in the list.
    EXPECT_EQ(campos.Busca(TEnumCampo(406)), -1);
    TCampos campos1;
    t1->Obten_Campos_Props(campos1);
    EXPECT_GE(campos1.Busca(TEnumCampo(406)), 0);
    // The web address command.
    TVectorComandas menu;
    t1->SetMenuPopup(menu, EFlagsContextMenuElemGPS(0x02), 0);
    // The item has an "ExternalUrl", and its command is the third and last entry.
    ASSERT_EQ(menu.Count(), 3);
    EXPECT_EQ(menu[2].command, COMANDA_ABRIR_DIRECCION);
}

TEST_F(RemoteTreeTest, ItemIconFollowsTheFileKind) {
    struct {
        const char* nombre;
        int icono;
    } const casos[] = {{"a.gpx", 56},  {"a.plt", 56}, {"a.rte", 58}, {"a.wpt", 57},
                       {"a.rmap", 13}, {"a.hdr", 61}, {"a.cjt", 59}, {"a.pdf", 55}};
    for (const auto& c : casos) {
        // An element without parent or details, so the name's extension is all there is to choose
        // an icon by.
        TRemoteElement e(nullptr);
        e.SetNombre(c.nombre);
        // Starts at -1, so the number expected must have been written by the call.
        int indice = -1;
        TStringNomFitx f;
        // A null result means that there is no picture of its own and the index names the icon.
        EXPECT_EQ(e.GetIcon(indice, f), nullptr);
        EXPECT_EQ(indice, c.icono) << c.nombre;
    }
}

TEST_F(RemoteTreeTest, RefreshRebuildsOneFolderAndOtherFoldersKeepTheirChildren) {
    TVectorElementosGPS hijos;
    proveedor->ObtenHijos_Adv(hijos, nullptr);
    TRemoteGroup* alps = Grupo(proveedor, "f1");
    ASSERT_NE(alps, nullptr);
    TVectorElementosGPS a;
    // Opens the folder, which fetches its own list: one sub-folder and one file.
    ASSERT_EQ(alps->ObtenHijos_Adv(a, nullptr), 2);
    TRemoteGroup* sub = Grupo(alps, "g1");
    ASSERT_NE(sub, nullptr);
    TVectorElementosGPS s;
    ASSERT_EQ(sub->ObtenHijos_Adv(s, nullptr), 1);
    EXPECT_EQ(alps->children.Count(), 2) << "opening a sub-folder keeps the folder's children";
    TRemoteElement* north = Item(alps, "n1");
    ASSERT_NE(north, nullptr);
    // The sub-folder's answer arrived after this folder's, and the client keeps details for the
    // newest answer only, yet the item still shows its size: 2097152 bytes.
    EXPECT_EQ(Campo(north, 2713), "2 Mb") << "details from the folder's own answer";
    const int antes = pedidos_datos;
    ASSERT_TRUE(sub->Refresh());
    // A refresh asks again for one folder, not for its parent.
    EXPECT_EQ(pedidos_datos, antes + 1);
    EXPECT_EQ(sub->children.Count(), 1);
    // Compares pointers: the item is the same object, not an equal one built anew.
    EXPECT_EQ(Item(alps, "n1"), north) << "the other folder's children stay";
}

TEST_F(RemoteTreeTest, ProviderWithoutDataLosesItsChildrenMark) {
    // Replaces the answer from SetUp in time, since the provider has not been opened yet.
    datos[{"abc", ""}] = R"({"DownloadDataRestults":{"Results":[]}})";
    // Set by hand so that there is a mark to lose.
    proveedor->SetBitExpanded(true);
    TVectorElementosGPS hijos;
    EXPECT_EQ(proveedor->ObtenHijos_Adv(hijos, nullptr), 0);
    EXPECT_FALSE(proveedor->TieneFlag(TElementoGPS::kFlagExpandido));
}

TEST_F(RemoteTreeTest, ProviderCommandLoadsTheNamedProviderOnce) {
    // An id that is not in the list is reported as a failure and loads nothing.
    EXPECT_FALSE(raiz.ExecuteProviderCommand(" /command=50000 /providerId=nobody!@"));
    // The id ends at "!@", so the text after it does not become part of the name.
    EXPECT_TRUE(raiz.ExecuteProviderCommand(" /command=50000 /providerId=abc!@ /other"));
    EXPECT_TRUE(proveedor->loaded);
    // Succeeds although nothing is left to do, and works without the "/command" part.
    EXPECT_TRUE(raiz.ExecuteProviderCommand(" /providerId=abc!@"));
    EXPECT_EQ(pedidos_datos, 1) << "a loaded provider is not touched";
}

TEST_F(RemoteTreeTest, FailedRootListWarnsOnceAndStaysEmpty) {
    estado_proveedores = 500;
    // A new root is needed, because the one from SetUp already has its list.
    TRemoteData otra(nullptr);
    TVectorElementosGPS hijos;
    EXPECT_EQ(otra.ObtenHijos_Adv(hijos, nullptr), 0);
    // The list is still missing, so this second attempt fails as well but must not warn again.
    EXPECT_EQ(otra.ObtenHijos_Adv(hijos, nullptr), 0);
    const auto a = Avisos(TDownloadRemoteData::kWarnProveedores);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].texto.rfind("TRemoteData::DownloadData: ", 0), 0u);
}

TEST_F(RemoteDataTest, ProviderIconIsCachedAndShownAtOnceOnTheNextRun) {
    const std::string png = test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/images/png/rgba.png");
    // Stops here if the picture could not be read; an empty icon would make the later checks
    // meaningless.
    ASSERT_FALSE(png.empty());
    servidor.SetDocument("/icons/abc.png", png);
    proveedores = R"({"DownloadDataProviders":{"Providers":[{"Id":"abc","Name":"Trails","Image":")" +
                  Url("/icons/abc.png") + R"("}]}})";
    // The file name is built from the provider's id: "rpfit", then "abc", then ".png".
    const std::string cache = Ruta("root/providers/rpfitabc.png");
    {
        TRemoteData raiz(nullptr);
        TVectorElementosGPS hijos;
        raiz.ObtenHijos_Adv(hijos, nullptr);
        auto* p = dynamic_cast<TRemoteProvider*>(raiz.children[0]);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->iconCache.c_str(), cache.c_str());
        // The icon is fetched in the background after the list, so the test waits up to 30 seconds
        // for its file.
        for (int i = 0; i < 3000 && !test_support::Exists(cache); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(test_support::Exists(cache));
    }
    // From here on the server refuses the icon, so a picture shown by the second root can only
    // come from the cache file.
    servidor.SetStatus("/icons/abc.png", 404);
    TRemoteData raiz(nullptr);
    TVectorElementosGPS hijos;
    raiz.ObtenHijos_Adv(hijos, nullptr);
    auto* p = dynamic_cast<TRemoteProvider*>(raiz.children[0]);
    EXPECT_NE(p->icono, nullptr) << "the cached icon shows before its new download ends";
}

} // namespace
