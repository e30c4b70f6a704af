// Whole-track field values and the live guidance along a track. The whole-track field query
// (TTrack::Retorna_Val_Campo_Global2, SI numbers as the upload document asks them) of every field of the
// speeds group (194) and of every field the track upload document carries, on a recalculated
// 1,000,000-point track; each field of group 194 alone too, and the slowest field of the document as the
// counters "slowest_field" and "slowest_ms". And per fix of the live position on a 100,000-point track
// with 200 marks: the leg search (Localiza_En_Tramo: points, links and the distance along the leg) and
// the time still to go (Tiempo_Restante), 10,000 fixes up to 15 m off the track (aim: under 1 ms a fix;
// counter "us_per_fix"). No other program answers these fields or legs, so there is no peer: the rows
// give times only. The datum table comes from ORVAN_DATA_DIR.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geodesy/datums.h"
#include "track_walk.h"
#include "model/fields/field_values.h"
#include "tracks/tracks.h"

namespace {

using bench_walk::Datums;
using bench_walk::kMetrosGrado;

constexpr int kPuntos = 1000000;
constexpr int kPuntosGuia = 100000;
constexpr int kMarcas = 200;
constexpr int kFixes = 10000;
constexpr double kT0 = 1.6e9;
// The Mercator stock projection the guidance searches in.
constexpr uint16_t kMercator = 2;

// The speeds group of the property pages.
constexpr int kGrupo194[] = {127, 227, 126, 223, 228, 104, 105};
// The fields of the track upload document, group by group (general, date and time, points, view, GPS,
// distances, speeds, altitudes, energy, sensor).
constexpr int kCamposDocumento[] = {
    100, 184, 101, 106, 102, 113, 401,  402, 403, 404, 405, 406, 407,      // general
    110, 111, 108, 103, 161, 162,                                          // date and time
    116, 117, 171,                                                         // points
    160, 172, 169, 175, 149, 170, 2708,                                    // view
    114, 115, 139,                                                         // GPS
    112, 153, 107, 164,                                                    // distances
    127, 227, 126, 165,                                                    // speeds
    118, 119, 121, 137, 138, 125, 122,  123, 124, 186, 104, 105, 158, 159, // altitudes
    178, 179, 174, 231, 232, 233, 176,  177,                               // energy
    219, 220, 180, 181, 182, 183, 223,  228,                               // sensor
};

// Fix i of a winding walk at about 5 m/s with short stops, one a second.
TPuntVol Fix(int i) {
    const double s = 5.0 * i - 4.0 * std::max(0, (i % 600) - 570);
    double lon, lat, alt;
    bench_walk::Lugar(s, lon, lat, alt);
    TPuntVol p;
    p.punto.De_Doubles(lon, lat);
    p.punto.altitude = float(alt + 3.0 * std::sin(s / 40.0));
    p.tiempo = kT0 + i;
    return p;
}

std::unique_ptr<TTrack> Track(int n) {
    Datums();
    auto t = std::make_unique<TTrack>();
    for (int i = 0; i < n; ++i)
        t->Anyade_Punto(Fix(i), -1, false);
    t->RecalculateTodo();
    return t;
}

TTrack& Grande() {
    static std::unique_ptr<TTrack> t = Track(kPuntos);
    return *t;
}

// The numbers and texts as the upload document asks them: SI numbers, category codes as numbers.
const TParamsRetValCampo kParams(true, false, 0, 1, 0);

template <size_t N> double Consulta(TTrack& t, const int (&campos)[N]) {
    double suma = 0.0;
    for (int c : campos) {
        TValCampo v;
        if (t.Retorna_Val_Campo_Global2(TEnumCampo(c), v, kParams)) suma += v.valor + double(v.texto.strlen());
    }
    return suma;
}

void BM_FieldsGroup194(benchmark::State& state) {
    TTrack& t = Grande();
    for (auto _ : state)
        benchmark::DoNotOptimize(Consulta(t, kGrupo194));
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kGrupo194)));
}

void BM_Field194(benchmark::State& state) {
    TTrack& t = Grande();
    const TEnumCampo campo = TEnumCampo(state.range(0));
    for (auto _ : state) {
        TValCampo v;
        benchmark::DoNotOptimize(t.Retorna_Val_Campo_Global2(campo, v, kParams));
        benchmark::DoNotOptimize(v.valor);
    }
}

void BM_FieldsUploadDocument(benchmark::State& state) {
    TTrack& t = Grande();
    for (auto _ : state)
        benchmark::DoNotOptimize(Consulta(t, kCamposDocumento));
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kCamposDocumento)));
    // The slowest field, asked once more each.
    int lento = -1;
    double peor = -1.0;
    for (int c : kCamposDocumento) {
        const auto inicio = std::chrono::steady_clock::now();
        TValCampo v;
        t.Retorna_Val_Campo_Global2(TEnumCampo(c), v, kParams);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
        if (ms > peor) peor = ms, lento = c;
    }
    state.counters["slowest_field"] = lento;
    state.counters["slowest_ms"] = peor;
}

// The guidance track with its marks and the fixes, each with the leg the navigation holds it on.
struct Guia {
    std::unique_ptr<TTrack> track;
    std::vector<TPuntoCoord> fixes;
    std::vector<int> tramos;
    Guia() {
        Datums();
        track = std::make_unique<TTrack>();
        for (int i = 0; i < kPuntosGuia; ++i)
            track->Anyade_Punto(Fix(i), -1, false);
        for (int k = 0; k < kMarcas; ++k)
            track->PuntoMod(k * (kPuntosGuia / kMarcas))->Pon_Simbolo_Nombre("1", "", track.get());
        track->RecalculateTodo();
        uint32_t semilla = 2718;
        auto aleatorio = [&semilla] {
            semilla = semilla * 1103515245u + 12345u;
            return (semilla >> 8) / 16777216.0;
        };
        for (int f = 0; f < kFixes; ++f) {
            const int i = 1 + int(aleatorio() * (kPuntosGuia - 3));
            const double u = aleatorio(), lado = (aleatorio() - 0.5) * 30.0 / kMetrosGrado;
            const TPuntoCoord& a = track->Punto(i)->punto;
            const TPuntoCoord& b = track->Punto(i + 1)->punto;
            TPuntoCoord q;
            q.De_Doubles(a.Longitud() + u * (b.Longitud() - a.Longitud()),
                         a.Latitud() + u * (b.Latitud() - a.Latitud()) + lado);
            fixes.push_back(q);
            int k = 0;
            while (k + 1 < int(track->marcas.size()) && track->marcas[size_t(k + 1)].indice <= i)
                ++k;
            tramos.push_back(k);
        }
    }
};

Guia& G() {
    static Guia g;
    return g;
}

// One fix: the leg search and the times to the next mark and to the end; false when it is off the leg.
bool PorFix(TTrack& t, int tramo, const TPuntoCoord& fix, double& al_siguiente, double& al_final) {
    TDatosPosicionTrack d;
    d.flags =
        TDatosPosicionTrack::kBuscaPuntos | TDatosPosicionTrack::kBuscaEnlaces | TDatosPosicionTrack::kDaDistancia;
    d.distancia_maxima = 50.0f;
    d.progreso_en_tramo = -1.0f;
    d.proyeccion = kMercator;
    if (!t.Localiza_En_Tramo(tramo, fix, d)) return false;
    const float progreso = t.Distancia_En_Perfil(d.primer_punto) + d.distancia_en_tramo;
    const double restante = double(t.Distancia_En_Perfil(d.ultimo_punto)) - double(progreso);
    return t.Tiempo_Restante(tramo, restante, al_siguiente, al_final, 0.0f, progreso);
}

void BM_GuidancePerFix(benchmark::State& state) {
    Guia& g = G();
    int encontrados = 0;
    double segundos = 0.0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        encontrados = 0;
        for (int f = 0; f < kFixes; ++f) {
            double a = 0.0, b = 0.0;
            encontrados += PorFix(*g.track, g.tramos[size_t(f)], g.fixes[size_t(f)], a, b) ? 1 : 0;
            benchmark::DoNotOptimize(a + b);
        }
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.SetItemsProcessed(state.iterations() * kFixes);
    state.counters["found"] = encontrados;
    state.counters["marks"] = double(g.track->marcas.size());
    state.counters["us_per_fix"] = segundos * 1e6 / (double(state.iterations()) * kFixes);
}

BENCHMARK(BM_FieldsGroup194)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Field194)
    ->Arg(127)
    ->Arg(227)
    ->Arg(126)
    ->Arg(223)
    ->Arg(228)
    ->Arg(104)
    ->Arg(105)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldsUploadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidancePerFix)->Unit(benchmark::kMillisecond);

} // namespace
