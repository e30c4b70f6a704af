// TDibIGurl, an image whose file lies on a web server (profile pictures, pictures of online elements,
// banners): it shows a placeholder while the download thread fetches the file, reads it when the
// download ends and swaps it in when its owner asks, on the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/image_format.h"

// The record of one HTTP exchange: what to fetch or send, where the answer goes and what came back
// (run by FuncHttpDownloadData or queued on the download thread).
struct TDownloadData {
    DString url;
    DString respuesta; // the answer of a GET into memory or a POST; for a file, what was not written to it
    DString user;      // HTTP authentication, empty when none
    DString password;
    DString parametros;  // the form text of a POST or upload; on the download thread the caller's user text
    DString campoUpload; // the form field of an uploaded file
    DString contentType; // the answer's Content-Type, empty when unknown
    DString fileName;    // the answer's "filename=" value
    TStringNomFitx file; // the target of a download or the source of an upload; empty: in memory
    DString displayName; // shown in progress messages (the local file when empty)
    bool get = true;     // false: a POST
};

// The main thread makes, refreshes and destroys the image; the download thread runs the completion.
class TDibIGurl : public TDibIGformat {
public:
    // States.
    enum : int { kNada = 0, kCargando = 1, kError = 2, kMostrada = 3, kPendiente = 5 };
    static constexpr const char* kSinDescargador = "Pictures by address cannot be fetched: no downloader is loaded";

    // Completion given to the download thread: (user, record, error text, success).
    using TFuncEndDownload = void (*)(void* user, TDownloadData& data, const char* error, bool ok);
    // The single download thread as the online subsystem registers it at start (engine/online). queue
    // downloads url into file and then calls end on its thread; cancel drops every job of user and
    // returns only when no completion for user is running or will run. Without one a load fails at once
    // with kSinDescargador.
    struct TDownloader {
        void (*queue)(const TStringNomFitx& file, const char* url, TFuncEndDownload end, void* user) = nullptr;
        void (*cancel)(void* user) = nullptr;
    };
    static void SetDownloader(const TDownloader& downloader);
    // The registered downloader (members null when none).
    static TDownloader Downloader();

    TDibIGurl();
    ~TDibIGurl() override;
    TDibIGurl(const TDibIGurl&) = delete;
    TDibIGurl& operator=(const TDibIGurl&) = delete;

    bool isInit() const { return state.load() != kNada; }
    static bool isOk(const TDibIGurl* image) { return image && image->state.load() == kMostrada; }
    bool isOk() const { return isOk(this); }
    int State() const { return state.load(); }
    const DString& LastError() const { return lastError; }
    const TStringNomFitx& TempFile() const { return tempFile; }

    // Shows a copy of the placeholder meanwhile (nothing without one).
    void SetLoadingImg(const TDibIG* picture);
    // Queues the download of an "http://" or "https://" address into the temporary folder, under name
    // or, without one, a running number with the address's extension.
    void StartLoad(const char* url, const char* name = nullptr);
    // Shows the downloaded picture once it has been read.
    void Refresh();

    static void FuncEndDownload(void* user, TDownloadData& data, const char* error, bool ok);
    void EndDownload(TDownloadData& data);

    // Fired with 0 and the error text once a downloaded file has been read (successfully or not).
    TFuncEvent completion;

private:
    std::atomic<int> state{kNada};
    std::mutex pendingLock; // guards pending, tempFile and lastError against the download thread
    std::unique_ptr<TDibIGformat> pending;
    TStringNomFitx tempFile;
    DString lastError;
};

// The extension to give a file of the text (a Content-Type's subtype or an address's extension):
// the text when it is 1 to 8 letters and digits, else "jpg".
DString ExtensionDescarga(const char* text);
