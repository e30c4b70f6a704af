// The folder of the program's installed data ("symbols", "codepages" ...). Used by every loader of
// shipped data until the known folders take over.
#pragma once

#include <string>

namespace orvan_platform {

// $ORVAN_DATA_DIR when set and not empty, else the data folder the build installs into.
std::string Program_Data_Dir();

} // namespace orvan_platform
