// The data tree and the object list at their pace, on the program's own skin at 800 x 480, pinned to two
// cores (taskset -c 0,1): the tree of 10,000 elements (100 open branches of 99 children) rebuilt at every key
// typed in its finder (budget 50 ms); one step of the fly-in that moves a newly loaded element to its place
// (budget 2 ms); and the object list of an owner with 1,000 children, from its making to its painted frame
// (budget 50 ms). The elements answer for themselves, as they do without a viewer. No peer library
// implements these pages, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application/user_control_factory.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/data/page_object_list.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "skin_page_scene.h"

namespace {

constexpr int kWidth = orvan_bench::SkinPageScene::kSceneWidth;
constexpr int kHeight = orvan_bench::SkinPageScene::kSceneHeight;
constexpr int kRamas = 100;
constexpr int kHojas = 99;
constexpr int kHijosLista = 1000;

// An element of the bench's tree: its children are owned; a loadable branch is loaded.
struct Nodo : TElementoGPS {
    explicit Nodo(const std::string& nombre, int tipo = 1, TElementoGPS* padre = nullptr)
        : TElementoGPS(TTipoObjetoGPS(tipo), padre), texto(nombre) {
        SetNombre(TStringNomFitx(nombre.c_str()));
        PonFlag(kFlagVisible, true);
    }
    void Nom__Elemento(DString& t) const override { t = texto.c_str(); }
    int ObtenHijos_Adv(TVectorElementosGPS& v, TObtenHijosParams*) override {
        for (auto& h : hijos)
            v.Inserta(h.get());
        return v.Count();
    }
    int TieneHijos() const override { return int(hijos.size()); }
    bool Load_Modificable() override { return cargable; }
    bool IsLoadChecked() const override { return TieneFlag(kFlagVisible); }
    bool Retorna_Descripcion_Listas(DString& t, bool) override {
        t = "12.4 km";
        return true;
    }
    void Obten_Campos_Listas(TCampos& campos) override {
        for (int c : {2701, 713, 714})
            campos.Inserta(new TDatosCampo(TEnumCampo(c)));
    }
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& v, const TParamsRetValCampo&) override {
        v.texto = (texto + " #" + std::to_string(int(campo))).c_str();
        return true;
    }
    Nodo* Hijo(const std::string& nombre, int tipo = 1) {
        hijos.push_back(std::make_unique<Nodo>(nombre, tipo, this));
        return hijos.back().get();
    }
    std::string texto;
    std::vector<std::unique_ptr<Nodo>> hijos;
    bool cargable = false;
};

struct Scene : orvan_bench::SkinPageScene {
    Nodo raiz{"root"};

    Scene() { InstalaFactoriaUserControls(app, engine); }
    // 100 loaded, open branches of 99 waypoints each: 10,000 elements with the branches.
    void Arbol() {
        for (int r = 0; r < kRamas; ++r) {
            Nodo* rama = raiz.Hijo("Track list " + std::to_string(r), 26);
            rama->cargable = true;
            rama->SetBitExpanded(true);
            for (int h = 0; h < kHojas; ++h)
                rama->Hijo("Waypoint " + std::to_string(r * kHojas + h), 1);
        }
    }
    std::unique_ptr<TPageArbolDeDatos> Pagina() {
        auto p = std::make_unique<TPageArbolDeDatos>(app, &raiz, 0, nullptr, false, DString(), false);
        p->Load(&engine, nullptr, nullptr);
        p->SetBounds(0, 0, kWidth, kHeight);
        TPDAUIEngineCommand load(p.get(), "load");
        p->OnCommand(load);
        p->Relayout();
        return p;
    }
};

void BM_DataTreeFinderKeystrokeOver10000Elements(benchmark::State& state) {
    Scene s;
    s.Arbol();
    std::unique_ptr<TPageArbolDeDatos> p = s.Pagina();
    auto* finder = dynamic_cast<TPDAUIEngineElementTextBox*>(p->txtFind);
    if (!finder || !p->List() || p->List()->items.Count() < kRamas * (kHojas + 1)) {
        state.SkipWithError("the skin's data tree page has no finder or the tree did not open");
        return;
    }
    // "WAYPOINT 12" typed a key at a time, then cleared.
    const std::string palabra = "waypoint 12";
    size_t n = 0;
    for (auto _ : state) {
        const size_t k = n++ % (palabra.size() + 1);
        finder->value = palabra.substr(0, k).c_str();
        TPDAUIEngineCommand c(finder, "textFinderChanged");
        p->OnCommand(c);
        benchmark::DoNotOptimize(p->List()->items.Count());
    }
    state.counters["rows"] = kRamas * (kHojas + 1);
    state.SetLabel("no peer: no other library builds these rows");
}
BENCHMARK(BM_DataTreeFinderKeystrokeOver10000Elements)->Unit(benchmark::kMillisecond);

void BM_DataTreeFlyInStep(benchmark::State& state) {
    Scene s;
    s.Arbol();
    Nodo* fichero = s.raiz.Hijo("harbour.gpx", 40);
    std::unique_ptr<TPageArbolDeDatos> p = s.Pagina();
    p->Paint(s.dc, 0, 0);
    Nodo* nuevo = s.raiz.hijos[0]->Hijo("Harbour");
    TTablaLinksElemGPS::Linka(fichero, nuevo);
    TPDAUIEngineCommand aviso(nullptr, "orvanEngine_datosModificados");
    aviso.argument = "DM_loadAnim";
    aviso.target = reinterpret_cast<TPDAUIEngineElement*>(nuevo);
    p->OnCommand(aviso);
    if (!p->flyIn.running) {
        TTablaLinksElemGPS::Deleted(nuevo);
        state.SkipWithError("the fly-in did not start");
        return;
    }
    // A flight that never lands during the run, standing near its middle.
    p->flyIn.duration = 1000000000;
    p->flyIn.startTick = s.engine.GetTime() - 500000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p->StepFlyIn());
        p->PaintMovingRow(s.dc);
    }
    TTablaLinksElemGPS::Deleted(nuevo);
    state.SetLabel("no peer: no other library animates these rows");
}
BENCHMARK(BM_DataTreeFlyInStep)->Unit(benchmark::kMicrosecond);

void BM_ObjectListOf1000ChildrenToItsFrame(benchmark::State& state) {
    Scene s;
    Nodo* dueno = s.raiz.Hijo("Coast walk", 26);
    for (int i = 0; i < kHijosLista; ++i)
        dueno->Hijo("Point " + std::to_string(i), 2);
    for (auto _ : state) {
        TPageListas page(s.app, dueno, 0, 0);
        page.Load(&s.engine, nullptr, nullptr);
        page.SetBounds(0, 0, kWidth, kHeight);
        page.Relayout();
        page.Paint(s.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["children"] = kHijosLista;
    state.SetLabel("no peer: no other library builds these rows");
}
BENCHMARK(BM_ObjectListOf1000ChildrenToItsFrame)->Unit(benchmark::kMillisecond);

} // namespace
