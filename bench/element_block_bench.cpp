// Element blocks under load: four threads take and release blocks on 1 and on 64 elements, readers only
// and with one writer in ten, once through TThreadBlockElem and once through a bare pthread_rwlock per
// element on the same pattern, in the same run. Counters: pairs per second of each, and "ratio" = the
// bare lock's time divided by ours (above 1 we are faster; the aim is above 0.5).
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "model/elements/element.h"
#include "model/elements/element_block.h"

namespace {

constexpr int kHilos = 4;
constexpr int kParesPorHilo = 200000;

// The element of the i-th pair of a thread and whether it writes: a per-thread xorshift spreads the
// pairs over the elements; every tenth pair writes when writers are asked for.
struct TPatron {
    uint32_t x;
    int elementos;
    bool escritores;
    int i = 0;
    void Siguiente(int& elemento, bool& escribe) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        elemento = static_cast<int>(x % static_cast<uint32_t>(elementos));
        escribe = escritores && (i++ % 10 == 0);
    }
};

template <class F> double Segundos(F trabajo) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h)
        hilos.emplace_back(trabajo, h);
    for (auto& h : hilos)
        h.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double ConBloques(int n, bool escritores) {
    std::vector<std::unique_ptr<TElementoGPS>> elementos;
    for (int i = 0; i < n; ++i)
        elementos.push_back(std::make_unique<TElementoGPS>(OBJ_TRACK, nullptr));
    return Segundos([&](int h) {
        TPatron p{2463534242u + static_cast<uint32_t>(h) * 977u, n, escritores};
        for (int k = 0; k < kParesPorHilo; ++k) {
            int e;
            bool w;
            p.Siguiente(e, w);
            TThreadBlockElem b(elementos[static_cast<size_t>(e)].get(), w, "bench");
            benchmark::ClobberMemory();
        }
    });
}

double ConRwlock(int n, bool escritores) {
    std::vector<pthread_rwlock_t> cerrojos(static_cast<size_t>(n));
    for (auto& c : cerrojos)
        pthread_rwlock_init(&c, nullptr);
    const double s = Segundos([&](int h) {
        TPatron p{2463534242u + static_cast<uint32_t>(h) * 977u, n, escritores};
        for (int k = 0; k < kParesPorHilo; ++k) {
            int e;
            bool w;
            p.Siguiente(e, w);
            pthread_rwlock_t* c = &cerrojos[static_cast<size_t>(e)];
            if (w)
                pthread_rwlock_wrlock(c);
            else
                pthread_rwlock_rdlock(c);
            benchmark::ClobberMemory();
            pthread_rwlock_unlock(c);
        }
    });
    for (auto& c : cerrojos)
        pthread_rwlock_destroy(&c);
    return s;
}

// Arguments: element count, 1 with writers.
void BM_BloquesContraRwlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool escritores = state.range(1) != 0;
    double nuestro = 0, par = 0;
    for (auto _ : state) {
        const double a = ConBloques(n, escritores);
        const double b = ConRwlock(n, escritores);
        state.SetIterationTime(a);
        nuestro += a;
        par += b;
    }
    const double pares = static_cast<double>(state.iterations()) * kHilos * kParesPorHilo;
    state.counters["pairs_per_s"] = pares / nuestro;
    state.counters["rwlock_pairs_per_s"] = pares / par;
    state.counters["ratio"] = par / nuestro;
}

BENCHMARK(BM_BloquesContraRwlock)
    ->ArgsProduct({{1, 64}, {0, 1}})
    ->ArgNames({"elements", "writers"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
