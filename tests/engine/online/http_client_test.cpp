// Tests of the HTTP client's file download and its progress texts, against a loopback server.
#include "online/http_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/progress_monitor.h"
#include "engine/base/buffered_file_http_server.h"

namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("orvan_http_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HttpClient, DownloadsTheWholeBodyWithProgress) {
    std::string body(300000, 'z');
    files_test::LoopbackHttpServer server({{"/f.bin", body}});
    ASSERT_TRUE(server.Ok());
    std::string out = TempPath("f.bin");
    TMonitorProc monitor;
    DString error;
    TClienteHttp client("", "", 0);
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f.bin").c_str(), out.c_str(), &error, &monitor)) << error.c_str();
    EXPECT_EQ(Slurp(out), body);
    EXPECT_EQ(monitor.done.load(), 300000);
    EXPECT_EQ(monitor.total.load(), 300000);
    std::filesystem::remove(out);
}

TEST(HttpClient, ErrorStatusIsAFailure) {
    files_test::LoopbackHttpServer server({});
    ASSERT_TRUE(server.Ok());
    std::string out = TempPath("missing.bin");
    DString error;
    TClienteHttp client("", "", 0);
    EXPECT_FALSE(client.DownloadToFile(server.Url("/missing").c_str(), out.c_str(), &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    std::filesystem::remove(out);
}

TEST(HttpClient, OnlyWebAddressesAreFetched) {
    std::string out = TempPath("local.bin");
    DString error;
    TClienteHttp client("", "", 0);
    EXPECT_FALSE(client.DownloadToFile("file:///etc/hostname", out.c_str(), &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
    std::filesystem::remove(out);
}

TEST(HttpClient, TransferTextsAreCopiedAndChecked) {
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(3072, 0).c_str(), "3 Kb transferred");
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(1536, 3 << 20).c_str(), "1.50 Kb of 3.00 Mb transferred");
    std::string kb = "%d Kb recibidos";
    std::string of = "%s %s de %s %s";
    ASSERT_TRUE(TClienteHttp::Pon_Textos_Transferencia(kb.c_str(), of.c_str()));
    kb.assign(kb.size(), '%'); // the language texts change or go away: the copies stay
    of.clear();
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(2048, 0).c_str(), "2 Kb recibidos");
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(1024, 2048).c_str(), "1.00 Kb de 2.00 Kb");
    // Formats whose conversions do not match the arguments are refused.
    EXPECT_FALSE(TClienteHttp::Pon_Textos_Transferencia("%s Kb", "%s %s of %s %s"));
    EXPECT_FALSE(TClienteHttp::Pon_Textos_Transferencia("%d Kb", "%s %s %n"));
    EXPECT_FALSE(TClienteHttp::Pon_Textos_Transferencia("%d Kb", "%s %s of %s %s %s"));
    EXPECT_STREQ(TClienteHttp::TextoTransferencia(2048, 0).c_str(), "2 Kb recibidos");
    ASSERT_TRUE(TClienteHttp::Pon_Textos_Transferencia("%d Kb transferred", "%s %s of %s %s transferred"));
}

} // namespace
