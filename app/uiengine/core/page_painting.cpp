// The UI engine's painting of the screen (see engine.h): the visible part of the page stack bottom to top
// into the double buffer of dc, the dimming under dialogs, the transition snapshots, the cached background
// behind menu pages, and the long-press, touch and wait overlays; also the OpenGL question and the
// screenshot. The window engine begins the paint on its window, calls Paint and copies the buffer out.
#include <algorithm>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "base/file_name.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"
#include "settings/typed_settings.h"

namespace {

// The dimming laid over the pages below a dialog: this colour at this alpha (0-255).
const TColorIG kDimColour(10, 10, 10);
constexpr int kDimAlpha = 128;
// Logged when the page in front of the cached background moved: the cache is taken again.
constexpr char kBackgroundCacheDropped[] = "AAAAAAAAAAAAAAAAA";
// The long-press strip: square cells of this side, the last cell's number, and the cell shown for a
// press that has lasted half the long-press time (the animation runs at twice the press's pace).
constexpr int kLongPressCell = 64;
constexpr int kLongPressLastFrame = 9;
// Touch overlay crosses: half-sizes and colours of the older points and of the newest one.
constexpr int kTouchHalfSize = 10;
constexpr int kLastTouchHalfSize = 20;
const TColorIG kTouchColour(255, 126, 126);
const TColorIG kLastTouchColour(255, 0, 0);
// The pen selected between the two eyes of a double stereoscopic frame.
const TColorIG kStereoPenColour(255, 128, 128);
// Side of the drawn wait symbol at scale 1, used when the skin has no "commonSandClock".
constexpr double kWaitSquareSide = 32.0;
constexpr char kSandClockBitmap[] = "commonSandClock";

bool SameRect(const TRectIG& a, const TRectIG& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsEmptyRect(const TRectIG& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Draws the page's transition snapshot (source onto destination at the page's alpha).
void DrawTransitionSnapshot(IDC& dc, TPDAUIEngineElementPage& page) {
    TAdvStetchDIBitsData options;
    options.flags = TAdvStetchDIBitsData::kAlpha;
    options.alpha = page.transitionAlpha;
    dc.StretchDIBits_Adv(page.transitionDestination, page.transitionSource, *page.transitionSnapshot, &options);
}

} // namespace

void TPDAUIEngine::Paint() {
    if (repaintSuspended && paintCalls > 1) return;
    ++paintCalls;
    insidePaint = 1;
    if (dc.IsStereo3DDouble()) {
        // The first pass is the left eye; the right eye follows with its own pass below.
        dc.Stereo3DPrepareLeft();
        PaintPages();
        dc.SetPen(kStereoPenColour, 1);
        dc.Stereo3DPrepareRight();
    }
    PaintPages();
    // A held pointer keeps the timer's long presses and repeats going even when painting starves it.
    constexpr int64_t kStaleTimerMs = 400;
    if (pointerDown && lastTimerTime + kStaleTimerMs < lastPaintTime) OnTimer();
    insidePaint = 0;
}

void TPDAUIEngine::PaintPages() {
    if (waitCursorRequested) {
        // Only the symbol, over whatever the buffer holds.
        PaintWaitSymbol(dc);
        waitCursorShown = 1;
        return;
    }
    waitCursorShown = 0;
    lastPaintTime = GetTime();
    const int count = pages.Count();
    if (count > 0) PaintPageRange();
    if (backgroundCacheOn && !backgroundSnapshot) {
        auto snapshot = std::make_unique<TDibIG>();
        if (dc.SavePaintDBuffer(*snapshot, true, 0)) backgroundSnapshot = std::move(snapshot);
    }
    ++paintPagesCount;
    PaintLongPressOverlay(dc);
    PaintTouchOverlay(dc);
}

void TPDAUIEngine::PaintPageRange() {
    const int count = pages.Count();
    // From the topmost visible full-screen page up to the topmost visible page that is not closing.
    int first = 0, top = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (pages[i]->fullScreen && pages[i]->visible && pages[i]->shown) {
            first = i;
            break;
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        if (pages[i]->visible && !pages[i]->closing) {
            top = i;
            break;
        }
    }
    if (first > top) first = top;
    // A page sliding or fading in uncovers the page below it.
    if (skin.screenPageTransitionsEnabled && pages[top]->transitionSnapshot) first = std::max(top - 1, 0);

    if (backgroundCacheOn) {
        TPDAUIEngineElementPage* front = pages[top];
        const TRectIG now = front->GetPaintRect();
        if (!IsEmptyRect(front->screenRect) && !SameRect(now, front->screenRect)) {
            backgroundSnapshot.reset();
            DebugLog(kBackgroundCacheDropped, 0);
        }
        if (backgroundSnapshot) {
            first = top;
            for (int i = top; i >= 0; --i) {
                if (pages[i]->backgroundCache) {
                    first = i;
                    break;
                }
            }
            const int w = backgroundSnapshot->Width();
            const int h = backgroundSnapshot->AHeight(); // a top-down bitmap has a negative height
            dc.StretchDIBits(TRectIG(0, 0, w, h), TRectIG(0, 0, w, h), *backgroundSnapshot, IDC::kRopCopia);
        }
    }

    DString line("Paint from ");
    line << first << " to " << top;
    DebugLog(line.c_str(), 0);

    bool dimmed = false;
    for (int i = first; i <= top && i < pages.Count(); ++i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (!page->closing && (page->rebuildRequested || page->IsOutOfDate())) page->Reload();
        if (i == top) {
            if (!page->shown && i != 0) continue;
            if (page->transitionSnapshot) {
                DrawTransitionSnapshot(dc, *page);
            } else {
                page->Paint(dc, 0, 0);
                page->repaintElement = nullptr;
                // Popups are placed in screen coordinates, above their page, oldest first.
                for (int p = 0; p < page->popups.Count(); ++p)
                    page->popups[p]->Paint(dc, 0, 0);
            }
            page->lastPaintTime = int32_t(GetTime());
            continue;
        }
        if (page->shown && page->visible) page->Paint(dc, 0, 0);
        if (page->transitionSnapshot) {
            DrawTransitionSnapshot(dc, *page);
        } else if (!pages[i + 1]->avoidPreviousPageBackgroundEffect && !dimmed) {
            dc.SetBrush(kDimColour);
            dc.RectangleA(TRectIG(0, 0, skin.width, skin.height), kDimAlpha);
            dimmed = true;
        }
    }
}

void TPDAUIEngine::PaintLongPressOverlay(IDC& target) {
    if (!longPressShown || longPressTime <= 0) return;
    TDibIG* strip = resources.GetBitmap(skin.commonContextMenuAnimation.c_str());
    if (!strip) return;
    const int64_t d = 2 * (GetTime() - longPressStart);
    int frame = kLongPressLastFrame;
    if (d <= longPressTime)
        frame =
            std::clamp(int(double(d) / double(longPressTime) * double(kLongPressLastFrame)), 0, kLongPressLastFrame);
    const TRectIG source(kLongPressCell * frame, 0, kLongPressCell * (frame + 1), kLongPressCell);
    const float s = skin.scale;
    const int half = int(s * -32.0f);
    const int side = kLongPressCell;
    const TRectIG destination(pointerX + half, pointerY + half, int(float(pointerX) + float(side) * s) + half,
                              int(float(pointerY) + float(side) * s) + half);
    target.StretchDIBits(destination, source, *strip, IDC::kRopCopia);
}

void TPDAUIEngine::PaintTouchOverlay(IDC& target) {
    if (!touchOverlaySetting || !bool(*touchOverlaySetting)) return;
    const int n = touchPoints.Count();
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        const int s = last ? kLastTouchHalfSize : kTouchHalfSize;
        const TTouchPoint& p = *touchPoints[i];
        target.SetPen(last ? kLastTouchColour : kTouchColour, 1);
        target.Line(p.x - s, p.y, p.x + s, p.y);
        target.Line(p.x, p.y - s, p.x, p.y + s);
    }
}

void TPDAUIEngine::PaintWaitSymbol(IDC& target) {
    const float s = skin.scale;
    target.screen_scale = s;
    const TRectIG client = target.GetClientRect();
    const int cx = (client.left + client.right) / 2;
    const int cy = (client.top + client.bottom) / 2;
    if (TDibIG* clock = resources.GetBitmap(kSandClockBitmap)) {
        const int w = int(float(clock->Width()) * s);
        const int h = int(float(clock->AHeight()) * s);
        const TRectIG destination(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
        target.StretchDIBits(destination, TRectIG(0, 0, clock->Width(), clock->AHeight()), *clock, IDC::kRopCopia);
        return;
    }
    const int side = int(kWaitSquareSide * double(s));
    const TRectIG square(cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side);
    target.SetBrush(TColoresIG::F_White());
    target.Rectangle(square);
    target.SetPen(TColoresIG::F_Black(), 1);
    target.Rectangle_Vacio(TRectIG(square.left, square.top, square.right - 1, square.bottom - 1));
}

void TPDAUIEngine::ShowWaitCursor(bool show, int) {
    // The first frames are not interrupted: the indicator waits until the program has painted a few times.
    constexpr int kPaintsBeforeWaitCursor = 8;
    if (insidePaint || paintPagesCount < kPaintsBeforeWaitCursor) return;
    if (show) {
        if (waitCursorShown) return;
        waitCursorRequested = 1;
        Repaint(2);
        waitCursorRequested = 0;
        waitCursorShown = 1;
    } else if (waitCursorShown) {
        Repaint(0);
    }
}

bool TPDAUIEngine::IsOpenGlRequired() {
    for (int i = pages.Count() - 1; i >= 0; --i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (!page->shown || !page->visible || page->closing) continue;
        const int answer = page->RequiresOpenGL();
        if (answer > 0) return true;
        if (answer < 0) return false;
        if (page->fullScreen) break;
    }
    return skin.openGlSetting && bool(*skin.openGlSetting);
}

bool TPDAUIEngine::SaveScreenshot(const char* fileName, int) {
    if (!fileName || !*fileName) return false;
    Repaint(1);
    // The buffer as it is, without going through 24 bits first: the file keeps the screen's own pixels.
    // A frame painted by OpenGL is read from its surface.
    constexpr int kReadOpenGlSurface = 2;
    TDibIGformat image;
    if (!dc.SavePaintDBuffer(image, false, IsOpenGlRequired() ? kReadOpenGlSurface : 0)) return false;
    DString error;
    return image.Guarda(TStringNomFitx(fileName), error);
}
