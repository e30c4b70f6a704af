// TFiltroDib: the interface of the bitmap filters that turn a tile of one kind (16-bit elevations) into
// a picture. Bitmaps apply one to themselves (TDibIG::Aplica_Filtro); the raster cells ask it for the
// picture of each tile. The DEM filters that implement it live with the terrain (maps/hill_shading.h).
#pragma once

class TDibIG;
class TPaintParams;
class TMatrizTransformacion;

// Request kinds of Aplica: the colour picture and the grey shading picture. Other kinds are the
// painting code's own and passed through.
inline constexpr int kFiltroPeticionColor = 1;
inline constexpr int kFiltroPeticionSombras = 2;

// Owned by whoever attached it (the elevation model for its relief map, or a raster cell for one
// picture). A filter is only read while it filters, so any thread that builds a tile may call it.
class TFiltroDib {
public:
    virtual ~TFiltroDib() = default;
    // The caller must hand Aplica the four neighbouring tiles.
    virtual bool NecesitaVecinos(int /*peticion*/) { return false; }
    // The caller must compute the tile's clipping outline (the transform of Aplica) first.
    virtual bool UsaPoligono(int /*peticion*/) { return false; }
    // Makes the picture of source into destination, which the filter (re)creates. vecinos: null or four
    // bitmaps (any may be null): the tile before the first row, after the last row, before the first
    // column, after the last column. escala: 1.0 at full resolution, 2^level for a pyramid level.
    // True when the destination was made.
    virtual bool Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos, double escala,
                        TPaintParams* parametros, int peticion, const TMatrizTransformacion* transformacion) = 0;
    // Bit depth of the picture made from this bitmap; 0: the filter does not apply to it.
    virtual int BitsSalida(const TDibIG& dib) = 0;
    // The unfiltered tile may stand in for the filtered one.
    virtual bool SirveOriginal(int /*peticion*/, int /*capa*/) { return true; }
};
