// The kernel's random generator through getrandom(2).
#include "platform/random_platform.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace orvan_platform {

// Fills the buffer piece by piece, since getrandom may return fewer bytes than asked; on false the
// buffer may be partly filled, and a zero n succeeds at once.
bool SystemRandomBytes(void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        // With flags 0 the call waits until the kernel's generator has been seeded.
        ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace orvan_platform
