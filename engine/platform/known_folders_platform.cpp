// Data root, installed files and the private temporary folder (see known_folders_platform.h).
#include "platform/known_folders_platform.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/program_dir.h"

namespace orvan_platform {

namespace {

// Picks the program's folders from environment variables, /proc and a probe file, and can create
// and seed the data root. An unset variable and an empty one look the same here, so either moves
// the choice on to the next candidate. DataRootFolder only composes a name; PrepareDataRoot takes
// such a name, creates the folder and hands the installed defaults to CopyTree, which calls itself
// for each subfolder.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// Copies the tree under from into to, keeping whatever to already holds.
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    // One error code serves the whole walk, and a folder that cannot be opened ends its branch
    // quietly, so a partial copy is not reported to the caller.
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec) return;
    for (const fs::directory_entry& e : it) {
        fs::path target = to / e.path().filename();
        // Links must be ruled out first, because is_directory and is_regular_file look through a
        // link to its target.
        if (e.is_symlink(ec)) continue;
        if (e.is_directory(ec)) {
            // A target folder that already exists is no obstacle: the call creates nothing and the
            // recursion merges into it.
            fs::create_directory(target, ec);
            CopyTree(e.path(), target);
        } else if (e.is_regular_file(ec) && !fs::exists(target, ec)) {
            CopyFileNew(e.path().c_str(), target.c_str());
        }
    }
}

} // namespace

std::string DataRootFolder() {
    std::string home = Env("ORVAN_HOME");
    if (!home.empty()) return home;
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/orvanduvari";
    std::string user = Env("HOME");
    // Without HOME the result is relative to the current folder: ./.local/share/orvanduvari.
    if (user.empty()) user = ".";
    return user + "/.local/share/orvanduvari";
}

bool PrepareDataRoot(const std::string& root, const std::string& defaults_folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (root.empty()) return false;
    // An existing root returns before the seeding, so defaults the user has deleted do not come
    // back at the next start.
    if (fs::is_directory(root, ec)) return true;
    // create_directories also returns false when the folder is already there, for instance made
    // meanwhile by another process, so only a root that is still missing counts as failure.
    if (!fs::create_directories(root, ec) && !fs::is_directory(root, ec)) return false;
    ::chmod(root.c_str(), 0700);
    if (!defaults_folder.empty() && fs::is_directory(defaults_folder, ec)) CopyTree(defaults_folder, root);
    return fs::is_directory(root, ec);
}

std::string InstalledFolder() {
    return orvan_platform::Program_Data_Dir();
}

std::string RunningProgramPath() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string PrivateTempFolder() {
    // The buffered files' temporary files already live in the private folder: make one to learn
    // where it is, then drop it.
    std::string probe;
    if (!MakeTempFile(probe, ".probe")) return std::string();
    RemoveFile(probe.c_str());
    size_t slash = probe.find_last_of('/');
    // A probe at /tmp/x/a.probe gives /tmp/x, without the trailing slash.
    return slash == std::string::npos ? std::string() : probe.substr(0, slash);
}

} // namespace orvan_platform
