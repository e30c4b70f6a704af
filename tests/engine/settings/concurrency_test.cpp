// Settings read and assigned from many threads while another switches profiles: every value read is one
// that was assigned whole, and no assignment is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/drawing_settings.h"
#include "settings/typed_settings.h"
#include "settings_home.h"

namespace {

using settings_test::IniValue;
using test_support::Slurp;

// Stresses settings with several reader threads while another thread switches profiles or
// reassigns and reinitialises them. Workers can't stop the test themselves, so they record a bad
// value in the shared atomic flag roto, which is checked after the joins. Values are chosen so
// that a mix of two assignments matches none of the accepted ones. The table and settings are
// captured by reference, so every thread has to be joined before they go out of scope.
class Concurrency : public settings_test::SettingsHome {};

TEST_F(Concurrency, EightThreadsReadAndAssignWhileProfilesSwitch) {
    constexpr int kHilos = 8;
    constexpr int kVueltas = 200;
    // Each text repeats one letter 200 times, so a value pieced together from both equals neither.
    const std::string a(200, 'a'), b(200, 'b');
    TConfiguracion c("gps.ini", 0);
    TstringConfig texto_perfil(true, "P", "Text", &c, "default", true);
    TintConfig entero_perfil(true, "P", "Int", &c, -1, true);
    TfloatConfig real(true, "G", "Float", &c, 1.0f);
    std::vector<std::unique_ptr<TintConfig>> propios;
    std::vector<std::unique_ptr<TstringConfig>> textos;
    static const char* claves[kHilos] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"};
    for (int t = 0; t < kHilos; ++t) {
        propios.push_back(std::make_unique<TintConfig>(true, "G", claves[t], &c, 0));
        textos.push_back(std::make_unique<TstringConfig>(true, "T", claves[t], &c, ""));
    }
    // Run before any thread starts, so that no thread meets the table half set up.
    c.Init();

    std::atomic<bool> roto{false};
    std::atomic<bool> fin{false};
    std::thread cambiador([&] {
        const int perfiles[] = {1, 2, -1, 3};
        for (int i = 0; !fin; ++i)
            c.LoadProfile(perfiles[i % 4]);
    });
    std::vector<std::thread> hilos;
    for (int t = 0; t < kHilos; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        hilos.emplace_back([&, t] {
            const std::string mio = std::string(100, static_cast<char>('A' + t)) + "\r\n" + std::string(100, 'z');
            for (int k = 1; k <= kVueltas; ++k) {
                *propios[static_cast<size_t>(t)] = k;
                *textos[static_cast<size_t>(t)] = mio.c_str();
                // Threads with t of different parity write different texts in the same round,
                // which makes them compete for the shared setting.
                texto_perfil = (k + t) % 2 ? a.c_str() : b.c_str();
                entero_perfil = k % 3;
                real = (k % 2) ? 2.5f : 1.0f;
                const std::string leido = texto_perfil.d_str().c_str();
                // "default" is legitimate too: a switch can load a profile that holds no text yet.
                if (leido != a && leido != b && leido != "default") roto = true;
                const int e = entero_perfil;
                // k % 3 gives 0 to 2 and the default is -1, so anything outside -1..2 was never
                // assigned.
                if (e < -1 || e > 2) roto = true;
                const float f = real;
                if (f != 1.0f && f != 2.5f) roto = true;
                // Only this thread writes its own two settings, so it must read back exactly what
                // it just assigned, whatever profile is loaded meanwhile.
                if (std::string(textos[static_cast<size_t>(t)]->d_str().c_str()) != mio) roto = true;
                if (propios[static_cast<size_t>(t)]->GetValor() != k) roto = true;
            }
        });
    }
    for (std::thread& h : hilos)
        h.join();
    // Set after the workers finish, so switching lasts through all their rounds, and before the
    // join, which would otherwise wait forever.
    fin = true;
    cambiador.join();
    EXPECT_FALSE(roto);
    ASSERT_TRUE(c.Flush());
    const std::string file = Slurp(Home("gps.ini"));
    // Each thread's last assignment was 200, so any other number in the file means a lost write.
    for (int t = 0; t < kHilos; ++t)
        EXPECT_EQ(IniValue(file, "G", claves[t]), std::to_string(kVueltas)) << claves[t];
    for (const char* perfil : {"gps01.ini", "gps02.ini", "gps03.ini"}) {
        // A missing key is accepted, since a profile may never have been active while the text was
        // assigned.
        const std::string v = IniValue(Slurp(Home(perfil)), "P", "Text");
        EXPECT_TRUE(v == a || v == b || v == "default" || v == "<missing>") << perfil;
    }
}

TEST_F(Concurrency, FontsAndPensAreParsedWholeOnEveryThread) {
    TConfiguracion c("gps.ini", 0);
    TFontConfig fuente(true, "Balizas", "Fuente", &c);
    TPenConfig pen(true, "Colores", "Pen", &c, "0x00FFFF,4,6,doble,0x000000");
    c.Init();
    std::atomic<bool> roto{false};
    std::atomic<bool> fin{false};
    std::thread cambiador([&] {
        for (int i = 0; !fin; ++i) {
            fuente = i % 2 ? "\"Verdana\" 11 400 0 0 0 0 0" : "\"Tahoma\" 22 700 1 0 0 0 0";
            pen = i % 2 ? "0x0000FF,9,2,x,0" : "0x00FFFF,4,6,doble,0x000000";
            // Every 50th round also reinitialises the settings under the readers.
            if (i % 50 == 0) c.ReInitElems(false);
        }
    });
    std::vector<std::thread> hilos;
    for (int t = 0; t < 4; ++t)
        hilos.emplace_back([&] {
            for (int k = 0; k < 2000; ++k) {
                const LOGFONTW lf = fuente.f();
                const std::u16string cara(lf.lfFaceName);
                // Face and size must come from the same text: Verdana with height 22 would be a
                // mix. Arial at 20 is the default, which a reader can see before the first
                // assignment.
                const bool arial = cara == u"Arial" && lf.lfHeight == 20;
                const bool verdana = cara == u"Verdana" && lf.lfHeight == 11 && lf.lfWeight == 400;
                const bool tahoma = cara == u"Tahoma" && lf.lfHeight == 22 && lf.lfWeight == 700;
                if (!arial && !verdana && !tahoma) roto = true;
                // Works on a copy, so that width and colour are compared from one moment. Width 9
                // belongs with 0x0000FF and width 4 with 0x00FFFF; a crossed pair fails.
                const TPenIG p = pen.Copia();
                if (!(p.width == 9 && p.color.col == 0x0000FFu) && !(p.width == 4 && p.color.col == 0x00FFFFu))
                    roto = true;
            }
        });
    for (std::thread& h : hilos)
        h.join();
    fin = true;
    cambiador.join();
    EXPECT_FALSE(roto);
}

} // namespace
