// The replay's NMEA output: the sentence framing and checksum, the GGA sentence of a fix (hemispheres,
// minutes that round up carried into the degree), and a replayed track written through the simulated
// serial input into the pseudo-terminal fixture, read back by gpsbabel's NMEA reader where it is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "gps/gps_state.h"
#include "gps/nmea_sentences.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "model/dataset/simulated_port.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/tracks.h"
#include "test_support/data_set_double.h"

namespace {

// The XOR of the bytes between "$" and "*" against the two digits after "*".
bool SumaCorrecta(const std::string& frase) {
    if (frase.size() < 6 || frase[0] != '$') return false;
    const size_t asterisco = frase.find('*');
    if (asterisco == std::string::npos || asterisco + 3 > frase.size()) return false;
    unsigned suma = 0;
    for (size_t i = 1; i < asterisco; ++i)
        suma ^= uint8_t(frase[i]);
    return std::stoul(frase.substr(asterisco + 1, 2), nullptr, 16) == suma;
}

TEST(ReplayNmea, FramingAppendsTheChecksumAndCrLf) {
    // The example sentence of the NMEA 0183 descriptions, checksum 47.
    EXPECT_STREQ(FraseNMEA("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").c_str(),
                 "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_STREQ(FraseNMEA("").c_str(), "$*00\r\n");
}

TEST(ReplayNmea, GgaSentenceOfAFix) {
    struct Caso {
        double lon, lat;
        float altitud;
        double segundos; // since 1970
        bool valido;
        const char* frase; // without checksum
    } casos[] = {
        {11.516666667, 48.1173, 545.4f, 12 * 3600 + 35 * 60 + 19.0, true,
         "$GPGGA,123519.000,4807.0380,N,01131.0000,E,1,5,0,545.4,M,0,M,0,0"},
        // An unknown altitude goes out as 0, which readers take as none.
        {-70.25, -33.5, -9999.0f, 1e9 + 0.004, true, "$GPGGA,014640.004,3330.0000,S,07015.0000,W,1,5,0,0,M,0,M,0,0"},
        // Minutes that round up to 60 carry into the degree.
        {-0.999999999, 0.99999999, 0.0f, 86399.999, false,
         "$GPGGA,235959.999,0100.0000,N,00100.0000,W,1,5,0,0.0,M,0,M,0,0"},
    };
    for (const Caso& c : casos) {
        TDatosGPSActual fix;
        fix.posicion.De_Doubles(c.lon, c.lat);
        fix.posicion.altitude = c.altitud;
        fix.hora.SetSegs1970(c.segundos);
        fix.fixValido = c.valido;
        const std::string frase = FraseGGA(fix).c_str();
        EXPECT_EQ(frase.substr(0, frase.find('*')), c.frase);
        EXPECT_TRUE(SumaCorrecta(frase)) << frase;
        EXPECT_EQ(frase.substr(frase.size() - 2), "\r\n");
    }
}

// The real fleet control with one replay mobile per element, so that its own sentence writing is used.
class TFlotaConReplay : public TControlFlota {
public:
    using TControlFlota::TControlFlota;
    TElementoGPS* MovilReplay(TElementoGPS* e, bool) override {
        estado.elemento = e;
        return &movil;
    }
    TEstadoMovilReplay* EstadoReplay(TElementoGPS* m) override { return m == &movil ? &estado : nullptr; }
    TElementoGPS movil{OBJ_SINGLETON, nullptr};
    TEstadoMovilReplay estado;
};

TEST(ReplayNmea, AReplayedTrackReachesAReceiverOnTheSimulatedPort) {
    Carga_Tabla_Datums();
    const TCreadorVecino antes = CreadorVecino(TVecinoDatos::Flota);
    RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
        return new TFlotaConReplay(padre, d);
    });
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    RegistraCreadorVecino(TVecinoDatos::Flota, antes);

    auto* track = new TTrack;
    const double base = 1700000000.0; // 2023-11-14 22:13:20 UTC
    for (int i = 0; i < 4; ++i) {
        TPuntVol v;
        v.punto.De_Doubles(-3.70379 + 0.0123 * i, 40.41678 - 0.0071 * i);
        v.tiempo = base + 60.0 * i;
        v.punto.altitude = 650.0f + 10.0f * float(i);
        track->Anyade_Punto(v, -1);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(track, error));
    datos.replay.elemento = track;

    test_support::TempFolder dispositivos;
    test_support::PseudoTerminal pty(dispositivos.Root());
    ASSERT_TRUE(pty.Ok());
    TPuertoSimulado::Vacia();
    const int lado = pty.LadoPrograma();
    TPuertoSimulado::EnlazaSalida(
        [](void* c, const char* bytes, int n) {
            ASSERT_EQ(write(*static_cast<const int*>(c), bytes, size_t(n)), ssize_t(n));
        },
        const_cast<int*>(&lado));
    TConfigPuerto* puerto = Config().GetComPort(0);
    const int antes_puerto = puerto->puerto;
    puerto->puerto = TPuertoSimulado::kPuerto;

    Config().Velocidad = 1.0f;
    TElementoGPS* movil = datos.Prepara_Animacion(false);
    ASSERT_NE(movil, nullptr);
    std::vector<TPosicionTrack> esperados;
    const double momentos[] = {0.0, 30.0, 75.5, 150.25, 180.0};
    for (double t : momentos) {
        datos.replay.tiempo = base + t;
        TPosicionTrack fix;
        bool actualiza = false, listo = false;
        EXPECT_TRUE(datos.Ev_Timer_Animador(movil, 0, actualiza, fix, listo));
        EXPECT_FALSE(listo);
        esperados.push_back(fix);
    }
    puerto->puerto = antes_puerto;
    TPuertoSimulado::EnlazaSalida(nullptr, nullptr);
    DString pendiente;
    EXPECT_EQ(TPuertoSimulado::Toma(pendiente, 0), 0); // all went to the bound receiver

    test_support::WaitUntil(
        [&] {
            const std::string r = pty.Escrito();
            size_t n = 0;
            for (size_t at = r.find("\r\n"); at != std::string::npos; at = r.find("\r\n", at + 2))
                ++n;
            return n >= esperados.size();
        },
        std::chrono::seconds(2));
    const std::string recibido = pty.Escrito();
    std::vector<std::string> frases;
    for (size_t at = 0, fin; (fin = recibido.find("\r\n", at)) != std::string::npos; at = fin + 2)
        frases.push_back(recibido.substr(at, fin + 2 - at));
    ASSERT_EQ(frases.size(), esperados.size());
    for (const std::string& f : frases) {
        EXPECT_EQ(f.rfind("$GPGGA,", 0), 0u) << f;
        EXPECT_TRUE(SumaCorrecta(f)) << f;
    }

    // gpsbabel's reading of the captured bytes: the replayed places within 1e-4 minute. GGA carries no
    // date, which gpsbabel must be given.
    if (!test_support::Exists("/usr/bin/gpsbabel")) GTEST_SKIP() << "gpsbabel not installed";
    test_support::TempFolder carpeta;
    const std::string fichero = carpeta.Path("replay.nmea");
    test_support::Spit(fichero, recibido);
    const std::string gpx = test_support::CommandOutput("/usr/bin/gpsbabel -i nmea,date=20231114 -f '" + fichero +
                                                        "' -o gpx -F - 2>/dev/null");
    std::vector<std::pair<double, double>> leidos;
    for (const test_support::GpxTrackPoint& p : test_support::GpxTrackPoints(gpx))
        if (p.read) leidos.emplace_back(p.lat, p.lon);
    ASSERT_EQ(leidos.size(), esperados.size()) << gpx;
    constexpr double kUnDiezmilesimoDeMinuto = 1e-4 / 60.0;
    for (size_t i = 0; i < leidos.size(); ++i) {
        EXPECT_NEAR(leidos[i].first, esperados[i].punto.Latitud(), kUnDiezmilesimoDeMinuto) << i;
        EXPECT_NEAR(leidos[i].second, esperados[i].punto.Longitud(), kUnDiezmilesimoDeMinuto) << i;
    }
}

} // namespace
