// Reading a generated 100 KB page file (nested boxes, about 1500 elements with attributes) into the UI
// engine's XML tree, against libexpat building an equivalent tree (names, attributes, text) from the same
// bytes. Both trees are built and freed inside the timing.
//
// Needs libexpat (Debian libexpat1-dev).
#include <benchmark/benchmark.h>

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/skin/ui_xml.h"
#include "bench_pairs.h"

namespace {

const std::string& PageText() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\"?>\n<page id=\"main\" width=\"100%w\" height=\"100%h\">\n";
        int n = 0;
        // Each turn adds 10 elements and 28 attributes: the outer box with 4, then three rows of a
        // box with 2, a button with 5 and a label with 1. With the page itself, n turns give 1 +
        // 10n elements and 3 + 28n attributes. The size is tested between turns, so the text ends
        // slightly above 100 KB with its boxes closed.
        while (t.size() < 100 * 1024) {
            t += "  <box id=\"box" + std::to_string(n) + "\" layout=\"vertical\" padding=\"4\" margin=\"2\">\n";
            for (int i = 0; i < 3; ++i) {
                t += "    <box layout=\"horizontal\" background=\"#F0F0F0\">\n";
                t += "      <button id=\"b" + std::to_string(n) + "_" + std::to_string(i) +
                     "\" label=\"Press\" shortcut=\"ctrl+s\" command=\"accept\" fontSize=\"3hmpa\"/>\n";
                t += "      <label text=\"caption\">Some label text</label>\n";
                t += "    </box>\n";
            }
            t += "  </box>\n";
            ++n;
        }
        return t + "</page>\n";
    }();
    return text;
}

struct Counts {
    long elements = 0, attributes = 0;
};

// Counts the node itself and then its children, so the root is included, as in CountPeer.
void CountOurs(const TPDAUIEngineXml& node, Counts& c) {
    ++c.elements;
    c.attributes += node.GetAttributeCount();
    for (int i = 0; i < node.children.Count(); ++i)
        CountOurs(*node.children[i], c);
}

// With count false the tree is built and freed without being walked, which keeps the counting out
// of the timed runs and leaves both counts at zero. An element count of -1 marks a failed parse.
Counts ReadOurs(bool count) {
    // Parse gets a writable, zero-terminated copy, so the shared page text stays as it was for the
    // next run. The copying is part of the time.
    std::vector<char> text(PageText().begin(), PageText().end());
    text.push_back('\0');
    TPDAUIEngineXml root;
    Counts c;
    if (!root.Parse(text.data()))
        c.elements = -1;
    else if (count)
        CountOurs(root, c);
    return c;
}

// The peer's tree: the same content, one node per element.
struct PeerNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<PeerNode>> children;
};

// The root owns the whole tree; the open list only points at the elements not yet closed,
// innermost last. Nodes live on the heap, so these pointers stay good when a list of children
// grows.
struct PeerBuilder {
    std::unique_ptr<PeerNode> root;
    std::vector<PeerNode*> open;
};

void XMLCALL PeerStart(void* ctx, const XML_Char* name, const XML_Char** attrs) {
    auto& b = *static_cast<PeerBuilder*>(ctx);
    auto node = std::make_unique<PeerNode>();
    node->name = name;
    // expat passes names and values in turn and ends them with a null: "id", "main", null makes
    // one pair.
    for (int i = 0; attrs[i]; i += 2)
        node->attributes.emplace_back(attrs[i], attrs[i + 1]);
    // Taken before the move below, which leaves node empty.
    PeerNode* raw = node.get();
    // With nothing open, this is the document's outermost element.
    if (b.open.empty())
        b.root = std::move(node);
    else
        b.open.back()->children.push_back(std::move(node));
    b.open.push_back(raw);
}

void XMLCALL PeerEnd(void* ctx, const XML_Char*) {
    static_cast<PeerBuilder*>(ctx)->open.pop_back();
}

// The text is not zero-terminated and may come in several pieces for one element, so it is
// appended by length. The line breaks and indents between elements arrive here too and go to the
// enclosing one.
void XMLCALL PeerText(void* ctx, const XML_Char* s, int len) {
    auto& b = *static_cast<PeerBuilder*>(ctx);
    if (!b.open.empty()) b.open.back()->text.append(s, static_cast<size_t>(len));
}

void CountPeer(const PeerNode& node, Counts& c) {
    ++c.elements;
    c.attributes += static_cast<long>(node.attributes.size());
    for (const auto& child : node.children)
        CountPeer(*child, c);
}

Counts ReadExpat(bool count) {
    PeerBuilder b;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &b);
    XML_SetElementHandler(parser, PeerStart, PeerEnd);
    XML_SetCharacterDataHandler(parser, PeerText);
    // The final 1 says that no more input follows, so a document left unclosed counts as an error.
    const bool ok = XML_Parse(parser, PageText().data(), static_cast<int>(PageText().size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    Counts c;
    if (!ok || !b.root)
        c.elements = -1;
    else if (count)
        CountPeer(*b.root, c);
    return c;
}

void BM_UiXml_Tree(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadOurs(false).elements);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PageText().size()));
}

void BM_Expat_UiTree(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadExpat(false).elements);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PageText().size()));
}

BENCHMARK(BM_UiXml_Tree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Expat_UiTree)->Unit(benchmark::kMicrosecond);

// Reads the page once more on each side with counting on. Elements and attributes must both agree;
// the text is not compared.
const bool kPair = orvan_bench::Pair("UI XML tree, 100 KB page", "BM_UiXml_Tree", "BM_Expat_UiTree", "libexpat", [] {
    const Counts ours = ReadOurs(true);
    const Counts peer = ReadExpat(true);
    orvan_bench::Verdict v;
    v.same = ours.elements == peer.elements && ours.attributes == peer.attributes;
    v.detail = std::to_string(ours.elements) + "/" + std::to_string(peer.elements) + " elements, " +
               std::to_string(ours.attributes) + "/" + std::to_string(peer.attributes) + " attributes";
    return v;
});

} // namespace
