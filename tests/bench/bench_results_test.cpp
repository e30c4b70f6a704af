// The benchmarks' result checks and comparison table: a peer whose output is broken on purpose must
// get no ratio, whatever its times.
#include "bench_results.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orvan_bench::Count;
using orvan_bench::Measure;
using orvan_bench::PairTable;
using orvan_bench::Row;
using orvan_bench::Verdict;

// A wrong row count is a non-fatal failure here, so the empty case hands back a blank Row instead
// of reading rows[0] out of range.
Row OnlyRow(const PairTable& t) {
    const std::vector<Row> rows = t.Rows();
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? Row{} : rows[0];
}

// Times are added out of order on purpose. Sorted, ours are 0.10, 0.20, 0.30 and the peer's 0.40,
// 0.50, 0.90, so the medians give 0.50 / 0.20 = 2.50. Means would give 0.60 / 0.20 = 3.00, which
// the ratio check would catch.
PairTable TimedPair(const Verdict& verdict) {
    PairTable t;
    t.AddPair("digest", "tool");
    for (double s : {0.30, 0.10, 0.20})
        t.AddValue("digest", true, s);
    for (double s : {0.40, 0.50, 0.90})
        t.AddValue("digest", false, s);
    t.SetVerdict("digest", verdict);
    return t;
}

TEST(BenchResults, BrokenPeerOutputGivesNoRatio) {
    const std::string digest = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
    std::string broken = digest;
    // Flipping the lowest bit turns the '6' at zero-based index 7 into '7'. The length stays 40,
    // so the comparison of contents has to find it, not the length check.
    broken[7] ^= 1;

    const Row good = OnlyRow(TimedPair(orvan_bench::SameBytes("digest", digest, digest)));
    EXPECT_EQ(good.ratio, "2.50"); // medians 0.50 over 0.20
    EXPECT_EQ(good.same, "yes");
    EXPECT_EQ(good.ours, "200 ms");
    EXPECT_EQ(good.peer, "tool 500 ms");

    const Row bad = OnlyRow(TimedPair(orvan_bench::SameBytes("digest", digest, broken)));
    EXPECT_EQ(bad.ratio, "-");
    EXPECT_EQ(bad.same, "NO: digest: first difference at byte 7");
    EXPECT_EQ(bad.ours, "200 ms"); // the times are still shown

    // Dropping the first character leaves 39 of 40 bytes. The detail then gives the two lengths
    // instead of a first differing byte.
    const Row shorter = OnlyRow(TimedPair(orvan_bench::SameBytes("output", digest, digest.substr(1))));
    EXPECT_EQ(shorter.ratio, "-");
    EXPECT_EQ(shorter.same, "NO: output: 40 bytes against 39");
}

TEST(BenchResults, APairOfDifferentWorkShowsBothTimesAndNoRatio) {
    Verdict v{true, "another format"};
    v.times_only = true;
    const Row row = OnlyRow(TimedPair(v));
    EXPECT_EQ(row.ratio, "times only");
    EXPECT_EQ(row.ours, "200 ms");
    EXPECT_EQ(row.peer, "tool 500 ms");
    EXPECT_EQ(row.same, "yes");
    // A different result still says so, not "times only".
    v.same = false;
    // times_only is still set here, so this fixes the precedence: a mismatch outranks it.
    EXPECT_EQ(OnlyRow(TimedPair(v)).ratio, "-");
}

TEST(BenchResults, NoRatioWithoutVerdictOrWithAFailedSide) {
    // Both sides have a time but SetVerdict is not called. Without the verdict check the equal
    // times would give a ratio of 1.00.
    PairTable unchecked;
    unchecked.AddPair("w", "peer");
    unchecked.AddValue("w", true, 1.0);
    unchecked.AddValue("w", false, 1.0);
    EXPECT_EQ(OnlyRow(unchecked).ratio, "-");
    EXPECT_EQ(OnlyRow(unchecked).same, "not checked");

    // The times of both sides and an agreeing verdict are already in place, so the failure alone
    // must take away the ratio and replace the peer's median.
    PairTable failed = TimedPair({true, "alike"});
    failed.SetFailure("digest", false, "sha1sum missing");
    EXPECT_EQ(OnlyRow(failed).ratio, "-");
    EXPECT_EQ(OnlyRow(failed).peer, "tool failed: sha1sum missing");

    // The peer has neither a time nor a failure. An agreeing verdict must not turn the median of
    // an empty list, which is 0, into a ratio.
    PairTable not_run;
    not_run.AddPair("w", "peer");
    not_run.AddValue("w", true, 1.0);
    not_run.SetVerdict("w", {true, ""});
    EXPECT_EQ(OnlyRow(not_run).ratio, "-");
    EXPECT_EQ(OnlyRow(not_run).peer, "peer not run");
}

TEST(BenchResults, MemoryRowsInMebibytes) {
    PairTable t;
    t.AddPair("tree", "libxml2", Measure::kBytes);
    // With Measure::kBytes the values are byte counts, not seconds. The ratio is still peer over
    // ours: 600 / 300 = 2.00.
    t.AddValue("tree", true, 300.0 * 1024 * 1024);
    t.AddValue("tree", false, 600.0 * 1024 * 1024);
    t.SetVerdict("tree", {true, ""});
    EXPECT_EQ(OnlyRow(t).ours, "300 MiB");
    EXPECT_EQ(OnlyRow(t).ratio, "2.00");
}

// The shifts keep the top 5, 6 and 5 bits of red, green and blue. (200, 100, 50) becomes channel
// values 25, 25, 6, and (208, 104, 56) becomes 26, 26, 7, one step higher in each.
uint16_t Rgb565(int r, int g, int b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A 40 x 30 frame: the left part one colour, the right part another, split at column `edge`.
std::vector<uint16_t> TwoColours(int edge) {
    std::vector<uint16_t> f(40 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            f[size_t(y * 40 + x)] = x < edge ? Rgb565(200, 100, 50) : Rgb565(30, 60, 220);
    return f;
}

TEST(BenchResults, PixelsAgreeWithinTheStatedTolerance) {
    const std::vector<uint16_t> ours = TwoColours(20);
    struct Case {
        const char* name;
        std::vector<uint16_t> peer;
        bool same;
    } cases[] = {
        {"identical", TwoColours(20), true},
        {"the edge one column over", TwoColours(21), true},
        {"the edge two columns over", TwoColours(22), false},
        {"one channel step apart", {}, true},
        {"a region cleared", {}, false},
        {"a few stray pixels, up to the allowance", {}, true},
        {"one stray pixel too many", {}, false},
    };
    // Cases 3 to 6 have empty peers in the table and are filled here by index, so a new case must
    // not shift them. SamePixels565 gets a bare pointer and the size 40 x 30, so each peer needs
    // all 1200 pixels.
    cases[3].peer = ours;
    for (uint16_t& p : cases[3].peer)
        p = p == Rgb565(200, 100, 50) ? Rgb565(208, 104, 56) : p;
    cases[4].peer = ours;
    // 300 pixels are rows 0 to 6 and the left half of row 7, far more than a few strays.
    for (size_t i = 0; i < 300; ++i)
        cases[4].peer[i] = 0;
    cases[5].peer = ours;
    cases[6].peer = ours;
    // The strays sit in column 5 of rows 0, 7, 14, 21 and 28, apart from each other. Their count
    // equals the last argument of SamePixels565 below.
    for (int k = 0; k < 5; ++k) {
        cases[5].peer[size_t(k * 7 * 40 + 5)] = Rgb565(255, 255, 255);
        cases[6].peer[size_t(k * 7 * 40 + 5)] = Rgb565(255, 255, 255);
    }
    // The sixth stray, in the other colour's part, is the sole difference between case 6 and case
    // 5.
    cases[6].peer[size_t(29 * 40 + 35)] = Rgb565(255, 255, 255);
    for (const Case& c : cases) {
        const Verdict v = orvan_bench::SamePixels565(ours.data(), c.peer.data(), 40, 30, 8, 1, 5);
        EXPECT_EQ(v.same, c.same) << c.name << ": " << v.detail;
    }
}

TEST(BenchResults, CoordinatesWithinAMillimetre) {
    // The tolerance passed below is 1e-3: a shift of 0.0009 stays inside it and 0.002 falls
    // outside. Comparisons with NaN are false, so a check that merely looked for a difference
    // above the tolerance would accept the last case.
    const double ours[] = {500000.0, 4649776.2241, 5.5};
    struct Case {
        const char* name;
        double peer[3];
        bool same;
    } cases[] = {
        {"equal", {500000.0, 4649776.2241, 5.5}, true},
        {"0.9 mm apart", {500000.0009, 4649776.2241, 5.5}, true},
        {"2 mm apart", {500000.0, 4649776.2261, 5.5}, false},
        {"not a number", {500000.0, std::numeric_limits<double>::quiet_NaN(), 5.5}, false},
    };
    for (const Case& c : cases) {
        const Verdict v = orvan_bench::SameValues("easting, northing", ours, c.peer, 3, 1e-3, "m");
        EXPECT_EQ(v.same, c.same) << c.name << ": " << v.detail;
    }
}

TEST(BenchResults, CountsMustAgreeExactly) {
    EXPECT_TRUE(orvan_bench::SameCounts({{"elements", 5, 5}, {"attributes", 2, 2}}).same);
    // The elements agree, so the detail must name the attributes, the first count that differs.
    const Verdict v = orvan_bench::SameCounts({{"elements", 5, 5}, {"attributes", 2, 3}});
    EXPECT_FALSE(v.same);
    EXPECT_EQ(v.detail, "attributes: 2 against 3");
}

TEST(BenchResults, MedianOfOddAndEvenCounts) {
    EXPECT_EQ(orvan_bench::Median({3, 1, 2}), 2);
    // An even count takes the mean of the two middle values, 2 and 3 after sorting. An empty list
    // gives 0 rather than reading an element.
    EXPECT_EQ(orvan_bench::Median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(orvan_bench::Median({}), 0);
}

TEST(BenchResults, TableLinesKeepTheirFiveFields) {
    // A tab or line break inside a field would add a column or a row to the table, so each becomes
    // a space and the line keeps its four separators.
    const std::string line = orvan_bench::TableLine({"a\tb", "1 ms", "p\n2 ms", "0.50", "yes"});
    EXPECT_EQ(line, "a b\t1 ms\tp 2 ms\t0.50\tyes");
}

// The same work against a second peer must get a row of its own: sharing the name would pool both
// peers' repetitions into one median.
TEST(BenchResults, TheSameWorkAgainstAnotherPeerGetsItsOwnRow) {
    using orvan_bench::DistinctWork;
    std::vector<std::string> taken;
    // Each name is stored before the next call, because DistinctWork compares with those already
    // taken. The first keeps the plain name, the second adds its peer, and the repeated peer also
    // gets a number.
    for (const char* peer : {"libjsoncpp", "RapidJSON", "RapidJSON"})
        taken.push_back(DistinctWork(taken, "JSON walk", peer));
    EXPECT_EQ(taken, (std::vector<std::string>{"JSON walk", "JSON walk (RapidJSON)", "JSON walk (RapidJSON 2)"}));

    PairTable t;
    for (size_t i = 0; i < 2; ++i) {
        t.AddPair(taken[i], i == 0 ? "libjsoncpp" : "RapidJSON");
        t.AddValue(taken[i], true, 0.03);
        // The ratios are 0.15 / 0.03 = 5.00 and 0.008 / 0.03 = 0.27 after rounding. A value below
        // 1 means that the peer was faster.
        t.AddValue(taken[i], false, i == 0 ? 0.15 : 0.008);
        t.SetVerdict(taken[i], {true, "alike"});
    }
    const std::vector<Row> rows = t.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ratio, "5.00");
    EXPECT_EQ(rows[1].ratio, "0.27");
}

} // namespace
