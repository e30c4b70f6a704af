// The GPS transfer jobs over a pseudo-terminal standing for a receiver on a serial port: what the receiver
// reads for waypoints and routes (checked against gpsbabel's NMEA reader when it is installed), and the
// jobs that must fail and say why without writing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gps/gps_transfer_jobs.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"
#include "test_support/data_set_double.h"
#include "tracks/route.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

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
        antes = *Config().GetComPort(0);
        TConfigPuerto* r = Config().GetComPort(0);
        r->puerto = 0;
        r->velocidad = 9600;
        r->nombre_protocolo = "NMEA";
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
                static_cast<GpsTransferJobs*>(c)->cajas.push_back(std::to_string(flags) + ":" + texto);
                return 1;
            },
            this);
    }
    ~GpsTransferJobs() override { *Config().GetComPort(0) = antes; }
    // What the receiver got: waits until it holds the lines asked for, at most 2 s.
    std::string Recibe(size_t lineas) {
        test_support::WaitUntil(
            [&] {
                const std::string r = pty.Escrito();
                return size_t(std::count(r.begin(), r.end(), '\n')) >= lineas;
            },
            std::chrono::seconds(2));
        return pty.Escrito();
    }
    static std::vector<std::string> Lineas(const std::string& t) {
        std::vector<std::string> v;
        std::istringstream s(t);
        for (std::string l; std::getline(s, l);)
            v.push_back(l);
        return v;
    }
    static bool ChecksumBueno(const std::string& l) {
        const size_t estrella = l.find('*');
        if (l.empty() || l[0] != '$' || estrella == std::string::npos || l.size() < estrella + 4) return false;
        unsigned suma = 0;
        for (size_t i = 1; i < estrella; ++i)
            suma ^= static_cast<unsigned char>(l[i]);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", suma);
        return l.compare(estrella + 1, 2, hex) == 0 && l.substr(estrella + 3) == "\r";
    }

    test_support::PseudoTerminal pty{dir};
    TConfigPuerto antes{&Config()};
    std::vector<std::string> cajas;
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TDatosCommLentos trabajos{&datos};
};

TEST_F(GpsTransferJobs, TheDataSetMakesTheseJobs) {
    EXPECT_NE(dynamic_cast<TDatosCommLentos*>(datos.TrabajosGPS()), nullptr);
}

TEST_F(GpsTransferJobs, WaypointsReachTheReceiverAsWaypointSentences) {
    TBalizas lista;
    const double lugares[][2] = {{-3.7038, 40.4168}, {151.2093, -33.8688}};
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
    EXPECT_EQ(l[0].substr(0, l[0].find('*')), "$GPWPL,4025.0080,N,00342.2280,W,Hut north1");
    EXPECT_EQ(l[1].substr(0, l[1].find('*')), "$GPWPL,3352.1280,S,15112.5580,E,P2");

    if (std::system("gpsbabel -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
    Spit(P("capture.nmea"), recibido);
    const std::string orden = "gpsbabel -i nmea -f '" + P("capture.nmea") + "' -o unicsv -F '" + P("out.csv") + "'";
    ASSERT_EQ(std::system(orden.c_str()), 0);
    const std::vector<std::string> csv = Lineas(Slurp(P("out.csv")));
    ASSERT_EQ(csv.size(), 3u) << Slurp(P("out.csv"));
    for (int i = 0; i < 2; ++i) {
        double lat = 0, lon = 0;
        ASSERT_EQ(std::sscanf(csv[size_t(i + 1)].c_str(), "%*d,%lf,%lf", &lat, &lon), 2) << csv[size_t(i + 1)];
        // Four decimals of a minute: within 1e-4 minute of the point's own degrees.
        EXPECT_NEAR(lat, lista.At(i)->punto.Latitud(), 1e-4 / 60.0);
        EXPECT_NEAR(lon, lista.At(i)->punto.Longitud(), 1e-4 / 60.0);
    }
}

TEST_F(GpsTransferJobs, ARouteGoesAsItsPointsAndOneRouteSentence) {
    TRuta ruta;
    ruta.SetNombre("/data/coast.rte");
    const char* nombres[] = {"START", "", "END"};
    for (int i = 0; i < 3; ++i) {
        TPuntoIntercambio p;
        p.punto = Punto(2.0 + i * 0.01, 41.0);
        p.nombre = nombres[i];
        ruta.AnyadePuntoIntercambio(p);
    }
    ASSERT_EQ(trabajos.EnviaRutas(&ruta, true), 1) << trabajos.UltimoError().c_str();
    const std::vector<std::string> l = Lineas(Recibe(4));
    ASSERT_EQ(l.size(), 4u);
    for (const std::string& s : l)
        EXPECT_TRUE(ChecksumBueno(s)) << s;
    EXPECT_EQ(l[1].substr(0, l[1].find('*')), "$GPWPL,4100.0000,N,00200.6000,E,P2");
    EXPECT_EQ(l[3].substr(0, l[3].find('*')), "$GPRTE,1,1,c,coast.rte,START,P2,END");
}

TEST_F(GpsTransferJobs, JobsThatCannotRunSayWhyAndWriteNothing) {
    TBalizas lista;
    auto* b = new TBaliza;
    b->punto = Punto(1.0, 1.0);
    lista.Inserta(b, -1, false);
    TVectorElementosGPS tracks(1, 1, false);
    TDatosReceptor receptor;
    struct Caso {
        const char* nombre;
        int puerto;
        const char* protocolo;
        int (*job)(TDatosCommLentos&, TBalizas&, TVectorElementosGPS&, TDatosReceptor&);
        const char* error;
    } casos[] = {
        {"tracks over NMEA", 0, "NMEA",
         [](TDatosCommLentos& t, TBalizas&, TVectorElementosGPS& v, TDatosReceptor&) { return t.EnviaTracks(v); },
         TDatosCommLentos::kErrorNoSoportado},
        {"identify over NMEA", 0, "NMEA",
         [](TDatosCommLentos& t, TBalizas&, TVectorElementosGPS&, TDatosReceptor& r) { return t.Identifica(r); },
         TDatosCommLentos::kErrorNoSoportado},
        {"another protocol", 0, "Magellan",
         [](TDatosCommLentos& t, TBalizas& l, TVectorElementosGPS&, TDatosReceptor&) {
             return t.EnviaWaypoints(&l, 0);
         },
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
        {"link check without device", 5, "NMEA",
         [](TDatosCommLentos& t, TBalizas&, TVectorElementosGPS&, TDatosReceptor&) { return t.CompruebaGPS(0); },
         TDatosCommLentos::kErrorSinPuerto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cajas.clear();
        Config().GetComPort(0)->puerto = c.puerto;
        Config().GetComPort(0)->nombre_protocolo = c.protocolo;
        EXPECT_EQ(c.job(trabajos, lista, tracks, receptor), 0);
        EXPECT_EQ(std::string(trabajos.UltimoError().c_str()).rfind(c.error, 0), 0u) << trabajos.UltimoError().c_str();
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(cajas[0].substr(0, 3), "16:");
    }
    EXPECT_FALSE(test_support::WaitUntil([&] { return !pty.Escrito().empty(); }, std::chrono::milliseconds(200)))
        << "nothing may reach the receiver";
}

TEST_F(GpsTransferJobs, TheLinkCheckOpensTheSlotsPort) {
    EXPECT_EQ(trabajos.CompruebaGPS(0), 1) << trabajos.UltimoError().c_str();
    EXPECT_TRUE(cajas.empty());
}

} // namespace
