// The address and POI search pages at their pace, on the program's own skin at 800 x 480 painted into a
// 16-bit frame, pinned to two cores (taskset -c 0,1):
// - a keystroke in the address search page to its painted results over the address index of the vector map
//   of Monaco (tests/data/vectormaps/monaco.mpvf): the city "M", "MO", "MON", then, with Monaco chosen, the
//   street "B", "BO"; the first searches after opening the map and warm (aim: under 100 ms a keystroke).
//   The peer is sqlite3's FTS5 prefix query over the same names (the cities and the streets of Monaco as our
//   index lists them), one query a keystroke, the same rows first;
// - the POI list page filled with 1,000 POIs of one category to its painted frame (aim 100 ms). The map's
//   ring search answers at most 50 POIs, so the 1,000 come from the search services' table, as the engine
//   would hand them over; no peer builds this page.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/elements/list_box.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/element_factory.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "model/dataset/geocode_results.h"
#include "settings/config.h"
#include "skin_page_scene.h"
#include "thousand_pois.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_map_fast.h"

namespace {

const std::string kMapa = std::string(ORVAN_SOURCE_DIR) + "/tests/data/vectormaps/monaco.mpvf";
const char* const kCiudad[] = {"M", "MO", "MON"};
const char* const kCalle[] = {"B", "BO"};

// The map the address page searches; replaced to time the first searches after opening.
std::unique_ptr<TMapaVectorialFast> g_mapa;

void AbreMapa() {
    // The program's folder is the build's data folder, as for the program: the result rows' symbols come
    // from its symbol packs.
    TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/program").c_str());
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error, ORVAN_DATA_DIR)) {
        std::fprintf(stderr, "datum table: %s\n", error.c_str());
        std::exit(1);
    }
    g_mapa = std::make_unique<TMapaVectorialFast>();
    TPolilineaCoords borde;
    if (!g_mapa->Lee_Cabecera(TStringNomFitx(kMapa.c_str()), error, nullptr, borde, false) || !g_mapa->indice) {
        std::fprintf(stderr, "%s: %s\n", kMapa.c_str(), error.c_str());
        std::exit(1);
    }
}

// The engine's address search over its vector map: the map's country when the query names none.
int BuscaEnMapa(TSarvikApp&, TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& next) {
    TGeoCode copia(q);
    if (copia.pais.IsEmpty() && copia.lugar.IsEmpty() && copia.categoria < 0) copia.pais = "Monaco";
    if (!g_mapa->BuscaGeoCodes(copia, r, flags, n, next, TPuntoCoord())) return 0;
    return g_mapa->cuenta_busqueda > 0 ? g_mapa->cuenta_busqueda : r.Count();
}

const TServiciosBusqueda& Servicios() {
    static const TServiciosBusqueda s = [] {
        TServiciosBusqueda t;
        t.geocodeACoords = &BuscaEnMapa;
        t.reCalculaCoord = [](TSarvikApp&, TGeoCode&) { return false; };
        t.coordsAGeocode = [](TSarvikApp&, const TPuntoCoord&, TGeoCode&) { return false; };
        t.setDefaultCountry = [](TSarvikApp&, const char*) { return true; };
        t.tecladoPais = [](TSarvikApp&) { return DString(); };
        t.capacidades = [](TSarvikApp&) { return 1; };
        t.listaPaises = [](TSarvikApp&, std::vector<DString>& v, int& actual) {
            v = {DString("Monaco")};
            actual = 0;
            return true;
        };
        t.navegaA = [](TSarvikApp&, const TGeoCode&) {};
        t.fijaCasa = [](TSarvikApp&, const TGeoCode&) {};
        t.respondePregunta = [](TSarvikApp&, int, TGeoCode&) {};
        t.liberaRaster = [](TSarvikApp&) {};
        t.liberaGeocodes = [](TSarvikApp&) {};
        t.poisCategoria = [](TSarvikApp&, int, TElementoGPS*, int, const TGeoCode&, const char*,
                             std::vector<TElementoGPS*>&, VectorP<TGeoCode>&) { return true; };
        t.poisNumero = &orvan_bench::MilPois;
        t.geocodeDeTipo = [](TSarvikApp&, TGeoCode& g, int kind) {
            g.tipo_geocode = kind;
            if (kind != 0) return false;
            g.coord.De_Doubles(7.4275, 43.7399);
            return true;
        };
        t.seleccionaEnMapa = [](TSarvikApp&, const TGeoCode&) {};
        t.lugarElegido = [](TPDAUIEngineElementPage*) -> const TGeoCode* { return nullptr; };
        t.vistaGeneralRuta = [](TSarvikApp&) { return false; };
        return t;
    }();
    return s;
}

// The UI engine's hooks, before the scene's skin is loaded.
struct Hooks {
    Hooks() { RegistraHooksUiEngine(); }
};

struct Scene : Hooks, orvan_bench::SkinPageScene {
    Scene() {
        SetServiciosBusqueda(&Servicios());
        Config().Recent_Cities.Clear();
        DString error;
        IdiomaGPS().Init2(0, error);
        engine.translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
            IdiomaGPS().Sustituye_Id_Idioma(text);
        };
    }
    ~Scene() {
        DropAll();
        SetServiciosBusqueda(nullptr);
    }
    TPageMenuAddress* Direccion() {
        Config().Recent_Cities.Clear(); // every page starts from the city step without recent cities
        TPDAUIEngineElementPage* p = CreaPagina(app, "TPageMenuAddress", {std::string(), int64_t(0)});
        app.MuestraPagina(p, nullptr, nullptr, false, false);
        auto* d = dynamic_cast<TPageMenuAddress*>(engine.TopPage());
        if (d) PaintTop();
        return d;
    }
    static void Envia(TPDAUIEngineElementPage* p, const char* nombre) {
        TPDAUIEngineCommand c(nullptr, nombre);
        p->OnCommand(c);
    }
    // Types the text's last letter (the others typed before) and paints the page.
    void Tecla(TPageMenuAddress* p, const char* texto) {
        const std::string t = texto;
        Envia(p, ("key" + std::to_string(int(static_cast<unsigned char>(t.back())))).c_str());
        PaintTop();
    }
    // The city Monaco chosen: the street step.
    bool EligeMonaco(TPageMenuAddress* p) {
        for (const char* t : kCiudad)
            Tecla(p, t);
        if (!p->ltbResult || p->ltbResult->items.Count() == 0) return false;
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        PaintTop();
        return p->step == TPageMenuAddress::kCalle;
    }
    static std::vector<std::string> Filas(TPageMenuAddress* p) {
        std::vector<std::string> v;
        for (int i = 0; p->ltbResult && i < p->ltbResult->items.Count(); ++i)
            v.push_back(p->ltbResult->items[i]->label.c_str());
        return v;
    }
};

// ---- The peer: the cities and quarters, and the streets of Monaco, as our index lists them.

const std::string& Base() {
    static const std::string ruta = [] {
        if (!g_mapa) AbreMapa();
        std::string r = orvan_bench::TempFile("monaco_pages.sqlite");
        std::remove(r.c_str());
        sqlite3* db = nullptr;
        if (sqlite3_open(r.c_str(), &db) != SQLITE_OK) std::exit(1);
        sqlite3_exec(db,
                     "CREATE VIRTUAL TABLE cities USING fts5(name, tokenize = 'unicode61 remove_diacritics 2');"
                     "CREATE VIRTUAL TABLE streets USING fts5(name, tokenize = 'unicode61 remove_diacritics 2');"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        TIndiceGeoCodesMPVF& ix = *g_mapa->indice;
        auto inserta = [db](const char* tabla, const std::string& nombre) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + tabla + "(name) VALUES(?)").c_str(), -1, &st,
                               nullptr);
            sqlite3_bind_text(st, 1, nombre.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
        };
        ix.Carga_Areas();
        for (int i = 0; i < ix.NumAreas(); ++i)
            inserta("cities", ix.NombreArea(i).c_str());
        std::set<std::string> calles;
        for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
            TGeoCode q;
            q.pais = "Monaco";
            q.ciudad = "Monaco";
            q.calle_corta = std::string(1, c).c_str();
            VectorP<TGeoCode> res(5, 5, true);
            DString siguientes;
            ix.Busca(q, res, 0, 1000, siguientes, TPuntoCoord());
            for (int i = 0; i < res.Count(); ++i)
                calles.insert(res[i]->calle.c_str());
        }
        for (const std::string& c : calles)
            inserta("streets", c);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return r;
    }();
    return ruta;
}

// One prefix query: the names whose words begin with the prefix (cities: the first word), at most count.
std::vector<std::string> Prefijo(sqlite3* db, const char* tabla, const char* texto, bool primera, int count) {
    const std::string sql = std::string("SELECT DISTINCT name FROM ") + tabla + " WHERE " + tabla +
                            " MATCH ?1 ORDER BY name LIMIT " + std::to_string(count);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const std::string q = std::string(primera ? "^" : "") + "\"" + texto + "\" *";
    sqlite3_bind_text(st, 1, q.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> v;
    while (sqlite3_step(st) == SQLITE_ROW)
        v.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

// The keystrokes' queries of the peer, as the page asks for 10 rows.
int ConsultasPeer(sqlite3* db) {
    int filas = 0;
    for (const char* t : kCiudad)
        filas += int(Prefijo(db, "cities", t, true, 10).size());
    for (const char* t : kCalle)
        filas += int(Prefijo(db, "streets", t, false, 10).size());
    return filas;
}

// The page's first street rows after "BO" against the peer's: the same names among the first rows.
orvan_bench::Verdict MismasFilas() {
    AbreMapa();
    Scene s;
    TPageMenuAddress* p = s.Direccion();
    if (!p) return {false, "no address page"};
    std::vector<std::string> ciudades;
    if (!p->ltbResult || !p->txtValue) return {false, "the skin's address page has no result list"};
    for (const char* t : kCiudad)
        s.Tecla(p, t);
    ciudades = Scene::Filas(p);
    if (ciudades.empty()) return {false, "no city row for MON"};
    p->ltbResult->selectedIndex = 0;
    Scene::Envia(p, "resultListElementSelected");
    if (p->step != TPageMenuAddress::kCalle) return {false, "Monaco was not chosen"};
    for (const char* t : kCalle)
        s.Tecla(p, t);
    const std::vector<std::string> ours = Scene::Filas(p);
    sqlite3* db = nullptr;
    sqlite3_open_v2(Base().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::vector<std::string> peer = Prefijo(db, "streets", "BO", false, 100);
    const std::vector<std::string> peer_ciudades = Prefijo(db, "cities", "MON", true, 10);
    sqlite3_close(db);
    std::string detalle;
    if (ours.empty()) return {false, "no street rows"};
    const std::set<std::string> p_set(peer.begin(), peer.end());
    // Our index finds the text anywhere in a name ("Escalier Malbousquet" for "BO"), FTS5's prefix query only
    // at the start of a word: rows of ours where no word begins with it are checked to hold it.
    int dentro = 0;
    for (const std::string& f : ours) {
        if (f == "..." || p_set.count(f)) continue;
        std::string m = f;
        for (char& c : m)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (m.find(kCalle[1]) != std::string::npos) {
            ++dentro;
            continue;
        }
        detalle += "ours only: " + f + "; ";
    }
    // The city rows name the city and its postcode ("Monaco (98000)"): each begins with a name of the peer.
    for (const std::string& c : ciudades) {
        bool hallada = false;
        for (const std::string& n : peer_ciudades)
            hallada = hallada || c.rfind(n, 0) == 0;
        if (!hallada) detalle += "city row ours only: " + c + "; ";
    }
    if (!detalle.empty()) return {false, detalle};
    return {true, std::to_string(ciudades.size()) + " city rows and " + std::to_string(ours.size()) +
                      " street rows, each among the peer's (" + std::to_string(dentro) + " holding BO inside a word)"};
}

const bool kPairs =
    orvan_bench::Pair("Address page: M, MO, MON, then B, BO in Monaco, each to its painted rows; "
                      "first searches after opening (peer: FTS5 prefix queries, opened afresh)",
                      "BM_AddressKeystrokes_First", "BM_Sqlite_Keystrokes_First", "sqlite3 FTS5", MismasFilas) &&
    orvan_bench::Pair("Address page: the same keystrokes, warm", "BM_AddressKeystrokes_Warm",
                      "BM_Sqlite_Keystrokes_Warm", "sqlite3 FTS5", MismasFilas);

// The five keystrokes (and the choice of Monaco between them) with the page painted after each.
bool Teclas(Scene& s, TPageMenuAddress* p, benchmark::State& state) {
    if (!p || !s.EligeMonaco(p)) {
        const std::string e = p ? "Monaco was not chosen after MON: step " + std::to_string(p->step) + ", " +
                                      std::to_string(Scene::Filas(p).size()) + " rows"
                                : std::string("no address page");
        state.SkipWithError(e.c_str());
        return false;
    }
    for (const char* t : kCalle)
        s.Tecla(p, t);
    return true;
}

void BM_AddressKeystrokes_First(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        state.PauseTiming();
        AbreMapa();
        TPageMenuAddress* p = s.Direccion();
        state.ResumeTiming();
        if (!Teclas(s, p, state)) break;
        state.PauseTiming();
        s.DropAll();
        state.ResumeTiming();
    }
}

void BM_AddressKeystrokes_Warm(benchmark::State& state) {
    AbreMapa();
    Scene s;
    {
        TPageMenuAddress* p = s.Direccion();
        if (!Teclas(s, p, state)) return;
        s.DropAll();
    }
    for (auto _ : state) {
        state.PauseTiming();
        TPageMenuAddress* p = s.Direccion();
        state.ResumeTiming();
        if (!Teclas(s, p, state)) break;
        state.PauseTiming();
        s.DropAll();
        state.ResumeTiming();
    }
}

void BM_Sqlite_Keystrokes_First(benchmark::State& state) {
    Base();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(Base().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        benchmark::DoNotOptimize(ConsultasPeer(db));
        sqlite3_close(db);
    }
}

void BM_Sqlite_Keystrokes_Warm(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Base().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    ConsultasPeer(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConsultasPeer(db));
    sqlite3_close(db);
}

void BM_PoiPageWithAThousandPoisToItsFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        TPDAUIEngineElementPage* p =
            CreaPagina(s.app, "TPageMenuPOIS", {std::string(), int64_t(4), std::string(), std::string("4619")});
        s.app.MuestraPagina(p, nullptr, nullptr, false, false);
        auto* pois = dynamic_cast<TPageMenuPOIS*>(s.engine.TopPage());
        if (!pois || !pois->lstItems || pois->lstItems->items.Count() != orvan_bench::kMilPois) {
            state.SkipWithError("the POI page did not list the 1,000 POIs");
            return;
        }
        s.PaintTop();
        state.PauseTiming();
        s.DropAll();
        state.ResumeTiming();
    }
    state.SetLabel("no peer: no other library builds this page");
}

} // namespace

BENCHMARK(BM_AddressKeystrokes_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Keystrokes_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressKeystrokes_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Keystrokes_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoiPageWithAThousandPoisToItsFrame)->Unit(benchmark::kMillisecond);
