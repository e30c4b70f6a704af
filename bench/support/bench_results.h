// What the benchmarks compare before they time anything, and the table they print afterwards. Each
// comparison pairs one of our benchmarks with a peer's on the same data; it first checks that both
// produce the same result (the verdict), and the table gives a ratio only for pairs whose verdict is
// "same". Plain C++: the benchmark programs (bench_main.cpp) and the checker's own test use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvan_bench {

// Whether ours and the peer produced the same result, and what was compared or how they differ. A pair
// whose two sides do different work (another format, a whole process against a call, a floor that is not a
// peer) is times_only: the table shows both times and "times only" instead of a ratio.
struct Verdict {
    bool same = false;
    std::string detail;
    bool times_only = false;
};

// The verdict, marked as one of a pair whose sides do different work (the table then gives no ratio).
inline Verdict TimesOnly(Verdict v) {
    v.times_only = true;
    return v;
}

// The same bytes (a digest, an unzipped stream, a text).
Verdict SameBytes(const std::string& what, const std::string& ours, const std::string& peer);

// Named counts that must agree exactly (points, elements, attributes, lines).
struct Count {
    std::string what;
    int64_t ours;
    int64_t peer;
};
Verdict SameCounts(const std::vector<Count>& counts);

// Two RGB565 frames of width x height pixels. A pixel of one frame agrees when the other frame has a
// pixel within `shift` rows and columns of it whose channels, scaled to 8 bits, are each at most
// channel_tolerance apart; the frames agree when at most max_differing pixels (of either frame)
// disagree. Two rasterizers place edges up to a pixel apart and estimate edge coverage differently,
// hence the allowances; a frame drawn wrongly (a tile cleared, a polygon missing) leaves whole
// regions without a match.
Verdict SamePixels565(const uint16_t* ours, const uint16_t* peer, int width, int height, int channel_tolerance,
                      int shift, size_t max_differing);

// Values (coordinates, numbers) that agree within tolerance, expressed in unit.
Verdict SameValues(const std::string& what, const double* ours, const double* peer, size_t n, double tolerance,
                   const char* unit);

// What a table row measures: time per run (seconds) or peak memory (bytes). Lower is better for both.
enum class Measure { kSeconds, kBytes };

// One formatted row of the table.
struct Row {
    std::string work;
    std::string ours;
    std::string peer;
    std::string ratio; // peer's median over ours: above 1 we are faster (or leaner); "-" without a ratio, "times
                       // only" for a pair whose sides do different work
    std::string same;  // "yes", or "NO: " and how the results differ, or why there is no verdict
};

// The comparisons of one benchmark program: the repetitions of both sides and the verdict of each
// pair, made into rows. One thread.
class PairTable {
public:
    void AddPair(const std::string& work, const std::string& peer_label, Measure measure = Measure::kSeconds);
    bool HasPair(const std::string& work) const;
    // One repetition's value of a side (seconds per run or peak bytes).
    void AddValue(const std::string& work, bool ours, double value);
    // A side that could not be measured (a tool missing, an error in the benchmark).
    void SetFailure(const std::string& work, bool ours, const std::string& why);
    void SetVerdict(const std::string& work, const Verdict& verdict);
    // The rows in the order the pairs were added. The ratio is the peer's median over ours, given
    // only when both sides were measured and the verdict says "same".
    std::vector<Row> Rows() const;

private:
    struct Side {
        std::vector<double> values;
        std::string failure;
    };
    struct Pair {
        std::string work;
        std::string peer_label;
        Measure measure;
        Side ours;
        Side peer;
        bool checked = false;
        Verdict verdict;
    };
    Pair* Find(const std::string& work);
    const Pair* Find(const std::string& work) const;
    std::vector<Pair> pairs_;
};

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// "412 ms", "3.1 s", "85 us"; "312 MiB".
std::string FormatValue(double value, Measure measure);

// The row name of a comparison of work against peer_label, given the works already registered: the work
// itself, or, when it is taken (the same work against another peer), the work followed by the peer in
// brackets, so that two peers never pool their times into one row.
std::string DistinctWork(const std::vector<std::string>& taken, const std::string& work, const std::string& peer_label);

// A rows file line: the five fields separated by tabs (tabs and line ends inside fields become
// blanks), and its header line.
std::string TableLine(const Row& row);
std::string TableHeader();

} // namespace orvan_bench
