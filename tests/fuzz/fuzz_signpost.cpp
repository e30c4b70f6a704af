// Feeds the signpost painter with the input as the signpost text (the first byte picks the maximum
// number of lines): it is laid out and drawn on a small canvas. Checks that the layout's size is never
// negative.
#include <string>

#include "fuzz_support.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "routing/guidance/signposts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int max_lineas = data[0] % 4;
    const std::string texto(reinterpret_cast<const char*>(data + 1), size - 1);
    static TImagenIG* img = [] {
        auto* i = new TImagenIG();
        i->CreaCompatible(64, -48, 16);
        return i;
    }();
    IDC dc;
    dc.BeginPaint(*img, nullptr);
    TSignPostPaint s;
    s.NewSignPost(dc, texto.c_str(), nullptr, 10, (data[0] & 4) != 0, TColorIG(0, 0, 0), max_lineas, 1);
    s.Pinta(dc, TPointIG(1, 1), (data[0] & 8) != 0, (data[0] & 16) != 0, 10, false, TColorIG(0, 0, 0), max_lineas, 1);
    FUZZ_CHECK(s.Tamanyo().cx >= 0 && s.Tamanyo().cy >= 0, texto);
    return 0;
}
