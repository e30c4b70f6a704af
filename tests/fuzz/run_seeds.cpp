// The stand-in for libFuzzer in the normal build: one program holds every fuzz target and runs the
// ones named on its command line, each once over its seeds ("reader folder-or-file" pairs; every
// regular file of a folder, in name order, after the empty input), so that ctest replays the seeds of
// each target under the build's own sanitizers. A crash or a failed check of a target ends the run as
// it would end a libFuzzer run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_seed_targets.h"
#include "test_support/temp_folder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

const FuzzSeedTarget* FindTarget(const char* reader) {
    for (size_t i = 0; i < kFuzzSeedTargetCount; ++i)
        if (std::strcmp(kFuzzSeedTargets[i].reader, reader) == 0) return &kFuzzSeedTargets[i];
    return nullptr;
}

// The files a seed argument names, in name order; false when it names nothing.
bool SeedFiles(const fs::path& p, std::vector<fs::path>& out) {
    if (fs::is_directory(p)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(p))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        out.insert(out.end(), files.begin(), files.end());
        return true;
    }
    if (fs::is_regular_file(p)) {
        out.push_back(p);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: %s reader seeds [reader seeds ...]\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i + 1 < argc; i += 2) {
        const FuzzSeedTarget* target = FindTarget(argv[i]);
        if (!target) {
            std::fprintf(stderr, "no fuzz target %s\n", argv[i]);
            return 2;
        }
        std::vector<fs::path> inputs;
        if (!SeedFiles(argv[i + 1], inputs)) {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i + 1]);
            return 2;
        }
        if (inputs.empty()) {
            std::fprintf(stderr, "%s: no seeds in %s\n", target->reader, argv[i + 1]);
            return 1;
        }
        // As libFuzzer does, the data pointer is never null, not even for the empty input.
        static const uint8_t kNada = 0;
        std::fprintf(stderr, "%s: the empty input\n", target->reader);
        target->test_one_input(&kNada, 0);
        for (const fs::path& p : inputs) {
            const std::vector<uint8_t> bytes = test_support::SlurpBytes(p);
            std::fprintf(stderr, "%s: %s (%zu bytes)\n", target->reader, p.c_str(), bytes.size());
            target->test_one_input(bytes.empty() ? &kNada : bytes.data(), bytes.size());
        }
        std::fprintf(stderr, "%s: %zu inputs ran\n", target->reader, inputs.size() + 1);
    }
    return 0;
}
