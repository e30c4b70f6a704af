// The program OrvanDuvari end to end, for the scripted runs of tests/app/e2e: the whole program in a child
// process of the test (the engine starts once per process: run each script inside app_test::EnHijo) on the
// demonstration home (data/demo's gps.ini and start.cjt: Monaco's vector map over its relief, the drive as a
// track, the town's waypoints), the demonstration drive played as the GPS receiver on the test's clock (epoch
// by epoch on a pseudo-terminal linked at the home's "gps-receiver", the device of the profile's slot 0), page
// transitions and animations off, input pushed as SDL events on the offscreen video driver, and frames
// compared with golden PNGs in tests/data/e2e (ORVAN_REGEN_GOLDEN=1 or ORVAN_UPDATE_GOLDEN=1 writes them).
//
// A script runs on a driver thread while the child's main thread runs the program as its entry does (the
// application object made, started behind the splash page, its root page run as the main loop, deleted). The
// script reads and changes the program only through EnUI (a deferred call, run on the UI thread by its
// 100 ms timer) and through SDL events; every wait is bounded.
//
//   e2e::CasaDemo casa;                     // in the test process: the home and its program folder
//   app_test::EnHijo([&] {
//       e2e::Programa p(casa);
//       p.Corre([&](e2e::Programa& p) {     // on the driver thread
//           ASSERT_TRUE(p.EsperaMapa());
//           p.Dorada("start");
//           p.Cierra();
//       });
//   });
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/command_line.h"
#include "app/application/page_properties.h"
#include "app/application/program_entry.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/data/page_polivalent_data.h"
#include "app/pages/pages_registration.h"
#include "app/startup/program_hooks.h"
#include "app/platform/sound_output.h"
#include "app/platform/ui_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "e2e_frames.h"
#include "base/deferred_calls.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "facade/program_log_gps.h"
#include "facade/single_instance.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/data_set.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "test_support/sdl_events.h"
#include "test_support/temp_folder.h"
#include "test_support/ui_window_engine.h"
#include "tests/app/application/program_fixture.h"
#include "tracks/route.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace e2e {

namespace fs = std::filesystem;

// The window of the demonstration profile.
constexpr int kAncho = 800;
constexpr int kAlto = 480;
// Generous bounds: the sanitized program on a loaded machine.
constexpr int kArranqueMs = 120000;
constexpr int kEsperaMs = 30000;
// The program log's line of the root page's first frame.
constexpr const char* kLineaRaiz = "Root page first frame:";
// Knots to kilometres per hour (the RMC sentence gives knots).
constexpr double kKmhPorNudo = 1.852;

// ---- The demonstration drive's log

// One epoch of the NMEA log (the sentences up to the next change of the UTC time of GGA or RMC, as the
// demonstration's replayer cuts it) and the fix its RMC sentence gives.
struct Epoca {
    std::string bytes;
    bool fix = false; // an RMC sentence with status A
    double lat = 0.0, lon = 0.0;
    double nudos = 0.0;
    double kmh() const { return nudos * kKmhPorNudo; }
};

// "ddmm.mmmm" or "dddmm.mmmm" with its hemisphere, as degrees; false for an empty or bad field.
inline bool GradosNmea(const std::string& valor, const std::string& hemisferio, double& grados) {
    if (valor.size() < 4) return false;
    char* fin = nullptr;
    const double v = std::strtod(valor.c_str(), &fin);
    if (fin == valor.c_str()) return false;
    const double g = std::floor(v / 100.0);
    grados = g + (v - g * 100.0) / 60.0;
    if (hemisferio == "S" || hemisferio == "W") grados = -grados;
    return true;
}

inline std::vector<std::string> Campos(const std::string& linea) {
    std::vector<std::string> campos;
    std::string campo;
    for (char c : linea.substr(0, linea.find('*'))) {
        if (c == ',') {
            campos.push_back(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    campos.push_back(campo);
    return campos;
}

inline std::vector<Epoca> LeeEpocas(const std::string& ruta) {
    std::vector<Epoca> epocas;
    std::ifstream in(ruta, std::ios::binary);
    std::string linea, hora;
    Epoca actual;
    while (std::getline(in, linea)) {
        while (!linea.empty() && (linea.back() == '\r' || linea.back() == '\n'))
            linea.pop_back();
        if (linea.size() < 7 || linea[0] != '$') continue;
        const std::vector<std::string> c = Campos(linea);
        const std::string tipo = c[0].substr(3, 3);
        if ((tipo == "GGA" || tipo == "RMC") && c.size() > 1 && c[1].size() >= 6) {
            if (!hora.empty() && c[1] != hora && !actual.bytes.empty()) {
                epocas.push_back(actual);
                actual = Epoca{};
            }
            hora = c[1];
        }
        if (tipo == "RMC" && c.size() > 7 && c[2] == "A") {
            actual.fix = GradosNmea(c[3], c[4], actual.lat) && GradosNmea(c[5], c[6], actual.lon);
            actual.nudos = std::strtod(c[7].c_str(), nullptr);
        }
        actual.bytes += linea + "\r\n";
    }
    if (!actual.bytes.empty()) epocas.push_back(actual);
    return epocas;
}

// The same epoch s seconds later: the time of its GGA and RMC sentences moved on (within the day: the date
// stays) and their checksums made again. A receiver standing still repeats its last epoch this way.
inline Epoca EpocaDespues(const Epoca& e, int s) {
    Epoca r = e;
    r.bytes.clear();
    size_t desde = 0;
    while (desde < e.bytes.size()) {
        size_t fin = e.bytes.find("\r\n", desde);
        if (fin == std::string::npos) fin = e.bytes.size();
        std::string linea = e.bytes.substr(desde, fin - desde);
        desde = fin + 2;
        const std::vector<std::string> c = Campos(linea);
        const size_t estrella = linea.find('*');
        if (c.size() > 1 && c[0].size() == 6 && (c[0].substr(3) == "GGA" || c[0].substr(3) == "RMC") &&
            c[1].size() >= 6 && estrella != std::string::npos) {
            const int segundos = std::stoi(c[1].substr(0, 2)) * 3600 + std::stoi(c[1].substr(2, 2)) * 60 +
                                 std::stoi(c[1].substr(4, 2)) + s;
            const int t = ((segundos % 86400) + 86400) % 86400;
            char hora[8];
            std::snprintf(hora, sizeof hora, "%02d%02d%02d", t / 3600, t / 60 % 60, t % 60);
            const size_t coma = linea.find(',');
            linea.replace(coma + 1, 6, hora);
            uint8_t suma = 0;
            for (size_t i = 1; i < estrella; ++i)
                suma ^= uint8_t(linea[i]);
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", suma);
            linea = linea.substr(0, estrella + 1) + hex;
        }
        r.bytes += linea + "\r\n";
    }
    return r;
}

// ---- The receiver

// The demonstration drive as a receiver on a pseudo-terminal whose device is linked at the home's
// "gps-receiver": the test sends the next epochs when it chooses (the test's clock), and can take the
// receiver away as a killed replayer would (both sides closed). Owned by the script; one thread.
class Receptor {
public:
    Receptor(const std::string& enlace, std::vector<Epoca> epocas) : epocas_(std::move(epocas)), enlace_(enlace) {
        ok_ = Enchufa();
    }
    ~Receptor() {
        Corta();
        std::error_code ec;
        fs::remove(enlace_, ec);
    }
    Receptor(const Receptor&) = delete;
    Receptor& operator=(const Receptor&) = delete;

    bool Ok() const { return ok_; }
    // Sends the next n epochs at once; false when the log or the receiver ended first.
    bool Envia(int n) {
        for (int i = 0; i < n; ++i) {
            if (maestro_ < 0 || enviadas_ >= epocas_.size()) return false;
            const std::string& b = epocas_[enviadas_].bytes;
            for (size_t hecho = 0; hecho < b.size();) {
                const ssize_t w = ::write(maestro_, b.data() + hecho, b.size() - hecho);
                if (w <= 0) return false;
                hecho += size_t(w);
            }
            ++enviadas_;
        }
        return true;
    }
    // Whether the line takes bytes within ms milliseconds: a program that stopped reading leaves the line
    // full, and a write to it would wait for ever.
    bool ListoParaEnviar(int ms) const {
        if (maestro_ < 0) return false;
        pollfd p{maestro_, POLLOUT, 0};
        return ::poll(&p, 1, ms) == 1 && (p.revents & POLLOUT) != 0;
    }
    // Epochs sent so far, and the last one (the log's first before any was sent).
    size_t Enviadas() const { return enviadas_; }
    const Epoca& Ultima() const { return epocas_[enviadas_ > 0 ? enviadas_ - 1 : 0]; }
    // The nth fix of the log (1 the first), or null.
    const Epoca* Fix(int n) const {
        for (const Epoca& e : epocas_)
            if (e.fix && --n == 0) return &e;
        return nullptr;
    }
    // Sends epochs until the nth fix of the log has gone; false when it cannot.
    bool EnviaHastaFix(int n) {
        int fixes = 0;
        for (size_t i = 0; i < enviadas_; ++i)
            fixes += epocas_[i].fix ? 1 : 0;
        while (fixes < n) {
            if (!Envia(1)) return false;
            fixes += Ultima().fix ? 1 : 0;
        }
        return true;
    }
    // Sends the last epoch sent again (a receiver repeating its last fix); false when none was sent or the
    // receiver ended.
    bool Repite() {
        if (maestro_ < 0 || enviadas_ == 0) return false;
        const std::string& b = epocas_[enviadas_ - 1].bytes;
        return ::write(maestro_, b.data(), b.size()) == ssize_t(b.size());
    }
    // The receiver goes away: its terminal is closed on both sides, so the program's reader sees the line end.
    void Corta() {
        if (maestro_ >= 0) ::close(maestro_);
        if (esclavo_ >= 0) ::close(esclavo_);
        maestro_ = esclavo_ = -1;
    }
    // The receiver unplugged, as a USB receiver is: its terminal closed and its name gone.
    void Desenchufa() {
        Corta();
        std::error_code ec;
        fs::remove(enlace_, ec);
    }
    // The receiver plugged in (again): a new terminal under the link's name; the log goes on where it stopped.
    bool Enchufa() {
        Corta();
        char nombre[256] = {};
        if (::openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr) != 0) return false;
        // Raw from the start, as a serial line: no echo and no line-end translation before the program sets it up.
        termios t{};
        ::tcgetattr(esclavo_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(esclavo_, TCSANOW, &t);
        std::error_code ec;
        fs::remove(enlace_, ec);
        fs::create_symlink(nombre, enlace_, ec);
        return !ec;
    }

private:
    std::vector<Epoca> epocas_;
    std::string enlace_;
    int maestro_ = -1, esclavo_ = -1;
    size_t enviadas_ = 0;
    bool ok_ = false;
};

// ---- The home

// Sets key=valor in [seccion] of an ini text (CR LF lines), adding the section or the key where missing.
inline std::string PonAjuste(std::string ini, const std::string& seccion, const std::string& clave,
                             const std::string& valor) {
    const std::string cabecera = "[" + seccion + "]";
    const std::string linea = clave + "=" + valor + "\r\n";
    size_t s = ini.find(cabecera);
    if (s == std::string::npos) {
        if (!ini.empty() && ini.back() != '\n') ini += "\r\n";
        return ini + cabecera + "\r\n" + linea;
    }
    size_t inicio = ini.find('\n', s);
    inicio = inicio == std::string::npos ? ini.size() : inicio + 1;
    size_t fin = ini.find("\n[", inicio);
    fin = fin == std::string::npos ? ini.size() : fin + 1;
    for (size_t p = inicio; p < fin;) {
        size_t eol = ini.find('\n', p);
        eol = eol == std::string::npos ? ini.size() : eol + 1;
        if (ini.compare(p, clave.size() + 1, clave + "=") == 0) return ini.replace(p, eol - p, linea);
        p = eol;
    }
    return ini.insert(fin, linea);
}

// The map's night colours follow the sun at the place unless fixed: fixed on, the frames are the same at any
// hour of the run.
inline std::string NocheFija(std::string ini) {
    ini = PonAjuste(ini, "Windows", "Vision_Nocturna__Auto", "0");
    return PonAjuste(ini, "Windows", "Vision_Nocturna", "1");
}

// The demonstration home the program runs on, made in the test's process (before the child): a program
// folder linked from the build's data (with entries left out on request), a home seeded as run.sh seeds it
// (data/demo's gps.ini and start.cjt, the shipped colour ramp, the data folders a first start would make) and
// the test profile: page transitions and smooth camera moves off, so that every frame is the settled one.
class CasaDemo {
public:
    explicit CasaDemo(std::set<std::string> sin = {}) : inst(std::move(sin)) {
        const std::string demo = std::string(ORVAN_DATA_DIR) + "/demo/";
        std::string ini = test_support::Slurp(demo + "gps.ini");
        ini = PonAjuste(ini, "Windows", "UITransitionsEnabled", "0");
        ini = PonAjuste(ini, "Vistas", "Smooth_Camera_Pannings", "0");
        ini = NocheFija(ini);
        inst.Ajustes(ini);
        test_support::Spit(inst.datos + "/start.cjt", test_support::Slurp(demo + "start.cjt"));
        test_support::Spit(inst.datos + "/default.hipcolrs",
                           test_support::SlurpBytes(std::string(ORVAN_DATA_DIR) + "/defaults/default.hipcolrs"));
        for (const char* carpeta : {"SarvikData/Data", "SarvikData/Maps", "Radars"})
            fs::create_directories(fs::path(inst.datos) / carpeta);
    }
    // A setting of the profile changed before the start.
    void Ajuste(const std::string& seccion, const std::string& clave, const std::string& valor) {
        inst.Ajustes(PonAjuste(inst.Ini(), seccion, clave, valor));
    }
    std::string Receptor() const { return inst.datos + "/gps-receiver"; }
    std::string Log() const { return inst.Log(); }
    std::string Ini() const { return inst.Ini(); }

    app_test::Instalacion inst;
};

// ---- What the pages show, and taps that may land too early

// The element of that id under e, shown or not; null when there is none. UI thread.
inline TPDAUIEngineElement* PorId(TPDAUIEngineElement* e, const char* id) {
    if (e == nullptr) return nullptr;
    if (std::strcmp(e->id.c_str(), id) == 0) return e;
    if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < b->GetChildCount(); ++i)
            if (TPDAUIEngineElement* h = PorId(b->ChildAt(i), id)) return h;
    return nullptr;
}

// The texts an element and its shown children read, in order; empty for a hidden element. UI thread.
inline std::string Textos(TPDAUIEngineElement* e) {
    if (e == nullptr || !e->visible) return std::string();
    std::string t = e->label.c_str();
    if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < b->GetChildCount(); ++i)
            t += Textos(b->ChildAt(i));
    return t;
}

// A tap that lands while its page is still being laid out (a loaded machine) does nothing: TocaHasta taps
// this many times at most, waiting this long after each tap but the last for what it should do.
constexpr int kToques = 4;
constexpr int kReintentoMs = 6000;

// Taps until hecho holds: toca looks up what to tap and taps it (false when there is nothing to tap); hecho is
// one look from the driver at what the tap should do. While hecho does not come within kReintentoMs of a tap,
// hecho is looked at once more (a slow tap may have landed meanwhile) and the tap is made again; the last tap
// is waited for ms. False when there was nothing to tap or hecho never came.
inline bool TocaHasta(const std::function<bool()>& toca, const std::function<bool()>& hecho, int ms = kEsperaMs) {
    for (int toque = 0; toque < kToques; ++toque) {
        if (toque > 0 && hecho()) return true;
        if (!toca()) return false;
        const auto fin =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(toque + 1 < kToques ? kReintentoMs : ms);
        for (;;) {
            if (hecho()) return true;
            if (std::chrono::steady_clock::now() > fin) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return false;
}

// ---- The live position

// The program's fleet; null before the engine has a data set. UI thread.
inline TControlFlota* Flota(TSarvikApp& app) {
    TDatos_Orvandal* d = app.engineInterface.Datos();
    return d != nullptr ? dynamic_cast<TControlFlota*>(&d->Flota()) : nullptr;
}

// The own mobile; null before there is a fleet. UI thread.
inline TDatosMovilMovingMap* Movil(TSarvikApp& app) {
    TControlFlota* f = Flota(app);
    return f != nullptr ? f->MovilActual(false) : nullptr;
}

// The route the own mobile follows; null when it follows none. UI thread.
inline TRuta* RutaSeguida(TSarvikApp& app) {
    TDatosMovilMovingMap* movil = Movil(app);
    auto* objetivo = movil != nullptr ? static_cast<TElementoGPS*>(movil->objetivo) : nullptr;
    return objetivo != nullptr && objetivo->Tipo_Obj() == OBJ_RUTA ? static_cast<TRuta*>(objetivo) : nullptr;
}

// ---- The program

// The program run in this (child) process with a script beside it. Made and run on the child's main thread,
// which becomes the program's UI thread; the script runs on a driver thread of its own.
class Programa : public TBasePostExecute {
public:
    explicit Programa(CasaDemo& casa) : casa(casa) {}
    ~Programa() override = default;
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    // Runs the program as its entry does, with the script on a driver thread; returns once the program has
    // ended and the script has returned. A script that fails asks the program to end, so that nothing hangs.
    void Corre(const std::function<void(Programa&)>& guion) {
        casa.inst.Usa();
        // The engine took the thread that loaded it (the test process's, before the fork) for its UI thread:
        // this thread runs the program's UI, as the program's main thread does.
        TThreadZVK__SetThisAsMainThread();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (audioDisco.empty()) {
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        } else {
            // The audio driver that writes what is played to a file.
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", audioDisco.c_str(), 1);
        }
        std::thread conductor([&] {
            guion(*this);
            if (!terminado_) PideCierreOrdenado();
        });
        TSarvikEngineWindow::SetTiempoEntrada(orvan_app_platform::MonotonicMilliseconds());
        orvan_app_platform::InstallSoundOutput();
        // The program's whole wiring list, as main runs it (the element factory among it: the keyboards
        // clone their keys through it).
        RegistraHooksPrograma();
        // The only instance: the home's runtime folder is the test's own.
        const bool primera = Ejecuta_CmdLine(Utf8AUtf16(lineaComandos), kClaseVentanaPrincipal);
        EXPECT_TRUE(primera) << "another instance took the start";
        if (primera) {
            auto app = std::make_unique<TSarvikAppWinCE>();
            TomaLineaComandos(*app, lineaComandos);
            {
                std::lock_guard<std::mutex> g(mutex_);
                app_ = app.get();
            }
            iniciado_ = app->InitializeApplication();
            if (iniciado_) app->RunApplication();
            {
                std::lock_guard<std::mutex> g(mutex_);
                app_ = nullptr;
            }
            app.reset();
        }
        orvan_app_platform::RemoveSoundOutput();
        terminado_ = true;
        conductor.join();
    }

    // Runs f on the UI thread with the application; false when it did not run within ms (the program ended
    // or its UI thread is stuck).
    bool EnUI(const std::function<void(TSarvikApp&)>& f, int ms = kEsperaMs) {
        if (terminado_) return false;
        auto llamada = std::make_shared<Llamada>();
        llamada->f = f;
        std::future<void> hecha = llamada->hecha.get_future();
        PostExecuteF(&Programa::Ejecuta, new std::shared_ptr<Llamada>(llamada), 0);
        if (hecha.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready) return true;
        // Late: the call must not run once the caller's state it refers to has gone.
        std::lock_guard<std::mutex> g(llamada->mutex);
        llamada->abandonada = true;
        return false;
    }
    // Polls the predicate on the UI thread until it holds; false when it did not within ms.
    bool EsperaUI(const std::function<bool(TSarvikApp&)>& hecho, int ms = kEsperaMs) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < fin && !terminado_) {
            bool si = false;
            if (EnUI([&](TSarvikApp& app) { si = hecho(app); }, ms) && si) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until the program log holds the line (from this run's start).
    bool EsperaLog(const std::string& linea, int ms = kEsperaMs) {
        return app_test::Espera([&] { return casa.Log().find(linea) != std::string::npos; }, ms);
    }
    // Waits for the root page's first frame and the end of the start-up: the workspace opened (a map or a
    // track at least); with raizEncima also for the root page on top (no message over it).
    bool EsperaArranque(int ms = kArranqueMs, bool raizEncima = true) {
        if (!EsperaLog(kLineaRaiz, ms)) return false;
        return EsperaUI(
            [this, raizEncima](TSarvikApp& app) {
                TDatos_Orvandal* d = app.engineInterface.Datos();
                const int abiertos = d ? d->Mapas().NumMapas() + d->Tracks().Count() : 0;
                const bool raiz = app.engine->TopPage() == app.rootPage;
                estadoArranque = std::string("started ") + (app.started ? "1" : "0") + ", files open " +
                                 std::to_string(abiertos) + ", root page on top " + (raiz ? "1" : "0");
                if (!raiz && app.engine->TopPage() != nullptr) {
                    estadoArranque += std::string(" (on top: ") + app.engine->TopPage()->pageName.c_str();
                    if (auto* m = dynamic_cast<TPageMessageBox*>(app.engine->TopPage()))
                        estadoArranque += std::string(", saying ") + m->message.c_str();
                    // The start-up steps the program read and its language, for a start that stopped at a
                    // step; and the pages below.
                    estadoArranque += std::string("; steps \"") + Config().UIPageInitialSteps6.d_str().c_str() +
                                      "\", language " + std::to_string(int(Config().num_idioma)) + "; pages:";
                    for (int i = 0; i < app.engine->pages.Count(); ++i)
                        estadoArranque += std::string(" ") + app.engine->pages[i]->pageName.c_str();
                    estadoArranque += ")";
                }
                return app.started && abiertos > 0 && (!raizEncima || raiz);
            },
            ms);
    }
    // The program's window id for SDL events.
    uint32_t Ventana() {
        if (ventana_ == 0)
            EnUI([&](TSarvikApp& app) {
                ventana_ = test_support::WindowId(*static_cast<TSarvikEngineWindow*>(app.engine));
            });
        return ventana_;
    }
    // A tap at x, y of the window, as SDL would queue it.
    void Toca(int x, int y) {
        const uint32_t id = Ventana();
        test_support::PushMouseMotion(id, 0, x, y);
        test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x, y);
        test_support::PushMouseButton(id, false, SDL_BUTTON_LEFT, x, y);
    }
    // A finger pressed at x0, y0, moved in steps to x1, y1 and lifted there.
    void Arrastra(int x0, int y0, int x1, int y1) {
        constexpr int kPasos = 10;
        const uint32_t id = Ventana();
        test_support::PushMouseMotion(id, 0, x0, y0);
        test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x0, y0);
        for (int i = 1; i <= kPasos; ++i)
            test_support::PushMouseMotion(id, SDL_BUTTON_LMASK, x0 + (x1 - x0) * i / kPasos,
                                          y0 + (y1 - y0) * i / kPasos);
        test_support::PushMouseButton(id, false, SDL_BUTTON_LEFT, x1, y1);
    }
    // A tap in the middle of the first visible element of the top page whose onCommand is comando; false
    // when there is none.
    bool TocaComando(const char* comando) {
        int x = -1, y = -1;
        EnUI([&](TSarvikApp& app) {
            if (TPDAUIEngineElement* e = BuscaComando(app.engine->TopPage(), comando)) {
                const TRectIG r = e->GetScreenRect();
                x = (r.left + r.right) / 2;
                y = (r.top + r.bottom) / 2;
            }
        });
        if (x < 0) return false;
        Toca(x, y);
        return true;
    }
    // Taps the element of comando (TocaComando) again while hecho, looked at on the UI thread, does not come
    // (e2e::TocaHasta); false when there was none to tap or hecho never came.
    bool TocaHasta(const char* comando, const std::function<bool(TSarvikApp&)>& hecho, int ms = kEsperaMs) {
        return e2e::TocaHasta([&] { return TocaComando(comando); },
                              [&] {
                                  bool si = false;
                                  return EnUI([&](TSarvikApp& app) { si = hecho(app); }) && si;
                              },
                              ms);
    }
    void Tecla(SDL_Keycode k) {
        const uint32_t id = Ventana();
        test_support::PushKey(id, true, k);
        test_support::PushKey(id, false, k);
    }
    void Texto(const char* utf8) { test_support::PushText(Ventana(), utf8); }
    // The program asked to end in order without its question, as SIGTERM does.
    void Cierra() { PideCierreOrdenado(); }
    bool Terminado() const { return terminado_; }
    bool Iniciado() const { return iniciado_; }

    // Set before Corre: the program's command line (UTF-8), and a file the sound output writes to (SDL's disk
    // audio driver) instead of playing nothing.
    std::string lineaComandos;
    std::string audioDisco;

    // The frame as the program paints it now (read back from a PNG it saves).
    bool Frame(Captura& c) {
        const std::string png = casa.inst.carpeta.Path("frame-" + std::to_string(++frames_) + ".png");
        bool guardada = false;
        if (!EnUI([&](TSarvikApp& app) { guardada = app.engine->SaveScreenshot(png.c_str(), 0); })) return false;
        const bool leida = guardada && goldenimage::LeePNG(png, c.w, c.h, c.px);
        std::error_code ec;
        fs::remove(png, ec);
        return leida;
    }
    // A settled frame: two frames half a second apart that are the same (drawing jobs and deferred repaints
    // done); false when none settled within ms.
    bool FrameEstable(Captura& c, int ms = kEsperaMs) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        Captura antes;
        if (!Frame(antes)) return false;
        while (std::chrono::steady_clock::now() < fin) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!Frame(c)) return false;
            if (c == antes) return true;
            antes = c;
        }
        return false;
    }
    // A settled frame compared with its golden; beside a failing frame, the program's log up to it.
    void Dorada(const std::string& nombre) {
        Captura c;
        ASSERT_TRUE(FrameEstable(c)) << nombre << ": the frame did not settle";
        ASSERT_EQ(c.w, kAncho) << nombre;
        ASSERT_EQ(c.h, kAlto) << nombre;
        Margen margen;
        margen.log = [this] { return casa.Log(); };
        e2e::CompruebaDorada(nombre, c, margen);
    }

    // The first visible and enabled element under root whose onCommand is comando; UI thread.
    static TPDAUIEngineElement* BuscaComando(TPDAUIEngineElement* root, const char* comando) {
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(root);
        if (!caja) return nullptr;
        VectorP<TPDAUIEngineElement> todos(16, 16, false);
        caja->CollectDescendants(todos, true);
        for (int i = 0; i < todos.Count(); ++i)
            if (todos[i] && todos[i]->onCommand == comando) return todos[i];
        return nullptr;
    }

    CasaDemo& casa;
    // What the last look at the start saw (for a failing wait's message).
    std::string estadoArranque = "never looked: the UI thread ran no call";

private:
    struct Llamada {
        std::function<void(TSarvikApp&)> f;
        std::promise<void> hecha;
        std::mutex mutex;
        bool abandonada = false;
    };
    void Ejecuta(void* valor) {
        std::unique_ptr<std::shared_ptr<Llamada>> llamada(static_cast<std::shared_ptr<Llamada>*>(valor));
        TSarvikApp* app = nullptr;
        {
            std::lock_guard<std::mutex> g(mutex_);
            app = app_;
        }
        Llamada& l = **llamada;
        std::lock_guard<std::mutex> g(l.mutex);
        if (l.abandonada) return;
        if (app) l.f(*app);
        l.hecha.set_value();
    }

    std::mutex mutex_;
    TSarvikApp* app_ = nullptr;
    std::atomic<bool> terminado_{false};
    std::atomic<bool> iniciado_{false};
    uint32_t ventana_ = 0;
    int frames_ = 0;
};

// The waypoint of the loaded waypoint lists named so; null when none is. UI thread.
inline TBaliza* BalizaDeNombre(TSarvikApp& app, const char* nombre) {
    TDatos_Orvandal* d = app.engineInterface.Datos();
    for (int i = 0; d && i < d->Balizas().Count(); ++i) {
        auto* lista = dynamic_cast<TBalizas*>(d->Balizas()[i]);
        for (int j = 0; lista && j < lista->Count(); ++j) {
            DString n;
            if (TBaliza* b = lista->At(j)) {
                b->Nom__Elemento(n);
                if (std::string(n.c_str()) == nombre) return b;
            }
        }
    }
    return nullptr;
}

// ---- The navigation preview

// Whether the page on top is the navigation preview: the properties page of the data set's preview element,
// which a navigation start shows modally with the default settings. UI thread.
inline bool PreviaEncima(TSarvikApp& app) {
    auto* pagina = dynamic_cast<TPageProperties3*>(app.engine ? app.engine->TopPage() : nullptr);
    TDatos_Orvandal* d = app.engineInterface.Datos();
    return pagina != nullptr && d != nullptr && pagina->object == &d->NavigationPreview();
}

// Answers the navigation preview as a user does: waits (up to ms) for it to come on top, then taps its
// bottom bar's "ok" (or "cancel") until it leaves. False when it never came or did not leave.
inline bool RespondePrevia(Programa& p, const char* comando = "ok", int ms = kEsperaMs) {
    if (!p.EsperaUI(PreviaEncima, ms)) return false;
    return p.TocaHasta(comando, [](TSarvikApp& app) { return !PreviaEncima(app); });
}

// A navigation start with the default settings, answered as a user does: the preview's "ok"; then, in the
// order they come, the track log's notice (its OK) and the data page the shown preview leads to (left with
// the back key), each answered once and waited for to leave (e2e::TocaHasta), until the root page has stayed
// on top for a second after the data page. False when the preview never came (within ms) or the map did not
// come back.
inline bool AceptaInicioNavegacion(Programa& p, int ms = kEsperaMs) {
    if (!RespondePrevia(p, "ok", ms)) return false;
    enum Encima { kOtra, kAviso, kDatos, kRaiz };
    auto Mira = [&p] {
        Encima e = kOtra;
        p.EnUI([&](TSarvikApp& app) {
            TPDAUIEngineElementPage* top = app.engine->TopPage();
            if (dynamic_cast<TPageMessageBox*>(top) != nullptr)
                e = kAviso;
            else if (dynamic_cast<TPagePolivalentData*>(top) != nullptr)
                e = kDatos;
            else if (top == app.rootPage)
                e = kRaiz;
        });
        return e;
    };
    bool datos = false;
    int raiz = 0;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaMs);
    while (std::chrono::steady_clock::now() < fin) {
        const Encima e = Mira();
        raiz = e == kRaiz ? raiz + 1 : 0;
        if (e == kAviso && !p.TocaHasta("yes", [](TSarvikApp& app) {
                return dynamic_cast<TPageMessageBox*>(app.engine->TopPage()) == nullptr;
            }))
            return false;
        if (e == kDatos) {
            datos = true;
            if (!TocaHasta(
                    [&p] {
                        p.Tecla(SDLK_ESCAPE);
                        return true;
                    },
                    [&] { return Mira() != kDatos; }))
                return false;
        }
        if (datos && raiz >= 4) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// ---- The main menu

// The command of a main menu entry that opens a submenu.
constexpr int kSubmenu = -1;

// An entry the main menu shows: its command (a submenu's is kSubmenu), label, place and whether it answers.
struct Entrada {
    int comanda;
    std::string etiqueta;
    TRectIG rect;
    bool habilitada;
};

// The entries the main menu on top shows now, in order; empty when the top page is no main menu. UI thread.
inline std::vector<Entrada> EntradasMenu(TSarvikApp& app) {
    std::vector<Entrada> out;
    auto* menu = dynamic_cast<TPageMenu*>(app.engine->TopPage());
    if (!menu) return out;
    for (TPDAUIEngineElement* contenedor : {menu->boxMenuItems, menu->boxSubMenuItems}) {
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(contenedor);
        if (!caja || !caja->visible) continue;
        for (int i = 0; i < caja->GetChildCount(); ++i) {
            TPDAUIEngineElement* b = caja->ChildAt(i);
            const TItemComanda* e = menu->EntryOf(b);
            auto* bb = dynamic_cast<TPDAUIEngineElementBox*>(b);
            if (!e || !bb || !b->visible) continue;
            TPDAUIEngineElement* l = bb->FindElementById("lblLabel", false);
            out.push_back({e->command, l ? l->label.c_str() : "", b->GetScreenRect(), b->enabled != 0});
        }
    }
    return out;
}

// The entry of the command (and of that label, when one is given); null when the menu shows none.
inline const Entrada* BuscaEntrada(const std::vector<Entrada>& es, int comanda, const std::string& etiqueta = "") {
    for (const Entrada& e : es)
        if (e.comanda == comanda && (etiqueta.empty() || e.etiqueta == etiqueta)) return &e;
    return nullptr;
}

// The entries as one line, for a failure's message.
inline std::string ListaEntradas(const std::vector<Entrada>& es) {
    std::string s;
    for (const Entrada& e : es)
        s += std::to_string(e.comanda) + " \"" + e.etiqueta + "\"" + (e.habilitada ? "" : " (disabled)") + "; ";
    return s;
}

inline void TocaEntrada(Programa& p, const Entrada& e) {
    p.Toca((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2);
}

// The centre of the first visible element of the map page whose command is comando; false without one.
inline bool TocaEnMapa(Programa& p, const char* comando) {
    int x = -1, y = -1;
    p.EnUI([&](TSarvikApp& app) {
        TPDAUIEngineElement* b = Programa::BuscaComando(app.mapPage, comando);
        if (!b || !b->visible) return;
        const TRectIG r = b->GetScreenRect();
        x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    });
    if (x < 0) return false;
    p.Toca(x, y);
    return true;
}

// Opens the main menu with the map page's menu button and then its submenu of that label; the submenu's
// entries once the one of command comanda shows, or none when either did not come.
inline std::vector<Entrada> AbreSubmenu(Programa& p, const char* submenu, int comanda) {
    std::vector<Entrada> es;
    if (!TocaEnMapa(p, "showMenu")) return es;
    if (!p.EsperaUI([&](TSarvikApp& app) {
            es = EntradasMenu(app);
            return BuscaEntrada(es, kSubmenu, submenu) != nullptr;
        }))
        return {};
    TocaEntrada(p, *BuscaEntrada(es, kSubmenu, submenu));
    p.EsperaUI([&](TSarvikApp& app) {
        es = EntradasMenu(app);
        return BuscaEntrada(es, comanda) != nullptr;
    });
    return es;
}

// The lines of the program's log that hold the text, for a failing check's message.
inline std::string LineasDelLog(const std::string& log, const std::string& texto) {
    std::string out, linea;
    std::istringstream in(log);
    while (std::getline(in, linea))
        if (linea.find(texto) != std::string::npos) out += linea + "\n";
    return out;
}

// ---- What the driver hears

// A voice file as the sound output plays it (16-bit stereo at 44.1 kHz, converted as the output converts it).
inline bool MuestrasDeSalida(const std::string& wav, std::vector<uint8_t>& muestras) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 largo = 0;
    if (SDL_LoadWAV(wav.c_str(), &spec, &buffer, &largo) == nullptr) return false;
    SDL_AudioCVT cvt;
    const int r = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, 44100);
    std::vector<uint8_t> trabajo(size_t(largo) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(trabajo.data(), buffer, largo);
    SDL_FreeWAV(buffer);
    if (r < 0) return false;
    cvt.buf = trabajo.data();
    cvt.len = int(largo);
    if (r > 0 && SDL_ConvertAudio(&cvt) != 0) return false;
    trabajo.resize(r > 0 ? size_t(cvt.len_cvt) : size_t(largo));
    muestras = std::move(trabajo);
    return muestras.size() > 4096;
}

// Where the loudest quarter of a second of the samples lies in the audio output (npos when it is not there):
// at full volume the output writes the converted samples unchanged.
inline size_t DondeSeOyo(const std::string& oido, const std::vector<uint8_t>& muestras) {
    constexpr size_t kFrame = 4, kVentana = 11025 * kFrame;
    const auto* p = reinterpret_cast<const int16_t*>(muestras.data());
    size_t mayor = 0;
    for (size_t i = 0; i < muestras.size() / 2; ++i)
        if (std::abs(int(p[i])) > std::abs(int(p[mayor]))) mayor = i;
    const size_t largo = std::min(kVentana, muestras.size() / kFrame * kFrame);
    size_t desde = mayor * 2 / kFrame * kFrame;
    desde = desde > largo / 2 ? desde - largo / 2 : 0;
    if (desde + largo > muestras.size()) desde = muestras.size() - largo;
    return oido.find(std::string(reinterpret_cast<const char*>(muestras.data()) + desde, largo));
}

} // namespace e2e
