// TPDAUIEngineResourceCache: the skin bitmaps of the engine (and, later, of each page), found by name.
// Until skin files are read it holds no bitmap: every lookup answers none and it uses no memory. Owned by
// the engine (or its page); UI thread.
#pragma once

#include <cstdint>

class TDibIG;
class TPDAUIEngine;

class TPDAUIEngineResourceCache {
public:
    explicit TPDAUIEngineResourceCache(TPDAUIEngine* engine) : engine(engine) {}
    TPDAUIEngineResourceCache(const TPDAUIEngineResourceCache&) = delete;
    TPDAUIEngineResourceCache& operator=(const TPDAUIEngineResourceCache&) = delete;

    // The bitmap of that name, owned by the cache; none.
    TDibIG* GetBitmap(const char*) { return nullptr; }
    // Bytes the cached bitmaps hold.
    int64_t MemoryUsed() const { return 0; }

    TPDAUIEngine* Engine() const { return engine; }

private:
    TPDAUIEngine* engine;
};
