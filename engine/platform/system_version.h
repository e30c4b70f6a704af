// The version of the running operating system kernel, for the engine's cached system version record
// (model/dataset/device_id.h). Any thread.
#pragma once

#include <string>

namespace platform {

struct KernelVersion {
    int major = 0;
    int minor = 0;
    int build = 0;    // the third number of the release, 0 when it has none
    std::string name; // the system's name ("Linux")
};
// False when the system cannot tell (the record is then left as it was).
bool ReadKernelVersion(KernelVersion& version);

} // namespace platform
