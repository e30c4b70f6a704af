// TDibIG, the device-independent bitmap: the raster image in memory behind every skin image, symbol,
// icon, photo, map cell and off-screen drawing target. dib.cpp holds storage, copies and pixels;
// dib_convert.cpp the depth conversions; dib_transform.cpp geometry, alpha and EXIF use;
// bitmap_files.cpp the BMP and QBMP files.
//
// Pixels live in one of two forms: the own-memory record (the default) or the native form, a
// device-independent section of the platform layer (platform/dib_section.h) made on request.
// Rows are padded to 4 bytes; a negative height marks top-down rows; pixel (x, y) counts columns from
// the left and rows from the start of the buffer. 16-bit pixels are RGB565; 24- and 32-bit pixels
// start with blue when the BGR flag is set, with red otherwise; 32-bit pixels end with alpha (255
// opaque). Palette entries are 0x00RRGGBB words (blue, green, red, 0 in memory).
//
// Beside a 16-bit bitmap a transparency plane may hold one byte per 16-bit word of the buffer (rows of
// ScanBytes(width, 16) / 2 bytes): 0 opaque, 255 transparent, over premultiplied pixels.
//
// A TDibIG is owned by whoever made it and used by one thread at a time; the depth conversions that
// the drawing context runs from several threads take the process-wide bitmap lock.
#pragma once

#include <cstdint>
#include <memory>

#include "base/file_name.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"
#include "platform/dib_section.h"

class DString;
class IDC;
class TFicheroZVK;
class TFiltroDib;
class TJpegExif;
class TMonitorProc;
class TDibIG;
struct TParamsSubTDib;
class TCriticalSectionZVK;
class TTemps;
class TTempsLocal;

// Told of changes to a bitmap's pixels; the raster cells implement it.
class TDibIGModifyEvent {
public:
    virtual ~TDibIGModifyEvent() = default;
    // fromDrawingContext: the drawing context changed the storage (converted it before drawing).
    virtual void DibModificado(TDibIG* dib, bool fromDrawingContext) = 0;
};

// A device bitmap of the drawing context, as far as a TDibIG imports it.
struct TBitmapIG {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
};

// The device-independent bitmap. See the top of the file.
class TDibIG {
public:
    // Pixel formats answered by GetPixelFormat and taken by the conversions.
    static constexpr int kFormato888 = 888;
    // Order codes of 24- and 32-bit pixels: red first (123) or blue first (321).
    static constexpr int kOrdenRGB = 123;
    static constexpr int kOrdenBGR = 321;

    // The transparent colour and its tolerance per channel.
    struct TParansTransparentColor {
        TColorIG color;
        uint8_t tolerancia = 0;
    };

    TDibIG();
    TDibIG(const TBitmapIG& bitmap, bool fromDevice, bool bottomUp);
    TDibIG(const TDibIG&) = delete;
    TDibIG& operator=(const TDibIG&) = delete;

    // ---- Virtual operations, in their fixed order
    virtual ~TDibIG();
    virtual uint32_t* GetPallete() const;
    virtual int GetNumColorsPallete() const;
    virtual int Width() const;
    virtual int Height() const;
    virtual TColorIG GetPixel(int x, int y) const;
    virtual TColorIG GetPixel_Ex(int x, int y, void* params) const;
    virtual bool RecellImage();
    virtual int MemoriaUsada();
    virtual void Deletea();
    // A scaled cut-out of a source-backed image (TDibIGformat); a plain bitmap has none.
    virtual bool Genera_SubTdib2(const TRectIG& destination, TRectIG& source, TParamsSubTDib& params);
    virtual bool EsDinamico() const;
    virtual int Bits_Per_Pixel() const;
    virtual void Aplica_Filtro(TFiltroDib* filter);
    virtual void ResetFiltro();
    // Readies the image for painting at width x height (vector images render then); rect receives
    // the part to paint.
    virtual bool PrepareToPaint(int width, int height, TRectIG& rect);
    virtual void SetTransparentColor(const TParansTransparentColor& params);
    virtual void SetForegroundColor(TColorIG color);
    // The description text of pixel (x, y) (what the pixel holds, for the user); empty outside the bitmap.
    virtual DString Texto_Pixel(int x, int y) const;

    // ---- Lifetime and storage (dib.cpp)
    void SetPtrNULLs();
    void Vacia();
    void Deletea_Win32();
    void Deletea_Native() { Deletea_Win32(); }
    void Deletea_Textura();
    bool Crea(int w, int h, int bits, int coloresOrden = 0, const uint32_t* palette = nullptr, bool native = false);
    bool Crea_Info2(int w, int h, int bits, int coloresOrden = 0, const uint32_t* palette = nullptr) {
        return Crea(w, h, bits, coloresOrden, palette, false);
    }
    bool Crea3(int w, int h, int bits, int coloresOrden, const uint32_t* palette, uint8_t* data, int stride);
    bool Asigna(const TDibIG& source, bool native = false);
    void Swap(TDibIG& other);
    bool SetNative();
    bool IsNative() const;
    orvan_platform::DibSection* Get_HBITMAP();
    orvan_platform::MemoryDC* Get_memDC(orvan_platform::MemoryDC* dc);
    bool Crea_de_Bitmap(const TBitmapIG& bitmap, bool fromDevice, bool bottomUp);
    bool Crea_de_hBitmap(void* handle, bool, bool);
    void SetRGBOrder(int) {}
    void CBitmap_To_Mem16() {}
    void Descomprime() {}
    bool InfoFromHeader(const orvan_platform::BitmapInfo& info);
    void Calc_rgbOrder(int order);

    // ---- Queries (dib.cpp)
    int HeightNoWarn() const { return Height(); }
    int AHeight() const;
    int GetPixelFormat() const;
    static int ScanBytes(int width, int bits);
    int LineSizeBytes() const;
    void Modifica_Bytes_Fila(int n) { strideOverride = n; }
    int BitsSize() const;
    uint8_t* GetBits() const;
    uint8_t* GetBitsMem16() const;
    const orvan_platform::BitmapInfo* GetInfo() const { return nativeInfo.get(); }
    // The header of the native form (null while the bitmap is in its own memory).
    const orvan_platform::BitmapInfoHeader* Get_BITMAPINFOHEADER() const {
        return nativeInfo ? &nativeInfo->header : nullptr;
    }
    uint16_t Usage() const { return usage; }
    TRectIG Rect() const;
    bool Es_Ok(int mask = 1) const;
    bool Es_Vacio(int mask = 1) const { return !Es_Ok(mask); }
    bool Tiene_Alphas() const;
    bool IsPower2() const;
    bool es_Vect() const;
    int GetRGBOrder() const;
    void Modificado();
    bool GetBGR() const { return bgrOrder; }
    void SetBGR(bool on) { bgrOrder = on; }

    // ---- Pixels and palette (dib.cpp)
    uint32_t GetPixelIndex(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    void SetPixelIndex(int x, int y, uint32_t value) { SetPixel(x, y, value); }
    void SetPixel(int x, int y, TColorIG color, int alpha);
    void SetAllPixels(TColorIG color);
    void SetAllIndexs(uint32_t value);
    void SetAllBytes8(uint8_t value);
    void SetAllAlphas(uint8_t alpha);
    bool GetAllPixelsColor(TColorIG& color) const;
    bool GetIntervalAlphas(int& min, int& max) const;
    int IndexColorPal(TColorIG color, bool nearest) const;
    void SetColorIndex(int index, TColorIG color);
    void Crea_Paleta_Grises();
    void Verifica_Paleta_Negro();

    // ---- Depth conversions (dib_convert.cpp)
    void ConvertDIB_Bits(int bits, int format);
    void ConvertDIB_Bits(int bits, TDibIG& target) const;
    void ConvertDIB_16xAlpha(bool premultiplied);
    void ConvertDIB_32_24(const TColorIG* background = nullptr);
    void ConvertDIB_16_24(int format);
    void ConvertDIB_16_32(int format);
    void ConvertDIB_16_32b(TDibIG& target, int format) const;
    void ConvertDIB_24_16(int format);
    void ConvertDIB_24_32(uint8_t alpha);
    void ConvertDIB_32_16(int format, const TColorIG* color = nullptr);
    void ConvertDIB_48_24();
    void ConvierteDIB_Pal_24o16(TDibIG& target, int bits, int format) const;
    void ConvierteDIB_Pal_32(uint8_t alpha);
    bool ConvertDIB_Grises(TDibIG& target) const;
    bool ConvertDIB_Grises();
    void ConvertDIB_pureAlpha(const TColorIG* color, bool useAlpha);
    void ArreglaAlphaSiTodoZeros();
    void Invierte_Rojo_Azul();

    // ---- Geometry (dib_transform.cpp)
    void FlipX();
    void FlipY();
    void SetYDirection(bool bottomUp, int height);
    bool Copia_Girando_NSEW(const TDibIG& source, char direction, TColorIG color, bool useColor, TColorIG background,
                            TMonitorProc* monitor);
    TRectIG RectRot() const;
    bool Copia_Trozo(TDibIG& target, const TRectIG& rect) const;
    bool CropToRect(const TRectIG& rect);
    void Desplaza(int dx, int dy);
    bool Resize(int w, int h, DString& error, bool stretch, bool keepRows);
    void ReduceImageSizeMax(int limit, bool halving);
    void ReduceHalfSize(void* unused = nullptr);
    bool ConvertToPower2();
    void SetLineSizeBytes(int stride);
    bool StretchDIBits(const TRectIG& dest, const TRectIG& src, const TDibIG& source);
    bool Genera_SubTdib_dir(const TRectIG& size, const TRectIG& src, TDibIG& target, bool flag,
                            TMonitorProc* monitor) const;

    // ---- Transparency, premultiplication and colour (dib_transform.cpp)
    void CreaAlphaBuffer();
    void Rellena_alphas(uint8_t* plane, bool invert) const;
    void Set_PreMultiplied(bool unused = true);
    void Cancel_PreMultiplied();
    void SetBkColorAlpha(TColorIG color);
    void CreaAlphaCanalRojo(int offset, const TColorIG* color);
    bool ConvertDIB_Alpha_conColTransp(TColorIG color, uint8_t alpha);
    bool Crea_Alphas_RightBottom(int maxWidth);
    void Negative();
    void AlphaNegative();
    void SustituyeColoresBN(TColorIG white, TColorIG black);
    bool EsSoloGrises() const;
    bool EsMonocromo(TColorIG color) const;
    uint8_t* GetAlphaBuffer() const { return alphaPlane.get(); }
    void DeleteAlphaBuffer() { alphaPlane.reset(); }

    // ---- EXIF record (dib_transform.cpp)
    int GetOrientation() const;
    void SetOrientation(int orientation);
    bool LeeOrientacion_Exif(const TStringNomFitx& file);
    bool GuardaOrientacion_Exif(const TStringNomFitx& file);
    bool LeeMarkPoint_Exif(TPointIG& point) const;
    bool SetMarkPoint_Exif(const TPointIG& point, DString& error);
    bool RemoveMarkPoint_Exif();
    bool Get_Date_Exif(TTempsLocal& date) const;
    bool Set_Date_Exif(const TTemps& date);
    void UseThisExif(TJpegExif* record, bool owns);
    void DeleteExif();
    TJpegExif* GetExif() const { return exif; }

    // ---- Files (bitmap_files.cpp)
    bool Read_BMP_FicheroZVK(TFicheroZVK& file, bool withFileHeader, DString& error, TMonitorProc* monitor);
    bool ReadFile_BMP(const TStringNomFitx& name, DString& error, TMonitorProc* monitor);
    static bool Lee_Cabecera_File_BMP(const TStringNomFitx& name, int& width, int& height, int& bits);
    bool Save_BMP_FicheroZVK(TFicheroZVK& file, bool withFileHeader, TMonitorProc* monitor) const;
    bool SaveFile_BMP(const TStringNomFitx& name, TMonitorProc* monitor) const;
    bool Lee_QBMP(TFicheroZVK& file, DString& error, DString* text);
    bool Guarda_QBMP(TFicheroZVK& file, DString& error, const DString* text) const;
    static bool Lee_Cabecera_File_QBMP(const TStringNomFitx& name, int& width, int& height, int& bits);

    // ---- The process-wide bitmap lock
    static TCriticalSectionZVK& BitmapLock();

    // ---- Seams filled by higher subsystems at start
    // The drawing context deletes an OpenGL texture by its name.
    using TFuncBorraTextura = void (*)(uint32_t textureName);
    static void SetTextureDeleter(TFuncBorraTextura func);
    static TFuncBorraTextura TextureDeleter();

    // ---- Public members that the drawing context and the image readers set
    bool premultiplied = false;
    uint32_t textureName = 0;
    int32_t textureGeneration = 0;
    int32_t textureBytes = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    bool textureHasAlpha = false;
    bool mask = false;
    bool foregroundChanged = false;
    uint16_t keepDepth = 0;
    TDibIGModifyEvent* modifyObserver = nullptr;
    TStringNomFitx nombre;
    TColorIG foreground{0xFFFFFFFFu};

private:
    // The own-memory form.
    struct TMem16 {
        int32_t width = 0;
        int32_t height = 0;
        int32_t bits = 0;
        std::unique_ptr<uint8_t[]> buffer;
        int64_t bufferBytes = 0;
        std::unique_ptr<uint32_t[]> palette;
        int32_t colores = 0;
    };

    // Address of pixel (x, y) for n bytes of access, or null when outside the buffer.
    uint8_t* PixelPtr(int x, int y, int bytes) const;
    // Bytes of the buffer GetBits points at, as far as known (own buffer, section, or BitsSize).
    int64_t BufferBytes() const;
    int PlaneBytes() const;
    static int DefaultColors(int bits);
    void SwapStorage(TDibIG& other);
    // The pixels (and plane) of a bitmap about to be rebuilt at another depth (dib_convert.cpp).
    struct TScratch {
        std::unique_ptr<uint8_t[]> pixels;
        std::unique_ptr<uint8_t[]> plane;
        int width = 0, height = 0, stride = 0, planeStride = 0;
        bool bgr = false;
        TJpegExif* exif = nullptr;
        bool ownsExif = true;
    };
    // Copies the pixels out and empties the storage (keeping the EXIF record aside when asked);
    // false without data or at another depth than bits.
    bool TomaScratch(int bits, TScratch& s, bool keepExif);
    // Makes own-memory storage for the result; gives the EXIF record back when it was kept.
    bool CreaDesdeScratch(TScratch& s, int bits, int order);

    std::unique_ptr<uint8_t[]> alphaPlane;
    TJpegExif* exif = nullptr;
    bool ownsExif = true;
    std::unique_ptr<TMem16> mem;
    std::unique_ptr<orvan_platform::BitmapInfo> nativeInfo;
    uint8_t* nativePixels = nullptr;
    uint16_t usage = 0;
    orvan_platform::DibSection* hBitmap = nullptr;
    orvan_platform::DibSection* previousObject = nullptr;
    orvan_platform::MemoryDC* memDC = nullptr;
    int16_t paletteCount = 0;
    int16_t ordenCode = 0;
    bool storageMade = true;
    bool bgrOrder = false;
    int32_t strideOverride = -1;

    friend class TGetTDibBits;
};

// Small accessor of a bitmap's pixel buffers.
class TGetTDibBits {
public:
    explicit TGetTDibBits(TDibIG* dib) : dib(dib) {}
    explicit TGetTDibBits(TDibIG& dib) : dib(&dib) {}
    ~TGetTDibBits() { Close(); }
    uint8_t* GetBits() const;
    uint8_t* GetBitsAlpha() const { return dib ? dib->alphaPlane.get() : nullptr; }
    void Close() {}

private:
    TDibIG* dib;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
};

// A nine-part frame image (chat bubbles): parts cut from one image by four border widths.
struct TDibIGMarco {
    // Indexes of the parts in `partes`.
    enum { kTopLeft, kTop, kTopRight, kLeft, kBottomRight, kRight, kBottomLeft, kBottom, kCentre, kPartes };

    TDibIG* image = nullptr; // not owned
    TRectIG partes[kPartes] = {};
    TRectIG bordes{0, 0, 0, 0}; // left, top, right and bottom widths

    void SetBordes(const TRectIG& borders);
    // Draws the nine parts stretched into dst (the borders scaled by the context's screen scale); the
    // centre is left out when asked. Nothing without an image.
    void Pinta(IDC& dc, const TRectIG& dst, bool sinCentro) const;
};
