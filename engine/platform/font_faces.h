// The device's fonts: faces found by family name through fontconfig, opened and sized with FreeType,
// their metrics, text widths and the coverage of each glyph. device_text.h draws text with them into
// memory devices; the drawing context creates and selects them.
//
// Sizes follow the handheld's font description: a positive height is the cell height (ascent plus
// descent) in pixels, a negative one the character (em) height, 0 a 16-pixel cell. Glyphs are hinted
// and their advances rounded to whole pixels, so a text's width is the sum of its glyphs' advances
// (no kerning). Control characters (below U+0020 and U+007F) have no width and no pixels; a lone
// surrogate counts as U+FFFD.
//
// Every font of the process shares one FreeType library and one cache of sized faces and rendered
// glyphs, guarded by one lock: any thread may call these functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvan_platform {

// A font as the caller asks for it.
struct FontRequest {
    std::string face;   // family name in UTF-8; empty: the default sans face
    int32_t height = 0; // > 0 cell height, < 0 character height, 0 the default cell (pixels)
    int32_t weight = 0; // 0 or 400 normal, 600 and above bold
    bool italic = false;
    bool underline = false;
};

// Cell height of a request of height 0.
inline constexpr int32_t kDefaultFontCell = 16;
// Weight from which a request asks for a bold face (made bolder by FreeType when the family has none).
inline constexpr int32_t kFontWeightBold = 600;

// An opened font at its size. Owned by whoever created it; freed with DeleteFont.
class Font;

// The file fontconfig chooses for a family, weight and slant: the closest installed face; unknown
// families ("Arial" where it is not installed, "MS Shell Dlg") fall back to the default sans face.
// Empty when no font is installed at all.
std::string MatchFontFile(const std::string& face, bool bold, bool italic);
// Resolves request.face with MatchFontFile and opens it. Null when no face can be opened or the size is
// beyond 4096 pixels.
Font* CreateFont(const FontRequest& request);
// Opens the font file at the request's size (request.face is ignored). Null when the file is missing or
// is no font FreeType reads.
Font* CreateFontFromFile(const std::string& path, const FontRequest& request);
void DeleteFont(Font* font);
// The request the font was made from.
const FontRequest& FontRequestOf(const Font* font);
// Fonts CreateFont and CreateFontFromFile made since the process began (for tests and measurements).
uint64_t FontsCreated();
// Grows each time AddFontResource or RemoveFontResource changes the installed files, which may change
// the file a family resolves to: a font kept by family name since a smaller value may be stale.
uint64_t FontSetGeneration();

// Whole pixels of a sized font; underlinePosition is below the baseline (positive downwards).
struct FontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t height = 0; // ascent + descent: the height of a line
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 1;
};
FontMetrics GetFontMetrics(const Font* font);

// Width in pixels of n UTF-16 units of text (n < 0: up to the terminator).
int32_t TextWidth(const Font* font, const char16_t* text, int32_t n);
// The advance of each of n units into out (n entries): a character's advance on its first unit, 0 on the
// second unit of a surrogate pair and on control characters. Widths of parts of the text are sums of
// these.
void TextAdvances(const Font* font, const char16_t* text, int32_t n, int32_t* out);

// One glyph's coverage: rows of width bytes (0 empty, 255 full) whose top-left pixel is (x, y).
struct GlyphCoverage {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    const uint8_t* coverage = nullptr;
};
// Lays the text out from the pen position (x, baseline) and hands each glyph that has pixels to draw,
// and, for an underlined font, a full-coverage bar under the whole text. Answers the width. draw runs
// under the font lock: it must not call the font functions.
int32_t RenderText(const Font* font, const char16_t* text, int32_t n, int32_t x, int32_t baseline,
                   const std::function<void(const GlyphCoverage&)>& draw);

// Installs a font file for the process: fontconfig finds its family from then on (MatchFontFile,
// CreateFont). False when the file is no font FreeType opens or fontconfig refuses it.
bool AddFontResource(const std::string& path);
// Uninstalls a file AddFontResource installed (the process's font set is made again without it).
// False when the file was not installed.
bool RemoveFontResource(const std::string& path);
bool IsFontResourceInstalled(const std::string& path);

} // namespace orvan_platform
