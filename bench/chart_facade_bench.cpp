// Charting a recorded track of 100,000 points (setActualTrack: two read blocks and five field requests
// per point), against the peer "the same blocks and field requests alone" in the same run, so the
// ratio is the share of the work spent in the blocks and requests (the aim: the chart under 200 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_pairs.h"
#include "charts/chart_facade.h"
#include "model/elements/element_block.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"

namespace {

constexpr int kPuntos = 100000;

TTrack& Track() {
    static std::unique_ptr<TTrack> t = [] {
        auto track = std::make_unique<TTrack>();
        for (int i = 0; i < kPuntos; ++i) {
            TPuntVol p;
            p.punto.De_Doubles(7.0 + i * 1.0e-5, 46.0 + (i % 100) * 1.0e-6);
            p.punto.altitude = 500.0f + float(i % 1000);
            p.tiempo = 1.6e9 + i;
            track->Anyade_Punto(p, -1, false);
        }
        track->Recalculate(true, true, true, nullptr);
        return track;
    }();
    return *t;
}

void BM_ChartTrack_Ours(benchmark::State& state) {
    TTrack& t = Track();
    TGraficas_2011B g;
    for (auto _ : state) {
        g.setActualTrack(&t);
        benchmark::DoNotOptimize(g.chart().getNumPoints(0));
    }
}
BENCHMARK(BM_ChartTrack_Ours)->Unit(benchmark::kMillisecond);

// The reads the chart makes, without the chart.
int Lecturas(TTrack& t) {
    const TParamsRetValCampo params(false, false, 0, 1, 0);
    const TEnumCampo campos[] = {CAMPO_ICONO_PUNTO, CAMPO_HORA, CAMPO_ALTITUD, CAMPO_DISTANCIA_RECORRIDA};
    int n = 0;
    {
        TThreadBlockElem b(&t, false, "bench");
        n = t.NumPuntos();
    }
    int leidos = 0;
    for (int i = 0; i < n - 1; ++i) {
        TThreadBlockElem b(&t, false, "bench punto");
        for (TEnumCampo c : campos) {
            TValCampo v;
            leidos += t.Retorna_Val_Campo_Punto(c, i, v, params) ? 1 : 0;
        }
    }
    return leidos;
}

void BM_ChartTrack_ReadsAlone(benchmark::State& state) {
    TTrack& t = Track();
    for (auto _ : state)
        benchmark::DoNotOptimize(Lecturas(t));
}
BENCHMARK(BM_ChartTrack_ReadsAlone)->Unit(benchmark::kMillisecond);

const bool kPar = orvan_bench::Pair("chart of a 100,000-point track", "BM_ChartTrack_Ours", "BM_ChartTrack_ReadsAlone",
                                    "blocks and field requests alone", [] {
                                        TGraficas_2011B g;
                                        g.setActualTrack(&Track());
                                        return orvan_bench::TimesOnly(orvan_bench::SameCounts(
                                            {{"points charted", g.chart().getNumPoints(0), kPuntos - 1}}));
                                    });

} // namespace
