// The search pages over the dialog pages' stand-in application, with a small address and POI index of
// Monaco in place of the engine's: cities, streets with a house-number range, crossings and POIs, the
// characters that may follow a prefix, "..." rows past the count asked, and a record of every search and
// mode action the pages ask for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/search/page_choose_country.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/search/page_menu_poi_detail.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/page_menu_pois_by_name.h"
#include "app/pages/search/search_services.h"
#include "dialog_fixture.h"
#include "base/program_language.h"
#include "model/dataset/geocode_results.h"
#include "settings/config.h"

namespace searchtest {

// One search as it was asked: the query is a copy taken before the search runs, so later changes
// to the caller's object do not alter the record.
struct Llamada {
    int flags, count;
    TGeoCode query;
};

// One record serves every list, and the list decides which field is the searched name: ciudad or
// distrito for cities, calle for streets and crossings, lugar for POIs. The use of indice varies
// too: Geo writes it as num_ciudad, CoordsAGeocode also as the house number, and the category
// search compares it with the category asked.
struct Lugar {
    std::string pais, ciudad, distrito, calle, lugar, postal, info;
    int indice = -1, puntos = -1;
    double lon = 0, lat = 0, distancia = -1.0;
    int minimo = 0, maximo = 0;
    std::string fuente;
};

struct Indice {
    std::vector<Lugar> ciudades, calles, cruces, pois;
    std::vector<Llamada> llamadas;
    std::vector<std::string> acciones; // "navigate", "home", "answer 1", "select", ...
    std::vector<TGeoCode> entregados;
    std::vector<std::string> paises{"Monaco", "France"};
    int actual = 0;
    bool rechazaPais = false;
    bool sinPosicion = false;
    int totalForzado = -1; // a total number of matches the next searches claim
    Lugar direccion;       // the address every point resolves to (empty city: none)
    std::vector<std::vector<Lugar>> poisPorCategoria;
    // Handed to the pages as it stands and not owned here: Monaco() resets it to null without
    // deleting anything.
    TGeoCode* elegidoUbicacion = nullptr;
    int pedidosRaiz = 0;
};

// Being an inline function's static, the index is one object shared by every source file that
// includes this header.
inline Indice& I() {
    static Indice i;
    return i;
}

// Only the letters a to z change. The bytes of accented letters stay as they are, so "Café"
// becomes "CAFé" and an accent has to match in its own case.
inline std::string Mayus(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Returns a new object that the caller must take over; Busca passes it on to the result vector.
inline TGeoCode* Geo(const Lugar& l) {
    auto* g = new TGeoCode();
    g->pais = l.pais.c_str();
    g->ciudad = l.ciudad.c_str();
    g->distrito = l.distrito.c_str();
    g->calle = l.calle.c_str();
    g->lugar = l.lugar.c_str();
    g->codigo_postal = l.postal.c_str();
    g->descripcion = l.info.c_str();
    g->num_ciudad = l.indice;
    g->puntos = l.puntos;
    g->distancia = l.distancia;
    g->numero_minimo = l.minimo;
    g->numero_maximo = l.maximo;
    g->fuente = l.fuente.c_str();
    // A place at 0, 0 counts as having no position, and the geocode's coordinates are then left as
    // constructed.
    if (l.lon != 0 || l.lat != 0) g->coord.De_Doubles(l.lon, l.lat);
    return g;
}

// Prefix search over names: up to n results plus a "..." row when more match, the following characters.
inline int Busca(const std::vector<Lugar>& lista, const std::string& prefijo, std::string Lugar::*campo,
                 VectorP<TGeoCode>& r, int n, DString& next) {
    // The loop visits every place even after r is full: total and the following characters
    // describe all the matches, while r holds only the first n.
    std::string siguientes;
    int total = 0;
    const std::string p = Mayus(prefijo);
    for (const Lugar& l : lista) {
        const std::string nombre = Mayus(l.*campo);
        const std::string alt = Mayus(l.distrito);
        // An empty prefix matches everything. The district is a second name in city searches only:
        // "monaco-" finds the row whose district is Monaco-Ville although its city is plain
        // Monaco.
        const bool coincide = nombre.compare(0, p.size(), p) == 0 ||
                              (campo == &Lugar::ciudad && !alt.empty() && alt.compare(0, p.size(), p) == 0);
        if (!coincide) continue;
        ++total;
        // Each character is collected once, in upper case. Over the cities, "Mon" gives "A", and
        // "Monaco" gives "-", which comes from Monaco-Ville alone since the other name ends there.
        for (const std::string* s : {&nombre, &alt})
            if (s->size() > p.size() && s->compare(0, p.size(), p) == 0 &&
                siguientes.find((*s)[p.size()]) == std::string::npos)
                siguientes += (*s)[p.size()];
        if (r.Count() < n) r.Inserta(Geo(l));
    }
    // The claimed total applies only when something matched, so a search without matches still
    // returns 0 and gets no "..." row.
    if (I().totalForzado >= 0 && total > 0) total = I().totalForzado;
    // The extra row comes on top of n: three matches with n = 2 leave two places and the "..."
    // row, and 3 is returned. All three name fields are filled because the row must read the same
    // in a city, street or POI list.
    if (total > r.Count() && total > 0) {
        Lugar mas;
        mas.ciudad = "...";
        mas.calle = "...";
        mas.lugar = "...";
        r.Inserta(Geo(mas));
    }
    next = siguientes.c_str();
    return total;
}

// The kind of search follows from which fields of the query are filled, tested from the most
// specific to the least: place, crossing, street, city. The order matters because a street or
// crossing query may also carry its city, and testing the city first would list cities for it.
inline int GeocodeACoords(TSarvikApp&, TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& next) {
    I().llamadas.push_back({flags, n, q});
    // Here the name must match whole, apart from ASCII case, and next is left untouched. The
    // "completed" description lets a test tell a completed place from a listed one.
    if (flags & 1) {
        // Completing a place: its POI of that name, the first.
        for (const Lugar& l : I().pois)
            if (Mayus(l.lugar) == Mayus(q.lugar.c_str())) {
                TGeoCode* g = Geo(l);
                g->descripcion = "completed";
                r.Inserta(g);
                return 1;
            }
        return 0;
    }
    if (!q.lugar.IsEmpty() || !q.fuente.IsEmpty()) {
        // A source without a place name lists nothing yet, and "*" enables all the keys.
        if (q.lugar.IsEmpty()) {
            next = "*";
            return 0;
        }
        std::vector<Lugar> lista;
        // A count above 1 in the query means that a grouped name was chosen, so only places of
        // exactly that name stay. Otherwise all are kept and Busca filters them by prefix.
        for (const Lugar& l : I().pois)
            if (q.puntos > 1 ? Mayus(l.lugar) == Mayus(q.lugar.c_str()) : true) lista.push_back(l);
        if (q.puntos > 1) {
            // The places of one name: each alone.
            for (Lugar& l : lista)
                l.puntos = 1;
            return Busca(lista, q.lugar.c_str(), &Lugar::lugar, r, n, next);
        }
        // Names of several places come once, with their count.
        std::vector<Lugar> unicos;
        // The first place of a name stays as its row and later ones only raise the count.
        // "Pharmacie" comes once with puntos 3 and the first one's coordinates; its distance
        // becomes -1 because one distance cannot stand for several places.
        for (const Lugar& l : lista) {
            auto it = std::find_if(unicos.begin(), unicos.end(), [&](const Lugar& u) { return u.lugar == l.lugar; });
            if (it == unicos.end()) {
                unicos.push_back(l);
                unicos.back().puntos = 1;
            } else {
                ++it->puntos;
                it->distancia = -1.0;
            }
        }
        return Busca(unicos, q.lugar.c_str(), &Lugar::lugar, r, n, next);
    }
    if (!q.cruce.IsEmpty()) {
        // An empty cruce never gets this far, so "*" or a blank is how a query asks for the
        // crossings with no text typed; both list them all.
        std::string c = q.cruce.c_str();
        if (c == "*" || c == " ") c = "";
        return Busca(I().cruces, c, &Lugar::calle, r, n, next);
    }
    // A known city with no street text lists every street. The streets are not filtered by city.
    if (!q.calle.IsEmpty() || q.num_ciudad >= 0) return Busca(I().calles, q.calle.c_str(), &Lugar::calle, r, n, next);
    // An empty city text lists nothing, as the address index does.
    if (q.ciudad.IsEmpty()) return 0;
    return Busca(I().ciudades, q.ciudad.c_str(), &Lugar::ciudad, r, n, next);
}

// Any query gets the same fixed point; the recorded action shows that the page asked for it.
inline bool ReCalcula(TSarvikApp&, TGeoCode& g) {
    I().acciones.push_back("recalculate");
    g.coord.De_Doubles(7.42, 43.73);
    return true;
}

// The point is ignored. Without an address the answer is false and out is not touched.
inline bool CoordsAGeocode(TSarvikApp&, const TPuntoCoord&, TGeoCode& out) {
    if (I().direccion.ciudad.empty() && I().direccion.calle.empty()) return false;
    std::unique_ptr<TGeoCode> g(Geo(I().direccion));
    out = *g;
    out.numero = I().direccion.indice;
    return true;
}

// The entries are matched to the fields of TServiciosBusqueda by position, so their order must
// follow its declaration. They read I() at each call, so an index changed later is seen without
// installing the table again.
inline const TServiciosBusqueda& Servicios() {
    // clang-format off
    static const TServiciosBusqueda s{
        &GeocodeACoords,
        &ReCalcula,
        &CoordsAGeocode,
        [](TSarvikApp&, const char* p) {
            // A refused country leaves no entry in acciones.
            if (I().rechazaPais) return false;
            I().acciones.push_back(std::string("country ") + (p ? p : ""));
            return true;
        },
        [](TSarvikApp&) { return DString(); },
        [](TSarvikApp&) { return 3; },
        [](TSarvikApp&, std::vector<DString>& v, int& i) {
            for (const std::string& p : I().paises)
                v.push_back(DString(p.c_str()));
            i = I().actual;
            return !v.empty();
        },
        [](TSarvikApp&, const TGeoCode& g) {
            I().acciones.push_back("navigate");
            I().entregados.push_back(g);
        },
        [](TSarvikApp&, const TGeoCode& g) {
            I().acciones.push_back("home");
            I().entregados.push_back(g);
        },
        [](TSarvikApp&, int r, TGeoCode& g) {
            I().acciones.push_back("answer " + std::to_string(r));
            I().entregados.push_back(g);
        },
        [](TSarvikApp&) { I().acciones.push_back("clear raster"); },
        [](TSarvikApp&) { I().acciones.push_back("clear geocodes"); },
        [](TSarvikApp&, int flags, TElementoGPS* c, int centro, const TGeoCode&, const char*,
           std::vector<TElementoGPS*>&, VectorP<TGeoCode>&) {
            // A null collection is the request for the root categories; it is counted apart and
            // recorded with its flags, whereas a request on a collection is recorded with its
            // centre.
            if (!c) {
                ++I().pedidosRaiz;
                I().acciones.push_back("root " + std::to_string(flags));
                return true;
            }
            I().acciones.push_back("pois " + std::to_string(centro));
            return true;
        },
        [](TSarvikApp&, int flags, int32_t c, int centro, const TGeoCode&, const char*, std::vector<TElementoGPS*>&,
           VectorP<TGeoCode>& r) {
            I().acciones.push_back("pois " + std::to_string(c) + " " + std::to_string(flags) + " " +
                                   std::to_string(centro));
            // The category is found by each place's indice; the position k in the outer vector has
            // no part in it.
            for (size_t k = 0; k < I().poisPorCategoria.size(); ++k)
                for (const Lugar& l : I().poisPorCategoria[k])
                    if (l.indice == c) r.Inserta(Geo(l));
            return true;
        },
        [](TSarvikApp&, TGeoCode& g, int kind) {
            // The kind is written even when the answer is false. Only kind 0 has a position here,
            // and sinPosicion takes that away as well.
            g.tipo_geocode = kind;
            if (I().sinPosicion) return false;
            if (kind != 0) return false;
            g.coord.De_Doubles(7.4275, 43.7399);
            return true;
        },
        [](TSarvikApp&, const TGeoCode& g) {
            I().acciones.push_back("select");
            I().entregados.push_back(g);
        },
        [](TPDAUIEngineElementPage*) -> const TGeoCode* { return I().elegidoUbicacion; },
        [](TSarvikApp&) { return bool(Config().Show_Route_Overview != 0); }};
    // clang-format on
    return s;
}

// The Monaco of the tests: two municipalities (Monaco with its quarter Monaco-Ville, Beausoleil in France),
// the streets of Monaco, the crossings of Avenue des Papalins and a few POIs.
inline void Monaco() {
    Indice& i = I();
    // Starting from a fresh index also clears the records and the switches, so a test has to set
    // its switches after this call.
    i = Indice();
    auto ciudad = [](const char* pais, const char* nombre, const char* distrito, const char* postal, int indice) {
        Lugar l;
        l.pais = pais;
        l.ciudad = nombre;
        l.distrito = distrito;
        l.postal = postal;
        l.indice = indice;
        return l;
    };
    // The two Monaco rows share index 6: they are one municipality, listed under its own name and
    // once more for its quarter.
    i.ciudades = {ciudad("Monaco", "Monaco", "", "98000", 6), ciudad("Monaco", "Monaco", "Monaco-Ville", "98000", 6),
                  ciudad("France", "Beausoleil", "", "06240", 9)};
    Lugar papalins;
    papalins.pais = "Monaco";
    papalins.ciudad = "Monaco";
    papalins.calle = "Avenue des Papalins";
    papalins.indice = 6;
    papalins.minimo = 1;
    papalins.maximo = 48;
    // The copy keeps country, city and index. With both limits at 0 this street has no
    // house-number range, unlike Avenue des Papalins with 1 to 48.
    Lugar moulins = papalins;
    moulins.calle = "Boulevard des Moulins";
    moulins.minimo = moulins.maximo = 0;
    Lugar charlotte = moulins;
    charlotte.calle = "Boulevard Princesse Charlotte";
    i.calles = {papalins, moulins, charlotte};
    Lugar cruce = papalins;
    // Crossings are searched by calle, so it holds the name of the crossing street, not that of
    // the avenue it was copied from.
    cruce.calle = "Rue du Gabian";
    cruce.lon = 7.4155;
    cruce.lat = 43.7285;
    i.cruces = {cruce};
    Lugar casino;
    casino.lugar = "Café de Paris";
    casino.info = "Place du Casino";
    casino.distancia = 40.0;
    casino.lon = 7.4276;
    casino.lat = 43.7396;
    Lugar pharmacie;
    pharmacie.lugar = "Pharmacie";
    pharmacie.lon = 7.42;
    pharmacie.lat = 43.73;
    Lugar pharmacie2 = pharmacie;
    pharmacie2.lon = 7.425;
    Lugar pharmacie3 = pharmacie;
    pharmacie3.lon = 7.43;
    i.pois = {casino, pharmacie, pharmacie2, pharmacie3};
}

class Search : public dialogtest::Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        Monaco();
        SetServiciosBusqueda(&Servicios());
        // The configuration outlives a single test, so what an earlier one left in it is cleared
        // here.
        Config().Recent_Cities.Clear();
        Config().Show_Route_Overview = 0;
        // The English texts, translated as the program does.
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        engine->translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
            IdiomaGPS().Sustituye_Id_Idioma(text);
        };
    }
    // The base class is torn down first, while the search services are still installed for
    // whatever it closes.
    void TearDown() override {
        Dialogs::TearDown();
        SetServiciosBusqueda(nullptr);
    }
    // Closes the pages the page under test closed (the engine removes them at its next tick).
    void Cierra() { engine->CloseMarkedPages(false); }
    // A null list gives no rows, so a test can compare the result without checking the pointer
    // first.
    static std::vector<std::string> Filas(TPDAUIEngineElementListBox* l) {
        std::vector<std::string> v;
        for (int i = 0; l && i < l->items.Count(); ++i)
            v.push_back(l->items[i]->label.c_str());
        return v;
    }
    // Whether the engine was asked for that action.
    static bool Hizo(const std::string& accion) {
        // The whole text must match: "pois 3" does not find "pois 3 0 0".
        return std::find(I().acciones.begin(), I().acciones.end(), accion) != I().acciones.end();
    }
    // Types the text on a search page's keys.
    static void Teclea(TPDAUIEngineElementPage* p, const std::string& s) {
        // One key event is sent per byte, so an accented letter in UTF-8 takes two: "é" sends
        // key195 and key169. The unsigned cast keeps those numbers from turning negative.
        for (char c : s)
            Envia(p, ("key" + std::to_string(int(static_cast<unsigned char>(c)))).c_str());
    }
    // What the address page's text box reads.
    static std::string Texto(TPageMenuAddress* p) { return p->txtValue->value.c_str(); }
    // The characters the keyboard was last told to enable ("*" all).
    static std::string Teclas(TPDAUIEngineElementKeyboardBox* k) { return k ? k->enabledKeys.c_str() : ""; }
};

} // namespace searchtest
