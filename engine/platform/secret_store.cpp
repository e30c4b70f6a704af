// The Secret Service through libsecret (dlopen, no build dependency) and the owner-only key file (see
// secret_store.h).
#include "platform/secret_store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file_system.h"

namespace orvan_platform {

namespace {

// libsecret's public structures, as its ABI (libsecret-1.so.0) lays them out.
enum SecretSchemaFlags { kSchemaNone = 0 };
enum SecretSchemaAttributeType { kAttributeString = 0 };
struct SecretSchemaAttribute {
    const char* name;
    SecretSchemaAttributeType type;
};
struct SecretSchema {
    const char* name;
    SecretSchemaFlags flags;
    SecretSchemaAttribute attributes[32];
    int reserved;
    void* reserved1;
    void* reserved2;
    void* reserved3;
    void* reserved4;
    void* reserved5;
    void* reserved6;
    void* reserved7;
};
struct GErrorAbi {
    uint32_t domain;
    int code;
    char* message;
};

// Our schema: the name of the secret, and the program's name so that a keyring manager shows whose it is.
// Lookups and removals go by the name alone: items kept before the program's name was added match too.
constexpr const char* kSchemaName = "org.orvanduvari.Secret";
constexpr const char* kAttribute = "name";
constexpr const char* kProgramAttribute = "application";
constexpr const char* kProgram = "OrvanDuvari";
constexpr const char* kDefaultCollection = "default"; // SECRET_COLLECTION_DEFAULT
constexpr const char* kLibrary = "libsecret-1.so.0";

using StoreSync = int (*)(const SecretSchema*, const char*, const char*, const char*, void*, GErrorAbi**, ...);
using LookupSync = char* (*)(const SecretSchema*, void*, GErrorAbi**, ...);
using ClearSync = int (*)(const SecretSchema*, void*, GErrorAbi**, ...);
using PasswordFree = void (*)(char*);
using ErrorFree = void (*)(GErrorAbi*);

struct Libsecret {
    bool loaded = false;
    StoreSync store = nullptr;
    LookupSync lookup = nullptr;
    ClearSync clear = nullptr;
    PasswordFree password_free = nullptr;
    ErrorFree error_free = nullptr;
    SecretSchema schema{};
};

const Libsecret& DesktopStore() {
    static const Libsecret lib = [] {
        Libsecret l;
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Without a named session bus libsecret would try to start one of its own.
        if (!bus || !*bus) return l;
        void* h = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!h) return l;
        l.store = reinterpret_cast<StoreSync>(dlsym(h, "secret_password_store_sync"));
        l.lookup = reinterpret_cast<LookupSync>(dlsym(h, "secret_password_lookup_sync"));
        l.clear = reinterpret_cast<ClearSync>(dlsym(h, "secret_password_clear_sync"));
        l.password_free = reinterpret_cast<PasswordFree>(dlsym(h, "secret_password_free"));
        l.error_free = reinterpret_cast<ErrorFree>(dlsym(h, "g_error_free"));
        l.schema.name = kSchemaName;
        l.schema.flags = kSchemaNone;
        l.schema.attributes[0] = {kAttribute, kAttributeString};
        l.schema.attributes[1] = {kProgramAttribute, kAttributeString};
        l.loaded = l.store && l.lookup && l.clear && l.password_free && l.error_free;
        // The library stays loaded for the life of the process: glib's types cannot be unloaded.
        return l;
    }();
    return lib;
}

bool DesktopLookup(const std::string& name, std::string& value) {
    const Libsecret& l = DesktopStore();
    if (!l.loaded) return false;
    GErrorAbi* error = nullptr;
    char* found = l.lookup(&l.schema, nullptr, &error, kAttribute, name.c_str(), static_cast<char*>(nullptr));
    if (error) l.error_free(error);
    if (!found) return false;
    value = found;
    l.password_free(found);
    return true;
}

bool DesktopSave(const std::string& name, const std::string& label, const std::string& value) {
    const Libsecret& l = DesktopStore();
    if (!l.loaded) return false;
    GErrorAbi* error = nullptr;
    int ok = l.store(&l.schema, kDefaultCollection, label.c_str(), value.c_str(), nullptr, &error, kAttribute,
                     name.c_str(), kProgramAttribute, kProgram, static_cast<char*>(nullptr));
    const bool failed = error != nullptr;
    if (error) l.error_free(error);
    return ok != 0 && !failed;
}

bool DesktopRemove(const std::string& name) {
    const Libsecret& l = DesktopStore();
    if (!l.loaded) return false;
    GErrorAbi* error = nullptr;
    // False without an error only says that there was nothing to remove.
    l.clear(&l.schema, nullptr, &error, kAttribute, name.c_str(), static_cast<char*>(nullptr));
    const bool failed = error != nullptr;
    if (error) l.error_free(error);
    return !failed;
}

std::mutex g_store_lock;
const SecretStoreOps* g_store = nullptr; // a test's store, or null for the desktop's

// The folder of path, made when missing (parents with the usual mode, the last one 0700) and kept to
// its owner; false when it is not a real folder of ours.
bool OwnerOnlyFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = path.substr(0, slash);
    size_t up = folder.rfind('/');
    if (up != std::string::npos && up > 0 && !MakeFolders(folder.substr(0, up).c_str())) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

// Reads an existing key file: a regular file of ours, never through a link; a mode wider than the
// owner's is narrowed. 1 read, 0 missing, -1 unusable (empty, too long, a zero byte in the key).
int ReadKeyFile(const std::string& path, size_t max_bytes, std::string& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size > 0 &&
              static_cast<uint64_t>(st.st_size) <= max_bytes;
    if (ok && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    std::string text;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, &text[got], text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == text.size();
    }
    ::close(fd);
    if (!ok) return -1;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // The key is used as a zero-terminated text: one cut at a zero byte would not be the key kept here.
    if (text.empty() || text.find('\0') != std::string::npos) return -1;
    key = text;
    return 1;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

} // namespace

bool SecretStoreAvailable() {
    std::lock_guard<std::mutex> g(g_store_lock);
    if (g_store) return g_store->available && g_store->available();
    return DesktopStore().loaded;
}

bool SecretStoreLookup(const std::string& name, std::string& value) {
    std::lock_guard<std::mutex> g(g_store_lock);
    if (g_store) return g_store->lookup && g_store->lookup(name, value);
    return DesktopLookup(name, value);
}

bool SecretStoreSave(const std::string& name, const std::string& label, const std::string& value) {
    std::lock_guard<std::mutex> g(g_store_lock);
    if (g_store) return g_store->save && g_store->save(name, label, value);
    return DesktopSave(name, label, value);
}

bool SecretStoreRemove(const std::string& name) {
    std::lock_guard<std::mutex> g(g_store_lock);
    if (g_store) return g_store->remove && g_store->remove(name);
    return DesktopRemove(name);
}

void SetSecretStore(const SecretStoreOps* ops) {
    std::lock_guard<std::mutex> g(g_store_lock);
    g_store = ops;
}

bool ReadOrMakeKeyFile(const std::string& path, size_t max_bytes, const std::function<std::string()>& make,
                       std::string& key) {
    if (path.empty() || !OwnerOnlyFolder(path)) return false;
    int read = ReadKeyFile(path, max_bytes, key);
    if (read != 0) return read > 0;
    const std::string text = make();
    if (text.empty() || text.size() > max_bytes) return false;
    // Written whole into a temporary file first, then linked to its name: the name never shows a
    // half-written key, and a key another process made first is kept (link refuses an existing name).
    std::string temp;
    if (!CreateTempBeside(path.c_str(), true, temp)) return false;
    int fd = ::open(temp.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool written = fd >= 0 && WriteAll(fd, text + "\n");
    if (fd >= 0) ::close(fd);
    bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    const int link_error = errno;
    ::unlink(temp.c_str());
    if (linked) {
        key = text;
        return true;
    }
    if (!written || link_error != EEXIST) return false;
    return ReadKeyFile(path, max_bytes, key) > 0;
}

} // namespace orvan_platform
