// One instance at a time: the first start goes on; a second one hands its command line to the first
// (the reload requests as their window messages, anything else through the port library), brings it to
// the front and is told to end. Lines with control bytes are refused with a log line.
#include "facade/single_instance.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "platform/instance_socket.h"
#include "platform/ui_message_queue.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using orvan_platform::ColaVentanaPrincipal;
using orvan_platform::MensajeUI;

struct Recibido {
    uint32_t mensaje;
    std::string texto;
};

// Waits (bounded) until the queue holds n messages, then takes them all.
std::vector<Recibido> Toma(size_t n) {
    std::vector<Recibido> r;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (r.size() < n && std::chrono::steady_clock::now() < fin) {
        MensajeUI m;
        if (!ColaVentanaPrincipal().Toma(m)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        Recibido x{m.mensaje, {}};
        if (m.mensaje == orvan_platform::kMensajeLinea && m.lparam) x.texto = *reinterpret_cast<std::string*>(m.lparam);
        ColaVentanaPrincipal().Libera(m);
        r.push_back(x);
    }
    return r;
}

constexpr const char* kVariableLinea = "ORVAN_TEST_SECOND_START";

std::u16string DeUtf8(const std::string& s) {
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            r += char16_t(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            r += char16_t((c & 0x1F) << 6 | (s[i + 1] & 0x3F));
            i += 2;
        } else {
            r += char16_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            i += 3;
        }
    }
    return r;
}

// A second start: this test program run again in a fresh process with only the helper below, the line
// in the environment. Its answer: 1 go on, 0 end.
int SegundoArranque(const std::string& linea) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(kVariableLinea, linea.c_str(), 1);
        ::execl("/proc/self/exe", "test_facade", "--gtest_filter=SingleInstanceHelper.SecondStart", nullptr);
        ::_exit(99);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

class SingleInstance : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        runtime = carpeta_corta.Root();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // The port library is in the build's program folder.
        TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/OrvanDuvari").c_str());
        ColaVentanaPrincipal().Abre();
    }
    void TearDown() override {
        Libera_Instancia_Unica();
        ColaVentanaPrincipal().Cierra();
        ColaVentanaPrincipal().Abre();
    }
    // Short: the instance socket's path must fit a socket address (108 bytes).
    test_support::TempFolder carpeta_corta{"si"};
    std::string runtime;
};

TEST_F(SingleInstance, SecondStartsForwardTheirLinesAndEnd) {
    ASSERT_TRUE(Ejecuta_CmdLine(u"", kClaseVentanaPrincipal)) << "no instance runs: go on";
    struct Caso {
        std::string linea;
        std::vector<Recibido> esperado;
    };
    const std::vector<Caso> casos = {
        {"/reloadkey", {{kMensajeRecargaTeclas, ""}, {orvan_platform::kMensajeAlFrente, ""}}},
        {"/reloadmenu", {{kMensajeRecargaMenu, ""}, {orvan_platform::kMensajeAlFrente, ""}}},
        // Another letter case is a file name.
        {"/ReloadMenu", {{orvan_platform::kMensajeLinea, "/ReloadMenu"}, {orvan_platform::kMensajeAlFrente, ""}}},
        {"/media/card/Ruta Ñ.gpx",
         {{orvan_platform::kMensajeLinea, "/media/card/Ruta Ñ.gpx"}, {orvan_platform::kMensajeAlFrente, ""}}},
        {"", {{orvan_platform::kMensajeLinea, ""}, {orvan_platform::kMensajeAlFrente, ""}}},
        {"/compileskins", {{orvan_platform::kMensajeAlFrente, ""}}},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(SegundoArranque(c.linea), 0) << "a second start ends";
        const auto r = Toma(c.esperado.size());
        ASSERT_EQ(r.size(), c.esperado.size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].mensaje, c.esperado[i].mensaje) << i;
            EXPECT_EQ(r[i].texto, c.esperado[i].texto) << i;
        }
        EXPECT_EQ(ColaVentanaPrincipal().Count(), 0u);
    }
}

TEST_F(SingleInstance, LinesWithControlBytesAreRefusedAndLogged) {
    test_support::CapturedProgramLog log(P("log.txt"));
    ASSERT_TRUE(Ejecuta_CmdLine(u"", kClaseVentanaPrincipal));
    ASSERT_TRUE(orvan_platform::EnviaAInstancia(kClaseVentanaPrincipal, orvan_platform::kMensajeLinea,
                                                std::string("a.gpx\n/other\x01", 13)));
    ASSERT_TRUE(orvan_platform::EnviaAInstancia(kClaseVentanaPrincipal, orvan_platform::kMensajeLinea, "b.gpx"));
    const auto r = Toma(1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].texto, "b.gpx");
    EXPECT_NE(log.Text().find("control characters"), std::string::npos);
    // A record that claims more than a line may hold is dropped whole.
    EXPECT_FALSE(orvan_platform::EnviaAInstancia(kClaseVentanaPrincipal, orvan_platform::kMensajeLinea,
                                                 std::string(orvan_platform::kMaxTexto + 1, 'a')));
}

TEST_F(SingleInstance, TheLockGoesWithTheInstance) {
    ASSERT_TRUE(Ejecuta_CmdLine(u"", kClaseVentanaPrincipal));
    EXPECT_TRUE(orvan_platform::HayInstancia(kClaseVentanaPrincipal));
    Libera_Instancia_Unica();
    EXPECT_FALSE(orvan_platform::HayInstancia(kClaseVentanaPrincipal));
    // Nothing listens: a second start goes on as the first.
    EXPECT_EQ(SegundoArranque("/reloadkey"), 1);
}

// Run only as the second start of the tests above.
TEST(SingleInstanceHelper, SecondStart) {
    const char* linea = std::getenv(kVariableLinea);
    if (!linea) GTEST_SKIP() << "only run by the single-instance tests";
    TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/OrvanDuvari").c_str());
    std::fflush(nullptr);
    ::_exit(Ejecuta_CmdLine(DeUtf8(linea), kClaseVentanaPrincipal) ? 1 : 0);
}

} // namespace
