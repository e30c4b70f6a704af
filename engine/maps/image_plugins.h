// The image plug-ins the raster maps serve in process: one reader (and maybe writer) per format, chosen
// by the file's extension. The plug-in list (map_plugins.h) owns one of each; each works on the whole
// file in memory and is safe on any thread (no state between calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"

class TDibIG;
class TMonitorProc;

// Size and depth of an image, as its header states them.
struct TInfoImagen {
    int32_t ancho = 0;
    int32_t alto = 0;
    int32_t bits = 0;
};

class TPlugInImagen {
public:
    virtual ~TPlugInImagen() = default;

    virtual const char* Nombre() const = 0;
    // True for the extensions (without the dot, any case) whose files this plug-in reads.
    virtual bool AceptaExtension(const char* ext) const = 0;
    // The size and depth the image in data will have once read with options.
    virtual bool LeeCabecera(const uint8_t* data, size_t length, const char* options, TInfoImagen& info,
                             DString& error) = 0;
    // Decodes the whole image into target as a top-down bitmap; target is left empty on failure.
    virtual bool Lee(const uint8_t* data, size_t length, const char* options, TDibIG& target, DString& error,
                     TMonitorProc* monitor) = 0;
    // Writes dib to name (through a temporary copy). Plug-ins that only read refuse.
    virtual bool Guarda(const TDibIG& dib, const TStringNomFitx& name, DString& error, TMonitorProc* monitor);
};

std::unique_ptr<TPlugInImagen> NuevoPlugInJpeg(); // plugin_jpeg.cpp: jpg, jpeg, jpe, jfif
std::unique_ptr<TPlugInImagen> NuevoPlugInPng();  // plugin_png.cpp: png
std::unique_ptr<TPlugInImagen> NuevoPlugInSvg();  // plugin_svg.cpp: svg

// The largest image any plug-in makes: the device-independent bitmap's own bound.
inline constexpr int64_t kBytesImagenMax = int64_t(1) << 30;
// Writes the bytes to name through a temporary copy renamed over it.
bool GuardaBytesImagen(const TStringNomFitx& name, const uint8_t* data, size_t length, DString& error);
// Makes copy a blue-first 24-bit version of dib for a writer that cannot take dib's depth; format names
// the file kind in the error.
bool CopiaA24Bits(const TDibIG& dib, TDibIG& copy, const char* format, DString& error);
