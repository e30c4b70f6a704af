// TClienteHttp: the engine's only HTTP client: a GET into memory, a GET into a local file (resumable
// through a ".part" file, with a bounded retry), a form POST and a multipart file upload, with a raw
// HTTP/1.1 GET over a plain socket when the HTTP library cannot connect at all. FuncHttpDownloadData
// runs one TDownloadData record through a fresh client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"

class TMonitorProc;
struct TDownloadData;
namespace orvan_platform {
class HttpSession;
struct HttpExchange;
} // namespace orvan_platform

// One client per caller and thread; cheap to make. Requests block on the caller's thread; a stop on the
// monitor (from any thread) ends a transfer within about a second. The progress formats are
// process-wide.
class TClienteHttp {
public:
    static constexpr const char* kAgente = "Orvandal";
    static constexpr const char* kAgenteRaw =
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)";
    // The boundary of the multipart uploads.
    static constexpr const char* kFrontera = "MULTI-PARTS-FORM-DATA-BOUNDARY-QUEWIRA";
    static constexpr int kMaxIntentos = 3;
    // Raw answers with longer headers fail with "Error receiving http header".
    static constexpr size_t kMaxCabeceraRaw = 64 * 1024;

    // user and password answer an authentication request of the server (empty: none is answered); the
    // window is kept for the platforms that show an authentication dialog (always 0).
    TClienteHttp(const char* user, const char* password, int window);
    ~TClienteHttp();
    TClienteHttp(const TClienteHttp&) = delete;
    TClienteHttp& operator=(const TClienteHttp&) = delete;

    // GET of url; the body replaces response.
    bool Get(const char* url, DString& response, DString* error, TMonitorProc* monitor);
    // GET of url into file, up to three attempts. fileName and contentType receive the answer's
    // "filename=" and "Content-Type:" values; response receives what the answers did not write to the
    // file (an error page); expectedSize (-1: unknown) spares the size query of a resumed download. The
    // body goes to file + ".part" first: file is replaced only by a complete download. In resume mode
    // the ".part" file of an earlier attempt is continued with a Range request and kept on failure.
    bool DownloadToFile(const char* url, const char* file, DString* error, TMonitorProc* monitor,
                        DString* fileName = nullptr, DString* contentType = nullptr, int flag = 0,
                        DString* response = nullptr, int64_t expectedSize = -1);
    // POST of parameters (name=value pairs joined by "&") as application/x-www-form-urlencoded.
    bool PostForm(const char* url, const char* parameters, DString& response, DString* error, TMonitorProc* monitor);
    // multipart/form-data POST of the pairs of parameters, then file under fieldName.
    bool UploadFile(const char* url, const char* file, const char* parameters, const char* fieldName, DString& response,
                    DString* error, TMonitorProc* monitor);

    // The texts around the file of an upload, and its header lines (exposed for the tests).
    static std::string Preambulo_Multipart(const char* file, const char* parameters, const char* fieldName);
    static std::string Cierre_Multipart();
    static std::string Cabeceras_Multipart(int64_t contentLength);

    // Replaces the two progress formats: "%d Kb transferred" (one %d: kilobytes) and
    // "%s %s of %s %s transferred" (four %s: done size, unit, total size, unit). The texts are copied;
    // a format with other conversions is refused (false) and the previous one kept.
    static bool SetProgressTexts(const char* kbFormat, const char* ofFormat);
    // The progress text for done KB of total KB (total 1 or less: the transferred format).
    static DString TextoTransferencia(int64_t doneKb, int64_t totalKb);
    // True when a downloaded file is an error page: not larger than 3000 bytes and beginning with
    // "Error 404" or "<!D", or unreadable.
    static bool IsErrorPageFile(const char* file);

    // Header readers over a header text (lines split at CR and LF).
    static int GetHeaderStatusCode(const char* headers);
    static DString GetHeaderFileName(const char* headers);
    static DString GetHeaderContentType(const char* headers);
    // -1 without "Content-Length:"; the name's case and the blanks after the colon do not matter.
    static int64_t GetHeaderContentLength(const char* headers);

    // The bounds of every exchange, process-wide: an answer read into memory (texts, JSON) is at most
    // max_memoria bytes and its whole exchange lasts at most plazo_memoria_ms; a download into a file may
    // fill at most the free space of the target's volume and lasts at most plazo_fichero_ms (0: no deadline);
    // any transfer slower than velocidad_minima bytes a second for segundos_lentos seconds is given up.
    struct TLimites {
        int64_t max_memoria = int64_t(16) << 20;
        long plazo_memoria_ms = 300000;
        long plazo_fichero_ms = 0;
        long velocidad_minima = 100;
        long segundos_lentos = 60;
    };
    static void SetLimites(const TLimites& limites);
    static TLimites Limites();
    // The words that follow an exchange's error number in the error texts ("" for none).
    static const char* TextoError(int error);

    // The User-Agent of the requests from now on.
    void SetAgente(const char* texto) { agent = texto ? texto : kAgente; }
    // Seconds; above 60 they become the connect, send and receive time-outs.
    void SetTimeout(int seconds) { timeout = seconds; }
    // Downloads into files go through the ".part" file and resume it.
    void SetResumeMode(bool on) { resume = on; }
    bool RawMode() const { return raw; }
    // The time-outs of the last request as given to the HTTP library, in ms (0: its defaults).
    struct Timeouts {
        long connect = 0, send = 0, receive = 0;
    };
    Timeouts AppliedTimeouts() const { return applied; }

    // Reads a raw HTTP/1.1 answer through recibe (buffer, in: the most to read, out: the count, 0 at the
    // end; error) into the file (200 and 206 only) or the response: the raw GET's reading.
    static bool LeeRespuestaRaw(const std::function<bool(std::string&, int&, DString&)>& recibe, bool toFile,
                                DString& response, const char* file, DString& error);

    // Tests: every request of the HTTP library fails at once with this number (0: normal work).
    static void SetForcedOpenError(int error);
    // The certificate authorities https servers are checked against (a PEM file; empty or null: the
    // system's). The check itself is never switched off.
    static void SetTrustedAuthorities(const char* pemFile);

private:
    bool OpenSession(DString& error);
    bool Request(const char* url, bool toFile, DString& response, const char* file, DString& error,
                 TMonitorProc* monitor, DString* fileName, DString* contentType, int64_t expectedSize);
    // The steps of a request, over the state they share (http_client.cpp).
    struct TPeticion;
    bool Abre_Parte(TPeticion& p, DString& error);
    bool Falla(TPeticion& p, bool retry);
    void Prepara_Recepcion(TPeticion& p, orvan_platform::HttpExchange& x);
    static void Limita_Descarga(const TPeticion& p, orvan_platform::HttpExchange& x);
    bool Termina_Request(TPeticion& p, const orvan_platform::HttpExchange& x, bool ok, DString& response,
                         DString& error);
    bool Sin_Respuesta(TPeticion& p, const orvan_platform::HttpExchange& x, DString& response, DString& error);
    bool GetRaw(const char* url, bool toFile, DString& response, const char* file, DString& error);
    int64_t QueryContentLength(const char* url, DString& error);
    bool Exchange(orvan_platform::HttpExchange& x, TMonitorProc* monitor, int64_t* sent = nullptr);
    bool ReadAnswer(orvan_platform::HttpExchange& x, DString& response, DString& error, TMonitorProc* monitor);
    bool ShouldRetry(DString& error, TMonitorProc* monitor);

    bool raw = false;
    int timeout = 5;
    DString agent;
    int64_t partialSize = 0;
    int64_t totalSize = -1;
    std::unique_ptr<orvan_platform::HttpSession> session;
    DString user;
    DString password;
    bool resume = false;
    bool retryable = false;
    int retries = 0;
    Timeouts applied;
};

// Runs one record: a GET into its response text or into its local file (resumed unless the file lies
// in the program's temporary folder), a form POST or an upload, by its GET flag and local file. Has the
// form of a slow-process function.
bool FuncHttpDownloadData(void* record, DString& error, TMonitorProc* monitor);
