// Listing a remote-data answer of 10,000 results the way the data tree lists a provider: the answer read
// into notifications and items, then the details of every listed item written into its element. Paired
// with the engine's JSON parse of the same answer alone, the part of the work that is not the listing's
// (the parse itself is compared with libjsoncpp by json_answer_bench). Both sides must see the same
// number of results before anything is timed. The results carry no picture addresses: the pictures an
// element asks for are the download thread's work, not the listing's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_pairs.h"
#include "model/elements/element_vector.h"
#include "model/elements/list_element.h"
#include "online/json_item.h"
#include "online/remote_data.h"
#include "online/remote_elements.h"

namespace {

constexpr int kResults = 10000;
constexpr const char* kProvider = "trails";

const std::string& Answer() {
    static const std::string text = [] {
        std::string s = "{\"DownloadDataRestults\":{\"Notifications\":[{\"Title\":\"News\",\"Description\":"
                        "\"New trails this week\"}],\"Results\":[";
        char item[700];
        for (int i = 0; i < kResults; i++) {
            std::snprintf(item, sizeof item,
                          "%s{\"Id\":\"r%06d\",\"Name\":\"Trail %d of the valley\",\"Type\":\"%s\",\"Size\":%d,"
                          "\"Lat\":%.6f,\"Lon\":%.6f,\"File\":\"trail%d.gpx\",\"Description\":\"A generated trail "
                          "number %d with enough words to look like a real description.\",\"Author\":\"someone\","
                          "\"Distance\":\"%d km\",\"Duration\":\"3 h\",\"Circular\":%s,\"Rating\":\"4\"}",
                          i ? "," : "", i, i, i % 50 == 0 ? "Folder" : "track", 1000 + i * 37, 42.0 + i * 1e-4,
                          1.5 + i * 1e-4, i, i, 1 + i % 40, i % 2 ? "true" : "false");
            s += item;
        }
        s += "]}}";
        return s;
    }();
    return text;
}

// A client whose provider list holds the one provider of the answers (no network request is made).
TDownloadRemoteData& Client() {
    static TDownloadRemoteData* c = [] {
        auto* d = new TDownloadRemoteData;
        DString error;
        d->DownloadDataProvidersReceived(
            true, DString("{\"DownloadDataProviders\":{\"Providers\":[{\"Id\":\"trails\",\"Name\":\"Trails\"}]}}"),
            error);
        return d;
    }();
    return *c;
}

// The listing: elements made, then each one's details; answers the count of items whose details were found.
int64_t List() {
    TDownloadRemoteData& c = Client();
    TVectorElementosGPS out(64, 64, true);
    DString error;
    if (!c.LeeRespuestaDatos(DString(Answer().c_str()), out, error)) return -1;
    // Each listed result (folders too) gets the details the tree's element shows.
    int64_t detallados = 0;
    for (int i = 0; i < out.Count(); i++) {
        auto* listado = dynamic_cast<TListElement*>(out[i]);
        if (!listado || listado->tipo_lista == TDownloadRemoteData::kNotificacion) continue;
        TRemoteElement e(nullptr);
        e.texto1 = listado->texto1;
        if (c.GetDataDetails(kProvider, e.texto1.c_str(), &e, true, error)) ++detallados;
    }
    return detallados;
}

int64_t ParseOnly() {
    TJsonItem root;
    if (!root.Parse(Answer().data(), Answer().size())) return -1;
    const TJsonItem* r = root.GetObjectItem("DownloadDataRestults");
    const TJsonItem* res = r ? r->GetObjectItem("Results") : nullptr;
    int64_t n = 0;
    for (const TJsonItem* c = res ? res->Hijo() : nullptr; c; c = c->Siguiente())
        ++n;
    return n;
}

void BM_RemoteListing_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(List());
    state.counters["results"] = kResults;
}
void BM_RemoteListing_ParseAlone(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseOnly());
}

BENCHMARK(BM_RemoteListing_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoteListing_ParseAlone)->Unit(benchmark::kMillisecond);

const bool kPair = orvan_bench::Pair(
    "Remote-data answer of 10,000 results listed with the details of each", "BM_RemoteListing_Ours",
    "BM_RemoteListing_ParseAlone", "the JSON parse alone", [] {
        return orvan_bench::TimesOnly(orvan_bench::SameCounts({{"results with details", List(), ParseOnly()}}));
    });

} // namespace
