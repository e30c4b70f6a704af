// The address search page over a real vector map: the engine's geocoding services answered from the map's own
// address index, asked the way the engine asks its loaded vector maps; the other engine services are the
// stand-in's. Used by the address page's tests over the demonstration map and over the second town, which also
// walk every address, city and street of the map's extract through the page as its users type them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "osm_address_index.h"
#include "search_fixture.h"
#include "test_support/build_paths.h"
#include "vectormaps/vector_map_fast.h"

namespace searchtest {

// An address of an extract: a node or a way with "addr:street" and "addr:housenumber" (a way stands at the
// mean of its nodes), with the foot of the house on its street.
struct DireccionExtracto {
    std::string calle, numero;
    double lon = 0, lat = 0;         // the house
    double pie_lon = 0, pie_lat = 0; // the nearest point of its street's ways
};

// The named highway ways of an extract by their searched name, as lists of (longitude, latitude).
using LineasDeCalles = std::map<std::string, std::vector<std::vector<std::pair<double, double>>>>;

inline LineasDeCalles LineasDelExtracto(const orvan_osm::Osm& osm) {
    LineasDeCalles lineas;
    for (const orvan_osm::Via& v : osm.vias) {
        const std::string nombre = orvan_osm::Etiqueta(v.tags, "name");
        if (nombre.empty() || orvan_osm::Etiqueta(v.tags, "highway").empty()) continue;
        std::vector<std::pair<double, double>> l;
        for (int64_t n : v.nodos)
            if (auto it = osm.nodos.find(n); it != osm.nodos.end()) l.push_back({it->second.lon, it->second.lat});
        if (l.size() >= 2) lineas[orvan_osm::ClaveDeBusqueda(nombre)].push_back(std::move(l));
    }
    return lineas;
}

// The nearest point to (lon, lat) of the lines, on a local plane (metres are enough here).
inline std::pair<double, double> PieEnLineas(const std::vector<std::vector<std::pair<double, double>>>& lineas,
                                             double lon, double lat) {
    const double kx = std::cos(lat * M_PI / 180.0);
    double mejor = 1e300;
    std::pair<double, double> pie{lon, lat};
    for (const auto& l : lineas)
        for (size_t i = 0; i + 1 < l.size(); ++i) {
            const double ax = l[i].first * kx, ay = l[i].second, bx = l[i + 1].first * kx, by = l[i + 1].second;
            const double dx = bx - ax, dy = by - ay, d2 = dx * dx + dy * dy;
            const double t = d2 > 0 ? std::clamp(((lon * kx - ax) * dx + (lat - ay) * dy) / d2, 0.0, 1.0) : 0.0;
            const double px = ax + t * dx, py = ay + t * dy;
            const double d = std::hypot(px - lon * kx, py - lat);
            if (d < mejor) {
                mejor = d;
                pie = {px / kx, py};
            }
        }
    return pie;
}

// Every address of the extract. The foot of a street that only addresses name (the writer puts it on the
// named ways near its houses) is the nearest point of any named street.
inline std::vector<DireccionExtracto> DireccionesDelExtracto(const orvan_osm::Osm& osm) {
    const LineasDeCalles lineas = LineasDelExtracto(osm);
    std::vector<DireccionExtracto> v;
    auto anota = [&](const orvan_osm::Etiquetas& t, double lon, double lat) {
        DireccionExtracto d;
        d.calle = orvan_osm::Etiqueta(t, "addr:street");
        d.numero = orvan_osm::Etiqueta(t, "addr:housenumber");
        if (d.calle.empty() || d.numero.empty()) return;
        d.lon = lon;
        d.lat = lat;
        std::vector<std::vector<std::pair<double, double>>> suyas;
        if (auto it = lineas.find(orvan_osm::ClaveDeBusqueda(d.calle)); it != lineas.end())
            suyas = it->second;
        else
            for (const auto& [nombre, l] : lineas)
                suyas.insert(suyas.end(), l.begin(), l.end());
        std::tie(d.pie_lon, d.pie_lat) = PieEnLineas(suyas, lon, lat);
        v.push_back(d);
    };
    for (int64_t id : osm.orden_nodos) {
        const orvan_osm::Nodo& n = osm.nodos.at(id);
        anota(n.tags, n.lon, n.lat);
    }
    for (const orvan_osm::Via& w : osm.vias) {
        double x = 0, y = 0;
        int k = 0;
        for (size_t i = 0; i < w.nodos.size(); ++i) {
            if (i + 1 == w.nodos.size() && i > 0 && w.nodos[i] == w.nodos[0]) break; // a closed way's repeat
            if (auto it = osm.nodos.find(w.nodos[i]); it != osm.nodos.end()) {
                x += it->second.lon;
                y += it->second.lat;
                ++k;
            }
        }
        if (k > 0) anota(w.tags, x / k, y / k);
    }
    return v;
}

// An extract of the test data folder (its path there), read once for the process.
inline const orvan_osm::Osm& ExtractoDeDatos(const std::string& ruta) {
    static std::map<std::string, orvan_osm::Osm> leidos;
    auto [it, nuevo] = leidos.try_emplace(ruta);
    if (nuevo) orvan_osm::LeeOsm(std::string(test_support::TestDataFolder()) + "/" + ruta, it->second);
    return it->second;
}

inline TPuntoCoord Grados(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The median, 90th percentile and worst of a list of distances.
inline std::string Cifras(std::vector<double> v) {
    if (v.empty()) return "none";
    std::sort(v.begin(), v.end());
    char t[96];
    std::snprintf(t, sizeof t, "median %.1f m, 90%% %.1f m, worst %.1f m", v[v.size() / 2], v[v.size() * 9 / 10],
                  v.back());
    return t;
}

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

    // Types a UTF-8 text on the page's keys, one key a character (the key's code is the character's).
    static void TecleaTexto(TPDAUIEngineElementPage* p, const std::string& s) {
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const int largo = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            long codigo = largo == 1 ? c : c & (0x3F >> (largo - 1));
            for (int k = 1; k < largo && i + k < s.size(); ++k)
                codigo = (codigo << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            Envia(p, ("key" + std::to_string(codigo)).c_str());
            i += size_t(largo);
        }
    }
    // Takes the first row of the page's list whose result answers yes; false when none does.
    static bool TomaFila(TPageMenuAddress* p, const std::function<bool(const TGeoCode&)>& es) {
        for (int i = 0; p->ltbResult && i < p->ltbResult->items.Count(); ++i) {
            const auto* g = static_cast<const TGeoCode*>(p->ltbResult->items[i]->userData);
            if (!g || !es(*g)) continue;
            p->ltbResult->selectedIndex = i;
            Envia(p, "resultListElementSelected");
            return true;
        }
        return false;
    }
    static bool MismoNombre(const DString& a, const std::string& b) {
        return orvan_osm::ClaveDeBusqueda(a.c_str() ? a.c_str() : "") == orvan_osm::ClaveDeBusqueda(b);
    }
    // The address page in the country, with the city typed and its row taken: null (and why in fallo) when no
    // row names the city.
    TPageMenuAddress* PaginaEnCiudad(const std::string& pais, const std::string& ciudad, const std::string& tecleada,
                                     std::string& fallo) {
        I().paises = {pais};
        I().actual = 0;
        auto* p = Abre<TPageMenuAddress>("TPageMenuAddress", {std::string(), int64_t(0)});
        if (!p) {
            fallo = "no page";
            return nullptr;
        }
        TecleaTexto(p, tecleada);
        const bool tomada = TomaFila(
            p, [&](const TGeoCode& g) { return MismoNombre(g.distrito.IsEmpty() ? g.ciudad : g.distrito, ciudad); });
        if (!tomada || p->step != TPageMenuAddress::kCalle) {
            fallo = "the city \"" + tecleada + "\" typed as \"" + Texto(p) + "\" lists no " + ciudad + " in " + pais;
            return nullptr;
        }
        return p;
    }
    // What the page leads to when a user types the city, the street and the number as given and takes the rows
    // that name them: false, with the step that stopped in fallo, when a step finds no row or nothing is
    // navigated to.
    bool DireccionEnLaPagina(const std::string& pais, const std::string& ciudad, const std::string& calle,
                             const std::string& tecleada, const std::string& numero, TGeoCode& llegada,
                             std::string& fallo) {
        TPageMenuAddress* p = PaginaEnCiudad(pais, ciudad, ciudad, fallo);
        if (!p) return false;
        TecleaTexto(p, tecleada);
        if (!TomaFila(p, [&](const TGeoCode& g) { return MismoNombre(g.calle, calle); }) ||
            p->step != TPageMenuAddress::kNumero) {
            fallo = "the street \"" + tecleada + "\" typed as \"" + Texto(p) + "\" lists no " + calle;
            return false;
        }
        std::string cifras;
        for (char c : numero) {
            if (c < '0' || c > '9') break;
            cifras += c;
        }
        TecleaTexto(p, cifras);
        I().acciones.clear();
        I().entregados.clear();
        Envia(p, "ok");
        Cierra();
        if (!Hizo("navigate") || I().entregados.empty()) {
            fallo = "number " + cifras + " navigates nowhere";
            return false;
        }
        llegada = I().entregados.back();
        return true;
    }

    // The country a user chooses for a municipality of the map: the one whose boundary holds it, else (an area
    // in no country's boundary, which the search finds under any) the map's first region.
    static std::string PaisDe(TMapaVectorialFast& mapa, const std::string& ciudad) {
        TIndiceGeoCodesMPVF& ix = *mapa.indice;
        for (int i = 1; i < ix.NumAreas(); ++i)
            if (ix.NivelEfectivo(i) >= 8 && MismoNombre(ix.NombreArea(i), ciudad)) {
                const DString pais = ix.PaisArea(i);
                if (!pais.IsEmpty()) return pais.c_str();
                break;
            }
        return mapa.regiones.empty() ? std::string() : mapa.regiones[0].nombre.c_str();
    }
    // Every address of the extract asked on the page in the municipality that holds its house, the street typed
    // as the address spells it, then its number. An answer is measured from the house's foot on its street and
    // from the house; a number that several objects of the street bear (the shops of one building) stands for
    // all of them, measured from the nearest. The figures are printed under the map's name.
    struct Recorrido {
        int pedidas = 0, halladas = 0;
        std::string perdidas, lejanas; // "street number (why); " each; lejanas: over 10 m from foot and house
        std::vector<double> a_pie, a_casa;
    };
    Recorrido RecorreDirecciones(TMapaVectorialFast& mapa, const orvan_osm::Osm& osm, const char* que) {
        TIndiceGeoCodesMPVF& ix = *mapa.indice;
        constexpr double kCerca = 10.0;
        const std::vector<DireccionExtracto> todas = DireccionesDelExtracto(osm);
        Recorrido r;
        for (const DireccionExtracto& d : todas) {
            ++r.pedidas;
            const std::string cual = d.calle + " " + d.numero;
            TGeoCode zona;
            if (!ix.Zona_En(Grados(d.lon, d.lat), zona)) {
                r.perdidas += cual + " (in no municipality); ";
                continue;
            }
            TGeoCode g;
            std::string fallo;
            const std::string ciudad = zona.ciudad.c_str() ? zona.ciudad.c_str() : "";
            if (!DireccionEnLaPagina(PaisDe(mapa, ciudad), ciudad, d.calle, d.calle, d.numero, g, fallo) ||
                !g.coord.Rellenado()) {
                r.perdidas += cual + " (" + (fallo.empty() ? "no position" : fallo) + "); ";
                continue;
            }
            ++r.halladas;
            double pie = 1e300, casa = 1e300;
            for (const DireccionExtracto& otra : todas)
                if (orvan_osm::indice_osm::NumeroCasa(otra.numero) == orvan_osm::indice_osm::NumeroCasa(d.numero) &&
                    MismoNombre(DString(otra.calle.c_str()), d.calle)) {
                    pie = std::min(pie, g.coord.Distancia(Grados(otra.pie_lon, otra.pie_lat), 2));
                    casa = std::min(casa, g.coord.Distancia(Grados(otra.lon, otra.lat), 2));
                }
            r.a_pie.push_back(pie);
            r.a_casa.push_back(casa);
            if (pie > kCerca && casa > kCerca) r.lejanas += cual + "; ";
        }
        const long cerca = std::count_if(r.a_pie.begin(), r.a_pie.end(), [](double m) { return m <= kCerca; });
        std::printf("%s: the page found %d of %d addresses; from the house's foot on its street %s (%ld within 10 m); "
                    "from the house %s\nnot found: %s\nfarther than 10 m: %s\n",
                    que, r.halladas, r.pedidas, Cifras(r.a_pie).c_str(), cerca, Cifras(r.a_casa).c_str(),
                    r.perdidas.c_str(), r.lejanas.c_str());
        return r;
    }
    // Every municipality and district of the map's index, typed as written: the names no row listed ("; " after
    // each). cuenta: how many were asked.
    std::string CiudadesQueFaltan(TMapaVectorialFast& mapa, int& cuenta) {
        TIndiceGeoCodesMPVF& ix = *mapa.indice;
        std::string faltan;
        ix.Carga_Areas();
        cuenta = 0;
        for (int i = 1; i < ix.NumAreas(); ++i) {
            const std::string nombre = ix.NombreArea(i).c_str() ? ix.NombreArea(i).c_str() : "";
            if (nombre.empty() || ix.NivelEfectivo(i) < 8) continue;
            ++cuenta;
            std::string fallo;
            if (!PaginaEnCiudad(PaisDe(mapa, nombre), nombre, nombre, fallo)) faltan += fallo + "; ";
        }
        return faltan;
    }
    // The named streets of an extract under each municipality whose rectangle in the map's index holds one of
    // their nodes (the index's own answer for a point, Zona_En: right where the municipalities' rectangles do
    // not overlap, as in a made-up town).
    static std::set<std::pair<std::string, std::string>> CallesPorRectangulo(TIndiceGeoCodesMPVF& ix,
                                                                             const orvan_osm::Osm& osm) {
        std::set<std::pair<std::string, std::string>> pedidas; // municipality, street
        for (const orvan_osm::Via& v : osm.vias) {
            const std::string nombre = orvan_osm::Etiqueta(v.tags, "name");
            if (nombre.empty() || orvan_osm::Etiqueta(v.tags, "highway").empty()) continue;
            for (int64_t n : v.nodos) {
                auto it = osm.nodos.find(n);
                TGeoCode zona;
                if (it == osm.nodos.end() || !ix.Zona_En(Grados(it->second.lon, it->second.lat), zona)) continue;
                if (!zona.ciudad.IsEmpty()) pedidas.insert({zona.ciudad.c_str(), nombre});
            }
        }
        return pedidas;
    }
    // Each street under its municipality, typed in its searched form (capitals without accents, "ss" for the
    // sharp s, spaces for hyphens and apostrophes), as a user without those letters on the keyboard types it:
    // what no row listed ("; " after each).
    std::string CallesQueFaltan(TMapaVectorialFast& mapa,
                                const std::set<std::pair<std::string, std::string>>& pedidas) {
        std::string faltan;
        for (const auto& [ciudad, calle] : pedidas) {
            std::string fallo;
            TPageMenuAddress* p = PaginaEnCiudad(PaisDe(mapa, ciudad), ciudad, ciudad, fallo);
            if (p) {
                const std::string tecleada = orvan_osm::ClaveDeBusqueda(calle);
                TecleaTexto(p, tecleada);
                if (!TomaFila(p, [&](const TGeoCode& g) { return MismoNombre(g.calle, calle); }))
                    fallo = ciudad + ": \"" + tecleada + "\" typed as \"" + Texto(p) + "\" lists no " + calle;
            }
            if (!fallo.empty()) faltan += fallo + "; ";
        }
        return faltan;
    }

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
