// The transfer, sharing, online-service and friends commands of the viewer's executors: the transfers with
// the GPS device around a paused live reading, the port search, the message box, the waypoint list saved
// under a new name, and the requests handed to the online services (a recording stand-in here).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "graphics/dib.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_types_table.h"
#include "model/interfaces/gps_transfers.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/data_set_double.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/service_commands.h"
#include "viewer/viewer_callbacks.h"
#include "waypoints/waypoint.h"
#include "viewer_test_fleet.h"
#include "waypoints/waypoint_list.h"

namespace {

// Transfer jobs that record what they were asked and whether the live reading ran meanwhile.
class TrabajosServicios : public TTrabajosGPS {
public:
    // Like the other jobs that end in Anota, this one transfers nothing: it leaves one entry in
    // hechos and returns 1.
    int EnviaWaypoints(TElementoGPS*, int) override { return Anota("waypoints"); }
    int EnviaTracks(const TVectorElementosGPS&) override {
        // The throw comes before Anota, so a failed track transfer leaves no entry in hechos or
        // gps_en_marcha. The other jobs ignore falla.
        if (falla) throw std::runtime_error("port lost");
        return Anota("tracks");
    }
    int EnviaRutas(TElementoGPS*, bool) override { return Anota("route"); }
    int Identifica(TDatosReceptor& d) override {
        // The two texts differ so that the identification test can find both in the message box,
        // as "Receiver 12" followed by "SN:SN42".
        d.textos[TDatosReceptor::kNombre] = "Receiver 12";
        d.textos[TDatosReceptor::kNumeroSerie] = "SN42";
        return Anota("identify");
    }
    int PonHoraGPS() override { return Anota("clock"); }
    int DetectaPuerto(int slot, DString& mensaje) override {
        mensaje = "Found on COM3";
        // The slot goes into the recorded text, so a search started on a slot other than 0 would
        // fail the comparison with "search 0".
        return Anota(slot == 0 ? "search 0" : "search other");
    }
    // This check and RutaConPuntos answer without recording, so hechos holds the jobs alone and
    // the tests can compare the whole vector.
    int CompruebaGPS(int) override { return 1; }
    bool RutaConPuntos() const override { return true; }
    // Adds one entry to each of the two vectors, so entry i of gps_en_marcha belongs to entry i of
    // hechos; they have to be cleared together.
    int Anota(const char* que) {
        hechos.push_back(que);
        // Samples fleet source 0 at the moment the job runs, which is the only time the pause can
        // be seen. Without a fleet the sample is false.
        gps_en_marcha.push_back(flota && flota->FuenteActiva(0));
        return 1;
    }
    std::vector<std::string> hechos;
    std::vector<bool> gps_en_marcha;
    // Not owned. It stays null for the jobs made in the fallback test, which is why Anota checks
    // it before use.
    viewer_test::FlotaConmutada* flota = nullptr;
    bool falla = false;
};

// The online services, recorded.
class ServiciosGrabados : public TServiciosOnlineVisor {
public:
    bool PeticionCuenta(TVisor_Orvandal_Comun&, const char* a) override { return Anota("account 1", a); }
    bool PeticionCuenta2(TVisor_Orvandal_Comun&, const char* a) override { return Anota("account 2", a); }
    void CierraSesion(TVisor_Orvandal_Comun&, const char* s) override { Anota("logout", s); }
    // The comparison comes first, so a call for an element other than proveedor returns false and
    // records nothing.
    bool OlvidaProveedor(TElementoGPS* e, const char* s) override { return e == proveedor && Anota("forget", s); }
    bool SubeNube(TVisor_Orvandal_Comun&, const char* fichero, const char* carpeta, DString& error) override {
        // Recorded before the outcome is decided, so a refused upload still shows up in hechos;
        // file and folder are joined as "file -> folder".
        Anota("upload", (std::string(fichero) + " -> " + carpeta).c_str());
        if (!bien) error = "quota exceeded";
        return bien;
    }
    bool HayDescargaRadares(TElementoGPS*) override { return true; }
    bool DescargaRadares(TElementoGPS*, DString& error) override {
        Anota("radars", "");
        if (!bien) error = "server down";
        return bien;
    }
    bool PeticionProveedor(TElementoGPS*, const char* t) override { return Anota("provider", t); }
    bool HayRedSocial(TVisor_Orvandal_Comun&) override { return red_social; }
    bool PublicaImagen(TVisor_Orvandal_Comun&, TDibIG* imagen, const char* t, DString& error) override {
        Anota("wall", t);
        // Only the address is kept, for the test to compare with the image it passed; the image is
        // not read or owned here.
        publicada = imagen;
        if (!bien) error = "not connected";
        return bien;
    }
    bool PaginaRedSocial(TVisor_Orvandal_Comun&, DString& error) override {
        Anota("page", "");
        if (!bien) error = "no page";
        return bien;
    }
    // Writes "what: argument", with a null argument written as empty, so a logout without text
    // reads "logout: ". The constant true doubles as the result of the requests that cannot fail
    // here.
    bool Anota(const char* que, const char* con) {
        hechos.push_back(std::string(que) + ": " + (con ? con : ""));
        return true;
    }
    std::vector<std::string> hechos;
    TElementoGPS* proveedor = nullptr;
    TDibIG* publicada = nullptr;
    // Set to false, it makes the upload, the radar download, the wall post and the page fail, each
    // with its own error text. The account, logout and provider requests do not look at it.
    bool bien = true;
    bool red_social = true;
};

// Keeps the name of each reported event in a vector that belongs to the fixture and drops the
// second argument. The data set owns the reporter, so the tests read the vector rather than the
// reporter.
class ReportadorServicios : public TReportadorUsoBase {
public:
    explicit ReportadorServicios(std::vector<std::string>* eventos) : eventos_(eventos) {}
    void Reporta(const char* evento, const char*) override { eventos_->push_back(evento); }

private:
    std::vector<std::string>* eventos_;
};

// A viewer that counts the resumptions instead of carrying them out and collects the error texts
// instead of showing them. As nothing is really resumed, a test that needs the live reading on
// again must set the fleet's activas itself.
class VisorServiciosComun : public TVisor_Orvandal_Comun {
public:
    using TVisor_Orvandal_Comun::TVisor_Orvandal_Comun;
    bool Reanuda_MovingMap() override {
        ++reanudaciones;
        return true;
    }
    std::vector<std::string> errores;
    int reanudaciones = 0;

protected:
    // A null text is kept as an empty string, so each call leaves one entry.
    void ShowError(const char* texto) override { errores.emplace_back(texto ? texto : ""); }
};

// Declared ahead of the fixture because its constructor registers this function, while the body
// needs the complete fixture class.
int CajaServicios(void* c, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*);

// Joins a data set with a switchable fleet, the counting viewer and the recording doubles.
// Commands go in through Ejecuta, and the effects are read back from trabajos, servicios, cajas,
// eventos and the viewer's own counters.
class ServiceCommands : public test_support::TempFolderTest {
protected:
    ServiceCommands() {
        // The fleet creator is replaced only while the data set is built and put back straight
        // after, so data sets made later in the process get the creator that was registered
        // before.
        RegistraCreadorVecino(TVecinoDatos::Flota, viewer_test::CreaFlotaConmutada);
        datos = std::make_unique<TDatosSinVista>(nullptr);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes);
        visor = std::make_unique<VisorServiciosComun>(datos.get());
        auto t = std::make_unique<TrabajosServicios>();
        // The plain pointer has to be taken before the move below hands the jobs to the data set;
        // the tests use it to read the records and to set falla.
        trabajos = t.get();
        trabajos->flota = &Flota();
        datos->SetTrabajosGPS(std::move(t));
        // The fixture passes itself as the context, which CajaServicios casts back to reach cajas
        // and respuesta.
        datos->SetCallbackMessageBox(CajaServicios, this);
        datos->SetReportadorUso(std::make_unique<ReportadorServicios>(&eventos));
        SetServiciosOnline(&servicios);
    }
    ~ServiceCommands() override {
        // The services pointer, the login handler and the folder setting outlive the fixture. The
        // first would otherwise point at the destroyed servicios member, and the others would
        // carry over into the next test.
        SetServiciosOnline(nullptr);
        TVisor_Orvandal_Comun::SetLoginCuentaWeb(nullptr);
        Config().DropBoxPath = dropbox_antes.c_str();
    }

public:
    // One entry for each message box, as "flags:title:text". It is public, like respuesta, because
    // the free function CajaServicios uses both.
    std::vector<std::string> cajas;
    int respuesta = 6; // "yes"

protected:
    // The unchecked cast holds only because the constructor registered CreaFlotaConmutada before
    // building the data set.
    viewer_test::FlotaConmutada& Flota() { return static_cast<viewer_test::FlotaConmutada&>(datos->Flota()); }
    // Wraps the number, the text argument and the element in a command record and runs it through
    // the viewer's general entry point, so the tests also cover the way from a command number to
    // its handler.
    bool Ejecuta(int comanda, const char* arg = "", TElementoGPS* e = nullptr) {
        TCommandOrvandaladv r(comanda, arg, e);
        return visor->Ejecuta_Comanda_Elemento(r);
    }
    // A waypoint list, a route and a track in the data set, each with points.
    void ConDatos() {
        auto* lista = new TBalizas(nullptr);
        auto* b = new TBaliza(nullptr);
        b->SetSubString(TBaliza::kNombre, "home");
        lista->Inserta(b, -1, false);
        DString error;
        // A fatal assertion leaves only this helper, not the test that called it, so after a
        // failure here the test goes on with part of the data.
        ASSERT_TRUE(datos->Anyade_Objeto(lista, error)) << error.c_str();
        auto* ruta = new TRuta;
        for (int i = 0; i < 2; ++i) {
            TPuntoCoord p;
            // Longitude comes first: the two points are at 7.420 and 7.421 degrees, about 80 m
            // apart at this latitude.
            p.De_Doubles(7.42 + 0.001 * i, 43.73);
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, ""));
        }
        ASSERT_TRUE(datos->Anyade_Objeto(ruta, error)) << error.c_str();
        auto* track = new TTrack();
        for (int i = 0; i < 2; ++i) {
            TPuntVol v;
            v.punto.De_Doubles(7.42 + i * 0.001, 43.73);
            // The second point comes 60 seconds after the first, at 100060 against 100000.
            v.tiempo = 1.0e5 + i * 60.0;
            track->Anyade_Punto_Temps(v, 900.0);
        }
        ASSERT_TRUE(datos->Anyade_Objeto(track, error)) << error.c_str();
    }

    // Member initializers run before the constructor body, so this holds the creator that was
    // registered before the swap.
    TCreadorVecino flota_antes = CreadorVecino(TVecinoDatos::Flota);
    // A copy of the text, so the old value survives when a test assigns a new folder to the
    // setting.
    std::string dropbox_antes = Config().DropBoxPath.d_str().c_str();
    std::unique_ptr<TDatosSinVista> datos;
    // Declared after datos and therefore destroyed before it, as the viewer was built with a plain
    // pointer to that data set.
    std::unique_ptr<VisorServiciosComun> visor;
    TrabajosServicios* trabajos = nullptr;
    ServiciosGrabados servicios;
    std::vector<std::string> eventos;
};

// Stands in for the message box: it notes the call in the fixture and at once returns the answer
// the test has chosen. Null texts are written as empty.
int CajaServicios(void* c, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*) {
    auto* t = static_cast<ServiceCommands*>(c);
    t->cajas.push_back(std::to_string(flags) + ":" + (titulo ? titulo : "") + ":" + (texto ? texto : ""));
    return t->respuesta;
}

// Read when used: the language loaded by an earlier test of the same process may have changed it.
std::string CaptionServicios() {
    return IdiomaGPS().gps[1].c_str();
}

TEST_F(ServiceCommands, TransfersPauseTheLiveReadingAndResumeIt) {
    ConDatos();
    // Pairs each transfer command with the one job it must start.
    const struct {
        int comanda;
        const char* trabajo;
    } casos[] = {{COMANDA_ENVIAR_BALIZAS, "waypoints"},
                 {COMANDA_ENVIAR_RUTAS, "route"},
                 {COMANDA_ENVIAR_TRACKS, "tracks"},
                 {COMANDA_IDENTIFICAR_GPS, "identify"},
                 {COMANDA_HORA_DE_GPS, "clock"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comanda);
        trabajos->hechos.clear();
        trabajos->gps_en_marcha.clear();
        visor->reanudaciones = 0;
        // Switched on again in each round, because the transfer before stopped the reading and the
        // viewer here only counts the resumption.
        Flota().activas = {0};
        EXPECT_TRUE(Ejecuta(c.comanda));
        // Fatal on purpose: a match means exactly one job ran, so entry 0 of gps_en_marcha exists
        // for the next check.
        ASSERT_EQ(trabajos->hechos, std::vector<std::string>{c.trabajo});
        EXPECT_FALSE(trabajos->gps_en_marcha[0]) << "the live reading runs during the transfer";
        EXPECT_EQ(visor->reanudaciones, 1);
    }
    // The receiver's identity is shown.
    ASSERT_FALSE(cajas.empty());
    // The clock command runs after the identification, so finding the identity in the last box
    // also shows that setting the clock opened no box of its own.
    EXPECT_NE(cajas.back().find("Receiver 12\r\n SN:SN42"), std::string::npos) << cajas.back();
}

TEST_F(ServiceCommands, WithTheLiveReadingOffATransferLeavesItOff) {
    ConDatos();
    Flota().activas.clear();
    EXPECT_TRUE(Ejecuta(COMANDA_ENVIAR_TRACKS));
    EXPECT_EQ(trabajos->hechos, std::vector<std::string>{"tracks"});
    // The job itself still runs; what must not happen is a resumption, which would start a reading
    // that was not running before.
    EXPECT_EQ(visor->reanudaciones, 0);
}

TEST_F(ServiceCommands, AFailingTransferStillResumesTheLiveReading) {
    ConDatos();
    Flota().activas = {0};
    trabajos->falla = true;
    // The exception has to reach the caller with its type unchanged, and the resumption must have
    // run on the way out. A resumption placed only after a successful job would leave the count
    // below at 0.
    EXPECT_THROW(visor->Transferencia_GPS(COMANDA_ENVIAR_TRACKS), std::runtime_error);
    EXPECT_EQ(visor->reanudaciones, 1);
}

TEST_F(ServiceCommands, PortSearchShowsWhatItFound) {
    EXPECT_TRUE(Ejecuta(COMANDA_INFO_PUERTO_GPS));
    EXPECT_EQ(trabajos->hechos, std::vector<std::string>{"search 0"});
    ASSERT_EQ(cajas.size(), 1u);
    // The number before the first colon is the flags value the box was called with, so the entry
    // pins flags, title and text together.
    EXPECT_EQ(cajas[0], "4096:" + CaptionServicios() + ":Found on COM3");
}

TEST_F(ServiceCommands, TextCommandShowsItsArgument) {
    EXPECT_TRUE(Ejecuta(COMANDA_MOSTRAR_TEXTO, "Route ready"));
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0], "0:" + CaptionServicios() + ":Route ready");
}

TEST_F(ServiceCommands, FollowWithTheFleetInactiveDropsTheFollowedElement) {
    TElementoGPS seguido(OBJ_SINGLETON, nullptr);
    visor->SetElementoFoco(&seguido);
    EXPECT_TRUE(Ejecuta(COMANDA_SEGUIR_MOVIL_ACTUAL));
    // The element is a local of this test, so a cleared focus also means the fixture's viewer does
    // not keep its address after the test returns.
    EXPECT_EQ(visor->ElementoFoco(), nullptr);
}

TEST_F(ServiceCommands, AccountRequestsAndLogoutReachTheServices) {
    TElementoGPS proveedor(OBJ_SINGLETON, nullptr);
    servicios.proveedor = &proveedor;
    EXPECT_TRUE(Ejecuta(COMANDA_CUENTA_PETICION, "/pwd=secret /name=Ann"));
    EXPECT_TRUE(Ejecuta(COMANDA_CUENTA_PETICION_2, "/x=1"));
    // With the provider's element the command makes two requests, the logout and then the
    // forgetting. The next call passes no element and must leave only a logout with empty text.
    EXPECT_TRUE(Ejecuta(COMANDA_CERRAR_SESION, "Dropbox", &proveedor));
    EXPECT_TRUE(Ejecuta(COMANDA_CERRAR_SESION, ""));
    const std::vector<std::string> esperado = {"account 1: /pwd=secret /name=Ann", "account 2: /x=1", "logout: Dropbox",
                                               "forget: Dropbox", "logout: "};
    EXPECT_EQ(servicios.hechos, esperado);
}

TEST_F(ServiceCommands, WebLoginHandsTheOptionsWithTheEndMark) {
    // Static so that the lambda can use it without a capture. It keeps its contents between runs
    // in one process, hence the clear that follows.
    static std::vector<std::string> opciones;
    opciones.clear();
    TVisor_Orvandal_Comun::SetLoginCuentaWeb([](TVisor_Orvandal_Comun&, const char* o, DString&) {
        opciones.emplace_back(o);
        return true;
    });
    EXPECT_TRUE(Ejecuta(COMANDA_LOGIN_CUENTA_WEB, "/next=3"));
    EXPECT_TRUE(Ejecuta(COMANDA_LOGIN_CUENTA_WEB, "/userCancelled"));
    // One entry for two commands: "/next=3" arrives with "!@" added, while "/userCancelled" never
    // reaches the handler and only marks the login as cancelled.
    EXPECT_EQ(opciones, std::vector<std::string>{"/next=3!@"});
    EXPECT_TRUE(visor->LoginCancelado());
}

TEST_F(ServiceCommands, CloudUploadOfTheArgumentsFile) {
    Config().DropBoxPath = "/Orvan";
    // The file name runs from "/fitx=" up to the "!@" mark, which gives "/data/walk.gpx"; the
    // option after it must not end up in the name. The target folder comes from the setting above.
    EXPECT_TRUE(Ejecuta(COMANDA_SUBIR_A_NUBE, "/fitx=/data/walk.gpx!@ /other=1"));
    EXPECT_EQ(servicios.hechos, std::vector<std::string>{"upload: /data/walk.gpx -> /Orvan"});
    EXPECT_EQ(eventos, std::vector<std::string>{"DropBoxFileUploaded"});
    EXPECT_TRUE(visor->errores.empty());

    // A failure shows the service's text and reports nothing.
    servicios.bien = false;
    // The command still returns true when the service fails: the result says that the command was
    // handled, not that the upload worked.
    EXPECT_TRUE(Ejecuta(COMANDA_SUBIR_A_NUBE, "/fitx=/data/walk.gpx!@"));
    EXPECT_EQ(visor->errores, std::vector<std::string>{"quota exceeded"});
    // The one event is left from the first upload, so the failed one added none.
    EXPECT_EQ(eventos.size(), 1u);

    // No file named: nothing.
    servicios.hechos.clear();
    EXPECT_TRUE(Ejecuta(COMANDA_SUBIR_A_NUBE, "/other=1"));
    EXPECT_TRUE(servicios.hechos.empty());
}

TEST_F(ServiceCommands, SpeedCameraDownloadAsksFirstAndTellsTheOutcome) {
    const std::string pregunta = IdiomaGPS().menu[1141].c_str();
    // No remote data: asked, nothing downloaded.
    EXPECT_TRUE(Ejecuta(COMANDA_DESCARGAR_RADARES));
    // The answer here is still "yes" and the services offer a download, so it is the missing
    // remote data alone that stops it.
    EXPECT_EQ(cajas, std::vector<std::string>{"36:" + CaptionServicios() + ":" + pregunta});
    EXPECT_TRUE(servicios.hechos.empty());

    // From here on the user's answer decides, as the data set now has remote data.
    datos->SetRemoteData(std::make_unique<TElementoGPS>(OBJ_SINGLETON, nullptr));
    respuesta = 7; // no
    cajas.clear();
    EXPECT_TRUE(Ejecuta(COMANDA_DESCARGAR_RADARES));
    EXPECT_EQ(cajas.size(), 1u);
    EXPECT_TRUE(servicios.hechos.empty());

    respuesta = 6;
    cajas.clear();
    EXPECT_TRUE(Ejecuta(COMANDA_DESCARGAR_RADARES));
    EXPECT_EQ(servicios.hechos, std::vector<std::string>{"radars: "});
    // The question comes first and the outcome second, and the size must be certain before entry 1
    // is read.
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[1], "16:" + CaptionServicios() + ":" + IdiomaGPS().menu[1142].c_str());

    servicios.bien = false;
    cajas.clear();
    EXPECT_TRUE(Ejecuta(COMANDA_DESCARGAR_RADARES));
    ASSERT_EQ(cajas.size(), 2u);
    // On failure the service's own text follows the program's message on a new line, inside the
    // same box.
    EXPECT_EQ(cajas[1], "16:" + CaptionServicios() + ":" + IdiomaGPS().menu[1143].c_str() + "\r\nserver down");
}

TEST_F(ServiceCommands, RemoteProviderRequestGoesToTheRemoteData) {
    EXPECT_TRUE(Ejecuta(COMANDA_PROVEEDOR_REMOTO, "/providerId=maps!@"));
    EXPECT_TRUE(servicios.hechos.empty()) << "no remote data: nothing";
    datos->SetRemoteData(std::make_unique<TElementoGPS>(OBJ_SINGLETON, nullptr));
    EXPECT_TRUE(Ejecuta(COMANDA_PROVEEDOR_REMOTO, "/providerId=maps!@"));
    // The provider gets the argument whole, with its end mark, whereas the cloud upload takes the
    // file name out of it.
    EXPECT_EQ(servicios.hechos, std::vector<std::string>{"provider: /providerId=maps!@"});
}

TEST_F(ServiceCommands, SocialNetworkPostAndPage) {
    EXPECT_TRUE(Ejecuta(COMANDA_CAPTURA_AL_MURO));
    EXPECT_TRUE(Ejecuta(COMANDA_LUGARES_SOCIAL));
    // The screenshot carries no caption: nothing the user did not write is published in their name.
    EXPECT_EQ(servicios.hechos, (std::vector<std::string>{"wall: ", "page: "}));
    TDibIG captura;
    visor->Click_Command_Facebook_ScreenshotWall(&captura);
    // Compares addresses: the image given to the viewer must reach the service as the same object,
    // not as a copy.
    EXPECT_EQ(servicios.publicada, &captura);
    EXPECT_EQ(servicios.hechos.back(), "wall: ");
    servicios.hechos.pop_back();
    servicios.bien = false;
    EXPECT_TRUE(Ejecuta(COMANDA_CAPTURA_AL_MURO));
    EXPECT_TRUE(Ejecuta(COMANDA_LUGARES_SOCIAL));
    // Each failed command shows its own service text once, in the order the commands ran.
    EXPECT_EQ(visor->errores, (std::vector<std::string>{"not connected", "no page"}));
    // Without the social-network element nothing is tried.
    servicios.red_social = false;
    servicios.hechos.clear();
    EXPECT_TRUE(Ejecuta(COMANDA_CAPTURA_AL_MURO));
    EXPECT_TRUE(servicios.hechos.empty());
}

// What the file page was asked for: the proposed name.
std::vector<std::string> g_nombres_servicios;
// Stands in for the file page: it notes the proposed name and returns without choosing a file. The
// test gives the answer later through Respuesta_Guarda_Como, so asking and writing can be checked
// apart.
int PaginaFicherosServicios(void*, TOpenFileNameOrvan& p) {
    g_nombres_servicios.emplace_back(p.nombre.c_str());
    return 1;
}

TEST_F(ServiceCommands, AForeignWaypointListIsSavedAsOurOwnFile) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    g_nombres_servicios.clear();
    visor->Callbacks().file_open.Set(&PaginaFicherosServicios, nullptr);
    auto* lista = new TBalizas(nullptr);
    DString error;
    const std::string origen = std::string(test_support::TestDataFolder()) + "/waypoints/ozi.wpt";
    ASSERT_TRUE(lista->LoadByExtension(TStringNomFitx(origen.c_str()), error, nullptr, false)) << error.c_str();
    // A precondition: if the list were not of the foreign kind to begin with, the later check that
    // it no longer is would prove nothing.
    ASSERT_TRUE(lista->EsOzi());
    ASSERT_TRUE(datos->Anyade_Objeto(lista, error)) << error.c_str();
    const int puntos = lista->Count();

    EXPECT_TRUE(Ejecuta(COMANDA_GUARDAR_BALIZAS_COMO, "", lista));
    ASSERT_EQ(g_nombres_servicios.size(), 1u);
    // Checked before any answer is given, so the list already changes kind when the command runs,
    // not when the file is written.
    EXPECT_FALSE(lista->EsOzi());
    const std::string destino = P("copy.wpt");
    visor->Respuesta_Guarda_Como(1, destino.c_str(), 1);
    ASSERT_TRUE(std::filesystem::exists(destino)) << "the list was not written";
    // Read back into a fresh list, so the count comes from the written file and not from the list
    // in memory.
    TBalizas leida(nullptr);
    ASSERT_TRUE(leida.LoadByExtension(TStringNomFitx(destino.c_str()), error, nullptr, false)) << error.c_str();
    EXPECT_EQ(leida.Count(), puntos);
}

TEST_F(ServiceCommands, ShareMakesSureTheFileIsSaved) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    TVisor_OrvandalDuvari v;
    TDatos_Orvandal_Duvari d(&v);
    // The viewer exists before the data set that takes it, so the link back has to be made by
    // hand.
    v.SetDatos(&d);
    d.SetCallbackMessageBox(CajaServicios, this);
    auto* lista = new TBalizas(nullptr);
    auto* b = new TBaliza(nullptr);
    b->SetSubString(TBaliza::kNombre, "home");
    lista->Inserta(b, -1, false);
    const std::string fichero = P("shared.wpt");
    lista->SetNombre(TStringNomFitx(fichero.c_str()));
    // Not new but modified: the list already has a file name and holds unsaved changes, which is
    // the case where sharing must write the file first.
    lista->PonFlag(TElementoGPS::kFlagNuevo, false);
    lista->PonFlag(TElementoGPS::kFlagModificado, true);
    DString error;
    ASSERT_TRUE(d.Anyade_Objeto(lista, error)) << error.c_str();
    TCommandOrvandaladv r(COMANDA_COMPARTIR_FICHERO, "", lista);
    EXPECT_TRUE(v.Ejecuta_Comanda_Elemento(r));
    // The list only received this name and was not saved by the test, so the file can only come
    // from the command.
    EXPECT_TRUE(std::filesystem::exists(fichero));
    EXPECT_FALSE(lista->Modificado());
    // The data set is declared after the viewer and so destroyed first; detaching it keeps the
    // viewer from holding a pointer to a destroyed object.
    v.SetDatos(nullptr);
}

// The device viewer with no online service, no friends service and no data: every number of this part is
// taken by a handler (doing nothing when what it needs is missing) instead of ending in the fallback.
TEST_F(ServiceCommands, NoNumberOfThisPartEndsInTheFallback) {
    // Undoes what the fixture's constructor set, so the handlers run without any online services.
    SetServiciosOnline(nullptr);
    const int numeros[] = {1005, 1006, 1014, 1012, 1010,  1025,  407,  2639, 2619, 684,  1517, 3304, 3305, 155,  1516,
                           200,  3212, 3067, 3206, 50003, 50004, 3201, 3202, 3209, 3214, 3235, 3301, 3302, 3303, 50000};
    for (int n : numeros) {
        // One log for each number, so that a message left by one command cannot be found when
        // another is checked.
        const std::string log = dir + "/log" + std::to_string(n) + ".txt";
        {
            // Declared first in the block and so destroyed last: it also covers the end of the
            // viewer and the data set, and the capture is over before the log is read below.
            test_support::CapturedProgramLog captura(log);
            TVisor_OrvandalDuvari v;
            TDatos_Orvandal_Duvari d(&v);
            v.SetDatos(&d);
            d.SetTrabajosGPS(std::make_unique<TrabajosServicios>());
            // Answers 7, "no", to each question, so no command goes on to an action that has to be
            // confirmed.
            d.SetCallbackMessageBox([](void*, const char*, const char*, uint32_t, int, TCallbackOrvan*) { return 7; },
                                    nullptr);
            TCommandOrvandaladv r(n, "", nullptr);
            // The result is not looked at, because whether the number ended in the fallback is
            // read from the log alone.
            v.Ejecuta_Comanda_Elemento(r);
            v.SetDatos(nullptr);
        }
        // For number 1005 the text looked for is "command 1005: not available yet".
        const std::string marca = "command " + std::to_string(n) + ": not available yet";
        EXPECT_EQ(test_support::Slurp(log).find(marca), std::string::npos) << test_support::Slurp(log);
    }
}

} // namespace
