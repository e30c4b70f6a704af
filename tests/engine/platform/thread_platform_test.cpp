// The calling thread's id: the kernel's id on every thread, also in the child of a fork after the parent
// asked for it.
#include "platform/thread_platform.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace {

uint32_t KernelId() {
    return static_cast<uint32_t>(gettid());
}

TEST(ThreadIds, EveryThreadGetsItsKernelIdAndKeepsIt) {
    const uint32_t main = orvan_platform::CurrentThreadId();
    EXPECT_EQ(main, KernelId());
    EXPECT_EQ(orvan_platform::CurrentThreadId(), main);
    uint32_t other = 0, kernel = 0;
    std::thread([&] {
        other = orvan_platform::CurrentThreadId();
        kernel = KernelId();
    }).join();
    EXPECT_EQ(other, kernel);
    EXPECT_NE(other, main);
}

TEST(ThreadIds, AForkedChildAsksForItsOwnId) {
    ASSERT_EQ(orvan_platform::CurrentThreadId(), KernelId());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(orvan_platform::CurrentThreadId() == KernelId() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child kept its parent's thread id";
}

} // namespace
