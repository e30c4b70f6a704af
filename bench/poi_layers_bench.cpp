// POIs around a point and layer files. Nearby: TBalizasPOIs::Lista_Cercanos (the 50 nearest of 15,000
// speed cameras, sorted, as search results) per query, against GEOS's STR-tree on the same points in a
// plane scaled by the cosine of the latitude. Like for like, GEOS finds the 50 nearest too: its
// nearest-neighbour query (GEOSSTRtree_nearest_generic) asked 50 times, each time with the cameras
// already found put out of reach by its distance callback. Both must find the same nearest camera, and
// the 50 found are compared. GEOS's single nearest (GEOSSTRtree_nearest) is paired with the same query
// of ours, its label saying that GEOS finds one camera where we make 50 results. Against Boost.Geometry's
// R-tree k-nearest on the same plane as GEOS's (50 values in no order: times only, as that is less work
// than ours), and like for like against the same R-tree over the cameras in Boost's own spherical
// coordinates, its 50 measured as ours are and sorted (BM_Cercanos, our choice of the 50 before any result
// is made) and then made into the same results (BM_Lista_Cercanos); like for like again against the
// R-tree over the cameras as unit vectors, the index a Boost user would build for the nearest on the
// sphere, its 50 measured and sorted as ours, which must give our 50 exactly; and against the linear scan
// our index replaced (every camera measured on the sphere, the 50 nearest made into the same results),
// which must give our answer exactly. Layer files: writing and reading a "qlayb" of 5,000 layers (no other
// library reads the format; the rows stand alone). The
// datum table comes from the program's data folder (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "model/dataset/geocode_results.h"
#include "layers/layer_files.h"
#include "waypoints/poi_collections.h"

namespace {

constexpr int kCamaras = 15000;
constexpr int kConsultas = 200;
constexpr int kVecinos = 50; // the results Lista_Cercanos keeps
constexpr int kCapas = 5000;
constexpr double kLat0 = 41.0;

uint32_t g_semilla = 1234567;
double Aleatorio() {
    g_semilla = g_semilla * 1103515245u + 12345u;
    return (g_semilla >> 8) / 16777216.0;
}

// 15,000 cameras spread over about 220 x 170 km, and the query points among them.
struct Camaras {
    TBalizasPOIs fichero{nullptr, true};
    std::vector<TPuntoCoord> consultas;
    Camaras() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        for (int i = 0; i < kCamaras; ++i) {
            auto* b = new TBaliza(&fichero);
            b->punto.De_Doubles(1.0 + 2.0 * Aleatorio(), kLat0 + 1.5 * Aleatorio());
            fichero.Inserta(b, -1, false);
        }
        fichero.Ordena(TBalizasBase::CompararLatitud);
        for (int k = 0; k < kConsultas; ++k) {
            TPuntoCoord p;
            p.De_Doubles(1.0 + 2.0 * Aleatorio(), kLat0 + 1.5 * Aleatorio());
            consultas.push_back(p);
        }
    }
};
Camaras& C() {
    static Camaras c;
    return c;
}

struct Geos {
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSSTRtree* arbol = GEOSSTRtree_create_r(ctx, 10);
    std::vector<GEOSGeometry*> puntos;
    std::vector<GEOSGeometry*> consultas;
    const double escala = std::cos(kLat0 * 3.14159265358979323846 / 180.0);
    GEOSGeometry* Punto(const TPuntoCoord& p) {
        return GEOSGeom_createPointFromXY_r(ctx, p.Longitud() * escala, p.Latitud());
    }
    Geos() {
        Camaras& c = C();
        for (int i = 0; i < c.fichero.Count(); ++i) {
            puntos.push_back(Punto(c.fichero.At(i)->punto));
            GEOSSTRtree_insert_r(ctx, arbol, puntos.back(), puntos.back());
        }
        for (const TPuntoCoord& q : c.consultas)
            consultas.push_back(Punto(q));
    }
    const GEOSGeometry* Nearest(int k) { return GEOSSTRtree_nearest_r(ctx, arbol, consultas[size_t(k)]); }

    // The n nearest of query k, nearest first.
    struct Exclusion {
        Geos* g;
        std::vector<const void*> hallados;
    };
    static int Distancia(const void* a, const void* b, double* d, void* datos) {
        auto* e = static_cast<Exclusion*>(datos);
        for (const void* h : e->hallados)
            if (h == a || h == b) {
                *d = 1e300;
                return 1;
            }
        return GEOSDistance_r(e->g->ctx, static_cast<const GEOSGeometry*>(a), static_cast<const GEOSGeometry*>(b), d);
    }
    std::vector<const GEOSGeometry*> KNearest(int k, int n) {
        Exclusion e{this, {}};
        e.hallados.reserve(size_t(n));
        GEOSGeometry* q = consultas[size_t(k)];
        for (int i = 0; i < n; ++i) {
            const void* r = GEOSSTRtree_nearest_generic_r(ctx, arbol, q, q, &Geos::Distancia, &e);
            if (r == nullptr) break;
            e.hallados.push_back(r);
        }
        std::vector<const GEOSGeometry*> v;
        for (const void* h : e.hallados)
            v.push_back(static_cast<const GEOSGeometry*>(h));
        return v;
    }
};
Geos& G() {
    static Geos g;
    return g;
}

// Boost.Geometry's R-tree over the same plane as GEOS's, packed once.
struct BoostRTree {
    using Punto = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
    using Valor = std::pair<Punto, int>;
    boost::geometry::index::rtree<Valor, boost::geometry::index::quadratic<16>> arbol;
    std::vector<Punto> consultas;
    const double escala = std::cos(kLat0 * 3.14159265358979323846 / 180.0);
    static std::vector<Valor> Valores() {
        Camaras& c = C();
        std::vector<Valor> v;
        const double e = std::cos(kLat0 * 3.14159265358979323846 / 180.0);
        for (int i = 0; i < c.fichero.Count(); ++i) {
            const TPuntoCoord& p = c.fichero.At(i)->punto;
            v.push_back({Punto(p.Longitud() * e, p.Latitud()), i});
        }
        return v;
    }
    BoostRTree() : arbol(Valores()) {
        for (const TPuntoCoord& q : C().consultas)
            consultas.push_back(Punto(q.Longitud() * escala, q.Latitud()));
    }
    // The n nearest of query k (camera numbers), in no order.
    void KNearest(int k, int n, std::vector<Valor>& r) const {
        r.clear();
        arbol.query(boost::geometry::index::nearest(consultas[size_t(k)], unsigned(n)), std::back_inserter(r));
    }
};
BoostRTree& B() {
    static BoostRTree b;
    return b;
}

// Boost.Geometry's R-tree k-nearest over the cameras as points of kind Punto (made by Hacia from a position),
// packed once. Like for like with ours, each of the 50 it finds is then measured as ours measures
// (TPuntoCoord::Distancia's great circle) and the 50 sorted, nearest first, ties in the file's order; with
// Resultados they are made into the same search results.
template <class Punto, Punto (*Hacia)(const TPuntoCoord&)> struct BoostCercanos {
    using Valor = std::pair<Punto, int>;
    boost::geometry::index::rtree<Valor, boost::geometry::index::quadratic<16>> arbol;
    static std::vector<Valor> Valores() {
        Camaras& c = C();
        std::vector<Valor> v;
        for (int i = 0; i < c.fichero.Count(); ++i)
            v.push_back({Hacia(c.fichero.At(i)->punto), i});
        return v;
    }
    BoostCercanos() : arbol(Valores()) {}
    void Cercanos(const TPuntoCoord& q, std::vector<Valor>& hallados, std::vector<TBalizasPOIs::TCercano>& r) const {
        hallados.clear();
        arbol.query(boost::geometry::index::nearest(Hacia(q), unsigned(kVecinos)), std::back_inserter(hallados));
        const TBalizasPOIs& f = C().fichero;
        r.clear();
        for (const Valor& v : hallados)
            r.push_back({float(q.Distancia(f.At(v.second)->punto, 1)), v.second});
        std::sort(r.begin(), r.end(), [](const TBalizasPOIs::TCercano& a, const TBalizasPOIs::TCercano& b) {
            return a.distancia < b.distancia || (a.distancia == b.distancia && a.indice < b.indice);
        });
    }
};

// The cameras in Boost's own spherical coordinates (degrees): its k-nearest ranks them on the sphere as we do.
using TPuntoEsfera =
    boost::geometry::model::point<double, 2, boost::geometry::cs::spherical_equatorial<boost::geometry::degree>>;
TPuntoEsfera EnGrados(const TPuntoCoord& p) {
    return TPuntoEsfera(p.Longitud(), p.Latitud());
}
using BoostEsfera = BoostCercanos<TPuntoEsfera, &EnGrados>;
BoostEsfera& BE() {
    static BoostEsfera b;
    return b;
}

// The cameras as unit vectors (x, y, z on the unit sphere): the straight-line distance between two such
// vectors grows with the angle between them, so its k-nearest by that distance are the nearest on the
// sphere, across the antimeridian and the poles alike.
using TPuntoVector = boost::geometry::model::point<double, 3, boost::geometry::cs::cartesian>;
TPuntoVector Vector(const TPuntoCoord& p) {
    const double f = p.Latitud() * 3.14159265358979323846 / 180.0;
    const double l = p.Longitud() * 3.14159265358979323846 / 180.0;
    return TPuntoVector(std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f));
}
using BoostVector = BoostCercanos<TPuntoVector, &Vector>;
BoostVector& BV() {
    static BoostVector b;
    return b;
}

// The results of a choice of cameras as ours makes them.
void Resultados(const TBalizasPOIs& f, const std::vector<TBalizasPOIs::TCercano>& elegidos, VectorP<TGeoCode>& r) {
    for (const TBalizasPOIs::TCercano& e : elegidos) {
        const TBaliza* b = f.At(e.indice);
        auto* g = new TGeoCode;
        g->distancia = e.distancia;
        g->coord = b->punto;
        g->nombre = b->GetSubString(TBaliza::kNombre);
        g->SetNombre(TStringNomFitx(g->nombre.c_str()));
        g->icono = b->icono;
        g->icono_buscado = true;
        r.Inserta(g);
    }
}

// The linear scan: every camera measured as ours does, the 50 nearest (ties in the file's order) made into
// the same results.
void ListaLineal(const TBalizasPOIs& f, const TPuntoCoord& p, VectorP<TGeoCode>& r) {
    std::vector<std::pair<float, int>> todas;
    todas.reserve(size_t(f.Count()));
    for (int i = 0; i < f.Count(); ++i)
        todas.push_back({float(p.Distancia(f.At(i)->punto, 1)), i});
    const auto fin = todas.begin() + std::min<std::ptrdiff_t>(kVecinos, std::ptrdiff_t(todas.size()));
    std::partial_sort(todas.begin(), fin, todas.end());
    std::vector<TBalizasPOIs::TCercano> elegidos;
    for (auto it = todas.begin(); it != fin; ++it)
        elegidos.push_back({it->first, it->second});
    Resultados(f, elegidos, r);
    Ordena_Y_Corta_GeoCodes(r);
}

// A peer's spatial index against ours: the same when the peer's nearest camera is among our 50 nearest for
// every query and 99 % of the peer's 50 nearest are among ours (the far edge may rank differently).
orvan_bench::Verdict VeredictoVecinos(const char* par, const char* suyos, int iguales, long comunes, long total) {
    orvan_bench::Verdict v;
    v.same = iguales == kConsultas && comunes * 100 >= total * 99;
    v.detail = std::to_string(iguales) + " of " + std::to_string(kConsultas) + " " + par +
               " nearest cameras found among ours; of " + suyos + " 50 nearest, " + std::to_string(comunes) + " of " +
               std::to_string(total) + " among ours";
    return v;
}

// GEOS measures in a plane scaled at one latitude, we measure on the sphere: the answers agree when
// GEOS's nearest camera is among our 50 nearest; of the 50 found, the two sides may differ only at the
// far edge, where the plane and the sphere rank two cameras of almost equal distance differently.
orvan_bench::Verdict MismoMasCercano() {
    Camaras& c = C();
    Geos& g = G();
    int iguales = 0;
    long comunes = 0, total = 0;
    for (int k = 0; k < kConsultas; ++k) {
        VectorP<TGeoCode> r;
        c.fichero.Lista_Cercanos(c.consultas[size_t(k)], r);
        auto nuestro = [&](const GEOSGeometry* n) {
            double x = 0.0, y = 0.0;
            GEOSGeomGetX_r(g.ctx, n, &x);
            GEOSGeomGetY_r(g.ctx, n, &y);
            for (int i = 0; i < r.Count(); ++i)
                if (std::fabs(r[i]->coord.Latitud() - y) < 1e-9 &&
                    std::fabs(r[i]->coord.Longitud() * g.escala - x) < 1e-9)
                    return true;
            return false;
        };
        if (r.Count() == kVecinos && nuestro(g.Nearest(k))) ++iguales;
        for (const GEOSGeometry* n : g.KNearest(k, kVecinos)) {
            ++total;
            if (nuestro(n)) ++comunes;
        }
    }
    return VeredictoVecinos("GEOS", "GEOS's", iguales, comunes, total);
}

const bool kPair =
    orvan_bench::Pair("50 nearest of 15,000 speed cameras, per query (ours: sorted results)", "BM_Lista_Cercanos",
                      "BM_GEOS_STRtree_50Nearest", "GEOS", [] { return orvan_bench::TimesOnly(MismoMasCercano()); });
// The nearest camera: our only query makes the 50 nearest as sorted search results, GEOS finds one.
const bool kPairNearest = orvan_bench::Pair(
    "Nearest of 15,000 speed cameras, per query (ours: 50 sorted results; GEOS: the nearest only)", "BM_Lista_Cercanos",
    "BM_GEOS_STRtree_Nearest", "GEOS", [] { return orvan_bench::TimesOnly(MismoMasCercano()); });

// The linear scan must give our 50 exactly: the same distances and the same cameras, in the same order.
orvan_bench::Verdict MismosQueLineal() {
    Camaras& c = C();
    int iguales = 0;
    for (int k = 0; k < kConsultas; ++k) {
        VectorP<TGeoCode> r, l;
        c.fichero.Lista_Cercanos(c.consultas[size_t(k)], r);
        ListaLineal(c.fichero, c.consultas[size_t(k)], l);
        bool igual = r.Count() == kVecinos && l.Count() == kVecinos;
        for (int i = 0; igual && i < kVecinos; ++i)
            igual = r[i]->distancia == l[i]->distancia && r[i]->coord.lat == l[i]->coord.lat &&
                    r[i]->coord.lon == l[i]->coord.lon;
        iguales += igual;
    }
    orvan_bench::Verdict v;
    v.same = iguales == kConsultas;
    v.detail = std::to_string(iguales) + " of " + std::to_string(kConsultas) + " queries give the same 50 cameras";
    return v;
}

// The R-tree's plane and our sphere may rank two cameras of almost equal distance differently at the far
// edge; the nearest must agree.
orvan_bench::Verdict MismosQueBoost() {
    Camaras& c = C();
    BoostRTree& b = B();
    int iguales = 0;
    long comunes = 0, total = 0;
    std::vector<BoostRTree::Valor> n;
    for (int k = 0; k < kConsultas; ++k) {
        VectorP<TGeoCode> r;
        c.fichero.Lista_Cercanos(c.consultas[size_t(k)], r);
        auto nuestro = [&](int i) {
            const TPuntoCoord& p = c.fichero.At(i)->punto;
            for (int j = 0; j < r.Count(); ++j)
                if (r[j]->coord.lat == p.lat && r[j]->coord.lon == p.lon) return true;
            return false;
        };
        b.KNearest(k, 1, n);
        if (r.Count() == kVecinos && n.size() == 1 && nuestro(n[0].second)) ++iguales;
        b.KNearest(k, kVecinos, n);
        for (const BoostRTree::Valor& v : n) {
            ++total;
            comunes += nuestro(v.second);
        }
    }
    return VeredictoVecinos("R-tree", "its", iguales, comunes, total);
}

// A Boost k-nearest against our choice: the same 50 distances, nearest first, for every query; with
// mismas_camaras the same cameras too (two cameras of the same distance at the 50th place may differ
// otherwise).
template <class Peer> orvan_bench::Verdict MismosQue(const Peer& peer, bool mismas_camaras) {
    Camaras& c = C();
    int iguales = 0;
    std::vector<typename Peer::Valor> hallados;
    std::vector<TBalizasPOIs::TCercano> suyos, nuestros;
    for (int k = 0; k < kConsultas; ++k) {
        c.fichero.Cercanos(c.consultas[size_t(k)], nuestros);
        peer.Cercanos(c.consultas[size_t(k)], hallados, suyos);
        bool igual = nuestros.size() == size_t(kVecinos) && suyos.size() == size_t(kVecinos);
        for (size_t i = 0; igual && i < nuestros.size(); ++i)
            igual = nuestros[i].distancia == suyos[i].distancia &&
                    (!mismas_camaras || nuestros[i].indice == suyos[i].indice);
        iguales += igual;
    }
    orvan_bench::Verdict v;
    v.same = iguales == kConsultas;
    v.detail = std::to_string(iguales) + " of " + std::to_string(kConsultas) + " queries give the same 50 " +
               (mismas_camaras ? "cameras at the same distances" : "distances") + ", nearest first";
    return v;
}
orvan_bench::Verdict MismosQueBoostEsfera() {
    return MismosQue(BE(), false);
}
orvan_bench::Verdict MismosQueBoostVector() {
    return MismosQue(BV(), true);
}

const bool kPairLineal =
    orvan_bench::Pair("50 nearest of 15,000 speed cameras, per query: index against linear scan", "BM_Lista_Cercanos",
                      "BM_Lista_Cercanos_Lineal", "linear scan", MismosQueLineal);
// Ours makes sorted search results on the sphere, the R-tree here hands 50 values in no order on a plane:
// the times stand side by side.
const bool kPairBoost = orvan_bench::Pair(
    "50 nearest of 15,000 speed cameras, per query (ours: sorted results; Boost R-tree: 50 values, in no order)",
    "BM_Lista_Cercanos", "BM_Boost_RTree_50Nearest", "Boost.Geometry R-tree",
    [] { return orvan_bench::TimesOnly(MismosQueBoost()); });
const bool kPairBoostEsfera =
    orvan_bench::Pair("50 nearest of 15,000 speed cameras on the sphere, per query, their metres sorted nearest first",
                      "BM_Cercanos", "BM_Boost_RTree_Esfera_50Nearest", "Boost.Geometry R-tree", MismosQueBoostEsfera);
const bool kPairBoostEsferaLista = orvan_bench::Pair(
    "50 nearest of 15,000 speed cameras on the sphere, per query, made into sorted search results", "BM_Lista_Cercanos",
    "BM_Boost_RTree_Esfera_Lista", "Boost.Geometry R-tree", MismosQueBoostEsfera);

const bool kPairBoostVector = orvan_bench::Pair(
    "50 nearest of 15,000 speed cameras, per query, their metres sorted nearest first (R-tree over unit vectors)",
    "BM_Cercanos", "BM_Boost_RTree_Vector_50Nearest", "Boost.Geometry R-tree", MismosQueBoostVector);
const bool kPairBoostVectorLista = orvan_bench::Pair(
    "50 nearest of 15,000 speed cameras, per query, made into sorted search results (R-tree over unit vectors)",
    "BM_Lista_Cercanos", "BM_Boost_RTree_Vector_Lista", "Boost.Geometry R-tree", MismosQueBoostVector);

void BM_Cercanos(benchmark::State& state) {
    Camaras& c = C();
    std::vector<TBalizasPOIs::TCercano> r;
    int k = 0;
    for (auto _ : state) {
        c.fichero.Cercanos(c.consultas[size_t(k)], r);
        benchmark::DoNotOptimize(r.data());
        k = (k + 1) % kConsultas;
    }
}

// A Boost k-nearest per query: the 50 with their metres, sorted; with lista, made into search results too.
template <class Peer> void CercanosBoost(benchmark::State& state, const Peer& b, bool lista) {
    Camaras& c = C();
    std::vector<typename Peer::Valor> hallados;
    std::vector<TBalizasPOIs::TCercano> elegidos;
    int k = 0;
    for (auto _ : state) {
        b.Cercanos(c.consultas[size_t(k)], hallados, elegidos);
        if (lista) {
            VectorP<TGeoCode> r;
            Resultados(c.fichero, elegidos, r);
            benchmark::DoNotOptimize(r.Count());
        }
        benchmark::DoNotOptimize(elegidos.data());
        k = (k + 1) % kConsultas;
    }
}

void BM_Boost_RTree_Esfera_50Nearest(benchmark::State& state) {
    CercanosBoost(state, BE(), false);
}
void BM_Boost_RTree_Esfera_Lista(benchmark::State& state) {
    CercanosBoost(state, BE(), true);
}
void BM_Boost_RTree_Vector_50Nearest(benchmark::State& state) {
    CercanosBoost(state, BV(), false);
}
void BM_Boost_RTree_Vector_Lista(benchmark::State& state) {
    CercanosBoost(state, BV(), true);
}

void BM_Lista_Cercanos(benchmark::State& state) {
    Camaras& c = C();
    int k = 0;
    for (auto _ : state) {
        VectorP<TGeoCode> r;
        c.fichero.Lista_Cercanos(c.consultas[size_t(k)], r);
        benchmark::DoNotOptimize(r.Count());
        k = (k + 1) % kConsultas;
    }
}

void BM_Lista_Cercanos_Lineal(benchmark::State& state) {
    Camaras& c = C();
    int k = 0;
    for (auto _ : state) {
        VectorP<TGeoCode> r;
        ListaLineal(c.fichero, c.consultas[size_t(k)], r);
        benchmark::DoNotOptimize(r.Count());
        k = (k + 1) % kConsultas;
    }
}

void BM_Boost_RTree_50Nearest(benchmark::State& state) {
    BoostRTree& b = B();
    std::vector<BoostRTree::Valor> r;
    r.reserve(kVecinos);
    int k = 0;
    for (auto _ : state) {
        b.KNearest(k, kVecinos, r);
        benchmark::DoNotOptimize(r.data());
        k = (k + 1) % kConsultas;
    }
}

void BM_GEOS_STRtree_50Nearest(benchmark::State& state) {
    Geos& g = G();
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.KNearest(k, kVecinos).size());
        k = (k + 1) % kConsultas;
    }
}

void BM_GEOS_STRtree_Nearest(benchmark::State& state) {
    Geos& g = G();
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.Nearest(k));
        k = (k + 1) % kConsultas;
    }
}

// A tree of 5,000 layers: 500 top-level layers of 9 sub-layers each.
TCapasPolilineasMain& Arbol() {
    static TCapasPolilineasMain s;
    if (s.capas.Count() == 0) {
        for (int i = 0; i < kCapas / 10; ++i) {
            const int32_t id =
                s.Anyade_Capa(("Layer " + std::to_string(i)).c_str(), true, 0.5f, nullptr, nullptr, 0.8f, 10 * i + 1);
            TCapasPolilineas* sub = s.Busca_Capa(id)->Crea_Subcapas();
            for (int j = 1; j < 10; ++j)
                sub->Anyade_Capa(("Sub " + std::to_string(i) + "." + std::to_string(j)).c_str(), true, 0.1f, nullptr,
                                 nullptr, 1.0f, 10 * i + 1 + j);
        }
    }
    return s;
}

void BM_Qlayb_Write5000(benchmark::State& state) {
    TCapasPolilineasMain& s = Arbol();
    const TStringNomFitx f(orvan_bench::TempFile("w.qlayb").c_str());
    for (auto _ : state) {
        DString error;
        if (!s.GravateComo(f, error, nullptr, "")) state.SkipWithError(error.c_str());
    }
}

void BM_Qlayb_Read5000(benchmark::State& state) {
    const TStringNomFitx f(orvan_bench::TempFile("r.qlayb").c_str());
    DString error;
    if (!Arbol().GravateComo(f, error, nullptr, "")) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        TCapasPolilineasMain r;
        if (!r.Lee(f, error, nullptr)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(r.capas.Count());
    }
}

} // namespace

BENCHMARK(BM_Lista_Cercanos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lista_Cercanos_Lineal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_RTree_50Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cercanos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_RTree_Esfera_50Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_RTree_Esfera_Lista)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_RTree_Vector_50Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boost_RTree_Vector_Lista)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GEOS_STRtree_50Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GEOS_STRtree_Nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Qlayb_Write5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qlayb_Read5000)->Unit(benchmark::kMillisecond);
