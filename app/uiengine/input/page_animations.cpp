// The page's attribute animations (see page_animations.h).
#include "app/uiengine/input/page_animations.h"

#include <cmath>
#include <numbers>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"

// Advances attribute animations by computing each value afresh from the time elapsed since the
// start, so a late paint does not slow them down. Add stamps the start time; Step then hands the
// entries to StepAnimation, which evaluates the curve, writes the attribute and tells whether the
// entry stays. Step walks backwards so that a removal does not shift the entries still to visit,
// and gathers layout wishes into one request after the loop.
bool TPDAUIEnginePageAnimationsManager::Step(IDC&) {
    bool relayout = false;
    for (int i = animations.Count() - 1; i >= 0; --i) {
        TAnimation* animation = animations[i];
        if (!StepAnimation(*animation)) {
            animations.Elimina(i);
        } else if (animation->relayout) {
            relayout = true;
        }
    }
    if (relayout && page) page->RequestRelayout();
    return animations.Count() > 0;
}

bool TPDAUIEnginePageAnimationsManager::StepAnimation(TAnimation& animation) {
    if (!page || animation.cancelled) return false;
    TPDAUIEngineElement* element = page->FindElementById(animation.elementId.c_str(), false);
    if (!element) return false;
    TPDAUIEngine* engine = page->engine;
    const int64_t now = engine ? engine->GetTime() : animation.startTicks;
    const int64_t elapsed = now - animation.startTicks;
    const int64_t change = int64_t(animation.endValue) - animation.startValue;
    // With duration 0 and elapsed 0 this is false, so the end value is set without any division.
    if (elapsed < animation.duration) {
        int value = 0;
        switch (animation.easing) {
        case kEasingLinear:
            // From 10 to 110 over 400 ms, after 100 ms: 10 + 100 * 100 / 400 = 35.
            value = int(animation.startValue + change * elapsed / animation.duration);
            break;
        case kEasingCubic:
            value = EaseOutCubic(float(elapsed), float(animation.startValue), float(change), float(animation.duration));
            break;
        case kEasingElastic:
            value =
                EaseOutElastic(float(elapsed), float(animation.startValue), float(change), float(animation.duration));
            break;
        default:
            break;
        }
        element->SetAttributeInt(animation.attribute.c_str(), value);
        return true;
    }
    element->SetAttributeInt(animation.attribute.c_str(), animation.endValue);
    if (engine) engine->PostEngineCommand(TPDAUIEngineCommand(page, animation.endCommand.c_str()));
    return false;
}

void TPDAUIEnginePageAnimationsManager::Add(TAnimation* animation) {
    if (!animation) return;
    if (page && page->engine) animation->startTicks = int32_t(page->engine->GetTime());
    animations.Inserta(animation);
}

// u runs from -1 to 0 as t goes from 0 to d. Halfway, with b 10 and c 100: 100 * 0.875 + 10 =
// 97.5, cut to 97.
int TPDAUIEnginePageAnimationsManager::EaseOutCubic(float t, float b, float c, float d) {
    const float u = t / d - 1.0f;
    return int(c * (u * u * u + 1.0f) + b);
}

int TPDAUIEnginePageAnimationsManager::EaseOutElastic(float t, float b, float c, float d) {
    if (t == 0.0f) return int(b);
    const float u = t / d;
    if (u == 1.0f) return int(b + c);
    const double p = std::floor(double(d) * 0.3);
    double a = c, s = p * 0.25;
    // Small changes swing with a fixed amplitude of 50 pixels.
    constexpr double kSmallChange = 50.0;
    if (std::fabs(c) <= kSmallChange) {
        a = kSmallChange;
        // The phase shift makes the swing start at b: for c = 25, asin(0.5) gives s = p / 12, and
        // 50 * sin(-pi / 6) = -25 cancels c. The limit above keeps the asin argument within -1 to
        // 1.
        s = p * (1.0 / (2.0 * std::numbers::pi)) * std::asin(double(c) * 0.02);
    }
    return int(a * std::pow(2.0, -10.0 * u) * std::sin((double(d) * u - s) * 2.0 * std::numbers::pi / p) + b + c);
}
