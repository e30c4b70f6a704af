// The vertical scroll bar's model: attributes, modes, presses, drags, flings, keys, the wheel and its
// settings record (see vscrollbar.h).
//
// Settings record, after the owner's record (values little-endian):
//   trackVisible u8 | timerInterval u32 | smoothScroll u8 | autoScroll u8 | configured mode i8 |
//   forId text | autoScrollPixelsPerSecond i32 | avoidMarginRescale u8 | shadowMode i32 | showFloating u8 |
//   foreground colour u32 | background record
// Background record: kind u8 | colour u32 | image text (".bmp" stored as ".qbmp") | alpha u8 |
//   sourceLeft, sourceTop, sourceWidth, sourceHeight, capSize i32 | colour2 u32 | colour3 u32 |
//   splitPercent i32
// A text is a u16 length, the characters and a terminating 0.
#include "app/elements/vscrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"
#include "base/byte_order.h"

namespace {

constexpr const char* kModeWords[] = {"auto",    "default",  "simple", "simpleupdown",
                                      "iscroll", "iscroll3", "images", "defaultSimpleTrackBar"};
constexpr int kModeCount = 8;
constexpr const char* kShadowWords[] = {"none", "black", "white"};

constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
// A finger must move further than this before the content follows it.
constexpr int kDragThreshold = 15;
// A release counts as a flick only after a press of at most this long.
constexpr uint32_t kFlickPressMs = 500;
// A flick is only a snap when the finger rested longer than this before the release.
constexpr uint32_t kFlickRestMs = 250;
// Below this speed (1/10000 pixel per ms) a flick snaps.
constexpr int kSnapSpeed = 500;
// Shorter flicks than this (times the engine scale) turn a page, longer ones run to the end.
constexpr float kPageFlickDistance = 140.0f;
constexpr int kPageFlickSpeed = 4000;
constexpr int kEndFlickSpeed = 10000;
constexpr int kSnapVelocity = 10;
// A page flick stops this much short of a whole view.
constexpr int kPageFlickOverlap = 60;
// Held big arrows speed up after these many ms; one step every 150 ms.
constexpr int kHoldFaster = 2000;
constexpr int kHoldFastest = 5000;
constexpr int kHoldStepMs = 150;
// The thumb is never shorter than this (times the skin scale).
constexpr float kMinimumThumb = 20.0f;
constexpr int kTouchTimerInterval = 50;
constexpr uint32_t kDefaultTimerInterval = 40;
constexpr int kDefaultMinimumWidth = 16;
// Commands of arrow holds begin with this.
constexpr char kScrollCommandPrefix[] = "scroll";
constexpr char kScrollDown[] = "scrollDown";
// Texts longer than this do not fit the record's length field.
constexpr size_t kTextMax = 0xFFFF;

bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

int WordIndex(const char* word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (Is(word, words[i])) return i;
    return -1;
}

float SkinScale() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s ? s->scale : 1.0f;
}

// ---- Record values

void PutU8(TFicheroZVK& f, uint8_t v) {
    f.GuardaBytes(&v, 1);
}
void PutU32(TFicheroZVK& f, uint32_t v) {
    uint8_t b[4];
    StoreLE32(b, v);
    f.GuardaBytes(b, 4);
}
void PutText(TFicheroZVK& f, const char* text) {
    const size_t n = std::min(std::strlen(text), kTextMax);
    uint8_t b[2];
    StoreLE16(b, uint16_t(n));
    f.GuardaBytes(b, 2);
    f.GuardaBytes(text, int32_t(n));
    PutU8(f, 0);
}

bool GetU8(TFicheroZVK& f, uint8_t& v) {
    return f.LeeBytes(&v, 1);
}
bool GetU32(TFicheroZVK& f, uint32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = LoadLE32(b);
    return true;
}
bool GetI32(TFicheroZVK& f, int32_t& v) {
    uint32_t u = 0;
    if (!GetU32(f, u)) return false;
    v = int32_t(u);
    return true;
}
bool GetText(TFicheroZVK& f, DString& text) {
    uint8_t b[2];
    if (!f.LeeBytes(b, 2)) return false;
    const int32_t n = LoadLE16(b);
    std::string s(size_t(n) + 1, '\0');
    if (!f.LeeBytes(s.data(), n + 1)) return false;
    s.resize(size_t(n));
    text = s.c_str();
    return true;
}

// Bitmaps of compiled skins are stored in the skin's own format.
DString StoredImageName(const DString& name) {
    std::string s(name.c_str());
    const size_t at = s.rfind(".bmp");
    if (at != std::string::npos && at + 4 == s.size()) s.replace(at, 4, ".qbmp");
    return DString(s.c_str());
}

void PutBackground(TFicheroZVK& f, const TPDAUIEngineBackground& bg) {
    PutU8(f, uint8_t(bg.kind));
    PutU32(f, bg.colour.col);
    PutText(f, StoredImageName(bg.image).c_str());
    PutU8(f, uint8_t(bg.alpha));
    for (int32_t v : {bg.sourceLeft, bg.sourceTop, bg.sourceWidth, bg.sourceHeight, bg.capSize})
        PutU32(f, uint32_t(v));
    PutU32(f, bg.colour2.col);
    PutU32(f, bg.colour3.col);
    PutU32(f, uint32_t(bg.splitPercent));
}

bool GetBackground(TFicheroZVK& f, TPDAUIEngineBackground& bg) {
    uint8_t kind = 0, alpha = 0;
    bool ok = GetU8(f, kind) && GetU32(f, bg.colour.col) && GetText(f, bg.image) && GetU8(f, alpha);
    for (int32_t* v : {&bg.sourceLeft, &bg.sourceTop, &bg.sourceWidth, &bg.sourceHeight, &bg.capSize})
        ok = ok && GetI32(f, *v);
    ok = ok && GetU32(f, bg.colour2.col) && GetU32(f, bg.colour3.col) && GetI32(f, bg.splitPercent);
    bg.kind = kind <= kBackgroundSplit ? int32_t(kind) : int32_t(kBackgroundNone);
    bg.alpha = alpha;
    bg.bitmap = nullptr;
    return ok;
}

} // namespace

TPDAUIEngineElementVScrollBar::TPDAUIEngineElementVScrollBar() {
    typeName = "vscrollbar";
    timerInterval = kDefaultTimerInterval;
    minimumWidth = minimumWidthWritten = kDefaultMinimumWidth;
    minimumWidthUnit = kSizePixels;
    isFocusable = 0;
    border[kStateFocus].width = 1;
    border[kStateFocus].style = kBorderSolid;
}

bool TPDAUIEngineElementVScrollBar::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                         TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                         TFicheroZVK* stream) {
    if (!TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream)) return false;
    if (engine && onCommandSound.IsEmpty()) onCommandSound = engine->skin.soundClick;
    effectiveMode = mode;
    if (mode == kScrollModeAuto) {
        const bool mouse = engine && (engine->HasHardwareMouse() || engine->HasHardwareMouseTouchScreen());
        effectiveMode = mouse ? kScrollModeSimpleUpDown : kScrollModeSimple;
    }
    switch (effectiveMode) {
    case kScrollModeSimple:
    case kScrollModeSimpleUpDown:
        isFocusable = 1;
        break;
    case kScrollModeIScroll:
    case kScrollModeIScroll3:
        isFocusable = 1;
        timerInterval = kTouchTimerInterval;
        break;
    default:
        isFocusable = 0;
        break;
    }
    return true;
}

// ---- Attributes

void TPDAUIEngineElementVScrollBar::SetAttribute(const char* name, const char* value) {
    if (!name || !value) return;
    const bool flag = Is(value, "true");
    if (Is(name, "showTrackBar") || Is(name, "scrollTrackVisible")) {
        trackVisible = flag;
    } else if (Is(name, "autoScroll")) {
        autoScroll = flag;
    } else if (Is(name, "scrollmode")) {
        const int i = WordIndex(value, kModeWords, kModeCount);
        if (i >= 0) mode = i;
    } else if (Is(name, "forId")) {
        forId = value;
    } else if (Is(name, "autoScrollPixelsPerSecond")) {
        autoScrollPixelsPerSecond = int32_t(std::strtol(value, nullptr, 10));
    } else if (Is(name, "iscrollShadowMode")) {
        const int i = WordIndex(value, kShadowWords, 3);
        if (i >= 0) shadowMode = i;
    } else if (Is(name, "scrollShowFloating")) {
        showFloating = flag;
    } else if (Is(name, "scrollTimeout")) {
        timerInterval = uint32_t(std::strtoul(value, nullptr, 10));
    } else if (Is(name, "smothScroll")) {
        smoothScroll = flag;
    } else if (Is(name, "scrollMargin") || Is(name, "scrollMarginTop") || Is(name, "scrollMarginLeft") ||
               Is(name, "scrollMarginRight") || Is(name, "scrollMarginBottom")) {
        const int32_t v = int32_t(float(std::strtol(value, nullptr, 10)) * SkinScale());
        const char* side = name + 12; // after "scrollMargin"
        TPDAUIEngineMargin& m = margin;
        if (!*side || Is(side, "Left")) m.leftPixels = m.leftWritten = v;
        if (!*side || Is(side, "Top")) m.topPixels = m.topWritten = v;
        if (!*side || Is(side, "Right")) m.rightPixels = m.rightWritten = v;
        if (!*side || Is(side, "Bottom")) m.bottomPixels = m.bottomWritten = v;
    } else if (Is(name, "scrollAvoidMarginRescale")) {
        avoidMarginRescale = flag;
    } else if (Is(name, "scrollForeground")) {
        TPDAUIEngineElement::SetAttribute("foreground", value);
    } else if (Is(name, "scrollBackground")) {
        TPDAUIEngineElement::SetAttribute("background", value);
    } else {
        TPDAUIEngineElement::SetAttribute(name, value);
    }
}

DString TPDAUIEngineElementVScrollBar::GetAttribute(const char* name) {
    DString out;
    if (!name) return out;
    auto flag = [](bool v) { return DString(v ? "true" : "false"); };
    if (Is(name, "showTrackBar")) return flag(trackVisible);
    if (Is(name, "autoScroll")) return flag(autoScroll);
    if (Is(name, "showFloating")) return flag(showFloating);
    if (Is(name, "scrollAvoidMarginRescale")) return flag(avoidMarginRescale);
    if (Is(name, "forId")) return forId;
    if (Is(name, "scrollmode")) {
        if (effectiveMode == 0) return DString("auto");
        if (mode == kScrollModeImages) return DString("image");
        if (mode > kScrollModeAuto && mode < kModeCount) out = kModeWords[mode];
        return out;
    }
    if (Is(name, "autoScrollPixelsPerSecond")) {
        out << static_cast<int>(autoScrollPixelsPerSecond);
        return out;
    }
    if (Is(name, "iscrollShadowMode")) {
        out << static_cast<int>(shadowMode);
        return out;
    }
    if (Is(name, "scrollForeground")) {
        out << static_cast<unsigned int>(foreground[kStateNormal].col);
        return out;
    }
    if (Is(name, "scrollBackground")) return TPDAUIEngineElement::GetAttribute("background");
    return TPDAUIEngineElement::GetAttribute(name);
}

// ---- Geometry and helpers

TRectIG TPDAUIEngineElementVScrollBar::GetScreenRect() {
    TRectIG r = TPDAUIEngineElement::GetScreenRect();
    const int shift = int(position);
    r.top += shift;
    r.bottom += shift;
    return r;
}

uint32_t TPDAUIEngineElementVScrollBar::Now() const {
    return engine ? uint32_t(engine->GetTime()) : 0;
}

float TPDAUIEngineElementVScrollBar::EngineScale() const {
    return engine ? engine->skin.scale : SkinScale();
}

void TPDAUIEngineElementVScrollBar::Repaint() {
    if (parent) {
        parent->RequestRepaint();
    } else {
        RequestRepaint();
    }
}

bool TPDAUIEngineElementVScrollBar::ContainsPoint(int x, int y) {
    if (!visible) return false;
    switch (effectiveMode) {
    case kScrollModeDefault:
        return x >= 0 && x < width && y >= 0 && y < height;
    case kScrollModeSimple:
    case kScrollModeSimpleUpDown:
    case kScrollModeImages:
    case kScrollModeDefaultSimpleTrackBar:
        return RectContainsPoint(TRectIG(0, 0, width, height), x, y);
    case kScrollModeIScroll:
        return x >= 0 && x <= width; // the big arrow zones need their images
    default:
        return false;
    }
}

void TPDAUIEngineElementVScrollBar::DragThumb(int y) {
    const TPDAUIEngineBorder& bd = border[kStateNormal];
    const int up = UpButtonSize();
    const int L = height - 2 * bd.width - padding.topPixels - padding.bottomPixels - up - DownButtonSize();
    const float thumb = contentHeight > 0 ? float(L) * float(viewHeight) / float(contentHeight) : float(L);
    const int T = int(std::max(kMinimumThumb * SkinScale(), thumb));
    const int p = y - dragOrigin - up;
    const int q = L == T ? 0 : p * 100 / (L - T);
    position = float(pressPosition) + float(contentHeight - viewHeight) * float(q) / 100.0f;
    Clamp();
    if (!smoothScroll) {
        // Without smooth scrolling a box's content lands on the top of a child.
        TPDAUIEngineElementBox* box = dynamic_cast<TPDAUIEngineElementBox*>(parent);
        if (box) {
            float best = 0.0f;
            for (int i = 0; i < box->GetChildCount(); ++i) {
                const float childTop = float(box->ChildAt(i)->top - box->padding.topPixels);
                if (childTop <= position) best = childTop;
            }
            position = best;
            Clamp();
        }
    }
}

void TPDAUIEngineElementVScrollBar::PressArrow(int direction) {
    if (engine && !onCommandSound.IsEmpty()) engine->PlaySound(onCommandSound.c_str(), 1, 1);
    (direction < 0 ? upHeld : downHeld) = 1;
    if (smoothScroll) {
        pressPosition = int(position);
        if (!autoScroll) {
            position += float(direction * lineStep);
            Clamp();
            Repaint();
        }
    } else if (TPDAUIEngineElementBox* box = dynamic_cast<TPDAUIEngineElementBox*>(parent)) {
        // Without smooth scrolling a box steps from child to child.
        const int n = box->GetChildCount();
        int at = -1;
        for (int i = 0; i < n && at < 0; ++i)
            if (float(box->ChildAt(i)->top - box->padding.topPixels) >= position) at = i;
        const int to = at < 0 ? -1 : at + direction;
        if (to >= 0 && to < n) {
            position = float(box->ChildAt(to)->top - box->padding.topPixels);
            Clamp();
            Repaint();
        }
    } else {
        Repaint();
    }
    lastTick = Now();
}

// ---- Pointer

int TPDAUIEngineElementVScrollBar::OnMouseDown(int x, int y, int, int, int) {
    lastPointerDownY = y;
    const uint32_t now = Now();
    if (TouchMode()) {
        if (x >= 0 && x <= width) {
            thumbGrabbed = 1;
            pressed = 1;
            DragThumb(y);
        } else {
            if (scrolling) SetScrolling(false); // a press stops a running fling
            pressed = 1;
            dragOrigin = y;
        }
        positionAtPress = int(position);
        lastTick = holdStart = now;
        dragging = 0;
        lastHoldTime = 0;
        lastY = 0.0f;
        velocity = 0.0f;
        return 0;
    }
    if (!Scrollable()) return 0;
    switch (effectiveMode) {
    case kScrollModeDefault:
    case kScrollModeDefaultSimpleTrackBar:
        if (UpButtonSize() > 0 && y < UpButtonSize()) {
            PressArrow(-1);
        } else if (DownButtonSize() > 0 && y >= height - DownButtonSize()) {
            PressArrow(+1);
        } else if (trackVisible) {
            dragOrigin = y - UpButtonSize();
            pressPosition = int(position);
            thumbDragging = 1;
            Repaint();
        }
        break;
    case kScrollModeSimpleUpDown:
    case kScrollModeImages:
        if (y < height / 2) {
            PressArrow(-1);
        } else if (y > height / 2) {
            PressArrow(+1);
        }
        break;
    default:
        break;
    }
    lastTick = now;
    return 0;
}

int TPDAUIEngineElementVScrollBar::OnMouseMove(int, int y, int, int, int) {
    if (TouchMode()) {
        if (thumbGrabbed) {
            DragThumb(y);
            Repaint();
        } else if (pressed) {
            const uint32_t now = Now();
            const uint32_t dt = now - lastTick;
            lastTick = now;
            if (std::abs(dragOrigin - y) > kDragThreshold && !dragging) {
                dragging = 1;
                lastY = float(y);
            }
            if (dragging) {
                const float d = lastY - float(y);
                position = std::floor(position + d);
                Clamp();
                lastY = float(y);
                velocity = d / float(dt > 1 ? dt : 1);
                Repaint();
            }
        }
        return 1;
    }
    if (thumbDragging && (effectiveMode == kScrollModeDefault || effectiveMode == kScrollModeDefaultSimpleTrackBar)) {
        DragThumb(y);
        Repaint();
        return 1;
    }
    return 0;
}

void TPDAUIEngineElementVScrollBar::OnMouseUp(int x, int y, int, bool&) {
    const uint32_t now = Now();
    if (!TouchMode()) {
        if (effectiveMode == kScrollModeSimple || !Scrollable()) return;
        upHeld = downHeld = thumbDragging = 0;
        dragOrigin = 0;
        Repaint();
        return;
    }
    if (thumbGrabbed) {
        thumbGrabbed = 0;
        pressed = 0;
        Repaint();
    }
    if (!pressed) {
        upHeld = downHeld = thumbDragging = 0;
        dragOrigin = 0;
        SetScrolling(false);
        return;
    }
    flingKind = kFlingNone;
    if (x < 0 && dragging && now - holdStart <= kFlickPressMs) {
        const uint32_t elapsed = std::max<uint32_t>(1, now - holdStart);
        const uint32_t sinceMove = std::max<uint32_t>(1, now - lastTick);
        const int distance = dragOrigin - y;
        const float speed = float(distance) / float(elapsed) * 10000.0f;
        const int a = std::abs(int(speed));
        const int sign = speed < 0 ? -1 : 1;
        if (a <= kSnapSpeed || sinceMove > kFlickRestMs) {
            flingKind = kFlingSnap;
            velocity = float(sign * kSnapVelocity);
            flingTarget = positionAtPress + sign * viewHeight;
        } else if (float(std::abs(distance)) < kPageFlickDistance * EngineScale()) {
            flingKind = kFlingPage;
            velocity = float(sign * std::max(a, kPageFlickSpeed));
            flingTarget = positionAtPress + sign * (viewHeight - kPageFlickOverlap);
        } else {
            flingKind = kFlingToEnd;
            velocity = float(sign * std::max(a, kEndFlickSpeed));
            flingTarget = speed < 0 ? 0 : contentHeight - viewHeight;
        }
    }
    lastTick = now;
    if (flingTarget > contentHeight - viewHeight) flingTarget = contentHeight - viewHeight;
    if (flingTarget < 0) flingTarget = 0;
    pressed = 0;
    dragOrigin = 0;
    if (flingKind != kFlingNone) SetScrolling(true);
}

int TPDAUIEngineElementVScrollBar::OnMouseWheel(int, int, int amount) {
    if (!visible || viewHeight <= 0 || viewHeight >= contentHeight) return 0;
    int step = 0;
    switch (effectiveMode) {
    case kScrollModeDefault:
    case kScrollModeImages:
    case kScrollModeDefaultSimpleTrackBar:
        step = 2 * lineStep;
        break;
    case kScrollModeIScroll:
    case kScrollModeIScroll3:
        step = 3 * lineStep;
        break;
    default:
        return 0; // simple modes ignore the wheel
    }
    position += float(amount < 0 ? -step : step);
    Clamp();
    Repaint();
    return 1;
}

// ---- Animation

void TPDAUIEngineElementVScrollBar::StepScroll() {
    Clamp();
    const uint32_t now = Now();
    const float top = float(contentHeight - viewHeight);
    if (TouchMode()) {
        if (!scrolling) return;
        if (upHeld || downHeld) {
            const int t = int(now - holdStart);
            const int m = t < kHoldFaster ? 1 : t < kHoldFastest ? 2 : 3;
            const float step = float(t - lastHoldTime) / float(kHoldStepMs) * float(lineStep * m);
            position += upHeld ? -step : step;
            lastHoldTime = t;
        } else {
            const int move = int(float(now - lastTick) * velocity * EngineScale() * 0.0001f);
            const int next = int(position + float(move));
            if (move == 0 || (move > 0 && next > flingTarget) || (move < 0 && next < flingTarget)) {
                SetScrolling(false);
                Repaint();
            }
            position = float(next);
            lastTick = now;
        }
        if (position < 0.0f) {
            position = 0.0f;
            velocity = 0.0f;
            Repaint();
        }
        if (position > top && top >= 0.0f) {
            position = top;
            velocity = 0.0f;
            Repaint();
        }
        return;
    }
    const bool holds = effectiveMode == kScrollModeDefault || effectiveMode == kScrollModeSimpleUpDown ||
                       effectiveMode == kScrollModeImages;
    if (!holds || !autoScroll || !(upHeld || downHeld)) return;
    const float moved = float(now - lastTick) * float(autoScrollPixelsPerSecond) * EngineScale() * 0.001f;
    if (upHeld) {
        position = std::max(0.0f, float(pressPosition) - moved);
    } else {
        position = std::min(top, float(pressPosition) + moved);
    }
    Repaint();
}

// ---- Keys and commands

void TPDAUIEngineElementVScrollBar::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (!enabled || (key != kKeyUp && key != kKeyDown)) {
        TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
        return;
    }
    position += float(key == kKeyUp ? -lineStep : lineStep);
    Clamp();
    handled = suppressed = true;
    Repaint();
}

void TPDAUIEngineElementVScrollBar::OnCommand(TPDAUIEngineCommand& command) {
    if (!CDString(command.name.c_str()).StartsWith(kScrollCommandPrefix)) {
        command.handled = 0;
        return;
    }
    if (command.fromPress == 1) {
        SetScrolling(true);
        downHeld = command.name == kScrollDown;
        upHeld = !downHeld;
        lastHoldTime = 0;
        lastTick = holdStart = Now();
    } else {
        SetScrolling(false);
        upHeld = downHeld = 0;
    }
}

// ---- Copies and the record

void TPDAUIEngineElementVScrollBar::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const TPDAUIEngineElementVScrollBar* o = dynamic_cast<const TPDAUIEngineElementVScrollBar*>(&other);
    if (!o) return;
    upHeld = o->upHeld;
    downHeld = o->downHeld;
    thumbDragging = o->thumbDragging;
    contentHeight = o->contentHeight;
    viewHeight = o->viewHeight;
    position = o->position;
    lineStep = o->lineStep;
    trackVisible = o->trackVisible;
    autoScroll = o->autoScroll;
    smoothScroll = o->smoothScroll;
    effectiveMode = mode = o->effectiveMode;
    forId = o->forId;
}

bool TPDAUIEngineElementVScrollBar::SaveScrollSettings(TFicheroZVK& f) const {
    PutU8(f, trackVisible);
    PutU32(f, timerInterval);
    PutU8(f, smoothScroll);
    PutU8(f, autoScroll);
    PutU8(f, uint8_t(int8_t(mode)));
    PutText(f, forId.c_str());
    PutU32(f, uint32_t(autoScrollPixelsPerSecond));
    PutU8(f, avoidMarginRescale);
    PutU32(f, uint32_t(shadowMode));
    PutU8(f, showFloating);
    PutU32(f, foreground[kStateNormal].col);
    PutBackground(f, background[kStateNormal]);
    return true;
}

bool TPDAUIEngineElementVScrollBar::SaveRecord(TFicheroZVK& file) {
    return TPDAUIEngineScrollBarBase::SaveRecord(file) && SaveScrollSettings(file);
}

bool TPDAUIEngineElementVScrollBar::LoadRecord(TFicheroZVK& file) {
    return TPDAUIEngineScrollBarBase::LoadRecord(file) && LoadScrollSettings(file);
}

bool TPDAUIEngineElementVScrollBar::LoadScrollSettings(TFicheroZVK& f) {
    uint8_t track = 0, smooth = 0, autoOn = 0, storedMode = 0, avoid = 0, floating = 0;
    uint32_t interval = 0, colour = 0;
    int32_t pps = 0, shadow = 0;
    DString id;
    TPDAUIEngineBackground bg;
    const bool ok = GetU8(f, track) && GetU32(f, interval) && GetU8(f, smooth) && GetU8(f, autoOn) &&
                    GetU8(f, storedMode) && GetText(f, id) && GetI32(f, pps) && GetU8(f, avoid) && GetI32(f, shadow) &&
                    GetU8(f, floating) && GetU32(f, colour) && GetBackground(f, bg);
    if (!ok) return false; // a short record changes nothing
    trackVisible = track != 0;
    timerInterval = interval;
    smoothScroll = smooth != 0;
    autoScroll = autoOn != 0;
    const int8_t m = int8_t(storedMode);
    mode = m >= 0 && m < kModeCount ? int32_t(m) : int32_t(kScrollModeAuto);
    forId = id;
    autoScrollPixelsPerSecond = pps;
    avoidMarginRescale = avoid != 0;
    shadowMode = shadow >= 0 && shadow <= 2 ? shadow : 0;
    showFloating = floating != 0;
    foreground[kStateNormal].col = colour;
    for (TPDAUIEngineBackground& state : background)
        state = bg;
    return true;
}
