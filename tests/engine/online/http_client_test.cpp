// Tests of the HTTP client's file download and its progress texts, against a loopback server.
#include "online/http_client.h"

#include <gtest/gtest.h>

#include <string>

#include "base/progress_monitor.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;

TEST(HttpClient, DownloadsTheWholeBodyWithProgress) {
    std::string body(300000, 'z');
    test_support::LoopbackHttpServer server({{"/f.bin", body}});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    std::string out = folder.Path("f.bin");
    TMonitorProc monitor;
    DString error;
    TClienteHttp client("", "", 0);
    ASSERT_TRUE(client.DownloadToFile(server.Url("/f.bin").c_str(), out.c_str(), &error, &monitor)) << error.c_str();
    EXPECT_EQ(Slurp(out), body);
    EXPECT_EQ(monitor.done.load(), 300000);
    EXPECT_EQ(monitor.total.load(), 300000);
}

TEST(HttpClient, ErrorStatusIsAFailure) {
    test_support::LoopbackHttpServer server({});
    ASSERT_TRUE(server.Ok());
    test_support::TempFolder folder;
    std::string out = folder.Path("missing.bin");
    DString error;
    TClienteHttp client("", "", 0);
    EXPECT_FALSE(client.DownloadToFile(server.Url("/missing").c_str(), out.c_str(), &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
}

TEST(HttpClient, OnlyWebAddressesAreFetched) {
    test_support::TempFolder folder;
    std::string out = folder.Path("local.bin");
    DString error;
    TClienteHttp client("", "", 0);
    EXPECT_FALSE(client.DownloadToFile("file:///etc/hostname", out.c_str(), &error, nullptr));
    EXPECT_GT(error.strlen(), 0);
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
