// The element read/write block (see element_block.h).
//
// Each element keeps one 32-bit word of block state (TElementoGPS::bloqueos_):
//
// | bits  | meaning                                                   |
// |-------|-----------------------------------------------------------|
// | 0-19  | read blocks held, by all threads together                 |
// | 20-30 | write blocks held (all by one thread)                     |
// | 31    | some thread waits on the element                          |
//
// Which thread holds how many blocks on which element is kept in a per-thread list, so that a thread's
// recursion is recognised without a shared table and a release only ever touches its own thread's
// record. A take that cannot be granted parks the thread on one of kEstaciones condition variables
// chosen by the element's address; a release that finds the waiter bit wakes that station.
#include "model/elements/element_block.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/dstring.h"
#include "base/program_log.h"
#include "model/elements/element.h"
#include "platform/thread_platform.h"

namespace {

constexpr uint32_t kUnLector = 1u;
constexpr uint32_t kMascaraLectores = 0x000FFFFFu;
constexpr int kDesplazaEscritores = 20;
constexpr uint32_t kUnEscritor = 1u << kDesplazaEscritores;
constexpr uint32_t kMascaraEscritores = 0x7FF00000u;
constexpr uint32_t kEsperando = 0x80000000u;
constexpr uint32_t kMascaraCuentas = kMascaraLectores | kMascaraEscritores;

// Stations of waiting threads, shared by elements whose addresses fall on the same one.
constexpr size_t kEstaciones = 64;

uint32_t Lectores(uint32_t s) {
    return s & kMascaraLectores;
}
uint32_t Escritores(uint32_t s) {
    return (s & kMascaraEscritores) >> kDesplazaEscritores;
}

struct TEstacion {
    std::mutex cerrojo;
    std::condition_variable cambio;
};

std::array<TEstacion, kEstaciones>& Estaciones() {
    static std::array<TEstacion, kEstaciones> estaciones;
    return estaciones;
}

TEstacion& EstacionDe(const TElementoGPS* e) {
    // Elements are at least 8-byte aligned; the bits above spread neighbours over the stations.
    const uintptr_t a = reinterpret_cast<uintptr_t>(e);
    return Estaciones()[(a >> 4) % kEstaciones];
}

// The blocks this thread holds on one element.
struct TTitular {
    const TElementoGPS* elemento;
    uint32_t lecturas;
    uint32_t escrituras;
};

// What the calling thread holds, reached once per take or release (thread-local data of a shared library
// costs a call to reach).
struct THilo {
    uint32_t id = orvan_platform::CurrentThreadId(); // asked of the system once per thread
    std::vector<TTitular> titulares;

    TTitular* Busca(const TElementoGPS* e) {
        for (TTitular& t : titulares)
            if (t.elemento == e) return &t;
        return nullptr;
    }
};

thread_local THilo t_hilo;

// The places that last took blocks on elements of each traced type.
struct TTrazas {
    std::atomic<const char*> escritor[TThreadBlockElem::kTiposTrazados];
    std::atomic<const char*> lector0[TThreadBlockElem::kTiposTrazados];
    std::atomic<const char*> lector1[TThreadBlockElem::kTiposTrazados];
};

TTrazas& Trazas() {
    static TTrazas trazas{};
    return trazas;
}

// Stores only when the place changes, so that threads taking blocks in one place share the line.
void Anota(std::atomic<const char*>& donde, const char* que) {
    if (donde.load(std::memory_order_relaxed) != que) donde.store(que, std::memory_order_relaxed);
}

const char* Texto(const char* t) {
    return t ? t : "";
}

std::atomic<uint32_t> g_intervalo_aviso{TThreadBlockElem::kMsAvisoEspera};
std::atomic<int> g_esperando{0};

// Whether a thread that holds propias_l read and propias_e write blocks may take one more now.
bool Puede(uint32_t s, bool escritura, uint32_t propias_l, uint32_t propias_e) {
    const uint32_t r = Lectores(s);
    const uint32_t w = Escritores(s);
    if (escritura) {
        if ((s & kMascaraEscritores) == kMascaraEscritores) return false; // the count is full
        return propias_e > 0 || (w == 0 && r == propias_l);
    }
    if (r == kMascaraLectores) return false;
    return propias_e > 0 || w == 0;
}

} // namespace

// ---- TElementoGPS's block queries ---------------------------------------------------------------

bool TElementoGPS::Blockeado() const {
    return (bloqueos_.load(std::memory_order_acquire) & kMascaraCuentas) != 0;
}

int TElementoGPS::NumBloqueosLectura() const {
    return static_cast<int>(Lectores(bloqueos_.load(std::memory_order_acquire)));
}

int TElementoGPS::NumBloqueosEscritura() const {
    return static_cast<int>(Escritores(bloqueos_.load(std::memory_order_acquire)));
}

void TElementoGPS::DeleteGlobals() {
    TThreadBlockElem::BorraTrazas();
}

// ---- TThreadBlockElem ---------------------------------------------------------------------------

TThreadBlockElem::TThreadBlockElem(TElementoGPS* elemento, bool escritura, const char* depuracion)
    : elemento_(elemento), escritura_(escritura), hilo_(0) {
    if (!elemento_) return;
    THilo& hilo = t_hilo;
    hilo_ = hilo.id;
    std::atomic<uint32_t>& estado = elemento_->bloqueos_;
    TTitular* propio = hilo.Busca(elemento_);
    const uint32_t propias_l = propio ? propio->lecturas : 0;
    const uint32_t propias_e = propio ? propio->escrituras : 0;
    const uint32_t delta = escritura_ ? kUnEscritor : kUnLector;
    const int tipo = static_cast<int>(elemento_->Tipo_Obj()) & 0xFF;

    uint32_t s = estado.load(std::memory_order_relaxed);
    if (tipo < kTiposTrazados) {
        TTrazas& t = Trazas();
        if (escritura_)
            Anota(t.escritor[tipo], depuracion);
        else if (Lectores(s) == 0)
            Anota(t.lector0[tipo], depuracion);
        else if (Lectores(s) == 1)
            Anota(t.lector1[tipo], depuracion);
    }

    // Fast path: one compare-and-swap while the block can be had.
    bool tomado = false;
    while (Puede(s, escritura_, propias_l, propias_e)) {
        if (estado.compare_exchange_weak(s, s + delta, std::memory_order_acquire, std::memory_order_relaxed)) {
            tomado = true;
            break;
        }
    }
    if (!tomado) {
        TEstacion& st = EstacionDe(elemento_);
        g_esperando.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock<std::mutex> cerrojo(st.cerrojo);
        auto intervalo = std::chrono::milliseconds(g_intervalo_aviso.load(std::memory_order_relaxed));
        auto aviso = std::chrono::steady_clock::now() + intervalo;
        for (;;) {
            s = estado.load(std::memory_order_relaxed);
            if (Puede(s, escritura_, propias_l, propias_e)) {
                if (estado.compare_exchange_weak(s, s + delta, std::memory_order_acquire, std::memory_order_relaxed))
                    break;
                continue;
            }
            if (!(s & kEsperando) &&
                !estado.compare_exchange_weak(s, s | kEsperando, std::memory_order_relaxed, std::memory_order_relaxed))
                continue;
            if (st.cambio.wait_until(cerrojo, aviso) != std::cv_status::timeout) continue;
            s = estado.load(std::memory_order_relaxed);
            if (Puede(s, escritura_, propias_l, propias_e)) continue;
            // The wait goes on; say so and keep waiting.
            DString linea(escritura_ ? "Block error W in TThreadBlockElem" : "Block R error in TThreadBlockElem");
            linea << " nblw=" << static_cast<int>(Escritores(s)) << " nblr=" << static_cast<int>(Lectores(s));
            if (!escritura_) linea << "\r\n";
            linea << " typ=" << tipo << " deb=" << Texto(depuracion);
            if (tipo < kTiposTrazados) {
                TTrazas& t = Trazas();
                linea << " last_reader0=" << Texto(t.lector0[tipo].load(std::memory_order_relaxed))
                      << " last_reader1=" << Texto(t.lector1[tipo].load(std::memory_order_relaxed))
                      << " last_writer=" << Texto(t.escritor[tipo].load(std::memory_order_relaxed));
            }
            cerrojo.unlock();
            RegistraComun(linea.c_str(), true);
            cerrojo.lock();
            intervalo = std::chrono::milliseconds(g_intervalo_aviso.load(std::memory_order_relaxed));
            aviso = std::chrono::steady_clock::now() + intervalo;
        }
        cerrojo.unlock();
        g_esperando.fetch_sub(1, std::memory_order_relaxed);
    }

    if (propio) {
        (escritura_ ? propio->escrituras : propio->lecturas)++;
    } else {
        hilo.titulares.push_back({elemento_, escritura_ ? 0u : 1u, escritura_ ? 1u : 0u});
    }
}

TThreadBlockElem::~TThreadBlockElem() {
    if (!elemento_) return;
    THilo& hilo = t_hilo;
    if (hilo_ == hilo.id) {
        TTitular* propio = hilo.Busca(elemento_);
        uint32_t& cuenta = escritura_ ? propio->escrituras : propio->lecturas;
        --cuenta;
        if (propio->lecturas == 0 && propio->escrituras == 0) {
            *propio = hilo.titulares.back();
            hilo.titulares.pop_back();
        }
    } else {
        // The taking thread's own record cannot be reached from here; the element is released all the
        // same so that no other thread waits for ever.
        RegistraComun("TThreadBlockElem released on another thread than the one that took it", true);
    }
    const uint32_t delta = escritura_ ? kUnEscritor : kUnLector;
    const uint32_t antes = elemento_->bloqueos_.fetch_sub(delta, std::memory_order_release);
    if (antes & kEsperando) {
        TEstacion& st = EstacionDe(elemento_);
        std::lock_guard<std::mutex> cerrojo(st.cerrojo);
        elemento_->bloqueos_.fetch_and(~kEsperando, std::memory_order_relaxed);
        st.cambio.notify_all();
    }
}

int TThreadBlockElem::HilosEsperando() {
    return g_esperando.load(std::memory_order_relaxed);
}

void TThreadBlockElem::SetIntervaloAviso(uint32_t ms) {
    g_intervalo_aviso.store(ms ? ms : kMsAvisoEspera, std::memory_order_relaxed);
}

void TThreadBlockElem::BorraTrazas() {
    TTrazas& t = Trazas();
    for (int i = 0; i < kTiposTrazados; ++i) {
        t.escritor[i].store(nullptr, std::memory_order_relaxed);
        t.lector0[i].store(nullptr, std::memory_order_relaxed);
        t.lector1[i].store(nullptr, std::memory_order_relaxed);
    }
}
