// The folder of the program's installed data (see program_dir.h).
#include "platform/program_dir.h"

#include <cstdlib>

#ifndef ORVAN_DATA_DIR
#define ORVAN_DATA_DIR "."
#endif

namespace orvan_platform {

std::string Program_Data_Dir() {
    const char* env = std::getenv("ORVAN_DATA_DIR");
    if (env && *env) return env;
    return ORVAN_DATA_DIR;
}

} // namespace orvan_platform
