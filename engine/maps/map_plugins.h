// The list of map and image plug-ins (TListaMapasPlugIn) and the large-image source they serve
// (TVisorPlugInRasters). The list is the raster maps' answer to what the image reader of graphics asks
// (graphics/raster_map_services.h): maps_hooks.cpp registers it when the engine library loads. It makes the
// sources of tiled raster sets (maps/map_tiles.h) and the readers of the program's own raster map files
// (maps/raster_format.h) with their packed elevation tiles (maps/dem9.h); the cell cache is not among its
// services yet, so it keeps the failing default of graphics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "graphics/large_bitmaps.h"
#include "graphics/raster_map_services.h"
#include "maps/format_plugins.h"
#include "maps/image_plugins.h"
#include "waypoints/waypoint_plugins.h"

// The one process-wide list, built at load with the built-in image plug-ins (JPEG, PNG, SVG); format
// plug-in libraries are added to it and removed under a lock, so any thread may use it.
class TListaMapasPlugIn : public TServiciosMapasRaster, public TLectorPlugInBalizas {
public:
    TListaMapasPlugIn();
    ~TListaMapasPlugIn() override;

    static TListaMapasPlugIn& Inst();

    // Images an image plug-in reads, and rasters a format plug-in declares (code 6).
    bool AceptaFicheroRaster(const TStringNomFitx& name) override;
    bool GuardaRaster(const TDibIG& dib, const TStringNomFitx& name, DString& error, TMonitorProc* monitor) override;
    // Sleeps through the monitor while the start-up scan is loading libraries; true when it slept. No
    // monitor, a finished scan or no scan started: false at once.
    bool WaintUntillAllLoaded(TMonitorProc* monitor) override;
    std::unique_ptr<TVisorGrandesBitmaps> NuevoVisorPlugIn(DString& error) override;
    bool LeeImagenMemoria(const char* ext, const uint8_t* data, size_t length, TDibIG& target, DString& error) override;
    // An unopened reader of the program's own raster map files.
    std::unique_ptr<TVisorGrandesBitmaps> NuevoVisorOrvandalFormat(DString& error) override;
    // Decodes a packed elevation tile into a 16-bit bitmap of the tile's size; 1 on success.
    int DecodificaDEM9(const uint8_t* data, int32_t length, TDibIG& target) override;
    // An unopened tiled raster set, and the reading of its description from a node (name: the file the
    // node came from, which the tile-name patterns are relative to).
    std::unique_ptr<TVisorGrandesBitmaps> NuevoRasterTiles(DString& error) override;
    bool AbreRasterTilesXML(TVisorGrandesBitmaps& tiles, const TItemXML& node, const TStringNomFitx& name,
                            DString& error) override;
    // The cached reader over source (maps/raster_cache.h): threaded (flag1), level bias (factor), disk
    // tile cache (flag2), clip to the image (flag4) and per-cell threads (valor).
    std::unique_ptr<TVisorGrandesBitmaps> NuevaCacheCeldas(std::unique_ptr<TVisorGrandesBitmaps>& source,
                                                           const TParamsCacheCeldas& params, DString& error) override;

    // The plug-in reading files of this extension, or null.
    TPlugInImagen* PlugInDe(const char* ext) const;

    // ---- Format plug-in libraries ----
    // Loads one library; its index among the format plug-ins, or -1 with the reason in error.
    int CargaPlugIn(const char* ruta, DString& error);
    // The index of the loaded library with this file name (letter case ignored), -1 when none.
    int BuscaPlugIn(const char* nombre) const;
    int NumFormatos() const;
    // Unloads every library.
    void DescargaTodos();

    // ---- Start-up scan of the program folder (format_plugins.cpp) ----
    // Load states of the scan.
    static constexpr int32_t kSinCargar = 0;
    static constexpr int32_t kCargando = 1;
    static constexpr int32_t kCargados = 2;
    // Unloads every library and scans the program folder again; error collects one line per library
    // that could not be loaded. Called once on the user-interface thread during start-up.
    void Init(DString& error);
    // The scan: removes a stale "OrvanPlugIn_PGN_CE" library, loads every "OrvanPlugIn_*" library of
    // the program folder, then marks the list loaded.
    void Init2(DString& error, TMonitorProc* monitor);
    // Loads every library matching the pattern (a path with "*") whose file name is not loaded yet,
    // appending "Error reading plugin: <name> <reason>\r\n" for each failure. The count of files met.
    int CargaFicheros(const TStringNomFitx& patron, DString& error, TMonitorProc* monitor);
    int32_t EstadoCarga() const { return estado_carga_.load(); }

    // Map files a format plug-in declares: calibrations (code 2) and vector maps (code 11).
    bool AceptaFicheroCalibracion(const TStringNomFitx& fichero) const;
    bool AceptaFicheroVectorial(const TStringNomFitx& fichero) const;
    // The sectioned IMP text of a calibration the plug-in of code 2 (else 1) reads; false with the reason.
    bool Lee_Calibracion(const TStringNomFitx& fichero, DString& calibracion, DString& error);

    // Waypoint files (code 9 of the declared file types).
    bool AceptaFichero(const TStringNomFitx& fichero) override;
    // The first of the plug-in's readers "OrvanPlugIn_Read_Data", "OrvanPlugIn_Read_Wpts2" and
    // "OrvanPlugIn_Read_Wpts" it exports, called with the path as given.
    bool Lee_Wpts(const TStringNomFitx& fichero, TPeticionDatosPlugIn& peticion, DString& wpts,
                  DString& error) override;

private:
    // The first format plug-in declaring the file's extension under the code, or -1; under the lock.
    int BuscaTipo(int32_t codigo, const TStringNomFitx& fichero) const;

    std::vector<std::unique_ptr<TPlugInImagen>> plugIns;
    mutable std::shared_mutex formatos_lock_;
    std::atomic<int32_t> estado_carga_{kSinCargar};
    std::vector<std::unique_ptr<TFormatMapaPlugIn>> formatos_;
};

// A source served by a plug-in. The file is read into memory when opened (only the header is
// decoded then); the first zone read decodes the whole image, which is kept for later zones. Not
// paged. Owned by the image that holds it; one thread at a time.
class TVisorPlugInRasters : public TVisorGrandesBitmaps {
public:
    // Largest file read into memory.
    static constexpr int64_t kBytesFicheroMax = int64_t(512) << 20;

    explicit TVisorPlugInRasters(const TListaMapasPlugIn& list);
    ~TVisorPlugInRasters() override;

    void Cierra() override;
    // Opening again with the same name and options keeps what is open.
    bool Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
              TMonitorProc* monitor) override;
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override;
    int Bits_Per_Pixel() override { return bits; }
    int MemoriaUsada() override;

private:
    const TListaMapasPlugIn& lista;
    TPlugInImagen* plugIn = nullptr;
    std::vector<uint8_t> datos;
    TStringNomFitx nombreAbierto;
    DString opcionesAbiertas;
    std::unique_ptr<TDibIG> decodificada;
    int32_t bits = 0;
};

// Reads a whole file (plain, zip member, pack member) into data, growing only as its bytes really
// arrive; false with a text when it cannot be read or holds more than limit bytes.
bool LeeFicheroImagen(const TStringNomFitx& name, std::vector<uint8_t>& data, int64_t limit, DString& error,
                      TMonitorProc* monitor);
