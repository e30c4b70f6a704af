// A serial port opened on a device path (a ttyS/ttyUSB/ttyACM device, a by-id link or a pseudo-terminal)
// as the GPS input and the GPS transfers use it: raw 8 data bits, no parity, 1 stop bit, no flow control,
// reads with a time-out. One thread uses one port at a time; the port closes with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvan_platform {

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device at the baud rate (a standard rate; others fail) in raw mode; false with the
    // reason (LastError) when the device cannot be opened or set. An open port is closed first.
    bool Open(const std::string& device, int baud);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Writes every byte (waiting while the line is busy, up to the time-out in total); false when not
    // all could be written.
    bool Write(const void* data, size_t size, int timeout_ms = 2000);
    // Reads what arrives within the time-out (at most size bytes): the count, 0 on time-out, -1 on error.
    // A device that hung up (a receiver unplugged, the far side of a pseudo-terminal closed) is an error.
    long Read(void* data, size_t size, int timeout_ms);
    // Whether the path the port was opened on now names another device or none: a receiver plugged in
    // again comes back as a new device under the same link name while the old one may stay silent.
    bool Replaced() const;
    // The path the port was opened on.
    const std::string& Device() const { return device_; }

    // Drops what waits in the output (salida) and input (entrada) buffers; false when the system refuses.
    bool Purge(bool salida, bool entrada);
    // Raises (or with bajar lowers) a modem line, kDTR or kRTS. A line the device does not have (a
    // pseudo-terminal has none) is not an error: the call answers true.
    static constexpr int kDTR = 1;
    static constexpr int kRTS = 2;
    bool ModemLine(int linea, bool bajar);

    const std::string& LastError() const { return error_; }
    // The system error number of the last failure (errno), 0 after success.
    int LastErrorNumber() const { return errno_; }

private:
    int fd_ = -1;
    std::string device_;
    // The identity of the open device (fstat at opening), compared with what the path names now.
    uint64_t dev_ = 0, ino_ = 0, rdev_ = 0;
    std::string error_;
    int errno_ = 0;
};

} // namespace orvan_platform
