// TPDAUIEngineFontDescriptor: the face, size and style in which an element or list item draws its text.
// A plain value, copied freely; read and written on the UI thread. For now it carries the fields and their
// defaults; reading attributes, compiled records and stock fonts come with the font manager's registry.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TPDAUIEngineFontDescriptor {
public:
    DString faceName{"arial"};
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
    int16_t orientation = 0; // degrees: 0, 90 or -90
};
