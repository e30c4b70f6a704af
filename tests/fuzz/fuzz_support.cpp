// The fuzz targets' shared helpers (see fuzz_support.h).
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include "base/dstring.h"
#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "platform/http_transfer.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The targets never reach the network: every HTTP exchange fails at once as a name that does not resolve.
// A reader that takes a file by an "http://" address (a layer style's icon, say) would otherwise look up
// whatever host the input made up and wait for the answer.
[[maybe_unused]] const bool kSinRed = [] {
    orvan_platform::SetHttpForcedError(orvan_platform::kHttpErrNameNotResolved);
    return true;
}();

} // namespace

namespace fuzz {

void Falla(const char* condition, const char* file, int line, std::string_view note) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED at %s:%d: %s\n  %.*s\n", file, line, condition,
                 static_cast<int>(note.size()), note.data());
    std::fflush(stderr);
    std::abort();
}

const std::string& Scratch() {
    static const std::string root = [] {
        const std::string& r = test_support::ProcessTempFolder().Root();
        const std::string home = r + "/home";
        fs::create_directories(home);
        setenv("ORVAN_HOME", home.c_str(), 1);
        setenv("ORVAN_DATA_DIR", DataFolder(), 0);
        TCarpetasConocidas::Set_this_Path_de_AppData(home.c_str());
        return r;
    }();
    return root;
}

std::string Path(std::string_view name) {
    return Scratch() + "/" + std::string(name);
}

std::string WriteFile(std::string_view name, std::string_view bytes) {
    const std::string p = Path(name);
    fs::create_directories(fs::path(p).parent_path());
    test_support::Spit(p, bytes);
    return p;
}

std::string FreshFolder(std::string_view name) {
    const std::string p = Path(name);
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p;
}

bool IsInside(const std::string& path, const std::string& folder) {
    const fs::path p = fs::weakly_canonical(path);
    const fs::path f = fs::weakly_canonical(folder);
    auto [end, at] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return end == f.end();
}

const char* DataFolder() {
    const char* env = std::getenv("ORVAN_DATA_DIR");
    return env && *env ? env : ORVAN_DATA_DIR;
}

void LoadDatums() {
    if (ListaDatums().Numero() > 0) return;
    DString error;
    FUZZ_CHECK(ListaDatums().Lee(error, DataFolder()), error.c_str());
}

uint8_t Input::Byte() {
    if (bytes.empty()) return 0;
    const uint8_t b = static_cast<uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    return b;
}

std::string Input::Until(char sep) {
    const size_t at = bytes.find(sep);
    std::string part(bytes.substr(0, at));
    bytes.remove_prefix(at == std::string_view::npos ? bytes.size() : at + 1);
    return part;
}

std::string Input::Rest() {
    std::string part(bytes);
    bytes = {};
    return part;
}

} // namespace fuzz

// Called once before the first input by libFuzzer and by the seed driver: the environment is set
// before any target can reach the settings or the data root.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Scratch();
    return 0;
}
