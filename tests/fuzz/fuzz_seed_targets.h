// The fuzz targets of the seed program (the normal build's stand-in for libFuzzer): each target's
// entry under its reader's name, listed by the build in fuzz_seed_targets.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzSeedTarget {
    const char* reader;
    int (*test_one_input)(const uint8_t* data, size_t size);
};

extern const FuzzSeedTarget kFuzzSeedTargets[];
extern const size_t kFuzzSeedTargetCount;
