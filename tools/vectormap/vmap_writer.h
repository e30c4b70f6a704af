// Writer of fast vector map files: cells (payload and envelope in every coding and cell version 9-15)
// and the container (header, body, levels and cell offset tables). The inverse of the engine's reader
// (engine/vectormaps); the map generator and the reader's tests build their files with it. Header
// only; its only dependency is the series writer (tools/series) and zlib.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "series_encoder.h"

namespace orvan_vmap {

using orvan_series::TCodificadorSeries;

// Sizes in the cell envelope are stored as this constant minus twice the size.
inline constexpr int32_t kClaveTamanyo = 1048575;
// The result falls by 2 for each byte: size 0 gives 1048575 and size 100 gives 1048375. From
// 524288 bytes on it is negative (-1 there), so a reader has to take the field as signed.
inline int32_t Escala(int64_t n) {
    return int32_t(kClaveTamanyo - 2 * n);
}

// Little-endian byte buffer.
struct Bytes {
    std::string b;
    void U8(uint8_t v) { b.push_back(char(v)); }
    void I16(int16_t v) { Raw(&v, 2); }
    void I32(int32_t v) { Raw(&v, 4); }
    void I64(int64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // uint16 length, the text and a NUL.
    void Str(const std::string& s) {
        // The length leaves out the NUL, so "ab" takes five bytes: 2, 0, 'a', 'b', 0. It has 16
        // bits, so the text must stay within 65535 bytes.
        I16(int16_t(uint16_t(s.size())));
        b.append(s);
        b.push_back(0);
    }
    void Raw(const void* p, size_t n) {
        // Little-endian hosts only (the build's targets).
        b.append(static_cast<const char*>(p), n);
    }
    // Neither Append writes a length; where a reader needs one, the caller stores the size first.
    void Append(const std::vector<uint8_t>& v) { b.append(v.begin(), v.end()); }
    void Append(const std::string& s) { b.append(s); }
    size_t size() const { return b.size(); }
};

// The buffer starts at zlib's worst-case size; compress2 then sets n to the size really used and
// the vector is cut to it. An empty result means failure, since even empty input deflates to a few
// bytes.
inline std::vector<uint8_t> Deflate(const std::string& s) {
    uLongf n = compressBound(uLong(s.size()));
    std::vector<uint8_t> out(n);
    if (compress2(out.data(), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 9) != Z_OK) return {};
    out.resize(n);
    return out;
}

// A series in the algorithm that takes the fewest bits (constant, plain or differences).
inline void Serie(TCodificadorSeries& c, const std::vector<int32_t>& v, bool con_signo) {
    // An empty series leaves no trace in the stream, so its reader must learn from an earlier
    // count that there is nothing to read.
    if (v.empty()) return;
    TCodificadorSeries mejor;
    bool hay = false;
    for (int a : {7, 0, 1, 2}) {
        // Each trial continues a full copy of the stream so far. All trials share the same bits
        // before the series, so comparing total lengths compares the cost of the series alone. On
        // a tie the algorithm tried first stays.
        TCodificadorSeries prueba = c;
        if (!prueba.Codifica_Serie(v.data(), int32_t(v.size()), con_signo, a)) continue;
        if (!hay || prueba.Bits() < mejor.Bits()) {
            mejor = prueba;
            hay = true;
        }
    }
    c = mejor;
}

// One object of a cell.
struct Objeto {
    int32_t tipo = 0;
    int geometria = 1;                               // 1 line, 2 point, 3 area
    std::vector<std::pair<int32_t, int32_t>> puntos; // grid units
    int modo_nombre = 0;                             // 0 none, 1 previous entry, 2 next entry
    bool carretera = false;                          // a road line: link, one-way and speed follow
    uint32_t link = 0xFFFFFF;
    bool unico = false;     // one-way along the points
    bool contrario = false; // one-way against the points
    bool bandera = false;   // road flag bit
    int velocidad = 0;      // speed class (5 km/h steps); in cell version 14 stored halved
    // Must agree with atributos: with fewer elements there than this count, BloqueAtributos marks
    // the object as having no values and writes none of them.
    int entradas = 0;       // attribute entries (0-7)
    // Gates a, b and tunel, which are written only when this is set.
    bool extra = false;
    int a = 0, b = 0;
    bool tunel = false;
    // 3D record
    bool tiene3d = false;
    // A base of 0 is stored as a single 0 bit, and another value as a 1 bit followed by its 16
    // bits.
    uint16_t altura = 0, color = 0, base = 0;
    // May be shorter than puntos: missing heights are written as 0 and surplus ones are ignored.
    // Empty means that the object has no per-point heights.
    std::vector<uint16_t> alturas; // per-point heights
    // attribute entries of this object (entradas of them): 9-bit value, 4-bit value, three flags
    std::vector<uint32_t> atributos;
};

// The whole input of Payload, which picks the layout from version: two packed words per object up
// to 11, a bit stream of objects from 12, and from 14 also a bit header that holds the counts and
// sizes.
struct Celda {
    int version = 15; // cell version 9-15
    // Used by the compressed points only; plain points take 12 bits per coordinate. The compressed
    // form stores step widths up to this one in 4 bits, so it must not exceed 15.
    int ancho = 12;   // coordinate width of the level's code
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    // When set, objetos[0] stands for that area: the point and bit-stream loops start at 1 and its
    // type is taken from tipo_area. It still counts in the object total, and the 3D and attribute
    // blocks still visit it.
    bool area_celda = false; // a whole-cell area of tipo_area is object 0
    int32_t tipo_area = 0;
    // Has no effect below version 11, where points are written plain.
    bool comprimidos = true;
    // Takes effect from version 14; earlier versions have no series form.
    bool series = false;
    std::vector<Objeto> objetos;
    std::string nombres; // entries "field|field" each followed by two zero bytes
    bool vacia = false;
    std::vector<std::pair<std::pair<float, float>, std::pair<std::string, int32_t>>> labels; // versions 9-13
    std::string texto;
    bool con_texto = false;
};

// Appends a names entry (fields joined by "|").
inline void AnyadeNombre(std::string& bloque, const std::string& entrada) {
    bloque.append(entrada);
    bloque.push_back(0);
    bloque.push_back(0);
}

// Packs two 12-bit coordinates into three bytes, dropping higher bits. For x = 0xABC and y = 0x123
// the bytes are BC, 3A, 12: the middle one holds the top four bits of x below the low four of y.
inline void Punto3(std::string& out, int32_t x, int32_t y) {
    out.push_back(char(x & 0xFF));
    out.push_back(char(((x >> 8) & 15) | ((y & 15) << 4)));
    out.push_back(char((y >> 4) & 0xFF));
}

namespace detalle {

inline int AnchoConSigno(int32_t v) {
    return orvan_series::AnchoConSigno(v);
}

// Delta-compressed points of every stored object.
inline std::vector<uint8_t> PuntosComprimidos(const Celda& c) {
    TCodificadorSeries z;
    const int w = c.ancho;
    for (size_t i = c.area_celda ? 1 : 0; i < c.objetos.size(); ++i) {
        const auto& p = c.objetos[i].puntos;
        // From version 12 a bit tells whether the object has points. In version 11 an object
        // without points adds nothing here, and its count in the object record is what shows it.
        if (c.version >= 12) z.EscribeBits(p.empty() ? 0 : 1, 1);
        if (p.empty()) continue;
        z.EscribeBits(p[0].first, w);
        z.EscribeBits(p[0].second, w);
        if (p.size() < 2) continue;
        int wx = 0, wy = 0;
        for (size_t k = 1; k < p.size(); ++k) {
            const int32_t dx = p[k].first - p[k - 1].first, dy = p[k].second - p[k - 1].second;
            // Steps of 0 are left out of the width, so an axis that does not move along the whole
            // object keeps width 0. The two axes are measured and coded independently.
            if (dx) wx = std::max(wx, AnchoConSigno(dx));
            if (dy) wy = std::max(wy, AnchoConSigno(dy));
        }
        if (wx == 1) wx = 2;
        if (wy == 1) wy = 2;
        // A width equal to w marks an axis written as absolute coordinates. With w = 12, going
        // from 0 to 3000 needs at least 12 bits as a signed step, so the width is capped at 12 and
        // 3000 itself is written.
        if (wx >= w) wx = w; // absolute values
        if (wy >= w) wy = w;
        z.EscribeBits(wx, 4);
        z.EscribeBits(wy, 4);
        for (size_t k = 1; k < p.size(); ++k) {
            z.EscribeBits(wx == w ? p[k].first : p[k].first - p[k - 1].first, wx);
            z.EscribeBits(wy == w ? p[k].second : p[k].second - p[k - 1].second, wy);
        }
    }
    return z.Bytes();
}

inline std::vector<uint8_t> ObjetosRegistros(const Celda& c) {
    TCodificadorSeries o;
    // Running state that a reader must mirror from the same start: the last type, the last road
    // flag and the last link.
    int32_t tipo_previo = -1, r = 0, link = 0;
    // The area's type counts as the previous one, so a first stored object of the same type that
    // is not a road can leave its type out.
    if (c.area_celda) tipo_previo = c.tipo_area;
    for (size_t i = c.area_celda ? 1 : 0; i < c.objetos.size(); ++i) {
        const Objeto& ob = c.objetos[i];
        const int32_t rr = ob.carretera ? 1 : 0;
        // Type and road flag are written only when one of them changes, or for the very first
        // object. Non-road types 5, 5, 7 give 1 with type 5, a lone 0, then 1 with type 7.
        if (ob.tipo != tipo_previo || rr != r || (i == 0 && !c.area_celda)) {
            o.EscribeBits(1, 1);
            o.EscribeBits(ob.tipo, 14);
            o.EscribeBits(rr, 1);
            r = rr;
            tipo_previo = ob.tipo;
        } else {
            o.EscribeBits(0, 1);
        }
        o.EscribeBits(ob.geometria, 2);
        // Point objects carry no count in this form, so a reader has to take it from the geometry.
        if (ob.geometria != 2) o.EscribeLongitud(uint32_t(ob.puntos.size()));
        o.EscribeBits(ob.modo_nombre, 2);
        if (ob.geometria == 1 && r == 1) {
            // The link is coded as a step from that of the previous road line, starting from 0;
            // objects in between that are not road lines leave the reference unchanged.
            o.EscribePaso(link, int32_t(ob.link));
            link = int32_t(ob.link & 0xFFFFFF);
            o.EscribeBits(0, 1); // not the same as the previous record
            o.EscribeBits(ob.unico, 1);
            o.EscribeBits(ob.bandera, 1);
            o.EscribeBits(0, 1);
            o.EscribeBits(0, 1); // own speed
            o.EscribeBits(1, 1); // entry count follows
            // Versions 12 to 14 store half the class in 4 bits, so an odd class loses its last
            // step: 5 is stored as 2.
            if (c.version >= 15)
                o.EscribeBits(ob.velocidad, 5);
            else
                o.EscribeBits(ob.velocidad / 2, 4);
            o.EscribeBits(ob.entradas, 4);
            if (c.version >= 13) o.EscribeBits(ob.contrario, 1);
            if (c.version >= 13) {
                o.EscribeBits(ob.extra, 1);
                if (ob.extra) {
                    o.EscribeBits(ob.a, 2);
                    o.EscribeBits(ob.b, 2);
                    o.EscribeBits(ob.tunel, 1);
                }
            }
        }
    }
    return o.Bytes();
}

// Writes the objects by columns instead of by records. Five series hold one value per stored
// object; the road series hold one per road line and the last three one per road line with extra,
// each group behind its own 14-bit count. With three objects of which one is a road line, the
// first five have three values and links has one.
inline void ObjetosSeries(TCodificadorSeries& o, const Celda& c) {
    std::vector<int32_t> tipos, carreteras, geometrias, cuentas, modos, links, sentidos, velocidades, entradas, extras,
        as, bs, tuneles;
    for (size_t i = c.area_celda ? 1 : 0; i < c.objetos.size(); ++i) {
        const Objeto& ob = c.objetos[i];
        tipos.push_back(ob.tipo);
        carreteras.push_back(ob.carretera);
        geometrias.push_back(ob.geometria);
        cuentas.push_back(int32_t(ob.puntos.size()));
        modos.push_back(ob.modo_nombre);
        if (ob.geometria == 1 && ob.carretera) {
            links.push_back(int32_t(ob.link));
            // The direction takes three values, hence the signed series below. If both flags are
            // set, unico wins.
            sentidos.push_back(ob.unico ? 1 : ob.contrario ? -1 : 0);
            velocidades.push_back(c.version >= 15 ? ob.velocidad : ob.velocidad / 2);
            entradas.push_back(ob.entradas);
            extras.push_back(ob.extra);
            if (ob.extra) {
                as.push_back(ob.a);
                bs.push_back(ob.b);
                tuneles.push_back(ob.tunel);
            }
        }
    }
    Serie(o, tipos, false);
    Serie(o, carreteras, false);
    Serie(o, geometrias, false);
    Serie(o, cuentas, false);
    Serie(o, modos, false);
    o.EscribeBits(int64_t(links.size()), 14);
    if (!links.empty()) {
        // The sign setting depends on the version, signed in 14 and unsigned in 15, and a reader
        // must choose the same way.
        Serie(o, links, c.version == 14);
        Serie(o, sentidos, true);
        Serie(o, velocidades, false);
        Serie(o, entradas, false);
        Serie(o, extras, false);
    }
    o.EscribeBits(int64_t(as.size()), 14);
    if (!as.empty()) {
        Serie(o, as, true);
        Serie(o, bs, true);
        Serie(o, tuneles, false);
    }
}

inline std::vector<uint8_t> Bloque3D(const Celda& c) {
    TCodificadorSeries g;
    g.EscribeBits(5, 3); // block version
    g.EscribeBits(0, 4);
    g.EscribeBits(0, 4);
    g.EscribeBits(0, 16); // texture coordinate pairs
    g.EscribeBits(0, 1);  // not flat
    g.EscribeBits(0, 1);  // no roof forms
    int32_t n = 0;
    // Counts points, not elements of alturas, to match the loop below, which writes one height per
    // point. An object with 4 points and 2 heights adds 4 and writes its two heights and two
    // zeros.
    for (const auto& o : c.objetos)
        if (o.tiene3d && !o.alturas.empty()) n += int32_t(std::max<size_t>(o.puntos.size(), 0));
    g.EscribeBits(n, 16);
    for (const auto& o : c.objetos) {
        g.EscribeBits(o.tiene3d, 1);
        if (!o.tiene3d) continue;
        g.EscribeBits(o.altura, 16);
        g.EscribeBits(o.color, 16);
        g.EscribeBits(o.base != 0, 1);
        if (o.base != 0) g.EscribeBits(o.base, 16);
        g.EscribeBits(0, 1); // no second value
        g.EscribeBits(0, 8); // no texture coordinates
        // This bit exists only in cells with text, so a reader needs the cell's text flag before
        // it can walk this block.
        if (c.con_texto) g.EscribeBits(0, 1);
        const bool alturas = !o.alturas.empty();
        g.EscribeBits(alturas, 1);
        if (alturas)
            for (size_t k = 0; k < o.puntos.size(); ++k)
                g.EscribeBits(k < o.alturas.size() ? o.alturas[k] : 0, 16);
    }
    return g.Bytes();
}

inline std::vector<uint8_t> BloqueAtributos(const Celda& c) {
    TCodificadorSeries a;
    std::vector<int32_t> banderas, v9, v4, f1, f2, f3;
    for (const auto& o : c.objetos) {
        // Objects without entries get no flag at all; a reader pairs the flags, in order, with the
        // objects whose entry count is not 0.
        if (o.entradas == 0) continue;
        const bool tiene = int(o.atributos.size()) >= o.entradas;
        banderas.push_back(tiene);
        if (!tiene) continue;
        for (int k = 0; k < o.entradas; ++k) {
            const uint32_t e = o.atributos[size_t(k)];
            // Each entry is split over five parallel series, from the low bits up. 0xA205 gives 5,
            // 1 and the flags 1, 0, 1.
            v9.push_back(int32_t(e & 0x1FF));
            v4.push_back(int32_t((e >> 9) & 15));
            f1.push_back(int32_t((e >> 13) & 1));
            f2.push_back(int32_t((e >> 14) & 1));
            f3.push_back(int32_t((e >> 15) & 1));
        }
    }
    a.EscribeBits(int64_t(banderas.size()), 14);
    a.EscribeBits(int64_t(v9.size()), 17);
    Serie(a, banderas, false);
    Serie(a, v9, false);
    Serie(a, v4, false);
    Serie(a, f1, false);
    Serie(a, f2, false);
    Serie(a, f3, false);
    return a.Bytes();
}

} // namespace detalle

// The payload of a cell, from its first byte n.
inline std::string Payload(const Celda& c) {
    using namespace detalle;
    // A lone 0 byte marks an empty cell; other payloads start with 1 or with the size of a bit
    // header that is not empty.
    if (c.vacia) return std::string(1, '\0');
    const bool nuevo = c.version >= 14;
    // Points in storage order, corners first.
    std::string plano;
    // The area's four corners are counted but not written. An area cell with one triangle besides
    // gives p = 7, while plano holds three points in 9 bytes.
    int32_t p = 0;
    if (c.area_celda) p = 4;
    for (size_t i = c.area_celda ? 1 : 0; i < c.objetos.size(); ++i)
        for (const auto& q : c.objetos[i].puntos) {
            Punto3(plano, q.first, q.second);
            ++p;
        }
    const std::vector<uint8_t> z = c.comprimidos ? PuntosComprimidos(c) : std::vector<uint8_t>();
    std::vector<uint8_t> objetos;
    if (c.version >= 12) {
        if (nuevo && c.series) {
            TCodificadorSeries o;
            o.EscribeBits(1, 1);
            ObjetosSeries(o, c);
            objetos = o.Bytes();
        } else if (nuevo) {
            // The record form behind a leading 0 bit: the records' bits copied after it.
            const std::vector<uint8_t> r = ObjetosRegistros(c);
            TCodificadorSeries o;
            o.EscribeBits(0, 1);
            // The records come as whole bytes, so their padding bits are copied too. Bits are
            // taken lowest first, and the whole stream ends up one bit later.
            const int64_t bits = int64_t(r.size()) * 8;
            for (int64_t k = 0; k < bits; ++k)
                o.EscribeBits((r[size_t(k / 8)] >> (k % 8)) & 1, 1);
            objetos = o.Bytes();
        } else {
            objetos = ObjetosRegistros(c);
        }
    }
    const std::vector<uint8_t> nombres_z = c.nombres.empty() ? std::vector<uint8_t>() : Deflate(c.nombres);
    bool hay_atributos = false, hay_3d = false;
    for (const auto& o : c.objetos) {
        hay_atributos |= o.entradas > 0 && nuevo;
        hay_3d |= o.tiene3d;
    }
    const std::vector<uint8_t> atributos = hay_atributos ? BloqueAtributos(c) : std::vector<uint8_t>();
    const std::vector<uint8_t> g = hay_3d && c.version >= 13 ? Bloque3D(c) : std::vector<uint8_t>();

    Bytes f;
    // From version 14 the flags, counts and most sizes go to h while the data goes to cuerpo. Both
    // are filled side by side, and the order of the writes to each one is the format.
    TCodificadorSeries h;
    if (nuevo) {
        h.EscribeBits(c.area_celda, 1);
        if (c.area_celda) {
            h.EscribeBits(c.objetos.size() > 1, 1);
            h.EscribeBits(c.tipo_area, 14);
        }
    }
    // A cell that is just its area ends its header after 16 bits and has an empty body: points,
    // names, blocks and text are all skipped, and the bounds still follow.
    const bool solo_area = nuevo && c.area_celda && c.objetos.size() <= 1;
    Bytes cuerpo;
    if (!solo_area) {
        if (c.version >= 11 && c.version <= 13) cuerpo.U8(c.comprimidos);
        if (nuevo) h.EscribeBits(c.comprimidos, 1);
        if (nuevo)
            h.EscribeBits(p, c.version == 14 ? 16 : 18);
        else
            cuerpo.I32(p);
        if (!c.comprimidos || c.version < 11) {
            cuerpo.Append(plano);
        } else {
            if (nuevo)
                h.EscribeBits(int64_t(z.size()), c.version == 14 ? 18 : 20);
            else
                cuerpo.I32(int32_t(z.size()));
            cuerpo.Append(z);
        }
        // Includes the whole-cell area object, although the bit stream of objects holds no record
        // for it.
        const int32_t n = int32_t(c.objetos.size());
        if (nuevo)
            h.EscribeBits(n, 15);
        else
            cuerpo.I32(n);
        if (c.version <= 11) {
            // Each object becomes two words. The first holds the type in bits 0-13, the point
            // count in 14-24, one-way in 25, geometry in 26-27, name mode in 28-29 and the road
            // flag in 30. A plain line of type 5 with 3 points gives 49157.
            for (const auto& o : c.objetos) {
                // clang-format off
                uint32_t w0 = uint32_t(o.tipo & 0x3FFF) | uint32_t(o.puntos.size() & 0x7FF) << 14 |
                              uint32_t(o.unico) << 25 |
                              uint32_t(o.geometria == 2 ? 1 : o.geometria == 3 ? 3 : 0) << 26 |
                              uint32_t(o.modo_nombre & 3) << 28 | uint32_t(o.bandera) << 30;
                // clang-format on
                uint32_t w1 = (o.link & 0xFFFFFF) | uint32_t(o.velocidad & 0x1F) << 24 | uint32_t(o.entradas & 7) << 29;
                cuerpo.Raw(&w0, 4);
                // Version 9 drops the top byte of the second word, which holds speed and entry
                // count, and keeps the three low bytes with the link.
                cuerpo.Raw(&w1, c.version == 9 ? 3 : 4);
            }
        } else {
            if (nuevo)
                h.EscribeBits(int64_t(objetos.size()), 15);
            else
                cuerpo.I32(int32_t(objetos.size()));
            cuerpo.Append(objetos);
        }
        // The length before compression, written even when it is 0. From version 12 the compressed
        // size follows, but only if there are names.
        const int32_t l = int32_t(c.nombres.size());
        if (nuevo)
            h.EscribeBits(l, 18);
        else
            cuerpo.I32(l);
        if (l > 0) {
            if (c.version <= 11) {
                cuerpo.Append(c.nombres);
            } else {
                if (nuevo)
                    h.EscribeBits(int64_t(nombres_z.size()), 18);
                else
                    cuerpo.I32(int32_t(nombres_z.size()));
                cuerpo.Append(nombres_z);
            }
        }
        if (!nuevo) {
            cuerpo.I32(int32_t(c.labels.size()));
            for (const auto& lb : c.labels) {
                cuerpo.F32(lb.first.first);
                cuerpo.F32(lb.first.second);
                cuerpo.Str(lb.second.first);
                cuerpo.I32(lb.second.second);
            }
        }
        // Version 13 has no bit header, so one byte announces what follows: 2 for the 3D block, 16
        // for the text, 18 for both.
        if (c.version == 13) cuerpo.U8(uint8_t((g.empty() ? 0 : 2) | (c.con_texto ? 16 : 0)));
        if (nuevo) {
            h.EscribeBits(hay_atributos, 1);
            h.EscribeBits(!g.empty(), 1);
            h.EscribeBits(0, 1);
            h.EscribeBits(0, 1);
            h.EscribeBits(c.con_texto, 1);
            if (hay_atributos) {
                h.EscribeBits(int64_t(atributos.size()), 18);
                cuerpo.Append(atributos);
            }
        }
        // The 3D block keeps its size in the body in every version that has one, unlike the
        // attribute block, whose size is in the header.
        if (!g.empty()) {
            cuerpo.I32(int32_t(g.size()));
            cuerpo.Append(g);
        }
        if (c.con_texto) cuerpo.Str(c.texto);
    }
    // Taken once all header fields are written, since the size byte goes first. The longest
    // header, in version 15, has 144 bits, so 18 bytes, and fits the one-byte size.
    const std::vector<uint8_t> hb = h.Bytes();
    if (nuevo) {
        f.U8(uint8_t(hb.size()));
        f.Append(hb);
    } else {
        f.U8(1);
    }
    f.F32(c.min_x);
    f.F32(c.min_y);
    f.F32(c.max_x);
    f.F32(c.max_y);
    f.Append(cuerpo.b);
    return f.b;
}

// A whole cell in the given coding (0 in place, 1 zlib, 2 stored block).
inline std::string CeldaCodificada(const Celda& c, int codificacion) {
    const std::string payload = Payload(c);
    Bytes out;
    const bool nuevo = c.version >= 14;
    // From version 14 an empty cell is a single 0 byte whatever the coding asked for; in older
    // versions its one-byte payload goes through the coding like any other.
    if (c.vacia && nuevo) {
        out.U8(0);
        return out.b;
    }
    if (codificacion == 0) {
        // From version 14 the first byte tells the forms apart: 0 empty, 1 in place, otherwise the
        // size of the envelope header, 3 bytes for one 21-bit size and 6 for two.
        if (nuevo) out.U8(1);
        out.Append(payload);
        return out.b;
    }
    std::vector<uint8_t> datos(payload.begin(), payload.end());
    const int64_t u = int64_t(payload.size());
    // Any coding other than 0 and 1 keeps the payload as it is behind its size.
    if (codificacion == 1) datos = Deflate(payload);
    const int64_t s = int64_t(datos.size());
    if (nuevo) {
        TCodificadorSeries h0;
        h0.EscribeBits(Escala(s), 21);
        // The unpacked size is written only for zlib; in a stored block it would equal the size
        // before it.
        if (codificacion == 1) h0.EscribeBits(Escala(u), 21);
        const auto hb = h0.Bytes();
        out.U8(uint8_t(hb.size()));
        out.Append(hb);
    } else {
        out.I32(Escala(s));
        if (codificacion == 1) out.I32(Escala(u));
    }
    out.Append(datos);
    return out.b;
}

} // namespace orvan_vmap
