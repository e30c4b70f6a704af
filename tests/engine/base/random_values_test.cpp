// Tests of the random values: text alphabet, byte counts, fresh values, the fallback generator against
// the C runtime's rand_r, and concurrent use.
#include "base/random_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/dstring.h"
#include "platform/random_platform.h"

// Judges random output by its shape and spread, because only the fallback generator has
// predictable values; that one is compared step by step with rand_r. Sample sizes keep chance
// failures negligible: with uniform draws, a given character is missing from 1600 of them with
// probability (31/32)^1600, about 1e-22. The last test pools the values of four threads to look
// for repeats.
TEST(RandomValues, TextUsesDigitsAndLettersAToV) {
    std::set<char> seen;
    for (int round = 0; round < 50; ++round) {
        DString t;
        Rand::RandomText(t, 32);
        ASSERT_EQ(t.strlen(), 32);
        for (int i = 0; i < 32; ++i) {
            char c = t.c_str()[i];
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V')) << c;
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 32u); // 1600 characters reach every one of the 32
}

TEST(RandomValues, BytesHaveTheirCountAndATerminator) {
    // The old content shows that a count of 0 empties the string rather than leaving it as it was.
    DString b("old text");
    Rand::RandomBytes(b, 0);
    EXPECT_STREQ(b.c_str(), "");
    Rand::RandomBytes(b, 16);
    // Random content may hold zero bytes, so strlen cannot measure it; the total must cover 16
    // bytes plus the terminator.
    EXPECT_GE(b.clentot(), 17);
    EXPECT_EQ(b.c_str()[16], 0);
    DString c;
    Rand::RandomBytes(c, 16);
    EXPECT_NE(0, std::memcmp(b.c_str(), c.c_str(), 16)); // two calls in the same second differ
}

TEST(RandomValues, SystemGeneratorFillsLargeBuffers) {
    std::vector<uint8_t> a(100000, 0), b(100000, 0);
    ASSERT_TRUE(orvan_platform::SystemRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(orvan_platform::SystemRandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    std::vector<int> counts(256, 0);
    for (uint8_t x : a)
        counts[x]++;
    for (int n : counts)
        EXPECT_GT(n, 250); // about 390 each
}

TEST(RandomValues, FallbackGeneratorIsTheRuntimeConstruction) {
    for (unsigned seed : {1u, 12345u, 0xDEADBEEFu, 1700000000u}) {
        unsigned expected_state = seed;
        // Both generators advance the state they are given, so the state is compared as well as
        // the result.
        uint32_t state = seed;
        for (int i = 0; i < 20; ++i) {
            int expected = rand_r(&expected_state);
            EXPECT_EQ(Rand::Congruencial(state), static_cast<uint32_t>(expected)) << seed << " " << i;
            EXPECT_EQ(state, expected_state);
        }
    }
}

TEST(RandomValues, ValuesAre31BitsAndConcurrentCallsAreSafe) {
    std::vector<std::thread> threads;
    // One set per thread, created before the threads start, so the inserts need no lock.
    std::vector<std::set<uint32_t>> sets(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&sets, t] {
            for (int i = 0; i < 2000; ++i) {
                uint32_t v = Rand::Valor();
                EXPECT_LT(v, 0x80000000u);
                sets[static_cast<size_t>(t)].insert(v);
                DString s;
                Rand::RandomText(s, 8);
            }
        });
    for (auto& th : threads)
        th.join();
    std::set<uint32_t> all;
    for (auto& s : sets)
        all.insert(s.begin(), s.end());
    // For 8000 uniform draws from 2^31 values about 0.015 repeats are expected; up to nine are
    // tolerated.
    EXPECT_GT(all.size(), 7990u);
}
