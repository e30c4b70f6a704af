// Shared helpers of the settings tests.
#include "settings_home.h"

#include <mutex>
#include <sstream>

namespace settings_test {

// Matching is exact and untrimmed, so "k = 5" is not found under "k". The first match in the
// section wins.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        // getline splits at the line feed only, which leaves the carriage return of a CRLF file on
        // the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // With a byte order mark in front, a section header on the first line would not start with
        // '['.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos) {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        // Including "=" stops "num" from matching "num_temp=6"; for "num_temp" the value starts at
        // index 9, giving "6".
        if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "<missing>";
}

namespace {
// Guards both the clock and the captured list, since warnings may come from several threads.
std::mutex g_lock;
double g_clock = 1.0e9;
double Clock() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_clock += 60.0;
}
} // namespace

// The previous receiver is read in the initializer, before the body replaces it.
CapturedWarnings::CapturedWarnings() : previous(Warning_Orvandal_GetReceiver()) {
    Warning_Orvandal_SetClock(&Clock);
    Warning_Orvandal_SetReceiver(&Receive, this);
}

CapturedWarnings::~CapturedWarnings() {
    Warning_Orvandal_SetReceiver(previous, nullptr);
    Warning_Orvandal_SetClock(nullptr);
}

void CapturedWarnings::Receive(void* self, int code, const char* text, int type) {
    std::lock_guard<std::mutex> guard(g_lock);
    static_cast<CapturedWarnings*>(self)->warnings.push_back({code, text ? text : "", type});
}

std::vector<CapturedWarnings::Warning> CapturedWarnings::Of(int code) const {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<Warning> out;
    for (const Warning& w : warnings)
        if (w.code == code) out.push_back(w);
    // Returns copies, so the caller can use them after the lock is released.
    return out;
}

} // namespace settings_test
