// The test processes' temporary folders, whole-file helpers and scoped environment variables.
#include "test_support/temp_folder.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_support {
namespace {

// The running test's "suite_name", with every character that is not a letter or digit as '_'.
std::string TestTag() {
    // Null when no test is running, for example in a static initializer; the tag is then
    // "process". Suite "Pack/0" with test "Reads" gives "Pack_0_Reads", so a parameterized name
    // adds no path separator.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info ? std::string(info->test_suite_name()) + "_" + info->name() : "process";
    for (char& c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return tag;
}

// Gives the owner back every right on the folders below p (a test may have taken them away), so that
// they can be listed and emptied.
void RestoreOwnerRights(const fs::path& p) {
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    // Rights are added to p before it is listed, and to each subfolder before descending. Symbolic
    // links are skipped because is_directory follows them, and the walk would change folders
    // outside the tree.
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) RestoreOwnerRights(it->path());
}

} // namespace

TempFolder::TempFolder(std::string_view tag) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / ("orvan_" + (tag.empty() ? TestTag() : std::string(tag)) + "_XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    root = pattern;
}

TempFolder::~TempFolder() {
    // Must come before remove_all, which cannot empty a folder its owner may not list or write.
    // Errors go into ec, so nothing is thrown from the destructor for them.
    RestoreOwnerRights(root);
    std::error_code ec;
    fs::remove_all(root, ec);
}

std::string TempFolder::Path(std::string_view name) const {
    return root + "/" + std::string(name);
}

// A folder that already exists is no error. On failure the test is marked failed but the path is
// still returned.
std::string TempFolder::MakeFolder(std::string_view name) const {
    std::string p = Path(name);
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) ADD_FAILURE() << "cannot make " << p << ": " << ec.message();
    return p;
}

// Made on the first call and removed when the process's static objects are destroyed at a normal
// exit.
TempFolder& ProcessTempFolder() {
    static TempFolder folder("process_" + std::to_string(::getpid()));
    return folder;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> SlurpBytes(const fs::path& path) {
    std::string s = Slurp(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void Spit(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state tested next. A
    // parent folder that could not be made also ends up there, as a failed open.
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << path.string();
}

void Spit(const fs::path& path, const std::vector<uint8_t>& bytes) {
    Spit(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::string> TempCopiesBeside(const fs::path& target) {
    // For "a/map.dat" this collects names in "a" that start with "map.dat.$$$". A target without a
    // parent folder finds nothing, since an empty path cannot be listed.
    const std::string prefix = target.filename().string() + ".$$$";
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t max_bytes) {
    struct rlimit lim {};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0) ADD_FAILURE() << "getrlimit: " << std::strerror(errno);
    saved_soft = lim.rlim_cur;
    // Ignored before the limit drops: a write past it then fails with EFBIG instead of the signal
    // ending the process. Both settings affect the whole process.
    saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard one stays, so an unprivileged process can raise it
    // again.
    lim.rlim_cur = max_bytes;
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ADD_FAILURE() << "setrlimit: " << std::strerror(errno);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    struct rlimit lim {};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = saved_soft;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // Restored last, once the lowered limit no longer applies.
    std::signal(SIGXFSZ, saved_handler);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name(name) {
    // Copied before the change, because setenv or unsetenv may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) saved = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // A variable that was set but empty comes back empty; one that did not exist is removed again.
    if (saved)
        ::setenv(name.c_str(), saved->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace test_support
