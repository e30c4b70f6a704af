// Text forms, system colours and arithmetic of TColorIG; the named colours and the default colour
// sequence of TColoresIG; premultiplied alpha on RGB565 pixels (see color.h).
#include "graphics/color.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/dstring.h"
#include "base/vectors.h"
#include "platform/system_colors.h"

namespace {

// Keeps sums inside one byte, because the TColorIG constructor wraps each channel modulo 256
// instead of limiting it.
int Limita255(int c) {
    return std::clamp(c, 0, 255);
}

// A channel scaled by f, truncated towards zero, limited to 0-255.
int Escala(int c, float f) {
    float v = float(c) * f;
    if (!(v > 0.0f)) return 0; // also catches NaN from a degenerate factor
    // The limit is tested before the conversion, since converting a float too large for int is
    // undefined in C++.
    if (v >= 255.0f) return 255;
    return int(v);
}

// Two hexadecimal digits of text at pos (fewer or none past its end), as the string's conversion reads them.
int ParHex(const DString& text, int pos) {
    int n = text.strlen();
    // A pair that starts past the end reads as 0, so short text still gives a complete colour:
    // "ff80" decodes to red 255, green 128, blue 0.
    if (pos >= n) return 0;
    DString par;
    par.strncpy(text.c_str() + pos, std::min(2, n - pos));
    return par.ahextoi() & 0xFF;
}

} // namespace

// ---- TColorIG ------------------------------------------------------------------------------------------

void TColorIG::EncodeToString(DString& out) const {
    out.Dsprintf("#%02x%02x%02x", Red(), Green(), Blue());
}

DString TColorIG::As0xStr() const {
    DString s;
    s.Dsprintf("0x%08X", col);
    return s;
}

void TColorIG::DecodeFromString(const char* text, int* alpha) {
    if (!text) {
        *this = TColoresIG::F_clBtnFace();
        return;
    }
    DString t(text);
    // Each '#' becomes a blank so that Trim can drop it with the others; the length test below
    // then sees only the digits.
    for (int i = 0, n = t.strlen(); i < n; ++i)
        if (t[i] == '#') t[i] = ' ';
    t.Trim();
    int r, g, b;
    // Only exactly eight characters mean a leading alpha pair. With any other length *alpha is not
    // written, so the caller should set its default beforehand.
    if (t.strlen() == 8) {
        if (alpha) *alpha = ParHex(t, 0);
        r = ParHex(t, 2);
        g = ParHex(t, 4);
        b = ParHex(t, 6);
    } else {
        r = ParHex(t, 0);
        g = ParHex(t, 2);
        b = ParHex(t, 4);
    }
    *this = TColorIG(r, g, b);
}

void TColorIG::GetColorName(DString& out) const {
    if (!EsColorSistema()) return;
    switch (IndiceColorSistema()) {
    case orvan_platform::kColorMenu:
        out = "COLOR_MENU";
        break;
    case orvan_platform::kColorWindow:
        out = "COLOR_WINDOW";
        break;
    case orvan_platform::kColorMenuText:
        out = "COLOR_MENUTEXT";
        break;
    case orvan_platform::kColorWindowText:
        out = "COLOR_WINDOWTEXT";
        break;
    case orvan_platform::kColorHighlight:
        out = "COLOR_HIGHLIGHT";
        break;
    case orvan_platform::kColorHighlightText:
        out = "COLOR_HIGHLIGHTTEXT";
        break;
    case orvan_platform::kColorBtnFace:
        out = "COLOR_BTNFACE";
        break;
    default:
        break;
    }
}

// Meant for references, not for colours carrying real alpha: the marker shares the alpha byte, so
// a top byte of 0x80 reads as index 0 and the whole word is replaced.
void TColorIG::DescodificaColorSistema() {
    if (!EsColorSistema() || IndiceColorSistema() > kMaxIndiceSistema) return;
    col = orvan_platform::GetSysColor(IndiceColorSistema());
}

void TColorIG::MultiplicaPor(float f) {
    *this = TColorIG(Escala(Red(), f), Escala(Green(), f), Escala(Blue(), f), Alpha());
}

// n may be negative, in which case channels stop at 0. Adding 10 to 250 gives 255, where the
// constructor alone would wrap to 4.
void TColorIG::SumaPor(int n) {
    *this = TColorIG(Limita255(Red() + n), Limita255(Green() + n), Limita255(Blue() + n), Alpha());
}

// Each term is truncated before the sum: pure red gives 76 and pure green 150, so OppositeBW picks
// white for red and black for green.
int TColorIG::MediaGris() const {
    return int(0.3 * Red()) + int(0.59 * Green()) + int(0.11 * Blue());
}

bool TColorIG::EsGris(int tol) const {
    if (tol == 0) return Red() == Green() && Red() == Blue();
    return std::abs(Red() - Green()) <= tol && std::abs(Red() - Blue()) <= tol && std::abs(Blue() - Green()) <= tol;
}

void TColorIG::Negative2() {
    // Inverting a middle grey hardly changes it (0x77 becomes 0x88), hence red for near-greys.
    // That branch replaces the whole word and clears alpha, while Negative keeps it.
    if (EsGris(50))
        col = TColoresIG::F_LtRed().col;
    else
        Negative();
}

TColorIG TColorIG::OppositeBW() const {
    return MediaGris() < 128 ? TColoresIG::F_White() : TColoresIG::F_Black();
}

void TColorIG::SetRandom() {
    // Separate statements fix the order of the rand calls; the evaluation order of constructor
    // arguments is unspecified.
    int r = std::rand() % 255;
    int g = std::rand() % 255;
    int b = std::rand() % 255;
    *this = TColorIG(r, g, b);
}

void TColorIG::Set_Premultiplied() {
    int a = Alpha();
    // Opaque colours are skipped because the shift divides by 256, not 255, and would darken 255
    // to 254.
    if (a == 255) return;
    *this = TColorIG((Red() * a) >> 8, (Green() * a) >> 8, (Blue() * a) >> 8, a);
}

// Truncation makes the round trip approximate: with alpha 128, 200 is premultiplied to 100 and
// comes back as 199.
void TColorIG::Cancel_Premultiplied() {
    int a = Alpha();
    if (a == 0) return;
    MultiplicaPor(255.0f / float(a));
}

bool Compara_Colores(TColorIG a, TColorIG b, uint8_t tol) {
    if (tol == 0) return a.col == b.col;
    return std::abs(a.Red() - b.Red()) <= tol && std::abs(a.Green() - b.Green()) <= tol &&
           std::abs(a.Blue() - b.Blue()) <= tol;
}

// t is the weight of a: 200 and 100 with t = 0.25 give 125. Keep t within 0 to 1, as results are
// not limited and the constructor wraps them.
void Mezcla_Colores(TColorIG a, TColorIG b, TColorIG& out, float t) {
    auto mezcla = [t](int x, int y) { return int(float(x) * t + float(y) * (1.0f - t)); };
    out = TColorIG(mezcla(a.Red(), b.Red()), mezcla(a.Green(), b.Green()), mezcla(a.Blue(), b.Blue()));
}

// ---- RGB565 premultiplication --------------------------------------------------------------------------

void Premultiplica565(uint16_t& p, int a) {
    if (a == 255 || p == 0) return;
    uint32_t v = p;
    uint32_t ua = uint32_t(std::clamp(a, 0, 255));
    // The field is multiplied in place, and the mask drops the fraction bits that the shift pushes
    // below it. A full red of 31 with a = 128 becomes 15.
    uint32_t r = (((v & kMaskRojo565) * ua) >> 8) & kMaskRojo565;
    uint32_t g = (((v & kMaskVerde565) * ua) >> 8) & kMaskVerde565;
    uint32_t b = (((v & kMaskAzul565) * ua) >> 8) & kMaskAzul565;
    p = uint16_t(r | g | b);
}

// Expects a pixel premultiplied with the same a, since the masks cut off high bits instead of
// limiting the value. Red 15 with a = 128 returns as 30, not the original 31.
void CancelaPremultiplica565(uint16_t& p, int a) {
    if (a < 1) return;
    uint32_t r5 = ((uint32_t(p >> 11) << 8) / uint32_t(a)) & 0x1F;
    uint32_t g6 = ((uint32_t((p >> 5) & 0x3F) << 8) / uint32_t(a)) & 0x3F;
    uint32_t b5 = ((uint32_t(p & 0x1F) << 8) / uint32_t(a)) & 0x1F;
    p = uint16_t((r5 << 11) | (g6 << 5) | b5);
}

// ---- TColoresIG ----------------------------------------------------------------------------------------

int32_t TColoresIG::num_colores_predeterminados = 0;
std::atomic<int32_t> TColoresIG::num_predeterminado_select{0};
TColorIG TColoresIG::predeterminados[TColoresIG::kHuecosPredeterminados];

namespace {

// Builds a reference and resolves it at once. An index above kMaxIndiceSistema would come back as
// the unresolved reference.
TColorIG ColorSistema(int index) {
    TColorIG c;
    c.LeeColorSistemaWin(index);
    c.DescodificaColorSistema();
    return c;
}

} // namespace

TColorIG TColoresIG::F_clBtnFace() {
    return ColorSistema(orvan_platform::kColorBtnFace);
}

TColorIG TColoresIG::F_clHighlight() {
    return ColorSistema(orvan_platform::kColorHighlight);
}

TColorIG TColoresIG::F_clHighlightText() {
    return ColorSistema(orvan_platform::kColorHighlightText);
}

TColorIG TColoresIG::F_clMenuText() {
    return ColorSistema(orvan_platform::kColorMenuText);
}

void TColoresIG::Lee_Predeterminados(const char* lista) {
    VectorS<DString> palabras;
    CDString(lista).Separa_En_Palabras(",", palabras);
    int n = std::min(palabras.Count(), kMaxPredeterminados);
    for (int i = 0; i < n; ++i)
        predeterminados[i] = TColorIG(uint32_t(palabras[i]->ahextoi()));
    num_colores_predeterminados = n;
}

TColorIG TColoresIG::Siguiente_Color_Predeterminado() {
    int32_t n = num_colores_predeterminados;
    if (n <= 0) {
        // No channel reaches 255, so a random colour is never the null colour.
        int b = std::rand() % 255;
        int g = std::rand() % 255;
        int r = std::rand() % 255;
        return TColorIG(r, g, b);
    }
    // Take the slot at the cursor and move the cursor on in one step, so that two loader threads
    // asking at once get consecutive colours.
    int32_t actual = num_predeterminado_select.load(std::memory_order_relaxed);
    int32_t siguiente;
    // A failed exchange reloads actual, so the next position must be computed again inside the
    // loop. With three colours the cursor runs 0, 1, 2, 0; a cursor left beyond a shorter list
    // returns to 0 after one call.
    do {
        siguiente = actual + 1 >= n ? 0 : actual + 1;
    } while (!num_predeterminado_select.compare_exchange_weak(actual, siguiente, std::memory_order_relaxed));
    // Guards the table bounds, not the colour count.
    if (actual < 0 || actual >= kHuecosPredeterminados) actual = 0;
    return predeterminados[actual];
}

TColorIG TColoresIG::Siguiente_Color_Predeterminado_NoW() {
    TColorIG c = Siguiente_Color_Predeterminado();
    // Two whites in a row still return white, because the second colour is not tested.
    if (c.col == TColorIG::kNULL) c = Siguiente_Color_Predeterminado();
    return c;
}
