// The bitmap-font renderer: reading ".qfont" files, inflating blocks on first use, layout, fitting and
// drawing (see font_renderer_qfont.h).
//
// File layout (little-endian, nothing between the fields):
//   signature      5 bytes   not checked
//   flag           u8        kept, unused
//   heights H      i32       then H height records, ascending by height
//     height       i32       pixel height, also the line height (1 .. 1024)
//     blocks B     i32       then B block records
//       first      i32       codes first .. first + 255
//       bold       u8        1 bold, 0 regular
//       glyphs     256 x 8   x i16, y i16, width i8, height i8, spacing1 i8, spacing2 i8
//       packed C   i32       bytes of the zlib stream
//       size U     i32       bytes of the inflated image (256 pixels a row, 0 full ink, 255 none)
//       image      C bytes   zlib stream
//   end marker     "QFONTEND"
// A glyph covers columns x .. x + width + 1 and rows y .. y + height of its block's image; its advance
// is width + spacing1 + spacing2. Every count is checked against the bytes left and every glyph box
// against its block's image before the file is accepted.
#include "app/uiengine/text/font_renderer_qfont.h"

#include <algorithm>
#include <cstring>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/arabic_shaping.h"
#include "base/byte_order.h"
#include "base/dustring.h"
#include "base/zip_utils.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "platform/file_system.h"

namespace {

constexpr size_t kSignatureBytes = 5;
constexpr char kEndMarker[] = "QFONTEND";
// Leaves out the literal's terminating null, which the file does not hold.
constexpr size_t kEndMarkerBytes = 8;
constexpr int kCodesPerBlock = 256;
constexpr int kImageWidth = 256; // pixels of a block image's row
// Two 16-bit positions and four single bytes: 2 + 2 + 4 = 8.
constexpr size_t kGlyphRecordBytes = 8;
// The tallest line a height record may give: far above any glyph (at most 127 rows high), and low enough
// that a text's lines summed stay within an int.
constexpr int32_t kMaxLineHeight = 1024;
// Smallest height record (height, block count) and block record (without its image).
constexpr size_t kHeightRecordBytes = 8;
// 4 + 1 + 256 * 8 + 4 + 4 = 2061 bytes. Parse divides the bytes left by this to refuse impossible
// block counts.
constexpr size_t kBlockRecordBytes = 4 + 1 + kCodesPerBlock * kGlyphRecordBytes + 4 + 4;
// Inflated block images larger than this are refused (a 256-code block of 100-pixel glyphs needs 2.6 MB).
constexpr int32_t kMaxImageBytes = 16 << 20;
// Applies when the file is opened and again each time LoadImage reads it for a block.
constexpr int64_t kMaxFileBytes = 256ll << 20;
// Bytes counted for the renderer, a height record and a block record.
constexpr int64_t kRendererBytes = 96;
// These feed GetMemoryUsed alone. They are plain numbers, so they do not follow a change in the
// size of the structures.
constexpr int64_t kHeightBytes = 36;
constexpr int64_t kBlockBytes = 2072;
// Coverage rule of the glyph blitter: ink below this opacity is not drawn, and faint ink is lightened.
constexpr int kMinOpacity = 50;
// An opacity of 51 to 99 loses 25 and becomes 26 to 74; 100 and above is kept, and 50 or less
// becomes 0.
constexpr int kFaintOpacity = 100;
constexpr int kFaintReduction = 25;
// The opacity full ink gets in a shadow. With this level an image value of 150 or more leaves 50
// or less, which is not drawn.
constexpr int kShadowLevel = 200;
constexpr int kFullLevel = 255;
constexpr int kLightComponent = 125;
// Drawing variants of the cached masks: full level, shadow level, turned left, turned right.
enum MaskVariant { kMaskFull, kMaskShadow, kMaskUp, kMaskDown, kMaskVariants };

// Characters where Layout may end a line. The one chosen is overwritten with a newline, so it is
// neither drawn nor counted in the line's width.
bool IsBreakOpportunity(char16_t c) {
    return c == u' ' || c == u'(' || c == u')' || c == u'+' || c == u'-' || c == u'.' || c == u':' || c == u'[' ||
           c == u']' || c == u'_';
}

// Without current skin settings the text runs left to right.
bool Rtl() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s && s->rtl;
}

// Returns a string of its own, which Layout may then rewrite in place. Text already in UTF-16
// skips the accent simplification. The string is built from a C pointer, so it ends at the first
// null character.
std::u16string Wide(const TPDAUIEngineFontDescriptor& font, const DString& text) {
    // Simplification works on a copy: the caller's text keeps its accents for the next paint.
    if (font.simplifyCharacters && text.GetCodepage() != CP_UTF16_ORVAN) {
        DString copy = text;
        copy.SimplificaAcentosEnyesEtc();
        DUString w(copy.c_str(), -1, copy.GetCodepage());
        return std::u16string(w.c_str());
    }
    DUString w(text.c_str(), -1, text.GetCodepage());
    return std::u16string(w.c_str());
}

// Swaps the last folder for "base": "skins/blue/menu.qfont" gives "skins/base/menu.qfont". A bare
// file name gives "base/" and the name.
std::string InBaseFolderFontRendererQfont(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    slash = folder.find_last_of("/\\");
    const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return parent + "base/" + name;
}

} // namespace

// Defined here because masks owns TDibIG objects, and destroying them needs the complete type from
// graphics/dib.h.
TPDAUIEngineFontRendererQFONT::Range::Range() = default;
TPDAUIEngineFontRendererQFONT::Range::~Range() = default;

// Keeps the parsed records but not the file's bytes. LoadImage reads sourcePath again when a block
// is first needed, so the file has to stay in place, with the same contents, while the renderer
// lives.
TPDAUIEngineFontRendererQFONT::TPDAUIEngineFontRendererQFONT(const char* pathText, const char* folderText) {
    folder = folderText ? folderText : "";
    const std::string path = pathText ? pathText : "";
    if (path.empty()) return;
    std::string data;
    std::string opened = path;
    if (!orvan_platform::ReadWholeFile(path.c_str(), data, kMaxFileBytes)) {
        opened = InBaseFolderFontRendererQfont(path);
        if (!orvan_platform::ReadWholeFile(opened.c_str(), data, kMaxFileBytes)) return;
    }
    const size_t slash = opened.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? opened : opened.substr(slash + 1);
    // Cuts at the first dot, so "menu.12.qfont" gives "menu". Without a dot, find returns npos and
    // the whole name is kept.
    faceName = name.substr(0, name.find('.')).c_str();
    sourcePath = opened.c_str();
    if (!Parse(reinterpret_cast<const uint8_t*>(data.data()), data.size())) {
        // Parse adds heights as it goes, so a failure may leave some behind. Clearing them makes
        // the methods below see a font without heights, which they test for.
        heights.clear();
        return;
    }
    const DString loadedName(name.c_str());
    loadedFiles.Inserta(&loadedName);
    loaded = 1;
}

// Takes its own copy, so the caller may free the data afterwards. A non-empty memoryImage is also
// what tells LoadImage to read from memory instead of from sourcePath.
TPDAUIEngineFontRendererQFONT::TPDAUIEngineFontRendererQFONT(const uint8_t* data, size_t size) {
    memoryImage.assign(data, data + size);
    if (Parse(memoryImage.data(), memoryImage.size()))
        loaded = 1;
    else
        heights.clear();
}

TPDAUIEngineFontRendererQFONT::~TPDAUIEngineFontRendererQFONT() = default;

// Reads the records and remembers where each compressed image lies, without inflating any. The
// limits checked here are what lets Layout and DrawGlyph use glyph boxes without testing them in
// full again.
bool TPDAUIEngineFontRendererQFONT::Parse(const uint8_t* data, size_t size) {
    ByteCursor in(data, size);
    in.Skip(kSignatureBytes);
    flag = in.U8();
    const int32_t heightCount = in.I32();
    // Bounds the loop before anything is allocated: with 80 bytes left, a count above 80 / 8 = 10
    // is refused.
    if (!in.Ok() || heightCount < 0 || size_t(heightCount) > in.Remaining() / kHeightRecordBytes) return false;
    for (int32_t h = 0; h < heightCount; ++h) {
        auto height = std::make_unique<Height>();
        height->height = in.I32();
        const int32_t blockCount = in.I32();
        if (!in.Ok() || height->height < 1 || height->height > kMaxLineHeight || blockCount < 0 ||
            size_t(blockCount) > in.Remaining() / kBlockRecordBytes)
            return false;
        for (int32_t b = 0; b < blockCount; ++b) {
            auto range = std::make_unique<Range>();
            range->first = in.I32();
            range->bold = in.U8() == 1;
            for (Glyph& g : range->glyphs) {
                g.x = in.I16();
                g.y = in.I16();
                g.width = in.I8();
                g.height = in.I8();
                g.spacing1 = in.I8();
                g.spacing2 = in.I8();
            }
            range->compressedSize = in.I32();
            range->imageSize = in.I32();
            // Position of the first byte of the zlib stream, counted from the start of the data.
            // It must be taken before the Skip below moves past the stream.
            range->offset = int64_t(in.Position());
            // The order matters: Skip comes last, so a negative compressedSize is refused before
            // the cast could turn it into a huge unsigned count.
            if (!in.Ok() || range->compressedSize < 0 || range->imageSize < 0 || range->imageSize > kMaxImageBytes ||
                !in.Skip(size_t(range->compressedSize)))
                return false;
            // Whole rows only: 2600 bytes are 10 rows, and the 40 left over belong to none.
            const int rows = range->imageSize / kImageWidth;
            for (const Glyph& g : range->glyphs) {
                // An all-zero box marks a code without a glyph. It has to pass here, since in a
                // block with an empty image the row test below would refuse it.
                if (g.width == 0 && g.height == 0 && g.x == 0 && g.y == 0) continue; // no glyph
                // The last column is x + width + 1 and must be at most 255: x 250 with width 4
                // ends at 255 and passes, width 5 is refused. The last row, y + height, must
                // likewise lie inside the image.
                if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + g.width + 1 >= kImageWidth ||
                    g.y + g.height >= rows)
                    return false;
            }
            height->ranges.push_back(std::move(range));
        }
        heights.push_back(std::move(height));
    }
    // The marker must follow the last block directly. Bytes after it are not looked at.
    const std::string_view end = in.Text(kEndMarkerBytes);
    return in.Ok() && end == std::string_view(kEndMarker, kEndMarkerBytes);
}

// Inflates a block's image once and keeps it. On failure image stays empty, which is how DrawText
// knows there is nothing to draw; the next call then tries again.
bool TPDAUIEngineFontRendererQFONT::LoadImage(Range& range) {
    if (!range.image.empty()) return true;
    std::vector<uint8_t> packed;
    if (!memoryImage.empty()) {
        if (range.offset + range.compressedSize > int64_t(memoryImage.size())) return false;
        packed.assign(memoryImage.begin() + range.offset, memoryImage.begin() + range.offset + range.compressedSize);
    } else {
        std::string data;
        // The file may have changed since it was parsed, so the stream's end is checked against
        // the size it has now.
        if (!orvan_platform::ReadWholeFile(sourcePath.c_str(), data, kMaxFileBytes) ||
            range.offset + range.compressedSize > int64_t(data.size()))
            return false;
        packed.assign(data.begin() + range.offset, data.begin() + range.offset + range.compressedSize);
    }
    if (range.imageSize <= 0) return false;
    // One byte more than expected, so a stream that inflates long is told from one of the right size.
    std::vector<uint8_t> image(size_t(range.imageSize) + 1);
    // Goes in as the buffer's size and comes back as the number of bytes inflated. For a 2560-byte
    // image the buffer has 2561, so a result of 2561 is seen to be too long and one below 2560 too
    // short.
    int32_t length = int32_t(image.size());
    if (!Desenzipa_MEM_MEM(packed.data(), int32_t(packed.size()), image.data(), length) || length != range.imageSize)
        return false;
    image.resize(size_t(range.imageSize));
    range.image = std::move(image);
    return true;
}

// Finds the block of this height that holds the code in the wanted weight, and inflates its image
// on the way. The block is returned even when inflating fails: Layout needs only the advances,
// while DrawText checks the image itself.
TPDAUIEngineFontRendererQFONT::Range* TPDAUIEngineFontRendererQFONT::FindRange(const Height& height, int32_t code,
                                                                               bool bold) {
    Range* found = nullptr;
    // Neighbouring characters tend to share a block, so the last one found is tried first. It may
    // belong to another height, hence the search for it in this height's list before it is used.
    if (lastRange && lastRange->bold == bold && code >= lastRange->first && code - lastRange->first < kCodesPerBlock) {
        for (const auto& r : height.ranges)
            if (r.get() == lastRange) found = lastRange;
    }
    if (!found) {
        for (const auto& r : height.ranges) {
            // The block's first code comes unchecked from the file, so the difference is taken in
            // 64 bits: a very negative value would overflow an int. A block becomes lastRange only
            // after passing this test, which keeps the plain int subtraction above in range.
            if (r->bold == bold && code >= r->first && int64_t(code) - r->first < kCodesPerBlock) {
                found = r.get();
                break;
            }
        }
    }
    if (!found) return nullptr;
    lastRange = found;
    LoadImage(*found);
    return found;
}

// Rounds up, relying on the ascending order: with heights 8, 12 and 16, size 10 gives 12. A size
// above the tallest gives the tallest.
const TPDAUIEngineFontRendererQFONT::Height* TPDAUIEngineFontRendererQFONT::FindHeight(int size) const {
    if (heights.empty()) return nullptr;
    for (const auto& h : heights)
        if (h->height >= size) return h.get();
    return heights.back().get();
}

// Rounds down to a height the file has, unlike FindHeight: with heights 8, 12 and 16, size 14
// becomes 12 and 20 becomes 16. A size under the smallest, such as 6, becomes 8. Sizes up to the
// small-font limit are left alone.
void TPDAUIEngineFontRendererQFONT::AdjustFont(TPDAUIEngineFontDescriptor& font) {
    if (font.size <= TPDAUIEngineFontManager::SmallFontLimit() || heights.empty()) return;
    for (size_t i = 0; i < heights.size(); ++i) {
        if (heights[i]->height >= font.size) {
            if (heights[i]->height != font.size) font.size = heights[i == 0 ? 0 : i - 1]->height;
            return;
        }
    }
    font.size = heights.back()->height;
}

// Measures the text and rewrites it for drawing: wraps become newlines, an overflow becomes three
// dots, and right-to-left lines are put in drawing order. DrawText then walks the rewritten text,
// so both must treat newlines, missing characters and advances alike. lineWidths, when given, gets
// one width for each line, in order.
TSizeIG TPDAUIEngineFontRendererQFONT::Layout(const Height& height, const TPDAUIEngineFontDescriptor& font,
                                              std::u16string& text, int flags, int maxWidth,
                                              std::vector<int>* lineWidths, int maxLines) {
    const int lineHeight = height.height;
    int resultHeight = lineHeight, resultWidth = 0;
    const bool rtl = Rtl();
    // Shaping changes the characters, and with them the glyphs and advances, so it comes before
    // any measuring.
    if (rtl) ShapeArabicText(text.data(), text.size());
    const bool wordBreak = (flags & kTextWordBreak) != 0;
    // The advance of a character without a block, equal to the width of the box DrawText puts in
    // its place. Change the two together.
    const int missingWidth = font.size / 2;
    int pen = 0, line = 0;
    bool broken = false;
    int breakAt = -1, breakWidth = 0;
    // Advances of the last glyphs, for the ellipsis.
    constexpr int kLookBack = 6;
    int recentIndex[kLookBack], recentPen[kLookBack], recentCount = 0;
    // A wrap sends the index back to the break, so characters are visited more than once. This
    // bounds the work: 100 characters allow 316 steps.
    const size_t steps = text.size() * 3 + 16;
    size_t step = 0;
    for (size_t i = 0; i < text.size() && ++step <= steps; ++i) {
        const char16_t c = text[i];
        if (c == u'\r') continue;
        if (c == u'\n') {
            if (wordBreak) {
                if (lineWidths) lineWidths->push_back(pen);
                resultWidth = std::max(resultWidth, pen);
                pen = 0;
                breakAt = -1;
                recentCount = 0;
                ++line;
                broken = true;
                if (i + 2 < text.size()) resultHeight += lineHeight;
            }
            continue;
        }
        // The width up to this glyph, without it. Both the break and the ellipsis need it, as they
        // put something else in the glyph's place.
        const int before = pen;
        Range* range = FindRange(height, c, font.bold);
        pen += range ? range->glyphs[c - range->first].Advance() : missingWidth;
        const bool lineAllowed = maxLines < 0 || line < maxLines - 1;
        // With 12-pixel advances and maxWidth 50, "ab cd" reaches 60 at 'd'. The space at index 2
        // becomes a newline, the line's width is the 24 before it, and 'c' starts the next line. A
        // text that fits exactly is not wrapped, and a word without a break before it is left to
        // run over.
        if (wordBreak && maxWidth > 0 && lineAllowed && pen > maxWidth && breakAt >= 0) {
            text[size_t(breakAt)] = u'\n';
            if (lineWidths) lineWidths->push_back(breakWidth);
            resultWidth = std::max(resultWidth, breakWidth);
            resultHeight += lineHeight;
            pen = 0;
            ++line;
            broken = true;
            // The loop's increment moves on to the character after the newline, so the part
            // carried over is measured again from pen 0. The remembered break and glyph positions
            // belong to the old line and are dropped.
            i = size_t(breakAt);
            breakAt = -1;
            recentCount = 0;
            continue;
        }
        // Comes after the wrap test, so a line that can be broken at a separator is broken rather
        // than shortened.
        if ((flags & kTextEllipsis) && maxWidth > 0 && pen > maxWidth &&
            (maxLines < 0 || (wordBreak && (line >= maxLines - 1 || int(text.size()) < pen + 5)))) {
            const Height* h = FindHeight(font.size);
            int dotWidth = 0;
            if (h) {
                Range* r = FindRange(*h, u'.', font.bold);
                dotWidth = r ? r->glyphs[u'.' - r->first].Advance() : missingWidth;
            }
            const int dots = 3 * dotWidth;
            int at = int(i), atPen = before;
            // Steps back through the last glyphs until the dots fit. With 10-pixel glyphs, 4-pixel
            // dots, no padding and maxWidth 60, glyph 6 overflows: 60 + 12 is too wide, so is 50 +
            // 12, but 40 + 12 = 52 fits, and the dots start at index 4. If none fits, the oldest
            // remembered position is used.
            if (font.paddingEllipsis + dots + atPen >= maxWidth) {
                for (int k = recentCount - 1; k >= 0; --k) {
                    at = recentIndex[k];
                    atPen = recentPen[k];
                    if (font.paddingEllipsis + dots + atPen < maxWidth) break;
                }
            }
            // The dots overwrite three characters, so a text ending sooner is lengthened first.
            if (text.size() < size_t(at) + 3) text.resize(size_t(at) + 3, u' ');
            // Blanks what follows the dots. In right-to-left text, spaces would stand before the
            // dots after the reversal and move the pen; a newline has no advance.
            for (size_t k = size_t(at) + 3; k < text.size(); ++k)
                text[k] = rtl ? u'\n' : u' ';
            text[size_t(at)] = text[size_t(at) + 1] = text[size_t(at) + 2] = u'.';
            const int width = atPen + dots;
            if (lineWidths) lineWidths->push_back(width);
            resultWidth = std::max(resultWidth, width);
            // Marks the last line's width as already recorded, so the step after the loop does not
            // add it twice.
            pen = -1;
            break;
        }
        // The window is full: drop the oldest entry so that the newest six remain.
        if (recentCount == kLookBack) {
            std::memmove(recentIndex, recentIndex + 1, sizeof(int) * (kLookBack - 1));
            std::memmove(recentPen, recentPen + 1, sizeof(int) * (kLookBack - 1));
            --recentCount;
        }
        recentIndex[recentCount] = int(i);
        recentPen[recentCount++] = before;
        if (IsBreakOpportunity(c)) {
            breakAt = int(i);
            breakWidth = before;
        }
    }
    // Records the last line, which no newline closed. Empty text gets here too and yields one line
    // of width 0.
    if (pen >= 0) {
        if (lineWidths) lineWidths->push_back(pen);
        resultWidth = std::max(resultWidth, pen);
    }
    // Drawing runs left to right, so right-to-left text is reversed. Once the text has been
    // broken, each line is reversed by itself to keep the lines in order: "ab", newline, "cd"
    // becomes "ba", newline, "dc". The loop runs one past the end so that the last line is
    // included.
    if (rtl) {
        size_t a = 0;
        for (size_t k = 0; k <= text.size(); ++k) {
            if (k == text.size() || (broken && text[k] == u'\n')) {
                std::reverse(text.begin() + long(a), text.begin() + long(k));
                a = k + 1;
            }
        }
    }
    return TSizeIG(resultWidth, resultHeight);
}

// Measures with no limit on the lines, and swaps width and height for text turned by 90 degrees
// either way. Layout edits the converted copy, never the caller's text.
TSizeIG TPDAUIEngineFontRendererQFONT::MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text,
                                                   int maxWidth, int flags) {
    if (font.size <= TPDAUIEngineFontManager::SmallFontLimit()) return TSizeIG(0, 0);
    const Height* height = FindHeight(font.size);
    if (!height) return TSizeIG(0, 0);
    std::u16string wide = Wide(font, text);
    TSizeIG s = Layout(*height, font, wide, flags, maxWidth, nullptr, -1);
    if (font.orientation == 90 || font.orientation == -90) std::swap(s.cx, s.cy);
    return s;
}

// Tries the heights from the smallest up and returns the last one before the text stops fitting.
// If not even the smallest fits, it is returned all the same. The width given to Layout is in
// effect unlimited, so lines come from the text's own newlines.
int TPDAUIEngineFontRendererQFONT::FitFontSize(const TPDAUIEngineFontDescriptor& fontIn, const DString& text,
                                               const TRectIG& rect, int flags, int maxLines) {
    if (heights.empty()) return fontIn.size;
    constexpr int kUnlimitedWidth = 99999;
    const std::u16string original = Wide(fontIn, text);
    TPDAUIEngineFontDescriptor font = fontIn;
    for (size_t i = 0; i < heights.size(); ++i) {
        font.size = heights[i]->height;
        // Layout rewrites its text, so each height starts from a fresh copy.
        std::u16string work = original;
        const TSizeIG s = Layout(*heights[i], font, work, flags, kUnlimitedWidth, nullptr, maxLines);
        // One pixel of excess width is tolerated: in a rectangle 100 wide, 101 still fits and 102
        // does not. The height has no such margin.
        if (rect.Width() < s.cx - 1 || rect.Height() < s.cy) return heights[i == 0 ? 0 : i - 1]->height;
    }
    return heights.back()->height;
}

// Draws one glyph through a mask built on first use and kept with its block. The code is the index
// within the block, 0 to 255, not the character.
void TPDAUIEngineFontRendererQFONT::DrawGlyph(IDC& dc, Range& range, int code, int x, int y, TColorIG colour,
                                              int orientation, int level) {
    const Glyph& g = range.glyphs[code];
    const int w = g.width + 2, h = g.height + 1;
    if (range.image.empty() || g.width < 0 || g.height < 0) return;
    // Orientation is looked at first, so the turned masks have no shadow variant: they are built
    // at full level whatever level is passed.
    const int variant = orientation == 90     ? kMaskUp
                        : orientation == -90  ? kMaskDown
                        : level == kFullLevel ? kMaskFull
                                              : kMaskShadow;
    // Four variants for each of 256 codes make 1024 slots, empty until used. Code 65 turned up is
    // slot 65 * 4 + 2 = 262.
    if (range.masks.empty()) range.masks.resize(size_t(kCodesPerBlock) * kMaskVariants);
    std::unique_ptr<TDibIG>& mask = range.masks[size_t(code) * kMaskVariants + size_t(variant)];
    const bool turned = variant == kMaskUp || variant == kMaskDown;
    const int mw = turned ? h : w, mh = turned ? w : h;
    if (!mask) {
        // The blitter's opacity rule applied once per glyph: the mask holds 255 - opacity.
        auto made = std::make_unique<TDibIG>();
        // The negative height asks for rows stored from the top down, the order in which the loop
        // below writes them. If creation fails the slot stays empty and the next draw tries again.
        if (!made->Crea(mw, -mh, 8, 0, GreyPalette())) return;
        uint8_t* bits = made->GetBits();
        // Bitmap rows are padded, so a row may take more bytes than mw.
        const int stride = TDibIG::ScanBytes(mw, 8);
        const int rows = int(range.image.size()) / kImageWidth;
        for (int r = 0; r < h; ++r) {
            for (int col = 0; col < w; ++col) {
                const int sx = g.x + col, sy = g.y + r;
                // A pixel outside the image counts as 255, no ink.
                const int v = sx < kImageWidth && sy < rows ? range.image[size_t(sy) * kImageWidth + size_t(sx)] : 255;
                int a = (turned ? kFullLevel : level) - v;
                // At full level an image value of 0 gives opacity 255 and mask 0; 180 gives 75,
                // reduced to 50, mask 205; 205 gives 50, which is dropped, mask 255. At the shadow
                // level full ink gives 200, mask 55.
                a = a > kMinOpacity ? (a < kFaintOpacity ? a - kFaintReduction : a) : 0;
                int dx = col, dy = r;
                // For 90 the glyph's top row becomes the rightmost column and its left edge the
                // top; for -90 the top row becomes the leftmost column and the left edge the
                // bottom.
                if (variant == kMaskUp)
                    dx = mw - 1 - r, dy = col;
                else if (variant == kMaskDown)
                    dx = r, dy = mh - 1 - col;
                bits[size_t(dy) * size_t(stride) + size_t(dx)] = uint8_t(255 - a);
            }
        }
        mask = std::move(made);
    }
    // The colour is applied while drawing and is not part of the mask, so one mask serves all
    // colours. Source and destination have the same size, so nothing is scaled.
    TAdvStetchDIBitsData data;
    data.flags = TAdvStetchDIBitsData::kTinte;
    data.tint_color = colour;
    dc.StretchDIBits_Adv(TRectIG(x, y, x + mw, y + mh), TRectIG(0, 0, mw, mh), *mask, &data);
}

// Lays the text out first, then draws the rewritten text glyph by glyph. False means that nothing
// was drawn, because the size is within the small-font limit or the font has no heights.
bool TPDAUIEngineFontRendererQFONT::DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour,
                                             const TColorIG* background, const DString& textIn, TRectIG& rectIn,
                                             int flags, int maxLines) {
    if (font.size <= TPDAUIEngineFontManager::SmallFontLimit() || heights.empty()) return false;
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    const int size = font.size + (settings && settings->rtl ? settings->fontSizeIncrementRTL : 0);
    const Height* height = FindHeight(size);
    if (!height) return false;
    std::u16string text = Wide(font, textIn);
    std::vector<int> widths;
    const TSizeIG measured = Layout(*height, font, text, flags, rectIn.Width(), &widths, maxLines);
    // Only measures: the rectangle keeps its left and top and takes the text's extent, and nothing
    // is drawn.
    if (flags & kTextCalcRect) {
        rectIn.right = rectIn.left + measured.cx;
        rectIn.bottom = rectIn.top + measured.cy;
        return true;
    }
    const bool wordBreak = (flags & kTextWordBreak) != 0;
    const bool turned = font.orientation == 90 || font.orientation == -90;
    TRectIG rect = rectIn;
    if (turned) {
        const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
        const int w = rect.Width(), h = rect.Height();
        // Swaps the sides around the same centre, so the text can be placed as if it were
        // horizontal; each glyph's position is turned back in the loop. A rectangle from (0, 0) to
        // (20, 100) becomes (-40, 40) to (60, 60).
        rect = TRectIG(cx - h / 2, cy - w / 2, cx - h / 2 + h, cy - w / 2 + w);
        if (flags & kTextVCentre) {
            rect.top += (rect.Height() - font.size) / 2;
            rect.bottom = rect.top + measured.cy;
        }
    } else if (flags & kTextVCentre) {
        if (wordBreak) {
            const int lines = maxLines >= 0 ? std::min(maxLines, int(widths.size())) : int(widths.size());
            // Keeps the first lines visible when the text is too tall: with top 10, height 40 and
            // three lines of 20, centring would give 0, so the top stays at 10.
            rect.top = std::max(rect.top, rect.top + (rect.Height() - lines * font.size) / 2);
        } else {
            rect.top += (rect.Height() - font.size) / 2;
        }
    } else if (flags & kTextBottom) {
        rect.top = rect.bottom - font.size;
    }
    // Uses the widths Layout recorded, indexed by line. With left 0, a rectangle 100 wide and a
    // line of 40, the pen starts at 61 for right, 31 for centred and 1 otherwise.
    auto lineStart = [&](size_t line) {
        const int width = line < widths.size() ? widths[line] : 0;
        if (flags & kTextRight) return rect.left + 1 + (rect.Width() - width);
        if (flags & kTextCentre) return rect.left + 1 + (rect.Width() - width) / 2;
        return rect.left + 1;
    };
    if (background) {
        // Fills the rectangle as the caller gave it, not the turned or aligned one, and before any
        // glyph so that it lies beneath them.
        dc.SetBrush(*background);
        dc.SetPen(*background, 1);
        dc.Rectangle(TRectIG(rectIn.left, rectIn.top, rectIn.right + 1, rectIn.bottom));
    }
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // All three components must exceed 125: (200, 200, 120) is not light and gets a white edge.
    const bool light =
        colour.Red() > kLightComponent && colour.Green() > kLightComponent && colour.Blue() > kLightComponent;
    TColorIG shadow = colour;
    shadow.Negative();
    const TColorIG edge = light ? TColorIG(0, 0, 0) : TColorIG(255, 255, 255);
    size_t line = 0;
    int pen = lineStart(0), top = rect.top, previousAdvance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') continue;
        if (c == u'\n') {
            // Layout gave such a newline no width and no new line, so it is passed over here too.
            if (!wordBreak) continue;
            ++line;
            if (maxLines >= 0 && int(line) >= maxLines) break;
            pen = lineStart(line);
            top += height->height;
            continue;
        }
        // Stops once fewer than three pixels of height remain for the line; the lines below would
        // start lower still.
        if (top + 3 > rect.bottom) break;
        // Skips instead of stopping, because a later newline may begin a line that is visible
        // again.
        if (pen > rect.right) continue;
        Range* range = FindRange(*height, c, font.bold);
        // FindRange returns a block even when its image could not be inflated, so both cases are
        // tested.
        if (!range || range->image.empty()) {
            // A character the face lacks: a crossed box.
            const int w = font.size / 2;
            dc.SetPen(colour, 1);
            const TRectIG box(pen, top, pen + w, top + font.size);
            dc.Line(box.left, box.top, box.right, box.top);
            dc.Line(box.right, box.top, box.right, box.bottom);
            dc.Line(box.right, box.bottom, box.left, box.bottom);
            dc.Line(box.left, box.bottom, box.left, box.top);
            dc.Line(box.left, box.top, box.right, box.bottom);
            dc.Line(box.right, box.top, box.left, box.bottom);
            pen += w;
            previousAdvance = w;
            continue;
        }
        const int code = c - range->first;
        const Glyph& g = range->glyphs[code];
        int x = pen;
        // A glyph without advance sits over the previous one.
        if (g.Advance() == 0) x -= previousAdvance / 2 + g.width / 2 + 1;
        int dx = x, dy = top;
        if (turned) {
            // Turns the position about the rectangle's centre. For 90 a growing x moves down the
            // screen, for -90 it moves up. The glyph's height, and for -90 its width, is
            // subtracted because the drawing position is the top-left corner of the turned glyph.
            dx = cx + cy - g.height - top;
            dy = font.orientation == 90 ? cy + x - cx : cx + cy - g.width - x;
        }
        // Shadow first, then the edge, then the glyph: each covers the one before, so the text's
        // own colour ends on top.
        if (font.shadowed) DrawGlyph(dc, *range, code, dx + 1, dy + 1, shadow, font.orientation, kShadowLevel);
        if (font.bordered) {
            static constexpr int kOffsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            // The edge is the glyph drawn four times, one pixel up, right, down and left.
            for (const auto& o : kOffsets)
                DrawGlyph(dc, *range, code, dx + o[0], dy + o[1], edge, font.orientation, kFullLevel);
        }
        DrawGlyph(dc, *range, code, dx, dy, colour, font.orientation, kFullLevel);
        pen += g.Advance();
        // Keeps the last advance that was not zero, so several marks in a row are all placed
        // against the same base glyph.
        if (g.Advance()) previousAdvance = g.Advance();
    }
    return true;
}

// Grows as blocks are inflated. One height with two blocks, one of them inflated to 25,600 bytes,
// gives 96 + 36 + 2 * 2072 + 25,600 = 29,876.
int64_t TPDAUIEngineFontRendererQFONT::GetMemoryUsed() {
    int64_t total = kRendererBytes;
    for (const auto& h : heights) {
        total += kHeightBytes;
        for (const auto& r : h->ranges)
            total += kBlockBytes + int64_t(r->image.size());
    }
    return total;
}
