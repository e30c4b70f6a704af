// Tests of the TCP client: its messages, the receive time-out it sets and a silent peer's time-out.
#include "online/tcp_client.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// A listening socket that never accepts nor answers (the kernel completes the connections).
struct SilentServer {
    // A port of 0 means that the server is not listening: the constructor returns early when bind
    // or listen fails and sets the port last. Tests can check it before they connect.
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    // Closing the socket also frees its port, which the second test uses to get a port where
    // nobody listens.
    ~SilentServer() { ::close(fd); }
};

TEST(TcpClient, ConnectsOnceAndSetsWholeSecondTimeouts) {
    SilentServer server;
    ASSERT_NE(server.port, 0);
    TClienteTCP tcp;
    tcp.host = "127.0.0.1";
    tcp.port = server.port;
    DString error;
    ASSERT_TRUE(tcp.Connect(error)) << error.c_str();
    // A second Connect is refused with a text but leaves the open connection in place, as the next
    // check shows.
    EXPECT_FALSE(tcp.Connect(error));
    EXPECT_STREQ(error.c_str(), "Socket Already oppened!");
    EXPECT_TRUE(tcp.Connected());

    ASSERT_TRUE(tcp.Send("x", 1, error, 1000));
    EXPECT_EQ(tcp.ReceiveTimeoutMs(), 0); // 1000 ms or less sets nothing
    ASSERT_TRUE(tcp.Send("x", 1, error, 1500));
    EXPECT_EQ(tcp.ReceiveTimeoutMs(), 1000); // whole seconds

    // A silent peer: the receive ends after the time-out with nothing.
    std::string buffer = "old";
    // The size goes in as the room wanted and comes out as the bytes received. Both it and the
    // buffer start with other values, so the zero and the empty text must come from Receive. A
    // time-out counts as success here, not as an error.
    int size = 100;
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(tcp.Receive(buffer, size, error, 2000)) << error.c_str();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(buffer.empty());
    // The lower limit allows 200 ms for timer rounding, and the upper one is twice the time-out of
    // 2000 ms.
    EXPECT_GE(ms, 1800);
    EXPECT_LT(ms, 4000);

    tcp.Close();
    EXPECT_FALSE(tcp.Connected());
    EXPECT_FALSE(tcp.Send("x", 1, error, 0));
    EXPECT_STREQ(error.c_str(), "Socket Closed in send!");
    EXPECT_FALSE(tcp.Receive(buffer, size, error, 0));
    EXPECT_STREQ(error.c_str(), "Socket Closed in recv!");
}

TEST(TcpClient, ConnectionFailuresLeaveTheClientUsable) {
    TClienteTCP tcp;
    tcp.host = "nothing.example"; // never looked up
    tcp.port = 80;
    DString error;
    EXPECT_FALSE(tcp.Connect(error));
    EXPECT_EQ(std::string(error.c_str()).rfind("Error: Host not found er=", 0), 0u) << error.c_str();
    EXPECT_FALSE(tcp.Connected());

    int port;
    {
        // The inner block ends the server before the client connects, so its port number is known
        // but refuses connections.
        SilentServer gone;
        port = gone.port;
    }
    tcp.host = "127.0.0.1";
    tcp.port = port;
    EXPECT_FALSE(tcp.Connect(error));
    EXPECT_EQ(std::string(error.c_str()).rfind("Error connect: SOCKET_ERROR ", 0), 0u) << error.c_str();

    // The same client connects after two failures. A socket left over from either would make this
    // call answer that it is already open.
    SilentServer server;
    tcp.port = server.port;
    EXPECT_TRUE(tcp.Connect(error)) << error.c_str();
}

} // namespace
