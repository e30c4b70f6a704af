// The colour ramp TColorVariableParams: a number (a speed, an altitude, any field value) to a colour
// through sorted colour stops blended linearly. The map viewer sets one on the tracks it colours by a
// field; the track painter asks it for the colour of each point. Only the presets and the lookup that
// painting needs are here; the ramp files and the integer tables belong to the terrain colouring.
#pragma once

#include <mutex>
#include <vector>

#include "graphics/color.h"

// Owned by whoever made it (the map viewer for track colouring); any thread: changes and lookups run
// under the ramp's own lock.
class TColorVariableParams {
public:
    // One stop: its colour and its value, which is either fixed or follows the range.
    struct TColorDeg {
        TColorIG color;
        double valor_fijo = 0.0;
        double valor_calculado = 0.0;
        bool fijo = false;
        double Clave() const { return fijo ? valor_fijo : valor_calculado; }
    };

    // Starts as the rainbow ramp, without a range.
    TColorVariableParams() { SetArcoIris(); }
    virtual ~TColorVariableParams() = default;

    // Presets (the range is not touched): blue, cyan, green, yellow, orange, red at 1..6; blue to red with
    // cyan and yellow fixed at 0; red to green with yellow fixed at 0.
    void SetArcoIris();
    void SetAzulRojo();
    void SetRojoVerde();
    // The range, in either order: the free end stops take its ends and the free inner stops are spread
    // evenly between their fixed neighbours.
    void SetRango(double a, double b);
    // The colour of a value: blended between the two stops around it, the end stops' colours outside;
    // black without at least two stops.
    TColorIG ColorDeValor(double valor) const;
    int NumColores() const;

private:
    void Preset(const std::vector<TColorDeg>& paradas);
    mutable std::mutex bloqueo_;
    std::vector<TColorDeg> paradas_; // sorted by key
    double minimo_ = 0.0;
    double maximo_ = 0.0;
};
