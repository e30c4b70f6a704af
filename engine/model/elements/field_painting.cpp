// Painting of field values: property cells (colours, icons and images, transparency) and the row of fields
// with icons that data trees and lists show for an element. Runs on the thread that owns the drawing context.
#include "model/fields/field_ids.h"
#include "model/elements/field_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "base/dstring.h"
#include "base/program_language.h"
#include "graphics/dib.h"
#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "graphics/line_styles.h"
#include "graphics/matrix.h"
#include "graphics/symbol_cache.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"

namespace {

// Texts of the language definition that name colours which are not colours ("none", "transparent"...).
constexpr int kTextoBlanco = 54;        // {E54}
constexpr int kTextoColorMapa = 164;    // {K164}: the colour or style of the map itself
constexpr int kTextoColorAuto = 163;    // {E163}
constexpr int kTextoColorNinguno = 337; // {H337}
constexpr int kTextoSinIcono = 26;      // {L26}: no icon

constexpr int kDrawTextCentrado = 0x28; // one line (0x20), at the bottom of the box (8)
constexpr int kBkTransparente = 1;
constexpr int kBkOpaco = 2;

constexpr const char* kTiraIconosCampos = "buttonsCampos16";
constexpr const char* kFlechaRumbo = "commonMiniArrowDirection"; // turned to the relative bearing

// Black or white, whichever stands out against the colour.
TColorIG ContrasteCon(TColorIG fondo) {
    // The weights add up to 1000, so the luminance runs from 0 to 255000 and the threshold is the
    // middle grey, 128. Pure red gives 255 * 299 = 76245 and gets white text; yellow gives 255 *
    // 886 = 225930 and gets black.
    const int luz = fondo.Red() * 299 + fondo.Green() * 587 + fondo.Blue() * 114;
    return luz >= 128000 ? TColorIG(0, 0, 0) : TColorIG(255, 255, 255);
}

// Whether the text is language text n of the section (false when the section lacks it).
bool EsTexto(const DString& texto, const TIdiomaSeccion& seccion, int n) {
    const char* otro = seccion.Texto(n);
    // The comparison is exact and uses the texts of the current language, so the value's text must
    // have been made in that same language to be recognised.
    return otro && std::strcmp(texto.c_str(), otro) == 0;
}

// The text without its file extension (the part after the last dot that follows the last separator).
DString SinExtension(const DString& texto) {
    std::string s = texto.c_str();
    const size_t punto = s.rfind('.');
    const size_t barra = s.find_last_of("/\\");
    // The dot counts only after the last separator: "icons/flag.bmp" becomes "icons/flag", while
    // "set.1/flag" stays whole because its dot belongs to the folder.
    if (punto != std::string::npos && (barra == std::string::npos || punto > barra)) s.resize(punto);
    return DString(s.c_str());
}

// Colour cells: a special colour writes its name, any other fills the cell.
void PintaColor(IDC& dc, const TRectIG& rect, TColorIG fondo, const TValCampo& valor, bool con_texto) {
    TIdiomaDefGPS& idioma = IdiomaGPS();
    const bool especial =
        EsTexto(valor.texto, idioma.gps, kTextoBlanco) || EsTexto(valor.texto, idioma.mapas, kTextoColorMapa) ||
        EsTexto(valor.texto, idioma.gps, kTextoColorAuto) || EsTexto(valor.texto, idioma.menu, kTextoColorNinguno);
    if (!especial) {
        // The double goes through int64 because converting a negative one straight to an unsigned
        // type is undefined. The mask then drops the top byte, so -1 becomes 0x00FFFFFF.
        const TColorIG color(uint32_t(int64_t(valor.valor)) & 0x00FFFFFFu);
        dc.SetBrush(color);
        dc.SetPen(color, 1);
        dc.Rectangle(rect);
        return;
    }
    // Without text a special colour leaves the cell as it was, yet PintaPropiedad still answers
    // true for it.
    if (!con_texto) return;
    TRectIG caja(rect.left + 1, rect.top, rect.right - 1, rect.bottom);
    dc.SetBkMode(kBkTransparente);
    dc.SetTextColor(ContrasteCon(fondo));
    dc.DrawTextA(valor.texto, caja, kDrawTextCentrado);
}

// Icon and image cells: the picture at the left, its name after it.
void PintaIcono(IDC& dc, const TRectIG& rect, TColorIG fondo, TColorIG texto_color, TEnumCampo campo,
                const TValCampo& valor, bool con_texto) {
    // A white background is not filled, so the cell keeps what is already on it.
    if (fondo != TColorIG(255, 255, 255)) {
        dc.SetBrush(fondo);
        dc.SetPen(fondo, 1);
        dc.Rectangle(rect);
    }
    // The picture is looked for in order: the value's own bitmap, then the object of an image
    // field, then the symbol cache by name. The cast is unchecked, so a value of
    // CAMPO_IMAGEN_OBJETO must carry a TDibIG in its object. The "no icon" text is kept from the
    // cache, where it would be taken for a symbol name.
    TDibIG* dib = valor.bitmap;
    if (!dib && int(campo) == CAMPO_IMAGEN_OBJETO) dib = static_cast<TDibIG*>(valor.objeto);
    if (!dib && !EsTexto(valor.texto, IdiomaGPS().balizas, kTextoSinIcono))
        dib = CacheBMP::GetCommonBitmap(valor.texto.c_str());
    int x = rect.left;
    if (dib && dib->Width() > 0 && dib->AHeight() > 0) {
        const int w = dib->Width(), h = dib->AHeight();
        TRectIG destino;
        // A picture higher than the cell shrinks to the cell's height and keeps its proportions:
        // 64 x 32 in a cell 16 high becomes 32 x 16. The lower bound of 1 keeps a very narrow
        // picture from rounding to no width. Smaller pictures keep their size, one pixel in from
        // the corner.
        if (h > rect.Height()) {
            const int alto = std::max(1, rect.Height());
            destino = TRectIG(rect.left, rect.top, rect.left + std::max(1, w * alto / h), rect.top + alto);
        } else {
            destino = TRectIG(rect.left + 1, rect.top + 1, rect.left + 1 + w, rect.top + 1 + h);
        }
        TAdvStetchDIBitsData datos;
        datos.flags = TAdvStetchDIBitsData::kOrientacion;
        datos.alpha = 255;
        // Only the height is fitted, so a wide picture can pass the right edge of the cell; the
        // clip cuts it there. Each push needs its pop, or later cells would be clipped to this
        // one.
        dc.PushClipRect(rect);
        dc.StretchDIBits_Adv(destino, TRectIG(0, 0, w, h), *dib, &datos);
        dc.PopClipRect();
        x = destino.right + 3;
    }
    if (!con_texto) return;
    TRectIG caja(x, rect.top + 1, rect.right - 1, rect.bottom + 1);
    dc.SetBkColor(fondo);
    dc.SetBkMode(kBkOpaco);
    dc.SetTextColor(texto_color);
    dc.DrawTextA(SinExtension(valor.texto), caja, 0);
}

// Line-style cells: a stretch of line in the style from the left edge, the style's name after it.
void PintaEstiloLinea(IDC& dc, const TRectIG& rect, TColorIG fondo, TColorIG texto_color, const TValCampo& valor) {
    const int estilo = valor.AsInteger();
    TDibIG* patron = valor.bitmap;
    if (!patron && estilo > 0) patron = TStandardIDCStyles::GetInstance().GetStyleBitmap(estilo, rect.Height() - 2);
    // The thickness is the pattern's height when there is one; otherwise style 7 takes 7, styles
    // below 6 take 1 and the rest take 3.
    int ancho = patron ? patron->AHeight() : (estilo == 7 ? 7 : estilo < 6 ? 1 : 3);
    // The thickness is held between 1 and the cell's height less 2, then scaled and cut to a whole
    // number: 3 at a scale of 1.5 gives 4.
    ancho = int(float(std::max(1, std::min(ancho, rect.Height() - 2))) * dc.screen_scale);
    dc.SetBrush(fondo);
    dc.SetPen(texto_color, ancho, estilo, patron);
    dc.SetTextColor(texto_color);
    const int medio_y = (rect.top + rect.bottom) / 2;
    int x = rect.left;
    // The map's own style and negative styles have no line to show; x then stays at the left edge
    // and the name starts there. Otherwise the line stops 5 pixels short of the middle: in a cell
    // from 0 to 100 it ends at 45, where the name begins.
    if (!EsTexto(valor.texto, IdiomaGPS().mapas, kTextoColorMapa) && estilo >= 0) {
        const TPointIG linea[2] = {TPointIG(rect.left, medio_y), TPointIG((rect.left + rect.right) / 2 - 5, medio_y)};
        dc.LineHorizBmp(linea, estilo, patron);
        x = linea[1].x;
    }
    if (!valor.texto.IsEmpty()) {
        TRectIG caja(x, rect.top, rect.right, rect.bottom);
        dc.SetBkMode(kBkTransparente);
        dc.DrawTextA(valor.texto, caja, 0);
    }
    // Puts back a plain one-pixel pen, so that what is drawn next does not inherit the thick or
    // patterned one.
    dc.SetPen(texto_color, 1);
}

// Fill-style cells: a hatched swatch as wide as the cell is high, the style's name after it.
void PintaEstiloRelleno(IDC& dc, const TRectIG& rect, TColorIG texto_color, const TValCampo& valor) {
    const bool con_muestra = !EsTexto(valor.texto, IdiomaGPS().mapas, kTextoColorMapa);
    if (!valor.texto.IsEmpty()) {
        TRectIG caja(rect.left + (con_muestra ? rect.Height() : 0), rect.top, rect.right, rect.bottom);
        dc.SetTextColor(texto_color);
        dc.SetBkMode(kBkTransparente);
        dc.DrawTextA(valor.texto, caja, 0);
    }
    if (!con_muestra) return;
    dc.SetHatchBrush(texto_color, valor.AsInteger());
    dc.SetPen(texto_color, 1);
    // The swatch is inset by 3 pixels on each side: a cell 16 high shows a 10 x 10 square, and the
    // name starts 16 pixels from the left edge.
    dc.Rectangle(TRectIG(rect.left + 3, rect.top + 3, rect.left + rect.Height() - 3, rect.bottom - 3));
}

// Transparency and opacity cells: a grey of the level with the number on it.
void PintaNivel(IDC& dc, const TRectIG& rect, int magnitud, const TValCampo& valor) {
    // Magnitude 40 runs the other way from 52: a value of 200 gives level 55, a dark grey with a
    // white number, under 40, but level 200, a light grey with a black number, under 52.
    int nivel = magnitud == 40 ? 255 - int(std::lround(valor.valor)) : int(std::lround(valor.valor));
    nivel = std::clamp(nivel, 0, 255);
    const TColorIG gris(nivel, nivel, nivel);
    TRectIG caja(rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2);
    dc.SetBrush(gris);
    dc.SetPen(gris, 1);
    dc.Rectangle(caja);
    char numero[32];
    // The number is the value itself, neither inverted nor clamped; only the grey behind it is.
    std::snprintf(numero, sizeof numero, "%.0f", valor.valor);
    dc.SetBkMode(kBkTransparente);
    dc.SetTextColor(ContrasteCon(gris));
    dc.DrawTextA(numero, caja, kDrawTextCentrado, 0);
}

} // namespace

// Chooses the painter by the field's magnitude, not by the field. False does not mean that nothing
// was drawn: line styles, fill styles and levels paint their cell and still answer false. The
// con_texto switch reaches colours and icons only; the other painters write their text regardless.
bool TElementoGPS::PintaPropiedad(IDC& dc, const TRectIG& rect, TColorIG fondo, TColorIG texto, TEnumCampo campo,
                                  const TValCampo* valor, bool con_texto) {
    if (!HayPintaPropiedad(campo)) return false;
    TValCampo propio;
    if (valor)
        propio = *valor;
    else
        Retorna_Val_Campo_Global1(campo, propio, false, false);
    switch (const int magnitud = int(Magnitud_Campo(campo)); magnitud) {
    case 14:
        PintaColor(dc, rect, fondo, propio, con_texto);
        return true;
    case 19:
    case 42:
        PintaIcono(dc, rect, fondo, texto, campo, propio, con_texto);
        return true;
    case 39:
        PintaEstiloLinea(dc, rect, fondo, texto, propio);
        return false;
    case 38:
        PintaEstiloRelleno(dc, rect, texto, propio);
        return false;
    case 40:
    case 52:
        PintaNivel(dc, rect, magnitud, propio);
        return false;
    default:
        return false;
    }
}

// Lays the row out from left to right with one running x: the bearing arrow, the title in bold,
// then the fields in list order. The lambda advances x by what it draws, so the order of the calls
// is the order on screen.
void TElementoGPS::Pinta_Lista_Campos(IDC& dc, const TRectIG& rect, TCampos& campos, const TParamsPintaDescr& params) {
    TDibIG* tira = CacheBMP::GetPureAlphaBitmap(kTiraIconosCampos);
    // The strip is a row of square icons, so its height is also the width of one icon, and icon n
    // starts at n times that side.
    const int lado_icono = tira ? tira->AHeight() : 0;
    float escala_icono = dc.screen_scale;
    // Above 1.2 only half of the extra scale reaches the icons: a screen scale of 2.0 draws them
    // at 1.5.
    if (escala_icono > 1.2f) escala_icono = 1.0f + (escala_icono - 1.0f) / 2.0f;
    const bool con_color = params.color.col != TValCampo::kSinColor;

    int titulo = params.campo_titulo;
    int omitido = -1;
    // A track-start title is replaced by its substitute field, and the track date is then left out
    // of the row.
    if (titulo == CAMPO_INICIO_TRACK) {
        titulo = CAMPO_TITULO_SUSTITUTO;
        omitido = CAMPO_FECHA_TRACK;
    }
    // Titles 133, 701 and 2700 get no bold cell, but they are still painted as ordinary fields
    // when the list holds them.
    const bool con_titulo = titulo != -1 && titulo != 133 && titulo != 701 && titulo != 2700;

    int x = rect.left;
    auto pinta_campo = [&](TEnumCampo campo, bool negrita) {
        TValCampo valor;
        // A field without a value returns before x moves, so it leaves no gap.
        if (!Retorna_Val_Campo_Global1(campo, valor, false, true)) return;
        TFontIG* fuente = negrita ? params.fuente_negrita : params.fuente;
        if (fuente) dc.SetFont(*fuente);
        const int alto_texto = dc.GetTextExtent("W").cy;
        const int centro = (rect.top + rect.bottom) / 2;
        std::string texto;
        const int icono = IDicon_Campo(campo);
        // Index 0 counts as no icon, and the icon must lie wholly inside the strip: a strip of 160
        // x 16 holds indexes up to 9, since 10 would need 176 pixels. A field that fails the test
        // falls back to its abbreviation, if those are on.
        if (icono > 0 && tira && lado_icono > 0 && (icono + 1) * lado_icono <= tira->Width()) {
            const int lado = std::max(1, int(float(lado_icono) * escala_icono));
            TRectIG destino(x, centro - lado / 2, x + lado, centro - lado / 2 + lado);
            TAdvStetchDIBitsData datos;
            if (tira->mask && con_color) {
                datos.flags = TAdvStetchDIBitsData::kTinte;
                datos.tint_color = params.color;
            }
            dc.StretchDIBits_Adv(destino, TRectIG(icono * lado_icono, 0, (icono + 1) * lado_icono, lado_icono), *tira,
                                 &datos);
            x += lado;
        } else if (params.abreviaciones) {
            DString abreviacion;
            Abreviacion_Campo(campo, abreviacion);
            texto = std::string(abreviacion.c_str()) + ": ";
        }
        texto += valor.texto.c_str();
        // The value's own colour goes before the row's; with neither, the context's text colour is
        // left alone.
        if (valor.color.col != TValCampo::kSinColor)
            dc.SetTextColor(valor.color);
        else if (con_color)
            dc.SetTextColor(params.color);
        TRectIG caja(x, centro - alto_texto / 2, rect.right, centro - alto_texto / 2 + alto_texto);
        dc.DrawTextA(texto.c_str(), caja, 0, 0);
        x += dc.GetTextExtent(texto.c_str()).cx + 5;
    };

    // The relative bearing is an arrow before the row rather than a cell of it.
    TDibIG* flecha = campos.Busca(CAMPO_RUMBO_RELATIVO) >= 0 ? CacheBMP::GetPureAlphaBitmap(kFlechaRumbo) : nullptr;
    if (flecha && flecha->Width() > 0 && flecha->AHeight() > 0) {
        x += 15;
        // The arrow takes the side of the strip's icons to match the row, or its own height when
        // the strip could not be loaded.
        const int lado = std::max(1, int(float(lado_icono > 0 ? lado_icono : flecha->AHeight()) * escala_icono));
        const int centro = (rect.top + rect.bottom) / 2;
        const TRectIG destino(x, centro - lado / 2, x + lado, centro - lado / 2 + lado);
        TValCampo rumbo;
        Retorna_Val_Campo_Global2(CAMPO_RUMBO_RELATIVO, rumbo, TParamsRetValCampo(false, false, 0, 1, 0));
        // The bearing is in degrees and the matrix takes radians, with the sign turned round: 90
        // becomes about -1.57.
        TMatriz3RodAdv giro(destino, TRectIG(0, 0, flecha->Width(), flecha->AHeight()),
                            float(-rumbo.valor * std::numbers::pi / 180.0));
        TAdvStetchDIBitsData datos;
        datos.flags = TAdvStetchDIBitsData::kTinte;
        datos.tint_color = con_color ? params.color : dc.GetTextColor();
        // The drawing data only points at the matrix, so giro must live until the stretch call
        // below has finished.
        datos.matrix = &giro;
        dc.StretchDIBits_Adv(destino, TRectIG(0, 0, flecha->Width(), flecha->AHeight()), *flecha, &datos);
        x = destino.right + int(5.0f * escala_icono);
    }

    if (con_titulo) pinta_campo(TEnumCampo(titulo), true);
    for (int i = 0; i < campos.Count(); ++i) {
        // The list's indexes start at Base(), not necessarily at 0, hence the offset on a counter
        // that runs from 0.
        const TDatosCampo* dato = campos[i + campos.Base()];
        if (!dato) continue;
        const int campo = int(dato->campo);
        // The comparison uses the title after its replacement, so the field already painted in
        // bold is not repeated.
        if ((con_titulo && campo == titulo) || campo == omitido || campo == CAMPO_RUMBO_RELATIVO) continue;
        pinta_campo(dato->campo, false);
    }
}
