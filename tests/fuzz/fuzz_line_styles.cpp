// Feeds the line-style pack "symbols/LineStyles.zip" of the program folder to the loading of the line
// styles, then asks every style for its name, minimum width and pattern at each pen width. Whatever the
// bytes, the style list stays within the ids a pack may give, each minimum width within its bound and
// each pattern a bitmap of the pattern heights a slot keeps.
#include "base/known_folders.h"
#include "fuzz_support.h"
#include "graphics/dib.h"
#include "graphics/line_styles.h"
#include "graphics/symbol_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool preparado = [] {
        TCarpetasConocidas::Set_this_Path_Exe((fuzz::Path("prog") + "/program").c_str());
        return true;
    }();
    (void)preparado;
    fuzz::FreshFolder("prog");
    fuzz::WriteFile("prog/symbols/LineStyles.zip", std::string_view(reinterpret_cast<const char*>(data), size));
    TStandardIDCStyles& estilos = TStandardIDCStyles::GetInstance();
    estilos.Clear();
    CacheBMP::LoadLineStyles();

    const int n = estilos.GetNumStyles();
    FUZZ_CHECK(n >= TStandardIDCStyles::kEstilosFijos &&
                   n <= TStandardIDCStyles::kEstiloMaximo + TStandardIDCStyles::kEstilosFijos,
               "a style list past the largest style id");
    for (int id = 0; id < n; ++id) {
        estilos.GetStyleName(id);
        const int32_t minimo = estilos.GetStyleMinWidth(id);
        FUZZ_CHECK(minimo >= 1 && minimo <= TStandardIDCStyles::kAnchoMinimoMax, "a minimum width out of bounds");
        for (int32_t ancho = 1; ancho <= 64; ancho *= 2) {
            const TDibIG* d = estilos.GetStyleBitmap(id, ancho);
            if (d && id >= TStandardIDCStyles::kEstilosFijos)
                FUZZ_CHECK(TStandardIDCStyles::IntLog2Check(d->AHeight(), true) >= 0 && d->AHeight() <= 32,
                           "a pattern of a height no slot keeps");
        }
    }
    estilos.Clear();
    return 0;
}
