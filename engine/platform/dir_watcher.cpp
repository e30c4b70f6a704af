// Folder change notices over inotify (see dir_watcher.h). One non-blocking inotify descriptor for the
// process, opened on the first watch; a table from watch descriptors to the watchers of that folder
// (two watchers of one folder share the kernel's watch).
#include "platform/dir_watcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/file_system.h"

namespace {

// What a folder watch listens to: its entries and itself.
constexpr uint32_t kEventos = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

struct TTabla {
    std::mutex cerrojo;
    int fd = -1;
    std::map<int, std::vector<TDirWatcher*>> vigilantes;
};

TTabla& Tabla() {
    static TTabla t;
    return t;
}

// Reads every queued notice; appends the watch descriptors that changed. False when nothing was read.
bool LeeEventos(int fd, std::vector<int>& cambiados) {
    alignas(inotify_event) char buf[16384];
    bool alguno = false;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        alguno = true;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            inotify_event e;
            std::memcpy(&e, buf + at, sizeof e);
            if (std::find(cambiados.begin(), cambiados.end(), e.wd) == cambiados.end()) cambiados.push_back(e.wd);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(e.len);
        }
    }
    return alguno;
}

} // namespace

TDirWatcher::~TDirWatcher() {
    DejaDeVigilar();
}

bool TDirWatcher::Vigila(const std::string& carpeta) {
    DejaDeVigilar();
    if (!vigilar) return false;
    TTabla& t = Tabla();
    std::lock_guard g(t.cerrojo);
    if (t.fd < 0) t.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (t.fd < 0) return false;
    const int wd = inotify_add_watch(t.fd, orvan_platform::ResolvePath(carpeta.c_str()).c_str(), kEventos);
    if (wd < 0) return false;
    t.vigilantes[wd].push_back(this);
    id_ = wd;
    carpeta_ = carpeta;
    return true;
}

void TDirWatcher::DejaDeVigilar() {
    if (id_ < 0) return;
    TTabla& t = Tabla();
    std::lock_guard g(t.cerrojo);
    auto it = t.vigilantes.find(id_);
    if (it != t.vigilantes.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (v.empty()) {
            inotify_rm_watch(t.fd, id_);
            t.vigilantes.erase(it);
        }
    }
    id_ = -1;
    carpeta_.clear();
}

int TDirWatcher::Despacha(int ms) {
    TTabla& t = Tabla();
    int fd;
    {
        std::lock_guard g(t.cerrojo);
        fd = t.fd;
    }
    if (fd < 0) return 0;
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, std::max(ms, 0));
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return 0;
    std::vector<int> cambiados;
    if (!LeeEventos(fd, cambiados)) return 0;
    // The watchers to tell, gathered first: a DirModificat may add or drop watches.
    std::vector<TDirWatcher*> avisar;
    {
        std::lock_guard g(t.cerrojo);
        for (int wd : cambiados) {
            auto it = t.vigilantes.find(wd);
            if (it == t.vigilantes.end()) continue;
            for (TDirWatcher* w : it->second)
                if (std::find(avisar.begin(), avisar.end(), w) == avisar.end()) avisar.push_back(w);
        }
    }
    int avisados = 0;
    for (TDirWatcher* w : avisar) {
        // A watcher destroyed or stopped by an earlier DirModificat of this round is skipped; it is looked
        // for in the table, never through its own pointer.
        bool sigue = false;
        {
            std::lock_guard g(t.cerrojo);
            for (const auto& [wd, v] : t.vigilantes)
                sigue = sigue || std::find(v.begin(), v.end(), w) != v.end();
        }
        if (!sigue) continue;
        w->DirModificat();
        ++avisados;
    }
    return avisados;
}
