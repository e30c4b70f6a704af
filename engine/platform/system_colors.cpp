// Our fixed light scheme of system colours (see system_colors.h).
#include "platform/system_colors.h"

#include <iterator>

namespace orvan_platform {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

// Indexed by element number.
constexpr uint32_t kSchemeColors[] = {
    Rgb(200, 200, 200), // scrollbar
    Rgb(58, 110, 165),  // background
    Rgb(10, 36, 106),   // active caption
    Rgb(128, 128, 128), // inactive caption
    Rgb(240, 240, 240), // menu
    Rgb(255, 255, 255), // window
    Rgb(0, 0, 0),       // window frame
    Rgb(0, 0, 0),       // menu text
    Rgb(0, 0, 0),       // window text
    Rgb(255, 255, 255), // caption text
    Rgb(212, 208, 200), // active border
    Rgb(212, 208, 200), // inactive border
    Rgb(128, 128, 128), // application workspace
    Rgb(10, 36, 106),   // highlight
    Rgb(255, 255, 255), // highlight text
    Rgb(212, 208, 200), // button face
    Rgb(128, 128, 128), // button shadow
    Rgb(128, 128, 128), // grey text
    Rgb(0, 0, 0),       // button text
    Rgb(212, 208, 200), // inactive caption text
    Rgb(255, 255, 255), // button highlight
    Rgb(64, 64, 64),    // 3D dark shadow
    Rgb(212, 208, 200), // 3D light
    Rgb(0, 0, 0),       // tooltip text
    Rgb(255, 255, 225), // tooltip background
};

} // namespace

uint32_t GetSysColor(int32_t index) {
    index &= ~kSysColorIndexFlag;
    if (index < 0 || index >= int32_t(std::size(kSchemeColors))) return 0;
    return kSchemeColors[index];
}

} // namespace orvan_platform
