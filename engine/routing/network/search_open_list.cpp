// The search's open list: entries from a fixed array, a free-slot stack, and an unbalanced tree whose
// left side holds the smaller keys (equal keys go right, so equal keys leave in insertion order).
#include "routing/network/search_open_list.h"

#include <new>

#include "routing/network/routing_error.h"

std::unique_ptr<TListaAbierta> TListaAbierta::Crea() {
    auto l = std::make_unique<TListaAbierta>();
    l->entradas.reset(new (std::nothrow) TEntradaAbierta[kCapacidad]);
    l->pila.reset(new (std::nothrow) int32_t[kCapacidad]);
    if (!l->entradas || !l->pila) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
    return l;
}

void TListaAbierta::Reinicia() {
    raiz = -1;
    alta = 0;
    libres = 0;
    entradas.reset();
    pila.reset();
}

int32_t TListaAbierta::TomaIndice() {
    if (!entradas || !pila) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
    int32_t i;
    if (libres == 0) {
        if (alta >= kCapacidad) throw TXErrorLimitesCaminoCorto();
        i = alta++;
    } else {
        i = pila[size_t(--libres)];
    }
    TEntradaAbierta& e = entradas[size_t(i)];
    e.izquierda = e.derecha = e.arriba = -1;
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

void TListaAbierta::Inserta(int32_t desde, int32_t i) {
    TEntradaAbierta& e = entradas[size_t(i)];
    int32_t n = desde;
    for (;;) {
        TEntradaAbierta& nodo = entradas[size_t(n)];
        int16_t& hijo = e.clave < nodo.clave ? nodo.izquierda : nodo.derecha;
        if (hijo < 0) {
            hijo = int16_t(i);
            e.arriba = int16_t(n);
            return;
        }
        n = hijo;
    }
}

TEntradaAbierta* TListaAbierta::Nueva(float clave) {
    const int32_t i = TomaIndice();
    TEntradaAbierta& e = entradas[size_t(i)];
    e = TEntradaAbierta{};
    e.clave = clave;
    if (raiz < 0)
        raiz = i;
    else
        Inserta(raiz, i);
    return &e;
}

TEntradaAbierta* TListaAbierta::TomaMinima() {
    if (raiz < 0) return nullptr;
    int32_t n = raiz;
    while (entradas[size_t(n)].izquierda >= 0)
        n = entradas[size_t(n)].izquierda;
    Desengancha(n);
    return &entradas[size_t(n)];
}

void TListaAbierta::Desengancha(int32_t i) {
    TEntradaAbierta& e = entradas[size_t(i)];
    const int32_t padre = e.arriba;
    const int32_t izq = e.izquierda, der = e.derecha;
    e.arriba = -1;
    e.izquierda = e.derecha = -1;
    if (padre < 0) {
        if (izq < 0 && der < 0) {
            raiz = -1;
        } else if (izq < 0 || der < 0) {
            raiz = izq >= 0 ? izq : der;
            entradas[size_t(raiz)].arriba = -1;
        } else {
            raiz = izq;
            entradas[size_t(izq)].arriba = -1;
            entradas[size_t(der)].arriba = -1;
            Inserta(raiz, der);
        }
        return;
    }
    TEntradaAbierta& p = entradas[size_t(padre)];
    if (p.izquierda == i)
        p.izquierda = -1;
    else
        p.derecha = -1;
    for (int32_t hijo : {izq, der}) {
        if (hijo < 0) continue;
        entradas[size_t(hijo)].arriba = -1;
        if (raiz < 0)
            raiz = hijo;
        else
            Inserta(raiz, hijo);
    }
}
