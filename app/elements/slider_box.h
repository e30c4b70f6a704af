// TPDAUIEngineElementSliderBox (tag "sliderbox"): a card container that shows one child at a time (the
// current card, the box's layoutCardIndex) and moves between cards with a timed slide. Pages switch cards by
// index or step to the next or previous visible card; at rest only the current card is painted and only it
// receives the pointer. Owned by its parent box; UI thread only.
//
// A slide lasts sliderVelocity ms from the moment the element timer starts; every paint in between places
// the leaving and the entering card by the time left, so the motion follows the engine's clock and not the
// number of ticks.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/box.h"
#include "base/dstring.h"

class TPDAUIEngineElementSliderBox : public TPDAUIEngineElementBox {
public:
    // The slide kinds, as the attribute "sliderKind" names them.
    enum Kind : int32_t {
        kNone = 0,
        kHorizontal = 1,               // leaving card to the left, entering card from the right
        kHorizontalInverted = 2,       // leaving card to the right, entering card from the left
        kVertical = 3,                 // leaving card up, entering card from below
        kVerticalInverted = 4,         // leaving card down, entering card from above
        kVerticalShowHide = 5,         // leaving card sinks half-way, then the entering card rises
        kVerticalShowHideInverted = 6, // leaving card rises half-way, then the entering card sinks
        kFade = 7,                     // moves as kVerticalInverted
    };
    static constexpr int32_t kDefaultVelocityMs = 500;
    static constexpr uint32_t kTimerMs = 50;

    TPDAUIEngineElementSliderBox();
    ~TPDAUIEngineElementSliderBox() override;

    // The box's load, then the card layout of the kind and, with page transitions off in the skin, no
    // animation.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // A current index below 0 becomes 0; then the box's card layout.
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;
    // Only the current card, when visible, is hit.
    TPDAUIEngineElement* HitTest(int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // Stops the slide when the box is no longer visible; repaints.
    void OnTimer(uint32_t interval, uint32_t now) override;
    // The box record, then sliderKind, sliderVelocity and forceSlideSamePage.
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    virtual void StartAnimation();
    virtual void StopAnimation();

    // Makes index the current card; the slide runs when the index changed (or forceSlideSamePage).
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return layoutCardIndex; }
    // Steps to the next (previous) visible card, wrapping around.
    void ShowNext();
    void ShowPrevious();
    // The kind of a "sliderKind" text; -1 for an unknown text. And the text of a kind.
    static int32_t KindFromText(const char* text);
    static const char* KindText(int32_t kind);
    bool IsSliding() const { return previousIndex >= 0; }

    int32_t previousIndex = -1;
    int32_t sliderVelocity = kDefaultVelocityMs;
    int32_t sliderKind = kHorizontal;
    uint8_t slideBackwards = 0;
    uint8_t forceSlideSamePage = 0;

private:
    // The card layout of the kind, and no animation when the skin turns page transitions off.
    void ApplyKind();
    // Lays out again, repaints and starts the slide when one is wanted.
    void Relayout(bool slide);
    void EndSlide();
    void PaintCard(IDC& dc, int index, int ox, int oy);
};
