// TReportadorUso, the usage-event reporter the data set owns ("MapOpened" with its small JSON text,
// "FTPServerStarted"): made with a usage-statistics client, it hands every event to the client and lets
// the client send its pending events at most once per kIntervaloEnvioSegs, the rest at its end; made
// without one it keeps the events recorded (at most kMaxEventos, the oldest go first) for whoever takes
// them. Installed by the online start-up (engine_stages_online.cpp) when "Use_Internet_At_Start" is on.
// Any thread: one lock around the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/dataset/data_set_neighbours.h"
#include "online/status_information.h"

class TReportadorUso : public TReportadorUsoBase {
public:
    static constexpr size_t kMaxEventos = 100;
    // Pending events wait at least this long between two sends.
    static constexpr int64_t kIntervaloEnvioSegs = 300;

    struct TEvento {
        std::string evento;
        std::string datos; // JSON text, may be empty
        double tiempo = 0; // seconds since 1970 UTC
    };

    // Without a client the events are only recorded. With one the client's session starts and the first
    // send waits kIntervaloEnvioSegs.
    explicit TReportadorUso(std::unique_ptr<StatusInformationClientBase> cliente = nullptr);
    // Sends what is pending (synchronously, bounded by the client) and ends the client's session.
    ~TReportadorUso() override;
    TReportadorUso(const TReportadorUso&) = delete;
    TReportadorUso& operator=(const TReportadorUso&) = delete;

    // The reporter of the program: the device and program record, the client of the usage-statistics
    // service (web address kind 28).
    static std::unique_ptr<TReportadorUso> Crea();
    // The record that Crea hands to the client.
    static StatusInformationData DatosCliente();

    void Reporta(const char* evento, const char* datos) override;
    // Hands over the recorded events, oldest first, and forgets them (a reporter without a client).
    std::vector<TEvento> Toma();

private:
    std::mutex cerrojo_;
    std::deque<TEvento> eventos_;
    std::unique_ptr<StatusInformationClientBase> cliente_;
    int64_t siguienteEnvio_ = 0; // seconds since 1970 (the client's clock)
};
