// A receiver on the links' own clock for the GPS tests: a device provider (serial_link.h) that opens the
// ports the serial-port table names, as the program does, and plays a receiver that sends its lines one
// after the other, each after a pause, on a clock that moves only when a link waits. Detection and port
// searches then keep every time-out and retry of the program and cost no real time.
// Installed for its lifetime; one test thread drives it (a mutex keeps helper threads of a protocol safe).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "gps/protocols/serial_link.h"
#include "settings/serial_port_table.h"

namespace test_support {

class ReceptorVirtual final : public TProveedorDispositivos {
public:
    // The receiver sends the lines, each `pausa_ms` after the one before, from the moment it is made.
    ReceptorVirtual(const std::vector<std::string>& lineas, int pausa_ms) {
        for (size_t i = 0; i < lineas.size(); ++i)
            lineas_.push_back({int64_t(i + 1) * pausa_ms, lineas[i]});
        TRscombase::SetProveedor(this);
    }
    ~ReceptorVirtual() override {
        if (activo_ == this) {
            GetTickCountAdv_SetSource(nullptr);
            activo_ = nullptr;
        }
        TRscombase::SetProveedor(nullptr);
    }
    ReceptorVirtual(const ReceptorVirtual&) = delete;
    ReceptorVirtual& operator=(const ReceptorVirtual&) = delete;

    // The device of the table's port when it is there (the same errno as the serial ports otherwise).
    std::unique_ptr<TDispositivoSerie> Abre(int puerto, int, uint32_t& error_sistema) override {
        const std::string dispositivo = TTablaPuertosSerie::Dispositivo(puerto);
        std::error_code ec;
        if (dispositivo.empty() || !std::filesystem::exists(dispositivo, ec)) {
            error_sistema = ENOENT;
            return nullptr;
        }
        std::lock_guard<std::mutex> g(mutex_);
        ++aperturas;
        return std::make_unique<Dispositivo>(*this, dispositivo);
    }
    int64_t AhoraMs() override {
        std::lock_guard<std::mutex> g(mutex_);
        return ahora_;
    }
    void Espera(int ms) override {
        std::lock_guard<std::mutex> g(mutex_);
        if (ms > 0) ahora_ += ms;
    }

    // The clock: ms since the receiver was made.
    int64_t Ahora() {
        std::lock_guard<std::mutex> g(mutex_);
        return ahora_;
    }
    // Sends text as the receiver, now (after what it is still sending).
    void Envia(const std::string& texto) {
        std::lock_guard<std::mutex> g(mutex_);
        const int64_t llega = lineas_.empty() ? ahora_ : std::max(ahora_, lineas_.back().llega);
        lineas_.push_back({llega, texto});
    }
    // The program's tick count (GetTickCountAdv) follows this clock too, while the receiver lives.
    void MarcaLosTicks() {
        activo_ = this;
        GetTickCountAdv_SetSource([] { return uint32_t(activo_->Ahora()); });
    }

    int aperturas = 0;

private:
    class Dispositivo final : public TDispositivoSerie {
    public:
        Dispositivo(ReceptorVirtual& r, std::string ruta) : r_(r), ruta_(std::move(ruta)) {}
        long Read(void* datos, size_t tamanyo, int timeout_ms) override { return r_.Lee(datos, tamanyo, timeout_ms); }
        bool Write(const void*, size_t) override { return true; } // the receiver does not listen
        bool Purge() override {
            r_.Descarta();
            return true;
        }
        bool ModemLine(int, bool) override { return true; }
        bool Replaced() const override { return false; }
        std::string Device() const override { return ruta_; }
        int LastErrorNumber() const override { return 0; }

    private:
        ReceptorVirtual& r_;
        std::string ruta_;
    };

    struct Linea {
        int64_t llega; // ms
        std::string texto;
    };
    // Lines sent by the time t.
    size_t Enviadas(int64_t t) const {
        size_t n = linea_;
        while (n < lineas_.size() && lineas_[n].llega <= t)
            ++n;
        return n;
    }
    // The bytes sent by now and not read yet, up to tamanyo; when none, the clock moves on to the next line
    // within the time-out, or by the whole time-out (at least 1 ms: a look at the line takes time too).
    long Lee(void* datos, size_t tamanyo, int timeout_ms) {
        std::lock_guard<std::mutex> g(mutex_);
        if (Pendientes() == 0) {
            const size_t n = Enviadas(ahora_);
            const int64_t limite = ahora_ + std::max(timeout_ms, 1);
            if (n < lineas_.size()) {
                ahora_ = std::min(limite, std::max(ahora_, lineas_[n].llega));
            } else {
                ahora_ = limite;
            }
        }
        long dados = 0;
        char* salida = static_cast<char*>(datos);
        while (size_t(dados) < tamanyo && Pendientes() > 0) {
            const std::string& l = lineas_[linea_].texto;
            const size_t n = std::min(tamanyo - size_t(dados), l.size() - byte_);
            std::memcpy(salida + dados, l.data() + byte_, n);
            dados += long(n);
            byte_ += n;
            if (byte_ == l.size()) {
                ++linea_;
                byte_ = 0;
            }
        }
        return dados;
    }
    size_t Pendientes() const { return Enviadas(ahora_) > linea_ ? Enviadas(ahora_) - linea_ : 0; }
    // A purge drops what came so far.
    void Descarta() {
        std::lock_guard<std::mutex> g(mutex_);
        linea_ = std::max(linea_, Enviadas(ahora_));
        byte_ = 0;
    }

    std::mutex mutex_;
    std::vector<Linea> lineas_; // in the order they come
    static inline ReceptorVirtual* activo_ = nullptr;
    int64_t ahora_ = 0;
    size_t linea_ = 0; // the next line to read, and its next byte
    size_t byte_ = 0;
};

} // namespace test_support
