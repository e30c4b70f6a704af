// Decoded records of a road network cell, read in place: node header words, link entries in full
// (8 bytes) and compact (4 bytes) form, and 8-byte edge records. The cell decoders lay them out and
// check them (network_cells.cpp); everything here trusts that check.
//
// Node header (uint32): bits 0-13 x grid, 14-27 y grid, 28-30 link count, 31 compact form.
// Full link:    int32 target id (0 when external) | uint16 link word: 0-11 edge index, 12 open,
//               13 external | uint16 turn word: bits 2m,2m+1 for arriving through link m.
// Compact link: uint32: 0-17 signed index difference, 18-29 edge index, 30 open.
// Edge record:  byte 0: 0-4 speed code (5 km/h steps), 5-7 road class | bytes 1-3 edge id |
//               bytes 4-5 length mantissa | byte 6: 0-1 length exponent, 2 main road, 3 restricted,
//               4-5 connector, 6-7 road level | byte 7 traffic index.
#pragma once

#include <cstdint>

#include "base/byte_order.h"

namespace red {

constexpr uint32_t kBitCompacto = 0x80000000u;
constexpr int32_t kTamCabecera = 4;
constexpr int32_t kTamEnlaceCompleto = 8;
constexpr int32_t kTamEnlaceCompacto = 4;
constexpr int32_t kTamTramo = 8;
constexpr uint16_t kGiroTodos = 0xFFFF;       // every turn allowed
constexpr int32_t kMascaraIndice = 0x1FFFFFF; // node index bits of an id
constexpr int32_t kSinGeometria = 0xFFFFFF;   // edge id of an edge drawn as a straight line
// A names entry with this bit holds the lane code of the traffic arriving along its link, not a name.
constexpr uint32_t kBitNombreCarriles = 1u << 22;

inline uint32_t Cabecera(const uint8_t* nodo) {
    return LoadLE32(nodo);
}
inline int32_t NumEnlaces(const uint8_t* nodo) {
    return int32_t((Cabecera(nodo) >> 28) & 7);
}
inline bool EsCompacto(const uint8_t* nodo) {
    return (Cabecera(nodo) & kBitCompacto) != 0;
}
inline int32_t GridX(const uint8_t* nodo) {
    return int32_t(Cabecera(nodo) & 0x3FFF);
}
inline int32_t GridY(const uint8_t* nodo) {
    return int32_t((Cabecera(nodo) >> 14) & 0x3FFF);
}
// Bytes of a node record with this header.
inline int32_t TamNodo(uint32_t cabecera) {
    const int32_t n = int32_t((cabecera >> 28) & 7);
    return kTamCabecera + n * ((cabecera & kBitCompacto) ? kTamEnlaceCompacto : kTamEnlaceCompleto);
}

inline const uint8_t* Enlace(const uint8_t* nodo, int32_t l) {
    return nodo + kTamCabecera + l * (EsCompacto(nodo) ? kTamEnlaceCompacto : kTamEnlaceCompleto);
}
inline uint16_t PalabraGiro(const uint8_t* nodo, int32_t l) {
    return EsCompacto(nodo) ? kGiroTodos : LoadLE16(Enlace(nodo, l) + 6);
}
inline int32_t IndiceTramo(const uint8_t* nodo, int32_t l) {
    return EsCompacto(nodo) ? int32_t((LoadLE32(Enlace(nodo, l)) >> 18) & 0xFFF)
                            : int32_t(LoadLE16(Enlace(nodo, l) + 4) & 0xFFF);
}
inline bool Abierto(const uint8_t* nodo, int32_t l) {
    return EsCompacto(nodo) ? (LoadLE32(Enlace(nodo, l)) >> 30) & 1 : (LoadLE16(Enlace(nodo, l) + 4) >> 12) & 1;
}
inline bool Externo(const uint8_t* nodo, int32_t l) {
    return !EsCompacto(nodo) && ((LoadLE16(Enlace(nodo, l) + 4) >> 13) & 1);
}
// The 18-bit two's complement difference of a compact link.
inline int32_t DiferenciaCompacta(uint32_t v) {
    int32_t d = int32_t(v & 0x3FFFF);
    return (d & 0x20000) ? d - 0x40000 : d;
}
// Target id of link l of the node whose id is id_nodo.
inline int32_t Destino(const uint8_t* nodo, int32_t l, int32_t id_nodo) {
    if (EsCompacto(nodo)) return (id_nodo & kMascaraIndice) + DiferenciaCompacta(LoadLE32(Enlace(nodo, l)));
    return int32_t(LoadLE32(Enlace(nodo, l)));
}
// 3 when either link is negative; else bits 2a,2a+1 of link b's turn word.
inline int32_t ValorGiro(const uint8_t* nodo, int32_t a, int32_t b) {
    if (a < 0 || b < 0) return 3;
    return (PalabraGiro(nodo, b) >> (2 * a)) & 3;
}

// Edge records.
inline const uint8_t* Tramo(const uint8_t* tramos, int32_t i) {
    return tramos + i * kTamTramo;
}
inline int32_t Velocidad(const uint8_t* t) {
    return t[0] & 0x1F;
}
inline int32_t Clase(const uint8_t* t) {
    return (t[0] >> 5) & 7;
}
inline int32_t IdTramo(const uint8_t* t) {
    return int32_t(t[1] | (t[2] << 8) | (t[3] << 16));
}
inline int64_t Longitud(const uint8_t* t) {
    return int64_t(LoadLE16(t + 4)) << (t[6] & 3);
}
inline bool Principal(const uint8_t* t) {
    return (t[6] >> 2) & 1;
}
inline bool Restringido(const uint8_t* t) {
    return (t[6] >> 3) & 1;
}
inline int32_t Conector(const uint8_t* t) {
    return (t[6] >> 4) & 3;
}
inline int32_t Nivel(const uint8_t* t) {
    return (t[6] >> 6) & 3;
}
inline int32_t IndiceTrafico(const uint8_t* t) {
    return t[7];
}

// Writes a length in metres (truncated) as mantissa and exponent (0-3 halvings down to 0xFFFF or
// below); the other bits of the record stay.
inline void EscribeLongitud(uint8_t* t, double metros) {
    int64_t v = metros > 0 ? int64_t(metros) : 0;
    int e = 0;
    while (v > 0xFFFF && e < 3) {
        v >>= 1;
        ++e;
    }
    if (v > 0xFFFF) v = 0xFFFF;
    StoreLE16(t + 4, uint16_t(v));
    t[6] = uint8_t((t[6] & ~3) | e);
}

// Effective speed code of link l: 0 when not open; minus the override byte of its edge when there is
// one and it is not 0; else the edge's speed code.
inline int32_t VelocidadEfectiva(const uint8_t* nodo, int32_t l, const uint8_t* tramos, const int8_t* sobre) {
    if (!Abierto(nodo, l)) return 0;
    const int32_t e = IndiceTramo(nodo, l);
    if (sobre && sobre[e] != 0) return -sobre[e];
    return Velocidad(Tramo(tramos, e));
}

} // namespace red
