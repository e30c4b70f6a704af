// Result checks and the comparison table of the benchmarks (see bench_results.h).
#include "bench_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvan_bench {

namespace {

// Every argument is a double, so the format may use only floating-point conversions; arguments it
// does not name are ignored, and text beyond 159 characters is cut off.
std::string Printf(const char* format, double a, double b = 0.0, double c = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A channel of an RGB565 pixel scaled to 8 bits: 0 red, 1 green, 2 blue.
int Channel8(uint16_t pixel, int channel) {
    // The integer division truncates but keeps both ends exact: red 31 gives 255 and red 16 gives
    // 131. One step of red or blue moves the result by 8 or 9, one step of green by 4 or 5, so a
    // channel tolerance below 8 asks for equal red and blue.
    switch (channel) {
    case 0:
        return ((pixel >> 11) & 0x1F) * 255 / 31;
    case 1:
        return ((pixel >> 5) & 0x3F) * 255 / 63;
    default:
        return (pixel & 0x1F) * 255 / 31;
    }
}

// Tabs and line breaks become spaces because TableLine separates its cells with tabs and a row
// must stay on one line; a failure text could hold either.
std::string Clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

} // namespace

Verdict SameBytes(const std::string& what, const std::string& ours, const std::string& peer) {
    // The sizes are compared first because std::mismatch below is given no end for peer and would
    // read past a shorter one.
    if (ours.size() != peer.size())
        return {false, what + ": " + std::to_string(ours.size()) + " bytes against " + std::to_string(peer.size())};
    const auto differ = std::mismatch(ours.begin(), ours.end(), peer.begin());
    if (differ.first != ours.end())
        return {false, what + ": first difference at byte " + std::to_string(differ.first - ours.begin())};
    return {true, what + ": " + std::to_string(ours.size()) + " bytes alike"};
}

Verdict SameCounts(const std::vector<Count>& counts) {
    std::string alike;
    for (const Count& c : counts) {
        // The first differing count decides the verdict and is the only one named. An empty list
        // counts as the same, with an empty detail.
        if (c.ours != c.peer)
            return {false, c.what + ": " + std::to_string(c.ours) + " against " + std::to_string(c.peer)};
        if (!alike.empty()) alike += ", ";
        alike += std::to_string(c.ours) + " " + c.what;
    }
    return {true, alike};
}

namespace {

// The tolerance is inclusive and holds for each channel by itself; the differences are not added
// up.
bool Close565(uint16_t a, uint16_t b, int tolerance) {
    if (a == b) return true;
    for (int channel = 0; channel < 3; ++channel)
        if (std::abs(Channel8(a, channel) - Channel8(b, channel)) > tolerance) return false;
    return true;
}

// The pixels of a that have no close pixel in b within shift.
size_t Unmatched(const uint16_t* a, const uint16_t* b, int width, int height, int tolerance, int shift) {
    size_t count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t pixel = a[size_t(y) * size_t(width) + size_t(x)];
            // The same position is tried first, which settles most pixels of similar pictures
            // cheaply; only a miss searches the square of 2 * shift + 1 pixels a side around it.
            bool matched = Close565(pixel, b[size_t(y) * size_t(width) + size_t(x)], tolerance);
            for (int dy = -shift; dy <= shift && !matched; ++dy) {
                for (int dx = -shift; dx <= shift && !matched; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // Neighbours outside the picture are skipped, so a pixel at the border has
                    // fewer candidates.
                    if (u < 0 || v < 0 || u >= width || v >= height) continue;
                    matched = Close565(pixel, b[size_t(v) * size_t(width) + size_t(u)], tolerance);
                }
            }
            if (!matched) ++count;
        }
    }
    return count;
}

} // namespace

Verdict SamePixels565(const uint16_t* ours, const uint16_t* peer, int width, int height, int channel_tolerance,
                      int shift, size_t max_differing) {
    // Both directions are needed. If peer has one black dot on white and ours is all white, with a
    // shift of 1 each pixel of ours finds a white neighbour and counts 0, while the dot finds no
    // match and counts 1. The larger count is judged, not the sum.
    const size_t differing = std::max(Unmatched(ours, peer, width, height, channel_tolerance, shift),
                                      Unmatched(peer, ours, width, height, channel_tolerance, shift));
    const std::string text = std::to_string(differing) + " of " + std::to_string(size_t(width) * size_t(height)) +
                             " pixels without a match within " + std::to_string(shift) + " pixel and " +
                             std::to_string(channel_tolerance) + " of 255 (allowed " + std::to_string(max_differing) +
                             ")";
    return {differing <= max_differing, text};
}

Verdict SameValues(const std::string& what, const double* ours, const double* peer, size_t n, double tolerance,
                   const char* unit) {
    double worst = 0.0;
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = std::fabs(ours[i] - peer[i]);
        // A NaN on either side is a difference, never a match: it stays the worst.
        if (std::isnan(d) || d > worst) {
            worst = d;
            at = i;
            // Stopping here keeps the position of the first NaN in the text.
            if (std::isnan(d)) break;
        }
    }
    // A NaN compares false with any tolerance, so it makes the verdict false. With n = 0 the worst
    // stays 0.0.
    const bool same = worst <= tolerance;
    std::string text = what + ": largest difference " + Printf("%.3g", worst) + " " + unit;
    if (!same) text += " at " + std::to_string(at);
    text += " (allowed " + Printf("%.3g", tolerance) + " " + unit + ")";
    return {same, text};
}

// Works on its own copy, so the caller's order is kept. An even number of values gives the mean of
// the middle two: 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2.0;
}

// Times come in seconds and the unit follows the size: 0.0123 gives "12.3 ms".
std::string FormatValue(double value, Measure measure) {
    if (measure == Measure::kBytes) return Printf("%.0f MiB", value / (1024.0 * 1024.0));
    if (value >= 10.0) return Printf("%.1f s", value);
    if (value >= 1.0) return Printf("%.2f s", value);
    if (value >= 1e-3) return Printf("%.3g ms", value * 1e3);
    if (value >= 1e-6) return Printf("%.3g us", value * 1e6);
    return Printf("%.3g ns", value * 1e9);
}

std::string DistinctWork(const std::vector<std::string>& taken, const std::string& work,
                         const std::string& peer_label) {
    // The loop ends at the first free name: "work", then "work (peer)", then "work (peer 2)",
    // since n is already 3 on the second pass.
    std::string name = work;
    for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
        name = work + " (" + peer_label + (n > 2 ? " " + std::to_string(n - 1) : "") + ")";
    return name;
}

void PairTable::AddPair(const std::string& work, const std::string& peer_label, Measure measure) {
    // The work's name is the key: adding it again changes nothing, so the first label and measure
    // stay.
    if (Find(work)) return;
    Pair p;
    p.work = work;
    p.peer_label = peer_label;
    p.measure = measure;
    pairs_.push_back(std::move(p));
}

bool PairTable::HasPair(const std::string& work) const {
    return Find(work) != nullptr;
}

void PairTable::AddValue(const std::string& work, bool ours, double value) {
    // Values gather until Rows takes their median; a work that was never added is ignored.
    if (Pair* p = Find(work)) (ours ? p->ours : p->peer).values.push_back(value);
}

void PairTable::SetFailure(const std::string& work, bool ours, const std::string& why) {
    // A failure outranks values already gathered for that side, and a later failure replaces an
    // earlier one.
    if (Pair* p = Find(work)) (ours ? p->ours : p->peer).failure = why;
}

void PairTable::SetVerdict(const std::string& work, const Verdict& verdict) {
    if (Pair* p = Find(work)) {
        p->checked = true;
        p->verdict = verdict;
    }
}

std::vector<Row> PairTable::Rows() const {
    std::vector<Row> rows;
    for (const Pair& p : pairs_) {
        Row r;
        r.work = p.work;
        // The explicit std::string gives all three returns the same type, which the lambda's
        // deduced return type requires.
        auto side = [&p](const Side& s) {
            if (!s.failure.empty()) return "failed: " + s.failure;
            if (s.values.empty()) return std::string("not run");
            return FormatValue(Median(s.values), p.measure);
        };
        r.ours = side(p.ours);
        r.peer = p.peer_label + " " + side(p.peer);
        const bool measured =
            p.ours.failure.empty() && p.peer.failure.empty() && !p.ours.values.empty() && !p.peer.values.empty();
        if (!p.checked)
            r.same = "not checked";
        else if (p.verdict.same)
            r.same = "yes";
        else
            r.same = "NO: " + p.verdict.detail;
        const double ours = measured ? Median(p.ours.values) : 0.0;
        // A ratio appears only when both sides were measured and the check found the same result:
        // ours 1.5 s and peer 3.0 s give "2.00". The test for ours > 0.0 keeps out a division by
        // zero.
        r.ratio =
            measured && p.checked && p.verdict.same && ours > 0.0 ? Printf("%.2f", Median(p.peer.values) / ours) : "-";
        // Replaces only a computed ratio, so a failed or differing pair keeps its "-".
        if (p.checked && p.verdict.times_only && r.ratio != "-") r.ratio = "times only";
        rows.push_back(std::move(r));
    }
    return rows;
}

PairTable::Pair* PairTable::Find(const std::string& work) {
    for (Pair& p : pairs_)
        if (p.work == work) return &p;
    return nullptr;
}

const PairTable::Pair* PairTable::Find(const std::string& work) const {
    for (const Pair& p : pairs_)
        if (p.work == work) return &p;
    return nullptr;
}

std::string TableLine(const Row& row) {
    return Clean(row.work) + "\t" + Clean(row.ours) + "\t" + Clean(row.peer) + "\t" + Clean(row.ratio) + "\t" +
           Clean(row.same);
}

std::string TableHeader() {
    // Built by TableLine itself, so the header has the same separators and column order as the
    // rows.
    return TableLine({"work", "ours", "peer", "ratio (median)", "same result?"});
}

} // namespace orvan_bench
