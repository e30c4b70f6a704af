// The libraries that only some paths use come with their first use, not with the engine: a fresh process
// holding the engine maps no libcurl until an HTTP session asks for it; a library or symbol that is not
// there is an error text, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "platform/http_transfer.h"
#include "platform/on_demand_library.h"

namespace {

using orvan_platform::LibraryMapped;
using orvan_platform::OnDemandLibrary;

// Each case runs in a process of its own (OWN_PROCESS in CMakeLists.txt): what the engine maps at load is
// what the program's loader maps before main.
TEST(OnDemandLibraries, HttpLibrariesComeWithTheFirstSession) {
    EXPECT_TRUE(LibraryMapped("libOrvanDuvariEngine")) << "the engine is linked into this test";
    EXPECT_FALSE(LibraryMapped("libcurl.so")) << "libcurl was mapped with the engine";
    EXPECT_FALSE(LibraryMapped("libssl.so")) << "libcurl's TLS was mapped with the engine";
    orvan_platform::HttpSession session;
    EXPECT_TRUE(LibraryMapped("libcurl.so"));
    // A scheme the client refuses is answered before anything goes out, by the library now bound.
    orvan_platform::HttpExchange x;
    x.url = "gopher://localhost/";
    EXPECT_FALSE(session.Perform(x));
    EXPECT_EQ(x.error, orvan_platform::kHttpErrUnknownScheme);
}

TEST(OnDemandLibraries, AMissingLibraryOrSymbolIsAnErrorText) {
    OnDemandLibrary none("liborvan-no-such-library.so.0");
    EXPECT_FALSE(none.Load());
    EXPECT_NE(none.Error().find("liborvan-no-such-library"), std::string::npos) << none.Error();
    void (*f)() = reinterpret_cast<void (*)()>(1);
    EXPECT_FALSE(none.Bind(f, "anything"));
    EXPECT_EQ(f, nullptr);

    OnDemandLibrary z("libz.so.1");
    ASSERT_TRUE(z.Load()) << z.Error();
    const char* (*version)() = nullptr;
    ASSERT_TRUE(z.Bind(version, "zlibVersion"));
    EXPECT_EQ(version()[0], '1');
    EXPECT_FALSE(z.Bind(f, "orvan_no_such_function"));
    EXPECT_NE(z.Error().find("orvan_no_such_function"), std::string::npos) << z.Error();
    // Loading again answers what the first load found.
    EXPECT_TRUE(z.Load());
}

} // namespace
