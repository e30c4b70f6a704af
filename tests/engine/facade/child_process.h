// Runs a test's body in a child process: the engine interface's end deletes engine singletons that are
// never made again, so every case that makes one gets a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace facade_test {

// The body's failures are printed by GoogleTest in the child; the parent expects a clean end: no failed
// check, no leak, no signal.
inline void EnHijo(const std::function<void()>& cuerpo) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        cuerpo();
        int salida = ::testing::Test::HasFailure() ? 1 : 0;
#if defined(__SANITIZE_ADDRESS__)
        if (__lsan_do_recoverable_leak_check()) salida |= 2;
#endif
        std::fflush(nullptr);
        ::_exit(salida);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFEXITED(estado)) << "the child ended by signal " << WTERMSIG(estado);
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: a check failed in the child; 2: the child leaked";
}

} // namespace facade_test
