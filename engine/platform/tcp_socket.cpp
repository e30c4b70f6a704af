// POSIX implementation of the TCP stream sockets.
#include "platform/tcp_socket.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace orvan_platform {

namespace {

bool HostDeEjemplo(std::string host) {
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    const std::string sufijo = ".example";
    return host == "example" ||
           (host.size() > sufijo.size() && host.compare(host.size() - sufijo.size(), sufijo.size(), sufijo) == 0);
}

} // namespace

bool TcpConnect(const char* host, int port, int& fd, bool& lookup, int& err) {
    fd = -1;
    lookup = false;
    err = 0;
    // The null test must come first, since building a std::string from null is undefined. These
    // hosts report the resolver's "name unknown" code without any network traffic.
    if (!host || !*host || HostDeEjemplo(host)) {
        lookup = true;
        err = EAI_NONAME;
        return false;
    }
    addrinfo hints{};
    // Accepts IPv4 and IPv6 addresses alike.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    std::string servicio = std::to_string(port);
    int rc = ::getaddrinfo(host, servicio.c_str(), &hints, &res);
    if (rc != 0 || !res) {
        lookup = true;
        err = rc;
        return false;
    }
    // The first address of the host.
    int s = ::socket(res->ai_family, res->ai_socktype | SOCK_CLOEXEC, res->ai_protocol);
    if (s < 0) {
        // errno is saved before the clean-up calls, which may change it.
        err = errno;
        ::freeaddrinfo(res);
        return false;
    }
    if (::connect(s, res->ai_addr, res->ai_addrlen) != 0) {
        err = errno;
        ::shutdown(s, SHUT_RDWR);
        ::close(s);
        ::freeaddrinfo(res);
        return false;
    }
    ::freeaddrinfo(res);
    // Set only once connected, so fd stays -1 on every failure. The caller now owns the socket and
    // ends it with TcpClose.
    fd = s;
    return true;
}

bool TcpSetReceiveTimeout(int fd, long seconds) {
    timeval tv{};
    tv.tv_sec = seconds;
    tv.tv_usec = 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

long TcpReceiveTimeoutMs(int fd) {
    timeval tv{};
    socklen_t len = sizeof tv;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &len) != 0) return -1;
    // Five seconds read back as 5000; -1 means the option could not be read.
    return tv.tv_sec * 1000 + tv.tv_usec / 1000;
}

long TcpSend(int fd, const char* data, size_t n, int& err) {
    // MSG_NOSIGNAL makes a connection closed by the peer return EPIPE instead of raising SIGPIPE,
    // which would end the process by default. The count may be below n, and the caller must then
    // send the rest.
    ssize_t r = ::send(fd, data, n, MSG_NOSIGNAL);
    if (r < 0) {
        err = errno;
        return -1;
    }
    return static_cast<long>(r);
}

long TcpReceive(int fd, char* data, size_t n, int& err) {
    ssize_t r;
    do {
        r = ::recv(fd, data, n, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        err = errno;
        return -1;
    }
    return static_cast<long>(r);
}

void TcpClose(int fd) {
    // Lets callers pass the -1 left by a failed connect.
    if (fd < 0) return;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

long long TcpTickMs() {
    // The clock's starting point is unspecified, so only differences between two readings mean
    // anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace orvan_platform
