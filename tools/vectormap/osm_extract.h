// The OpenStreetMap XML extract (plain or gzip) as make_vmap and the address index builder read it:
// nodes, ways and relations with their tags, the extract's own box ("bounds") when it gives one, and the
// tag to layer table (osm_layers.txt). Header only.
#pragma once

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvan_osm {

struct Capa {
    std::string clave, valor;
    int32_t id = 0;
    int tipo = 1; // 1 line, 2 point, 3 area
    std::string en, fr, dia, noche, estilo;
    int ancho = 1;
    double escala = 0;
    std::string icono; // symbol of a point layer in the map's icon pack; empty: none
    int32_t padre = 0; // the layer this one is a sub-layer of; 0: none
};

using Etiquetas = std::map<std::string, std::string>;

struct Nodo {
    double lon = 0, lat = 0;
    Etiquetas tags;
};

struct Via {
    int64_t id = 0;
    std::vector<int64_t> nodos;
    Etiquetas tags;
};

struct Miembro {
    char tipo = 'w'; // 'n', 'w' or 'r'
    int64_t ref = 0;
    std::string rol;
};

struct Relacion {
    int64_t id = 0;
    std::vector<Miembro> miembros;
    Etiquetas tags;
};

struct Osm {
    std::unordered_map<int64_t, Nodo> nodos;
    std::vector<int64_t> orden_nodos;
    std::vector<Via> vias;
    std::vector<Relacion> relaciones;
    // The extract's box as its "bounds" element gives it (degrees); con_limites false without one.
    bool con_limites = false;
    double lim_lon0 = 0, lim_lat0 = 0, lim_lon1 = 0, lim_lat1 = 0;
    Nodo* nodo = nullptr;
    Via* via = nullptr;
    Relacion* relacion = nullptr;
};

inline std::string Etiqueta(const Etiquetas& t, const char* k) {
    auto it = t.find(k);
    return it == t.end() ? std::string() : it->second;
}

namespace detalle {

inline void Inicio(void* u, const char* nombre, const char** at) {
    Osm& o = *static_cast<Osm*>(u);
    auto attr = [&](const char* k) -> const char* {
        for (int i = 0; at[i]; i += 2)
            if (std::strcmp(at[i], k) == 0) return at[i + 1];
        return "";
    };
    if (std::strcmp(nombre, "bounds") == 0 && !o.con_limites) {
        o.lim_lat0 = std::atof(attr("minlat"));
        o.lim_lon0 = std::atof(attr("minlon"));
        o.lim_lat1 = std::atof(attr("maxlat"));
        o.lim_lon1 = std::atof(attr("maxlon"));
        // A box out of the degrees' range or empty is no box.
        o.con_limites = o.lim_lat0 < o.lim_lat1 && o.lim_lon0 < o.lim_lon1 && o.lim_lat0 >= -90 && o.lim_lat1 <= 90 &&
                        o.lim_lon0 >= -180 && o.lim_lon1 <= 180;
    } else if (std::strcmp(nombre, "node") == 0) {
        const int64_t id = std::atoll(attr("id"));
        Nodo& n = o.nodos[id];
        n.lat = std::atof(attr("lat"));
        n.lon = std::atof(attr("lon"));
        o.orden_nodos.push_back(id);
        o.nodo = &n;
    } else if (std::strcmp(nombre, "way") == 0) {
        o.vias.push_back(Via{});
        o.vias.back().id = std::atoll(attr("id"));
        o.via = &o.vias.back();
    } else if (std::strcmp(nombre, "nd") == 0 && o.via) {
        o.via->nodos.push_back(std::atoll(attr("ref")));
    } else if (std::strcmp(nombre, "relation") == 0) {
        o.nodo = nullptr;
        o.via = nullptr;
        o.relaciones.push_back(Relacion{});
        o.relaciones.back().id = std::atoll(attr("id"));
        o.relacion = &o.relaciones.back();
    } else if (std::strcmp(nombre, "member") == 0 && o.relacion) {
        const char* t = attr("type");
        o.relacion->miembros.push_back(Miembro{t[0] ? t[0] : 'w', std::atoll(attr("ref")), attr("role")});
    } else if (std::strcmp(nombre, "tag") == 0) {
        const char* k = attr("k");
        const char* v = attr("v");
        if (!*k) return;
        if (o.via)
            o.via->tags[k] = v;
        else if (o.nodo)
            o.nodo->tags[k] = v;
        else if (o.relacion)
            o.relacion->tags[k] = v;
    }
}

inline void Fin(void* u, const char* nombre) {
    Osm& o = *static_cast<Osm*>(u);
    if (std::strcmp(nombre, "node") == 0) o.nodo = nullptr;
    if (std::strcmp(nombre, "way") == 0) o.via = nullptr;
    if (std::strcmp(nombre, "relation") == 0) o.relacion = nullptr;
}

} // namespace detalle

namespace detalle {

// The parser over the pieces that lee hands it (0 bytes: the end; negative: a read error).
template <class Lee> bool Analiza(Osm& o, Lee&& lee) {
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) return false;
    XML_SetUserData(p, &o);
    XML_SetElementHandler(p, Inicio, Fin);
    bool ok = true;
    for (;;) {
        const char* datos = nullptr;
        const int n = lee(datos);
        if (n < 0 || XML_Parse(p, datos, n, n == 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    XML_ParserFree(p);
    // The pointers into the vectors are only valid while reading.
    o.nodo = nullptr;
    o.via = nullptr;
    o.relacion = nullptr;
    return ok;
}

} // namespace detalle

// Reads the extract; false when it cannot be opened or is not well-formed XML.
inline bool LeeOsm(const std::string& f, Osm& o) {
    gzFile g = gzopen(f.c_str(), "rb");
    if (!g) return false;
    char buf[65536];
    const bool ok = detalle::Analiza(o, [&](const char*& datos) {
        datos = buf;
        return gzread(g, buf, sizeof buf);
    });
    gzclose(g);
    return ok;
}

// The layer table; a line that does not read, or whose id does not fit the cells' 14 bits, is left out.
inline std::vector<Capa> LeeCapas(const std::string& f) {
    std::vector<Capa> capas;
    std::ifstream in(f);
    std::string linea;
    while (std::getline(in, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream s(linea);
        Capa c;
        std::string id, tipo, icono, padre;
        s >> c.clave >> c.valor >> id >> tipo >> c.en >> c.fr >> c.dia >> c.noche >> c.ancho >> c.estilo >> c.escala;
        if (!s || id.empty()) continue;
        s >> icono >> padre;
        if (icono != "-") c.icono = icono;
        if (!padre.empty() && padre != "-") c.padre = int32_t(std::strtol(padre.c_str(), nullptr, 0)) & 0x3FFF;
        const long n = std::strtol(id.c_str(), nullptr, 0);
        if (n <= 0 || n > 0x3FFF) continue;
        c.id = int32_t(n);
        c.tipo = tipo == "point" ? 2 : tipo == "area" ? 3 : 1;
        std::replace(c.en.begin(), c.en.end(), '_', ' ');
        std::replace(c.fr.begin(), c.fr.end(), '_', ' ');
        capas.push_back(c);
    }
    return capas;
}

// The first layer of the kind (2 points, else lines and areas) whose key and value the tags carry.
inline const Capa* Clasifica(const std::vector<Capa>& capas, const Etiquetas& tags, int tipo) {
    for (const Capa& c : capas) {
        if ((c.tipo == 2) != (tipo == 2)) continue;
        auto it = tags.find(c.clave);
        if (it != tags.end() && (c.valor == "*" || it->second == c.valor)) return &c;
    }
    return nullptr;
}

} // namespace orvan_osm
