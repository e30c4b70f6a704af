// The usage-event reporter's record of events.
#include "online/usage_reports.h"

#include "base/time_values.h"

void TReportadorUso::Reporta(const char* evento, const char* datos) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    TEvento e{evento ? evento : "", datos ? datos : "", ahora.Segs1970()};
    std::lock_guard<std::mutex> l(cerrojo_);
    if (eventos_.size() >= kMaxEventos) eventos_.pop_front();
    eventos_.push_back(std::move(e));
}

std::vector<TReportadorUso::TEvento> TReportadorUso::Toma() {
    std::lock_guard<std::mutex> l(cerrojo_);
    std::vector<TEvento> r(eventos_.begin(), eventos_.end());
    eventos_.clear();
    return r;
}
