// TPDAUIEngineFontManager: the registry of the skin's font files, each wrapped in a renderer, and the one
// entry through which elements measure, fit and draw text and take glyph bitmaps: every operation goes to
// the renderer of the descriptor's face, and a face without renderer gives a neutral answer. The renderers
// themselves (bitmap fonts, font_renderer_qfont.h; system fonts, font_renderer_gdi.h; TrueType,
// font_renderer_ttf.h) derive from TFontRenderer and are made by RegisterFontFile. Also here: the program-wide default
// face, the small-font rule and the rich-text marker test the renderers share. Embedded in the engine; UI
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;
class TDibIG;
class TPDAUIEngine;
class TPDAUIEngineFontDescriptor;

// Text flags shared by every text call (the low values are those of the system's text drawing).
enum TextFlags : int {
    kTextCentre = 0x1,
    kTextRight = 0x2,
    kTextVCentre = 0x4,
    kTextBottom = 0x8,
    kTextWordBreak = 0x10,
    kTextSingleLine = 0x20,
    kTextCalcRect = 0x400,
    kTextEllipsis = 0x40000,
    kTextLastLinePixelSize = 0x400000,
    kTextJustify = 0x800000,
    kTextReportCursor = 0x1000000,
};

class TPDAUIEngineFontManager {
public:
    // One font face made usable from its files. Owned by the manager once registered.
    class TFontRenderer {
    public:
        virtual ~TFontRenderer() = default;
        // Moves the descriptor's size onto a size the face offers.
        virtual void AdjustFont(TPDAUIEngineFontDescriptor& font) = 0;
        // Width and height of the text; maxWidth 0 or less is unlimited.
        virtual TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth,
                                    int flags) = 0;
        // The largest size with which the text fits the rectangle (maxLines -1: any).
        virtual int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect,
                                int flags, int maxLines) = 0;
        // True when drawn; rect may be changed (the measured rectangle with kTextCalcRect).
        virtual bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour,
                              const TColorIG* background, const DString& text, TRectIG& rect, int flags,
                              int maxLines) = 0;
        // Height of that many lines (-1 all) of the text broken at width.
        virtual int GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString& text, int lines,
                                   int width) = 0;
        virtual int64_t GetMemoryUsed() = 0;
        // A glyph bitmap owned by the renderer, or none.
        virtual TDibIG* GetCharBitmap(char16_t ch, int size, TRectIG* rect, int& advance, int& offset) = 0;

        DString faceName;
        DString alias; // a second name the face is found under
        DString sourcePath;
        VectorS<DString> loadedFiles{3, 3}; // name and extension of every file read for the face
        uint8_t loaded = 0;                 // the renderer is usable
        TPDAUIEngineFontManager* manager = nullptr;

    protected:
        // The 256 grey levels of the glyph coverage images both TrueType and bitmap faces make.
        static const uint32_t* GreyPalette();
    };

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

    // True when a renderer was made for the file (path, working folder, alias): a ".qfont" path gets the
    // bitmap-font renderer, else (or when that file is damaged) the ".ttf" of the same name; ".ttf",
    // ".TTF" and ".otf" the TrueType renderer; a ".ttf" FreeType rejects the system-font renderer.
    bool RegisterFontFile(const char* path, const char* folder, const char* alias);
    // Takes a loaded renderer into the registry: its face name is normalised (the known file names give
    // their family names), its manager and alias set, and the first renderer chooses the default face.
    void AddRenderer(std::unique_ptr<TFontRenderer> renderer, const char* alias);
    // Index of the first renderer whose face name or alias is the name, ignoring case; -1.
    int FindRenderer(const char* face) const;
    int RendererCount() const { return renderers.Count(); }

    // -1 when the face is not registered, else 0 after the renderer adjusted the size.
    int AdjustFont(TPDAUIEngineFontDescriptor& font);
    // (0, 0) when the face is not registered.
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth, int flags);
    // The descriptor's own size when the face is not registered.
    int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect, int flags,
                    int maxLines);
    // False when the face is not registered.
    bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour, const TColorIG* background,
                  const DString& text, TRectIG& rect, int flags, int maxLines);
    // 0 when the face is not registered.
    int GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString& text, int lines, int width);
    // Glyph of a character in the face's renderer, else in the first one; none without renderers.
    TDibIG* GetCharBitmap(const char* face, char16_t ch, int size, TRectIG* rect, int& advance, int& offset);
    // Bytes held: the manager itself and its renderers.
    int64_t GetMemoryUsed() const;
    // A renderer's source file is a TrueType file (".ttf") or a bitmap font (".qfont").
    bool HasTrueTypeFont() const;
    bool HasBitmapFont() const;

    // The face becomes the default when a renderer has it or a file name.ttf in the working folder can be
    // registered; false (default unchanged) otherwise.
    bool SetDefaultFace(const char* face);
    // The first renderer's face becomes the default.
    void SetDefaultFaceToFirst();
    // The skin settings' default font family when it can be made the default, else the first renderer's.
    void ChooseDefaultFace();
    // Deletes every renderer and clears the default face.
    void Reset();

    // The program-wide default face every new descriptor takes; empty until one is chosen.
    static const DString& DefaultFace() { return defaultFace; }
    static void SetDefaultFaceName(const char* face) { defaultFace = face ? face : ""; }

    // Sizes at or below this draw nothing: the skin's font size increment (plus its right-to-left
    // increment while a right-to-left language is in use) plus 2.
    static int SmallFontLimit();
    // A text is rich text when it begins with the marker "\rorarazudodir;".
    static bool IsRichText(const char* text);
    static bool IsRichText(const char16_t* text);

    TPDAUIEngine* Engine() const { return engine; }

private:
    // The renderer of the descriptor's face; none.
    TFontRenderer* RendererOf(const TPDAUIEngineFontDescriptor& font) const;

    TImageProvider imageProvider = nullptr;
    void* imageUserData = nullptr;
    VectorP<TFontRenderer> renderers{2, 2};
    TPDAUIEngine* engine;
    static DString defaultFace;
};
