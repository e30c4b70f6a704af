// The house numbers of an extract's streets as a user of the town asks for them, and the check that a number
// past a street's own is placed nowhere (the address index tests of Monaco and of the second town).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "osm_address_index.h"
#include "osm_extract.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_map_fast.h"

namespace street_numbers {

// One street of one municipality: the name as the addresses spell it and the numbers its houses bear.
struct CalleConNumeros {
    std::string ciudad, calle;
    std::set<int> numeros;
};

// The streets of the extract's addresses ("addr:street" with a leading "addr:housenumber" number, on a node or
// a way, at its nodes' mean), each under the municipality that the index answers for its house's point.
inline std::vector<CalleConNumeros> CallesDelExtracto(const orvan_osm::Osm& osm, TIndiceGeoCodesMPVF& ix) {
    std::map<std::pair<std::string, std::string>, CalleConNumeros> calles; // (municipality, searched name)
    auto anota = [&](const orvan_osm::Etiquetas& t, double lon, double lat) {
        const std::string calle = orvan_osm::Etiqueta(t, "addr:street");
        const int n = orvan_osm::indice_osm::NumeroCasa(orvan_osm::Etiqueta(t, "addr:housenumber"));
        if (calle.empty() || n <= 0) return;
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        TGeoCode zona;
        if (!ix.Zona_En(p, zona)) return;
        const std::string ciudad = zona.ciudad.c_str() ? zona.ciudad.c_str() : "";
        CalleConNumeros& c = calles[{ciudad, orvan_osm::ClaveDeBusqueda(calle)}];
        if (c.calle.empty()) c = {ciudad, calle, {}};
        c.numeros.insert(n);
    };
    for (int64_t id : osm.orden_nodos) {
        const orvan_osm::Nodo& n = osm.nodos.at(id);
        anota(n.tags, n.lon, n.lat);
    }
    for (const orvan_osm::Via& v : osm.vias) {
        double x = 0, y = 0;
        int k = 0;
        for (int64_t n : v.nodos)
            if (auto it = osm.nodos.find(n); it != osm.nodos.end()) {
                x += it->second.lon;
                y += it->second.lat;
                ++k;
            }
        if (k > 0) anota(v.tags, x / k, y / k);
    }
    std::vector<CalleConNumeros> r;
    for (auto& [clave, c] : calles)
        r.push_back(std::move(c));
    return r;
}

// For each side of each street, the number past its highest and the one below its lowest (where a number of
// that side is below it), asked in the street's municipality as the program asks its maps: no answer places
// that number, and asked with kBuscaNumerosCercanos the answers are the numbers next to it that the street
// places (the highest below and the lowest above, of either side, within its houses' numbers), each with its
// place. The failures, "; " after each;
// pedidos: how many numbers were asked.
inline std::string NumerosQueNoExisten(TMapaVectorialFast& mapa, const char* pais,
                                       const std::vector<CalleConNumeros>& calles, int& pedidos) {
    std::string fallos;
    pedidos = 0;
    auto busca = [&](const CalleConNumeros& c, int numero, int flags) {
        TGeoCode q;
        q.pais = pais;
        q.ciudad = c.ciudad.c_str();
        q.calle = c.calle.c_str();
        q.numero = numero;
        for (DString* t : {&q.pais, &q.ciudad, &q.calle})
            t->SetCodepage(TFicheroZVK::kCpUtf8);
        VectorP<TGeoCode> r(5, 5, true);
        DString siguientes;
        std::vector<TGeoCode> suyas; // the answers on this street
        if (!mapa.BuscaGeoCodes(q, r, flags, 20, siguientes, TPuntoCoord())) return suyas;
        for (int i = 0; i < r.Count(); ++i)
            if (orvan_osm::ClaveDeBusqueda(r[i]->calle.c_str()) == orvan_osm::ClaveDeBusqueda(c.calle))
                suyas.push_back(*r[i]);
        return suyas;
    };
    for (const CalleConNumeros& c : calles)
        for (int paridad : {0, 1}) {
            std::set<int> lado;
            for (int n : c.numeros)
                if ((n & 1) == paridad) lado.insert(n);
            if (lado.empty()) continue;
            std::vector<int> pedir = {*lado.rbegin() + 2};
            if (*lado.begin() - 2 >= (paridad ? 1 : 2)) pedir.push_back(*lado.begin() - 2);
            for (int x : pedir) {
                ++pedidos;
                const std::string cual = c.ciudad + " / " + c.calle + " " + std::to_string(x);
                for (const TGeoCode& g : busca(c, x, 1))
                    if (g.numero == x && g.coord.Rellenado()) fallos += cual + " is placed; ";
                // The street's numbers next to x that the index places: a number between two houses of a side
                // that no house bears (9 between 7 and 41) is placed too, as a reader of the street's ranges
                // expects.
                std::set<int> esperados;
                auto existe = [&](int n) {
                    for (const TGeoCode& g : busca(c, n, 1))
                        if (g.numero == n && g.coord.Rellenado()) return true;
                    return false;
                };
                for (int n = x + 1; n <= *c.numeros.rbegin(); ++n)
                    if (existe(n)) {
                        esperados.insert(n);
                        break;
                    }
                for (int n = x - 1; n >= *c.numeros.begin(); --n)
                    if (existe(n)) {
                        esperados.insert(n);
                        break;
                    }
                std::set<int> ofrecidos;
                for (const TGeoCode& g : busca(c, x, 1 | kBuscaNumerosCercanos)) {
                    ofrecidos.insert(g.numero);
                    if (!g.coord.Rellenado()) fallos += cual + ": " + std::to_string(g.numero) + " offered nowhere; ";
                }
                if (ofrecidos != esperados) {
                    fallos += cual + " offers";
                    for (int n : ofrecidos)
                        fallos += " " + std::to_string(n);
                    fallos += " (the street's next numbers:";
                    for (int n : esperados)
                        fallos += " " + std::to_string(n);
                    fallos += "); ";
                }
            }
        }
    return fallos;
}

} // namespace street_numbers
