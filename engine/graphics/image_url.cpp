// Download, reading and swapping in of images by address.
#include "graphics/image_url.h"

#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_log.h"

namespace {

// Fetches a picture on one thread and shows it on another. StartLoad queues the download, and its
// completion, FuncEndDownload, passes a success to EndDownload, which reads the file into a
// separate image and leaves it in pending. Only Refresh swaps that image into this one, so reading
// never touches the pixels on show. The state tells each side how far the other has come;
// pendingLock guards what both use, and g_downloaderLock only the registered functions.
std::mutex g_downloaderLock;
TDibIGurl::TDownloader g_downloader;
// Names the temporary files of downloads without a name.
std::atomic<int> g_contador{0};

constexpr int kWarnDownload = 53001;
constexpr int kWarnRead = 53004;

} // namespace

DString ExtensionDescarga(const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    // A subtype such as "svg+xml" fails on its "+" and gives "jpg".
    bool ok = n >= 1 && n <= 8;
    for (size_t i = 0; ok && i < n; i++) {
        char c = text[i];
        ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    return DString(ok ? text : "jpg");
}

void TDibIGurl::SetDownloader(const TDownloader& downloader) {
    std::lock_guard<std::mutex> lock(g_downloaderLock);
    g_downloader = downloader;
}

TDibIGurl::TDownloader TDibIGurl::Downloader() {
    std::lock_guard<std::mutex> lock(g_downloaderLock);
    // Handed out by value, so callers run queue and cancel without holding this lock.
    return g_downloader;
}

TDibIGurl::TDibIGurl() = default;

TDibIGurl::~TDibIGurl() {
    // Cancelling waits for a completion already running for this image.
    TDownloader d = Downloader();
    // Must come before the lock is taken: a running completion may need pendingLock, and cancel
    // waits for it to finish, so holding the lock here would block both.
    if (d.cancel) d.cancel(this);
    std::lock_guard<std::mutex> lock(pendingLock);
    pending.reset();
}

void TDibIGurl::SetLoadingImg(const TDibIG* picture) {
    if (picture) TDibIG::Asigna(*picture, false);
}

void TDibIGurl::StartLoad(const char* url, const char* name) {
    TStringNomFitx address(url ? url : "");
    if (!address.Es_URL_http()) return;
    TStringNomFitx file;
    {
        std::lock_guard<std::mutex> lock(pendingLock);
        // A picture of an earlier address not yet shown is dropped, so Refresh cannot show it for
        // the new one.
        pending.reset();
        state = kCargando;
        if (name && *name) {
            tempFile = TStringNomFitx(name);
        } else {
            DString ext = address.ExtensionInet();
            DString n;
            // The counter is raised first, so the first unnamed download of a "png" address is
            // "1.png".
            n.Dsprintf("%d.%s", ++g_contador, ExtensionDescarga(ext.IsEmpty() ? nullptr : ext.c_str()).c_str());
            tempFile = TStringNomFitx(n.c_str());
        }
        TCarpetasConocidas::Set_Path_Temp(tempFile);
        file = tempFile;
    }
    // The lock is released by now, as it must be: without a downloader, FuncEndDownload runs right
    // here on this thread and takes pendingLock itself, which is not recursive.
    TDownloader d = Downloader();
    if (d.queue) {
        d.queue(file, address.c_str(), &TDibIGurl::FuncEndDownload, this);
        return;
    }
    // Nothing would ever fetch it: fail now, as a failed download does, rather than load for ever.
    TDownloadData data;
    data.url = address.c_str();
    data.file = file;
    FuncEndDownload(this, data, kSinDescargador, false);
}

void TDibIGurl::Refresh() {
    if (state.load() != kPendiente) return;
    std::unique_ptr<TDibIGformat> shown;
    {
        std::lock_guard<std::mutex> lock(pendingLock);
        if (!pending) return;
        // Only the pointer is moved under the lock. The swap comes after it, and the old pixels
        // are freed with shown on return.
        shown = std::move(pending);
    }
    Swap(*shown);
    state = kMostrada;
}

void TDibIGurl::FuncEndDownload(void* user, TDownloadData& data, const char* error, bool ok) {
    // The raw pointer given to queue; it stays valid because the destructor cancels the jobs of
    // this image first.
    auto* self = static_cast<TDibIGurl*>(user);
    if (!self) return;
    if (ok) {
        self->EndDownload(data);
        return;
    }
    DString text(error ? error : "");
    text += " ";
    text += data.url.c_str();
    Warning_Orvandal(kWarnDownload, text.c_str(), 0);
    {
        std::lock_guard<std::mutex> lock(self->pendingLock);
        self->lastError = error ? error : "";
    }
    // Set after the text is stored, so the error state does not show before its reason.
    self->state = kError;
}

void TDibIGurl::EndDownload(TDownloadData& data) {
    auto image = std::make_unique<TDibIGformat>();
    TStringNomFitx file;
    {
        std::lock_guard<std::mutex> lock(pendingLock);
        file = tempFile;
    }
    // The media type without its parameters ("image/gif; name=x").
    std::string type = data.contentType.c_str();
    type = type.substr(0, type.find_first_of("; \t"));
    // JPEG keeps the name it has. For "image/png" a file "1.jpg" becomes "1.png", since Lee picks
    // its reader by extension.
    if (type != "image/jpeg" && type.compare(0, 6, "image/") == 0) {
        // The server's word picks the reader, but only as a plain extension inside the temporary folder.
        TStringNomFitx renamed = file;
        renamed.Cambia_Ext(ExtensionDescarga(type.c_str() + 6).c_str());
        // A file already of that name is the download itself: deleting it would lose it.
        if (renamed == file) renamed = TStringNomFitx();
        if (renamed.strlen() > 0 && TFitxUtils::Verifica_Existencia_Archivo(renamed)) TFitxUtils::Delete_File(renamed);
        // If the move fails, file and tempFile keep the old name and the reading goes on with
        // that.
        if (renamed.strlen() > 0 && TFitxUtils::Move_File(file, renamed)) {
            file = renamed;
            std::lock_guard<std::mutex> lock(pendingLock);
            tempFile = renamed;
        }
    }
    DString error;
    if (image->Lee(file, error, nullptr, nullptr)) {
        std::lock_guard<std::mutex> lock(pendingLock);
        pending = std::move(image);
        // Set once pending is filled and under the same lock, so a Refresh that sees this state
        // finds the picture.
        state = kPendiente;
    } else {
        image.reset();
        Warning_Orvandal(kWarnRead, error.c_str(), 0);
    }
    // Fired outside pendingLock, after a good or a bad read; a failed download ends in
    // FuncEndDownload instead.
    completion.Ejecuta(0, &error);
}
