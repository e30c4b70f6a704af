// Sources of images too large to hold in memory: TVisorGrandesBitmaps, the base that the raster map
// readers, the map plug-ins' sources and the tiled rasters derive from, with its one-strip cache of
// pixel queries; TParamsSubTDib, the record a zone read fills; and TDibIGFragmenterGrandesBitmaps,
// which serves zones of a bitmap already in memory. TDibIGformat (image_format.h) holds one of these
// when an image is not loaded whole.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/screen_types.h"

class IDC;
class TAltServer;
class TDibIGformat;
class TFiltroDib;
struct TMatriz3;
class TMonitorProc;

// The options and result of one zone read (Lee_Zona_Ex): the bitmap the pixels go to, the reason of
// a failure, and the reader's scale factors and flags, which the strip reads of the base leave at
// their defaults. Made by the caller around each read; does not own the target.
struct TParamsSubTDib {
    TParamsSubTDib() = default;
    explicit TParamsSubTDib(TDibIG* target, TMonitorProc* monitor = nullptr) : dib(target), monitor(monitor) {}

    TDibIG* dib = nullptr;
    float escala = -1.0f; // -1: the reader chooses
    float factor = 1.0f;
    uint32_t flags = 0;
    TMonitorProc* monitor = nullptr;
    DString error;
    // What an element paint asks (Pinta_Elemento): the kind of paint (4: one track alone) and the point
    // to mark, -1 none.
    int32_t tipo_pintado = 0;
    int32_t punto_seleccionado = -1;

    // What the cell sources read and report (maps/raster_cache.h): whether cells may be read in the
    // background, texts the cells report, the mean completeness of the painted cells, what was painted
    // (0 nothing, 1 into dib), whether only cached cells are wanted, whether a coarser cell may stand in
    // for a missing one, the level bias subtracted at the level choice, and the level slot (negative:
    // receives the chosen level as its complement; else forces that level).
    bool multithread = true;
    DString estado;
    double completitud = 1.0;
    int32_t pintado = 0;
    bool sin_lectura = false;
    bool sustitutas = true;
    float sesgo_nivel = 0.0f;
    int32_t* nivel = nullptr;
    uint8_t opcion_celda = 32;
    // The picture a cell shows when its source has a bitmap filter (graphics/bitmap_filter.h): the
    // filter's request kind (1 colour, 2 grey shading); -2 the cell's own pixels, unfiltered.
    int32_t opcion_bitmap = 1;
    // A cell source that stores a downloaded tile writes it to this path and sets the keep flag.
    const DString* fichero_tile = nullptr;
    bool guarda_tile = false;
    // The view the read draws for (filled by the map painting; not owned): the drawing context, the
    // transform from full-resolution pixels to screen pixels, the 3D mode (0 plain 2D, else the context's
    // 3D drawing kind), the 3D zoom factor, and the 3D footprint: the eye and the four corners of the
    // visible ground, in pixels.
    IDC* dc = nullptr;
    const TMatriz3* transformacion_vista = nullptr;
    int32_t modo3d = 0;
    float factor_zoom = 1.0f;
    vector2D huella3d[5] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};

    // How the cells are drawn and what they report back (maps/raster_cache.h):
    // - ocupado_dc: the drawing context's busy state as the map painting found it;
    // - color_transparente: the colour the cell painting draws transparent (not owned); null none;
    // - nivel_texto_pixel: the level pixel texts are asked of; below 0 chosen by the zoom;
    // - caducidad: the smallest non-zero expiry tick of the painted cells, 0 none;
    // - valor_informado: a value the source reports with a read (plug-in sources: the scale of the zone
    //   they delivered), -1 none;
    // - dibujo_error: a missing cell may be shown by the error picture;
    // - lectura_separada: a plug-in zone read goes to an image of its own, then into dib;
    // - dibujo_transformado: the cells are drawn through transformacion;
    // - alfa: opacity of the painted cells, 255 opaque;
    // - direccion_vista: the quarter of the compass a 3D view looks to, 0 to 3;
    // - transformacion: full-resolution pixels to target pixels (not owned);
    // - transformacion_proyeccion: full-resolution pixels to the view's projection units (not owned);
    // - matriz_vista3d: the 3D view's 4 x 4 matrix of doubles, row by row (not owned);
    // - AltServer: the altitude service the 3D cells ask their elevation grids of (not owned).
    bool ocupado_dc = false;
    const uint32_t* color_transparente = nullptr;
    int32_t nivel_texto_pixel = -1;
    uint32_t caducidad = 0;
    double valor_informado = -1.0;
    bool dibujo_error = true;
    bool lectura_separada = true;
    bool dibujo_transformado = false;
    int32_t alfa = 255;
    int32_t direccion_vista = 0;
    const TMatriz3* transformacion = nullptr;
    const TMatriz3* transformacion_proyeccion = nullptr;
    const double* matriz_vista3d = nullptr;
    TAltServer* AltServer = nullptr;
};

// How a source is cut into cells, as the paged sources describe themselves; the cell cache of the
// raster maps reads it.
struct TPaginacionRaster {
    int32_t anchoCelda = 0;
    int32_t altoCelda = 0;
    double escala = 0.0;
    uint32_t flags = 0;
    int32_t niveles = 0;
};

// The abstract source of a large image: its full size in pixels and a way to read any zone of it,
// scaled to a requested size, into an ordinary bitmap. Made and owned by the image that serves it (or
// by the map holding it); one thread at a time.
//
// The virtual operations keep the order the raster map readers rely on. Those whose roles only the
// derived readers give (ReservadoNN) keep the base's answers.
class TVisorGrandesBitmaps {
public:
    // Sources whose sides are both at most this many pixels can be loaded whole.
    static constexpr int32_t kLadoMaxEnMemoria = 1099;
    // Pixels a strip of the pixel-query cache holds (at least one row).
    static constexpr int32_t kPixelesTira = 128000;

    TVisorGrandesBitmaps();
    TVisorGrandesBitmaps(const TVisorGrandesBitmaps&) = delete;
    TVisorGrandesBitmaps& operator=(const TVisorGrandesBitmaps&) = delete;

    // ---- Virtual operations, in their fixed order
    virtual ~TVisorGrandesBitmaps();
    // Releases the file and buffers.
    virtual void Cierra() = 0;
    // Opens name; flag and options as the reader defines them.
    virtual bool Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
                      TMonitorProc* monitor) = 0;
    // Renders the source zone (source pixels) into the size of destination in params.dib.
    virtual bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params);
    virtual bool Reservado04();
    virtual bool CabeEnMemoria();
    virtual bool Reservado06();
    virtual int Bits_Per_Pixel() = 0;
    // The source's embedded extra data (a calibration text, say).
    virtual bool Lee_Datos_Extra(DString& text, DString& error);
    // A zone into target with default read options (through the next operation).
    virtual bool Lee_Zona(const TRectIG& source, const TRectIG& destination, TDibIG& target);
    // A zone with read options (through the previous operation); a derived reader overrides one of
    // the two.
    virtual bool Lee_Zona_Params(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params);
    // The pixel value at (x, y) through the strip cache: the palette index, or the colour of deeper
    // pixels; 0 outside the source.
    virtual uint32_t GetPixelIndex(int x, int y);
    // The pixel with a read record; 0 unless the reader answers.
    virtual TColorIG GetPixelL(int x, int y, TParamsSubTDib* params);
    virtual void Aplica_Filtro(TFiltroDib* filter);
    virtual void ResetFiltro();
    // How the source is paged; false (and zeros) for a source that is not.
    virtual bool GetPaginacion(TPaginacionRaster& out);
    virtual bool SetTransparentColor(const TDibIG::TParansTransparentColor& params);
    virtual bool EsTransparente();
    virtual bool Reservado18();
    virtual bool Reservado19();
    virtual bool Reservado20();
    virtual bool Reservado21();
    virtual void Reservado22();
    virtual uint8_t* GetBuffer();
    virtual bool Reservado24();
    virtual bool Reservado25();
    virtual bool Reservado26();
    virtual bool Reservado27();
    virtual int MemoriaUsada();
    virtual int GetNumLevels();
    virtual bool Reservado30();
    virtual int Reservado31();
    virtual void Reservado32(TPointIG& out);
    virtual void Reservado33(TPointIG& out);
    // The description text of full-resolution pixel (x, y): at the level a zoom (full-resolution pixels
    // per shown pixel) chooses, or at the level params.nivel_texto_pixel names. Each of the two asks the
    // other; a source overrides one. Empty from a source that overrides neither.
    virtual DString Texto_Pixel_Zoom(int x, int y, float zoom);
    virtual DString Texto_Pixel_Params(int x, int y, TParamsSubTDib& params);

    // ---- Plain operations
    int Width() const { return ancho; }
    int Height() const { return alto; }
    // Halvings of the source on its way to destination: 0 for a destination narrower than 2 pixels,
    // else the number of right shifts that bring source width / destination width to 1 or less.
    static int NivelZoom(const TRectIG& source, const TRectIG& destination);
    // Rows of one strip of the pixel-query cache for the source's width; 0 for an empty width.
    int FilasTira() const;
    // The zone the strip holds (valid while TieneTira).
    const TRectIG& ZonaTira() const { return zonaTira; }
    bool TieneTira() const { return tira != nullptr; }

    // Set by the derived readers when they open a file.
    int32_t ancho = 0;
    int32_t alto = 0;   // negative: top-down rows
    bool listo = false; // the image holding the source may ask it for zones
    bool marca = false;

protected:
    TFiltroDib* filtro = nullptr;
    int32_t valor = 0;
    std::unique_ptr<uint8_t[]> buffer;

private:
    std::unique_ptr<TDibIGformat> tira;
    TRectIG zonaTira{0, 0, 0, 0};
    bool enLeeZona = false;    // guards the pair Lee_Zona / Lee_Zona_Params when neither is overridden
    bool enTextoPixel = false; // likewise the pair Texto_Pixel_Zoom / Texto_Pixel_Params
};

// Serves zones of a whole bitmap in memory, so that an image loaded whole can be painted through the
// cell cache like a map. Owns the bitmap it was given.
class TDibIGFragmenterGrandesBitmaps : public TVisorGrandesBitmaps {
public:
    // Takes the contents of source (source is left empty).
    explicit TDibIGFragmenterGrandesBitmaps(TDibIG& source);
    ~TDibIGFragmenterGrandesBitmaps() override;

    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    // Zones reaching beyond the bitmap are cut at its sides, the destination shrinking in proportion.
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override;
    int Bits_Per_Pixel() override { return dib.Bits_Per_Pixel(); }
    int MemoriaUsada() override;
    uint32_t* GetPallete() const { return dib.GetPallete(); }
    int GetNumColorsPallete() const { return dib.GetNumColorsPallete(); }
    const TDibIG& Dib() const { return dib; }
    TDibIG& Dib() { return dib; }

private:
    TDibIG dib;
};
