// The separator (see separator.h).
#include "app/elements/separator.h"

#include "app/elements/widget_common.h"
#include "app/uiengine/skin/resource_cache.h"

namespace {

// The minimum width and height, at skin scale 1.
constexpr int kMinimumSideSeparator = 2;
const TColorIG kSeparatorGrey(193, 193, 193);

} // namespace

// Written sizes and their pixel values are set side by side, and the pixels are cut to whole
// numbers. At skin scale 1.5 the minimum sides become 3 pixels, while the right margin of 1 stays
// 1.
TPDAUIEngineElementSeparator::TPDAUIEngineElementSeparator() {
    typeName = "separator";
    align = kAlignStart;
    pack = kAlignCenter;
    const float scale = widgets::SkinScale();
    minimumHeightWritten = minimumWidthWritten = kMinimumSideSeparator;
    minimumHeightUnit = minimumWidthUnit = kSizePixels;
    minimumHeight = minimumWidth = static_cast<int32_t>(kMinimumSideSeparator * scale);
    foreground[kStateNormal] = kSeparatorGrey;
    margin.rightWritten = 1;
    margin.rightUnit = kSizePixels;
    margin.rightPixels = static_cast<int32_t>(scale);
}

bool TPDAUIEngineElementSeparator::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                        TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                        TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    TPDAUIEngineBackground& back = background[kStateNormal];
    // Replaces the whole background, not just its image, so nothing set by attributes or a style
    // remains. This has to come after the element's load, which could otherwise set it again.
    back = TPDAUIEngineBackground();
    back.kind = kBackgroundStretched;
    back.image = kBackgroundImage;
    TPDAUIEngineResourceCache* resources = ResourceContext();
    back.bitmap = resources ? resources->GetBitmap(kBackgroundImage) : nullptr;
    return ok;
}

void TPDAUIEngineElementSeparator::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    // A separator without at least one pixel each way draws nothing, not even its border.
    if (w < 1 || h < 1) return;
    const TRectIG r(x + left, y + top, x + left + w, y + top + h);
    // Without the bitmap the background is skipped and only the border appears.
    if (background[kStateNormal].bitmap) background[kStateNormal].Paint(dc, r, -1);
    border[kStateNormal].Paint(dc, r);
}
