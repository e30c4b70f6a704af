// Pixel values and pixel texts of the cached reader: a level finds the cell of a pixel (through a memo of
// the last cell when it is given) and answers the cell's raw value or its description text; the reader
// chooses the level from a zoom or takes the one the read parameters name.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "maps/raster_cache.h"

namespace {

// Where a level pixel lies: its cell and its offset in the cell.
struct TPosicionPixelText {
    int32_t columna = 0;
    int32_t fila = 0;
    int32_t x = 0;
    int32_t y = 0;
};

bool PosicionPixelText(const TLevelRaster_BASE& nivel, int32_t x, int32_t y, TPosicionPixelText& p) {
    const TVisorOrvandalFormat_Cache* f = nivel.fuente;
    if (!f || f->paso_x < 1 || f->paso_y < 1) return false;
    if (x < 0 || y < 0 || x >= nivel.ancho || int64_t(y) >= std::abs(int64_t(nivel.alto))) return false;
    p.columna = f->ColumnaDe(x);
    p.fila = f->FilaDe(y);
    p.x = x - p.columna * f->paso_x;
    p.y = y - p.fila * f->paso_y;
    return true;
}

// A cell of a 16-bit source, cut with shifts, whose bitmap is exactly one cell step: its pixels are a grid of
// signed samples addressed by x + (y << shift x).
bool EsRejilla16PixelText(const TVisorOrvandalFormat_Cache& f, const TDibIG& dib) {
    return f.shift_x > 0 && f.shift_y > 0 && f.GetBitsPerPixel() == 16 && dib.Bits_Per_Pixel() == 16 &&
           dib.Width() == f.paso_x && dib.AHeight() == f.paso_y && dib.GetBits();
}

// Level rows count from the top of the image; a bottom-up cell keeps its top row last in its buffer.
int32_t FilaBufferPixelText(const TDibIG& dib, int32_t y) {
    return dib.Height() < 0 ? y : dib.AHeight() - 1 - y;
}

// The sample at offset (x, y) of a 16-bit grid (y a row of the buffer); kSinValorPixel when the buffer is shorter than
// the grid.
int32_t MuestraRejillaPixelText(const TDibIG& dib, int32_t shift, int32_t x, int32_t y) {
    const int64_t i = int64_t(x) + (int64_t(y) << shift);
    if (2 * i + 2 > int64_t(dib.LineSizeBytes()) * dib.AHeight()) return TVisorOrvandalFormat_Cache::kSinValorPixel;
    const uint8_t* p = dib.GetBits() + 2 * i;
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// Levels a pixel value is looked for in once cells are being read for it.
constexpr int kMaxIntentosPixel = 4;

} // namespace

int32_t TLevelRaster_BASE::GetPixelIndex(int32_t x, int32_t y, bool cuentaIntentos, bool leer, TMemoCeldaPixel* memo) {
    constexpr int32_t sin_valor = TVisorOrvandalFormat_Cache::kSinValorPixel;
    TPosicionPixelText p;
    if (!PosicionPixelText(*this, x, y, p)) return sin_valor;
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* celda = nullptr;
    const bool de_memo = memo && memo->celda && memo->serial == serial && memo->celda->columna == p.columna &&
                         memo->celda->fila == p.fila;
    if (de_memo) {
        celda = memo->celda;
    } else if (leer || !cuentaIntentos) {
        TParamsSubTDib params;
        celda = CacheCeldasRaster().Busca_o_Crea(this, p.fila, p.columna, params, bloqueo);
    } else {
        celda = CacheCeldasRaster().Busca(this, p.fila, p.columna, bloqueo, true);
    }
    if (!celda || !celda->Cargada()) return sin_valor;
    if (memo && !de_memo && !memo->congelada) {
        memo->Libera();
        memo->bloqueo.Block(celda);
        memo->celda = celda;
        memo->serial = serial;
    }
    std::lock_guard<std::mutex> pix(celda->pixeles);
    const TDibIG& dib = celda->dib;
    if (!dib.GetBits() || p.x >= dib.Width() || p.y >= dib.AHeight()) return sin_valor;
    const int32_t fila = FilaBufferPixelText(dib, p.y);
    if (EsRejilla16PixelText(*fuente, dib)) return MuestraRejillaPixelText(dib, fuente->shift_x, p.x, fila);
    return int32_t(dib.GetPixelIndex(p.x, fila));
}

DString TLevelRaster_BASE::Texto_Pixel(int32_t x, int32_t y) {
    TPosicionPixelText p;
    if (!PosicionPixelText(*this, x, y, p)) return DString();
    TBlockerCelda bloqueo;
    TParamsSubTDib params;
    TCeldaRaster_GENERAL* celda = CacheCeldasRaster().Busca_o_Crea(this, p.fila, p.columna, params, bloqueo);
    if (!celda || !celda->Cargada()) return DString();
    std::lock_guard<std::mutex> pix(celda->pixeles);
    const TDibIG& dib = celda->dib;
    if (!dib.GetBits() || p.x >= dib.Width() || p.y >= dib.AHeight()) return DString();
    const int32_t fila = FilaBufferPixelText(dib, p.y);
    if (EsRejilla16PixelText(*fuente, dib)) {
        const int32_t v = MuestraRejillaPixelText(dib, fuente->shift_x, p.x, fila);
        if (v == TVisorOrvandalFormat_Cache::kSinValorPixel) return DString();
        DString texto;
        texto << int(v);
        return texto;
    }
    return dib.Texto_Pixel(p.x, fila);
}

int TVisorOrvandalFormat_Cache::NivelTextoPixel(float zoom) const {
    const int ultimo = int(niveles.size()) - 1;
    if (ultimo < 0) return -1;
    int n = 0;
    // Whole halvings only: a zoom of 3 reads level 1. The level count bounds the loop (an infinite zoom).
    while (zoom >= 2.0f && n < ultimo) {
        zoom /= 2.0f;
        n++;
    }
    return n;
}

DString TVisorOrvandalFormat_Cache::Texto_Pixel_Zoom(int x, int y, float zoom) {
    const int n = NivelTextoPixel(zoom);
    // Division truncates towards 0: a point left of or above the image would land on its first pixel.
    if (n < 0 || x < 0 || y < 0) return DString();
    const int32_t d = int32_t(1) << n;
    return niveles[size_t(n)]->Texto_Pixel(x / d, y / d);
}

DString TVisorOrvandalFormat_Cache::Texto_Pixel_Params(int x, int y, TParamsSubTDib& params) {
    if (params.nivel_texto_pixel < 0) return Texto_Pixel_Zoom(x, y, 0.0f);
    if (niveles.empty()) return DString();
    // A level past the last reads the last, at that level's own reduction.
    const int n = std::min(params.nivel_texto_pixel, int32_t(niveles.size()) - 1);
    return niveles[size_t(n)]->Texto_Pixel(x >> n, y >> n);
}

int32_t TVisorOrvandalFormat_Cache::GetPixelIndex(int x, int y, float zoom, int* intentos, TMemoCeldaPixel* memo) {
    int local = 0;
    int& cuenta = intentos ? *intentos : local;
    cuenta = 0;
    if (modo_directo) return fuente ? int32_t(fuente->GetPixelIndex(x, y)) : kSinValorPixel;
    for (const auto& nivel : niveles) {
        const bool leer = zoom < 2.0f;
        const int32_t v = nivel->GetPixelIndex(x, y, intentos != nullptr, leer, memo);
        if (v != kSinValorPixel) return v;
        if (leer && ++cuenta >= kMaxIntentosPixel) break;
        x >>= 1;
        y >>= 1;
        zoom /= 2.0f;
    }
    return kSinValorPixel;
}
