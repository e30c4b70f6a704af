// TDirWatcher: the base of the objects that stand for a watched folder (photo folders, file managers).
// A watcher whose flag is set watches one folder through inotify; entries created, deleted, moved in or
// out, or closed after writing, and the folder's own deletion or move, reach its DirModificat. The
// notices are delivered by TDirWatcher::Despacha on the thread that calls it: the data thread's loop
// calls it, so DirModificat runs where the data objects live.
//
// Watchers are made, moved, destroyed and dispatched on that one thread; only the inotify descriptor
// and the table of watched folders are process-wide (guarded by one lock). A folder is watched alone,
// not the folders below it; symbolic links are not followed.
#pragma once

#include <cstdint>
#include <string>

class TDirWatcher {
public:
    TDirWatcher() = default;
    TDirWatcher(const TDirWatcher&) = delete;
    TDirWatcher& operator=(const TDirWatcher&) = delete;
    // Stops watching.
    virtual ~TDirWatcher();

    // 1 = the folder is watched for changes.
    uint8_t vigilar = 1;

    // Starts watching the folder (stopping any earlier one) when the flag is set; false when the flag
    // is clear or the folder cannot be watched (not a folder, no inotify, limit reached).
    bool Vigila(const std::string& carpeta);
    void DejaDeVigilar();
    bool Vigilando() const { return id_ >= 0; }
    const std::string& CarpetaVigilada() const { return carpeta_; }

    // A change of the watched folder.
    virtual void DirModificat() = 0;

    // Waits up to ms milliseconds for changes of watched folders, then calls DirModificat of every
    // watcher whose folder changed, once each, with the notices queued meanwhile. Answers how many
    // watchers were told; 0 when nothing changed within the wait.
    static int Despacha(int ms);

private:
    int id_ = -1; // the inotify watch, -1 none
    std::string carpeta_;
};
