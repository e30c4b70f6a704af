// File-system calls of the file utilities (see file_ops.h).
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/file_system.h"

namespace orvan_platform {

// Tries a plain rename, which replaces the target in one step, and falls back to copying only when
// the two paths lie on different file systems (EXDEV). Other errors leave both files as they were.
bool MoveFileTo(const char* from, const char* to) {
    if (!from || !to) return false;
    std::string f = ResolvePath(from);
    std::string t = ResolvePath(to);
    if (::rename(f.c_str(), t.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    // The copy is made beside the target so that the second rename stays within one file system
    // and the target never shows half-written contents. A leftover of that name is removed first
    // because CopyFileNew refuses an existing file.
    std::string tmp = t + ".$mv";
    ::unlink(tmp.c_str());
    // CopyFileNew deletes its own partial output on failure and refuses folders, so a folder
    // cannot be moved across file systems this way.
    if (!CopyFileNew(f.c_str(), tmp.c_str())) return false;
    if (::rename(tmp.c_str(), t.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    ::unlink(f.c_str());
    return true;
}

bool DiskFreeBytes(const char* path, uint64_t& bytes) {
    bytes = 0;
    struct statvfs st {};
    if (!path || ::statvfs(ResolvePath(path).c_str(), &st) != 0) return false;
    // f_bavail leaves out the blocks reserved for the superuser and counts in f_frsize units: 1000
    // blocks of 4096 give 4096000 bytes.
    bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return true;
}

bool DiskSpaceBytes(const char* path, uint64_t& available, uint64_t& total, uint64_t& free) {
    available = total = free = 0;
    struct statvfs st {};
    if (!path || ::statvfs(ResolvePath(path).c_str(), &st) != 0) return false;
    const uint64_t bloque = static_cast<uint64_t>(st.f_frsize);
    available = static_cast<uint64_t>(st.f_bavail) * bloque;
    total = static_cast<uint64_t>(st.f_blocks) * bloque;
    // f_bfree includes the reserved blocks, so this can exceed available.
    free = static_cast<uint64_t>(st.f_bfree) * bloque;
    return true;
}

bool FileWriteTime(const char* path, int64_t& seconds) {
    struct stat st {};
    if (!path || ::stat(ResolvePath(path).c_str(), &st) != 0) return false;
    seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

bool CreateFileExclusive(const char* path) {
    if (!path) return false;
    // O_EXCL makes the existence test and the creation one step, so two callers cannot both
    // succeed. A name present in other ASCII case resolves to that entry and also counts as
    // existing.
    int fd = ::open(ResolvePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool RemoveEntry(const char* path) {
    return path && ::unlink(ResolvePath(path).c_str()) == 0;
}

uint64_t AvailablePhysicalMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (in >> key >> value) {
        // Consumes the rest of the line, unit included, so that the next read starts at a key.
        std::getline(in, unit);
        // The kernel gives the figure in units of 1024 bytes: 2048 becomes 2097152.
        if (key == "MemAvailable:") return value * 1024;
    }
    // Fallback when the key was not found; it counts free pages only, without the cache the kernel
    // could reclaim.
    long pages = ::sysconf(_SC_AVPHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

uint64_t AvailableVirtualMemory() {
    constexpr uint64_t kEspacioUsuario = uint64_t(1) << 47;
    uint64_t limite = kEspacioUsuario;
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limite) limite = rl.rlim_cur;
    // /proc/self/statm: the first value is the whole virtual size, in pages.
    std::ifstream in("/proc/self/statm");
    uint64_t total = 0;
    long size = ::sysconf(_SC_PAGESIZE);
    // An unreadable size counts as 0 used, which makes the answer the whole limit.
    const uint64_t usado = (in >> total) && size > 0 ? total * static_cast<uint64_t>(size) : 0;
    // A 1073741824-byte limit with 50000 pages of 4096 held leaves 868941824. Usage at or above
    // the limit gives 0 instead of wrapping round.
    return usado < limite ? limite - usado : 0;
}

uint64_t ProcessMemoryInUse() {
    // /proc/self/statm: total and resident sizes, in pages.
    std::ifstream in("/proc/self/statm");
    uint64_t total = 0, residente = 0;
    long size = ::sysconf(_SC_PAGESIZE);
    if (!(in >> total >> residente) || size <= 0) return 0;
    return residente * static_cast<uint64_t>(size);
}

} // namespace orvan_platform
