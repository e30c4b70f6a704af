// Parsing a 5 MB service answer (10,000 remote-data results) and reading every member, with the engine's
// JSON tree against libjsoncpp and RapidJSON (the bound). All three must count the same members and the
// same sum of "Size" before anything is timed.
//
// Needs libjsoncpp and RapidJSON (Debian libjsoncpp-dev, rapidjson-dev).
#include <benchmark/benchmark.h>

#include <json/json.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_pairs.h"
#include "online/json_item.h"

namespace {

// Builds one synthetic JSON text on the first call and hands the same static string to all three
// parsers. Ours, Jsoncpp and Rapid each parse it into a fresh tree, run their own recursive walker
// over it and return the totals by value, so a timed iteration covers parsing, walking and freeing
// the tree. The benchmark loops and the checks given to Pair call these same functions, so what is
// compared is also what is timed.
const std::string& Answer() {
    static const std::string text = [] {
        std::string s = "{\"Status\":\"OK\",\"Count\":10000,\"Results\":[";
        char item[600];
        for (int i = 0; i < 10000; i++) {
            std::snprintf(item, sizeof item,
                          "%s{\"Id\":\"r%06d\",\"Name\":\"Trail map %d of the valley \\u00e9\",\"Provider\":\"prov%d\","
                          "\"Type\":\"map\",\"Size\":%d,\"Lat\":%.6f,\"Lon\":%.6f,\"Zoom\":[10,11,12,13,14],"
                          "\"Free\":%s,\"Updated\":\"2024-05-%02dT10:00:00Z\",\"Description\":\"A generated "
                          "description of the area number %d, with enough text to look like a real answer.\","
                          "\"Url\":\"https://data.example/files/r%06d.zip\",\"Extra\":null}",
                          i ? "," : "", i, i, i % 17, 1000 + i * 37, 42.0 + i * 1e-4, 1.5 + i * 1e-4,
                          i % 3 ? "true" : "false", 1 + i % 28, i, i);
            s += item;
        }
        s += "]}";
        return s;
    }();
    return text;
}

// The root is not counted. Each result adds 19 (itself, its 13 members, the 5 numbers in Zoom), so
// with the 3 top-level members a full walk gives 190,003. The sizes add up to 10,000 * 1000 + 37 *
// 49,995,000 = 1,859,815,000.
struct Walk {
    int64_t members = 0;
    int64_t size = 0;
};

void WalkOurs(const TJsonItem* n, Walk& w) {
    for (const TJsonItem* c = n->Hijo(); c; c = c->Siguiente()) {
        ++w.members;
        // Array elements come through here too, so Nombre() must give them a terminated string,
        // not null.
        if (std::string_view(c->Nombre()) == "Size") w.size += c->ValorInt();
        WalkOurs(c, w);
    }
}

Walk Ours() {
    TJsonItem root;
    Walk w;
    // A failed parse leaves both totals at 0, which cannot match a peer that read the text.
    if (root.Parse(Answer().data(), Answer().size())) WalkOurs(&root, w);
    return w;
}

void WalkJsoncpp(const Json::Value& v, Walk& w) {
    // Scalars and null take neither branch, which ends the recursion; the caller has already
    // counted them.
    if (v.isObject()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            ++w.members;
            if (it.name() == "Size") w.size += it->asInt64();
            WalkJsoncpp(*it, w);
        }
    } else if (v.isArray()) {
        for (const Json::Value& e : v) {
            ++w.members;
            WalkJsoncpp(e, w);
        }
    }
}

Walk Jsoncpp() {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    Walk w;
    if (reader->parse(Answer().data(), Answer().data() + Answer().size(), &root, nullptr)) WalkJsoncpp(root, w);
    return w;
}

void WalkRapid(const rapidjson::Value& v, Walk& w) {
    if (v.IsObject()) {
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            ++w.members;
            if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == "Size")
                w.size += it->value.GetInt64();
            WalkRapid(it->value, w);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) {
            ++w.members;
            WalkRapid(e, w);
        }
    }
}

Walk Rapid() {
    rapidjson::Document d;
    // This overload copies strings into the document instead of decoding in place, so the shared
    // text stays intact for the next iteration.
    d.Parse(Answer().data(), Answer().size());
    Walk w;
    if (!d.HasParseError()) WalkRapid(d, w);
    return w;
}

void BM_JsonAnswer_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Answer().size()));
}
void BM_JsonAnswer_Jsoncpp(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Jsoncpp());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Answer().size()));
}
void BM_JsonAnswer_RapidJson(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Rapid());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Answer().size()));
}

BENCHMARK(BM_JsonAnswer_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonAnswer_Jsoncpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonAnswer_RapidJson)->Unit(benchmark::kMillisecond);

orvan_bench::Verdict SameWalk(const Walk& ours, const Walk& peer) {
    return orvan_bench::SameCounts({{"members", ours.members, peer.members}, {"sum of Size", ours.size, peer.size}});
}

// Initialised at program start, after the registrations above, whose names these strings repeat.
// Because of the &&, the second Pair call runs only if the first returns true.
const bool kPairs =
    orvan_bench::Pair("JSON answer of 5 MB, parsed and walked", "BM_JsonAnswer_Ours", "BM_JsonAnswer_Jsoncpp",
                      "libjsoncpp", [] { return SameWalk(Ours(), Jsoncpp()); }) &&
    orvan_bench::Pair("JSON answer of 5 MB, parsed and walked", "BM_JsonAnswer_Ours", "BM_JsonAnswer_RapidJson",
                      "RapidJSON (bound)", [] { return SameWalk(Ours(), Rapid()); });

} // namespace
