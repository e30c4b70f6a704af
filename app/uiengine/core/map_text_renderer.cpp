// The engine's fonts as the drawing library's text functions (see map_text_renderer.h).
#include "app/uiengine/core/map_text_renderer.h"

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/text/font_descriptor.h"
#include "graphics/idc.h"

namespace {

// The underline flag of the last option call, for every text drawn after it (one per program, as the
// drawing library's text state is).
uint8_t underlineOption = 0;

// The top page's font with the call's size (when given) and bold flag.
TPDAUIEngineFontDescriptor CallFont(TPDAUIEngineElementPage& top, int fontHeight, bool bold) {
    TPDAUIEngineFontDescriptor font = top.font;
    if (fontHeight > 0) font.size = fontHeight;
    font.bold = bold;
    return font;
}

bool Draw(void* user, IDC& dc, TColorIG textColor, const TColorIG* background, DString& text, TRectIG& rect, int flags,
          int fontHeight, int angle, int length, const char*, bool bold) {
    auto* engine = static_cast<TPDAUIEngine*>(user);
    TPDAUIEngineElementPage* top = engine->TopPage();
    if (!top) return false;
    TPDAUIEngineFontDescriptor font = CallFont(*top, fontHeight, bold);
    font.orientation = int16_t(angle);
    font.underline = underlineOption != 0;
    // A length shorter than the text draws its first length bytes.
    if (length >= 0 && length < text.strlen()) {
        const DString part = text.SubString(0, length);
        return engine->DrawText(dc, font, textColor, background, part, rect, flags, -1);
    }
    return engine->DrawText(dc, font, textColor, background, text, rect, flags, -1);
}

TSizeIG Measure(void* user, const char* text, int length, int fontHeight, int, bool bold) {
    auto* engine = static_cast<TPDAUIEngine*>(user);
    TPDAUIEngineElementPage* top = engine->TopPage();
    if (!top) return TSizeIG(-1, 0);
    DString measured(text);
    if (length >= 0 && length < measured.strlen()) measured = measured.SubString(0, length);
    return engine->MeasureText(CallFont(*top, fontHeight, bold), measured, -1, 0);
}

int Option(void*, int, const char*, int, bool, int, bool underline) {
    underlineOption = underline ? 1 : 0;
    return 0;
}

TDibIG* CharBitmap(void* user, const char* face, char16_t ch, int height, TRectIG* rect, int& advance, int& offset) {
    return static_cast<TPDAUIEngine*>(user)->GetCharBitmap(face, ch, height, rect, advance, offset);
}

} // namespace

TMapTextFunctions MapTextFunctions(TPDAUIEngine* engine) {
    TMapTextFunctions table;
    table.draw = &Draw;
    table.measure = &Measure;
    table.option = &Option;
    table.charBitmap = &CharBitmap;
    table.user = engine;
    return table;
}

void InstallMapTextFunctions(const TMapTextFunctions& functions) {
    IDC::SetFontFunctionCallbacks(functions.draw, functions.measure, functions.option, functions.charBitmap,
                                  functions.user);
}

void TPDAUIEngine::SetMapTextRenderer(bool on) {
    if (on == mapTextRendererOn) return;
    mapTextRendererOn = on;
    InstallMapTextFunctions(on ? MapTextFunctions(this) : TMapTextFunctions());
}
