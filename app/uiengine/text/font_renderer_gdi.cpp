// The system-font renderer (see font_renderer_gdi.h): installing the copy, measuring on the screen's
// device and drawing on the context's device with the device text layer's format flags.
#include "app/uiengine/text/font_renderer_gdi.h"

#include <algorithm>

#include "app/uiengine/text/font_descriptor.h"
#include "base/dustring.h"
#include "graphics/idc.h"
#include "platform/device_context.h"
#include "platform/device_text.h"
#include "platform/file_system.h"
#include "platform/font_faces.h"

namespace {

// Passed to both attempts at reading the font, the given path and the "base" one; 64 << 20 is
// 67,108,864 bytes.
constexpr int64_t kMaxFontFileBytes = 64ll << 20;
// The measuring box when no width is given.
constexpr int kUnlimited = 99999;

// Accepts either separator, so Windows and forward-slash paths both work. A path without a
// separator is already a name and comes back whole.
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Swaps the last folder of the path for "base": "skins/blue/a.ttf" gives "skins/base/a.ttf". With
// a single folder or none the parent is empty, so "blue/a.ttf" and "a.ttf" both give the relative
// "base/a.ttf".
std::string InBaseFolder(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    slash = folder.find_last_of("/\\");
    const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return parent + "base/" + NameOf(path);
}

} // namespace

// Each early return leaves loaded untouched; it becomes 1 only once the copy is installed, and the
// destructor relies on that to know whether there is a font to uninstall.
TPDAUIEngineFontRendererGDI::TPDAUIEngineFontRendererGDI(const char* pathText, const char* folderText) {
    const std::string path = pathText ? pathText : "";
    if (path.empty()) return;
    const std::string name = NameOf(path);
    // The last dot ends the face name, so "a.b.ttf" gives "a.b".
    const size_t dot = name.rfind('.');
    faceName = (dot == std::string::npos ? name : name.substr(0, dot)).c_str();
    std::string folder = folderText ? folderText : "";
    // An empty folder gets no separator: adding one would turn the relative copy path into one at
    // the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    copyPath = folder + name;

    std::string data;
    std::string opened = path;
    if (!orvan_platform::ReadWholeFile(path.c_str(), data, kMaxFontFileBytes)) {
        opened = InBaseFolder(path);
        if (!orvan_platform::ReadWholeFile(opened.c_str(), data, kMaxFontFileBytes)) return;
    }
    // Recorded once the source has been read, so these stay set even if the copying or installing
    // below fails.
    sourcePath = opened.c_str();
    const DString loadedName(name.c_str());
    loadedFiles.Inserta(&loadedName);
    // When the source already is the installed path there is nothing to copy. The test compares
    // the text of the two paths, not the files.
    if (opened != copyPath) {
        // The copy is written beside its place and renamed over it, so a font in use is never half written.
        // Its name is fresh; the copy takes it exclusively, so nothing planted there is written through.
        std::string partial;
        orvan_platform::RemoveStaleTempsBeside(copyPath.c_str());
        if (!orvan_platform::CreateTempBeside(copyPath.c_str(), false, partial)) return;
        orvan_platform::RemoveFile(partial.c_str());
        if (!orvan_platform::CopyFileNew(opened.c_str(), partial.c_str())) return;
        if (!orvan_platform::ReplaceFile(partial.c_str(), copyPath.c_str())) {
            orvan_platform::RemoveFile(partial.c_str());
            return;
        }
    }
    if (orvan_platform::AddFontResource(copyPath)) loaded = 1;
}

// The device font was made from the installed copy, so it goes before the copy is uninstalled.
// MeasureText and DrawText put the previous font back after use, which leaves it selected nowhere
// by then.
TPDAUIEngineFontRendererGDI::~TPDAUIEngineFontRendererGDI() {
    if (deviceFont) orvan_platform::DeleteFont(deviceFont);
    if (screen) orvan_platform::ReleaseDC(screen);
    if (loaded) orvan_platform::RemoveFontResource(copyPath);
    loaded = 0;
}

// Keeps a single font. A request with another size or style deletes the one returned before, so
// callers must finish with the pointer before asking again. When creation fails deviceFont is
// null, and the next call tries again even for the same descriptor.
orvan_platform::Font* TPDAUIEngineFontRendererGDI::FontFor(const TPDAUIEngineFontDescriptor& font) {
    if (deviceFont && fontSize == font.size && fontBold == font.bold && fontItalic == font.italic &&
        fontUnderline == font.underline)
        return deviceFont;
    if (deviceFont) orvan_platform::DeleteFont(deviceFont);
    orvan_platform::FontRequest request;
    request.height = font.size;
    request.weight = font.bold ? orvan_platform::kFontWeightBold : 0;
    request.italic = font.italic;
    request.underline = font.underline;
    deviceFont = orvan_platform::CreateFontFromFile(copyPath, request);
    fontSize = font.size;
    fontBold = font.bold;
    fontItalic = font.italic;
    fontUnderline = font.underline;
    return deviceFont;
}

TSizeIG TPDAUIEngineFontRendererGDI::MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text,
                                                 int maxWidth, int flags) {
    if (text.IsEmpty()) return TSizeIG(0, font.size);
    DUString wide(text.c_str(), -1, text.GetCodepage());
    // Taken on the first measurement and kept for later ones; the destructor releases it.
    if (!screen) screen = orvan_platform::GetDC();
    orvan_platform::Font* f = FontFor(font);
    TSizeIG result(0, font.size);
    if (screen && f) {
        orvan_platform::Font* previous = orvan_platform::SelectFont(screen, f);
        // The measuring call works on this box and leaves the text's extent in it. A zero or
        // negative maxWidth means no width limit.
        orvan_platform::TextRect r{0, 0, maxWidth > 0 ? maxWidth : kUnlimited, kUnlimited};
        if (orvan_platform::DrawText(screen, wide.c_str(), -1, r, uint32_t(flags) | orvan_platform::kDtCalcRect))
            result = TSizeIG(r.right - r.left, r.bottom - r.top);
        orvan_platform::SelectFont(screen, previous);
    }
    // A line never measures lower than the font size, also when the device or font is missing or
    // the measuring fails.
    result.cy = std::max(result.cy, font.size);
    return result;
}

// No fitting is done here: the requested size is returned whatever the text or rectangle.
int TPDAUIEngineFontRendererGDI::FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString&, const TRectIG&,
                                             int, int) {
    return font.size;
}

int TPDAUIEngineFontRendererGDI::GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString&, int lines,
                                                int) {
    return lines * font.size;
}

// False means nothing was drawn: the size is at or below the small-font limit, or the context has
// no device or the font could not be made. These tests come before any change to the device.
bool TPDAUIEngineFontRendererGDI::DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour,
                                           const TColorIG*, const DString& text, TRectIG& rect, int flags, int) {
    if (font.size <= TPDAUIEngineFontManager::SmallFontLimit()) return false;
    orvan_platform::MemoryDC* device = dc.Obten_hdc();
    orvan_platform::Font* f = FontFor(font);
    if (!device || !f) return false;
    DUString wide(text.c_str(), -1, text.GetCodepage());
    orvan_platform::Font* previous = orvan_platform::SelectFont(device, f);
    orvan_platform::SetBkMode(device, orvan_platform::kBkTransparent);
    // Keeps the low 24 bits and clears the top byte: 0xFF102030 becomes 0x00102030.
    orvan_platform::SetTextColor(device, colour.col & 0x00FFFFFFu);
    // A local copy, so the caller's rectangle stays as it was whatever the flags make the call do
    // to it.
    orvan_platform::TextRect r{rect.left, rect.top, rect.right, rect.bottom};
    orvan_platform::DrawText(device, wide.c_str(), -1, r, uint32_t(flags));
    // FontFor may delete this font on the next call, so it must not stay selected in the context.
    orvan_platform::SelectFont(device, previous);
    return true;
}
