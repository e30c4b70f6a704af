// What the fuzz targets of the image plug-ins (JPEG, PNG, SVG) share: the header and the whole picture
// decoded from the same bytes must agree, and a failure must leave a text and no pixels.
#pragma once

#include <cstdlib>

#include "base/dstring.h"
#include "fuzz_support.h"
#include "graphics/dib.h"
#include "maps/map_plugins.h"

namespace fuzz {

// Decodes the bytes with the plug-in of ext and options; the picture, when it was decoded, in dib.
inline bool DecodificaImagen(const char* ext, const uint8_t* data, size_t size, const char* options, TDibIG& dib) {
    TPlugInImagen* plugIn = TListaMapasPlugIn::Inst().PlugInDe(ext);
    FUZZ_CHECK(plugIn != nullptr, ext);
    TInfoImagen info;
    DString error;
    const bool header = plugIn->LeeCabecera(data, size, options, info, error);
    if (!header) FUZZ_CHECK(error.strlen() > 0, "a header refused without a text");
    DString error2;
    const bool ok = plugIn->Lee(data, size, options, dib, error2, nullptr);
    if (!ok) {
        FUZZ_CHECK(error2.strlen() > 0, "a picture refused without a text");
        FUZZ_CHECK(!dib.Es_Ok(), "a failure left pixels behind");
        return false;
    }
    FUZZ_CHECK(header, "a picture decoded whose header was refused");
    FUZZ_CHECK(dib.Width() == info.ancho && dib.Height() == info.alto && dib.Bits_Per_Pixel() == info.bits,
               "the picture differs from what its header said");
    FUZZ_CHECK(dib.Width() > 0 && dib.Height() < 0, "a picture without pixels");
    return true;
}

} // namespace fuzz
