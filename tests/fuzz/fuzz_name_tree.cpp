// Feeds the name-tree search of vector map indexes: the input is a tree block. Searches with every
// wildcard, plain and packed item lists, must end without reading past the block or looping, and a
// search through the index's block cache must find what the search of the file finds.
#include "base/memory_file.h"
#include "fuzz_support.h"
#include "vectormaps/name_trees.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data, int32_t(size));
    const AreaIdx areas;
    const POIIdx pois;
    TCacheBloquesIndice cache;
    for (const char* patron : {"A*", "?B*", "*", "AB"})
        for (bool empaquetado : {false, true})
            for (const TreeIdx* tipo : {static_cast<const TreeIdx*>(&areas), static_cast<const TreeIdx*>(&pois)}) {
                f.Posicionate(0);
                TArbolNombres arbol;
                TBusquedaArbol b(f, *tipo, 5, TFicheroZVK::kCpUtf8);
                arbol.Busca_Patron(patron, b, empaquetado);
                f.Posicionate(0);
                TBusquedaArbol c(f, *tipo, 5, TFicheroZVK::kCpUtf8);
                c.cache = &cache;
                arbol.Busca_Patron(patron, c, empaquetado);
                FUZZ_CHECK(c.total == b.total && c.danyado == b.danyado && c.exactas.size() == b.exactas.size() &&
                               c.prefijos.size() == b.prefijos.size() && c.siguientes == b.siguientes,
                           "the cached search differs from the file's");
                FUZZ_CHECK(b.prefijos.size() <= 5u, "more prefix results than the limit");
                for (const TstItem& e : b.exactas)
                    FUZZ_CHECK(e.items.size() <= size_t(TstItem::kMaxItems), "an item list past its limit");
            }
    return 0;
}
