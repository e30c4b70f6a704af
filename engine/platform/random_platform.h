// Random bytes from the operating system's generator, for the engine's random values
// (engine/base/random_values.h): cipher vectors, nonces and made-up identifiers.
#pragma once

#include <cstddef>

namespace orvan_platform {

// Fills n bytes from the kernel's cryptographic generator; false when it cannot give them all.
bool SystemRandomBytes(void* out, size_t n);

} // namespace orvan_platform
