// Geographic rectangles: the general TRectCoord (corners in UTM, degrees or a projection), the
// single-precision TRectCoordF and the fixed-point TRectCoordI used for fast tests over many points.
// Plain values without locking; extents of data objects, maps, views and search areas.
#pragma once

#include <cstdint>

#include "geodesy/point.h"
#include "graphics/vector_math.h"

struct TRectIGd;

// A rectangle of two extended corners; corner 1 holds the lowest x, y and altitude, corner 2 the
// highest. Geographic handling applies when corner 1 is not UTM or the corners' zones differ by more
// than 2; otherwise UTM handling.
class TRectCoord {
public:
    TPuntoCoordE esquina1;
    TPuntoCoordE esquina2;
    int32_t estado = 0; // 0 = empty (the next Incrementa starts afresh), 1 = set

    TRectCoord() = default;
    // Corners from two points (degrees, clamped latitudes), set, not ordered.
    TRectCoord(const TPuntoCoord& a, const TPuntoCoord& b);

    bool Rellenado() const { return estado != 0; }
    void Vacia() { estado = 0; }
    void Mundo();
    // Grows the rectangle by a point; a margin of 0.1 m or more turns it into UTM.
    void Incrementa(const TPuntoCoord& p, double margen = 0.0, bool plausible = true);
    void Incrementa(const TPuntoCoordE& p, double margen = 0.0, bool plausible = true);
    int32_t Incrementa_Rect(const TRectCoord& otro);
    bool Incrementa_RectI(const struct TRectCoordI& r);
    bool Contiene(const TPuntoCoord& p) const;
    bool Intersecta(const TRectCoord& otro) const;
    void Normaliza();
    bool Centro(TPuntoCoord& p) const;
    double Ancho_Metros() const;
    double Alto_Metros() const;
    double Lado_Mayor() const;
    bool Es_Pequenyo() const;
    double Rango_Altitud() const;
    void Incrementa_Margen(float metros);
    void Cambia_Sistema(int desde, int hasta);
    void Limita_Latitudes(double minimo, double maximo);
    void Limita_Longitudes(double minimo, double maximo);
    void Obten_Grados(double& x1, double& y1, double& x2, double& y2) const;
    void Obten_Grados_Rec(TRectIGd& r) const;
    void Asigna_Grados(double x1, double y1, double x2, double y2);
    void A_RectIGd(TRectIGd& r) const;
    void Esquinas(TPuntoCoord out[4]) const;
    TPuntoCoord Esquina_SO() const;
    TPuntoCoord Esquina_NE() const;
    TPuntoCoord Esquina_NO() const;
    TPuntoCoord Esquina_SE() const;
    TPuntoCoord Centro_Esquinas() const;
    bool Alguna_Esquina_Marcada() const { return false; }

private:
    bool Manejo_UTM() const;
};

// Rectangle of single-precision degrees (west, south, east, north); -1000 in all four = unset.
struct TRectCoordF {
    float x1 = -1000.0f;
    float y1 = -1000.0f;
    float x2 = -1000.0f;
    float y2 = -1000.0f;

    void Inicializa() { x1 = y1 = x2 = y2 = -1000.0f; }
    void Mundo() {
        x1 = -180.0f;
        y1 = -90.0f;
        x2 = 180.0f;
        y2 = 90.0f;
    }
    void De_RectCoord(const TRectCoord& r);
    bool Contiene(const TPuntoCoord& p, float margen) const;
    bool Puede_Cortar(const TPuntoCoord& a, const TPuntoCoord& b) const;
    struct TRectCoordI A_Enteros() const;
};

// Rectangle of fixed-point words (x1, y1, x2, y2); set while |y1| <= 0x3FFFFFFF.
struct TRectCoordI {
    int32_t x1 = 0;
    int32_t y1 = kLatitudNoRellenada;
    int32_t x2 = 0;
    int32_t y2 = kLatitudNoRellenada;

    void Inicializa() {
        x1 = 0;
        y1 = kLatitudNoRellenada;
        x2 = 0;
        y2 = kLatitudNoRellenada;
    }
    bool Rellenado() const { return y1 <= kLimiteRellenado - 1 && y1 >= -(kLimiteRellenado - 1); }
    void Incrementa(const TPuntoCoord& p);
    bool Contiene(const TPuntoCoord& p, int32_t margen) const;
    bool Intersecta(const TRectCoordI& o) const;
    bool Centro(TPuntoCoord& p) const;
    TPuntoCoord Esquina_1() const;
    TPuntoCoord Esquina_2() const;
};

// Corners of a rectangle of doubles (x1, x2, y1, y2) in the order 1 (x1, y1), 2 (x2, y1), 3 (x2, y2),
// 4 (x1, y2); the flag swaps the y values, for users whose y grows downward.
vector2D Esquina_1(const TRectIGd& r, bool invierte_y = false);
vector2D Esquina_2(const TRectIGd& r, bool invierte_y = false);
vector2D Esquina_3(const TRectIGd& r, bool invierte_y = false);
vector2D Esquina_4(const TRectIGd& r, bool invierte_y = false);
