// The search's open list: entries from a fixed array, a free-slot stack, and a binary heap of 8-byte slots
// that carry each entry's key, insertion number and index, so equal keys leave in insertion order. Sifting
// touches the heap alone; unlinking an entry other than the cheapest (which the search never does) looks
// its slot up.
#include "routing/network/search_open_list.h"

#include <algorithm>
#include <bit>
#include <new>

#include "routing/network/routing_error.h"

std::unique_ptr<TListaAbierta> TListaAbierta::Crea() {
    auto l = std::make_unique<TListaAbierta>();
    l->entradas = BloqueSinEscribir<TEntradaAbierta>(kCapacidad);
    l->pila.reset(new (std::nothrow) int32_t[kCapacidad]);
    l->monton.reset(new (std::nothrow) THueco[kCapacidad]);
    if (!l->entradas || !l->pila || !l->monton) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
    return l;
}

void TListaAbierta::Reinicia() {
    enlazadas = 0;
    siguiente = 0;
    alta = 0;
    libres = 0;
    entradas.reset();
    pila.reset();
    monton.reset();
}

[[gnu::always_inline]] inline int32_t TListaAbierta::TomaIndice() {
    if (!entradas || !pila || !monton) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
    int32_t i;
    if (libres == 0) {
        if (alta >= kCapacidad) throw TXErrorLimitesCaminoCorto();
        i = alta++;
    } else {
        i = pila[size_t(--libres)];
    }
    return i;
}

void TListaAbierta::Libera(int32_t i) {
    if (i < 0 || i >= alta) return;
    if (i + 1 == alta) {
        --alta;
        return;
    }
    if (libres >= kCapacidad) throw TXErrorLimitesCaminoCorto();
    pila[size_t(libres++)] = i;
}

[[gnu::always_inline]] inline void TListaAbierta::Sube(int32_t pos, THueco h) {
    THueco* m = monton.get();
    while (pos > 0) {
        const int32_t padre = (pos - 1) / 2;
        if (!(h < m[padre])) break;
        m[pos] = m[padre];
        pos = padre;
    }
    m[pos] = h;
}

void TListaAbierta::Baja(int32_t pos, THueco h) {
    THueco* m = monton.get();
    for (;;) {
        int32_t hijo = 2 * pos + 1;
        if (hijo >= enlazadas) break;
        if (hijo + 1 < enlazadas) hijo += int32_t(m[hijo + 1] < m[hijo]);
        if (!(m[hijo] < h)) break;
        m[pos] = m[hijo];
        pos = hijo;
    }
    m[pos] = h;
}

// The cheapest slot leaves: the hole it leaves goes down along the smaller children to a leaf, and the last
// slot, which mostly belongs near the leaves, climbs from there (fewer comparisons than sifting it down
// from the top; the slots are all different, so the order taken out is the same).
void TListaAbierta::QuitaRaiz() {
    THueco* m = monton.get();
    const THueco ultimo = m[--enlazadas];
    if (enlazadas == 0) return;
    const int32_t n = enlazadas;
    int32_t pos = 0;
    for (int32_t hijo = 1; hijo < n; hijo = 2 * pos + 1) {
        if (hijo + 1 < n) hijo += int32_t(m[hijo + 1] < m[hijo]);
        m[pos] = m[hijo];
        pos = hijo;
    }
    Sube(pos, ultimo);
}

[[gnu::always_inline]] inline TListaAbierta::THueco TListaAbierta::Hueco(float clave, uint32_t numero, int32_t indice) {
    // Positive floats sort as their bits with the sign bit set, negative ones as their bits inverted;
    // -0 counts as 0 (the two compare equal as floats).
    uint32_t b = std::bit_cast<uint32_t>(clave == 0.0f ? 0.0f : clave);
    b = (b & 0x80000000u) ? ~b : (b | 0x80000000u);
    return (uint64_t(b) << 32) | (uint64_t(numero) << kBitsIndice) | uint64_t(uint32_t(indice));
}

// The insertion numbers ran out: the linked slots are numbered afresh in the order they came in, which
// keeps every comparison between them, and the heap is laid out again. Orders are all different, so
// the entries leave as before.
void TListaAbierta::Renumera() {
    THueco* h = monton.get();
    constexpr uint64_t kNumeroEIndice = 0xFFFFFFFFu;
    std::sort(h, h + enlazadas, [](THueco a, THueco b) { return (a & kNumeroEIndice) < (b & kNumeroEIndice); });
    for (int32_t k = 0; k < enlazadas; ++k)
        h[k] = (h[k] & ~kNumeroEIndice) | (uint64_t(uint32_t(k)) << kBitsIndice) | uint64_t(uint32_t(IndiceDe(h[k])));
    std::make_heap(h, h + enlazadas, [](THueco a, THueco b) { return b < a; });
    siguiente = uint32_t(enlazadas);
}

TEntradaAbierta* TListaAbierta::Nueva(float clave) {
    const int32_t i = TomaIndice();
    TEntradaAbierta& e = entradas[size_t(i)];
    e = TEntradaAbierta{};
    e.clave = clave;
    if (siguiente >= kFinNumeros) Renumera();
    Sube(enlazadas++, Hueco(clave, siguiente++, i));
    return &e;
}

TEntradaAbierta* TListaAbierta::TomaMinima() {
    if (enlazadas == 0) return nullptr;
    const int32_t i = IndiceDe(monton[0]);
    QuitaRaiz();
    return &entradas[size_t(i)];
}

void TListaAbierta::QuitaHueco(int32_t pos) {
    const THueco ultimo = monton[size_t(--enlazadas)];
    if (pos == enlazadas) return;
    if (pos > 0 && ultimo < monton[size_t((pos - 1) / 2)])
        Sube(pos, ultimo);
    else
        Baja(pos, ultimo);
}

void TListaAbierta::Desengancha(int32_t i) {
    int32_t pos = 0;
    while (pos < enlazadas && IndiceDe(monton[size_t(pos)]) != i)
        ++pos;
    if (pos < enlazadas) QuitaHueco(pos);
}
