// Arabic shaping (see arabic_shaping.h).
#include "app/uiengine/text/arabic_shaping.h"

#include <vector>

namespace {

// Letters that join the letter after them.
bool IsDualJoining(char16_t c) {
    switch (c) {
    case 0x062C:
    case 0x062D:
    case 0x062E:
    case 0x0647:
    case 0x0639:
    case 0x063A:
    case 0x0641:
    case 0x0642:
    case 0x062B:
    case 0x0635:
    case 0x0636:
    case 0x0637:
    case 0x0643:
    case 0x0645:
    case 0x0646:
    case 0x062A:
    case 0x0644:
    case 0x0628:
    case 0x064A:
    case 0x0633:
    case 0x0634:
    case 0x0638:
        return true;
    default:
        return false;
    }
}

// Letters that join only the letter before them.
bool IsRightJoining(char16_t c) {
    switch (c) {
    case 0x0627:
    case 0x0623:
    case 0x0625:
    case 0x0622:
    case 0x062F:
    case 0x0630:
    case 0x0631:
    case 0x0632:
    case 0x0648:
    case 0x0624:
    case 0x0629:
    case 0x0649:
        return true;
    default:
        return false;
    }
}

bool Joins(char16_t c) {
    return IsDualJoining(c) || IsRightJoining(c);
}

// The presentation forms of one letter: the isolated form opens its run of forms, followed by the final,
// initial and medial ones as far as the letter has them.
struct LetterForms {
    char16_t letter;
    char16_t isolated;
    int count; // 1: one form for every position; 2: isolated and final; 4: all four
};

constexpr LetterForms kLetters[] = {
    {0x0621, 0xFE80, 1}, {0x0622, 0xFE81, 2}, {0x0623, 0xFE83, 2}, {0x0624, 0xFE85, 2}, {0x0625, 0xFE87, 2},
    {0x0626, 0xFE89, 4}, {0x0627, 0xFE8D, 2}, {0x0628, 0xFE8F, 4}, {0x0629, 0xFE93, 2}, {0x062A, 0xFE95, 4},
    {0x062B, 0xFE99, 4}, {0x062C, 0xFE9D, 4}, {0x062D, 0xFEA1, 4}, {0x062E, 0xFEA5, 4}, {0x062F, 0xFEA9, 2},
    {0x0630, 0xFEAB, 2}, {0x0631, 0xFEAD, 2}, {0x0632, 0xFEAF, 2}, {0x0633, 0xFEB1, 4}, {0x0634, 0xFEB5, 4},
    {0x0635, 0xFEB9, 4}, {0x0636, 0xFEBD, 4}, {0x0637, 0xFEC1, 4}, {0x0638, 0xFEC5, 4}, {0x0639, 0xFEC9, 4},
    {0x063A, 0xFECD, 4}, {0x0641, 0xFED1, 4}, {0x0642, 0xFED5, 4}, {0x0643, 0xFED9, 4}, {0x0644, 0xFEDD, 4},
    {0x0645, 0xFEE1, 4}, {0x0646, 0xFEE5, 4}, {0x0647, 0xFEE9, 4}, {0x0648, 0xFEED, 2}, {0x0649, 0xFEEF, 2},
    {0x064A, 0xFEF1, 4},
};

const LetterForms* FindLetter(char16_t c) {
    for (const LetterForms& l : kLetters)
        if (l.letter == c) return &l;
    return nullptr;
}

enum Position { kIsolated, kFinal, kInitial, kMedial };

char16_t FormOf(const LetterForms& l, Position p) {
    if (l.count == 1) return l.isolated;
    if (l.count == 2) return (p == kFinal || p == kMedial) ? char16_t(l.isolated + 1) : l.isolated;
    return static_cast<char16_t>(l.isolated + p);
}

constexpr char16_t kLam = 0x0644;
constexpr char16_t kAlef = 0x0627;
constexpr char16_t kLamAlefIsolated = 0xFEFB;

} // namespace

void ShapeArabicText(char16_t* text, size_t length) {
    if (!text || length == 0) return;
    std::vector<char16_t> out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const LetterForms* letter = (c >= 0x0621 && c <= 0x064A) ? FindLetter(c) : nullptr;
        if (!letter) {
            out.push_back(c);
            continue;
        }
        const bool afterJoining = i > 0 && IsDualJoining(text[i - 1]);
        const char16_t next = i + 1 < length ? text[i + 1] : 0;
        const bool beforeJoining = i + 1 < length && Joins(next);
        const Position p = afterJoining ? (beforeJoining ? kMedial : kFinal) : (beforeJoining ? kInitial : kIsolated);
        if (p == kInitial && c == kLam && next == kAlef) {
            out.push_back(kLamAlefIsolated);
            ++i;
            continue;
        }
        out.push_back(FormOf(*letter, p));
    }
    for (size_t i = 0; i < length; ++i)
        text[i] = i < out.size() ? out[i] : u' ';
}
