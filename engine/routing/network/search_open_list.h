// The open list of the path search (TListaAbierta): a fixed pool of 10000 entries with a free-slot
// stack, ordered by a binary heap on (float key, insertion number): the cheapest key leaves first, equal
// keys in the order they came in. Owned by one search pass; used under the router's lock by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

struct TEtiquetaCamino;

// Room for n records of a plain record type, allocated without writing them: each one is written when it
// is handed out. A search pass makes its blocks afresh, and filling the 10000 open entries, most of which a
// short search never uses, cost about as much as the search. Null when memory is short.
struct TLiberaBloqueCrudo {
    void operator()(void* p) const { ::operator delete[](p); }
};
template <typename T> using TBloqueCrudo = std::unique_ptr<T[], TLiberaBloqueCrudo>;
template <typename T> TBloqueCrudo<T> BloqueSinEscribir(size_t n) {
    static_assert(std::is_aggregate_v<T> && std::is_trivially_destructible_v<T>,
                  "a record the block may leave unwritten");
    return TBloqueCrudo<T>(static_cast<T*>(::operator new[](n * sizeof(T), std::nothrow)));
}

// Raised when a search outgrows its fixed limits (open entries, labels); the search reports it as
// its limit failure.
class TXErrorLimitesCaminoCorto {};

// One candidate of the search: the label it continues and where it leads.
struct TEntradaAbierta {
    TEtiquetaCamino* padre = nullptr;
    int32_t nodo = -1;
    int32_t tramo = -1;
    float clave = 0.0f; // accumulated cost: the list's order
    float longitud = 0.0f;
    int16_t corredor = -1;
    uint8_t enlace = 0; // the link of the parent's node that leads here
    int8_t nivel = 0;
    int8_t penalizacion = 0;
    uint8_t velocidad = 0;
    bool con_posicion = false; // x, y and celda hold the node's position and cell, found on expansion
    int32_t x = 0, y = 0;
    int32_t celda = -1;
};

class TListaAbierta {
public:
    static constexpr int32_t kCapacidad = 10000;

    // Empty, without blocks (Reserva allocates them).
    TListaAbierta() = default;
    // Allocates both blocks; TXErrorRouting when memory is short.
    static std::unique_ptr<TListaAbierta> Crea();

    void Reinicia();
    // A new entry with this key, linked into the heap.
    TEntradaAbierta* Nueva(float clave);
    // The entry with the smallest key (of equal keys the earliest), unlinked (it stays allocated); null
    // when the list is empty.
    TEntradaAbierta* TomaMinima();
    // Takes a linked entry out of the order (it stays allocated); an unlinked one is left alone. Looks the
    // entry's heap slot up, so it costs a pass over the linked entries.
    void Desengancha(int32_t indice);
    void Libera(int32_t indice);
    void Libera(const TEntradaAbierta* entrada) { Libera(int32_t(entrada - entradas.get())); }

    bool Vacia() const { return enlazadas == 0; }
    // The index of the entry TomaMinima would give; -1 when empty.
    int32_t Raiz() const { return enlazadas > 0 ? IndiceDe(monton[0]) : -1; }
    int32_t Enlazadas() const { return enlazadas; }
    int32_t MarcaAlta() const { return alta; }
    int32_t Libres() const { return libres; }
    TEntradaAbierta& At(int32_t i) { return entradas[size_t(i)]; }

private:
    // One heap slot, 8 bytes: the key's bits made to sort as the float does (high 32 bits), the insertion
    // number, which breaks ties (18 bits), and the entry's index (low 14 bits). Slots compare as integers;
    // the index never decides, since insertion numbers of linked slots all differ. Sifting reads no entry.
    static constexpr int kBitsIndice = 14;
    static constexpr int kBitsNumero = 18;
    static constexpr uint32_t kFinNumeros = 1u << kBitsNumero;
    static_assert(kCapacidad <= (1 << kBitsIndice), "an entry index must fit its slot field");
    using THueco = uint64_t;
    static THueco Hueco(float clave, uint32_t numero, int32_t indice);
    static int32_t IndiceDe(THueco h) { return int32_t(h & ((1u << kBitsIndice) - 1u)); }

    int32_t TomaIndice();
    void QuitaHueco(int32_t pos);
    void QuitaRaiz();
    void Sube(int32_t pos, THueco h);
    void Baja(int32_t pos, THueco h);
    void Renumera();

    TBloqueCrudo<TEntradaAbierta> entradas; // each entry written when handed out
    std::unique_ptr<THueco[]> monton;
    int32_t enlazadas = 0;
    uint32_t siguiente = 0; // insertion number of the next entry (below kFinNumeros)
    int32_t alta = 0;
    std::unique_ptr<int32_t[]> pila;
    int32_t libres = 0;
};
