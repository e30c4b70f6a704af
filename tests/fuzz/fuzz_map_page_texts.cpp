// Feeds the moving-map page's setting texts: the data-field list (first ';' entry, numbers after its first
// ':') and the viewer gadget's own-position text of the skin ("x;y" or "x;y;X;Y" percentages). The field
// count stays within the strips' limit, and the position always lies inside the rectangle's reach of
// +-1000 times its size, so no overflow reaches the engine. Nothing may crash.
#include <cstdint>
#include <string>

#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/page_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string c = text.substr(0, text.find('\0'));
    if (TPageMap::CamposDeLista(c.c_str()).size() > size_t(TPageMap::kMaxCampos)) __builtin_trap();
    const TRectIG rect(10, 20, 810, 500);
    for (bool landscape : {false, true}) {
        const TPointIG p = TGadgetVisor2D::PosicionAlternativa(c.c_str(), rect, landscape);
        if (p.x < -1000 * 800 || p.x > 1000 * 800 || p.y < -1000 * 480 || p.y > 1000 * 480) __builtin_trap();
    }
    return 0;
}
