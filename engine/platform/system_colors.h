// The system colours of window elements (button faces, highlights, menu texts): a constant table of ours
// standing in for the handheld's GetSysColor. Read by the colour type's system-colour references. Any
// thread may call it.
#pragma once

#include <cstdint>

namespace orvan_platform {

// Flag the handheld's element constants carry; GetSysColor accepts an index with or without it.
inline constexpr int32_t kSysColorIndexFlag = 0x40000000;

// Element indexes (the handheld's numbering).
inline constexpr int32_t kColorScrollbar = 0;
inline constexpr int32_t kColorBackground = 1;
inline constexpr int32_t kColorActiveCaption = 2;
inline constexpr int32_t kColorInactiveCaption = 3;
inline constexpr int32_t kColorMenu = 4;
inline constexpr int32_t kColorWindow = 5;
inline constexpr int32_t kColorWindowFrame = 6;
inline constexpr int32_t kColorMenuText = 7;
inline constexpr int32_t kColorWindowText = 8;
inline constexpr int32_t kColorCaptionText = 9;
inline constexpr int32_t kColorActiveBorder = 10;
inline constexpr int32_t kColorInactiveBorder = 11;
inline constexpr int32_t kColorAppWorkspace = 12;
inline constexpr int32_t kColorHighlight = 13;
inline constexpr int32_t kColorHighlightText = 14;
inline constexpr int32_t kColorBtnFace = 15;
inline constexpr int32_t kColorBtnShadow = 16;
inline constexpr int32_t kColorGrayText = 17;
inline constexpr int32_t kColorBtnText = 18;
inline constexpr int32_t kColorInactiveCaptionText = 19;
inline constexpr int32_t kColorBtnHighlight = 20;
inline constexpr int32_t kColor3dDkShadow = 21;
inline constexpr int32_t kColor3dLight = 22;
inline constexpr int32_t kColorInfoText = 23;
inline constexpr int32_t kColorInfoBk = 24;

// The colour of element index (0x00BBGGRR, red in the low byte); 0 for an unknown element.
uint32_t GetSysColor(int32_t index);

} // namespace orvan_platform
