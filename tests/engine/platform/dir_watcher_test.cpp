// Tests of the folder change notices: files added, deleted, written and renamed reach the watcher once
// per dispatch, on the dispatching thread; unwatched and stopped folders stay quiet; a folder that cannot
// be watched is refused. Every wait is bounded: the dispatch waits on the notice itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/dir_watcher.h"
#include "test_support/temp_folder.h"

namespace {

// Generous bound for a notice that must come; short one for one that must not.
constexpr int kEspera = 5000;
constexpr int kSilencio = 50;

struct Contador : TDirWatcher {
    int avisos = 0;
    std::thread::id hilo;
    void DirModificat() override {
        ++avisos;
        hilo = std::this_thread::get_id();
    }
};

class DirWatcherTest : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // Notices left from an earlier test are drained.
        while (TDirWatcher::Despacha(0) > 0) {
        }
    }
};

TEST_F(DirWatcherTest, AddedAndDeletedFilesReachTheWatcherOnTheDispatchingThread) {
    Contador c;
    ASSERT_TRUE(c.Vigila(dir));
    EXPECT_TRUE(c.Vigilando());
    EXPECT_EQ(TDirWatcher::Despacha(kSilencio), 0);
    test_support::Spit(P("a.jpg"), "x");
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 1);
    EXPECT_EQ(c.avisos, 1);
    EXPECT_EQ(c.hilo, std::this_thread::get_id());
    // A deletion and an addition queued together make one notice.
    ASSERT_EQ(std::remove(P("a.jpg").c_str()), 0);
    test_support::Spit(P("b.jpg"), "y");
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 1);
    EXPECT_EQ(c.avisos, 2);
    ASSERT_EQ(std::rename(P("b.jpg").c_str(), P("c.jpg").c_str()), 0);
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 1);
    EXPECT_EQ(c.avisos, 3);
}

TEST_F(DirWatcherTest, ANoticeFromAnotherThreadEndsTheWait) {
    Contador c;
    ASSERT_TRUE(c.Vigila(dir));
    std::thread escritor([&] { test_support::Spit(P("late.jpg"), "z"); });
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 1);
    escritor.join();
    EXPECT_EQ(c.avisos, 1);
}

TEST_F(DirWatcherTest, TwoWatchersOfOneFolderAreBothTold) {
    Contador a, b, otro;
    ASSERT_TRUE(a.Vigila(dir));
    ASSERT_TRUE(b.Vigila(dir));
    const std::string sub = folder.MakeFolder("sub");
    ASSERT_TRUE(otro.Vigila(sub));
    test_support::Spit(P("one.jpg"), "1");
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 2);
    EXPECT_EQ(a.avisos, 1);
    EXPECT_EQ(b.avisos, 1);
    EXPECT_EQ(otro.avisos, 0); // "sub" itself was created before its watch; nothing inside changed
    // One of them stops: the other still hears.
    b.DejaDeVigilar();
    test_support::Spit(P("two.jpg"), "2");
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 1);
    EXPECT_EQ(a.avisos, 2);
    EXPECT_EQ(b.avisos, 1);
}

TEST_F(DirWatcherTest, FlagClearMissingFolderAndFileAreNotWatched) {
    Contador sin_bandera;
    sin_bandera.vigilar = 0;
    EXPECT_FALSE(sin_bandera.Vigila(dir));
    Contador c;
    EXPECT_FALSE(c.Vigila(P("missing")));
    test_support::Spit(P("plain.txt"), "t");
    EXPECT_FALSE(c.Vigila(P("plain.txt")));
    EXPECT_FALSE(c.Vigilando());
}

TEST_F(DirWatcherTest, AWatcherDestroyedBeforeTheDispatchIsNotTold) {
    {
        Contador c;
        ASSERT_TRUE(c.Vigila(dir));
        test_support::Spit(P("gone.jpg"), "g");
    }
    EXPECT_EQ(TDirWatcher::Despacha(kSilencio), 0);
}

TEST_F(DirWatcherTest, SymbolicLinkToTheFolderIsNotFollowed) {
    const std::string real = folder.MakeFolder("real");
    ASSERT_EQ(symlink(real.c_str(), P("link").c_str()), 0);
    Contador c;
    EXPECT_FALSE(c.Vigila(P("link")));
}

} // namespace
