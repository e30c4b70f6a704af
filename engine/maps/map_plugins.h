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
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "graphics/large_bitmaps.h"
#include "graphics/raster_map_services.h"
#include "maps/format_plugins.h"
#include "maps/image_plugins.h"
#include "maps/plugin_records.h"
#include "model/dataset/file_types_table.h"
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

    // ---- What format plug-ins read and write (plugin_host.cpp) ----
    // Images (code 1, then elevation images, code 12); with escribe only a plug-in whose first code-1
    // entry of the extension has the write flag counts for code 1.
    bool AceptaFicheroImagen(const TStringNomFitx& fichero, bool escribe) const;
    bool AceptaFicheroDEM(const TStringNomFitx& fichero) const;
    bool AceptaFicheroDEMImagen(const TStringNomFitx& fichero) const;
    // Tracks and line layers (code 8), with the write rule of AceptaFicheroImagen.
    bool AceptaFicheroTipo(const TStringNomFitx& fichero, bool escribe) const;
    // Whether PNG images can be read: by the built-in reader or an image plug-in.
    bool HayPlugInPNG() const;
    // Entries for the open and save dialogs: each appends its pairs "description (*.ext)|*.ext" to
    // filtro and one plug-in type per entry to tabla. Maps take codes 2 and 11, images code 1, tracks
    // code 8 and waypoints code 9 (see the file for which entries each takes).
    void FiltrosMapas(TVecDatosSubtipo& tabla, DString& filtro) const;
    void FiltrosImagenes(TVecDatosSubtipo& tabla, DString& filtro, bool escribe) const;
    void FiltrosTracks(TVecDatosSubtipo& tabla, DString& filtro, bool escribe) const;
    void FiltrosWpts(TVecDatosSubtipo& tabla, DString& filtro, bool escribe) const;
    // GPS protocols: "description|name" for every one declared; the plug-in of a name (exact case) or null.
    void ListaProtocolos(std::vector<DString>& lista) const;
    TFormatMapaPlugIn* BuscaProtocolo(const char* nombre) const;

    // Opens file through the image plug-in of its extension ("/ftype=ext;" in the options chooses
    // another) into raster, whose size word and plug-in index the caller set; the parameter text
    // goes into params. The plug-in's answer, 0 with the reason in error.
    int32_t Abre_Raster(const TStringNomFitx& fichero, TRasterPlugIn& raster, TParamsPlugIn& params, DString& error,
                        const char* opciones, TMonitorProc* monitor);
    // Reads the zone (left, top, right, bottom) of an open raster at ancho x alto into target; ancho and
    // alto become the size delivered. A zone the plug-in answers with a file is read from it and, with a
    // destino path, moved there (movido tells). False with the reason in error.
    bool AbreZona(TRasterPlugIn& raster, int32_t izquierda, int32_t arriba, int32_t derecha, int32_t abajo,
                  int32_t& ancho, int32_t& alto, TDibIG& target, TMonitorProc* monitor, DString& error, double& escala,
                  const DString* destino, bool& movido, int8_t opcion);
    // Closes an open raster; its plug-in index becomes -1 in every case.
    void Cierra_Raster(TRasterPlugIn& raster);
    // The place a raster's plug-in names at a point (degrees); false with "Err1 ..." or "Err2 ..." in texto.
    bool Coords_a_Geocode(TRasterPlugIn* raster, double lon, double lat, DString& texto);
    // Lets the calibration plug-in (code 2) of a map file read its data into the request's callback.
    bool Read_Data(const TStringNomFitx& fichero, DString& error, TPeticionDatosPlugIn& peticion);
    // Writes dib through the first plug-in that can write the file's extension.
    bool Save_Raster(const TDibIG& dib, const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    int32_t Save_Raster_Create(const TStringNomFitx& fichero, TGuardaRasterPlugIn& registro, DString& error);
    int32_t Save_Raster_AddLines(TGuardaRasterPlugIn& registro, TFilasPlugIn& filas, TMonitorProc* monitor,
                                 DString& error);
    int32_t Save_Raster_Close(TGuardaRasterPlugIn& registro, bool fallo, TMonitorProc* monitor, DString& error);

    // The format plug-in of an index, or null (for the GPS wrappers and the tests).
    TFormatMapaPlugIn* Formato(int indice) const;

private:
    // The first format plug-in declaring the file's extension under the code, or -1; under the lock.
    int BuscaTipo(int32_t codigo, const TStringNomFitx& fichero) const;
    int BuscaExtension(int32_t codigo, const char* ext, bool escribe) const;
    // Appends the entries of a code the filter takes (plugin_host.cpp).
    void AnyadeFiltros(TVecDatosSubtipo& tabla, DString& filtro, int32_t codigo, int modo) const;

    std::vector<std::unique_ptr<TPlugInImagen>> plugIns;
    mutable std::shared_mutex formatos_lock_;
    std::atomic<int32_t> estado_carga_{kSinCargar};
    std::vector<std::unique_ptr<TFormatMapaPlugIn>> formatos_;
};

// A source served by a plug-in. Images of the built-in plug-ins (JPEG, PNG, SVG) are read into memory
// when opened (only the header is decoded then); the first zone read decodes the whole image, which is
// kept for later zones. Images of a format plug-in library are opened by the library and read zone by
// zone through it (plugin_raster_source.cpp), one zone at a time under the source's lock; the library
// may download through the source's download service. Owned by the image that holds it.
class TVisorPlugInRasters : public TVisorGrandesBitmaps {
public:
    // Largest file read into memory.
    static constexpr int64_t kBytesFicheroMax = int64_t(512) << 20;
    // The user agent of the download service until the plug-in names its own.
    static constexpr const char* kAgenteDescarga =
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)";

    explicit TVisorPlugInRasters(TListaMapasPlugIn& list);
    ~TVisorPlugInRasters() override;

    void Cierra() override;
    // Opening again with the same name and options keeps what is open.
    bool Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
              TMonitorProc* monitor) override;
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override;
    bool CabeEnMemoria() override;
    int Bits_Per_Pixel() override;
    // A library raster's extra data is its calibration text.
    bool Lee_Datos_Extra(DString& text, DString& error) override;
    // A library raster that asks for the cell cache is paged in the cells it names.
    bool GetPaginacion(TPaginacionRaster& out) override;
    int MemoriaUsada() override;
    int GetNumLevels() override;

    // ---- Library rasters
    // Whether a format plug-in library serves the open image.
    bool DeLibreria() const { return abierto_; }
    // The cell cache the plug-in asks for: false when it asks for none ("cache_it"); otherwise the
    // cache values and the pixel format taken.
    bool ParametrosCache(bool& multithread, double& calidad, int32_t& ancho_celda, int32_t& alto_celda, bool& barritas,
                         bool& corta_borde, int32_t& reservado, bool& disco, bool& errores_dib);
    // True when the plug-in's parameters name a copyright.
    bool Copyright() const;
    // Appends the plug-in's layer scales; false when it gave none.
    bool EscalasCapas(std::vector<double>& escalas) const;
    // The place the plug-in names at a point (degrees).
    bool Localizacion(double lon, double lat, DString& texto);
    const TParamsPlugIn& Parametros() const { return params_; }
    TRasterPlugIn& Handle() { return raster_; }
    // The user agent of the download service.
    DString Agente() const;

private:
    bool AbreLibreria(const TStringNomFitx& name, DString& error, const char* options, TMonitorProc* monitor);
    bool LeeZonaLibreria(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params);
    void CierraLibreria();

    TListaMapasPlugIn& lista;
    TPlugInImagen* plugIn = nullptr;
    std::vector<uint8_t> datos;
    TStringNomFitx nombreAbierto;
    DString opcionesAbiertas;
    std::unique_ptr<TDibIG> decodificada;
    int32_t bits = 0;

    TRasterPlugIn raster_{};
    TParamsPlugIn params_;
    std::timed_mutex lock_;
    bool abierto_ = false;
    struct TDescarga;
    std::unique_ptr<TDescarga> descarga_;
};

// Reads a whole file (plain, zip member, pack member) into data, growing only as its bytes really
// arrive; false with a text when it cannot be read or holds more than limit bytes.
bool LeeFicheroImagen(const TStringNomFitx& name, std::vector<uint8_t>& data, int64_t limit, DString& error,
                      TMonitorProc* monitor);
