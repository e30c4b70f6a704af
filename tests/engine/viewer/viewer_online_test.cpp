// The viewer's reach outside the map: transfers to the receiver, the friends server and broadcast as the
// fleet's third source, the web account login, messages to friends, the wait for remote data, broadcast
// channels and demonstration data from a loopback server, friend notifications and the file explorer.
#include "viewer/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "base/progress_monitor.h"
#include "model/interfaces/gps_transfers.h"
#include "model/interfaces/shell_services.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/viewer_services.h"
#include "viewer/web_addresses.h"
#include "base/program_language.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "viewer_test_fleet.h"
#include "waypoints/waypoint_list.h"

namespace {

// Transfer jobs that record what they were given.
class TrabajosPrueba : public TTrabajosGPS {
public:
    int EnviaWaypoints(TElementoGPS* lista, int slot) override {
        // A list of another type is recorded with a count of -1, which keeps it apart from an
        // empty waypoint list with 0.
        auto* b = dynamic_cast<TBalizasBase*>(lista);
        enviados.push_back({lista, b ? b->Count() : -1, slot});
        if (b && b->Count() > 0) {
            DString n;
            // The name is copied during the call, so the tests later compare the stored list
            // pointer by address and need not read through it.
            b->At(0)->Nom__Elemento(n);
            primero = n.c_str();
        }
        return 1;
    }
    int EnviaTracks(const TVectorElementosGPS&) override { return 1; }
    int EnviaRutas(TElementoGPS*, bool) override { return 1; }
    int Identifica(TDatosReceptor&) override { return 1; }
    int CompruebaGPS(int) override { return 1; }
    bool RutaConPuntos() const override { return true; }
    // What one call was given: the list as an identity, its number of waypoints at that moment, or
    // -1, and the slot.
    struct Envio {
        TElementoGPS* lista;
        int puntos;
        int slot;
    };
    std::vector<Envio> enviados;
    std::string primero;
};

// A front end without windows. It accepts each properties request and remembers the element, and
// it ignores requests to show a list.
class FrontEndPrueba : public TFrontEndVisor {
public:
    int ShowProperties(TElementoGPS* elemento, const char*) override {
        propiedades.push_back(elemento);
        return kAceptada;
    }
    void MuestraLista(TElementoGPS*, int, int, const char*) override {}
    std::vector<TElementoGPS*> propiedades;
};

// The common viewer with its outward actions replaced by records, so a test can check that an
// action was asked for without a moving map, a zoom or an error box taking place.
class VisorPrueba : public TVisor_Orvandal_Comun {
public:
    using TVisor_Orvandal_Comun::TVisor_Orvandal_Comun;
    bool Reanuda_MovingMap() override {
        ++reanudaciones;
        return true;
    }
    void Conecta_Servidor_Amigos(int tipo) override {
        conexiones.push_back(tipo);
        // The call is recorded first in either case. With real set to false nothing more happens,
        // which lets a test check the chosen type without switching a fleet source on.
        if (real) TVisor_Orvandal_Comun::Conecta_Servidor_Amigos(tipo);
    }
    void Zoom_To_Elemento_Ex(TElementoGPS* e, double, double, bool) override { zooms.push_back(e); }
    std::vector<std::string> errores;
    int reanudaciones = 0;
    std::vector<int> conexiones;
    std::vector<TElementoGPS*> zooms;
    bool real = true;

protected:
    void ShowError(const char* texto) override { errores.emplace_back(texto); }
};

// The texts are copied out of the callback's arguments, so they can be compared after the call
// that asked has returned.
struct Pregunta {
    std::string titulo, texto;
    std::vector<std::string> opciones;
};

class ViewerOnline : public test_support::TempFolderTest {
protected:
    ViewerOnline() {
        // The data set takes its fleet from the registered creator, so the switchable one is
        // registered just before the data set is built and the former creator is put back right
        // after.
        RegistraCreadorVecino(TVecinoDatos::Flota, viewer_test::CreaFlotaConmutada);
        datos = std::make_unique<TDatosSinVista>(nullptr);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes);
        visor = std::make_unique<VisorPrueba>(datos.get());
        visor->SetFrontEnd(&front);
        auto t = std::make_unique<TrabajosPrueba>();
        // The plain pointer is taken before the move. From then on the data set owns the jobs, so
        // the pointer is good only as long as the data set lives.
        trabajos = t.get();
        datos->SetTrabajosGPS(std::move(t));
        datos->SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
                // Each box becomes one string of flags, colon and text, for instance "16:This PDA
                // seems...", so one comparison of the beginning checks both the kind and the
                // wording.
                static_cast<ViewerOnline*>(c)->cajas.push_back(std::to_string(flags) + ":" + texto);
                return 1;
            },
            this);
        visor->Callbacks().ask_radio.Set(
            [](void* app, const char* titulo, const char* texto, VectorS<DString>* opciones, int, bool, TFuncEvent*) {
                Pregunta p{titulo, texto, {}};
                // The question may come without a list of options, hence the null test inside the
                // loop condition.
                for (int i = 0; opciones && i < opciones->Count(); ++i)
                    p.opciones.push_back((*opciones)[i]->c_str());
                static_cast<ViewerOnline*>(app)->preguntas.push_back(p);
                // A result of 0 leaves the question open. The tests then give the answer
                // themselves through the viewer's Respuesta methods.
                return 0;
            },
            this);
    }
    // These hooks and settings belong to the whole process and not to the fixture. Without this,
    // the next test would run with a clock, a pause or a friends object left by this one.
    ~ViewerOnline() override {
        TVisor_Orvandal_Comun::SetRelojCanales(nullptr);
        TVisor_Orvandal_Comun::SetPausaEspera(nullptr);
        TVisor_Orvandal_Comun::SetConsultaDescargaRemota(nullptr);
        TVisor_Orvandal_Comun::SetAmigosNotificacion(nullptr);
        SetBaseUrlOrvanWeb(nullptr);
        SetEsquemaUrlOrvanWeb(kUrlCanalesBroadcast, "https");
        Config().SetValorStr("WebServices", "DeviceServicesHost", "");
        *Config().GetComPort(2) = antes2;
    }
    // The cast holds because the constructor had the data set built with the creator of this very
    // type.
    viewer_test::FlotaConmutada& Flota() { return static_cast<viewer_test::FlotaConmutada&>(datos->Flota()); }

    // Member initialisers run before the constructor body, so this catches the creator in force
    // before the body replaces it. The copy of port 2 below is taken at the same early moment.
    TCreadorVecino flota_antes = CreadorVecino(TVecinoDatos::Flota);
    TConfigPuerto antes2 = *Config().GetComPort(2);
    std::unique_ptr<TDatosSinVista> datos;
    // Built on the data set and declared after it, so the viewer is destroyed first.
    std::unique_ptr<VisorPrueba> visor;
    FrontEndPrueba front;
    TrabajosPrueba* trabajos = nullptr;
    std::vector<std::string> cajas;
    std::vector<Pregunta> preguntas;
};

// Makes a named waypoint without a parent, inserts it and returns the pointer, so a test can ask
// for exactly this one to be sent.
TBaliza* NuevaBaliza(TBalizas& lista, const char* nombre) {
    auto* b = new TBaliza(nullptr);
    b->SetSubString(TBaliza::kNombre, nombre);
    lista.Inserta(b, -1, false);
    return b;
}

TEST_F(ViewerOnline, WaypointOfALoadedListGoesAloneAndTheMovingMapStaysOffWithTheFleetInactive) {
    auto* lista = new TBalizas(nullptr);
    NuevaBaliza(*lista, "first");
    TBaliza* segunda = NuevaBaliza(*lista, "second");
    DString error;
    ASSERT_TRUE(datos->Anyade_Objeto(lista, error)) << error.c_str();
    // The single waypoint travels in a list made for the transfer: the recorded list is another
    // object, holds one waypoint and its first name is "second".
    ASSERT_TRUE(visor->Envia_Balizas_GPS(segunda));
    ASSERT_EQ(trabajos->enviados.size(), 1u);
    EXPECT_NE(trabajos->enviados[0].lista, lista);
    EXPECT_EQ(trabajos->enviados[0].puntos, 1);
    EXPECT_EQ(trabajos->primero, "second");
    EXPECT_EQ(trabajos->enviados[0].slot, 0);
    EXPECT_EQ(lista->Count(), 2); // the loaded list is untouched
    // The fleet had no active source before the transfer, so there is nothing to resume.
    EXPECT_EQ(visor->reanudaciones, 0);

    // The loaded list itself, a top-level element, is sent as it is.
    ASSERT_TRUE(visor->Envia_Balizas_GPS(lista));
    ASSERT_EQ(trabajos->enviados.size(), 2u);
    EXPECT_EQ(trabajos->enviados[1].lista, lista);

    // A waypoint of no loaded list, not loaded itself: nothing.
    TBalizas suelta(nullptr);
    TBaliza* fuera = NuevaBaliza(suelta, "loose");
    // The refusal comes before the jobs are reached, which is why the number of recorded transfers
    // stays at two.
    EXPECT_FALSE(visor->Envia_Balizas_GPS(fuera));
    EXPECT_EQ(trabajos->enviados.size(), 2u);
}

TEST_F(ViewerOnline, ATransferWithTheGpsRunningStopsItAndResumesIt) {
    auto* lista = new TBalizas(nullptr);
    NuevaBaliza(*lista, "p");
    DString error;
    ASSERT_TRUE(datos->Anyade_Objeto(lista, error));
    // Marks source 0 as running, the condition under which a transfer has to stop it first.
    Flota().activas.insert(0);
    visor->Envia_Balizas_GPS(lista);
    // The test viewer only counts the resume and starts nothing, so the source is still off
    // afterwards and the stop itself can be seen.
    EXPECT_EQ(Flota().activas.count(0), 0u);
    EXPECT_EQ(visor->reanudaciones, 1);
}

TEST_F(ViewerOnline, StartingTheFriendsServerTwiceStopsIt) {
    // Type 1 writes the protocol name and the internet port into the settings of port 2 and
    // activates fleet source 2.
    visor->Conecta_Servidor_Amigos(1);
    EXPECT_TRUE(Flota().FuenteActiva(2));
    EXPECT_EQ(std::string(Config().GetComPort(2)->nombre_protocolo.c_str()), "Orvan-Friends-zPosServer");
    EXPECT_EQ(Config().GetComPort(2)->puerto, TConfigPuerto::kPuertoInternet);
    // The same type while the source is active works as a switch: source 2 goes off and sending is
    // disabled.
    visor->Conecta_Servidor_Amigos(1);
    EXPECT_FALSE(Flota().FuenteActiva(2));
    EXPECT_FALSE(bool(Config().GPRS_Sending_Enabled));
    // Type 2 uses the same port 2, so the broadcast protocol name replaces that of the friends
    // server.
    visor->Conecta_Servidor_Amigos(2);
    EXPECT_EQ(std::string(Config().GetComPort(2)->nombre_protocolo.c_str()), "Orvan-Broadcast");
    // Type 0 is checked only for its effect on sending, which it turns on.
    visor->Conecta_Servidor_Amigos(0);
    EXPECT_TRUE(bool(Config().GPRS_Sending_Enabled));
    // The settings are shared by the tests and the fixture does not restore this one, so it is put
    // back here.
    Config().GPRS_Sending_Enabled = false;
}

TEST_F(ViewerOnline, CancelledLoginSendsNothing) {
    // The hook is a lambda without captures, so its counter has to be static to be reachable from
    // it.
    static int logins = 0;
    TVisor_Orvandal_Comun::SetLoginCuentaWeb([](TVisor_Orvandal_Comun&, const char*, DString&) {
        ++logins;
        return true;
    });
    // The cancel mark wins over the other argument on the same line: the login hook is not called
    // and the viewer remembers the cancellation.
    EXPECT_FALSE(visor->Login_Cuenta_Web("/next=3 /userCancelled"));
    EXPECT_TRUE(visor->LoginCancelado());
    EXPECT_EQ(logins, 0);
    // The same argument without the mark reaches the hook once and clears the remembered
    // cancellation.
    EXPECT_TRUE(visor->Login_Cuenta_Web("/next=3"));
    EXPECT_FALSE(visor->LoginCancelado());
    EXPECT_EQ(logins, 1);
    TVisor_Orvandal_Comun::SetLoginCuentaWeb(nullptr);
    // With no login hook registered the call fails and shows an error. The list then holds exactly
    // one, so the cancelled login before it raised none.
    EXPECT_FALSE(visor->Login_Cuenta_Web(""));
    ASSERT_EQ(visor->errores.size(), 1u);
    EXPECT_EQ(visor->errores[0], TVisor_Orvandal_Comun::kErrorSinCuentaWeb);
}

TEST_F(ViewerOnline, AMessageNeedsAFriendAboveTheElement) {
    static int pedidos = 0;
    visor->Callbacks().input_text.Set(
        [](void*, const char*, const char*, const char*, const char*, int, bool, TFuncEvent*) {
            ++pedidos;
            return 0;
        },
        nullptr);
    TElementoGPS suelto(OBJ_SINGLETON, nullptr);
    // This element has no parent and is not of the friend type, so there is nobody to write to: no
    // text is asked for and no request stays pending.
    visor->Mensaje_A_Amigo(&suelto);
    EXPECT_EQ(pedidos, 0);
    EXPECT_EQ(visor->PeticionPendiente(), 0);
    TElementoGPS amigo(TTipoObjetoGPS(TVisor_Orvandal_Comun::kTipoAmigo), nullptr);
    TElementoGPS hijo(OBJ_SINGLETON, &amigo);
    // The search climbs from the child to its parent, and the pending request names the friend,
    // not the element the call started from.
    visor->Mensaje_A_Amigo(&hijo);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(visor->PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionMensajeAmigo);
    EXPECT_EQ(visor->ElementoPeticion(), &amigo);
    // Both elements live on the stack, so the link between them is cut before either is destroyed.
    hijo.SetPadre(nullptr);
}

TEST_F(ViewerOnline, RemoteDataWaitGivesUpAfter600Steps) {
    static int pausas = 0;
    // A static keeps its value when the test is repeated in one process, so the count is set again
    // at the start.
    pausas = 0;
    // The pause hook counts instead of sleeping. The real wait would be 600 steps of 1000 ms,
    // which is ten minutes.
    TVisor_Orvandal_Comun::SetPausaEspera([](int ms) {
        EXPECT_EQ(ms, 1000);
        ++pausas;
    });
    TVisor_Orvandal_Comun::SetConsultaDescargaRemota([](TElementoGPS*) { return true; });
    // The query would answer that the download goes on, yet the wait ends at once with success. A
    // null monitor is accepted here too.
    EXPECT_TRUE(visor->Espera_Datos_Remotos(nullptr)); // no remote data at all
    datos->SetRemoteData(std::make_unique<TElementoGPS>(OBJ_SINGLETON, nullptr));
    TMonitorProc monitor;
    // The query keeps saying that the download goes on, so the limit ends the wait with false,
    // after one pause and one unit of progress for each step.
    EXPECT_FALSE(visor->Espera_Datos_Remotos(&monitor));
    EXPECT_EQ(pausas, 600);
    EXPECT_EQ(monitor.done, 600);
    static int quedan = 0;
    quedan = 3;
    // The counter is tested before it is lowered: it answers true at 3, 2 and 1 and false at 0, so
    // the fourth query ends the wait with success, far below the limit.
    TVisor_Orvandal_Comun::SetConsultaDescargaRemota([](TElementoGPS*) { return quedan-- > 0; });
    EXPECT_TRUE(visor->Espera_Datos_Remotos(&monitor));
}

// A channel list served on loopback as the device-services host.
class Canales : public ViewerOnline {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.Ok());
        // The loopback server speaks plain http, so the scheme of this address is changed for the
        // test. The fixture's destructor sets it back to https.
        SetEsquemaUrlOrvanWeb(kUrlCanalesBroadcast, "http");
        Config().SetValorStr("WebServices", "DeviceServicesHost", servidor.Base().substr(7).c_str());
        // A fixed clock makes the limit exact: a server time 600 seconds ahead and one 601 seconds
        // ahead can be told apart whatever the speed of the test.
        TVisor_Orvandal_Comun::SetRelojCanales([] { return int64_t(1700000000); });
        // The space is deliberate, since the request must carry it encoded as %20.
        Config().Password_Private_Channel = "se cret";
    }
    void TearDown() override { Config().Password_Private_Channel = ""; }
    void Lista(int64_t fecha) {
        // A version line and the server time come first, then one channel per line as number, bar
        // and name. The line "bad" has no bar and must be passed over without disturbing those
        // around it.
        servidor.SetDocument(kRuta, "channel_list_version=2\r\nfecha=" + std::to_string(fecha) +
                                        "\r\n7|Hikers\r\nbad\r\n9|Pilots\r\n");
    }
    static constexpr const char* kRuta = "/broadcast/channel_embedded.php";
    test_support::LoopbackHttpServer servidor{{}};
};

TEST_F(Canales, ListIsOfferedWithThePrivateEntryAndAChoiceStartsTheBroadcast) {
    // Exactly 600 seconds of difference is still accepted.
    Lista(1700000000 + 600);
    // Choosing a channel should only be recorded here, not start a real broadcast source.
    visor->real = false;
    visor->Canales_Broadcast();
    ASSERT_EQ(preguntas.size(), 1u) << (cajas.empty() ? "" : cajas[0]);
    // The two well-formed lines appear in server order and the private entry is added after them.
    EXPECT_EQ(preguntas[0].opciones, (std::vector<std::string>{"Hikers", "Pilots", "Private Channels"}));
    EXPECT_EQ(visor->PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionCanal);
    const auto recibidas = servidor.Received();
    // Opening the list costs a single request, and the assertion protects the reads of element 0
    // below.
    ASSERT_EQ(recibidas.size(), 1u);
    EXPECT_NE(recibidas[0].path.find("?ver=2&lang="), std::string::npos);
    EXPECT_NE(recibidas[0].path.find("&pw=se%20cret"), std::string::npos) << recibidas[0].path;

    static std::string canal;
    TVisor_Orvandal_Comun::SetFijaCanalBroadcast([](const char* c) { canal = c; });
    Config().AutomapasON = true;
    // Choices count from zero over the accepted lines only, so 1 is Pilots with number 9 and gives
    // "X611=9". The line that was passed over takes no place.
    visor->Respuesta_Canal(1, 1);
    EXPECT_EQ(canal, "X611=9");
    // The choice also connects with type 2, the broadcast, and switches the automatic maps off.
    EXPECT_EQ(visor->conexiones, (std::vector<int>{2}));
    EXPECT_FALSE(bool(Config().AutomapasON));
    // The fixture's destructor does not clear this hook, so the test does.
    TVisor_Orvandal_Comun::SetFijaCanalBroadcast(nullptr);
}

TEST_F(Canales, ServerTimeMoreThan600SecondsOffIsRefused) {
    // One second beyond the accepted difference, while the list itself is well formed, so only the
    // time can cause the refusal.
    Lista(1700000000 + 601);
    visor->Canales_Broadcast();
    EXPECT_TRUE(preguntas.empty());
    ASSERT_EQ(cajas.size(), 1u);
    // Searching backwards from position 0 can match only at the beginning, which makes this a
    // prefix test for flags 16 and the message.
    EXPECT_EQ(cajas[0].rfind("16:This PDA seems to have an incorrect time/date.", 0), 0u) << cajas[0];
}

TEST_F(Canales, BadAnswersAreToldAndNothingIsAsked) {
    // Three kinds of failure in turn: an error status, a connection dropped by the server and an
    // address other than the test server's. Each must give one box with flags 16 and no question.
    for (int caso = 0; caso < 3; ++caso) {
        // The boxes of the previous pass are dropped, so the count of one belongs to the current
        // case.
        cajas.clear();
        if (caso == 0) servidor.SetStatus(kRuta, 500);
        if (caso == 1) servidor.DropConnection(kRuta);
        if (caso == 2) Config().SetValorStr("WebServices", "DeviceServicesHost", "127.0.0.1:1");
        visor->Canales_Broadcast();
        EXPECT_TRUE(preguntas.empty()) << caso;
        ASSERT_EQ(cajas.size(), 1u) << caso;
        EXPECT_EQ(cajas[0].rfind("16:", 0), 0u) << cajas[0];
    }
}

// Demonstration data served on loopback as the web server.
class DatosDemo : public ViewerOnline {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.Ok());
        SetBaseUrlOrvanWeb(servidor.Base().c_str());
        // Both folder texts are kept so that TearDown can restore them. The settings outlive the
        // test, but its temporary folder does not.
        mapas_antes = Config().Maps2.texto.d_str().c_str();
        datos_antes = Config().Data.texto.d_str().c_str();
        Config().Maps2.texto = (dir + "/maps").c_str();
        Config().Data.texto = (dir + "/data").c_str();
        // Parse works from the text, so it has to follow the assignment. TearDown keeps the same
        // order.
        Config().Maps2.Parse(true);
        Config().Data.Parse(true);
        // Each file has its own short content, so a file saved under the wrong name or in the
        // wrong folder would be noticed.
        servidor.SetDocument("/f/m.rmap", "MAP");
        servidor.SetDocument("/f/d.gpx", "<gpx/>");
        servidor.SetDocument("/f/p.jpg", "JPG");
    }
    void TearDown() override {
        Config().Maps2.texto = mapas_antes.c_str();
        Config().Data.texto = datos_antes.c_str();
        Config().Maps2.Parse(true);
        Config().Data.Parse(true);
    }
    // Builds one line of a download list: number, target folder, address and file name. With "1",
    // "/documents/Maps/", "/f/m.rmap" and "m.rmap" it gives "1=/documents/Maps/|", the server's
    // address for /f/m.rmap, and "|m.rmap".
    std::string Fichero(const std::string& numero, const std::string& ruta, const std::string& f,
                        const std::string& nombre) {
        return numero + "=" + ruta + "|" + servidor.Url(f) + "|" + nombre + "\n";
    }
    test_support::LoopbackHttpServer servidor{{}};
    std::string mapas_antes, datos_antes;
};

TEST_F(DatosDemo, ListShowsSizesAndAChoiceDownloadsItsFilesIntoTheirFolders) {
    // One address serves both steps. The type in the query tells them apart: LISTA gives the
    // offer, and the key of an offered line gives the files behind it.
    servidor.SetHandler("/sarvikdata/", [this](const test_support::LoopbackHttpServer::Request& r) {
        test_support::LoopbackHttpServer::Answer a;
        if (r.path.find("&tipo=LISTA") != std::string::npos) {
            // This answer ends its lines with carriage return and line feed and the next one with
            // line feed alone, so both endings are read.
            a.body =
                "START=Orvandal SarvikData\r\n1=maps|Monaco|16385\r\n2=all|All|16384\r\nEND=Orvandal SarvikData\r\n";
        } else if (r.path.find("&tipo=all") != std::string::npos) {
            a.body = "START=Orvandal SarvikData\n" + Fichero("1", "/documents/Maps/", "/f/m.rmap", "m.rmap") +
                     Fichero("2", "/documents/Data/trips/", "/f/d.gpx", "d.gpx") +
                     Fichero("3", "/documents/Photos/", "/f/p.jpg", "p.jpg") + "END=Orvandal SarvikData\n";
        }
        return a;
    });
    visor->Lista_Datos_Demo();
    ASSERT_EQ(preguntas.size(), 1u) << (cajas.empty() ? "" : cajas[0]);
    // Sizes up to 16384 are shown in bytes and larger ones in whole Kb: 16385 divided by 1024
    // gives 16, so one byte more changes the unit.
    EXPECT_EQ(preguntas[0].opciones, (std::vector<std::string>{"Monaco (16 Kb)", "All (16384 bytes)"}));
    EXPECT_EQ(visor->PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionDatosDemo);
    const auto r = servidor.Received();
    ASSERT_FALSE(r.empty());
    EXPECT_NE(r[0].path.find("/sarvikdata/?version=300&Device_product=Sarvik_iphone&lang="), std::string::npos);

    // Choice 1 is the second offered line. Its key "all" becomes the type of the next request,
    // which brings the three files.
    EXPECT_TRUE(visor->Respuesta_Datos_Demo(1, 1)) << (cajas.empty() ? "" : cajas[0]);
    EXPECT_EQ(test_support::Slurp(dir + "/maps/m.rmap"), "MAP");
    // The start of the server path selects the configured data folder and the rest, "trips", is
    // kept below it. SetUp did not create that folder, so the download has to.
    EXPECT_EQ(test_support::Slurp(dir + "/data/trips/d.gpx"), "<gpx/>");
    EXPECT_FALSE(std::filesystem::exists(dir + "/maps/p.jpg")); // outside the table: passed over
    // A file with no matching folder is not an error: the call above returned true and no box was
    // shown.
    EXPECT_TRUE(cajas.empty());
}

TEST_F(DatosDemo, NamesThatLeaveTheirFolderAndMissingFilesFailWithoutWritingOutside) {
    servidor.SetHandler("/sarvikdata/", [this](const test_support::LoopbackHttpServer::Request&) {
        test_support::LoopbackHttpServer::Answer a;
        // Three bad lines, each for its own reason: a folder that climbs with "..", a file name
        // that does so, and an address the server does not know.
        a.body = "START=Orvandal SarvikData\n" + Fichero("1", "/documents/Maps/../../", "/f/m.rmap", "esc.rmap") +
                 Fichero("2", "/documents/Maps/", "/f/m.rmap", "../up.rmap") +
                 Fichero("3", "/documents/Maps/", "/f/missing", "gone.rmap") + "END=Orvandal SarvikData\n";
        return a;
    });
    DString error;
    EXPECT_FALSE(visor->Descarga_Datos_Demo("x", error));
    // The 404 belongs to the third line, so the two refused lines before it did not end the work
    // on the list.
    EXPECT_NE(std::string(error.c_str()).find("Error 404"), std::string::npos) << error.c_str();
    // This is where "../up.rmap" would land if it were joined to the maps folder as it stands.
    EXPECT_FALSE(std::filesystem::exists(dir + "/up.rmap"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/esc.rmap"));
    // A failed download leaves no file under the final name.
    EXPECT_FALSE(std::filesystem::exists(dir + "/maps/gone.rmap"));
}

TEST_F(DatosDemo, DamagedListsGiveTheirNumbers) {
    // The first list has both its marks but no entry between them and gives 5. The second has
    // entries but lacks the START line and gives 6.
    struct {
        const char* respuesta;
        int numero;
    } casos[] = {
        {"START=Orvandal SarvikData\nEND=Orvandal SarvikData", 5},
        {"1=a|b|1\n2=c|d|2\nEND=Orvandal SarvikData", 6},
    };
    for (const auto& c : casos) {
        servidor.SetDocument("/sarvikdata/", c.respuesta);
        cajas.clear();
        visor->Lista_Datos_Demo();
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_NE(cajas[0].find(std::to_string(c.numero)), std::string::npos) << cajas[0];
    }
    // Checked once after the loop, which covers both lists: a damaged one is reported and leads to
    // no question.
    EXPECT_TRUE(preguntas.empty());
}

// A friends service that knows only number 5. Position and open chat are switches for the test,
// and waiting for an unknown friend fails immediately, so no time is spent.
class AmigosPrueba : public TVisor_Orvandal_Comun::TAmigosNotificacion {
public:
    TElementoGPS* BuscaAmigo(int32_t id) override { return id == 5 ? &amigo : nullptr; }
    bool TienePosicion(TElementoGPS*) override { return posicion; }
    bool ChatAbierto(TElementoGPS*) override { return chat; }
    void Despierta() override { ++despertares; }
    bool EsperaAmigo(int32_t, TMonitorProc*) override { return false; }
    void AbreChat(TElementoGPS* a) override { chats.push_back(a); }
    TElementoGPS amigo{TTipoObjetoGPS(TVisor_Orvandal_Comun::kTipoAmigo), nullptr};
    bool posicion = false;
    bool chat = false;
    int despertares = 0;
    std::vector<TElementoGPS*> chats;
};

TEST_F(ViewerOnline, NotificationsShowTheFriendAsTheirLetterSays) {
    AmigosPrueba amigos;
    TVisor_Orvandal_Comun::SetAmigosNotificacion(&amigos);
    datos->SetFriends(std::make_unique<TElementoGPS>(OBJ_SINGLETON, nullptr));
    // The text is a letter followed by the friend's number, and anything after a comma does not
    // disturb the number. Without a position, C falls back to the properties.
    visor->Notificacion_Amigo("C5");
    ASSERT_EQ(front.propiedades.size(), 1u); // no position: its properties
    EXPECT_EQ(front.propiedades[0], &amigos.amigo);
    amigos.posicion = true;
    visor->Notificacion_Amigo("C5,look");
    // Now that the friend has a position, the same letter zooms to it instead of opening the
    // properties a second time.
    EXPECT_EQ(visor->zooms.size(), 1u);
    amigos.chat = true;
    // B wakes the friends service even when the chat is already open. Only the opening of the chat
    // depends on that.
    visor->Notificacion_Amigo("B5,hi");
    EXPECT_EQ(amigos.despertares, 1);
    EXPECT_TRUE(amigos.chats.empty()); // its chat is open already
    amigos.chat = false;
    visor->Notificacion_Amigo("B5,hi");
    EXPECT_EQ(amigos.chats.size(), 1u);
    // A letter without a number names nobody and must do nothing.
    visor->Notificacion_Amigo("C");
    visor->Notificacion_Amigo("D9"); // not in the list, and the wait gives up
    // Still the single entry from the first notification, so none of the later ones opened
    // properties.
    EXPECT_EQ(front.propiedades.size(), 1u);
}

TEST_F(ViewerOnline, FileExplorerOpensExistingFoldersAndTellsOfMissingPaths) {
    const std::string salida = P("args.txt");
    const std::string abridor = P("bin/xdg-open");
    std::filesystem::create_directories(dir + "/bin");
    std::filesystem::create_directories(dir + "/my maps");
    test_support::Spit(dir + "/my maps/a.rmap", "x");
    // A small script takes the place of the desktop opener and writes the number of its arguments
    // and then each one, separated by bars. It writes to a .part file and renames it, so the
    // waiting test cannot read a half-written result.
    test_support::Spit(abridor, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + salida + ".part\" && mv \"" + salida +
                                    ".part\" \"" + salida + "\"\n");
    ::chmod(abridor.c_str(), 0700);
    // The test's own folder comes first so that its script is the one found. The system folders
    // stay in the path because the script needs mv.
    test_support::ScopedEnv path("PATH", dir + "/bin:/usr/bin:/bin");
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved before it is compared.
    const std::string carpeta = std::filesystem::canonical(dir + "/my maps").string();
    // A plain folder, and a quoted file followed by a further argument. Both must open the folder
    // "my maps", so the quotes, the file name and the rest are taken off.
    for (const std::string& ruta : {dir + "/my maps", "\"" + dir + "/my maps/a.rmap\" /extra"}) {
        // The result of the first pass is removed, otherwise the wait would end at once on old
        // data.
        std::filesystem::remove(salida);
        ASSERT_TRUE(visor->Show_File_Explorer(ruta.c_str())) << ruta;
        ASSERT_TRUE(test_support::WaitUntil([&] { return std::filesystem::exists(salida); }, std::chrono::seconds(5)));
        // The leading 1 shows that the space in the folder name did not split the path into two
        // arguments.
        EXPECT_EQ(test_support::Slurp(salida), "1|" + carpeta + "|");
    }
    EXPECT_FALSE(visor->Show_File_Explorer((dir + "/nothing here").c_str()));
    // One error in total, so the two successful calls reported nothing.
    ASSERT_EQ(visor->errores.size(), 1u);
    EXPECT_FALSE(visor->errores[0].empty());
}

TEST_F(ViewerOnline, WeatherAnswerNamingNoPlaceIsNotRead) {
    static int leidas = 0;
    TVisor_Orvandal_Comun::SetLectorTiempo([](const std::string&) {
        ++leidas;
        return true;
    });
    // The answer is valid JSON but holds only an error, so it is refused before the reader is
    // called.
    EXPECT_FALSE(TVisor_Orvandal_Comun::Lee_Respuesta_Tiempo(R"({"response":{"error":{"type":"querynotfound"}}})"));
    EXPECT_EQ(leidas, 0);
    // The presence of the observation is enough to pass the answer on, even when it is empty. The
    // result is then the reader's.
    EXPECT_TRUE(TVisor_Orvandal_Comun::Lee_Respuesta_Tiempo(R"({"current_observation":{}})"));
    EXPECT_EQ(leidas, 1);
    TVisor_Orvandal_Comun::SetLectorTiempo(nullptr);
    const std::string url = TVisor_Orvandal_Comun::Url_Tiempo_Punto(43.7, 7.4).c_str();
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    // Coordinates are written with eight decimals, latitude first, so 43.7 becomes 43.70000000.
    EXPECT_NE(url.find("/api/9af0b1c6e2d7a548/geolookup/conditions/q/43.70000000,7.40000000.json"), std::string::npos)
        << url;
}

TEST_F(ViewerOnline, ContainerPlaysOnlyTheAlarmSoundOrAllButIt) {
    const std::vector<std::pair<int, std::string>> entradas = {{1, "RUC.WAV"}, {1, "bell.wav"}, {2, "a.jpg"},
                                                               {3, "x.dat"},   {6, "always"},   {4, "never"}};
    // The results are positions in the list of entries. With -3 only the sound RUC.WAV at position
    // 0 is left.
    EXPECT_EQ(TVisor_Orvandal_Comun::Entradas_A_Reproducir(entradas, 0, -3), (std::vector<int>{0}));
    // With -4 that sound is the one left out, while bell.wav, the picture and the entry of type 6
    // remain.
    EXPECT_EQ(TVisor_Orvandal_Comun::Entradas_A_Reproducir(entradas, 0, -4), (std::vector<int>{1, 2, 4}));
    // The entry of type 3 at position 3 appears only here, where the second argument is 5. The one
    // of type 4 at position 5 is in none of the four results.
    EXPECT_EQ(TVisor_Orvandal_Comun::Entradas_A_Reproducir(entradas, 5, -1), (std::vector<int>{0, 1, 2, 3, 4}));
    // With -2 both sounds drop out and the picture and the entry of type 6 stay.
    EXPECT_EQ(TVisor_Orvandal_Comun::Entradas_A_Reproducir(entradas, 0, -2), (std::vector<int>{2, 4}));
}

TEST_F(ViewerOnline, CachingMapsAlongATrackNeedsOneMapAndTheCache) {
    class ConMapas : public VisorPrueba {
    public:
        using VisorPrueba::VisorPrueba;
        // Reports the same element as many times as the test wants, since only the number of maps
        // in use matters here. The const_cast is needed because the method is const and the list
        // takes plain pointers.
        void Mapas_En_Uso(TVectorElementosGPS& m) const override {
            for (int i = 0; i < mapas; ++i)
                m.Inserta(const_cast<TElementoGPS*>(&mapa));
        }
        void Cachea_Tiles_Punto(TElementoGPS*, const TPuntoCoord&, int) override { ++pedidos; }
        int mapas = 2;
        int pedidos = 0;
        TElementoGPS mapa{OBJ_SINGLETON, nullptr};
    } v(datos.get());
    TTrack track;
    DString error;
    // Two maps in use are refused first, before the cache setting matters, with a text from the
    // language table.
    EXPECT_FALSE(v.Cache_Mapas_Track(&track, error));
    EXPECT_EQ(std::string(error.c_str()),
              Texto_Idioma_Seccion("DezorOZI", 343) ? Texto_Idioma_Seccion("DezorOZI", 343) : "");
    v.mapas = 1;
    Config().use_cache_webmaps = false;
    // Emptied so that the next comparison cannot be met by text left from the previous refusal.
    error = "";
    EXPECT_FALSE(v.Cache_Mapas_Track(&track, error));
    EXPECT_EQ(std::string(error.c_str()), "Cache of remote maps is disabled!");
    Config().use_cache_webmaps = true;
    // With one map and the cache enabled the call succeeds even for a track without points. It
    // just asks for no tiles.
    EXPECT_TRUE(v.Cache_Mapas_Track(&track, error));
    EXPECT_EQ(v.pedidos, 0); // an empty track: nothing to cache
}

TEST_F(ViewerOnline, LanguageFontQuestionIsAskedInTheGivenLanguage) {
    // Starts at a value that is none of the languages used here, so a question that was not asked
    // cannot pass for one asked in the right language.
    static int idioma_al_preguntar = -5;
    const int antes = Config().num_idioma;
    // Replaces the fixture's message box. The context is now the list of boxes itself and no
    // longer the fixture, so the cast inside differs.
    datos->SetCallbackMessageBox(
        [](void* c, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
            // The language is read while the question is on screen, because the call may change it
            // again afterwards.
            if (flags == 36) idioma_al_preguntar = Config().num_idioma;
            static_cast<std::vector<std::string>*>(c)->push_back(std::to_string(flags) + ":" + texto);
            return 7; // no
        },
        &cajas);
    Config().num_idioma = 3;
    // The current language is 3 and the argument names 1, so the switch to 1 comes before the
    // question, and the answer no leaves it there.
    visor->Descarga_Fuente_Idioma("1");
    EXPECT_EQ(idioma_al_preguntar, 1);
    EXPECT_EQ(int(Config().num_idioma), 1); // a no keeps the language of the argument
    ASSERT_EQ(cajas.size(), 1u);
    // Returning to the chosen language itself: asked in language 0; without the font it stays 0 and says so.
    cajas.clear();
    Config().num_idioma = 2;
    visor->Descarga_Fuente_Idioma("2");
    EXPECT_EQ(idioma_al_preguntar, 0);
    EXPECT_EQ(int(Config().num_idioma), 0);
    // Two boxes this time: the question and then the notice with flags 16.
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[1].rfind("16:", 0), 0u);
    // The language setting is shared with the other tests, so the value from before is restored.
    Config().num_idioma = antes;
}

} // namespace
