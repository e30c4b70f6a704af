// The property grid at its pace, inside the properties page on the program's own skin at 800 x 480, pinned to
// two cores (taskset -c 0,1): a rebuild of the grid of an object of 60 fields (rows cloned, editors, the
// command column) (budget 30 ms), and a value typed into a text row to its rebuilt, painted frame (budget
// 40 ms). The object is a bench element answering its fields; no viewer runs, so the command column is empty.
// No peer library implements this grid, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "app/application/page_properties.h"
#include "app/application/user_control_factory.h"
#include "app/elements/text_box.h"
#include "app/navpages/navpages_registration.h"
#include "app/navpages/properties_control.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "skin_page_scene.h"

namespace {

// Times two operations of the properties grid on a page that is set up once per benchmark run,
// outside the timed loop. A made-up object answers the field queries from a map, and the scene
// loads a properties page for it and takes the grid from that page. The benchmarks then call the
// grid directly, with no message loop: one rebuilds the rows, the other sets a text, sends the
// change command, and lays out and paints the page.
constexpr int kCampos = 60;

// Magnitudes of the rows, in turn: text, number, check box, list, read-only number.
constexpr int kMagnitudes[] = {49, 5, 22, 5, 5};

struct Valor {
    int mag = 49;
    double numero = 0;
    std::string texto;
    bool editable = true;
    bool lista = false;
};

class Objeto : public TElementoGPS {
public:
    Objeto() : TElementoGPS(TTipoObjetoGPS(2), nullptr) {
        for (int i = 0; i < kCampos; ++i) {
            // The place in the cycle of five also sets the flags below, which tell apart the three
            // places sharing magnitude 5. Field 6 is an editable number, 8 has a list and 9 is
            // read-only; 60 fields make 12 of each kind.
            const int mag = kMagnitudes[i % 5];
            const std::string clave = "BenchProp:" + std::to_string(i);
            const int f = int(RegistraCampo(clave.c_str(), ("Field " + std::to_string(i)).c_str(),
                                            TEnumTipoMagnitudes(mag), -1, 0, 1));
            Valor v;
            v.mag = mag;
            v.numero = i;
            v.texto = mag == 49 ? "Value " + std::to_string(i) : std::to_string(i);
            v.editable = i % 5 != 4;
            v.lista = i % 5 == 3;
            // Keeps the order of creation, as the map is sorted by the id that registration
            // returned.
            orden.push_back(f);
            campos[f] = v;
        }
    }
    void Obten_Campos_Props(TCampos& c) override {
        for (int f : orden)
            c.Anyade(TEnumCampo(f));
    }
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo f) const override {
        auto it = campos.find(int(f));
        return TEnumTipoMagnitudes(it == campos.end() ? 0 : it->second.mag);
    }
    bool Retorna_Val_Campo_Global2(TEnumCampo f, TValCampo& v, const TParamsRetValCampo&) override {
        auto it = campos.find(int(f));
        if (it == campos.end()) return false;
        v.valor = it->second.numero;
        v.texto = it->second.texto.c_str();
        return true;
    }
    int Campo_Global_Editable(TEnumCampo f) const override {
        auto it = campos.find(int(f));
        return it != campos.end() && it->second.editable ? 1 : 0;
    }
    bool Campo_Global_Visible(TEnumCampo f) const override { return campos.count(int(f)) > 0; }
    // Expects an id from orden: operator[] would add a default entry for another one, and
    // Campo_Global_Visible goes by the map's keys.
    bool Hay_Lista_Campo(TEnumCampo f) override { return campos[int(f)].lista; }
    bool Get_Lista_Campo(IDCcoord*, TEnumCampo f, VectorP<TValCampo>& lista) override {
        if (!campos[int(f)].lista) return false;
        for (int k = 0; k < 4; ++k)
            lista.Inserta(new TValCampo(k, ("Choice " + std::to_string(k)).c_str(), nullptr));
        return true;
    }
    // Stores number and text, so the next Retorna_Val_Campo_Global2 returns the typed value to the
    // grid; magnitude and flags stay as they were.
    bool Modifica_Campo_Global2(TEnumCampo f, const TValCampo& v, DString&) override {
        campos[int(f)].numero = v.valor;
        campos[int(f)].texto = v.texto.c_str();
        return true;
    }
    void Nom__Elemento(DString& t) const override { t = "Harbour"; }

    std::vector<int> orden;
    std::map<int, Valor> campos;
};

TRejillaPropiedades* HazRejilla(TSarvikApp& app, TElementoGPS* object, int mode) {
    return new TUserControlProperties(app, object, mode);
}

struct Scene : orvan_bench::SkinPageScene {
    // Declared before the page, which is given its address, so that it outlives the page.
    Objeto objeto;
    std::unique_ptr<TPageProperties3> page;
    TUserControlProperties* grid = nullptr;

    Scene() {
        RegisterNavPages();
        RegistraCreadorRejillaPropiedades(&HazRejilla);
        InstalaFactoriaUserControls(app, engine);
        page = std::make_unique<TPageProperties3>(app, &objeto, 0);
        page->Load(&engine, nullptr, nullptr);
        page->SetBounds(0, 0, kSceneWidth, kSceneHeight);
        // Sent by hand, since no message loop runs here. The grid is picked up only after this and
        // the layout, and stays null if the page has none of this type; the benchmarks test for
        // that.
        TPDAUIEngineCommand load(page.get(), "load");
        page->OnCommand(load);
        page->Relayout();
        grid = dynamic_cast<TUserControlProperties*>(page->grid);
    }
    ~Scene() {
        // The page goes first, while the object, the engine and the registered creator still
        // exist; grid points into it and is not used afterwards.
        page.reset();
        RegistraCreadorRejillaPropiedades(nullptr);
    }
};

void BM_PropertyGridRebuildOf60Fields(benchmark::State& state) {
    Scene s;
    if (!s.grid || !s.grid->boxFields) {
        state.SkipWithError("the skin's properties page has no grid");
        return;
    }
    for (auto _ : state) {
        s.grid->BuildRows(-1);
        benchmark::DoNotOptimize(s.grid->boxFields->GetChildCount());
    }
    state.counters["fields"] = kCampos;
    state.SetLabel("no peer: no other library builds this grid");
}
BENCHMARK(BM_PropertyGridRebuildOf60Fields)->Unit(benchmark::kMillisecond);

void BM_PropertyGridTypedValueToItsFrame(benchmark::State& state) {
    Scene s;
    // Field 0 is an editable text; its box is named after the registered id, so id 7 would give
    // "textbox:7".
    const std::string nombre = "textbox:" + std::to_string(s.objeto.orden[0]);
    if (!s.grid || !s.page->FindElementByName(nombre.c_str())) {
        state.SkipWithError("the grid has no text row");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // Looked up again on each pass, as the rebuild in the pass before may have replaced the
        // box.
        auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(s.page->FindElementByName(nombre.c_str()));
        // The counter makes each text new ("Harbour 0", "Harbour 1"), so every pass brings a real
        // change.
        box->value = ("Harbour " + std::to_string(n++)).c_str();
        TPDAUIEngineCommand c(box, "textBoxValueChanged");
        s.grid->OnCommand(c);
        s.page->Relayout();
        s.page->Paint(s.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other library builds this grid");
}
BENCHMARK(BM_PropertyGridTypedValueToItsFrame)->Unit(benchmark::kMillisecond);

} // namespace
