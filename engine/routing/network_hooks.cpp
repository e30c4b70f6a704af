// The road networks' answers to the vector maps' searches (network_hooks.h).
#include "routing/network_hooks.h"

#include <map>
#include <optional>

#include "base/threads.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/routing_error.h"
#include "routing/network/vector_map_network.h"
#include "model/elements/polyline.h"
#include "vectormaps/map_road_data.h"
#include "vectormaps/vector_map_fast.h"

namespace {

// The detailed network of a vector map; null when it has none to route on.
TRedMapa* RedDe(TMapaVectorialFast& mapa) {
    auto* redes = mapa.red_utilizable ? dynamic_cast<TRedesMapa*>(mapa.redes.get()) : nullptr;
    TRedMapa* red = redes ? redes->Red(0) : nullptr;
    return red && red->EsUtilizable() ? red : nullptr;
}

// The set of loaded maps the vector map sits in (through its map); null when it is read alone.
TCjtoCharts* ConjuntoDe(TMapaVectorialFast& mapa) {
    TElementoGPS* m = mapa.GetPadre();
    return m && dynamic_cast<TMapa*>(m) ? dynamic_cast<TCjtoCharts*>(m->GetPadre()) : nullptr;
}

// Holds the routing lock of the map's set while alive (nothing for a map read alone).
class TCierreRed {
public:
    explicit TCierreRed(TMapaVectorialFast& mapa) {
        TCjtoCharts* set = ConjuntoDe(mapa);
        TRouterMapas* router = set ? RouterDeMapas(*set) : nullptr;
        if (router) cierre_.emplace(&router->Bloqueo());
    }

private:
    std::optional<TCriticalSectionZVKEntra> cierre_;
};

bool RecogeRedes(void* p) {
    auto* mapa = static_cast<TMapaVectorialFast*>(p);
    TCjtoCharts* set = mapa ? ConjuntoDe(*mapa) : nullptr;
    TRouterMapas* router = set ? RouterDeMapas(*set) : nullptr;
    if (!router || !RedDe(*mapa)) return false;
    TCriticalSectionZVKEntra cierre(&router->Bloqueo());
    return router->router.Routing_RecogeRedes();
}

int NumRedes(TMapaVectorialFast& mapa) {
    auto* redes = dynamic_cast<TRedesMapa*>(mapa.redes.get());
    if (!redes || !RedDe(mapa)) return 0;
    return redes->segunda && redes->segunda->EsUtilizable() ? 2 : 1;
}

bool PosicionNodo(TMapaVectorialFast& mapa, int32_t nodo, TPuntoCoord& p) {
    TRedMapa* red = RedDe(mapa);
    if (!red || nodo < 0 || nodo >= red->num_nodos) return false;
    TCierreRed cierre(mapa);
    float lon = 0, lat = 0;
    try {
        if (!red->PosicionNodoGrados(nodo, lon, lat)) return false;
    } catch (const TXErrorRouting&) {
        return false;
    }
    p.De_Doubles(lon, lat);
    return true;
}

// The node at the far end of a road line: the network's edges carrying the line's link id form a
// chain whose two ends meet one such edge each; the end nearer the last point of the line's drawn
// geometry is the far one. False for a link no edge carries, a closed line, or a line not drawn.
bool NodoFinal(TMapaVectorialFast& mapa, int32_t clave, int32_t& nodo) {
    TRedMapa* red = RedDe(mapa);
    if (!red || clave < 0 || clave >= red::kSinGeometria) return false;
    TCierreRed cierre(mapa);
    std::map<int32_t, int> grado;
    try {
        for (int32_t n = 0; n < red->num_nodos; ++n) {
            const uint8_t* tramos = nullptr;
            const uint8_t* r = red->Nodo(n, &tramos);
            if (!r || !tramos) continue;
            for (int32_t l = 0; l < red::NumEnlaces(r); ++l)
                if (!red::Externo(r, l) && red::IdTramo(red::Tramo(tramos, red::IndiceTramo(r, l))) == clave)
                    ++grado[n];
        }
    } catch (const TXErrorRouting&) {
        return false;
    }
    std::vector<int32_t> extremos;
    for (const auto& [n, g] : grado)
        if (g == 1) extremos.push_back(n);
    if (extremos.size() != 2) return false;
    auto* red_mpvf = dynamic_cast<TRedMapaMPVF*>(red);
    TPuntoCoord a, b;
    if (!red_mpvf || !PosicionNodo(mapa, extremos[0], a) || !PosicionNodo(mapa, extremos[1], b)) return false;
    TPolilineaCoords linea;
    int32_t link = clave;
    if (!red_mpvf->Geometria_Tramo(link, 0.0, a, a, linea, TRedMapaMPVF::kTramoCompleto) || linea.puntos.empty())
        return false;
    const TPuntoCoord& ultimo = linea.puntos.back();
    nodo = ultimo.Distancia(a, 2) < ultimo.Distancia(b, 2) ? extremos[0] : extremos[1];
    return true;
}

// The names of the roads on the node's links, each once, with the network's names loaded meanwhile.
bool NombresEnNodo(TMapaVectorialFast& mapa, int32_t nodo, std::vector<DString>& nombres) {
    TRedMapa* red = RedDe(mapa);
    if (!red || nodo < 0 || nodo >= red->num_nodos) return false;
    TCierreRed cierre(mapa);
    const bool con_nombres = red->cargar_nombres != 0;
    if (!red->ActivaNombres(true)) return false;
    bool ok = false;
    try {
        const uint8_t* r = red->Nodo(nodo);
        if (r) {
            ok = true;
            for (int32_t l = 0; l < red::NumEnlaces(r); ++l) {
                DString n = red->NombreCalle(nodo, l);
                if (n.IsEmpty()) continue;
                n.SetCodepage(red->codepage_nombres);
                bool ya = false;
                for (const DString& v : nombres)
                    ya = ya || v == n;
                if (!ya) nombres.push_back(n);
            }
        }
    } catch (const TXErrorRouting&) {
        ok = false;
    }
    if (!con_nombres) red->ActivaNombres(false);
    return ok;
}

// The road level of the road line at the point, from the network's cell there.
bool AtributoRed(TMapaVectorialFast& mapa, int32_t link, const TPuntoCoord& punto, int32_t& atributo) {
    TRedMapa* red = RedDe(mapa);
    if (!red || link < 0 || link >= red::kSinGeometria) return false;
    TCierreRed cierre(mapa);
    try {
        return red->NivelCarretera(link, punto, atributo);
    } catch (const TXErrorRouting&) {
        return false;
    }
}

const TNodosRedCarreteras kNodos{&NumRedes, &PosicionNodo, &NodoFinal, &NombresEnNodo};

} // namespace

void RegistraHooksRedesBusqueda() {
    SetRecogeRedes(&RecogeRedes);
    SetNodosRedCarreteras(&kNodos);
    SetAtributoRedMapa(&AtributoRed);
}

void TerminaHooksRedesBusqueda() {
    SetRecogeRedes(nullptr);
    SetNodosRedCarreteras(nullptr);
    SetAtributoRedMapa(nullptr);
}
