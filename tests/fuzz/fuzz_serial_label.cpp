// Feeds the label reader of the serial devices a tty class folder whose USB product text is the input
// (the bytes a USB device reports of itself): the label is one line of at most 100 printable bytes, and
// the driver name stands in when the product text gives nothing printable.
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/serial_devices.h"

namespace {

struct Clase {
    std::string dispositivo;
    std::string producto;
    Clase() {
        namespace fs = std::filesystem;
        const fs::path raiz = fuzz::FreshFolder("serial_label");
        const fs::path usb = raiz / "devices/usb1/1-1";
        fs::create_directories(usb / "1-1:1.0/ttyUSB0");
        fs::create_directories(raiz / "class/tty/ttyUSB0");
        fs::create_directories(raiz / "bus/ftdi_sio");
        fs::create_symlink(usb / "1-1:1.0/ttyUSB0", raiz / "class/tty/ttyUSB0/device");
        fs::create_symlink(raiz / "bus/ftdi_sio", usb / "1-1:1.0/ttyUSB0/driver");
        orvan_platform::SetSerialClassFolder((raiz / "class/tty").c_str());
        // Not a device: the name alone leads to the class folder's entry.
        dispositivo = (raiz / "ttyUSB0").string();
        producto = (usb / "product").string();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Clase clase;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        FILE* f = std::fopen(clase.producto.c_str(), "wb");
        FUZZ_CHECK(f != nullptr, "the product file cannot be written");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const std::string etiqueta = orvan_platform::SerialDeviceLabel(clase.dispositivo);
    FUZZ_CHECK(!etiqueta.empty() && etiqueta.size() <= 100, "a label empty or longer than 100 bytes");
    for (const char c : etiqueta)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a control byte in the label");
    FUZZ_CHECK(etiqueta.front() != ' ' && etiqueta.back() != ' ', "a label starting or ending in a blank");
    return 0;
}
