// Pen, brush and font records (see gdi_objects.h).
#include "graphics/gdi_objects.h"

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

// The hollow brush is the platform's stock object: neither counted nor deleted.
constexpr int kEstiloHueco = 1;

} // namespace

TContadoresGDI& ContadoresGDI() {
    static TContadoresGDI contadores;
    return contadores;
}

const uint8_t* PatronTrama(int style) {
    if (style < 1 || style >= kNumEstilosTrama) return nullptr;
    return kPatronesTrama[style];
}

// ---- TFontIG -------------------------------------------------------------------------------------------

TFontIG& TFontIG::operator=(const TFontIG& o) {
    if (this == &o) return *this;
    Delete();
    lf = o.lf;
    screen_size = o.screen_size;
    scale = o.scale;
    return *this;
}

void TFontIG::Prepare(float s) {
    int32_t pantalla = int32_t(s);
    if (prepared && pantalla != screen_size) Delete();
    if (prepared || lf.lfFaceName[0] == 0) return;
    screen_size = pantalla;
    float h = float(lf.lfHeight);
    device_height = int32_t(h * float(pantalla - 1) * scale + h);
    prepared = true;
    ++ContadoresGDI().fuentes;
}

void TFontIG::Recreate() {
    if (!prepared) return;
    Delete();
    Prepare(float(screen_size));
}

void TFontIG::Delete() {
    if (!prepared) return;
    prepared = false;
    device_height = 0;
    --ContadoresGDI().fuentes;
}

// ---- TPenIG --------------------------------------------------------------------------------------------

TPenIG& TPenIG::operator=(const TPenIG& o) {
    if (this == &o) return *this;
    Delete();
    color = o.color;
    width = o.width;
    style = o.style;
    pattern = o.pattern;
    return *this;
}

void TPenIG::Set(TColorIG c, int32_t w, int32_t s, TDibIG* p) {
    Delete();
    color = c;
    width = w;
    style = s;
    pattern = p;
}

void TPenIG::Prepare() {
    if (prepared) return;
    prepared = true;
    ++ContadoresGDI().lapices;
}

void TPenIG::Delete() {
    if (!prepared) return;
    prepared = false;
    --ContadoresGDI().lapices;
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
    prepared = true;
    if (style != kEstiloHueco) ++ContadoresGDI().pinceles;
}

void TBrushIG::Delete() {
    if (!prepared) return;
    prepared = false;
    if (style != kEstiloHueco) --ContadoresGDI().pinceles;
}
