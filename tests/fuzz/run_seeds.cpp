// The stand-in for libFuzzer in the normal build: runs a fuzz target once over the files and folders
// named on its command line (every regular file of a folder, in name order, after the empty input), so
// that ctest replays the seeds of each target under the build's own sanitizers. A crash or a failed
// check of the target ends the run as it would end a libFuzzer run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    // As libFuzzer does, the data pointer is never null, not even for the empty input.
    static const uint8_t kNada = 0;
    LLVMFuzzerTestOneInput(&kNada, 0);
    for (const fs::path& p : inputs) {
        const std::vector<uint8_t> bytes = test_support::SlurpBytes(p);
        std::fprintf(stderr, "%s (%zu bytes)\n", p.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNada : bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs ran\n", inputs.size() + 1);
    return inputs.empty() ? 1 : 0;
}
