// The GPS protocols' serial link over a pseudo-terminal standing for the receiver: reads with their
// time-out, writes, the shared virtual port of the simulator, the link errors and their texts, a device
// slot's link with its auxiliary ports and a change of speed, and a stand-in provider of devices and time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "gps/protocols/protocol.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/simulated_port.h"
#include "settings/com_ports.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

using Reloj = std::chrono::steady_clock;

long long MsDesde(Reloj::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t).count();
}

class SerialLink : public test_support::TempFolderTest {
protected:
    test_support::PseudoTerminal pty{dir};
};

TEST_F(SerialLink, ReadOnASilentPortAnswersNothingAfterItsTimeOut) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(0, 4800, true));
    DString texto;
    const auto t0 = Reloj::now();
    EXPECT_EQ(enlace.Read(300, texto, -1, true), 0);
    const long long ms = MsDesde(t0);
    EXPECT_GE(ms, 290);
    EXPECT_LT(ms, 1500);
    EXPECT_TRUE(texto.IsEmpty());
}

TEST_F(SerialLink, ReadTakesWhatTheReceiverSendsAndWriteReachesIt) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(0, 9600, true));
    const std::string frase = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    pty.Envia(frase);
    DString texto;
    std::string recibido;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const int n = enlace.Read(200, texto, -1, true);
        if (n > 0) recibido.append(texto.c_str(), size_t(n));
        return recibido.size() >= frase.size();
    }));
    EXPECT_EQ(recibido, frase);

    // Length -1 stops at the terminator; length 0 writes nothing and still succeeds.
    EXPECT_TRUE(enlace.Write("$PGRMI,ABC*00\r\nnot this", 15, true));
    EXPECT_TRUE(enlace.Write("ignored", 0, true));
    EXPECT_TRUE(enlace.Write("$PGRMO,,3*00\r\n", -1, true));
    ASSERT_TRUE(test_support::WaitUntil([&] { return pty.Escrito().size() >= 29; }));
    EXPECT_EQ(pty.Escrito(), "$PGRMI,ABC*00\r\n$PGRMO,,3*00\r\n");
}

// With a line end the read hands a complete line over as soon as it came; bytes without one still wait for
// the whole time-out.
TEST_F(SerialLink, AReadWithALineEndEndsWhenTheLineHasCome) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(0, 9600, true));
    const std::string frase = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    pty.Envia(frase);
    DString texto;
    auto t0 = Reloj::now();
    const int n = enlace.Read(3000, texto, -1, true, '\n');
    EXPECT_LT(MsDesde(t0), 1500);
    EXPECT_EQ(std::string(texto.c_str(), size_t(std::max(n, 0))), frase);

    pty.Envia("$GPRMC,1235");
    t0 = Reloj::now();
    std::string parcial;
    const int m = enlace.Read(400, texto, -1, true, '\n');
    EXPECT_GE(MsDesde(t0), 390) << "a partial line waits for the time-out";
    if (m > 0) parcial.assign(texto.c_str(), size_t(m));
    EXPECT_EQ(parcial, "$GPRMC,1235");
}

TEST_F(SerialLink, SecondOpenRaisesAlreadyConnectedAndClosedPortRaisesItsCode) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    DString texto;
    ASSERT_TRUE(enlace.Abre(0, 4800, true));
    enlace.Cierra();
    try {
        enlace.Read(10, texto, -1, true);
        FAIL() << "a closed link must raise";
    } catch (const TXErrorRScom& e) {
        EXPECT_EQ(e.codigo, TXErrorRScom::kPuertoCerrado);
    }
    ASSERT_TRUE(enlace.Abre(0, 4800, true));
    try {
        enlace.Abre(0, 4800, true);
        FAIL() << "a second open must raise";
    } catch (const TXErrorRScom& e) {
        EXPECT_EQ(e.codigo, TXErrorRScom::kYaConectado);
        e.GetText(texto);
        EXPECT_STREQ(texto.c_str(), "Ya conectado");
    }
    // Raising DTR and RTS on a device without modem lines is not an error.
    EXPECT_TRUE(enlace.EscapeFunction(TRscombase::kSubeDTR));
    EXPECT_TRUE(enlace.EscapeFunction(TRscombase::kSubeRTS));
}

// A receiver unplugged: the failed read closes the link, which then answers as a silent port (no error, even
// for a raising read) and opens the same name again once the retry period has passed since the loss; what
// the new device sends is read. A write meanwhile fails without touching anything.
TEST_F(SerialLink, ALostDeviceIsOpenedAgainUnderItsNameAfterTheRetryPeriod) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(0, 4800, true));
    DString texto;
    pty.Desenchufa();
    const auto perdido = Reloj::now();
    EXPECT_EQ(enlace.Read(200, texto, -1, false), -1);
    EXPECT_TRUE(enlace.Perdido());
    EXPECT_FALSE(enlace.Abierto());
    EXPECT_EQ(enlace.Read(50, texto, -1, true), 0);
    EXPECT_FALSE(enlace.Write("x", 1, false));

    ASSERT_TRUE(pty.Enchufa());
    const std::string frase = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    std::string recibido;
    long long vuelta_ms = -1;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const int n = enlace.Read(100, texto, -1, true);
        if (n > 0 && vuelta_ms < 0) vuelta_ms = MsDesde(perdido);
        if (n > 0)
            recibido.append(texto.c_str(), size_t(n));
        else if (!enlace.Perdido())
            pty.Envia(frase);
        return recibido.find(frase) != std::string::npos;
    }));
    EXPECT_FALSE(enlace.Perdido());
    EXPECT_TRUE(enlace.Abierto());
    EXPECT_GE(vuelta_ms, TRscombase::kEsperaReabreMs - 50);
}

// The name that leads to another device while the old one stays open and silent: the silent read notices.
TEST_F(SerialLink, ASilentDeviceWhoseNameNowLeadsElsewhereIsLost) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(0, 4800, true));
    DString texto;
    EXPECT_EQ(enlace.Read(50, texto, -1, true), 0);
    EXPECT_FALSE(enlace.Perdido()) << "a silent device that is still there is kept";
    const std::string nombre = dir + "/ttyUSB0";
    ::unlink(nombre.c_str());
    ASSERT_EQ(::symlink("/dev/null", nombre.c_str()), 0);
    EXPECT_EQ(enlace.Read(50, texto, -1, true), 0);
    EXPECT_TRUE(enlace.Perdido());
}

TEST(SerialLinkErrors, TextsOfTheLinkErrors) {
    struct Caso {
        int codigo;
        const char* detalle;
        uint32_t sistema;
        const char* texto;
    } casos[] = {
        {3, "", 5, "Error en la recepcion lasterror= 5"},
        {0, nullptr, 0, "Ya conectado"},
        {2, "PurgeComm 1", 13, "Error de Windows: PurgeComm 1 lasterror= 13"},
        {4, nullptr, 0, "Error, puerto cerrado!"},
        {5, nullptr, 5, "Error, en la transmision! lasterror= 5"},
        {9, nullptr, 0, "Error default"},
    };
    for (const Caso& c : casos) {
        DString texto;
        TXErrorRScom(c.codigo, c.detalle, c.sistema).GetText(texto);
        EXPECT_STREQ(texto.c_str(), c.texto) << c.codigo;
    }
}

TEST(SerialLinkPorts, NoPortReadsNothingAndAMissingDeviceFailsOrRaises) {
    TRscombase ninguno;
    EXPECT_FALSE(ninguno.Abre(TRscombase::kSinPuerto, 4800, true));
    DString texto;
    EXPECT_EQ(ninguno.Read(100, texto, -1, true), 0);
    EXPECT_TRUE(ninguno.Write("$GPGGA*56\r\n", -1, true)) << "nothing listens on no port: nothing to fail";
    TRscombase falta;
    EXPECT_FALSE(falta.Abre(7, 4800, false));
    EXPECT_THROW(falta.Abre(7, 4800, true), TXErrorRScom);
    TPuertoCom usb;
    TConfigPuerto ajustes(nullptr);
    EXPECT_TRUE(usb.Abre(4800, TConfigPuerto::kPuertoUSB, 4800, ajustes));
    EXPECT_FALSE(usb.Abierto());
}

// A device that hands over its bytes, then hangs up (or stays silent); the time is the provider's own.
class ProveedorFalso final : public TProveedorDispositivos {
public:
    class Dispositivo final : public TDispositivoSerie {
    public:
        explicit Dispositivo(ProveedorFalso& p) : p_(p) {}
        long Read(void* datos, size_t tamanyo, int) override {
            if (p_.bytes.empty()) return p_.cuelga ? -1 : 0;
            const size_t n = std::min(tamanyo, p_.bytes.size());
            std::copy_n(p_.bytes.data(), n, static_cast<char*>(datos));
            p_.bytes.erase(0, n);
            return long(n);
        }
        bool Write(const void*, size_t) override { return true; }
        bool Purge() override { return true; }
        bool ModemLine(int, bool) override { return true; }
        bool Replaced() const override { return false; }
        std::string Device() const override { return "/dev/stand-in"; }
        int LastErrorNumber() const override { return EIO; }

    private:
        ProveedorFalso& p_;
    };
    std::unique_ptr<TDispositivoSerie> Abre(int, int, uint32_t&) override {
        ++aperturas;
        return std::make_unique<Dispositivo>(*this);
    }
    int64_t AhoraMs() override { return ahora; }
    void Espera(int ms) override { ahora += ms; }

    std::string bytes;
    bool cuelga = true; // a read past the bytes fails, else it finds nothing
    int64_t ahora = 0;
    int aperturas = 0;
};

TEST(SerialLinkPorts, AProviderStandsForTheDevicesAndTheirClock) {
    ProveedorFalso proveedor;
    proveedor.bytes = "$GPGGA*56\r\n";
    TRscombase::SetProveedor(&proveedor);
    const auto t0 = Reloj::now();
    {
        TRscombase enlace;
        ASSERT_TRUE(enlace.Abre(3, 4800, true));
        DString texto;
        EXPECT_EQ(enlace.Read(1000, texto, 11, true), 11);
        EXPECT_STREQ(texto.c_str(), "$GPGGA*56\r\n");
        // The device hangs up: the link is lost and waits out its reads on the provider's clock, then
        // opens the device again once the retry period has passed there.
        EXPECT_EQ(enlace.Read(1000, texto, -1, false), -1);
        EXPECT_TRUE(enlace.Perdido());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(enlace.Read(1000, texto, -1, false), 0);
        EXPECT_EQ(proveedor.ahora, 3000);
        proveedor.bytes = "back";
        proveedor.cuelga = false;
        EXPECT_EQ(enlace.Read(1000, texto, -1, false), 4);
        EXPECT_FALSE(enlace.Perdido());
        EXPECT_EQ(proveedor.aperturas, 2);
        EXPECT_EQ(proveedor.ahora, 4000) << "the rest of the read's time-out";
        TRscombase::Pausa(500);
        EXPECT_EQ(proveedor.ahora, 4500);
    }
    TRscombase::SetProveedor(nullptr);
    EXPECT_LT(MsDesde(t0), 1000) << "no real time passed";
    TRscombase falta;
    EXPECT_FALSE(falta.Abre(7, 4800, false)) << "the serial ports are back";
}

TEST(SerialLinkPorts, VirtualPortTakesTheWholeSharedText) {
    TPuertoSimulado::Vacia();
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(TRscombase::kPuertoVirtual, 4800, true));
    DString texto;
    const auto t0 = Reloj::now();
    EXPECT_EQ(enlace.Read(0, texto, -1, true), 0);
    EXPECT_LT(MsDesde(t0), 50);

    std::thread productor([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        TRscombase::SetTextoPuertoVirtual("$GPGGA,1*00\r\n$GPRMC,2*00\r\n");
    });
    EXPECT_EQ(enlace.Read(3000, texto, -1, true), 26);
    productor.join();
    EXPECT_STREQ(texto.c_str(), "$GPGGA,1*00\r\n$GPRMC,2*00\r\n");
    // Taken whole: nothing is left for the next read.
    EXPECT_EQ(enlace.Read(0, texto, -1, true), 0);
    TRscombase::SetTextoPuertoVirtual("old");
    TRscombase::SetTextoPuertoVirtual("new");
    EXPECT_EQ(enlace.Read(0, texto, -1, true), 3);
    EXPECT_STREQ(texto.c_str(), "new");
    TRscombase::BorraTextoPuertoVirtual();
}

TEST_F(SerialLink, SlotLinkWithAuxiliaryPortsAndSpeedChange) {
    ASSERT_TRUE(pty.Ok());
    TConfigPuerto ajustes(nullptr);
    ajustes.puerto_aux_salida = 5; // no such device: left out
    {
        TPuertoCom enlace;
        ASSERT_TRUE(enlace.Abre(4800, 0, 4800, ajustes));
        EXPECT_TRUE(enlace.Abierto());
        EXPECT_EQ(enlace.auxSalida, nullptr);
        // Open already: answers true again.
        EXPECT_TRUE(enlace.Abre(4800, 0, 4800, ajustes));

        ASSERT_TRUE(enlace.Cambia_Velocidad(9600, true));
        const int fd = open(pty.Esclavo().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
        close(fd);
    }
    ajustes.puerto_aux_entrada = 6;
    TPuertoCom enlace;
    try {
        enlace.Abre(4800, 0, 4800, ajustes);
        FAIL() << "a missing auxiliary input must raise";
    } catch (const TErrorPr& e) {
        EXPECT_STREQ(e.mensaje.c_str(), "Error opening auxiliar IN COM port");
        EXPECT_EQ(e.reintento, 1);
    }
}

} // namespace
