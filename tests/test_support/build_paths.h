// Where the tests find their files: the test data and source folders of the checkout and the data
// folder of the build. The paths are compiled into one source only (build_paths.cpp), so the other
// test sources carry no absolute path and the compiler cache shares their objects between build
// folders. Every test source sees this header (the test targets include it first); the three names
// read like the constants they used to be.
#pragma once

namespace test_support {

const char* TestDataFolder();
const char* BuildDataFolder();
const char* SourceFolder();

} // namespace test_support

#define ORVAN_TEST_DATA (::test_support::TestDataFolder())
#define ORVAN_DATA_DIR (::test_support::BuildDataFolder())
#define ORVAN_SOURCE_DIR (::test_support::SourceFolder())
