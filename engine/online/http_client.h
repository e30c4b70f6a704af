// TClienteHttp: the engine's HTTP client: the download of a document into a local file (the buffered
// files' "http://" back end, the download thread), a GET into memory and the multipart upload of a file
// (the track upload).
#pragma once

#include <string>

#include "base/dstring.h"

class TMonitorProc;

// One client per transfer, made and destroyed by its caller on any thread; nothing is opened by the
// constructor. The transfer progress texts are process-wide.
class TClienteHttp {
public:
    // user and password are kept for services that need them; the file back end passes "", "" and 0.
    TClienteHttp(const char* user, const char* password, int flags);
    ~TClienteHttp();
    TClienteHttp(const TClienteHttp&) = delete;
    TClienteHttp& operator=(const TClienteHttp&) = delete;

    // Fetches url with a plain GET into file, with progress and stop through monitor (may be null).
    // True only when file holds the complete response body; otherwise false with the reason in error
    // (when given).
    // contentType, when given, receives the answer's Content-Type.
    bool DownloadToFile(const char* url, const char* file, DString* error, TMonitorProc* monitor,
                        DString* contentType = nullptr);

    // Fetches url with a plain GET into response. True only for a success status with the whole body.
    bool Get(const char* url, DString& response, DString* error, TMonitorProc* monitor);

    // The boundary of the multipart uploads.
    static constexpr const char* kFrontera = "MULTI-PARTS-FORM-DATA-BOUNDARY-QUEWIRA";
    // Posts a multipart/form-data request to url: the name=value pairs of parameters (joined by "&"),
    // then the content of file as the part named fieldName, its file name the file's name. The answer's
    // body goes into response. False with the reason in error on failure or stop.
    bool UploadFile(const char* url, const char* file, const char* parameters, const char* fieldName, DString& response,
                    DString* error, TMonitorProc* monitor);
    // The text sent before the file and the one after it (exposed for the tests).
    static std::string Preambulo_Multipart(const char* file, const char* parameters, const char* fieldName);
    static std::string Cierre_Multipart();

    // Replaces the two formats of the progress text: "%d Kb transferred" (one %d: kilobytes) and
    // "%s %s of %s %s transferred" (four %s: done size, unit, total size, unit). The texts are copied;
    // a format with other conversions is refused (false) and the previous one kept.
    static bool Pon_Textos_Transferencia(const char* kb_format, const char* of_format);

    // The progress text for done bytes of total (total 0 or less: unknown).
    static DString TextoTransferencia(int64_t done, int64_t total);

private:
    DString user;
    DString password;
    int flags;
};
