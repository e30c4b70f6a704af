// The address search page over a real vector map: the engine's geocoding services answered from the map's own
// address index, asked the way the engine asks its loaded vector maps; the other engine services are the
// stand-in's. Used by the address page's tests over the demonstration map and over the second town.
#pragma once

#include <gtest/gtest.h>

#include "search_fixture.h"
#include "vectormaps/vector_map_fast.h"

namespace searchtest {

class AddressOnAVectorMap : public Search {
protected:
    // The map the searches ask (kept by its test to the end of the process) and the country a query without
    // one gets (none when null). Call from SetUp after Search::SetUp.
    void UsaMapa(TMapaVectorialFast* mapa, const char* pais_por_defecto) {
        Mapa() = mapa;
        PaisPorDefecto() = pais_por_defecto;
        servicios = Servicios();
        servicios.geocodeACoords = &BuscaEnMapa;
        servicios.reCalculaCoord = &RecalculaEnMapa;
        SetServiciosBusqueda(&servicios);
    }
    TServiciosBusqueda servicios;

private:
    // The services are plain functions: what they ask is held here while the fixture runs.
    static TMapaVectorialFast*& Mapa() {
        static TMapaVectorialFast* m = nullptr;
        return m;
    }
    static const char*& PaisPorDefecto() {
        static const char* p = nullptr;
        return p;
    }
    static int BuscaEnMapa(TSarvikApp&, TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& next) {
        I().llamadas.push_back({flags, n, q});
        TMapaVectorialFast* m = Mapa();
        if (!m) return 0;
        TGeoCode copia(q);
        if (PaisPorDefecto() && copia.pais.IsEmpty() && copia.lugar.IsEmpty() && copia.categoria < 0)
            copia.pais = PaisPorDefecto();
        if (!m->BuscaGeoCodes(copia, r, flags, n, next, TPuntoCoord())) return 0;
        return m->cuenta_busqueda > 0 ? m->cuenta_busqueda : r.Count();
    }
    static bool RecalculaEnMapa(TSarvikApp& app, TGeoCode& g) {
        VectorP<TGeoCode> r(5, 5, true);
        DString next;
        TGeoCode q(g);
        if (BuscaEnMapa(app, q, r, 1, 1, next) <= 0 || r.Count() == 0 || !r[0]->coord.Rellenado()) return false;
        g.coord = r[0]->coord;
        return true;
    }
};

} // namespace searchtest
