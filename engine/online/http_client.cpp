// The HTTP client's file download over platform/http_transfer, and its registration as the
// downloader of the buffered files' "http://" back end.
#include "online/http_client.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "base/file_backends.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "platform/http_transfer.h"

namespace {

std::mutex g_texts_lock;
std::string g_kb_format = "%d Kb transferred";
std::string g_of_format = "%s %s of %s %s transferred";

// The printf conversions of format in order ('d', 's' ...); "%%" is not one. Flags, width and
// precision are not allowed, so that a replaced text cannot read beyond its arguments.
std::string Conversions(const char* format) {
    std::string kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (!*p) return "!";
        kinds += *p;
    }
    return kinds;
}

void SizeText(int64_t bytes, char* number, size_t n, const char*& unit) {
    double v = static_cast<double>(bytes);
    if (bytes >= 1024 * 1024) {
        std::snprintf(number, n, "%.2f", v / (1024.0 * 1024.0));
        unit = "Mb";
    } else {
        std::snprintf(number, n, "%.2f", v / 1024.0);
        unit = "Kb";
    }
}

bool Download(const char* url, const char* file, DString* error, TMonitorProc* monitor) {
    TClienteHttp client("", "", 0);
    return client.DownloadToFile(url, file, error, monitor);
}

// Fills the seams of the buffered files and of the language texts when the engine library is loaded.
[[maybe_unused]] const bool g_registered =
    (TFicheroZVK_http::SetDownloader(Download), SetReceptorTextosTransferencia(&TClienteHttp::Pon_Textos_Transferencia),
     true);

} // namespace

TClienteHttp::TClienteHttp(const char* user_, const char* password_, int flags_)
    : user(user_), password(password_), flags(flags_) {}

TClienteHttp::~TClienteHttp() = default;

bool TClienteHttp::Pon_Textos_Transferencia(const char* kb_format, const char* of_format) {
    if (!kb_format || !of_format || Conversions(kb_format) != "d" || Conversions(of_format) != "ssss") return false;
    std::lock_guard<std::mutex> guard(g_texts_lock);
    g_kb_format = kb_format;
    g_of_format = of_format;
    return true;
}

DString TClienteHttp::TextoTransferencia(int64_t done, int64_t total) {
    std::string kb, of;
    {
        std::lock_guard<std::mutex> guard(g_texts_lock);
        kb = g_kb_format;
        of = g_of_format;
    }
    char out[512];
    if (total <= 0) {
        std::snprintf(out, sizeof out, kb.c_str(), static_cast<int>(done / 1024));
    } else {
        char a[32], b[32];
        const char* ua = "";
        const char* ub = "";
        SizeText(done, a, sizeof a, ua);
        SizeText(total, b, sizeof b, ub);
        std::snprintf(out, sizeof out, of.c_str(), a, ua, b, ub);
    }
    return DString(out);
}

bool TClienteHttp::DownloadToFile(const char* url, const char* file, DString* error, TMonitorProc* monitor,
                                  DString* contentType) {
    (void)flags;
    std::string reason;
    platform::HttpProgressFn progress = [monitor](int64_t done, int64_t total) {
        if (!monitor) return true;
        if (total > 0) monitor->total = total;
        monitor->SetNpasos(done);
        monitor->texto = TextoTransferencia(done, total);
        return !monitor->HayStop();
    };
    std::string type;
    bool ok = platform::HttpGetToFile(url, file, reason, progress, contentType ? &type : nullptr);
    if (!ok && error) *error = reason.c_str();
    if (contentType) *contentType = type.c_str();
    return ok;
}
