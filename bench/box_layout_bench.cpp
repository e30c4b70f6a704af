// Relayout of a page tree of about 500 elements: nested Vertical, Horizontal, Table and VerticalScroll
// boxes whose sizes are given in pixels, percent of the screen ("%"), percent of the parent ("@") and
// millimetres ("mpa"). A page is laid out again on every resize, rotation and rebuild; the benchmark
// alternates portrait and landscape so that every pass changes every size. No peer library implements
// this layout model, so the run reports our time alone, with the time per element as a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "tests/test_support/windowless_engine.h"

namespace {

// Elements in the tree the last Build made.
int elementCount = 0;

TPDAUIEngineElementBox* AddBox(TPDAUIEngineElementBox* parent, const char* layout,
                               std::initializer_list<std::pair<const char*, const char*>> attributes) {
    auto* box = new TPDAUIEngineElementBox;
    box->SetAttribute("layout", layout);
    parent->AddChild(box);
    for (const auto& a : attributes)
        box->SetAttribute(a.first, a.second);
    ++elementCount;
    if (box->scrollBar) ++elementCount;
    return box;
}

// One section: a row of five, a 3 x 3 table and a scrolling column of twenty, each leaf sized in another unit.
void AddSection(TPDAUIEngineElementBox* root) {
    TPDAUIEngineElementBox* section = AddBox(root, "Vertical", {{"paddingInner", "2"}, {"padding", "1"}});
    TPDAUIEngineElementBox* row = AddBox(section, "Horizontal", {{"pack", "Center"}, {"paddingInner", "2"}});
    const char* widths[] = {"20", "10%", "15@", "4mpa", "12%w"};
    for (const char* w : widths)
        AddBox(row, "Vertical", {{"width", w}, {"minimumHeight", "12"}, {"flex", w[0] == '2' ? "1" : "0"}});
    TPDAUIEngineElementBox* table =
        AddBox(section, "Table", {{"layoutColumns", "3"}, {"layoutRows", "3"}, {"height", "18%"}});
    for (int i = 0; i < 9; ++i)
        AddBox(table, "Vertical", {{"margin", "1"}});
    TPDAUIEngineElementBox* scroll = AddBox(section, "VerticalScroll", {{"height", "40@"}, {"padding", "2"}});
    const char* heights[] = {"16", "3mpa", "5%", "8@"};
    for (int i = 0; i < 20; ++i)
        AddBox(scroll, "Vertical", {{"height", heights[i % 4]}});
}

struct Tree {
    WindowlessEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    std::unique_ptr<TPDAUIEngineElementBox> root{new TPDAUIEngineElementBox};

    Tree() {
        page.Load(&engine, nullptr, nullptr);
        root->Load(&engine, &page, &page);
        elementCount = 1;
        while (elementCount < 500)
            AddSection(root.get());
    }
};

void BM_RelayoutPageTree(benchmark::State& state) {
    Tree tree;
    bool landscape = false;
    for (auto _ : state) {
        landscape = !landscape;
        tree.root->SetBounds(0, 0, landscape ? 320 : 240, landscape ? 240 : 320);
        benchmark::DoNotOptimize(tree.root->ChildAt(0)->height);
    }
    state.counters["elements"] = elementCount;
    state.counters["per_element"] = benchmark::Counter(
        double(elementCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RelayoutPageTree)->Unit(benchmark::kMicrosecond);

} // namespace
