// Writer of the routing block of fast vector maps: road networks given as cells of decoded records
// (nodes on a 14-bit cell grid, full and compact links, edges, traffic indexes, names) become the
// block the engine reads (engine/routing/network/road_network.h), in network versions 55 to 59 and
// either stored form: the bit-packed series (compression code 8) or zlib (any other code, with
// 16-byte full links up to version 57). The map writer embeds it; tests and the command line write
// blocks alone. Header only; needs zlib and the series encoder (tools/series).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "series_encoder.h"

namespace orvan_roadnet {

constexpr uint32_t kMagia = 0xFF894512;
constexpr int32_t kCompresionSeries = 8;
constexpr int32_t kCompresionZlib = 1;

struct Enlace {
    int32_t destino = 0; // full: complete target id (0 when external); compact: target node index
    int32_t tramo = 0;   // edge index in the cell
    bool abierto = true;
    bool externo = false;
    uint16_t giro = 0xFFFF; // full links only; the series form keeps only 0 (forbidden) and 3
};

struct Nodo {
    int32_t x = 1, y = 1;   // 14-bit grid values, 1 at the cell's west (south) bound
    uint8_t px = 0, py = 0; // low bytes of the fine grid (when the cell has precision bytes)
    bool compacto = false;
    std::vector<Enlace> enlaces; // up to 7
};

struct Tramo {
    int32_t velocidad = 10; // speed code, 5 km/h steps (even values survive the older forms)
    int32_t clase = 0;
    int32_t id = 0xFFFFFF;
    int64_t longitud = 0; // metres; stored as mantissa and exponent
    bool principal = false;
    bool restringido = false;
    int32_t conector = 0;
    int32_t nivel = 0;
    int32_t trafico = 0;
};

// A names entry: the road name of a node's link, or (carriles) the lane code of the traffic that arrives
// at the node along that link, written as "#" and the code (kBitCarriles in the entry marks it; a reader
// that does not know the bit sees a name that begins with the "#" of a lane code, after the link's name
// entry, which comes first).
struct Nombre {
    uint16_t nodo_local = 0;
    int32_t enlace = 0;
    std::string texto;
    bool carriles = false;
};

// The names entry bit of a lane code entry.
constexpr uint32_t kBitCarriles = 1u << 22;

// Lane codes: the lanes of a road as it arrives at a junction, left to right, each a separator "1"
// followed by the lane's arrows, one letter each, and a closing "1" (lower case: the map marks no lane; guidance writes
// the lanes that lead to the manoeuvre in upper case). The letters, by the "turn:lanes" value they stand for:
struct LetraCarril {
    const char* valor;
    char letra;
};
inline constexpr LetraCarril kLetrasCarril[] = {
    {"through", 'a'},        {"slight_right", 'b'},  {"slight_left", 'c'}, {"right", 'd'},
    {"left", 'e'},           {"sharp_right", 'f'},   {"sharp_left", 'g'},  {"reverse", 'h'},
    {"merge_to_right", 'i'}, {"merge_to_left", 'j'}, {"none", 'k'},
};
constexpr char kSeparadorCarril = '1';
constexpr char kCarrilSinFlecha = 'k'; // "none", or a lane whose arrows are all unknown

struct Celda {
    float oeste = 0, sur = 0, este = 0, norte = 0;
    std::vector<Nodo> nodos;
    std::vector<Tramo> tramos;
    std::vector<int32_t> trafico; // traffic index table
    bool precision = false;
    std::vector<Nombre> nombres;
    int32_t tipo_nombres = 1; // versions 58-59: 0 plain, 1 zlib
};

struct Externo {
    int32_t nodo = 0, red = 0, nodo_otra = 0;
};

struct Red {
    int32_t version = 59;
    int32_t compresion = kCompresionSeries;
    double tolerancia = 4.5e-6;
    std::vector<Externo> externos;
    std::vector<std::string> tmc; // traffic location texts (main network, version 57 and later)
    int32_t tam_tmc = 12;
    std::vector<Celda> celdas;
};

// Where the parts of each network section landed, for tests that damage them.
struct Posiciones {
    std::vector<size_t> seccion, directorio;
};

namespace detalle {

class Bytes {
public:
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back(uint8_t(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void I64(int64_t v) {
        U32(uint32_t(uint64_t(v)));
        U32(uint32_t(uint64_t(v) >> 32));
    }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        I64(int64_t(u));
    }
    void Add(const std::vector<uint8_t>& o) { b.insert(b.end(), o.begin(), o.end()); }
};

inline std::vector<uint8_t> Comprime(const std::vector<uint8_t>& in) {
    uLongf n = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(n);
    if (compress2(out.data(), &n, in.data(), uLong(in.size()), 9) != Z_OK) throw std::runtime_error("zlib");
    out.resize(n);
    return out;
}

inline void Longitud(int64_t metros, uint16_t& mantisa, int& exp) {
    exp = 0;
    while (metros > 0xFFFF && exp < 3) {
        metros >>= 1;
        ++exp;
    }
    mantisa = uint16_t(metros > 0xFFFF ? 0xFFFF : metros);
}

// The decoded layout: nodes (links of 8 bytes, or 16 with largos), precision, edges, traffic.
struct Decodificada {
    std::vector<uint8_t> bytes;
    int32_t off_tramos = 0, off_precision = 0, off_trafico = 0;
};

inline uint32_t CabeceraNodo(const Nodo& n) {
    return uint32_t(n.x & 0x3FFF) | (uint32_t(n.y & 0x3FFF) << 14) | (uint32_t(n.enlaces.size() & 7) << 28) |
           (n.compacto ? 0x80000000u : 0);
}

inline Decodificada Disposicion(const Celda& c, int32_t primero, bool largos, bool zlib_tramos) {
    Bytes o;
    for (size_t i = 0; i < c.nodos.size(); ++i) {
        const Nodo& n = c.nodos[i];
        o.U32(CabeceraNodo(n));
        for (const Enlace& e : n.enlaces) {
            if (n.compacto) {
                const int32_t d = e.destino - (primero + int32_t(i));
                o.U32((uint32_t(d) & 0x3FFFF) | (uint32_t(e.tramo & 0xFFF) << 18) | (e.abierto ? 1u << 30 : 0));
            } else if (largos) {
                o.I32(e.destino);
                o.U16(uint32_t(e.tramo & 0xFFF));
                for (int k = 0; k < 6; ++k)
                    o.U8(0);
                o.U8(e.abierto ? 1 : 0);
                o.U16(e.giro);
                o.U8(e.externo ? 1 : 0);
            } else {
                o.I32(e.destino);
                o.U16(uint32_t(e.tramo & 0xFFF) | (e.abierto ? 1u << 12 : 0) | (e.externo ? 1u << 13 : 0));
                o.U16(e.giro);
            }
        }
    }
    Decodificada d;
    if (c.precision) {
        d.off_precision = int32_t(o.b.size());
        for (const Nodo& n : c.nodos) {
            o.U8(n.px);
            o.U8(n.py);
        }
    }
    d.off_tramos = int32_t(o.b.size());
    for (const Tramo& t : c.tramos) {
        uint16_t m;
        int e;
        Longitud(t.longitud, m, e);
        if (zlib_tramos)
            o.U8(uint32_t((t.velocidad / 2) & 0xF) | uint32_t((t.clase & 7) << 4) | (t.principal ? 0x80u : 0));
        else
            o.U8(uint32_t(t.velocidad & 0x1F) | uint32_t((t.clase & 7) << 5));
        o.U8(uint32_t(t.id));
        o.U8(uint32_t(t.id) >> 8);
        o.U8(uint32_t(t.id) >> 16);
        o.U16(m);
        o.U8(uint32_t(e) | (!zlib_tramos && t.principal ? 4u : 0) | (t.restringido ? 8u : 0) |
             uint32_t((t.conector & 3) << 4) | uint32_t((t.nivel & 3) << 6));
        o.U8(uint32_t(t.trafico));
    }
    d.off_trafico = int32_t(o.b.size());
    for (int32_t v : c.trafico)
        o.I32(v);
    d.bytes = std::move(o.b);
    return d;
}

inline void Serie(orvan_series::TCodificadorSeries& s, const std::vector<int32_t>& v, bool signo) {
    if (!s.Codifica_Serie(v.data(), int32_t(v.size()), signo, 0)) throw std::runtime_error("series");
}

inline std::vector<uint8_t> Series(const Celda& c, int32_t primero, int32_t version) {
    orvan_series::TCodificadorSeries s;
    const size_t n = c.nodos.size();
    std::vector<int32_t> a, b;
    s.EscribeBits(int64_t(n), 14);
    a.clear();
    b.clear();
    for (const Nodo& x : c.nodos) {
        a.push_back(int32_t(x.enlaces.size()));
        b.push_back(x.compacto);
    }
    Serie(s, a, false);
    Serie(s, b, false);
    a.clear();
    b.clear();
    for (const Nodo& x : c.nodos) {
        a.push_back(x.x);
        b.push_back(x.y);
    }
    Serie(s, a, false);
    Serie(s, b, false);
    s.EscribeBits(c.precision ? 1 : 0, 1);
    if (c.precision) {
        a.clear();
        b.clear();
        for (const Nodo& x : c.nodos) {
            a.push_back(int8_t(x.px));
            b.push_back(int8_t(x.py));
        }
        Serie(s, a, true);
        Serie(s, b, true);
    }
    a.clear();
    for (size_t i = 0; i < n; ++i)
        if (c.nodos[i].compacto)
            for (const Enlace& e : c.nodos[i].enlaces) {
                int32_t d = e.destino - (primero + int32_t(i));
                a.push_back(d);
            }
    Serie(s, a, true);
    a.clear();
    b.clear();
    for (const Nodo& x : c.nodos)
        for (const Enlace& e : x.enlaces) {
            a.push_back(e.tramo);
            b.push_back(e.abierto);
        }
    Serie(s, a, false);
    Serie(s, b, false);
    a.clear();
    b.clear();
    for (const Nodo& x : c.nodos)
        if (!x.compacto)
            for (const Enlace& e : x.enlaces) {
                a.push_back(e.destino);
                b.push_back(e.externo);
            }
    Serie(s, a, false);
    Serie(s, b, false);
    a.clear();
    for (const Nodo& x : c.nodos) {
        if (x.compacto || x.enlaces.size() < 2) continue;
        for (size_t j = 0; j < x.enlaces.size(); ++j)
            for (size_t m = 0; m < x.enlaces.size(); ++m)
                if (m != j) a.push_back(((x.enlaces[j].giro >> (2 * m)) & 3) ? 1 : 0);
    }
    Serie(s, a, false);
    const size_t mt = c.tramos.size();
    s.EscribeBits(int64_t(mt), 14);
    auto campo = [&](auto f) {
        std::vector<int32_t> v;
        for (const Tramo& t : c.tramos)
            v.push_back(f(t));
        Serie(s, v, false);
    };
    const bool antigua = version < 59;
    campo([&](const Tramo& t) { return antigua ? t.velocidad / 2 : t.velocidad; });
    campo([](const Tramo& t) { return t.clase; });
    campo([](const Tramo& t) { return int32_t(t.principal); });
    campo([](const Tramo& t) { return t.id; });
    campo([](const Tramo& t) {
        uint16_t m;
        int e;
        Longitud(t.longitud, m, e);
        return int32_t(m);
    });
    campo([](const Tramo& t) {
        uint16_t m;
        int e;
        Longitud(t.longitud, m, e);
        return int32_t(e);
    });
    if (antigua) campo([](const Tramo&) { return 0; });
    campo([](const Tramo& t) { return int32_t(t.restringido); });
    campo([](const Tramo& t) { return t.conector; });
    campo([](const Tramo& t) { return t.nivel; });
    campo([](const Tramo& t) { return t.trafico; });
    s.EscribeBits(int64_t(c.trafico.size()), 8);
    if (!c.trafico.empty()) Serie(s, c.trafico, false);
    return s.Bytes();
}

inline int32_t TamDecodificadoSeries(const Celda& c) {
    int32_t t = 0;
    for (const Nodo& n : c.nodos)
        t += 4 + int32_t(n.enlaces.size()) * (n.compacto ? 4 : 8);
    if (c.precision) t += 2 * int32_t(c.nodos.size());
    return t + 8 * int32_t(c.tramos.size()) + 4 * int32_t(c.trafico.size());
}

// The directory keeps a cell's name count and names block size in signed 16 bits.
constexpr size_t kMaxNombres16 = 32767;

inline std::vector<uint8_t> BloqueNombres(const Celda& c, int32_t version) {
    if (c.nombres.empty()) return {};
    if (c.nombres.size() > kMaxNombres16)
        throw std::runtime_error("a cell holds too many road names: choose smaller cells");
    Bytes o;
    for (const Nombre& n : c.nombres)
        o.U32(uint32_t(n.nodo_local) | (uint32_t(n.enlace & 7) << 19) | (n.carriles ? kBitCarriles : 0u));
    std::vector<uint8_t> texto;
    for (const Nombre& n : c.nombres) {
        texto.insert(texto.end(), n.texto.begin(), n.texto.end());
        texto.push_back(0);
    }
    if (version == 57) {
        o.Add(texto);
    } else if (c.tipo_nombres == 1) {
        o.U8(1);
        o.U16(uint32_t(texto.size()));
        o.Add(Comprime(texto));
    } else {
        o.U8(uint32_t(c.tipo_nombres));
        o.Add(texto);
    }
    if (o.b.size() - 4 * c.nombres.size() > kMaxNombres16)
        throw std::runtime_error("a cell's road names take too much room: choose smaller cells");
    return o.b;
}

} // namespace detalle

// The routing block of the given networks (the first is the main network), to be stored at byte
// offset base of its file (the cell positions in the directory are absolute).
inline std::vector<uint8_t> EscribeBloque(const std::vector<Red>& redes, Posiciones* posiciones = nullptr,
                                          int64_t base = 0, int32_t version_bloque = 1) {
    using namespace detalle;
    Bytes o;
    o.U32(kMagia);
    o.I32(version_bloque);
    o.I32(int32_t(redes.size()));
    for (size_t r = 0; r < redes.size(); ++r) {
        const Red& red = redes[r];
        const bool series = red.compresion == kCompresionSeries;
        std::vector<std::vector<uint8_t>> almacen, nombres;
        std::vector<Decodificada> disp;
        std::vector<int32_t> tam_dec;
        int32_t primero = 0, total_nodos = 0, total_dec = 0;
        for (const Celda& c : red.celdas) {
            Decodificada d = Disposicion(c, primero, !series && red.version <= 57, !series);
            if (series) {
                almacen.push_back(Series(c, primero, red.version));
                tam_dec.push_back(TamDecodificadoSeries(c));
            } else {
                almacen.push_back(Comprime(d.bytes));
                tam_dec.push_back(int32_t(d.bytes.size()));
            }
            total_dec += tam_dec.back();
            nombres.push_back(red.version >= 57 ? BloqueNombres(c, red.version) : std::vector<uint8_t>());
            disp.push_back(std::move(d));
            primero += int32_t(c.nodos.size());
        }
        total_nodos = primero;
        if (posiciones) posiciones->seccion.push_back(o.b.size());
        o.U8(uint32_t(red.version));
        o.I32(total_nodos);
        o.I32(total_dec);
        o.I32(int32_t(red.celdas.size()));
        o.U8(0);
        o.F64(red.tolerancia);
        o.I32(0);
        o.I32(red.compresion);
        if (red.version >= 56) {
            o.I32(int32_t(red.externos.size()));
            o.I32(12);
            for (const Externo& e : red.externos) {
                o.I32(e.nodo);
                o.I32(e.red);
                o.I32(e.nodo_otra);
            }
        }
        if (red.version >= 57 && r == 0) {
            o.I32(int32_t(red.tmc.size()));
            o.I32(red.tam_tmc);
            for (const std::string& t : red.tmc) {
                std::string slot = t.substr(0, size_t(red.tam_tmc - 1));
                slot.resize(size_t(red.tam_tmc), '\0');
                o.Add(std::vector<uint8_t>(slot.begin(), slot.end()));
            }
        }
        const int32_t tam_reg = red.version >= 57 ? 66 : 52;
        if (posiciones) posiciones->directorio.push_back(o.b.size());
        int64_t pos = base + int64_t(o.b.size()) + int64_t(tam_reg) * int64_t(red.celdas.size());
        primero = 0;
        for (size_t i = 0; i < red.celdas.size(); ++i) {
            const Celda& c = red.celdas[i];
            const Decodificada& d = disp[i];
            o.F32(c.oeste);
            o.F32(c.sur);
            o.F32(c.este);
            o.F32(c.norte);
            o.I32(primero);
            o.I32(primero + int32_t(c.nodos.size()) - 1);
            o.I32(tam_dec[i]);
            o.I32(int32_t(almacen[i].size()));
            o.I64(pos);
            o.I32(int32_t(c.tramos.size()));
            o.I32(d.off_tramos);
            o.I32(d.off_precision);
            if (tam_reg == 66) {
                o.I32(c.trafico.empty() ? 0 : d.off_trafico);
                o.I32(0);
                o.U16(uint32_t(c.trafico.size()));
                o.U16(uint32_t(nombres[i].empty() ? 0 : c.nombres.size()));
                o.U16(uint32_t(nombres[i].empty() ? 0 : nombres[i].size() - 4 * c.nombres.size()));
            }
            pos += int64_t(almacen[i].size() + nombres[i].size());
            primero += int32_t(c.nodos.size());
        }
        for (size_t i = 0; i < red.celdas.size(); ++i) {
            o.Add(almacen[i]);
            o.Add(nombres[i]);
        }
    }
    return o.b;
}

} // namespace orvan_roadnet
