// TClienteTCP: a minimal blocking TCP client (connect, send a block, receive a block with a time-out,
// close), the transport of the HTTP client's raw GET. One thread at a time per object.
#pragma once

#include <string>

#include "base/dstring.h"

class TClienteTCP {
public:
    TClienteTCP();
    ~TClienteTCP();
    TClienteTCP(const TClienteTCP&) = delete;
    TClienteTCP& operator=(const TClienteTCP&) = delete;

    DString host; // a name or a dotted address
    int port = 0;

    // True when connected to host and port; otherwise one English message in error.
    bool Connect(DString& error);
    // True when the block was handed to the socket.
    bool Send(const char* data, int length, DString& error, int timeoutMs);
    // On entry size is the most to receive; on success buffer holds the bytes received (binary, zeros
    // kept) and size their number (0 when the peer closed or the time-out passed).
    bool Receive(std::string& buffer, int& size, DString& error, int timeoutMs);
    void Close();
    bool Connected() const { return connected; }
    // The receive time-out set on the socket, in ms (0: none; -1: not connected).
    long ReceiveTimeoutMs() const;

private:
    // Time-outs above 1000 ms become the socket's receive time-out in whole seconds; answers whether
    // one was set, and from when.
    bool SetTimeout(int timeoutMs, long long& since);

    int fd = -1;
    bool connected = false;
};
