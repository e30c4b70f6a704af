// Routes: building a route of 200 wanted points from a 1,000,000-point track (reduction plus leg shapes),
// and from a 10,000-point track, in memory and from its GPX file in a fresh process of ours, against
// gpsbabel simplifying the same GPX to 200 points (the whole process, gpsbabel -t -i gpx -x
// simplify,count=200; its simplification grows with the square of the points: 100,000 points take it over
// a minute, so the comparison runs on the smaller track); and saving and loading a 500-point route with
// 100,000 shape points as RTE.
//
// RTE is this system's own route text; no other program reads or writes it, so its rows have no peer.
// gpsbabel's readers of other route texts (GPX, or the route files of other programs) parse another
// format into another model and are not a peer of RTE: timing them beside it would compare nothing.
//
// Needs gpsbabel (Debian gpsbabel) for the simplification comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "model/elements/polyline.h"
#include "tracks/route.h"

namespace {

constexpr int kPuntosTrack = 1000000;
constexpr int kPuntosTrackPar = 10000;
constexpr int kPuntosPedidos = 200;
constexpr int kPuntosRuta = 500;
constexpr int kPuntosForma = 200; // per leg: 100,000 in all

TPuntoCoord Lugar(int i) {
    TPuntoCoord p;
    p.De_Doubles(2.0 + (i % 1000) * 1e-4 + (i / 1000) * 1e-5, 41.0 + (i / 1000) * 1e-4);
    p.altitude = float(100 + i % 700);
    return p;
}

// The track, the route and their GPX forms, made on first use.
struct Datos {
    Datos() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        track = std::make_unique<TTrack>(nullptr);
        for (int i = 0; i < kPuntosTrack; ++i) {
            TPuntVol p;
            p.punto = Lugar(i);
            p.tiempo = 1.6e9 + i;
            track->TTrackRutaBase::Anyade_Punto(p, -1);
        }
        track_par = std::make_unique<TTrack>(nullptr);
        for (int i = 0; i < kPuntosTrackPar; ++i)
            track_par->TTrackRutaBase::Anyade_Punto(*track->Punto(i), -1);
        gpx_track = orvan_bench::TempFile("track.gpx");
        EscribeGpx(gpx_track, kPuntosTrackPar);
        ruta = std::make_unique<TRuta>(nullptr);
        for (int k = 0; k < kPuntosRuta; ++k) {
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(Lugar(k * kPuntosForma), "p"));
            auto f = std::make_unique<TPolilineaCoords>();
            for (int j = 0; j < kPuntosForma; ++j)
                f->puntos.push_back(Lugar(k * kPuntosForma + j));
            ruta->SetTramoOnRoad(k, std::move(f), false);
        }
        rte = orvan_bench::TempFile("route.rte");
        if (!ruta->GravateComo(TStringNomFitx(rte.c_str()), error, nullptr, "")) {
            std::fprintf(stderr, "route: %s\n", error.c_str());
            std::exit(1);
        }
    }
    static void EscribeGpx(const std::string& fichero, int n) {
        FILE* f = std::fopen(fichero.c_str(), "wb");
        if (f == nullptr) return;
        std::fprintf(f, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n");
        for (int i = 0; i < n; ++i) {
            const TPuntoCoord p = Lugar(i);
            std::fprintf(f, "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele></trkpt>\n", p.Latitud(), p.Longitud(),
                         double(p.altitude));
        }
        std::fprintf(f, "</trkseg></trk></gpx>\n");
        std::fclose(f);
    }
    std::unique_ptr<TTrack> track, track_par;
    std::unique_ptr<TRuta> ruta;
    std::string gpx_track, rte;
};

Datos& D() {
    static Datos d;
    return d;
}

int RutaDesdeTrack(const TTrack& track) {
    TRuta r;
    Ruta_Desde_Track(track, r, 0, kPuntosPedidos);
    return r.Count();
}

// Points gpsbabel writes for its output (lines holding a point).
int Gpsbabel(const std::string& entrada, const char* filtro) {
    std::string out;
    const std::string cmd = "gpsbabel -t -i gpx -f " + entrada + " " + filtro + " -o unicsv -F -";
    if (!orvan_bench::CommandOutput(cmd, out)) return -1;
    int lineas = 0;
    for (char c : out)
        lineas += c == '\n';
    return lineas - 1; // the header line
}

// Route points plus shape points.
int Puntos(const TRuta& r) {
    int n = r.Count();
    for (int k = 0; k < r.Count(); ++k)
        if (const TPolilineaCoords* f = r.Forma_Tramo(k)) n += int(f->puntos.size());
    return n;
}

int CargaRte() {
    TRuta r;
    DString error;
    r.LeeEx(TStringNomFitx(D().rte.c_str()), error, nullptr, false, "");
    return Puntos(r);
}

// The route built as gpsbabel builds it, from the file: a fresh process of this program reads the GPX
// track and builds the route; it answers the route's points.
const bool kRutaFichero = orvan_bench::FreshWork("route_from_gpx", [](const std::string& fichero) -> int64_t {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) return -1;
    TTrack t;
    if (!t.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) return -1;
    return RutaDesdeTrack(t);
});

orvan_bench::Verdict MismosPuntosReducidos() {
    // The route keeps "Start", the 198 inner reduced points and "End".
    return orvan_bench::SameCounts({{"route points", orvan_bench::RunFresh("route_from_gpx", D().gpx_track),
                                     Gpsbabel(D().gpx_track, "-x simplify,count=200")}});
}

const bool kPairReduccion =
    orvan_bench::Pair("Route of 200 points from a 10,000-point GPX track (whole processes; gpsbabel simplify)",
                      "BM_RouteFromGpxFile10k", "BM_Gpsbabel_Simplify", "gpsbabel", MismosPuntosReducidos);

void BM_RouteFromTrack(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(RutaDesdeTrack(*D().track));
    state.SetItemsProcessed(state.iterations() * kPuntosTrack);
}

void BM_RouteFromTrack10k(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(RutaDesdeTrack(*D().track_par));
    state.SetItemsProcessed(state.iterations() * kPuntosTrackPar);
}

void BM_RouteFromGpxFile10k(benchmark::State& state) {
    D();
    for (auto _ : state)
        if (orvan_bench::RunFresh("route_from_gpx", D().gpx_track) < 0) {
            state.SkipWithError("the GPX track was not read into a route");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kPuntosTrackPar);
}

void BM_Gpsbabel_Simplify(benchmark::State& state) {
    D();
    for (auto _ : state)
        benchmark::DoNotOptimize(Gpsbabel(D().gpx_track, "-x simplify,count=200"));
    state.SetItemsProcessed(state.iterations() * kPuntosTrackPar);
}

void BM_LoadRte(benchmark::State& state) {
    // No peer checks it: the file must give back every point that was saved.
    if (CargaRte() != Puntos(*D().ruta)) {
        state.SkipWithError("the RTE file does not give back the saved points");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CargaRte());
}

void BM_SaveRte(benchmark::State& state) {
    const std::string salida = orvan_bench::TempFile("saved.rte");
    DString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(D().ruta->GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, ""));
}

BENCHMARK(BM_RouteFromTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteFromTrack10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteFromGpxFile10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gpsbabel_Simplify)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadRte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRte)->Unit(benchmark::kMillisecond);

} // namespace
