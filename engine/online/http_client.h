// TClienteHttp: the engine's HTTP client. For now it carries the download of a document into a local
// file that the buffered files' "http://" back end needs; the online services build on it.
#pragma once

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
