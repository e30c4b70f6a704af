// The opening and closing transitions of the page stack (see engine.h). A transition takes a picture of the
// screen before and after, hands the two pictures to the pages involved and repaints as fast as painting
// allows while it moves them: the slide brings the new page in from a quarter of the screen to the right
// while the old one moves a quarter to the left and fades out, the fade blends the new page in over the
// dimmed old screen. Both last kTransitionMs of engine time less the head start of one frame; the
// pictures live only while the transition runs.
#include <algorithm>
#include <memory>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/imagen.h"

namespace {

// Length of a transition in engine milliseconds, and the head start of one frame: the first frame already
// shows some movement.
constexpr int64_t kTransitionMs = 175;
constexpr int64_t kHeadStartMs = 16;
// The old screen under a page fading in is dimmed with this colour at this alpha.
constexpr TColorIG kFadeDimColour(10, 10, 10);
constexpr int kFadeDimAlpha = 127;

// Whole-screen pictures drawn for a transition, 24 bits per pixel.
struct ScreenPicture {
    TDibIG bitmap;
    bool ok = false;
};

// What the screen shows now; a black picture when nothing was painted yet.
void TakeScreen(IDC& dc, int w, int h, ScreenPicture& out) {
    out.ok = dc.SavePaintDBuffer(out.bitmap, true, 0) && out.bitmap.Width() == w && out.bitmap.AHeight() == h;
    if (!out.ok) out.ok = out.bitmap.Crea(w, -h, 24);
}

// A picture of one page painted alone, over the dimmed old screen when one is given.
bool PaintAlone(TPDAUIEngineElementPage& page, int w, int h, TDibIG* dimmedBehind, ScreenPicture& out) {
    TDibIGrasterizable canvas;
    if (!canvas.Crea(w, h)) return false;
    IDCdir context;
    context.BeginPaint(canvas);
    const TRectIG full(0, 0, w, h);
    if (dimmedBehind) {
        context.StretchDIBits(full, full, *dimmedBehind, IDC::kRopCopia);
        context.SetBrush(kFadeDimColour);
        const TPointIG corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        context.AlphaBlend_Polygon_i(corners, 4, kFadeDimAlpha);
    }
    page.Paint(context, 0, 0);
    context.EndPaint();
    canvas.ConvertDIB_Bits(24, out.bitmap);
    out.ok = out.bitmap.Width() == w;
    return out.ok;
}

void Show(TPDAUIEngineElementPage* page, TDibIG* picture, int alpha, const TRectIG& source,
          const TRectIG& destination) {
    page->transitionSnapshot = picture;
    page->transitionAlpha = alpha;
    page->transitionSource = source;
    page->transitionDestination = destination;
}

void Forget(TPDAUIEngineElementPage* page) {
    page->transitionSnapshot = nullptr;
    page->transitionAlpha = 255;
    page->transitionSource = page->transitionDestination = TRectIG(0, 0, 0, 0);
}

} // namespace

bool TPDAUIEngine::TransitionWanted(const TPDAUIEngineElementPage* page) const {
    return skin.screenPageTransitionsEnabled && pages.Count() > 1 && page->transition != kTransitionNone &&
           skin.width > 0 && skin.height > 0;
}

void TPDAUIEngine::RunOpeningTransition(TPDAUIEngineElementPage* page) {
    TPDAUIEngineElementPage* below = pages[pages.Count() - 2];
    const int w = skin.width, h = skin.height;
    const TRectIG full(0, 0, w, h);
    ScreenPicture oldScreen, newScreen;
    TakeScreen(dc, w, h, oldScreen);
    const bool fade = page->transition == kTransitionFade;
    if (!oldScreen.ok || !PaintAlone(*page, w, h, fade ? &oldScreen.bitmap : nullptr, newScreen)) return;
    const int64_t t0 = GetTime();
    if (!fade) {
        const int q = w / 4;
        Show(below, &oldScreen.bitmap, 255, full, full);
        Show(page, &newScreen.bitmap, 255, full, TRectIG(q, 0, q + w, h));
        while (page->transitionDestination.left > 0) {
            const int64_t t = GetTime() - t0 + kHeadStartMs;
            const int left = int(std::max<int64_t>(0, q - t * q / kTransitionMs));
            const int alpha = int(std::clamp<int64_t>(t * 255 / kTransitionMs, 0, 255));
            page->transitionDestination = TRectIG(left, 0, left + w, h);
            page->transitionAlpha = alpha;
            below->transitionDestination = TRectIG(left - q, 0, left + w - q, h);
            below->transitionAlpha = 255 - alpha;
            Repaint(1);
        }
    } else {
        Show(page, &newScreen.bitmap, 0, full, full);
        while (page->transitionAlpha < 255) {
            page->transitionAlpha = int(std::min<int64_t>(255, (GetTime() - t0 + kHeadStartMs) * 255 / kTransitionMs));
            Repaint(1);
        }
    }
    Forget(page);
    Forget(below);
}

void TPDAUIEngine::RunClosingTransition(TPDAUIEngineElementPage* page) {
    TPDAUIEngineElementPage* below = pages[pages.Count() - 2];
    const int w = skin.width, h = skin.height;
    const TRectIG full(0, 0, w, h);
    // The page is painted while it leaves, even though it asked to close.
    page->closing = 0;
    ScreenPicture closingScreen, uncovered;
    TakeScreen(dc, w, h, closingScreen);
    const bool fade = page->transition == kTransitionFade;
    if (closingScreen.ok && PaintAlone(*below, w, h, nullptr, uncovered)) {
        const int64_t t0 = GetTime();
        if (!fade) {
            const int q = w / 4;
            Show(below, &uncovered.bitmap, 255, full, TRectIG(-w, 0, 0, h));
            Show(page, &closingScreen.bitmap, 255, full, full);
            while (page->transitionDestination.left < q) {
                const int64_t t = GetTime() - t0 + kHeadStartMs;
                const int left = int(std::min<int64_t>(w, t * q / kTransitionMs));
                page->transitionDestination = TRectIG(left, 0, left + w, h);
                page->transitionAlpha = int(std::max<int64_t>(0, 255 - t * 255 / kTransitionMs));
                below->transitionDestination = TRectIG(left - q, 0, left + w - q, h);
                Repaint(1);
            }
        } else {
            Show(page, &closingScreen.bitmap, 255, full, full);
            // The page below shows undimmed while this one fades out.
            const uint8_t avoided = page->avoidPreviousPageBackgroundEffect;
            page->avoidPreviousPageBackgroundEffect = 1;
            while (page->transitionAlpha > 0) {
                page->transitionAlpha =
                    int(std::max<int64_t>(0, 255 - (GetTime() - t0 + kHeadStartMs) * 255 / kTransitionMs));
                Repaint(1);
            }
            page->avoidPreviousPageBackgroundEffect = avoided;
        }
        Forget(page);
        Forget(below);
    }
    page->closing = 1;
}
