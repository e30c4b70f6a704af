// The tree arena's chunks: one reserved address range, chunks committed from it on demand, a count of
// live blocks at the start of each chunk, and the list of free chunks.
//
// Counting: a chunk being filled holds kSesgo on its counter on behalf of its arena, which counts
// the blocks it hands out on its own. Each freed block takes one off the counter; when the arena moves
// on it takes off kSesgo less its blocks, so the counter reaches zero exactly when the last block of
// a retired chunk is freed, whichever thread frees it and in whichever order.
#include "base/tree_arena.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "base/dstring.h"
#include "base/dstring_internal.h"
#include "platform/memory_pages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORVAN_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ORVAN_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ORVAN_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ORVAN_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kReserva = size_t(32) << 30; // address space reserved once; past it blocks go to the heap
constexpr size_t kTrozo = 256 * 1024;         // one chunk; a power of two, so a block finds its chunk by masking
constexpr size_t kCabecera = 16;              // the live-block counter at the start of a chunk
constexpr int32_t kSesgo = 1 << 30;           // held on the counter of a chunk while its arena fills it
// Free chunks up to this many keep their pages, as the heap keeps memory that was freed: a large tree
// read again after one was freed then costs no page faults. Those past it go back to the system at
// once, the rest on TreeArena::Trim.
constexpr size_t kLibresRetenidos = (size_t(512) << 20) / kTrozo;
// Pages of a chunk are mapped in this many bytes at a time ahead of the blocks: one call instead of a
// page fault per page, which costs much more on virtual machines.
constexpr size_t kPaso = 64 * 1024;

static_assert((kTrozo & (kTrozo - 1)) == 0, "chunks are found by masking");
static_assert(TreeArena::kBloqueMax <= kTrozo - kCabecera, "a block fits in a chunk");

std::atomic<char*> g_inicio{nullptr}; // the reserved range, once reserved
std::atomic<char*> g_fin{nullptr};
std::atomic<bool> g_sin_trozos{false}; // the range could not be reserved or is used up
thread_local TreeArena* t_actual = nullptr;

struct TTrozos {
    std::mutex m;
    bool reservado = false;
    size_t siguiente = 0; // chunks of the range committed so far
    std::vector<char*> libres;
    size_t retenidos = 0; // the first chunks of libres, which keep their pages
};

// Never destroyed: trees held by static objects are freed after the other statics are gone.
TTrozos& Trozos() {
    static auto* t = new TTrozos;
    return *t;
}

std::atomic<int32_t>& Contador(char* trozo) {
    return *std::launder(reinterpret_cast<std::atomic<int32_t>*>(trozo));
}

char* TomaTrozo() {
    if (g_sin_trozos.load(std::memory_order_relaxed)) return nullptr;
    TTrozos& t = Trozos();
    std::lock_guard<std::mutex> cerrojo(t.m);
    if (!t.reservado) {
        t.reservado = true;
        auto* p = static_cast<char*>(orvan_platform::ReserveAddressSpace(kReserva));
        if (p) {
            g_inicio.store(p, std::memory_order_relaxed);
            g_fin.store(p + kReserva, std::memory_order_relaxed);
        }
    }
    char* base = g_inicio.load(std::memory_order_relaxed);
    char* trozo = nullptr;
    if (!t.libres.empty()) {
        trozo = t.libres.back();
        t.libres.pop_back();
        t.retenidos = std::min(t.retenidos, t.libres.size());
    } else if (base && (t.siguiente + 1) * kTrozo <= kReserva &&
               orvan_platform::CommitPages(base + t.siguiente * kTrozo, kTrozo)) {
        trozo = base + t.siguiente * kTrozo;
        ++t.siguiente;
    } else {
        g_sin_trozos.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    new (trozo) std::atomic<int32_t>(kSesgo);
    ORVAN_ARENA_POISON(trozo + kCabecera, kTrozo - kCabecera);
    return trozo;
}

void DevuelveTrozo(char* trozo) {
    ORVAN_ARENA_UNPOISON(trozo, kTrozo);
    TTrozos& t = Trozos();
    std::lock_guard<std::mutex> cerrojo(t.m);
    const bool retiene = t.retenidos == t.libres.size() && t.retenidos < kLibresRetenidos;
    if (!retiene) orvan_platform::DiscardPages(trozo, kTrozo);
    try {
        t.libres.push_back(trozo);
        if (retiene) ++t.retenidos;
    } catch (const std::bad_alloc&) {
        // Freeing must not fail: without room in the list the chunk's address range stays unused.
        if (retiene) orvan_platform::DiscardPages(trozo, kTrozo);
    }
    g_sin_trozos.store(false, std::memory_order_relaxed);
}

void Descuenta(char* trozo, int32_t n) {
    if (Contador(trozo).fetch_sub(n, std::memory_order_acq_rel) == n) DevuelveTrozo(trozo);
}

} // namespace

TreeArena::~TreeArena() {
    Retire(texts_);
    Retire(objects_);
}

void TreeArena::Retire(Cursor& c) {
    if (!c.chunk) return;
    Descuenta(c.chunk, kSesgo - c.blocks);
    c.chunk = nullptr;
}

void* TreeArena::Allocate(size_t bytes, size_t alignment) {
    if (bytes > kBloqueMax) return nullptr;
    if (bytes == 0) bytes = 1;
    Cursor& c = alignment > 1 ? objects_ : texts_;
    size_t pos = (c.used + alignment - 1) & ~(alignment - 1);
    if (!c.chunk || pos + bytes > kTrozo) {
        Retire(c);
        c.chunk = TomaTrozo();
        if (!c.chunk) return nullptr;
        c.blocks = 0;
        c.mapped = 0;
        pos = kCabecera;
    }
    if (pos + bytes > c.mapped) {
        const size_t hasta = (pos + bytes + kPaso - 1) & ~(kPaso - 1);
        orvan_platform::PrefaultPages(c.chunk + c.mapped, hasta - c.mapped);
        c.mapped = hasta;
    }
    char* p = c.chunk + pos;
    c.used = pos + bytes;
    ++c.blocks;
    ORVAN_ARENA_UNPOISON(p, bytes);
    return p;
}

bool TreeArena::AsignaTexto(DString& s, const char* texto, int32_t n) {
    using namespace dstring_detail;
    if (n < 0) return false;
    auto* bloque = static_cast<char*>(Allocate(static_cast<size_t>(kHeaderSize) + static_cast<size_t>(n) + 1, 1));
    if (!bloque) return false;
    char* str = bloque + kHeaderSize;
    // The header a DString's first buffer gets (DString::Incre_A), with no room beyond the text.
    Wr32(str + kOffCapacity, n + 1);
    Wr16(str + kOffCodepage, GetProgramDefaultCodepage());
    Wr16(str + kOffDecimals, 1);
    std::memcpy(str, texto, static_cast<size_t>(n));
    str[n] = 0;
    s.Deletea();
    s.str = str;
    return true;
}

bool TreeArena::Contains(const void* p) {
    const auto* c = static_cast<const char*>(p);
    return c >= g_inicio.load(std::memory_order_relaxed) && c < g_fin.load(std::memory_order_relaxed);
}

void TreeArena::Release(void* p, size_t bytes) {
    char* inicio = g_inicio.load(std::memory_order_relaxed);
    auto* c = static_cast<char*>(p);
    char* trozo = inicio + ((static_cast<size_t>(c - inicio)) & ~(kTrozo - 1));
    ORVAN_ARENA_POISON(p, bytes);
    Descuenta(trozo, 1);
}

void TreeArena::Trim() {
    TTrozos& t = Trozos();
    std::lock_guard<std::mutex> cerrojo(t.m);
    for (size_t i = 0; i < t.retenidos; ++i)
        orvan_platform::DiscardPages(t.libres[i], kTrozo);
    t.retenidos = 0;
}

TreeArena* TreeArena::Current() {
    return t_actual;
}

TreeArena::Scope::Scope(TreeArena* arena) : previous_(t_actual) {
    t_actual = arena;
}

TreeArena::Scope::~Scope() {
    t_actual = previous_;
}
