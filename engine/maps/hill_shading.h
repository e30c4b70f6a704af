// The DEM filters: they turn a 16-bit elevation tile into a picture, either hypsometric colours from the
// global ramp (graphics/color_ramp.h) darkened or lightened by hill shading, with optional contour lines,
// or a grey shading picture. The elevation model (maps/elevation_model.h) attaches one to its relief
// map's image; the raster cells ask it for the picture of each tile.
//
// Method: the slope term is the difference of two samples across the cell in the direction the setting
// "Sombreado_Todo_DEM" names, shifted so that about 256 m of ground per step scales it to one grey
// level: g = integer part of (resolution x scale), n = binary digits of g - 8 (n = -8 for g = 0); a
// difference is shifted right by n (left by -n when n < 0), by one less at a border row or column
// where the missing sample is the cell itself. Grey = 232 - d limited to 64..255; a colour channel is
// scaled by (232 - d, at least 10) / 256. All per-cell work is integer.
#pragma once

#include <cstdint>

#include "graphics/bitmap_filter.h"

// The settings the DEM filters read for each tile; equal settings make equal pictures of the same samples.
struct TAjustesDem {
    int paso = 0;             // "Salto_Color_Todo_DEM" as a 16-bit integer
    int direccion = 1;        // "Sombreado_Todo_DEM"
    bool curvas = false;      // "Pintar_Curvas_Nivel_DEM"
    bool sombra_mapas = true; // "DrawMapsShadingRelief"
    bool operator==(const TAjustesDem&) const = default;
};
TAjustesDem LeeAjustesDem();

// The common part of both DEM filters: how samples are read and levelled, and the two pictures. The
// owner (the elevation model) sets the three fields; the settings are read anew for each tile.
class TFiltroDibDemBase : public TFiltroDib {
public:
    // Grey levels of the shading.
    static constexpr int kGrisPlano = 232;
    static constexpr int kGrisMinimo = 64;
    // The colour factor without shading, and its floor with shading.
    static constexpr int kFactorSinSombra = 230;
    static constexpr int kFactorMinimo = 10;
    // Samples below this are taken as -1 (voids).
    static constexpr int kMuestraMinima = -9998;

    int BitsSalida(const TDibIG&) override { return 16; }
    bool SirveOriginal(int, int) override { return false; }

    // The sample as a signed 16-bit altitude, byte-swapped when the tile is big-endian.
    int Valor(uint16_t muestra) const;
    // The altitude rounded toward zero to the colour step; no-data is -1, and level 1 becomes 2.
    int Cuantiza(int altura, int paso) const;

    // The grey picture (8 bits, grey palette) and the colour picture (16 bits, 5-6-5). vecinos as for
    // TFiltroDib::Aplica.
    bool Sombras_Grises(const TDibIG& origen, TDibIG& destino, double escala) const;
    bool Colores_Sombras(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos, double escala) const;

    bool little_endian = true;
    int32_t resolucion = 0; // twice the model's mean cell size in metres
    int32_t nodata = -9999;
};

// Makes the colour picture for request kind 1 and the grey picture for any other.
class TFiltroDibDem : public TFiltroDibDemBase {
public:
    // Contour lines need the neighbouring tiles (not for the grey picture).
    bool NecesitaVecinos(int peticion) override;
    bool Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos, double escala,
                TPaintParams* parametros, int peticion, const TMatrizTransformacion* transformacion) override;
};

// Always the grey picture.
class TFiltroDibDemSombras : public TFiltroDibDemBase {
public:
    bool Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos, double escala,
                TPaintParams* parametros, int peticion, const TMatrizTransformacion* transformacion) override;
};
