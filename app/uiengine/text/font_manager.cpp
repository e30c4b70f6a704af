// The font manager: registry, forwarding to the renderers and the default face (see font_manager.h).
#include "app/uiengine/text/font_manager.h"

#include <array>
#include <cstring>
#include <string>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_renderer_gdi.h"
#include "app/uiengine/text/font_renderer_qfont.h"
#include "app/uiengine/text/font_renderer_ttf.h"
#include "base/rich_text.h"
#include "settings/config.h"

// Keeps the list of font renderers and routes each text call to the one whose face name or alias
// matches the descriptor. Registration tries renderer kinds in turn until one loads, then
// AddRenderer takes ownership and, for the first renderer, picks the default face. That choice may
// itself register another file, so registration can re-enter once the new renderer is in the list.
// The default face is static, shared by all managers, and is what new descriptors copy, so it
// should be settled before they are made.
DString TPDAUIEngineFontManager::defaultFace;

namespace {

// Font files whose face is better known by its family name (the file's base name in lower case).
struct KnownFace {
    // Compared ignoring case with the face name the renderer reports.
    const char* file;
    const char* family;
};
// The first matching row wins. The "arialuni" row maps the name to itself, which still brings
// other capitalisations to this one spelling.
constexpr KnownFace kKnownFaces[] = {
    {"couriernew", "Courier New"},
    {"liberationmono-regular", "Liberation Mono"},
    {"liberationsans-regular", "Liberation Sans"},
    {"freesans", "FreeSans"},
    {"freemono", "Free Mono"},
    {"freeserif", "Free Serif"},
    {"droidsans", "Droid Sans"},
    {"arialuni", "arialuni"},
    {"gbsn00lp", "AR PLSungtil GB"},
};

// Sizes at or below the increments plus this draw nothing.
constexpr int kSmallFontMargin = 2;

bool SameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Bytes are taken as unsigned so that those above 127 do not turn negative. Only the
        // letters A to Z are folded; accented letters must match exactly.
        const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        const int la = ca >= 'A' && ca <= 'Z' ? ca + 32 : ca, lb = cb >= 'A' && cb <= 'Z' ? cb + 32 : cb;
        if (la != lb) return false;
        // Both bytes are equal here, so a zero means both names ended together.
        if (!ca) return true;
    }
}

} // namespace

const uint32_t* TPDAUIEngineFontManager::TFontRenderer::GreyPalette() {
    // Built on the first call and kept for the rest of the program, so the returned pointer stays
    // valid. Each entry repeats its index in the three low bytes: 0x80 gives 0x00808080.
    static const auto palette = [] {
        std::array<uint32_t, 256> p{};
        for (uint32_t i = 0; i < 256; ++i)
            p[i] = i | (i << 8) | (i << 16);
        return p;
    }();
    return palette.data();
}

bool TPDAUIEngineFontManager::RegisterFontFile(const char* pathText, const char* folder, const char* alias) {
    if (!pathText || !*pathText) return false;
    std::string path = pathText;
    // The extension is searched anywhere in the path and in lower case only.
    const size_t qfont = path.find(".qfont");
    if (qfont != std::string::npos) {
        auto renderer = std::make_unique<TPDAUIEngineFontRendererQFONT>(path.c_str(), folder);
        // A renderer that failed to load is destroyed at the end of its block and never reaches
        // the registry.
        if (renderer->loaded) {
            AddRenderer(std::move(renderer), alias);
            return true;
        }
        // A damaged or missing bitmap font falls back to the TrueType file of the same name.
        path.replace(qfont, std::strlen(".qfont"), ".ttf");
    }
    if (path.find(".ttf") != std::string::npos || path.find(".TTF") != std::string::npos ||
        path.find(".otf") != std::string::npos) {
        const DString extra = Config().dir_fonts_extended2.d_str();
        auto renderer = std::make_unique<TPDAUIEngineFontRendererTTF>(path.c_str(), folder, extra.c_str());
        if (renderer->loaded) {
            AddRenderer(std::move(renderer), alias);
            return true;
        }
    }
    // Reached when the TrueType renderer did not load the file. Only a lower-case ".ttf" gets this
    // second try; a failed ".otf" or ".TTF" ends in false.
    if (path.find(".ttf") != std::string::npos) {
        auto renderer = std::make_unique<TPDAUIEngineFontRendererGDI>(path.c_str(), folder);
        if (renderer->loaded) {
            AddRenderer(std::move(renderer), alias);
            return true;
        }
    }
    return false;
}

void TPDAUIEngineFontManager::AddRenderer(std::unique_ptr<TFontRenderer> renderer, const char* alias) {
    if (!renderer) return;
    // The name is normalised before the renderer enters the list, so later lookups use the family
    // name: "couriernew" is found as "Courier New".
    for (const KnownFace& known : kKnownFaces) {
        if (SameIgnoringCase(renderer->faceName.c_str(), known.file)) {
            renderer->faceName = known.family;
            break;
        }
    }
    renderer->manager = this;
    renderer->alias = alias ? alias : "";
    // Ownership passes to the list here; renderer is empty from this line on.
    renderers.Inserta(renderer.release());
    // The renderer must already be listed, because choosing the default searches the list. If the
    // choice registers a further file, AddRenderer runs again with a count of 2 and does not
    // choose a second time.
    if (renderers.Count() == 1) ChooseDefaultFace();
}

int TPDAUIEngineFontManager::FindRenderer(const char* face) const {
    if (!face) return -1;
    for (int i = 0; i < renderers.Count(); ++i) {
        const TFontRenderer* r = renderers[i];
        // An empty alias is skipped, otherwise an empty face name would match the first renderer
        // without one. With duplicate names the earliest registered renderer answers.
        if (SameIgnoringCase(r->faceName.c_str(), face) ||
            (!r->alias.IsEmpty() && SameIgnoringCase(r->alias.c_str(), face)))
            return i;
    }
    return -1;
}

TPDAUIEngineFontManager::TFontRenderer*
TPDAUIEngineFontManager::RendererOf(const TPDAUIEngineFontDescriptor& font) const {
    // Looked up afresh for every call, so no renderer pointer is kept that Reset could leave
    // dangling.
    const int i = FindRenderer(font.faceName.c_str());
    return i >= 0 ? renderers[i] : nullptr;
}

int TPDAUIEngineFontManager::AdjustFont(TPDAUIEngineFontDescriptor& font) {
    TFontRenderer* r = RendererOf(font);
    if (!r) return -1;
    r->AdjustFont(font);
    return 0;
}

TSizeIG TPDAUIEngineFontManager::MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth,
                                             int flags) {
    TFontRenderer* r = RendererOf(font);
    return r ? r->MeasureText(font, text, maxWidth, flags) : TSizeIG(0, 0);
}

int TPDAUIEngineFontManager::FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString& text,
                                         const TRectIG& rect, int flags, int maxLines) {
    TFontRenderer* r = RendererOf(font);
    return r ? r->FitFontSize(font, text, rect, flags, maxLines) : font.size;
}

bool TPDAUIEngineFontManager::DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour,
                                       const TColorIG* background, const DString& text, TRectIG& rect, int flags,
                                       int maxLines) {
    TFontRenderer* r = RendererOf(font);
    return r && r->DrawText(dc, font, colour, background, text, rect, flags, maxLines);
}

int TPDAUIEngineFontManager::GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString& text, int lines,
                                            int width) {
    TFontRenderer* r = RendererOf(font);
    return r ? r->GetLinesHeight(font, text, lines, width) : 0;
}

TDibIG* TPDAUIEngineFontManager::GetCharBitmap(const char* face, char16_t ch, int size, TRectIG* rect, int& advance,
                                               int& offset) {
    // With no renderers, rect, advance and offset are left as the caller set them.
    if (renderers.Count() == 0) return nullptr;
    const int i = FindRenderer(face);
    // Unlike the other calls, an unknown face is not refused here: the first registered renderer
    // supplies the glyph.
    return renderers[i >= 0 ? i : 0]->GetCharBitmap(ch, size, rect, advance, offset);
}

int64_t TPDAUIEngineFontManager::GetMemoryUsed() const {
    // The manager's own record.
    constexpr int64_t kOwnBytes = 48;
    int64_t total = kOwnBytes;
    for (int i = 0; i < renderers.Count(); ++i)
        total += renderers[i]->GetMemoryUsed();
    return total;
}

bool TPDAUIEngineFontManager::HasTrueTypeFont() const {
    for (int i = 0; i < renderers.Count(); ++i)
        if (std::strstr(renderers[i]->sourcePath.c_str(), ".ttf")) return true;
    return false;
}

bool TPDAUIEngineFontManager::HasBitmapFont() const {
    for (int i = 0; i < renderers.Count(); ++i)
        if (std::strstr(renderers[i]->sourcePath.c_str(), ".qfont")) return true;
    return false;
}

bool TPDAUIEngineFontManager::SetDefaultFace(const char* face) {
    if (!face || !*face) return false;
    // A face already registered is not loaded again. The name is stored as given, which may be an
    // alias, since FindRenderer accepts both.
    if (FindRenderer(face) >= 0) {
        defaultFace = face;
        return true;
    }
    DString file(face);
    file << ".ttf";
    // Without an engine the working folder is passed as an empty text.
    const char* folder = engine ? engine->tempPath.c_str() : "";
    if (!RegisterFontFile(file.c_str(), folder, "")) return false;
    // Set after registering, because adding the very first renderer chooses a default of its own;
    // this assignment makes the requested face win.
    defaultFace = face;
    return true;
}

void TPDAUIEngineFontManager::SetDefaultFaceToFirst() {
    // An empty registry leaves the default as it was.
    if (renderers.Count() > 0) defaultFace = renderers[0]->faceName;
}

void TPDAUIEngineFontManager::ChooseDefaultFace() {
    // The engine's own skin settings go before the current ones.
    const TPDAUIEngineSkinSettings* settings = engine ? &engine->skin : TPDAUIEngineSkinSettings::Current();
    // A configured family that can be neither found nor loaded falls through to the first
    // renderer.
    if (settings && !settings->defaultFontFamily.IsEmpty() && SetDefaultFace(settings->defaultFontFamily.c_str()))
        return;
    SetDefaultFaceToFirst();
}

void TPDAUIEngineFontManager::Reset() {
    renderers.Vacia();
    // Cleared along with the renderers so that it names no deleted face. The next renderer added
    // is again the first and chooses a new default.
    defaultFace = "";
}

int TPDAUIEngineFontManager::SmallFontLimit() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    if (!settings) return kSmallFontMargin;
    // With increments 3 and 2 the limit is 7 in a right-to-left language and 5 otherwise.
    return settings->fontSizeIncrement + (settings->rtl ? settings->fontSizeIncrementRTL : 0) + kSmallFontMargin;
}

bool TPDAUIEngineFontManager::IsRichText(const char* text) {
    const size_t n = std::strlen(kMarcaTextoEnriquecido);
    // The first character is tested alone to turn away ordinary text cheaply. A text shorter than
    // the marker fails at its terminator.
    return text && text[0] == '\\' && std::strncmp(text, kMarcaTextoEnriquecido, n) == 0;
}

bool TPDAUIEngineFontManager::IsRichText(const char16_t* text) {
    if (!text) return false;
    for (const char* m = kMarcaTextoEnriquecido; *m; ++m, ++text)
        if (*text != static_cast<char16_t>(*m)) return false;
    return true;
}
