// TPDAUIEngineFontRendererGDI: the last resort for a skin's TrueType file the FreeType renderer could not
// open: the file is copied into the working folder and installed as a font of the process
// (platform/font_faces.h), then plain text is measured and drawn by the device text layer
// (platform/device_text.h). No rich text, border, shadow, orientation or glyph bitmaps. The font
// manager creates it for ".ttf" paths and owns it; deleting it uninstalls the font. UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "app/uiengine/text/font_manager.h"

namespace orvan_platform {
class Font;
class MemoryDC;
} // namespace orvan_platform

class TPDAUIEngineFontRendererGDI : public TPDAUIEngineFontManager::TFontRenderer {
public:
    // Copies path (or the file of that name in "base" beside its folder) into folder and installs the
    // copy. Unloaded when no file opens, the copy cannot be written or the copy is no usable font.
    TPDAUIEngineFontRendererGDI(const char* path, const char* folder);
    ~TPDAUIEngineFontRendererGDI() override;

    void AdjustFont(TPDAUIEngineFontDescriptor&) override {}
    TSizeIG MeasureText(const TPDAUIEngineFontDescriptor& font, const DString& text, int maxWidth, int flags) override;
    int FitFontSize(const TPDAUIEngineFontDescriptor& font, const DString&, const TRectIG&, int, int) override;
    bool DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& font, TColorIG colour, const TColorIG* background,
                  const DString& text, TRectIG& rect, int flags, int maxLines) override;
    int GetLinesHeight(const TPDAUIEngineFontDescriptor& font, const DString&, int lines, int) override;
    int64_t GetMemoryUsed() override { return kMemoryUsed; }
    TDibIG* GetCharBitmap(char16_t, int, TRectIG*, int&, int&) override { return nullptr; }

    const std::string& InstalledCopy() const { return copyPath; }

private:
    static constexpr int64_t kMemoryUsed = 64;
    // The device font for the descriptor (made again when the size or style changes).
    orvan_platform::Font* FontFor(const TPDAUIEngineFontDescriptor& font);

    std::string copyPath;
    orvan_platform::MemoryDC* screen = nullptr;
    orvan_platform::Font* deviceFont = nullptr;
    int fontSize = 0;
    bool fontBold = false, fontItalic = false, fontUnderline = false;
};
