// The TrueType renderer's faces, size records and glyph cache, the glyph blitter and size fitting (see
// font_renderer_ttf.h). Faces are FreeType memory faces over a copy of each file kept for the face's life;
// files are read through the file layer, so a compiled skin's fonts open from inside its pack.
#include "app/uiengine/text/font_renderer_ttf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/dustring.h"
#include "base/file_name.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"

namespace {

// Font files larger than this are not read (the largest CJK faces are about 30 MB).
constexpr int64_t kMaxFontFileBytesFontRendererTtf = 64ll << 20;

// Suffixes of the style files beside the regular one, tried in this order.
const char* const kBoldSuffixes[] = {"_bold", "BD", "-Bold", "Bold", " Bold"};
const char* const kItalicSuffixes[] = {"_italic", "i", "-Italic", "Oblique", "-Oblique"};
const char* const kBoldItalicSuffixes[] = {"_bold_italic", "bi", "-BoldItalic", "BoldOblique"};

// Bytes counted for the renderer, a size record and a glyph record.
constexpr int64_t kRendererBytesFontRendererTtf = 224;
constexpr int64_t kSizeRecordBytes = 60;
constexpr int64_t kGlyphBytes = 192;

// FreeType's glyph index loaded to check that a pixel size renders.
constexpr FT_UInt kProbeGlyphIndex = 65;

// Sizes up to this have their underline values halved.
constexpr int kSmallUnderlineSize = 20;

std::string FolderOf(const std::string& path) {
    // Either separator counts and the last one is kept, so "skins/blue/a.ttf" gives "skins/blue/".
    // Callers can append a name directly, and a path without a folder gives an empty string.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOfFontRendererTtf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file of the same name in the folder "base" beside the file's folder.
std::string InBaseFolderFontRendererTtf(const std::string& path) {
    std::string folder = FolderOf(path);
    // The trailing separator must go first, or FolderOf would return the same folder again.
    // "skins/blue/a.ttf" becomes "skins/blue", its parent is "skins/", and the result is
    // "skins/base/a.ttf". A bare "a.ttf" gives "base/a.ttf".
    if (!folder.empty()) folder.pop_back();
    const std::string parent = FolderOf(folder);
    return parent + "base/" + NameOfFontRendererTtf(path);
}

// The whole font file (a plain file or a pack member), or false when it does not open, is empty or too large.
bool ReadFontFile(const std::string& path, std::string& data) {
    TFicheroZVK file;
    if (path.empty() || !file.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario))
        return false;
    const int64_t size = file.FileSize64();
    // Checked before the buffer is allocated. The upper limit also keeps the size within the
    // int32_t that LeeBytes is given below.
    if (size <= 0 || size > kMaxFontFileBytesFontRendererTtf) return false;
    data.resize(size_t(size));
    return file.LeeBytes(data.data(), int32_t(size));
}

// Doubles least until it reaches v, so the result is a power of two only if least is one, and
// least must be above 0 for the loop to end. With least 2, 13 gives 16 and 17 gives 32.
int NextPowerOfTwo(int v, int least) {
    int p = least;
    while (p < v)
        p *= 2;
    return p;
}

} // namespace

// The lists are parallel, one entry a line, and Count() looks at widths alone, so they have to be
// emptied together.
void TPDAUIEngineFontRendererTTF::TLines::Clear() {
    widths.clear();
    blanks.clear();
    justifyStop.clear();
    heights.clear();
    descenders.clear();
}

// Shared by TGlyphKey and TGlyphKeyRef, because a lookup by reference finds a stored key only if
// both hash alike. Descriptor fields that are not mixed in can only cause collisions, which the
// equality test then settles.
size_t TPDAUIEngineFontRendererTTF::TGlyphKeyHash::Hash(int32_t character, const TPDAUIEngineFontDescriptor& d) {
    size_t h = std::hash<int32_t>()(character);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(size_t(d.size));
    // One bit for each style, so bold with underline gives 1 + 4 = 5 and no two combinations share
    // a value.
    mix(size_t(d.bold) | size_t(d.italic) << 1 | size_t(d.underline) << 2 | size_t(d.bordered) << 3 |
        size_t(d.shadowed) << 4 | size_t(d.richText) << 5);
    // Through uint16_t a negative angle stays a small distinct number: -90 becomes 65446.
    mix(size_t(uint16_t(d.orientation)));
    return h;
}

// Only the regular face is required. The style faces are looked for beside the file that opened,
// wherever that was, and a style without a file leaves its slot null for ChooseFace to pass over.
// The early returns leave the object in a state the destructor can handle.
TPDAUIEngineFontRendererTTF::TPDAUIEngineFontRendererTTF(const char* pathText, const char* folderText,
                                                         const char* extraFolder) {
    folder = folderText ? folderText : "";
    const std::string path = pathText ? pathText : "";
    if (path.empty()) return;
    std::string found;
    // The third place stays empty without an extra folder; ReadFontFile refuses an empty path, so
    // the loop below needs no special case.
    std::string candidates[3] = {path, InBaseFolderFontRendererTtf(path), ""};
    if (extraFolder && *extraFolder) {
        std::string extra = extraFolder;
        if (extra.back() != '/' && extra.back() != '\\') extra += '/';
        candidates[2] = extra + NameOfFontRendererTtf(path);
    }
    if (FT_Init_FreeType(&library) != 0) {
        // Null tells the destructor that there is no library to close.
        library = nullptr;
        return;
    }
    for (const std::string& c : candidates) {
        if (OpenFace(kRegular, c)) {
            found = c;
            break;
        }
    }
    if (found.empty()) return;
    sourcePath = found.c_str();
    const std::string name = NameOfFontRendererTtf(found);
    const DString loadedName(name.c_str());
    loadedFiles.Inserta(&loadedName);

    // Style files: base name without "-Regular", plus each suffix, with the same extension.
    const size_t dot = name.find('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    // The stem ends at the first dot but the extension starts at the last, so "a.b.ttf" gives "a"
    // and ".ttf". "Sans-Regular.ttf" gives "Sans", and the bold file is then sought as
    // "Sans_bold.ttf", "SansBD.ttf" and so on.
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(name.rfind('.'));
    const size_t regular = base.find("-Regular");
    if (regular != std::string::npos) base.erase(regular, std::strlen("-Regular"));
    const std::string dir = FolderOf(found);
    struct Style {
        int face;
        const char* const* suffixes;
        size_t count;
    };
    const Style styles[] = {{kBold, kBoldSuffixes, std::size(kBoldSuffixes)},
                            {kItalic, kItalicSuffixes, std::size(kItalicSuffixes)},
                            {kBoldItalic, kBoldItalicSuffixes, std::size(kBoldItalicSuffixes)}};
    for (const Style& s : styles) {
        for (size_t i = 0; i < s.count; ++i) {
            const std::string file = base + s.suffixes[i] + ext;
            const std::string full = dir + file;
            if (full == found) continue;
            if (OpenFace(s.face, full)) {
                const DString styleName(file.c_str());
                loadedFiles.Inserta(&styleName);
                // The first suffix that opens settles the style; going on would open a second face
                // into the same slot and lose the first.
                break;
            }
        }
    }
    loaded = 1;
    // Taken from the file name rather than from base, so "-Regular" stays in the face name.
    faceName = (dot == std::string::npos ? name : name.substr(0, dot)).c_str();
}

TPDAUIEngineFontRendererTTF::~TPDAUIEngineFontRendererTTF() {
    // The order matters: FreeType reads a memory face from the caller's buffer, so each face is
    // closed before its faceData is freed, and the library is closed after its faces.
    for (int f = 0; f < kFaces; ++f) {
        sizes[f].clear();
        if (faces[f]) FT_Done_Face(faces[f]);
        faces[f] = nullptr;
        faceData[f].clear();
    }
    if (library) FT_Done_FreeType(library);
    loaded = 0;
}

bool TPDAUIEngineFontRendererTTF::OpenFace(int face, const std::string& file) {
    std::string data;
    if (!ReadFontFile(file, data)) return false;
    // The bytes go into the member before the face is made, because FT_New_Memory_Face keeps a
    // pointer to them instead of a copy. This vector must not be resized or reassigned while the
    // face is open.
    faceData[face].assign(data.begin(), data.end());
    FT_Face ft = nullptr;
    if (FT_New_Memory_Face(library, faceData[face].data(), FT_Long(faceData[face].size()), 0, &ft) != 0) {
        faceData[face].clear();
        // clear() alone would keep the capacity, which can be many megabytes for a file that was
        // refused.
        faceData[face].shrink_to_fit();
        return false;
    }
    faces[face] = ft;
    return true;
}

// Bold italic without a file of its own falls back to italic before bold. The regular index is
// returned without a test, so the face can be null when nothing was loaded, and the callers check
// for that.
int TPDAUIEngineFontRendererTTF::ChooseFace(const TPDAUIEngineFontDescriptor& font) const {
    if (font.bold && font.italic && faces[kBoldItalic]) return kBoldItalic;
    if (font.italic && faces[kItalic]) return kItalic;
    if (font.bold && faces[kBold]) return kBold;
    return kRegular;
}

TPDAUIEngineFontRendererTTF::TCachedSize*
TPDAUIEngineFontRendererTTF::GetCachedSize(const TPDAUIEngineFontDescriptor& font) {
    const int face = ChooseFace(font);
    // Compared by face and size, not by descriptor, so descriptors that differ in other fields
    // share one record.
    if (lastSize && lastSize->face == face && lastSize->requestedSize == font.size) return lastSize;
    for (auto& s : sizes[face]) {
        if (s->requestedSize == font.size) return lastSize = s.get();
    }
    auto record = std::make_unique<TCachedSize>();
    record->requestedSize = font.size;
    record->face = face;
    record->lineHeight = font.size + 1;
    FT_Face ft = faces[face];
    int pixel = kMinPixelSize;
    if (ft) {
        // The requested size is a line height, not a FreeType pixel size, so the pixel size is
        // raised from kMinPixelSize until the face's own line height reaches it. If the face
        // reports 19 at 16 pixels and 20 at 17, a requested 20 gets 17. The search also ends at
        // kMaxPixelSize, or at the first size where the probe glyph fails.
        while (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixel)) == 0 &&
               FT_Load_Glyph(ft, kProbeGlyphIndex, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0 &&
               (ft->size->metrics.height >> 6) < font.size && pixel < kMaxPixelSize)
            ++pixel;
        FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixel));
        // FreeType gives these in 1/64 pixel. The shift rounds down for negative values too, so a
        // descender of -288 (-4.5 pixels) becomes -5.
        record->ascender = int(ft->size->metrics.ascender >> 6);
        record->descender = int(ft->size->metrics.descender >> 6);
        const bool small = font.size <= kSmallUnderlineSize;
        // FreeType leaves the underline values in the face's design units, unscaled, so these
        // divisors are a rough conversion that ignores the pixel size. A position of -128 gives
        // -2, or -1 at small sizes.
        record->underlinePosition = ft->underline_position / (small ? 128 : 64);
        record->underlineThickness = std::max(1, ft->underline_thickness / 64);
        // The minimum of 1 is applied before this halving, so a small size can store 0: 100 units
        // give 1, then 0.
        if (small) record->underlineThickness /= 2;
    }
    record->pixelSize = pixel;
    // The vector holds pointers, so records stay where they are when it grows; lastSize and the
    // sizeRecord of each glyph depend on that.
    sizes[face].push_back(std::move(record));
    return lastSize = sizes[face].back().get();
}

TPDAUIEngineFontRendererTTF::TCachedChar*
TPDAUIEngineFontRendererTTF::GetCachedChar(const TPDAUIEngineFontDescriptor& font, TCachedSize* size,
                                           int32_t character) {
    auto it = size->glyphs.find(TGlyphKeyRef{character, &font});
    if (it != size->glyphs.end()) return it->second.get();

    auto glyph = std::make_unique<TCachedChar>();
    glyph->character = character;
    glyph->descriptor = font;
    glyph->sizeRecord = size;
    FT_Face ft = faces[size->face];
    bool rendered = false;
    // The size is set again for each glyph because all size records of a face share one FT_Face,
    // which may still be at the size another record used last.
    if (ft && FT_Set_Pixel_Sizes(ft, 0, FT_UInt(size->pixelSize)) == 0 &&
        FT_Load_Char(ft, FT_ULong(character), FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = ft->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        glyph->width = int(slot->metrics.width >> 6);
        glyph->advance = int(slot->advance.x >> 6);
        glyph->left = character == '\t' ? 0 : slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        // Only 8-bit grey bitmaps are copied. Any other format, such as a 1-bit embedded bitmap,
        // keeps its advance but has no pixels, so it takes up room and draws nothing.
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer) {
            glyph->bitmapWidth = int(bm.width);
            glyph->bitmapRows = int(bm.rows);
        }
        // The 2 is the margin on both sides: a glyph 13 wide needs 15 and gets 16, one 15 wide
        // needs 17 and gets 32. A glyph without pixels, such as a space, still gets a 2 by 2 white
        // bitmap.
        const int w = NextPowerOfTwo(glyph->bitmapWidth + 2, 2);
        const int h = glyph->bitmapRows == 0 ? 2 : NextPowerOfTwo(glyph->bitmapRows + 2, 4);
        if (glyph->bitmap.Crea(w, -h, 8, 0, GreyPalette())) {
            uint8_t* bits = glyph->bitmap.GetBits();
            const int stride = TDibIG::ScanBytes(w, 8);
            std::memset(bits, 255, size_t(stride) * size_t(h));
            for (int j = 0; j < glyph->bitmapRows; ++j) {
                const uint8_t* src = bm.buffer + int64_t(j) * bm.pitch;
                // One row down and one column in, past the margin. Source rows are stepped by
                // FreeType's pitch, which can differ from the width.
                uint8_t* dst = bits + int64_t(j + 1) * stride + 1;
                // FreeType has 255 for full coverage while the mask has 0 for full ink, so 255
                // becomes 0 and 64 becomes 191.
                for (int k = 0; k < glyph->bitmapWidth; ++k)
                    dst[k] = uint8_t(255 - src[k]);
            }
            // Callers drawing it without a tint must not convert the cached glyph in place.
            glyph->bitmap.keepDepth = 8;
            rendered = true;
        }
    }
    // A failure is stored as well, as a glyph without advance or pixels. Callers therefore get a
    // record in every case, and the same character is not rendered again at each paint.
    if (!rendered) {
        glyph->width = glyph->advance = glyph->left = glyph->top = 0;
        glyph->bitmapWidth = glyph->bitmapRows = 0;
    }
    TCachedChar* result = glyph.get();
    size->glyphs.emplace(TGlyphKey{character, font}, std::move(glyph));
    return result;
}

void TPDAUIEngineFontRendererTTF::DrawGlyph(IDC& dc, const TPDAUIEngineFontDescriptor& font, const TCachedSize& size,
                                            TCachedChar& glyph, const TRectIG& line, TColorIG colour) {
    if (glyph.character == '\t' || glyph.bitmapWidth <= 0 || glyph.bitmapRows <= 0) return;
    const TRectIG src(1, 1, glyph.bitmapWidth + 1, glyph.bitmapRows + 1);
    TAdvStetchDIBitsData data;
    data.flags = TAdvStetchDIBitsData::kTinte;
    data.tint_color = colour;
    data.alpha = 255;
    if (font.orientation == 0) {
        const int x = line.left + glyph.left;
        // The baseline lies at top + size + descender, and the glyph's first row is top rows above
        // it. With the line at 100, size 20, descender -4 and glyph top 12, the baseline is 116
        // and the glyph starts at 104.
        const int y = line.top + font.size + size.descender - glyph.top;
        dc.StretchDIBits_Adv(TRectIG(x, y, x + glyph.bitmapWidth, y + glyph.bitmapRows), src, glyph.bitmap, &data);
        return;
    }
    // Turned text: the glyph's upright box is rotated about the centre of its place on the turned line.
    const bool up = font.orientation > 0;
    const double cx = (line.left + line.right) / 2.0, cy = (line.top + line.bottom) / 2.0;
    // Moves the glyph's centre across the line to suit its height above the baseline. With size
    // 20, ascender 16 and glyph top 8 this is 10 + 4 - 16 = -2 for a positive orientation and 2
    // for a negative one. The offset along the line and the angle change sign in the same way.
    const double dx =
        up ? font.size / 2.0 + glyph.top / 2.0 - size.ascender : size.ascender - glyph.top / 2.0 - font.size / 2.0;
    const double dy = up ? glyph.left : -glyph.left;
    const double angle = up ? 1.5707964 : -1.5707964;
    // Source pixel (u, v) of the glyph goes to the centre plus the rotated offset from the glyph's centre.
    TMatriz3 m = TMatriz3::Translation(vector2D(cx + dx, cy + dy));
    m *= TMatriz3::Rotation(angle);
    // Applied to the source pixel first. The extra 1 is the bitmap's margin: the centre of a 10 by
    // 14 glyph lies at (6, 8), not (5, 7).
    m *= TMatriz3::Translation(vector2D(-(glyph.bitmapWidth / 2.0) - 1, -(glyph.bitmapRows / 2.0) - 1));
    data.matrix = &m;
    // Width and rows change places because of the quarter turn. The box is twice the turned glyph
    // each way, 28 by 20 for a 10 by 14 glyph, which leaves room for the centre being cut to whole
    // pixels.
    const TRectIG dst(int(cx + dx) - glyph.bitmapRows, int(cy + dy) - glyph.bitmapWidth,
                      int(cx + dx) + glyph.bitmapRows, int(cy + dy) + glyph.bitmapWidth);
    dc.StretchDIBits_Adv(dst, src, glyph.bitmap, &data);
}

// Changes the descriptor it is given, so callers pass their own copy, and it has to run before
// Layout, which relies on the rich-text flag set here. Text already in UTF-16 is not simplified,
// even when the font asks for it.
std::u16string TPDAUIEngineFontRendererTTF::Prepare(TPDAUIEngineFontDescriptor& font, const DString& text) {
    // Simplification works on a copy: the caller's text keeps its accents for the next paint.
    const DString* source = &text;
    DString simplified;
    const int cp = text.GetCodepage();
    if (font.simplifyCharacters && cp != CP_UTF16_ORVAN) {
        simplified = text;
        simplified.SimplificaAcentosEnyesEtc();
        source = &simplified;
    }
    DUString wide(source->c_str(), -1, source->GetCodepage());
    std::u16string out(wide.c_str());
    font.richText = TPDAUIEngineFontManager::IsRichText(out.c_str());
    return out;
}

size_t TPDAUIEngineFontRendererTTF::TMeasureKeyHash::operator()(const TMeasureKey& k) const {
    size_t h = TGlyphKeyHash::Hash(0, k.font) ^ std::hash<std::u16string>()(k.text);
    h ^= std::hash<int>()(k.maxWidth) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    // The flags move up one bit to leave the lowest for the reading direction, so equal flags in
    // the two directions hash differently.
    h ^= std::hash<int>()(k.flags * 2 + (k.rtl ? 1 : 0)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

TSizeIG TPDAUIEngineFontRendererTTF::MeasureText(const TPDAUIEngineFontDescriptor& fontIn, const DString& text,
                                                 int maxWidth, int flags) {
    if (fontIn.size <= TPDAUIEngineFontManager::SmallFontLimit()) return TSizeIG(0, 0);
    TPDAUIEngineFontDescriptor font = fontIn;
    std::u16string wide = Prepare(font, text);
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    std::optional<TMeasureKey> key;
    if (!font.richText) {
        // The key takes its copy of the text before Layout changes wide in place. Built
        // afterwards, it would hold the inserted breaks and ellipsis, and the next lookup would
        // miss.
        key = TMeasureKey{font, wide, maxWidth, flags, settings && settings->rtl};
        if (auto it = measured.find(*key); it != measured.end()) return it->second;
    }
    TSizeIG s = Layout(font, wide, flags, maxWidth, nullptr, -1);
    // Layout measures along the line, so quarter-turned text has its sides exchanged. The kept
    // size is the exchanged one, which is sound because the font in the key carries the
    // orientation.
    if (font.orientation == 90 || font.orientation == -90) std::swap(s.cx, s.cy);
    if (key) {
        if (measured.size() >= kMeasuredKept) measured.clear();
        measured.emplace(std::move(*key), s);
    }
    return s;
}

int TPDAUIEngineFontRendererTTF::FitFontSize(const TPDAUIEngineFontDescriptor& fontIn, const DString& text,
                                             const TRectIG& rect, int flags, int maxLines) {
    TPDAUIEngineFontDescriptor font = fontIn;
    const std::u16string original = Prepare(font, text);
    int width = rect.Width(), height = rect.Height();
    if (font.orientation == 90 || font.orientation == -90) std::swap(width, height);
    int size = kMaxPixelSize, previous = 0, step = 0;
    // Halves the size when the text does not fit, otherwise climbs by half the last step until
    // that rounds to 0. If 30 is the largest that fits, the sizes tried are 50, 25, 37, 18, 27,
    // 31, 15, 23, 27, 29 and 30. The result is a size that was measured to fit, or 0 when not even
    // 1 does.
    while (size != previous && size > 0) {
        font.size = size;
        // Layout alters the text, so each try starts from the original; otherwise an ellipsis made
        // at a larger size would remain at the smaller ones.
        std::u16string work = original;
        const TSizeIG s = Layout(font, work, flags, width, nullptr, maxLines);
        // One pixel over the width is accepted: for a width of 100, 101 fits and 102 does not. The
        // height has no such allowance.
        if (s.cx - 1 > width || s.cy > height) {
            previous = size;
            size /= 2;
        } else {
            if (step == 0) return kMaxPixelSize;
            const int next = size + std::abs(size - previous) / 2;
            previous = size;
            size = next;
        }
        ++step;
    }
    return size;
}

int TPDAUIEngineFontRendererTTF::GetLinesHeight(const TPDAUIEngineFontDescriptor& fontIn, const DString& text,
                                                int lines, int width) {
    // -1 asks for the height of the whole text; 0 and other negative counts give 0.
    if (lines == 0 || lines < -1) return 0;
    TPDAUIEngineFontDescriptor font = fontIn;
    std::u16string wide = Prepare(font, text);
    TLines list;
    const TSizeIG s = Layout(font, wide, kTextWordBreak, width, &list, -1);
    if (lines == -1) return s.cy;
    int total = 0;
    // Lines can differ in height, so they are added one by one. A text with fewer lines than asked
    // for gives only the height of those it has.
    for (int i = 0; i < lines && i < list.Count(); ++i)
        total += list.heights[size_t(i)];
    return total;
}

// An estimate from fixed record sizes plus the glyph bitmaps. The font files held in faceData and
// the kept measurements are not part of it.
int64_t TPDAUIEngineFontRendererTTF::GetMemoryUsed() {
    int64_t total = kRendererBytesFontRendererTtf;
    for (int f = 0; f < kFaces; ++f) {
        for (auto& s : sizes[f]) {
            total += kSizeRecordBytes;
            for (auto& g : s->glyphs)
                total += kGlyphBytes + g.second->bitmap.MemoriaUsada();
        }
    }
    return total;
}

TDibIG* TPDAUIEngineFontRendererTTF::GetCharBitmap(char16_t ch, int size, TRectIG* rect, int& advance, int& offset) {
    TPDAUIEngineFontDescriptor font;
    font.size = size;
    TCachedSize* record = GetCachedSize(font);
    TCachedChar* glyph = GetCachedChar(font, record, ch);
    // The box leaves out the white margin. A glyph that failed to render gives an empty box and an
    // advance of 0, but still a bitmap pointer. The bitmap belongs to the glyph cache, so the
    // caller must not delete it.
    if (rect) *rect = TRectIG(1, 1, glyph->bitmapWidth + 1, glyph->bitmapRows + 1);
    advance = glyph->advance;
    // Rows from the ascender line down to the glyph's first row: ascender 16 and top 12 give 4.
    offset = record->ascender - glyph->top;
    return &glyph->bitmap;
}

int TPDAUIEngineFontRendererTTF::AdjustPairSpacing(int32_t previous, int32_t character, bool bold, int pen) {
    // Leaves the pen alone when there is no previous character (0 or less) or either one is
    // outside ASCII, which also makes the casts to char below exact.
    if (previous > 0x7F || character > 0x7F || previous <= 0 || character <= 0) return pen;
    const char pair[3] = {char(previous), char(character), 0};
    static const char* const kRegularCloser[] = {"vo", "so"};
    static const char* const kRegularWider[] = {"es", "os", "eg", "rs", "od", "ac", "ed", "oc", "ec",
                                                "ad", "rc", "as", "23", "73", "rd", "og", "pd", "PS"};
    static const char* const kBoldCloser[] = {"do", "ok"};
    static const char* const kBoldWider[] = {"ma", "me", "mo", "ra", "re", "rd", "rc", "Se", "Ca"};
    auto in = [&pair](const char* const* table, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (pair[0] == table[i][0] && pair[1] == table[i][1]) return true;
        return false;
    };
    // Each weight has its own tables, and pairs depend on order and case. With the pen at 40,
    // regular "vo" gives 39 and "es" gives 41, while bold "es" is in neither bold table and stays
    // at 40.
    if (bold) {
        if (in(kBoldCloser, std::size(kBoldCloser))) return pen - 1;
        if (in(kBoldWider, std::size(kBoldWider))) return pen + 1;
        return pen;
    }
    if (in(kRegularCloser, std::size(kRegularCloser))) return pen - 1;
    if (in(kRegularWider, std::size(kRegularWider))) return pen + 1;
    return pen;
}
