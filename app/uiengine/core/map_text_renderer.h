// The engine's fonts as the drawing library's external text functions, so that text the engine library
// draws (map labels, charts) goes through the UI's font manager. TPDAUIEngine::SetMapTextRenderer installs
// the table of MapTextFunctions and withdraws it again; the functions run on the UI thread, where the
// engine library draws.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;
class TDibIG;
class TPDAUIEngine;

// The four functions with the engine as their user value. Draw: true when the text was drawn. Measure:
// width and height, a negative width when the engine cannot measure. Option: keeps the underline flag for
// the next texts, answers 0. Character bitmap: a glyph of the engine's fonts, or none.
struct TMapTextFunctions {
    bool (*draw)(void* engine, IDC& dc, TColorIG textColor, const TColorIG* background, DString& text, TRectIG& rect,
                 int flags, int fontHeight, int angle, int length, const char* face, bool bold) = nullptr;
    TSizeIG (*measure)(void* engine, const char* text, int length, int fontHeight, int angle, bool bold) = nullptr;
    int (*option)(void* engine, int one, const char* face, int height, bool bold, int angle, bool underline) = nullptr;
    TDibIG* (*charBitmap)(void* engine, const char* face, char16_t ch, int height, TRectIG* rect, int& advance,
                          int& offset) = nullptr;
    void* user = nullptr;
};

// The table for an engine; every entry set.
TMapTextFunctions MapTextFunctions(TPDAUIEngine* engine);
// Installs the table with the drawing library (null entries withdraw the functions).
void InstallMapTextFunctions(const TMapTextFunctions& functions);
