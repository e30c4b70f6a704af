// The NMEA receiver protocol over a pseudo-terminal standing for the receiver: connecting by waiting for
// bytes, reading sentences and the current data, the decoding rules of the terminal protocols (GLL, depth,
// GSA and GSV groups), identifying a receiver and the sentences written to one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/terminal_protocol.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "virtual_receiver.h"

namespace {

// "$" + body + "*" + checksum + CR LF.
std::string Frase(const std::string& cuerpo) {
    int x = 0;
    for (const char c : cuerpo)
        x ^= static_cast<unsigned char>(c);
    char cs[8];
    std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
    return "$" + cuerpo + cs;
}

const std::string kGGA = Frase("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kRMC = Frase("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
const std::string kGLL = Frase("GPGLL,4916.45,N,12311.12,W,225444,A");
const std::string kGSV = Frase("GPGSV,1,1,01,07,79,048,42");
const std::string kZDA = Frase("GPZDA,201530.00,04,07,2002,00,00");

using test_support::Texto;
std::string Comm(int n) {
    return test_support::TextoComm(n);
}
std::string S(const DString& d) {
    return Texto(d);
}

// Records the real-time messages; a stop is asked after the given number of them.
class SumideroPrueba : public TEventoGPSb {
public:
    bool Post(uint32_t mensaje, uint64_t wparam, intptr_t) override {
        if (mensaje == WM_POSTIEMPOREAL && wparam == kTiempoRealFix) ++fixes;
        if (progreso != nullptr && fixes >= pararTras) progreso->parada = 1;
        return true;
    }
    bool PostIfNotPending(uint32_t m, uint64_t w, intptr_t l) override { return Post(m, w, l); }

    std::atomic<int> fixes{0};
    int pararTras = 1 << 30;
    TProgresoComm* progreso = nullptr;
};

class NmeaProtocol : public test_support::ReceptorEnPty {
protected:
    void SetUp() override {
        test_support::ReceptorEnPty::SetUp();
        AbreEnlace(4800);
    }
    void TearDown() override {
        Config().ChipGPS = 0;
        GetTickCountAdv_SetSource(nullptr);
        test_support::ReceptorEnPty::TearDown();
    }

    TProtocoloNMEA nmea;
};

TEST_F(NmeaProtocol, ConnectingDropsNoiseBeforeTheFirstDollar) {
    const std::string ruido(50, 'x');
    pty.Envia(ruido + kGGA);
    TErrorPr error;
    TProgresoComm progreso;
    ASSERT_TRUE(nmea.ConectaP(&progreso, &enlace, nullptr, TProtocolo::kOperacionTiempoReal, true, error));
    // What the first read took starts at the "$"; the rest may follow in the next reads.
    EXPECT_EQ(std::string(enlace.bufferRx.c_str()), kGGA.substr(0, size_t(enlace.bytesRx)));
    EXPECT_GT(enlace.bytesRx, 0);
}

TEST_F(NmeaProtocol, ConnectingToBytesWithoutDollarReportsAnotherProtocolAndStillAnswersTrue) {
    pty.Envia(std::string(120, 'U'));
    TErrorPr error;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        return nmea.ConectaP(nullptr, &enlace, nullptr, TProtocolo::kOperacionTiempoReal, true, error) &&
               enlace.bytesRx >= 100;
    }));
    EXPECT_EQ(S(error.mensaje), kErrorNoNmea);
    EXPECT_EQ(error.reintento, 0);
}

TEST_F(NmeaProtocol, TransferCodesConnectWithoutReading) {
    for (const int codigo : {1, 3, 6, 15}) {
        enlace.bufferRx = "left over";
        TErrorPr error;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(nmea.ConectaP(nullptr, &enlace, nullptr, codigo, true, error)) << codigo;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200)) << codigo;
        EXPECT_TRUE(enlace.bufferRx.IsEmpty()) << codigo;
    }
}

TEST_F(NmeaProtocol, SilenceWhileConnectingClearsTheReaderWordThenAStopEndsIt) {
    // A silent receiver whose reads time out on the links' own clock.
    test_support::ReceptorVirtual receptor({}, 0);
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 4800, true));
    SumideroPrueba sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    sumidero.progreso = &progreso;
    sumidero.pararTras = 3;
    int32_t estado = 2;
    enlace.estadoConexion = &estado;
    TErrorPr error;
    EXPECT_FALSE(nmea.ConectaP(&progreso, &enlace, nullptr, TProtocolo::kOperacionTiempoReal, true, error));
    // Posted at the 4th, 5th and 6th empty read only.
    EXPECT_EQ(sumidero.fixes, 3);
    EXPECT_EQ(estado, 0);
    EXPECT_EQ(S(error.mensaje), Comm(kTextoParada));
    EXPECT_FALSE(Comm(kTextoParada).empty());
}

TEST_F(NmeaProtocol, TheLastDollarBeforeTheLineEndStartsTheSentence) {
    pty.Envia("$GPG$GPGSV,garbage$" + kGGA.substr(1) + kRMC);
    DString frase;
    int32_t tiempo = 0;
    TErrorPr error;
    ASSERT_GT(nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error), 0);
    EXPECT_EQ(S(frase), kGGA);
    ASSERT_GT(nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error), 0);
    EXPECT_EQ(S(frase), kRMC);
}

TEST_F(NmeaProtocol, ReadingWithoutASentenceTellsSilenceFromAnotherProtocol) {
    // The receiver's reads, and the reception time the protocol counts, on the links' own clock.
    test_support::ReceptorVirtual receptor({}, 0);
    receptor.MarcaLosTicks();
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 4800, true));
    TErrorPr error;
    DString frase;
    int32_t tiempo = 0;
    TProtocolo_Terminal::ReiniciaRegistrosSinMensaje();
    receptor.Envia("$GPGGA,12");
    EXPECT_EQ(nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error), -1);
    EXPECT_EQ(S(error.mensaje), kErrorSinMensajeNmea);
    EXPECT_EQ(error.reintento, 1);
    EXPECT_GE(tiempo, 1900);

    receptor.Envia(std::string(300, 'z'));
    EXPECT_EQ(nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error), -1);
    EXPECT_EQ(S(error.mensaje), kErrorNoNmea);
    EXPECT_EQ(error.reintento, 0);
    // The bytes were reported and do not come back on the next read.
    receptor.Envia(kGGA);
    ASSERT_GT(nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error), 0);
    EXPECT_EQ(S(frase), kGGA);
}

TEST_F(NmeaProtocol, EndlessBytesWithoutLineEndAreBoundedAndReported) {
    pty.Envia("$" + std::string(64 * 1024, 'A'));
    TErrorPr error;
    DString frase;
    int32_t tiempo = 0;
    EXPECT_EQ(nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error), -1);
    EXPECT_EQ(S(error.mensaje), kErrorNoNmea);
    EXPECT_LE(enlace.bufferRx.strlen(), TRscombase::kTamanyoBuffer);
    // Binary noise with zero bytes, then a sentence: the sentence still comes through.
    std::string binario;
    for (int i = 0; i < 200; ++i)
        if (char(i * 37) != '$') binario.push_back(char(i * 37));
    pty.Envia(binario + kGGA);
    ASSERT_TRUE(test_support::WaitUntil([&] { return nmea.Lee_Sentencia(&enlace, frase, true, tiempo, error) > 0; }));
    EXPECT_EQ(S(frase), kGGA);
}

TEST_F(NmeaProtocol, CurrentDataComesFromThePositionSentences) {
    TListaDatosGPS lista;
    pty.Envia(kZDA + kGSV + kGGA);
    TErrorPr error;
    ASSERT_EQ(nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 1);
    const TDatosGPSActual& d = *lista.Actual();
    EXPECT_TRUE(d.fixValido);
    EXPECT_NEAR(d.posicion.Latitud(), 48.1173, 1e-4);
    EXPECT_NEAR(d.posicion.Longitud(), 11.5167, 1e-4);
    EXPECT_EQ(S(d.protocolo), "NMEA");
    EXPECT_EQ(d.estadoEnlace, TDatosGPSActual::kEnlaceRecibiendo);
}

TEST_F(NmeaProtocol, OnlySatellitesShowNoFixThenTheReaderGivesUp) {
    TListaDatosGPS lista;
    lista.Actual()->fixValido = true;
    std::string texto;
    for (int i = 0; i < 11; ++i)
        texto += kZDA;
    texto += kGSV;
    pty.Envia(texto);
    TErrorPr error;
    ASSERT_EQ(nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 1);
    EXPECT_FALSE(lista.Actual()->fixValido);
    EXPECT_NE(std::string(lista.Actual()->frasesSatelites.c_str()).find("GPGSV"), std::string::npos);

    texto.clear();
    for (int i = 0; i < 50; ++i)
        texto += kZDA;
    pty.Envia(texto);
    EXPECT_EQ(nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 0);
    EXPECT_EQ(S(error.mensaje), kErrorSinPosicionNmea);
    EXPECT_EQ(error.reintento, 1);
    EXPECT_EQ(lista.Actual()->estadoEnlace, TDatosGPSActual::kEnlaceSinDatos);
}

TEST_F(NmeaProtocol, AuxiliaryLinksMergeAndCopySentences) {
    // The auxiliary output is the receiver's own port here: what the protocol copies comes back to the test.
    enlace.auxSalida = std::make_unique<TRscombase>();
    ASSERT_TRUE(enlace.auxSalida->Abre(0, 4800, true));
    TListaDatosGPS lista;
    pty.Envia(kGSV + kGGA);
    TErrorPr error;
    ASSERT_TRUE(test_support::WaitUntil([&] { return nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr); }));
    ASSERT_TRUE(test_support::WaitUntil([&] { return pty.Escrito().size() >= kGSV.size() + kGGA.size(); }));
    EXPECT_EQ(pty.Escrito(), kGSV + kGGA);
}

// ---- Decoding rules -----------------------------------------------------------------------------

struct Decodifica {
    TProtocoloNMEA p;
    TDatosGPSActual d;
    int noPosicion = 0;
    DString tipo;
    TErrorPr error;
    bool operator()(const std::string& f) {
        return p.Trata_Sentencia_NMEA(f.c_str(), d, noPosicion, tipo, nullptr, error);
    }
};

TEST(NmeaDecoding, GllCountsOnlyUntilTheFirstGgaOrRmc) {
    Decodifica dec;
    EXPECT_TRUE(dec(kGLL));
    EXPECT_NEAR(dec.d.posicion.Latitud(), 49.274, 1e-3);
    EXPECT_TRUE(dec(kGGA));
    EXPECT_FALSE(dec(kGLL));
    EXPECT_NEAR(dec.d.posicion.Latitud(), 48.1173, 1e-4);
    // A run without positions allows GLL again (what the reader does when it gives up).
    dec.p.gllPermitido = true;
    EXPECT_TRUE(dec(kGLL));
}

TEST(NmeaDecoding, EchoSounderDepthBecomesTheAltitude) {
    Decodifica dec;
    EXPECT_FALSE(dec(Frase("SDDBT,12.5,f,3.8,M,2.1,F")));
    ASSERT_TRUE(dec(kGGA));
    EXPECT_NEAR(dec.d.posicion.altitude, 3.6576, 1e-4);
    EXPECT_NEAR(dec.d.profundidad, 3.6576, 1e-4);
}

uint32_t g_tick = 0;
uint32_t Tick() {
    return g_tick;
}

TEST(NmeaDecoding, GsaSentencesCloseInTimeStayTogether) {
    GetTickCountAdv_SetSource(&Tick);
    Decodifica dec;
    const std::string a = Frase("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    const std::string b = Frase("GLGSA,A,3,65,66,,,,,,,,,,,2.6,1.4,2.2");
    g_tick = 10000;
    dec(a);
    EXPECT_FLOAT_EQ(dec.d.pdop, 2.5f);
    EXPECT_FLOAT_EQ(dec.d.vdop, 2.1f);
    g_tick += 100;
    dec(b);
    EXPECT_EQ(S(dec.d.frasesGSA), a + b);
    g_tick += 300;
    dec(b);
    EXPECT_EQ(S(dec.d.frasesGSA), b);
    EXPECT_FLOAT_EQ(dec.d.pdop, 2.6f);
    GetTickCountAdv_SetSource(nullptr);
}

TEST(NmeaDecoding, WithTheGlonassChipOnlyTheLastGlonassSentenceCompletesTheGroup) {
    const std::string gp1 = Frase("GPGSV,2,1,05,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42");
    const std::string gp2 = Frase("GPGSV,2,2,05,09,23,313,42");
    const std::string gl = Frase("GLGSV,1,1,01,65,40,120,30");
    Config().ChipGPS = 4;
    Decodifica dec;
    dec(gp1);
    dec(gp2);
    EXPECT_TRUE(dec.d.frasesSatelites.IsEmpty());
    dec(gl);
    EXPECT_EQ(S(dec.d.frasesSatelites), gp1 + gp2 + gl);
    Config().ChipGPS = 0;
    Decodifica normal;
    normal(gp1);
    normal(gp2);
    EXPECT_EQ(S(normal.d.frasesSatelites), gp1 + gp2);
}

// A receiver of several systems ends each second with the groups of GPS, GLONASS and a one-sentence QZSS
// group: with the shipped chip setting each talker keeps its own group, so no system's group replaces or
// empties another's; a new group of one talker replaces only its own, and a system no longer reported
// drops out after a second and a half.
TEST(NmeaDecoding, EachSystemsGroupIsKeptBesideTheOthers) {
    GetTickCountAdv_SetSource(&Tick);
    const std::string gp1 = Frase("GPGSV,2,1,05,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42");
    const std::string gp2 = Frase("GPGSV,2,2,05,09,23,313,42");
    const std::string gl = Frase("GLGSV,1,1,01,65,40,120,30");
    const std::string qz = Frase("QZGSV,1,1,01,02,70,180,44,1");
    const std::string gp_nuevo = Frase("GPGSV,1,1,01,07,80,050,40");
    Decodifica dec;
    g_tick = 50000;
    for (const std::string& f : {gp1, gp2, gl, qz})
        dec(f);
    EXPECT_EQ(S(dec.d.frasesSatelites), gp1 + gp2 + gl + qz);
    // The next second: the GPS group changes; the others stay until their own come.
    g_tick += 1000;
    dec(gp_nuevo);
    EXPECT_EQ(S(dec.d.frasesSatelites), gp_nuevo + gl + qz);
    dec(gl);
    EXPECT_EQ(S(dec.d.frasesSatelites), gp_nuevo + gl + qz);
    // QZSS is no longer reported: gone 1.5 s after its last group.
    g_tick += 600;
    dec(gp_nuevo);
    EXPECT_EQ(S(dec.d.frasesSatelites), gp_nuevo + gl);
    // A group whose first sentence was lost is dropped: the last whole GPS group stays.
    g_tick += 1000;
    dec(gp2);
    dec(gl);
    EXPECT_EQ(S(dec.d.frasesSatelites), gp_nuevo + gl);
    GetTickCountAdv_SetSource(nullptr);
}

TEST(NmeaDecoding, BadSentencesAreRefusedWithoutHarm) {
    const std::vector<std::string> casos = {
        "",
        "no dollar at all",
        "$GPGGA,123519,4807.038,N*ZZZ\r\n",
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n", // wrong checksum
        "$" + std::string(5000, ','),
        Frase("GPGGA"),
        Frase("GPGSV,9"),
    };
    for (const std::string& c : casos) {
        Decodifica dec;
        EXPECT_FALSE(dec(c)) << c.substr(0, 40);
        EXPECT_FALSE(dec.d.fixValido) << c.substr(0, 40);
    }
}

// ---- Identify and send ---------------------------------------------------------------------------

TEST_F(NmeaProtocol, IdentifyFindsNmeaFromPositionsOrSatellites) {
    for (const std::string& s : {kGGA, kGSV}) {
        TDatosReceptor r;
        TErrorPr error;
        pty.Envia(s);
        EXPECT_TRUE(nmea.Identifica(nullptr, &r, &enlace, false, 4, error));
        EXPECT_EQ(S(r.textos[TDatosReceptor::kNombre]), "NMEA");
    }
    TDatosReceptor r;
    TErrorPr error;
    pty.Envia(kZDA + kZDA + kZDA + kZDA + kZDA + kGGA);
    EXPECT_FALSE(nmea.Identifica(nullptr, &r, &enlace, false, 4, error));
    EXPECT_EQ(S(error.mensaje), kErrorFraseNmea);
    EXPECT_EQ(error.reintento, 1);
}

TEST_F(NmeaProtocol, SendPositionWritesGgaOrGgamThenRmc) {
    TDatosGPSActual d;
    d.posicion.De_Doubles(7.42, 43.73);
    d.fixValido = true;
    ASSERT_TRUE(nmea.Envia_Posicion(&enlace, d));
    d.identificador = "friend";
    ASSERT_TRUE(nmea.Envia_Posicion(&enlace, d));
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const std::string e = pty.Escrito();
        return std::count(e.begin(), e.end(), '\n') >= 4;
    }));
    const std::string e = pty.Escrito();
    const size_t gga = e.find("$GPGGA,");
    const size_t rmc = e.find("$GPRMC,");
    const size_t ggam = e.find("$GPGGAM,");
    ASSERT_NE(gga, std::string::npos);
    ASSERT_NE(rmc, std::string::npos);
    ASSERT_NE(ggam, std::string::npos);
    EXPECT_LT(gga, rmc);
    EXPECT_LT(rmc, ggam);
    EXPECT_NE(e.find("4343.8000,N,00725.2000,E"), std::string::npos);

    TRuta ruta;
    EXPECT_THROW(nmea.Envia_Rutas(nullptr, ruta, &enlace), TErrorPr);
}

TEST(NmeaProtocolFacts, BaudRatesAndCapabilities) {
    TProtocoloNMEA p;
    VectorS<int> v;
    int defecto = 0;
    p.Lista_Velocidades(v, defecto);
    ASSERT_EQ(v.Count(), 6);
    EXPECT_EQ(*v[0], 4800);
    EXPECT_EQ(*v[5], 115200);
    EXPECT_EQ(defecto, 4800);
    EXPECT_TRUE(p.Capacidad(4));
    EXPECT_TRUE(p.Capacidad(7));
    EXPECT_TRUE(p.Capacidad(18));
    EXPECT_EQ(p.Lecturas_Por_Ciclo(), 2147483647);
    EXPECT_EQ(S(p.GetNombre()), "NMEA");
}

} // namespace
