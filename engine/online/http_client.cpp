// The HTTP client's file download over platform/http_transfer (online_hooks.cpp registers it as the
// downloader of the buffered files' "http://" back end).
#include "online/http_client.h"

#include <algorithm>
#include <cstdio>
#include <vector>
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

namespace {

orvan_platform::HttpProgressFn Progreso(TMonitorProc* monitor) {
    return [monitor](int64_t done, int64_t total) {
        if (!monitor) return true;
        if (total > 0) monitor->total = total;
        monitor->SetNpasos(done);
        monitor->texto = TClienteHttp::TextoTransferencia(done, total);
        return !monitor->HayStop();
    };
}

// A value put between double quotes in a part header: quotes and line ends would end it early.
std::string Entrecomillable(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '"' || c == '\r' || c == '\n'; }), s.end());
    return s;
}

std::string Recorta(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

} // namespace

bool TClienteHttp::Get(const char* url, DString& response, DString* error, TMonitorProc* monitor) {
    std::string body, reason;
    bool ok = orvan_platform::HttpGetToString(url, body, reason, Progreso(monitor));
    response = ok ? body.c_str() : "";
    if (!ok && error) *error = reason.c_str();
    return ok;
}

std::string TClienteHttp::Preambulo_Multipart(const char* file, const char* parameters, const char* fieldName) {
    const std::string frontera = kFrontera;
    std::string out = "\r\n";
    // Pairs split at "&" outside double quotes; blanks around a pair trimmed, empty pairs skipped; the
    // value is the text between the first "=" and the next one.
    std::string p = parameters ? parameters : "";
    std::vector<std::string> pares;
    std::string actual;
    bool comillas = false;
    for (char c : p) {
        if (c == '"') comillas = !comillas;
        if (c == '&' && !comillas) {
            pares.push_back(actual);
            actual.clear();
        } else {
            actual += c;
        }
    }
    pares.push_back(actual);
    for (std::string par : pares) {
        par = Recorta(par);
        if (par.empty()) continue;
        size_t igual = par.find('=');
        std::string nombre = par.substr(0, igual);
        std::string valor;
        if (igual != std::string::npos) {
            size_t otro = par.find('=', igual + 1);
            valor = par.substr(igual + 1, otro == std::string::npos ? std::string::npos : otro - igual - 1);
        }
        out += "--" + frontera + "\r\nContent-Disposition: form-data; name=\"" + Entrecomillable(nombre) +
               "\"\r\n\r\n" + valor + "\r\n";
    }
    std::string nombreFichero = file ? file : "";
    size_t barra = nombreFichero.find_last_of('/');
    if (barra != std::string::npos) nombreFichero.erase(0, barra + 1);
    out += "--" + frontera + "\r\nContent-Disposition: form-data; name=\"" +
           Entrecomillable(fieldName ? fieldName : "") + "\"; filename=\"" + Entrecomillable(nombreFichero) +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    return out;
}

std::string TClienteHttp::Cierre_Multipart() {
    return std::string("\r\n--") + kFrontera + "--\r\n";
}

bool TClienteHttp::UploadFile(const char* url, const char* file, const char* parameters, const char* fieldName,
                              DString& response, DString* error, TMonitorProc* monitor) {
    const std::vector<std::string> cabeceras = {
        std::string("Content-Type: multipart/form-data; boundary=") + kFrontera,
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
        "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7"};
    std::string answer, reason;
    bool ok = orvan_platform::HttpPostMultipart(url, Preambulo_Multipart(file, parameters, fieldName), file,
                                                Cierre_Multipart(), cabeceras, answer, reason, Progreso(monitor));
    response = answer.c_str();
    if (!ok && error) *error = reason.c_str();
    return ok;
}

bool TClienteHttp::DownloadToFile(const char* url, const char* file, DString* error, TMonitorProc* monitor,
                                  DString* contentType) {
    (void)flags;
    std::string reason;
    orvan_platform::HttpProgressFn progress = [monitor](int64_t done, int64_t total) {
        if (!monitor) return true;
        if (total > 0) monitor->total = total;
        monitor->SetNpasos(done);
        monitor->texto = TextoTransferencia(done, total);
        return !monitor->HayStop();
    };
    std::string type;
    bool ok = orvan_platform::HttpGetToFile(url, file, reason, progress, contentType ? &type : nullptr);
    if (!ok && error) *error = reason.c_str();
    if (contentType) *contentType = type.c_str();
    return ok;
}
