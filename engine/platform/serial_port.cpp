// Serial ports over termios: the device is opened without becoming the controlling terminal and set to
// raw mode (cfmakeraw), 8N1, receiver on, modem lines ignored, no hardware or software flow control;
// reads and writes wait with poll(2) so a silent receiver never blocks the caller beyond its time-out.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvan_platform {

namespace {

// Gives its callers a raw byte channel over one descriptor. Open translates the baud rate through
// the table below, configures the device and stores fd_ only once every setting has been accepted,
// so a failed Open leaves the port closed. Write, Read, Purge and ModemLine all refuse to work
// without that descriptor. Open also records the identity of the device node, which Replaced later
// compares with whatever the path names. The descriptor is non-blocking, so all waiting happens in
// poll.
bool Velocidad(int baud, speed_t& v) {
    switch (baud) {
    case 1200:
        v = B1200;
        return true;
    case 2400:
        v = B2400;
        return true;
    case 4800:
        v = B4800;
        return true;
    case 9600:
        v = B9600;
        return true;
    case 19200:
        v = B19200;
        return true;
    case 38400:
        v = B38400;
        return true;
    case 57600:
        v = B57600;
        return true;
    case 115200:
        v = B115200;
        return true;
    case 230400:
        v = B230400;
        return true;
    default:
        return false;
    }
}

} // namespace

SerialPort::~SerialPort() {
    Close();
}

// Resetting fd_ to -1 makes a second call harmless, which matters because both Open and the
// destructor call this.
void SerialPort::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SerialPort::Open(const std::string& device, int baud) {
    Close();
    speed_t v;
    if (!Velocidad(baud, v)) {
        error_ = "Unsupported baud rate " + std::to_string(baud);
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier signal and makes later reads and writes
    // return EAGAIN instead of blocking.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    errno_ = fd < 0 ? errno : 0;
    if (fd < 0) {
        error_ = device + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        error_ = device + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    cfmakeraw(&t);
    // CSIZE is a field of several bits, so it has to be cleared before CS8 is put in.
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both values zero, read hands over whatever has already arrived; the time-out lies
    // entirely in Read's poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, v);
    cfsetospeed(&t, v);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error_ = device + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    struct stat st {};
    // Taken from the open descriptor rather than the path, so the identity belongs to the device
    // really opened even if the link changes meanwhile.
    if (::fstat(fd, &st) == 0) {
        dev_ = uint64_t(st.st_dev);
        ino_ = uint64_t(st.st_ino);
        rdev_ = uint64_t(st.st_rdev);
    }
    fd_ = fd;
    device_ = device;
    error_.clear();
    return true;
}

bool SerialPort::Replaced() const {
    if (fd_ < 0) return false;
    struct stat st {};
    // stat follows links, so a by-id link that now leads to another node is noticed; a path that
    // no longer resolves counts as replaced.
    if (::stat(device_.c_str(), &st) != 0) return true;
    return uint64_t(st.st_dev) != dev_ || uint64_t(st.st_ino) != ino_ || uint64_t(st.st_rdev) != rdev_;
}

// Partial writes advance p and cost no waiting time. A time-out of 0 still makes one attempt, and
// bytes sent before a failure are not reported.
bool SerialPort::Write(const void* data, size_t size, int timeout_ms) {
    if (fd_ < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    int restante = timeout_ms;
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n > 0) {
            p += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            errno_ = errno;
            error_ = std::strerror(errno);
            return false;
        }
        pollfd pf{fd_, POLLOUT, 0};
        constexpr int kPaso = 50;
        if (restante <= 0) {
            error_ = "Write timed out";
            return false;
        }
        ::poll(&pf, 1, kPaso);
        // A full step is charged even when poll returns early. A budget of 120 goes to 70, 20 and
        // -30, so there are at most three waits.
        restante -= kPaso;
    }
    return true;
}

long SerialPort::Read(void* data, size_t size, int timeout_ms) {
    if (fd_ < 0) return -1;
    pollfd pf{fd_, POLLIN, 0};
    const int r = ::poll(&pf, 1, timeout_ms < 0 ? 0 : timeout_ms);
    if (r < 0) {
        // An interrupted wait is reported like a time-out, so callers can simply read again.
        if (errno == EINTR) return 0;
        errno_ = errno;
        return -1;
    }
    if (r == 0) return 0;
    if (pf.revents & POLLNVAL) {
        errno_ = EBADF;
        return -1;
    }
    const ssize_t n = ::read(fd_, data, size);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return 0;
        errno_ = errno;
        return -1;
    }
    // End of file on a terminal: the device hung up.
    if (n == 0 && (pf.revents & (POLLHUP | POLLERR))) {
        errno_ = EIO;
        return -1;
    }
    return long(n);
}

bool SerialPort::Purge(bool salida, bool entrada) {
    if (fd_ < 0) return false;
    const int que = salida && entrada ? TCIOFLUSH : salida ? TCOFLUSH : TCIFLUSH;
    // With neither buffer chosen nothing is flushed and the answer is true; the guard keeps the
    // TCIFLUSH fallback from being used.
    if ((salida || entrada) && tcflush(fd_, que) != 0) {
        errno_ = errno;
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

bool SerialPort::ModemLine(int linea, bool bajar) {
    if (fd_ < 0) return false;
    // Both lines may be given together: kDTR | kRTS is 3 and sets both bits. TIOCMBIS and TIOCMBIC
    // change just the named lines.
    int bits = (linea & kDTR ? TIOCM_DTR : 0) | (linea & kRTS ? TIOCM_RTS : 0);
    if (::ioctl(fd_, bajar ? TIOCMBIC : TIOCMBIS, &bits) != 0) {
        if (errno == ENOTTY || errno == EINVAL) return true; // no modem lines on this device
        errno_ = errno;
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace orvan_platform
