// The parameters of a painted row of fields (TElementoGPS::Pinta_Lista_Campos), filled by the data tree
// and the lists that paint element descriptions. The fonts stay the caller's and must outlive the call.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "model/elements/element.h"

class TFontIG;

struct TElementoGPS::TParamsPintaDescr {
    int32_t campo_titulo = -1;         // painted first in bold; -1 none
    TFontIG* fuente = nullptr;         // normal font; null keeps the context's
    TFontIG* fuente_negrita = nullptr; // bold font; null keeps the context's
    TColorIG color{0xFFFFFFFFu};       // texts and alpha icons; 0xFFFFFFFF keeps the context's
    bool abreviaciones = false;        // fields without an icon start with their abbreviation
};
