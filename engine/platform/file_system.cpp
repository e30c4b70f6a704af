// POSIX implementation of the file-system layer: every stat, open, rename and folder scan of the
// engine's file code happens here.
#include "platform/file_system.h"
#include "platform/random_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace orvan_platform {

namespace {

thread_local int g_last_error = 0;

bool Fail() {
    g_last_error = errno;
    return false;
}

bool StatPath(const std::string& p, struct stat& st) {
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

std::string LowerAscii(const char* name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

// The names of the folders that the case-insensitive lookup read, so that the skin's and the data's
// many questions for files in other case, or for files that are not there, read a folder once and not at
// every question. A listing stands while the folder is the same one (device and inode) with the same
// modification and change times (a tool that sets the modification time back still moves the change
// time). A folder changed within the same tick of its file system's clock (two seconds on a FAT card)
// keeps its time, so a listing is kept only of a folder modified that long before the listing was read;
// a folder being written to is read again at each question.
class FolderListings {
public:
    // The entry of folder whose name equals name ignoring ASCII case (the first one the folder lists);
    // empty when none or when the folder cannot be read.
    std::string Find(const std::string& folder, const std::string& name) {
        const std::string path = folder.empty() ? "." : folder;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return {};
        const std::string key = LowerAscii(name.c_str());
        {
            std::lock_guard<std::mutex> hold(lock_);
            auto it = listings_.find(path);
            if (it != listings_.end() && it->second.Same(st)) {
                auto found = it->second.names.find(key);
                return found == it->second.names.end() ? std::string() : found->second;
            }
        }
        timespec before{};
        ::clock_gettime(CLOCK_REALTIME, &before);
        Listing listing;
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.modified = st.st_mtim;
        listing.changed = st.st_ctim;
        DIR* d = ::opendir(path.c_str());
        if (!d) return {};
        size_t entries = 0;
        std::string found;
        while (struct dirent* e = ::readdir(d)) {
            std::string lower = LowerAscii(e->d_name);
            if (found.empty() && lower == key) found = e->d_name;
            if (entries++ < kMaxNames) listing.names.emplace(std::move(lower), e->d_name);
        }
        ::closedir(d);
        std::lock_guard<std::mutex> hold(lock_);
        if (entries <= kMaxNames && OldEnough(st.st_mtim, before)) {
            if (listings_.size() >= kMaxFolders) listings_.clear();
            listings_[path] = std::move(listing);
        } else {
            listings_.erase(path);
        }
        return found;
    }

private:
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{}, changed{};
        std::unordered_map<std::string, std::string> names; // lower-case name -> name on disk
        bool Same(const struct stat& st) const {
            return st.st_dev == device && st.st_ino == inode && SameTime(st.st_mtim, modified) &&
                   SameTime(st.st_ctim, changed);
        }
    };

    // The coarsest clock of the file systems the program meets (FAT's two seconds), with a margin.
    static constexpr time_t kUnsureSeconds = 3;
    // Folders kept at once, and the largest folder kept (a photo or tile folder is read at each question).
    static constexpr size_t kMaxFolders = 64;
    static constexpr size_t kMaxNames = 4096;

    static bool SameTime(const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    static bool OldEnough(const timespec& modified, const timespec& read) {
        return modified.tv_sec + kUnsureSeconds < read.tv_sec;
    }

    std::mutex lock_;
    std::unordered_map<std::string, Listing> listings_;
};

// Finds an entry of folder whose name equals name ignoring ASCII case; empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    // Never destroyed: a thread may still look a path up while the process ends.
    static FolderListings* listings = new FolderListings;
    return listings->Find(folder, name);
}

// The handheld's standard font files, which programs name by their fixed path, stand for Liberation
// Sans of the fonts-liberation package (the same metrics).
constexpr char kSystemFontsFolder[] = "/windows/fonts/";
constexpr char kLiberationFolder[] = "/usr/share/fonts/truetype/liberation/";
struct SystemFont {
    const char* name;
    const char* file;
};
constexpr SystemFont kSystemFonts[] = {{"arial.ttf", "LiberationSans-Regular.ttf"},
                                       {"arialbd.ttf", "LiberationSans-Bold.ttf"},
                                       {"ariali.ttf", "LiberationSans-Italic.ttf"},
                                       {"arialbi.ttf", "LiberationSans-BoldItalic.ttf"}};

} // namespace

std::string NativePath(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    const size_t folder = sizeof kSystemFontsFolder - 1;
    if (p.size() > folder && ::strncasecmp(p.c_str(), kSystemFontsFolder, folder) == 0) {
        for (const SystemFont& font : kSystemFonts)
            if (::strcasecmp(p.c_str() + folder, font.name) == 0) return std::string(kLiberationFolder) + font.file;
    }
    return p;
}

std::string ResolvePath(const char* path) {
    std::string native = NativePath(path);
    struct stat st;
    if (native.empty() || StatPath(native, st)) return native;

    // Most misses are a file that is not there, or is there in other case, in a folder named as it is on disk:
    // that folder answers in one look-up instead of one a component (the walk below gives the same name).
    const size_t slash = native.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < native.size() &&
        native.find("//") == std::string::npos) {
        const std::string folder = native.substr(0, slash), name = native.substr(slash + 1);
        if (name != "." && name != ".." && StatPath(folder, st) && S_ISDIR(st.st_mode)) {
            const std::string match = FindIgnoringCase(folder, name);
            return folder + "/" + (match.empty() ? name : match);
        }
    }

    std::string base = native[0] == '/' ? "/" : "";
    bool lost = false; // once a folder is missing, the rest is kept as written
    size_t i = 0;
    while (i < native.size()) {
        size_t j = native.find('/', i);
        if (j == std::string::npos) j = native.size();
        std::string comp = native.substr(i, j - i);
        i = j + 1;
        if (comp.empty()) continue;
        std::string exact = Join(base, comp);
        if (lost || comp == "." || comp == ".." || StatPath(exact, st)) {
            base = exact;
            continue;
        }
        std::string match = FindIgnoringCase(base, comp);
        if (match.empty()) {
            base = exact;
            lost = true;
        } else {
            base = Join(base, match);
        }
    }
    if (native.back() == '/' && (base.empty() || base.back() != '/')) base += '/';
    return base;
}

bool PathExists(const char* path) {
    struct stat st;
    return StatPath(ResolvePath(path), st);
}

bool IsDirectory(const char* path) {
    struct stat st;
    return StatPath(ResolvePath(path), st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const char* path) {
    struct stat st;
    return StatPath(ResolvePath(path), st) && !S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const char* path) {
    struct stat st;
    if (!StatPath(ResolvePath(path), st)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool IsReadOnly(const char* path) {
    struct stat st;
    if (!StatPath(ResolvePath(path), st)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool CanWrite(const char* path) {
    const std::string p = ResolvePath(path);
    return !p.empty() && ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

bool ClearReadOnly(const char* path) {
    std::string p = ResolvePath(path);
    struct stat st;
    if (!StatPath(p, st)) return Fail();
    if (st.st_mode & S_IWUSR) return true;
    return ::chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 || Fail();
}

bool SetReadOnly(const char* path) {
    std::string p = ResolvePath(path);
    struct stat st;
    if (!StatPath(p, st)) return Fail();
    return ::chmod(p.c_str(), (st.st_mode & 07777) & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || Fail();
}

bool MakeOwnerOnly(const char* path) {
    std::string p = ResolvePath(path);
    struct stat st;
    if (StatPath(p, st)) {
        if ((st.st_mode & 077) == 0) return true;
        return ::chmod(p.c_str(), st.st_mode & 07700) == 0 || Fail();
    }
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return Fail();
    // The umask may have taken owner bits away too.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 || Fail();
    ::close(fd);
    return ok;
}

bool RemoveFile(const char* path) {
    std::string p = ResolvePath(path);
    return ::unlink(p.c_str()) == 0 || Fail();
}

bool ReplaceFile(const char* from, const char* to) {
    std::string src = ResolvePath(from);
    std::string dst = ResolvePath(to);
    int fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail();
    // The new contents keep the old file's permissions (a private file stays private).
    struct stat old_st;
    if (StatPath(dst, old_st) && S_ISREG(old_st.st_mode)) ::fchmod(fd, old_st.st_mode & 07777);
    bool synced = ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!synced) {
        errno = err;
        return Fail();
    }
    if (::rename(src.c_str(), dst.c_str()) != 0) return Fail();
    // Make the new folder entry durable; a failure here no longer endangers either file.
    size_t slash = dst.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : dst.substr(0, slash));
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

constexpr char kTempMarker[] = ".$$$"; // what marks a save's temporary copy after the target's name
constexpr int kTempRandomLetters = 6;  // random letters after the process number
constexpr int kTempAttempts = 64;      // names tried before giving up (each collision is 1 in 56e9)
constexpr char kTempAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The folder and the name of a native path.
void SplitPath(const std::string& p, std::string& folder, std::string& name) {
    size_t slash = p.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    name = slash == std::string::npos ? p : p.substr(slash + 1);
}

// The process number of a temporary copy's name after the target's name and the marker, when the rest
// has the form "<pid>-<six letters>"; 0 otherwise.
pid_t TempOwner(const std::string& rest) {
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != size_t(kTempRandomLetters)) return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9' || pid > 99999999) return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    for (size_t i = dash + 1; i < rest.size(); ++i)
        if (!std::strchr(kTempAlphabet, rest[i]) || rest[i] == 0) return 0;
    return pid;
}

bool ProcessRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

bool CreateTempBeside(const char* target, bool owner_only, std::string& temp) {
    const std::string base = ResolvePath(target) + kTempMarker + std::to_string(::getpid()) + "-";
    const mode_t mode = owner_only ? (S_IRUSR | S_IWUSR) : 0666;
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        unsigned char bytes[kTempRandomLetters];
        if (!SystemRandomBytes(bytes, sizeof bytes)) return Fail();
        std::string name = base;
        for (unsigned char b : bytes)
            name += kTempAlphabet[b % (sizeof kTempAlphabet - 1)];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Fail();
        }
        ::close(fd);
        temp = name;
        return true;
    }
    errno = EEXIST;
    return Fail();
}

int RemoveStaleTempsBeside(const char* target) {
    std::string folder;
    std::string name;
    SplitPath(ResolvePath(target), folder, name);
    if (name.empty()) return 0;
    const std::string prefix = name + kTempMarker;
    std::vector<std::string> stale;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    while (struct dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = entry.substr(prefix.size());
        if (!rest.empty()) {
            pid_t owner = TempOwner(rest);
            if (owner == 0 || ProcessRuns(owner)) continue;
        }
        stale.push_back(Join(folder, entry));
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& p : stale) {
        struct stat st;
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(p.c_str()) == 0) ++removed;
    }
    return removed;
}

bool CopyFileNew(const char* from, const char* to) {
    std::string src = ResolvePath(from);
    std::string dst = ResolvePath(to);
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail();
    struct stat st;
    bool stat_ok = ::fstat(in, &st) == 0;
    if (!stat_ok || S_ISDIR(st.st_mode)) {
        if (stat_ok) errno = EISDIR;
        Fail();
        ::close(in);
        return false;
    }
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        Fail();
        ::close(in);
        return false;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ok = Fail();
            break;
        }
        if (r == 0) break;
        ssize_t done = 0;
        while (done < r) {
            ssize_t w = ::write(out, buf.data() + done, r - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = Fail();
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok && ::fsync(out) != 0) ok = Fail();
    if (::close(out) != 0 && ok) ok = Fail();
    ::close(in);
    if (!ok) ::unlink(dst.c_str());
    return ok;
}

bool ListFolder(const char* folder, const std::function<void(const char* name, bool is_dir, int64_t size)>& visit) {
    std::string dir = ResolvePath(folder);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Fail();
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (::lstat(Join(dir, e->d_name).c_str(), &st) != 0) continue;
        visit(e->d_name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0);
    }
    ::closedir(d);
    return true;
}

bool ListFolderFiles(const char* folder, const std::function<void(const char* name)>& visit) {
    std::string dir = ResolvePath(folder);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Fail();
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (::stat(Join(dir, e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) visit(e->d_name);
    }
    ::closedir(d);
    return true;
}

bool MakeFolders(const char* folder) {
    std::string p = ResolvePath(folder);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty()) {
        errno = ENOENT;
        return Fail();
    }
    // Each prefix ending before a separator, then the whole path; "/" and repeated separators are
    // prefixes that exist already.
    struct stat st;
    for (size_t end = 1; end <= p.size(); ++end) {
        if (end < p.size() && p[end] != '/') continue;
        std::string part = p.substr(0, end);
        if (part.back() == '/') continue;
        if (::mkdir(part.c_str(), 0777) == 0) continue;
        int err = errno;
        if (StatPath(part, st)) {
            if (S_ISDIR(st.st_mode)) continue;
            err = ENOTDIR;
        }
        errno = err;
        return Fail();
    }
    return true;
}

bool ReadWholeFile(const char* path, std::string& data, int64_t max_bytes) {
    data.clear();
    std::string p = ResolvePath(path);
    // Non-blocking, so that a pipe planted under the name cannot hold the open.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail();
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    if (ok && st.st_size > max_bytes) {
        errno = EFBIG;
        ok = false;
    }
    if (!ok) {
        Fail();
        ::close(fd);
        return false;
    }
    // Read to the end even when the file grew since fstat, but never past max_bytes.
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
        if (done == data.size()) {
            if (static_cast<int64_t>(done) >= max_bytes) {
                char probe;
                ssize_t r = ::read(fd, &probe, 1);
                if (r < 0 && errno == EINTR) continue;
                if (r == 0) break;
                errno = r < 0 ? errno : EFBIG;
                ok = false;
                break;
            }
            data.resize(static_cast<size_t>(std::min<int64_t>(max_bytes, static_cast<int64_t>(done) + 4096)));
        }
        ssize_t r = ::read(fd, data.data() + done, data.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ok = false;
            break;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    if (!ok) {
        Fail();
        data.clear();
    } else {
        data.resize(done);
    }
    ::close(fd);
    return ok;
}

int LastErrorNumber() {
    return g_last_error;
}

namespace {

constexpr mode_t kTempFolderMode = 0700; // what mkdtemp gives
std::mutex g_temp_lock;
std::string g_temp_folder; // the private temporary folder, made on first use

// At exit the private folder goes when it is empty; files still in it are left for their owners.
void RemoveEmptyTempFolder() {
    std::lock_guard<std::mutex> guard(g_temp_lock);
    if (!g_temp_folder.empty()) ::rmdir(g_temp_folder.c_str());
}

} // namespace

bool MakeTempFile(std::string& path, const char* suffix) {
    std::lock_guard<std::mutex> guard(g_temp_lock);
    // The folder is trusted only while it is still the one made here: a real folder (lstat, so a
    // link put in its place does not count), this user's, closed to everyone else. Otherwise it is
    // left alone and a new one is made.
    struct stat st;
    if (!g_temp_folder.empty() && (::lstat(g_temp_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                                   st.st_uid != ::geteuid() || (st.st_mode & 07777) != kTempFolderMode))
        g_temp_folder.clear();
    if (g_temp_folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvanduvari-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back(0);
        if (!::mkdtemp(buf.data())) return Fail();
        g_temp_folder = buf.data();
        static bool registered = false;
        if (!registered) registered = std::atexit(RemoveEmptyTempFolder) == 0;
    }
    std::string sfx = suffix ? suffix : "";
    std::string templ = g_temp_folder + "/tmpXXXXXX" + sfx;
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    int fd = ::mkstemps(buf.data(), static_cast<int>(sfx.size()));
    if (fd < 0) {
        // The private folder may have been removed behind our back: make a new one next time.
        g_temp_folder.clear();
        return Fail();
    }
    ::close(fd);
    path = buf.data();
    return true;
}

SystemFile::~SystemFile() {
    Close();
}

bool SystemFile::Open(const char* path, Access access, Creation creation) {
    Close();
    int flags = O_CLOEXEC;
    flags |= access == kRead ? O_RDONLY : (access == kWrite ? O_WRONLY : O_RDWR);
    if (creation == kCreateAlways) flags |= O_CREAT | O_TRUNC;
    if (creation == kOpenAlways) flags |= O_CREAT;
    std::string p = ResolvePath(path);
    int fd = ::open(p.c_str(), flags, 0666);
    if (fd < 0) return Fail();
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        Fail();
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool SystemFile::Close() {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0 || Fail();
}

namespace {

// Reads n bytes through leer(offset into the buffer, bytes left) until they are all in, the end comes or an
// error; interrupted calls are repeated. The bytes read, or -1 when an error came first.
template <typename Leer> int64_t LeeCompletoFileSystem(int64_t n, Leer leer) {
    int64_t done = 0;
    while (done < n) {
        ssize_t r = leer(done, static_cast<size_t>(n - done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            Fail();
            return done > 0 ? done : -1;
        }
        if (r == 0) break;
        done += r;
    }
    return done;
}

// Writes n bytes through escribir(offset into the buffer, bytes left); interrupted calls are repeated. The
// bytes written before the first failure.
template <typename Escribir> int64_t EscribeCompletoFileSystem(int64_t n, Escribir escribir) {
    int64_t done = 0;
    while (done < n) {
        ssize_t w = escribir(done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            Fail();
            return done;
        }
        done += w;
    }
    return done;
}

} // namespace

int64_t SystemFile::Read(void* buffer, int64_t n) {
    if (fd_ < 0 || n < 0) return -1;
    char* b = static_cast<char*>(buffer);
    return LeeCompletoFileSystem(n, [&](int64_t done, size_t left) { return ::read(fd_, b + done, left); });
}

int64_t SystemFile::Write(const void* buffer, int64_t n) {
    if (fd_ < 0 || n < 0) return -1;
    const char* b = static_cast<const char*>(buffer);
    return EscribeCompletoFileSystem(n, [&](int64_t done, size_t left) { return ::write(fd_, b + done, left); });
}

int64_t SystemFile::ReadAt(void* buffer, int64_t n, int64_t pos) {
    if (fd_ < 0 || n < 0 || pos < 0) return -1;
    char* b = static_cast<char*>(buffer);
    return LeeCompletoFileSystem(
        n, [&](int64_t done, size_t left) { return ::pread(fd_, b + done, left, static_cast<off_t>(pos + done)); });
}

int64_t SystemFile::WriteAt(const void* buffer, int64_t n, int64_t pos) {
    if (fd_ < 0 || n < 0 || pos < 0) return -1;
    const char* b = static_cast<const char*>(buffer);
    return EscribeCompletoFileSystem(
        n, [&](int64_t done, size_t left) { return ::pwrite(fd_, b + done, left, static_cast<off_t>(pos + done)); });
}

int64_t SystemFile::Seek(int64_t pos, int whence) {
    if (fd_ < 0) return -1;
    off_t r = ::lseek(fd_, static_cast<off_t>(pos), whence);
    if (r < 0) Fail();
    return static_cast<int64_t>(r);
}

bool SystemFile::Truncate() {
    if (fd_ < 0) return false;
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) return Fail();
    return ::ftruncate(fd_, pos) == 0 || Fail();
}

bool SystemFile::Sync() {
    return fd_ >= 0 && (::fsync(fd_) == 0 || Fail());
}

FILE* OpenStream(const char* path, const char* mode) {
    std::string p = ResolvePath(path);
    FILE* f = std::fopen(p.c_str(), mode);
    if (!f) {
        Fail();
        return nullptr;
    }
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        Fail();
        return nullptr;
    }
    return f;
}

bool CloseStream(FILE* f) {
    if (!f) return true;
    // A write that failed earlier leaves the error indicator set even when the last flush succeeds.
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (!ok) Fail();
    if (std::fclose(f) != 0) ok = Fail();
    return ok;
}

bool SeekStream(FILE* f, int64_t pos, int whence) {
    return f && (::fseeko(f, static_cast<off_t>(pos), whence) == 0 || Fail());
}

int64_t TellStream(FILE* f) {
    if (!f) return -1;
    return static_cast<int64_t>(::ftello(f));
}

} // namespace orvan_platform

FILE* Dfopen(const char* path, const char* mode) {
    return orvan_platform::OpenStream(path, mode);
}

namespace orvan_platform {

bool RemoveFolderTree(const char* folder) {
    if (!folder || !IsDirectory(folder)) return false;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(ResolvePath(folder)), error);
    return !error;
}

} // namespace orvan_platform
