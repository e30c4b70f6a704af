// Unicode letter data of the code page service: case pairs, base letters and Arabic contextual forms.
// Self-contained (no other engine header) so that the table generator in tools/codepages links it too.
#pragma once

#include <cstdint>

// One letter: its upper case, lower case and base letter without diacritics (0: none).
struct TLetraUnicode {
    char16_t codigo;
    char16_t mayuscula;
    char16_t minuscula;
    char16_t base;
};

// Presentation forms of one Arabic letter (Arabic Presentation Forms-B; 0 when the form is absent).
struct TFormasArabes {
    char16_t aislada;
    char16_t final;
    char16_t inicial;
    char16_t medial;
};

constexpr char16_t kPrimeraLetraArabe = 0x0621;
constexpr int kNumLetrasArabes = 0x064A - 0x0621 + 1;

extern const TLetraUnicode kLetrasUnicode[];
extern const int kNumLetrasUnicode;
extern const TFormasArabes kFormasArabes[kNumLetrasArabes];

// Maps of one code point; a code point without entry maps to itself (base: 0).
uint32_t Unicode_Mayuscula(uint32_t codigo);
uint32_t Unicode_Minuscula(uint32_t codigo);
uint32_t Unicode_Base(uint32_t codigo);

// Arabic shaping of UTF-16 text in place, the one rule of the whole program (the UTF-8 decoder and the
// UI's text renderers call it): Normaliza_Arabe takes presentation forms back to their base letters;
// Forma_Arabe turns each letter U+0621-U+063A, U+0641-U+064A into its contextual form and lam-alef at
// the start of a joining run into the ligature U+FEFB, padding the text with blanks to its length.
void Normaliza_Arabe(char16_t* texto, int n);
void Forma_Arabe(char16_t* texto, int n);

// Joining classes of the shaping rule: dual-joining letters join on both sides, right-joining letters
// only to the letter before them (in reading order).
bool Arabe_Une_Ambos(uint32_t codigo);
bool Arabe_Une_Derecha(uint32_t codigo);
// The contextual form of a letter: 0 isolated, 1 final, 2 initial, 3 medial.
int Arabe_Forma_Contextual(uint32_t anterior, uint32_t letra, uint32_t siguiente);
