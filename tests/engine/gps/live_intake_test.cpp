// A mobile taking fixes in: the jump check and its confirmation, repeated fixes, the weak-signal filter and
// its averaging, 2D receivers, the device clock kept on GPS time, and damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gps/live/mobile.h"
#include "live_fixtures.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using namespace live_test;

size_t Cuenta(const std::string& texto, const std::string& trozo) {
    size_t n = 0;
    for (size_t at = texto.find(trozo); at != std::string::npos; at = texto.find(trozo, at + 1))
        ++n;
    return n;
}

class LiveIntake : public ::testing::Test {
protected:
    void SetUp() override { Prepara(); }
    void TearDown() override { orvan_platform::ResetSimulatedClock(); }
    Ajuste<TboolConfig, bool> sin_backup{Config().GravarTrack_MovingMap_BAK, false};
};

TEST_F(LiveIntake, AJumpIsRefusedUntilASecondFixConfirmsIt) {
    // The far fix is 100001 m north; the third fix is near the far one (the move is real) or near the old
    // place (the far one was noise and is forgotten).
    struct Caso {
        const char* nombre;
        double tercero;  // metres north of the start
        double esperado; // where the mobile ends, metres north
    } casos[] = {{"confirmed", 100001.0 + 5.0, 100006.0}, {"forgotten", 10.0, 10.0}};
    for (const Caso& c : casos) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        EXPECT_TRUE(m.Anyade(true, FixNorte(0.0, kT0), true)) << c.nombre;
        // 100001 m in 1000 s is slow enough: only the distance refuses it.
        EXPECT_FALSE(m.Anyade(true, FixNorte(100001.0, kT0 + 1000.0), true)) << c.nombre;
        EXPECT_NEAR(m.Ultimo_Punto().punto.Latitud(), kLat0, 1e-6) << c.nombre;
        EXPECT_TRUE(m.Anyade(true, FixNorte(c.tercero, kT0 + 2000.0), true)) << c.nombre;
        EXPECT_NEAR(m.Ultimo_Punto().punto.Latitud(), kLat0 + c.esperado * kGradosPorMetro, 1e-6) << c.nombre;
        EXPECT_FALSE(m.sospechoso_pendiente) << c.nombre;
    }
}

TEST_F(LiveIntake, AReplayIsRefusedOnlyByDistance) {
    // 2000 m in one second: too fast for a receiver, fine for a replay.
    for (int tipo : {TDatosMovilMovingMap::kPropio, TDatosMovilMovingMap::kReplay}) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        m.tipo = tipo;
        ASSERT_TRUE(m.Anyade(true, FixNorte(0.0, kT0), true));
        EXPECT_EQ(m.Anyade(true, FixNorte(2000.0, kT0 + 1.0), true), tipo == TDatosMovilMovingMap::kReplay) << tipo;
        m.sospechoso_pendiente = false;
        EXPECT_FALSE(m.Anyade(true, FixNorte(200000.0, kT0 + 100000.0), true)) << tipo;
    }
}

TEST_F(LiveIntake, TwoRecordsWithinAMillisecondMakeOneRecentPoint) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    ASSERT_TRUE(m.Anyade(true, FixNorte(0.0, kT0), true));
    ASSERT_TRUE(m.Anyade(true, FixNorte(3.0, kT0 + 1.0), true));
    TDatosGPSActual repetido = FixNorte(3.5, kT0 + 1.0004);
    repetido.satelites = 11;
    EXPECT_FALSE(m.Anyade(true, repetido, true));
    const int n = m.recientes.NumPuntos();
    ASSERT_EQ(n, TDatosMovilMovingMap::kPuntosRecientes);
    EXPECT_DOUBLE_EQ(m.recientes.Punto(n - 1)->tiempo, kT0 + 1.0);
    EXPECT_DOUBLE_EQ(m.recientes.Punto(n - 2)->tiempo, kT0);
    EXPECT_NEAR(m.Ultimo_Punto().punto.Latitud(), kLat0 + 3.0 * kGradosPorMetro, 1e-6);
}

TEST_F(LiveIntake, AHighHdopAveragesEightFixesIntoOneAcceptedPoint) {
    Ajuste<TboolConfig, bool> proteccion(Config().Proteccion_Aberrantes, true);
    TDatosMovilMovingMap m(nullptr, nullptr);
    double suma_lat = 0.0;
    for (int i = 0; i < 8; ++i) {
        TDatosGPSActual d = FixNorte(2.0 * i, kT0 + i, 50.0f);
        d.hdop = 3.5f;
        TPuntVol p;
        d.A_PuntVol(p);
        suma_lat += p.punto.Latitud();
        bool repetido = true;
        const bool aceptado = m.Filtro_Senyal_Debil(p, repetido, d);
        EXPECT_EQ(aceptado, i == 7) << i;
        if (aceptado) {
            EXPECT_FALSE(repetido);
            EXPECT_NEAR(p.punto.Latitud(), suma_lat / 8.0, 1e-6);
            EXPECT_NEAR(p.tiempo, kT0 + 3.5, 1.0);
        }
    }
    EXPECT_FALSE(m.promediador.Activo());
    // Another protocol is not filtered at all.
    TDatosGPSActual otro = FixNorte(0.0, kT0 + 20.0);
    otro.hdop = 3.5f;
    otro.protocolo = "Garmin";
    TPuntVol p;
    otro.A_PuntVol(p);
    bool repetido = false;
    EXPECT_TRUE(m.Filtro_Senyal_Debil(p, repetido, otro));
}

TEST_F(LiveIntake, WeakSignalRejectionsByHdopAndSatellites) {
    Ajuste<TboolConfig, bool> proteccion(Config().Proteccion_Aberrantes, true);
    Ajuste<TintConfig, int> verbosidad(Config().Mode_Verbosity_Logs, 5);
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    struct Caso {
        int satelites;
        float hdop;
        bool aceptado;
        const char* linea; // logged, or null for nothing
    } casos[] = {
        {2, 1.0f, false, " ABERRACION 1 "},
        {8, 12.0f, false, "Filtered point due to a high HDOP 12.000000 > Umbral_HDOP 10.000000"},
        {3, 3.8f, false, "> Umbral_HDOP_PocosSat 3.750000"},
        {8, 1.0f, true, nullptr},
        {8, -1.0f, true, nullptr}, // no HDOP given
    };
    for (const Caso& c : casos) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        TDatosGPSActual d = FixNorte(0.0, kT0, 50.0f);
        d.satelites = c.satelites;
        d.hdop = c.hdop;
        TPuntVol p;
        d.A_PuntVol(p);
        bool repetido = false;
        const std::string antes = log.Text();
        EXPECT_EQ(m.Filtro_Senyal_Debil(p, repetido, d), c.aceptado) << c.satelites << " " << c.hdop;
        const std::string nuevo = log.Text().substr(antes.size());
        if (c.linea != nullptr) {
            EXPECT_NE(nuevo.find(c.linea), std::string::npos) << nuevo;
        } else {
            EXPECT_EQ(nuevo.find("ABERRACION"), std::string::npos) << nuevo;
        }
    }
}

TEST_F(LiveIntake, ATwoDimensionalReceiverMovesTheMobileButRecordsNothing) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    TTrack track;
    m.Asigna_Track(&track);
    for (int i = 0; i < 20; ++i)
        m.Anyade(true, FixNorte(15.0 * i, kT0 + i, TDatosGPSActual::kSinAltitud), true);
    EXPECT_NEAR(m.Ultimo_Punto().punto.Latitud(), kLat0 + 15.0 * 19 * kGradosPorMetro, 1e-6);
    EXPECT_TRUE(m.Tiene_Posicion());
    EXPECT_EQ(track.NumPuntos(), 0);
    track.propietario_log = nullptr;

    // An RMC sentence (no altitude) after a GGA fix takes the GGA's altitude.
    TDatosMovilMovingMap otro(nullptr, nullptr);
    ASSERT_TRUE(otro.Anyade(true, FixNorte(0.0, kT0, 123.0f), true));
    TDatosGPSActual rmc = FixNorte(5.0, kT0 + 1.0, TDatosGPSActual::kSinAltitud);
    rmc.ultimaFrase = "GPRMC,221321.00,A,";
    EXPECT_TRUE(otro.Corrige_Altura(rmc));
    EXPECT_FLOAT_EQ(rmc.posicion.altitude, 123.0f);
    TDatosGPSActual gga = rmc;
    gga.ultimaFrase = "GPGGA,221321.00,";
    gga.posicion.altitude = TDatosGPSActual::kSinAltitud;
    EXPECT_TRUE(otro.Corrige_Altura(gga)); // the previous record still had one
    EXPECT_FLOAT_EQ(gga.posicion.altitude, TDatosGPSActual::kSinAltitud);
}

TEST_F(LiveIntake, TheDeviceClockFollowsGpsTimeOnCountedRecords) {
    Ajuste<TboolConfig, bool> reloj(Config().AdjustClockWithGPS_p, true);
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    // A simulated record never sets the clock, and still counts.
    {
        TDatosMovilMovingMap m(nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            m.Ajusta_Reloj(FixNorte(0.0, kT0 + 1000.0 * i));
        EXPECT_EQ(Cuenta(log.Text(), "Adjusting PC Time to GPS time DONE"), 0u);
        EXPECT_EQ(TDatosMovilMovingMap::RegistrosConFecha(), 3);
    }
    TDatosMovilMovingMap::ReiniciaEstadoProceso();
    TDatosMovilMovingMap m(nullptr, nullptr);
    // The first dated record sets it even when it agrees; then only beyond 20 s.
    TDatosGPSActual d = FixNorte(0.0, 0.0);
    d.simulado = false;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    d.hora = ahora;
    m.Ajusta_Reloj(d);
    EXPECT_EQ(Cuenta(log.Text(), "Adjusting PC Time to GPS time dif="), 1u);
    EXPECT_EQ(Cuenta(log.Text(), "Adjusting PC Time to GPS time DONE"), 1u);
    d.hora.SetSegs1970(ahora.Segs1970() + 10.0);
    m.Ajusta_Reloj(d);
    EXPECT_EQ(Cuenta(log.Text(), "DONE"), 1u);
    // Each record 100 s ahead of the last: set on records 3 to 32, on the 33rd and the 65th, never between.
    for (int k = 3; k <= 70; ++k) {
        d.hora.SetSegs1970(kT0 + 100.0 * k);
        m.Ajusta_Reloj(d);
    }
    EXPECT_EQ(Cuenta(log.Text(), "DONE"), 1u + 30u + 2u);
    TTempsUTC despues;
    despues.Set_Ahora();
    EXPECT_NEAR(despues.Segs1970(), kT0 + 100.0 * 65, 30.0);
}

TEST_F(LiveIntake, DamagedRecordsAreRefusedWithoutHarm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TDatosMovilMovingMap m(nullptr, nullptr);
    TTrack track;
    m.Asigna_Track(&track);
    ASSERT_TRUE(m.Anyade(true, FixNorte(0.0, kT0), true));
    struct Caso {
        const char* nombre;
        TDatosGPSActual d;
    } casos[] = {
        {"NaN longitude", Fix(nan, kLat0, kT0 + 1)},
        {"NaN latitude", Fix(kLon0, nan, kT0 + 2)},
        {"latitude 95", Fix(kLon0, 95.0, kT0 + 3)},
        {"longitude 400", Fix(400.0, kLat0, kT0 + 4)},
        {"infinite latitude", Fix(kLon0, std::numeric_limits<double>::infinity(), kT0 + 5)},
    };
    for (Caso& c : casos)
        EXPECT_FALSE(m.Anyade(true, c.d, true)) << c.nombre;
    EXPECT_NEAR(m.Ultimo_Punto().punto.Latitud(), kLat0, 1e-6);
    // Odd HDOP, satellites and times are taken or refused, never crash.
    TDatosGPSActual raro = FixNorte(3.0, kT0 + 10.0);
    raro.hdop = std::numeric_limits<float>::quiet_NaN();
    raro.velocidad = std::numeric_limits<float>::infinity();
    m.Anyade(true, raro, true);
    raro = FixNorte(6.0, 1e15);
    raro.hdop = 1e30f;
    raro.satelites = -5;
    m.Anyade(true, raro, true);
    raro = FixNorte(9.0, -1e9);
    m.Anyade(true, raro, true);
    for (int i = 0; i < track.NumPuntos(); ++i)
        EXPECT_TRUE(track.Punto(i)->punto.En_Rango()) << i;
    EXPECT_TRUE(std::isfinite(m.velocidad));
    track.propietario_log = nullptr;
}

} // namespace
