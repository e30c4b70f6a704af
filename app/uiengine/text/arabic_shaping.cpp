// Arabic shaping (see arabic_shaping.h).
#include "app/uiengine/text/arabic_shaping.h"

#include <algorithm>
#include <climits>

#include "base/codepages_unicode.h"

void ShapeArabicText(char16_t* text, size_t length) {
    // The engine's rule counts units in an int; no text drawn comes near that length.
    Forma_Arabe(text, static_cast<int>(std::min(length, size_t(INT_MAX))));
}
