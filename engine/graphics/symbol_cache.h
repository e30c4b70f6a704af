// The symbol cache's store of common bitmaps by name: swatches and pictures that drawing code makes once
// and shares (the colour swatches of field values, the field-icon strip). The cache owns every bitmap
// it holds until DeleteGlobals at engine shutdown; a bitmap handed out stays valid until then. Any
// thread may look up and store; stored bitmaps are only read afterwards.
#pragma once

#include <memory>

class TDibIG;

class CacheBMP {
public:
    // The bitmap stored under the name (exact match), null when there is none.
    static TDibIG* GetCommonBitmap(const char* nombre);
    static bool Existe(const char* nombre) { return GetCommonBitmap(nombre) != nullptr; }
    // Stores the bitmap under the name unless one is there already; answers the cached one (the given
    // bitmap is then dropped).
    static TDibIG* SetDIB(const char* nombre, std::unique_ptr<TDibIG> dib);
    // The bitmap stored under the name, converted to a pure alpha mask the first time it is asked for
    // this way (the field-icon strip, small arrows that drawing tints); null when there is none.
    static TDibIG* GetPureAlphaBitmap(const char* nombre);
    // Forgets and frees every bitmap.
    static void DeleteGlobals();
};
