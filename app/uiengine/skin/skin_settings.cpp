// The skin settings record (see skin_settings.h).
#include "app/uiengine/skin/skin_settings.h"

#include <cstring>

#include "graphics/idc.h"

TPDAUIEngineSkinSettings* TPDAUIEngineSkinSettings::current = nullptr;

namespace {

// The marker word before the six digits of the required version.
constexpr char kVersionMarker[] = "SKINREQUIREDVERSION";
constexpr int kVersionDigits = 6;

} // namespace

int32_t SkinRequiredVersionFromText(const char* text) {
    const size_t markerLength = sizeof kVersionMarker - 1;
    if (!text || std::strncmp(text, kVersionMarker, markerLength) != 0) return 0;
    int32_t value = 0;
    for (int i = 0; i < kVersionDigits; ++i) {
        const char c = text[markerLength + i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

TPDAUIEngineSkinSettings::TPDAUIEngineSkinSettings() = default;

float TPDAUIEngineSkinSettings::GetSkinFontScreenScale() const {
    return IDC::GetFontScreenScale(scale);
}
