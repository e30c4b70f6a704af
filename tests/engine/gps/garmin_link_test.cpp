// The Garmin link layer: frames built, stuffed and parsed, packets over a pseudo-terminal against the
// scripted receiver (DLE doubling, resynchronising after the tail of an old frame, garbage, short and
// negative acknowledgements), malformed input, and the capability record from a protocol array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "garmin_fake_receiver.h"
#include "gps/garmin/garmin_packets.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/protocols/serial_link.h"
#include "settings/config.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

using test_support::ReceptorGarminFalso;
using test_support::TramaGarmin;

// The language file once for the process; the protocols' texts come from it.
void CargaIdioma() {
    // An ASSERT returns from the function it stands in and not from the caller, so after a failed
    // load SetUp still runs on with the failure recorded.
    ASSERT_TRUE(test_support::CargaIdiomaGPS());
}

std::string Comm(int n) {
    return test_support::TextoComm(n);
}

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

TEST(GarminFrames, BuildAndParseAreInverseAndMatchTheIndependentFraming) {
    // The packets put 0x10, the DLE byte, in the places where framing can go wrong. The checksum
    // is the negated byte sum of id, size and data: for id 0xF0 without data it is 0x100 - 0xF0 =
    // 0x10. Sixteen data bytes make the size itself 0x10.
    const std::vector<TPaqueteRx> paquetes = {
        TPaqueteRx(254, {}),
        TPaqueteRx(6, {254, 0}),
        TPaqueteRx(0xF0, {}),                        // checksum 0x10
        TPaqueteRx(35, std::vector<uint8_t>(16, 7)), // size 0x10
        TPaqueteRx(0x10, {0x10, 0x10, 3}),           // id and data 0x10, a data byte 3
    };
    for (const TPaqueteRx& p : paquetes) {
        const std::string rellena = garmin::Rellena_DLE(garmin::Construye_Trama(p));
        EXPECT_EQ(rellena, TramaGarmin(p.id, Bytes(p.datos))) << p.id;
        int faltan = -1;
        // Index 2 is the size byte because the id is not doubled, even when it is 0x10. A size of
        // 0x10 is doubled, but its first copy still stands at index 2. `faltan` starts at -1 so
        // that the 0 below must come from the call.
        EXPECT_TRUE(garmin::Trama_Completa(uint8_t(rellena[2]), rellena, faltan));
        EXPECT_EQ(faltan, 0);
        TPaqueteRx leido;
        garmin::Lee_Trama(leido, garmin::Quita_DLE(rellena));
        EXPECT_EQ(leido, p) << p.id;
    }
    // Written out, the frame is DLE, id, size 0, the checksum 0x10 twice, DLE and ETX: seven
    // bytes. The explicit length keeps the zero size byte from ending the string.
    EXPECT_EQ(garmin::Rellena_DLE(garmin::Construye_Trama(TPaqueteRx(0xF0, {}))),
              std::string("\x10\xF0\x00\x10\x10\x10\x03", 7));
}

TEST(GarminFrames, DefectsAreProtocolErrorsWithRetry) {
    // The strings are frames after the doubling has been undone, and each spoils one thing. The
    // good frame they vary is 10 06 00 FA 10 03, where 0x06 + 0x00 + 0xFA = 0x100. In the size
    // case the checksum still fits (0x06 + 0x05 + 0xF5 = 0x100), so the length is what fails: 6
    // bytes are there, while 5 data bytes plus 6 of framing make 11.
    struct Caso {
        const char* nombre;
        std::string bytes;
        const char* error;
    } casos[] = {
        {"short", std::string("\x10\x06\x00\x10", 4), "Paquete erroneo, demasiado corto"},
        {"no DLE", std::string("\x11\x06\x00\xFA\x10\x03", 6), "Paquete no empieza por DLE"},
        {"size larger than data", std::string("\x10\x06\x05\xF5\x10\x03", 6), "Paquete de longitud discordante 6 11"},
        {"no closing DLE", std::string("\x10\x06\x00\xFA\x11\x03", 6), "Paquete no acaba por DLE"},
        {"no ETX", std::string("\x10\x06\x00\xFA\x10\x04", 6), "Paquete no acaba por EOF"},
        {"checksum", std::string("\x10\x06\x00\xFB\x10\x03", 6), "Error de Checksum"},
    };
    for (const Caso& c : casos) {
        TPaqueteRx p;
        try {
            garmin::Lee_Trama(p, c.bytes);
            // Reached when the parser accepts a bad frame; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << c.nombre;
        } catch (const TErrorPr& e) {
            EXPECT_EQ(std::string(e.mensaje.c_str()), c.error) << c.nombre;
            EXPECT_EQ(e.reintento, 1) << c.nombre;
        }
    }
}

TEST(GarminFrames, CompletenessCountsDoubledBytesAndRefusesStrayBytes) {
    int faltan = 0;
    // DLE, id, size 2 with the first data byte doubled: 3 more data/checksum/DLE/ETX bytes missing.
    EXPECT_FALSE(garmin::Trama_Completa(2, std::string("\x10\x22\x02\x10\x10", 5), faltan));
    // Of the two promised data bytes the doubled pair counts as one. The other data byte, the
    // checksum, DLE and ETX are still to come, which makes 4.
    EXPECT_EQ(faltan, 4);
    // Inside a frame a DLE must be followed by another DLE or by ETX; 0x41 is neither. The next
    // call has a complete frame (0x22 + 0xDE = 0x100) with one byte too many behind it.
    EXPECT_THROW(garmin::Trama_Completa(0, std::string("\x10\x22\x00\x10\x41", 5), faltan), TErrorPr);
    EXPECT_THROW(garmin::Trama_Completa(0, std::string("\x10\x22\x00\xDE\x10\x03\x00", 7), faltan), TErrorPr);
    // A size byte that promises less than is there.
    EXPECT_THROW(garmin::Trama_Completa(0, std::string("\x10\x22\x00\x01\x02\x03\x04\x05", 8), faltan), TErrorPr);
}

TEST(GarminCapabilities, ProtocolArraySetsTheRecordTypes) {
    TCapacidadesGarmin caps;
    std::string texto = "previous";
    const std::string array =
        ReceptorGarminFalso::Protocolos({"L001", "A010", "A100", "D108", "A201", "D202", "D108", "D210", "A301", "D310",
                                         "D301", "A600", "D600", "A700", "D700", "A800", "D800"});
    garmin::Lee_Protocol_Array(caps, TPaqueteRx(253, std::vector<uint8_t>(array.begin(), array.end())), texto);
    EXPECT_EQ(caps.tipoBaliza, 108);
    EXPECT_EQ(caps.tipoCabeceraRuta, 202);
    EXPECT_EQ(caps.tipoLinkRuta, 210);
    EXPECT_EQ(caps.tipoPuntoTrack, 301);
    EXPECT_EQ(caps.tipoCabeceraTrack, 310);
    EXPECT_EQ(caps.protocoloEnlace, 1);
    EXPECT_EQ(caps.protocoloRutas, 201);
    EXPECT_EQ(caps.protocoloTracks, 301);
    EXPECT_EQ(caps.protocoloPVT, 800);
    EXPECT_EQ(caps.tipoPVT, 800);
    EXPECT_EQ(caps.tipoFecha, 600);
    // The array's text is appended to what the caller already had, after a line break: 10
    // characters of old text and break, then 12 of the list.
    EXPECT_EQ(texto.substr(0, 22), "previous\r\nL001 A010 A1");
    EXPECT_EQ(caps.Pid_Wpt_Data(), 35);

    // An entry is a letter and a 16-bit number, low byte first: 0x21, 3 is 0x0321 = 801 and 0x8A,
    // 2 is 0x028A = 650. The last entry lacks its high byte, and reading the array must survive
    // that.
    garmin::Lee_Protocol_Array(
        caps, TPaqueteRx(253, {'D', 0x21, 3, 'D', 0x22, 3, 'D', 0x8A, 2, 'A', 0x8A, 2, 'L', 2, 0, 'A', 0x8A}), texto);
    EXPECT_EQ(caps.tipoPVT, 801) << "the first D80x counts";
    EXPECT_EQ(caps.tipoFecha, 600) << "D650 stores nothing";
    EXPECT_EQ(caps.protocoloFecha, 650) << "A650 lands in the date-time protocol";
    EXPECT_EQ(caps.tipoBaliza, 100) << "reset before the entries";
    // The link protocol decides the packet numbers: waypoints travel as 35 under L001 and as 43
    // under L002.
    EXPECT_EQ(caps.Pid_Wpt_Data(), 43);
    EXPECT_EQ(caps.Pid_Rte_Wpt_Data(), 39);
    EXPECT_THROW(garmin::Lee_Protocol_Array(caps, TPaqueteRx(255, {}), texto), TErrorPr);
}

// Tests the protocol object straight on an open port, below the transfer jobs. No receiver answers
// until a test calls `Atiende`, so a test can also put raw bytes on the line itself and see how
// `Recibe` takes them.
class GarminLink : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        test_support::TempFolderTest::SetUp();
        CargaIdioma();
        ASSERT_TRUE(pty.Ok());
        // The qualified call runs the base class's own `Abre`, whatever the port class overrides.
        ASSERT_TRUE(enlace.TRscombase::Abre(0, 9600, true));
        Config().Comm_Timeout_Garmin = 300;
    }
    void TearDown() override {
        Config().Comm_Timeout_Garmin = 500;
        test_support::TempFolderTest::TearDown();
    }
    void Atiende() {
        pty.Atiende([this](const std::string& b) { return receptor.Responde(b); });
    }

    ReceptorGarminFalso receptor; // answers on the pseudo-terminal's thread: outlives it
    test_support::PseudoTerminal pty{dir};
    // Declared after the pseudo-terminal and therefore destroyed before it.
    TPuertoCom enlace;
    TProtocoloGarmin garmin;
};

TEST_F(GarminLink, StuffedSizeAndChecksumBytesTravelBothWays) {
    Atiende();
    // The size and the sixteen data bytes are 0x10, so 17 bytes are doubled on the line. The
    // checksum here is 0xBD and stays single; the second packet covers the doubled checksum.
    const TPaqueteRx tamanyo(51, std::vector<uint8_t>(16, 0x10)); // a packet the receiver does not answer
    const TPaqueteRx suma(0xF0, {});
    garmin.Envia_Paquete(&enlace, tamanyo, true);
    garmin.Envia_Paquete(&enlace, suma, false);
    // The packets are recorded on the pseudo-terminal's thread, so the test has to wait for both
    // before it looks at them.
    ASSERT_TRUE(test_support::WaitUntil([&] { return receptor.Recibidos().size() == 2; }));
    EXPECT_EQ(receptor.Recibidos()[0], (test_support::PaqueteGarmin{51, std::string(16, '\x10')}));
    EXPECT_EQ(receptor.Recibidos()[1], (test_support::PaqueteGarmin{0xF0, ""}));

    // Both frames go out in one piece: the first `Recibe` must leave the second frame intact for
    // the next call.
    pty.Envia(TramaGarmin(51, std::string(16, '\x10')) + TramaGarmin(0xF0, ""));
    TPaqueteRx p;
    TErrorPr error;
    ASSERT_TRUE(garmin.Recibe(&enlace, p, error, 0)) << error.detalle.c_str();
    EXPECT_EQ(p, tamanyo);
    ASSERT_TRUE(garmin.Recibe(&enlace, p, error, 0)) << error.detalle.c_str();
    EXPECT_EQ(p, suma);
}

TEST_F(GarminLink, ReadsFromTheNewFrameAfterTheTailOfAnOldOne) {
    // The tail contains a DLE too. Taken as the start of a frame, it would give id 3 and the new
    // frame's DLE as the size.
    pty.Envia(std::string("\x7F\x10\x03", 3) + TramaGarmin(51, "abcdefgh"));
    TPaqueteRx p;
    TErrorPr error;
    ASSERT_TRUE(garmin.Recibe(&enlace, p, error, 0)) << error.detalle.c_str();
    EXPECT_EQ(p, TPaqueteRx(51, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

TEST_F(GarminLink, TwentyGarbageReadsAreSkippedTheTwentyFirstIsWrongData) {
    for (const int lecturas : {20, 21}) {
        // Garbage is counted in reads of eight bytes: 160 bytes are skipped and the frame behind
        // them is found, 168 are too much.
        pty.Envia(std::string(size_t(lecturas) * 8, 'U') + TramaGarmin(51, "12345678"));
        TPaqueteRx p;
        TErrorPr error;
        const bool ok = garmin.Recibe(&enlace, p, error, 1000);
        if (lecturas == 20) {
            EXPECT_TRUE(ok) << error.mensaje.c_str() << " " << error.detalle.c_str();
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(std::string(error.mensaje.c_str()), TProtocoloGarmin::kErrorBasura);
        }
        // After the failing round the good frame is still unread, so the line is emptied at the
        // end of a round.
        enlace.Purge(false);
        DString resto;
        enlace.Read(100, resto, -1, false);
    }
}

TEST_F(GarminLink, OneByteAcknowledgementFailsTheCommand) {
    receptor.modo = ReceptorGarminFalso::Modo::kAcuseCorto;
    Atiende();
    try {
        garmin.Envia_Orden(&enlace, TPaqueteRx::Dos_Bytes(10, 0), false, 2);
        ADD_FAILURE();
    } catch (const TErrorPr& e) {
        EXPECT_EQ(std::string(e.detalle.c_str()).rfind("No hay respuesta ACK al enviar Orden Pid=6 datos.len=1", 0), 0u)
            << e.detalle.c_str();
        EXPECT_EQ(e.reintento, 1);
    }
    // The last argument of `Envia_Orden` is the number of attempts, and the command really went
    // out again.
    EXPECT_EQ(receptor.Recibidos(10).size(), 2u) << "two attempts";
}

TEST_F(GarminLink, NegativeAcknowledgementIsText67InRecibeAndAFailedAttemptInEnviaOrden) {
    pty.Envia(TramaGarmin(21, std::string("\x0A\x00", 2)));
    TPaqueteRx p;
    TErrorPr error;
    EXPECT_FALSE(garmin.Recibe(&enlace, p, error, 0));
    EXPECT_EQ(std::string(error.mensaje.c_str()), Comm(67));
    // The expected text has 18 characters and 19 are taken, so a longer detail would fail as well.
    EXPECT_EQ(std::string(error.detalle.c_str()).substr(0, 19), "Pid=21 datos.len=2");

    // The refusal is sent when the command's first two bytes, DLE and id 10, appear on the line.
    pty.Responde(std::string("\x10\x0A"), TramaGarmin(21, std::string("\x0A\x00", 2)));
    try {
        garmin.Envia_Orden(&enlace, TPaqueteRx::Dos_Bytes(10, 0), false, 1);
        ADD_FAILURE();
    } catch (const TErrorPr& e) {
        EXPECT_EQ(std::string(e.detalle.c_str()), "No hay respuesta ACK al enviar Orden Pid=21 datos.len=2");
    }
}

// Whatever a line sends, a receive ends with a packet or a protocol error; never a crash or a hang.
TEST_F(GarminLink, BadLinesEndInProtocolErrors) {
    const std::string buena = TramaGarmin(51, "abcdefgh");
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"silent", ""},
        {"cut after the size", buena.substr(0, 3)},
        {"cut before the end", buena.substr(0, buena.size() - 1)},
        {"size larger than the data", std::string("\x10\x33\x30", 3) + "abc\x10\x03"},
        {"flood of DLE", std::string(600, '\x10')},
        {"DLE and another byte", std::string("\x10\x33\x10\x41\x00\x00\x00\x00\x10\x03", 10)},
        {"bad checksum", std::string("\x10\x06\x02\x0A\x00\x00\x10\x03", 8)},
        {"two bytes", std::string("\x10\x06", 2)},
    };
    for (const auto& [nombre, bytes] : casos) {
        pty.Envia(bytes);
        TPaqueteRx p;
        TErrorPr error;
        // A bad line may end in two ways, `false` with the error filled in or an exception. Both
        // must allow a retry.
        try {
            EXPECT_FALSE(garmin.Recibe(&enlace, p, error, 200)) << nombre;
            EXPECT_EQ(error.reintento, 1) << nombre;
        } catch (const TErrorPr& e) {
            EXPECT_EQ(e.reintento, 1) << nombre;
        }
        // Leftovers of one case, such as the flood of DLE, must not be read as the start of the
        // next.
        DString resto;
        enlace.Read(100, resto, -1, false);
    }
}

} // namespace
