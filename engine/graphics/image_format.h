// TDibIGformat, the bitmap read from a file of any supported format: every image the program loads by
// name (symbols, icons, skins, photos, map previews, 3D textures, online pictures) comes through Lee.
// The reader is chosen by extension: BMP and QBMP (bitmap_files.cpp), GIF (gif_decoder.h), DEM9 tiles,
// the raster-map formats and tiled rasters, and whatever the raster maps' plug-ins read (JPEG, PNG,
// SVG; raster_map_services.h). "http://" names are downloaded first, missing files are looked for in a
// zip beside them. A large image may stay a source that serves zones on demand (large_bitmaps.h).
// image_format.cpp reads, image_format_save.cpp saves, cuts out and renders vector images.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "graphics/dib.h"
#include "graphics/large_bitmaps.h"

class TItemXML;
class TMonitorProc;

// Made and owned by its user; one thread at a time. Either empty, loaded whole (pixels in the TDibIG
// part) or served by a source (EsDinamico), which it owns unless told otherwise.
class TDibIGformat : public TDibIG {
public:
    // The error text of the refusals of "/onlyPaged": empty.
    static const char* const errOnlyPaged;

    TDibIGformat();
    ~TDibIGformat() override;

    // ---- Virtual operations of TDibIG it overrides
    int Width() const override;
    int Height() const override;
    TColorIG GetPixel(int x, int y) const override;
    int MemoriaUsada() override;
    void Deletea() override;
    bool Genera_SubTdib2(const TRectIG& destination, TRectIG& source, TParamsSubTDib& params) override;
    bool EsDinamico() const override { return visor != nullptr; }
    int Bits_Per_Pixel() const override;
    void Aplica_Filtro(TFiltroDib* filter) override;
    void ResetFiltro() override;
    bool PrepareToPaint(int width, int height, TRectIG& rect) override;
    void SetTransparentColor(const TParansTransparentColor& params) override;
    // ---- and those it adds
    virtual bool EsTransparente();
    virtual TColorIG GetPixelL(int x, int y, TParamsSubTDib* params);

    void Init_NULLs();
    int GetNumLevels() const;
    TVisorGrandesBitmaps* Visor() const { return visor; }
    // Gives the image a source (owned when owns is set), dropping any it had.
    void SetVisor(TVisorGrandesBitmaps* source, bool owns);

    // ---- Reading
    // Any supported image. options: "/ftype=ext;", "/onlyPaged", "/color=#rrggbb", "/x=", "/y=",
    // "/nobits", "/forcetiles", "/notiles", "/nocache", "/OnlyHeader" as the readers below take them.
    bool Lee(const TStringNomFitx& name, DString& error, TMonitorProc* monitor = nullptr,
             const char* options = nullptr);
    bool Lee_XML(const TItemXML& node, const TStringNomFitx& name, DString& error, const char* options = nullptr);
    static bool Lee_Cabecera_File(const TStringNomFitx& name, int& width, int& height, int& bits,
                                  const char* options = nullptr);
    static bool Lee_PlugIn_Cabecera(const TStringNomFitx& name, int& width, int& height, int& bits,
                                    const char* options = nullptr);
    bool Lee_QBMP(const TStringNomFitx& name, DString& error);
    using TDibIG::Lee_QBMP;

    // ---- Saving (image_format_save.cpp)
    // BMP by itself, JPEG and PNG through the plug-ins; 16 and 32-bit images become 24-bit first.
    bool Guarda(const TStringNomFitx& name, DString& error, TMonitorProc* monitor = nullptr);
    bool Guarda_QBMP(const TStringNomFitx& name, DString& error) const;
    using TDibIG::Guarda_QBMP;

    // Turns an image loaded whole into a source of 256 x 256 cells; false when it has a source already
    // or no pixels.
    bool FragmentaEnCeldas();

private:
    bool Lee2(const TStringNomFitx& name, DString& error, TMonitorProc* monitor, const char* options);
    bool Lee_PlugIn(const TStringNomFitx& name, const uint8_t* data, size_t length, DString& error,
                    TMonitorProc* monitor, const char* options);
    bool Lee_Fichero_PlugIn(const TStringNomFitx& name, DString& error, TMonitorProc* monitor, const char* options);
    bool Lee_GranBitmap(std::unique_ptr<TVisorGrandesBitmaps> source, const TStringNomFitx& name, DString& error,
                        TMonitorProc* monitor, int kind, const char* options);
    bool Carga_GranBitmapEntero(DString& error, TMonitorProc* monitor);
    bool Lee_Orvandal_Format(const TStringNomFitx& name, DString& error, TMonitorProc* monitor, const char* options);
    bool Lee_Tiles_Format(const TStringNomFitx& name, const TItemXML* node, DString& error, TMonitorProc* monitor,
                          const char* options);
    bool Lee_GIF(const TStringNomFitx& name, DString& error);
    bool Lee_DEM9(const TStringNomFitx& name, DString& error);
    bool Lee_Desde_Zip(const TStringNomFitx& name, DString& error, TMonitorProc* monitor, const char* options);
    bool Guarda2(const TStringNomFitx& name, DString& error, TMonitorProc* monitor);

    TVisorGrandesBitmaps* visor = nullptr;
    bool poseeVisor = true;
};
