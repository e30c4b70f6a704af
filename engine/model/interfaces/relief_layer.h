// TCapaRelieve: what the relief set (TRelieves, model/dataset/loaded_elements.h) asks of one relief
// layer. The relief layer of the raster maps (TRelieve, maps/relief.h) implements it over its
// elevation model; the model only calls it.
#pragma once

#include "geodesy/point.h"
#include "geodesy/rect_coord.h"

class TCapaRelieve {
public:
    virtual ~TCapaRelieve() = default;
    // The altitude at a place (interpolation mode as the elevation model's), the default where the
    // layer has none; niveles, when given, receives how many pyramid levels the read went coarser.
    virtual float AlturaEn(const TPuntoCoord& lugar, float defecto, int modo = 0, int* niveles = nullptr) = 0;
    // Whether the layer has data at the place; modo 1 widens its extent by one cell, bandera also
    // refuses a no-data sample.
    virtual bool TieneDatosEn(const TPuntoCoord& lugar, int modo, bool bandera) = 0;
    // The lowest and highest altitude inside a rectangle; false without data.
    virtual bool RangoAlturas(float& minimo, float& maximo, const TRectCoord& zona) = 0;
    // The mean cell size in metres; 0 for a layer without elevation data.
    virtual float TamanyoCelda() const = 0;
    virtual bool TieneModelo() const = 0;
    // Has the layer's pictures made again with the current colour ramp and settings.
    virtual void RefrescaRelieve() = 0;
};
