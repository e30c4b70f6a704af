// The slider label (see slider_label.h): the marquee's phases and painting. A sliderVelocity of 0 or below
// would divide by zero: such a label slides at once (each slide and rest takes no time).
#include "app/elements/slider_label.h"

#include <algorithm>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Draws a single line of text and moves it to and fro when it is wider than the space it has.
// Paint measures the overflow, starts or stops the element timer to suit, and asks Shift how far
// left to draw the text. Shift keeps the marquee's state in marqueePhase and phaseStart and moves
// it on by the engine's clock, so it is painting that advances the phases, while the timer just
// causes repaints. The velocity alone is kept in attributes, records and copies.
constexpr uint32_t kTimerIntervalMs = 50;
// The label is measured within this width.
constexpr int kMeasureWidth = 1024;

} // namespace

// Wrapping and ellipsis are off because the marquee shows the whole text on one line; Paint still
// adds the ellipsis flag if wordEllipsis is set later.
TPDAUIEngineElementSliderLabel::TPDAUIEngineElementSliderLabel() {
    typeName = "sliderlabel";
    timerInterval = kTimerIntervalMs;
    wordBreak = 0;
    wordEllipsis = 0;
}

void TPDAUIEngineElementSliderLabel::SetAttribute(const char* name, const char* v) {
    if (name && v && Is(name, "sliderVelocity")) {
        sliderVelocity = Int(v);
        return;
    }
    TPDAUIEngineElementLabel::SetAttribute(name, v);
}

DString TPDAUIEngineElementSliderLabel::GetAttribute(const char* name) {
    if (name && Is(name, "sliderVelocity")) return Decimal(sliderVelocity);
    return TPDAUIEngineElementLabel::GetAttribute(name);
}

void TPDAUIEngineElementSliderLabel::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementLabel::CopyFrom(other);
    // Another kind of element has no velocity to give, so this label then keeps its own. The phase
    // and its start are not copied.
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementSliderLabel*>(&other)) sliderVelocity = o->sliderVelocity;
}

// Record: the label's, then sliderVelocity (int32).
bool TPDAUIEngineElementSliderLabel::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementLabel::SaveRecord(file)) return false;
    file << static_cast<int>(sliderVelocity);
    return true;
}

bool TPDAUIEngineElementSliderLabel::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementLabel::LoadRecord(file)) return false;
    ReadRecordInt(file, sliderVelocity);
    return !RecordReadFailed(file);
}

// Expects u above 0, as Paint ensures; a negative u would give std::clamp reversed bounds. A call
// moves on by one phase at most and restarts the phase clock at now, so after a long gap the
// marquee continues with the next phase and doesn't skip several.
int TPDAUIEngineElementSliderLabel::Shift(int u, int64_t now) {
    // A phaseStart of 0 means that the marquee has not begun; the first rest then counts from the
    // timer's start, if there is one.
    if (phaseStart == 0) phaseStart = timerStartTick != 0 ? timerStartTick : now;
    const int64_t elapsed = now - phaseStart;
    const int64_t v = std::max(sliderVelocity, 0);
    // With u = 100 and a velocity of 2000, 500 ms give 500 * 100 / 2000 = 25 pixels. The product
    // is 64-bit because elapsed is. With v at 0 the full distance is returned and nothing is
    // divided.
    const auto slid = [&] { return v > 0 ? static_cast<int>(elapsed * u / v) : u; };
    switch (marqueePhase) {
    case kRestAtStart:
        // A rest lasts half a slide, so 1000 ms at the default velocity. The call that ends it
        // still returns 0, which is where the slide starts.
        if (elapsed > v / 2) {
            marqueePhase = kSlidingToEnd;
            phaseStart = now;
        }
        return 0;
    case kSlidingToEnd:
        if (elapsed > v) {
            marqueePhase = kRestAtEnd;
            phaseStart = now;
            return u;
        }
        return std::clamp(slid(), 0, u);
    case kRestAtEnd:
        if (elapsed > v / 2) {
            marqueePhase = kSlidingBack;
            phaseStart = now;
        }
        return u;
    case kSlidingBack:
        if (elapsed > v) {
            marqueePhase = kRestAtStart;
            phaseStart = now;
            return 0;
        }
        // The way back counts down from the overflow: with u = 100, 500 ms of 2000 leave the text
        // at 75. The clamp keeps it within the overflow even if the clock reads earlier than
        // phaseStart.
        return std::clamp(u - slid(), 0, u);
    default:
        return 0;
    }
}

void TPDAUIEngineElementSliderLabel::Paint(IDC& dc, int x, int y) {
    const TRectIG E(x + left, y + top, x + left + width, y + top + height);
    // The content area uses the normal border's width in every state, so the text doesn't shift
    // when the focus brings a border of another width.
    const int b = border[kStateNormal].width;
    TRectIG C(E.left + b + padding.leftPixels, E.top + b + padding.topPixels, E.right - b - padding.rightPixels,
              E.bottom - b - padding.bottomPixels);
    const int state = IsFocused() ? kStateFocus : kStateNormal;
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, E);
    if (imageBitmap && Drawable(*imageBitmap)) {
        // The image gets a square as high as the content area, less 1 pixel on each side. The text
        // starts after it: with a content height of 20 and an inner padding of 4 it moves 24
        // pixels right, which also leaves less room in the overflow test below.
        const int side = C.bottom - C.top;
        const TRectIG square(C.left + 1, C.top + 1, C.left + side - 1, C.bottom - 1);
        if (square.right > square.left && square.bottom > square.top)
            dc.StretchDIBits(square, TRectIG(0, 0, imageBitmap->Width(), imageBitmap->AHeight()), *imageBitmap,
                             IDC::kRopCopia);
        C.left += side + padding.innerPixels;
    }
    if (!engine) return;
    const int u = engine->MeasureText(font, label, kMeasureWidth, 0).cx - (C.right - C.left);
    int shift = 0;
    if (u > 0) {
        // Started before Shift is called, since Shift takes its first phase start from the timer's
        // start tick. OnTimer stops the timer while the label is hidden, and this line starts it
        // again at the next paint.
        if (timerInterval != 0 && !timerRunning) StartTimer();
        shift = Shift(u, engine->GetTime());
    } else if (timerRunning) {
        StopTimer();
    }
    if (label.IsEmpty() || C.right <= C.left || C.bottom <= C.top) return;
    dc.PushClipRect(C);
    // Only the left edge moves. In a content area 200 wide, a text of 300 has an overflow of 100,
    // and at full shift the rectangle is 300 wide, just enough for the text's end to show. The
    // clip keeps the part that has moved out from covering the image and padding.
    TRectIG text(C.left - shift, C.top, C.right, C.bottom);
    int flags = kTextVCentre | kTextSingleLine;
    if (wordEllipsis) flags |= kTextEllipsis;
    engine->DrawText(dc, font, foreground[kStateNormal], nullptr, label, text, flags, -1);
    dc.PopClipRect();
}

void TPDAUIEngineElementSliderLabel::OnTimer(uint32_t, uint32_t) {
    if (visible)
        RequestRepaint();
    else
        StopTimer();
}
