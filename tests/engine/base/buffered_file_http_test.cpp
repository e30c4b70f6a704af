// Tests of the "http://" back end against a loopback server: the download's temporary file, errors,
// and that the document cannot be written.
#include "base/buffered_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/progress_monitor.h"
#include "platform/file_system.h"
#include "test_support/loopback_http_server.h"

namespace {

// The files now in the process's private temporary folder.
size_t TempFileCount() {
    // The folder is learned by making a probe file in it. The probe is removed before the count so
    // that it is not counted itself.
    std::string probe;
    if (!orvan_platform::MakeTempFile(probe)) return 0;
    std::filesystem::path folder = std::filesystem::path(probe).parent_path();
    orvan_platform::RemoveFile(probe.c_str());
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(HttpFile, DownloadIsReadThenItsTemporaryFileRemoved) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/maps/list.txt", "alpha 12\nbeta"}});
    ASSERT_TRUE(server.Ok());
    // Other files may already be in the folder, so the test compares with this count instead of
    // expecting zero.
    size_t before = TempFileCount();
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(server.Url("/maps/list.txt").c_str(), 0x9));
        EXPECT_EQ(TempFileCount(), before + 1);
        // "alpha 12", the line break and "beta" are 8 + 1 + 4 = 13 bytes.
        EXPECT_EQ(f.FileSize64(), 13);
        DString word;
        int n = 0;
        f >> word >> n;
        EXPECT_STREQ(word.c_str(), "alpha");
        EXPECT_EQ(n, 12);
        EXPECT_FALSE(f.GuardaBytes("x", 1)); // a downloaded document cannot be written
        EXPECT_TRUE(f.Cierra());
    }
    EXPECT_EQ(TempFileCount(), before);
    // Opening, sizing and reading together cost one request, since the reads are served from the
    // temporary file.
    EXPECT_EQ(server.Requests(), 1);
}

TEST(HttpFile, MissingDocumentFailsAndLeavesNoTemporaryFile) {
    test_support::LoopbackHttpServer server({});
    ASSERT_TRUE(server.Ok());
    size_t before = TempFileCount();
    TFicheroZVK f;
    DString error;
    EXPECT_FALSE(f.Abre(server.Url("/nothing.txt").c_str(), 0x11, &error));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_FALSE(f.Abierto());
    // No close was called, so the failed open itself must have cleaned up.
    EXPECT_EQ(TempFileCount(), before);
}

TEST(HttpFile, UnreachableServerFails) {
    int port = 0;
    {
        test_support::LoopbackHttpServer gone({});
        ASSERT_TRUE(gone.Ok());
        port = std::stoi(gone.Url("").substr(17));
    }
    TFicheroZVK f;
    DString error;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    EXPECT_FALSE(f.Abre(url.c_str(), 0x11, &error));
    EXPECT_GT(error.strlen(), 0);
}

TEST(HttpFile, StopRequestCancelsTheDownload) {
    test_support::LoopbackHttpServer server({{"/big.bin", std::string(4 << 20, 'b')}});
    ASSERT_TRUE(server.Ok());
    TMonitorProc monitor;
    // The flag is raised before Abre, so the outcome does not depend on how fast the 4 MiB body
    // would arrive.
    monitor.stop = true;
    TFicheroZVK f;
    DString error;
    EXPECT_FALSE(f.Abre(server.Url("/big.bin").c_str(), 0x11, &error, &monitor));
    EXPECT_STREQ(error.c_str(), ""); // a stop noticed before the transfer fails without a text of its own
}

TEST(HttpFile, WriteModesNeverTruncateTheDownload) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/a.txt", "content"}});
    ASSERT_TRUE(server.Ok());
    TFicheroZVK f;
    // This mode asks for writing through a temporary copy. Had it been applied to the download,
    // the file would start empty and the size below would be 0, not the 7 bytes of "content".
    ASSERT_TRUE(f.Abre(server.Url("/a.txt").c_str(), 0x112));
    EXPECT_EQ(f.FileSize64(), 7);
    EXPECT_TRUE(f.CierraEx(true));
}

} // namespace
