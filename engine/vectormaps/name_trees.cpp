// Name trees and POI records of the address index (see name_trees.h). Every read is positioned and
// bounded by the file's size; a node or list that cannot be read ends that branch of the walk.
#include "vectormaps/name_trees.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/buffered_file.h"
#include "base/series_decoder.h"

namespace {

// Bits of a node's fixed part and of a child position.
constexpr int kBitsCaracter = 8;
constexpr int kBitsPosicionHijo = 26;
// Bytes of a node: the fixed part, and each child position present.
constexpr int kBytesNodo = 2;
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

bool LeeI32(TFicheroZVK& f, int32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

// Bytes of a packed list without a series.
int64_t LongitudEmpaquetada(const TreeIdx& tipo, int64_t cuenta) {
    return (tipo.BitsContador() + 1 + int64_t(tipo.BitsItem()) * cuenta + 7) / 8;
}

} // namespace

int64_t TamanyoFicheroIndice(TFicheroZVK& f) {
    const int64_t t = f.FileSize64();
    return t > 0 ? t : int64_t(f.FileSize());
}

bool SituaFicheroIndice(TFicheroZVK& f, int64_t pos) {
    if (f.Posicionate64(pos)) return true;
    return pos >= 0 && pos <= INT32_MAX && pos <= TamanyoFicheroIndice(f) && f.Posicionate(int32_t(pos));
}

DString TBusquedaArbol::Siguientes() const {
    DString t;
    for (const std::string& s : siguientes)
        t << s.c_str();
    t.SetCodepage(codepage);
    return t;
}

int64_t Lee_Lista(TstItem& e, TFicheroZVK& f, const TreeIdx& tipo, bool empaquetado, bool solo_tamanyo, bool volver,
                  int maximo) {
    if (solo_tamanyo && volver) throw DString("Bad call");
    const int64_t vuelta = f.PosActual64();
    if (volver) {
        if (e.pos_lista < 0 || !SituaFicheroIndice(f, e.pos_lista)) return -1;
    } else {
        e.pos_lista = vuelta;
    }
    const int64_t inicio = e.pos_lista;
    int64_t longitud = -1;
    if (!empaquetado) {
        uint16_t n = 0;
        if (!LeeU16(f, n)) return -1;
        longitud = 2 + int64_t(n) * 4;
        if (longitud - 2 > QuedanNameTrees(f)) return -1; // a count the file cannot hold
        e.cuenta = n;
        if (solo_tamanyo) return SituaFicheroIndice(f, inicio + longitud) ? longitud : -1;
        e.items.clear();
        const int k = std::min<int>(n, std::max(0, maximo));
        for (int i = 0; i < k; ++i) {
            int32_t v = 0;
            if (!LeeI32(f, v)) return -1;
            e.items.push_back(v);
        }
    } else {
        uint8_t cabeza[kLecturaLista];
        const int leidos = LeeHasta(f, inicio, cabeza, kLecturaLista);
        if (leidos <= 0) return -1;
        try {
            TDecodificadorSeries d(cabeza, leidos);
            const int32_t n = d.LeeBits(tipo.BitsContador());
            const bool serie = d.LeeBits(1) != 0;
            longitud = serie ? d.LeeBits(kBitsLongitudSerie) : LongitudEmpaquetada(tipo, n);
            if (inicio + longitud > TamanyoFicheroIndice(f)) return -1; // a list past the end of the file
            e.cuenta = uint16_t(n);
            if (!solo_tamanyo) {
                std::vector<uint8_t> todo;
                const uint8_t* datos = cabeza;
                int bytes = leidos;
                if (longitud > kLecturaLista) {
                    todo.resize(size_t(longitud + kMargenLista));
                    bytes = LeeHasta(f, inicio, todo.data(), int(todo.size()));
                    datos = todo.data();
                }
                TDecodificadorSeries t(datos, bytes);
                t.LeeBits(tipo.BitsContador());
                t.LeeBits(1);
                const int k = std::min<int>(n, std::max(0, maximo));
                e.items.clear();
                if (serie) {
                    t.LeeBits(kBitsLongitudSerie);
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
            }
        } catch (const char*) {
            return -1;
        }
    }
    if (volver)
        SituaFicheroIndice(f, vuelta);
    else
        SituaFicheroIndice(f, inicio + longitud);
    return longitud;
}

void TArbolNombres::Busca_Prefijo(const char* texto, TBusquedaArbol& b, bool empaquetado) {
    std::string p = texto ? texto : "";
    p += '*';
    Busca_Patron(p.c_str(), b, empaquetado);
}

void TArbolNombres::Busca_Patron(const char* patron, TBusquedaArbol& b, bool empaquetado) {
    int32_t r = -1;
    if (!LeeI32(b.fichero, r) || r < 0) {
        raiz = -1;
        return;
    }
    raiz = r;
    b.tamanyo = TamanyoFicheroIndice(b.fichero);
    patron_ = patron ? patron : "";
    longitud_patron = int(patron_.size());
    empaquetado_ = empaquetado;
    nodos_ = 0;
    Busca_En_Arbol(b, raiz, 0, 1, std::string(), 0);
}

void TArbolNombres::Busca_En_Arbol(TBusquedaArbol& b, int64_t nodo, int p, int d, const std::string& clave, int nivel) {
    if (++nodos_ > TBusquedaArbol::kMaxNodos || nivel > TBusquedaArbol::kMaxProfundidad) {
        b.danyado = true;
        return;
    }
    uint8_t bytes[kLecturaNodo] = {};
    const int leidos = LeeHasta(b.fichero, nodo, bytes, kLecturaNodo, b.tamanyo);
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
        if (menor) pos_menor = raiz + dec.LeeBits(kBitsPosicionHijo);
        if (mayor) pos_mayor = raiz + dec.LeeBits(kBitsPosicionHijo);
    } catch (const char*) {
        b.danyado = true;
        return;
    }
    tam += kBytesPorHijo * (int(menor) + int(mayor));
    const int64_t siguiente = nodo + tam;
    const char P = p < int(patron_.size()) ? patron_[size_t(p)] : '\0';

    TstItem entrada;
    bool con_lista = false;
    if (c == 0) {
        SituaFicheroIndice(b.fichero, siguiente);
        con_lista = Lee_Lista(entrada, b.fichero, b.tipo, empaquetado_, true, false, 0) >= 0;
        if (!con_lista) b.danyado = true;
    }
    // Equal child.
    if ((P == '?' || P == '*' || P == c) && c != 0 && P != '\0' && igual) {
        const std::string k = clave + char(c);
        if (P == '*') {
            if (d == longitud_patron) {
                std::string s(1, char(c));
                if (b.codepage == TFicheroZVK::kCpUtf8 && (uint8_t(c) & 0x80)) {
                    const int niveles = !(c & 0x20) ? 1 : !(c & 0x10) ? 2 : 3;
                    int64_t n = siguiente;
                    for (int i = 0; i < niveles; ++i) {
                        uint8_t h[kLecturaNodo] = {};
                        const int l = LeeHasta(b.fichero, n, h, kLecturaNodo, b.tamanyo);
                        if (l < kBytesNodo) break;
                        if ((h[0] & 0xC0) == 0x80) s += char(h[0]);
                        const bool m = h[1] & 0x02, M = h[1] & 0x04;
                        if (!(h[1] & 0x01)) break;
                        n += kBytesNodo + kBytesPorHijo * (int(m) + int(M));
                    }
                }
                b.siguientes.insert(s);
            }
            if (int(b.prefijos.size()) < b.limite) Busca_En_Arbol(b, siguiente, p, d + 1, k, nivel + 1);
        } else {
            Busca_En_Arbol(b, siguiente, p + 1, d + 1, k, nivel + 1);
        }
    }
    // Key end.
    if (c == 0 && con_lista && (P == '\0' || P == '*')) {
        b.total += entrada.cuenta;
        entrada.clave = clave.c_str();
        entrada.clave.SetCodepage(b.codepage);
        if (Lee_Lista(entrada, b.fichero, b.tipo, empaquetado_, false, true, TstItem::kMaxItems) < 0) {
            b.danyado = true;
        } else if (d > longitud_patron) {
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
    if (d > longitud_patron && int(b.prefijos.size()) >= b.limite) return;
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
