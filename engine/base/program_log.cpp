// The program log file and the program-wide warning call.
//
// Entry layout, one per call: CR LF, then when stamped "YYYY-MM-DD hh:mm:ss" (local time), two blanks and three
// blanks per nesting level, then the text. The file is opened, appended to and closed for every entry; past
// 499997 bytes it becomes the ".OLD" file and a new log begins with a single blank.
#include "base/program_log.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "base/file_name.h"
#include "base/known_folders.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "platform/file_system.h"
#include "platform/system_clock.h"
#include "platform/thread_platform.h"

namespace {

constexpr const char* kDateMarker = "__DATE__";
constexpr const char* kOldExtension = ".OLD";
// Size below the maximum at which the log rotates.
constexpr int32_t kRotationSlack = 3;
constexpr int kBannerStars = 64;
constexpr int kBlanksPerLevel = 3;
constexpr int kMaxNumberedFiles = 99;
// Warnings of types 3 and 4 with the code of the last one passed on are not passed on again within this time.
constexpr double kWarningRepeatSeconds = 10.0;
constexpr const char* kWorkerWarningPrefix = "     th->";

std::atomic<TRegistra*> g_programLog{nullptr};

std::string NormalisePath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The position where the extension of the last path element begins (the end when there is none).
size_t ExtensionStart(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path.size();
    return dot;
}

// Seconds since 1970 of the machine's UTC clock. Not the system clock of the time values: that one follows the
// receiver's time once a fix sets it, and the log records when things happened on this machine.
double UtcSecondsNow() {
    return orvan_platform::MachineUtcSeconds();
}

bool BrokenDown(double secondsSince1970, std::tm& out) {
    // The C library's broken-down time lives in one shared buffer.
    static std::mutex mutex;
    std::lock_guard<std::mutex> guard(mutex);
    std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    const std::tm* parts = std::gmtime(&t);
    if (!parts) return false;
    out = *parts;
    return true;
}

std::string TodayUtc() {
    std::tm t{};
    if (!BrokenDown(UtcSecondsNow(), t)) return "0-00-00";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

// The local date and time: the UTC clock plus the process-wide difference of the time zone.
std::string LocalStamp() {
    std::tm t{};
    if (!BrokenDown(UtcSecondsNow() + Get_Diferencia_Horaria().Segundos(), t)) return "0-00-00 00:00:00";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buf;
}

// Warning state: the receiver and the last warning passed on.
struct WarningState {
    std::mutex mutex;
    TFuncWarningOrvandal receiver = nullptr;
    void* userData = nullptr;
    int lastCode = 0;
    double lastTime = -1.0e30;
};

WarningState& Warnings() {
    static WarningState state;
    return state;
}

std::atomic<double (*)()> g_warningClock{UtcSecondsNow};

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TRegistra::TRegistra(const char* fileName, bool quietLog, bool onlyEmptyInLogFolder, bool noRotation,
                     bool useNumberedFallback)
    : quiet(quietLog), logFolderOnlyForEmpty(onlyEmptyInLogFolder), rotate(!noRotation),
      numberedFallback(useNumberedFallback), name(NormalisePath(fileName ? fileName : "")),
      lock(std::make_unique<TCriticalSectionZVK>()) {
    datedName = name.find(kDateMarker) != std::string::npos;
    TRegistra* none = nullptr;
    g_programLog.compare_exchange_strong(none, this);
}

TRegistra::~TRegistra() {
    if (started && !quiet) Escribe("fin\r\n", true);
    TRegistra* self = this;
    g_programLog.compare_exchange_strong(self, nullptr);
    lock.reset();
}

TRegistra* TRegistra::GetProgramLog() {
    return g_programLog.load();
}

void TRegistra::SetProgramLog(TRegistra* log) {
    g_programLog.store(log);
}

std::string TRegistra::GetFileName() const {
    if (!lock) return name;
    TCriticalSectionZVKEntra guard(lock.get());
    return name;
}

bool TRegistra::ResolvePath() {
    bool relative = name.empty() || name[0] != '/';
    bool intoLogFolder = logFolderOnlyForEmpty ? name.empty() : relative;
    if (intoLogFolder) {
        TStringNomFitx placed(name.c_str());
        if (!TCarpetasConocidas::Set_Path_AppLog(placed)) return false;
        name = NormalisePath(placed.nom_total());
        size_t slash = name.rfind('/');
        if (slash != std::string::npos) orvan_platform::MakeFolders(slash == 0 ? "/" : name.substr(0, slash).c_str());
    }
    pathResolved = true;
    return true;
}

void TRegistra::Inicia() {
    if (!lock) lock = std::make_unique<TCriticalSectionZVK>();
    {
        TCriticalSectionZVKEntra guard(lock.get());
        if (!pathResolved) ResolvePath();
        started = true;
        startTick = orvan_platform::TickCount();
    }
    if (!quiet) {
        std::string banner(kBannerStars, '*');
        banner += "\r\n";
        banner += LocalStamp();
        banner += " Start\r\n";
        Escribe(banner.c_str(), true);
    }
}

TRegistra& TRegistra::operator<<(const char* text) {
    Escribe(text, true);
    return *this;
}

void TRegistra::Escribe(const char* text, bool stamp) {
    if (!started || !lock) return;
    TCriticalSectionZVKEntra guard(lock.get());
    if (!pathResolved && !ResolvePath()) return;
    WriteEntry(text ? text : "", stamp);
}

// Opens the entry's file for appending (creating it), falling back to the numbered series when allowed; the
// entry that finds the primary file unusable is dropped (dropEntry) even when a numbered file was opened.
FILE* TRegistra::OpenForEntry(const std::string& fileName, bool& dropEntry) {
    dropEntry = false;
    if (FILE* f = orvan_platform::OpenStream(fileName.c_str(), "ab")) {
        openName = fileName;
        return f;
    }
    if (!numberedFallback) return nullptr;
    // name-01 ... name-99 before the extension: the last existing one, else the first free one.
    size_t ext = ExtensionStart(fileName);
    auto numbered = [&](int n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "-%02d", n);
        return fileName.substr(0, ext) + digits + fileName.substr(ext);
    };
    int firstFree = 0;
    for (int n = 1; n <= kMaxNumberedFiles && !firstFree; ++n)
        if (!orvan_platform::PathExists(numbered(n).c_str())) firstFree = n;
    dropEntry = true;
    FILE* f = nullptr;
    std::string chosen;
    int lastExisting = firstFree ? firstFree - 1 : kMaxNumberedFiles;
    if (lastExisting >= 1) {
        chosen = numbered(lastExisting);
        f = orvan_platform::OpenStream(chosen.c_str(), "ab");
    }
    if (!f && firstFree) {
        chosen = numbered(firstFree);
        f = orvan_platform::OpenStream(chosen.c_str(), "wb");
    }
    if (!f) return nullptr;
    // Later entries go to the numbered file.
    name = chosen;
    datedName = false;
    openName = chosen;
    return f;
}

void TRegistra::WriteEntry(const char* text, bool stamp) {
    std::string body(text);
    if (!body.empty() && body.back() == '\n') body.pop_back();

    std::string fileName = name;
    if (datedName) {
        size_t at = fileName.find(kDateMarker);
        if (at != std::string::npos) fileName.replace(at, std::string(kDateMarker).size(), TodayUtc());
    }
    bool dropEntry = false;
    FILE* f = OpenForEntry(fileName, dropEntry);
    if (!f) return;
    if (dropEntry) {
        orvan_platform::CloseStream(f);
        return;
    }
    std::string entry = "\r\n";
    if (stamp) {
        entry += LocalStamp();
        entry += "  ";
        entry.append(static_cast<size_t>(nesting > 0 ? nesting : 0) * kBlanksPerLevel, ' ');
    }
    entry += body;
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fflush(f);
    int64_t size = orvan_platform::TellStream(f);
    orvan_platform::CloseStream(f);

    if (rotate && size > static_cast<int64_t>(maxSize) - kRotationSlack) Rotate();
}

void TRegistra::Rotate() {
    size_t ext = ExtensionStart(openName);
    oldName = openName.substr(0, ext) + kOldExtension;
    // The log takes the old file's place in one step. A log that cannot be moved aside stays as it is (and
    // rotation is tried again after the next entry): beginning a new file over it would throw its content away.
    if (!orvan_platform::ReplaceFile(openName.c_str(), oldName.c_str())) return;
    // When the new file cannot be made the next entry creates it; no logging call ever raises.
    if (FILE* f = orvan_platform::OpenStream(openName.c_str(), "wb")) {
        std::fputc(' ', f);
        orvan_platform::CloseStream(f);
    }
}

// ---------------------------------------------------------------------------------------------------------------

void RegistraComun(const char* text, bool stamp) {
    if (TRegistra* log = g_programLog.load()) log->Escribe(text, stamp);
}

void Warning_Orvandal(int code, const char* text, int type) {
    std::string logged;
    if (!TThreadZVK::InMainThreadNow()) logged = kWorkerWarningPrefix;
    logged += text ? text : "";
    RegistraComun(logged.c_str(), true);

    WarningState& state = Warnings();
    TFuncWarningOrvandal receiver;
    void* userData;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        receiver = state.receiver;
        userData = state.userData;
        if (!receiver) return;
        double now = g_warningClock.load()();
        if (type == 3 || type == 4) {
            type -= 3;
            if (code == state.lastCode && now - state.lastTime < kWarningRepeatSeconds) return;
        }
        state.lastCode = code;
        state.lastTime = now;
    }
    receiver(userData, code, logged.c_str(), type);
}

void Warning_Orvandal_SetReceiver(TFuncWarningOrvandal func, void* userData) {
    WarningState& state = Warnings();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.receiver = func;
    state.userData = userData;
}

TFuncWarningOrvandal Warning_Orvandal_GetReceiver() {
    WarningState& state = Warnings();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.receiver;
}

void Warning_Orvandal_SetClock(double (*nowSeconds)()) {
    g_warningClock.store(nowSeconds ? nowSeconds : UtcSecondsNow);
}
