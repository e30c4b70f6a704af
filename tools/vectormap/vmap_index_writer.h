// Writer of the address index block of fast vector maps (areas, postcodes, street blocks, street-type
// lists, keyboard, area name tree) and of the POI block with its name tree. The reader is
// engine/vectormaps/address_index.h, whose header comment gives the layout. Used by the index reader's
// tests and fuzz seeds; header only.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "series_encoder.h"

namespace vmap_indice {

struct Area {
    std::string nombre;
    int nivel = 8;
    int padre = -1; // -1 none
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<std::string> postales;
};

struct Segmento {
    int32_t clave = 0;
    int32_t nodo = 0;
    int16_t a1 = 0, a2 = 0, b1 = 0, b2 = 0; // first side, second side
};

struct Calle {
    std::string nombre;
    int area = 0;
    int16_t prefijo = -1, sufijo = -1;
    std::vector<Segmento> segmentos;
};

struct POI {
    std::string nombre;
    int categoria = -1;
    std::vector<std::pair<double, double>> puntos; // longitude, latitude
};

struct Indice {
    int version = 8;
    std::vector<Area> areas;
    std::vector<Calle> calles;
    std::vector<std::string> prefijos, sufijos;
    std::u16string teclado;
    std::vector<POI> pois;
    bool claves_con_categoria = true;
    float rect[4] = {0, 0, 1, 1};
    int tam_postal = 8;
    // Streets per block (a municipality's streets may span several blocks).
    size_t calles_por_bloque = 1000;
    // The searched form of a name in the trees' keys; null: ASCII upper case.
    std::string (*normaliza)(const std::string&) = nullptr;
};

// Little-endian appends.
inline void U8(std::string& o, uint32_t v) {
    o.push_back(char(v));
}
inline void U16(std::string& o, uint32_t v) {
    U8(o, v & 0xFF);
    U8(o, (v >> 8) & 0xFF);
}
inline void U32(std::string& o, uint32_t v) {
    U16(o, v & 0xFFFF);
    U16(o, v >> 16);
}
inline void F32(std::string& o, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(o, u);
}
inline void Patch32(std::string& o, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        o[at + size_t(k)] = char((v >> (8 * k)) & 0xFF);
}
inline std::string Comprime(const std::string& in) {
    uLongf n = compressBound(uLong(in.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), uLong(in.size()), 9);
    out.resize(n);
    return out;
}

// Bits appended least significant first.
struct Bits {
    std::string bytes;
    int64_t n = 0;
    void Pon(uint64_t v, int w) {
        for (int k = 0; k < w; ++k, ++n) {
            if ((n & 7) == 0) bytes.push_back('\0');
            if ((v >> k) & 1u) bytes.back() = char(uint8_t(bytes.back()) | (1u << (n & 7)));
        }
    }
};

// An item list: plain before version 7, packed without a series from 7.
inline std::string Lista(const std::vector<int32_t>& items, bool empaquetado, int bits_cuenta, int bits_item) {
    std::string o;
    if (!empaquetado) {
        U16(o, uint32_t(items.size()));
        for (int32_t v : items)
            U32(o, uint32_t(v));
        return o;
    }
    Bits b;
    b.Pon(items.size(), bits_cuenta);
    b.Pon(0, 1);
    for (int32_t v : items)
        b.Pon(uint32_t(v), bits_item);
    return b.bytes;
}

// A ternary search tree over the keys, written at absolute position base: the root position, then the
// nodes in preorder (node, equal subtree or item list, lower subtree, higher subtree). Siblings are
// split at the median so that the tree stays shallow.
class ArbolTST {
public:
    ArbolTST(const std::map<std::string, std::vector<int32_t>>& claves, bool empaquetado, int bits_cuenta,
             int bits_item)
        : empaquetado_(empaquetado), bits_cuenta_(bits_cuenta), bits_item_(bits_item) {
        for (const auto& [k, v] : claves)
            entradas_.push_back({k + std::string(1, '\0'), v});
        // The tree compares bytes as signed: order the keys so.
        std::sort(entradas_.begin(), entradas_.end(), [](const Entrada& a, const Entrada& b) {
            const size_t n = std::min(a.clave.size(), b.clave.size());
            for (size_t i = 0; i < n; ++i)
                if (a.clave[i] != b.clave[i]) return int8_t(a.clave[i]) < int8_t(b.clave[i]);
            return a.clave.size() < b.clave.size();
        });
    }
    std::string Escribe(int64_t base) {
        std::string o;
        if (entradas_.empty()) {
            U32(o, uint32_t(-1));
            return o;
        }
        raiz_ = base + 4;
        U32(o, uint32_t(raiz_));
        base_ = base;
        Nodo(o, 0, entradas_.size(), 0);
        return o;
    }

private:
    struct Entrada {
        std::string clave;
        std::vector<int32_t> items;
    };
    // Writes the node for the entries [a, b) at depth d (they share d bytes).
    void Nodo(std::string& o, size_t a, size_t b, size_t d) {
        // Groups of the same byte at depth d.
        std::vector<std::pair<size_t, size_t>> grupos;
        for (size_t i = a; i < b;) {
            size_t j = i;
            while (j < b && entradas_[j].clave[d] == entradas_[i].clave[d])
                ++j;
            grupos.push_back({i, j});
            i = j;
        }
        Grupos(o, grupos, 0, grupos.size(), d);
    }
    void Grupos(std::string& o, const std::vector<std::pair<size_t, size_t>>& g, size_t a, size_t b, size_t d) {
        const size_t m = a + (b - a) / 2;
        const char c = entradas_[g[m].first].clave[d];
        const bool menor = m > a, mayor = m + 1 < b;
        const size_t aqui = o.size();
        Bits n;
        n.Pon(uint8_t(c), 8);
        n.Pon(c != 0, 1);
        n.Pon(menor, 1);
        n.Pon(mayor, 1);
        n.Pon(0, 26 * (int(menor) + int(mayor)));
        o += n.bytes.substr(0, size_t(2 + 3 * (int(menor) + int(mayor))));
        if (c == 0)
            o += Lista(entradas_[g[m].first].items, empaquetado_, bits_cuenta_, bits_item_);
        else
            Nodo(o, g[m].first, g[m].second, d + 1);
        int64_t pos_menor = 0, pos_mayor = 0;
        if (menor) {
            pos_menor = base_ + int64_t(o.size()) - raiz_;
            Grupos(o, g, a, m, d);
        }
        if (mayor) {
            pos_mayor = base_ + int64_t(o.size()) - raiz_;
            Grupos(o, g, m + 1, b, d);
        }
        Bits h;
        h.Pon(uint8_t(c), 8);
        h.Pon(c != 0, 1);
        h.Pon(menor, 1);
        h.Pon(mayor, 1);
        if (menor) h.Pon(uint64_t(pos_menor), 26);
        if (mayor) h.Pon(uint64_t(pos_mayor), 26);
        const std::string cabeza = h.bytes.substr(0, size_t(2 + 3 * (int(menor) + int(mayor))));
        o.replace(aqui, cabeza.size(), cabeza);
    }
    std::vector<Entrada> entradas_;
    bool empaquetado_;
    int bits_cuenta_, bits_item_;
    int64_t raiz_ = 0, base_ = 0;
};

// Upper-case ASCII: the keys of the trees are the searched forms of the names.
inline std::string Mayusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// What parts the words of a name: a space, a hyphen ("Roquebrune-Cap-Martin"), an apostrophe ("Cap-d'Ail").
inline bool EsSeparadorPalabras(char c) {
    return c == ' ' || c == '-' || c == '\'';
}

inline std::string PaisDe(const Indice& x, int i) {
    for (int k = 0; i >= 0 && k < 64; ++k, i = x.areas[size_t(i)].padre)
        if (x.areas[size_t(i)].nivel == 0) return x.areas[size_t(i)].nombre;
    return "";
}

// The index block written at absolute file position base; pos_pois receives the POI block's absolute
// position (appended inside the block after the street data), -1 when there are no POIs.
inline std::string EscribeIndice(const Indice& x, int64_t base, int64_t& pos_pois, bool nombres_normalizados = true) {
    const int v = x.version;
    std::string o;
    U32(o, uint32_t(v));
    if (v >= 2) U32(o, 1);
    U32(o, 16);
    U32(o, 36);
    U32(o, v >= 4 ? 16 : 100);
    U8(o, 4);
    U32(o, 0);
    U32(o, uint32_t(x.prefijos.size()));
    if (v >= 3) U32(o, uint32_t(x.sufijos.size()));
    U32(o, uint32_t(x.areas.size()));
    U32(o, 0);
    // Street blocks: the streets sorted by area, cut into blocks.
    std::vector<Calle> calles = x.calles;
    std::stable_sort(calles.begin(), calles.end(), [](const Calle& a, const Calle& b) { return a.area < b.area; });
    std::vector<std::pair<int, std::vector<const Calle*>>> bloques;
    for (const Calle& c : calles) {
        if (bloques.empty() || bloques.back().first != c.area || bloques.back().second.size() >= x.calles_por_bloque)
            bloques.push_back({c.area, {}});
        bloques.back().second.push_back(&c);
    }
    U32(o, uint32_t(bloques.size()));
    std::string datos_calles, tabla;
    uint32_t plano_total = 0;
    for (const auto& [area, lista] : bloques) {
        std::string plano;
        for (const Calle* c : lista) {
            std::string r;
            U16(r, 0);
            U16(r, uint32_t(c->segmentos.size()));
            U16(r, uint32_t(c->area));
            U16(r, 0);
            U16(r, 0);
            U16(r, 0);
            U16(r, uint16_t(c->prefijo));
            U16(r, uint16_t(c->sufijo));
            for (const Segmento& s : c->segmentos) {
                U32(r, uint32_t(s.clave));
                U32(r, uint32_t(s.nodo));
                U16(r, uint16_t(s.a1));
                U16(r, uint16_t(s.a2));
                if (v >= 4) {
                    U16(r, uint16_t(s.b1));
                    U16(r, uint16_t(s.b2));
                }
            }
            r += c->nombre;
            r.push_back('\0');
            r[0] = char(r.size() & 0xFF);
            r[1] = char(r.size() >> 8);
            plano += r;
        }
        const std::string z = Comprime(plano);
        U16(tabla, uint32_t(area));
        U16(tabla, 0);
        U16(tabla, 0);
        U16(tabla, 0);
        U8(tabla, 1);
        tabla.append(7, '\0');
        U32(tabla, plano_total);
        U32(tabla, uint32_t(datos_calles.size()));
        U32(tabla, uint32_t(plano.size()));
        U32(tabla, uint32_t(z.size()));
        U32(tabla, uint32_t(lista.size()));
        plano_total += uint32_t(plano.size());
        datos_calles += z;
    }
    U32(o, uint32_t(datos_calles.size()));
    auto lista_textos = [&](const std::vector<std::string>& l) {
        if (v >= 6) {
            std::string plano;
            for (const std::string& t : l)
                plano += t + std::string(1, '\0');
            const std::string z = Comprime(plano);
            U32(o, uint32_t(plano.size()));
            U32(o, uint32_t(z.size()));
            o += z;
        } else {
            for (const std::string& t : l) {
                U16(o, uint32_t(t.size()));
                o += t;
                o.push_back('\0');
            }
        }
    };
    lista_textos(x.prefijos);
    if (v >= 3) lista_textos(x.sufijos);
    std::string nombres;
    std::vector<uint32_t> offsets;
    for (const Area& a : x.areas) {
        offsets.push_back(uint32_t(nombres.size()));
        nombres += a.nombre;
        nombres.push_back('\0');
    }
    if (v >= 4) {
        U32(o, uint32_t(nombres.size()));
        for (float f : x.rect)
            F32(o, f);
    }
    const std::string nombres_z = Comprime(nombres);
    if (v >= 6) U32(o, uint32_t(nombres_z.size()));
    auto q = [&](float val, int eje) {
        const float lo = x.rect[eje], hi = x.rect[eje + 2];
        const double t = (double(val) - lo) / (double(hi) - lo) * 65536.0;
        return uint32_t(std::clamp(std::lround(t), 0L, 65535L));
    };
    const bool grande = x.areas.size() >= 65535;
    for (size_t i = 0; i < x.areas.size(); ++i) {
        const Area& a = x.areas[i];
        if (v >= 4) {
            U32(o, offsets[i]);
            U8(o, uint8_t(int8_t(a.nivel)));
            const uint32_t p = a.padre < 0 ? (grande ? 0x7FFFFu : 0xFFFFu) : uint32_t(a.padre);
            U8(o, grande ? ((p >> 16) & 7) << 5 : 0);
            U16(o, p & 0xFFFF);
            U16(o, q(a.x1, 0));
            U16(o, q(a.y1, 1));
            U16(o, q(a.x2, 0));
            U16(o, q(a.y2, 1));
        } else {
            std::string n = a.nombre.substr(0, 79);
            n.resize(80, '\0');
            o += n;
            U16(o, uint16_t(int16_t(a.nivel)));
            U16(o, a.padre < 0 ? 0xFFFF : uint32_t(a.padre));
            F32(o, a.x1);
            F32(o, a.y1);
            F32(o, a.x2);
            F32(o, a.y2);
        }
    }
    if (v >= 6)
        o += nombres_z;
    else if (v >= 4)
        o += nombres;
    const bool empaquetado = v >= 7;
    if (v >= 5) {
        const size_t campo = o.size();
        U32(o, 0);
        // Each area under its whole name, then under the rest of its name from each later word on, so that
        // a name is found by any of its words (the search puts those matches after the names that begin with
        // what was typed); the whole names come first in a key's items.
        std::map<std::string, std::vector<int32_t>> claves;
        std::vector<std::pair<std::string, int32_t>> por_palabra;
        for (size_t i = 0; i < x.areas.size(); ++i) {
            if (x.areas[i].nivel < 0) continue; // the root is no place to search
            const std::string n = !nombres_normalizados ? x.areas[i].nombre
                                  : x.normaliza         ? x.normaliza(x.areas[i].nombre)
                                                        : Mayusculas(x.areas[i].nombre);
            const std::string pais = x.normaliza ? x.normaliza(PaisDe(x, int(i))) : Mayusculas(PaisDe(x, int(i)));
            claves[pais + "#" + n].push_back(int32_t(i));
            for (size_t k = 1; k < n.size(); ++k)
                if (EsSeparadorPalabras(n[k - 1]) && !EsSeparadorPalabras(n[k]))
                    por_palabra.push_back({pais + "#" + n.substr(k), int32_t(i)});
        }
        for (const auto& [clave, area] : por_palabra) {
            std::vector<int32_t>& items = claves[clave];
            if (std::find(items.begin(), items.end(), area) == items.end()) items.push_back(area);
        }
        ArbolTST arbol(claves, empaquetado, 16, 20);
        o += arbol.Escribe(base + int64_t(o.size()));
        Patch32(o, campo, uint32_t(base + int64_t(o.size())));
    }
    if (v >= 4) {
        std::vector<std::pair<std::string, int32_t>> postales;
        for (size_t i = 0; i < x.areas.size(); ++i)
            for (const std::string& p : x.areas[i].postales)
                postales.push_back({p, int32_t(i)});
        U32(o, uint32_t(postales.size()));
        U32(o, uint32_t(x.tam_postal));
        std::string textos;
        for (const auto& p : postales) {
            std::string t = p.first.substr(0, size_t(x.tam_postal));
            t.resize(size_t(x.tam_postal), '\0');
            textos += t;
        }
        if (v >= 6) {
            const std::string z = Comprime(textos);
            U32(o, uint32_t(z.size()));
            o += z;
            std::vector<int32_t> claves;
            for (const auto& p : postales)
                claves.push_back(p.second);
            orvan_series::TCodificadorSeries s;
            if (!claves.empty()) s.Codifica_Serie(claves.data(), int32_t(claves.size()), false, 0);
            const std::vector<uint8_t> b = s.Bytes();
            U32(o, uint32_t(b.size()));
            o.append(b.begin(), b.end());
        } else {
            o += textos;
            for (const auto& p : postales)
                U16(o, uint32_t(p.second));
        }
        U16(o, uint32_t(x.teclado.size()));
        for (char16_t c : x.teclado)
            U16(o, c);
    }
    o += tabla;
    o += datos_calles;
    pos_pois = -1;
    if (!x.pois.empty()) {
        pos_pois = base + int64_t(o.size());
        // Coordinates packed over the POIs' extent at 2^-31 * 360 degree words, 24 bits each.
        double lo_x = 1e9, lo_y = 1e9;
        for (const POI& p : x.pois)
            for (const auto& [px, py] : p.puntos) {
                lo_x = std::min(lo_x, px);
                lo_y = std::min(lo_y, py);
            }
        const double unidades = 2147483648.0 / 360.0;
        const int32_t base_x = int32_t(std::floor(lo_x * unidades)), base_y = int32_t(std::floor(lo_y * unidades));
        const int desplazamiento = 4, bits = 24;
        const size_t cabeza = o.size();
        U32(o, 0);
        U8(o, x.claves_con_categoria ? 1 : 0);
        U8(o, bits);
        U8(o, bits);
        U8(o, desplazamiento);
        U32(o, uint32_t(base_x));
        U32(o, uint32_t(base_y));
        std::map<std::string, std::vector<int32_t>> claves;
        for (const POI& p : x.pois) {
            const int64_t pos = base + int64_t(o.size());
            U16(o, uint32_t(p.nombre.size()));
            o += p.nombre;
            o.push_back('\0');
            U16(o, uint32_t(p.puntos.size()));
            Bits b;
            for (const auto& [px, py] : p.puntos) {
                b.Pon(uint64_t((int64_t(std::lround(px * unidades)) - base_x) >> desplazamiento), bits);
                b.Pon(uint64_t((int64_t(std::lround(py * unidades)) - base_y) >> desplazamiento), bits);
            }
            o += b.bytes;
            char cat[16] = "";
            if (x.claves_con_categoria) std::snprintf(cat, sizeof cat, "%04X", unsigned(p.categoria) & 0xFFFF);
            claves[cat + (x.normaliza ? x.normaliza(p.nombre) : Mayusculas(p.nombre))].push_back(int32_t(pos));
        }
        Patch32(o, cabeza, uint32_t(base + int64_t(o.size())));
        ArbolTST arbol(claves, empaquetado, 14, 30);
        o += arbol.Escribe(base + int64_t(o.size()));
    }
    return o;
}

} // namespace vmap_indice
