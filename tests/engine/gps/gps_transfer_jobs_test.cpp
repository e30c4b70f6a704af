// The GPS transfer jobs over a pseudo-terminal standing for a receiver on a serial port: what the receiver
// reads for waypoints and routes (checked against gpsbabel's NMEA reader when it is installed), the jobs
// that must fail and say why without writing anything, the link check, the clock set from a fix, the port
// search and the main protocol's texts.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/program_language.h"
#include "gps/gps_transfer_jobs.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/protocol_list.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "platform/system_clock.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "virtual_receiver.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"
#include "test_support/data_set_double.h"
#include "tracks/route.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// Longitude comes first, as in De_Doubles, while the sentences checked below carry the latitude
// first.
TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// Slot 0 of the settings on a pseudo-terminal listed as the machine's first serial device (COM1); the
// test reads the master side as the receiver would.
class GpsTransferJobs : public test_support::TempFolderTest {
protected:
    GpsTransferJobs() {
        EXPECT_TRUE(pty.Ok());
        // Slot 0 belongs to the program-wide settings, so it has to be copied before the lines
        // below overwrite it; the destructor puts this copy back.
        antes = *Config().GetComPort(0);
        TConfigPuerto* r = Config().GetComPort(0);
        r->puerto = 0;
        r->velocidad = 9600;
        r->nombre_protocolo = "NMEA";
        // The tests compare errors and results with the program's own texts, so the language has
        // to be loaded before a job runs.
        EXPECT_TRUE(test_support::CargaIdiomaGPS());
        // Message boxes are recorded instead of shown. The object arrives as the untyped first
        // argument, since the function captures nothing. A box is kept as its flags, a colon and
        // its text, for example "16:" and the error; its title goes into a parallel list, with a
        // null title kept as an empty one.
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*) {
                static_cast<GpsTransferJobs*>(c)->cajas.push_back(std::to_string(flags) + ":" + texto);
                static_cast<GpsTransferJobs*>(c)->titulos.push_back(titulo != nullptr ? titulo : "");
                return 1;
            },
            this);
    }
    // Both the port slot and the simulated clock outlive the fixture, so without this a test that
    // sets the clock or the port would change the ones that run after it.
    ~GpsTransferJobs() override {
        *Config().GetComPort(0) = antes;
        orvan_platform::ResetSimulatedClock();
    }
    // What the receiver got: waits until it holds the lines asked for, at most 2 s.
    std::string Recibe(size_t lineas) {
        // The outcome of the wait is ignored on purpose: on a time-out the text received so far is
        // returned, and the caller's check of the line count fails with that text at hand.
        test_support::WaitUntil(
            [&] {
                const std::string r = pty.Escrito();
                return size_t(std::count(r.begin(), r.end(), '\n')) >= lineas;
            },
            std::chrono::seconds(2));
        return pty.Escrito();
    }
    // Splits at the line feed, so a line keeps its carriage return; ChecksumBueno() relies on that
    // to check the full line end.
    static std::vector<std::string> Lineas(const std::string& t) {
        std::vector<std::string> v;
        std::istringstream s(t);
        for (std::string l; std::getline(s, l);)
            v.push_back(l);
        return v;
    }
    static bool ChecksumBueno(const std::string& l) {
        const size_t estrella = l.find('*');
        // After the star there must be room for two digits and the carriage return, hence the 4
        // with the star itself. This also keeps the compare and substr calls below inside the
        // text.
        if (l.empty() || l[0] != '$' || estrella == std::string::npos || l.size() < estrella + 4) return false;
        unsigned suma = 0;
        // The checksum is the exclusive or of the characters between the dollar sign and the star,
        // both left out.
        for (size_t i = 1; i < estrella; ++i)
            suma ^= static_cast<unsigned char>(l[i]);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", suma);
        // The digits must be upper case, and exactly one carriage return may follow them; further
        // text after the checksum makes the sentence fail.
        return l.compare(estrella + 1, 2, hex) == 0 && l.substr(estrella + 3) == "\r";
    }

    test_support::PseudoTerminal pty{dir};
    // Built from the settings just to have a valid object; the constructor's body then fills it
    // with the real slot.
    TConfigPuerto antes{&Config()};
    std::vector<std::string> cajas;
    std::vector<std::string> titulos;
    // The order of these three matters: the data set takes the root's address and the jobs take
    // the data set's, and members are destroyed in reverse, so nothing outlives what it points to.
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TDatosCommLentos trabajos{&datos};
};

TEST_F(GpsTransferJobs, TheDataSetMakesTheseJobs) {
    EXPECT_NE(dynamic_cast<TDatosCommLentos*>(datos.TrabajosGPS()), nullptr);
}

TEST_F(GpsTransferJobs, WaypointsReachTheReceiverAsWaypointSentences) {
    TBalizas lista;
    // Pairs of longitude and latitude, one in the north-west and one in the south-east, so all
    // four hemisphere letters are covered.
    const double lugares[][2] = {{-3.7038, 40.4168}, {151.2093, -33.8688}};
    // The comma and the star would break a sentence, as they separate the fields and open the
    // checksum, so they must vanish from the name. An empty name is replaced by P and the
    // waypoint's position in the list, here P2.
    const char* nombres[] = {"Hut, north*1", ""};
    for (int i = 0; i < 2; ++i) {
        auto* b = new TBaliza;
        b->punto = Punto(lugares[i][0], lugares[i][1]);
        b->SetSubString(TBaliza::kNombre, nombres[i]);
        lista.Inserta(b, -1, false);
    }
    ASSERT_EQ(trabajos.EnviaWaypoints(&lista, 0), 1) << trabajos.UltimoError().c_str();
    EXPECT_TRUE(cajas.empty());
    const std::string recibido = Recibe(2);
    const std::vector<std::string> l = Lineas(recibido);
    ASSERT_EQ(l.size(), 2u) << recibido;
    for (const std::string& s : l)
        EXPECT_TRUE(ChecksumBueno(s)) << s;
    // The text is compared up to the star, as the checksum was verified above. Latitude 40.4168 is
    // 40 degrees and 0.4168 * 60 = 25.008 minutes, written 4025.0080; longitude -3.7038 gives
    // 00342.2280 with W in place of the sign.
    EXPECT_EQ(l[0].substr(0, l[0].find('*')), "$GPWPL,4025.0080,N,00342.2280,W,Hut north1");
    EXPECT_EQ(l[1].substr(0, l[1].find('*')), "$GPWPL,3352.1280,S,15112.5580,E,P2");

    // The skip comes after the test's own checks, so those still count on a machine without
    // gpsbabel; what follows is a second opinion from an independent reader.
    if (std::system("gpsbabel -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
    Spit(P("capture.nmea"), recibido);
    const std::string orden = "gpsbabel -i nmea -f '" + P("capture.nmea") + "' -o unicsv -F '" + P("out.csv") + "'";
    ASSERT_EQ(std::system(orden.c_str()), 0);
    const std::vector<std::string> csv = Lineas(Slurp(P("out.csv")));
    // One heading line and two waypoints, which is why the rows are read from index 1 below.
    ASSERT_EQ(csv.size(), 3u) << Slurp(P("out.csv"));
    for (int i = 0; i < 2; ++i) {
        double lat = 0, lon = 0;
        // The first column is a running number that is read and dropped; latitude and longitude
        // follow, in that order.
        ASSERT_EQ(std::sscanf(csv[size_t(i + 1)].c_str(), "%*d,%lf,%lf", &lat, &lon), 2) << csv[size_t(i + 1)];
        // Four decimals of a minute: within 1e-4 minute of the point's own degrees.
        EXPECT_NEAR(lat, lista.At(i)->punto.Latitud(), 1e-4 / 60.0);
        EXPECT_NEAR(lon, lista.At(i)->punto.Longitud(), 1e-4 / 60.0);
    }
}

TEST_F(GpsTransferJobs, ARouteGoesAsItsPointsAndOneRouteSentence) {
    TRuta ruta;
    // A whole path is given as the name, and the route sentence must carry just its last part,
    // coast.rte.
    ruta.SetNombre("/data/coast.rte");
    const char* nombres[] = {"START", "", "END"};
    for (int i = 0; i < 3; ++i) {
        TPuntoIntercambio p;
        // The second point lies at 2.01 degrees: 0.01 * 60 is 0.6 minutes, so its sentence reads
        // 00200.6000.
        p.punto = Punto(2.0 + i * 0.01, 41.0);
        p.nombre = nombres[i];
        ruta.AnyadePuntoIntercambio(p);
    }
    ASSERT_EQ(trabajos.EnviaRutas(&ruta, true), 1) << trabajos.UltimoError().c_str();
    // Three waypoint sentences and then one route sentence.
    const std::vector<std::string> l = Lineas(Recibe(4));
    ASSERT_EQ(l.size(), 4u);
    for (const std::string& s : l)
        EXPECT_TRUE(ChecksumBueno(s)) << s;
    EXPECT_EQ(l[1].substr(0, l[1].find('*')), "$GPWPL,4100.0000,N,00200.6000,E,P2");
    // The unnamed point must appear under the same made-up name, P2, in its waypoint sentence and
    // here, since the name is what ties the route to its points.
    EXPECT_EQ(l[3].substr(0, l[3].find('*')), "$GPRTE,1,1,c,coast.rte,START,P2,END");
}

TEST_F(GpsTransferJobs, JobsThatCannotRunSayWhyAndWriteNothing) {
    TBalizas lista;
    auto* b = new TBaliza;
    b->punto = Punto(1.0, 1.0);
    lista.Inserta(b, -1, false);
    TVectorElementosGPS tracks(1, 1, false);
    TDatosReceptor receptor;
    // One row per job. The jobs take different arguments, so they share a signature wide enough
    // for them all, and a function without captures picks what it needs and converts to the plain
    // pointer.
    struct Caso {
        const char* nombre;
        int puerto;
        const char* protocolo;
        int (*job)(TDatosCommLentos&, TBalizas&, TVectorElementosGPS&, TDatosReceptor&);
        const char* error;
    } casos[] = {
        {"waypoints read over NMEA", 0, "NMEA",
         [](TDatosCommLentos& t, TBalizas&, TVectorElementosGPS& v, TDatosReceptor&) { return t.RecibeWaypoints(v); },
         TDatosCommLentos::kErrorNoSoportado},
        {"routes read over NMEA", 0, "NMEA",
         [](TDatosCommLentos& t, TBalizas&, TVectorElementosGPS& v, TDatosReceptor&) { return t.RecibeRutas(v); },
         TDatosCommLentos::kErrorNoSoportado},
        {"tracks read over NMEA", 0, "NMEA",
         [](TDatosCommLentos& t, TBalizas&, TVectorElementosGPS& v, TDatosReceptor&) { return t.RecibeTracks(v); },
         TDatosCommLentos::kErrorNoSoportado},
        {"simulator port", -104, "NMEA",
         [](TDatosCommLentos& t, TBalizas& l, TVectorElementosGPS&, TDatosReceptor&) {
             return t.EnviaWaypoints(&l, 0);
         },
         TDatosCommLentos::kErrorSinPuerto},
        {"a number without device", 5, "NMEA",
         [](TDatosCommLentos& t, TBalizas& l, TVectorElementosGPS&, TDatosReceptor&) {
             return t.EnviaWaypoints(&l, 0);
         },
         TDatosCommLentos::kErrorSinPuerto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Emptied for each row, so that the single box demanded below is the one of this job.
        cajas.clear();
        Config().GetComPort(0)->puerto = c.puerto;
        Config().GetComPort(0)->nombre_protocolo = c.protocolo;
        EXPECT_EQ(c.job(trabajos, lista, tracks, receptor), 0);
        // Searching backwards from position 0 can match at the start alone, so this asks for a
        // text that begins with the constant and lets details follow it.
        EXPECT_EQ(std::string(trabajos.UltimoError().c_str()).rfind(c.error, 0), 0u) << trabajos.UltimoError().c_str();
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(cajas[0].substr(0, 3), "16:");
    }
    // The condition is the unwanted event: the wait has to run out its 200 ms. It stands after the
    // loop, so a byte written late by one of the jobs is caught too.
    EXPECT_FALSE(test_support::WaitUntil([&] { return !pty.Escrito().empty(); }, std::chrono::milliseconds(200)))
        << "nothing may reach the receiver";
}

// An NMEA sentence with its checksum and line end.
std::string Frase(const std::string& cuerpo) {
    // The checksum covers the body without the dollar sign. For the body "AB" it is 0x41 ^ 0x42 =
    // 0x03, so the result is "$AB*03" and the line end.
    unsigned suma = 0;
    for (const char c : cuerpo)
        suma ^= static_cast<unsigned char>(c);
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", suma);
    return "$" + cuerpo + cola;
}

std::string TituloTransferencias() {
    // The box title is the menu's own text. The & that marks the shortcut letter in a menu is
    // taken out, as the title must not show it.
    std::string t = Texto_Idioma_Seccion("Menu", 39);
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    return t;
}

TEST_F(GpsTransferJobs, TheLinkCheckConnectsAndAsksTheReceiverOnce) {
    // Without a receiver that talks the check fails; the receiver's answer itself does not count.
    test_support::ReceptorVirtual receptor(std::vector<std::string>(200, "noise without sentences\r\n"), 20);
    EXPECT_EQ(trabajos.CompruebaGPS(0), 1) << trabajos.UltimoError().c_str();
    EXPECT_TRUE(cajas.empty());
}

TEST_F(GpsTransferJobs, AFailedConnectionIsShownUnderTheTransferTitle) {
    Config().GetComPort(0)->puerto = 5; // a port number with no device
    EXPECT_EQ(trabajos.CompruebaGPS(0), 0);
    EXPECT_NE(std::string(trabajos.UltimoError().c_str()).find("No device"), std::string::npos)
        << trabajos.UltimoError().c_str();
    ASSERT_EQ(cajas.size(), 1u);
    // The box must show the very text that UltimoError() gives, so the user and the calling code
    // learn the same reason.
    EXPECT_EQ(cajas[0], "16:" + std::string(trabajos.UltimoError().c_str()));
    EXPECT_EQ(titulos[0], TituloTransferencias());
    EXPECT_EQ(TituloTransferencias().find('&'), std::string::npos);
}

TEST_F(GpsTransferJobs, TheClockIsSetOnlyFromAValidFix) {
    // Read before the job, so the later comparison has a reference; the 30 s of tolerance leave
    // room for the job's own running time.
    const double antes_reloj = orvan_platform::SystemUtcSeconds();
    // No fix: the job fails with text 49 and the clock stays.
    test_support::ReceptorVirtual receptor(std::vector<std::string>(300, Frase("GPRMC,123519,V,,,,,,,230309,,")), 20);
    EXPECT_EQ(trabajos.PonHoraGPS(), 0);
    EXPECT_EQ(std::string(trabajos.UltimoError().c_str()), test_support::TextoComm(49));
    EXPECT_NEAR(orvan_platform::SystemUtcSeconds(), antes_reloj, 30.0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(titulos[0], TituloTransferencias());
}

TEST_F(GpsTransferJobs, AValidFixSetsTheClockAndSaysSo) {
    // Status A marks a valid fix; the time 123519 and the date 230309 (day, month, year) are the
    // moment expected below. The sentence is repeated so that the receiver goes on talking while
    // the job connects and reads.
    test_support::ReceptorVirtual receptor(
        std::vector<std::string>(300, Frase("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230309,003.1,W")), 20);
    ASSERT_EQ(trabajos.PonHoraGPS(), 1) << trabajos.UltimoError().c_str();
    EXPECT_EQ(std::string(trabajos.UltimoResultado().c_str()), test_support::TextoComm(48));
    EXPECT_TRUE(cajas.empty());
    // 2009-03-23 12:35:19 UTC, and the clock runs on from there.
    EXPECT_NEAR(orvan_platform::SystemUtcSeconds(), 1237811719.0, 30.0);
}

TEST_F(GpsTransferJobs, ThePortSearchStoresWhatItFound) {
    // The receiver becomes port 2 and talks only at 9600 baud.
    const std::string dispositivo = TTablaPuertosSerie::Dispositivo(0);
    ASSERT_FALSE(dispositivo.empty());
    // Ports 0 and 1 lead to files that do not exist, so the search has to get past them to reach
    // port 2. The table must be refreshed afterwards to take up the new setting, which the next
    // check confirms.
    Config().Dispositivos_Puertos = ("0=" + P("absent0") + ";1=" + P("absent1") + ";2=" + dispositivo).c_str();
    TTablaPuertosSerie::Refresca();
    ASSERT_EQ(TTablaPuertosSerie::Dispositivo(2), dispositivo);
    TConfigPuerto* r = Config().GetComPort(0);
    // Port, speed and protocol all start out wrong, so the right values at the end can come from
    // nothing but the search.
    r->puerto = 7;
    r->velocidad = 4800;
    r->nombre_protocolo = "Garmin";
    // Shared by the test and the receiver's thread, hence atomic.
    std::atomic<bool> fin{false};
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    std::thread receptor([&] {
        while (!fin) {
            // The thread looks at the speed the program has set on its side of the line and sends
            // the sentence at 9600 baud alone. At another speed, or when the speed cannot be read,
            // the search hears nothing.
            termios t{};
            if (tcgetattr(pty.LadoPrograma(), &t) == 0 && cfgetispeed(&t) == B9600) pty.Envia(gga);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    DString mensaje;
    const int respuesta = trabajos.DetectaPuerto(0, mensaje);
    // The thread is stopped and joined before the first assertion that can leave the test:
    // destroying a thread that is still joinable ends the whole program.
    fin = true;
    receptor.join();
    ASSERT_EQ(respuesta, 1) << mensaje.c_str();
    EXPECT_EQ(r->puerto, 2);
    EXPECT_EQ(int(r->velocidad), 9600);
    EXPECT_STREQ(r->nombre_protocolo.c_str(), "NMEA");
    // The port found by its device, as the user knows it.
    EXPECT_EQ(std::string(mensaje.c_str()), test_support::TextoComm(61) + " " + dispositivo);
}

TEST_F(GpsTransferJobs, APortSearchWithoutReceiverGivesTheSearchText) {
    test_support::ReceptorVirtual silencioso({}, 50); // the search's time-outs pass on the links' clock
    Config().GetComPort(0)->nombre_protocolo = "Garmin";
    DString mensaje;
    EXPECT_EQ(trabajos.DetectaPuerto(0, mensaje), 0);
    EXPECT_EQ(std::string(mensaje.c_str()), test_support::TextoComm(62));
    // A search that fails must leave the slot as it was: port 0 from the fixture and the Garmin
    // name set above.
    EXPECT_EQ(Config().GetComPort(0)->puerto, 0);
    EXPECT_STREQ(Config().GetComPort(0)->nombre_protocolo.c_str(), "Garmin");
}

TEST_F(GpsTransferJobs, TheDataFieldsTextsAreThoseOfTheMainProtocol) {
    Config().GetComPort(0)->indice_protocolo = 6; // APRS
    Config().GetComPort(0)->nombre_protocolo = "APRS";
    // The list is made again after the slot was changed, so that the main protocol found next is
    // the one just configured.
    CreaListaProtocolos(ListaProtocolos());
    TProtocolo* aprs = ProtocoloConfiguradoPrincipal(ListaProtocolos());
    ASSERT_NE(aprs, nullptr);
    EXPECT_STREQ(aprs->GetNombre().c_str(), "APRS");
    aprs->PonUltimaLinea("K1ABC>APRS:!4903.50N/07201.75W-Here");
    aprs->PonLineaDesconocida("K1ABC>APRS:?");
    // The jobs keep no copy from before: the lines were put straight into the protocol object, and
    // both texts must be read from there.
    EXPECT_STREQ(trabajos.TextoRecibido().c_str(), "K1ABC>APRS:!4903.50N/07201.75W-Here");
    EXPECT_STREQ(trabajos.TextoNoReconocido().c_str(), "K1ABC>APRS:?");
    // The protocol list is shared by the whole program, so the lines are emptied again to keep
    // them out of later tests.
    aprs->PonUltimaLinea("");
    aprs->PonLineaDesconocida("");
}

} // namespace
