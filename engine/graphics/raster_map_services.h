// What the image reader (image_format.h) asks of the raster maps, which sit above graphics: the list of
// map and image plug-ins (the readers and writers of JPEG, PNG, SVG and the map formats, chosen by the
// file's extension), the sources of the program's raster-map files and tiled rasters, the cell cache
// and the DEM9 decoder. The raster maps register one implementation when the engine library loads
// (maps/maps_hooks.cpp); until then, and for any service an implementation leaves out, the defaults
// below fail with a clear text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/large_bitmaps.h"

class TDibIG;
class TItemXML;
class TMonitorProc;

// The values the cell cache is made with, as the image reader passes them.
struct TParamsCacheCeldas {
    int32_t anchoCelda = 256;
    int32_t altoCelda = 256;
    uint8_t flag1 = 1;
    float factor = 0.75f;
    uint8_t flag2 = 1;
    uint8_t flag3 = 0;
    uint8_t flag4 = 0;
    int32_t valor = 0;
};

// Registered by the raster maps and used from any thread: implementations keep no per-call state
// outside the objects they return, which belong to the caller.
class TServiciosMapasRaster {
public:
    // The texts of the services no registered implementation provides.
    static constexpr const char* kSinPlugIns = "No image plug-ins are loaded";
    static constexpr const char* kSinMapasRaster = "Raster map files cannot be read: no raster map reader is loaded";
    static constexpr const char* kSinTiles = "Tiled rasters cannot be read: no tiled raster reader is loaded";
    static constexpr const char* kSinCache = "Large images cannot be paged: no cell cache is loaded";

    virtual ~TServiciosMapasRaster() = default;

    // ---- The plug-in list
    // True when a loaded plug-in reads the file (by its extension).
    virtual bool AceptaFicheroRaster(const TStringNomFitx& name);
    // Writes dib to name through the plug-in of its extension.
    virtual bool GuardaRaster(const TDibIG& dib, const TStringNomFitx& name, DString& error, TMonitorProc* monitor);
    // Waits (through monitor) for plug-ins still loading; true when it had to wait.
    virtual bool WaintUntillAllLoaded(TMonitorProc* monitor);
    // A new, unopened source served by the plug-ins (null with the reason in error when none).
    virtual std::unique_ptr<TVisorGrandesBitmaps> NuevoVisorPlugIn(DString& error);
    // Decodes a whole image held in memory with the plug-in of the extension (without the dot) into
    // target, top-down; false with the reason in error.
    virtual bool LeeImagenMemoria(const char* ext, const uint8_t* data, size_t length, TDibIG& target, DString& error);

    // ---- The raster maps' own readers
    virtual std::unique_ptr<TVisorGrandesBitmaps> NuevoVisorOrvandalFormat(DString& error);
    virtual std::unique_ptr<TVisorGrandesBitmaps> NuevoRasterTiles(DString& error);
    // Reads a tiled raster's description from an XML node instead of a file.
    virtual bool AbreRasterTilesXML(TVisorGrandesBitmaps& tiles, const TItemXML& node, const TStringNomFitx& name,
                                    DString& error);
    // A cell cache over source, which it takes on success; null (source left alone) with the reason
    // when none.
    virtual std::unique_ptr<TVisorGrandesBitmaps> NuevaCacheCeldas(std::unique_ptr<TVisorGrandesBitmaps>& source,
                                                                   const TParamsCacheCeldas& params, DString& error);
    // Fills a 128 x 128 16-bit bitmap from a DEM9 tile; 1 on success.
    virtual int DecodificaDEM9(const uint8_t* data, int32_t length, TDibIG& target);
};

// The registered services, or the failing defaults when none are registered.
TServiciosMapasRaster& ServiciosMapasRaster();
// Registers the raster maps' services (not owned; they must live as long as the engine library);
// null returns to the defaults.
void SetServiciosMapasRaster(TServiciosMapasRaster* services);
