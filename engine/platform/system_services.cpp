// Host side of the small system services (see system_services.h): dlopen for libraries, the mount table for
// storage cards, the power-supply class folder of sysfs for the battery, and the registered callbacks.
#include "platform/system_services.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include <dirent.h>
#include <dlfcn.h>

namespace orvan_platform {

namespace {

constexpr const char* kMountTable = "/proc/self/mounts";
constexpr const char* kPowerSupplyFolder = "/sys/class/power_supply";
// The comparisons with these limits are strict: 66 is not yet high and 33 is not yet low, so 33 to
// 66 sets none of the three level flags.
constexpr int kHighPercent = 66;    // above: the battery is high
constexpr int kLowPercent = 33;     // below: low
constexpr int kCriticalPercent = 5; // below: critical

// The handlers are atomic so that one thread may register while another calls. Null means nothing
// is registered, and the functions below then answer with their fallback.
std::atomic<MessageBoxHandler> g_messageBox{nullptr};
std::atomic<PlaySoundHandler> g_playSound{nullptr};
std::atomic<PowerStatusReader> g_powerBasic{nullptr};
std::atomic<PowerStatusReader> g_powerExtended{nullptr};
// Kept per thread, so a failed load on one thread does not overwrite the reason another thread is
// about to read.
thread_local std::string t_libraryError;

// The replacement source for FindStorageCards(). The mutex keeps table and roots together as one
// pair; an empty table selects the system's own mount table and folders.
struct CardSource {
    std::mutex mutex;
    std::string table;
    std::vector<std::string> roots;
};

// The static is built on first use, which also makes it usable from initialisers of other static
// objects.
CardSource& Cards() {
    static CardSource source;
    return source;
}

// The sound layer's registered calls. The mutex is held while one of them runs, so a registered
// call must not enter a WaveOut function or SetWaveOutCalls again on the same thread: the mutex is
// not recursive and would deadlock.
struct WaveState {
    std::mutex mutex;
    WaveOutCalls calls;
};

WaveState& Wave() {
    static WaveState state;
    return state;
}

// Converts UTF-16 to UTF-8 by hand and turns backslashes into slashes on the way, so it suits file
// paths and not general text.
std::string Utf8(const std::u16string& w) {
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t c = w[i];
        // A high surrogate followed by a low one forms a single code point, and the increment of i
        // consumes the second half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
        if (c == '\\') c = '/';
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The mount table escapes blanks, tabs, new lines and backslashes as three octal digits.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs a backslash and three octal digits; anything else is copied unchanged.
        // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            // Skips the three digits; the loop's own increment steps past the backslash.
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// True when path lies strictly inside root. The root itself does not count, so with root /media
// the path /media/card passes while /media does not.
bool BelowRoot(const std::string& path, const std::string& root) {
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
    // The prefix must end at a path separator, otherwise /media would also accept
    // /mediastore/card. A root written with a final slash already brings its separator.
    return root.back() == '/' || path[root.size()] == '/';
}

// Opening the folder is the test, since that needs it to exist, to be a folder and to grant this
// process read permission.
bool ReadableFolder(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    closedir(d);
    return true;
}

// The first line of a small sysfs file, without its line end; empty when it cannot be read.
std::string ReadLine(const std::string& path) {
    std::ifstream f(path);
    std::string line;
    if (f) std::getline(f, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Fallback for both the basic and the extended reading while no reader is registered; the folder
// reader fills all fields at once.
bool DefaultBasic(PowerStatus& status) {
    return ReadPowerSupplyFolder(kPowerSupplyFolder, status);
}

} // namespace

// ---- Message box and sound ----

void SetMessageBoxHandler(MessageBoxHandler handler) {
    g_messageBox.store(handler);
}

int ShowMessageBox(void* window, const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread replaces the handler in between.
    MessageBoxHandler h = g_messageBox.load();
    return h ? h(window, text, caption, flags) : 0;
}

void SetPlaySoundHandler(PlaySoundHandler handler) {
    g_playSound.store(handler);
}

bool PlaySoundFile(const std::u16string& file, uint32_t flags) {
    PlaySoundHandler h = g_playSound.load();
    return h ? h(file, flags) : false;
}

// ---- Shared libraries ----

void* LoadLibraryFile(const std::u16string& file) {
    const std::string path = Utf8(file);
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the load
    // instead of a later call. RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded
    // afterwards.
    void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // dlerror clears its message when read and may reuse the buffer, so it is called once and
        // the text is copied.
        const char* why = dlerror();
        t_libraryError = why ? why : "empty library name";
    }
    return module;
}

void* LibrarySymbol(void* module, const char* name) {
    // A failed lookup just gives null; LibraryError keeps speaking of the last failed load.
    return module && name ? dlsym(module, name) : nullptr;
}

bool FreeLibraryModule(void* module) {
    return module && dlclose(module) == 0;
}

std::string LibraryError() {
    return t_libraryError;
}

// ---- Storage cards ----

std::vector<StorageCard> FindStorageCards(const std::string& mountTable, const std::vector<std::string>& roots) {
    std::vector<StorageCard> cards;
    std::ifstream table(mountTable);
    std::string line;
    // A table that cannot be opened ends the loop at once and gives an empty list.
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        // Unescaping has to follow the split into fields, because a decoded blank in a mount point
        // would otherwise cut the name in two.
        mountPoint = Unescape(mountPoint);
        bool below = false;
        for (const std::string& root : roots)
            below = below || BelowRoot(mountPoint, root);
        // The root test comes first, so that mount points outside the roots are not opened.
        if (!below || !ReadableFolder(mountPoint)) continue;
        // Several mounts can share one mount point; the first line of the table wins and the card
        // is listed once.
        bool seen = false;
        for (const StorageCard& c : cards)
            seen = seen || c.path == mountPoint;
        if (seen) continue;
        StorageCard card;
        card.path = mountPoint;
        const size_t slash = mountPoint.find_last_of('/');
        // /media/user/CARD gives the name CARD.
        card.name = slash == std::string::npos ? mountPoint : mountPoint.substr(slash + 1);
        cards.push_back(card);
    }
    return cards;
}

std::vector<StorageCard> FindStorageCards() {
    std::string table;
    std::vector<std::string> roots;
    {
        CardSource& src = Cards();
        // The source is copied under the lock and scanned after its release, so a slow medium does
        // not hold up SetStorageCardSource.
        std::lock_guard<std::mutex> guard(src.mutex);
        table = src.table;
        roots = src.roots;
    }
    // With an empty table the registered roots are ignored too.
    if (table.empty()) {
        table = kMountTable;
        roots = {"/media", "/run/media"};
    }
    return FindStorageCards(table, roots);
}

void SetStorageCardSource(const std::string& mountTable, const std::vector<std::string>& roots) {
    CardSource& src = Cards();
    std::lock_guard<std::mutex> guard(src.mutex);
    src.table = mountTable;
    src.roots = roots;
}

// ---- Power status ----

bool ReadPowerSupplyFolder(const std::string& folder, PowerStatus& status) {
    // Resets the fields to 255 first, so a failed read leaves them unknown rather than stale.
    status = PowerStatus();
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    bool haveBattery = false, haveMains = false, mainsOnline = false, charging = false;
    int percent = -1;
    std::string batteryStatus;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string dir = folder + "/" + name;
        const std::string type = ReadLine(dir + "/type");
        if (type == "Battery") {
            const std::string present = ReadLine(dir + "/present");
            // A missing "present" file reads as empty and counts as present. Of several batteries,
            // the first one the folder yields is reported.
            if (present == "0" || haveBattery) continue;
            haveBattery = true;
            const std::string cap = ReadLine(dir + "/capacity");
            // An unreadable capacity leaves percent at -1, which keeps the percentage at 255 and
            // sets no level flag.
            if (!cap.empty()) percent = std::atoi(cap.c_str());
            batteryStatus = ReadLine(dir + "/status");
            charging = batteryStatus == "Charging";
        } else if (!type.empty()) {
            // Mains, USB and the other external supplies.
            haveMains = true;
            // One supply that is online is enough, whatever the others say.
            mainsOnline = mainsOnline || ReadLine(dir + "/online") == "1";
        }
    }
    closedir(d);
    if (!haveBattery && !haveMains) return false;
    // With no external supply listed, the line state is inferred from the battery: charging, full
    // or not charging count as plugged in, any other status as offline.
    if (haveMains)
        status.acLineStatus = mainsOnline ? 1 : 0;
    else
        status.acLineStatus = (charging || batteryStatus == "Full" || batteryStatus == "Not charging") ? 1 : 0;
    if (!haveBattery) {
        status.batteryFlag = kBatteryNone;
        return true;
    }
    uint8_t flag = 0;
    if (percent >= 0) {
        if (percent > 100) percent = 100;
        status.batteryLifePercent = static_cast<uint8_t>(percent);
        // 80 sets high, 50 sets nothing, and 3 sets both low and critical (2 | 4 = 6).
        if (percent > kHighPercent) flag |= kBatteryHigh;
        if (percent < kLowPercent) flag |= kBatteryLow;
        if (percent < kCriticalPercent) flag |= kBatteryCritical;
    }
    if (charging) flag |= kBatteryCharging;
    status.batteryFlag = flag;
    return true;
}

bool GetPowerStatus(PowerStatus& status) {
    PowerStatusReader r = g_powerBasic.load();
    return r ? r(status) : DefaultBasic(status);
}

bool GetPowerStatusEx(PowerStatus& status) {
    PowerStatusReader r = g_powerExtended.load();
    return r ? r(status) : DefaultBasic(status);
}

void SetPowerStatusReaders(PowerStatusReader basic, PowerStatusReader extended) {
    g_powerBasic.store(basic);
    g_powerExtended.store(extended);
}

// ---- Wave output ----

void SetWaveOutCalls(const WaveOutCalls& calls) {
    WaveState& w = Wave();
    // Waits for a wave call in progress, so once this returns the replaced functions are no longer
    // running on behalf of the functions below.
    std::lock_guard<std::mutex> guard(w.mutex);
    w.calls = calls;
}

bool WaveOutReset(void* device) {
    WaveState& w = Wave();
    std::lock_guard<std::mutex> guard(w.mutex);
    return w.calls.reset ? w.calls.reset(device) : false;
}

bool WaveOutUnprepareHeader(void* device, WaveHeader* header) {
    WaveState& w = Wave();
    std::lock_guard<std::mutex> guard(w.mutex);
    return w.calls.unprepareHeader ? w.calls.unprepareHeader(device, header) : false;
}

bool WaveOutClose(void* device) {
    WaveState& w = Wave();
    std::lock_guard<std::mutex> guard(w.mutex);
    return w.calls.close ? w.calls.close(device) : false;
}

bool WaveOutGetVolume(void* device, uint32_t& volumen) {
    WaveState& w = Wave();
    std::lock_guard<std::mutex> guard(w.mutex);
    return w.calls.getVolume ? w.calls.getVolume(device, volumen) : false;
}

bool WaveOutSetVolume(void* device, uint32_t volumen) {
    WaveState& w = Wave();
    std::lock_guard<std::mutex> guard(w.mutex);
    return w.calls.setVolume ? w.calls.setVolume(device, volumen) : false;
}

} // namespace orvan_platform
