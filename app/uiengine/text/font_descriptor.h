// TPDAUIEngineFontDescriptor: the face, size and style in which an element or list item draws its text.
// A plain value, copied freely (the stock font pointer too: it belongs to the drawing context's stock-font
// cache). Read and written on the UI thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class IDC;
class TFicheroZVK;
class TFontIG;

class TPDAUIEngineFontDescriptor {
public:
    // The default face (or "arial", which then becomes the default), size 5 in unit 3, no style; the stock
    // font is made at once.
    TPDAUIEngineFontDescriptor();

    // Makes the stock font of this face, size and weight (restoring the context's font first when given).
    void CreateFont(IDC* dc = nullptr);
    // One attribute, named without its "font" prefix ("Bold", "Size", "PaddingEllipsis"...); others are
    // ignored. Flags are true only for the exact value "true".
    void SetAttribute(const char* suffix, const char* value);
    // The compiled record. Load takes the current default face and the stored size number as the size.
    void Save(TFicheroZVK& file) const;
    bool Load(TFicheroZVK& file);

    // Every field but the stock font.
    bool operator==(const TPDAUIEngineFontDescriptor& other) const;
    bool operator!=(const TPDAUIEngineFontDescriptor& other) const { return !(*this == other); }

    DString faceName;
    int32_t size = 5;       // resolved size in pixels
    int32_t sizeNumber = 5; // the number as written in the size attribute
    int32_t sizeUnit = 3;   // unit code of the size attribute; 0 pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool upperCase = false;
    bool lowerCase = false;
    bool simplifyCharacters = false;
    bool bordered = false;
    bool shadowed = false;
    bool richText = false;
    int16_t paddingEllipsis = 0;
    int16_t orientation = 0;      // degrees: 0, 90 or -90
    TFontIG* stockFont = nullptr; // owned by the stock-font cache
    int32_t stockFontId = 0;
};
