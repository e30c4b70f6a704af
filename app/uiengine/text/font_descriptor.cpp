// The font descriptor (see font_descriptor.h).
#include "app/uiengine/text/font_descriptor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_manager.h"
#include "base/buffered_file.h"
#include "graphics/idc.h"

namespace {

// A decimal number (atoi) kept within 16 bits, where the descriptor stores it.
int16_t Number16(const char* text, float factor) {
    // Text without leading digits counts as 0. The product is clamped while still a float, because
    // converting a float outside the int16_t range is undefined; "40000" with factor 1 therefore
    // gives 32767. The cast then drops the fraction, so "5" at factor 1.5 becomes 7.
    const float v = static_cast<float>(std::strtol(text, nullptr, 10)) * factor;
    return static_cast<int16_t>(std::clamp(v, float(INT16_MIN), float(INT16_MAX)));
}

float SkinScale() {
    // Without current skin settings sizes stay unscaled.
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

} // namespace

TPDAUIEngineFontDescriptor::TPDAUIEngineFontDescriptor() {
    if (TPDAUIEngineFontManager::DefaultFace().IsEmpty()) TPDAUIEngineFontManager::SetDefaultFaceName("arial");
    // The face has to be in place before CreateFont, which builds the stock font from faceName,
    // size and bold.
    faceName = TPDAUIEngineFontManager::DefaultFace();
    CreateFont();
}

// Only face, size and weight reach the stock font. SetAttribute does not call this, so after a
// change of size or bold the old stock font stays until CreateFont runs again.
void TPDAUIEngineFontDescriptor::CreateFont(IDC* dc) {
    if (dc) dc->RestoreFont();
    stockFontId = IDC::CreateStockFont(faceName.c_str(), size, 0, bold, 1.0f);
    stockFont = IDC::GetStockFont(stockFontId);
}

void TPDAUIEngineFontDescriptor::SetAttribute(const char* suffix, const char* value) {
    if (!suffix) return;
    // A missing value acts as an empty one: flags become false and the numbers read by Number16
    // become 0.
    if (!value) value = "";
    const bool flag = std::strcmp(value, "true") == 0;
    struct Flag {
        const char* name;
        bool TPDAUIEngineFontDescriptor::*field;
    };
    // Each row ties a suffix to the member it sets, so a new flag needs only a row here, plus its
    // place in Save, Load and operator==. The comparison is case-sensitive: "Lowercase" is
    // matched, "LowerCase" is not.
    static constexpr Flag kFlags[] = {
        {"Bold", &TPDAUIEngineFontDescriptor::bold},
        {"Italic", &TPDAUIEngineFontDescriptor::italic},
        {"Underline", &TPDAUIEngineFontDescriptor::underline},
        {"UpperCase", &TPDAUIEngineFontDescriptor::upperCase},
        {"Lowercase", &TPDAUIEngineFontDescriptor::lowerCase},
        {"SimplifyCharacters", &TPDAUIEngineFontDescriptor::simplifyCharacters},
        {"Bordered", &TPDAUIEngineFontDescriptor::bordered},
        {"Shadowed", &TPDAUIEngineFontDescriptor::shadowed},
        {"RichText", &TPDAUIEngineFontDescriptor::richText},
    };
    for (const Flag& f : kFlags) {
        if (std::strcmp(suffix, f.name) == 0) {
            this->*f.field = flag;
            return;
        }
    }
    if (std::strcmp(suffix, "PaddingEllipsis") == 0) {
        // A pixel distance, so it follows the skin scale: "4" at scale 1.5 is stored as 6.
        paddingEllipsis = Number16(value, SkinScale());
    } else if (std::strcmp(suffix, "Size") == 0) {
        ParseSizeText(value, SkinScale(), size, sizeNumber, sizeUnit);
    } else if (std::strcmp(suffix, "Orientation") == 0) {
        // An angle must not grow with the skin, hence the factor 1.
        orientation = Number16(value, 1.0f);
    }
    // "Name" is accepted and ignored: the face always comes from the default face.
}

void TPDAUIEngineFontDescriptor::Save(TFicheroZVK& file) const {
    // Save is const, so a copy of the face is handed to Serialize.
    DString face = faceName;
    face.Serialize(file);
    // One byte each, in the order unit, pixel size, number; only values from 0 to 255 come back
    // unchanged.
    file << static_cast<unsigned char>(sizeUnit) << static_cast<unsigned char>(size)
         << static_cast<unsigned char>(sizeNumber);
    // The order of this list is the record format: Load takes the same flags back by index, 0 for
    // bold to 5 for simplifyCharacters.
    for (bool b : {bold, italic, underline, upperCase, lowerCase, simplifyCharacters})
        file << static_cast<unsigned char>(b ? 1 : 0);
    file << static_cast<short>(orientation);
    for (bool b : {bordered, shadowed, richText})
        file << static_cast<unsigned char>(b ? 1 : 0);
    file << static_cast<short>(paddingEllipsis);
}

bool TPDAUIEngineFontDescriptor::Load(TFicheroZVK& file) {
    DString face;
    // The stored face is read only to move past it in the record. A failure here leaves the
    // descriptor untouched.
    if (!ReadRecordText(file, face)) return false;
    // These locals have the widths Save wrote, and the reads below must keep its order, with
    // orientation between the two groups of flags.
    unsigned char unit = 0, px = 0, number = 0;
    file >> unit >> px >> number;
    sizeUnit = unit;
    sizeNumber = number;
    unsigned char flags[6] = {};
    for (unsigned char& f : flags)
        file >> f;
    short turn = 0;
    file >> turn;
    unsigned char more[3] = {};
    for (unsigned char& f : more)
        file >> f;
    short ellipsis = 0;
    file >> ellipsis;
    bold = flags[0] != 0;
    italic = flags[1] != 0;
    underline = flags[2] != 0;
    upperCase = flags[3] != 0;
    lowerCase = flags[4] != 0;
    simplifyCharacters = flags[5] != 0;
    orientation = turn;
    bordered = more[0] != 0;
    shadowed = more[1] != 0;
    richText = more[2] != 0;
    paddingEllipsis = ellipsis;
    faceName = TPDAUIEngineFontManager::DefaultFace();
    // The stored pixel size is dropped: a record with size 12 and number 8 loads with size 8.
    // Face, size and bold must all be set before CreateFont.
    size = sizeNumber;
    CreateFont();
    // The stream is checked last, so when this gives false the fields have already been
    // overwritten.
    return !RecordReadFailed(file);
}

bool TPDAUIEngineFontDescriptor::operator==(const TPDAUIEngineFontDescriptor& o) const {
    // Faces are compared byte by byte, so "Arial" and "arial" make two descriptors unequal,
    // although the font manager finds the same renderer for both.
    return std::strcmp(faceName.c_str(), o.faceName.c_str()) == 0 && size == o.size && sizeNumber == o.sizeNumber &&
           sizeUnit == o.sizeUnit && bold == o.bold && italic == o.italic && underline == o.underline &&
           upperCase == o.upperCase && lowerCase == o.lowerCase && simplifyCharacters == o.simplifyCharacters &&
           bordered == o.bordered && shadowed == o.shadowed && richText == o.richText &&
           paddingEllipsis == o.paddingEllipsis && orientation == o.orientation;
}
