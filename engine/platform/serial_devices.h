// The serial devices of this machine that may carry a GPS receiver: the ttyS, ttyUSB and ttyACM
// devices of the device folder and the stable links of its "serial/by-id" folder. The settings' table
// of COM numbers (settings/serial_port_table.h) numbers them; tests point the device folder at a
// temporary folder of pseudo-terminals.
#pragma once

#include <string>
#include <vector>

namespace orvan_platform {

// The device folder the listing looks in: "/dev" unless set (tests set a temporary folder; an empty
// text returns to "/dev"). Set before listing, on one thread.
void SetSerialDeviceFolder(const char* folder);
std::string SerialDeviceFolder();

// The serial devices, as full paths in name order: first the links of "serial/by-id" (a USB receiver
// keeps its name there whatever ttyUSB number it gets), then "ttyUSB*", "ttyACM*" and "ttyS*". Only
// character devices are listed (links are followed); a "ttyS" device is listed only when its driver
// reports a real port, since the kernel creates those names for every possible on-board port.
std::vector<std::string> ListSerialDevices();

// The device's own name with every link followed ("/dev/pts/3" for a link to a pseudo-terminal), when it is
// a character device; empty otherwise (missing, a plain file, a broken link).
std::string SerialDeviceName(const std::string& device);

// The kernel's tty class folder the labels are read from: "/sys/class/tty" unless set (tests set a
// temporary folder laid out the same way; an empty text returns to the default). Set on one thread.
void SetSerialClassFolder(const char* folder);

// The label of a serial device for the port choices: the product text of the USB device behind it
// ("u-blox GNSS receiver"), else the name of its driver ("serial8250", "cdc_acm"); empty when the tty
// class folder knows nothing of it (pseudo-terminals). Links are followed to the device's own name.
std::string SerialDeviceLabel(const std::string& device);

} // namespace orvan_platform
