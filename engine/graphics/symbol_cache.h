// CacheBMP, the engine's one cache of small pictures: symbols and icons loaded by file name (kept
// with their failures so a missing file is not looked for again), the symbol packs of the program's
// "symbols" folder (zip archives, folders named *.zip and qbmp strips) indexed so that a symbol is
// found by its bare name, the fixed pictures of the map view, the line-style patterns, and the common
// bitmaps that drawing code makes once and shares under a name (the colour swatches of field values,
// the field-icon strip). Entries are never evicted: a picture handed out stays valid until
// DeleteGlobals at engine shutdown. Any thread may look up, load and store: one lock guards the entry
// list, another the symbol index and the last symbol request; stored pictures are only read
// afterwards. The chooser lists of the option pages live with the field values (model/forms/symbol_lists.h).
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"

class TDibIG;

class CacheBMP {
public:
    // Warning raised once for a picture that cannot be read.
    static constexpr int kWarnNoCarga = 40001;
    // Zip members of this many bytes or more are not loaded with their pack.
    static constexpr int32_t kMiembroMax = 1000000;
    // The folder of the program folder that holds the symbol packs, and its folder of fixed pictures.
    static constexpr const char* kCarpetaSimbolos = "symbols";
    static constexpr const char* kCarpetaInternos = "symbols/internal";
    // The name the field-icon strip is registered under.
    static constexpr const char* kButtonsCampos = "buttonsCampos16";

    // What the cache reads of the settings, which sit above graphics: settings/config_hooks.cpp fills
    // it when the engine library loads. Without it no macro is expanded and the current pack is
    // "orvandal.zip".
    struct TAjustes {
        // Expands the folder macros of a stored path in place.
        void (*expandeMacros)(TStringNomFitx& path) = nullptr;
        // The waypoint symbol pack chosen by the user (a pack file name).
        DString (*packBalizas)() = nullptr;
    };
    static void SetAjustes(const TAjustes& ajustes);

    // ---- Loading by file name
    // The picture of the file, loaded once and kept. The key is the name without its extension
    // (letter case ignored); the folder macros of the name are expanded before reading; a name
    // without extension tries it as given, then "png", then "bmp". A failure is remembered (and
    // warned once) when warn is set, else nothing is kept. onlyCached answers from the entries
    // without reading.
    static TDibIG* Carga_DIB_nomfitx(const TStringNomFitx& name, bool onlyCached = false, bool warn = true);
    static TDibIG* Carga_DIB_nomfitx(const char* name) { return Carga_DIB_nomfitx(TStringNomFitx(name ? name : "")); }
    // True when an entry (loaded or failed) has the name's key.
    static bool EstaEnCache(const TStringNomFitx& name);
    // The picture of the first entry named exactly so, null when none (or its load failed).
    static TDibIG* FindByName(const char* nombre);
    // The text of the last failed load.
    static DString UltimoError();

    // ---- Registering pictures
    // Common bitmaps: the picture registered under the name (exact match), null when there is none.
    static TDibIG* GetCommonBitmap(const char* nombre) { return FindByName(nombre); }
    static bool Existe(const char* nombre) { return GetCommonBitmap(nombre) != nullptr; }
    // Stores the bitmap under the name unless an entry of that name is there already; answers the
    // cached one (the given bitmap is then dropped).
    static TDibIG* SetDIB(const char* nombre, std::unique_ptr<TDibIG> dib);
    // Keeps a copy of the picture under the file name's key unless one is there; answers the cached one.
    static TDibIG* GuardaCopiaDIB(const TStringNomFitx& name, const TDibIG& dib);
    // Decodes a picture from bytes (PNG and the other plug-in formats by the name's extension; anything
    // else as a BMP whose bottom-right colour becomes transparent) and keeps it under folder joined with
    // the name. Nothing is kept when the bytes do not decode. Answers the cached picture.
    static TDibIG* AnyadeDIBdeMemoria(const TStringNomFitx& folder, const char* name, int32_t length,
                                      const uint8_t* bytes);
    // The bitmap stored under the name, converted to a pure alpha mask the first time it is asked for
    // this way (the field-icon strip, small arrows that drawing tints); null when there is none.
    static TDibIG* GetPureAlphaBitmap(const char* nombre);

    // ---- Symbols
    // The pack's file with the extension "zip" in the program's symbols folder.
    static TStringNomFitx PathSymbolPack(const char* pack);
    // Rebuilds the index of the symbols of every pack in the symbols folder.
    static void IndexSymbolPacks();
    // The number of symbols the index holds (building it when it has not been).
    static int NumSymbolsIndexed();
    // A symbol by bare name (extension and letter case ignored): from the current pack first, else
    // from any pack; an absolute path is loaded as a file. A repeat of the last request answers the
    // last result at once, even none.
    static TDibIG* GetSymbol(const char* name, bool warn = true);
    // The symbol of one pack (a file or folder name of the symbols folder); a name without extension
    // tries "png" then "bmp". A pack with a qbmp strip is loaded whole first.
    static TDibIG* GetPackSymbol(const char* pack, const char* name);
    // Puts every picture of one pack into the cache: cut out of its qbmp strip when there is one, else
    // read from the zip. Nothing when it was loaded before.
    static void LoadSymbolPack(const TStringNomFitx& packPath);

    // ---- Fixed pictures of the map view ("symbols/internal"), remembered once found
    static TDibIG* GetInternalDib(const char* name);
    static TDibIG* GetTunnelDib();
    static TDibIG* GetPuntTrackDib();
    static TDibIG* GetOverDib(bool waypoint);
    static TDibIG* GetSelectedDib(bool waypoint);
    // State bit 0: selected; bit 1: pointer over; otherwise the rest picture when asked for.
    static TDibIG* GetStateDib(int state, bool flagged, bool alsoAtRest);
    static TDibIG* GetStreetArrowDib(bool mirrored);
    // The registered field-icon strip as a pure alpha mask; a missing one is remembered.
    static TDibIG* GetButtonsCamposDib();

    // ---- Line styles
    // Fills the line-style slots from "symbols/LineStyles.zip": every member "N-Name.ext" becomes,
    // as an alpha mask named Name, a pattern of style N (N > 0).
    static void LoadLineStyles();

    // The memory the cache holds, estimated.
    static int64_t MemorySize();
    // Forgets and frees every picture, the index and the remembered pictures.
    static void DeleteGlobals();
};
