// Searches on the vector map of Monaco (tests/data/vectormaps/monaco.mpvf, our writer's map of the OSM
// extract): cities by their first letters ("MON", "B"), a street of Monaco by its first letters with a
// house number ("PAPA" 6, Avenue des Papalins by its own name), the 50 nearest restaurants around Place du Casino
// and a restaurant by its name. Each is timed as the first search after opening the map file and warm, against sqlite3
// over the same names and places: FTS5 prefix queries for names, an R*Tree for places, opened afresh for the first
// search. The sqlite database is filled from our index's own answers, so both sides hold the same data;
// each pair checks that both find the same names before timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "model/dataset/geocode_results.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_map_fast.h"

namespace {

const std::string kMapa = std::string(ORVAN_SOURCE_DIR) + "/tests/data/vectormaps/monaco.mpvf";
constexpr int32_t kRestaurantes = 0x2A00; // the category group of restaurants, cafes and bars
constexpr double kCasinoLon = 7.4275, kCasinoLat = 43.7399;
constexpr int kCalleNumero = 6;
const char* const kCalle = "PAPA"; // the street's own name, without its type word
constexpr int kMaximo = 50;

void Datums() {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
        std::fprintf(stderr, "datum table: %s\n", error.c_str());
        std::exit(1);
    }
}

std::unique_ptr<TMapaVectorialFast> AbreMapa() {
    Datums();
    auto mapa = std::make_unique<TMapaVectorialFast>();
    DString error;
    TPolilineaCoords borde;
    if (!mapa->Lee_Cabecera(TStringNomFitx(kMapa.c_str()), error, nullptr, borde, false) || !mapa->indice) {
        std::fprintf(stderr, "%s: %s\n", kMapa.c_str(), error.c_str());
        std::exit(1);
    }
    return mapa;
}

TGeoCode Consulta(const char* pais, const char* ciudad, const char* calle = "", int numero = 0) {
    TGeoCode q;
    q.pais = pais;
    q.ciudad = ciudad;
    q.calle_corta = calle;
    q.numero = numero;
    q.pais.SetCodepage(TFicheroZVK::kCpUtf8);
    q.ciudad.SetCodepage(TFicheroZVK::kCpUtf8);
    q.calle_corta.SetCodepage(TFicheroZVK::kCpUtf8);
    return q;
}

// ---- Our searches: each answers the names it found, in its order.

// Cities of the country: "MON" in Monaco, "B" in France (Beausoleil).
const char* PaisDe(const char* prefijo) {
    return prefijo[0] == 'B' ? "France" : "Monaco";
}

std::vector<std::string> CiudadesOurs(TIndiceGeoCodesMPVF& ix, const char* prefijo) {
    TGeoCode q = Consulta(PaisDe(prefijo), prefijo);
    VectorP<TGeoCode> r(5, 5, true);
    DString siguientes;
    ix.Busca(q, r, 0, 10, siguientes, TPuntoCoord());
    std::vector<std::string> v;
    for (int i = 0; i < r.Count(); ++i)
        v.push_back(r[i]->distrito.IsEmpty() ? r[i]->ciudad.c_str() : r[i]->distrito.c_str());
    return v;
}

// Streets of Monaco by their first letters, each with the position of the house number.
struct Casa {
    std::string calle;
    double lon = 0.0, lat = 0.0;
};
std::vector<Casa> CallesOurs(TIndiceGeoCodesMPVF& ix, const char* prefijo, int numero, int n = kMaximo) {
    TGeoCode q = Consulta("Monaco", "Monaco", prefijo, numero);
    VectorP<TGeoCode> r(5, 5, true);
    DString siguientes;
    ix.Busca(q, r, numero > 0 ? 1 : 0, n, siguientes, TPuntoCoord());
    std::vector<Casa> v;
    for (int i = 0; i < r.Count(); ++i) {
        Casa c;
        c.calle = r[i]->calle.c_str();
        if (r[i]->coord.Rellenado()) {
            c.lon = r[i]->coord.Longitud();
            c.lat = r[i]->coord.Latitud();
        }
        v.push_back(c);
    }
    return v;
}

TPuntoCoord Casino() {
    TPuntoCoord p;
    p.De_Doubles(kCasinoLon, kCasinoLat);
    return p;
}

std::vector<std::string> CercaOurs(TMapaVectorialFast& mapa, const char* nombre) {
    VectorP<TGeoCode> r;
    mapa.Busca_POIs(Casino(), kRestaurantes, DString(""), r, nullptr, nullptr, nombre, 0);
    std::vector<std::string> v;
    for (int i = 0; i < r.Count(); ++i)
        v.push_back(r[i]->lugar.c_str());
    return v;
}

// ---- The peer's database, made from our index: the cities and quarters, the streets of Monaco with
// the position of house number kCalleNumero, and the named restaurants of the cells around the casino.

const std::string& Base() {
    static const std::string ruta = [] {
        std::string r = orvan_bench::TempFile("monaco_search.sqlite");
        std::remove(r.c_str());
        auto mapa = AbreMapa();
        TIndiceGeoCodesMPVF& ix = *mapa->indice;
        sqlite3* db = nullptr;
        if (sqlite3_open(r.c_str(), &db) != SQLITE_OK) std::exit(1);
        auto ejecuta = [db](const std::string& sql) {
            char* err = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
                std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
                std::exit(1);
            }
        };
        ejecuta("CREATE VIRTUAL TABLE cities USING fts5(name, tokenize = 'unicode61 remove_diacritics 2');"
                "CREATE VIRTUAL TABLE streets USING fts5(name, tokenize = 'unicode61 remove_diacritics 2');"
                "CREATE TABLE houses(street INTEGER, number INTEGER, lon REAL, lat REAL,"
                " PRIMARY KEY(street, number));"
                "CREATE TABLE pois(id INTEGER PRIMARY KEY, name TEXT, category INTEGER);"
                "CREATE VIRTUAL TABLE pois_names USING fts5(name, content = 'pois', content_rowid = 'id',"
                " tokenize = 'unicode61 remove_diacritics 2');"
                "CREATE VIRTUAL TABLE pois_box USING rtree(id, lon1, lon2, lat1, lat2);"
                "BEGIN;");
        sqlite3_stmt* st = nullptr;
        auto inserta = [&](const char* sql, auto&& liga) {
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            liga(st);
            if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
            sqlite3_finalize(st);
        };
        ix.Carga_Areas();
        for (int i = 0; i < ix.NumAreas(); ++i) {
            const std::string n = ix.NombreArea(i).c_str();
            inserta("INSERT INTO cities(name) VALUES(?)",
                    [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, n.c_str(), -1, SQLITE_TRANSIENT); });
        }
        // Every street name holds a letter or a digit: the streets found by each are all of them.
        std::set<std::string> calles;
        for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
            for (const Casa& k : CallesOurs(ix, std::string(1, c).c_str(), 0, 1000))
                calles.insert(k.calle);
        int64_t fila = 0;
        for (const std::string& calle : calles) {
            ++fila;
            inserta("INSERT INTO streets(rowid, name) VALUES(?, ?)", [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, fila);
                sqlite3_bind_text(s, 2, calle.c_str(), -1, SQLITE_TRANSIENT);
            });
            // The house number's place on this street, as our index places it.
            const std::vector<Casa> casa = CallesOurs(ix, calle.c_str(), kCalleNumero, 5);
            for (const Casa& k : casa)
                if (k.calle == calle && k.lon != 0.0) {
                    inserta("INSERT INTO houses VALUES(?, ?, ?, ?)", [&](sqlite3_stmt* s) {
                        sqlite3_bind_int64(s, 1, fila);
                        sqlite3_bind_int(s, 2, kCalleNumero);
                        sqlite3_bind_double(s, 3, k.lon);
                        sqlite3_bind_double(s, 4, k.lat);
                    });
                    break;
                }
        }
        // The restaurants the cells hold, the ring search's own data: a search of 50 at a time does not list
        // them all, so the nearest rings are searched at points every 0.003 degrees over the whole extract.
        std::set<std::pair<std::string, std::pair<int32_t, int32_t>>> vistos;
        for (int dy = -60; dy <= 60; dy += 3)
            for (int dx = -60; dx <= 60; dx += 3) {
                TPuntoCoord p;
                p.De_Doubles(kCasinoLon + dx * 0.001, kCasinoLat + dy * 0.001);
                VectorP<TGeoCode> res;
                mapa->Busca_POIs(p, kRestaurantes, DString(""), res, nullptr, nullptr, nullptr, 1);
                for (int i = 0; i < res.Count(); ++i) {
                    const TGeoCode& g = *res[i];
                    if (!g.coord.Rellenado()) continue; // unnamed ones too: the ring search lists them
                    if (!vistos.insert({g.lugar.c_str(), {g.coord.lon, g.coord.lat}}).second) continue;
                    const int64_t id = int64_t(vistos.size());
                    const std::string nombre = g.lugar.c_str();
                    const double lon = g.coord.Longitud(), lat = g.coord.Latitud();
                    inserta("INSERT INTO pois VALUES(?, ?, ?)", [&](sqlite3_stmt* s) {
                        sqlite3_bind_int64(s, 1, id);
                        sqlite3_bind_text(s, 2, nombre.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_int(s, 3, g.categoria);
                    });
                    inserta("INSERT INTO pois_names(rowid, name) VALUES(?, ?)", [&](sqlite3_stmt* s) {
                        sqlite3_bind_int64(s, 1, id);
                        sqlite3_bind_text(s, 2, nombre.c_str(), -1, SQLITE_TRANSIENT);
                    });
                    inserta("INSERT INTO pois_box VALUES(?, ?, ?, ?, ?)", [&](sqlite3_stmt* s) {
                        sqlite3_bind_int64(s, 1, id);
                        sqlite3_bind_double(s, 2, lon);
                        sqlite3_bind_double(s, 3, lon);
                        sqlite3_bind_double(s, 4, lat);
                        sqlite3_bind_double(s, 5, lat);
                    });
                }
            }
        ejecuta("COMMIT;");
        sqlite3_close(db);
        return r;
    }();
    return ruta;
}

sqlite3* AbreBase() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Base().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
    return db;
}

// The names a query answers (first column), with its text parameters bound in order.
std::vector<std::string> Nombres(sqlite3* db, const char* sql, const std::vector<std::string>& textos,
                                 std::vector<Casa>* casas = nullptr) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> v;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    for (size_t i = 0; i < textos.size(); ++i)
        sqlite3_bind_text(st, int(i + 1), textos[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        v.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (casas) casas->push_back({v.back(), sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)});
    }
    sqlite3_finalize(st);
    return v;
}

// Names at the start of the name, as our index matches them; ours lists cities and quarters by name.
const char* kSqlCiudades = "SELECT DISTINCT name FROM cities WHERE cities MATCH ?1 ORDER BY name LIMIT 10";
std::string Prefijo(const char* p) {
    return std::string("^\"") + p + "\" *";
}
std::vector<std::string> CiudadesPeer(sqlite3* db, const char* prefijo) {
    return Nombres(db, kSqlCiudades, {Prefijo(prefijo)});
}

// A street's first letters may begin any word of its name (the type word "Boulevard" or the name).
const char* kSqlCalles = "SELECT s.name, h.lon, h.lat FROM streets s LEFT JOIN houses h ON h.street = s.rowid"
                         " AND h.number = ?2 WHERE streets MATCH ?1 ORDER BY s.name LIMIT 50";
std::vector<Casa> CallesPeer(sqlite3* db, const char* prefijo) {
    std::vector<Casa> v;
    Nombres(db, kSqlCalles, {std::string("\"") + prefijo + "\" *", std::to_string(kCalleNumero)}, &v);
    return v;
}

// The nearest restaurants in the box the ring search covers (ten cells of about 0.0075 degrees around
// the casino's), nearest first by the local plane distance.
const char* kSqlCerca = "SELECT p.name FROM pois_box b JOIN pois p ON p.id = b.id WHERE b.lon1 >= ?1 - 0.08 AND"
                        " b.lon2 <= ?1 + 0.08 AND b.lat1 >= ?2 - 0.08 AND b.lat2 <= ?2 + 0.08 ORDER BY"
                        " (b.lon1 - ?1) * (b.lon1 - ?1) * 0.5225 + (b.lat1 - ?2) * (b.lat1 - ?2) LIMIT 50";
std::vector<std::string> CercaPeer(sqlite3* db) {
    return Nombres(db, kSqlCerca, {std::to_string(kCasinoLon), std::to_string(kCasinoLat)});
}

const char* kSqlNombre = "SELECT p.name FROM pois_names n JOIN pois p ON p.id = n.rowid WHERE pois_names MATCH ?1"
                         " AND p.name = ?2";
std::vector<std::string> NombrePeer(sqlite3* db, const std::string& nombre) {
    return Nombres(db, kSqlNombre, {"\"" + nombre + "\"", nombre});
}

// The restaurant searched by name: the farthest of the 50 nearest (so the search walks several rings).
const std::string& NombreBuscado() {
    static const std::string n = [] {
        auto mapa = AbreMapa();
        const std::vector<std::string> v = CercaOurs(*mapa, nullptr);
        return v.empty() ? std::string() : v.back();
    }();
    return n;
}

// ---- The checks: the same names on both sides.

std::string Une(std::vector<std::string> v, bool ordena) {
    if (ordena) std::sort(v.begin(), v.end());
    std::string s;
    for (const std::string& n : v)
        s += n + "; ";
    return s;
}

orvan_bench::Verdict MismasCiudades(const char* prefijo) {
    auto mapa = AbreMapa();
    sqlite3* db = AbreBase();
    const std::vector<std::string> ours = CiudadesOurs(*mapa->indice, prefijo), peer = CiudadesPeer(db, prefijo);
    sqlite3_close(db);
    if (ours.empty()) return {false, std::string("no city for ") + prefijo};
    return orvan_bench::SameBytes(std::string("cities ") + prefijo, Une(ours, true), Une(peer, true));
}

orvan_bench::Verdict MismasCalles() {
    auto mapa = AbreMapa();
    sqlite3* db = AbreBase();
    const std::vector<Casa> ours = CallesOurs(*mapa->indice, kCalle, kCalleNumero);
    const std::vector<Casa> peer = CallesPeer(db, kCalle);
    sqlite3_close(db);
    std::vector<std::string> a, b;
    for (const Casa& c : ours)
        a.push_back(c.calle);
    for (const Casa& c : peer)
        b.push_back(c.calle);
    if (a.empty()) return {false, std::string("no street for ") + kCalle};
    return orvan_bench::SameBytes(std::string("streets ") + kCalle, Une(a, true), Une(b, true));
}

orvan_bench::Verdict MismosCerca() {
    auto mapa = AbreMapa();
    sqlite3* db = AbreBase();
    const std::vector<std::string> ours = CercaOurs(*mapa, nullptr), peer = CercaPeer(db);
    sqlite3_close(db);
    if (ours.empty()) return {false, "ours found none"};
    // Both nearest first; equal distances may come in either order, so the sets are compared.
    std::multiset<std::string> a(ours.begin(), ours.end()), b(peer.begin(), peer.end());
    std::string solo;
    for (const std::string& n : a)
        if (a.count(n) != b.count(n)) solo += "ours " + std::to_string(a.count(n)) + "x '" + n + "'; ";
    for (const std::string& n : b)
        if (!a.count(n)) solo += "peer only '" + n + "'; ";
    if (!solo.empty()) return {false, solo};
    return orvan_bench::SameBytes("the " + std::to_string(ours.size()) + " nearest restaurants", Une(ours, true),
                                  Une(peer, true));
}

orvan_bench::Verdict MismoNombre() {
    auto mapa = AbreMapa();
    sqlite3* db = AbreBase();
    const std::string& n = NombreBuscado();
    std::vector<std::string> ours = CercaOurs(*mapa, n.c_str()), peer = NombrePeer(db, n);
    sqlite3_close(db);
    if (ours.empty()) return {false, "no restaurant named " + n};
    return orvan_bench::SameBytes("restaurant " + n, Une(ours, true), Une(peer, true));
}

const bool kPairs = orvan_bench::Pair("City prefix MON, first search after opening (ours: map index; peer: FTS5)",
                                      "BM_Ours_CityFirst/MON", "BM_Sqlite_CityFirst/MON", "sqlite3 FTS5",
                                      [] { return MismasCiudades("MON"); }) &&
                    orvan_bench::Pair("City prefix B, first search after opening", "BM_Ours_CityFirst/B",
                                      "BM_Sqlite_CityFirst/B", "sqlite3 FTS5", [] { return MismasCiudades("B"); }) &&
                    orvan_bench::Pair("City prefix MON, warm", "BM_Ours_CityWarm/MON", "BM_Sqlite_CityWarm/MON",
                                      "sqlite3 FTS5", [] { return MismasCiudades("MON"); }) &&
                    orvan_bench::Pair("City prefix B, warm", "BM_Ours_CityWarm/B", "BM_Sqlite_CityWarm/B",
                                      "sqlite3 FTS5", [] { return MismasCiudades("B"); }) &&
                    orvan_bench::Pair("Street PAPA number 6 in Monaco, first search after opening",
                                      "BM_Ours_StreetFirst", "BM_Sqlite_StreetFirst", "sqlite3 FTS5", MismasCalles) &&
                    orvan_bench::Pair("Street PAPA number 6 in Monaco, warm", "BM_Ours_StreetWarm",
                                      "BM_Sqlite_StreetWarm", "sqlite3 FTS5", MismasCalles) &&
                    orvan_bench::Pair("50 nearest restaurants, first search after opening (peer: R*Tree)",
                                      "BM_Ours_NearFirst", "BM_Sqlite_NearFirst", "sqlite3 R*Tree", MismosCerca) &&
                    orvan_bench::Pair("50 nearest restaurants, warm", "BM_Ours_NearWarm", "BM_Sqlite_NearWarm",
                                      "sqlite3 R*Tree", MismosCerca) &&
                    orvan_bench::Pair("Restaurant by name around a point, first search after opening (peer: FTS5)",
                                      "BM_Ours_NameFirst", "BM_Sqlite_NameFirst", "sqlite3 FTS5", MismoNombre) &&
                    orvan_bench::Pair("Restaurant by name around a point, warm", "BM_Ours_NameWarm",
                                      "BM_Sqlite_NameWarm", "sqlite3 FTS5", MismoNombre);

// ---- Ours

void BM_Ours_CityFirst(benchmark::State& state, const char* p) {
    for (auto _ : state) {
        auto mapa = AbreMapa();
        benchmark::DoNotOptimize(CiudadesOurs(*mapa->indice, p));
    }
}

void BM_Ours_CityWarm(benchmark::State& state, const char* p) {
    auto mapa = AbreMapa();
    CiudadesOurs(*mapa->indice, p);
    for (auto _ : state)
        benchmark::DoNotOptimize(CiudadesOurs(*mapa->indice, p));
}

void BM_Ours_StreetFirst(benchmark::State& state) {
    for (auto _ : state) {
        auto mapa = AbreMapa();
        benchmark::DoNotOptimize(CallesOurs(*mapa->indice, kCalle, kCalleNumero));
    }
}

void BM_Ours_StreetWarm(benchmark::State& state) {
    auto mapa = AbreMapa();
    CallesOurs(*mapa->indice, kCalle, kCalleNumero);
    for (auto _ : state)
        benchmark::DoNotOptimize(CallesOurs(*mapa->indice, kCalle, kCalleNumero));
}

void BM_Ours_NearFirst(benchmark::State& state) {
    for (auto _ : state) {
        auto mapa = AbreMapa();
        benchmark::DoNotOptimize(CercaOurs(*mapa, nullptr));
    }
}

void BM_Ours_NearWarm(benchmark::State& state) {
    auto mapa = AbreMapa();
    CercaOurs(*mapa, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(CercaOurs(*mapa, nullptr));
}

void BM_Ours_NameFirst(benchmark::State& state) {
    const std::string& n = NombreBuscado();
    for (auto _ : state) {
        auto mapa = AbreMapa();
        benchmark::DoNotOptimize(CercaOurs(*mapa, n.c_str()));
    }
}

void BM_Ours_NameWarm(benchmark::State& state) {
    const std::string& n = NombreBuscado();
    auto mapa = AbreMapa();
    CercaOurs(*mapa, n.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(CercaOurs(*mapa, n.c_str()));
}

// ---- sqlite3: opened afresh for the first search, kept open (with its page cache) when warm.

void BM_Sqlite_CityFirst(benchmark::State& state, const char* p) {
    Base();
    for (auto _ : state) {
        sqlite3* db = AbreBase();
        benchmark::DoNotOptimize(CiudadesPeer(db, p));
        sqlite3_close(db);
    }
}

void BM_Sqlite_CityWarm(benchmark::State& state, const char* p) {
    sqlite3* db = AbreBase();
    CiudadesPeer(db, p);
    for (auto _ : state)
        benchmark::DoNotOptimize(CiudadesPeer(db, p));
    sqlite3_close(db);
}

void BM_Sqlite_StreetFirst(benchmark::State& state) {
    Base();
    for (auto _ : state) {
        sqlite3* db = AbreBase();
        benchmark::DoNotOptimize(CallesPeer(db, kCalle));
        sqlite3_close(db);
    }
}

void BM_Sqlite_StreetWarm(benchmark::State& state) {
    sqlite3* db = AbreBase();
    CallesPeer(db, kCalle);
    for (auto _ : state)
        benchmark::DoNotOptimize(CallesPeer(db, kCalle));
    sqlite3_close(db);
}

void BM_Sqlite_NearFirst(benchmark::State& state) {
    Base();
    for (auto _ : state) {
        sqlite3* db = AbreBase();
        benchmark::DoNotOptimize(CercaPeer(db));
        sqlite3_close(db);
    }
}

void BM_Sqlite_NearWarm(benchmark::State& state) {
    sqlite3* db = AbreBase();
    CercaPeer(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(CercaPeer(db));
    sqlite3_close(db);
}

void BM_Sqlite_NameFirst(benchmark::State& state) {
    const std::string& n = NombreBuscado();
    Base();
    for (auto _ : state) {
        sqlite3* db = AbreBase();
        benchmark::DoNotOptimize(NombrePeer(db, n));
        sqlite3_close(db);
    }
}

void BM_Sqlite_NameWarm(benchmark::State& state) {
    const std::string& n = NombreBuscado();
    sqlite3* db = AbreBase();
    NombrePeer(db, n);
    for (auto _ : state)
        benchmark::DoNotOptimize(NombrePeer(db, n));
    sqlite3_close(db);
}

} // namespace

BENCHMARK_CAPTURE(BM_Ours_CityFirst, MON, "MON")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sqlite_CityFirst, MON, "MON")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ours_CityFirst, B, "B")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sqlite_CityFirst, B, "B")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ours_CityWarm, MON, "MON")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sqlite_CityWarm, MON, "MON")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ours_CityWarm, B, "B")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sqlite_CityWarm, B, "B")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_StreetFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_StreetFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_StreetWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_StreetWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_NearFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_NearFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_NearWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_NearWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_NameFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_NameFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_NameWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_NameWarm)->Unit(benchmark::kMicrosecond);
