// Pages of the running program, from a pushed tap to the finished frame: the whole program in a child process
// (the engine starts once per process) on the demonstration home, as the end-to-end tests run it
// (tests/app/e2e/e2e_program.h: SDL's off-screen driver, page transitions off, the demonstration drive fed to
// the GPS slot one epoch a second on a pseudo-terminal). A driver thread pushes the tap as SDL events and
// stamps it on the engine's clock; the time is up when the page it leads to has been painted on top
// (the page's own paint stamp). The stamp is read on the UI thread a few milliseconds later: a repaint in
// between (a fix, the caret) can only make a sample longer, so the figures are upper bounds.
//   - the main menu: the map page's menu button to the main menu painted (aim: under 50 ms);
//   - an address keystroke: a key of the address search's keyboard on the Monaco index to its results
//     painted (aim: under 100 ms);
//   - the data tree of a GPX of 1,000 waypoints (bench/data/monaco_nodes_1000.gpx, opened at the start in
//     place of the town's waypoints): a tap on the list's expand image to its 1,000 rows painted (aim:
//     under 150 ms). The tap is handed to the page as the list's image message, as the list box sends it;
//   - the POI list of 1,000 results: the POI page of one category opened to its 1,000 rows painted (aim:
//     under 150 ms). The map's ring search answers at most 50 POIs, so the program's search services are
//     kept but for the category search, which answers 1,000 POIs as the engine would hand them over.
//   - a finger held still on the map for 2 s: the program's CPU time over those seconds (the drive still fed
//     once a second), against the same program painting its frames back to back for 2 s, as its message
//     loop did while a finger was down before it painted only what changed (the row's peer: what the hold
//     cost then), and against 2 s without a finger.
// Pin it to two cores (taskset -c 0,1). No peer draws these pages, so the rows have no ratio; the address
// index's peer is sqlite in the search benchmarks.
//
// Counters: median and 95th percentile in milliseconds of each; for the held finger the CPU milliseconds a
// second and the frames painted.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/application/page_makers.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/text_box.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/search_services.h"
#include "app/platform/ui_services.h"
#include "gps/live/fleet.h"
#include "model/dataset/data_set.h"
#include "tests/app/e2e/e2e_program.h"
#include "bench_pairs.h"
#include "thousand_pois.h"

namespace {

constexpr int kMuestras = 30;
// The address search's command.
constexpr int kComandaDireccion = 272;
// The data tree on the viewer's root.
constexpr int kComandaArbol = 126;
// The GPX of 1,000 waypoints and the rows its list shows open.
constexpr char kMilPuntos[] = "monaco_nodes_1000";
constexpr int kFilasMilPuntos = 1000;
// The POI list's category.
constexpr char kCategoria[] = "4619";
// The key typed in the address search: "M" (Monaco's cities).
constexpr int kTecla = 'M';
// A sample that takes longer than this is a failure, not a time.
constexpr int kMaxMuestraMs = 10000;

double Percentil(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5))];
}

// The engine's clock now, as the engine stamps its paints.
int64_t AhoraMotor(int64_t origen) {
    return orvan_app_platform::MonotonicMilliseconds() - origen;
}

// The screen centre of an element; false when there is none.
bool Centro(TPDAUIEngineElement* e, int& x, int& y) {
    if (e == nullptr) return false;
    const TRectIG r = e->GetScreenRect();
    x = (r.left + r.right) / 2;
    y = (r.top + r.bottom) / 2;
    return true;
}

// The shown element under e (e itself included) whose command is the given one; null when none. UI thread.
TPDAUIEngineElement* ConComanda(TPDAUIEngineElement* e, const std::string& comanda) {
    if (e == nullptr || !e->visible) return nullptr;
    if (comanda == e->onCommand.c_str()) return e;
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < caja->GetChildCount(); ++i)
            if (TPDAUIEngineElement* hallado = ConComanda(caja->ChildAt(i), comanda)) return hallado;
    return nullptr;
}

// Polls on the UI thread (every 2 ms) until the top page is the one asked for and was painted at or after
// t0; the paint's stamp minus t0, or -1 when it did not come within the bound.
template <class Pagina> double HastaPintada(e2e::Programa& p, int64_t t0, const std::function<bool(Pagina&)>& lista) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxMuestraMs);
    while (std::chrono::steady_clock::now() < fin) {
        double ms = -1;
        p.EnUI([&](TSarvikApp& app) {
            auto* pagina = dynamic_cast<Pagina*>(app.engine->TopPage());
            if (pagina != nullptr && lista(*pagina) && pagina->lastPaintTime >= t0)
                ms = double(pagina->lastPaintTime - t0);
        });
        if (ms >= 0) return ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// The root page back on top, settled.
bool RaizEncima(e2e::Programa& p) {
    return p.EsperaUI([](TSarvikApp& app) { return app.engine->TopPage() == app.rootPage; });
}

std::vector<double> MenuPrincipal(e2e::Programa& p, int64_t origen) {
    std::vector<double> v;
    for (int i = 0; i < kMuestras; ++i) {
        int x = -1, y = -1;
        p.EnUI([&](TSarvikApp& app) { Centro(e2e::Programa::BuscaComando(app.rootPage, "showMenu"), x, y); });
        if (x < 0) return {};
        const int64_t t0 = AhoraMotor(origen);
        p.Toca(x, y);
        const double ms = HastaPintada<TPageMenu>(p, t0, [](TPageMenu&) { return true; });
        if (ms < 0) return {};
        v.push_back(ms);
        p.EnUI([](TSarvikApp& app) { app.engine->TopPage()->Close(0); });
        if (!RaizEncima(p)) return {};
    }
    return v;
}

std::vector<double> TeclaDireccion(e2e::Programa& p, int64_t origen) {
    std::vector<double> v;
    // As a user would, once the position is known: the search then offers the keyboard of the place's country.
    if (!p.EsperaUI(
            [](TSarvikApp& app) {
                TDatos_Orvandal* d = app.engineInterface.Datos();
                auto* flota = d != nullptr ? dynamic_cast<TControlFlota*>(&d->Flota()) : nullptr;
                return flota != nullptr && flota->HayMovilConPosicion();
            },
            e2e::kArranqueMs))
        return {};
    p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(kComandaDireccion); });
    auto vacia = [](TPageMenuAddress& a) { return a.txtValue != nullptr && a.txtValue->value.IsEmpty(); };
    if (!p.EsperaUI([&](TSarvikApp& app) {
            auto* a = dynamic_cast<TPageMenuAddress*>(app.engine->TopPage());
            return a != nullptr && a->kbdKeyboardBox != nullptr && vacia(*a);
        }))
        return {};
    const std::string tecla = "key" + std::to_string(kTecla);
    for (int i = 0; i < kMuestras; ++i) {
        int x = -1, y = -1, bx = -1, by = -1;
        // The keyboard lays its keys out again after each key: looked up until shown.
        p.EsperaUI([&](TSarvikApp& app) {
            auto* a = dynamic_cast<TPageMenuAddress*>(app.engine->TopPage());
            if (a == nullptr) return false;
            TPDAUIEngineElement* k = ConComanda(a->kbdKeyboardBox, tecla);
            if (k == nullptr) k = ConComanda(a->kbdKeyboardBox, "key" + std::to_string(std::tolower(kTecla)));
            return Centro(k, x, y);
        });
        if (x < 0) return {};
        const int64_t t0 = AhoraMotor(origen);
        p.Toca(x, y);
        const double ms = HastaPintada<TPageMenuAddress>(
            p, t0, [](TPageMenuAddress& a) { return a.txtValue != nullptr && !a.txtValue->value.IsEmpty(); });
        if (ms < 0) return {};
        v.push_back(ms);
        // The key taken back, for the next sample.
        p.EnUI([&](TSarvikApp& app) {
            auto* a = dynamic_cast<TPageMenuAddress*>(app.engine->TopPage());
            if (a != nullptr) Centro(ConComanda(a->kbdKeyboardBox, "back"), bx, by);
        });
        if (bx < 0) return {};
        p.Toca(bx, by);
        if (!p.EsperaUI([&](TSarvikApp& app) {
                auto* a = dynamic_cast<TPageMenuAddress*>(app.engine->TopPage());
                return a != nullptr && vacia(*a);
            }))
            return {};
    }
    return v;
}

// ---- The data tree of 1,000 waypoints

int Fila(TPageArbolDeDatos& p, const std::function<bool(TTreeItem*)>& es) {
    TPDAUIEngineElementListBox* l = p.List();
    for (int i = 0; l != nullptr && i < l->items.Count(); ++i)
        if (es(p.Row(i))) return i;
    return -1;
}

bool EsMilPuntos(TTreeItem* r) {
    return std::strstr(r->label.c_str(), kMilPuntos) != nullptr;
}

int Filas(TPageArbolDeDatos& p) {
    return p.List() != nullptr ? p.List()->items.Count() : 0;
}

// The list box's message for a tap on a row's expand image.
void TocaImagen(TPageArbolDeDatos& p, int fila) {
    p.List()->selectedIndex = fila;
    TPDAUIEngineCommand c(&p, "listBoxElementImageSelected");
    p.OnCommand(c);
}

TPageArbolDeDatos* Arbol(TSarvikApp& app) {
    return dynamic_cast<TPageArbolDeDatos*>(app.engine->TopPage());
}

// The 1,000 waypoints' list shown and closed. The branches above it are opened level by level (a branch read
// in the background shows its placeholder row until its children come); a waypoint file opens expanded.
bool ListaCerrada(e2e::Programa& p) {
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        int estado = -1; // 0 listed and closed, 1 listed and open, 2 a branch opened, -1 nothing to open
        p.EnUI([&](TSarvikApp& app) {
            TPageArbolDeDatos* a = Arbol(app);
            if (a == nullptr) return;
            if (const int i = Fila(*a, &EsMilPuntos); i >= 0) {
                estado = a->Row(i)->expanded ? 1 : 0;
                if (estado == 1) TocaImagen(*a, i);
                return;
            }
            const int cerrada = Fila(*a, [](TTreeItem* r) {
                r->Prepare(false);
                return r->hasChildren && !r->expanded && r->level < 3;
            });
            if (cerrada >= 0) {
                TocaImagen(*a, cerrada);
                estado = 2;
            }
        });
        if (estado == 0) return true;
        if (estado < 0) return false;
        // A branch read in the background: its rows come on the UI thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

std::vector<double> ArbolMilPuntos(e2e::Programa& p, int64_t origen) {
    std::vector<double> v;
    p.EnUI([](TSarvikApp& app) { app.ExecuteCommandById(kComandaArbol); });
    if (!p.EsperaUI([](TSarvikApp& app) { return Arbol(app) != nullptr; })) return {};
    for (int i = 0; i < kMuestras; ++i) {
        if (!ListaCerrada(p)) return {};
        const int64_t t0 = AhoraMotor(origen);
        p.EnUI([](TSarvikApp& app) {
            TPageArbolDeDatos* a = Arbol(app);
            if (a != nullptr) TocaImagen(*a, Fila(*a, &EsMilPuntos));
        });
        const double ms =
            HastaPintada<TPageArbolDeDatos>(p, t0, [](TPageArbolDeDatos& a) { return Filas(a) > kFilasMilPuntos; });
        if (ms < 0) return {};
        v.push_back(ms);
    }
    return v;
}

// ---- The POI list of 1,000 results

std::vector<double> ListaPois(e2e::Programa& p, int64_t origen) {
    static TServiciosBusqueda servicios;
    p.EnUI([](TSarvikApp&) {
        servicios = ServiciosBusqueda();
        servicios.poisNumero = &orvan_bench::MilPois;
        SetServiciosBusqueda(&servicios);
    });
    std::vector<double> v;
    for (int i = 0; i < kMuestras; ++i) {
        const int64_t t0 = AhoraMotor(origen);
        p.EnUI([](TSarvikApp& app) {
            TPDAUIEngineElementPage* pagina =
                CreaPagina(app, "TPageMenuPOIS", {std::string(), int64_t(4), std::string(), std::string(kCategoria)});
            if (pagina != nullptr) app.MuestraPagina(pagina, nullptr, nullptr, false, false);
        });
        const double ms = HastaPintada<TPageMenuPOIS>(p, t0, [](TPageMenuPOIS& l) {
            return l.lstItems != nullptr && l.lstItems->items.Count() == orvan_bench::kMilPois;
        });
        if (ms < 0) return {};
        v.push_back(ms);
        p.EnUI([](TSarvikApp& app) { app.engine->TopPage()->Close(0); });
        if (!RaizEncima(p)) return {};
    }
    return v;
}

// ---- A finger held on the map

constexpr int kPulsacionMs = 2000;

double CpuProcesoMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The middle of the map gadget; false when there is none. UI thread.
bool CentroMapa(TSarvikApp& app, int& x, int& y) {
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(app.mapPage);
    if (caja == nullptr) return false;
    VectorP<TPDAUIEngineElement> todos(16, 16, false);
    caja->CollectDescendants(todos, true);
    for (int i = 0; i < todos.Count(); ++i)
        if (auto* g = dynamic_cast<TGadgetVisor2D*>(todos[i])) return Centro(g, x, y);
    return false;
}

enum class Sostenida { kDedo, kSeguidos, kNada };

// 2 s of the settled map page: with a finger held still on the map, painting back to back, or with nothing;
// answers the CPU milliseconds the process used and the map's frames, empty when the page did not settle.
std::vector<double> Sostiene(e2e::Programa& p, Sostenida como) {
    e2e::Captura quieta;
    if (!p.FrameEstable(quieta)) return {};
    int x = -1, y = -1;
    p.EnUI([&](TSarvikApp& app) { CentroMapa(app, x, y); });
    if (x < 0) return {};
    int antes = 0, despues = 0;
    p.EnUI([&](TSarvikApp&) { antes = TGadgetVisor2D::Pinturas(); });
    const double cpu0 = CpuProcesoMs();
    if (como == Sostenida::kSeguidos) {
        // The message loop's busy turn while a finger was down: a frame whenever no message waited.
        p.EnUI([](TSarvikApp& app) {
            const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPulsacionMs);
            while (std::chrono::steady_clock::now() < fin)
                app.engine->Repaint(1);
        });
    } else {
        const uint32_t id = p.Ventana();
        if (como == Sostenida::kDedo) {
            test_support::PushMouseMotion(id, 0, x, y);
            test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x, y);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPulsacionMs));
    }
    const double cpu = CpuProcesoMs() - cpu0;
    p.EnUI([&](TSarvikApp&) { despues = TGadgetVisor2D::Pinturas(); });
    return {cpu, double(despues - antes)};
}

enum class Caso { kMenu, kDireccion, kArbol, kPois, kDedo, kSeguidos, kNada };

// Runs the program in a child with the case's script; the samples come back through a pipe.
std::vector<double> EnHijo(Caso caso) {
    e2e::CasaDemo casa;
    if (caso == Caso::kArbol) {
        // The start opens the GPX of 1,000 waypoints in place of the town's.
        const std::string gpx = std::string(kMilPuntos) + ".gpx";
        std::string cjt = test_support::Slurp(casa.inst.datos + "/start.cjt");
        const std::string pois = "$(Orvandal)/demo/monaco_pois.gpx";
        const size_t at = cjt.find(pois);
        if (at == std::string::npos) return {};
        cjt.replace(at, pois.size(), casa.inst.datos + "/" + gpx);
        test_support::Spit(casa.inst.datos + "/start.cjt", cjt);
        test_support::Spit(casa.inst.datos + "/" + gpx,
                           test_support::Slurp(std::string(ORVAN_SOURCE_DIR) + "/bench/data/" + gpx));
    }
    int tubo[2];
    if (::pipe(tubo) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        std::vector<double> v;
        {
            e2e::Receptor gps(casa.Receptor(), e2e::LeeEpocas(std::string(ORVAN_DATA_DIR) + "/demo/monaco_drive.nmea"));
            std::atomic<bool> fin{false};
            // The replay: one epoch a second, the last fix repeated once the log is over.
            std::thread replay([&] {
                while (!fin) {
                    // A program that stopped reading does not hold the replay (nor the end of the run).
                    if (gps.ListoParaEnviar(100) && !gps.Envia(1)) gps.Repite();
                    for (int i = 0; i < 10 && !fin; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
            e2e::Programa programa(casa);
            programa.Corre([&](e2e::Programa& p) {
                if (!p.EsperaArranque()) {
                    std::fprintf(stderr, "the program did not start: %s\n", p.estadoArranque.c_str());
                    return;
                }
                int64_t origen = 0;
                p.EnUI([&](TSarvikApp& app) { origen = app.engine->startTick; });
                v = caso == Caso::kMenu        ? MenuPrincipal(p, origen)
                    : caso == Caso::kDireccion ? TeclaDireccion(p, origen)
                    : caso == Caso::kArbol     ? ArbolMilPuntos(p, origen)
                    : caso == Caso::kPois      ? ListaPois(p, origen)
                    : caso == Caso::kDedo      ? Sostiene(p, Sostenida::kDedo)
                    : caso == Caso::kSeguidos  ? Sostiene(p, Sostenida::kSeguidos)
                                               : Sostiene(p, Sostenida::kNada);
            });
            fin = true;
            replay.join();
        }
        for (double ms : v)
            if (::write(tubo[1], &ms, sizeof ms) != ssize_t(sizeof ms)) break;
        ::close(tubo[1]);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(tubo[1]);
    std::vector<double> v;
    double ms = 0;
    while (::read(tubo[0], &ms, sizeof ms) == ssize_t(sizeof ms))
        v.push_back(ms);
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return v;
}

void Informa(benchmark::State& state, const std::vector<double>& v, const char* aim, const char* sin) {
    if (v.empty()) {
        state.SkipWithError(sin);
        return;
    }
    state.counters["median_ms"] = Percentil(v, 0.5);
    state.counters["p95_ms"] = Percentil(v, 0.95);
    state.counters["samples"] = double(v.size());
    state.SetLabel(std::string("no peer draws these pages; aim ") + aim);
}

void BM_TapToMainMenuFrame(benchmark::State& state) {
    std::vector<double> v;
    for (auto _ : state)
        v = EnHijo(Caso::kMenu);
    Informa(state, v, "under 50 ms", "the main menu did not open and close within the bounds");
}
BENCHMARK(BM_TapToMainMenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddressKeystrokeToResultsFrame(benchmark::State& state) {
    std::vector<double> v;
    for (auto _ : state)
        v = EnHijo(Caso::kDireccion);
    Informa(state, v, "under 100 ms",
            "the address search did not open, show its letter keys or type within the bounds");
}
BENCHMARK(BM_AddressKeystrokeToResultsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TapToDataTreeOfThousandWaypointsFrame(benchmark::State& state) {
    std::vector<double> v;
    for (auto _ : state)
        v = EnHijo(Caso::kArbol);
    Informa(state, v, "under 150 ms", "the data tree did not list and open the 1,000 waypoints within the bounds");
}
BENCHMARK(BM_TapToDataTreeOfThousandWaypointsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PoiListOfThousandResultsFrame(benchmark::State& state) {
    std::vector<double> v;
    for (auto _ : state)
        v = EnHijo(Caso::kPois);
    Informa(state, v, "under 150 ms", "the POI page did not list the 1,000 POIs within the bounds");
}
BENCHMARK(BM_PoiListOfThousandResultsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The CPU time of 2 s of the map page, as the iteration's time (one program run an iteration).
void MideSostenida(benchmark::State& state, Caso caso) {
    std::vector<double> v;
    for (auto _ : state) {
        v = EnHijo(caso);
        if (v.size() != 2) {
            state.SkipWithError("the map page did not settle or shows no map");
            return;
        }
        state.SetIterationTime(v[0] / 1e3);
    }
    state.counters["cpu_ms_per_s"] = v[0] * 1e3 / kPulsacionMs;
    state.counters["frames"] = v[1];
}

void BM_HeldFingerOnTheMap(benchmark::State& state) {
    MideSostenida(state, Caso::kDedo);
}
BENCHMARK(BM_HeldFingerOnTheMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FramesBackToBack(benchmark::State& state) {
    MideSostenida(state, Caso::kSeguidos);
}
BENCHMARK(BM_FramesBackToBack)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NoFingerOnTheMap(benchmark::State& state) {
    MideSostenida(state, Caso::kNada);
}
BENCHMARK(BM_NoFingerOnTheMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same map page either way: the verdict is the hold's (it must paint next to nothing).
[[maybe_unused]] const bool kParDedo = orvan_bench::Pair(
    "CPU time of a finger held 2 s on the map, against the frames painted back to back while a finger was down "
    "before",
    "BM_HeldFingerOnTheMap", "BM_FramesBackToBack", "back-to-back frames", [] {
        orvan_bench::Verdict v;
        v.same = true;
        v.detail = "the same settled map page, the drive fed once a second";
        return v;
    });

} // namespace
