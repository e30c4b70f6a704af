// The one error path of the container templates: report text, program log entry and exception.
#include "base/vectors.h"

#include <atomic>
#include <cstdio>

#include "base/program_log.h"
#include "base/threads.h"
#include "platform/thread_platform.h"

namespace {

// Size of the report text, terminator included.
constexpr int kReportSize = 256;
// Only the first reports reach the program log, so a loop of failures cannot flood it.
constexpr int kMaxLoggedReports = 256;

std::atomic<int> g_reports{0};

} // namespace

void Error_Vectores_DG_x(int code, const char* tag, int a, int b, int c, int d) {
    // Each thread has its own text, so a report on one thread never overwrites another's while it
    // is being caught.
    thread_local char text[kReportSize];
    char thread[32];
    std::snprintf(thread, sizeof thread, "%s%u", TThreadZVK::InMainThreadNow() ? "THREAD MAIN " : "THREAD ",
                  static_cast<unsigned>(orvan_platform::CurrentThreadId()));
    std::snprintf(text, sizeof text, "VDGerr:%d-%s-%d,%d,%d,%d %s", code, tag != nullptr ? tag : "", a, b, c, d,
                  thread);
    int n = g_reports.fetch_add(1) + 1;
    if (n < kMaxLoggedReports) RegistraComun(text, true);
    throw static_cast<char*>(text);
}

void Verifica_Ptr(const void* p, int item_size, int count) {
    if (p == nullptr) Error_Vectores_DG_x(kVecErrAlloc, "", item_size, count, -1, -1);
}

int Vectores_Error_Count() {
    return g_reports.load();
}
