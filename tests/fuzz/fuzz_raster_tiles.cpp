// Feeds the tiled raster description reader (TRasterFileTilesMultLayer::Abre, the "*.rmapt" and
// "*.rtile" files of tiled maps): the input is the description file. A description that is read gives
// a name for every tile of its grid; the names and the listing of tile files stay within bounds; the
// cell pyramid over it is refused or has cells on every level.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "maps/map_tiles.h"
#include "maps/raster_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ruta = fuzz::WriteFile("set.rmapt", std::string(reinterpret_cast<const char*>(data), size));
    TRasterFileTilesMultLayer set;
    DString error;
    if (!set.Abre(TStringNomFitx(ruta.c_str()), error, 1, nullptr, nullptr)) {
        FUZZ_CHECK(set.niveles.Count() == 0, "a refused description kept levels");
        return 0;
    }
    FUZZ_CHECK(set.niveles.Count() > 0, "a description without levels was accepted");
    for (int i = 0; i < set.niveles.Count(); ++i) {
        const TRasterFileTiles& n = *set.niveles[set.niveles.Base() + i];
        FUZZ_CHECK(n.columnas >= 0 && n.filas >= 0, "a level has a negative grid");
        for (int c = 0; c < 3 && c < n.columnas; ++c)
            for (int f = 0; f < 3 && f < n.filas; ++f) {
                DString nombre;
                FUZZ_CHECK(n.Nombre_Tile(nombre, c, f, false), "a tile of the grid has no name");
                // A made name is parsed without harm; a tile it stands for lies on the level's grid of sizes.
                int c2 = -1, f2 = -1;
                TRectIGd r{};
                if (n.Tile_de_Nombre(nombre.c_str(), c2, f2, r))
                    FUZZ_CHECK(r.x2 - r.x1 == double(n.ancho_fichero), "a parsed tile has another width");
            }
    }
    // The set served through the cell cache: the pyramid over any size and cell size the description
    // gives is refused or sound.
    {
        auto fuente = std::make_unique<TRasterFileTilesMultLayer>();
        TPaginacionRaster p;
        if (fuente->Abre(TStringNomFitx(ruta.c_str()), error, 1, nullptr, nullptr)) fuente->GetPaginacion(p);
        TVisorOrvandalFormat_Cache cache(std::move(fuente), p.anchoCelda, p.altoCelda, false, 0.75f, false, false, 0,
                                         0);
        if (cache.Abre(TStringNomFitx(ruta.c_str()), error, 1, "/forcetiles", nullptr)) {
            FUZZ_CHECK(cache.GetNumLevels() >= 1 && cache.GetNumLevels() <= 64, "a pyramid of no or too many levels");
            for (const auto& nivel : cache.Niveles())
                FUZZ_CHECK(nivel->columnas >= 1 && nivel->filas >= 1, "a pyramid level without cells");
        }
    }
    std::vector<DString> lista;
    set.Lista_Ficheros(lista, true, nullptr);
    FUZZ_CHECK(lista.size() <= size_t(TRasterFileTilesMultLayer::kMaxFicherosLista) * 64,
               "the listing went past its limit");
    return 0;
}
