// TPDAUIEngineResourceCache: the skin bitmaps of the engine and of each page, found by name. For
// now it reads one plain folder: the skin folder of the skin settings, the name and the skin's bitmap
// extension (BMP files only until other image formats are read), and keeps every bitmap it read until it
// is cleared. Owned by the engine (or its page); UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TDibIG;
class TPDAUIEngine;

class TPDAUIEngineResourceCache {
public:
    explicit TPDAUIEngineResourceCache(TPDAUIEngine* engine);
    ~TPDAUIEngineResourceCache();
    TPDAUIEngineResourceCache(const TPDAUIEngineResourceCache&) = delete;
    TPDAUIEngineResourceCache& operator=(const TPDAUIEngineResourceCache&) = delete;

    // The bitmap of that name, owned by the cache; none when the name is empty, leaves the skin folder
    // ("..", a leading separator) or no readable bitmap file has it. A missing file is looked for again on
    // the next call.
    TDibIG* GetBitmap(const char* name);
    // Forgets every bitmap (those handed out become invalid).
    void Clear();
    // Reads the text file of that name (with its extension) from the skin folder into text. False with the
    // reason in error when the name leaves the folder or the file is missing, too large or unreadable.
    bool ReadSkinTextFile(const char* name, std::string& text, std::string& error);
    // Bytes the cached bitmaps hold.
    int64_t MemoryUsed() const;

    TPDAUIEngine* Engine() const { return engine; }
    // Binds the cache to an engine (a page's cache to the engine that loads the page).
    void SetEngine(TPDAUIEngine* newEngine) { engine = newEngine; }

private:
    TPDAUIEngine* engine;
    std::map<std::string, std::unique_ptr<TDibIG>> bitmaps;
};
