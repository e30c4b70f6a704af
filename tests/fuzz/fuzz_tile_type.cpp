// Feeds the disk tile cache its type file (F-L-C-R.extt): the input is the file's text. The token read
// from it is either refused or a plain extension of letters and digits, so that it can never name a
// path outside the cache folder; a lookup through the file only ever reads within that folder.
#include <cctype>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "graphics/image_format.h"
#include "maps/raster_disk_cache.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* texto = reinterpret_cast<const char*>(data);
    DString tipo;
    if (TDiscoCacheRaster::LeeTipo(texto, size, tipo)) {
        FUZZ_CHECK(tipo.strlen() > 0 && size_t(tipo.strlen()) <= TDiscoCacheRaster::kMaxLargoTipo,
                   "an accepted type is empty or too long");
        for (int i = 0; i < tipo.strlen(); i++)
            FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(tipo.c_str()[i])), "an accepted type is not plain");
    } else {
        FUZZ_CHECK(tipo.strlen() == 0, "a refused type left a token");
    }
    const std::string ruta = fuzz::WriteFile("src-0-0-0.extt", std::string(texto, size));
    const std::string carpeta = ruta.substr(0, ruta.find_last_of('/'));
    Config().CacheWebMaps = carpeta.c_str();
    TDibIGformat dib;
    DString destino;
    if (!DiscoCacheRaster().Busca(TStringNomFitx("src.rmap"), 0, 0, 0, dib, destino, -1))
        FUZZ_CHECK(std::strncmp(destino.c_str(), carpeta.c_str(), carpeta.size()) == 0,
                   "the download path left the cache folder");
    return 0;
}
