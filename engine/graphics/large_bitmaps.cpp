// The base of the large-image sources: its default answers, the strip cache of pixel queries and the
// zoom halvings; and the fragmenter that serves zones of a bitmap in memory.
#include "graphics/large_bitmaps.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/image_format.h"

namespace {

// Gives a large-image source its fallback behaviour, so that a derived reader need override only
// what it can do itself. Lee_Zona and Lee_Zona_Params call each other, as do the two pixel-text
// operations, and a flag for each pair ends the circle when neither side is overridden.
// GetPixelIndex reads a strip of whole rows through Lee_Zona_Ex and answers later queries from it
// until one falls outside. The fragmenter supplies its own Lee_Zona_Ex, which cuts a request to
// the bitmap it holds before rendering it.
constexpr char kNoImplementado[] = "TVisorGrandesBitmaps::Lee_Zona_Ex not implemented!";

} // namespace

TVisorGrandesBitmaps::TVisorGrandesBitmaps() = default;
TVisorGrandesBitmaps::~TVisorGrandesBitmaps() = default;

bool TVisorGrandesBitmaps::Lee_Zona_Ex(const TRectIG&, const TRectIG&, TParamsSubTDib& params) {
    params.error = kNoImplementado;
    return false;
}

bool TVisorGrandesBitmaps::Reservado04() {
    return false;
}

bool TVisorGrandesBitmaps::CabeEnMemoria() {
    // The height may be negative for top-down rows, so only its magnitude is compared: 1099 x
    // -1099 fits, 1100 x 10 does not.
    return ancho <= kLadoMaxEnMemoria && std::abs(alto) <= kLadoMaxEnMemoria;
}

bool TVisorGrandesBitmaps::Reservado06() {
    return false;
}

bool TVisorGrandesBitmaps::Lee_Datos_Extra(DString&, DString&) {
    return false;
}

bool TVisorGrandesBitmaps::Lee_Zona(const TRectIG& source, const TRectIG& destination, TDibIG& target) {
    // When neither twin is overridden, Lee_Zona_Params finds the flag set and returns false
    // instead of calling back without end. An overridden Lee_Zona_Params that calls this base
    // version gets false as well.
    if (enLeeZona) return false;
    enLeeZona = true;
    // The record lives for this call alone: a failure reason written to it does not reach the
    // caller, who sees just the bool.
    TParamsSubTDib params(&target);
    bool ok = Lee_Zona_Params(source, destination, params);
    enLeeZona = false;
    return ok;
}

bool TVisorGrandesBitmaps::Lee_Zona_Params(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) {
    if (enLeeZona || !params.dib) return false;
    enLeeZona = true;
    // Only the bitmap goes on; the record's scale, flags and monitor do not reach an overridden
    // Lee_Zona.
    bool ok = Lee_Zona(source, destination, *params.dib);
    enLeeZona = false;
    return ok;
}

DString TVisorGrandesBitmaps::Texto_Pixel_Zoom(int x, int y, float) {
    if (enTextoPixel) return DString();
    enTextoPixel = true;
    TParamsSubTDib params;
    DString texto = Texto_Pixel_Params(x, y, params);
    enTextoPixel = false;
    return texto;
}

DString TVisorGrandesBitmaps::Texto_Pixel_Params(int x, int y, TParamsSubTDib&) {
    if (enTextoPixel) return DString();
    enTextoPixel = true;
    // The record is not passed on, so the level it names has no effect here; the twin is asked
    // with zoom 0.
    DString texto = Texto_Pixel_Zoom(x, y, 0.0f);
    enTextoPixel = false;
    return texto;
}

int TVisorGrandesBitmaps::FilasTira() const {
    if (ancho <= 0) return 0;
    // A width of 1000 gives 128 rows. A width of 200000 divides to 0, which the minimum raises to
    // one row.
    return std::max(1, kPixelesTira / ancho);
}

uint32_t TVisorGrandesBitmaps::GetPixelIndex(int x, int y) {
    const int alturaTotal = std::abs(alto);
    if (x < 0 || y < 0 || x >= ancho || y >= alturaTotal) return 0;
    // A new strip starts at the queried row, so scanning downwards reuses it while scanning
    // upwards reads a strip for each row. With 1000 x 300 pixels, a query at row 200 loads rows
    // 200 to 299, and one at row 199 then loads again.
    if (!tira || !zonaTira.Contains(TPointIG(x, y))) {
        tira.reset();
        const int filas = FilasTira();
        if (filas == 0) return 0;
        // The strip holds whole rows from y down, cut at the source's last row.
        zonaTira = TRectIG(0, y, ancho, std::min(alturaTotal, y + filas));
        tira = std::make_unique<TDibIGformat>();
        TParamsSubTDib params(tira.get());
        // Both zones have the same size, so the strip is unscaled and a pixel is found by its
        // offset from the strip's corner.
        Lee_Zona_Ex(zonaTira, TRectIG(0, 0, ancho, zonaTira.Height()), params);
    }
    const int tx = x - zonaTira.left, ty = y - zonaTira.top;
    // The qualified call runs TDibIG's own GetPixel, without virtual dispatch to TDibIGformat.
    if (tira->Bits_Per_Pixel() > 16) return tira->TDibIG::GetPixel(tx, ty).col;
    return tira->GetPixelIndex(tx, ty);
}

TColorIG TVisorGrandesBitmaps::GetPixelL(int, int, TParamsSubTDib*) {
    return TColorIG(0u);
}

void TVisorGrandesBitmaps::Aplica_Filtro(TFiltroDib* filter) {
    // The base keeps the bare pointer and never deletes it; the filter must live as long as a
    // reader may use it.
    filtro = filter;
}

void TVisorGrandesBitmaps::ResetFiltro() {
    filtro = nullptr;
}

bool TVisorGrandesBitmaps::GetPaginacion(TPaginacionRaster& out) {
    out = TPaginacionRaster();
    return false;
}

bool TVisorGrandesBitmaps::SetTransparentColor(const TDibIG::TParansTransparentColor&) {
    return false;
}
bool TVisorGrandesBitmaps::EsTransparente() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado18() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado19() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado20() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado21() {
    return false;
}
void TVisorGrandesBitmaps::Reservado22() {}
uint8_t* TVisorGrandesBitmaps::GetBuffer() {
    return buffer.get();
}
bool TVisorGrandesBitmaps::Reservado24() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado25() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado26() {
    return false;
}
bool TVisorGrandesBitmaps::Reservado27() {
    return false;
}

int TVisorGrandesBitmaps::MemoriaUsada() {
    return int(sizeof(*this)) + (tira ? tira->MemoriaUsada() : 0);
}

int TVisorGrandesBitmaps::GetNumLevels() {
    return -1;
}
bool TVisorGrandesBitmaps::Reservado30() {
    return false;
}
int TVisorGrandesBitmaps::Reservado31() {
    return -1;
}
void TVisorGrandesBitmaps::Reservado32(TPointIG& out) {
    out = TPointIG(0, 0);
}
void TVisorGrandesBitmaps::Reservado33(TPointIG& out) {
    out = TPointIG(0, 0);
}

int TVisorGrandesBitmaps::NivelZoom(const TRectIG& source, const TRectIG& destination) {
    const int64_t d = destination.Width();
    // This also keeps a zero or negative width out of the division below.
    if (d < 2) return 0;
    int64_t ratio = int64_t(source.Width()) / d;
    int halvings = 0;
    // From 5000 to 1000 pixels the ratio goes 5, 2, 1: two halvings. From 1999 to 1000 it starts
    // at 1, so there are none. Heights play no part.
    while (ratio > 1) {
        ratio >>= 1;
        ++halvings;
    }
    return halvings;
}

// ---------------------------------------------------------------------------------------------------
// The fragmenter

TDibIGFragmenterGrandesBitmaps::TDibIGFragmenterGrandesBitmaps(TDibIG& source) {
    // The swap comes first because the sizes below are read from dib; alto keeps the sign of the
    // bitmap's height.
    dib.Swap(source);
    ancho = dib.Width();
    alto = dib.Height();
}

TDibIGFragmenterGrandesBitmaps::~TDibIGFragmenterGrandesBitmaps() = default;

bool TDibIGFragmenterGrandesBitmaps::Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination,
                                                 TParamsSubTDib& params) {
    if (!params.dib) return false;
    TRectIG S = source, D = destination;
    const int w = dib.Width(), h = std::abs(dib.Height());
    if (S.right > w && S.right > S.left) {
        // The destination must shrink before S.right changes, since the proportion uses the
        // requested width. With w = 100, a source from 50 to 150 and a destination from 0 to 200,
        // half remains: D.right becomes 100, then S.right 100.
        D.right = D.left + int(float(w - S.left) / float(S.right - S.left) * float(D.right - D.left));
        S.right = w;
    }
    if (S.bottom > h && S.bottom > S.top) {
        D.bottom = D.top + int(float(h - S.top) / float(S.bottom - S.top) * float(D.bottom - D.top));
        S.bottom = h;
    }
    return dib.Genera_SubTdib_dir(D, S, *params.dib, false, nullptr);
}

int TDibIGFragmenterGrandesBitmaps::MemoriaUsada() {
    return TVisorGrandesBitmaps::MemoriaUsada() + dib.MemoriaUsada();
}
