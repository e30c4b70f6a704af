// The HTTP client over platform/http_transfer (libcurl), with the raw GET over the TCP client.
#include "online/http_client.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/progress_monitor.h"
#include "graphics/image_url.h"
#include "online/tcp_client.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/http_transfer.h"

namespace {

using orvan_platform::HttpExchange;

// Fetches web addresses into memory or a file, posts forms and uploads files, reporting a bool and
// an error text. Get and DownloadToFile go through Request, which opens the session, sets up the
// receivers, runs Exchange and lets Termina_Request judge the result; PostForm and UploadFile
// build their own exchange and share ReadAnswer. Downloads grow in a ".part" file that replaces
// the target at the end, and retryable tells DownloadToFile whether to try again. If no connection
// can be made, GetRaw tries a plain socket and, once that works, raw sends later requests there
// directly. Limits and progress texts are process-wide, each behind a mutex.
std::mutex g_limits_lock;
TClienteHttp::TLimites g_limits;

// Guards both formats as a pair: they are replaced together and copied together, so a reader does
// not combine an old text with a new one.
std::mutex g_texts_lock;
std::string g_kb_format = "%d Kb transferred";
std::string g_of_format = "%s %s of %s %s transferred";

// The process's data connection: this system has no connection manager, so acquiring always succeeds;
// the references are still counted.
class TConnMgrConnection {
public:
    bool Acquire() {
        std::lock_guard<std::mutex> l(lock);
        ++count;
        return true;
    }
    void Release() {
        std::lock_guard<std::mutex> l(lock);
        // The count stops at zero, so a Release without its Acquire cannot turn it negative.
        if (count > 0) --count;
    }

private:
    std::mutex lock;
    int count = 0;
};

TConnMgrConnection& Conexion() {
    // A function-local static is built at the first call, and the language makes that construction
    // thread-safe.
    static TConnMgrConnection c;
    return c;
}

// The printf conversions of format in order ('d', 's' ...); "%%" is not one. Flags, width and
// precision are not allowed, so that a replaced text cannot read beyond its arguments.
std::string Conversions(const char* format) {
    std::string kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        // A lone "%" at the end gives "!", which matches neither accepted list. Returning here
        // also keeps the loop's ++p from stepping past the terminator.
        if (!*p) return "!";
        // The character right after the "%" counts as the kind, so "%5d" gives "5" and fails the
        // comparison with "d", while "%s %s" gives "ss".
        kinds += *p;
    }
    return kinds;
}

// Writes bytes as a number with two decimals and points unit at a static string, so the caller has
// nothing to free. For 1572864 bytes the first division gives 1536 Kb, the loop divides once more,
// and the result is "1.50" with "Mb". The loop stops at "Tb", the last unit, however large the
// number.
void SizeText(int64_t bytes, char* number, size_t n, const char*& unit) {
    static const char* const kUnits[] = {"b", "Kb", "Mb", "Gb", "Tb"};
    double v = static_cast<double>(bytes);
    int u = 0;
    if (bytes >= 1024) { // sizes below 1 Mb stay in Kb, as the transfers count
        v /= 1024.0;
        u = 1;
        while (v >= 1024.0 && u < 4) {
            v /= 1024.0;
            ++u;
        }
    } else {
        // Less than 1 Kb is still shown as a fraction of a Kb: 512 bytes give "0.50".
        v /= 1024.0;
        u = 1;
    }
    std::snprintf(number, n, "%.2f", v);
    unit = kUnits[u];
}

std::string Recorta(const std::string& s, const char* blancos = " \t") {
    size_t a = s.find_first_not_of(blancos);
    // Text made of blanks alone has no first character to keep; without this return, substr would
    // be called with npos and throw.
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(blancos);
    return s.substr(a, b - a + 1);
}

// Lowers just A to Z, independent of the locale, which is enough for comparing header names and
// the address scheme.
std::string Minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Splits headers at CR or LF and drops empty lines, so "\r\n" does not produce an extra entry and
// the blank line ending the headers disappears. A null pointer gives no lines.
std::vector<std::string> Lineas(const char* headers) {
    std::vector<std::string> out;
    std::string actual;
    for (const char* p = headers ? headers : ""; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (!actual.empty()) out.push_back(actual);
            actual.clear();
        } else {
            actual += *p;
        }
    }
    // The last line may come without a line end, so what is left over is added here.
    if (!actual.empty()) out.push_back(actual);
    return out;
}

// A value put between double quotes in a part header: quotes and line ends would end it early.
std::string Entrecomillable(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '"' || c == '\r' || c == '\n'; }), s.end());
    return s;
}

// Letters with accents and similar as plain ASCII letters (UTF-8 of Latin-1 letters); other non-ASCII
// bytes become '_'.
std::string SinAcentos(const std::string& s) {
    static const char* const kPlanas = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char(c);
        } else if (c == 0xC3 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // In UTF-8 the bytes C3 80 to C3 BF are U+00C0 to U+00FF, so the low six bits of the
            // second byte index the 64 letters of kPlanas. For C3 A9 the index is 0x29, that is
            // 41, which holds 'e'.
            out += kPlanas[(static_cast<unsigned char>(s[i + 1]) & 0x3F)];
            ++i;
        } else if ((c & 0xC0) != 0x80) {
            // Only a byte that starts a character gets here; continuation bytes match no branch
            // and are dropped, so a three-byte character becomes a single '_'.
            out += '_';
        }
    }
    return out;
}

bool EmpiezaPor(const char* s, const char* prefijo) {
    return s && std::strncmp(s, prefijo, std::strlen(prefijo)) == 0;
}

std::string Parte(const char* file) {
    return std::string(file ? file : "") + ".part";
}

// Progress is kept in Kb, hence the shifts by 10. The text is built from the monitor's total, so a
// caller that knows the total must store it before calling this.
void ActualizaMonitor(TMonitorProc* monitor, int64_t bytes) {
    if (!monitor) return;
    monitor->SetNpasos(bytes >> 10);
    monitor->texto = TClienteHttp::TextoTransferencia(bytes >> 10, monitor->total.load());
}

} // namespace

TClienteHttp::TClienteHttp(const char* user_, const char* password_, int /*window*/)
    : agent(kAgente), user(user_ ? user_ : ""), password(password_ ? password_ : "") {}

TClienteHttp::~TClienteHttp() {
    if (session) {
        // The session goes first and the connection reference after it, undoing OpenSession in
        // reverse. Without a session no reference was taken, so none is released.
        session.reset();
        Conexion().Release();
    }
}

void TClienteHttp::SetLimites(const TLimites& limites) {
    std::lock_guard<std::mutex> guard(g_limits_lock);
    g_limits = limites;
}

TClienteHttp::TLimites TClienteHttp::Limites() {
    // Returns a copy made under the lock, so a request works with one consistent set even if
    // SetLimites runs meanwhile.
    std::lock_guard<std::mutex> guard(g_limits_lock);
    return g_limits;
}

const char* TClienteHttp::TextoError(int error) {
    switch (error) {
    case orvan_platform::kHttpErrSecurity:
        return "The server's certificate is not trusted";
    case orvan_platform::kHttpErrTooLarge:
        return "The answer is larger than allowed";
    case orvan_platform::kHttpErrTimeout:
        return "No answer from the server in time";
    case orvan_platform::kHttpErrConnectionReset:
        return "The connection was broken";
    case orvan_platform::kHttpErrInvalidHeader:
    case orvan_platform::kHttpErrHeaderNotFound:
        return "The server's answer is not valid";
    case orvan_platform::kHttpErrRedirect:
        return "Too many redirections";
    case orvan_platform::kHttpErrUnknownScheme:
    case orvan_platform::kHttpErrInvalidUrl:
        return "Not a web address";
    default:
        // An error with no text of its own gives an empty string, not null, so callers can test
        // the first character and append the text without a null check.
        return "";
    }
}

void TClienteHttp::SetForcedOpenError(int error) {
    orvan_platform::SetHttpForcedError(error);
}

void TClienteHttp::SetTrustedAuthorities(const char* pemFile) {
    orvan_platform::SetHttpTrustedAuthorities(pemFile ? pemFile : "");
}

bool TClienteHttp::SetProgressTexts(const char* kb_format, const char* of_format) {
    // The texts are used as printf formats with fixed arguments: one int for the first, four
    // strings for the second. A format with other conversions would read arguments that are not
    // there, so it is refused and both old texts stay.
    if (!kb_format || !of_format || Conversions(kb_format) != "d" || Conversions(of_format) != "ssss") return false;
    std::lock_guard<std::mutex> guard(g_texts_lock);
    g_kb_format = kb_format;
    g_of_format = of_format;
    return true;
}

DString TClienteHttp::TextoTransferencia(int64_t doneKb, int64_t totalKb) {
    std::string kb, of;
    {
        // The formats are copied in a short scope, so the lock is not held while formatting.
        std::lock_guard<std::mutex> guard(g_texts_lock);
        kb = g_kb_format;
        of = g_of_format;
    }
    char out[512];
    // A total of 0, 1 or less counts as unknown, and just the amount done is shown. With 512 of
    // 2048 Kb the other branch gives "512.00 Kb of 2.00 Mb transferred" in the default text.
    if (totalKb <= 1) {
        std::snprintf(out, sizeof out, kb.c_str(), static_cast<int>(doneKb));
    } else {
        char a[32], b[32];
        const char* ua = "";
        const char* ub = "";
        SizeText(doneKb * 1024, a, sizeof a, ua);
        SizeText(totalKb * 1024, b, sizeof b, ub);
        std::snprintf(out, sizeof out, of.c_str(), a, ua, b, ub);
    }
    return DString(out);
}

// Tells whether a downloaded file is really a short error page, by its first ten bytes. More than
// 3000 bytes is taken as real content without opening it; a file that is missing or cannot be
// opened counts as an error page.
bool TClienteHttp::IsErrorPageFile(const char* file) {
    int64_t size = orvan_platform::FileSizeOf(file);
    if (size > 3000) return false;
    FILE* f = size < 0 ? nullptr : orvan_platform::OpenStream(file, "rb");
    if (!f) return true;
    // One byte more than is read, so that the text is terminated even when all ten bytes arrive.
    char head[11] = {0};
    size_t n = std::fread(head, 1, 10, f);
    orvan_platform::CloseStream(f);
    head[n] = 0;
    return EmpiezaPor(head, "Error 404") || EmpiezaPor(head, "<!D");
}

// Takes the text between the first and second blank of the first line: "HTTP/1.1 206 Partial
// Content" gives 206. No lines, no blank, more than three characters or a non-digit gives 0, which
// no caller takes for success.
int TClienteHttp::GetHeaderStatusCode(const char* headers) {
    std::vector<std::string> lineas = Lineas(headers);
    if (lineas.empty()) return 0;
    const std::string& l = lineas[0];
    size_t a = l.find(' ');
    if (a == std::string::npos) return 0;
    size_t b = l.find(' ', a + 1);
    std::string code = l.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (code.empty() || code.size() > 3 || code.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(code.c_str());
}

DString TClienteHttp::GetHeaderFileName(const char* headers) {
    for (const std::string& l : Lineas(headers)) {
        size_t at = l.find("filename=");
        if (at == std::string::npos) continue;
        std::string v = Recorta(l.substr(at + 9));
        // A quoted name runs to the closing quote, so it may contain a semicolon: "a;b.txt" in
        // quotes stays whole. An unquoted one ends at the first semicolon. Without a closing quote
        // the rest of the line is taken.
        if (v.size() >= 2 && v.front() == '"') {
            size_t fin = v.find('"', 1);
            v = v.substr(1, fin == std::string::npos ? std::string::npos : fin - 1);
        } else {
            v = Recorta(v.substr(0, v.find(';')));
        }
        return DString(v.c_str());
    }
    return DString();
}

DString TClienteHttp::GetHeaderContentType(const char* headers) {
    for (const std::string& l : Lineas(headers)) {
        if (Minusculas(l.substr(0, 13)) != "content-type:") continue;
        return DString(Recorta(l.substr(13)).c_str());
    }
    return DString();
}

int64_t TClienteHttp::GetHeaderContentLength(const char* headers) {
    for (const std::string& l : Lineas(headers)) {
        size_t colon = l.find(':');
        if (colon == std::string::npos || Minusculas(Recorta(l.substr(0, colon))) != "content-length") continue;
        std::string v = Recorta(l.substr(colon + 1));
        // Eighteen digits at most, since any such number fits in int64_t and stoll cannot throw
        // for overflow. A value with a sign or other characters gives -1, the same as no header at
        // all.
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoll(v);
    }
    return -1;
}

bool TClienteHttp::OpenSession(DString& error) {
    // Repeated calls keep the same session, so the connection reference is taken once and the
    // destructor's single Release matches it.
    if (session) return true;
    if (!Conexion().Acquire()) {
        error = "Error In Establish Connection";
        return false;
    }
    session = std::make_unique<orvan_platform::HttpSession>();
    return true;
}

// Runs x on the session with the client's agent and time-outs; a stop on the monitor ends it.
bool TClienteHttp::Exchange(HttpExchange& x, TMonitorProc* monitor, int64_t* sent) {
    // The exchange receives bare pointers into this object's strings, so agent, user and password
    // must not change while Perform runs.
    x.agent = agent.c_str();
    x.user = user.c_str();
    x.password = password.c_str();
    // A timeout of 60 or less is passed as 0; above that it is turned into milliseconds, so 120
    // gives 120000.
    x.timeout_ms = timeout > 60 ? long(timeout) * 1000 : 0;
    // An exchange without bounds of its own reads into memory (a negative bound: none).
    const TLimites limites = Limites();
    if (x.max_body_bytes == 0) x.max_body_bytes = limites.max_memoria;
    if (x.deadline_ms == 0) x.deadline_ms = limites.plazo_memoria_ms;
    x.low_speed_bytes = limites.velocidad_minima;
    x.low_speed_seconds = limites.segundos_lentos;
    // A caller's own keep_going is left alone, as UploadFile needs for its progress; such a
    // callback has to check the monitor's stop itself.
    if (!x.keep_going)
        x.keep_going = [monitor, sent](int64_t n) {
            if (sent) *sent = n;
            return !TMonitorProc::HayStop(monitor);
        };
    bool ok = session->Perform(x);
    // Copied whether or not the exchange succeeded, so applied describes the latest one.
    applied.connect = x.applied_connect_ms;
    applied.send = x.applied_send_ms;
    applied.receive = x.applied_receive_ms;
    return ok;
}

// Asks for url and breaks off once the headers are in, returning the announced length or -1. It
// opens no session itself, so OpenSession must have succeeded before. The result is also stored in
// totalSize, which Request compares with the partial file.
int64_t TClienteHttp::QueryContentLength(const char* url, DString& error) {
    HttpExchange x;
    x.url = url ? url : "";
    x.on_headers = [](long, const std::string&) { return false; }; // the headers are all it needs
    // No body is read, so the bound of an answer held in memory does not apply: under it, a file larger than
    // that bound was refused at its Content-Length and its download could never be resumed.
    x.max_body_bytes = -1;
    Exchange(x, nullptr);
    // Stopping in on_headers makes the exchange end early on purpose, so its return value says
    // nothing here; whether headers arrived is what counts.
    int64_t length = x.headers_in ? GetHeaderContentLength(x.raw_headers.c_str()) : -1;
    if (length < 0) {
        error = "Error reading content length ";
        // When the exchange itself reported no error, the cause is a missing or unusable length,
        // and that code is shown instead of 0.
        error << (x.error ? x.error : int(orvan_platform::kHttpErrHeaderNotFound));
    }
    totalSize = length;
    return length;
}

// One request's state between its steps: where its body goes and what came of it.
struct TClienteHttp::TPeticion {
    TPeticion(const char* u, bool f, const char* nombre, TMonitorProc* m, DString* fn, DString* ct, bool reanudable)
        : url(u), toFile(f), file(nombre), monitor(m), fileName(fn), contentType(ct), target(nombre ? nombre : ""),
          parte(Parte(nombre)), reanuda(f && reanudable && !target.empty()) {}

    const char* url;
    bool toFile;
    const char* file;
    TMonitorProc* monitor;
    DString* fileName;
    DString* contentType;
    const std::string target; // the file asked for
    const std::string parte;  // its ".part" file, which receives the body
    // Depends on target in the constructor's initialisers, so it must stay declared after it:
    // members are initialised in the order of declaration.
    const bool reanuda;
    FILE* out = nullptr;
    std::string texto; // an answer that does not go into the file
    bool alFichero = false, recibido = false, escrituraFallida = false, cancelado = false;
    int64_t cuenta = 0;
    std::chrono::steady_clock::time_point inicio;
};

bool TClienteHttp::Request(const char* url, bool toFile, DString& response, const char* file, DString& error,
                           TMonitorProc* monitor, DString* fileName, DString* contentType, int64_t expectedSize) {
    // Set once a raw request has succeeded after a refused connection; from then on the session is
    // skipped, along with resuming and the monitor.
    if (raw) return GetRaw(url, toFile, response, file, error);
    if (!OpenSession(error)) {
        retryable = true;
        return false;
    }
    if (monitor && monitor->VersionFuncCancel()) {
        // A total of 1 is what TextoTransferencia treats as unknown, so a small leftover total
        // does not show up as the size of this transfer.
        if (monitor->total <= 10) monitor->total = 1;
        monitor->SetNpasos(0);
    }
    TPeticion p(url, toFile, file, monitor, fileName, contentType, resume);
    // Both sizes belong to one request and are reset here, before Abre_Parte and the length query
    // fill them in.
    partialSize = 0;
    totalSize = -1;
    if (!toFile)
        response = "";
    else if (!Abre_Parte(p, error))
        return false;
    p.inicio = std::chrono::steady_clock::now();

    std::vector<std::string> extra;
    if (p.reanuda) {
        if (expectedSize >= 0)
            totalSize = expectedSize;
        else
            QueryContentLength(url, error);
        // Data already on disk can only be continued against a known size. If the length query
        // failed, totalSize is -1, so any partial data ends the attempt here, and Falla keeps the
        // file for the next one.
        if (partialSize > 0 && partialSize > totalSize) return Falla(p, true);
        // The range starts at the first byte still missing: with 1000 bytes on disk, numbered 0 to
        // 999, it asks for "bytes=1000-".
        if (partialSize > 0) extra.push_back("Range: bytes=" + std::to_string(partialSize) + "-");
        extra.push_back(std::string("User-Agent:") + agent.c_str());
    }

    HttpExchange x;
    x.url = url ? url : "";
    Prepara_Recepcion(p, x);
    x.headers = extra;
    if (toFile) Limita_Descarga(p, x);
    bool ok = Exchange(x, monitor);
    // Repeats the request when the connection broke before any headers and the user did not stop
    // it. Nothing has reached the receivers at that point, so p can be used again. If the full
    // resource comes back with 200, on_headers restarts the partial file.
    if (!ok && !x.headers_in && !TMonitorProc::HayStop(monitor) && x.error == orvan_platform::kHttpErrConnectionReset) {
        x.headers.clear(); // once more, without the Range header
        ok = Exchange(x, monitor);
    }
    // Holds whatever did not go into the file, so a download refused by the server still hands the
    // body of the error answer to the caller.
    if (!p.texto.empty()) response << p.texto.c_str();
    return Termina_Request(p, x, ok, response, error);
}

// Opens the ".part" file that receives a download's body: appended to when it resumes, else new.
bool TClienteHttp::Abre_Parte(TPeticion& p, DString& error) {
    // The body is written into the ".part" file and replaces the target only when complete.
    p.out = orvan_platform::OpenStream(p.parte.c_str(), p.reanuda ? "ab" : "wb");
    // Measured after opening, when append mode has already created a missing file, so a fresh
    // download gives 0. A failed size query is negative and is raised to 0.
    if (p.out && p.reanuda) partialSize = std::max<int64_t>(0, orvan_platform::FileSizeOf(p.parte.c_str()));
    if (!p.out) {
        error = "Error opening the local file for HTTP download:  \"";
        error << p.target.c_str() << "\"";
        retryable = true;
        return false;
    }
    return true;
}

// Ends a failed request: a resumable download keeps its ".part" file when it holds data, any other is
// removed.
bool TClienteHttp::Falla(TPeticion& p, bool retry) {
    if (p.out) orvan_platform::CloseStream(p.out);
    // Cleared after closing, so that p.out is either an open stream or null and no later step
    // closes it twice.
    p.out = nullptr;
    // Requests into memory have no file name, and the toFile test keeps them from removing a file
    // called just ".part". An empty partial file is removed even for a resumable download, since
    // there is nothing to continue from.
    if (p.toFile && (!p.reanuda || orvan_platform::FileSizeOf(p.parte.c_str()) == 0))
        orvan_platform::RemoveFile(p.parte.c_str());
    retryable = retry;
    return false;
}

// The answer's receivers: into the file for 200 and 206, else into the text; the monitor follows the bytes.
void TClienteHttp::Prepara_Recepcion(TPeticion& p, HttpExchange& x) {
    x.on_headers = [this, &p](long status, const std::string& headers) {
        if (p.fileName) *p.fileName = GetHeaderFileName(headers.c_str());
        if (p.contentType) *p.contentType = GetHeaderContentType(headers.c_str());
        p.alFichero = p.toFile && (status == 200 || status == 206);
        if (p.alFichero && status == 200 && partialSize > 0) {
            // The whole resource came back to a Range request: the partial data starts again.
            orvan_platform::CloseStream(p.out);
            // Reopened for writing from scratch: appending a whole body to the old partial data
            // would leave the first part twice in the file.
            p.out = orvan_platform::OpenStream(p.parte.c_str(), "wb");
            partialSize = 0;
            if (!p.out) {
                p.escrituraFallida = true;
                return false;
            }
        }
        // A 206 continues after the bytes already on disk, so counting starts there; any other
        // status starts at zero.
        p.cuenta = status == 206 ? partialSize : 0;
        int64_t length = p.toFile ? GetHeaderContentLength(headers.c_str()) : -1;
        if (p.monitor) {
            // Content-Length in a 206 covers just the remaining part, so the bytes already there
            // are added: 1000000 on disk plus 500000 to come make 1500000, shown as 1464 Kb.
            int64_t total = totalSize > 0 ? totalSize : (length > 10 ? p.cuenta + length : -1);
            if (total > 0) p.monitor->total = total >> 10;
            ActualizaMonitor(p.monitor, p.cuenta);
        }
        return true;
    };
    x.on_body = [&p](const char* data, size_t n) {
        if (p.alFichero) {
            if (std::fwrite(data, 1, n, p.out) != n) {
                p.escrituraFallida = true;
                return false;
            }
        } else {
            p.texto.append(data, n);
        }
        p.recibido = true;
        p.cuenta += static_cast<int64_t>(n);
        ActualizaMonitor(p.monitor, p.cuenta);
        // Checked after the data has been stored, so a resumable download keeps the last block
        // received as well.
        if (TMonitorProc::HayStop(p.monitor)) {
            p.cancelado = true;
            return false;
        }
        return true;
    };
}

// A download may fill the target's volume, no more; it has a deadline of its own.
void TClienteHttp::Limita_Descarga(const TPeticion& p, HttpExchange& x) {
    std::string carpeta = orvan_platform::ResolvePath(p.parte.c_str());
    carpeta = carpeta.substr(0, carpeta.find_last_of('/') == std::string::npos ? 0 : carpeta.find_last_of('/'));
    uint64_t libre = 0;
    // In Exchange a bound of 0 means "not set" and would bring in the memory limit, so neither a
    // failed query nor a zero result is passed on; -1 stands for no bound.
    if (orvan_platform::DiskFreeBytes(carpeta.empty() ? "." : carpeta.c_str(), libre) && libre > 0)
        x.max_body_bytes = int64_t(std::min<uint64_t>(libre, uint64_t(INT64_MAX)));
    else
        x.max_body_bytes = -1;
    // For the same reason a missing file deadline becomes -1 and not 0, which Exchange would
    // replace with the deadline for answers in memory.
    x.deadline_ms = Limites().plazo_fichero_ms > 0 ? Limites().plazo_fichero_ms : -1;
}

// What came of the exchange: the error of a failed one, else the finished file put in the target's place.
bool TClienteHttp::Termina_Request(TPeticion& p, const HttpExchange& x, bool ok, DString& response, DString& error) {
    // Comes before the other tests because a failed write makes the receiver stop the exchange,
    // which would otherwise be reported as a read error. It is marked as not worth retrying.
    if (p.escrituraFallida) {
        error = "Error writing the local file for HTTP download:  \"";
        error << p.target.c_str() << "\"";
        return Falla(p, false);
    }
    // Covers a stop noticed in on_body and one noticed elsewhere during the exchange. Before any
    // headers the error text is left as it was.
    if (p.cancelado || (x.stopped && TMonitorProc::HayStop(p.monitor))) {
        if (x.headers_in) error = "Operation Canceled";
        return Falla(p, true);
    }
    if (!ok && !x.headers_in) return Sin_Respuesta(p, x, response, error);
    if (!ok) {
        error = "Error reading HTTP ";
        error << x.error;
        if (*TextoError(x.error)) error << " " << TextoError(x.error);
        // An answer too large for the memory or the disk comes no smaller at the next attempt.
        return Falla(p, x.error != orvan_platform::kHttpErrTooLarge);
    }
    // Without a user name, 401 and 407 fall through to the general status error below.
    if ((x.status == 401 || x.status == 407) && !user.IsEmpty()) {
        error = "Error autentification ";
        error << int(x.status);
        return Falla(p, true);
    }
    if (x.status != 200 && x.status != 206) {
        error = "Error HTTP Head: ";
        error << int(x.status);
        return Falla(p, true);
    }
    // A good status with no body at all counts as a failure, so an empty file does not replace the
    // target.
    if (!p.recibido) {
        error = "Error reading HTTP : no response";
        return Falla(p, true);
    }
    if (!p.toFile) return true;
    // The stream is closed before the move, and the result matters: buffered data may be written
    // only now, so a full disk can show up here for the first time.
    bool cerrado = orvan_platform::CloseStream(p.out);
    p.out = nullptr;
    if (!cerrado) {
        error = "Error writing the local file for HTTP download:  \"";
        error << p.target.c_str() << "\"";
        return Falla(p, false);
    }
    // Up to this line an existing target is untouched; it is replaced once the whole body is
    // written and closed.
    if (!orvan_platform::MoveFileTo(p.parte.c_str(), p.target.c_str())) {
        error = "Error renaming file from partial: ";
        error << p.target.c_str();
        return Falla(p, true);
    }
    retryable = false;
    return true;
}

// A request that got no answer at all: a server that refuses the connection may still speak plain HTTP
// over a socket; otherwise the error says why, with the time waited for a time-out.
bool TClienteHttp::Sin_Respuesta(TPeticion& p, const HttpExchange& x, DString& response, DString& error) {
    error = "Error opening URL ";
    error << x.error;
    if (x.error == orvan_platform::kHttpErrCannotConnect) {
        // GetRaw opens the same ".part" file for writing, so this stream has to be closed first.
        if (p.out) orvan_platform::CloseStream(p.out);
        p.out = nullptr;
        DString rawError;
        // The raw attempt has its own error text. If it fails too, that text is dropped and the
        // caller sees the original connection error with the advice added below.
        if (GetRaw(p.url, p.toFile, response, p.file, rawError)) {
            raw = true;
            error = "";
            retryable = false;
            return true;
        }
        error << " "
              << "Verify your PC Internet connection.";
    }
    if (TMonitorProc::HayStop(p.monitor)) return Falla(p, true);
    if (x.error == orvan_platform::kHttpErrTimeout) {
        long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - p.inicio).count();
        error << " TimeOUT Error "
              << " tout=" << ms;
    } else if (x.error == orvan_platform::kHttpErrNameNotResolved) {
        error << " The server name could not be resolved";
    } else if (*TextoError(x.error)) {
        error << " " << TextoError(x.error);
    }
    return Falla(p, true);
}

// Makes a single attempt; the caller's error is written on failure only.
bool TClienteHttp::Get(const char* url, DString& response, DString* error, TMonitorProc* monitor) {
    DString e;
    bool ok = Request(url, false, response, nullptr, e, monitor, nullptr, nullptr, -1);
    if (!ok && error) *error = e;
    return ok;
}

// Decides whether DownloadToFile goes round again. A 404, found by its number in the error text,
// and a stop by the user end the attempts even when the failure was marked as retryable.
bool TClienteHttp::ShouldRetry(DString& error, TMonitorProc* monitor) {
    if (std::strstr(error.c_str(), "404") || TMonitorProc::HayStop(monitor)) return false;
    if (!retryable) {
        retries = 0;
        return false;
    }
    if (++retries >= kMaxIntentos) {
        retryable = false;
        retries = 0;
        return false;
    }
    // Cleared only when another attempt follows, so after the last one the caller still gets its
    // error.
    error = "";
    return true;
}

bool TClienteHttp::DownloadToFile(const char* url, const char* file, DString* error, TMonitorProc* monitor,
                                  DString* fileName, DString* contentType, int /*flag*/, DString* response,
                                  int64_t expectedSize) {
    DString respuestas, e;
    // The count is kept in the object, so it starts again for each download and earlier failures
    // do not use up this one's attempts.
    retries = 0;
    bool ok = false;
    for (int intento = 0; intento < kMaxIntentos; intento++) {
        ok = Request(url, true, respuestas, file, e, monitor, fileName, contentType, expectedSize);
        if (ok || !ShouldRetry(e, monitor)) break;
    }
    if (response) *response = respuestas;
    if (!ok && error) *error = e;
    return ok;
}

// Reads the answer of a POST into response: the rules of the GET into memory.
bool TClienteHttp::ReadAnswer(HttpExchange& x, DString& response, DString& error, TMonitorProc* monitor) {
    (void)monitor;
    // Returns without an error text; both callers handle an exchange that got no headers before
    // coming here.
    if (!x.headers_in) return false;
    if (x.error != orvan_platform::kHttpOk) {
        error = "Error reading HTTP ";
        error << x.error;
        if (*TextoError(x.error)) error << " " << TextoError(x.error);
        return false;
    }
    if (x.status != 200 && x.status != 206) {
        error = "Error HTTP Head: ";
        error << int(x.status);
        return false;
    }
    // The caller must have copied the body into response before the call, because an empty one is
    // treated as no answer.
    if (response.IsEmpty()) {
        error = "Error reading HTTP : no response";
        return false;
    }
    return true;
}

bool TClienteHttp::PostForm(const char* url, const char* parameters, DString& response, DString* error,
                            TMonitorProc* monitor) {
    DString e;
    response = "";
    if (!OpenSession(e)) {
        if (error) *error = e;
        return false;
    }
    std::string texto;
    HttpExchange x;
    x.url = url ? url : "";
    x.post = true;
    x.follow_redirects = false; // a form is not sent on elsewhere
    x.form = parameters ? parameters : "";
    x.headers = {"Content-Type: application/x-www-form-urlencoded"};
    x.on_body = [&](const char* data, size_t n) {
        texto.append(data, n);
        return !TMonitorProc::HayStop(monitor);
    };
    bool ran = Exchange(x, monitor);
    response = texto.c_str();
    bool ok = false;
    // A stop takes priority over the outcome, so the caller gets "Operation Canceled" and false
    // even if the answer had fully arrived.
    if (TMonitorProc::HayStop(monitor))
        e = "Operation Canceled";
    else if (!ran && !x.headers_in)
        e = "Unable to conect to the WEB server";
    else
        ok = ReadAnswer(x, response, e, monitor);
    if (!ok && error) *error = e;
    return ok;
}

// Builds everything that precedes the file's bytes: one part per pair in parameters, then the
// header of the file part. Its length goes into Content-Length and into the progress calculation,
// so UploadFile builds it once and sends that same string.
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
        // The quotes switch splitting off and on but stay in the text, so note="x&y" remains one
        // pair and its value is sent with the quotes.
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
        // Without an "=" the position is npos, so the whole pair becomes the name and the value
        // stays empty.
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
    // Just the last component of the path is sent, so the server does not see the local folders.
    if (barra != std::string::npos) nombreFichero.erase(0, barra + 1);
    out += "--" + frontera + "\r\nContent-Disposition: form-data; name=\"" +
           Entrecomillable(fieldName ? fieldName : "") + "\"; filename=\"" +
           Entrecomillable(SinAcentos(nombreFichero)) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    return out;
}

std::string TClienteHttp::Cierre_Multipart() {
    // The leading line end separates the file's last byte from the boundary, and the two dashes
    // after it mark the last part, as multipart bodies require.
    return std::string("\r\n--") + kFrontera + "--\r\n";
}

// Returns the header lines joined by "\r\n" with none after the last, which UploadFile's splitting
// relies on. The boundary is the same kFrontera used in the body; if they differed, the server
// could not find the parts.
std::string TClienteHttp::Cabeceras_Multipart(int64_t contentLength) {
    return std::string("Content-Type: multipart/form-data; boundary=") + kFrontera +
           "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
           "Accept-Encoding: gzip,deflate\r\n"
           "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
           "Content-Length: " +
           std::to_string(contentLength);
}

bool TClienteHttp::UploadFile(const char* url, const char* file, const char* parameters, const char* fieldName,
                              DString& response, DString* error, TMonitorProc* monitor) {
    DString e;
    response = "";
    if (!OpenSession(e)) {
        if (error) *error = e;
        return false;
    }
    FILE* f = orvan_platform::OpenStream(file, "rb");
    // The size is fixed before sending because it is announced in Content-Length, so the file
    // should not change during the upload.
    int64_t size = f ? orvan_platform::FileSizeOf(file) : -1;
    if (!f || size < 0) {
        if (f) orvan_platform::CloseStream(f);
        if (error) {
            *error = "Error opening file \"";
            *error << (file ? file : "") << "\"";
        }
        return false;
    }
    const std::string preambulo = Preambulo_Multipart(file, parameters, fieldName);
    const std::string cierre = Cierre_Multipart();
    HttpExchange x;
    x.url = url ? url : "";
    x.post = true;
    x.follow_redirects = false;
    // The headers announce gzip and deflate, so the answer may come compressed and has to be
    // decoded before it is read as text.
    x.decode_content = true;
    // The exchange points at preambulo and cierre and uses f without owning it, so all three must
    // remain valid until Exchange returns; f is closed right after that.
    x.preamble = &preambulo;
    x.file = f;
    x.file_size = size;
    x.closing = &cierre;
    {
        // The announced length covers the whole body: preamble, file and closing. With 300, 1000
        // and 50 bytes it is 1350.
        std::string cabeceras = Cabeceras_Multipart(int64_t(preambulo.size() + cierre.size()) + size);
        size_t a = 0;
        for (size_t b; (b = cabeceras.find("\r\n", a)) != std::string::npos; a = b + 2)
            x.headers.push_back(cabeceras.substr(a, b - a));
        // The last line has no line end after it, so the loop leaves it for this call.
        x.headers.push_back(cabeceras.substr(a));
    }
    if (monitor) {
        monitor->total = size >> 10;
        ActualizaMonitor(monitor, 0);
    }
    x.keep_going = [&](int64_t sent) {
        // The count sent includes the preamble and closing, while the monitor shows just the file.
        // With a 300-byte preamble and a 1000-byte file, 200 sent gives 0, 800 gives 500 and 1340
        // is held at 1000.
        int64_t delFichero = std::clamp<int64_t>(sent - int64_t(preambulo.size()), 0, size);
        ActualizaMonitor(monitor, delFichero);
        return !TMonitorProc::HayStop(monitor);
    };
    std::string texto;
    x.on_body = [&](const char* data, size_t n) {
        texto.append(data, n);
        return true;
    };
    bool ran = Exchange(x, monitor);
    orvan_platform::CloseStream(f);
    response = texto.c_str();
    bool ok = false;
    if (TMonitorProc::HayStop(monitor))
        e = "Operation Canceled";
    else if (!ran && !x.headers_in)
        e = x.error == orvan_platform::kHttpErrInternal ? "Error Writiing HTTP File" : "Error in HttpEndRequest";
    else
        ok = ReadAnswer(x, response, e, monitor);
    if (!ok && error) *error = e;
    return ok;
}

// Sends a GET over a TCP socket and leaves the answer to LeeRespuestaRaw. It writes to the ".part"
// file from the start, without resuming.
bool TClienteHttp::GetRaw(const char* url, bool toFile, DString& response, const char* file, DString& error) {
    std::string u = url ? url : "";
    if (Minusculas(u.substr(0, 7)) != "http://") { // plain HTTP only: a secure address never goes this way
        error = "Error opening URL ";
        error << int(orvan_platform::kHttpErrUnknownScheme);
        return false;
    }
    std::string resto = u.substr(7);
    size_t barra = resto.find('/');
    std::string host = resto.substr(0, barra);
    // An address without a path asks for "/", as the request line cannot have an empty one.
    std::string path = barra != std::string::npos && barra > 0 ? resto.substr(barra) : "/";
    TClienteTCP tcp;
    int port = 80;
    size_t dos = host.rfind(':');
    std::string nombre = host;
    // A colon marks a port only when no "]" follows it: in "[::1]" the last colon belongs to the
    // address, while in "[::1]:8080" it comes after the bracket and gives port 8080.
    if (dos != std::string::npos && host.find(']', dos) == std::string::npos) {
        port = std::atoi(host.c_str() + dos + 1);
        nombre = host.substr(0, dos);
    }
    if (nombre.size() > 1 && nombre.front() == '[' && nombre.back() == ']')
        nombre = nombre.substr(1, nombre.size() - 2);
    tcp.host = nombre.c_str();
    tcp.port = port;
    const std::string peticion = "GET " + path + " HTTP/1.1\r\nUser-Agent: " + kAgenteRaw + "\r\nHost: " + host +
                                 "\r\nConnection: Keep-Alive\r\n\r\n\r\n";
    if (!tcp.Connect(error)) return false;
    if (!tcp.Send(peticion.data(), int(peticion.size()), error, 60000)) return false;
    bool ok =
        LeeRespuestaRaw([&tcp](std::string& bloque, int& n, DString& e) { return tcp.Receive(bloque, n, e, 60000); },
                        toFile, response, file, error);
    tcp.Close();
    return ok;
}

// Reads a whole answer through recibe, which takes the wanted byte count in n and leaves the
// received count there, 0 meaning the end. Each call must replace the content of bloque, since it
// is appended here in full. The body goes to the ".part" file for 200 and 206, else to response.
bool TClienteHttp::LeeRespuestaRaw(const std::function<bool(std::string&, int&, DString&)>& recibe, bool toFile,
                                   DString& response, const char* file, DString& error) {
    std::string recibido, bloque;
    size_t fin;
    while ((fin = recibido.find("\r\n\r\n")) == std::string::npos) {
        int n = 400;
        if (!recibe(bloque, n, error)) return false;
        if (n == 0) break;
        recibido += bloque;
        // Limits what a server that does not end its headers can make this hold in memory.
        if (recibido.size() > kMaxCabeceraRaw) break;
    }
    if (fin == std::string::npos || fin == 0 || fin > kMaxCabeceraRaw) {
        error = "Error receiving http header";
        return false;
    }
    const std::string cabecera = recibido.substr(0, fin);
    const int status = GetHeaderStatusCode(cabecera.c_str());
    const bool bien = status == 200 || status == 206;
    const int64_t longitud = GetHeaderContentLength(cabecera.c_str());
    // The last block read for the headers may already contain the start of the body, which begins
    // after the four bytes of the blank line.
    std::string cuerpo = recibido.substr(fin + 4);
    // Bytes beyond the announced length are not part of this answer and would make total exceed
    // longitud.
    if (longitud >= 0 && int64_t(cuerpo.size()) > longitud) cuerpo.resize(size_t(longitud));

    const std::string parte = Parte(file);
    FILE* out = nullptr;
    if (toFile && bien) {
        out = orvan_platform::OpenStream(parte.c_str(), "wb");
        if (!out) {
            error = "Error creating file to download";
            return false;
        }
    }
    int64_t total = 0;
    bool escrito = true;
    std::string texto;
    auto guarda = [&](const std::string& datos) {
        total += int64_t(datos.size());
        // An error page arrives here with out still null, even for a download, so it goes into the
        // text and no file is created for it.
        if (out)
            escrito = escrito && std::fwrite(datos.data(), 1, datos.size(), out) == datos.size();
        else
            texto += datos;
    };
    guarda(cuerpo);
    while (longitud < 0 || total < longitud) {
        int n = 65535;
        // Asks for no more than is missing, because the connection is kept alive and waiting for
        // extra bytes would last until the time-out. With 100000 announced and 300 already read,
        // it asks for 65535 and, once those have come, for 34165.
        if (longitud >= 0) n = int(std::min<int64_t>(65535, longitud - total));
        if (!recibe(bloque, n, error)) {
            if (out) {
                orvan_platform::CloseStream(out);
                orvan_platform::RemoveFile(parte.c_str());
            }
            return false;
        }
        // The end of the connection finishes an answer without a length; with one, the check on
        // total below reports it as incomplete.
        if (n == 0) break;
        guarda(bloque);
    }
    if (!texto.empty()) response << texto.c_str();
    // Closed before the checks, so that a failed close counts as a failed write and the file can
    // then be removed or moved.
    bool cerrado = !out || orvan_platform::CloseStream(out);
    if (!bien || !escrito || !cerrado || (longitud >= 0 && total < longitud)) {
        if (out) orvan_platform::RemoveFile(parte.c_str());
        if (!bien) {
            error = "Error HTTP Head: ";
            error << status;
        } else if (!escrito || !cerrado) {
            error = "Error creating file to download";
        } else {
            error = "Error reading HTTP : incomplete answer";
        }
        return false;
    }
    if (out && !orvan_platform::MoveFileTo(parte.c_str(), file)) {
        orvan_platform::RemoveFile(parte.c_str());
        error = "Error renaming file from partial: ";
        error << (file ? file : "");
        return false;
    }
    return true;
}

namespace {

// Whether path lies in the program's temporary folder (downloads there are never resumed).
bool EnCarpetaTemporal(const char* path) {
    std::string temp = TCarpetasConocidas::Ret_Path_Temp().c_str();
    std::string p = path ? path : "";
    if (temp.empty()) return false;
    // With the slash at the end, "/tmp" does not match a sibling folder such as "/tmpdata".
    if (temp.back() != '/') temp += '/';
    return p.compare(0, temp.size(), temp) == 0;
}

} // namespace

// Runs the transfer described by record, which must point to a TDownloadData because the cast
// cannot check it; null gives false with no error text. The get flag and the presence of a file
// name choose among Get, DownloadToFile, PostForm and UploadFile. The client lives for this one
// call, so neither its session nor its raw mode carries over to the next.
bool FuncHttpDownloadData(void* record, DString& error, TMonitorProc* monitor) {
    auto* d = static_cast<TDownloadData*>(record);
    if (!d) return false;
    TClienteHttp cliente(d->user.c_str(), d->password.c_str(), 0);
    const bool conFichero = d->file.strlen() > 0;
    bool ok;
    if (d->get) {
        if (!conFichero) {
            ok = cliente.Get(d->url.c_str(), d->respuesta, &error, monitor);
        } else {
            // Has to come before DownloadToFile, as Request reads the mode when it sets up its
            // state.
            cliente.SetResumeMode(!EnCarpetaTemporal(d->file.c_str()));
            ok = cliente.DownloadToFile(d->url.c_str(), d->file.c_str(), &error, monitor, &d->fileName, &d->contentType,
                                        0, &d->respuesta, -1);
        }
    } else if (!conFichero) {
        ok = cliente.PostForm(d->url.c_str(), d->parametros.c_str(), d->respuesta, &error, monitor);
    } else {
        ok = cliente.UploadFile(d->url.c_str(), d->file.c_str(), d->parametros.c_str(), d->campoUpload.c_str(),
                                d->respuesta, &error, monitor);
        // Gives the caller a text even when the failed upload left none.
        if (!ok && error.IsEmpty()) error = "Error uploading the file.";
    }
    return ok;
}
