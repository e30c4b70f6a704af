// Name trees and POI records of the address index (see name_trees.h). Every read is positioned and
// bounded by the file's size; a node or list that cannot be read ends that branch of the walk.
#include "vectormaps/name_trees.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/series_decoder.h"

namespace {

// Bits of a node's fixed part and of a child position.
constexpr int kBitsCaracter = 8;
constexpr int kBitsPosicionHijo = 26;
// Bytes of a node: the fixed part, and each child position present.
constexpr int kBytesNodo = 2;
// The fixed part takes 11 bits of its 2 bytes, so the 5 spare bits help hold the first 26-bit
// position: 11 + 26 = 37 bits fit in 5 bytes, and 11 + 52 = 63 bits in 8.
constexpr int kBytesPorHijo = 3;
// Bytes read for a node (the largest node).
constexpr int kLecturaNodo = 8;
// Bits of a packed list's series flag and length.
constexpr int kBitsLongitudSerie = 15;
// Bytes read at first for a packed list, and the margin added when it is longer.
constexpr int kLecturaLista = 120;
constexpr int kMargenLista = 10;

int64_t QuedanNameTrees(TFicheroZVK& f) {
    return TamanyoFicheroIndice(f) - f.PosActual64();
}

// Reads up to n bytes at the position; the count read (0 at or past the end).
// tam: the file's size when the caller knows it (asking the file costs system calls), else -1.
int LeeHasta(TFicheroZVK& f, int64_t pos, uint8_t* buffer, int n, int64_t tam = -1) {
    if (tam < 0) tam = TamanyoFicheroIndice(f);
    if (pos < 0 || pos >= tam) return 0;
    // A read that crosses the end of the file is shortened, not refused: with a size of 100,
    // asking for 8 bytes at 96 gives 4. Callers must compare the count with what they need.
    const int k = int(std::min<int64_t>(n, tam - pos));
    if (!SituaFicheroIndice(f, pos) || !f.LeeBytes(buffer, k)) return 0;
    return k;
}

bool LeeU16(TFicheroZVK& f, uint16_t& v) {
    uint8_t b[2];
    if (!f.LeeBytes(b, 2)) return false;
    v = uint16_t(b[0] | b[1] << 8);
    return true;
}

// Bytes of a packed list without a series.
int64_t LongitudEmpaquetada(const TreeIdx& tipo, int64_t cuenta) {
    // Adding 7 rounds up to whole bytes: 3 POIs take 14 + 1 + 90 = 105 bits, hence 14 bytes.
    return (tipo.BitsContador() + 1 + int64_t(tipo.BitsItem()) * cuenta + 7) / 8;
}

} // namespace

int64_t TamanyoFicheroIndice(TFicheroZVK& f) {
    const int64_t t = f.FileSize64();
    return t > 0 ? t : int64_t(f.FileSize());
}

bool SituaFicheroIndice(TFicheroZVK& f, int64_t pos) {
    if (f.Posicionate64(pos)) return true;
    // The 32-bit move is tried only when the position fits in it. A position equal to the size is
    // accepted, so stepping over a list that ends the file succeeds.
    return pos >= 0 && pos <= INT32_MAX && pos <= TamanyoFicheroIndice(f) && f.Posicionate(int32_t(pos));
}

DString TBusquedaArbol::Siguientes() const {
    DString t;
    for (const std::string& s : siguientes)
        t << s.c_str();
    t.SetCodepage(codepage);
    return t;
}

namespace {

// Positioned reads of one search: through the index's blocks when it has them, else from the file.
struct TLectura {
    TFicheroZVK& f;
    TCacheBloquesIndice* cache;
    int64_t tam;
    int Lee(int64_t pos, uint8_t* buffer, int n) const {
        return cache ? cache->Lee(f, pos, buffer, n) : LeeHasta(f, pos, buffer, n, tam);
    }
};

// Busca_Patron must have set b.tamanyo first: ListaEn checks list lengths against it.
TLectura Lectura(TBusquedaArbol& b) {
    return {b.fichero, b.cache, b.tamanyo};
}

// Reads the item list at inicio without moving the file; its length in bytes, -1 when it cannot be read.
int64_t ListaEn(TstItem& e, const TLectura& l, int64_t inicio, const TreeIdx& tipo, bool empaquetado, bool solo_tamanyo,
                int maximo) {
    // Noted before anything is read, so that a call that only measures the list leaves the entry
    // ready for a later read of its items.
    e.pos_lista = inicio;
    int64_t longitud = -1;
    if (!empaquetado) {
        uint8_t c[2];
        if (l.Lee(inicio, c, 2) != 2) return -1;
        const uint16_t n = uint16_t(c[0] | c[1] << 8);
        longitud = 2 + int64_t(n) * 4;
        if (inicio + longitud > l.tam) return -1; // a count the file cannot hold
        e.cuenta = n;
        if (solo_tamanyo) return longitud;
        e.items.clear();
        // maximo limits only the items kept; cuenta and the returned length still describe the
        // whole list, so a caller can step over it.
        const int k = std::min<int>(n, std::max(0, maximo));
        std::vector<uint8_t> v(size_t(k) * 4);
        if (k > 0 && l.Lee(inicio + 2, v.data(), int(v.size())) != int(v.size())) return -1;
        for (int i = 0; i < k; ++i) {
            const uint8_t* b = &v[size_t(i) * 4];
            e.items.push_back(
                int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24));
        }
        return longitud;
    }
    uint8_t cabeza[kLecturaLista];
    // One read covers the header and short lists: without a series, 31 POIs take 119 bytes and
    // fit, while 32 take 122 and need the second read below.
    const int leidos = l.Lee(inicio, cabeza, kLecturaLista);
    if (leidos <= 0) return -1;
    try {
        TDecodificadorSeries d(cabeza, leidos);
        const int32_t n = d.LeeBits(tipo.BitsContador());
        const bool serie = d.LeeBits(1) != 0;
        // The size of a series cannot be worked out from its count, so the list stores it right
        // after the flag.
        longitud = serie ? d.LeeBits(kBitsLongitudSerie) : LongitudEmpaquetada(tipo, n);
        if (inicio + longitud > l.tam) return -1; // a list past the end of the file
        e.cuenta = uint16_t(n);
        if (solo_tamanyo) return longitud;
        std::vector<uint8_t> todo;
        const uint8_t* datos = cabeza;
        int bytes = leidos;
        // The longer read starts again at the head of the list, which is why the second decoder
        // has to skip the count and the flag before it reaches the items. Near the end of the file
        // the margin may be cut, so bytes takes the count really read.
        if (longitud > kLecturaLista) {
            todo.resize(size_t(longitud + kMargenLista));
            bytes = l.Lee(inicio, todo.data(), int(todo.size()));
            datos = todo.data();
        }
        TDecodificadorSeries t(datos, bytes);
        t.LeeBits(tipo.BitsContador());
        t.LeeBits(1);
        const int k = std::min<int>(n, std::max(0, maximo));
        e.items.clear();
        if (serie) {
            t.LeeBits(kBitsLongitudSerie);
            // The whole series is decoded, then cut to the first k values. The buffer has at least
            // one element even for an empty list.
            std::vector<int32_t> v(size_t(std::max(n, 1)));
            TSerie s;
            s.values = v.data();
            s.n = n;
            t.Decodifica_Serie(s);
            e.items.assign(v.begin(), v.begin() + k);
        } else {
            for (int i = 0; i < k; ++i)
                e.items.push_back(t.LeeBits(tipo.BitsItem()));
        }
    } catch (const char*) {
        return -1;
    }
    return longitud;
}

} // namespace

int TCacheBloquesIndice::Lee(TFicheroZVK& f, int64_t pos, uint8_t* buffer, int n) {
    const int64_t tam = Tamanyo(f);
    if (n > kBloque) return LeeHasta(f, pos, buffer, n, tam);
    if (pos < 0 || pos >= tam || n <= 0) return 0;
    n = int(std::min<int64_t>(n, tam - pos));
    int copiados = 0;
    while (copiados < n) {
        // A request may straddle blocks: 8 bytes at 4090 take 6 from block 0 and 2 from block 1.
        // Each part is copied before the next call to Bloque, which may replace or move the block
        // that b points to.
        const int64_t p = pos + copiados;
        const TBloque* b = Bloque(f, p / kBloque);
        if (!b) break;
        const int64_t desde = p - b->numero * kBloque;
        const int k = int(std::min<int64_t>(n - copiados, int64_t(b->datos.size()) - desde));
        // A block cut short by the end of the file may have nothing at this offset; without this
        // exit the loop would never advance.
        if (k <= 0) break;
        std::memcpy(buffer + copiados, b->datos.data() + desde, size_t(k));
        copiados += k;
    }
    return copiados;
}

int64_t TCacheBloquesIndice::Tamanyo(TFicheroZVK& f) {
    if (tamanyo_ < 0) tamanyo_ = TamanyoFicheroIndice(f);
    return tamanyo_;
}

const TCacheBloquesIndice::TBloque* TCacheBloquesIndice::Bloque(TFicheroZVK& f, int64_t numero) {
    // The last block used is tried first, as consecutive reads often fall in the same one. The
    // size test matters because ultimo_ may point past the end after a failed read or after Vacia.
    if (ultimo_ < bloques_.size() && bloques_[ultimo_].numero == numero) {
        bloques_[ultimo_].sello = ++reloj_;
        return &bloques_[ultimo_];
    }
    for (size_t i = 0; i < bloques_.size(); ++i)
        if (bloques_[i].numero == numero) {
            ultimo_ = i;
            bloques_[i].sello = ++reloj_;
            return &bloques_[i];
        }
    // While there is room, i is the index of the block about to be appended; once full, it becomes
    // that of the block with the smallest sello, the one unused for longest.
    size_t i = bloques_.size();
    if (bloques_.size() >= size_t(kMaxBloques)) {
        i = 0;
        for (size_t k = 1; k < bloques_.size(); ++k)
            if (bloques_[k].sello < bloques_[i].sello) i = k;
    } else {
        bloques_.emplace_back();
    }
    TBloque& b = bloques_[i];
    // The slot matches no block number until its data is in. The buffer goes back to full size
    // because a reused block may have been shortened by an earlier read.
    b.numero = -1;
    b.datos.resize(kBloque);
    ++lecturas_;
    const int leidos = LeeHasta(f, numero * kBloque, b.datos.data(), kBloque, Tamanyo(f));
    if (leidos <= 0) {
        bloques_.erase(bloques_.begin() + ptrdiff_t(i));
        ultimo_ = bloques_.size();
        return nullptr;
    }
    // The size of datos tells Lee how many bytes are valid, which is fewer than kBloque in the
    // file's last block.
    b.datos.resize(size_t(leidos));
    b.numero = numero;
    b.sello = ++reloj_;
    ultimo_ = i;
    return &b;
}

// The file size and the read counter are kept; only the blocks are dropped.
void TCacheBloquesIndice::Vacia() {
    bloques_.clear();
    bloques_.shrink_to_fit();
    ultimo_ = 0;
}

int64_t Lee_Lista(TstItem& e, TFicheroZVK& f, const TreeIdx& tipo, bool empaquetado, bool solo_tamanyo, bool volver,
                  int maximo) {
    if (solo_tamanyo && volver) throw DString("Bad call");
    const int64_t vuelta = f.PosActual64();
    if (volver && (e.pos_lista < 0 || !SituaFicheroIndice(f, e.pos_lista))) return -1;
    const TLectura l{f, nullptr, TamanyoFicheroIndice(f)};
    const int64_t inicio = volver ? e.pos_lista : vuelta;
    const int64_t longitud = ListaEn(e, l, inicio, tipo, empaquetado, solo_tamanyo, maximo);
    if (longitud < 0) return -1;
    // The reads leave the file position anywhere, so it is set explicitly: back where it was with
    // volver, otherwise just after the list. When -1 is returned the position is not restored.
    if (!SituaFicheroIndice(f, volver ? vuelta : inicio + longitud)) return -1;
    return longitud;
}

void TArbolNombres::Busca_Prefijo(const char* texto, TBusquedaArbol& b, bool empaquetado) {
    std::string p = texto ? texto : "";
    // A null or empty text leaves just "*", which matches every key.
    p += '*';
    Busca_Patron(p.c_str(), b, empaquetado);
}

void TArbolNombres::Busca_Patron(const char* patron, TBusquedaArbol& b, bool empaquetado) {
    b.tamanyo = b.cache ? b.cache->Tamanyo(b.fichero) : TamanyoFicheroIndice(b.fichero);
    uint8_t c[4];
    // An unreadable root position is treated like an empty tree: the search finds nothing and
    // danyado stays unset.
    const int32_t r = Lectura(b).Lee(b.fichero.PosActual64(), c, 4) == 4 ? int32_t(LoadLE32(c)) : -1;
    if (r < 0) {
        raiz = -1;
        return;
    }
    raiz = r;
    patron_ = patron ? patron : "";
    // The length includes the "*", and depth d starts at 1. With "ab*" it is 3: key "ab" ends at d
    // = 3 and is exact, while "abc" ends at d = 4 and is a prefix result.
    longitud_patron = int(patron_.size());
    empaquetado_ = empaquetado;
    nodos_ = 0;
    Busca_En_Arbol(b, raiz, 0, 1, std::string(), 0);
}

// p is the place in the pattern, d the 1-based depth in the key, clave the bytes matched so far
// and nivel the recursion depth. nivel also grows on steps to lower and higher children, which
// leave d unchanged.
void TArbolNombres::Busca_En_Arbol(TBusquedaArbol& b, int64_t nodo, int p, int d, const std::string& clave, int nivel) {
    // A sound tree reaches each node once, and a node takes at least kBytesNodo bytes of the file: a walk
    // that visits more nodes than the file can hold has met a cycle.
    const int64_t max_nodos =
        std::min<int64_t>(TBusquedaArbol::kMaxNodos, std::max<int64_t>(b.tamanyo, 0) / kBytesNodo);
    if (++nodos_ > max_nodos || nivel > TBusquedaArbol::kMaxProfundidad) {
        b.danyado = true;
        return;
    }
    uint8_t bytes[kLecturaNodo] = {};
    const TLectura lectura = Lectura(b);
    const int leidos = lectura.Lee(nodo, bytes, kLecturaNodo);
    if (leidos < kBytesNodo) {
        b.danyado = true;
        return;
    }
    int8_t c = 0;
    bool igual = false, menor = false, mayor = false;
    int64_t pos_menor = -1, pos_mayor = -1;
    int tam = kBytesNodo;
    try {
        TDecodificadorSeries dec(bytes, leidos);
        c = int8_t(dec.LeeBits(kBitsCaracter));
        igual = dec.LeeBits(1) != 0;
        menor = dec.LeeBits(1) != 0;
        mayor = dec.LeeBits(1) != 0;
        // Stored positions are relative to the root. The lower one comes first and each exists
        // only with its flag, so the reading order cannot change.
        if (menor) pos_menor = raiz + dec.LeeBits(kBitsPosicionHijo);
        if (mayor) pos_mayor = raiz + dec.LeeBits(kBitsPosicionHijo);
    } catch (const char*) {
        b.danyado = true;
        return;
    }
    tam += kBytesPorHijo * (int(menor) + int(mayor));
    // What follows the node is its item list when the character is 0, otherwise its equal child.
    const int64_t siguiente = nodo + tam;
    const char P = p < int(patron_.size()) ? patron_[size_t(p)] : '\0';

    TstItem entrada;
    bool con_lista = false;
    if (c == 0) {
        // Only the count and position are taken here; the items are read further down, once the
        // pattern is known to accept the key.
        con_lista = ListaEn(entrada, lectura, siguiente, b.tipo, empaquetado_, true, 0) >= 0;
        if (!con_lista) b.danyado = true;
    }
    // Equal child.
    if ((P == '?' || P == '*' || P == c) && c != 0 && P != '\0' && igual) {
        const std::string k = clave + char(c);
        if (P == '*') {
            // At this depth the byte is the first one after the typed text, so it is offered as a
            // next character.
            if (d == longitud_patron) {
                std::string s(1, char(c));
                if (b.codepage == TFicheroZVK::kCpUtf8 && (uint8_t(c) & 0x80)) {
                    // The lead byte gives the number of continuation bytes: 0xC3 has bit 0x20
                    // clear, so 1; 0xE2 has it set and 0x10 clear, so 2; 0xF0 has both set, so 3.
                    const int niveles = !(c & 0x20) ? 1 : !(c & 0x10) ? 2 : 3;
                    int64_t n = siguiente;
                    for (int i = 0; i < niveles; ++i) {
                        uint8_t h[kLecturaNodo] = {};
                        const int l = lectura.Lee(n, h, kLecturaNodo);
                        if (l < kBytesNodo) break;
                        if ((h[0] & 0xC0) == 0x80) s += char(h[0]);
                        // The character fills the first byte, so the equal, lower and higher flags
                        // are bits 0, 1 and 2 of the second.
                        const bool m = h[1] & 0x02, M = h[1] & 0x04;
                        if (!(h[1] & 0x01)) break;
                        n += kBytesNodo + kBytesPorHijo * (int(m) + int(M));
                    }
                }
                b.siguientes.insert(s);
            }
            // p stays on the "*" so that it goes on matching the rest of the key; only d advances.
            if (int(b.prefijos.size()) < b.limite) Busca_En_Arbol(b, siguiente, p, d + 1, k, nivel + 1);
        } else {
            Busca_En_Arbol(b, siguiente, p + 1, d + 1, k, nivel + 1);
        }
    }
    // Key end.
    if (c == 0 && con_lista && (P == '\0' || P == '*')) {
        // Counted before the duplicate check, so total also includes keys that are then left out
        // of prefijos.
        b.total += entrada.cuenta;
        entrada.clave = clave.c_str();
        entrada.clave.SetCodepage(b.codepage);
        if (ListaEn(entrada, lectura, entrada.pos_lista, b.tipo, empaquetado_, false, TstItem::kMaxItems) < 0) {
            b.danyado = true;
        } else if (d > longitud_patron) {
            // Two prefix results with the same first item count as one, and the key met first
            // stays. Entries without items are never taken as repeated.
            const bool repetido =
                !entrada.items.empty() && std::any_of(b.prefijos.begin(), b.prefijos.end(), [&](const TstItem& o) {
                    return !o.items.empty() && o.items[0] == entrada.items[0];
                });
            if (!repetido) b.prefijos.push_back(entrada);
        } else {
            b.exactas.push_back(entrada);
            ++b.exactos;
        }
    }
    // The limit stops the walk only beyond the typed text. At shallower depths it goes on, so
    // exact keys and next characters are still gathered when prefijos is full.
    if (d > longitud_patron && int(b.prefijos.size()) >= b.limite) return;
    // Lower and higher children offer another byte for the same key position, so p, d and clave
    // pass unchanged. The comparison is signed, as in the tree: byte 0xC3 is -61 and sorts before
    // "a".
    if (menor && (P == '?' || P == '*' || int8_t(P) < c)) Busca_En_Arbol(b, pos_menor, p, d, clave, nivel + 1);
    if (mayor && (P == '?' || P == '*' || int8_t(P) > c)) Busca_En_Arbol(b, pos_mayor, p, d, clave, nivel + 1);
}

bool Lee_Registro(TRegistroPOI& r, TFicheroZVK& f, const TCodigoPuntosPOI& codigo, bool todos) {
    if (todos) {
        if (r.posicion < 0 || !SituaFicheroIndice(f, r.posicion)) return false;
    } else {
        r.posicion = f.PosActual64();
    }
    DString nombre;
    uint16_t largo = 0;
    // The stored name has one byte more than its length says, and both are checked against what is
    // left of the file before memory is taken.
    if (!LeeU16(f, largo) || int64_t(largo) + 1 > QuedanNameTrees(f)) return false;
    std::string t(size_t(largo) + 1, '\0');
    if (!f.LeeBytes(t.data(), int32_t(largo) + 1)) return false;
    r.nombre = t.c_str();
    uint16_t n = 0;
    if (!LeeU16(f, n)) return false;
    r.num_puntos = n;
    if (n == 0) return true;
    const int bx = codigo.bits_x, by = codigo.bits_y;
    if (bx < 0 || bx > 32 || by < 0 || by > 32) return false;
    const int64_t bytes = (int64_t(n) * (bx + by) + 7) / 8;
    if (bytes > QuedanNameTrees(f)) return false;
    std::vector<uint8_t> datos(size_t(bytes) + 4);
    if (!f.LeeBytes(datos.data(), int32_t(bytes))) return false;
    try {
        TDecodificadorSeries d(datos.data(), int32_t(bytes));
        const int k = todos ? n : 1;
        for (int i = 0; i < k; ++i) {
            const uint32_t x = uint32_t(d.LeeBits(bx));
            const uint32_t y = uint32_t(d.LeeBits(by));
            const int s = codigo.desplazamiento;
            TPuntoCoord p;
            // Shifting a 32-bit value by 32 or more is undefined, hence the zero. Unsigned
            // addition lets negative bases wrap correctly: base 1000, x 5 and shift 3 give 1040.
            p.lon = int32_t(uint32_t(codigo.base_lon) + (s >= 32 ? 0u : x << s));
            p.lat = int32_t(uint32_t(codigo.base_lat) + (s >= 32 ? 0u : y << s));
            if (todos) {
                if (i == 0 && !r.puntos.empty()) continue;
                r.puntos.push_back(p);
            } else if (r.puntos.empty()) {
                r.puntos.push_back(p);
            }
        }
    } catch (const char*) {
        return false;
    }
    return true;
}
