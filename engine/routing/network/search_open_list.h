// The open list of the path search (TListaAbierta): a fixed pool of 10000 entries with a free-slot
// stack, kept as an unbalanced binary search tree on a float key. Owned by one search pass; used under
// the router's lock by one thread.
#pragma once

#include <cstdint>
#include <memory>

struct TEtiquetaCamino;

// Raised when a search outgrows its fixed limits (open entries, labels); the search reports it as
// its limit failure.
class TXErrorLimitesCaminoCorto {};

// One candidate of the search: the label it continues, where it leads, and its tree links.
struct TEntradaAbierta {
    TEtiquetaCamino* padre = nullptr;
    int32_t nodo = -1;
    int32_t tramo = -1;
    float clave = 0.0f; // accumulated cost: the tree's order
    float longitud = 0.0f;
    int16_t corredor = -1;
    uint8_t enlace = 0; // the link of the parent's node that leads here
    int8_t nivel = 0;
    int8_t penalizacion = 0;
    uint8_t velocidad = 0;
    int16_t izquierda = -1, derecha = -1, arriba = -1;
};

class TListaAbierta {
public:
    static constexpr int32_t kCapacidad = 10000;

    // Empty, without blocks (Reserva allocates them).
    TListaAbierta() = default;
    // Allocates both blocks; TXErrorRouting when memory is short.
    static std::unique_ptr<TListaAbierta> Crea();

    void Reinicia();
    // A new entry with this key, linked into the tree.
    TEntradaAbierta* Nueva(float clave);
    // The entry with the smallest key, unlinked (it stays allocated); null when the tree is empty.
    TEntradaAbierta* TomaMinima();
    void Desengancha(int32_t indice);
    void Libera(int32_t indice);
    void Libera(const TEntradaAbierta* entrada) { Libera(int32_t(entrada - entradas.get())); }

    bool Vacia() const { return raiz < 0; }
    int32_t Raiz() const { return raiz; }
    int32_t MarcaAlta() const { return alta; }
    int32_t Libres() const { return libres; }
    TEntradaAbierta& At(int32_t i) { return entradas[size_t(i)]; }

private:
    int32_t TomaIndice();
    void Inserta(int32_t desde, int32_t i);

    std::unique_ptr<TEntradaAbierta[]> entradas;
    int32_t raiz = -1;
    int32_t alta = 0;
    std::unique_ptr<int32_t[]> pila;
    int32_t libres = 0;
};
