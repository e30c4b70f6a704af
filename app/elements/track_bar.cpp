// The track bar (see track_bar.h): attributes, records, measuring, painting, dragging and keys.
//
// Positions are value × length ÷ (maximumValue − minimumValue) in integer arithmetic. An empty or
// inverted range, or a track no longer than the thumb, places the thumb at the start and keeps the value at
// the minimum while dragging, so that nothing divides by zero.
#include "app/elements/track_bar.h"

#include <algorithm>
#include <cstdlib>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Turns presses, drags and arrow keys into an integer value and draws that value as a thumb
// position. OnMouseDown opens a gesture, OnMouseMove decides through dragState whether it becomes
// a drag, and OnMouseUp closes it. Drags and keys store the new value first and then go through
// Changed, which raises the command and asks for a repaint. Attributes and records store numbers
// unchecked, and Paint pulls the value into its range before it computes a position. Measuring and
// painting must agree on the row that the value text takes.
constexpr int kMinimumSide = 16;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
// The value text is measured within this width.
constexpr int kValueTextWidth = 100;
// The horizontal thumb is drawn this share of the content's height.
constexpr float kThumbHeightShare = 0.8f;

} // namespace

TPDAUIEngineElementTrackBar::TPDAUIEngineElementTrackBar() {
    typeName = "trackbar";
    border[kStateNormal].width = 0;
    border[kStateNormal].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundNone;
    foreground[kStateNormal] = TColorIG(0, 0, 255);
    // The pixel fields hold the scaled size and the Written fields the unscaled one, so both are
    // set together: at a skin scale of 1.5 the minimum is 24 pixels and 16 as written.
    minimumHeight = minimumWidth = static_cast<int>(kMinimumSide * SkinScale());
    minimumHeightWritten = minimumWidthWritten = kMinimumSide;
    padding.leftPixels = padding.topPixels = padding.rightPixels = padding.bottomPixels = 0;
    padding.leftWritten = padding.topWritten = padding.rightWritten = padding.bottomWritten = 0;
}

void TPDAUIEngineElementTrackBar::LookUpPressedImage() {
    // Cleared first, so that an empty name, a missing page or a missing cache leaves no bitmap of
    // an earlier name behind.
    imagePressed = nullptr;
    if (imagePressedName.IsEmpty() || !page) return;
    if (TPDAUIEngineResourceCache* resources = ResourceContext())
        imagePressed = resources->GetBitmap(imagePressedName.c_str());
}

bool TPDAUIEngineElementTrackBar::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                       TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                       TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    // Looked up again after the base load, because a lookup made while the page was still unset
    // leaves the pointer null.
    LookUpPressedImage();
    return ok;
}

void TPDAUIEngineElementTrackBar::SetAttribute(const char* name, const char* v) {
    if (!name || !v) return;
    if (Is(name, "value")) {
        // Stored without a check against the limits, so the attributes may come in any order:
        // value 150 set before maximumValue 200 is not cut to the default maximum of 100.
        value = Int(v);
    } else if (Is(name, "minimumValue")) {
        minimumValue = Int(v);
    } else if (Is(name, "maximumValue")) {
        maximumValue = Int(v);
    } else if (Is(name, "smallStep")) {
        smallStep = Int(v);
    } else if (Is(name, "showValueAsText")) {
        showValueAsText = Flag(v);
    } else if (Is(name, "showBackgroundPressedAsProgress")) {
        showBackgroundPressedAsProgress = Flag(v);
    } else if (Is(name, "imagePressedName")) {
        imagePressedName = v;
        // The bitmap must follow the name at once, since Paint uses only the pointer.
        LookUpPressedImage();
    } else {
        TPDAUIEngineElement::SetAttribute(name, v);
    }
}

DString TPDAUIEngineElementTrackBar::GetAttribute(const char* name) {
    if (!name) return DString();
    if (Is(name, "value")) return Decimal(value);
    if (Is(name, "minimumValue")) return Decimal(minimumValue);
    if (Is(name, "maximumValue")) return Decimal(maximumValue);
    if (Is(name, "smallStep")) return Decimal(smallStep);
    if (Is(name, "showValueAsText")) return TrueOrFalse(showValueAsText);
    if (Is(name, "showBackgroundPressedAsProgress")) return TrueOrFalse(showBackgroundPressedAsProgress);
    if (Is(name, "imagePressedName")) return imagePressedName;
    return TPDAUIEngineElement::GetAttribute(name);
}

void TPDAUIEngineElementTrackBar::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementTrackBar*>(&other);
    // An element of another type gives only its base part; the slider's own fields then stay as
    // they were.
    if (!o) return;
    value = o->value;
    minimumValue = o->minimumValue;
    maximumValue = o->maximumValue;
    smallStep = o->smallStep;
    showValueAsText = o->showValueAsText;
    showBackgroundPressedAsProgress = o->showBackgroundPressedAsProgress;
    imagePressedName = o->imagePressedName;
    // The pointer is shared with the source, not duplicated, since the bitmap belongs to the
    // cache. The press position and drag state are left out, so a copy does not take over a
    // gesture in progress.
    imagePressed = o->imagePressed;
}

// Record: value, minimumValue, maximumValue, smallStep (int32), showValueAsText,
// showBackgroundPressedAsProgress (bytes), imagePressedName (text).
bool TPDAUIEngineElementTrackBar::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // The order and widths written here must stay in step with LoadRecord, which reads the fields
    // by position alone.
    for (int32_t v : {value, minimumValue, maximumValue, smallStep})
        file << static_cast<int>(v);
    file << showValueAsText << showBackgroundPressedAsProgress << CompiledImageName(imagePressedName);
    return true;
}

bool TPDAUIEngineElementTrackBar::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    for (int32_t* v : {&value, &minimumValue, &maximumValue, &smallStep})
        ReadRecordInt(file, *v);
    ReadRecordFlag(file, showValueAsText);
    ReadRecordFlag(file, showBackgroundPressedAsProgress);
    // A failed text read ends the load before the bitmap lookup; failures of the number and flag
    // reads before it are reported by the check at the end.
    if (!ReadRecordText(file, imagePressedName)) return false;
    LookUpPressedImage();
    return !RecordReadFailed(file);
}

float TPDAUIEngineElementTrackBar::ThumbWidth() const {
    // Without a drawable thumb the width is 0, so the callers' track length becomes the full
    // length. The result stays a float to keep the scaled fraction until the callers truncate: 25
    // pixels at scale 1.5 give 37.5.
    if (!imageBitmap || !Drawable(*imageBitmap)) return 0.0f;
    return static_cast<float>(std::abs(imageBitmap->Width())) * SkinScale();
}

int TPDAUIEngineElementTrackBar::Position(int whole) const {
    const int range = Range();
    if (range <= 0) return 0;
    // The product is taken in 64 bits, as a large value times a pixel length can pass 32 bits.
    // With whole 300, value 25 and range 100 the result is 75; fractions are cut off.
    return static_cast<int>(static_cast<int64_t>(whole) * value / range);
}

int TPDAUIEngineElementTrackBar::DragThreshold() const {
    // Follows the engine's scale when there is an engine: at 1.5 the threshold is 45 pixels.
    const float e = engine ? engine->skin.scale : SkinScale();
    return static_cast<int>(e * kDragThreshold);
}

DString TPDAUIEngineElementTrackBar::ValueText() const {
    DString text;
    // Whole percent, cut and not rounded: value 1 in a range of 3 gives "33 %". Without a range
    // the text is "0 %".
    text << static_cast<int>(Range() > 0 ? static_cast<int64_t>(value) * 100 / Range() : 0) << " %";
    return text;
}

int TPDAUIEngineElementTrackBar::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    // Without an engine no text can be measured; -1 is returned and not remembered, so a later
    // call measures properly.
    if (!engine) return -1;
    const int b = border[kStateNormal].width;
    const TDibIG* back = background[kStateNormal].bitmap;
    int h = 0;
    // A drawable background image sets the height by itself, without padding; otherwise the label
    // and the padding do. An image 20 high at scale 1.5 with a border of 1 gives 32.
    if (back && Drawable(*back))
        h = static_cast<int>(static_cast<float>(std::abs(back->AHeight())) * SkinScale()) + 2 * b;
    else
        h = engine->MeasureText(font, label, availableWidth, 0).cy + padding.topPixels + 2 * b + padding.bottomPixels;
    h = std::max(h, minimumHeight);
    // Added after the minimum, so the text row comes on top of it: 32 with font size 12 and inner
    // padding 4 becomes 48. Paint moves the track down by the same amount.
    if (showValueAsText) h += static_cast<int>(font.size) + padding.innerPixels;
    if (imageBitmap && Drawable(*imageBitmap)) h = std::max(h, std::abs(imageBitmap->AHeight()));
    // The maximum is applied last and wins over the minimum, the text row and the thumb.
    const int result = std::min(h, maximumHeight);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

int TPDAUIEngineElementTrackBar::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    if (!engine) return -1;
    const int b = border[kStateNormal].width;
    const TDibIG* back = background[kStateNormal].bitmap;
    int w = 0;
    // The same choice as for the height: scaled image or label with padding. The value text adds
    // no width, because Paint shifts it to stay inside the content.
    if (back && Drawable(*back))
        w = static_cast<int>(static_cast<float>(std::abs(back->Width())) * SkinScale()) + 2 * b;
    else
        w = engine->MeasureText(font, label, -1, 0).cx + padding.leftPixels + 2 * b + padding.rightPixels;
    const int result = LimitWidth(*this, w);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

void TPDAUIEngineElementTrackBar::Paint(IDC& dc, int x, int y) {
    // The minimum is applied last, so an inverted range ends there: with minimum 50 and maximum
    // 10, a value of 30 goes to 10 and then to 50. This writes the field itself but raises no
    // command.
    if (value > maximumValue) value = maximumValue;
    if (value < minimumValue) value = minimumValue;
    TRectIG E(x + left, y + top, x + left + width, y + top + height);
    const int b = border[kStateNormal].width;
    TRectIG C(E.left + b + padding.leftPixels, E.top + b + padding.topPixels, E.right - b - padding.rightPixels,
              E.bottom - b - padding.bottomPixels);
    const bool focused = IsFocused();
    // The first matching state wins: disabled, pressed, focus, hover. When the pressed background
    // serves as the progress fill, pressing must not select it for the whole bar as well.
    int state = kStateNormal;
    if (!enabled)
        state = kStateDisabled;
    else if (pressed && !showBackgroundPressedAsProgress)
        state = kStatePressed;
    else if (focused)
        state = kStateFocus;
    else if (IsHovered())
        state = kStateHover;
    // The background is kept inside the border's area, while the border gets the full rectangle
    // and is painted after it.
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, E);
    const TColorIG colour = focused && enabled ? foreground[kStateFocus] : foreground[kStateNormal];

    // A square bar counts as vertical, which leaves out both the value text and the progress fill.
    const bool horizontal = height < width;
    const bool thumb = imageBitmap && Drawable(*imageBitmap);
    const float tw = ThumbWidth();
    if (showValueAsText && thumb && horizontal && engine) {
        const int L = static_cast<int>(static_cast<float>(C.right - C.left) - tw);
        const int position = Position(L);
        const DString text = ValueText();
        const int N = engine->MeasureText(font, text, kValueTextWidth, 0).cx;
        TRectIG r(C.left, C.top, C.left + N, C.bottom);
        // Centres the text on the thumb: position 100, text width 30 and thumb width 20 give a
        // shift of 95, so the text spans 95 to 125 around the thumb's middle at 110.
        const int shift = static_cast<int>(static_cast<float>(position - N / 2) + tw * 0.5f);
        r.left += shift;
        r.right += shift;
        // Near the ends the text is moved back without changing its width. The left edge is
        // checked last, so text wider than the content starts at the left and runs over on the
        // right.
        if (r.right > C.right) {
            r.left -= r.right - C.right;
            r.right = C.right;
        }
        if (r.left < C.left) {
            r.right += C.left - r.left;
            r.left = C.left;
        }
        engine->DrawText(dc, font, colour, nullptr, text, r, 0, -1);
        // The fill and the thumb below use what remains under the text row, hence the change to C
        // before they are drawn.
        const int drop = static_cast<int>(font.size) + padding.innerPixels;
        C.top += drop;
        E.top += drop;
    }
    const TPDAUIEngineBackground& pressedLook = background[kStatePressed];
    if (showBackgroundPressedAsProgress && pressedLook.bitmap && horizontal) {
        const int L = static_cast<int>(static_cast<float>(width) - tw);
        const int position = Position(L);
        // The look is painted over the whole content and clipped, so its image is uncovered rather
        // than squeezed. Without border and padding, width 320, thumb 20 and half the range give
        // position 150 and a clip edge at 160, the thumb's middle. The clip must be popped before
        // the thumb is drawn.
        dc.PushClipRect(TRectIG(C.left, C.top, static_cast<int>(tw * 0.5f) + position + C.left, C.bottom));
        pressedLook.Paint(dc, C, -1);
        dc.PopClipRect();
    }
    if (!thumb) return;
    const int iw = std::abs(imageBitmap->Width()), ih = std::abs(imageBitmap->AHeight());
    const int ch = C.bottom - C.top;
    if (horizontal) {
        // Centred vertically: a content height of 50 gives a thumb 40 high, from 5 to 45.
        const int J = static_cast<int>(static_cast<float>(ch) * kThumbHeightShare);
        const int L = static_cast<int>(static_cast<float>(C.right - C.left) - tw);
        const int position = Position(L);
        // The pressed image is stretched into the normal thumb's rectangle, so a press changes the
        // picture but not the size or place.
        TDibIG* drawn = pressed && imagePressed && Drawable(*imagePressed) ? imagePressed : imageBitmap;
        const TRectIG to(C.left + position, C.top + ch / 2 - J / 2, C.left + position + iw, C.top + ch / 2 - J / 2 + J);
        dc.StretchDIBits(to, TRectIG(0, 0, std::abs(drawn->Width()), std::abs(drawn->AHeight())), *drawn,
                         IDC::kRopCopia);
    } else {
        const float G = static_cast<float>(ih) * SkinScale();
        // Values grow downwards: the minimum of a range starting at 0 lies at the top, and the
        // maximum puts the thumb's lower edge at the content's bottom.
        const int position = Position(static_cast<int>(static_cast<float>(ch) - G));
        const TRectIG to(C.left, C.top + position, static_cast<int>(tw + static_cast<float>(C.left)),
                         static_cast<int>(static_cast<float>(C.top + position) + G));
        dc.StretchDIBits(to, TRectIG(0, 0, iw, ih), *imageBitmap, IDC::kRopCopia);
    }
}

void TPDAUIEngineElementTrackBar::Changed() {
    // Raised after the callers have stored the value, so a handler that reads it gets the new one.
    if (!onCommand.IsEmpty()) RaiseCommand(onCommand.c_str(), 0, 0, true, 0);
    RequestRepaint();
}

int TPDAUIEngineElementTrackBar::OnMouseDown(int x, int y, int button, int d, int e) {
    if (!enabled || button != 0) return TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
    pressed = 1;
    // Each press starts undecided, which also ends an earlier given-up state. The value does not
    // change until a drag begins.
    dragState = kDragPressed;
    pressX = x;
    pressY = y;
    RequestRepaint();
    return 0;
}

int TPDAUIEngineElementTrackBar::OnMouseMove(int x, int y, int button, int d, int e) {
    if (!enabled || !pressed) return TPDAUIEngineElement::OnMouseMove(x, y, button, d, e);
    if (dragState == kDragGivenUp) return 0;
    if (dragState == kDragPressed) {
        // Coordinates are relative to the bar. This test applies only while the gesture is
        // undecided; once dragging, the pointer may leave the bar above or below and still move
        // the value.
        if (y < -kVerticalSlack || y > height + kVerticalSlack) {
            dragState = kDragGivenUp;
            return 0;
        }
        if (std::abs(pressX - x) <= DragThreshold()) {
            RequestRepaint();
            return 0;
        }
        dragState = kDragging;
    }
    const int b = border[kStateNormal].width;
    // The same track length as the horizontal thumb in Paint: content width less the thumb width.
    const int L =
        static_cast<int>(static_cast<float>(width - 2 * b - padding.leftPixels - padding.rightPixels) - ThumbWidth());
    const int range = Range();
    if (range <= 0 || L <= 0) {
        // No range or no track to move along: the value stays at the minimum.
        value = minimumValue;
    } else {
        // The inverse of Position for a range starting at 0: on a track of 300 with range 100, x
        // 75 gives 25. Beyond the ends the result is clamped, x 400 giving 133 and then 100. The
        // positive range checked above guarantees ordered limits, which std::clamp requires.
        const int64_t v = static_cast<int64_t>(range) * (x - padding.leftPixels) / L;
        value = static_cast<int32_t>(std::clamp<int64_t>(v, minimumValue, maximumValue));
    }
    // Raised for every move of a drag, even when the value comes out the same, so handlers must
    // bear repeated calls.
    Changed();
    return 1;
}

void TPDAUIEngineElementTrackBar::OnMouseUp(int x, int y, int button, bool& handled) {
    if (!enabled || !pressed) {
        TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
        return;
    }
    handled = true;
    pressed = 0;
    // Only the vertical distance counts, so a finished horizontal drag raises the command once
    // more on release. At scale 1, 29 pixels raise it and 30 do not.
    if (std::abs(pressY - y) < DragThreshold()) {
        if (!onCommand.IsEmpty()) RaiseCommand(onCommand.c_str(), 0, 0, true, 0);
    }
    RequestRepaint();
}

void TPDAUIEngineElementTrackBar::OnKeyDown(int key, bool& handled, bool&) {
    if (!enabled) return;
    if (key == kKeyLeft) {
        // The step is computed in 64 bits and cut to the int32 range before the limit applies, so
        // a huge smallStep cannot wrap around. To the right, 95 plus 10 stops at 100.
        value = std::max(minimumValue, static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t(value) - smallStep)));
    } else if (key == kKeyRight) {
        value = std::min(maximumValue, static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t(value) + smallStep)));
    } else {
        return;
    }
    // The key counts as handled at the end of the range too, and the command is raised there
    // although the value stays put.
    handled = true;
    Changed();
}
