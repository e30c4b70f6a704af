// TPDAUIEngineFontManager: the registry of the skin's font files and the one entry through which elements
// measure, fit and draw text and take glyph bitmaps. Until font renderers exist the registry stays empty
// and every operation gives the answer of a face that is not registered. Embedded in the engine; UI thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;
class TDibIG;
class TPDAUIEngine;
class TPDAUIEngineFontDescriptor;

class TPDAUIEngineFontManager {
public:
    // Finds a bitmap by name for rich-text images: (user data, name) -> the bitmap or none, owned by whoever
    // gave it.
    using TImageProvider = TDibIG* (*)(void* userData, const char* name);

    explicit TPDAUIEngineFontManager(TPDAUIEngine* engine) : engine(engine) {}
    TPDAUIEngineFontManager(const TPDAUIEngineFontManager&) = delete;
    TPDAUIEngineFontManager& operator=(const TPDAUIEngineFontManager&) = delete;

    void SetImageProvider(TImageProvider provider, void* userData) {
        imageProvider = provider;
        imageUserData = userData;
    }
    // The provider's bitmap; none without a provider or user data.
    TDibIG* GetImage(const char* name) const {
        return imageProvider && imageUserData ? imageProvider(imageUserData, name) : nullptr;
    }

    // True when a renderer was made for the file (path, working folder, alias).
    bool RegisterFontFile(const char*, const char*, const char*) { return false; }
    int AdjustFont(TPDAUIEngineFontDescriptor&) { return -1; }
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor&, const DString&, int, int) { return TSizeIG(0, 0); }
    int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString&, const TRectIG&, int, int);
    bool DrawText(IDC&, const TPDAUIEngineFontDescriptor&, TColorIG, const TColorIG*, const DString&, TRectIG&, int,
                  int) {
        return false;
    }
    int GetLinesHeight(const TPDAUIEngineFontDescriptor&, const DString&, int, int) { return 0; }
    // Glyph of a character (face, character, size, out source rectangle, out advance, out vertical offset).
    TDibIG* GetCharBitmap(const char*, char16_t, int, TRectIG*, int&, int&) { return nullptr; }
    // Bytes held: the manager itself and its renderers.
    int64_t GetMemoryUsed() const { return 48; }
    // Deletes every renderer and clears the default face.
    void Reset() { defaultFace = ""; }

    // The program-wide default face every new descriptor takes; empty until one is chosen.
    static const DString& DefaultFace() { return defaultFace; }
    static void SetDefaultFaceName(const char* face) { defaultFace = face ? face : ""; }

    TPDAUIEngine* Engine() const { return engine; }

private:
    TPDAUIEngine* engine;
    TImageProvider imageProvider = nullptr;
    void* imageUserData = nullptr;
    static DString defaultFace;
};
