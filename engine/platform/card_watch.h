// The watch of the mount table: a thread that posts the program's card message to the main window's
// queue whenever a storage card under /media or /run/media (FindStorageCards) comes or goes. The engine
// interface runs it from Inicializa2 to its end; the program answers the message with SD_Changed(wparam == 0).
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace orvan_platform {

class ColaMensajesUI;

// The card message: wparam 1 when a card came, 0 when one went.
constexpr uint32_t kMensajeTarjetas = 0x0219;

class VigilanteTarjetas {
public:
    // How often the table is read again when the system does not signal its changes (plain files).
    static constexpr int kIntervaloMs = 500;

    VigilanteTarjetas() = default;
    ~VigilanteTarjetas() { Para(); }
    VigilanteTarjetas(const VigilanteTarjetas&) = delete;
    VigilanteTarjetas& operator=(const VigilanteTarjetas&) = delete;

    // Starts watching the mount table (empty: the process's "/proc/self/mounts") for mount points below
    // the roots (empty: /media and /run/media); false when the thread cannot start.
    bool Inicia(ColaMensajesUI* cola, const std::string& tabla = std::string(),
                const std::vector<std::string>& raices = std::vector<std::string>());
    void Para();

private:
    void Vigila();

    ColaMensajesUI* cola_ = nullptr;
    std::string tabla_;
    std::vector<std::string> raices_;
    std::vector<std::string> antes_; // the cards at the start, handed to the thread
    int tubo_[2] = {-1, -1};
    std::thread hilo_;
};

} // namespace orvan_platform
