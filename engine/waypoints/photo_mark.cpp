// The photo mark (photo_mark.h). Conversions build a fixed-point transform (16 fraction bits) that maps
// one rectangle onto the other: the photo's rectangle, turned when its Exif orientation is 6 or 8, onto
// the screen rectangle or back. A point is inside a rectangle with its left and top edges included.

#include "waypoints/photo_mark.h"

#include <cmath>

#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/matrix.h"
#include "graphics/symbol_cache.h"

namespace {

// Where the arrow's bottom-left corner goes from the marked point, in pixels at scale 1.
constexpr int kDesplazamientoX = -8;
constexpr int kDesplazamientoY = 3;

TFotoMark::TBuscaFlecha g_busca_flecha = nullptr;

TDibIG* BuscaFlecha(const char* nombre) {
    return g_busca_flecha ? g_busca_flecha(nombre) : CacheBMP::GetInternalDib(nombre);
}

} // namespace

void TFotoMark::SetBuscaFlecha(TBuscaFlecha busca) {
    g_busca_flecha = busca;
}

void TFotoMark::SetImage(TDibIG* bitmap) {
    TDibIGformat* nueva = dynamic_cast<TDibIGformat*>(bitmap);
    if (nueva == foto) return;
    foto = nueva;
    tiene_marca = 0;
    if (foto) tiene_marca = foto->LeeMarkPoint_Exif(marca) ? 1 : 0;
}

bool TFotoMark::ImageToScreen(const TRectIG& pantalla, const TPointIG& punto, TPointIG& salida) const {
    if (!foto) return false;
    TMatriz3int m;
    if (!m.RectToRect(pantalla, foto->RectRot())) return false;
    salida = m.Transform(punto);
    return pantalla.Contains(salida);
}

bool TFotoMark::ScreenToImage(const TRectIG& pantalla, const TPointIG& punto, TPointIG& salida) const {
    if (!foto) return false;
    const TRectIG rect_foto = foto->RectRot();
    TMatriz3int m;
    if (!m.RectToRect(rect_foto, pantalla)) return false;
    salida = m.Transform(punto);
    return rect_foto.Contains(salida);
}

void TFotoMark::Pinta_Marca_Foto(IDC& dc, const TRectIG& pantalla) {
    TPointIG p;
    if (!tiene_marca || !ImageToScreen(pantalla, marca, p)) return;
    if (!flecha_buscada) {
        flecha = BuscaFlecha(kFlecha);
        flecha_buscada = 1;
    }
    if (!flecha) {
        dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
        dc.Circle(p, float(kRadioCirculo));
        dc.Cruz(p, kMediaCruz);
        return;
    }
    const float escala = dc.screen_scale > 0 ? dc.screen_scale : 1.0f;
    const TRectIG origen = flecha->Rect();
    TRectIG destino = origen;
    destino.MultiplicatePor(escala);
    const int ancho = destino.right - destino.left, alto = destino.bottom - destino.top;
    destino = TRectIG(p.x, p.y - alto, p.x + ancho, p.y);
    destino.Desplaza(int(std::lround(kDesplazamientoX * escala)), int(std::lround(kDesplazamientoY * escala)));
    dc.StretchDIBits(destino, origen, *flecha, IDC::kRopCopia);
}
