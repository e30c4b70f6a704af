// TReportadorUso, the usage-event reporter the data set owns ("MapOpened" with its small JSON text,
// "FTPServerStarted"): it records each event with the time it happened, for the sender of usage
// reports to take. Sending them to the usage-report service comes with that service's client; until
// then the events stay recorded here, at most kMaxEventos (the oldest go first). Any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "model/interfaces/data_set_neighbours.h"

class TReportadorUso : public TReportadorUsoBase {
public:
    static constexpr size_t kMaxEventos = 100;

    struct TEvento {
        std::string evento;
        std::string datos; // JSON text, may be empty
        double tiempo = 0; // seconds since 1970 UTC
    };

    void Reporta(const char* evento, const char* datos) override;
    // Hands over the recorded events, oldest first, and forgets them.
    std::vector<TEvento> Toma();

private:
    std::mutex cerrojo_;
    std::deque<TEvento> eventos_;
};
