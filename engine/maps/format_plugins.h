// Format plug-in libraries ("OrvanPlugIn_*"): one loaded library with the file types it declares and
// the entry points it exports (TFormatMapaPlugIn), and the parameters a plug-in gives an opened raster
// (TParamsPlugIn). The plug-in list (map_plugins.h) owns the libraries and routes files to them; the GPS
// wrappers serve the receiver protocol that runs through a plug-in. Files: format_plugins.cpp (loading,
// declarations, the start-up scan), plugin_params.cpp (parameters), plugin_gps.cpp (GPS wrappers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "maps/plugin_records.h"
#include "waypoints/waypoint_plugins.h"

// One file type a plug-in declares: the code (0-999), a description, the extension without the dot and
// whether the plug-in can write it.
struct TTipotFitxPlugIn {
    int32_t codigo = 0;
    DString descripcion;
    DString extension;
    bool escribe = false;
};

// The parameters a plug-in returns for a raster it opened, as "key=value" lines (keys in the comments).
// Owned by the raster source; the palette array is its own.
struct TParamsPlugIn {
    bool constant_palete = true; // "constant_palete"
    bool cache_it = false;       // "cache_it": read through the cell cache
    int32_t cache_dx = 0;        // "cache_dx", "cache_dy": the cache's cell size
    int32_t cache_dy = 0;
    bool cache_canRecell = false;   // "cache_canRecell"
    double cache_quality = 0.5;     // "cache_quality"
    bool cache_multithread = false; // "cache_multithread"
    int32_t reservado = 0;
    bool reload = false;              // "reload"
    std::vector<double> layer_scales; // "layer_scales": comma-separated numbers
    bool barritas = true;             // "barritas": progress bars
    bool cutsburder = false;          // "cutsburder": cut the border
    bool cache_disk = false;          // "cache_disk"
    bool copyright = false;           // "copyright"
    bool show_dib_error = true;       // "show_dib_error"
    int32_t pixelformat = 0;          // "pixelformat"
    std::vector<uint32_t> palette;    // "palette": comma-separated hexadecimal values
    int32_t numcolors = 0;            // "numcolors"
    DString copyrightdata;            // "copyrightdata"
    int32_t num_levels = 0;           // "num_levels"
};

// One loaded plug-in library. Owned by the plug-in list; unloaded when destroyed. Its entry points are
// called from any thread; the raster ones for one raster one call at a time.
class TFormatMapaPlugIn {
public:
    // File-type codes (the declared number modulo 1000).
    static constexpr int32_t kTipoMapa = 1;        // an image format
    static constexpr int32_t kTipoCalibracion = 2; // a calibration the plug-in turns into IMP text
    static constexpr int32_t kTipoDEM = 3;         // an elevation format
    static constexpr int32_t kTipoRaster = 6;      // a raster opened through a companion IMP or PRJ file
    static constexpr int32_t kTipoTrack = 8;
    static constexpr int32_t kTipoBalizas = 9;
    static constexpr int32_t kTipoProtocolo = 10; // a GPS protocol; the extension holds its name
    static constexpr int32_t kTipoVectorial = 11; // a vector map
    static constexpr int32_t kTipoDEMImagen = 12; // an elevation image format
    // The longest parameter text a plug-in may return, and the most palette entries it may give.
    static constexpr int32_t kLargoParametrosMax = 64 * 1024;
    static constexpr size_t kColoresPaletaMax = 256;

    TFormatMapaPlugIn() = default;
    TFormatMapaPlugIn(const TFormatMapaPlugIn&) = delete;
    TFormatMapaPlugIn& operator=(const TFormatMapaPlugIn&) = delete;
    ~TFormatMapaPlugIn();

    // Loads and starts the library of the path and binds its entry points; false with the reason.
    bool Carga(const char* ruta, DString& error);
    // Closes and unloads the library.
    void Descarga();

    // Whether it declares the file's extension under the code.
    bool Declara(int32_t codigo, const TStringNomFitx& fichero) const;
    // Whether it declares the extension (without the dot, any case) under the code; with escribe, only
    // when the first entry of that code and extension has the write flag.
    bool DeclaraExtension(int32_t codigo, const char* ext, bool escribe) const;
    // Splits a "code|description|extension|..." declaration into file types: three fields at a time
    // (a trailing incomplete group ignored), codes the host does not know dropped.
    static std::vector<TTipotFitxPlugIn> LeeDeclaracion(const char* declaracion);
    // Reads a parameter text into params (an empty text changes nothing). False, with params left as
    // they were, for a text longer than kLargoParametrosMax or a palette that is not hexadecimal.
    static bool LeeParametros(const char* texto, TParamsPlugIn& params, DString& error);

    // ---- GPS receivers (plugin_gps.cpp). Each answers 0 when the entry point is missing (with a text
    // saying so), copies the plug-in's error text when it answers 0, and otherwise returns its answer.
    int32_t GPS_Open(const char* nombre, void* conexion, DString& error);
    int32_t GPS_Close(void* conexion);
    int32_t GPS_GetVersion(void* conexion, DString& version, DString& error);
    int32_t GPS_GetTrackList(void* conexion, void* peticion, TMonitorProc* monitor, DString& error);
    int32_t GPS_Download_Data(void* conexion, int32_t que, void* peticion, TMonitorProc* monitor, DString& error);
    int32_t GPS_Save_Data_Open(void* conexion, const char* nombre, void* peticion, DString& error);
    int32_t GPS_Save_Data_NewPoint(void* conexion, void* peticion, void* cabecera, void* punto, DString& error);
    int32_t GPS_Save_Data_Close(void* conexion, int32_t flag);
    int32_t GPS_Delete_Data(void* conexion, int32_t que, void* peticion, DString& error);
    // The data text is copied whatever the answer.
    int32_t GPS_GetRealTimeData(void* conexion, DString& datos, void* registro, DString& error);
    const DString& NombreFichero() const { return nombre_; }
    int32_t Version() const { return version_; }
    int32_t Codepage() const { return codepage_; }
    const std::vector<TTipotFitxPlugIn>& Tipos() const { return tipos_; }

    // Waypoint readers; null when the library does not export them.
    TLeeDatosPlugIn read_data = nullptr;
    TLeeDatosPlugIn read_wpts2 = nullptr;
    TLeeWptsPlugIn read_wpts = nullptr;
    // "OrvanPlugIn_Lee_Calibracion": (path, calibration reply, error reply); null when not exported.
    TLeeWptsPlugIn lee_calibracion = nullptr;
    // Rasters, places and image saving.
    TAbreRasterPlugIn abre_raster = nullptr;
    TAbreZonaPlugIn abre_zona = nullptr;
    TCierraRasterPlugIn cierra_raster = nullptr;
    TLocalizacionPlugIn get_localizacion = nullptr;
    TGuardaCreaPlugIn save_raster_create = nullptr;
    TGuardaFilasPlugIn save_raster_addlines = nullptr;
    TGuardaCierraPlugIn save_raster_close = nullptr;
    // GPS receivers.
    TGpsProtocolDataPlugIn gps_getprotocoldata = nullptr;
    TGpsOpenPlugIn gps_open = nullptr;
    TGpsClosePlugIn gps_close = nullptr;
    TGpsVersionPlugIn gps_getversion = nullptr;
    TGpsTrackListPlugIn gps_gettracklist = nullptr;
    TGpsDownloadPlugIn gps_download_data = nullptr;
    TGpsSaveOpenPlugIn gps_save_data_open = nullptr;
    TGpsSavePointPlugIn gps_save_data_newpoint = nullptr;
    TGpsSaveClosePlugIn gps_save_data_close = nullptr;
    TGpsDeletePlugIn gps_delete_data = nullptr;
    TGpsRealTimePlugIn gps_getrealtimedata = nullptr;

    const DString& VersionTexto() const { return version_texto_; }
    int32_t VersionPrivada() const { return version_privada_; }

private:
    void BorraPuntos();

    DString nombre_;
    DString ruta_;
    int32_t version_ = 0;
    int32_t codepage_ = 1;
    DString version_texto_;
    int32_t version_privada_ = 0;
    int32_t bloque_inicio_[2] = {};
    std::vector<TTipotFitxPlugIn> tipos_;
    void* modulo_ = nullptr;
    void (*close_)() = nullptr;
};
