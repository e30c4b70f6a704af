// The transfer jobs on a device slot whose protocol is Garmin: the job connects the slot's protocol on
// the slot's port, performs its one operation against the scripted receiver and answers what came of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "garmin_fake_receiver.h"
#include "gps/gps_transfer_jobs.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/elements/element_root.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"

namespace {

using test_support::ReceptorGarminFalso;

// Puts a whole transfer chain together for one test: device slot, pseudo-terminal, scripted
// receiver, data set and jobs. Slots 0 and 1 live in the process-wide configuration, so the
// constructor copies both before changing slot 0 and the destructor writes the copies back. Tests
// read the outcome in three places: the job's return value, the packets in `receptor` and the
// message texts in `cajas`.
class GarminJobs : public test_support::TempFolderTest {
protected:
    GarminJobs() {
        // A function-local static runs its initialiser once per process, so later tests of this
        // fixture reuse the loaded texts and still check that the load succeeded.
        static const bool cargado = [] {
            DString error;
            return IdiomaGPS().Init2(0, error);
        }();
        EXPECT_TRUE(cargado);
        EXPECT_TRUE(pty.Ok());
        for (int slot = 0; slot < 2; ++slot) {
            // A slot may have no port record yet. One is created first, because the copy on the
            // next line and the one in the destructor both go through the pointer.
            if (Config().GetComPort(slot) == nullptr) Config().SetComPort(new TConfigPuerto(&Config()), slot);
            antes[slot] = *Config().GetComPort(slot);
        }
        Pon(0, 0, "Garmin");
        Config().Comm_Timeout_Garmin = 300;
        // The protocol list is set before the pseudo-terminal's thread starts to call the
        // receiver. Later changes go through `Guion`, since that thread may be reading the script
        // by then.
        receptor.protocolos = ReceptorGarminFalso::Protocolos({"L001", "A100", "D108", "A201", "D202", "D210"});
        pty.Atiende([this](const std::string& b) { return receptor.Responde(b); });
        // The callback is a plain function pointer and its lambda can capture nothing, so the
        // fixture travels as the context pointer. Answering 1 lets the job go on without a person
        // at the screen.
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
                static_cast<GarminJobs*>(c)->cajas.push_back(texto);
                return 1;
            },
            this);
    }
    ~GarminJobs() override {
        for (int slot = 0; slot < 2; ++slot)
            *Config().GetComPort(slot) = antes[slot];
        Config().Comm_Timeout_Garmin = 500;
    }
    static void Pon(int slot, int puerto, const char* protocolo) {
        TConfigPuerto* r = Config().GetComPort(slot);
        r->puerto = puerto;
        r->velocidad = 9600;
        r->nombre_protocolo = protocolo;
    }

    ReceptorGarminFalso receptor; // answers on the pseudo-terminal's thread: outlives it
    test_support::PseudoTerminal pty{dir};
    TConfigPuerto antes[2] = {TConfigPuerto(&Config()), TConfigPuerto(&Config())};
    std::vector<std::string> cajas;
    // The order of these three matters: the data set takes the root's address and the jobs take
    // the data set's, and destruction runs the other way round.
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TDatosCommLentos trabajos{&datos};
};

TEST_F(GarminJobs, WaypointsToSlotOneUseThatSlotsProtocolAndPort) {
    Pon(0, 5, "NMEA"); // a port without a device: using slot 0 would fail
    Pon(1, 0, "Garmin");
    TBalizas lista;
    TBaliza* b = lista.Anyade_Nueva();
    b->SetSubString(TBaliza::kNombre, "HOME");
    b->punto.De_Doubles(7.42, 43.73);
    // The second argument is the slot number, counted from 0, so 1 means the slot that was just
    // given port 0.
    EXPECT_EQ(trabajos.EnviaWaypoints(&lista, 1), 1) << trabajos.UltimoError().c_str();
    ASSERT_EQ(receptor.Recibidos(35).size(), 1u);
    EXPECT_NE(receptor.Recibidos(35)[0].datos.find("HOME"), std::string::npos);
    EXPECT_TRUE(cajas.empty());
}

// The facade's slow processes, recording the texts of the progress window.
class ServiciosGrabados : public TServiciosFachada {
public:
    bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char* progreso,
                               const char* titulo) override {
        mensajes.push_back(progreso != nullptr ? progreso : "");
        titulos.push_back(titulo != nullptr ? titulo : "");
        // Recording comes before the base class runs the process, so the texts are kept even when
        // the operation fails. Null texts are stored as empty strings, because a `std::string`
        // cannot be built from a null pointer.
        return TServiciosFachada::Ejecuta_Proceso_Lento(funcion, argumento, error, progreso, titulo);
    }
    std::vector<std::string> mensajes;
    std::vector<std::string> titulos;
};

TEST_F(GarminJobs, TheProgressWindowNamesTheOperationAndTheSlotsPort) {
    Pon(0, 5, "NMEA");
    Pon(1, 0, "Garmin");
    ServiciosGrabados servicios;
    SetServiciosFachada(&servicios);
    TBalizas lista;
    lista.Anyade_Nueva()->punto.De_Doubles(7.42, 43.73);
    const int respuesta = trabajos.EnviaWaypoints(&lista, 1);
    // The services object is a local variable, so it is taken out of the global pointer before the
    // first ASSERT, which could leave the test early and keep the pointer to a dead object.
    SetServiciosFachada(nullptr);
    EXPECT_EQ(respuesta, 1) << trabajos.UltimoError().c_str();
    ASSERT_EQ(servicios.mensajes.size(), 1u);
    std::string operacion = Texto_Idioma_Seccion("Menu", 35);
    // Menu texts carry '&' as the mark of the shortcut letter, which the window's message does not
    // show; it is removed before comparing.
    operacion.erase(std::remove(operacion.begin(), operacion.end(), '&'), operacion.end());
    const std::string& mensaje = servicios.mensajes[0];
    // `rfind` with position 0 can match at the start alone, so this is a prefix test: the
    // operation's name, then a line break.
    EXPECT_EQ(mensaje.rfind(operacion + "\r\n", 0), 0u) << mensaje;
    EXPECT_NE(mensaje.find(P("ttyUSB0")), std::string::npos) << mensaje; // the port by its device
    EXPECT_EQ(mensaje.find("COM"), std::string::npos) << mensaje;
    EXPECT_NE(mensaje.find("Garmin"), std::string::npos) << mensaje;
    std::string titulo = Texto_Idioma_Seccion("Menu", 39);
    titulo.erase(std::remove(titulo.begin(), titulo.end(), '&'), titulo.end());
    EXPECT_EQ(servicios.titulos[0], titulo);
}

TEST_F(GarminJobs, IdentifyFillsTheReceiverRecord) {
    TDatosReceptor r;
    EXPECT_EQ(trabajos.Identifica(r), 1) << trabajos.UltimoError().c_str();
    EXPECT_EQ(std::string(r.textos[TDatosReceptor::kNombre].c_str()), receptor.descripcion);
    EXPECT_EQ(std::string(r.textos[TDatosReceptor::kNumeroSerie].c_str()), "12345678");
    EXPECT_EQ(std::string(r.textos[TDatosReceptor::kProtocolo].c_str()), "Garmin");
}

TEST_F(GarminJobs, ARouteGoesUpWithItsHeaderAndLinks) {
    TRuta ruta;
    ruta.SetNombre(TStringNomFitx("/r/coast.rte"));
    TPuntoCoord p;
    p.De_Doubles(7.42, 43.73);
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, "A"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, "B"));
    EXPECT_EQ(trabajos.EnviaRutas(&ruta, trabajos.RutaConPuntos()), 1) << trabajos.UltimoError().c_str();
    EXPECT_EQ(receptor.Recibidos(29).size(), 1u);
    // Two points give two point packets and also two link packets, one link per point and not one
    // per gap between points.
    EXPECT_EQ(receptor.Recibidos(30).size(), 2u);
    EXPECT_EQ(receptor.Recibidos(98).size(), 2u);
}

TEST_F(GarminJobs, AFailedOperationIsShownAndAnswersZero) {
    receptor.Guion([&] { receptor.modo = ReceptorGarminFalso::Modo::kEco; });
    TDatosReceptor r;
    EXPECT_EQ(trabajos.Identifica(r), 0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0], Texto_Idioma_Seccion("Comunicaciones", 19));
}

TEST_F(GarminJobs, TheSpareOperationFailsAndSaysSo) {
    EXPECT_EQ(trabajos.Operacion12(), 0);
    EXPECT_EQ(std::string(trabajos.UltimoError().c_str()), std::string(TDatosCommLentos::kErrorNoSoportado) + "Garmin");
    EXPECT_EQ(cajas.size(), 1u);
    // Nothing reached the receiver, so the job refuses the operation without sending a packet.
    EXPECT_TRUE(receptor.Recibidos().empty());
}

TEST_F(GarminJobs, ATrackDownloadIntoAnEmptyListStartsWithOneTrack) {
    VectorP<TTrack> tracks(2, 2, true);
    // The value -1 goes in as "no track chosen" and has to come back untouched.
    int numero = -1;
    EXPECT_EQ(trabajos.RecibeTracks(tracks, true, numero), 1) << trabajos.UltimoError().c_str();
    ASSERT_EQ(tracks.Count(), 1);
    EXPECT_EQ(tracks[0]->NumPuntos(), 0);
    EXPECT_EQ(numero, -1); // the receiver lists no tracks: nothing to choose
}

TEST_F(GarminJobs, DownloadsReachTheDataSetsVectors) {
    TVectorElementosGPS listas(1, 1, false);
    EXPECT_EQ(trabajos.RecibeWaypoints(listas), 1) << trabajos.UltimoError().c_str();
    ASSERT_EQ(listas.Count(), 1);
    DString nombre;
    listas[0]->Nom__Elemento(nombre);
    const std::string base = Texto_Idioma_Seccion("Balizas", 11);
    EXPECT_EQ(std::string(nombre.c_str()).rfind(base + " ", 0), 0u) << nombre.c_str();
    // The test deletes the downloaded element itself. The vector was made with `false`, unlike the
    // track vectors elsewhere, which get `true` and are left to clean up.
    delete listas[0];
    TVectorElementosGPS rutas(1, 1, false);
    EXPECT_EQ(trabajos.RecibeRutas(rutas), 1) << trabajos.UltimoError().c_str();
    EXPECT_EQ(rutas.Count(), 0);
}

} // namespace
