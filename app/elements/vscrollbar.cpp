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

#include "app/elements/list_box.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

namespace {

// The index of a word is stored directly as mode, so the order must follow the kScrollMode values,
// and a new word needs kModeCount raised with it. The index is also what the settings record
// holds, so moving a word changes the meaning of stored records.
constexpr const char* kModeWords[] = {"auto",    "default",  "simple", "simpleupdown",
                                      "iscroll", "iscroll3", "images", "defaultSimpleTrackBar"};
constexpr int kModeCount = 8;
// The index becomes shadowMode: 0 draws no shadow, 1 takes the left half of the shadow image and 2
// the right half (see PaintTouch).
constexpr const char* kShadowWords[] = {"none", "black", "white"};

// Windows virtual-key codes of the up and down arrow keys.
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
// Least speeds of a page flick and of a run to the end, in the same 1/10000 pixel per ms as
// kSnapSpeed: 4000 is 0.4 pixels per ms before the engine scale is applied.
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

bool IsVscrollbar(const char* a, const char* b) {
    // Exact, case-sensitive equality of two texts. Neither may be null, which is why SetAttribute
    // and GetAttribute test their arguments first.
    return std::strcmp(a, b) == 0;
}

int WordIndex(const char* word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (IsVscrollbar(word, words[i])) return i;
    // -1 tells the caller that the word is unknown; SetAttribute then keeps the setting it had.
    return -1;
}

int ImageWidth(const TDibIG* image) {
    return image ? std::abs(image->Width()) : 0;
}
int ImageHeight(const TDibIG* image) {
    // A DIB can carry a negative height for its row order, so sizes are taken without their sign.
    // A missing image counts as 0, which lets the callers compute with it and end up with an empty
    // rectangle that Draw skips.
    return image ? std::abs(image->AHeight()) : 0;
}

// The pressed variant while held and present, the image otherwise.
TDibIG* Shown(TDibIG* image, TDibIG* pressedImage, bool held) {
    return held && pressedImage ? pressedImage : image;
}

void Draw(IDC& dc, TDibIG* image, const TRectIG& to) {
    // Missing images and empty targets are skipped here, so the paint code can pass optional skin
    // images without testing each one.
    if (!image || to.right <= to.left || to.bottom <= to.top) return;
    dc.StretchDIBits(to, TRectIG(0, 0, ImageWidth(image), ImageHeight(image)), *image, IDC::kRopCopia);
}

void DrawPart(IDC& dc, TDibIG* image, const TRectIG& to, const TRectIG& from) {
    if (!image || to.right <= to.left || to.bottom <= to.top || from.right <= from.left || from.bottom <= from.top)
        return;
    dc.StretchDIBits(to, from, *image, IDC::kRopCopia);
}

float SkinScaleVscrollbar() {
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
    // The length field has 16 bits, so a longer text is cut to 65535 characters. "abc" takes six
    // bytes: 3 and 0 for the length, the three letters and the closing 0.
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
    // One byte more than the length is read, because the closing 0 is part of the record; it is
    // dropped again afterwards. Leaving it unread would shift the values that follow by one byte.
    std::string s(size_t(n) + 1, '\0');
    if (!f.LeeBytes(s.data(), n + 1)) return false;
    s.resize(size_t(n));
    text = s.c_str();
    return true;
}

// Bitmaps of compiled skins are stored in the skin's own format.
DString StoredImageName(const DString& name) {
    std::string s(name.c_str());
    // Just a name that ends in ".bmp" is changed: "a.bmp" becomes "a.qbmp", while "a.bmp.png" and
    // "a.png" stay as they are.
    const size_t at = s.rfind(".bmp");
    if (at != std::string::npos && at + 4 == s.size()) s.replace(at, 4, ".qbmp");
    return DString(s.c_str());
}

void PutBackground(TFicheroZVK& f, const TPDAUIEngineBackground& bg) {
    // The order of these writes is the record's format and must stay in step with GetBackground.
    // The bitmap pointer is not written; the image name stands for it.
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
    // The chain stops at the first failed read and leaves bg partly filled, so a caller must drop
    // bg when the answer is false, as LoadScrollSettings does.
    bool ok = GetU8(f, kind) && GetU32(f, bg.colour.col) && GetText(f, bg.image) && GetU8(f, alpha);
    for (int32_t* v : {&bg.sourceLeft, &bg.sourceTop, &bg.sourceWidth, &bg.sourceHeight, &bg.capSize})
        ok = ok && GetI32(f, *v);
    ok = ok && GetU32(f, bg.colour2.col) && GetU32(f, bg.colour3.col) && GetI32(f, bg.splitPercent);
    // A kind beyond the last known one becomes "none", so that a damaged record cannot select a
    // background kind that does not exist. A negative kind was stored as a byte such as 255 and
    // ends here too.
    bg.kind = kind <= kBackgroundSplit ? int32_t(kind) : int32_t(kBackgroundNone);
    bg.alpha = alpha;
    // The record holds no bitmap, so the pointer is cleared and just the image name remains.
    bg.bitmap = nullptr;
    return ok;
}

} // namespace

TPDAUIEngineElementVScrollBar::TPDAUIEngineElementVScrollBar() {
    typeName = "vscrollbar";
    timerInterval = kDefaultTimerInterval;
    // The minimum width is kept twice, as the used and the written value; TakeImages also changes
    // both together with the unit when the skin's images ask for another width.
    minimumWidth = minimumWidthWritten = kDefaultMinimumWidth;
    minimumWidthUnit = kSizePixels;
    // Not focusable until Load knows the effective mode. The one pixel border belongs to the focus
    // state alone, so it takes no room from the content, whose inset Paint takes from the normal
    // border.
    isFocusable = 0;
    border[kStateFocus].width = 1;
    border[kStateFocus].style = kBorderSolid;
}

bool TPDAUIEngineElementVScrollBar::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                         TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                         TFicheroZVK* stream) {
    // The base load comes first because the steps below use what it sets up: the engine, the
    // configured mode and a click sound of the bar's own, which the skin's sound must not replace.
    if (!TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream)) return false;
    if (engine && onCommandSound.IsEmpty()) onCommandSound = engine->skin.soundClick;
    effectiveMode = mode;
    // mode keeps the configured "auto" and effectiveMode gets the choice made for this machine.
    // With a mouse the bar has arrow halves to click, without one it is the plain simple bar. The
    // rest of the class works by effectiveMode, so this has to come before TakeImages.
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
        // The touch modes replace the interval the bar had, including one set by "scrollTimeout"
        // before this point.
        timerInterval = kTouchTimerInterval;
        break;
    default:
        isFocusable = 0;
        break;
    }
    TakeImages();
    return true;
}

void TPDAUIEngineElementVScrollBar::TakeImages() {
    TPDAUIEngineResourceCache* resources = ResourceContext();
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    // Default settings stand in when no skin is active, so that the image names below can be read
    // without a test for null.
    const TPDAUIEngineSkinSettings defaults;
    if (!s) s = &defaults;
    auto get = [&](const DString& name) -> TDibIG* { return resources ? resources->GetBitmap(name.c_str()) : nullptr; };
    // Every image is dropped first, since a mode takes just some of them. Without this a second
    // call in another mode would keep images of the earlier one, and Paint and the hit tests
    // decide by whether an image is present.
    up = upPressed = upLarge = upLargePressed = nullptr;
    down = downPressed = downLarge = downLargePressed = nullptr;
    inner = trackHeader = track = trackFooter = trackBack = trackSimple = transparentBorder = nullptr;
    const float scale = SkinScaleVscrollbar();
    const auto scaled = [scale](int v) { return int(float(v) * scale); };
    // The background goes to each state of the element, so that the bar looks the same whichever
    // state is painted. The name is kept next to the bitmap because the settings record stores the
    // name.
    const auto setBackground = [this](int kind, TDibIG* bitmap, const DString& name) {
        for (TPDAUIEngineBackground& bg : background) {
            bg.kind = kind;
            bg.bitmap = bitmap;
            bg.image = name;
        }
    };
    const auto takeArrows = [&] {
        up = get(s->commonScrollUp);
        upPressed = get(s->commonScrollUpPressed);
        down = get(s->commonScrollDown);
        downPressed = get(s->commonScrollDownPressed);
    };
    const auto takeLarge = [&] {
        upLarge = get(s->commonScrollUpLarge);
        upLargePressed = get(s->commonScrollUpLargePressed);
        downLarge = get(s->commonScrollDownLarge);
        downLargePressed = get(s->commonScrollDownLargePressed);
    };
    const auto takeThumb = [&] {
        trackHeader = get(s->commonScrollTrackHeader);
        track = get(s->commonScrollTrack);
        trackFooter = get(s->commonScrollTrackFooter);
        trackBack = get(s->commonScrollTrackBack);
    };
    // -1 means that the images ask for no width and the present minimum stays. 0 is a real answer,
    // hence the test for >= 0 further down.
    int newMinimum = -1;
    switch (effectiveMode) {
    case kScrollModeDefault:
    case kScrollModeDefaultSimpleTrackBar:
        if (TDibIG* bg = get(s->commonScrollBackground)) setBackground(kBackgroundTiled, bg, s->commonScrollBackground);
        inner = get(s->commonScrollInner);
        takeArrows();
        takeThumb();
        // The down arrow decides the width and the up arrow is the fallback. At a skin scale of
        // 1.5 an arrow 20 pixels wide gives a minimum of 30.
        if (down) {
            newMinimum = scaled(ImageWidth(down));
        } else if (up) {
            newMinimum = scaled(ImageWidth(up));
        }
        break;
    case kScrollModeSimple:
        if (TDibIG* bg = get(s->commonScrollBackground)) setBackground(kBackgroundTiled, bg, s->commonScrollBackground);
        takeThumb();
        break;
    case kScrollModeSimpleUpDown:
        if (TDibIG* bg = get(s->commonScrollBackground)) setBackground(kBackgroundTiled, bg, s->commonScrollBackground);
        takeArrows();
        takeLarge();
        takeThumb();
        // This mode puts the thumb strip beside the large arrows, so its minimum is the sum of
        // both. The arrow is scaled and the strip is not: a 40 pixel arrow at scale 1.5 and an 8
        // pixel strip give 68, which fits the unscaled strip width Paint uses.
        trackSimple = get(s->commonScrollTrackSimple);
        if (downLarge || upLarge)
            newMinimum = scaled(ImageWidth(downLarge ? downLarge : upLarge)) + ImageWidth(trackSimple);
        break;
    case kScrollModeIScroll:
    case kScrollModeIScroll3:
        // The touch bar has no background image: what the element had is cleared in each state.
        setBackground(kBackgroundNone, nullptr, DString());
        takeLarge();
        track = get(s->commonScrollTrack);
        trackBack = get(s->commonScrollTrackBack);
        transparentBorder = get(s->commonScrollTransparentVerticalBorder);
        // A track image one pixel wide lets the bar shrink to nothing; any other width becomes the
        // minimum as it is, unscaled.
        if (track) newMinimum = ImageWidth(track) == 1 ? 0 : ImageWidth(track);
        break;
    case kScrollModeImages:
        if (TDibIG* bg = get(s->commonScrollBackground))
            setBackground(kBackgroundNineSlice, bg, s->commonScrollBackground);
        takeLarge();
        break;
    default:
        break;
    }
    if (newMinimum >= 0) {
        minimumWidth = minimumWidthWritten = newMinimum;
        minimumWidthUnit = kSizePixels;
    }
    // The bar draws bitmaps only.
    for (TDibIG** image :
         {&up, &upPressed, &upLarge, &upLargePressed, &down, &downPressed, &downLarge, &downLargePressed, &inner,
          &trackHeader, &track, &trackFooter, &trackBack, &trackSimple, &transparentBorder})
        if (*image && (*image)->es_Vect()) *image = nullptr;
}

// ---- Attributes

void TPDAUIEngineElementVScrollBar::SetAttribute(const char* name, const char* value) {
    if (!name || !value) return;
    // Flags are true for the exact word "true"; any other text, "True" and "1" included, switches
    // them off.
    const bool flag = IsVscrollbar(value, "true");
    if (IsVscrollbar(name, "showTrackBar") || IsVscrollbar(name, "scrollTrackVisible")) {
        trackVisible = flag;
    } else if (IsVscrollbar(name, "autoScroll")) {
        autoScroll = flag;
    } else if (IsVscrollbar(name, "scrollmode")) {
        // An unknown mode word is ignored and the earlier mode stays. effectiveMode is not touched
        // here: Load derives it, so a mode set after Load does not change how the bar works until
        // it is loaded again.
        const int i = WordIndex(value, kModeWords, kModeCount);
        if (i >= 0) mode = i;
    } else if (IsVscrollbar(name, "forId")) {
        forId = value;
    } else if (IsVscrollbar(name, "autoScrollPixelsPerSecond")) {
        // Text that is not a number gives 0 here, since strtol answers 0 when it finds no digits.
        autoScrollPixelsPerSecond = int32_t(std::strtol(value, nullptr, 10));
    } else if (IsVscrollbar(name, "iscrollShadowMode")) {
        const int i = WordIndex(value, kShadowWords, 3);
        if (i >= 0) shadowMode = i;
    } else if (IsVscrollbar(name, "scrollShowFloating")) {
        showFloating = flag;
    } else if (IsVscrollbar(name, "scrollTimeout")) {
        timerInterval = uint32_t(std::strtoul(value, nullptr, 10));
    } else if (IsVscrollbar(name, "smothScroll")) {
        smoothScroll = flag;
    } else if (IsVscrollbar(name, "scrollMargin") || IsVscrollbar(name, "scrollMarginTop") ||
               IsVscrollbar(name, "scrollMarginLeft") || IsVscrollbar(name, "scrollMarginRight") ||
               IsVscrollbar(name, "scrollMarginBottom")) {
        // The margin is scaled on reading and stored as both the used and the written value: "10"
        // at a skin scale of 1.5 gives 15.
        const int32_t v = int32_t(float(std::strtol(value, nullptr, 10)) * SkinScaleVscrollbar());
        // What follows the 12 letters of "scrollMargin" names the side. An empty rest sets the
        // four sides at once, "Left" just the left one.
        const char* side = name + 12; // after "scrollMargin"
        TPDAUIEngineMargin& m = margin;
        if (!*side || IsVscrollbar(side, "Left")) m.leftPixels = m.leftWritten = v;
        if (!*side || IsVscrollbar(side, "Top")) m.topPixels = m.topWritten = v;
        if (!*side || IsVscrollbar(side, "Right")) m.rightPixels = m.rightWritten = v;
        if (!*side || IsVscrollbar(side, "Bottom")) m.bottomPixels = m.bottomWritten = v;
    } else if (IsVscrollbar(name, "scrollAvoidMarginRescale")) {
        avoidMarginRescale = flag;
    } else if (IsVscrollbar(name, "scrollForeground")) {
        // The names with the "scroll" prefix let an owner pass its bar's colours along with its
        // own attributes; here they become the plain names that the base class knows.
        TPDAUIEngineElement::SetAttribute("foreground", value);
    } else if (IsVscrollbar(name, "scrollBackground")) {
        TPDAUIEngineElement::SetAttribute("background", value);
    } else {
        TPDAUIEngineElement::SetAttribute(name, value);
    }
}

DString TPDAUIEngineElementVScrollBar::GetAttribute(const char* name) {
    DString out;
    if (!name) return out;
    auto flag = [](bool v) { return DString(v ? "true" : "false"); };
    if (IsVscrollbar(name, "showTrackBar")) return flag(trackVisible);
    if (IsVscrollbar(name, "autoScroll")) return flag(autoScroll);
    if (IsVscrollbar(name, "showFloating")) return flag(showFloating);
    if (IsVscrollbar(name, "scrollAvoidMarginRescale")) return flag(avoidMarginRescale);
    if (IsVscrollbar(name, "forId")) return forId;
    if (IsVscrollbar(name, "scrollmode")) {
        if (effectiveMode == 0) return DString("auto");
        if (mode == kScrollModeImages) return DString("image");
        if (mode > kScrollModeAuto && mode < kModeCount) out = kModeWords[mode];
        return out;
    }
    if (IsVscrollbar(name, "autoScrollPixelsPerSecond")) {
        out << static_cast<int>(autoScrollPixelsPerSecond);
        return out;
    }
    if (IsVscrollbar(name, "iscrollShadowMode")) {
        out << static_cast<int>(shadowMode);
        return out;
    }
    if (IsVscrollbar(name, "scrollForeground")) {
        // The colour is given as a decimal number, not in the notation of a skin.
        out << static_cast<unsigned int>(foreground[kStateNormal].col);
        return out;
    }
    if (IsVscrollbar(name, "scrollBackground")) return TPDAUIEngineElement::GetAttribute("background");
    return TPDAUIEngineElement::GetAttribute(name);
}

// ---- Geometry and helpers

TRectIG TPDAUIEngineElementVScrollBar::GetScreenRect() {
    // The scroll position is added to the base class's rectangle in whole pixels: a base top of 10
    // at position 120.7 gives 130.
    TRectIG r = TPDAUIEngineElement::GetScreenRect();
    const int shift = int(position);
    r.top += shift;
    r.bottom += shift;
    return r;
}

uint32_t TPDAUIEngineElementVScrollBar::Now() const {
    // Cut to 32 bits. Times are compared as unsigned differences, which stay right when the
    // counter wraps around. Without an engine the time stands at 0, so no animation advances.
    return engine ? uint32_t(engine->GetTime()) : 0;
}

float TPDAUIEngineElementVScrollBar::EngineScale() const {
    // The engine's scale is used for distances and speeds of movement, while image sizes follow
    // the skin settings' scale; the latter is the fallback when there is no engine.
    return engine ? engine->skin.scale : SkinScaleVscrollbar();
}

void TPDAUIEngineElementVScrollBar::Repaint() {
    // The parent is repainted because its content moves with position, not just the bar. The push
    // belongs here as well: Paint pulls the linked list's values, so a change that was not pushed
    // would be undone by the next paint.
    if (parent) {
        parent->RequestRepaint();
    } else {
        RequestRepaint();
    }
    PushToList();
}

bool TPDAUIEngineElementVScrollBar::InBigArrow(int x, int y, int direction) const {
    const TDibIG* image = direction < 0 ? upLarge : downLarge;
    if (!image) return false;
    const float s = SkinScaleVscrollbar();
    const int w = int(float(ImageWidth(image)) * s);
    const int h = int(float(ImageHeight(image)) * s);
    // The arrow is aligned to the bar's right edge and may reach out to its left: a bar 10 wide
    // with an arrow 40 wide accepts x from -30 to 10. A negative direction tests the top end, any
    // other the bottom end.
    if (x < width - w || x > width) return false;
    return direction < 0 ? y >= 0 && y < h : y >= height - h && y < height;
}

int TPDAUIEngineElementVScrollBar::UpButtonSize() const {
    if (!up) return 0;
    // The default mode draws square buttons, so the bar's width is also their height; the simple
    // track bar keeps the image's height. The other modes have no end buttons and give 0, which
    // removes them from the track length in DragThumb.
    if (effectiveMode == kScrollModeDefault) return width;
    if (effectiveMode == kScrollModeDefaultSimpleTrackBar) return ImageHeight(up);
    return 0;
}

int TPDAUIEngineElementVScrollBar::DownButtonSize() const {
    if (!down) return 0;
    if (effectiveMode == kScrollModeDefault) return width;
    if (effectiveMode == kScrollModeDefaultSimpleTrackBar) return ImageHeight(down);
    return 0;
}

TPDAUIEngineElementListBox* TPDAUIEngineElementVScrollBar::OwnerList() const {
    // Null when the parent is not a list. The callers use this to choose between moving by rows
    // and moving by the children of a box.
    return dynamic_cast<TPDAUIEngineElementListBox*>(parent);
}

TPDAUIEngineElementListBox* TPDAUIEngineElementVScrollBar::LinkedList() {
    // The list is looked up by id at each call and no pointer is kept, so a list that is removed
    // from the page leaves nothing dangling here.
    if (forId.IsEmpty() || !page) return nullptr;
    auto* list = dynamic_cast<TPDAUIEngineElementListBox*>(page->FindElementById(forId.c_str(), false));
    // A bar inside the very list it names is left out, otherwise it would copy its values to
    // itself and ask for a repaint at each push.
    return list && &list->scrollBar != this ? list : nullptr;
}

void TPDAUIEngineElementVScrollBar::PullFromList() {
    TPDAUIEngineElementListBox* list = LinkedList();
    // A list whose own bar is hidden is not followed; this bar then keeps the values it has.
    if (!list || !list->scrollBar.visible) return;
    contentHeight = list->scrollBar.contentHeight;
    viewHeight = list->scrollBar.viewHeight;
    position = list->scrollBar.position;
}

void TPDAUIEngineElementVScrollBar::PushToList() {
    TPDAUIEngineElementListBox* list = LinkedList();
    if (!list) return;
    // The three values travel together, since a position has meaning only for the content and view
    // height it was computed with. The list's own bar is the place where it finds them.
    list->scrollBar.contentHeight = contentHeight;
    list->scrollBar.viewHeight = viewHeight;
    list->scrollBar.position = position;
    list->RequestRepaint();
}

int TPDAUIEngineElementVScrollBar::IndicatorThickness() {
    // The divisions are whole: a converted size of 15 gives (15 + 1) / 8 = 2, and one below 7
    // gives 0.
    return (ConvertSize(1, kSizeMpa) + 1) / 8;
}

TPDAUIEngineElementVScrollBar::Thumb
TPDAUIEngineElementVScrollBar::ThumbGeometry(int L, int content, int view, float at, float skinScale, bool touchMode) {
    Thumb t{0, 0};
    // Guards the division by content below; an empty content or track gives a thumb of length 0 at
    // offset 0.
    if (content <= 0 || L <= 0) return t;
    // A view taller than the content gives a thumb over the whole track, never past it.
    const int64_t share = std::min<int64_t>(int64_t(L) * std::max(view, 0) / content, L);
    // The minimum wins over the share. A track of 200 with content 1000 and view 250 has a share
    // of 50 and keeps it at scale 1; with content 10000 the share is 5 and the thumb becomes 20.
    t.length = int(std::max(kMinimumThumb * skinScale, float(share)));
    // How far the content is scrolled, in whole percent. In the example above position 375 of 750
    // is 50. Content that fits its view gives 0, which also avoids a division by 0.
    const int q = content > view ? int(double(at) * 100.0 / double(content - view)) : 0;
    // The room the thumb can move in, one pixel less outside touch mode. With 50 percent, track
    // 200 and thumb 50 the offset is 150 * 50 / 100 = 75 for touch and 149 * 50 / 100 = 74
    // otherwise. A thumb as long as the track stays at 0.
    const int travel = touchMode ? L - t.length : L - t.length - 1;
    t.offset = travel > 0 ? travel * std::clamp(q, 0, 100) / 100 : 0;
    return t;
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
        // For the touch bar the whole column counts, whatever y is. The large arrows reach out to
        // the left and are tested separately, except in a right-to-left skin.
        if (x >= 0 && x <= width) return true;
        return !(engine && engine->skin.rtl) && (InBigArrow(x, y, -1) || InBigArrow(x, y, +1));
    default:
        return false;
    }
}

void TPDAUIEngineElementVScrollBar::DragThumb(int y) {
    const TPDAUIEngineBorder& bd = border[kStateNormal];
    const int up = UpButtonSize();
    // The track is what remains of the height after borders, padding and the end buttons. It must
    // agree with the track that Paint uses, or the thumb would drift away from the pointer.
    const int L = height - 2 * bd.width - padding.topPixels - padding.bottomPixels - up - DownButtonSize();
    const float thumb = contentHeight > 0 ? float(L) * float(viewHeight) / float(contentHeight) : float(L);
    const int T = int(std::max(kMinimumThumb * SkinScaleVscrollbar(), thumb));
    // OnMouseDown stores dragOrigin as the pressed y less the up button, so for a thumb drag p is
    // simply the distance moved since the press.
    const int p = y - dragOrigin - up;
    // The distance as a percentage of the thumb's free travel. With L 200 and T 50 a move of 75
    // pixels gives 50, which adds half of content less view to the position at the press. A thumb
    // that fills the track gives 0 and avoids a division by 0.
    const int q = L > T ? p * 100 / (L - T) : 0;
    position = float(pressPosition) + float(contentHeight - viewHeight) * float(q) / 100.0f;
    Clamp();
    if (!smoothScroll && OwnerList()) {
        // Without smooth scrolling a list's content lands on a row.
        const int row = OwnerList()->RowHeight();
        // Rounds down to a row start: with rows of 40 a position of 130 becomes 120. The second
        // Clamp is needed because rounding comes after the first one.
        position = std::floor(position / float(row)) * float(row);
        Clamp();
    } else if (!smoothScroll) {
        // Without smooth scrolling a box's content lands on the top of a child.
        TPDAUIEngineElementBox* box = dynamic_cast<TPDAUIEngineElementBox*>(parent);
        // Takes the top of the last child that begins at or above the position, or 0 when there is
        // none. This relies on the children standing in order from top to bottom.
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

void TPDAUIEngineElementVScrollBar::PressArrow(int direction, bool halfPress) {
    // The sound comes first and does not depend on whether the content can move. Then the held
    // flag is set, which Paint uses to show the pressed image and StepScroll to go on scrolling
    // while the arrow is down.
    if (engine && !onCommandSound.IsEmpty()) engine->PlaySound(onCommandSound.c_str(), 1, 1);
    (direction < 0 ? upHeld : downHeld) = 1;
    if (smoothScroll) {
        // StepScroll measures a held arrow from this position. With autoScroll on, the press
        // itself moves nothing and StepScroll does all the movement; without it, the press moves
        // one lineStep.
        pressPosition = int(position);
        if (!autoScroll) {
            position += float(direction * lineStep);
            Clamp();
            Repaint();
        }
    } else if (TPDAUIEngineElementListBox* list = OwnerList()) {
        // Without smooth scrolling a list steps by whole rows; a half press only holds.
        if (!halfPress) {
            position += float(direction * list->RowHeight());
            Clamp();
        }
        Repaint();
    } else if (TPDAUIEngineElementBox* box = dynamic_cast<TPDAUIEngineElementBox*>(parent)) {
        // Without smooth scrolling a box steps from child to child.
        const int n = box->GetChildCount();
        // The first child that begins at or below the position is taken as the current one. From
        // tops 0, 50 and 120 at position 50 that is the second, so down goes to 120 and up to 0.
        int at = -1;
        for (int i = 0; i < n && at < 0; ++i)
            if (float(box->ChildAt(i)->top - box->padding.topPixels) >= position) at = i;
        // No child at or below the position, or no neighbour in that direction, leaves the
        // position as it is.
        const int to = at < 0 ? -1 : at + direction;
        if (to >= 0 && to < n) {
            position = float(box->ChildAt(to)->top - box->padding.topPixels);
            Clamp();
            Repaint();
        }
    } else {
        Repaint();
    }
    // The start of the hold: StepScroll and the paint of the simple track bar count the elapsed
    // time from here.
    lastTick = Now();
}

// ---- Pointer

int TPDAUIEngineElementVScrollBar::OnMouseDown(int x, int y, int, int, int) {
    lastPointerDownY = y;
    const uint32_t now = Now();
    if (TouchMode()) {
        // Three places to press in touch mode: on the bar itself, which moves the thumb to the
        // finger at once; on a large arrow, which starts timed scrolling; or elsewhere on the
        // content, which waits for a drag. x counts from the bar's left edge, so content to the
        // left has negative values.
        if (x >= 0 && x <= width) {
            thumbGrabbed = 1;
            pressed = 1;
            DragThumb(y);
        } else if (InBigArrow(x, y, -1) || InBigArrow(x, y, +1)) {
            SetScrolling(true);
            (InBigArrow(x, y, -1) ? upHeld : downHeld) = 1;
        } else {
            if (scrolling) SetScrolling(false); // a press stops a running fling
            pressed = 1;
            dragOrigin = y;
        }
        // The state of a new gesture. OnMouseUp measures the flick from holdStart and
        // positionAtPress, and StepScroll takes lastHoldTime as the time already scrolled, so a
        // value left from an earlier hold would make the first step jump.
        positionAtPress = int(position);
        lastTick = holdStart = now;
        dragging = 0;
        lastHoldTime = 0;
        lastY = 0.0f;
        velocity = 0.0f;
        PushToList();
        return 0;
    }
    if (!Scrollable()) return 0;
    switch (effectiveMode) {
    case kScrollModeDefault:
    case kScrollModeDefaultSimpleTrackBar:
        // The end buttons are tested before the track, and a missing button has size 0 and is
        // skipped. A press on the track does not move the content; it records the point and
        // position that DragThumb measures from.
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
        // In these two modes the upper half of the bar is the up arrow and the lower half the down
        // arrow. The press is a half press, so without smooth scrolling a list does not step. The
        // exact middle row does nothing.
        if (y < height / 2) {
            PressArrow(-1, true);
        } else if (y > height / 2) {
            PressArrow(+1, true);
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
            // Time since the last move or the press; lastTick must be renewed at each move, since
            // OnMouseUp reads from it how long the finger rested before the release.
            const uint32_t dt = now - lastTick;
            lastTick = now;
            // The drag starts from the point where the threshold was passed, not from the press,
            // so the content does not jump by those first 15 pixels. Once started, the drag goes
            // on even if the finger comes back.
            if (std::abs(dragOrigin - y) > kDragThreshold && !dragging) {
                dragging = 1;
                lastY = float(y);
            }
            if (dragging) {
                // A finger moving up gives a positive distance and scrolls towards the end: from
                // 300 to 280 adds 20 to the position. Rounding down keeps the content on whole
                // pixels.
                const float d = lastY - float(y);
                position = std::floor(position + d);
                Clamp();
                lastY = float(y);
                // The interval is taken as at least 1 ms, because two moves can fall into the same
                // tick.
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
        // The simple mode has nothing to release, since OnMouseDown sets no held state for it.
        if (effectiveMode == kScrollModeSimple || !Scrollable()) return;
        upHeld = downHeld = thumbDragging = 0;
        dragOrigin = 0;
        Repaint();
        return;
    }
    // Letting go of the thumb clears pressed as well, so the code takes the branch below and a
    // thumb drag cannot turn into a fling.
    if (thumbGrabbed) {
        thumbGrabbed = 0;
        pressed = 0;
        Repaint();
    }
    // After a thumb drag or an arrow hold the timed scrolling just ends. What comes below is for a
    // finger that was pressed on the content.
    if (!pressed) {
        upHeld = downHeld = thumbDragging = 0;
        dragOrigin = 0;
        SetScrolling(false);
        return;
    }
    flingKind = kFlingNone;
    // A flick needs a release to the left of the bar, a drag that passed the threshold and a short
    // press. Anything else leaves the content where the finger put it.
    if (x < 0 && dragging && now - holdStart <= kFlickPressMs) {
        // At least 1 ms, so that a press and release within one tick cannot divide by 0.
        const uint32_t elapsed = std::max<uint32_t>(1, now - holdStart);
        const uint32_t sinceMove = std::max<uint32_t>(1, now - lastTick);
        const int distance = dragOrigin - y;
        // Mean speed over the whole press in 1/10000 pixel per ms: 60 pixels in 200 ms give 3000.
        // Positive means that the finger moved up and the content goes towards its end.
        const float speed = float(distance) / float(elapsed) * 10000.0f;
        const int a = std::abs(int(speed));
        const int sign = speed < 0 ? -1 : 1;
        const TPDAUIEngineElementListBox* list = OwnerList();
        const int row = list ? list->RowHeight() : 0;
        if (a <= kSnapSpeed || sinceMove > kFlickRestMs) {
            flingKind = kFlingSnap;
            velocity = float(sign * kSnapVelocity);
            if (list) {
                // A list comes to rest on the next row boundary in the direction of the movement.
                flingTarget = int(position / float(row)) * row + (sign > 0 ? row : 0);
            } else {
                // The target counts from the position at the press and not from the present one,
                // because the drag has already moved the content.
                flingTarget = positionAtPress + sign * viewHeight;
            }
        } else if (float(std::abs(distance)) < kPageFlickDistance * EngineScale()) {
            flingKind = kFlingPage;
            // The speed is raised to at least 4000, so the 3000 of the example above becomes 4000.
            // For a list with rows of 40 and a view of 400, a press at position 130 starts from
            // row top 120 and aims 9 rows on, at 480.
            velocity = float(sign * std::max(a, kPageFlickSpeed));
            if (list) {
                // A list turns a page of whole rows less one from the row where the press began.
                flingTarget = positionAtPress / row * row + sign * (viewHeight / row - 1) * row;
            } else {
                // A view of 400 moves by 340, so 60 pixels of the old page remain in sight after
                // the turn.
                flingTarget = positionAtPress + sign * (viewHeight - kPageFlickOverlap);
            }
        } else {
            flingKind = kFlingToEnd;
            velocity = float(sign * std::max(a, kEndFlickSpeed));
            // The sign of the speed chooses the end: 0 for a finger that moved down, the last
            // possible position for one that moved up.
            flingTarget = speed < 0 ? 0 : contentHeight - viewHeight;
        }
    }
    lastTick = now;
    // The upper limit comes first and the lower one second. When the content is shorter than the
    // view the upper limit is negative, and this order makes the target 0.
    if (flingTarget > contentHeight - viewHeight) flingTarget = contentHeight - viewHeight;
    if (flingTarget < 0) flingTarget = 0;
    pressed = 0;
    dragOrigin = 0;
    // Started last, when velocity, target and lastTick are in place, since StepScroll works from
    // these three.
    if (flingKind != kFlingNone) SetScrolling(true);
}

int TPDAUIEngineElementVScrollBar::OnMouseWheel(int, int, int amount) {
    // Answering 0 says that the wheel was not used; this is the case for a hidden bar and for
    // content that fits its view.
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
    // A negative amount scrolls towards the top. One event moves two line steps with the classic
    // bars and three with the touch bars, whatever the size of the amount.
    position += float(amount < 0 ? -step : step);
    Clamp();
    Repaint();
    return 1;
}

// ---- Animation

void TPDAUIEngineElementVScrollBar::StepScroll() {
    // Content or view may have changed since the last tick, so the position is brought into range
    // before anything is computed from it.
    Clamp();
    const uint32_t now = Now();
    const float top = float(contentHeight - viewHeight);
    if (TouchMode()) {
        if (!scrolling) return;
        if (upHeld || downHeld) {
            // A held arrow moves by the time passed since the last tick, so the speed does not
            // depend on how regular the timer is. With a lineStep of 30, 50 ms give 10 pixels in
            // the first two seconds, 20 up to five seconds and 30 after that.
            const int t = int(now - holdStart);
            const int m = t < kHoldFaster ? 1 : t < kHoldFastest ? 2 : 3;
            const float step = float(t - lastHoldTime) / float(kHoldStepMs) * float(lineStep * m);
            position += upHeld ? -step : step;
            lastHoldTime = t;
        } else {
            // Pixels for this tick: 50 ms at velocity 4000 and engine scale 1 give 50 * 4000 *
            // 0.0001 = 20.
            const int move = int(float(now - lastTick) * velocity * EngineScale() * 0.0001f);
            const int next = int(position + float(move));
            // The run ends on the tick that would pass the target, and also when the step rounds
            // to 0, since such a run would otherwise go on without moving.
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
        // The test for top >= 0 keeps content shorter than its view from being set to a negative
        // position.
        if (position > top && top >= 0.0f) {
            position = top;
            velocity = 0.0f;
            Repaint();
        }
        return;
    }
    // The simple track bar is absent from this list because its paint method advances a held arrow
    // itself.
    const bool holds = effectiveMode == kScrollModeDefault || effectiveMode == kScrollModeSimpleUpDown ||
                       effectiveMode == kScrollModeImages;
    if (!holds || !autoScroll || !(upHeld || downHeld)) return;
    // The whole distance since the press, not that of one tick: lastTick stays at the press time
    // and the result is added to pressPosition. 300 ms at 200 pixels per second and scale 1 give
    // 60. A late or lost tick therefore costs no distance.
    const float moved = float(now - lastTick) * float(autoScrollPixelsPerSecond) * EngineScale() * 0.001f;
    if (upHeld) {
        position = std::max(0.0f, float(pressPosition) - moved);
    } else {
        position = std::min(top, float(pressPosition) + moved);
    }
    Repaint();
}

// ---- Painting

void TPDAUIEngineElementVScrollBar::PaintThumb(IDC& dc, TRectIG t, bool plainFallback) {
    if (trackHeader) {
        // The header and footer keep their own height and are cut off the rectangle, so that the
        // back image below is stretched just between them.
        const int h = ImageHeight(trackHeader);
        Draw(dc, trackHeader, TRectIG(t.left, t.top, t.right, t.top + h));
        t.top += h;
    }
    if (trackFooter) {
        const int h = ImageHeight(trackFooter);
        Draw(dc, trackFooter, TRectIG(t.left, t.bottom - h, t.right, t.bottom));
        t.bottom -= h;
    }
    if (trackBack) Draw(dc, trackBack, t);
    if (track) {
        const float s = SkinScaleVscrollbar();
        // The track image is a grip centred on what is left of the thumb and drawn at its scaled
        // size, not stretched. In a thumb 20 wide, an image of 10 at scale 1.5 starts at int(10 -
        // 7.5) = 2 and ends at 17.
        const int l = int(float(t.left + t.Width() / 2) - float(ImageWidth(track)) * s * 0.5f);
        const int tp = int(float(t.top + t.Height() / 2) - float(ImageHeight(track)) * s * 0.5f);
        Draw(dc, track,
             TRectIG(l, tp, int(float(l) + float(ImageWidth(track)) * s),
                     int(float(tp) + float(ImageHeight(track)) * s)));
    } else if (plainFallback && t.bottom > t.top) {
        // Without a track image the thumb is a plain rectangle, if the caller asked for it, so
        // that a skin lacking these images still shows where the content stands.
        dc.Rectangle(t);
        dc.Rectangle_Vacio(t);
    }
}

void TPDAUIEngineElementVScrollBar::Paint(IDC& dc, int x, int y) {
    // Clamped once for the bar's own values and again after the pull, because the linked list's
    // position may lie outside the range.
    Clamp();
    PullFromList();
    Clamp();
    const TRectIG outer(x + left, y + top, x + left + width, y + top + height);
    background[kStateNormal].Paint(dc, outer, -1);
    border[kStateNormal].Paint(dc, outer);
    const int bw = border[kStateNormal].width;
    // The area inside border and padding; innerPixels shortens it at the top and bottom but does
    // not narrow it. The thumbs and arrows below are placed in it.
    const TRectIG in(outer.left + bw + padding.leftPixels, outer.top + bw + padding.topPixels + padding.innerPixels,
                     outer.right - bw - padding.rightPixels,
                     outer.bottom - bw - padding.bottomPixels - padding.innerPixels);
    const int middle = in.top + in.Height() / 2;
    const float s = SkinScaleVscrollbar();
    const bool arrows = showArrows != 0;
    const auto thumbAt = [&](int trackTop, int L, bool touch) {
        const Thumb g = ThumbGeometry(L, contentHeight, viewHeight, position, s, touch);
        return std::pair<int, int>(trackTop + g.offset, trackTop + g.offset + g.length);
    };
    const auto paintInner = [&](const TRectIG& trackRect) {
        if (!inner) return;
        // A background made for this call lets the nine-slice painter stretch the image over the
        // track without touching the element's own backgrounds.
        TPDAUIEngineBackground bg;
        bg.kind = kBackgroundNineSlice;
        bg.bitmap = inner;
        bg.Paint(dc, trackRect, -1);
    };

    switch (effectiveMode) {
    case kScrollModeDefault: {
        const TRectIG trackRect(in.left, in.top + (up ? width : 0), in.right, in.bottom - (down ? width : 0));
        paintInner(trackRect);
        // The empty track is still painted when there is nothing to scroll; the arrows and the
        // thumb are left out.
        if (!Scrollable()) break;
        const int iw = in.Width();
        if (arrows && up && (upHeld || ImageWidth(up) > 0))
            Draw(dc, Shown(up, upPressed, upHeld), TRectIG(in.left, in.top, in.right, in.top + iw));
        if (arrows && down && (downHeld || ImageWidth(down) > 0))
            Draw(dc, Shown(down, downPressed, downHeld), TRectIG(in.left, in.bottom - iw, in.right, in.bottom));
        if (!trackVisible) break;
        auto [thumbTop, thumbBottom] = thumbAt(trackRect.top, trackRect.Height(), false);
        // The thumb stays off the arrow buttons; without them it may use the whole track.
        const int lowest = in.bottom - (down ? iw : 0);
        if (thumbBottom > lowest) thumbBottom = lowest;
        // A track too short for the minimum thumb can push it into the up button; then no thumb is
        // drawn.
        if (thumbTop < in.top + (up ? iw : 0)) break;
        PaintThumb(dc, TRectIG(in.left, thumbTop, in.right, thumbBottom), true);
        break;
    }
    case kScrollModeDefaultSimpleTrackBar: {
        // A held arrow is advanced during painting in this mode, since StepScroll skips it. The
        // distance is counted from the press as there, and Repaint asks for the next paint, which
        // keeps the movement going while the arrow is held.
        if (autoScroll && (upHeld || downHeld)) {
            const float moved = float(Now() - lastTick) * float(autoScrollPixelsPerSecond) * EngineScale() * 0.001f;
            if (upHeld) {
                position = std::max(0.0f, float(pressPosition) - moved);
            } else {
                position = std::min(float(contentHeight - viewHeight), float(pressPosition) + moved);
            }
            Clamp();
            Repaint();
        }
        const int upH = ImageHeight(up);
        const int downH = ImageHeight(down);
        const TRectIG trackRect(in.left, in.top + (up ? upH : 0), in.right,
                                in.bottom - (down ? (up ? upH : downH) : 0));
        paintInner(trackRect);
        if (!Scrollable()) break;
        if (arrows && up) Draw(dc, Shown(up, upPressed, upHeld), TRectIG(in.left, in.top, in.right, in.top + upH));
        if (arrows && down)
            Draw(dc, Shown(down, downPressed, downHeld), TRectIG(in.left, in.bottom - downH, in.right, in.bottom));
        if (!trackVisible || !track || !trackBack) break;
        // The thumb has the fixed height of the back image and does not show the share of the
        // content in view, so ThumbGeometry is not used. With a track of 200, a thumb of 30 and 50
        // percent the offset is 169 * 50 / 100 = 84.
        const int T = int(float(ImageHeight(trackBack)) * s);
        const int L = trackRect.Height();
        if (L <= T) break;
        const int q = int(double(position) * 100.0 / double(contentHeight - viewHeight));
        int thumbTop = trackRect.top + (L - T - 1) * std::clamp(q, 0, 100) / 100;
        int thumbBottom = thumbTop + T;
        const int lowest = in.bottom - (down ? downH : 0);
        if (thumbBottom > lowest) thumbBottom = lowest;
        if (thumbTop > thumbBottom) thumbTop = thumbBottom;
        if (thumbTop < in.top + (up ? upH : 0)) break;
        PaintThumb(dc, TRectIG(in.left, thumbTop, in.right, thumbBottom), false);
        break;
    }
    case kScrollModeSimple: {
        // There is no Scrollable test here: content that fits its view still gets a thumb, which
        // then covers the whole track.
        if (contentHeight > 0) {
            const auto [thumbTop, thumbBottom] = thumbAt(in.top, in.Height(), false);
            PaintThumb(dc, TRectIG(in.left, thumbTop, in.right, thumbBottom), true);
        }
        if (IsFocused()) border[kStateFocus].Paint(dc, in);
        break;
    }
    case kScrollModeSimpleUpDown: {
        // The thumb strip takes the left columns at its image's width and the arrows fill the
        // rest, one per half. A missing strip image has width 0 and leaves the full width to the
        // arrows.
        const int C = ImageWidth(trackSimple);
        if (arrows && upLarge)
            Draw(dc, Shown(upLarge, upLargePressed, upHeld), TRectIG(in.left + C, in.top, in.right, middle));
        if (arrows && downLarge)
            Draw(dc, Shown(downLarge, downLargePressed, downHeld), TRectIG(in.left + C, middle, in.right, in.bottom));
        if (contentHeight > 0 && trackSimple) {
            const auto [thumbTop, thumbBottom] = thumbAt(in.top, in.Height(), false);
            Draw(dc, trackSimple, TRectIG(in.left, thumbTop, in.left + C, thumbBottom));
        }
        break;
    }
    case kScrollModeImages: {
        // Both arrows use the size of the up image, or of the down image when the skin has no up
        // image. With neither, the size is 0 and nothing is drawn.
        TDibIG* sized = upLarge ? upLarge : downLarge;
        const int W = int(float(ImageWidth(sized)) * s);
        const int H = int(float(ImageHeight(sized)) * s);
        if (arrows && upLarge)
            Draw(dc, Shown(upLarge, upLargePressed, upHeld), TRectIG(in.left, in.top, in.left + W, in.top + H));
        if (arrows && downLarge)
            Draw(dc, Shown(downLarge, downLargePressed, downHeld),
                 TRectIG(in.left, in.bottom - H, in.left + W, in.bottom));
        break;
    }
    case kScrollModeIScroll:
    case kScrollModeIScroll3:
        if (contentHeight > 0) PaintTouch(dc, outer, in);
        break;
    default:
        break;
    }
}

void TPDAUIEngineElementVScrollBar::PaintTouch(IDC& dc, const TRectIG& outer, const TRectIG& in) {
    const float s = SkinScaleVscrollbar();
    const float e = EngineScale();
    const int middle = in.top + in.Height() / 2;
    const int L = in.Height();
    const Thumb g = ThumbGeometry(L, contentHeight, viewHeight, position, s, true);
    const int thumbTop = in.top + g.offset;
    const int thumbBottom = thumbTop + g.length;
    const float end = float(contentHeight - viewHeight);

    if (effectiveMode == kScrollModeIScroll3) {
        const int k = IndicatorThickness();
        const TColorIG back = background[kStateNormal].colour;
        const TColorIG fore = foreground[kStateNormal];
        dc.SetPen(back, 1);
        dc.SetBrush(back);
        dc.Rectangle(TRectIG(in.right - k, in.top, in.right, in.bottom));
        dc.SetPen(fore, 1);
        dc.SetBrush(fore);
        // The ends of the indicator are drawn as separate pieces, each its thickness times the
        // engine scale high. For a thumb shorter than two ends the limits below keep both pieces
        // within the thumb, and the middle piece is left out.
        const int endTop = int(float(thumbTop) + float(k) * e);
        const int endBottom = int(float(thumbBottom) - float(k) * e);
        if (endBottom > endTop) dc.Rectangle(TRectIG(in.right - k, endTop, in.right, endBottom));
        dc.Rectangle(TRectIG(in.right - k, thumbTop, in.right, std::min(endTop, thumbBottom)));
        dc.Rectangle(TRectIG(in.right - k, std::max(endBottom, thumbTop), in.right, thumbBottom));
        return;
    }

    if (transparentBorder && shadowMode != 0) {
        const int w = ImageWidth(transparentBorder);
        const int h = ImageHeight(transparentBorder);
        // The shadow image holds four parts: the left half is for mode 1 and the right half for
        // mode 2, the upper half for the top edge and the lower half for the bottom edge. An image
        // 40 by 20 in mode 2 uses columns 20 to 40.
        const int from = shadowMode == 1 ? 0 : w / 2;
        const int to = shadowMode == 1 ? w / 2 : w;
        // The shadow spans the parent's width, since it lies over the content and not just over
        // the bar.
        const TRectIG across = parent ? parent->GetScreenRect() : outer;
        // The bottom shadow shows while content remains below the view, the top one after more
        // than the shadow's height has been scrolled. At either end the content is thus seen
        // without a shadow there.
        if (position < end) {
            const int bottom = outer.bottom + margin.bottomPixels;
            DrawPart(dc, transparentBorder, TRectIG(across.left, bottom - h / 2, across.right, bottom),
                     TRectIG(from, h / 2, to, h));
        }
        if (position > float(h / 2)) {
            const int topRow = outer.top - margin.topPixels;
            DrawPart(dc, transparentBorder, TRectIG(across.left, topRow, across.right, topRow + h / 2),
                     TRectIG(from, 0, to, h - h / 2));
        }
    }
    const int x0 = int(float(in.right) - float(ImageWidth(track)) * s);
    if (trackBack && track) Draw(dc, trackBack, TRectIG(x0, in.top, in.right, in.bottom));
    if (track) {
        const int tw = ImageWidth(track);
        const int th = ImageHeight(track);
        // The rounded ends are kept by drawing the image in three parts, of which just the middle
        // is stretched. The ends are at most 6 source rows and at most half the image; a one-row
        // image has ends of 0, which DrawPart skips, and its single row fills the thumb.
        const int cap = std::min(6, th / 2);
        const int capTop = int(float(thumbTop) + float(cap) * e);
        const int capBottom = int(float(thumbBottom) - float(cap) * e);
        DrawPart(dc, track, TRectIG(x0, capTop, in.right, capBottom), TRectIG(0, cap, tw, th - cap));
        DrawPart(dc, track, TRectIG(x0, thumbTop, in.right, capTop), TRectIG(0, 0, tw, cap));
        DrawPart(dc, track, TRectIG(x0, capBottom, in.right, thumbBottom), TRectIG(0, th - cap, tw, th));
    }
    if (showArrows) {
        const int W = int(float(ImageWidth(upLarge)) * s);
        const int H = int(float(ImageHeight(upLarge)) * s);
        // An arrow is shown while there is something to reach in its direction. Both are cut off
        // at the middle of the bar, so they cannot overlap when the bar is short.
        if (upLarge && position > 0.0f)
            Draw(dc, Shown(upLarge, upLargePressed, upHeld),
                 TRectIG(in.right - W, in.top, in.right, std::min(in.top + H, middle)));
        if (downLarge && position < end)
            Draw(dc, Shown(downLarge, downLargePressed, downHeld),
                 TRectIG(in.right - W, std::max(in.bottom - H, middle), in.right, in.bottom));
    }
}

// ---- Keys and commands

void TPDAUIEngineElementVScrollBar::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // A disabled bar and other keys go to the base class, so the usual key handling still works
    // there.
    if (!enabled || (key != kKeyUp && key != kKeyDown)) {
        TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
        return;
    }
    position += float(key == kKeyUp ? -lineStep : lineStep);
    Clamp();
    // The key is used up even when the position was already at its end, so it does not move
    // something else on the page.
    handled = suppressed = true;
    Repaint();
}

void TPDAUIEngineElementVScrollBar::OnCommand(TPDAUIEngineCommand& command) {
    // Commands of other elements are marked as not handled, so they can go on to someone else.
    if (!CDString(command.name.c_str()).StartsWith(kScrollCommandPrefix)) {
        command.handled = 0;
        return;
    }
    // A press starts the same timed hold as a finger on a large arrow, and StepScroll moves the
    // content until the release arrives. "scrollDown" goes down and any other name with the prefix
    // goes up.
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
    // The base part is copied for any kind of element; the rest needs another scroll bar, and a
    // different type ends the copy here without an error.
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
    // The copy takes the resolved mode as its configured one too, so a bar that was "auto" is
    // copied as what it became and will not be resolved again.
    effectiveMode = mode = o->effectiveMode;
    forId = o->forId;
    // The pointers are copied, not the bitmaps, so both bars draw the same images.
    up = o->up;
    upPressed = o->upPressed;
    down = o->down;
    downPressed = o->downPressed;
    track = o->track;
}

bool TPDAUIEngineElementVScrollBar::SaveScrollSettings(TFicheroZVK& f) const {
    PutU8(f, trackVisible);
    PutU32(f, timerInterval);
    PutU8(f, smoothScroll);
    PutU8(f, autoScroll);
    // The configured mode is stored, not the effective one, so that "auto" stays "auto" in the
    // record and is not fixed to the machine that wrote it.
    PutU8(f, uint8_t(int8_t(mode)));
    PutText(f, forId.c_str());
    PutU32(f, uint32_t(autoScrollPixelsPerSecond));
    PutU8(f, avoidMarginRescale);
    PutU32(f, uint32_t(shadowMode));
    PutU8(f, showFloating);
    PutU32(f, foreground[kStateNormal].col);
    // One background and one foreground colour are stored, those of the normal state;
    // LoadScrollSettings gives the background to every state again.
    PutBackground(f, background[kStateNormal]);
    return true;
}

bool TPDAUIEngineElementVScrollBar::SaveRecord(TFicheroZVK& file) {
    // The owner's record comes first and the settings follow directly behind it. LoadRecord reads
    // in the same order, and neither goes on to the settings when the first part fails.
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
    // Values are read into locals in exactly the order SaveScrollSettings writes them. There are
    // no tags or lengths to find a value by, so a field added, removed or moved on one side must
    // be changed on the other as well.
    const bool ok = GetU8(f, track) && GetU32(f, interval) && GetU8(f, smooth) && GetU8(f, autoOn) &&
                    GetU8(f, storedMode) && GetText(f, id) && GetI32(f, pps) && GetU8(f, avoid) && GetI32(f, shadow) &&
                    GetU8(f, floating) && GetU32(f, colour) && GetBackground(f, bg);
    if (!ok) return false; // a short record changes nothing
    trackVisible = track != 0;
    timerInterval = interval;
    smoothScroll = smooth != 0;
    autoScroll = autoOn != 0;
    // The byte is read as signed, so 255 is -1. A mode outside the known words falls back to
    // "auto", and Load derives effectiveMode from it.
    const int8_t m = int8_t(storedMode);
    mode = m >= 0 && m < kModeCount ? int32_t(m) : int32_t(kScrollModeAuto);
    forId = id;
    autoScrollPixelsPerSecond = pps;
    avoidMarginRescale = avoid != 0;
    // Limited to the three known shadow modes; anything else means no shadow.
    shadowMode = shadow >= 0 && shadow <= 2 ? shadow : 0;
    showFloating = floating != 0;
    foreground[kStateNormal].col = colour;
    for (TPDAUIEngineBackground& state : background)
        state = bg;
    return true;
}
