// Blocking TCP stream sockets for the engine's TCP client: connect by host name, send, receive with
// a receive time-out, close. Called by online/tcp_client.cpp; a socket is used by one thread at a time.
#pragma once

#include <cstddef>
#include <string>

namespace orvan_platform {

// Connects to host (a name or a dotted address) and port. On success fd holds the socket. On failure
// lookup tells whether the name could not be looked up (then err is the resolver's code) or the
// connection failed (err is errno). Hosts under ".example" are never looked up.
bool TcpConnect(const char* host, int port, int& fd, bool& lookup, int& err);
// Sets the receive time-out to whole seconds (0: none).
bool TcpSetReceiveTimeout(int fd, long seconds);
// The receive time-out set on the socket, in ms (0: none).
long TcpReceiveTimeoutMs(int fd);
// Sends n bytes once; the count sent, -1 with err (errno) on failure.
long TcpSend(int fd, const char* data, size_t n, int& err);
// Receives up to n bytes; the count (0 when the peer closed), -1 with err (errno) on failure or time-out.
long TcpReceive(int fd, char* data, size_t n, int& err);
// Shuts both directions down and closes the socket.
void TcpClose(int fd);
// Milliseconds of a monotonic clock.
long long TcpTickMs();

} // namespace orvan_platform
