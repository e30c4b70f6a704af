// TPDAUIEngineFontRendererTTF: a TrueType or OpenType family of the skin rendered with FreeType, with its
// size records and glyph caches, and the text engine that measures, wraps and draws with it (plain and
// rich text). The font manager creates it for ".ttf", ".TTF" and ".otf" paths and owns it; UI thread.
//
// Files: font_renderer_ttf.cpp (faces, size records, glyph cache, glyph blitter, size fitting),
// text_layout_ttf.cpp (the layout pass: lines, wrapping, ellipsis, rich codes, floating images; and the
// drawing pass over what it placed: alignment, justification, underline, border, shadow, highlight,
// images and the text cursor).
//
// A glyph bitmap is an 8-bit coverage mask whose sides are powers of two, with a one-pixel white margin:
// ink is dark (0), the margin and the empty pixels white (255), the glyph's pixels start at (1, 1). It is
// drawn in the drawing colour as a coverage image (IDC::StretchDIBits_Adv with a tint). Glyphs are rendered once per
// character, size record and descriptor (a hash on the three) and kept until the renderer is deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class TPDAUIEngineFontRendererTTF : public TPDAUIEngineFontManager::TFontRenderer {
public:
    // Pixel sizes FreeType is asked for stay within these.
    static constexpr int kMinPixelSize = 9;
    static constexpr int kMaxPixelSize = 50;

    struct TCachedSize;
    // One rendered character for one size record and descriptor.
    struct TCachedChar {
        int32_t character = 0;
        int width = 0;
        int advance = 0;
        int top = 0;  // rows from the baseline up to the bitmap's first row
        int left = 0; // columns from the pen to the bitmap's first column
        int bitmapWidth = 0;
        int bitmapRows = 0;
        TDibIG bitmap;
        TPDAUIEngineFontDescriptor descriptor;
        TCachedSize* sizeRecord = nullptr;
    };

    // Key of the glyph hash: the character and the descriptor (the size record owns the map). A lookup
    // names the descriptor it has (TGlyphKeyRef) rather than copying it for every character.
    struct TGlyphKey {
        int32_t character;
        TPDAUIEngineFontDescriptor descriptor;
        bool operator==(const TGlyphKey& o) const { return character == o.character && descriptor == o.descriptor; }
    };
    struct TGlyphKeyRef {
        int32_t character;
        const TPDAUIEngineFontDescriptor* descriptor;
    };
    struct TGlyphKeyHash {
        using is_transparent = void;
        size_t operator()(const TGlyphKey& k) const { return Hash(k.character, k.descriptor); }
        size_t operator()(const TGlyphKeyRef& k) const { return Hash(k.character, *k.descriptor); }
        static size_t Hash(int32_t character, const TPDAUIEngineFontDescriptor& d);
    };
    struct TGlyphKeyEqual {
        using is_transparent = void;
        bool operator()(const TGlyphKey& a, const TGlyphKey& b) const { return a == b; }
        bool operator()(const TGlyphKeyRef& a, const TGlyphKey& b) const {
            return a.character == b.character && *a.descriptor == b.descriptor;
        }
        bool operator()(const TGlyphKey& a, const TGlyphKeyRef& b) const { return (*this)(b, a); }
    };

    // One face at one requested size.
    struct TCachedSize {
        int requestedSize = 0;
        int pixelSize = 0;
        int ascender = 0;
        int descender = 0; // negative below the baseline
        int underlinePosition = 0;
        int underlineThickness = 1;
        int lineHeight = 0;
        int face = 0; // index of the face (kRegular...)
        std::unordered_map<TGlyphKey, std::unique_ptr<TCachedChar>, TGlyphKeyHash, TGlyphKeyEqual> glyphs;
    };

    // Per-line values of a layout; every list is filled.
    struct TLines {
        std::vector<int> widths;
        std::vector<int> blanks;
        std::vector<uint8_t> justifyStop; // 1: the line ended at a line feed or at the end of the text
        std::vector<int> heights;
        std::vector<int> descenders;
        void Clear();
        int Count() const { return int(widths.size()); }
    };

    enum Face { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3, kFaces = 4 };

    // Opens the family of path (beside it, else in "base" beside its folder, else in extraFolder). Stays
    // unloaded when no file is found or FreeType rejects the regular file.
    TPDAUIEngineFontRendererTTF(const char* path, const char* folder, const char* extraFolder);
    ~TPDAUIEngineFontRendererTTF() override;

    void AdjustFont(TPDAUIEngineFontDescriptor&) override {}
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth, int flags) override;
    int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect, int flags,
                    int maxLines) override;
    bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour, const TColorIG* background,
                  const DString& text, TRectIG& rect, int flags, int maxLines) override;
    int GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString& text, int lines, int width) override;
    int64_t GetMemoryUsed() override;
    TDibIG* GetCharBitmap(char16_t ch, int size, TRectIG* rect, int& advance, int& offset) override;

    // The face a descriptor draws with: bold-italic, italic, bold, regular, the first that exists.
    int ChooseFace(const TPDAUIEngineFontDescriptor& font) const;
    bool HasFace(int face) const { return faces[face] != nullptr; }
    TCachedSize* GetCachedSize(const TPDAUIEngineFontDescriptor& font);
    TCachedChar* GetCachedChar(const TPDAUIEngineFontDescriptor& font, TCachedSize* size, int32_t character);

    // Lays text out (changed in place: breaks become line feeds or inserted soft breaks, an ellipsis
    // replaces what is cut). maxWidth 0 or less: none; maxLines -1: any. The font's rich-text flag says
    // whether codes are read.
    TSizeIG Layout(const TPDAUIEngineFontDescriptor& font, std::u16string& text, int flags, int maxWidth, TLines* lines,
                   int maxLines);

    // The pen moved by the pair adjustment of (previous, character).
    static int AdjustPairSpacing(int32_t previous, int32_t character, bool bold, int pen);

    // Soft line break inserted by the layout; acts as a line feed and is no character of the text.
    static constexpr char16_t kSoftBreak = 3;

private:
    // The drawing pass of DrawText (text_layout_ttf.cpp) draws the glyphs.
    friend struct TTextDrawingTTF;

    bool OpenFace(int face, const std::string& file);
    // The descriptor's text in 16 bits (a simplified copy when asked), and its rich-text flag set from
    // the marker.
    static std::u16string Prepare(TPDAUIEngineFontDescriptor& font, const DString& text);
    void DrawGlyph(IDC& dc, const TPDAUIEngineFontDescriptor& font, const TCachedSize& size, TCachedChar& glyph,
                   const TRectIG& line, TColorIG colour);

    // Sizes measured lately: a page's layout asks a label for its width and height, then paints it, and
    // lists ask the same texts row after row. A size depends on the prepared text, the descriptor, the
    // width, the flags and the reading direction only; rich texts (images of their own) are not kept.
    struct TMeasureKey {
        TPDAUIEngineFontDescriptor font;
        std::u16string text;
        int maxWidth;
        int flags;
        bool rtl;
        bool operator==(const TMeasureKey& o) const {
            return maxWidth == o.maxWidth && flags == o.flags && rtl == o.rtl && text == o.text && font == o.font;
        }
    };
    struct TMeasureKeyHash {
        size_t operator()(const TMeasureKey& k) const;
    };
    static constexpr size_t kMeasuredKept = 1024; // emptied whole when full
    std::unordered_map<TMeasureKey, TSizeIG, TMeasureKeyHash> measured;

    DString folder;
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* faces[kFaces] = {};
    std::vector<uint8_t> faceData[kFaces];
    std::vector<std::unique_ptr<TCachedSize>> sizes[kFaces];
    TCachedSize* lastSize = nullptr; // the size record asked last, tried first
};
