// Folder searches and folder calls over POSIX opendir/readdir/stat.
#include "platform/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/file_system.h"

namespace orvan_platform {

namespace {

// Pattern and name are walked together; a mismatch after a '*' goes back and lets that star
// swallow one more character. "*ab" against "aab": the star first takes nothing, 'b' fails against
// the second 'a', so the star takes the first 'a' and the rest matches.
bool Match(const char* p, const char* n) {
    // Iterative '*' matching with one backtrack point: linear in practice.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '?' ||
            (*p && *p != '*' &&
             std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n)))) {
            ++p;
            ++n;
        } else if (*p == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            // Only the latest star is retried, because an earlier star taking more could not help
            // once a later one has been reached.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // With the name used up, trailing stars match nothing; other pattern characters left over mean
    // failure.
    while (*p == '*')
        ++p;
    return *p == 0;
}

} // namespace

bool MatchesSearchPattern(const char* pattern, const char* name) {
    std::string p = pattern;
    if (p == "*.*" || p == "*") return true;
    if (Match(p.c_str(), name)) return true;
    // "name.*" also names "name" without any extension.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && std::string(name).find('.') == std::string::npos)
        return Match(p.substr(0, p.size() - 2).c_str(), name);
    return false;
}

DirSearch::~DirSearch() {
    Close();
}

void DirSearch::Close() {
    if (dir_) closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
}

bool DirSearch::First(const char* pattern, DirEntry& entry) {
    Close();
    std::string p = NativePath(pattern);
    size_t sep = p.rfind('/');
    folder_ = sep == std::string::npos ? std::string(".") : (sep == 0 ? std::string("/") : p.substr(0, sep));
    pattern_ = sep == std::string::npos ? p : p.substr(sep + 1);
    if (pattern_.empty()) pattern_ = "*";
    // Only the folder part is resolved against the disk; the wildcards must not enter that
    // look-up.
    folder_ = ResolvePath(folder_.c_str());
    dir_ = opendir(folder_.c_str());
    if (!dir_) return false;
    return Next(entry);
}

bool DirSearch::Next(DirEntry& entry) {
    if (!dir_) return false;
    while (dirent* d = readdir(static_cast<DIR*>(dir_))) {
        if (!MatchesSearchPattern(pattern_.c_str(), d->d_name)) continue;
        if (Fill(d->d_name, entry)) return true;
    }
    // Running out of entries closes the search, so IsOpen turns false and further calls return
    // false until First is called again.
    Close();
    return false;
}

bool DirSearch::Fill(const char* name, DirEntry& entry) {
    std::string full = folder_ + "/" + name;
    struct stat st {};
    // lstat describes a link itself, so a link to a folder gets is_dir false and the link's own
    // size and time.
    if (lstat(full.c_str(), &st) != 0) return false; // vanished meanwhile
    entry.name = name;
    entry.is_dir = S_ISDIR(st.st_mode);
    entry.hidden = name[0] == '.';
    entry.size = entry.is_dir ? 0 : static_cast<int64_t>(st.st_size);
    entry.mtime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool FileStamp(const char* path, int64_t& size, int64_t& mtime) {
    struct stat st {};
    if (stat(ResolvePath(path).c_str(), &st) != 0) return false;
    size = static_cast<int64_t>(st.st_size);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool MakeFolder(const char* path) {
    std::string p = ResolvePath(path);
    if (mkdir(p.c_str(), 0777) == 0) return true;
    // EEXIST is also reported when a plain file holds the name, so the folder check decides.
    // Missing parents are not created.
    return errno == EEXIST && IsDirectory(p.c_str());
}

bool RemoveFolder(const char* path) {
    return rmdir(ResolvePath(path).c_str()) == 0;
}

bool IsSymbolicLink(const char* path) {
    struct stat st {};
    return lstat(ResolvePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace orvan_platform
