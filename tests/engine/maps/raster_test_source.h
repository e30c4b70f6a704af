// The stand-in raster source the raster tests derive from: w x h pixels (a negative h is top-down) of the
// given depth, never small enough to be loaded whole, opened by any name. A test gives it its zone reads.
#pragma once

#include "graphics/large_bitmaps.h"

class FuenteRasterPrueba : public TVisorGrandesBitmaps {
public:
    FuenteRasterPrueba(int w, int h, int bits = 24) : bits_prueba(bits) {
        ancho = w;
        alto = h;
    }
    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    bool CabeEnMemoria() override { return false; }
    int Bits_Per_Pixel() override { return bits_prueba; }

private:
    const int bits_prueba;
};
