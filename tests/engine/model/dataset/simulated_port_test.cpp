// The simulated GPS port: handed text is taken whole and once, a time-out answers 0, a long unread text
// keeps its newest part, and a bound pseudo-terminal receives the sentences instead.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "model/dataset/simulated_port.h"

namespace {

// Each test drives the same static store of text: Entrega appends to it, Toma removes what is
// there, and EnlazaSalida diverts the text to a callback. Because that state outlives a test, the
// fixture empties it on both sides of each one.
class SimulatedPort : public ::testing::Test {
protected:
    SimulatedPort() { TPuertoSimulado::Vacia(); }
    ~SimulatedPort() override {
        // Unbound first, since the callback's context is a local variable of the test body,
        // already gone when the fixture is destroyed.
        TPuertoSimulado::EnlazaSalida(nullptr, nullptr);
        TPuertoSimulado::Vacia();
    }
};

TEST_F(SimulatedPort, HandedTextIsTakenWholeAndOnce) {
    DString t;
    EXPECT_EQ(TPuertoSimulado::Toma(t, 0), 0);
    TPuertoSimulado::Entrega("$GPGGA,1*00\r\n");
    TPuertoSimulado::Entrega("$GPRMC,2*00\r\n");
    TPuertoSimulado::Entrega("");
    TPuertoSimulado::Entrega(nullptr);
    // Each sentence is 13 characters with its CR LF, so 26 in all; the empty and the null text add
    // nothing.
    EXPECT_EQ(TPuertoSimulado::Toma(t, 0), 26);
    EXPECT_STREQ(t.c_str(), "$GPGGA,1*00\r\n$GPRMC,2*00\r\n");
    EXPECT_EQ(TPuertoSimulado::Toma(t, 0), 0);
}

TEST_F(SimulatedPort, AWaitingReaderGetsTextHandedFromAnotherThread) {
    std::thread escritor([] { TPuertoSimulado::Entrega("$GPGGA*00\r\n"); });
    DString t;
    // Bounded: the writer runs at once; the reader gives up after 5 s at worst.
    EXPECT_EQ(TPuertoSimulado::Toma(t, 5000), 11);
    escritor.join();
}

TEST_F(SimulatedPort, AnUnreadTextKeepsItsNewestPart) {
    const std::string linea(1000, 'x');
    // 100 pieces of 1001 characters make 100100, enough to overflow the store before END arrives.
    for (int i = 0; i < 100; ++i)
        TPuertoSimulado::Entrega((linea + std::to_string(i % 10)).c_str());
    TPuertoSimulado::Entrega("END");
    DString t;
    EXPECT_EQ(TPuertoSimulado::Toma(t, 0), TPuertoSimulado::kTextoMaximo);
    EXPECT_EQ(std::string(t.c_str()).substr(size_t(TPuertoSimulado::kTextoMaximo) - 3), "END");
}

TEST_F(SimulatedPort, ABoundPseudoTerminalReceivesTheSentences) {
    int maestro = -1, esclavo = -1;
    ASSERT_EQ(openpty(&maestro, &esclavo, nullptr, nullptr, nullptr), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(esclavo, &t), 0);
    // Raw mode stops the terminal from turning CR into LF on input, which would break the exact
    // comparison below.
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(esclavo, TCSANOW, &t), 0);
    TPuertoSimulado::EnlazaSalida(
        [](void* c, const char* texto, int n) { EXPECT_EQ(write(*static_cast<int*>(c), texto, size_t(n)), n); },
        &maestro);
    TPuertoSimulado::Entrega("$GPGGA,120000.50,4124.0000,N,00210.0000,E,1,08,1.0,12.0,M,,M,,*5A\r\n");
    DString nada;
    EXPECT_EQ(TPuertoSimulado::Toma(nada, 0), 0); // not kept while bound
    std::string leido;
    char buf[256];
    // A read may return only part of the sentence, so pieces are joined until the LF; poll limits
    // each wait to 2 s.
    while (leido.find('\n') == std::string::npos) {
        pollfd pf{esclavo, POLLIN, 0};
        ASSERT_GT(poll(&pf, 1, 2000), 0);
        const ssize_t n = read(esclavo, buf, sizeof buf);
        ASSERT_GT(n, 0);
        leido.append(buf, size_t(n));
    }
    EXPECT_EQ(leido, "$GPGGA,120000.50,4124.0000,N,00210.0000,E,1,08,1.0,12.0,M,,M,,*5A\r\n");
    close(maestro);
    close(esclavo);
}

} // namespace
