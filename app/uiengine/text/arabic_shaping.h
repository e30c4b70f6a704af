// Arabic shaping of the UI's text renderers: the engine's one shaping rule (Forma_Arabe in
// base/codepages_unicode.h), so the program draws Arabic exactly as the engine decodes it. Every letter
// becomes its isolated, initial, medial or final presentation form after the letters around it, and lam
// followed by alef at the start of a joining run becomes the lam-alef ligature. The text keeps its length:
// the letters the ligatures saved are made up by blanks at its end.
#pragma once

#include <cstddef>

// Shapes text[0, length) in place.
void ShapeArabicText(char16_t* text, size_t length);
