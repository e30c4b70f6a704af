// One pseudo-terminal standing for a serial receiver: its slave side is listed as serial port 0 (a
// "ttyUSB0" link in a temporary device folder, the serial-port table refreshed), and the test plays the
// receiver on the master side: it sends text or paces a log line by line, scripts answers to what the
// program writes, and reads back everything the program wrote. Owned by one test; the pacing and
// answering thread stops with the object.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/serial_devices.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace test_support {

class PseudoTerminal {
public:
    // The device folder must outlive the object (a TempFolderTest's dir).
    explicit PseudoTerminal(const std::string& carpeta) {
        enlace_ = (std::filesystem::path(carpeta) / "ttyUSB0").string();
        if (!Abre()) return;
        orvan_platform::SetSerialDeviceFolder(carpeta.c_str());
        Config().Dispositivos_Puertos = "";
        TTablaPuertosSerie::Refresca();
    }
    ~PseudoTerminal() {
        Cierra();
        orvan_platform::SetSerialDeviceFolder("");
        Config().Dispositivos_Puertos = "";
    }

    // The receiver unplugged: the terminal goes (the program's side reads a hang-up) and its link with it.
    void Desenchufa() {
        Cierra();
        std::error_code ec;
        std::filesystem::remove(enlace_, ec);
    }
    // The receiver plugged in again: a new terminal behind the same link name; what was waiting to be
    // sent goes to it. False when no terminal could be made.
    bool Enchufa() { return Abre(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Ok() const { return ok_; }
    // The slave's device path (for termios checks).
    const std::string& Esclavo() const { return esclavoRuta_; }
    // A descriptor of the program's side, for writers that take one (what they write is recorded too).
    int LadoPrograma() const { return esclavo_; }

    // Sends text as the receiver, at once.
    void Envia(const std::string& texto) {
        std::lock_guard<std::mutex> g(mutex_);
        pendiente_.emplace_back(texto, std::chrono::milliseconds(0));
    }
    // Sends the lines one after the other, each after the pause.
    void Pasea(const std::vector<std::string>& lineas, std::chrono::milliseconds pausa) {
        std::lock_guard<std::mutex> g(mutex_);
        for (const std::string& l : lineas)
            pendiente_.emplace_back(l, pausa);
    }
    // When what the program wrote holds `pregunta`, the receiver answers `respuesta` (once).
    void Responde(const std::string& pregunta, const std::string& respuesta) {
        std::lock_guard<std::mutex> g(mutex_);
        guion_.emplace_back(pregunta, respuesta);
    }
    // A receiver that answers by itself: called on the pacing thread with every piece the program writes,
    // its answer is sent at once. Set before the program writes.
    void Atiende(std::function<std::string(const std::string& recibido)> respondedor) {
        std::lock_guard<std::mutex> g(mutex_);
        respondedor_ = std::move(respondedor);
    }
    // Everything the program wrote so far.
    std::string Escrito() {
        std::lock_guard<std::mutex> g(mutex_);
        return escrito_;
    }

private:
    bool Abre() {
        char nombre[256] = {};
        ok_ = openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr) == 0;
        if (!ok_) return false;
        // Raw from the start: no echo of what the receiver sends before the program sets the line up, and
        // no line-end translation of what the program side writes.
        termios t{};
        tcgetattr(esclavo_, &t);
        cfmakeraw(&t);
        tcsetattr(esclavo_, TCSANOW, &t);
        esclavoRuta_ = nombre;
        std::filesystem::create_symlink(nombre, enlace_);
        fin_ = false;
        hilo_ = std::thread([this] { Bucle(); });
        return true;
    }
    void Cierra() {
        fin_ = true;
        if (hilo_.joinable()) hilo_.join();
        if (ok_) {
            close(maestro_);
            close(esclavo_);
        }
        ok_ = false;
        maestro_ = esclavo_ = -1;
    }

    void Bucle() {
        auto siguiente = std::chrono::steady_clock::now();
        while (!fin_) {
            pollfd pf{maestro_, POLLIN, 0};
            if (poll(&pf, 1, 5) > 0 && (pf.revents & POLLIN)) {
                char buf[512];
                const ssize_t n = read(maestro_, buf, sizeof buf);
                std::string respuesta;
                if (n > 0) {
                    std::lock_guard<std::mutex> g(mutex_);
                    escrito_.append(buf, size_t(n));
                    if (respondedor_) respuesta = respondedor_(std::string(buf, size_t(n)));
                    for (auto it = guion_.begin(); it != guion_.end(); ++it)
                        if (escrito_.find(it->first) != std::string::npos) {
                            pendiente_.emplace(pendiente_.begin(), it->second, std::chrono::milliseconds(0));
                            guion_.erase(it);
                            break;
                        }
                }
                Escribe(respuesta);
            }
            std::string texto;
            {
                std::lock_guard<std::mutex> g(mutex_);
                if (pendiente_.empty()) continue;
                if (std::chrono::steady_clock::now() < siguiente + pendiente_.front().second) continue;
                texto = pendiente_.front().first;
                pendiente_.erase(pendiente_.begin());
            }
            siguiente = std::chrono::steady_clock::now();
            Escribe(texto);
        }
    }

    void Escribe(const std::string& texto) {
        for (size_t hecho = 0; hecho < texto.size();) {
            const ssize_t n = write(maestro_, texto.data() + hecho, texto.size() - hecho);
            if (n <= 0) break;
            hecho += size_t(n);
        }
    }

    bool ok_ = false;
    int maestro_ = -1;
    int esclavo_ = -1;
    std::string esclavoRuta_;
    std::string enlace_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> pendiente_;
    std::vector<std::pair<std::string, std::string>> guion_;
    std::string escrito_;
    std::function<std::string(const std::string&)> respondedor_;
    std::atomic<bool> fin_{false};
    std::thread hilo_;
};

} // namespace test_support
