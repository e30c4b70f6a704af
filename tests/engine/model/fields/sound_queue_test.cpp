// The sound thread: a request replaces what waits, mute drops requests, the volume of each kind of sound,
// repeated requests, the GPS state sound's file, a failing player that does not silence later requests, and
// an end that leaves a thread that does not answer to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/dustring.h"
#include "model/fields/sound_queue.h"
#include "platform/system_services.h"
#include "settings/config.h"

namespace {

using std::chrono::milliseconds;

// What the system's player and wave output were asked, and a gate that holds the player.
struct Sistema {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> tocados;
    std::vector<uint32_t> volumenes;
    bool retiene = false;
    std::string rota; // a sound whose player throws, once, before anything plays
    int dentro = 0;   // players not yet returned: a thread left to itself may still be in one
};
Sistema* sistema = nullptr;

std::string Utf8(const std::u16string& w) {
    std::string s;
    for (char16_t c : w)
        s += char(c); // the test's names are ASCII
    return s;
}

bool Toca(const std::u16string& fichero, uint32_t) {
    std::unique_lock<std::mutex> l(sistema->m);
    if (!sistema->rota.empty() && Utf8(fichero) == sistema->rota) {
        sistema->rota.clear();
        throw std::runtime_error("broken player");
    }
    sistema->tocados.push_back(Utf8(fichero));
    ++sistema->dentro;
    sistema->cv.notify_all();
    sistema->cv.wait(l, [] { return !sistema->retiene; });
    --sistema->dentro;
    sistema->cv.notify_all();
    return true;
}

bool Volumen(void*, uint32_t v) {
    std::lock_guard<std::mutex> l(sistema->m);
    sistema->volumenes.push_back(v);
    return true;
}

class SoundQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's own sound thread, which tests run before in this process may have started, must not play
        // through this test's player.
        TerminaPitidos();
        sistema = &estado;
        orvan_platform::SetPlaySoundHandler(&Toca);
        orvan_platform::WaveOutCalls llamadas;
        llamadas.setVolume = &Volumen;
        orvan_platform::SetWaveOutCalls(llamadas);
        Config().Volumen = 70;
        Config().Volumen_Clicks = 75;
        Config().Volumen_Voces = 100;
        Config().Volumen_Alarmas = 100;
        Config().Volumen_Mute = false;
        Config().Volumen_Hardware = false;
    }
    void TearDown() override {
        Suelta();
        // The state below is the test's: no thread, the ones handed over to themselves included, may still be
        // in the player when it goes.
        EXPECT_TRUE(EsperaFueraDelReproductor()) << "a sound thread is still in the player";
        // Ended first, as the engine ends its own: deleting a running thread hands it over to itself, and it
        // could still reach the player after this test's state went.
        if (pitidos) pitidos->Termina();
        pitidos.reset();
        orvan_platform::SetPlaySoundHandler(nullptr);
        orvan_platform::SetWaveOutCalls(orvan_platform::WaveOutCalls());
        Config().Volumen_Mute = false;
        sistema = nullptr;
    }
    // Waits (bounded) until the player was asked n times.
    bool EsperaTocados(size_t n, milliseconds limite = milliseconds(10000)) {
        std::unique_lock<std::mutex> l(estado.m);
        return estado.cv.wait_for(l, limite, [&] { return estado.tocados.size() >= n; });
    }
    // Waits (bounded) until every player asked has returned.
    bool EsperaFueraDelReproductor(milliseconds limite = milliseconds(10000)) {
        std::unique_lock<std::mutex> l(estado.m);
        return estado.cv.wait_for(l, limite, [&] { return estado.dentro == 0; });
    }
    void Retiene() {
        std::lock_guard<std::mutex> l(estado.m);
        estado.retiene = true;
    }
    void Suelta() {
        {
            std::lock_guard<std::mutex> l(estado.m);
            estado.retiene = false;
        }
        estado.cv.notify_all();
    }
    std::vector<std::string> Tocados() {
        std::lock_guard<std::mutex> l(estado.m);
        return estado.tocados;
    }
    std::vector<uint32_t> Volumenes() {
        std::lock_guard<std::mutex> l(estado.m);
        return estado.volumenes;
    }

    Sistema estado;
    std::unique_ptr<TThreadPitidos> pitidos = std::make_unique<TThreadPitidos>();
};

TEST_F(SoundQueue, TwoRequestsWhileOnePlaysOnlyTheSecondFollows) {
    Retiene();
    pitidos->Ejecuta_WAV("a.wav", false, kWavNormal, 0);
    ASSERT_TRUE(EsperaTocados(1));
    pitidos->Ejecuta_WAV("b.wav", false, kWavNormal, 0);
    pitidos->Ejecuta_WAV("c.wav", false, kWavNormal, 0);
    ASSERT_EQ(pitidos->Cola().size(), 1u);
    Suelta();
    ASSERT_TRUE(EsperaTocados(2));
    // A further request is a sync point: had b played, it would show before d.
    pitidos->Ejecuta_WAV("d.wav", false, kWavNormal, 0);
    ASSERT_TRUE(EsperaTocados(3));
    EXPECT_EQ(Tocados(), (std::vector<std::string>{"a.wav", "c.wav", "d.wav"}));
}

TEST_F(SoundQueue, MuteDropsTheRequestAndLeavesTheVolume) {
    Config().Volumen_Mute = true;
    EXPECT_TRUE(pitidos->Ejecuta_WAV("a.wav", false, kWavClick, 0));
    EXPECT_TRUE(pitidos->Ejecuta_WAVs({"a.wav", "b.wav"}, false, kWavVoz, 0));
    EXPECT_TRUE(pitidos->Cola().empty());
    EXPECT_EQ(pitidos->Peticiones(), 0);
    EXPECT_TRUE(Volumenes().empty());
}

TEST_F(SoundQueue, EachKindPlaysAtItsVolume) {
    struct Caso {
        int tipo;
        int volumen;
    };
    Config().Volumen_Voces = 50;
    Config().Volumen_Alarmas = 90;
    for (const Caso& c : {Caso{kWavClick, 52}, Caso{kWavVoz, 35}, Caso{kWavAlarma, 63}, Caso{kWavAlarmaVuelta, 63},
                          Caso{kWavNormal, 70}, Caso{7, 70}, Caso{kWavSinVolumen, -1}})
        EXPECT_EQ(TThreadPitidos::VolumenTipo(c.tipo), c.volumen) << c.tipo;

    pitidos->Ejecuta_WAV("click.wav", false, kWavClick, 0);
    ASSERT_TRUE(EsperaTocados(1));
    ASSERT_EQ(Volumenes().size(), 1u);
    EXPECT_EQ(Volumenes()[0], (52u * 65535u / 100u) * 0x10001u);
    // Kind 9 leaves the system volume as it is.
    pitidos->Ejecuta_WAV("raw.wav", false, kWavSinVolumen, 0);
    ASSERT_TRUE(EsperaTocados(2));
    EXPECT_EQ(Volumenes().size(), 1u);
}

TEST_F(SoundQueue, SystemVolumeIsClampedToTheRange) {
    struct Caso {
        int p;
        uint32_t palabra;
    };
    for (const Caso& c : {Caso{150, 0xFFFFFFFFu}, Caso{-5, 0u}, Caso{100, 0xFFFFFFFFu}, Caso{50, 32767u * 0x10001u}}) {
        estado.volumenes.clear();
        TThreadPitidos::SetVolumenSistema(c.p);
        ASSERT_EQ(Volumenes().size(), 1u);
        EXPECT_EQ(Volumenes()[0], c.palabra) << c.p;
    }
}

TEST_F(SoundQueue, ARepeatedRequestPlaysAgainUntilReplacedOrStopped) {
    pitidos->Ejecuta_WAV("alarm.wav", true, kWavAlarma, 0);
    ASSERT_TRUE(EsperaTocados(2));
    pitidos->Ejecuta_WAV("once.wav", false, kWavNormal, 0);
    // A repetition may still come before the new request is taken: wait for the new request itself.
    std::vector<std::string> t;
    for (size_t n = 3; n < 10; ++n) {
        ASSERT_TRUE(EsperaTocados(n));
        t = Tocados();
        if (std::find(t.begin(), t.end(), "once.wav") != t.end()) break;
    }
    const size_t hasta = std::find(t.begin(), t.end(), "once.wav") - t.begin();
    ASSERT_LT(hasta, t.size());
    for (size_t i = 0; i < hasta; ++i)
        EXPECT_EQ(t[i], "alarm.wav");
    EXPECT_FALSE(pitidos->Repite());

    pitidos->Ejecuta_WAV("vario.wav", true, kWavNormal, 0);
    ASSERT_TRUE(EsperaTocados(t.size() + 1));
    pitidos->PlayVarioStop();
    EXPECT_FALSE(pitidos->Repite());
}

TEST_F(SoundQueue, GpsStateSoundsAreChosenByLanguage) {
    struct Caso {
        int idioma;
        int tipo;
        const char* fin;
    };
    for (const Caso& c :
         {Caso{8, 2, "/symbols/sounds/conngps_es.wav"}, Caso{1, 1, "/symbols/sounds/posokgps_es.wav"},
          Caso{0, 3, "/symbols/sounds/discgps_en.wav"}, Caso{2, 5, "/symbols/sounds/errorgps_en.wav"}}) {
        Config().num_idioma = c.idioma;
        const std::string f = TThreadPitidos::FicheroEstadoGPS(c.tipo).c_str();
        ASSERT_GE(f.size(), std::strlen(c.fin));
        EXPECT_EQ(f.substr(f.size() - std::strlen(c.fin)), c.fin);
    }
    EXPECT_EQ(TThreadPitidos::FicheroEstadoGPS(0).strlen(), 0);
    EXPECT_EQ(TThreadPitidos::FicheroEstadoGPS(6).strlen(), 0);
    // The program ships every prompt in both languages; the state sound plays it.
    for (int idioma : {0, 8})
        for (int tipo = 1; tipo <= 5; ++tipo) {
            Config().num_idioma = idioma;
            EXPECT_TRUE(std::filesystem::exists(TThreadPitidos::FicheroEstadoGPS(tipo).c_str()))
                << TThreadPitidos::FicheroEstadoGPS(tipo).c_str();
        }
    Config().num_idioma = 8;
    pitidos->SonidoEstadoGPS(2);
    ASSERT_EQ(pitidos->Cola().size(), 1u);
    EXPECT_EQ(std::string(pitidos->Cola()[0].fichero.nom_fitx_ext()), "conngps_es.wav");
    Config().num_idioma = -1;
}

TEST_F(SoundQueue, AFailingPlayerDoesNotSilenceLaterRequests) {
    estado.rota = "first.wav";
    pitidos->Ejecuta_WAV("first.wav", false, kWavNormal, 0);
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard<std::mutex> l(estado.m);
            if (estado.rota.empty()) break;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    pitidos->Ejecuta_WAV("second.wav", false, kWavNormal, 0);
    ASSERT_TRUE(EsperaTocados(1));
    EXPECT_EQ(Tocados()[0], "second.wav");
}

TEST_F(SoundQueue, AThreadThatDoesNotEndIsLeftToItself) {
    Retiene();
    auto* p = new TThreadPitidos();
    p->Ejecuta_WAV("long.wav", false, kWavNormal, 0);
    ASSERT_TRUE(EsperaTocados(1));
    p->Termina();
    // Deleting it now hands it over to its thread, which frees it once the player returns.
    delete p;
    Suelta();
    pitidos->Ejecuta_WAV("after.wav", false, kWavNormal, 0);
    ASSERT_TRUE(EsperaTocados(2));
    // The thread left to itself returns from the player before the test's state goes.
    EXPECT_TRUE(EsperaFueraDelReproductor());
}

} // namespace
