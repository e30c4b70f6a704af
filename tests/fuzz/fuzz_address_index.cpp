// Feeds the address index reader of vector maps: the input is an index block. A block the header reader
// accepts is searched for cities, streets, POIs and places; nothing may read past the block, loop or
// crash.
#include "base/memory_file.h"
#include "fuzz_support.h"
#include "vectormaps/address_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data, int32_t(size));
    TIndiceGeoCodesMPVF ix(f, nullptr, nullptr, TFicheroZVK::kCpUtf8, "fuzz.mpvf", nullptr);
    DString error;
    if (!ix.Lee(error)) return 0;
    ix.pos_pois = int64_t(size / 2);
    TPuntoCoord p;
    p.De_Doubles(7.42, 43.73);
    const char* const ciudades[] = {"MON", "", "B"};
    for (const char* c : ciudades) {
        TGeoCode q;
        q.pais = "Monaco";
        q.ciudad = c;
        VectorP<TGeoCode> r;
        DString sig;
        ix.Busca(q, r, 0, 5, sig, p);
        TGeoCode s = q;
        s.calle_corta = "A";
        s.numero = 3;
        ix.Busca(s, r, 1, 5, sig, p);
        s.cruce = "*";
        ix.Busca(s, r, 0, 5, sig, p);
    }
    TGeoCode poi;
    poi.lugar = "CAFE";
    poi.categoria = 0x1A00;
    VectorP<TGeoCode> r;
    DString sig;
    ix.Busca(poi, r, 0, 5, sig, p);
    TGeoCode g;
    ix.Zona_En(p, g);
    ix.Direccion_En(p, 100, 0.5, g);
    ix.LiberaCache();
    return 0;
}
