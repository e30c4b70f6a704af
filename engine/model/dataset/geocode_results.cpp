// Search results and their lists (see geocode_results.h).
#include "model/dataset/geocode_results.h"

#include <algorithm>
#include <vector>

DString TGeoCode::A_StrCurt() const {
    DString t;
    Nom__Elemento(t);
    return t;
}

void Ordena_Y_Corta_GeoCodes(VectorP<TGeoCode>& lista) {
    std::vector<TGeoCode*> v;
    v.reserve(size_t(lista.Count()));
    for (int i = 0; i < lista.Count(); ++i)
        v.push_back(lista[i]);
    std::stable_sort(v.begin(), v.end(),
                     [](const TGeoCode* a, const TGeoCode* b) { return a->distancia < b->distancia; });
    // The list gives up its items without deleting them, takes back the nearest and deletes the rest
    // when it owns them.
    while (lista.Count() > 0)
        lista.Extrae(lista.Count() - 1);
    for (size_t i = 0; i < v.size(); ++i) {
        if (i < size_t(TGeoCode::kMaxResultados))
            lista.Inserta(v[i]);
        else if (lista.Owns())
            delete v[i];
    }
}
