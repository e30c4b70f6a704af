// Restyling a page description: a generated tree of 300 nodes (boxes three deep holding labels and
// buttons, with ids and classes) and a sheet of 400 rules, most of them descendant selectors of three
// levels, as a large skin's sheets give. Every page read from XML goes through this before its elements
// are made, so it counts in the time a page takes to open; the aim is under 5 ms on one core. No peer
// library implements this rule model, so the run reports our time alone, with the time per node.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/skin/style_sheet.h"
#include "app/uiengine/skin/ui_xml.h"

namespace {

constexpr int kNodes = 300;
constexpr int kRules = 400;

// Sections of a box holding a box of labels and buttons, until the page holds kNodes nodes.
std::string PageText() {
    std::string text = "<page id=\"pageBench\">";
    int nodes = 1;
    for (int s = 0; nodes < kNodes; ++s) {
        text +=
            "<box id=\"s" + std::to_string(s) + "\" class=\"section\"><box class=\"row" + std::to_string(s % 7) + "\">";
        nodes += 2;
        for (int i = 0; i < 8 && nodes < kNodes; ++i, ++nodes)
            text += i % 2 ? "<button id=\"b" + std::to_string(s * 8 + i) + "\" class=\"c" + std::to_string(i) + "\"/>"
                          : "<label class=\"c" + std::to_string(i) + "\"/>";
        text += "</box></box>";
    }
    return text + "</page>";
}

std::string SheetText() {
    std::string text = "$accent: #FF8000;\n";
    for (int r = 0; r < kRules; ++r) {
        const std::string n = std::to_string(r % 40);
        switch (r % 4) {
        case 0:
            text += "box#s" + n + " box.row" + std::to_string(r % 7) + " label { fontSize:" + n + "; }\n";
            break;
        case 1:
            text += "page box.section button.c" + std::to_string(r % 8) + " { background:$accent; }\n";
            break;
        case 2:
            text += "box box label.c" + std::to_string(r % 8) + ":Landscape { color:#0000" + n + "; }\n";
            break;
        default:
            text += "#b" + n + ", label.c" + std::to_string(r % 8) + " { margin:" + n + " !important; }\n";
        }
    }
    return text;
}

void BM_RestylePageTree(benchmark::State& state) {
    TPDAUIEngineStyleSheet sheet;
    sheet.Parse(SheetText().c_str());
    const std::string page = PageText();
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = page;
        auto root = std::make_unique<TPDAUIEngineXml>();
        root->Parse(text.data());
        state.ResumeTiming();
        sheet.ApplyToXml(root.get());
        benchmark::DoNotOptimize(root->GetAttributeCount());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["rules"] = sheet.RuleCount();
    state.counters["per_node"] =
        benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RestylePageTree)->Unit(benchmark::kMillisecond);

} // namespace
