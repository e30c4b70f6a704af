// The rules of one loaded theme, of which the skin settings keep two. For now a theme holds its list of
// excluded bitmaps (those it leaves to the second theme); its colour rules come with theme loading. Owned
// by the skin settings record; UI thread.
#pragma once

#include "base/dstring.h"
#include "graphics/color.h"
#include "base/vectors.h"

class TPDAUIEngineTheme {
public:
    TPDAUIEngineTheme() = default;
    TPDAUIEngineTheme(const TPDAUIEngineTheme&) = delete;
    TPDAUIEngineTheme& operator=(const TPDAUIEngineTheme&) = delete;

    // Empties the excluded-bitmap list.
    void ClearExcluded() { excluded.Vacia(); }
    // Adds a bitmap name to the excluded list.
    void Exclude(const char* bitmapName);
    // True when the name is in the excluded list (exact comparison).
    bool IsExcluded(const char* bitmapName) const;
    int ExcludedCount() const { return excluded.Count(); }
    // Replaces colour by what the theme's colour rules give it on that page. A theme without colour rules
    // (every theme until they are read) leaves it as it is.
    void MapColor(TColorIG&, const char*) const {}

private:
    VectorS<DString> excluded{4, 4};
};
