// Drawing one decoded cell (TDibVect::Pinta, vector_drawing.cpp) for the vector map repaint
// (vector_map_repaint.cpp): visibility and projection once per view, then areas, casings and outlines in
// pass 0 and lines, point objects, tunnel mouths, street names and one-way arrows in pass 1, each in the
// style of its layer. The same code serves flat views and perspective ones: points go through the
// context's projection, so a perspective view gets its lines and areas in screen space too.
//
// Files: vector_drawing.h (this: paint parameters, tunnel mouths, the per-cell drawing data),
// vector_drawing.cpp (the paint), vector_labels.* (the street-name strip), vector_queries.cpp (the
// queries of a cell, which share the direction table kept here).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/gdi_objects.h"
#include "graphics/screen_types.h"
#include "vectormaps/vector_labels.h"

class IDC;
class IDCcoord;
class TCapaPolilineas;
class TDibVect;
class TStackBocaTunel;
struct TMatriz3;

// What the repaint hands the drawing of one cell for one pass.
struct TParamsPintaCelda {
    // The single-pass switch: 1 areas only, 2 lines plus the areas of layers with area flags.
    static constexpr int kSoloAreas = 1;
    static constexpr int kAreasMarcadas = 2;

    TRectIG cliente;                                               // the clip (client) rectangle
    double vista_x0 = 0, vista_y0 = 0, vista_x1 = 0, vista_y1 = 0; // view extent in map units
    int pasada = 0;       // 0 areas, casings and outlines; 1 lines, points, names
    int una_pasada = 0;   // the context's single-pass switch
    float escala = 0.0f;  // pixels per map unit at the cell (1 / ground distance per pixel)
    int32_t codepage = 0; // of the map's texts
    int32_t nivel = 0;
    uint16_t codigo_proyeccion = 0;
    float detalle = 1.0f; // the layer scale test runs at the view scale times this
    float detalle_inverso = 1.0f;
    int nivel_detalle = 0;
    uint8_t contorno = 0; // forces area outlines
    int32_t union_trapecios = 0;
    int estilo = 0; // night vision ("Vision_Nocturna") as the repaint read it
    int fila_horizonte = 0;
    int flags_areas = 0;               // bit 0 skips area fills, bit 1 halves opaque translucent fills
    bool moviendo = false;             // the view is moving: no names or arrows
    TStackBocaTunel* bocas = nullptr;  // pass 1 only
    int* caras = nullptr;              // building faces drawn in this frame (the OpenGL path)
    const TMatriz3* a_vista = nullptr; // map units to view units when the view shows another projection
};

// The mouths of the tunnels drawn in one repaint: recorded by the cells of pass 1, drawn once after all
// cells so that mouths shared by two cells are seen once. One per vector map; UI thread.
class TStackBocaTunel {
public:
    static constexpr int kMaxBocas = 20; // lines add mouths while no more than this many are recorded

    struct TPointBocaTunel {
        int32_t x = 0;
        int32_t y = 0;
        float angulo = 0.0f; // radians
    };

    void Reinicia() { bocas.clear(); }
    // Records the mouths at both ends of one tunnel line (those inside the client rectangle).
    void Anyade(const TPointIG* puntos, int n, const TRectIG& cliente);
    // Draws and forgets the recorded mouths; two equal consecutive mouths (one tunnel ending where the next
    // begins) are both left out. Answers the number of mouths drawn (or that would be, without picture).
    int Pinta(IDC& dc);
    int Num() const { return int(bocas.size()); }

private:
    std::vector<TPointBocaTunel> bocas;
};

// The pen a line is drawn with in one pass.
struct TPlumaLinea {
    bool dibuja = false;
    TColorIG color;
    TColorIG relleno; // the brush of double lines and tunnels
    int ancho = 1;    // pen width (odd)
    int estilo = 0;
};

// The drawing data a cell keeps between paints (made on the first paint, freed with the cell).
struct TDatosDibujoCelda {
    std::vector<TPointIG> pantalla;  // projected point j of an object at its first point + j
    std::vector<uint8_t> visible;    // per object: 0 hidden, 1 visible
    std::vector<uint8_t> proyectado; // per point: 1 when its projection succeeded
    int32_t rejilla[4] = {};         // view rectangle in grid units (x0, y0, x1, y1)
    bool preparado = false;          // visibility computed for the current view
    TTiraNombre tira;
    std::vector<uint32_t> colores_paredes; // one per wall of every object with walls
    int8_t paredes_noche = -1;             // the palette they were made for: 0 day, 1 night, -1 not known
    std::vector<uint8_t> direcciones;      // the query direction table (vector_queries.cpp)
    // The ground height of every point (metres), asked of the context's elevation service in the OpenGL
    // path; empty until it answered. While the service is still loading, not asked again before the tick
    // suelo_no_antes.
    std::vector<int16_t> alturas_suelo;
    uint32_t suelo_no_antes = 0;
    static constexpr uint32_t kEsperaSueloMs = 3000;
    // The mean ground height of n points from the first one (0 without heights).
    double SueloMedio(int32_t primero, int32_t n) const;
    double Suelo(int32_t punto) const {
        return size_t(punto) < alturas_suelo.size() ? double(alturas_suelo[size_t(punto)]) : 0.0;
    }
};

namespace dibujo_vectorial {

// The detail factor of the layer scale test: 1; in perspective, the object count x 0.0002 above 5000
// objects; doubled while the view moves.
float FactorDetalle(int32_t objetos, bool perspectiva, bool moviendo);
// Asks the context's elevation service (IDCcoord::altServer) for the ground height of every point of the
// cell once, in view units (a_vista takes map units there; null when they are the same): spot heights and
// contour lines (types 63, 1061 and 1062) whose name is a number stand at that height. While the service
// says a cell of its data is still loading, nothing is kept and the question waits kEsperaSueloMs.
void PideAlturasSuelo(TDibVect& celda, IDCcoord& dc, const TMatriz3* a_vista, uint32_t ahora);
// The pen of a line of a layer style in a pass (width from the style's ground width at the pixels per
// map unit, or 1 in perspective; never below the odd minimum width).
TPlumaLinea PlumaLinea(const TCapaPolilineas* capa, bool tunel, int pasada, bool plano, float pixels_por_unidad);

} // namespace dibujo_vectorial
