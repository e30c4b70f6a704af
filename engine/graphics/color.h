// TColorIG, the colour value of the whole system: one 32-bit word passed by value to the drawing
// context, bitmaps, settings, styles and the 16-bit software rasterizer, with its RGB565 packing.
//
// Word layout (the Windows RGB order; pure red is 0x000000FF):
//   bits  0-7   red
//   bits  8-15  green
//   bits 16-23  blue
//   bits 24-31  alpha, or the marker of a system-colour reference
// Colours built from three channels carry 0 in the alpha byte. The null colour (no colour at all)
// is 0x00FFFFFF, the same word as white.
//
// A value whose bits 28-31 are not all zero refers to a system colour: LeeColorSistemaWin stores
// (index | 0x80) << 24 and DescodificaColorSistema resolves indexes up to 50 through the platform's
// table of system colours.
//
// RGB565 pixels hold red in bits 11-15, green in bits 5-10 and blue in bits 0-4. Packing keeps the
// top bits of each channel (no rounding); unpacking shifts them back up with zero low bits.
//
// TColoresIG holds the named colours and the default colour sequence that new tracks, routes and
// chart series take their colours from (filled from the settings at start-up).
#pragma once

#include <atomic>
#include <cstdint>

class DString;

// Masks of the three fields of an RGB565 pixel, in place.
inline constexpr uint16_t kMaskRojo565 = 0xF800;
inline constexpr uint16_t kMaskVerde565 = 0x07E0;
inline constexpr uint16_t kMaskAzul565 = 0x001F;

// Pixel format code of 15-bit RGB555 words (any other code means RGB565).
inline constexpr int kFormato555 = 555;
inline constexpr int kFormato565 = 565;

// A 32-bit colour. Plain value, copied as one word; safe on any thread.
class TColorIG {
public:
    // The null colour: white with alpha 0.
    static constexpr uint32_t kNULL = 0x00FFFFFFu;

    uint32_t col = 0;

    constexpr TColorIG() = default;
    // The whole word as given (the same as Set24).
    constexpr explicit TColorIG(uint32_t word) : col(word) {}
    // Each channel modulo 256, alpha 0.
    constexpr TColorIG(int r, int g, int b)
        : col(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16)) {}
    // As above with alpha in the top byte (higher bits of a are lost).
    constexpr TColorIG(int r, int g, int b, int a) : TColorIG(r, g, b) { col |= uint32_t(a) << 24; }

    constexpr void Set24(uint32_t word) { col = word; }

    constexpr int Red() const { return int(col & 0xFF); }
    constexpr int Green() const { return int((col >> 8) & 0xFF); }
    constexpr int Blue() const { return int((col >> 16) & 0xFF); }
    constexpr int Alpha() const { return int(col >> 24); }
    // Replaces bits 24-31, keeping red, green and blue.
    constexpr void SetAlpha(int a) { col = (col & 0x00FFFFFFu) | (uint32_t(a) << 24); }

    constexpr bool operator==(const TColorIG& o) const { return col == o.col; }
    constexpr bool operator!=(const TColorIG& o) const { return col != o.col; }

    constexpr bool EsNULL() const { return col == kNULL; }
    constexpr void SetNULL() { col = kNULL; }

    // 0x00RRGGBB, the pixel order of 24-bit and 32-bit device-independent bitmaps; alpha dropped.
    constexpr uint32_t Col24inv() const {
        return (uint32_t(Red()) << 16) | (uint32_t(Green()) << 8) | uint32_t(Blue());
    }

    constexpr uint16_t Col16bits_565() const {
        return uint16_t(((Red() >> 3) << 11) | ((Green() >> 2) << 5) | (Blue() >> 3));
    }
    constexpr uint16_t Col16bits() const { return Col16bits_565(); }
    constexpr uint16_t Col16bits_555() const {
        return uint16_t(((Red() >> 3) << 10) | ((Green() >> 3) << 5) | (Blue() >> 3));
    }
    // The 555 word when format is 555, the 565 word for any other value.
    constexpr uint16_t Col16bits(int format) const { return format == kFormato555 ? Col16bits_555() : Col16bits_565(); }

    // This colour becomes the RGB565 pixel p, low bits zero, alpha 0 (0xFFFF reads 248, 252, 248).
    constexpr void Lee16bits_565(uint16_t p) {
        col = uint32_t((p >> 11) << 3) | (uint32_t(((p >> 5) & 0x3F) << 2) << 8) | (uint32_t((p & 0x1F) << 3) << 16);
    }
    constexpr void Lee16bits(uint16_t p) { Lee16bits_565(p); }
    // This colour becomes the RGB555 pixel p, alpha 0.
    constexpr void Lee16bits_555(uint16_t p) {
        col = uint32_t(((p >> 10) & 0x1F) << 3) | (uint32_t(((p >> 5) & 0x1F) << 3) << 8) |
              (uint32_t((p & 0x1F) << 3) << 16);
    }

    // Exchanges red and blue; the alpha byte becomes 0.
    constexpr void Invierte_Rojo_Azul() { col = Col24inv(); }

    // ---- Text forms (color.cpp) ----

    // "#rrggbb" in lower-case hexadecimal; alpha is not written.
    void EncodeToString(DString& out) const;
    // "0x%08X" of the whole word (alpha or system marker included).
    DString As0xStr() const;
    // Reads "#rrggbb", "rrggbb" or "aarrggbb" ('#' and surrounding blanks ignored). Eight digits store
    // the alpha pair in *alpha when given; the alpha byte of the colour is 0 in every case. A null text
    // gives the button-face system colour.
    void DecodeFromString(const char* text, int* alpha = nullptr);
    // The system colour's name ("COLOR_BTNFACE" ...) for a reference to one of the named system
    // colours; out stays unchanged for any other value.
    void GetColorName(DString& out) const;

    // ---- System colours ----

    static constexpr uint32_t kMarcaSistema = 0x80; // top-byte flag of a system-colour reference
    static constexpr int kMaxIndiceSistema = 50;    // references above this index are left unresolved

    // Turns this value into a reference to system colour index (0-127).
    constexpr void LeeColorSistemaWin(int index) { col = (uint32_t(index) | kMarcaSistema) << 24; }
    constexpr bool EsColorSistema() const { return (col & 0xF0000000u) != 0; }
    constexpr int IndiceColorSistema() const { return int((col >> 24) & 0x7F); }
    // Replaces a reference with index up to 50 by the current system colour; other values unchanged.
    void DescodificaColorSistema();

    // ---- Arithmetic on red, green and blue (alpha kept unless said otherwise) ----

    // Each channel times f, truncated, limited to 0-255.
    void MultiplicaPor(float f);
    // Each channel plus n, limited to 255.
    void SumaPor(int n);
    // trunc(0.3 r) + trunc(0.59 g) + trunc(0.11 b) in double: white gives 254.
    int MediaGris() const;
    // (11 r + 16 g + 5 b) >> 5: white gives 255.
    constexpr int MediaGrisQuick() const { return (11 * Red() + 16 * Green() + 5 * Blue()) >> 5; }
    // tol 0: the three channels are equal; else every pairwise difference is at most tol.
    bool EsGris(int tol) const;
    constexpr void Negative() { col ^= 0x00FFFFFFu; }
    // Pure red for greys (EsGris(50)), else Negative: a visible contrast colour for any colour.
    void Negative2();
    // White when MediaGris is below 128, else black.
    TColorIG OppositeBW() const;
    // Three calls of rand(): red, green, blue each 0-254; alpha 0.
    void SetRandom();
    // Unless alpha is 255: each channel becomes (c * alpha) >> 8.
    void Set_Premultiplied();
    // Unless alpha is 0: MultiplicaPor(255 / alpha).
    void Cancel_Premultiplied();
};

// tol 0: the whole words are equal (alpha included); otherwise each of red, green and blue differs by
// at most tol (alpha ignored).
bool Compara_Colores(TColorIG a, TColorIG b, uint8_t tol);
// Per channel trunc(a * t + b * (1 - t)); out gets alpha 0.
void Mezcla_Colores(TColorIG a, TColorIG b, TColorIG& out, float t);

// Premultiplies one RGB565 pixel by alpha a (0-255) in place: each field times a, shifted right by 8.
// Nothing for a = 255 or a black pixel.
void Premultiplica565(uint16_t& p, int a);
// Undoes it: each field shifted left by 8 and divided by a, kept to its field width. Nothing for a < 1.
void CancelaPremultiplica565(uint16_t& p, int a);

// Named colours and the default colour sequence. Static members only; the sequence is process-wide.
// Lee_Predeterminados runs at start-up and when the settings load; Siguiente_Color_Predeterminado may
// run on any thread (the cursor is atomic; the list itself is only rewritten at those two points).
class TColoresIG {
public:
    static constexpr int kMaxPredeterminados = 16;     // colours read from a list
    static constexpr int kHuecosPredeterminados = 128; // slots of the table

    static int32_t num_colores_predeterminados;
    static std::atomic<int32_t> num_predeterminado_select;
    static TColorIG predeterminados[kHuecosPredeterminados];

    static constexpr TColorIG F_Black() { return TColorIG(0x00000000u); }
    static constexpr TColorIG F_White() { return TColorIG(0x00FFFFFFu); }
    static constexpr TColorIG F_Gray() { return TColorIG(0x00777777u); }
    static constexpr TColorIG F_LtGray() { return TColorIG(0x00999999u); }
    static constexpr TColorIG F_LtRed() { return TColorIG(0x000000FFu); }
    static constexpr TColorIG F_LtGreen() { return TColorIG(0x0000FF00u); }
    static constexpr TColorIG F_LtBlue() { return TColorIG(0x00FF0000u); }
    static constexpr TColorIG F_DarkRed() { return TColorIG(0x00000077u); }
    static constexpr TColorIG F_DarkGreen() { return TColorIG(0x00007700u); }
    static constexpr TColorIG F_DarkBlue() { return TColorIG(0x00770000u); }
    static constexpr TColorIG F_LtCyan() { return TColorIG(0x00FFFF00u); }
    static constexpr TColorIG F_DarkCyan() { return TColorIG(0x00777700u); }
    static constexpr TColorIG F_Yellow() { return TColorIG(0x0000FFFFu); }
    static constexpr TColorIG F_DarkYellow() { return TColorIG(0x00007777u); }
    static constexpr TColorIG F_Magenta() { return TColorIG(0x00FF00FFu); }
    static constexpr TColorIG F_Brown() { return TColorIG(0x00004080u); }
    static constexpr TColorIG F_Orange() { return TColorIG(0x0033CCFFu); }
    // System colours, asked of the platform on each call.
    static TColorIG F_clBtnFace();
    static TColorIG F_clHighlight();
    static TColorIG F_clHighlightText();
    static TColorIG F_clMenuText();

    // Replaces the sequence with the hexadecimal words of a comma-separated list (at most 16; the word is
    // the whole colour value, so 0000FF is red). The cursor is left where it is.
    static void Lee_Predeterminados(const char* lista);
    // The colour at the cursor, which then moves on (back to 0 at the count); a random colour while the
    // sequence is empty.
    static TColorIG Siguiente_Color_Predeterminado();
    // As above, but a white (the null colour) is skipped once.
    static TColorIG Siguiente_Color_Predeterminado_NoW();
};
