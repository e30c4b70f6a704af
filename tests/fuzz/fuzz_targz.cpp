// Feeds the gzip-compressed tar unpacker (Desenzipa_TarGz) with the input as the archive. Checks that
// only regular files land in the target folder, flat (no subfolders), and nothing outside it.
#include <filesystem>
#include <string>

#include "base/zip_utils.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string zona = fuzz::FreshFolder("targz");
    const std::string archivo = fuzz::WriteFile("targz/a.tar.gz", {reinterpret_cast<const char*>(data), size});
    const std::string destino = zona + "/d1/d2/out";
    fs::create_directories(destino);

    Desenzipa_TarGz(archivo.c_str(), destino.c_str());
    for (const auto& e : fs::recursive_directory_iterator(zona)) {
        const std::string p = e.path().string();
        if (p == archivo || e.path() == fs::path(zona + "/d1") || e.path() == fs::path(zona + "/d1/d2") ||
            e.path() == fs::path(destino))
            continue;
        FUZZ_CHECK(e.path().parent_path() == fs::path(destino), p);
        FUZZ_CHECK(e.is_regular_file() && !e.is_symlink(), p);
    }
    return 0;
}
