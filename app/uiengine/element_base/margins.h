// The margin, the padding and the keyboard shortcut every element holds. Margin and padding sides are
// each a pixel value (used by layout), the number as written and its size unit, so that sizes in units
// are recomputed whenever the element is laid out; the inner padding is the spacing a box puts between its
// children. Compiled pages keep them in the element record (Load/Save).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "graphics/gdi_objects.h"

class TFicheroZVK;

class TPDAUIEngineMargin {
public:
    void Clear() { *this = TPDAUIEngineMargin(); }
    // Compiled form: the four units (left, top, right, bottom) as bytes, then the four pixel values and the
    // four written values. Sides without unit are stored at skin scale 1 and scaled again when read.
    void Save(TFicheroZVK& file) const;
    bool Load(TFicheroZVK& file);

    int32_t leftPixels = 0, topPixels = 0, rightPixels = 0, bottomPixels = 0;
    int32_t leftWritten = 0, topWritten = 0, rightWritten = 0, bottomWritten = 0;
    int32_t leftUnit = 0, topUnit = 0, rightUnit = 0, bottomUnit = 0;
};

class TPDAUIEnginePadding {
public:
    void Clear() { *this = TPDAUIEnginePadding(); }
    // Adds n pixels to the five sides (the inner spacing too); written values and units stay.
    void Inflate(int n);
    // As the margin, with the inner spacing as a fifth side.
    void Save(TFicheroZVK& file) const;
    bool Load(TFicheroZVK& file);

    int32_t leftPixels = 0, topPixels = 0, rightPixels = 0, bottomPixels = 0, innerPixels = 0;
    int32_t leftWritten = 0, topWritten = 0, rightWritten = 0, bottomWritten = 0, innerWritten = 0;
    int32_t leftUnit = 0, topUnit = 0, rightUnit = 0, bottomUnit = 0, innerUnit = 0;
};

// The text of the attribute "shortcut": words joined by '+', such as "ctrl+shift+s" or "alt+VK_F4".
class TPDAUIEngineShortcut {
public:
    // Reads the modifiers and the key code from text (case-insensitive). Modifiers are only ever set; a
    // later key word replaces an earlier one. An empty text changes nothing else.
    void Parse(const char* shortcutText);
    // The text in the stream's string form, parsed again on load.
    void Save(TFicheroZVK& file);
    bool Load(TFicheroZVK& file);

    uint8_t ctrl = 0;
    uint8_t alt = 0;
    uint8_t shift = 0;
    int32_t key = 0; // virtual-key code, 0 for none
    DString text;
    TFontIG font;
};
