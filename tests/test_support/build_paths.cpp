// The checkout's and the build's folders, as the build configured them.
#include "test_support/build_paths.h"

namespace test_support {

const char* TestDataFolder() {
    return ORVAN_TEST_DATA_PATH;
}
const char* BuildDataFolder() {
    return ORVAN_DATA_DIR_PATH;
}
const char* SourceFolder() {
    return ORVAN_SOURCE_DIR_PATH;
}

} // namespace test_support
