// Drawing a photo on the map: its thumbnail (reduced by the setting "Fotos"/"Thumbnail") with a frame and
// its name, or the camera icon "foto.bmp" when thumbnails are off; the selection marks; the drag line.
// The map view calls it on the drawing thread; the photo is read under its read block, so a thumbnail
// being replaced on the data thread is never drawn half made.
#include <algorithm>
#include <cstdlib>

#include "base/file_name.h"
#include "base/known_folders.h"
#include "geodesy/idc_coord.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_block.h"
#include "model/elements/element_selection.h"
#include "settings/config.h"
#include "waypoints/photos.h"

namespace {

constexpr TColorIG kNegro(0, 0, 0);
constexpr TColorIG kBlanco(255, 255, 255);
// Thumbnails narrower than this are not drawn.
constexpr int kAnchoMinimo = 5;
// Widths the thumbnail modes 2 and 3 reduce to, each step a factor 1 / 1.1.
constexpr int kAnchoModo2 = 64;
constexpr int kAnchoModo3 = 32;
constexpr float kPasoReduccion = 1.0f / 1.1f;
// The selection disc and rings of the icon mode.
constexpr int kRadioDisco = 12;
// Background mode of IDC::SetBkMode: opaque.
constexpr int kFondoOpaco = 2;
constexpr int kFondoTransparente = 1;

// The name under a rectangle: the file name without folder and extension, in the waypoint label font.
void PintaNombre(IDCcoord& dc, const TFoto& foto, const TRectIG& r) {
    LOGFONTW lf = Config().Fuente_Balizas.f();
    lf.lfHeight = int32_t(float(lf.lfHeight) * dc.screen_scale);
    dc.SetFont(lf);
    dc.SetTextColor(Config().Color.AsTColorIG());
    dc.SetBkMode(kFondoTransparente);
    const DString nombre = foto.Nombre().nom_fitx_sinext();
    const TSizeIG e = dc.GetTextExtent(nombre.c_str());
    const int left = r.left + (r.right - r.left) / 2 - e.cx / 2;
    TRectIG texto(left, r.bottom, left + e.cx, r.bottom + e.cy);
    dc.DrawTextA(nombre.c_str(), texto, 0, 0);
}

} // namespace

int TFoto::Ancho_Dibujado(int ancho, int modo) {
    const int limite = modo == 2 ? kAnchoModo2 : modo == 3 ? kAnchoModo3 : 0;
    int d = ancho;
    if (limite > 0)
        while (d > limite)
            d = int(float(d) * kPasoReduccion);
    return d;
}

void TFoto::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    Pinta(dc, sels ? int(sels->flags & 3u) : 0);
}

void TFoto::Pinta(IDCcoord& dc, int estado) {
    TThreadBlockElem bloque(this, false, "TFoto::Pinta");
    TPointIG p;
    if (!posicion.Rellenado() || !dc.GeoToScreen(posicion, p)) return;
    if (bool(Config().Pinta_thumbnail)) {
        if (!miniatura.Es_Ok(15) || miniatura.Width() <= kAnchoMinimo) return;
        const TRectIG girado = miniatura.RectRot();
        const int w0 = girado.Width(), h0 = std::abs(girado.Height());
        const int d = Ancho_Dibujado(w0, int(Config().Thumbnail));
        const float f = float(w0) / float(d);
        const int g = int(float(h0) / f);
        TRectIG r(0, 0, d, g);
        r.Set_Center(p);
        dc.SetHalftoneMode(false);
        TAdvStetchDIBitsData opciones;
        opciones.flags = TAdvStetchDIBitsData::kOrientacion;
        opciones.alpha = 255;
        dc.StretchDIBits_Adv(r, miniatura.Rect(), miniatura, &opciones);
        dc.SetPen(kNegro, 2, 0);
        dc.Rectangle_Vacio(r);
        medio_ancho = d / 2;
        medio_alto = g / 2;
        dc.SetBkMode(kFondoOpaco);
        dc.SetBkColor(kBlanco);
        dc.SetTextColor(kNegro);
        if (bool(Config().Pinta_Nom_Fotos)) PintaNombre(dc, *this, r);
        if (estado & TTElementoGPS_Sels::kSeleccionado) {
            dc.SetPen(TColoresIG::F_LtRed(), 3, 0);
            dc.Rectangle_Vacio(r);
        }
        if (estado & TTElementoGPS_Sels::kSeleccion2) {
            dc.SetPen(TColoresIG::F_LtBlue(), 3, 0);
            dc.Rectangle_Vacio(r);
        }
        return;
    }
    TStringNomFitx fichero("foto.bmp");
    TCarpetasConocidas::Set_Path_ExeD(fichero, CacheBMP::kCarpetaInternos);
    TDibIG* icono = CacheBMP::Carga_DIB_nomfitx(fichero);
    if (estado & (TTElementoGPS_Sels::kSeleccionado | TTElementoGPS_Sels::kSeleccion2)) {
        dc.SetBrush(TColoresIG::F_LtRed());
        dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
        dc.CircleSolid(p, float(kRadioDisco));
        if (estado & TTElementoGPS_Sels::kSeleccionado) {
            dc.SetPen(kNegro, 1, 0);
            for (int radio : {kRadioDisco, kRadioDisco - 2, kRadioDisco - 4})
                dc.Circle(p, float(radio));
        }
    }
    if (!icono) return;
    const int w = icono->Width(), h = std::abs(icono->Height());
    const TRectIG r(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h);
    dc.StretchDIBits_Mask(r, icono->Rect(), *icono);
    if (bool(Config().Pinta_Nom_Fotos)) PintaNombre(dc, *this, r);
}

void TFoto::Pinta_Drag(IDCcoord& dc, const TPointIG& punto, int /*a*/, int /*b*/) {
    TPointIG p;
    if (!dc.GeoToScreen(posicion, p)) return;
    dc.SetPen(kNegro, 1, 0);
    dc.Line(p, punto);
}
