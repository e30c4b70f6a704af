// TAltServer: a source of ground altitudes for points, asked by the elements that rest on the ground
// (ApoyaSuelo). The terrain layers implement it; the element base only calls it.
#pragma once

#include "geodesy/point.h"

class TAltServer {
public:
    virtual ~TAltServer() = default;
    // Writes the point's altitude when the elevation layers give one (above -9999) and answers whether
    // it did; nivel is the detail level used, which the source may raise.
    virtual bool GetAltitude(TPuntoCoord& punto, int& nivel) = 0;
};
