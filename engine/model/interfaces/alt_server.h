// TAltServer: a source of ground altitudes for points, asked by the elements that rest on the ground
// (ApoyaSuelo), the 3D zoom and the terrain drawing. The viewer answers over the relief layers
// (viewer/altitude_service.cpp) and a relief layer answers for itself; the element base only calls it.
// The operations beyond GetAltitude answer "no data" here, so a source that has only point altitudes
// needs to give nothing else.
#pragma once

#include <cstdint>

#include "geodesy/point.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"

class TDibIG;
struct TMatriz3;

class TAltServer {
public:
    virtual ~TAltServer() = default;
    // Writes the point's altitude when the elevation layers give one (above -9999) and answers whether
    // it did; the point is left as it was otherwise. pendiente is raised above 0 when a needed cell of
    // the elevation data is still being loaded: callers start it at 0 and ask again 3000 ms later when
    // it is not 0.
    virtual bool GetAltitude(TPuntoCoord& punto, int& pendiente) = 0;
    // Whether altitudes can be answered at all.
    virtual bool HasAltitudeData() { return false; }
    // The altitude of a point in the view's projection, written into its z.
    virtual bool FillAltitude(vector3D& /*punto*/, int /*ignorado*/, int* /*pendiente*/) { return false; }
    // The geographic point and altitude under a screen point.
    virtual bool GetAltitudeAtScreenPoint(const TPointIG& /*pantalla*/, TPuntoCoord& /*out*/) { return false; }
    // A 16-bit altitude image of a screen-aligned area (matriz takes its pixels to projected
    // coordinates); reintento is 0 when complete, else the tick after which to ask again.
    virtual bool GetReliefImage(TDibIG& /*imagen*/, const TMatriz3& /*matriz*/, int /*ancho*/, int /*alto*/,
                                int /*paso*/, int /*desplazamiento*/, uint32_t& /*reintento*/, int& /*espaciado*/) {
        return false;
    }
    // Altitudes of packed terrain vertices (3 bytes each: two 12-bit coordinates) within a time budget;
    // reintento 0 complete, 2 call again at once, else the tick after which to ask again.
    virtual bool FillMeshAltitudes(int /*cuantos*/, const uint8_t* /*vertices*/, int16_t* /*alturas*/,
                                   const TMatriz3& /*matriz*/, uint16_t /*proyeccion*/, int /*inferior*/,
                                   int /*superior*/, int /*desplazamiento*/, uint32_t& /*reintento*/) {
        return false;
    }
};
