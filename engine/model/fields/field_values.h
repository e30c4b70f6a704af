// The value of one field of an element (TValCampo): a number with its unit, a text and optionally a
// bitmap, as pages, lists, property sheets, sorting, alarms and exports receive it; and the options of a
// field request (TParamsRetValCampo). Values are plain objects owned by whoever asks; the bitmap and
// object they point to are not owned (the symbol cache or the element keeps them).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "model/fields/field_catalogue.h"

class TDibIG;

class TValCampo {
public:
    // Kinds of value, set by the setters and by the elements.
    static constexpr int kReal = 1;
    static constexpr int kTexto = 2;
    static constexpr int kTextoBitmap = 4;
    static constexpr int kEntero = 16;
    // The colour word that means "no colour".
    static constexpr uint32_t kSinColor = 0xFFFFFFFFu;

    TValCampo() = default;
    TValCampo(double valor, const char* texto, TDibIG* bitmap) : bitmap(bitmap), valor(valor), texto(texto) {}

    void SetDouble(double v) {
        tipo = kReal;
        valor = v;
    }
    void SetInteger(int32_t v) {
        tipo = kEntero;
        valor = v;
    }
    void SetString(const char* t) {
        texto = t;
        tipo = kTexto;
    }
    double AsDouble() const { return valor; }
    // Rounded to the nearest integer, a half rounding down (2.5 gives 2, -2.5 gives -3).
    int32_t AsInteger() const;
    // The text, or the number printed when the text is empty and the number is not 0.
    DString AsString() const;
    // Brings a number in the user's unit of the field's magnitude to the SI unit.
    void Cambia_Unidades_SI(TEnumCampo campo);
    // Folds one more value into a value that stands for several elements; false once they differ.
    bool Acumula_Comun(const TValCampo& otro);
    // Sorts values by text, ascending, keeping equal texts in order.
    static void OrdenaValCampo(VectorP<TValCampo>& valores);

    TDibIG* bitmap = nullptr; // not owned
    void* objeto = nullptr;   // not owned: an object the value refers to
    int32_t tipo = 0;
    double valor = 0.0;
    DString texto;
    int32_t unidad = UNI_NULA; // 0 or -1: the user's unit of the field's magnitude
    int32_t reservado = 0;
    int32_t valido = 1;
    TColorIG color{kSinColor};
};

// The options of a field request.
class TParamsRetValCampo {
public:
    TParamsRetValCampo() = default;
    TParamsRetValCampo(bool si, bool con_unidad, uint8_t b2, uint8_t b3, uint8_t b4)
        : bytes{uint8_t(si), uint8_t(con_unidad), b2, b3, b4} {}

    // Byte 0: keep the number in the SI unit of the magnitude.
    bool SI() const { return bytes[0] != 0; }
    // Byte 1: append a blank and the unit's name to the text.
    bool ConUnidad() const { return bytes[1] != 0; }

    // Bytes 2 to 4 are switches that particular element types read.
    uint8_t bytes[5] = {};
};

// Fills a list with the datum choices of the settings pages: the recently used datums (setting
// "Recent_Datums") first and a separator (-1, "-----------") after them when there are any, then every
// datum of the table sorted by name. Each value's number is the datum index.
void Rellena_Lista_Datums(VectorP<TValCampo>& lista);
