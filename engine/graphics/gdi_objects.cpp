// Pen, brush and font records and the device objects they make (see gdi_objects.h).
#include "graphics/gdi_objects.h"

#include <algorithm>

#include "base/codepages.h"
#include "base/dustring.h"
#include "graphics/idc.h"
#include "platform/font_faces.h"

namespace {

// Hatch patterns by style; rows top to bottom, 0 bits drawn.
constexpr uint8_t kPatronesTrama[kNumEstilosTrama][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                         // 0: solid, no pattern
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 1: hollow
    {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 2: horizontal
    {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}, // 3: vertical
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}, // 4: diagonal
    {0xFE, 0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD}, // 5: the other diagonal
    {0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}, // 6: cross
    {0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D}, // 7: diagonal cross
};

// The system's ANSI code page is Windows-1252 on this platform (platform/iconv_codepage.h); under the
// Japanese one every font would be the dialog face.
constexpr int kCodepageSistema = 1252;
constexpr int kCodepageJapones = 932;
const char16_t kCaraDialogo[] = u"MS Shell Dlg";
// Bounds of the screen scale and of the prepared height that a device font is tried for.
constexpr float kEscalaMaxima = 1e6f;
// Both bounds lie far below 2147483647, so a float that passes them converts to int32_t with a
// defined result.
constexpr float kAlturaMaxima = 1e6f;

} // namespace

TContadoresGDI& ContadoresGDI() {
    // Built on the first call, so objects constructed during static initialisation can already
    // count themselves.
    static TContadoresGDI contadores;
    return contadores;
}

const uint8_t* PatronTrama(int style) {
    // Style 0 gives null like an unknown style; its table row only keeps the other rows at the
    // index of their style.
    if (style < 1 || style >= kNumEstilosTrama) return nullptr;
    return kPatronesTrama[style];
}

// ---- Device objects ------------------------------------------------------------------------------------

TDevicePen::TDevicePen(TColorIG c, int32_t w, int32_t s) : color(c), width(w), style(s) {
    ++ContadoresGDI().lapices;
}

TDevicePen::~TDevicePen() {
    --ContadoresGDI().lapices;
}

TDeviceBrush::TDeviceBrush(TColorIG c) : color(c), hollow(false) {
    ++ContadoresGDI().pinceles;
}

// The hollow brush stays out of the count, and the destructor tests the same flag to keep the two
// in balance.
TDeviceBrush::TDeviceBrush(Hueco) : color(TColorIG(0u)), hollow(true) {}

TDeviceBrush::~TDeviceBrush() {
    if (!hollow) --ContadoresGDI().pinceles;
}

TDeviceBrush* TDeviceBrush::HollowBrush() {
    // Allocated once and kept until the process ends, so a brush record destroyed during shutdown
    // can still point to it. TBrushIG::Delete must not free it.
    static TDeviceBrush* hueco = new TDeviceBrush(Hueco{});
    return hueco;
}

void PonNombreFuente(LOGFONTW& lf, const char16_t* face) {
    int n = 0;
    if (face)
        while (n < kLfFaceSize - 1 && face[n]) {
            lf.lfFaceName[n] = face[n];
            ++n;
        }
    // Clearing the whole rest terminates the name and removes what a longer earlier name left
    // behind. A null face gives an empty name, for which Prepare makes no font.
    std::fill(lf.lfFaceName + n, lf.lfFaceName + kLfFaceSize, u'\0');
}

std::string NombreFuenteUTF8(const LOGFONTW& lf) {
    std::string out;
    for (int i = 0; i < kLfFaceSize && lf.lfFaceName[i]; ++i) {
        char32_t u = lf.lfFaceName[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < kLfFaceSize && lf.lfFaceName[i + 1] >= 0xDC00 &&
            lf.lfFaceName[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. A half without its partner becomes U+FFFD below, since
            // surrogates have no UTF-8 form.
            u = 0x10000 + ((u - 0xD800) << 10) + (lf.lfFaceName[++i] - 0xDC00);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        char bytes[4];
        out.append(bytes, size_t(UTF8_Codifica(u, bytes)));
    }
    return out;
}

orvan_platform::Font* CreaFuenteDispositivo(const LOGFONTW& lf, int32_t height) {
    orvan_platform::FontRequest r;
    r.face = NombreFuenteUTF8(lf);
    r.height = height;
    r.weight = lf.lfWeight;
    r.italic = lf.lfItalic != 0;
    r.underline = lf.lfUnderline != 0;
    orvan_platform::Font* f = orvan_platform::CreateFont(r);
    // Only a font that was really made is counted, so each one must be released through
    // BorraFuenteDispositivo.
    if (f) ++ContadoresGDI().fuentes;
    return f;
}

void BorraFuenteDispositivo(orvan_platform::Font* font) {
    if (!font) return;
    orvan_platform::DeleteFont(font);
    --ContadoresGDI().fuentes;
}

// ---- TFontIG -------------------------------------------------------------------------------------------

TFontIG& TFontIG::operator=(const TFontIG& o) {
    if (this == &o) return *this;
    // Each record owns its device font, so the old one is released and the source's is not shared;
    // the copy stays unprepared until Prepare is called.
    Delete();
    lf = o.lf;
    screen_size = o.screen_size;
    scale = o.scale;
    return *this;
}

void TFontIG::Create(const char* face, int32_t height, float screenSize, bool bold, float scaleFactor, bool underline) {
    Delete();
    scale = scaleFactor;
    // A screen scale far beyond any screen is kept as none: Prepare makes no font of it.
    screen_size = screenSize > -kEscalaMaxima && screenSize < kEscalaMaxima ? int32_t(screenSize) : 0;
    lf = LOGFONTW();
    if (kCodepageSistema == kCodepageJapones) {
        PonNombreFuente(lf, kCaraDialogo);
    } else {
        DUString cara(face, -1, 0);
        PonNombreFuente(lf, cara.c_str());
    }
    lf.lfHeight = height;
    lf.lfWeight = bold ? kFwBold : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfCharSet = uint8_t(IDC::charset_idc);
    // Without a positive size only the description is stored, and a later Prepare makes the font.
    if (screenSize > 0.0f) Prepare(screenSize);
}

void TFontIG::Create(const LOGFONTW& description, float screenSize) {
    Delete();
    lf = description;
    // A description from outside may lack the terminator.
    lf.lfFaceName[kLfFaceSize - 1] = 0;
    scale = 1.0f;
    Prepare(screenSize);
}

// Makes the device font for a screen size, or keeps the present one if the whole part of the size
// is unchanged: 2.0 and 2.9 share a font. The height grows by scale for each step above 1, so
// lfHeight -12 at size 2 gives -24 with scale 1 and -18 with scale 0.5. On failure the record is
// left unprepared, or as it was if the size itself is out of bounds.
void TFontIG::Prepare(float s) {
    // Screen scales and heights far beyond any screen make no font (and no undefined conversion).
    if (!(s > -kEscalaMaxima && s < kEscalaMaxima)) return;
    int32_t pantalla = int32_t(s);
    if (prepared && pantalla != screen_size) Delete();
    if (prepared || lf.lfFaceName[0] == 0) return;
    float h = float(lf.lfHeight);
    const float a = h * float(pantalla - 1) * scale + h;
    // Written as a negated range so that a NaN height is rejected too.
    if (!(a > -kAlturaMaxima && a < kAlturaMaxima)) return;
    int32_t altura = int32_t(a);
    orvan_platform::Font* f = CreaFuenteDispositivo(lf, altura);
    if (!f) return;
    // The state changes only after the font exists, so prepared implies a non-null device_font.
    screen_size = pantalla;
    device_height = altura;
    device_font = f;
    prepared = true;
}

void TFontIG::Recreate() {
    if (!prepared) return;
    Delete();
    // Delete leaves lf, scale and screen_size alone, which is what lets the same font be made
    // again here.
    Prepare(float(screen_size));
}

void TFontIG::Delete() {
    if (!prepared) return;
    BorraFuenteDispositivo(device_font);
    device_font = nullptr;
    prepared = false;
    device_height = 0;
}

// ---- TPenIG --------------------------------------------------------------------------------------------

TPenIG& TPenIG::operator=(const TPenIG& o) {
    if (this == &o) return *this;
    Delete();
    color = o.color;
    width = o.width;
    style = o.style;
    // Only the pointer is copied: both pens refer to the same bitmap, and neither deletes it here.
    pattern = o.pattern;
    return *this;
}

void TPenIG::Set(TColorIG c, int32_t w, int32_t s, TDibIG* p) {
    // The device pen holds copies of the old values, and Prepare would keep it while prepared is
    // set, so it has to go first.
    Delete();
    color = c;
    width = w;
    style = s;
    pattern = p;
}

void TPenIG::Prepare() {
    if (prepared) return;
    device_pen = std::make_unique<TDevicePen>(color, width, style);
    prepared = true;
}

void TPenIG::Delete() {
    device_pen.reset();
    prepared = false;
}

// ---- TBrushIG ------------------------------------------------------------------------------------------

TBrushIG& TBrushIG::operator=(const TBrushIG& o) {
    if (this != &o) Set(o.color, o.style);
    return *this;
}

void TBrushIG::Set(TColorIG c, int32_t s) {
    Delete();
    color = c;
    style = s < 0 ? 0 : s;
}

void TBrushIG::Prepare() {
    if (prepared) return;
    // The device brush carries a colour but no style, so hatched styles get the same kind of
    // object as solid ones.
    device_brush = style == kEstiloTramaHueco ? TDeviceBrush::HollowBrush() : new TDeviceBrush(color);
    prepared = true;
}

void TBrushIG::Delete() {
    // The shared hollow brush is only let go, not freed. Clearing the pointer afterwards makes a
    // repeated call harmless.
    if (device_brush && !device_brush->Stock()) delete device_brush;
    device_brush = nullptr;
    prepared = false;
}
