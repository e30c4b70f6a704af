// The COM numbers of serial devices: devices of a temporary device folder (pseudo-terminals linked under
// the names the kernel gives serial devices) get stable numbers kept in the settings, and the port
// descriptions the option pages offer.
#include "settings/serial_port_table.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "platform/serial_devices.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

// A pseudo-terminal pair, closed when the test ends.
class Pty {
public:
    Pty() {
        char nombre[256] = {};
        EXPECT_EQ(openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr), 0);
        ruta = nombre;
    }
    ~Pty() {
        close(maestro_);
        close(esclavo_);
    }
    std::string ruta;

private:
    int maestro_ = -1;
    int esclavo_ = -1;
};

class SerialPortTable : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        orvan_platform::SetSerialDeviceFolder(dir.c_str());
        Config().Dispositivos_Puertos = "";
    }
    void TearDown() override {
        orvan_platform::SetSerialDeviceFolder("");
        Config().Dispositivos_Puertos = "";
    }
    void Enlaza(const Pty& pty, const std::string& nombre) {
        std::filesystem::create_directories(std::filesystem::path(P(nombre)).parent_path());
        std::filesystem::create_symlink(pty.ruta, P(nombre));
    }
    std::vector<std::string> Textos() {
        std::vector<std::string> v;
        for (const TDescPuertoSerie& d : TTablaPuertosSerie::Descripciones())
            v.push_back(d.Texto().c_str());
        return v;
    }
    Pty a, b, c, d;
};

TEST_F(SerialPortTable, DevicesGetStableNumbersKeptInTheSettings) {
    Enlaza(a, "ttyUSB0");
    Enlaza(b, "ttyACM3");
    Enlaza(c, "serial/by-id/usb-GPS_Receiver-if00");
    Enlaza(d, "ttyS0"); // a pseudo-terminal has no UART behind it
    test_support::Spit(P("ttyUSB7"), "not a device");
    Enlaza(a, "ttyUSBx"); // not a numbered device
    TTablaPuertosSerie::Refresca();
    const std::string id = P("serial/by-id/usb-GPS_Receiver-if00");
    // The user sees the system's names, never the numbers.
    EXPECT_EQ(Textos(), (std::vector<std::string>{id, P("ttyUSB0"), P("ttyACM3")}));
    EXPECT_EQ(std::string(Config().Dispositivos_Puertos.c_str()),
              "0=" + id + ";1=" + P("ttyUSB0") + ";2=" + P("ttyACM3"));
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(1), P("ttyUSB0"));
    EXPECT_STREQ(TTablaPuertosSerie::Texto_Puerto(2).c_str(), P("ttyACM3").c_str());
    EXPECT_STREQ(TTablaPuertosSerie::Texto_Puerto(7).c_str(), "No device");

    // Unplugged, a device keeps its number; a new one takes the lowest free number.
    std::filesystem::remove(P("ttyUSB0"));
    Enlaza(d, "ttyUSB1");
    TTablaPuertosSerie::Refresca();
    EXPECT_EQ(Textos(), (std::vector<std::string>{id, P("ttyACM3"), P("ttyUSB1")}));
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(1), P("ttyUSB0"));
    EXPECT_STREQ(TTablaPuertosSerie::Texto_Puerto(1).c_str(), P("ttyUSB0").c_str()) << "unplugged: its path";
    Enlaza(a, "ttyUSB0");
    TTablaPuertosSerie::Refresca();
    EXPECT_EQ(Textos()[1], P("ttyUSB0"));
}

TEST_F(SerialPortTable, DamagedTableEntriesAreDropped) {
    Config().Dispositivos_Puertos = "x=/dev/a;3=;=/dev/b;5=/dev/c;5=/dev/d;9999=/dev/e;-1=/dev/f;4=/dev/g";
    const auto tabla = TTablaPuertosSerie::Lee_Tabla();
    ASSERT_EQ(tabla.size(), 2u);
    EXPECT_EQ(tabla[0], (std::pair<int, std::string>{5, "/dev/c"}));
    EXPECT_EQ(tabla[1], (std::pair<int, std::string>{4, "/dev/g"}));
    Enlaza(a, "ttyUSB0");
    TTablaPuertosSerie::Refresca();
    EXPECT_EQ(std::string(Config().Dispositivos_Puertos.c_str()), "0=" + P("ttyUSB0") + ";4=/dev/g;5=/dev/c");
}

TEST_F(SerialPortTable, MissingDeviceFolderListsNothing) {
    orvan_platform::SetSerialDeviceFolder(P("none").c_str());
    TTablaPuertosSerie::Refresca();
    EXPECT_TRUE(TTablaPuertosSerie::Descripciones().empty());
    EXPECT_STREQ(TTablaPuertosSerie::Texto_Puerto(0).c_str(), "No device");
}

} // namespace

TEST_F(SerialPortTable, ARelativeDevicePathLiesInTheDataRoot) {
    TCarpetasConocidas::Set_this_Path_de_AppData(dir.c_str());
    Config().Dispositivos_Puertos = "0=gps-receiver;1=/dev/ttyUSB0;2=sub/gps";
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(0), P("gps-receiver"));
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(1), "/dev/ttyUSB0");
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(2), P("sub/gps"));
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(3), "");
    // A refresh keeps the entries that name no listed device.
    TTablaPuertosSerie::Refresca();
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(0), P("gps-receiver"));
    EXPECT_TRUE(TTablaPuertosSerie::Descripciones().empty()) << "no device behind the links";
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}

// The demonstration's receiver: the profile's link to a pseudo-terminal is a port the user can see and
// choose, named by the terminal it leads to; the label comes from the kernel's tty class folder.
TEST_F(SerialPortTable, AProfilesLinkToATerminalIsOfferedUnderTheTerminalsName) {
    TCarpetasConocidas::Set_this_Path_de_AppData(dir.c_str());
    Enlaza(a, "gps-receiver");
    Enlaza(b, "ttyUSB0");
    const std::string clase = P("class");
    const std::string usb = P("sys/usb1/1-1");
    std::filesystem::create_directories(usb + "/1-1:1.0/ttyUSB0");
    test_support::Spit(usb + "/product", "u-blox GNSS receiver\n");
    // The class folder knows a device by its own name: the terminal the receiver's link leads to.
    const std::string propio = clase + "/" + std::filesystem::path(b.ruta).filename().string();
    std::filesystem::create_directories(propio);
    std::filesystem::create_directory_symlink(usb + "/1-1:1.0/ttyUSB0", propio + "/device");
    orvan_platform::SetSerialClassFolder(clase.c_str());
    Config().Dispositivos_Puertos = ("0=gps-receiver;1=" + P("ttyUSB0")).c_str();
    TTablaPuertosSerie::Refresca();
    orvan_platform::SetSerialClassFolder("");
    EXPECT_EQ(Textos(), (std::vector<std::string>{a.ruta, P("ttyUSB0") + " (u-blox GNSS receiver)"}));
    EXPECT_STREQ(TTablaPuertosSerie::Texto_Puerto(0).c_str(), a.ruta.c_str());
    EXPECT_EQ(a.ruta.rfind("/dev/pts/", 0), 0u) << a.ruta;
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}
