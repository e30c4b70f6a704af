// The slider box (see slider_box.h).
#include "app/elements/slider_box.h"

#include <cmath>
#include <cstdlib>

#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/border.h"

namespace {

// Shows one child of a box at a time and animates the change from one to the next. A switch keeps
// the card being left in previousIndex and the new one in layoutCardIndex; Relayout then lays the
// box out and may start the timer. Timer ticks ask for repaints, and Paint works out where both
// cards stand from the engine's clock, calling EndSlide once no distance is left. A previousIndex
// below 0 means that no slide is on, so both indices have to be set before Relayout runs. Kind,
// velocity and the same-page flag come from attributes or from a record.
struct KindName {
    int32_t kind;
    const char* text;
};
constexpr KindName kKindNames[] = {
    {TPDAUIEngineElementSliderBox::kNone, "None"},
    {TPDAUIEngineElementSliderBox::kHorizontal, "Horizontal"},
    {TPDAUIEngineElementSliderBox::kHorizontalInverted, "HorizontalInverted"},
    {TPDAUIEngineElementSliderBox::kVertical, "Vertical"},
    {TPDAUIEngineElementSliderBox::kVerticalInverted, "VerticalInverted"},
    {TPDAUIEngineElementSliderBox::kVerticalShowHide, "VerticalShowHide"},
    {TPDAUIEngineElementSliderBox::kVerticalShowHideInverted, "VerticalShowHideInverted"},
    {TPDAUIEngineElementSliderBox::kFade, "Fade"},
};
// The kinds 5 and 6 report the slide as going on with this offset until the time is up.
constexpr int kStillSliding = 9999;

} // namespace

// An index of -1 means that no card has been chosen yet; SetBounds and Paint turn it into 0. With
// a tick every 50 ms, the default slide of 500 ms gets about ten repaints.
TPDAUIEngineElementSliderBox::TPDAUIEngineElementSliderBox() {
    typeName = "sliderbox";
    timerInterval = kTimerMs;
    layoutCardIndex = -1;
}

TPDAUIEngineElementSliderBox::~TPDAUIEngineElementSliderBox() = default;

// Null and unknown texts both give -1, which is no kind, so a caller has to test the result before
// storing it, as SetAttribute does.
int32_t TPDAUIEngineElementSliderBox::KindFromText(const char* text) {
    if (!text) return -1;
    for (const KindName& k : kKindNames)
        if (DString(text) == k.text) return k.kind;
    return -1;
}

const char* TPDAUIEngineElementSliderBox::KindText(int32_t kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.text;
    return "";
}

// Every kind but the two horizontal ones gets the vertical card layout, kNone and kFade included.
// With page transitions off the velocity itself is overwritten with 0, so GetAttribute and
// SaveRecord give 0 from then on. It has to run after the kind and velocity are read, which is why
// Load and LoadRecord call it last.
void TPDAUIEngineElementSliderBox::ApplyKind() {
    layout =
        sliderKind == kHorizontal || sliderKind == kHorizontalInverted ? kLayoutCardHorizontal : kLayoutCardVertical;
    if (engine && !engine->skin.screenPageTransitionsEnabled) sliderVelocity = 0;
}

bool TPDAUIEngineElementSliderBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                        TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                        TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElementBox::Load(newEngine, newPage, newParent, node, stream);
    ApplyKind();
    return ok;
}

void TPDAUIEngineElementSliderBox::SetAttribute(const char* name, const char* value) {
    const DString n(name ? name : "");
    if (n == "sliderKind") {
        const int32_t k = KindFromText(value);
        // An unknown text keeps the kind set before. Only the kind is stored here; the matching
        // layout is set by ApplyKind.
        if (k >= 0) sliderKind = k;
        return;
    }
    if (n == "sliderVelocity") {
        // A text that doesn't start with a number gives 0, as does null, and 0 means that cards
        // change without a slide.
        sliderVelocity = value ? std::atoi(value) : 0;
        return;
    }
    if (n == "forceSlideSamePage") {
        forceSlideSamePage = value && DString(value) == "true" ? 1 : 0;
        return;
    }
    TPDAUIEngineElementBox::SetAttribute(name, value);
}

DString TPDAUIEngineElementSliderBox::GetAttribute(const char* name) {
    const DString n(name ? name : "");
    if (n == "sliderKind") return DString(KindText(sliderKind));
    if (n == "sliderVelocity") return DString(std::to_string(sliderVelocity).c_str());
    if (n == "forceSlideSamePage") return DString(forceSlideSamePage ? "true" : "false");
    return TPDAUIEngineElementBox::GetAttribute(name);
}

// LoadRecord reads the three values back in this same order after the box's own record, so a
// change to one method needs the same change in the other.
bool TPDAUIEngineElementSliderBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    file << static_cast<int>(sliderKind) << static_cast<int>(sliderVelocity) << forceSlideSamePage;
    return true;
}

bool TPDAUIEngineElementSliderBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    widgets::ReadRecordInt(file, sliderKind);
    widgets::ReadRecordInt(file, sliderVelocity);
    widgets::ReadRecordFlag(file, forceSlideSamePage);
    // A failed read returns before ApplyKind, so the layout is not derived from values that were
    // only partly read.
    if (RecordReadFailed(file)) return false;
    ApplyKind();
    return true;
}

void TPDAUIEngineElementSliderBox::SetBounds(int x, int y, int w, int h) {
    if (layoutCardIndex < 0) layoutCardIndex = 0;
    TPDAUIEngineElementBox::SetBounds(x, y, w, h);
}

void TPDAUIEngineElementSliderBox::StartAnimation() {
    SetScrolling(true);
    StartTimer();
}

// Besides stopping the timer, this clears previousIndex, which is what makes IsSliding false and
// lets Paint draw the current card alone at its resting place.
void TPDAUIEngineElementSliderBox::StopAnimation() {
    SetScrolling(false);
    StopTimer();
    previousIndex = -1;
}

void TPDAUIEngineElementSliderBox::Relayout(bool slide) {
    // Calls the box's version with unchanged bounds, just to have the layout done again for the
    // new current card.
    TPDAUIEngineElementBox::SetBounds(left, top, width, height);
    RequestRepaint();
    // A slide already under way is not restarted: the timer keeps its start tick, so a card change
    // in the middle of a slide uses only the time still left.
    if (slide && sliderKind != kNone && !timerRunning && sliderVelocity > 0) StartAnimation();
}

void TPDAUIEngineElementSliderBox::SetSelectedIndex(int index) {
    const int old = layoutCardIndex;
    previousIndex = old;
    layoutCardIndex = index;
    if (old < 0) {
        previousIndex = index;
        return;
    }
    // Choosing the current card again starts nothing unless forceSlideSamePage is set; then the
    // same card is both the leaving and the entering one.
    if (index != old || forceSlideSamePage) {
        slideBackwards = 0;
        Relayout(true);
    }
}

void TPDAUIEngineElementSliderBox::ShowNext() {
    const int n = children.Count();
    previousIndex = layoutCardIndex;
    int i = layoutCardIndex;
    // Looks at each card at most once, wrapping at the end, and skips hidden ones. With three
    // cards of which the last is hidden, a step from 1 tries 2 and settles on 0. If no other card
    // is visible the walk ends where it began, and the test after the loop returns without a
    // slide.
    for (int step = 0; step < n; ++step) {
        i = (i + 1) % n;
        if (children[i]->visible) break;
    }
    if (n == 0 || i == layoutCardIndex || !children[i]->visible) {
        previousIndex = -1;
        return;
    }
    layoutCardIndex = i;
    // With just two visible cards, the step that wraps to card 0 slides the other way, so that it
    // looks like going back and not like moving on to a third card.
    slideBackwards = CountVisibleChildren() == 2 && i == 0 ? 1 : 0;
    Relayout(true);
}

void TPDAUIEngineElementSliderBox::ShowPrevious() {
    const int n = children.Count();
    previousIndex = layoutCardIndex;
    int i = layoutCardIndex;
    for (int step = 0; step < n; ++step) {
        // Adding n before the modulo keeps the result from going negative: from card 0 of 3 it
        // gives (0 - 1 + 3) % 3 = 2.
        i = (i - 1 + n) % n;
        if (children[i]->visible) break;
    }
    if (n > 0 && children[i]->visible) layoutCardIndex = i;
    slideBackwards = 1;
    Relayout(true);
}

// The box's area includes its left and top edges but not its right and bottom ones. The point is
// passed on relative to the box. As layoutCardIndex changes when a slide begins, the entering card
// already gets the pointer during the slide, at its resting place and not where it is drawn.
TPDAUIEngineElement* TPDAUIEngineElementSliderBox::HitTest(int x, int y) {
    if (!(left <= x && x < left + GetWidth() && top <= y && y < top + GetHeight())) return nullptr;
    if (layoutCardIndex < 0 || layoutCardIndex >= children.Count()) return nullptr;
    TPDAUIEngineElement* card = children[layoutCardIndex];
    return card->visible ? card->HitTest(x - left, y - top) : nullptr;
}

void TPDAUIEngineElementSliderBox::OnTimer(uint32_t, uint32_t) {
    if (!visible) StopAnimation();
    RequestRepaint();
}

void TPDAUIEngineElementSliderBox::EndSlide() {
    StopAnimation();
    if (engine) engine->Repaint(0);
    previousIndex = -1;
}

void TPDAUIEngineElementSliderBox::PaintCard(IDC& dc, int index, int ox, int oy) {
    // An index outside the children is ignored, so callers may pass one that a removed child has
    // left behind.
    if (index < 0 || index >= children.Count()) return;
    TPDAUIEngineElement* card = children[index];
    if (card->visible) card->Paint(dc, ox, oy);
}

void TPDAUIEngineElementSliderBox::Paint(IDC& dc, int x, int y) {
    if (layoutCardIndex < 0) {
        if (children.Count() == 0) return;
        layoutCardIndex = 0;
    }
    const int w = GetWidth();
    const int h = GetHeight();
    const TRectIG outer(x + left, y + top, x + left + w, y + top + h);
    {
        TBoxScaleScope scale(*this);
        if (!ownBackgroundHidden) PaintBackground(dc, outer, nullptr, false);
    }
    if (children.Count() == 0) return;
    TBoxScaleScope scale(*this);
    const int ox = x + left;
    const int oy = y + top;
    if (previousIndex < 0) {
        PaintCard(dc, layoutCardIndex, ox, oy);
        return;
    }
    // Has to come before the division by sliderVelocity further down; a velocity of 0 shows the
    // new card at once.
    if (sliderVelocity <= 0) {
        PaintCard(dc, layoutCardIndex, ox, oy);
        StopAnimation();
        return;
    }
    const int n = children.Count();
    // Children may have gone since the slide began. The slide is dropped, and PaintCard checks the
    // current index again by itself.
    if (previousIndex >= n || layoutCardIndex >= n) {
        EndSlide();
        PaintCard(dc, layoutCardIndex, ox, oy);
        return;
    }
    const TPDAUIEngineBorder& b = border[kStateNormal];
    // W and H are the distances a card travels: the box less its normal border and padding.
    const int W = w - b.LeftWidth() - b.RightWidth() - padding.leftPixels - padding.rightPixels;
    const int H = h - b.TopWidth() - b.BottomWidth() - padding.topPixels - padding.bottomPixels;
    const int64_t now = engine ? engine->GetTime() : 0;
    // Until the timer runs no time counts as elapsed, so the leaving card is still drawn in full
    // at its resting place.
    const int64_t elapsed = timerRunning ? now - int64_t(timerStartTick) : 0;
    const int64_t remaining = int64_t(sliderVelocity) - elapsed;
    const double part = double(remaining) / double(sliderVelocity);
    int A = 0;
    dc.PushClipRect(outer);
    switch (sliderKind) {
    case kHorizontal:
    case kHorizontalInverted:
    case kVertical:
    case kVerticalInverted:
    case kFade: {
        const bool horizontal = sliderKind == kHorizontal || sliderKind == kHorizontalInverted;
        const int side = horizontal ? W : H;
        // A is the distance the entering card still has to go. With a velocity of 500, 125 ms
        // elapsed and W = 200, part is 0.75 and A is 150: for kHorizontal the leaving card is
        // drawn at -50 and the entering one at +150, side by side.
        A = remaining <= 0 ? 0 : int(std::trunc(part * side));
        if (A < 0) A = 0;
        // Forwards: kinds 1 and 3 move the leaving card towards negative coordinates.
        int sign = sliderKind == kHorizontal || sliderKind == kVertical ? -1 : 1;
        if (slideBackwards) sign = -sign;
        const int leaving = sign * (side - A);
        const int entering = -sign * A;
        if (horizontal) {
            PaintCard(dc, previousIndex, ox + leaving, oy);
            PaintCard(dc, layoutCardIndex, ox + entering, oy);
        } else {
            PaintCard(dc, previousIndex, ox, oy + leaving);
            PaintCard(dc, layoutCardIndex, ox, oy + entering);
        }
        break;
    }
    case kVerticalShowHide:
    case kVerticalShowHideInverted: {
        // D shrinks from H to 0 over the whole slide. With H = 100 and a velocity of 500, after
        // 100 ms D is 80 and the leaving card is 20 down; after 300 ms D is 40 and the entering
        // card is 40 down. The cards swap at 250 ms, when both offsets are 50.
        int D = int(std::trunc(part * H));
        if (D < 0) D = 0;
        const int down = sliderKind == kVerticalShowHide ? 1 : -1;
        if (int64_t(sliderVelocity / 2) - elapsed > 0)
            PaintCard(dc, previousIndex, ox, oy + down * (H - D));
        else
            PaintCard(dc, layoutCardIndex, ox, oy + down * D);
        A = remaining < 1 ? 0 : kStillSliding;
        break;
    }
    default:
        // This return skips the common end of the method, so the clip has to be popped here as
        // well. No card is drawn in this pass; EndSlide asks for the repaint that shows the
        // current one.
        dc.PopClipRect();
        EndSlide();
        return;
    }
    dc.PopClipRect();
    // Truncation can end the slide slightly early: with a side of 200 and a velocity of 500, 2 ms
    // left give 0.8, so A is already 0. The entering card has just been drawn at its resting
    // place.
    if (A <= 0) EndSlide();
}
