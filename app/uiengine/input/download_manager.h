// PDAUIEngineDownloadManager: lets an element show an image that lives at a web address. The file is
// downloaded on the manager's own download thread into a temporary file ("tempuiedm", the element's
// unique number and 8 random characters of 0-9A-V, in the engine's temporary folder) or a target the caller
// names; back on the UI thread it takes the extension of its image type, becomes the element's image and
// the element's page receives "imageAsyncEnd" (target: the element), a layout and a repaint.
//
// The download thread only posts "PDAUIEngineDownloadManager.GetBitmapAsyncEndInUIThread(job,ok)" with
// the MIME type as the command's argument; the job number leads to the job table kept here on the UI side
// (element, target, reload), so no path or type is ever parsed out of the command text.
//
// Embedded in the engine (constructed and destroyed with it). Download, the completion and the destructor
// run on the UI thread; OnDownloadFinished runs on the download thread and only posts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "base/dstring.h"

class TPDAUIEngine;
class TPDAUIEngineElement;
class TThreadFileDownload;
struct TDownloadData;

class PDAUIEngineDownloadManager {
public:
    // Temporary files begin with this name.
    static constexpr const char* kTempPrefix = "tempuiedm";
    // The command the completion posts; its text between "(" and ")" is "job,ok".
    static constexpr const char* kCompletionName = "PDAUIEngineDownloadManager.GetBitmapAsyncEndInUIThread";
    // The command the element's page receives once the image is shown.
    static constexpr const char* kImageEndCommand = "imageAsyncEnd";
    // The command the element's page receives when the download failed or gave no readable image (the
    // element keeps what it showed).
    static constexpr const char* kImageErrorCommand = "imageAsyncError";
    // Random characters after the element number of a temporary name.
    static constexpr int kRandomChars = 8;

    explicit PDAUIEngineDownloadManager(TPDAUIEngine* engine);
    PDAUIEngineDownloadManager(const PDAUIEngineDownloadManager&) = delete;
    PDAUIEngineDownloadManager& operator=(const PDAUIEngineDownloadManager&) = delete;
    // Stops the download thread (a running transfer is cancelled and its completion waited for), then
    // deletes every "tempuiedm" file of the engine's temporary folder, and only there.
    ~PDAUIEngineDownloadManager();
    // Cancels the transfers and waits for the download thread; nothing is posted to the engine afterwards.
    void StopTransfers();

    // Queues the download of url for the element: into targetFile, or a new temporary file when it is
    // empty. reload reads the file again into an image of that name the page already holds.
    void Download(TPDAUIEngineElement* element, const char* url, const DString& targetFile, bool reload);
    // The download thread's completion: posts the job number, the success and the MIME type.
    static void OnDownloadFinished(void* user, TDownloadData& data, const char* text, bool ok);
    // The completion on the UI thread. Dropped for an unknown job or an element no page holds any more; a
    // failed download or a file that is no readable image sends the page kImageErrorCommand instead.
    void GetBitmapAsyncEndInUIThread(int32_t job, bool ok, const char* mimeType);

    // The reply's type, or from the address's extension when the server sent none: "image/jpg" for "jpg"
    // and "jpeg", "image/png" for "png", else empty.
    static DString MimeTypeOf(const DString& contentType, const DString& url);
    // The engine's tempPath, else the program's temporary folder; no trailing separator.
    DString TempFolder() const;
    // The file the completion is loading now (the resource cache reads it although it is outside the
    // skin); empty otherwise.
    const DString& DeliveringFile() const { return delivering; }
    // Jobs queued and not completed yet.
    int PendingJobs() const { return int(jobs.size()); }
    TPDAUIEngine* Engine() const { return engine; }

private:
    struct TJob {
        int32_t element = 0; // unique number
        DString target;
        bool reload = false;
    };

    TPDAUIEngine* engine;
    std::unique_ptr<TThreadFileDownload> thread; // made by the first download
    std::map<int32_t, TJob> jobs;                // UI thread only
    int32_t lastJob = 0;
    DString delivering;
};
