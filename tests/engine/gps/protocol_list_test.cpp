// The protocol list: its fixed order and names, the protocol a device slot's record chooses, the slot's
// description, the Kenwood variant, status reports and connecting a slot's port (over a pseudo-terminal).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "gps/gps_hooks.h"
#include "gps/protocols/auto_detect_protocol.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/friends_server_protocol.h"
#include "gps/protocols/tracking_protocol.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/serial_port_list.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "platform/serial_devices.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"
#include "settings/typed_settings.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "virtual_receiver.h"

namespace {

// The language file once for the process; the protocols' texts come from it.
void CargaIdioma() {
    ASSERT_TRUE(test_support::CargaIdiomaGPS());
}

std::string Comm(int n) {
    return test_support::TextoComm(n);
}

// Puts a record at a slot of the settings' port list.
void Slot(int n, int puerto, int indice, const char* nombre, int velocidad = -1) {
    auto* r = new TConfigPuerto(&Config());
    r->puerto = puerto;
    r->indice_protocolo = indice;
    r->nombre_protocolo = nombre;
    r->velocidad = velocidad;
    Config().SetComPort(r, n);
}

class ProtocolList : public ::testing::Test {
protected:
    void SetUp() override {
        CargaIdioma();
        CreaListaProtocolos(lista);
    }
    TListaProtocolos lista;
};

TEST_F(ProtocolList, FixedOrderNamesAndShortNames) {
    const std::vector<std::pair<const char*, const char*>> esperados = {
        {"Auto-Detect", "Auto"},
        {"Garmin", "GAR"},
        {"MLR", "MLR"},
        {"Magellan", "MAG"},
        {"NMEA", "NMEA"},
        {"Sirf", "Sirf"},
        {"APRS", "XXX"},
        {"MLR nmea mode", "MLR"},
        {"Kenwood nmea", "NMEA"},
        // No plug-in declares a GPS source here: the network sources follow the fixed ones.
        {"Orvan-Friends-Q", "Friends-Q"},
        {"Orvan-Broadcast", "Brod"},
        {"Orvan-Friends-zPosServer", "Friends-z"}};
    ASSERT_EQ(lista.Count(), int(esperados.size()));
    for (size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_STREQ(lista[int(i)]->GetNombre().c_str(), esperados[i].first) << i;
        EXPECT_STREQ(lista[int(i)]->GetNombreCorto().c_str(), esperados[i].second) << i;
    }
    EXPECT_EQ(static_cast<TProtocolo*>(lista.broadcast), lista[kProtocolosFijos + 1]);
    EXPECT_EQ(static_cast<TProtocolo*>(lista.servidorAmigos), lista[kProtocolosFijos + 2]);
    CreaListaProtocolos(lista); // a second fill adds nothing
    EXPECT_EQ(lista.Count(), kProtocolosFijos + 3);
    EXPECT_EQ(BuscaProtocoloPorNombre(lista, "kenWOOD NMEA"), kProtocoloKenwood);
    EXPECT_EQ(BuscaProtocoloPorNombre(lista, "none"), -1);
}

TEST_F(ProtocolList, SettingsNameTheProtocolsOfTheList) {
    RegistraHooksGps();
    EXPECT_STREQ(NombreProtocolo(kProtocoloKenwood), "Kenwood nmea");
    EXPECT_STREQ(NombreProtocolo(kProtocoloAPRS), "APRS");
    // Past the last protocol there is no name: past the fixed ones, or past the whole process-wide list
    // when an earlier test of this process has filled it (it then also names the tracking protocols).
    EXPECT_STREQ(NombreProtocolo(std::max<int>(kProtocolosFijos, ListaProtocolos().Count())), "");
}

TEST_F(ProtocolList, SlotRecordChoosesTheProtocol) {
    struct Caso {
        int slot;
        int indice;
        const char* nombre; // null: no record
        int esperado;
    } casos[] = {
        {3, 6, "", kProtocoloAPRS},       {4, 0, "garmin", kProtocoloGarmin}, {5, 4, "Unknown", kProtocoloAuto},
        {6, 99, "", kProtocoloAuto},      {7, -3, "", kProtocoloAuto},        {11, 4, nullptr, kProtocoloAuto},
        {-5, 0, nullptr, kProtocoloAuto}, {99, 0, nullptr, kProtocoloAuto},
    };
    for (const Caso& c : casos) {
        if (c.nombre != nullptr) Slot(c.slot, 0, c.indice, c.nombre);
        EXPECT_EQ(ProtocoloConfigurado(lista, c.slot), lista[c.esperado]) << c.slot;
    }
    TListaProtocolos vacia;
    EXPECT_EQ(ProtocoloConfigurado(vacia, 3), nullptr);
}

TEST_F(ProtocolList, DescriptionAddsASpeedOnlyForProtocolsWithSeveralRates) {
    Slot(3, 1, 4, "NMEA", 9600);
    Slot(4, 1, 0, "Auto-Detect", 9600);
    DString nmea, auto_;
    DescripcionPuertoProtocolo(lista, 3, 14, nmea);
    DescripcionPuertoProtocolo(lista, 4, 14, auto_);
    EXPECT_EQ(std::string(nmea.c_str()).substr(nmea.strlen() - 5), " 9600");
    EXPECT_EQ(std::string(auto_.c_str()).find("9600"), std::string::npos);
}

TEST_F(ProtocolList, KenwoodTakesAWaypointAsAFixNamedAfterIt) {
    auto* kenwood = static_cast<TProtocolo_Terminal*>(lista[kProtocoloKenwood]);
    auto* nmea = static_cast<TProtocolo_Terminal*>(lista[kProtocoloNMEA]);
    const std::string wpl = "$GPWPL,4807.038,N,01131.000,E,WPTNME*5C\r\n";
    TDatosGPSActual d;
    int n = 0;
    DString tipo;
    TErrorPr error;
    EXPECT_FALSE(nmea->Trata_Sentencia_NMEA(wpl.c_str(), d, n, tipo, nullptr, error));
    ASSERT_TRUE(kenwood->Trata_Sentencia_NMEA(wpl.c_str(), d, n, tipo, nullptr, error));
    EXPECT_TRUE(d.fixValido);
    EXPECT_STREQ(d.identificador.c_str(), "WPTNME");
    EXPECT_NEAR(d.posicion.Latitud(), 48.1173, 1e-4);
}

// Keeps the status texts it is sent (and frees them, as the window does).
class SumideroEstado : public TEventoGPSb {
public:
    bool Post(uint32_t mensaje, uint64_t wparam, intptr_t) override {
        if (mensaje != WM_COMM_ESTADO) return true;
        char* texto = reinterpret_cast<char*>(uintptr_t(wparam));
        textos.emplace_back(texto);
        delete[] texto;
        return true;
    }
    bool PostIfNotPending(uint32_t m, uint64_t w, intptr_t l) override { return Post(m, w, l); }
    std::vector<std::string> textos;
};

TEST_F(ProtocolList, StatusReportsCarryTheirOwnCopy) {
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    char buffer[32] = "Searching COM2";
    InformaEstadoComm(&progreso, buffer);
    std::snprintf(buffer, sizeof buffer, "changed");
    ASSERT_EQ(sumidero.textos.size(), 1u);
    EXPECT_EQ(sumidero.textos[0], "Searching COM2");
}

class ProtocolListPort : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        test_support::TempFolderTest::SetUp();
        CargaIdioma();
        CreaListaProtocolos(lista);
        ASSERT_TRUE(pty.Ok());
    }
    test_support::PseudoTerminal pty{dir};
    TListaProtocolos lista;
};

TEST_F(ProtocolListPort, UsbRefusedByTheProtocolOpensNothing) {
    Slot(3, TConfigPuerto::kPuertoUSB, 4, "NMEA");
    TPuertoCom enlace;
    TErrorPr error;
    EXPECT_EQ(ConectaPuertoConfigurado(lista, nullptr, nullptr, 14, 3, &enlace, error, nullptr), 0);
    EXPECT_STREQ(error.mensaje.c_str(), "This protocol does not admit USB connections. Try a serial port connection.");
    EXPECT_EQ(error.reintento, 0);
    EXPECT_FALSE(enlace.Abierto());
}

TEST_F(ProtocolListPort, NoRateAnywhereOpensAt4800AndConnects) {
    Slot(3, 0, 4, "NMEA", -1);
    pty.Envia("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    TPuertoCom enlace;
    TDatosReceptor receptor;
    TErrorPr error;
    ASSERT_EQ(ConectaPuertoConfigurado(lista, nullptr, &receptor, 14, 3, &enlace, error, nullptr), 1);
    EXPECT_TRUE(enlace.Abierto());
    EXPECT_EQ(enlace.Velocidad(), 4800);
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kProtocolo].c_str(), "NMEA");
    EXPECT_EQ(receptor.puerto, 0);
}

TEST_F(ProtocolListPort, PortThatDoesNotOpenGivesTheOpenError) {
    Slot(3, 6, 4, "NMEA", -1);
    TPuertoCom enlace;
    TErrorPr error;
    EXPECT_EQ(ConectaPuertoConfigurado(lista, nullptr, nullptr, 14, 3, &enlace, error, nullptr), 0);
    EXPECT_EQ(error.reintento, 1);
    // Port 6 has no device: the message says so instead of a number the user never sees.
    EXPECT_NE(std::string(error.mensaje.c_str()).find("No device"), std::string::npos) << error.mensaje.c_str();
}

TEST_F(ProtocolListPort, PortSearchTriesEachListedPortOnceThenEnds) {
    Slot(3, -101, 4, "NMEA");
    Config().GetComPort(3)->puerto_actual = 0; // remembered: COM1
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    TPuertoCom enlace;
    TErrorPr error;
    // The terminal connection gives no identification: one pass on COM1, then past the last entry
    // without any further port tried.
    EXPECT_EQ(ConectaPuertoConfigurado(lista, &progreso, nullptr, -1, 3, &enlace, error, nullptr), 0);
    EXPECT_EQ(std::string(error.mensaje.c_str()), Comm(63));
    EXPECT_EQ(error.reintento, 0);
    EXPECT_TRUE(sumidero.textos.empty());
    EXPECT_EQ(Config().GetComPort(3)->puerto_actual, 0);
}

TEST_F(ProtocolListPort, PortSearchStoresThePortThatAnswered) {
    // Each port of a search gets one pass of the auto-detection candidates.
    Slot(3, -101, 0, "");
    Config().Last_Autodetect_Protocol = 0;
    Config().GetComPort(3)->puerto_actual = 5; // not listed: the search starts at the first entry
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    test_support::ReceptorVirtual receptor_gps(std::vector<std::string>(2000, gga), 50);
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    TPuertoCom enlace;
    TDatosReceptor receptor;
    TErrorPr error;
    ASSERT_EQ(ConectaPuertoConfigurado(lista, &progreso, &receptor, TProtocolo::kOperacionTiempoReal, 3, &enlace, error,
                                       nullptr),
              1)
        << error.mensaje.c_str();
    EXPECT_EQ(Config().GetComPort(3)->puerto_actual, 0);
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kNombre].c_str(), "NMEA");
    EXPECT_EQ(receptor.puerto, -101);
    ASSERT_FALSE(sumidero.textos.empty());
    EXPECT_NE(sumidero.textos[0].find(P("ttyUSB0")), std::string::npos) << sumidero.textos[0];
}

TEST_F(ProtocolListPort, PortListEndsASearchAtItsFirstEntry) {
    serial_port_list::Refresca();
    const auto entradas = serial_port_list::Entradas();
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0].puerto, -1);
    EXPECT_EQ(entradas[1].puerto, 0);
    EXPECT_EQ(serial_port_list::PuertoSiguiente(-1), 0);
    EXPECT_EQ(serial_port_list::PuertoSiguiente(0), -1);
    EXPECT_EQ(serial_port_list::PuertoSiguiente(5), -1);
    EXPECT_EQ(serial_port_list::PuertoEnLista(0), 0);
    EXPECT_EQ(serial_port_list::PuertoEnLista(2), -1);
    EXPECT_EQ(serial_port_list::PuertoEnLista(-104), -1);
}

TEST_F(ProtocolListPort, PortsCarryTheLabelsTheKernelGivesTheirDevices) {
    // A tty class folder laid out as the kernel's: the pseudo-terminal stands for a USB receiver whose
    // product text lies two folders above its tty device, a second one for an on-board port whose
    // driver is all there is to name it.
    namespace fs = std::filesystem;
    fs::create_directories(P("dev2"));
    test_support::PseudoTerminal bordo{P("dev2")};
    const auto Nombre = [](const std::string& ruta) { return fs::path(ruta).filename().string(); };
    const fs::path clase = P("class/tty"), usb = P("devices/usb1/1-1"), uart = P("devices/pnp0/00:01");
    fs::create_directories(clase / Nombre(pty.Esclavo()));
    fs::create_directories(clase / Nombre(bordo.Esclavo()));
    fs::create_directories(usb / "1-1:1.0/ttyUSB0");
    fs::create_directories(uart);
    fs::create_directories(P("bus/serial8250"));
    test_support::Spit((usb / "product").string(), "GNSS receiver\n");
    fs::create_symlink(usb / "1-1:1.0/ttyUSB0", clase / Nombre(pty.Esclavo()) / "device");
    fs::create_symlink(uart, clase / Nombre(bordo.Esclavo()) / "device");
    fs::create_symlink(P("bus/serial8250"), uart / "driver");
    struct Restaura {
        ~Restaura() { orvan_platform::SetSerialClassFolder(""); }
    } restaura;
    orvan_platform::SetSerialClassFolder(P("class/tty").c_str());
    const std::string usb_label = orvan_platform::SerialDeviceLabel(P("ttyUSB0"));
    const std::string uart_label = orvan_platform::SerialDeviceLabel(bordo.Esclavo());
    const std::string nada = orvan_platform::SerialDeviceLabel(P("none"));
    orvan_platform::SetSerialDeviceFolder(dir.c_str());
    Config().Dispositivos_Puertos = ""; // the second terminal's folder took COM1
    serial_port_list::Refresca();
    const auto entradas = serial_port_list::Entradas();
    EXPECT_EQ(usb_label, "GNSS receiver");
    EXPECT_EQ(uart_label, "serial8250");
    EXPECT_EQ(nada, "");
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_STREQ(entradas[1].Texto().c_str(), (P("ttyUSB0") + " (GNSS receiver)").c_str());
    EXPECT_STREQ(entradas[0].Texto().c_str(), "COM0");

    // What the GPS texts say of the port: its device and label, never a COM number.
    const std::string puerto = P("ttyUSB0") + " (GNSS receiver)";
    Slot(3, entradas[1].puerto, 4, "NMEA", 9600);
    DString descripcion;
    DescripcionPuertoProtocolo(lista, 3, TProtocolo::kOperacionTiempoReal, descripcion);
    EXPECT_EQ(std::string(descripcion.c_str()), "NMEA on " + puerto + " 9600");
    // A search over the ports: the status names the port it goes on to.
    Slot(4, -101, 4, "NMEA");
    Config().GetComPort(4)->puerto_actual = -1;
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    TPuertoCom enlace;
    TErrorPr error;
    EXPECT_EQ(ConectaPuertoConfigurado(lista, &progreso, nullptr, -1, 4, &enlace, error, nullptr), 0);
    ASSERT_FALSE(sumidero.textos.empty());
    EXPECT_NE(sumidero.textos[0].find(puerto), std::string::npos) << sumidero.textos[0];
    for (const std::string& t : sumidero.textos)
        EXPECT_EQ(t.find("COM"), std::string::npos) << t;
}

// ---- Auto-detection ------------------------------------------------------------------------------

// The candidate names in the order of the status texts (after the port's device path, which holds the test's
// name).
std::vector<std::string> Intentos(const std::vector<std::string>& textos) {
    std::vector<std::string> nombres;
    for (const std::string& texto : textos) {
        const std::string t = texto.substr(texto.find_last_of('/') + 1);
        for (const char* n : {"NMEA", "Sirf", "Garmin", "MLR", "Magellan"})
            if (t.find(n) != std::string::npos) nombres.push_back(n);
    }
    return nombres;
}

TEST_F(ProtocolListPort, DetectionTriesTheRememberedCandidateTwiceThenTheOthersUntilOneAnswers) {
    Config().Last_Autodetect_Protocol = 1;
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    // The receiver talks until the test ends, however long the candidates before NMEA take.
    test_support::ReceptorVirtual receptor_gps(std::vector<std::string>(20000, gga), 50);
    TProtocoloGlobal detector;
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 9600, true));
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    TDatosReceptor receptor;
    TErrorPr error;
    ASSERT_TRUE(detector.ConectaP(&progreso, &enlace, &receptor, TProtocolo::kOperacionTiempoReal, true, error));
    EXPECT_EQ(Intentos(sumidero.textos), (std::vector<std::string>{"Sirf", "Sirf", "Garmin", "NMEA"}));
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kNombre].c_str(), "NMEA");
    EXPECT_EQ(int(Config().Last_Autodetect_Protocol), 0);
    EXPECT_STREQ(detector.GetNombreDatosGPS().c_str(), "NMEA");
    EXPECT_EQ(enlace.Velocidad(), 4800);
    // The link now reads through the protocol found.
    TListaDatosGPS lista;
    EXPECT_EQ(detector.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 1);
}

TEST_F(ProtocolListPort, DetectionWithoutKeepTryingMakesOnePassAndStoresTheFirstCandidate) {
    test_support::ReceptorVirtual silencioso({}, 50); // a receiver that says nothing
    Config().Last_Autodetect_Protocol = 7;            // outside the set: starts at the first candidate
    TProtocoloGlobal detector;
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 4800, true));
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    TDatosReceptor receptor;
    TErrorPr error;
    EXPECT_TRUE(detector.ConectaP(&progreso, &enlace, &receptor, 2, false, error));
    // The transfer set, on its port.
    EXPECT_EQ(Intentos(sumidero.textos), (std::vector<std::string>{"Garmin", "Garmin", "MLR", "Magellan"}));
    ASSERT_FALSE(sumidero.textos.empty());
    EXPECT_EQ(sumidero.textos[0].rfind(P("ttyUSB0") + " ", 0), 0u) << sumidero.textos[0];
    EXPECT_TRUE(receptor.textos[TDatosReceptor::kNombre].IsEmpty());
    EXPECT_EQ(int(Config().Last_Autodetect_Protocol), 0);
}

TEST_F(ProtocolListPort, DetectionOnTheSecondPortTriesOnlyNmeaAndSirf) {
    test_support::ReceptorVirtual silencioso({}, 50); // a receiver that says nothing
    // The receiver's device becomes COM2.
    const std::string dispositivo = TTablaPuertosSerie::Dispositivo(0);
    ASSERT_FALSE(dispositivo.empty());
    Config().Dispositivos_Puertos = ("0=" + P("absent0") + ";1=" + dispositivo).c_str();
    TTablaPuertosSerie::Refresca();
    ASSERT_EQ(TTablaPuertosSerie::Dispositivo(1), dispositivo);
    Config().Last_Autodetect_Protocol = 0;
    TProtocoloGlobal detector;
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(1, 4800, true));
    SumideroEstado sumidero;
    TProgresoComm progreso(&sumidero, nullptr);
    TErrorPr error;
    detector.ConectaP(&progreso, &enlace, nullptr, TProtocolo::kOperacionTiempoReal, false, error);
    EXPECT_EQ(Intentos(sumidero.textos), (std::vector<std::string>{"NMEA", "NMEA", "Sirf"}));
}

TEST_F(ProtocolListPort, DetectionEndsAtAStop) {
    test_support::ReceptorVirtual silencioso({}, 50); // a receiver that says nothing
    Config().Last_Autodetect_Protocol = 1;
    TProtocoloGlobal detector;
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 4800, true));
    TProgresoComm progreso;
    progreso.parada = 1;
    TErrorPr error;
    EXPECT_FALSE(detector.ConectaP(&progreso, &enlace, nullptr, 2, true, error));
    EXPECT_EQ(std::string(error.mensaje.c_str()), Comm(8));
}

} // namespace
