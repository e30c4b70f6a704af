// The tests' one bounded wait for work on another thread: poll a condition until it holds or the bound
// passes, never a bare sleep. Tests of threads, downloads and deferred calls use it.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Polls done() every step until it answers true or bound has passed; answers done()'s last answer, so
// a caller asserts on it. done() may do work of its own (run the deferred calls, say) on each round.
template <class F>
bool WaitUntil(F done, std::chrono::milliseconds bound = std::chrono::seconds(20),
               std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace test_support
