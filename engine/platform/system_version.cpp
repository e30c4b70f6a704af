// The kernel version from uname(2): the release text "major.minor.build-..." read as three numbers.
#include "platform/system_version.h"

#include <sys/utsname.h>

#include <cstdio>

namespace orvan_platform {

bool ReadKernelVersion(KernelVersion& version) {
    utsname u{};
    if (uname(&u) != 0) return false;
    KernelVersion v;
    if (std::sscanf(u.release, "%d.%d.%d", &v.major, &v.minor, &v.build) < 2) return false;
    v.name = u.sysname;
    version = v;
    return true;
}

} // namespace orvan_platform
