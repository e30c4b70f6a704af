// Format plug-in libraries ("OrvanPlugIn_*"): one loaded library with the file types it declares and
// the entry points bound so far (TFormatMapaPlugIn). The plug-in list (map_plugins.h) owns them and
// routes waypoint files to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "waypoints/waypoint_plugins.h"

// One file type a plug-in declares: the code (0-999), a description, the extension without the dot and
// whether the plug-in can write it.
struct TTipotFitxPlugIn {
    int32_t codigo = 0;
    DString descripcion;
    DString extension;
    bool escribe = false;
};

// One loaded plug-in library. Owned by the plug-in list; unloaded when destroyed.
class TFormatMapaPlugIn {
public:
    // File-type codes the list consults so far.
    static constexpr int32_t kTipoMapa = 1;        // a map the plug-in reads whole
    static constexpr int32_t kTipoCalibracion = 2; // a calibration the plug-in turns into IMP text
    static constexpr int32_t kTipoRaster = 6;      // a raster opened through a companion IMP or PRJ file
    static constexpr int32_t kTipoBalizas = 9;
    static constexpr int32_t kTipoVectorial = 11; // a vector map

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

private:
    // Splits the "code|description|extension|..." declaration into file types.
    void LeeTipos(const char* declaracion);

    DString nombre_;
    DString ruta_;
    int32_t version_ = 0;
    int32_t codepage_ = 1;
    DString version_texto_;
    int32_t bloque_inicio_[2] = {};
    std::vector<TTipotFitxPlugIn> tipos_;
    void* modulo_ = nullptr;
    void (*close_)() = nullptr;
};
