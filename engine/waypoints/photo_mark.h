// TFotoMark: the point that a photo's Exif data marks, drawn over the photo where the application's
// zoomable image shows it, and the conversions between the photo's pixels and the screen. The image
// widget builds one for each paint; a plain value without virtual operations.
#pragma once

#include <cstdint>

#include "graphics/screen_types.h"

class IDC;
class TDibIG;
class TDibIGformat;

// Copied and assigned as it is; the photo and the arrow belong to others (the widget and the symbol
// cache). User-interface thread.
class TFotoMark {
public:
    // The internal picture drawn at the mark, and the cross drawn without it.
    static constexpr const char* kFlecha = "photoarrow.png";
    static constexpr int kRadioCirculo = 10;
    static constexpr int kMediaCruz = 15;

    // Where the arrow picture comes from: the symbol cache's internal pictures unless replaced (tests).
    using TBuscaFlecha = TDibIG* (*)(const char* nombre);
    static void SetBuscaFlecha(TBuscaFlecha busca);

    // The photo becomes the bitmap when it is a TDibIGformat (none otherwise); a new photo's mark is read
    // from its Exif data. The same photo again changes nothing.
    void SetImage(TDibIG* bitmap);
    // A photo point onto the screen rectangle where the photo is shown: false without a photo or when
    // the conversion cannot be built; otherwise whether the point falls inside the rectangle.
    bool ImageToScreen(const TRectIG& pantalla, const TPointIG& punto, TPointIG& salida) const;
    // The reverse: whether the point falls inside the photo.
    bool ScreenToImage(const TRectIG& pantalla, const TPointIG& punto, TPointIG& salida) const;
    // Draws the mark: the arrow picture with its tip on the point, or a light red circle and cross
    // without the picture; nothing without a mark or when the mark is off the rectangle.
    void Pinta_Marca_Foto(IDC& dc, const TRectIG& pantalla);

    int32_t tiene_marca = 0;
    TDibIGformat* foto = nullptr; // not owned
    TPointIG marca{0, 0};         // in the photo's pixels
    TDibIG* flecha = nullptr;     // not owned
    int32_t flecha_buscada = 0;   // the arrow is asked for once, found or not
};
