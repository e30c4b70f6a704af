// Pen, brush and font records that callers keep and select into a drawing context (IDC), the font
// description LOGFONTW they carry, and the device objects (pens, brushes, fonts) that the records and the
// drawing contexts make for the drawing device. The settings table stores the records; idc_pens.cpp and
// idc_text.cpp draw with them. Each object belongs to its caller and is used by one thread at a time.
//
// Device objects are counted while they live (ContadoresGDI, shown by IDC::GetIDCResourcesS): a pen or
// brush drawn twice with the same values must not make a second one. The device draws pens and brushes
// itself (a rasterizer over its pixels), so a device pen or brush is the values it draws with; a device
// font is a platform font (platform/font_faces.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/color.h"

class TDibIG;

namespace orvan_platform {
class Font;
}

// Live device fonts, pens and brushes made by the records below and by drawing contexts.
struct TContadoresGDI {
    int32_t fuentes = 0;
    int32_t lapices = 0;
    int32_t pinceles = 0;
};
TContadoresGDI& ContadoresGDI();

// A pen of the drawing device: colour, width and line style. Counted while it lives.
class TDevicePen {
public:
    TDevicePen(TColorIG c, int32_t w, int32_t s);
    TDevicePen(const TDevicePen&) = delete;
    TDevicePen& operator=(const TDevicePen&) = delete;
    ~TDevicePen();

    const TColorIG color;
    const int32_t width;
    const int32_t style;
};

// A brush of the drawing device: a solid colour, or the hollow stock brush (HollowBrush) that fills
// nothing and is neither counted nor deleted.
class TDeviceBrush {
public:
    explicit TDeviceBrush(TColorIG c);
    TDeviceBrush(const TDeviceBrush&) = delete;
    TDeviceBrush& operator=(const TDeviceBrush&) = delete;
    ~TDeviceBrush();

    static TDeviceBrush* HollowBrush();
    bool Stock() const { return hollow; }

    const TColorIG color;
    const bool hollow;

private:
    struct Hueco {};
    explicit TDeviceBrush(Hueco);
};

// Font description with the handheld's member names (92 bytes: five 32-bit words, eight bytes and a face
// name of 32 UTF-16 units). Plain data; zero-initialised.
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};
};

// Units in LOGFONTW::lfFaceName, terminator included.
inline constexpr int kLfFaceSize = 32;
// lfWeight of a bold font.
inline constexpr int32_t kFwBold = 700;

// Copies a face name into the description, cut to 31 units so that the terminator always fits.
void PonNombreFuente(LOGFONTW& lf, const char16_t* face);
// The description's face name in UTF-8 (at most 32 units read, whether or not terminated).
std::string NombreFuenteUTF8(const LOGFONTW& lf);
// A device font of the description at a pixel height (counted); null when no font can be made.
orvan_platform::Font* CreaFuenteDispositivo(const LOGFONTW& lf, int32_t height);
// Frees a device font made by CreaFuenteDispositivo (null is ignored).
void BorraFuenteDispositivo(orvan_platform::Font* font);

// A font: its description and the screen scale its device font was prepared for. Copies take the
// description, screen size and scale, never the device font.
class TFontIG {
public:
    LOGFONTW lf;             // the description; first member, the settings fill it in place
    int32_t screen_size = 1; // screen scale the device font was prepared for
    bool prepared = false;   // the device font exists
    float scale = 1.0f;      // how strongly the screen scale enlarges the font
    int32_t reserved = 0;
    int32_t device_height = 0;                   // height of the prepared device font
    orvan_platform::Font* device_font = nullptr; // owned

    TFontIG() = default;
    TFontIG(const TFontIG& o) : lf(o.lf), screen_size(o.screen_size), scale(o.scale) {}
    TFontIG& operator=(const TFontIG& o);
    ~TFontIG() { Delete(); }

    // A new description: face (text in the program's code page; "MS Shell Dlg" under the Japanese system
    // code page), height, weight 700 when bold, underline, the drawing contexts' character set. Prepared
    // at once when screenSize is above 0.
    void Create(const char* face, int32_t height, float screenSize, bool bold, float scaleFactor, bool underline);
    // Takes the description with scale factor 1 and prepares it for screenSize.
    void Create(const LOGFONTW& description, float screenSize);
    // Prepares the device font for screen scale s (a font prepared for another scale is made again):
    // height trunc(h * (trunc(s) - 1) * scale + h). Nothing without a face name; not prepared when no
    // font can be made.
    void Prepare(float s);
    // Deletes a prepared device font and prepares it again for the same screen scale.
    void Recreate();
    // Deletes the device font; the description stays.
    void Delete();
    bool Creada() const { return prepared; }
};

// A pen: colour, fill colour (all bits set = none), width, style and an optional pattern bitmap that
// the pen does not own. Copies take colour, width, style and pattern only, never the device pen.
class TPenIG {
public:
    static constexpr uint32_t kSinRelleno = 0xFFFFFFFFu; // fill colour "none"

    TColorIG color;
    TColorIG fill_color{kSinRelleno};
    int32_t width = 1;
    int32_t style = 0;
    TDibIG* pattern = nullptr;
    bool prepared = false;       // the device pen exists
    bool extended_style = false; // lets the double styles act as extended line styles on the 3D context
    std::unique_ptr<TDevicePen> device_pen;

    TPenIG() = default;
    TPenIG(TColorIG c, int32_t w, int32_t s = 0, TDibIG* p = nullptr) { Set(c, w, s, p); }
    TPenIG(const TPenIG& o) : color(o.color), width(o.width), style(o.style), pattern(o.pattern) {}
    // Deletes its own device pen and takes colour, width, style and pattern; fill colour and flag stay.
    TPenIG& operator=(const TPenIG& o);
    ~TPenIG() { Delete(); }

    // Deletes the device pen and takes the four values.
    void Set(TColorIG c, int32_t w, int32_t s, TDibIG* p = nullptr);
    bool HasFill() const { return fill_color.col != kSinRelleno; }
    // Makes the device pen when there is none.
    void Prepare();
    void Delete();
};

// Hatch styles of TBrushIG: 0 solid, 1 hollow, 2-7 line patterns.
inline constexpr int kNumEstilosTrama = 8;
inline constexpr int kEstiloTramaHueco = 1;
// The 8 x 8 one-bit pattern of a hatch style (eight rows, one byte each; 0 bits are the hatch lines), or
// null for styles without one (0 and anything above 7).
const uint8_t* PatronTrama(int style);

// A brush: colour and hatch style (0 solid, 1 hollow, 2-7 hatches). A copy makes its own device brush
// when it needs one.
class TBrushIG {
public:
    TColorIG color;
    int32_t style = 0;
    bool prepared = false;                // the device brush exists
    TDeviceBrush* device_brush = nullptr; // owned unless it is the stock hollow brush

    TBrushIG() = default;
    TBrushIG(TColorIG c, int32_t s = 0) { Set(c, s); }
    TBrushIG(const TBrushIG& o) : color(o.color), style(o.style) {}
    TBrushIG& operator=(const TBrushIG& o);
    ~TBrushIG() { Delete(); }

    // Deletes the device brush; style below 0 becomes 0.
    void Set(TColorIG c, int32_t s);
    const uint8_t* Pattern() const { return PatronTrama(style); }
    // Makes the device brush when there is none: the hollow stock brush for style 1, else a solid brush of
    // the colour (the device draws hatches solid).
    void Prepare();
    void Delete();
};
