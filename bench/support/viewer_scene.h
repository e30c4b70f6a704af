// What the map-view benchmarks share: the shipped datum table of the build's data folder (ORVAN_DATA_DIR,
// defined for them by bench/CMakeLists.txt), points given in degrees, Monaco's harbour and the 16-bit
// picture a viewer paints into.
#pragma once

#include <cstdio>

#include "base/dstring.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"

namespace bench_viewer {

// Loads the datum table once.
inline void Carga_Tabla_Datums() {
    if (ListaDatums().Numero() > 0) return;
    DString error;
    if (!ListaDatums().Lee(error, ORVAN_DATA_DIR)) std::fprintf(stderr, "datum table: %s\n", error.c_str());
}

inline TPuntoCoord Grados(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

inline const TPuntoCoord kMonaco = Grados(7.4246, 43.7347);

// A 16-bit picture of w x h pixels and the device context that draws into it (RepintateI's target).
struct Destino {
    TImagenIG imagen;
    IDC dc;
    Destino(int w, int h) {
        imagen.CreaCompatible(w, -h, 16);
        dc.Set_hDC(imagen.RetornaHDC());
        dc.width = float(w);
        dc.height = float(h);
    }
};

} // namespace bench_viewer
