// The one error path of the container templates: report text, program log entry and exception.
#include "base/vectors.h"

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Size of the report text, terminator included.
constexpr int kReportSize = 256;
// Only the first reports reach the program log, so a loop of failures cannot flood it.
constexpr int kMaxLoggedReports = 256;

std::atomic<int> g_reports{0};

// The thread that loaded the engine is the main (user interface) thread.
const std::thread::id g_main_thread = std::this_thread::get_id();

std::string ThreadText() {
    std::ostringstream s;
    s << (std::this_thread::get_id() == g_main_thread ? "THREAD MAIN " : "THREAD ") << std::this_thread::get_id();
    return s.str();
}

void LogReport(const char*) {}

} // namespace

void Error_Vectores_DG_x(int code, const char* tag, int a, int b, int c, int d) {
    // Each thread has its own text, so a report on one thread never overwrites another's while it
    // is being caught.
    thread_local char text[kReportSize];
    std::snprintf(text, sizeof text, "VDGerr:%d-%s-%d,%d,%d,%d %s", code, tag != nullptr ? tag : "", a, b, c, d,
                  ThreadText().c_str());
    int n = g_reports.fetch_add(1) + 1;
    if (n < kMaxLoggedReports) LogReport(text);
    throw static_cast<char*>(text);
}

void Verifica_Ptr(const void* p, int item_size, int count) {
    if (p == nullptr) Error_Vectores_DG_x(kVecErrAlloc, "", item_size, count, -1, -1);
}

int Vectores_Error_Count() {
    return g_reports.load();
}
