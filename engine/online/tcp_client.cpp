// The TCP client over platform/tcp_socket.
#include "online/tcp_client.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/tcp_socket.h"

// Wraps one blocking socket behind connect, send, receive and close. Connect must succeed before
// Send or Receive, which otherwise fail with a message. A failed transfer leaves the connection
// open until the caller or the destructor closes it.
TClienteTCP::TClienteTCP() = default;

TClienteTCP::~TClienteTCP() {
    if (connected) Close();
}

bool TClienteTCP::Connect(DString& error) {
    if (connected) {
        error = "Socket Already oppened!";
        return false;
    }
    bool lookup = false;
    int err = 0;
    if (!orvan_platform::TcpConnect(host.c_str(), port, fd, lookup, err)) {
        fd = -1;
        error = lookup ? "Error: Host not found er=" : "Error connect: SOCKET_ERROR ";
        error << err;
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connected = true;
    return true;
}

bool TClienteTCP::SetTimeout(int timeoutMs, long long& since) {
    // At 1000 ms or less the socket keeps the time-out it had. Above that the division drops the
    // fraction: 2500 ms sets 2 seconds.
    if (timeoutMs <= 1000) return false;
    orvan_platform::TcpSetReceiveTimeout(fd, timeoutMs / 1000);
    since = orvan_platform::TcpTickMs();
    return true;
}

bool TClienteTCP::Send(const char* data, int length, DString& error, int timeoutMs) {
    if (!connected) {
        error = "Socket Closed in send!";
        return false;
    }
    long long since = 0;
    bool conTiempo = SetTimeout(timeoutMs, since);
    int err = 0;
    if (orvan_platform::TcpSend(fd, data, length > 0 ? size_t(length) : 0, err) >= 0) return true;
    if (conTiempo && orvan_platform::TcpTickMs() - since > timeoutMs * 9 / 10) {
        error = "TimeOut in TCP Send";
    } else {
        error = "Error send: SOCKET_ERROR";
        error << err;
    }
    return false;
}

bool TClienteTCP::Receive(std::string& buffer, int& size, DString& error, int timeoutMs) {
    if (!connected) {
        error = "Socket Closed in recv!";
        return false;
    }
    long long since = 0;
    bool conTiempo = SetTimeout(timeoutMs, since);
    // A negative size asks for 0 bytes.
    int pedido = size > 0 ? size : 0;
    std::string bloque(size_t(pedido) + 3, '\0');
    int err = 0;
    long n = orvan_platform::TcpReceive(fd, bloque.data(), size_t(pedido), err);
    if (n < 0) {
        // A failure after more than nine tenths of the time-out is taken as the time-out passing
        // and answers true with no bytes: with 10000 ms, a failure after more than 9000 ms.
        if (conTiempo && orvan_platform::TcpTickMs() - since > timeoutMs * 9 / 10) {
            size = 0;
            buffer.clear();
            return true;
        }
        error = "Error recv: SOCKET_ERROR";
        error << err;
        return false;
    }
    buffer.assign(bloque.data(), size_t(n));
    size = int(n);
    return true;
}

void TClienteTCP::Close() {
    // A repeated call does not reach the platform, so the same descriptor is not closed twice.
    if (connected) orvan_platform::TcpClose(fd);
    fd = -1;
    connected = false;
}

long TClienteTCP::ReceiveTimeoutMs() const {
    return connected ? orvan_platform::TcpReceiveTimeoutMs(fd) : -1;
}
