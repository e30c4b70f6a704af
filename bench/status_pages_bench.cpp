// The status pages at their pace (each refreshes once a second): one paint of the status page and one of
// the satellites page at 800 x 480 (budget 5 ms each), and the satellites page given 24 satellites as their
// NMEA sentences, parsing them and showing their bars (budget 1 ms); on the program's own skin, software
// drawing on SDL's off-screen driver, pinned to two cores (taskset -c 0,1). Field values are the
// benchmark's (support/program_scene.h). No peer library draws these pages (gpsdecode checks the values in
// the tests, it is no timing peer), so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/navpages/satellites_page.h"
#include "app/navpages/status_pages.h"
#include "program_scene.h"

namespace {

constexpr int kSatellites = 24;
constexpr int kFieldGpsState = 330; // 5: a 3D fix
constexpr int kFieldSentences = 49; // the live satellite sentences
constexpr int kFieldBattery = 98;

// GSV sentences of four satellites each, a GSA naming the first 12 as used, and a GGA; tick varies the
// signals so that each refresh has new values to show.
std::string Sentences(int tick) {
    std::string t;
    char buf[96];
    const int sentences = (kSatellites + 3) / 4;
    for (int f = 0; f < sentences; ++f) {
        std::snprintf(buf, sizeof buf, "$GPGSV,%d,%d,%02d", sentences, f + 1, kSatellites);
        t += buf;
        for (int i = f * 4; i < kSatellites && i < f * 4 + 4; ++i) {
            std::snprintf(buf, sizeof buf, ",%02d,%02d,%03d,%02d", i + 1, (i * 7) % 90, (i * 37) % 360,
                          20 + (i + tick) % 30);
            t += buf;
        }
        t += "*00\r\n";
    }
    t += "$GPGSA,A,3";
    for (int i = 0; i < 12; ++i)
        t += "," + std::to_string(i + 1);
    t += ",2.0,1.2,1.5*00\r\n";
    t += "$GPGGA,120000,4344.0,N,00725.0,E,1,12,1.2,50,M,0,M,,*00\r\n";
    return t;
}

void SetFields(orvan_bench::ProgramScene& s, int tick) {
    s.app.fields[kFieldGpsState] = 5;
    s.app.fields[kFieldBattery] = 60;
    s.app.texts[kFieldBattery] = "60%";
    s.app.fields[kFieldSentences] = 0;
    s.app.texts[kFieldSentences] = Sentences(tick);
}

void BM_StatusPagePaint(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480);
    SetFields(s, 0);
    TPageStatus* page = s.Show(new TPageStatus(s.app));
    if (!page->lblBattery) {
        state.SkipWithError("the skin has no status page");
        return;
    }
    for (auto _ : state) {
        ++s.app.tick;
        page->Refresh();
        s.Repaint();
    }
    state.SetLabel("no peer: no other program draws this page");
}
BENCHMARK(BM_StatusPagePaint)->Unit(benchmark::kMillisecond);

void BM_SatellitesPagePaint(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480);
    SetFields(s, 0);
    TPageSatellites* page = s.Show(new TPageSatellites(s.app));
    if (page->bars.Count() == 0 || !page->bars[0]) {
        state.SkipWithError("the skin has no satellites page");
        return;
    }
    for (auto _ : state)
        s.Repaint();
    state.SetLabel("no peer: no other program draws this page");
}
BENCHMARK(BM_SatellitesPagePaint)->Unit(benchmark::kMillisecond);

void BM_Parse24SatellitesAndShowThem(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480);
    SetFields(s, 0);
    TPageSatellites* page = s.Show(new TPageSatellites(s.app));
    // Sentences made before timing: the GPS thread hands them over as the field's text.
    std::string sets[8];
    for (int i = 0; i < 8; ++i)
        sets[i] = Sentences(i);
    int n = 0;
    for (auto _ : state) {
        s.app.texts[kFieldSentences] = sets[n++ % 8];
        page->Refresh();
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: gpsdecode checks these values in the tests, it is no timing peer");
}
BENCHMARK(BM_Parse24SatellitesAndShowThem)->Unit(benchmark::kMicrosecond);

} // namespace
