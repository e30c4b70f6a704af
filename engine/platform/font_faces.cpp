// The device's fonts over fontconfig and FreeType (see font_faces.h).
//
// A font holds a shared sized face: one FreeType face of one file at one size with the glyphs rendered
// so far (at most kMaxGlyphs, then the cache starts again). Fonts asking for the same file, size, weight
// and slant share it. Faces without the asked weight or slant are made bold or slanted by FreeType's
// synthesis on each glyph's outline.
#include "platform/font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace orvan_platform {

namespace {

// Largest height in pixels a font may ask for; beyond it a glyph bitmap could pass any sane size.
constexpr int32_t kMaxFontPixels = 4096;
// Glyphs a sized face keeps before its cache is emptied.
constexpr size_t kMaxGlyphs = 4096;
constexpr char32_t kReplacementChar = 0xFFFD;
// FreeType's 26.6 fixed point.
constexpr int kBits26_6 = 6;

std::atomic<uint64_t> fontsCreated{0};
std::atomic<uint64_t> fontSetGeneration{0};

int32_t Ceil26_6(FT_Pos v) {
    return int32_t((v + 63) >> kBits26_6);
}
int32_t Round26_6(FT_Pos v) {
    return int32_t((v + 32) >> kBits26_6);
}

struct Glyph {
    int32_t advance = 0;
    int32_t left = 0; // from the pen to the bitmap's first column
    int32_t top = 0;  // from the baseline up to the bitmap's first row
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> bits; // rows of width bytes
};

struct SizedFace {
    FT_Face face = nullptr;
    bool makeBold = false;
    bool makeOblique = false;
    FontMetrics metrics;
    std::unordered_map<char32_t, Glyph> glyphs;

    SizedFace() = default;
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;
    ~SizedFace() {
        if (face) FT_Done_Face(face);
    }
};

using FaceKey = std::tuple<std::string, int32_t, bool, bool>; // file, height, bold, italic

// The process's FreeType library and sized faces. Made on first use and never destroyed, so fonts
// freed during the process's exit still find it.
struct Fonts {
    std::mutex lock;
    FT_Library library = nullptr;
    bool libraryTried = false;
    std::map<FaceKey, std::weak_ptr<SizedFace>> faces;
};

Fonts& Shared() {
    static Fonts* fonts = new Fonts;
    return *fonts;
}

FT_Library Library(Fonts& f) {
    if (!f.libraryTried) {
        f.libraryTried = true;
        if (FT_Init_FreeType(&f.library) != 0) f.library = nullptr;
    }
    return f.library;
}

bool IsBold(int32_t weight) {
    return weight >= kFontWeightBold;
}

// Sizes the face for the request; false when FreeType refuses every size.
bool SizeFace(FT_Face face, int32_t height) {
    if (FT_IS_SCALABLE(face)) {
        FT_Size_RequestRec req{};
        req.type = height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
        req.height = FT_Long(height > 0 ? height : -height) << kBits26_6;
        return FT_Request_Size(face, &req) == 0;
    }
    // A bitmap font: the strike nearest the asked height.
    if (face->num_fixed_sizes < 1) return false;
    int best = 0;
    int32_t want = height > 0 ? height : -height;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - want) < std::abs(face->available_sizes[best].height - want))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

FontMetrics MetricsOf(FT_Face face) {
    FontMetrics m;
    const FT_Size_Metrics& s = face->size->metrics;
    m.ascent = Ceil26_6(s.ascender);
    m.descent = std::max(Ceil26_6(-s.descender), 0);
    m.height = m.ascent + m.descent;
    if (FT_IS_SCALABLE(face)) {
        m.underlinePosition = Round26_6(-FT_MulFix(face->underline_position, s.y_scale));
        m.underlineThickness = std::max(Round26_6(FT_MulFix(face->underline_thickness, s.y_scale)), 1);
    } else {
        m.underlinePosition = std::max(m.descent / 2, 1);
    }
    return m;
}

// The sized face of a file for a request, shared with every font that asked the same; null when the file
// cannot be opened or sized. Called under the lock.
std::shared_ptr<SizedFace> OpenSized(Fonts& f, const std::string& path, int index, const FontRequest& r) {
    int32_t height = r.height == 0 ? kDefaultFontCell : r.height;
    if (height > kMaxFontPixels || height < -kMaxFontPixels || path.empty()) return nullptr;
    FaceKey key(path + "#" + std::to_string(index), height, IsBold(r.weight), r.italic);
    auto found = f.faces.find(key);
    if (found != f.faces.end())
        if (std::shared_ptr<SizedFace> s = found->second.lock()) return s;
    FT_Library lib = Library(f);
    if (!lib) return nullptr;
    auto s = std::make_shared<SizedFace>();
    if (FT_New_Face(lib, path.c_str(), index, &s->face) != 0) {
        s->face = nullptr;
        return nullptr;
    }
    if (!SizeFace(s->face, height)) return nullptr;
    s->makeBold = IsBold(r.weight) && !(s->face->style_flags & FT_STYLE_FLAG_BOLD);
    s->makeOblique = r.italic && !(s->face->style_flags & FT_STYLE_FLAG_ITALIC);
    s->metrics = MetricsOf(s->face);
    f.faces[key] = s;
    return s;
}

bool FontconfigReady() {
    // fontconfig's configuration is freed at the process's end (no pattern of ours outlives a call).
    static bool initialised = FcInit() == FcTrue && std::atexit([] { FcFini(); }) == 0;
    return initialised;
}

// Files the process installed (AddFontResource), in installation order. Guarded by the font lock.
std::vector<std::string>& ProcessFonts() {
    static std::vector<std::string> files;
    return files;
}

// fontconfig's choice for a family; false when none. Called under the lock.
bool Match(const std::string& family, bool bold, bool italic, std::string& path, int& index) {
    if (!FontconfigReady()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const std::string name = family.empty() ? "sans-serif" : family;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    }
    FcPatternDestroy(match);
    return ok;
}

// Renders a glyph into the cache. Called under the lock.
const Glyph& GlyphOf(SizedFace& s, char32_t cp) {
    auto found = s.glyphs.find(cp);
    if (found != s.glyphs.end()) return found->second;
    if (s.glyphs.size() >= kMaxGlyphs) s.glyphs.clear();
    Glyph& g = s.glyphs[cp];
    FT_UInt index = FT_Get_Char_Index(s.face, FT_ULong(cp));
    if (FT_Load_Glyph(s.face, index, FT_LOAD_DEFAULT) != 0) return g;
    FT_GlyphSlot slot = s.face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (s.makeOblique) FT_GlyphSlot_Oblique(slot);
        if (s.makeBold) FT_GlyphSlot_Embolden(slot);
    }
    g.advance = Round26_6(slot->advance.x);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& b = slot->bitmap;
    if (b.width == 0 || b.rows == 0 || !b.buffer) return g;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int32_t(b.width);
    g.rows = int32_t(b.rows);
    g.bits.resize(size_t(g.width) * size_t(g.rows));
    for (int32_t y = 0; y < g.rows; ++y) {
        const uint8_t* row = b.buffer + int64_t(y) * b.pitch;
        uint8_t* out = g.bits.data() + size_t(y) * size_t(g.width);
        for (int32_t x = 0; x < g.width; ++x)
            out[x] = b.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
    }
    return g;
}

// The code point at i, moving i past it.
char32_t NextCodePoint(const char16_t* t, int32_t n, int32_t& i) {
    char32_t u = t[i++];
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (i < n && t[i] >= 0xDC00 && t[i] <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (t[i++] - 0xDC00);
        return kReplacementChar;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return kReplacementChar;
    return u;
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || cp == 0x7F;
}

int32_t LengthUtf16(const char16_t* text, int32_t n) {
    if (!text) return 0;
    if (n >= 0) return n;
    int32_t k = 0;
    while (text[k])
        ++k;
    return k;
}

} // namespace

class Font {
public:
    FontRequest request;
    std::shared_ptr<SizedFace> sized;
};

std::string MatchFontFile(const std::string& face, bool bold, bool italic) {
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    std::string path;
    int index = 0;
    return Match(face, bold, italic, path, index) ? path : std::string();
}

Font* CreateFont(const FontRequest& request) {
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    std::string path;
    int index = 0;
    if (!Match(request.face, IsBold(request.weight), request.italic, path, index)) return nullptr;
    std::shared_ptr<SizedFace> s = OpenSized(f, path, index, request);
    if (!s) return nullptr;
    ++fontsCreated;
    return new Font{request, std::move(s)};
}

Font* CreateFontFromFile(const std::string& path, const FontRequest& request) {
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    std::shared_ptr<SizedFace> s = OpenSized(f, path, 0, request);
    if (!s) return nullptr;
    ++fontsCreated;
    return new Font{request, std::move(s)};
}

void DeleteFont(Font* font) {
    if (!font) return;
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    // The last font of a sized face closes it here, under the lock FreeType needs.
    delete font;
    for (auto it = f.faces.begin(); it != f.faces.end();)
        it = it->second.expired() ? f.faces.erase(it) : std::next(it);
}

uint64_t FontsCreated() {
    return fontsCreated.load();
}

uint64_t FontSetGeneration() {
    return fontSetGeneration.load();
}

const FontRequest& FontRequestOf(const Font* font) {
    static const FontRequest none;
    return font ? font->request : none;
}

FontMetrics GetFontMetrics(const Font* font) {
    return font ? font->sized->metrics : FontMetrics{};
}

int32_t TextWidth(const Font* font, const char16_t* text, int32_t n) {
    n = LengthUtf16(text, n);
    if (!font || n <= 0) return 0;
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    int64_t w = 0;
    for (int32_t i = 0; i < n;) {
        char32_t cp = NextCodePoint(text, n, i);
        if (!IsControl(cp)) w += GlyphOf(*font->sized, cp).advance;
    }
    return int32_t(std::min<int64_t>(w, INT32_MAX));
}

void TextAdvances(const Font* font, const char16_t* text, int32_t n, int32_t* out) {
    if (!text || n <= 0) return;
    std::fill(out, out + n, 0);
    if (!font) return;
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    for (int32_t i = 0; i < n;) {
        int32_t first = i;
        char32_t cp = NextCodePoint(text, n, i);
        if (!IsControl(cp)) out[first] = GlyphOf(*font->sized, cp).advance;
    }
}

int32_t RenderText(const Font* font, const char16_t* text, int32_t n, int32_t x, int32_t baseline,
                   const std::function<void(const GlyphCoverage&)>& draw) {
    n = LengthUtf16(text, n);
    if (!font || n <= 0) return 0;
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    int64_t pen = x;
    for (int32_t i = 0; i < n;) {
        char32_t cp = NextCodePoint(text, n, i);
        if (IsControl(cp)) continue;
        const Glyph& gl = GlyphOf(*font->sized, cp);
        int64_t gx = pen + gl.left, gy = int64_t(baseline) - gl.top;
        if (gl.rows > 0 && gx > INT32_MIN && gx < INT32_MAX && gy > INT32_MIN && gy < INT32_MAX)
            draw(GlyphCoverage{int32_t(gx), int32_t(gy), gl.width, gl.rows, gl.width, gl.bits.data()});
        pen += gl.advance;
    }
    int64_t width = pen - x;
    if (font->request.underline && width > 0 && width < kMaxFontPixels * 1024) {
        const FontMetrics& m = font->sized->metrics;
        // One full row read again for every row of the bar (pitch 0).
        std::vector<uint8_t> bar(size_t(width), 255);
        draw(GlyphCoverage{x, baseline + m.underlinePosition - m.underlineThickness / 2, int32_t(width),
                           m.underlineThickness, 0, bar.data()});
    }
    return int32_t(std::min<int64_t>(width, INT32_MAX));
}

bool AddFontResource(const std::string& path) {
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    if (!FontconfigReady() || path.empty()) return false;
    // fontconfig takes any file it can scan; only a face FreeType opens is a font.
    FT_Face face = nullptr;
    FT_Library lib = Library(f);
    if (!lib || FT_New_Face(lib, path.c_str(), 0, &face) != 0) return false;
    FT_Done_Face(face);
    if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) != FcTrue) return false;
    ProcessFonts().push_back(path);
    ++fontSetGeneration;
    return true;
}

bool RemoveFontResource(const std::string& path) {
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    std::vector<std::string>& files = ProcessFonts();
    auto found = std::find(files.begin(), files.end(), path);
    if (found == files.end() || !FontconfigReady()) return false;
    files.erase(found);
    // fontconfig removes no single file: the process's set is made again without it.
    FcConfigAppFontClear(nullptr);
    for (const std::string& other : files)
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(other.c_str()));
    ++fontSetGeneration;
    return true;
}

bool IsFontResourceInstalled(const std::string& path) {
    Fonts& f = Shared();
    std::lock_guard<std::mutex> g(f.lock);
    const std::vector<std::string>& files = ProcessFonts();
    return std::find(files.begin(), files.end(), path) != files.end();
}

} // namespace orvan_platform
