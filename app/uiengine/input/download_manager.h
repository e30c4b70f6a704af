// PDAUIEngineDownloadManager: downloads images for elements on a thread of its own and hands them back
// through the engine's command queue. Until the downloads are built it starts nothing. Embedded in the
// engine; UI thread.
#pragma once

#include <cstdint>

class TPDAUIEngine;

class PDAUIEngineDownloadManager {
public:
    explicit PDAUIEngineDownloadManager(TPDAUIEngine* engine) : engine(engine) {}
    PDAUIEngineDownloadManager(const PDAUIEngineDownloadManager&) = delete;
    PDAUIEngineDownloadManager& operator=(const PDAUIEngineDownloadManager&) = delete;

    // A download finished (element number, success, file name, MIME type, reload): on the UI thread, from the
    // engine's command queue. Nothing is downloaded yet, so nothing is waiting for it.
    void GetBitmapAsyncEndInUIThread(int32_t, bool, const char*, const char*, bool) {}

    TPDAUIEngine* Engine() const { return engine; }

private:
    TPDAUIEngine* engine;
};
