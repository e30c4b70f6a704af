// The progress bar (see progress_bar.h): attributes, records, measuring, painting and the busy cycle.
//
// The fill is W × value ÷ maximumValue (integer division; the minimum does not shift the proportion). A
// maximumValue of 0 or below paints no fill, and a card count outside 1-100 shows no card, so that no
// division by zero or by a negative bound happens.
#include "app/elements/progress_bar.h"

#include <algorithm>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Minimum sides at skin scale 1.
constexpr int kMinimumSide = 16;
// The most cards a strip may hold (the card width is 100 ÷ count).
constexpr int kMaxCards = 100;

// The position in this table is the number kept in direction, written to records and tested in
// Paint's switch, so the order must stay in step with the direction constants.
const char* const kDirectionNames[] = {"LeftToRight", "RightToLeft", "TopToBottom", "BottomToTop", "ImageCards"};

// Drops the sign, so a bitmap that reports a side of -24 is measured as 24.
int ImageSide(int v) {
    return v < 0 ? -v : v;
}

} // namespace

TPDAUIEngineElementProgressBar::TPDAUIEngineElementProgressBar() {
    typeName = "progressbar";
    border[kStateNormal].width = 0;
    border[kStateNormal].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundNone;
    foreground[kStateNormal] = TColorIG(0, 0, 255);
    const int side = static_cast<int>(kMinimumSide * SkinScale());
    // The limits are kept twice, in scaled pixels and as written: at skin scale 1.5 the pixel
    // minimum is 24 while the written one stays 16.
    minimumHeight = minimumWidth = side;
    minimumHeightWritten = minimumWidthWritten = kMinimumSide;
    padding.leftPixels = padding.topPixels = padding.rightPixels = padding.bottomPixels = 0;
    padding.leftWritten = padding.topWritten = padding.rightWritten = padding.bottomWritten = 0;
}

void TPDAUIEngineElementProgressBar::SetAttribute(const char* name, const char* v) {
    if (!name || !v) return;
    struct IntAttribute {
        const char* name;
        int32_t TPDAUIEngineElementProgressBar::*field;
    };
    static const IntAttribute kInts[] = {
        {"value", &TPDAUIEngineElementProgressBar::value},
        {"minimumValue", &TPDAUIEngineElementProgressBar::minimumValue},
        {"maximumValue", &TPDAUIEngineElementProgressBar::maximumValue},
        {"increment", &TPDAUIEngineElementProgressBar::increment},
        {"imageCardsCount", &TPDAUIEngineElementProgressBar::imageCardsCount},
    };
    // A match stores the number and returns, so these names never reach the base class.
    for (const IntAttribute& a : kInts)
        if (Is(name, a.name)) {
            this->*a.field = Int(v);
            return;
        }
    // An unknown direction name leaves the current direction unchanged and is not passed on to the
    // base.
    if (Is(name, "direction")) {
        for (int i = 0; i < int(sizeof kDirectionNames / sizeof *kDirectionNames); ++i)
            if (Is(v, kDirectionNames[i])) direction = i;
    } else if (Is(name, "imageScale")) {
        imageScale = ImageScale(v);
    } else {
        TPDAUIEngineElement::SetAttribute(name, v);
    }
}

DString TPDAUIEngineElementProgressBar::GetAttribute(const char* name) {
    if (!name) return DString();
    if (Is(name, "value")) return Decimal(value);
    if (Is(name, "minimumValue")) return Decimal(minimumValue);
    if (Is(name, "maximumValue")) return Decimal(maximumValue);
    if (Is(name, "increment")) return Decimal(increment);
    if (Is(name, "imageCardsCount")) return Decimal(imageCardsCount);
    // The range test comes before the table read because direction is a plain integer that records
    // and copies also fill.
    if (Is(name, "direction"))
        return DString(direction >= 0 && direction <= kProgressImageCards ? kDirectionNames[direction] : "");
    if (Is(name, "imageScale")) {
        DString text;
        text << static_cast<double>(imageScale);
        return text;
    }
    return TPDAUIEngineElement::GetAttribute(name);
}

void TPDAUIEngineElementProgressBar::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    // The base part is copied from an element of whatever type; when the other is not a progress
    // bar, the bar's own fields keep their values.
    const auto* o = dynamic_cast<const TPDAUIEngineElementProgressBar*>(&other);
    if (!o) return;
    value = o->value;
    minimumValue = o->minimumValue;
    maximumValue = o->maximumValue;
    direction = o->direction;
    increment = o->increment;
    imageCardsCount = o->imageCardsCount;
    imageScale = o->imageScale;
}

// Record: value, minimumValue, maximumValue, direction, increment, imageCardsCount (int32), imageScale (float).
bool TPDAUIEngineElementProgressBar::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // LoadRecord reads in this same order with no field names to go by, so a new field has to be
    // added at the same place in both.
    for (int32_t v : {value, minimumValue, maximumValue, direction, increment, imageCardsCount})
        file << static_cast<int>(v);
    file << imageScale;
    return true;
}

bool TPDAUIEngineElementProgressBar::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    for (int32_t* v : {&value, &minimumValue, &maximumValue, &direction, &increment, &imageCardsCount})
        ReadRecordInt(file, *v);
    ReadRecordScale(file, imageScale);
    // Failure is tested once, after the reads, so on false the fields may already have been
    // overwritten.
    return !RecordReadFailed(file);
}

int TPDAUIEngineElementProgressBar::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int cached = 0;
    // The paddings are recomputed before this early return, so they are refreshed even when the
    // height comes from the cache.
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    if (!engine) return -1;
    const int b = border[kStateNormal].width;
    int h = 0;
    // A card strip asks for no height of its own; the 0 still goes through LimitHeight below.
    if (direction == kProgressImageCards) {
        h = 0;
    } else if (imageBitmap && Drawable(*imageBitmap)) {
        // An image is measured without paddings or the minimumHeight floor used for text: 40
        // pixels at scale 1.5 with a border of 2 give 60 + 4 = 64.
        h = static_cast<int>(static_cast<float>(ImageSide(imageBitmap->AHeight())) * EffectiveImageScale(imageScale)) +
            2 * b;
    } else {
        h = engine->MeasureText(font, label, availableWidth, 0).cy + padding.topPixels + 2 * b + padding.bottomPixels;
        h = std::max(h, minimumHeight);
    }
    const int result = LimitHeight(*this, h);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

int TPDAUIEngineElementProgressBar::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    if (!engine) return -1;
    const int b = border[kStateNormal].width;
    int w = 0;
    if (direction == kProgressImageCards) {
        w = 0;
    } else if (imageBitmap && Drawable(*imageBitmap)) {
        w = static_cast<int>(static_cast<float>(ImageSide(imageBitmap->Width())) * EffectiveImageScale(imageScale)) +
            2 * b;
    } else {
        // The label is measured with -1 instead of a width, whereas the height is measured within
        // the available width.
        w = engine->MeasureText(font, label, -1, 0).cx + padding.leftPixels + 2 * b + padding.rightPixels;
        w = std::max(w, minimumWidth);
    }
    const int result = LimitWidth(*this, w);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

int TPDAUIEngineElementProgressBar::CurrentCard() const {
    if (imageCardsCount < 1 || imageCardsCount > kMaxCards) return -1;
    // The count check above keeps this divisor at 1 or more. With a cycle top of 100, 8 cards get
    // a width of 12, so value 50 shows card 4, and value 100 gives 8, which the clamp brings back
    // to 7, the last card.
    const int width = kCycleTop / imageCardsCount;
    return std::clamp(value / width, 0, imageCardsCount - 1);
}

void TPDAUIEngineElementProgressBar::Paint(IDC& dc, int x, int y) {
    const TRectIG E(x + left, y + top, x + left + width, y + top + height);
    const int b = border[kStateNormal].width;
    // The content uses the normal border even when another state's border is drawn, so the fill
    // does not move as the state changes.
    const TRectIG C(E.left + b + padding.leftPixels, E.top + b + padding.topPixels, E.right - b - padding.rightPixels,
                    E.bottom - b - padding.bottomPixels);
    const int W = C.right - C.left, H = C.bottom - C.top;

    // State look: focus first for the background, pressed first for the text colour.
    int look = kStateNormal;
    // Disabled is tested last in both chains, so a disabled bar that still has the focus shows the
    // focus look.
    if (IsFocused())
        look = kStateFocus;
    else if (IsPressedShown())
        look = kStatePressed;
    else if (IsHoveredShown())
        look = kStateHover;
    else if (!IsEnabledShown())
        look = kStateDisabled;
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[look]);
    background[look].Paint(dc, inner, -1);
    border[look].Paint(dc, E);
    int ink = kStateNormal;
    if (IsPressedShown())
        ink = kStatePressed;
    else if (IsHoveredShown())
        ink = kStateHover;
    else if (IsFocused())
        ink = kStateFocus;
    else if (!IsEnabledShown())
        ink = kStateDisabled;
    const TColorIG colour = foreground[ink];

    // Painting writes the limited value back to the field, even when there is no area to fill. The
    // minimum is applied last and wins if it exceeds the maximum.
    if (value > maximumValue) value = maximumValue;
    if (value < minimumValue) value = minimumValue;
    if (W <= 0 || H <= 0) return;
    TDibIG* image = imageBitmap && Drawable(*imageBitmap) ? imageBitmap : nullptr;
    const float s = EffectiveImageScale(imageScale);

    if (direction == kProgressImageCards) {
        const int card = CurrentCard();
        if (card < 0) return;
        if (image) {
            // The card is cut from a horizontal strip by the content's size taken back to image
            // pixels: with W 64 and scale 2, card 3 spans 96 to 128.
            const TRectIG source(static_cast<int>(static_cast<float>(card * W) / s), 0,
                                 static_cast<int>(static_cast<float>((card + 1) * W) / s),
                                 static_cast<int>(static_cast<float>(H) / s));
            dc.StretchDIBits(C, source, *image, IDC::kRopCopia);
        } else {
            dc.SetBrush(colour);
            dc.SetPen(colour, 1);
            dc.Rectangle(C);
        }
        return;
    }
    // No proportion without a positive maximum: the bar stays empty.
    if (maximumValue <= 0) return;
    const auto part = [this](int whole) {
        // The product is taken in 64 bits because whole times value can exceed an int. A width of
        // 200 at value 30 of 120 gives 50; a negative value gives 0.
        return std::max(0, static_cast<int>(static_cast<int64_t>(whole) * value / maximumValue));
    };
    const int imageW = image ? ImageSide(image->Width()) : 0;
    const int imageH = image ? ImageSide(image->AHeight()) : 0;
    TRectIG filled, source;
    switch (direction) {
    case kProgressLeftToRight:
        // The cap on the fill matters when the minimum exceeds the maximum, since value can then
        // lie above the maximum.
        filled = TRectIG(C.left, C.top, C.left + std::min(W, part(W)), C.bottom);
        // The source is cut by the same proportion as the fill, so the image is uncovered as the
        // value grows instead of being squeezed whole into the filled part.
        source = TRectIG(0, 0, part(imageW), imageH);
        break;
    case kProgressRightToLeft:
        filled = TRectIG(C.right - std::min(W, part(W)), C.top, C.right, C.bottom);
        // The image's right end is taken, so the uncovered part stays in place while the fill
        // grows leftwards.
        source = TRectIG(imageW - part(imageW), 0, imageW, imageH);
        break;
    case kProgressTopToBottom:
        filled = TRectIG(C.left, C.top, C.right, C.top + std::min(H, part(H)));
        source = TRectIG(0, 0, imageW, part(imageH));
        break;
    case kProgressBottomToTop: {
        int fill = std::min(H, part(H));
        // The fill grows in whole steps of increment, counted here in pixels: 47 with an increment
        // of 5 becomes 45. The test also avoids a remainder by zero.
        if (increment > 0) fill -= fill % increment;
        filled = TRectIG(C.left - 1, C.bottom - fill, C.right - 1, C.bottom);
        source = TRectIG(0, imageH - part(imageH), imageW, imageH);
        break;
    }
    default:
        // A direction outside the known ones shows just the background and border.
        return;
    }
    if (filled.right <= filled.left || filled.bottom <= filled.top) return;
    if (image) {
        // A small image can round to nothing while the fill does not: at 5 of 100, a 200 pixel bar
        // fills 10 but a 10 pixel image gives 0.
        if (source.right > source.left && source.bottom > source.top)
            dc.StretchDIBits(filled, source, *image, IDC::kRopCopia);
    } else {
        dc.SetBrush(colour);
        dc.SetPen(colour, 1);
        dc.Rectangle(filled);
    }
}

// Each tick advances the value and restarts at 0 once it leaves the range 0 to kCycleTop, whatever
// maximumValue is. With a top of 100 and an increment of 30 it runs 0, 30, 60, 90, 0.
void TPDAUIEngineElementProgressBar::OnTimer(uint32_t, uint32_t) {
    value += increment;
    if (value > kCycleTop || value < 0) value = 0;
    RequestRepaint();
}
