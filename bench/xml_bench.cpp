// Reading a generated 100 MB GPX track (about 800,000 points) with the engine's XML reader against
// the peers that do the same job: streaming through callbacks against libexpat, and reading a whole
// tree then freeing it against libxml2 (xmlReadFile with XML_PARSE_NOBLANKS, xmlFreeDoc). Both streaming
// consumers do the same work: they count the elements and attributes and add up the latitude,
// longitude and elevation of every point as numbers. The tree comparisons count the elements and attributes of both
// trees. The peak resident memory of each reader is compared too, each in a child process of its own.
//
// Needs libexpat and libxml2 (Debian libexpat1-dev, libxml2-dev).
#include <benchmark/benchmark.h>

#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/xml.h"
#include "bench_pairs.h"

namespace {

constexpr int64_t kFileBytes = 100LL * 1024 * 1024;

// The GPX file, written on first use and removed when the program ends.
struct BenchGpx {
    BenchGpx() {
        path = orvan_bench::TempFile("track.gpx");
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return;
        bytes =
            std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                              "  <trk>\n    <name>Bench &amp; track</name>\n    <trkseg>\n");
        for (points = 0; bytes < kFileBytes; ++points) {
            const double lat = 47.0 + (points % 100000) * 1e-6;
            const double lon = 8.0 + (points % 77777) * 1e-6;
            const int s = static_cast<int>(points % 86400);
            bytes += std::fprintf(out,
                                  "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
                                  "        <time>2020-06-01T%02d:%02d:%02dZ</time>\n      </trkpt>\n",
                                  lat, lon, 400.0 + (points % 1000) * 0.1, s / 3600, s / 60 % 60, s % 60);
        }
        bytes += std::fprintf(out, "    </trkseg>\n  </trk>\n</gpx>\n");
        std::fclose(out);
    }
    std::string path;
    int64_t points = 0;
    int64_t bytes = 0;
};

const BenchGpx& Gpx() {
    static const BenchGpx file;
    return file;
}

// What both streaming consumers gather.
struct Gathered {
    int64_t elements = 0;
    int64_t attributes = 0;
    int64_t points = 0;
    double sum = 0.0;
};

orvan_bench::Verdict SameGathered(const Gathered& ours, const Gathered& peer) {
    orvan_bench::Verdict v = orvan_bench::SameCounts({{"elements", ours.elements, peer.elements},
                                                      {"attributes", ours.attributes, peer.attributes},
                                                      {"points", ours.points, peer.points}});
    if (!v.same) return v;
    const orvan_bench::Verdict sum =
        orvan_bench::SameValues("sum of the coordinates and elevations", &ours.sum, &peer.sum, 1, 0.0, "");
    return sum.same ? v : sum;
}

// ---- The engine's reader, streaming: every element claimed, its attributes and children handed over

// The declaration "<?xml ...?>" comes here too; it is no element, and left unclaimed.
int32_t StartElement(void* ctx, int32_t, TItemXML* node) {
    if (node->declaracion) return 0;
    ++static_cast<Gathered*>(ctx)->elements;
    return 1;
}

void ElementComplete(void* ctx, int32_t, TItemXML* node, bool*, int32_t, int32_t) {
    auto& g = *static_cast<Gathered*>(ctx);
    if (node->de_atributo) ++g.attributes;
    const char* name = node->nom.c_str();
    if (std::strcmp(name, "lat") == 0) {
        ++g.points;
        g.sum += std::atof(node->valor.c_str());
    } else if (std::strcmp(name, "lon") == 0 || std::strcmp(name, "ele") == 0) {
        g.sum += std::atof(node->valor.c_str());
    }
}

Gathered ReadStreaming() {
    Gathered g;
    TParserXML p;
    p.contexto = &g;
    p.inicio_elemento = StartElement;
    p.elemento_completo = ElementComplete;
    TItemXML root;
    DString error;
    if (!p.Lee_Fichero(Gpx().path.c_str(), root, &error)) g.elements = -1;
    return g;
}

// ---- The engine's reader, a whole tree ----

void CountTree(const TItemXML& node, Gathered& g) {
    if (node.de_atributo)
        ++g.attributes;
    else if (!node.nom.IsEmpty())
        ++g.elements;
    if (node.nom == "trkpt") ++g.points;
    for (int i = 0; i < node.Numero_Items(); ++i)
        if (node.Existe_Item(i)) CountTree(node.Item(i), g);
}

// Reads the tree and frees it; the counts when asked.
void ReadTree(Gathered* counts) {
    auto root = std::make_unique<TItemXML>();
    TParserXML p;
    DString error;
    const bool ok = p.Lee_Fichero(Gpx().path.c_str(), *root, &error);
    if (counts) {
        if (ok)
            CountTree(*root, *counts);
        else
            counts->elements = -1;
    }
}

// ---- libexpat, streaming ----

struct ExpatConsumer {
    Gathered g;
    bool in_ele = false;
    std::string text;
};

void XMLCALL ExpatStart(void* ctx, const XML_Char* name, const XML_Char** attrs) {
    auto& c = *static_cast<ExpatConsumer*>(ctx);
    ++c.g.elements;
    for (int i = 0; attrs[i]; i += 2) {
        ++c.g.attributes;
        if (std::strcmp(attrs[i], "lat") == 0) {
            ++c.g.points;
            c.g.sum += std::atof(attrs[i + 1]);
        } else if (std::strcmp(attrs[i], "lon") == 0) {
            c.g.sum += std::atof(attrs[i + 1]);
        }
    }
    if (std::strcmp(name, "ele") == 0) {
        c.in_ele = true;
        c.text.clear();
    }
}

void XMLCALL ExpatEnd(void* ctx, const XML_Char* name) {
    auto& c = *static_cast<ExpatConsumer*>(ctx);
    if (c.in_ele && std::strcmp(name, "ele") == 0) {
        c.g.sum += std::atof(c.text.c_str());
        c.in_ele = false;
    }
}

void XMLCALL ExpatText(void* ctx, const XML_Char* s, int len) {
    auto& c = *static_cast<ExpatConsumer*>(ctx);
    if (c.in_ele) c.text.append(s, static_cast<size_t>(len));
}

Gathered ReadExpat() {
    ExpatConsumer c;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &c);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    FILE* f = std::fopen(Gpx().path.c_str(), "rb");
    bool ok = f != nullptr;
    constexpr int kChunk = 64 * 1024;
    while (ok) {
        void* buf = XML_GetBuffer(parser, kChunk);
        const size_t n = std::fread(buf, 1, kChunk, f);
        ok = XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_OK;
        if (n == 0) break;
    }
    if (f) std::fclose(f);
    XML_ParserFree(parser);
    if (!ok) c.g.elements = -1;
    return c.g;
}

// ---- libxml2, a whole tree ----

void CountXml2(const xmlNode* node, Gathered& g) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        ++g.elements;
        if (xmlStrEqual(node->name, BAD_CAST "trkpt")) ++g.points;
        for (const xmlAttr* a = node->properties; a; a = a->next)
            ++g.attributes;
        // A namespace declaration is an attribute to the engine's reader.
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
            ++g.attributes;
        CountXml2(node->children, g);
    }
}

void ReadXml2(Gathered* counts) {
    // Without the whitespace-only text nodes between elements, which the engine's tree does not keep either.
    xmlDocPtr doc = xmlReadFile(Gpx().path.c_str(), nullptr, XML_PARSE_HUGE | XML_PARSE_NOBLANKS);
    if (counts) {
        if (doc)
            CountXml2(xmlDocGetRootElement(doc), *counts);
        else
            counts->elements = -1;
    }
    xmlFreeDoc(doc);
}

// ---- Benchmarks ----

void Report(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * Gpx().bytes);
}

void BM_Orvan_Streaming(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadStreaming().sum);
    Report(state);
}

void BM_Expat_Streaming(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadExpat().sum);
    Report(state);
}

// The tree is read and freed inside the timing: a reader that builds fast and frees slowly pays.
void BM_Orvan_Tree(benchmark::State& state) {
    for (auto _ : state)
        ReadTree(nullptr);
    Report(state);
}

void BM_Libxml2_Tree(benchmark::State& state) {
    for (auto _ : state)
        ReadXml2(nullptr);
    Report(state);
}

BENCHMARK(BM_Orvan_Streaming)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Expat_Streaming)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Orvan_Tree)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libxml2_Tree)->Unit(benchmark::kMillisecond)->Iterations(1);

// The checks, each run once: the time and the memory comparison share them.
orvan_bench::Verdict SameStreaming() {
    static const orvan_bench::Verdict v = SameGathered(ReadStreaming(), ReadExpat());
    return v;
}

orvan_bench::Verdict SameTree() {
    static const orvan_bench::Verdict v = [] {
        Gathered ours;
        Gathered peer;
        ReadTree(&ours);
        ReadXml2(&peer);
        return orvan_bench::SameCounts({{"elements", ours.elements, peer.elements},
                                        {"attributes", ours.attributes, peer.attributes},
                                        {"points", ours.points, peer.points}});
    }();
    return v;
}

const bool kPairs =
    orvan_bench::Pair("XML streaming, 100 MB GPX", "BM_Orvan_Streaming", "BM_Expat_Streaming", "libexpat",
                      SameStreaming) &&
    orvan_bench::Pair("XML tree read and freed, 100 MB GPX", "BM_Orvan_Tree", "BM_Libxml2_Tree", "libxml2", SameTree) &&
    orvan_bench::PeakMemory(
        "XML streaming peak memory", [] { ReadStreaming(); }, [] { ReadExpat(); }, "libexpat", SameStreaming) &&
    orvan_bench::PeakMemory(
        "XML tree peak memory", [] { ReadTree(nullptr); }, [] { ReadXml2(nullptr); }, "libxml2", SameTree);

} // namespace
