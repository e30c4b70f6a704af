// Feeds the symbol cache's pack readers: an input that starts like a zip archive ("PK") is a pack
// "p.zip" of the symbols folder, any other input a strip "p.qbmp" with its description. The folder is
// indexed, the pack loaded whole and its symbols looked up. Checks that every icon cut from a strip has
// the size its description gives and that loading the pack again adds nothing.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/known_folders.h"
#include "fuzz_support.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool preparado = [] {
        TCarpetasConocidas::Set_this_Path_Exe((fuzz::Path("prog") + "/program").c_str());
        return true;
    }();
    (void)preparado;
    CacheBMP::DeleteGlobals();
    const std::string carpeta = fuzz::FreshFolder("prog") + "/symbols";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    fuzz::WriteFile(zip ? "prog/symbols/p.zip" : "prog/symbols/p.qbmp", bytes);

    const int indexados = CacheBMP::NumSymbolsIndexed();
    const TStringNomFitx pack = CacheBMP::PathSymbolPack("p");
    CacheBMP::LoadSymbolPack(pack);
    const int64_t memoria = CacheBMP::MemorySize();
    CacheBMP::LoadSymbolPack(pack);
    FUZZ_CHECK(CacheBMP::MemorySize() == memoria, "a pack loaded twice");
    FUZZ_CHECK(indexados >= 0, "a negative index");

    if (!zip) {
        // The strip's description: "1|name|w|h|icon|icon...".
        TDibIG tira;
        DString error, texto;
        TFicheroZVK f;
        if (f.Abre(TStringNomFitx((carpeta + "/p.qbmp").c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario) &&
            tira.Lee_QBMP(f, error, &texto)) {
            std::vector<std::string> w;
            std::string s = texto.c_str();
            for (size_t start = 0;;) {
                size_t bar = s.find('|', start);
                w.push_back(s.substr(start, bar == std::string::npos ? bar : bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            for (size_t i = 4; i < w.size(); i++) {
                if (w[i].empty()) continue;
                TDibIG* d =
                    CacheBMP::Carga_DIB_nomfitx(TStringNomFitx((std::string(pack.c_str()) + "/" + w[i]).c_str()), true);
                if (!d) continue;
                FUZZ_CHECK(d->Width() == std::atoi(w[2].c_str()) && d->AHeight() == std::atoi(w[3].c_str()),
                           "an icon of another size than described");
            }
        }
    }
    CacheBMP::GetSymbol("a");
    CacheBMP::GetSymbol("flag");
    return 0;
}
