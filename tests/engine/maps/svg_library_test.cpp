// librsvg and cairo, with the XML, text and image libraries beneath them, are loaded by the first SVG read,
// not with the engine: a fresh process maps none of them until a symbol's SVG is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/dstring.h"
#include "graphics/image_format.h"
#include "platform/on_demand_library.h"

namespace {

using orvan_platform::LibraryMapped;

// Runs in a process of its own (OWN_PROCESS in CMakeLists.txt).
TEST(SvgLibraries, AreLoadedByTheFirstSvgRead) {
    for (const char* name : {"librsvg", "libcairo.so", "libxml2", "libpango", "libicuuc"})
        EXPECT_FALSE(LibraryMapped(name)) << name << " was mapped with the engine";
    TDibIGformat image;
    DString error;
    const std::string svg = std::string(ORVAN_TEST_DATA) + "/images/svg/symbol.svg";
    ASSERT_TRUE(image.Lee(svg.c_str(), error, nullptr, "/x=16 /y=16")) << error.c_str();
    EXPECT_TRUE(LibraryMapped("librsvg"));
    EXPECT_EQ(image.Width(), 16);
}

} // namespace
