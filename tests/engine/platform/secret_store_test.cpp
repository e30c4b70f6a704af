// The owner-only key file: made once and kept, never read through a link, narrowed when others could
// read it; and the desktop's secret store stays out of the way where no session bus is named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/secret_store.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

class KeyFile : public test_support::TempFolderTest {
protected:
    static int Mode(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    const std::string path = P("data/private/settings.key");
};

TEST_F(KeyFile, IsMadeOnceOwnerOnlyAndThenKept) {
    std::string key;
    int made = 0;
    ASSERT_TRUE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [&] { return "first-" + std::to_string(++made); }, key));
    EXPECT_EQ(key, "first-1");
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(Mode(P("data/private")), 0700);
    std::string again;
    ASSERT_TRUE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [&] { return "second-" + std::to_string(++made); }, again));
    EXPECT_EQ(again, "first-1");
    EXPECT_EQ(made, 1);
    // No temporary copy stays beside it.
    EXPECT_EQ(Slurp(path), "first-1\n");
}

TEST_F(KeyFile, WhatOthersCouldReadIsNarrowedAndALinkIsRefused) {
    Spit(path, "planted\n");
    ::chmod(P("data/private").c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    std::string key;
    ASSERT_TRUE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [] { return std::string("new"); }, key));
    EXPECT_EQ(key, "planted");
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(Mode(P("data/private")), 0700);

    // A link in the key's place (to a file someone else can write) is neither read nor replaced.
    ::unlink(path.c_str());
    Spit(P("elsewhere"), "attacker's key\n");
    ASSERT_EQ(::symlink(P("elsewhere").c_str(), path.c_str()), 0);
    EXPECT_FALSE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [] { return std::string("new"); }, key));
    EXPECT_EQ(Slurp(P("elsewhere")), "attacker's key\n");
}

TEST_F(KeyFile, EmptyOrOversizedFilesAndAMissingMakerGiveNoKey) {
    std::string key;
    EXPECT_FALSE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [] { return std::string(); }, key));
    EXPECT_FALSE(test_support::Exists(path));
    Spit(path, "");
    EXPECT_FALSE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [] { return std::string("new"); }, key));
    Spit(path, std::string(300, 'k'));
    EXPECT_FALSE(orvan_platform::ReadOrMakeKeyFile(
        path, 256, [] { return std::string("new"); }, key));
    EXPECT_EQ(Slurp(path).size(), 300u);
}

TEST(SecretStore, ATestsStoreStandsInAndTheDesktopsComesBack) {
    bool saved = false;
    orvan_platform::SecretStoreOps ops{[] { return true; },
                                       [](const std::string& name, std::string& value) {
                                           value = "v:" + name;
                                           return true;
                                       },
                                       [&](const std::string&, const std::string&, const std::string&) {
                                           saved = true;
                                           return true;
                                       },
                                       [](const std::string& name) { return name == "k"; }};
    orvan_platform::SetSecretStore(&ops);
    std::string v;
    EXPECT_TRUE(orvan_platform::SecretStoreAvailable());
    EXPECT_TRUE(orvan_platform::SecretStoreLookup("k", v));
    EXPECT_EQ(v, "v:k");
    EXPECT_TRUE(orvan_platform::SecretStoreSave("k", "label", "x"));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(orvan_platform::SecretStoreRemove("k"));
    EXPECT_FALSE(orvan_platform::SecretStoreRemove("other"));
    orvan_platform::SetSecretStore(nullptr);
    // The tests run without a session bus (test_main.cpp): no store, and the program goes on without one.
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    EXPECT_FALSE(orvan_platform::SecretStoreAvailable());
    EXPECT_FALSE(orvan_platform::SecretStoreLookup("k", v));
    EXPECT_FALSE(orvan_platform::SecretStoreSave("k", "label", "x"));
    EXPECT_FALSE(orvan_platform::SecretStoreRemove("k"));
}

} // namespace
