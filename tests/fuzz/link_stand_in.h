// The line under the serial links for the protocol fuzz targets: a device provider (serial_link.h) that
// replays the input as what the receiver sends, on a clock of its own, so that a protocol's time-outs,
// pauses and tries to open a lost device cost no real time. Installed for one input by the RAII holder.
//
// The first byte of an input sets up the line:
//   | bits 0-3 | the most bytes one system read hands over (0: all it asks for)               |
//   | bit 4    | at the end of the bytes the device hangs up (a read fails) instead of going silent |
//   | bit 5    | an opened device refuses to open again after a hang-up                           |
// Writes and purges change nothing of what comes: the receiver's bytes are all on their way already.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gps/protocols/serial_link.h"

namespace fuzz {

class LineaFalsa final : public TProveedorDispositivos {
public:
    // A line that delivers bytes as set by the first byte of input, which it takes.
    explicit LineaFalsa(std::string_view input) {
        if (!input.empty()) {
            const uint8_t ajuste = uint8_t(input.front());
            input.remove_prefix(1);
            trozo_ = ajuste & 0x0F;
            cuelga_ = (ajuste & 0x10) != 0;
            sinVuelta_ = (ajuste & 0x20) != 0;
        }
        bytes_.assign(input);
        TRscombase::SetProveedor(this);
    }
    ~LineaFalsa() override { TRscombase::SetProveedor(nullptr); }
    LineaFalsa(const LineaFalsa&) = delete;
    LineaFalsa& operator=(const LineaFalsa&) = delete;

    std::unique_ptr<TDispositivoSerie> Abre(int, int, uint32_t& error_sistema) override {
        if (colgado_ && sinVuelta_) {
            error_sistema = ENOENT;
            return nullptr;
        }
        ++aperturas;
        return std::make_unique<Dispositivo>(*this);
    }
    int64_t AhoraMs() override { return ahora_; }
    void Espera(int ms) override {
        FUZZ_CHECK(ms >= 0 && ms <= kEsperaMaxima, "a wait of no sensible length");
        ahora_ += ms;
        esperado += ms;
        FUZZ_CHECK(esperado <= kTiempoMaximo, "a protocol that waits on the line without end");
    }

    bool Agotada() const { return pos_ >= bytes_.size(); }
    size_t Consumidos() const { return pos_; }

    int aperturas = 0;
    int64_t esperado = 0; // ms waited on the line
    size_t escritos = 0;  // bytes the protocol sent

private:
    // No protocol waits longer than this at once (a receiver's slowest answer, a port opened again).
    static constexpr int kEsperaMaxima = 60000;
    // No operation over a line that has said all it had goes on waiting for this long (an hour).
    static constexpr int64_t kTiempoMaximo = 3600 * 1000;

    class Dispositivo final : public TDispositivoSerie {
    public:
        explicit Dispositivo(LineaFalsa& linea) : linea_(linea) {}
        long Read(void* datos, size_t tamanyo, int timeout_ms) override {
            FUZZ_CHECK(timeout_ms >= 0, "a read with a negative time-out");
            LineaFalsa& l = linea_;
            if (l.Agotada()) {
                if (l.cuelga_) {
                    l.colgado_ = true;
                    error_ = EIO;
                    return -1;
                }
                l.Espera(timeout_ms);
                return 0;
            }
            size_t n = std::min(tamanyo, l.bytes_.size() - l.pos_);
            if (l.trozo_ != 0) n = std::min(n, l.trozo_);
            std::memcpy(datos, l.bytes_.data() + l.pos_, n);
            l.pos_ += n;
            return long(n);
        }
        bool Write(const void*, size_t tamanyo) override {
            linea_.escritos += tamanyo;
            return true;
        }
        bool Purge() override { return true; }
        bool ModemLine(int, bool) override { return true; }
        bool Replaced() const override { return false; }
        std::string Device() const override { return "/dev/fuzz-line"; }
        int LastErrorNumber() const override { return error_; }

    private:
        LineaFalsa& linea_;
        int error_ = 0;
    };

    std::string bytes_;
    size_t pos_ = 0;
    size_t trozo_ = 0;
    bool cuelga_ = false;
    bool sinVuelta_ = false;
    bool colgado_ = false;
    int64_t ahora_ = 0;
};

} // namespace fuzz
