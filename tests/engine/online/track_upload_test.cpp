// Tests of track sharing: the upload document (member order, untimed tracks, attachments, terrain, login
// ids, the compressed files), the provider list and its icons from a loopback server, the share commands,
// and whole uploads against the loopback server with their failures.
#include "online/track_upload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "test_support/build_paths.h"
#include "base/zip_utils.h"
#include "model/commands/commands.h"
#include "model/elements/element.h"
#include "model/interfaces/shell_services.h"
#include "online/file_download.h"
#include "online/json_item.h"
#include "online/usage_reports.h"
#include "test_support/datum_table.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"

namespace {

namespace fs = std::filesystem;
using test_support::Slurp;
using test_support::Spit;

// Three points one minute apart. The point count in the document must be 3, and the times make its
// date a number instead of null.
const char* const kGpxConTiempos = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Ride</name><trkseg>
<trkpt lat="41.0" lon="2.0"><ele>100</ele><time>2024-05-01T10:00:00Z</time></trkpt>
<trkpt lat="41.001" lon="2.001"><ele>120</ele><time>2024-05-01T10:01:00Z</time></trkpt>
<trkpt lat="41.002" lon="2.002"><ele>110</ele><time>2024-05-01T10:02:00Z</time></trkpt>
</trkseg></trk></gpx>
)";

// Two points without times. It serves as the untimed track, as the map file and as an enclosing
// document; its text differs from the timed one, so a test can tell which file was sent.
const char* const kGpxSinTiempos = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Walk</name><trkseg>
<trkpt lat="41.0" lon="2.0"><ele>100</ele></trkpt>
<trkpt lat="41.001" lon="2.001"><ele>120</ele></trkpt>
</trkseg></trk></gpx>
)";

// The datum table the track fields (the area) need.
void CargaDatums() {
    ASSERT_TRUE(test_support::LoadDatumTable());
}

// Reads two hex digits per byte, so "504b" gives "PK". A single digit left at the end is ignored,
// and text that is not hex makes std::stoi throw.
std::string DeHex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// The capacity must be at least the inflated size. The length goes in as the room available and
// comes back as the bytes written, to which the result is cut. A failure gives a marker text that
// cannot equal the expected file.
std::string Inflado(const std::string& hex, size_t capacidad) {
    std::string z = DeHex(hex);
    std::string out(capacidad, '\0');
    int32_t largo = int32_t(capacidad);
    if (!Desenzipa_MEM_MEM(z.data(), int32_t(z.size()), out.data(), largo)) return "<inflate failed>";
    out.resize(size_t(largo));
    return out;
}

// Walks the first child and then its siblings, so the names come in document order. A null object
// gives an empty list, which turns a missing member into a failed comparison instead of a crash.
std::vector<std::string> Nombres(const TJsonItem* o) {
    std::vector<std::string> v;
    for (const TJsonItem* n = o ? o->Hijo() : nullptr; n; n = n->Siguiente())
        v.push_back(n->Nombre());
    return v;
}

// A web account that is logged in until a test clears conectada. ServiceAuth keeps the options it
// was given and refuses, so clearing the flag plays a login that does not succeed.
class CuentaFalsa : public TCuentaWebTrack {
public:
    bool IsLoggedIn() override { return conectada; }
    bool userHasCancelled() override { return false; }
    bool ServiceAuth(const char* opciones, const char*, DString&) override {
        pedido = opciones;
        return false;
    }
    DString GetSessionId() override { return DString("S1"); }
    DString GetToken() override { return DString("T2"); }
    bool conectada = true;
    std::string pedido;
};

class Documento : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        CargaDatums();
        Spit(P("ride.gpx"), kGpxConTiempos);
        DString error;
        ASSERT_TRUE(track.LeeEx(TStringNomFitx(P("ride.gpx").c_str()), error, nullptr, false, "")) << error.c_str();
        // Just the first six bytes of a PNG signature, with the length given. The document carries
        // the chart's bytes as they are, so no complete picture is needed.
        Spit(P("chart.png"), std::string("\x89PNG\r\n", 6));
        Spit(P("map.gpx"), kGpxSinTiempos);
    }
    // Writes doc.json, reads it back and parses it into raiz. It is false if either the writing or
    // the parsing fails. A track passed as t takes the place of the fixture's timed one; the
    // attached files stay the same.
    bool Genera(const char* servicio, TCuentaWebTrack* cuenta, TJsonItem& raiz, TTrack* t = nullptr) {
        DString error;
        if (!Genera_Documento_Subida(
                t ? *t : track, TStringNomFitx(P("doc.json").c_str()), TStringNomFitx(P("ride.gpx").c_str()), "abc",
                TStringNomFitx(P("chart.png").c_str()), TStringNomFitx(P("map.gpx").c_str()), servicio, cuenta, error))
            return false;
        const std::string texto = Slurp(P("doc.json"));
        EXPECT_EQ(texto.find('\n'), std::string::npos); // compact
        return raiz.Parse(texto.c_str(), texto.size());
    }
    TTrack track;
};

TEST_F(Documento, MembersComeInTheirOrderAndTheFilesInflateBack) {
    TJsonItem raiz;
    ASSERT_TRUE(Genera("", nullptr, raiz));
    EXPECT_EQ(Nombres(&raiz), std::vector<std::string>{"Track"});
    const TJsonItem* t = raiz.GetObjectItem("Track");
    // The order is part of what is checked, so a member added to or moved in the document has to
    // be entered here at its place. The spelling counts letter by letter, "atachments" included.
    const std::vector<std::string> esperados = {
        "track_file", "graph",    "graph_format",  "track_on_map", "track_on_map_format",
        "provider",   "date",     "user_language", "general",      "units",
        "atachments", "datetime", "trackpoints",   "view",         "GPS",
        "distances",  "speeds",   "altitudes",     "energy",       "sensor",
        "UploadStats"};
    EXPECT_EQ(Nombres(t), esperados);
    // The track and the map are compressed and then written as hex, while the chart is hex alone,
    // hence the two ways of reading them back. The 1 << 20 bytes (1 MiB) of room are far more than
    // these small files need.
    EXPECT_EQ(Inflado(t->GetString("track_file"), 1 << 20), Slurp(P("ride.gpx")));
    EXPECT_EQ(Inflado(t->GetString("track_on_map"), 1 << 20), Slurp(P("map.gpx")));
    EXPECT_EQ(DeHex(t->GetString("graph")), Slurp(P("chart.png")));
    EXPECT_STREQ(t->GetString("graph_format"), "png");
    EXPECT_STREQ(t->GetString("provider"), "abc");
    EXPECT_EQ(t->GetObjectItem("date")->Tipo(), TJsonItem::kNumber);
    EXPECT_EQ(t->GetObjectItem("atachments")->Tipo(), TJsonItem::kArray);
    // A track without attachments still has the member, as an empty array, so a reader need not
    // test for its absence.
    EXPECT_EQ(t->GetObjectItem("atachments")->GetArraySize(), 0);
    const TJsonItem* g = t->GetObjectItem("general");
    // The first six names are asked of the track by field number, so this fixes which fields come
    // and in what order without repeating their texts. The other seven are fixed names.
    const std::vector<std::string> generales = {TTrack::Clave_Campo(TEnumCampo(100)),
                                                TTrack::Clave_Campo(TEnumCampo(184)),
                                                TTrack::Clave_Campo(TEnumCampo(101)),
                                                TTrack::Clave_Campo(TEnumCampo(106)),
                                                TTrack::Clave_Campo(TEnumCampo(102)),
                                                TTrack::Clave_Campo(TEnumCampo(113)),
                                                "language",
                                                "dificulty",
                                                "activity",
                                                "rating",
                                                "cyclability",
                                                "circular",
                                                "terrain"};
    EXPECT_EQ(Nombres(g), generales);
    // Field 100 holds the bare file name: the folder it was read from does not go into the
    // document.
    EXPECT_STREQ(g->GetString(TTrack::Clave_Campo(TEnumCampo(100))), "ride.gpx");
    EXPECT_EQ(Nombres(t->GetObjectItem("units")),
              (std::vector<std::string>{"distance", "altitud", "speed", "short distance", "acceleration",
                                        "vertical-speed", "area", "energy", "slope"}));
    EXPECT_EQ(Nombres(t->GetObjectItem("UploadStats")),
              (std::vector<std::string>{"date", "platform", "software", "version"}));
    EXPECT_EQ(t->GetObjectItem("trackpoints")->GetInt(TTrack::Clave_Campo(TEnumCampo(116))), 3);
    EXPECT_EQ(Nombres(t->GetObjectItem("datetime")).size(), 6u);
    EXPECT_EQ(Nombres(t->GetObjectItem("altitudes")).size(), 14u);
}

TEST_F(Documento, UntimedTrackHasANullDate) {
    Spit(P("walk.gpx"), kGpxSinTiempos);
    TTrack sin;
    DString error;
    ASSERT_TRUE(sin.LeeEx(TStringNomFitx(P("walk.gpx").c_str()), error, nullptr, false, ""));
    // Makes sure the premise holds. A track that had got times from somewhere would make the null
    // date below fail for another reason.
    ASSERT_TRUE(sin.Sin_Tiempos());
    TJsonItem raiz;
    ASSERT_TRUE(Genera("", nullptr, raiz, &sin));
    const TJsonItem* t = raiz.GetObjectItem("Track");
    // The date member stays in the document with a null value instead of being dropped. The
    // datetime object is also still there and holds field 110.
    EXPECT_EQ(t->GetObjectItem("date")->Tipo(), TJsonItem::kNull);
    EXPECT_NE(t->GetObjectItem("datetime")->GetObjectItem(TTrack::Clave_Campo(TEnumCampo(110))), nullptr);
}

TEST_F(Documento, TerrainCarriesTheCategoryCodes) {
    // The category value is a set of bits and the document lists their positions: (1 << 3) | (1 <<
    // 5) = 8 + 32 = 40 is printed as [3,5].
    for (TCategoriaTrack& c : track.categorias)
        if (c.campo == 407) c.Asigna(407, (1 << 3) | (1 << 5), false);
    TJsonItem raiz;
    ASSERT_TRUE(Genera("", nullptr, raiz));
    std::string terreno;
    raiz.GetObjectItem("Track")->GetObjectItem("general")->GetObjectItem("terrain")->Print(terreno);
    EXPECT_EQ(terreno, "[3,5]");
}

TEST_F(Documento, LoginIdsOnlyForTheWebAccount) {
    CuentaFalsa cuenta;
    struct Caso {
        const char* servicio;
        bool con_ids;
    } casos[] = {{"", false}, {"Dropbox", false}, {"MySarvik", true}};
    // The logged-in account is passed in all three cases, so the name of the service alone decides
    // whether UserInfo appears. A new root per case keeps one document's members out of the next.
    for (const Caso& c : casos) {
        TJsonItem raiz;
        ASSERT_TRUE(Genera(c.servicio, &cuenta, raiz));
        const TJsonItem* u = raiz.GetObjectItem("Track")->GetObjectItem("UserInfo");
        EXPECT_EQ(u != nullptr, c.con_ids) << c.servicio;
        if (u) {
            EXPECT_EQ(Nombres(u), (std::vector<std::string>{"service", "sessionId", "token"}));
            EXPECT_STREQ(u->GetString("token"), "T2");
        }
    }
}

TEST_F(Documento, UnreadableFileLeavesTheOutputEmpty) {
    DString error;
    EXPECT_FALSE(Genera_Documento_Subida(
        track, TStringNomFitx(P("doc.json").c_str()), TStringNomFitx(P("ride.gpx").c_str()), "abc",
        TStringNomFitx(P("missing.png").c_str()), TStringNomFitx(P("map.gpx").c_str()), "", nullptr, error));
    EXPECT_GT(error.strlen(), 0);
    // After a failure there must be nothing to read in doc.json, so that a half-written document
    // cannot be taken for a whole one.
    EXPECT_EQ(Slurp(P("doc.json")), "");
}

TEST(TrackUpload, ProfileChartIsAPngOfTheAskedSize) {
    test_support::TempFolder folder;
    Spit(folder.Path("r.gpx"), kGpxConTiempos);
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx(folder.Path("r.gpx").c_str()), error, nullptr, false, ""));
    ASSERT_TRUE(Grafico_Perfil_Track(t, 600, 300, TStringNomFitx(folder.Path("c.png").c_str()), error))
        << error.c_str();
    const std::string png = Slurp(folder.Path("c.png"));
    // A PNG's width and height end at byte 24: eight bytes of signature, eight of chunk length and
    // type, then four for each size. The low two bytes are enough here: 600 = 2 * 256 + 88 and 300
    // = 1 * 256 + 44.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height of the header, big-endian.
    EXPECT_EQ((uint8_t(png[18]) << 8) | uint8_t(png[19]), 600);
    EXPECT_EQ((uint8_t(png[22]) << 8) | uint8_t(png[23]), 300);
}

// ---- Provider list and commands

const char* const kLista = R"({"TrackProviders":{"Providers":[
 {"Id":"abc","Name":"Abc","Image":"IMG/abc.png","Formats":["gpx","kml"]},
 {"Id":"noname","Image":"IMG/n.png","Formats":["gpx"]},
 {"Id":"plain","Name":"Plain","Formats":["trk"]},
 {"Id":"../../x","Name":"Evil","Image":"IMG/e.png","Formats":["gpx"]},
 {"Id":"sh","Name":"Shell","Image":"IMG/s.sh","Formats":["gpx"]},
 {"Id":"at","Name":"A@b /formats=sh","Formats":["gpx"]}]}})";

// Puts the loopback server's address in place of each "IMG/" of the list. The search starts anew
// every time and still ends, because the inserted "/img/" is in lower case and does not match.
std::string ConImagenes(const std::string& base) {
    std::string s = kLista;
    for (size_t p; (p = s.find("IMG/")) != std::string::npos;)
        s.replace(p, 4, base + "/img/");
    return s;
}

class Proveedores : public test_support::TempFolderTest {
protected:
    // The stored list, ptp.dat, is kept in the test's temporary folder, so a test can plant one or
    // read back what was stored. TearDown undoes this and the server address, since both settings
    // outlast the fixture.
    void SetUp() override { SetCarpetaProveedoresTrack(folder.Root().c_str()); }
    void TearDown() override {
        SetCarpetaProveedoresTrack(nullptr);
        SetBaseUrlOrvanWeb(nullptr);
    }
    // Waits (at most 20 s) until the jobs queued so far, and those their completions queue, are done: the
    // thread takes jobs in queue order, so a marker queued now runs after the list request, and a second
    // marker that the first one queues runs after the icons that the list's completion queued.
    void Espera(const std::string& url) {
        // The marker lives on this function's stack while the download thread holds a pointer to
        // it. Espera may therefore return only after the second completion has run or the jobs
        // were cancelled.
        struct Marca {
            std::mutex m;
            std::condition_variable cv;
            bool hecho = false;
            TThreadFileDownload* hilo;
            std::string url;
        } marca;
        marca.hilo = &hilo;
        marca.url = url;
        // Notifies while it still holds the lock, so the waiting thread cannot see hecho, return
        // and destroy the condition variable before notify_all has finished with it.
        auto segunda = [](void* u, TDownloadData&, const char*, bool) {
            auto* k = static_cast<Marca*>(u);
            std::lock_guard<std::mutex> l(k->m);
            k->hecho = true;
            k->cv.notify_all();
        };
        // Static, so that the first completion can name it without capturing anything; its own
        // state reaches it through the user pointer.
        static TDibIGurl::TFuncEndDownload s_segunda = segunda;
        auto primera = [](void* u, TDownloadData&, const char*, bool) {
            auto* k = static_cast<Marca*>(u);
            k->hilo->DownLoadFile(TStringNomFitx(), k->url.c_str(), "", s_segunda, k);
        };
        // No file name is given and the outcome is ignored: the request matters just for its place
        // in the queue, so the server needs no document at that address.
        hilo.DownLoadFile(TStringNomFitx(), url.c_str(), "", primera, &marca);
        std::unique_lock<std::mutex> l(marca.m);
        // The condition is checked before waiting and after each wake-up, so a completion that ran
        // earlier is not missed and a spurious wake-up does not end the wait.
        const bool ok = marca.cv.wait_for(l, std::chrono::seconds(20), [&] { return marca.hecho; });
        // Released before cancelling, because a completion that is running right now needs this
        // mutex. Holding it could block both threads if Cancel waits for that completion.
        l.unlock();
        if (!ok) hilo.Cancel(&marca); // no completion may reach the marker once it is gone
        ASSERT_TRUE(ok);
    }
    TThreadFileDownload hilo; // the tests' own download thread
};

TEST_F(Proveedores, ListIsStoredAndIconsFetched) {
    test_support::LoopbackHttpServer servidor(std::map<std::string, std::string>{});
    ASSERT_TRUE(servidor.Ok());
    const std::string lista = ConImagenes(servidor.Base());
    servidor.SetDocument("/sharetrack/providers.php", lista);
    servidor.SetDocument("/img/abc.png", "PNGDATA");
    // These two pictures are served as well, so asking for them would succeed. The test then looks
    // at the addresses requested, which shows that no request was made at all.
    servidor.SetDocument("/img/e.png", "EVIL");
    servidor.SetDocument("/img/s.sh", "SHELL");
    SetBaseUrlOrvanWeb(servidor.Base().c_str());
    // Mirrors the list's first provider to learn where its icon goes. The host differs from the
    // server's and yet the same file is expected, so the name comes from the provider's name and
    // the picture's file name: "Abc" and "abc.png" end "rtpfiAbcabc.png".
    TProveedorTrack abc;
    abc.id = "abc";
    abc.nombre = "Abc";
    abc.imagen = "http://h/img/abc.png";
    const TStringNomFitx icono = Fichero_Icono_Proveedor(abc);
    ASSERT_GT(icono.strlen(), 0);
    // An icon left by an earlier run would make the later check pass without any download.
    if (fs::exists(icono.c_str())) fs::remove(icono.c_str());
    Actualiza_Proveedores_Track(&hilo);
    Espera(servidor.Url("/mark"));
    // The list is stored exactly as received, not printed again from its parsed form.
    EXPECT_EQ(Slurp(P("ptp.dat")), lista);
    auto pet = servidor.Received();
    ASSERT_FALSE(pet.empty());
    EXPECT_EQ(pet[0].path.rfind("/sharetrack/providers.php?version=300&Device_product=Sarvik&lang=", 0), 0u);
    EXPECT_EQ(Slurp(icono.c_str()), "PNGDATA");
    EXPECT_EQ(fs::path(icono.c_str()).filename(), "rtpfiAbcabc.png");
    // Names with separators and extensions outside the picture list fetch nothing.
    for (const auto& p : servidor.Received()) {
        EXPECT_EQ(p.path.find("s.sh"), std::string::npos);
        EXPECT_EQ(p.path.find("e.png"), std::string::npos);
    }
}

TEST_F(Proveedores, BadAnswersKeepTheOldList) {
    Spit(P("ptp.dat"), kLista);
    test_support::LoopbackHttpServer servidor(
        std::map<std::string, std::string>{{"/sharetrack/providers.php", "<html>not json</html>"}});
    SetBaseUrlOrvanWeb(servidor.Base().c_str());
    Actualiza_Proveedores_Track(&hilo);
    Espera(servidor.Url("/mark"));
    EXPECT_EQ(Slurp(P("ptp.dat")), kLista);
    // Three kinds of bad answer follow one another on the same stored list: a successful reply
    // that is not JSON, a status of 500, and a dropped connection. None may replace the list.
    servidor.SetStatus("/sharetrack/providers.php", 500);
    Actualiza_Proveedores_Track(&hilo);
    Espera(servidor.Url("/mark"));
    EXPECT_EQ(Slurp(P("ptp.dat")), kLista);
    servidor.DropConnection("/sharetrack/providers.php");
    Actualiza_Proveedores_Track(&hilo);
    Espera(servidor.Url("/mark"));
    EXPECT_EQ(Slurp(P("ptp.dat")), kLista);
    // The new list's temporary file must not stay behind after a refused answer either.
    EXPECT_FALSE(fs::exists(P("ptp.dat.new")));
}

TEST_F(Proveedores, CommandsPerProvider) {
    Spit(P("ptp.dat"), kLista);
    TTrack t;
    TVectorComandas menu;
    ASSERT_TRUE(Anyade_Comandas_Compartir(t, menu, nullptr, true));
    ASSERT_GE(menu.Count(), 2);
    // With a usable list the menu starts with two submenus: the upload commands first and the
    // providers second. Both are read through their pointers, so the count is checked before.
    const TVectorComandas& subida = *menu[0].submenu;
    const TVectorComandas& prov = *menu[1].submenu;
    EXPECT_EQ(subida[0].command, 2619);
    EXPECT_EQ(subida[1].command, 580);
    // No Name, separators in the Id, "@" or " /" in the Name: no command.
    std::vector<std::string> etiquetas;
    for (int i = 0; i < prov.Count(); i++)
        if (prov[i].command == 780) etiquetas.push_back(prov[i].name.c_str());
    // Three of the six providers remain. "Plain" has no picture, and "Shell" has one with an
    // extension that is not fetched, but neither keeps the provider itself from being offered.
    EXPECT_EQ(etiquetas, (std::vector<std::string>{"Abc", "Plain", "Shell"}));
    // Every format is followed by "|" and the name is closed by "@". A name holding "@" or " /"
    // could not be read back from such a text, which is why that provider gets no command.
    EXPECT_EQ(prov[0].param, "/provider=abc /formats=gpx|kml| /providerName=Abc@");
}

TEST_F(Proveedores, NoListGivesOnePlainCommand) {
    // No file, text that is not JSON, no TrackProviders member, and no Providers inside it. All
    // four must end in the same single command with an empty parameter, and the false result tells
    // the caller that there was no list.
    const char* listas[] = {nullptr, "not json", R"({"Other":{}})", R"({"TrackProviders":{}})"};
    for (const char* l : listas) {
        if (l)
            Spit(P("ptp.dat"), l);
        else
            fs::remove(P("ptp.dat"));
        TTrack t;
        TVectorComandas menu;
        EXPECT_FALSE(Anyade_Comandas_Compartir(t, menu, nullptr, true));
        ASSERT_EQ(menu.Count(), 1);
        EXPECT_EQ(menu[0].command, 780);
        EXPECT_EQ(menu[0].param, "");
    }
}

TEST_F(Proveedores, TheTracksShareMenuReachesTheProviders) {
    Spit(P("ptp.dat"), kLista);
    TTrack t;
    TVectorComandas menu;
    ASSERT_TRUE(t.SetMenuRaro(menu, "Share", "+share", false)) << "the engine sets the hook while it loads";
    ASSERT_GE(menu.Count(), 2);
    // Checked before the submenu pointer is followed in the loop below.
    ASSERT_TRUE(menu[1].EsSubmenu());
    int proveedores = 0;
    for (int i = 0; i < menu[1].submenu->Count(); i++)
        if ((*menu[1].submenu)[i].command == 780) proveedores++;
    EXPECT_EQ(proveedores, 3);
}

TEST(TrackUpload, ShareTextReadsBackWithDefaults) {
    TProveedorTrack p;
    p.id = "orvandal";
    p.nombre = "Orvandal Web";
    p.formatos = {"gpx", "trk"};
    const std::string t = Texto_Comanda_Compartir(p);
    // The provider "orvandal" gets the credentials part added, while the text for "abc" in the
    // menu test has none. This part is what makes an upload ask for the login ids.
    EXPECT_EQ(t, "/provider=orvandal /formats=gpx|trk| /providerName=Orvandal Web@ /credentials=MySarvik");
    const TParamsCompartir v = Lee_Texto_Compartir(t.c_str());
    EXPECT_EQ(v.proveedor, "orvandal");
    // The closing bar stays in the formats that were read, while the default for an empty text is
    // "gpx|trk" without it. Code that splits the list has to take both forms.
    EXPECT_EQ(v.formatos, "gpx|trk|");
    EXPECT_EQ(v.nombre_proveedor, "Orvandal Web");
    EXPECT_EQ(v.credenciales, "MySarvik");
    // An empty text is what the plain command carries when there is no provider list, so these
    // defaults decide where such an upload goes.
    const TParamsCompartir d = Lee_Texto_Compartir("");
    EXPECT_EQ(d.proveedor, "gpx-view");
    EXPECT_EQ(d.formatos, "gpx|trk");
    EXPECT_EQ(d.nombre_proveedor, "gpx-view");
}

TEST(TrackUpload, LoginIdsTravelOnlySecurely) {
    struct Caso {
        const char* url;
        bool ok;
    } casos[] = {{"https://h/x", true},
                 {"HTTPS://h", true},
                 {"http://127.0.0.1:8080/x", true},
                 {"http://localhost/x", true},
                 {"http://[::1]:80/", true},
                 {"http://example.com/x", false},
                 {"http://127.0.0.1@evil/", false},
                 {"http://localhost.evil/", false},
                 {"ftp://h", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(Direccion_Admite_Credenciales(c.url), c.ok) << c.url;
    // Without a configured server the upload address must be https, or the rule above would refuse
    // every upload that carries a login.
    SetBaseUrlOrvanWeb(nullptr);
    EXPECT_EQ(std::string(GetUrlOrvanWeb(kUrlSubidaTrack).c_str()).rfind("https://", 0), 0u);
}

// ---- Whole uploads

class ServiciosPrueba : public TServiciosCompartirTrack {
public:
    // Records the text and the buttons instead of showing them, and answers 1 at once, so no test
    // waits for a user.
    int Mensaje(const char* texto, uint32_t botones) override {
        mensajes.push_back({texto ? texto : "", botones});
        return 1;
    }
    void Abre_Direccion(const char* d) override { direcciones.push_back(d); }
    // Counts the call and then does the real save, so the upload goes on with a file that was
    // truly written.
    bool Guarda_Elemento(TElementoGPS* e, DString& error) override {
        guardados++;
        return TServiciosCompartirTrack::Guarda_Elemento(e, error);
    }
    TCuentaWebTrack* Cuenta() override { return cuenta; }
    TReportadorUsoBase* Reportador() override { return &reportador; }
    std::vector<std::pair<std::string, uint32_t>> mensajes;
    std::vector<std::string> direcciones;
    int guardados = 0;
    TCuentaWebTrack* cuenta = nullptr;
    TReportadorUso reportador;
};

// Counts the regular files directly in the temporary folder, without going into subfolders. A
// folder that does not exist yet counts as empty.
size_t FicherosTemporales() {
    DString t = TCarpetasConocidas::Ret_Path_Temp();
    size_t n = 0;
    if (fs::exists(t.c_str()))
        for (const auto& e : fs::directory_iterator(t.c_str()))
            if (e.is_regular_file()) n++;
    return n;
}

class Subida : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        CargaDatums();
        ASSERT_TRUE(servidor.Ok());
        SetBaseUrlOrvanWeb(servidor.Base().c_str());
        Spit(P("ride.gpx"), kGpxConTiempos);
        DString error;
        ASSERT_TRUE(track.LeeEx(TStringNomFitx(P("ride.gpx").c_str()), error, nullptr, false, ""));
        // Taken last, after the test's own files are written and the track is read, so a
        // difference in TearDown can come just from what the upload left behind.
        antes = FicherosTemporales();
    }
    void TearDown() override {
        EXPECT_EQ(FicherosTemporales(), antes); // every temporary file went
        SetBaseUrlOrvanWeb(nullptr);
    }
    // Returns the inflated track file of the latest request, or an empty text if there is none or
    // it cannot be parsed. The document starts at the "{" after a part's blank line and ends at
    // the last boundary. With a = 100 and b = 500 it starts at 104, past the four line-end
    // characters, and is 396 long.
    std::string Fichero_Enviado() {
        auto p = servidor.Received();
        if (p.empty()) return "";
        TJsonItem raiz;
        const std::string& c = p.back().body;
        const size_t a = c.find("\r\n\r\n{");
        const size_t b = c.rfind("\r\n--");
        if (a == std::string::npos || b == std::string::npos || !raiz.Parse(c.c_str() + a + 4, b - a - 4)) return "";
        return Inflado(raiz.GetObjectItem("Track")->GetString("track_file"), 1 << 20);
    }
    test_support::LoopbackHttpServer servidor{std::map<std::string, std::string>{}};
    TTrack track;
    ServiciosPrueba servicios;
    size_t antes = 0;
};

TEST_F(Subida, OwnFilePostedAndPublishPageOpened) {
    // The track's own file is GPX and the provider takes GPX, so that file is sent byte for byte,
    // although "kml" comes first in the list. Conversion is for tracks whose own format is not
    // accepted.
    ASSERT_TRUE(Comparte_Track(servicios, &track, "/provider=abc /formats=kml|gpx| /providerName=A b@"));
    auto p = servidor.Received();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].method, "POST");
    EXPECT_EQ(p[0].path, "/sharetrack/track_uploader.php");
    EXPECT_NE(p[0].body.find("name=\"nom_fitxer\"; filename=\""), std::string::npos);
    EXPECT_EQ(Fichero_Enviado(), Slurp(P("ride.gpx")));
    ASSERT_EQ(servicios.direcciones.size(), 1u);
    const std::string d = servicios.direcciones[0];
    const std::string prefijo = servidor.Base() + "/sharetrack/publishtrack.php?jname=";
    ASSERT_EQ(d.rfind(prefijo, 0), 0u) << d;
    const std::string nombre = d.substr(prefijo.size());
    EXPECT_NE(nombre.find(".json"), std::string::npos);
    // The file name goes into a query, so it may hold just letters, digits, "-", ".", "_", "~" and
    // percent escapes.
    for (char c : nombre)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::string("-._~%").find(c) != std::string::npos)
            << d;
    const auto eventos = servicios.reportador.Toma();
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].evento, "TrackUploaded");
    // The reported name is "A b": it may contain a space, because the closing "@" and not the
    // space ends it.
    EXPECT_EQ(eventos[0].datos, "{\"Provider\":\"A b\"}");
    EXPECT_TRUE(servicios.mensajes.empty());
}

TEST_F(Subida, EnclosingDocumentOfAnAcceptedFormatIsPosted) {
    Spit(P("outer.gpx"), kGpxSinTiempos);
    // A document file enclosing the track (as a GPX document holds its tracks).
    class Documento : public TElementoGPS {
    public:
        Documento() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
        // Answering that it is a file is what lets this parent stand for the document that holds
        // the track; its name then leads to outer.gpx.
        bool IsFile() const override { return true; }
    } documento;
    documento.SetNombre(TStringNomFitx(P("outer.gpx").c_str()));
    track.SetPadre(&documento);
    const bool ok = Comparte_Track(servicios, &track, "/provider=abc /formats=gpx| /providerName=Abc@");
    // Detached before the check, because a failed ASSERT leaves the function at once. The document
    // is local and would be gone while the fixture's track still pointed to it.
    track.SetPadre(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Fichero_Enviado(), Slurp(P("outer.gpx")));
}

TEST_F(Subida, ModifiedTrackIsSavedFirst) {
    // The flag alone marks the track as changed. One save must come before the upload, and the
    // first message must be of the information kind, not a question or an error.
    track.PonFlag(TElementoGPS::kFlagModificado, true);
    ASSERT_TRUE(Comparte_Track(servicios, &track, "/provider=abc /formats=gpx| /providerName=Abc@"));
    EXPECT_EQ(servicios.guardados, 1);
    ASSERT_FALSE(servicios.mensajes.empty());
    EXPECT_EQ(servicios.mensajes[0].second, MENSAJE_INFORMACION);
}

TEST_F(Subida, ServerFailuresAreShownAndNothingPublished) {
    servidor.SetStatus("/sharetrack/track_uploader.php", 500);
    EXPECT_FALSE(Comparte_Track(servicios, &track, "/provider=abc /formats=gpx| /providerName=Abc@"));
    ASSERT_EQ(servicios.mensajes.size(), 1u);
    EXPECT_EQ(servicios.mensajes[0].first, "Error uploading the file.");
    EXPECT_TRUE(servicios.direcciones.empty());
    // Cleared so that the count after the dropped connection covers that failure alone. Neither
    // failure may report an upload or open a page.
    servicios.mensajes.clear();
    servidor.DropConnection("/sharetrack/track_uploader.php");
    EXPECT_FALSE(Comparte_Track(servicios, &track, "/provider=abc /formats=gpx| /providerName=Abc@"));
    EXPECT_EQ(servicios.mensajes.size(), 1u);
    EXPECT_TRUE(servicios.reportador.Toma().empty());
}

TEST_F(Subida, LoginIdsAreNeverSentOverPlainHttp) {
    CuentaFalsa cuenta;
    servicios.cuenta = &cuenta;
    // This address is neither https nor the loopback, so an upload that carries login ids must be
    // refused with one message.
    SetBaseUrlOrvanWeb("http://upload.example.invalid");
    EXPECT_FALSE(
        Comparte_Track(servicios, &track, "/provider=orvandal /formats=gpx| /providerName=O@ /credentials=MySarvik"));
    EXPECT_EQ(servicios.mensajes.size(), 1u);
    // Over the loopback the login goes with the document.
    SetBaseUrlOrvanWeb(servidor.Base().c_str());
    ASSERT_TRUE(
        Comparte_Track(servicios, &track, "/provider=orvandal /formats=gpx| /providerName=O@ /credentials=MySarvik"));
    EXPECT_NE(servidor.Received().back().body.find("\"UserInfo\""), std::string::npos);
    // A refused login stops without a message.
    cuenta.conectada = false;
    // The message of the refusal over plain http is still stored, so it is cleared before checking
    // that a failed login adds none.
    servicios.mensajes.clear();
    EXPECT_FALSE(
        Comparte_Track(servicios, &track, "/provider=orvandal /formats=gpx| /providerName=O@ /credentials=MySarvik"));
    EXPECT_TRUE(servicios.mensajes.empty());
    // The options handed to the login include the number of the share command, 780, the same one
    // the provider menu carries.
    EXPECT_NE(cuenta.pedido.find("/command=780"), std::string::npos);
}

} // namespace

namespace {

TEST_F(Subida, OtherFormatsAreWrittenFromTheCopy) {
    // "xyz" is no format the program can write, so it is passed over and the next one, "kml", is
    // used. The body then holds a KML text made from the track instead of its GPX file.
    ASSERT_TRUE(Comparte_Track(servicios, &track, "/provider=abc /formats=xyz|kml| /providerName=Abc@"));
    const std::string enviado = Fichero_Enviado();
    EXPECT_NE(enviado.find("<kml"), std::string::npos) << enviado.substr(0, 200);
    EXPECT_TRUE(servicios.mensajes.empty());
}

TEST_F(Subida, NoWritableFormatIsReported) {
    EXPECT_FALSE(Comparte_Track(servicios, &track, "/provider=abc /formats=xyz|qqq| /providerName=Abc@"));
    EXPECT_EQ(servicios.mensajes.size(), 1u);
    // With no format left to write, the upload stops before the server is contacted, so there is
    // no request at all.
    EXPECT_TRUE(servidor.Received().empty());
}

// Opening the published page is the user's next step: without the program's browser hook the default
// services say so and give the address instead of doing nothing.
TEST(TrackUpload, OpeningAnAddressWithoutABrowserTellsTheUser) {
    // Replaces just the message function, so the Abre_Direccion under test is the default one.
    class Mensajes : public TServiciosCompartirTrack {
    public:
        int Mensaje(const char* texto, uint32_t botones) override {
            mensajes.push_back({texto ? texto : "", botones});
            return 1;
        }
        std::vector<std::pair<std::string, uint32_t>> mensajes;
    };
    // Static, because the hook below captures nothing and can reach no ordinary local. It keeps
    // its contents if the test runs again in the same process, hence the clear that follows.
    static std::vector<std::string> abiertas;
    abiertas.clear();

    Mensajes sin_navegador;
    SetAbreDireccion(nullptr);
    sin_navegador.Abre_Direccion("https://example.org/t/42");
    ASSERT_EQ(sin_navegador.mensajes.size(), 1u);
    // The message is the fixed text followed directly by the address, so the user can still open
    // the page by hand.
    EXPECT_EQ(sin_navegador.mensajes[0].first, std::string(kErrorSinNavegador) + "https://example.org/t/42");
    EXPECT_EQ(sin_navegador.mensajes[0].second, MENSAJE_ERROR);

    Mensajes con_navegador;
    // With a hook set, the address goes to it unchanged together with command number 3027, and no
    // message is shown.
    SetAbreDireccion([](int comando, const char* direccion) {
        EXPECT_EQ(comando, 3027);
        abiertas.push_back(direccion);
    });
    con_navegador.Abre_Direccion("https://example.org/t/42");
    // The hook belongs to the whole program, so it is taken off again before later tests can reach
    // it.
    SetAbreDireccion(nullptr);
    EXPECT_TRUE(con_navegador.mensajes.empty());
    EXPECT_EQ(abiertas, std::vector<std::string>{"https://example.org/t/42"});
}

} // namespace
