// CacheBMP, the engine's one cache of small pictures: symbols and icons loaded by file name (kept
// with their failures so a missing file is not looked for again) and the common bitmaps that drawing
// code makes once and shares under a name (the colour swatches of field values, the field-icon
// strip). Entries are never evicted: a picture handed out stays valid until DeleteGlobals at engine
// shutdown. Any thread may look up, load and store; one lock guards the entry list, and stored
// pictures are only read afterwards.
#pragma once

#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"

class TDibIG;

class CacheBMP {
public:
    // Warning raised once for a picture that cannot be read.
    static constexpr int kWarnNoCarga = 40001;

    // The picture of the file, loaded once and kept. The key is the name without its extension
    // (letter case ignored); a name without extension tries it as given, then "png", then "bmp". A
    // failure is remembered (and warned once) when warn is set, else nothing is kept. onlyCached
    // answers from the entries without reading.
    static TDibIG* Carga_DIB_nomfitx(const TStringNomFitx& name, bool onlyCached = false, bool warn = true);
    static TDibIG* Carga_DIB_nomfitx(const char* name) { return Carga_DIB_nomfitx(TStringNomFitx(name ? name : "")); }
    // True when an entry (loaded or failed) has the name's key.
    static bool EstaEnCache(const TStringNomFitx& name);
    // The picture of the first entry named exactly so, null when none (or its load failed).
    static TDibIG* FindByName(const char* nombre);
    // The text of the last failed load.
    static DString UltimoError();

    // Common bitmaps: the picture registered under the name (exact match), null when there is none.
    static TDibIG* GetCommonBitmap(const char* nombre) { return FindByName(nombre); }
    static bool Existe(const char* nombre) { return GetCommonBitmap(nombre) != nullptr; }
    // Stores the bitmap under the name unless an entry of that name is there already; answers the
    // cached one (the given bitmap is then dropped).
    static TDibIG* SetDIB(const char* nombre, std::unique_ptr<TDibIG> dib);
    // Keeps a copy of the picture under the file name's key unless one is there; answers the cached one.
    static TDibIG* GuardaCopiaDIB(const TStringNomFitx& name, const TDibIG& dib);
    // The bitmap stored under the name, converted to a pure alpha mask the first time it is asked for
    // this way (the field-icon strip, small arrows that drawing tints); null when there is none.
    static TDibIG* GetPureAlphaBitmap(const char* nombre);
    // Forgets and frees every picture.
    static void DeleteGlobals();
};
