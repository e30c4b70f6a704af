// Margins, paddings and shortcuts (see margins.h).
#include "app/uiengine/element_base/margins.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"

namespace {

// Moves the margin and padding sides of an element to and from their compiled form, and turns
// shortcut text into modifier flags and a key code. Margin and padding pass arrays of pointers to
// their fields to one pair of helpers, so four and five sides share a single format and the
// position in the arrays sets the order in the file. Sides without unit go through the current
// skin scale, taken as 1 when there are no current settings. A shortcut stores only its text and
// parses it again on load.
float SkinScaleMargins() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

// Writes the sides: units as bytes, then pixel values, then written values. A side without unit keeps its
// number as written, which is already at skin scale 1, and its pixel value divided by the skin scale. Read
// back, the pixel value is multiplied by the reader's skin scale and the number stays as it is, since
// layout converts it again (ConvertSize multiplies unit-less numbers by the skin scale); scaling it too
// would grow such sides twice at any scale but 1. Files written at scale 1, as skins are compiled, hold
// the same bytes either way.
void SaveSides(TFicheroZVK& file, const int32_t* const* pixels, const int32_t* const* written,
               const int32_t* const* units, int n) {
    const float scale = SkinScaleMargins();
    // Each unit is narrowed to one byte and read back through a char, so a code has to stay within
    // 0 to 127 to survive where char is signed.
    for (int i = 0; i < n; ++i)
        file << static_cast<unsigned char>(*units[i]);
    for (int i = 0; i < n; ++i)
        file << static_cast<int>(*units[i] == 0 ? static_cast<int32_t>(*pixels[i] / scale) : *pixels[i]);
    for (int i = 0; i < n; ++i)
        file << static_cast<int>(*written[i]);
}

// The three passes mirror SaveSides. The number of sides is not stored, so n must be the one used
// for writing. A failed read is noticed only at the end, when the sides have already been
// assigned.
bool LoadSides(TFicheroZVK& file, int32_t* const* pixels, int32_t* const* written, int32_t* const* units, int n) {
    const float scale = SkinScaleMargins();
    for (int i = 0; i < n; ++i) {
        char unit = 0;
        file >> unit;
        *units[i] = unit;
    }
    for (int i = 0; i < n; ++i) {
        int v = 0;
        file >> v;
        *pixels[i] = LayoutPixels(v);
    }
    for (int i = 0; i < n; ++i) {
        int v = 0;
        file >> v;
        *written[i] = v;
    }
    // Written at scale 2, a unit-less side of 20 pixels is stored as 10; read at scale 2 it
    // becomes 20 again, and at scale 1 it stays 10.
    for (int i = 0; i < n; ++i) {
        if (*units[i] != 0) continue;
        *pixels[i] = LayoutPixels(static_cast<float>(*pixels[i]) * scale);
    }
    return !RecordReadFailed(file);
}

struct NamedKey {
    const char* word;
    int32_t code;
};

// Parse puts each word in upper case before it searches here, so an entry with lower-case letters
// would not match.
constexpr NamedKey kKeyNames[] = {
    {"VK_ADD", 107},     {"VK_MULTIPLY", 106}, {"VK_SUBTRACT", 109}, {"VK_DECIMAL", 110}, {"VK_RETURN", 13},
    {"VK_ESCAPE", 27},   {"VK_END", 35},       {"VK_RIGHT", 39},     {"VK_HOME", 36},     {"VK_LEFT", 37},
    {"VK_PRIOR", 33},    {"VK_UP", 38},        {"VK_NEXT", 34},      {"VK_DOWN", 40},     {"VK_ACCEPT", 30},
    {"VK_CLEAR", 12},    {"VK_CANCEL", 27},    {"VK_F1", 112},       {"VK_F2", 113},      {"VK_F3", 114},
    {"VK_F4", 115},      {"VK_F5", 116},       {"VK_F6", 117},       {"VK_F7", 118},      {"VK_F8", 119},
    {"VK_F9", 120},      {"VK_F10", 121},      {"VK_F11", 122},      {"VK_NUMPAD0", 96},  {"VK_NUMPAD1", 97},
    {"VK_NUMPAD2", 98},  {"VK_NUMPAD3", 99},   {"VK_NUMPAD4", 100},  {"VK_NUMPAD5", 101}, {"VK_NUMPAD6", 102},
    {"VK_NUMPAD7", 103}, {"VK_NUMPAD8", 104},  {"VK_NUMPAD9", 105},
};

} // namespace

void TPDAUIEngineMargin::Save(TFicheroZVK& file) const {
    const int32_t* p[] = {&leftPixels, &topPixels, &rightPixels, &bottomPixels};
    const int32_t* w[] = {&leftWritten, &topWritten, &rightWritten, &bottomWritten};
    const int32_t* u[] = {&leftUnit, &topUnit, &rightUnit, &bottomUnit};
    SaveSides(file, p, w, u, 4);
}

bool TPDAUIEngineMargin::Load(TFicheroZVK& file) {
    int32_t* p[] = {&leftPixels, &topPixels, &rightPixels, &bottomPixels};
    int32_t* w[] = {&leftWritten, &topWritten, &rightWritten, &bottomWritten};
    int32_t* u[] = {&leftUnit, &topUnit, &rightUnit, &bottomUnit};
    return LoadSides(file, p, w, u, 4);
}

void TPDAUIEnginePadding::Inflate(int n) {
    leftPixels += n;
    topPixels += n;
    rightPixels += n;
    bottomPixels += n;
    innerPixels += n;
}

void TPDAUIEnginePadding::Save(TFicheroZVK& file) const {
    const int32_t* p[] = {&leftPixels, &topPixels, &rightPixels, &bottomPixels, &innerPixels};
    const int32_t* w[] = {&leftWritten, &topWritten, &rightWritten, &bottomWritten, &innerWritten};
    const int32_t* u[] = {&leftUnit, &topUnit, &rightUnit, &bottomUnit, &innerUnit};
    SaveSides(file, p, w, u, 5);
}

bool TPDAUIEnginePadding::Load(TFicheroZVK& file) {
    int32_t* p[] = {&leftPixels, &topPixels, &rightPixels, &bottomPixels, &innerPixels};
    int32_t* w[] = {&leftWritten, &topWritten, &rightWritten, &bottomWritten, &innerWritten};
    int32_t* u[] = {&leftUnit, &topUnit, &rightUnit, &bottomUnit, &innerUnit};
    return LoadSides(file, p, w, u, 5);
}

// For "ctrl+shift+s" the words start at 0, 5 and 11: the first two set flags, and "S" is neither a
// name nor a number, so key becomes 83, its character code.
void TPDAUIEngineShortcut::Parse(const char* shortcutText) {
    text = shortcutText ? shortcutText : "";
    const std::string all(text.c_str());
    size_t start = 0;
    // A text ending in '+' leaves start equal to the size; substr still accepts that and gives an
    // empty word, which is skipped. After the last word start is past the size and the loop ends.
    while (start <= all.size()) {
        size_t end = all.find('+', start);
        if (end == std::string::npos) end = all.size();
        DString word(all.substr(start, end - start).c_str());
        start = end + 1;
        if (word.IsEmpty()) continue;
        word.A_Mayusculas();
        if (word == "CTRL") {
            ctrl = 1;
        } else if (word == "SHIFT") {
            shift = 1;
        } else if (word == "ALT") {
            alt = 1;
        } else {
            bool named = false;
            for (const NamedKey& k : kKeyNames) {
                if (word == k.word) {
                    key = k.code;
                    named = true;
                    break;
                }
            }
            if (!named) {
                // A word that is not in the table may be a key code in digits: "112" gives the
                // same key as VK_F1. When the number comes out as 0, the first character is the
                // key, so "0" gives 48.
                const int32_t number = word.atoi();
                key = number != 0 ? number : static_cast<unsigned char>(word.c_str()[0]);
            }
        }
    }
}

void TPDAUIEngineShortcut::Save(TFicheroZVK& file) {
    text.Serialize(file);
}

// The text is read into a local first, so a failed read leaves the shortcut as it was.
bool TPDAUIEngineShortcut::Load(TFicheroZVK& file) {
    DString read;
    if (!ReadRecordText(file, read)) return false;
    Parse(read.c_str());
    return true;
}
