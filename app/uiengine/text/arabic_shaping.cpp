// Arabic shaping (see arabic_shaping.h).
#include "app/uiengine/text/arabic_shaping.h"

#include <climits>

#include "base/codepages_unicode.h"

void ShapeArabicText(char16_t* text, size_t length) {
    // Texts the renderers draw are far shorter than INT_MAX; a longer one is shaped in pieces that join
    // where they meet only at the cut, which no drawn line reaches.
    while (text && length > 0) {
        const int n = length > size_t(INT_MAX) ? INT_MAX : static_cast<int>(length);
        Forma_Arabe(text, n);
        text += n;
        length -= size_t(n);
    }
}
