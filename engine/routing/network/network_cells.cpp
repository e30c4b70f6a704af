// Cells of a road network: loading a cell's stored data (bit-packed series or zlib), laying out its
// decoded node, link and edge records (node_records.h), the grid-to-position maps, names and traffic
// indexes, the program-wide cache of loaded cells and the search's visit marks.
//
// Series form (compression code 8), in stream order: 14 bits node count N | series of N link counts |
// N compact flags | N x grids | N y grids | 1 bit precision, then N signed x and N signed y low bytes |
// signed index differences of every compact link | edge index of every link | open bit of every link |
// target of every full link | external bit of every full link | turn values (0 forbids) | 14 bits edge
// count M | 11 series of M edge fields (12 before version 59, whose speeds are in 10 km/h steps) |
// 8 bits traffic index count K | series of K traffic indexes. Decoded: N node records, precision
// bytes, the edge table, the traffic index table.
//
// Zlib form: the decoded block itself, with full links of 16 bytes up to version 57 and edge byte 0
// holding the speed in 10 km/h steps (0-3), class (4-6) and main road (7).
//
// Every record is checked against the directory's decoded size before it is written, and every link
// must name an edge of its cell; a cell that fails is not loaded and the others stay usable.
//
// Positions: a grid value q (14 bits, 22 with precision bytes) runs from 1 at the cell's west (south)
// bound to G = 16382 (4193792) at its east (north) bound; the fixed-point map keeps the slope scaled by
// 2^20, so positions are exact to one fixed-point unit (about 2 cm).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/series_decoder.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "base/zip_utils.h"
#include "routing/network/cell_loads.h"
#include "routing/network/map_file_access.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/routing_error.h"

namespace {

// Cells loaded and decoded since the process began.
int64_t cargasCeldasRed = 0;

// Stamp of a cell whose load is still under way. Expulsa drops the cell with the smallest stamp,
// so the largest int32 keeps a half-loaded cell last in line until CargaCelda gives it a real one.
constexpr int32_t kSelloCargando = 0x7FFFFFFF;
constexpr int32_t kMaxDecodificado = 16 << 20; // no real cell comes near; a lying size is refused
constexpr int32_t kGrid14 = 16382;
constexpr int32_t kGrid22 = 16382 * 256;
constexpr int32_t kTamEnlace16 = 16; // full link of the zlib form up to version 57
// Fixed-point units per degree: the full circle is 2^31 units, so 180 degrees is 2^30 and both
// signs fit an int32.
constexpr double kFijoPorGrado = 2147483648.0 / 360.0;

// Marks a cell as the most recently used one. The clock advances only when another cell was used
// last, so a run of reads from one cell costs a comparison each: with the clock at 7, a cell
// stamped 5 becomes 8 and stays 8 until some other cell is touched.
void Toca(TDataRedCelda& d) {
    TCacheCeldasRed& cache = TCacheCeldasRed::Global();
    if (d.sello != cache.reloj) d.sello = ++cache.reloj;
}

// Decoded series of one cell load, kept per thread so that loads after the first allocate none.
constexpr int kSeriesCeldaRed = 10;
// The buffers belong to the thread and not to the call, so a second decode on the same thread
// overwrites the first one's values. Whatever must outlive the decode has to be copied into the
// cell's block.
std::array<std::vector<int32_t>, kSeriesCeldaRed>& SeriesCeldaRed() {
    thread_local std::array<std::vector<int32_t>, kSeriesCeldaRed> buffers;
    return buffers;
}

// Degrees to the grid of the cell list, cut towards zero. A zero scale or a non-finite coordinate
// gives -1, and the clamp comes before the cast because converting a double beyond int64's range
// is undefined.
int64_t GridRed(double grados, double escala, double offset) {
    const double q = (grados - offset) / escala;
    if (!std::isfinite(q)) return -1;
    return int64_t(std::clamp(q, -1e12, 1e12));
}

} // namespace

// ---- Cache ----

TCacheCeldasRed& TCacheCeldasRed::Global() {
    static TCacheCeldasRed cache;
    return cache;
}

// Resets the bookkeeping only. No cell data is freed here, so a caller that wants the memory back
// releases the cells itself, as LiberaCeldas does just before this call.
void TCacheCeldasRed::Reinicia() {
    cargadas = 0;
    reloj = 1;
    slots.fill(TSlot{});
    num_slots = 0;
}

// Takes the first emptied slot before growing the list, so num_slots is a high-water mark that
// counts empty slots too. False when all kSlots are taken, which makes the load fail. A cell
// already listed is not looked for; CargaCelda gets here only for a cell without decoded data.
bool TCacheCeldasRed::Registra(TRedMapa* red, int32_t celda) {
    for (int32_t i = 0; i < num_slots; ++i)
        if (!slots[size_t(i)].red) {
            slots[size_t(i)] = TSlot{red, celda};
            return true;
        }
    if (num_slots >= kSlots) return false;
    slots[size_t(num_slots++)] = TSlot{red, celda};
    return true;
}

// Releases the least recently used cells until at most kMaxCargadas are counted. Nodo calls it
// just before a load, so the cell about to come in may bring the count one above that limit. Node
// pointers handed out earlier for an evicted cell dangle afterwards.
void TCacheCeldasRed::Expulsa() {
    // CargaCelda also counts cells loaded without a slot. Those cannot be evicted from here, so
    // the count is first brought down to what the slots could hold.
    if (cargadas > num_slots) cargadas = num_slots;
    while (cargadas > kMaxCargadas) {
        int32_t mejor = -1;
        int32_t sello = 0;
        for (int32_t i = 0; i < num_slots; ++i) {
            const TSlot& s = slots[size_t(i)];
            if (!s.red || s.celda < 0 || s.celda >= s.red->NumCeldas()) continue;
            const TCeldaRed& c = s.red->celdas[size_t(s.celda)];
            // A cell still being decoded has no node pointers yet and is passed over, as are slots
            // that are empty or whose cell index is out of range.
            if (!c.datos || c.datos->nodos.empty()) continue;
            if (mejor < 0 || c.datos->sello < sello) {
                mejor = i;
                sello = c.datos->sello;
            }
        }
        // Nothing left that can be evicted: without this exit the loop would not end, since only
        // an eviction lowers the count.
        if (mejor < 0) break;
        TSlot& s = slots[size_t(mejor)];
        s.red->LiberaCelda(s.red->celdas[size_t(s.celda)]);
        s = TSlot{};
        --cargadas;
    }
}

// Drops the slots that point at a network, so that Expulsa does not follow a pointer to one that
// is gone. The cells' data stays with the network.
void TCacheCeldasRed::Olvida(TRedMapa* red) {
    for (int32_t i = 0; i < num_slots; ++i)
        if (slots[size_t(i)].red == red) {
            slots[size_t(i)] = TSlot{};
            if (cargadas > 0) --cargadas;
        }
}

// ---- Cell memory ----

int64_t TDataRedCelda::Memoria() const {
    int64_t m = int64_t(sizeof(TDataRedCelda));
    if (!nodos.empty()) m += 4 * int64_t(num_nodos);
    if (datos) m += tam_decodificado;
    if (tramos) m += 8 * int64_t(num_tramos);
    if (precision) m += 2 * int64_t(num_nodos);
    if (trafico) m += 4 * int64_t(num_trafico);
    if (!indice_nombres.empty()) m += 4 * int64_t(num_nombres);
    if (!nombres.empty()) m += tam_nombres;
    if (sobre) m += num_tramos;
    return m;
}

// ---- Cell lookup ----

int32_t TRedMapa::BuscaCelda(int32_t nodo) {
    // Finds the cell whose node range holds nodo, or -1. Consecutive reads tend to stay in one
    // cell, so the last one found is tried before any search.
    const int32_t n = NumCeldas();
    auto dentro = [&](int32_t c) { return nodo >= PrimerNodoCelda(c) && nodo <= celdas[size_t(c)].ultimo; };
    if (ultima_celda >= 0 && ultima_celda < n && dentro(ultima_celda)) return ultima_celda;
    int32_t r = -1;
    // The cells' last nodes rise with the cell index: the first cell whose last node is at or beyond nodo
    // holds it. Checked, and a directory out of that order is searched as before.
    if (n > 0 && nodo >= 0) {
        const TCeldaRed* base = celdas.data();
        // Halving search without an early exit. With last nodes 99, 199, 299, 399 and nodo 250:
        // the half is 2, base[1] ends at 199 < 250, so base moves to cell 2 with 2 cells left;
        // then base[0] ends at 299, base stays, and one cell is left: c = 2. Past the last node
        // the search still ends on a cell, hence the check by dentro.
        int32_t cuenta = n;
        while (cuenta > 1) {
            const int32_t mitad = cuenta / 2;
            base = base[mitad - 1].ultimo < nodo ? base + mitad : base;
            cuenta -= mitad;
        }
        const int32_t c = int32_t(base - celdas.data());
        if (dentro(c)) r = c;
    }
    // Second search, for a directory whose last nodes do not rise: it steers by each cell's first
    // node and accepts a cell only when its range really holds nodo.
    if (r < 0 && n > 0 && nodo >= 0) {
        int32_t lo = 0, hi = n - 1;
        while (lo < hi && r < 0) {
            const int32_t mid = (lo + hi) / 2;
            if (dentro(mid))
                r = mid;
            else if (nodo > PrimerNodoCelda(mid))
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        if (r < 0 && lo == hi && dentro(lo)) r = lo;
    }
    // A miss is stored too: -1 switches the shortcut at the top off until the next hit.
    ultima_celda = r;
    return r;
}

// The first cell, in list order, that meets the square of half-side r around the place; with r = 0
// the cell holding the point. A cell owns its west and south bounds but not its east and north
// ones, so a point on a shared border falls in one cell, not in both. The coordinates are compared
// as given, with no datum change.
int32_t TRedMapa::CeldaDePunto(double lon, double lat, double r) const {
    const int64_t x0 = GridRed(lon - r, escala_x, offset_x), x1 = GridRed(lon + r, escala_x, offset_x);
    const int64_t y0 = GridRed(lat - r, escala_y, offset_y), y1 = GridRed(lat + r, escala_y, offset_y);
    for (int32_t i = 0; i < NumCeldas(); ++i) {
        const TCeldaRed& c = celdas[size_t(i)];
        if (c.oeste <= x1 && x0 < c.este && c.sur <= y1 && y0 < c.norte) return i;
    }
    return -1;
}

// Lists the cells that hold at least one corner of the box, each once and at most four. A cell
// that the box crosses without a corner inside it is not listed, so the answer covers the box only
// while it is no larger than a cell.
int32_t TRedMapa::CeldasDeCaja(double oeste, double sur, double este, double norte, int32_t out[4]) const {
    const int64_t xs[2] = {GridRed(oeste, escala_x, offset_x), GridRed(este, escala_x, offset_x)};
    const int64_t ys[2] = {GridRed(sur, escala_y, offset_y), GridRed(norte, escala_y, offset_y)};
    int32_t n = 0;
    for (int32_t i = 0; i < NumCeldas() && n < 4; ++i) {
        const TCeldaRed& c = celdas[size_t(i)];
        bool tiene = false;
        for (int64_t cx : xs)
            for (int64_t cy : ys)
                tiene = tiene || (c.oeste <= cx && cx < c.este && c.sur <= cy && cy < c.norte);
        if (tiene) out[n++] = i;
    }
    return n;
}

// ---- Loading ----

int64_t CargasCeldasRed() {
    return cargasCeldasRed;
}

// Frees the decoded block, names and indexes, and with them the target of every pointer Nodo
// returned for this cell. The visit marks hang from the cell and not from its data, so a search
// keeps them when its cells are evicted and loaded again.
void TRedMapa::LiberaCelda(TCeldaRed& celda) {
    celda.datos.reset();
}

// Loads one cell in this order: slot, directory record, stored bytes, decoding, link check,
// scales, names. A cell already loaded is only touched. fallo is preset before anything is tried,
// so it means something only when the result is false. With cacheada the cell takes a cache slot
// and can be evicted; without it, it stays until it is released explicitly.
bool TRedMapa::CargaCelda(TCeldaRed& celda, int32_t indice, bool cacheada, int32_t& fallo, DString* detalle) {
    fallo = TXErrorRouting::kSinMemoria;
    if (celda.datos && celda.datos->datos) {
        Toca(*celda.datos);
        return true;
    }
    // Reading means positioning the file and then reading from there. The lock keeps another load
    // from moving the position between the two.
    TCriticalSectionZVKEntra bloqueo(seccion_fichero);
    TCacheCeldasRed& cache = TCacheCeldasRed::Global();
    celda.datos = std::make_unique<TDataRedCelda>();
    TDataRedCelda& d = *celda.datos;
    // Common way out of a failed load: gives the partly filled cell back and empties its slot, so
    // the cell counts as not loaded and can be tried again. It destroys what d refers to, so d
    // must not be used after it. The loaded count needs no correction, because it rises only at
    // the very end.
    auto falla = [&](int32_t codigo) {
        fallo = codigo;
        celda.datos.reset();
        if (cacheada)
            for (int32_t i = 0; i < cache.num_slots; ++i)
                if (cache.slots[size_t(i)].red == this && cache.slots[size_t(i)].celda == indice)
                    cache.slots[size_t(i)] = TCacheCeldasRed::TSlot{};
        return false;
    };
    if (cacheada) {
        d.sello = kSelloCargando;
        d.cacheada = 1;
        if (!cache.Registra(this, indice)) return falla(TXErrorRouting::kSinMemoria);
    }

    // Directory records have a fixed size, so the one for cell 3 starts 3 * tam_reg bytes after
    // pos_directorio.
    const int32_t tam_reg = TamRegistro();
    uint8_t reg[66] = {};
    if (!fichero || !red::LeePos(*fichero, pos_directorio + int64_t(indice) * tam_reg, reg, tam_reg))
        return falla(TXErrorRouting::kFicheroMapa);
    ByteCursor r(reg, size_t(tam_reg));
    auto f32 = [&r]() {
        uint32_t u = r.U32();
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    };
    // The reads follow the record's layout and must keep this order. Up to off_precision they take
    // 52 bytes: four floats, four 32-bit values, a 64-bit position and three 32-bit values.
    d.oeste = f32();
    d.sur = f32();
    d.este = f32();
    d.norte = f32();
    const int32_t primero = r.I32();
    const int32_t ultimo = r.I32();
    d.tam_decodificado = r.I32();
    const int32_t almacenado = r.I32();
    const int64_t pos_datos = r.I64();
    d.num_tramos = r.I32();
    d.off_tramos = r.I32();
    d.off_precision = r.I32();
    // The remaining 14 bytes, two offsets and three 16-bit counts, exist only in the 66-byte
    // record. With a shorter one the fields keep their initial values.
    if (tam_reg >= 66) {
        d.off_trafico = r.I32();
        d.off_reservado = r.I32();
        d.num_trafico = r.I16();
        d.num_nombres = r.I16();
        d.tam_nombres = r.I16();
    }
    // The record must agree with the cell list, which the node table is indexed by (and whose ranges rise
    // from -1, so the count below neither wraps nor goes negative).
    if (primero != PrimerNodoCelda(indice) || ultimo != celdas[size_t(indice)].ultimo)
        return falla(TXErrorRouting::kSinMemoria);
    d.num_nodos = ultimo - primero + 1;
    // Sizes and counts come from the file and are checked before anything is allocated or read
    // with them. The stored size is compared with the file size minus the position, since adding
    // it to a huge position could overflow.
    if (d.tam_decodificado < 0 || almacenado < 0 || d.tam_decodificado > kMaxDecodificado || pos_datos < 0 ||
        almacenado > red::TamFichero(*fichero) - pos_datos || d.num_tramos < 0 || d.num_trafico < 0)
        return falla(TXErrorRouting::kSinMemoria);

    // The stored bytes are read over the buffer whole; only the 4 bytes past them start at zero. The series
    // form writes every byte of its records and clears the rest of the decoded block; the zlib form's block
    // starts cleared.
    std::unique_ptr<uint8_t[]> almacen(new (std::nothrow) uint8_t[size_t(almacenado) + 4]);
    // One byte more than the decoded size: the series form's final clearing writes up to and
    // including that byte, even when the records fill the block exactly.
    d.datos.reset(new (std::nothrow) uint8_t[size_t(d.tam_decodificado) + 1]);
    if (!almacen || !d.datos) return falla(TXErrorRouting::kSinMemoria);
    std::memset(almacen.get() + almacenado, 0, 4);
    if (compresion != kCompresionSeries) std::memset(d.datos.get(), 0, size_t(d.tam_decodificado) + 1);
    if (almacenado > 0 && !red::LeePos(*fichero, pos_datos, almacen.get(), almacenado))
        return falla(TXErrorRouting::kSinMemoria);

    const bool ok = compresion == kCompresionSeries ? DecodificaSeries(d, almacen.get(), almacenado, detalle)
                                                    : DecodificaZlib(d, almacen.get(), almacenado);
    // The links are checked after either decoder, because the edge count may come from the stream
    // and not from the directory.
    if (!ok || !CompruebaEnlaces(d, primero)) return falla(TXErrorRouting::kSinMemoria);
    // Needs d.fino, which the decoders set: the scales differ between 14-bit and 22-bit grids.
    FijaEscalas(d);
    // The names lie in the file right behind the stored cell data. A failure to read them rejects
    // the whole cell, not just its names.
    if (cargar_nombres && version >= 57 && !LeeNombres(d, pos_datos + almacenado, detalle))
        return falla(TXErrorRouting::kSinMemoria);

    // Only a complete cell swaps the loading stamp for a real one and is counted, so every failure
    // above can leave without undoing counters.
    d.sello = ++cache.reloj;
    ++cache.cargadas;
    ++cargasCeldasRed;
    return true;
}

// Checks every link's edge index once, at load time, so that readers such as TramoEntreNodos can
// index the edge table without a bounds check of their own. A cell with no links passes even
// without an edge table.
bool TRedMapa::CompruebaEnlaces(const TDataRedCelda& d, int32_t) const {
    if (int32_t(d.nodos.size()) != d.num_nodos) return false;
    for (const uint8_t* nodo : d.nodos)
        for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l)
            if (!d.tramos || red::IndiceTramo(nodo, l) >= d.num_tramos) return false;
    return true;
}

// Unpacks the series form into the block that CargaCelda allocated. Each group of records is
// checked against cap before it is written. On false, d may be half filled and the caller discards
// it.
bool TRedMapa::DecodificaSeries(TDataRedCelda& d, const uint8_t* almacen, int32_t tam, DString* detalle) {
    try {
        TDecodificadorSeries s(almacen, tam);
        uint8_t* bloque = d.datos.get();
        const int64_t cap = d.tam_decodificado;
        // The series are decoded in stream order into buffers kept by the thread across loads (the decoder
        // writes every value of a series or throws, so they only grow); each group of records (nodes, links,
        // edges) is then written in one pass, every field of a record at once.
        std::array<std::vector<int32_t>, kSeriesCeldaRed>& buffers = SeriesCeldaRed();
        // Decodes the next series of the stream into the numbered buffer. The pointer holds until
        // the same number is used again, so a group may reuse numbers only when the earlier values
        // are already in the block. Every call moves the stream on, so calls can be neither
        // reordered nor skipped. The counts stay far within int32: 16383 nodes of 7 links give at
        // most 688086 turn values.
        auto serie = [&s, &buffers](int indice, int64_t n, bool signo) {
            std::vector<int32_t>& v = buffers[size_t(indice)];
            if (v.size() < size_t(std::max<int64_t>(n, 0))) v.resize(size_t(n));
            TSerie t;
            t.values = v.data();
            t.n = int32_t(n);
            t.con_signo = signo;
            s.Decodifica_Serie(t);
            return static_cast<const int32_t*>(v.data());
        };

        // Nodes: link counts, compact flags, grids and the precision bytes.
        const int32_t n = s.LeeBits(14);
        // The node table is indexed with the directory's count, so a stream that holds another
        // count is refused before any array is sized by it.
        if (n != d.num_nodos) return false;
        const int32_t* cuentas = serie(0, n, false);
        const int32_t* compactas = serie(1, n, false);
        const int32_t* xs = serie(2, n, false);
        const int32_t* ys = serie(3, n, false);
        const bool fino = s.LeeBits(1);
        const int32_t* pxs = fino ? serie(4, n, true) : nullptr;
        const int32_t* pys = fino ? serie(5, n, true) : nullptr;
        d.nodos.resize(size_t(n));
        // Bytes written so far, then the links of full nodes, the links of compact nodes and the
        // turn values. The sizes of the link series are not stored; they come from these sums.
        int64_t off = 0, completos = 0, compactos = 0, giros = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t enlaces = uint32_t(cuentas[i] & 7);
            // Header word: x in bits 0-13, y in bits 14-27, link count in bits 28-30, compact flag
            // in bit 31. A compact node with 3 links has 0xB0000000 before its grids are added.
            // The size needs just the count and the flag, so it is tested before the word is
            // stored.
            const uint32_t cab = (enlaces << 28) | (uint32_t(compactas[i] & 1) << 31);
            const int32_t t = red::TamNodo(cab);
            if (off + t > cap) return false;
            StoreLE32(bloque + off, cab | uint32_t(xs[i] & 0x3FFF) | (uint32_t(ys[i] & 0x3FFF) << 14));
            d.nodos[size_t(i)] = bloque + off;
            off += t;
            if (cab & red::kBitCompacto) {
                compactos += enlaces;
            } else {
                completos += enlaces;
                // One value for every ordered pair of different links: a full node with 3 links
                // has 3 * 2 = 6, one with a single link has none.
                if (enlaces > 1) giros += enlaces * (enlaces - 1);
            }
        }
        // The fine part goes behind the last node as x, y byte pairs in node order. It is copied
        // now because the link series below reuse buffers 4 and 5.
        if (fino) {
            if (off + 2 * int64_t(n) > cap) return false;
            d.precision = bloque + off;
            for (int32_t i = 0; i < n; ++i) {
                d.precision[2 * i] = uint8_t(pxs[i]);
                d.precision[2 * i + 1] = uint8_t(pys[i]);
            }
            off += 2 * int64_t(n);
        }

        // Links: the compact links' index differences, every link's edge index and open bit, the full links'
        // targets and external bits, and the turn values of full nodes with two links or more (0 forbids).
        const int32_t* diferencias = serie(0, compactos, true);
        const int32_t* tramos = serie(1, completos + compactos, false);
        const int32_t* abiertos = serie(2, completos + compactos, false);
        const int32_t* destinos = serie(3, completos, false);
        const int32_t* externos = serie(4, completos, false);
        const int32_t* valores_giro = serie(5, giros, false);
        // Separate cursors, since the series cover different sets: kc the compact links, k every
        // link, kf the full links and kg the turn values. All of them must advance in node and
        // link order.
        int64_t kc = 0, k = 0, kf = 0, kg = 0;
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* p = d.nodos[size_t(i)] + 4;
            const int32_t m = red::NumEnlaces(d.nodos[size_t(i)]);
            if (red::EsCompacto(d.nodos[size_t(i)])) {
                // A compact link is one word: the index difference in bits 0-17, the edge index in
                // bits 18-29 and the open bit in bit 30. The mask keeps a negative difference in
                // two's complement, so -1 is stored as 0x3FFFF and the range is -131072 to 131071.
                for (int32_t l = 0; l < m; ++l, p += 4, ++k)
                    StoreLE32(p, (uint32_t(diferencias[kc++]) & 0x3FFFF) | (uint32_t(tramos[k] & 0xFFF) << 18) |
                                     (uint32_t(abiertos[k] & 1) << 30));
                continue;
            }
            for (int32_t l = 0; l < m; ++l, p += 8, ++k, ++kf) {
                // A full link takes 8 bytes: the 32-bit target, a 16-bit word with the edge index
                // in bits 0-11, open in bit 12 and external in bit 13, then the 16-bit turn word.
                StoreLE32(p, uint32_t(destinos[kf]));
                StoreLE16(p + 4,
                          uint16_t((tramos[k] & 0xFFF) | ((abiertos[k] & 1) << 12) | ((externos[kf] & 1) << 13)));
                // The turn word has two bits per link o of the node and starts with all turns
                // allowed. A stored 0 clears the pair: for o = 2 that is bits 4 and 5, mask 0x30.
                // The link's pair with itself has no value in the stream, so it is skipped without
                // advancing kg.
                uint16_t palabra = red::kGiroTodos;
                if (m >= 2)
                    for (int32_t o = 0; o < m; ++o) {
                        if (o == l) continue;
                        if (valores_giro[kg++] == 0) palabra = uint16_t(palabra & ~(3u << (2 * o)));
                    }
                StoreLE16(p + 6, palabra);
            }
        }

        // Edges: ten fields (eleven before version 59), each a series over every edge.
        const int32_t m = s.LeeBits(14);
        if (off + 8 * int64_t(m) > cap) return false;
        d.tramos = bloque + off;
        // The stream's edge count replaces the directory's, and CompruebaEnlaces then tests the
        // links against it.
        d.num_tramos = m;
        off += 8 * int64_t(m);
        const bool antigua = version < 59;
        const int32_t* velocidades = serie(0, m, false);
        const int32_t* clases = serie(1, m, false);
        const int32_t* principales = serie(2, m, false);
        const int32_t* ids = serie(3, m, false);
        const int32_t* longitudes = serie(4, m, false);
        const int32_t* exponentes = serie(5, m, false);
        // Older cells carry one more series at this point. It is decoded only to move the stream
        // past it, and the next call overwrites its buffer.
        if (antigua) serie(6, m, false);
        const int32_t* restringidos = serie(6, m, false);
        const int32_t* conectores = serie(7, m, false);
        const int32_t* niveles = serie(8, m, false);
        const int32_t* traficos = serie(9, m, false);
        for (int32_t i = 0; i < m; ++i) {
            uint8_t* t = d.tramos + 8 * i;
            // Old speeds are doubled to bring their 10 km/h steps to the unit of the newer form: a
            // stored 9 (90 km/h) becomes 18.
            const int32_t v = antigua ? velocidades[i] << 1 : velocidades[i];
            // Byte 0 holds the speed in bits 0-4 and the class in bits 5-7: speed 18 with class 3
            // gives 18 + 96 = 0x72. The 24-bit edge id follows, low byte first.
            t[0] = uint8_t((v & 0x1F) | ((clases[i] & 7) << 5));
            t[1] = uint8_t(ids[i]);
            t[2] = uint8_t(ids[i] >> 8);
            t[3] = uint8_t(ids[i] >> 16);
            StoreLE16(t + 4, uint16_t(longitudes[i]));
            // Byte 6 from the low end: length exponent (2 bits), main road, restricted, connector
            // (2 bits), level (2 bits).
            t[6] = uint8_t((exponentes[i] & 3) | ((principales[i] & 1) << 2) | ((restringidos[i] & 1) << 3) |
                           ((conectores[i] & 3) << 4) | ((niveles[i] & 3) << 6));
            t[7] = uint8_t(traficos[i]);
        }

        const int32_t kt = s.LeeBits(8);
        d.num_trafico = int16_t(kt);
        if (kt != 0) {
            if (off + 4 * int64_t(kt) > cap) return false;
            d.trafico = bloque + off;
            const int32_t* indices = serie(0, kt, false);
            for (int32_t i = 0; i < kt; ++i)
                StoreLE32(d.trafico + 4 * i, uint32_t(indices[i]));
            off += 4 * int64_t(kt);
        }
        // The checks above keep off at or below cap, so this clears at least the extra byte and
        // nothing beyond the allocation.
        std::memset(bloque + off, 0, size_t(cap - off) + 1);
        d.sobre.reset();
        d.fino = d.precision ? 1 : 0;
        return true;
    } catch (const char* texto) {
        // The decoder reports bad data by throwing a text. It is handed back through detalle, and
        // Nodo puts it into the TXErrorRouting it throws.
        if (detalle) *detalle = texto;
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Unpacks the zlib form and brings it to the record layout that the series form produces, so the
// readers need not know which form a cell had.
bool TRedMapa::DecodificaZlib(TDataRedCelda& d, const uint8_t* almacen, int32_t tam) {
    // Goes in as the room available. The bounds checks below use len as it stands after unpacking,
    // so a block that unpacks short is not read past its end.
    int32_t len = d.tam_decodificado;
    if (tam < 1 || !Desenzipa_MEM_MEM(almacen, tam, d.datos.get(), len)) return false;
    const int32_t n = d.num_nodos;
    if (version <= 57) {
        // Full links of 16 bytes become the 8-byte form; the rest of the block moves up.
        std::unique_ptr<uint8_t[]> nuevo(new (std::nothrow) uint8_t[size_t(d.tam_decodificado) + 1]());
        if (!nuevo) return false;
        const uint8_t* viejo = d.datos.get();
        // o reads the old block and w writes the new one. Records only shrink, so w never passes o
        // and a buffer of the old size is enough.
        int64_t o = 0, w = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (o + 4 > len) return false;
            const uint32_t cab = LoadLE32(viejo + o);
            const int32_t enlaces = int32_t((cab >> 28) & 7);
            const bool compacto = cab & red::kBitCompacto;
            if (o + 4 + int64_t(enlaces) * (compacto ? 4 : kTamEnlace16) > len) return false;
            StoreLE32(nuevo.get() + w, cab);
            o += 4;
            w += 4;
            for (int32_t l = 0; l < enlaces; ++l) {
                if (compacto) {
                    std::memcpy(nuevo.get() + w, viejo + o, 4);
                    o += 4;
                    w += 4;
                    continue;
                }
                const uint8_t* e = viejo + o;
                // The 16-byte link keeps its target in bytes 0-3, its edge index in the low 12
                // bits of bytes 4-5 and its turn word in bytes 13-14. Any of the low five bits of
                // byte 12 makes it open, and any of the low four of byte 15 makes it external.
                uint16_t palabra = uint16_t(LoadLE16(e + 4) & 0xFFF);
                if (e[12] & 0x1F) palabra |= 1u << 12;
                if (e[15] & 0x0F) palabra |= 1u << 13;
                std::memcpy(nuevo.get() + w, e, 4);
                StoreLE16(nuevo.get() + w + 4, palabra);
                std::memcpy(nuevo.get() + w + 6, e + 13, 2);
                o += kTamEnlace16;
                w += 8;
            }
        }
        std::memcpy(nuevo.get() + w, viejo + o, size_t(len - o));
        // Every full link saves 8 bytes, so 10 of them move all that follows up by 80: an edge
        // table at 1000 is then at 920. An offset of 0 stays as it is, being the mark of an absent
        // table for the precision bytes.
        const int32_t ahorro = int32_t(o - w);
        for (int32_t* off : {&d.off_tramos, &d.off_precision, &d.off_trafico, &d.off_reservado})
            if (*off > 0) *off -= ahorro;
        len -= ahorro;
        d.datos = std::move(nuevo);
    }
    uint8_t* bloque = d.datos.get();
    // The node pointers are taken only now, from the final block, because the conversion above
    // replaces the buffer. Each record is checked to lie whole within len.
    d.nodos.resize(size_t(std::max(n, 0)));
    int64_t o = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (o + 4 > len) return false;
        const int32_t t = red::TamNodo(LoadLE32(bloque + o));
        if (o + t > len) return false;
        d.nodos[size_t(i)] = bloque + o;
        o += t;
    }
    if (d.off_tramos < 0 || int64_t(d.off_tramos) + 8 * int64_t(d.num_tramos) > len) return false;
    d.tramos = bloque + d.off_tramos;
    if (d.off_precision > 0) {
        if (int64_t(d.off_precision) + 2 * int64_t(n) > len) return false;
        d.precision = bloque + d.off_precision;
    }
    d.sobre.reset();
    d.fino = d.precision ? 1 : 0;
    if (version >= 57 && d.num_trafico > 0) {
        if (d.off_trafico < 0 || int64_t(d.off_trafico) + 4 * int64_t(d.num_trafico) > len) return false;
        d.trafico = bloque + d.off_trafico;
    } else {
        // Without a traffic table the count is cleared as well, so CodigoTMC finds every index out
        // of range.
        d.num_trafico = 0;
    }
    // Rewrites byte 0 in place: the speed is doubled, the class moves up one bit, and the main
    // road bit goes to bit 2 of byte 6. 0xB9 (speed 9, class 3, main road) becomes 0x72. Running
    // it twice over a block would spoil the values, so it belongs to the load alone.
    for (int32_t i = 0; i < d.num_tramos; ++i) {
        uint8_t* t = d.tramos + 8 * i;
        const uint8_t b = t[0];
        t[0] = uint8_t(((b & 0x0F) * 2) | (((b >> 4) & 7) << 5));
        t[6] = uint8_t((t[6] & ~4) | ((b >> 7) << 2));
    }
    return true;
}

// Computes the two linear maps from grid value to position, in degrees and in fixed point. A cell
// has G - 1 steps because its grid starts at 1: from 0 to 1.6381 degrees with G = 16382 the step
// is 0.0001 and the offset -0.0001, so value 1 falls on the low bound and 16382 on the high one.
// An axis with almost no extent keeps its initial map.
void TRedMapa::FijaEscalas(TDataRedCelda& d) {
    const double g = d.fino ? kGrid22 : kGrid14;
    auto eje = [g](float bajo, float alto, TMapaEje& m) {
        if (std::fabs((double(alto) - double(bajo)) * (1.0 - g)) >= 1e-5) {
            m.escala = (double(alto) - double(bajo)) / (g - 1.0);
            m.offset = double(bajo) - m.escala;
        }
        const double bl = std::trunc(double(bajo) * kFijoPorGrado);
        const double bh = std::trunc(double(alto) * kFijoPorGrado);
        // The bounds must fit an int32 before the casts below, as a damaged record could hold any
        // float.
        if (std::fabs((bl - bh) * (1.0 - g)) >= 1e-5 && std::fabs(bl) < 2147483648.0 && std::fabs(bh) < 2147483648.0) {
            // The slope keeps 20 fraction bits. With bl = 0 and bh = 163810 over 16381 steps it is
            // 10 * 2^20 and the offset is -10, which puts grid value 1 back at 0.
            m.pendiente = int64_t((bh - bl) / (g - 1.0) * 1048576.0);
            m.offset_fijo = int32_t(int64_t(bl) - (m.pendiente >> 20));
        }
    };
    eje(d.oeste, d.este, d.mx);
    eje(d.sur, d.norte, d.my);
}

// Reads c index words followed by s bytes of text. A cell without names is a success; false means
// the bytes could not be read or unpacked, and the load then fails.
bool TRedMapa::LeeNombres(TDataRedCelda& d, int64_t pos, DString* detalle) {
    const int32_t c = d.num_nombres, s = d.tam_nombres;
    if (c < 1) return true;
    auto error = [&]() {
        if (detalle) *detalle = "Error";
        return false;
    };
    if (s < 0 || pos < 0 || 4 * int64_t(c) + s > red::TamFichero(*fichero) - pos) return error();
    std::vector<uint8_t> b(4 * size_t(c) + size_t(s));
    if (!red::LeePos(*fichero, pos, b.data(), int32_t(b.size()))) return error();
    d.indice_nombres.resize(size_t(c));
    for (int32_t i = 0; i < c; ++i)
        d.indice_nombres[size_t(i)] = LoadLE32(b.data() + 4 * i);
    const uint8_t* t = b.data() + 4 * size_t(c);
    std::vector<char> texto;
    // Version 57 stores the texts bare. Later ones start with a kind byte: 1 means zlib, with the
    // unpacked length in the next two bytes (so at most 65535), and 0 means plain text after the
    // byte.
    if (version == 57) {
        texto.assign(t, t + s);
    } else if (s >= 1 && t[0] == 1) {
        if (s < 3) return error();
        int32_t len = LoadLE16(t + 1);
        texto.resize(size_t(len));
        if (len > 0 && !Desenzipa_MEM_MEM(t + 3, s - 3, texto.data(), len)) return error();
        texto.resize(size_t(len));
    } else if (s >= 1 && t[0] == 0) {
        texto.assign(t + 1, t + s);
    }
    // An unknown kind holds no names.
    if (texto.empty()) {
        // Index words without texts would point at nothing, so they go too.
        d.indice_nombres.clear();
        return true;
    }
    // In UTF-8 the byte 0xAC can be the inside of a longer character, so the replacement is
    // limited to the other code pages.
    if (codepage_nombres != CP_UTF8_ORVAN) std::replace(texto.begin(), texto.end(), char(0xAC), '@');
    // Converted one name at a time, with the zero after each put back. EntradaNombres finds a text
    // by counting zeros, so the number and order of the names must not change, even though their
    // lengths may.
    if (codepage_nombres != GetProgramDefaultCodepage()) {
        std::vector<char> convertido;
        size_t i = 0;
        while (i < texto.size()) {
            size_t fin = i;
            while (fin < texto.size() && texto[fin])
                ++fin;
            DString nombre(std::string(texto.data() + i, fin - i).c_str());
            nombre.SetCodepage(codepage_nombres);
            nombre.ChangeCodepage(GetProgramDefaultCodepage());
            convertido.insert(convertido.end(), nombre.c_str(), nombre.c_str() + nombre.strlen());
            convertido.push_back(0);
            i = fin + 1;
        }
        texto.swap(convertido);
    }
    // Closes the last name, which the stored text may leave without its zero.
    texto.push_back(0);
    d.nombres.swap(texto);
    return true;
}

// ---- Reading nodes ----

const uint8_t* TRedMapa::Nodo(int32_t nodo, const uint8_t** tramos, const int8_t** sobre, int32_t celda) {
    // Returns the node's record inside its cell's block, loading the cell when needed; null when
    // no cell holds the node, TXErrorRouting when the load fails. celda is just a hint and is
    // checked. The pointers last until the cell is released, which a later call that loads another
    // cell may cause.
    int32_t c = -1;
    auto dentro = [&](int32_t i) {
        return i >= 0 && i < NumCeldas() && nodo >= PrimerNodoCelda(i) && nodo <= celdas[size_t(i)].ultimo;
    };
    // The range alone is not enough: an eviction can free this cell while ultima_celda still names
    // it.
    if (dentro(ultima_celda) && celdas[size_t(ultima_celda)].datos && celdas[size_t(ultima_celda)].datos->datos) {
        c = ultima_celda;
        Toca(*celdas[size_t(c)].datos);
    } else {
        c = dentro(celda) ? celda : BuscaCelda(nodo);
        if (c < 0) return nullptr;
        TCeldaRed& ce = celdas[size_t(c)];
        if (!(ce.datos && ce.datos->datos)) {
            // Room is made before the load, so the incoming cell cannot be the one thrown out.
            TCacheCeldasRed::Global().Expulsa();
            int32_t fallo = 0;
            DString detalle;
            if (!CargaCelda(ce, c, true, fallo, &detalle)) throw TXErrorRouting(fallo, detalle.c_str());
        } else {
            Toca(*ce.datos);
        }
        // PosicionNodo takes the cell of the node just read from here, so it must be set on every
        // successful path.
        ultima_celda = c;
    }
    const TDataRedCelda& d = *celdas[size_t(c)].datos;
    if (tramos) *tramos = d.tramos;
    if (sobre) *sobre = d.sobre.get();
    return d.nodos[size_t(nodo - PrimerNodoCelda(c))];
}

bool TRedMapa::VistaNodo(int32_t nodo, TVistaNodo& v, int32_t celda) {
    // Cleared first, so a view that fails holds nothing from an earlier node.
    v = TVistaNodo{};
    v.nodo = Nodo(nodo, &v.tramos, &v.sobre, celda);
    if (!v.nodo) return false;
    v.id = nodo;
    v.red = this;
    v.num_enlaces = red::NumEnlaces(v.nodo);
    return true;
}

bool TRedMapa::PosicionNodo(int32_t nodo, int32_t& x, int32_t& y, int32_t celda) {
    const uint8_t* p = Nodo(nodo, nullptr, nullptr, celda);
    if (!p) return false;
    // Valid only straight after Nodo, which leaves the node's cell here.
    const int32_t c = ultima_celda;
    Coordenadas(*celdas[size_t(c)].datos, nodo - PrimerNodoCelda(c), x, y);
    return true;
}

bool TRedMapa::PosicionNodoGrados(int32_t nodo, float& lon, float& lat, int32_t celda) {
    int32_t x, y;
    if (!PosicionNodo(nodo, x, y, celda)) return false;
    // Positive values count one unit more: 536870911 becomes 2^29 and so exactly 90 degrees. The
    // sum is done in 64 bits so that the largest int32 does not overflow.
    auto grados = [](int32_t v) { return float(double(v > 0 ? int64_t(v) + 1 : v) * (360.0 / 2147483648.0)); };
    lon = grados(x);
    lat = grados(y);
    return true;
}

TPuntoCoord TRedMapa::PuntoNodo(int32_t nodo) {
    // An unknown node gives the point as default-constructed.
    TPuntoCoord p;
    float lon, lat;
    if (PosicionNodoGrados(nodo, lon, lat)) p.De_Doubles(lon, lat);
    return p;
}

// Finds the id of the edge joining two nodes, or -1. The flag bits above the index are stripped
// first. The links of a are searched for b, then those of b for a, as a road may be recorded at
// one end only. Among several links the smallest weight wins, the first one on a tie.
int32_t TRedMapa::TramoEntreNodos(int32_t a, int32_t b) {
    a &= red::kMascaraIndice;
    b &= red::kMascaraIndice;
    auto busca = [this](int32_t desde, int32_t hasta) -> int32_t {
        const uint8_t* tramos = nullptr;
        const uint8_t* nodo = Nodo(desde, &tramos);
        if (!nodo) return -1;
        int32_t id = -1;
        int64_t mejor = 0;
        for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
            const int32_t t = red::Destino(nodo, l, desde);
            if (t <= 0 || (t & red::kMascaraIndice) != hasta) continue;
            const uint8_t* e = red::Tramo(tramos, red::IndiceTramo(nodo, l));
            const int64_t peso = red::Abierto(nodo, l) ? red::Longitud(e) : 0;
            if (id < 0 || peso < mejor) {
                id = red::IdTramo(e);
                mejor = peso;
            }
        }
        return id;
    };
    const int32_t r = busca(a, b);
    return r >= 0 ? r : busca(b, a);
}

// Looks a text up in a cell that is already loaded with its names; it loads nothing, and returns
// an empty string in every other case.
DString TRedMapa::EntradaNombres(int32_t id, int32_t enlace, bool carriles) {
    const int32_t nodo = id & red::kMascaraIndice;
    const int32_t c = BuscaCelda(nodo);
    if (c < 0) return DString();
    const TCeldaRed& ce = celdas[size_t(c)];
    if (!ce.datos || !ce.datos->datos || ce.datos->nombres.empty()) return DString();
    const TDataRedCelda& d = *ce.datos;
    const uint32_t local = uint32_t(nodo - PrimerNodoCelda(c));
    for (size_t k = 0; k < d.indice_nombres.size(); ++k) {
        const uint32_t e = d.indice_nombres[k];
        // An index word has the node's place within the cell in bits 0-15 and the link in bits
        // 19-21: place 5, link 2 is 0x100005. One more bit tells lane texts from street names.
        if ((e & 0xFFFF) != local || int32_t((e >> 19) & 7) != enlace) continue;
        if (((e & red::kBitNombreCarriles) != 0) != carriles) continue;
        // The k-th index word belongs to the k-th zero-ended text, so k texts are stepped over
        // from the start.
        size_t i = 0;
        for (size_t salto = 0; salto < k && i < d.nombres.size(); ++salto) {
            while (i < d.nombres.size() && d.nombres[i])
                ++i;
            ++i;
        }
        if (i >= d.nombres.size()) return DString();
        return DString(d.nombres.data() + i);
    }
    return DString();
}

DString TRedMapa::NombreCalle(int32_t id, int32_t enlace) {
    return EntradaNombres(id, enlace, false);
}

DString TRedMapa::CarrilesEnlace(int32_t id, int32_t enlace) {
    DString t = EntradaNombres(id, enlace, true);
    const char* c = t.c_str();
    // A leading '#' is not part of the lane text handed out.
    return DString(c[0] == '#' ? c + 1 : c);
}

bool TRedMapa::ActivaNombres(bool activar) {
    if (version < 57) return false;
    // Cells already loaded came in without names, and CargaCelda would return them as they are.
    // Releasing them makes the next read bring the names. Switching off keeps the loaded cells.
    if (activar && !cargar_nombres) LiberaCeldas();
    cargar_nombres = activar ? 1 : 0;
    return true;
}

bool TRedMapa::CodigoTMC(const TPuntoCoord& punto, int32_t id_tramo, DString& texto) {
    if (version < 55 || !tmc) return false;
    const int32_t c = CeldaDePunto(punto.Longitud(), punto.Latitud());
    if (c < 0) return false;
    // Called for its effect: it loads the cell or refreshes its stamp, and throws if the load
    // fails. The edge is then looked for in this cell alone, so the point must lie in a cell that
    // lists it.
    Nodo(PrimerNodoCelda(c), nullptr, nullptr, c);
    const TDataRedCelda* d = celdas[size_t(c)].datos.get();
    if (!d || !d->tramos) return false;
    for (int32_t i = 0; i < d->num_tramos; ++i) {
        const uint8_t* t = red::Tramo(d->tramos, i);
        if (red::IdTramo(t) != id_tramo) continue;
        const int32_t indice = red::IndiceTrafico(t);
        // An index equal to the count lies one past the cell's table: no entry.
        if (indice < 1 || indice >= d->num_trafico || !d->trafico) return false;
        return tmc->Texto(int32_t(LoadLE32(d->trafico + 4 * indice)), texto);
    }
    return false;
}

// Same search as CodigoTMC, by point and then by edge id. nivel is written only when the edge is
// found.
bool TRedMapa::NivelCarretera(int32_t id_tramo, const TPuntoCoord& punto, int32_t& nivel) {
    const int32_t c = CeldaDePunto(punto.Longitud(), punto.Latitud());
    if (c < 0) return false;
    Nodo(PrimerNodoCelda(c), nullptr, nullptr, c);
    const TDataRedCelda* d = celdas[size_t(c)].datos.get();
    if (!d || !d->tramos) return false;
    for (int32_t i = 0; i < d->num_tramos; ++i) {
        const uint8_t* t = red::Tramo(d->tramos, i);
        if (red::IdTramo(t) == id_tramo) {
            nivel = red::Nivel(t);
            return true;
        }
    }
    return false;
}

// ---- Whole network ----

void TRedMapa::LiberaCeldas() {
    // Without an open file nothing is released, since the cells could not be read again. The visit
    // marks stay; LiberaVisitas clears those.
    if (!fichero) return;
    for (TCeldaRed& c : celdas)
        LiberaCelda(c);
    TCacheCeldasRed::Global().Reinicia();
    ultima_celda = -1;
}

bool TRedMapa::CargaTodas() {
    // Loads without cache slots, so Expulsa does not pick these cells and they stay until
    // released. The first failure stops the loop and leaves the earlier cells loaded.
    for (int32_t i = 0; i < NumCeldas(); ++i) {
        int32_t fallo = 0;
        if (!CargaCelda(celdas[size_t(i)], i, false, fallo)) return false;
    }
    return true;
}

void TRedMapa::CompruebaTodas() {
    TCacheCeldasRed& cache = TCacheCeldasRed::Global();
    for (int32_t i = 0; i < NumCeldas() && i < 256; ++i) {
        int32_t fallo = 0;
        CargaCelda(celdas[size_t(i)], i, false, fallo);
        for (int32_t s = 0; s < cache.num_slots; ++s) {
            TCacheCeldasRed::TSlot& slot = cache.slots[size_t(s)];
            if (slot.red && slot.celda == i) {
                if (slot.celda < slot.red->NumCeldas()) slot.red->LiberaCelda(slot.red->celdas[size_t(slot.celda)]);
                slot = TCacheCeldasRed::TSlot{};
                break;
            }
        }
    }
}

void TRedMapa::IniciaCrono() {
    crono = GetTickCountAdv();
}

uint32_t TRedMapa::TiempoCarga() const {
    // Unsigned subtraction, so the result holds when the counter wraps in between: from 0xFFFFFFF0
    // to 0x10 is 32.
    return GetTickCountAdv() - crono;
}

// ---- Visit marks ----

void TRedMapa::LiberaVisitas() {
    // Drops the marks of a search and leaves the decoded cells loaded.
    for (TCeldaRed& c : celdas)
        c.visitas.reset();
}

// Records a visit in one of two ways. On a main network with a given p, it notes at p that link l
// was used; otherwise, or when that note cannot be made, it marks node n itself. A negative n
// records nothing at all. The cell arguments are hints, checked before use.
void TRedMapa::CierraNodo(int32_t n, int32_t p, int32_t l, int32_t celda_n, int32_t celda_p) {
    if (n < 0) return;
    auto valida = [this](int32_t c, int32_t nodo) {
        return c >= 0 && c < NumCeldas() && nodo >= PrimerNodoCelda(c) && nodo <= celdas[size_t(c)].ultimo;
    };
    if (p >= 0 && principal) {
        const int32_t c = valida(celda_p, p) ? celda_p : BuscaCelda(p);
        if (c >= 0) {
            TCeldaRed& ce = celdas[size_t(c)];
            if (!ce.visitas) ce.visitas.reset(new (std::nothrow) TVisitasCelda());
            // One byte per node with one bit per link: link 3 sets 0x08. If the memory is not to
            // be had, the code goes on to the plain node mark below.
            if (ce.visitas && !ce.visitas->llegadas)
                ce.visitas->llegadas.reset(new (std::nothrow) uint8_t[size_t(NumNodosCelda(c))]());
            if (ce.visitas && ce.visitas->llegadas && l >= 0 && l <= 7) {
                ce.visitas->llegadas[size_t(p - PrimerNodoCelda(c))] |= uint8_t(1u << l);
                return;
            }
        }
    }
    const int32_t c = valida(celda_n, n) ? celda_n : BuscaCelda(n);
    if (c < 0) return;
    TCeldaRed& ce = celdas[size_t(c)];
    if (!ce.visitas) ce.visitas.reset(new (std::nothrow) TVisitasCelda());
    if (ce.visitas && !ce.visitas->nodos)
        ce.visitas->nodos.reset(new (std::nothrow) uint8_t[size_t(NumNodosCelda(c) / 8 + 1)]());
    // Here there is no other mark to fall back on, so the lack of memory ends the search with an
    // error instead of losing the visit silently.
    if (!ce.visitas || !ce.visitas->nodos) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
    const int32_t i = n - PrimerNodoCelda(c);
    // One bit per node: the node at place 13 of its cell is bit 5 of byte 1. A cell of 100 nodes
    // has 100 / 8 + 1 = 13 bytes.
    ce.visitas->nodos[size_t(i / 8)] |= uint8_t(1u << (i % 8));
}
