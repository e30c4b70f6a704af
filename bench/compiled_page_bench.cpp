// Loading a page from its compiled form (".qpage") against loading it from its description (XML: read,
// parse, graft the user controls, restyle, build), in the same run: a generated page of 300 boxes with
// two user controls and a skin style sheet of 400 rules. The check loads the page both ways and compares
// the two trees (type, id, every reported attribute, child order). Compiling the test skin of the skin
// compiler's tests is timed on its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/uiengine/core/skin_compiler.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/user_control.h"
#include "base/pack_file.h"
#include "bench_pairs.h"
#include "tests/test_support/windowless_engine.h"

namespace {

// Counts the group boxes and the boxes inside them together, 30 groups of 10; the 16 boxes of the
// two user controls come on top.
constexpr int kBoxes = 300;
// More rules than the page uses: its boxes take classes below c300, so c300 to c399 are in the
// sheet without a box that names them.
constexpr int kRules = 400;
// Signature reads just these names, so a difference in another attribute, such as background,
// leaves two signatures equal.
constexpr const char* kAttributes[] = {"left",       "top",      "width",     "height",    "padding", "margin",
                                       "foreground", "visible",  "flex",      "align",     "pack",    "label",
                                       "onCommand",  "fontSize", "imageName", "className", "layout",  "layoutColumns"};

TPDAUIEngineElement* MakeControl(TPDAUIEngineApplication*, const char* tag) {
    auto* control = new TPDAUIEngineElementUserControl;
    control->typeName = tag;
    return control;
}

// The stream is a temporary: the file is flushed and closed when the statement ends, so it can be
// read straight after the call.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The skins folder with the skin "bench" (its description, two user controls and the style sheet) and
// that skin compiled into "bench.qskin"; removed at exit.
struct Skin {
    std::string skins;
    Skin() {
        skins = orvan_bench::TempFile("skins");
        const std::string folder = skins + "/bench";
        std::filesystem::create_directories(folder);
        Write(folder + "/skin.xml", "<skin/>");
        std::string css;
        // Counting from 100000 keeps each colour at six digits: rule 7 is ".c7 { background:
        // #100007; padding: 2; }".
        for (int i = 0; i < kRules; ++i)
            css += ".c" + std::to_string(i) + " { background: #" + std::to_string(100000 + i) + "; padding: 2; }\n";
        Write(folder + "/styles.css", css);
        for (const char* type : {"usercontrolA", "usercontrolB"}) {
            std::string control = "<usercontrol layout=\"Horizontal\" minimumHeight=\"24\">";
            for (int i = 0; i < 8; ++i)
                control += "<box id=\"" + std::string(type) + std::to_string(i) + "\" flex=\"1\" class=\"c" +
                           std::to_string(i) + "\" background=\"#2040" + std::to_string(10 + i) + "\"/>";
            Write(folder + "/" + type + ".xml", control + "</usercontrol>");
        }
        std::string page = "<page id=\"pageBench\" background=\"#101010\" padding=\"2\">"
                           "<usercontrol type=\"usercontrolA\" id=\"top\"/>";
        int made = 0;
        // made counts groups and inner boxes alike. Group 1 starts with made at 10, takes one for
        // itself and holds b11 to b19; group 29 holds b291 to b299 and brings made to 300, which
        // ends the loop.
        for (int group = 0; made < kBoxes; ++group) {
            page += "<box id=\"g" + std::to_string(group) + "\" layout=\"" +
                    (group % 3 == 0   ? "Horizontal"
                     : group % 3 == 1 ? "Table"
                                      : "VerticalScroll") +
                    "\" layoutColumns=\"3\" paddingInner=\"2\" border=\"Solid 1 #808080\">";
            ++made;
            // The second condition cuts the last group short when kBoxes is not a multiple of 10.
            // Example: in group 1, i = 1 gives b12 with class c12, minimumHeight 11, width 6%w and
            // background #300012.
            for (int i = 0; i < 9 && made < kBoxes; ++i, ++made)
                page += "<box id=\"b" + std::to_string(made) + "\" class=\"c" + std::to_string(made % kRules) +
                        "\" minimumHeight=\"" + std::to_string(10 + i) + "\" width=\"" + std::to_string(5 + i) +
                        "%w\" label=\"Box " + std::to_string(made) + "\" onCommand=\"tap" + std::to_string(made) +
                        "\" background=\"#" + std::to_string(300000 + made) + "\" margin=\"1\" fontSize=\"12\"/>";
            page += "</box>";
        }
        page += "<usercontrol type=\"usercontrolB\" id=\"bottom\"/></page>";
        Write(folder + "/pageBench.xml", page);
        // The compiler works from the description, so all the files above must be written before
        // this point.
        Engine engine(skins, "bench");
        DString error;
        if (!CompileSkin(engine.engine, "bench", error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    ~Skin() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(skins, ec);
    }
    static const Skin& Get() {
        static const Skin skin;
        return skin;
    }

    // An engine on one of the two forms of the skin.
    struct Engine {
        WindowlessEngine engine;
        Engine(const std::string& skins, const char* skin) {
            // The path, the names and the hook are set before LoadSkin, which has no other source
            // for them here.
            engine.skinsPath = skins.c_str();
            engine.skin.name = skin;
            engine.skin.defaultSkinName = "none";
            engine.createElementHook = &MakeControl;
            DString error;
            engine.LoadSkin(skin, "", "", "", error);
            // Set again so that the engine carries the requested name whatever LoadSkin left
            // there.
            engine.skin.name = skin;
        }
    };
};

// Called for its effect: the first call makes the reader. Callers do so before Skin::Get(), so at
// exit the reader is destroyed after the skin.
TArchivoMultipleReadR& PackReader() {
    static TArchivoMultipleReadR reader; // the program makes it at start
    return reader;
}

// Appends one line per element, parent before children and children in order; an element that is
// not a box ends the descent.
void Signature(TPDAUIEngineElement& e, std::string& out) {
    out += e.typeName.c_str();
    out += '|';
    out += e.id.c_str();
    for (const char* name : kAttributes) {
        out += '|';
        out += e.GetAttribute(name).c_str();
    }
    out += '\n';
    if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(&e))
        for (int i = 0; i < box->GetChildCount(); ++i)
            Signature(*box->ChildAt(i), out);
}

// The page is declared after the engine and so is destroyed before it. Relayout comes before the
// reading, so both forms are compared in the same laid-out state.
std::string LoadedSignature(const char* skin) {
    Skin::Engine engine(Skin::Get().skins, skin);
    TPDAUIEngineElementPage page("pageBench");
    if (!page.LoadPage(&engine.engine, nullptr, "pageBench")) return "not loaded";
    page.Relayout();
    std::string tree;
    Signature(page, tree);
    return tree;
}

// Initialising this constant is what makes the call to Pair, before main; the two names are those
// of the benchmarks registered at the end.
const bool kLoad =
    orvan_bench::Pair("Page of 300 boxes, 2 user controls, 400-rule sheet: compiled against XML",
                      "BM_LoadPage_Compiled", "BM_LoadPage_Xml", "XML description", [] {
                          PackReader();
                          Skin::Get();
                          const std::string compiled = LoadedSignature("bench.qskin"), xml = LoadedSignature("bench");
                          return orvan_bench::SameBytes("the trees' types, ids, attributes and order", compiled, xml);
                      });

// The folder, the engine and its LoadSkin call stay outside the timed loop. Each iteration pays
// for making, loading and destroying one page, without a Relayout.
void LoadLoop(benchmark::State& state, const char* skin) {
    PackReader();
    Skin::Engine engine(Skin::Get().skins, skin);
    for (auto _ : state) {
        TPDAUIEngineElementPage page("pageBench");
        page.LoadPage(&engine.engine, nullptr, "pageBench");
        benchmark::DoNotOptimize(page.GetChildCount());
    }
}

void BM_LoadPage_Compiled(benchmark::State& state) {
    LoadLoop(state, "bench.qskin");
}

void BM_LoadPage_Xml(benchmark::State& state) {
    LoadLoop(state, "bench");
}

void BM_CompileTestSkin(benchmark::State& state) {
    PackReader();
    const std::string skins = orvan_bench::TempFile("compile");
    // Copying a folder creates the target but not its parents, so the parent is made first.
    std::filesystem::create_directories(skins);
    // Compiling a copy keeps what is written under skinsPath out of the source tree.
    std::filesystem::copy(std::string(ORVAN_SOURCE_DIR) + "/tests/data/uiengine/skins/pages", skins + "/pages",
                          std::filesystem::copy_options::recursive);
    WindowlessEngine engine;
    engine.skinsPath = skins.c_str();
    engine.createElementHook = &MakeControl;
    for (auto _ : state) {
        DString error;
        // SkipWithError does not leave the loop body: the call below still runs, the loop stops at
        // its next check and the temporary folder is still removed.
        if (!CompileSkin(engine, "pages", error)) state.SkipWithError(error.c_str());
        // Inside the loop, so its time is part of the figure reported for a compile.
        TArchivoMultipleRead::DeleteGlobals();
    }
    std::error_code ec;
    std::filesystem::remove_all(skins, ec);
}

} // namespace

BENCHMARK(BM_LoadPage_Compiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPage_Xml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileTestSkin)->Unit(benchmark::kMillisecond);
