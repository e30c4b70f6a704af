// TPDAUIEngineFontRendererQFONT: the program's pre-rendered bitmap fonts (".qfont"): a face at several
// pixel heights, each with blocks of 256 character codes per weight holding a glyph table and a
// zlib-packed coverage image inflated on first use. It measures, fits and draws plain text (no rich text,
// no underline). The font manager creates it for ".qfont" paths and owns it; UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"

class TPDAUIEngineFontRendererQFONT : public TPDAUIEngineFontManager::TFontRenderer {
public:
    // One glyph of a block: its box in the block image and the two spacings added to its advance.
    struct Glyph {
        int16_t x = 0, y = 0;
        int8_t width = 0, height = 0, spacing1 = 0, spacing2 = 0;
        int Advance() const { return width + spacing1 + spacing2; }
    };
    // 256 codes of one weight at one height.
    struct Range {
        int32_t first = 0;
        bool bold = false;
        Glyph glyphs[256];
        std::vector<uint8_t> image; // inflated coverage (0 full ink, 255 none), 256 pixels a row; empty until used
        int64_t offset = 0;         // of the compressed image in the file
        int32_t imageSize = 0;
        int32_t compressedSize = 0;
        // Coverage masks made from the image, per code and drawing variant (see the .cpp).
        std::vector<std::unique_ptr<class TDibIG>> masks;
        Range();
        ~Range();
    };
    struct Height {
        int32_t height = 0;
        std::vector<std::unique_ptr<Range>> ranges;
    };

    // Reads the file (or the one of the same name in "base" beside its folder). Unloaded when neither
    // opens or the file is damaged: counts beyond the bytes there, glyph boxes outside their block's
    // image, no "QFONTEND" at the end.
    TPDAUIEngineFontRendererQFONT(const char* path, const char* folder);
    // The same from bytes in memory (blocks are inflated from those bytes); used by the fuzz target.
    TPDAUIEngineFontRendererQFONT(const uint8_t* data, size_t size);
    ~TPDAUIEngineFontRendererQFONT() override;

    void AdjustFont(TPDAUIEngineFontDescriptor& font) override;
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth, int flags) override;
    int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text, const TRectIG& rect, int flags,
                    int maxLines) override;
    bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour, const TColorIG* background,
                  const DString& text, TRectIG& rect, int flags, int maxLines) override;
    int GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString&, int lines, int) override {
        return lines * font.size;
    }
    int64_t GetMemoryUsed() override;
    TDibIG* GetCharBitmap(char16_t, int, TRectIG*, int&, int&) override { return nullptr; }

    // The height record for a size: the first at least that size, else the largest; none without heights.
    const Height* FindHeight(int size) const;
    int HeightCount() const { return int(heights.size()); }
    uint8_t Flag() const { return flag; }

    // Lays text out in the height record (text changed in place: breaks become line feeds, an ellipsis
    // replaces what is cut); lineWidths receives each line's width when given.
    TSizeIG Layout(const Height& height, const TPDAUIEngineFontDescriptor& font, std::u16string& text, int flags,
                   int maxWidth, std::vector<int>* lineWidths, int maxLines);

private:
    bool Parse(const uint8_t* data, size_t size);
    // The block of the code in the height, for the weight; its image loaded when possible.
    Range* FindRange(const Height& height, int32_t code, bool bold);
    bool LoadImage(Range& range);
    void DrawGlyph(IDC& dc, Range& range, int code, int x, int y, TColorIG colour, int orientation, int level);

    std::vector<std::unique_ptr<Height>> heights;
    DString folder;
    uint8_t flag = 0;
    Range* lastRange = nullptr;
    std::vector<uint8_t> memoryImage; // the file when made from memory
};
