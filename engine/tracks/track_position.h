// Records of locating a position along a track or route: the leg-search record a line fills for one
// leg (TDatosPosicionTrack), an entry of the alert table a line keeps for the viewer
// (TEntradaTablaAux) and a planar line through a point (TLineaPlana). Plain values of the thread that
// asks.
#pragma once

#include <cstdint>

#include "geodesy/point.h"

class TBaliza;

// One leg search: what the caller asks (flags, limits, expectations) and what the line answers.
struct TDatosPosicionTrack {
    // Flags of the request.
    static constexpr uint32_t kBuscaPuntos = 0x01;    // search the points
    static constexpr uint32_t kBuscaEnlaces = 0x02;   // search the links between points
    static constexpr uint32_t kDaCercano = 0x04;      // give the nearest point
    static constexpr uint32_t kDaDistancia = 0x08;    // give the nearest point and the distance along the leg
    static constexpr uint32_t kDaRumboDelante = 0x10; // give the heading ahead

    int32_t primer_punto = 0;
    int32_t ultimo_punto = -1;
    uint16_t proyeccion = 0; // 0: the line's own stock projection
    uint32_t flags = 0;
    float distancia_maxima = -1.0f; // metres off the line
    float distancia_maxima_grados = -1.0f;
    float distancia_maxima2 = 0.0f;
    float distancia_delante = 100.0f; // look-ahead, metres
    float progreso_en_tramo = 0.0f;   // expected distance along the leg; -1.0 none
    uint32_t tick = 0;
    uint8_t bytes[2] = {0, 0};
    float rumbo = -1.0f; // heading to agree with, radians; negative none
    int32_t punto_encontrado = -1;
    int32_t enlace_encontrado = -1;
    int32_t palabras[2] = {-1, -1};
    TPuntoCoord cercano;             // out: the nearest point
    float distancia_en_tramo = 0.0f; // out: distance along the leg to the nearest point
    float rumbo_delante = -1.0f;     // out: heading ahead
    uint8_t rumbo_coincide = 1;      // out: cleared when a heading is given and no near point agrees
};

// One entry of a line's alert table: the alert point found for a kind and where along the line it lies.
struct TEntradaTablaAux {
    static constexpr int kEntradas = 6;
    // States.
    static constexpr int32_t kBuscar = 0;
    static constexpr int32_t kEncontrado = 1;
    static constexpr int32_t kNinguno = 2;
    // Point index values.
    static constexpr int32_t kSinCalcular = -1;
    static constexpr int32_t kNingunoCerca = -2;

    TBaliza* elemento = nullptr; // not owned
    float progreso = 0.0f;       // metres from the start of the line
    int32_t estado = kBuscar;
    int32_t indice_punto = kSinCalcular;
};

// A line in planar coordinates: an origin and a direction.
struct TLineaPlana {
    double x = 0.0, y = 0.0;
    double dx = 0.0, dy = 0.0;
    // Which side of the line a planar point lies on: -1, 0 or 1.
    int Lado(double px, double py) const {
        const double c = dx * (py - y) - dy * (px - x);
        return c > 0 ? 1 : (c < 0 ? -1 : 0);
    }
};
