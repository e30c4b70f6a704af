// TPDAUIEngineResourceCache: turns a bitmap name into a themed, shared skin bitmap, and finds the skin's
// text files and compiled pages through the skin layers. The engine owns one (bitmaps it draws itself) and
// every page one more (its elements' bitmaps, cleared when the page unloads).
//
// Skin layers (SKINS is the engine's skinsPath, NAME the skin name, DEFAULT its defaultSkinName):
//   SKINS/NAME/            the skin: skin.xml, styles, pages, bitmaps (also in sub-folders), fonts
//   SKINS/NAME.qskin       the same compiled into one pack; bitmaps at its top level, read as
//                          "SKINS/NAME.qskin!/member"; a pack lends nothing to itself from other layers
//   SKINS/DEFAULT/         lends what the skin lacks
//   SKINS/base/            lends what the default skin lacks
// A landscape variant is the stem, "Landscape", then the extension; in landscape mode it is tried first.
//
// Bitmap names: "0x" and hexadecimal digits is a bitmap handed out by address (bitmap_addresses.h);
// "strip[index,width,height]" is a cell of a strip image; anything else a file name, relative to the skin,
// with the skin's bitmapExtension added when it has none. Names that leave the skin (a leading separator,
// a ".." step) give null, except the file the engine's download manager is handing over. A bare name (no folder, no
// extension) that failed once is not searched again until Clear or a reload.
//
// The bitmaps handed out belong to the cache: callers keep the pointer while the cache lives and never
// delete it; a reload puts new pixels into the same object. UI thread only; no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "base/vectors.h"

class TDibIG;
class TFicheroZVK;
class TPDAUIEngine;

// One cached bitmap under the name it was asked for.
struct TPDAUIEngineResource {
    TPDAUIEngineResource(const char* name, std::unique_ptr<TDibIG> bitmap);
    ~TPDAUIEngineResource();
    TPDAUIEngineResource(const TPDAUIEngineResource&) = delete;
    TPDAUIEngineResource& operator=(const TPDAUIEngineResource&) = delete;

    DString name; // compared exactly, case included
    std::unique_ptr<TDibIG> bitmap;
};

class TPDAUIEngineResourceCache {
public:
    explicit TPDAUIEngineResourceCache(TPDAUIEngine* engine);
    ~TPDAUIEngineResourceCache();
    TPDAUIEngineResourceCache(const TPDAUIEngineResourceCache&) = delete;
    TPDAUIEngineResourceCache& operator=(const TPDAUIEngineResourceCache&) = delete;

    // The bitmap of that name, owned by the cache, or null. noCell reads a name with "[" as a file name;
    // reload reads the file again and puts its pixels into the cached bitmap of that name.
    TDibIG* GetBitmap(const char* name, bool noCell = false, bool reload = false);
    // Cell index (from 0) of width x height pixels cut from the strip's top left, cached under
    // "strip_index"; null for a negative index or a strip narrower than the cell's left edge. Columns past
    // the strip's right edge stay empty.
    TDibIG* GetBitmapCell(const char* stripName, int index, int width, int height, bool reload = false);
    // A picture file outside the skin by its full path (the photo and attachment viewers' files), cached
    // under the path; null when it cannot be read.
    TDibIG* GetFileBitmap(const char* path, bool reload = false) {
        return path && *path ? LoadDownloaded(path, reload) : nullptr;
    }
    // The whole text file, looked for in the skin (landscape variant first in landscape mode), the default
    // skin, then "base"; name becomes the file name that opened. Empty when none opens (error then says
    // why).
    std::string ReadSkinTextFile(DString& name, DString& error);
    // The compiled page (page + ".qpage", landscape variant first) of the skin or the default skin, open
    // for binary reading at its start; page becomes the file name that opened. Null when none opens.
    std::unique_ptr<TFicheroZVK> OpenSkinPage(DString& page, DString& error);
    // Reads every cached bitmap again from the skin loaded now, keeping the pointers.
    void ReloadAll();
    // Deletes every bitmap (those handed out become invalid) and forgets the missing names.
    void Clear();
    // Bytes of the names and bitmaps held.
    int64_t MemoryUsed() const;
    int ResourceCount() const { return resources.Count(); }
    // True when the bare name is in the missing list.
    bool IsMissing(const char* bareName) const;
    int MissingCount() const { return missing.Count(); }

    TPDAUIEngine* Engine() const { return engine; }
    // Binds the cache to an engine (a page's cache to the engine that loads the page).
    void SetEngine(TPDAUIEngine* newEngine) { engine = newEngine; }

private:
    TPDAUIEngine* engine;
    VectorP<TPDAUIEngineResource> resources{20, 20, true};
    VectorS<DString> missing{20, 20};

    TPDAUIEngineResource* Find(const char* name) const;
    TDibIG* Load(const char* name, bool reload);
    // A downloaded image by its full path (no skin layers, no theme).
    TDibIG* LoadDownloaded(const char* path, bool reload);
    void RecordMissing(const char* name);
};
