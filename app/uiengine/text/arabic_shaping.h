// Contextual shaping of Arabic letters for right-to-left languages: every letter becomes its isolated,
// initial, medial or final presentation form after the letters around it, and lam followed by alef at the
// start of a joining run becomes the lam-alef ligature. The text keeps its length: the letters the
// ligatures saved are made up by blanks at its end.
#pragma once

#include <cstddef>

// Shapes text[0, length) in place.
void ShapeArabicText(char16_t* text, size_t length);
