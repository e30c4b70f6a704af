// The dialog pages at their pace, on the program's own skin at 800 x 480 painted into a 16-bit frame, pinned
// to two cores (taskset -c 0,1): a message box from ShowMessageBox to its first painted frame (budget one
// frame, 16 ms); a keystroke in the text input page to its painted frame (16 ms); the save-files page
// listing 200 modified files (50 ms); and the file dialog listing a folder of 5,000 files to its painted page
// (aim 100 ms). The modified files are copies of tests/data/exchange/expertgps.gpx opened in a data set
// without a view, their tracks marked modified. No peer library implements the first three pages, so the
// run reports our time alone; the listing's peer is `LC_ALL=C ls -A | LC_ALL=C sort -f` on the same folder,
// which must give the same names in the same order as the dialog's rows after its ".." row.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/elements/list_box.h"
#include "app/pages/files/page_file_dialog.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/pages/dialogs/page_input_save_files.h"
#include "app/pages/pages_registration.h"
#include "geodesy/datums.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "model/dataset/data_set.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "tests/test_support/data_set_double.h"
#include "bench_pairs.h"
#include "model/dataset/file_types_table.h"
#include "tests/test_support/windowless_engine.h"
#include "skin_page_scene.h"

namespace {

constexpr int kModifiedFiles = 200;
constexpr int kListedFiles = 5000;
// ShowMessageBox's flags: a warning (0x30), shown without waiting (0x1000).
constexpr uint32_t kAvisoSinEsperar = 0x1030;

TDatos_Orvandal* g_datos = nullptr;

const TServiciosDialogos& Servicios() {
    static const TServiciosDialogos s{[](TSarvikApp&, int) {}, [](TSarvikApp&, int, const char*, TFuncEvent*) {},
                                      [](TSarvikApp&) { return g_datos; }};
    return s;
}

struct Scene : orvan_bench::SkinPageScene {
    Scene() { SetServiciosDialogos(&Servicios()); }
    ~Scene() {
        DropAll();
        SetServiciosDialogos(nullptr);
    }
};

void BM_MessageBoxToItsFirstFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.app.ShowMessageBox("The track could not be saved: the card is full.", "Save track", kAvisoSinEsperar, 0,
                             nullptr);
        if (s.engine.pages.Count() == 0) {
            state.SkipWithError("no message box was shown");
            return;
        }
        s.PaintTop();
        state.PauseTiming();
        s.DropTop();
        state.ResumeTiming();
    }
    state.SetLabel("no peer: no other library builds this page");
}
BENCHMARK(BM_MessageBoxToItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_TextInputKeystrokeToItsFrame(benchmark::State& state) {
    Scene s;
    s.app.ShowInputText("Waypoint name", "", "Summit", "", 0, false, nullptr);
    auto* page = dynamic_cast<TPageInputBox*>(s.engine.TopPage());
    if (!page) {
        state.SkipWithError("no text input page was shown");
        return;
    }
    s.PaintTop();
    int n = 0;
    for (auto _ : state) {
        // Letters, then a back key every tenth stroke so the text stays short.
        TPDAUIEngineCommand key(nullptr, ++n % 10 ? "key65" : "back");
        page->OnCommand(key);
        s.PaintTop();
    }
    state.SetLabel("no peer: no other library builds this page");
}
BENCHMARK(BM_TextInputKeystrokeToItsFrame)->Unit(benchmark::kMillisecond);

void BM_SaveFilesPageListsTwoHundredModifiedFiles(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvan_save_files_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (ListaDatums().Numero() == 0) {
        DString error;
        if (!ListaDatums().Lee(error, ORVAN_DATA_DIR)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    TElementoRaiz raiz;
    auto datos = std::make_unique<TDatosSinVista>(&raiz);
    for (int i = 0; i < kModifiedFiles; ++i) {
        const std::filesystem::path file = folder / ("route" + std::to_string(i) + ".gpx");
        std::filesystem::copy_file(ORVAN_SOURCE_DIR "/tests/data/exchange/expertgps.gpx", file,
                                   std::filesystem::copy_options::overwrite_existing);
        DString error;
        if (!datos->Abre_Fichero_XML(TStringNomFitx(file.c_str()), error)) {
            state.SkipWithError(("not opened: " + file.string() + ": " + error.c_str()).c_str());
            std::filesystem::remove_all(folder);
            return;
        }
    }
    // Each file holds waypoints and a track: its track is the object that needs saving.
    for (int i = 0; i < datos->Tracks().Count(); ++i)
        datos->Tracks()[i]->PonFlag(TElementoGPS::kFlagModificado, true);
    g_datos = datos.get();
    Scene s;
    size_t listed = 0;
    for (auto _ : state) {
        TPDAUIEngineElementPage* page =
            CreaPagina(s.app, "TPageInputSaveFiles", {int64_t(0), std::string(), std::string()});
        s.app.MuestraPagina(page, nullptr, nullptr, false, false);
        auto* saveFiles = dynamic_cast<TPageInputSaveFiles*>(s.engine.TopPage());
        if (!saveFiles) {
            state.SkipWithError("no save-files page was shown");
            break;
        }
        listed = saveFiles->objects.size();
        s.PaintTop();
        state.PauseTiming();
        s.DropTop();
        state.ResumeTiming();
    }
    state.counters["listed"] = double(listed);
    state.SetLabel("no peer: no other library builds this page");
    g_datos = nullptr;
    datos.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveFilesPageListsTwoHundredModifiedFiles)->Unit(benchmark::kMillisecond);

// The folder of 5,000 files: names of letters, digits, blanks, '-' and '.', in mixed case; made once and
// removed at exit.
const std::string& ListingFolder() {
    // Never destroyed, so that the exit handler that removes the folder can still read its name.
    static const std::string* folder = [] {
        auto* f = new std::string(orvan_bench::TempFile("listing"));
        std::filesystem::create_directories(*f);
        const char* stems[] = {"Track", "walk", "Ridge loop", "coast-walk", "a.b", "Zeta"};
        for (int i = 0; i < kListedFiles; ++i) {
            const std::string name = std::string(stems[i % 6]) + " " + std::to_string(i) + (i % 4 ? ".gpx" : ".PLT");
            std::ofstream(*f + "/" + name) << "x";
        }
        std::atexit([] { std::filesystem::remove_all(ListingFolder()); });
        return f;
    }();
    return *folder;
}

// The dialog's rows after "..", opened on the folder.
std::vector<std::string> DialogRows(Scene& s, TOpenFileNameOrvan& request) {
    s.app.MuestraPagina(CreaPagina(s.app, "TPageFileOpen", {static_cast<const void*>(&request)}), nullptr, nullptr,
                        false, false);
    std::vector<std::string> rows;
    auto* page = dynamic_cast<TPageFileOpen*>(s.engine.TopPage());
    if (!page || !page->lstElements) return rows;
    for (int i = 1; i < page->lstElements->items.Count(); ++i)
        rows.push_back(page->lstElements->items[i]->label.c_str());
    s.PaintTop();
    return rows;
}

std::unique_ptr<TOpenFileNameOrvan> ListingRequest() {
    auto r = std::make_unique<TOpenFileNameOrvan>();
    r->carpeta = ListingFolder().c_str();
    r->filtro = "All files|*.*";
    r->titulo = "Open";
    return r;
}

const std::string kLsSort = "cd '" + ListingFolder() + "' && LC_ALL=C ls -A | LC_ALL=C sort -f";

const bool kListingPair = orvan_bench::Pair(
    "File dialog listing of 5,000 files to its painted page", "BM_FileDialogListsFiveThousandFiles",
    "BM_LsSortListsFiveThousandFiles", "ls -A | sort -f", [] {
        std::string out;
        if (!orvan_bench::CommandOutput(kLsSort, out)) return orvan_bench::Verdict{false, "ls | sort failed"};
        std::vector<std::string> peer;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            peer.push_back(line);
        Scene s;
        auto request = ListingRequest();
        const std::vector<std::string> ours = DialogRows(s, *request);
        if (ours.size() != peer.size())
            return orvan_bench::Verdict{false, std::to_string(ours.size()) + " rows against " +
                                                   std::to_string(peer.size()) + " names"};
        for (size_t i = 0; i < ours.size(); ++i)
            if (ours[i] != peer[i])
                return orvan_bench::Verdict{false, "row " + std::to_string(i) + ": " + ours[i] + " against " + peer[i]};
        return orvan_bench::Verdict{true, std::to_string(ours.size()) + " names in the same order"};
    });

void BM_FileDialogListsFiveThousandFiles(benchmark::State& state) {
    Scene s;
    auto request = ListingRequest();
    // A page without its list (a skin without "pageFileOpen") still reads the folder: it would time no listing.
    const size_t first = DialogRows(s, *request).size();
    if (s.engine.pages.Count() > 0) s.DropTop();
    if (first != size_t(kListedFiles)) {
        state.SkipWithError(("the file dialog listed " + std::to_string(first) + " rows of " +
                             std::to_string(kListedFiles) + " (is the skin built?)")
                                .c_str());
        return;
    }
    size_t rows = 0;
    for (auto _ : state) {
        rows = DialogRows(s, *request).size();
        state.PauseTiming();
        if (s.engine.pages.Count() > 0) s.DropTop();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FileDialogListsFiveThousandFiles)->Unit(benchmark::kMillisecond);

void BM_LsSortListsFiveThousandFiles(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        if (!orvan_bench::CommandOutput(kLsSort, out)) {
            state.SkipWithError("ls | sort failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LsSortListsFiveThousandFiles)->Unit(benchmark::kMillisecond);

} // namespace
