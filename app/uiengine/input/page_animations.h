// TPDAUIEnginePageAnimationsManager: the running attribute animations of one page. Each moves a whole-number
// attribute of an element of the page from a start value to an end value over a duration (linear, cubic or
// elastic) and posts a command when it ends. The page steps the list on every paint and counts as animating
// while it is not empty. Embedded in its page; UI thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"

class IDC;
class TPDAUIEngineElementPage;

class TPDAUIEnginePageAnimationsManager {
public:
    // Curves of an animation.
    enum Easing : int32_t {
        kEasingLinear = 0,
        kEasingCubic = 1,   // cubic ease-out
        kEasingElastic = 2, // elastic ease-out
    };

    struct TAnimation {
        int32_t cancelled = 0; // non-zero: ends at its next step without touching the element
        DString elementId;     // looked up in the page on every step
        DString attribute;     // receives the value
        int32_t startValue = 0;
        int32_t endValue = 0;
        int32_t duration = 0;   // ms
        int32_t startTicks = 0; // engine time when it started
        bool relayout = false;  // the page is laid out again after each step
        DString endCommand;     // posted when the animation ends
        int32_t easing = kEasingLinear;
    };

    explicit TPDAUIEnginePageAnimationsManager(TPDAUIEngineElementPage* page) : page(page) {}
    TPDAUIEnginePageAnimationsManager(const TPDAUIEnginePageAnimationsManager&) = delete;
    TPDAUIEnginePageAnimationsManager& operator=(const TPDAUIEnginePageAnimationsManager&) = delete;

    // Moves every animation to its value at the engine's time and removes those that ended; asks the page
    // for a layout when a running one wants it. True while animations remain.
    bool Step(IDC& dc);
    // One animation: true while it runs, false when it ended (its element is gone, it was cancelled, or its
    // duration passed: then the end value is set and its command posted).
    bool StepAnimation(TAnimation& animation);
    // Appends an animation that starts now (engine time); the manager owns it.
    void Add(TAnimation* animation);
    int Count() const { return animations.Count(); }

    static int EaseOutCubic(float t, float b, float c, float d);
    static int EaseOutElastic(float t, float b, float c, float d);

private:
    TPDAUIEngineElementPage* page;                // the owner
    VectorP<TAnimation> animations{10, 10, true}; // owned
};
