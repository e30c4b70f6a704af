// What the raster tests share: the stand-in raster source they derive from (w x h pixels, a negative h
// is top-down, of the given depth, never small enough to be loaded whole, opened by any name; a test gives
// it its zone reads), and the fixture that gives each test an empty program cell cache with room to spare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/large_bitmaps.h"
#include "maps/raster_cache.h"
#include "settings/config.h"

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

// Each test starts and ends with an empty cell cache of 400 MB that sees plenty of free memory and keeps
// no downloaded tiles on disk.
class CacheRasterPrueba : public ::testing::Test {
protected:
    static uint64_t MemoriaHolgada() { return uint64_t(1) << 34; }
    void SetUp() override {
        CierraCacheRaster();
        SetMemoriaLibreCacheRaster(&MemoriaHolgada);
        Config().Maximum_MegaRAM_Cache_Maps_v25 = 400;
        Config().use_cache_webmaps = false;
    }
    void TearDown() override {
        CierraCacheRaster();
        SetMemoriaLibreCacheRaster(nullptr);
        Config().Maximum_MegaRAM_Cache_Maps_v25.ResetValor();
        Config().use_cache_webmaps.ResetValor();
    }
};
