// The image box, the image list and the animated image (see image_box.h). Terms: W and H are the image's
// width and height (the height as its absolute value), s the size factor, b the border width, C the
// content rectangle. Sizes are truncated toward zero where they turn from float into pixels.
#include "app/elements/image_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/skin_settings.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

namespace {

// imageScale values up to this one mean "the skin scale".
constexpr float kScaleThreshold = 0.1f;

// Exact, case-sensitive comparison; both pointers must be non-null, which the callers check first.
bool IsImageBox(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Only the exact text "true" sets the flag; "TRUE", "1" and null all clear it.
uint8_t FlagImageBox(const char* value) {
    return value && IsImageBox(value, "true") ? 1 : 0;
}

// Gives the two words FlagImageBox reads, so a flag survives being read out and set again.
DString FlagText(uint8_t v) {
    return DString(v ? "true" : "false");
}

// Null and text without a leading number give 0, and so do "nan", "inf" and a number too large for
// a double.
float Decimal(const char* value) {
    const double v = std::atof(value ? value : "");
    return std::isfinite(v) ? float(v) : 0.0f;
}

// Six significant digits at most, so 0.1f reads "0.1" and a longer fraction comes back rounded.
DString DecimalText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return DString(text);
}

// Parsing stops at the first character that is not a digit, so "12px" gives 12. Oversized values
// saturate: 99999999999 becomes 2147483647.
int32_t Integer(const char* value) {
    const long long v = std::strtoll(value ? value : "", nullptr, 10);
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

DString IntegerText(int32_t v) {
    DString text;
    text << int(v);
    return text;
}

// Pixels of a float size, truncated and kept in int range (a huge scale on a huge image stays finite).
int Trunc(double v) {
    // True only for NaN, which clamp would let through and whose conversion to int is undefined.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

int ImageWidth(const TDibIG* bmp) {
    return bmp ? bmp->Width() : 0;
}

int ImageHeight(const TDibIG* bmp) {
    // The height may carry a negative sign; layout and source rectangles need its size alone.
    return bmp ? std::abs(bmp->Height()) : 0;
}

// An image with a usable size: vector images draw at any size, bitmaps need pixels.
bool HasImage(const TDibIG* bmp) {
    // A vector image passes even with zero width or height, so code that divides by these still
    // has to test them.
    return bmp && (bmp->es_Vect() || (ImageWidth(bmp) > 0 && ImageHeight(bmp) > 0));
}

// The maximum wins when the two limits conflict: Limit(5, 10, 3) is 3.
int Limit(int value, int minimum, int maximum) {
    return std::min(std::max(value, minimum), maximum);
}

// src cut to the bitmap's rectangle; empty (right <= left) when nothing of it lies inside.
TRectIG CutToBitmap(const TRectIG& src, const TDibIG& bmp) {
    return TRectIG(std::max(src.left, 0), std::max(src.top, 0), std::min(src.right, ImageWidth(&bmp)),
                   std::min(src.bottom, ImageHeight(&bmp)));
}

bool IsEmpty(const TRectIG& r) {
    // Also true for a rectangle whose edges have crossed, as happens when borders and paddings
    // exceed the box.
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// ---- Image box

TPDAUIEngineElementImageBox::TPDAUIEngineElementImageBox() {
    typeName = "imagebox";
    pack = kAlignStretch;
    align = kAlignStretch;
}

TPDAUIEngineElementImageBox::~TPDAUIEngineElementImageBox() = default;

// Works before Load too: without an engine the current skin settings serve, and without those the
// factor is 1.
float TPDAUIEngineElementImageBox::SkinScale() const {
    if (engine) return engine->skin.scale;
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s ? s->scale : 1.0f;
}

// An explicit scale replaces the skin scale and is not multiplied by it: with a skin scale of 2, a
// value of 1.5 gives 1.5 and a value of 0 gives 2. The derived classes pass their own scale fields
// here.
float TPDAUIEngineElementImageBox::SizeFactor(float scaleValue) const {
    return scaleValue > kScaleThreshold ? scaleValue : SkinScale();
}

// The result can have crossed edges in a small box; the drawing code tests the final rectangle
// before using it.
TRectIG TPDAUIEngineElementImageBox::ContentRect(int x, int y) const {
    const int b = BorderWidth();
    return TRectIG(x + left + b + padding.leftPixels, y + top + b + padding.topPixels,
                   x + left + width - b - padding.rightPixels, y + top + height - b - padding.bottomPixels);
}

// The frame (paddings and both borders) plus the image height. The width matters for vector images
// and for bitmaps that must shrink to fit it.
int TPDAUIEngineElementImageBox::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    const int b = BorderWidth();
    const int frame = padding.topPixels + 2 * b + padding.bottomPixels;
    // Without an image the frame still gets its room, but maximumHeight has the last word.
    if (!HasImage(imageBitmap)) return std::min(std::max(minimumHeight, frame), maximumHeight);
    // The minimum is returned as it stands, with neither the frame nor maximumHeight applied.
    if (avoidAutoCalculateMinimumSize) return minimumHeight;
    double W = ImageWidth(imageBitmap), H = ImageHeight(imageBitmap);
    double s = SizeFactor(imageScale);
    // A vector image has no pixel size to go by, so it asks for a square as high as the width on
    // offer, unscaled.
    if (imageBitmap->es_Vect()) {
        W = H = availableWidth;
        s = 1.0;
    }
    const int available = availableWidth - 2 * b - padding.leftPixels - padding.rightPixels;
    double h;
    // Example at scale 1: an image of 200 x 100 with 150 available has ratio 2 and asks for 75
    // plus the frame. The image's unscaled width is what is compared.
    if (maintainAspect && maximizeImageSize && available < W && W > 0 && H > 0) {
        h = frame + Trunc(available / (W / H)) * s;
    } else {
        h = frame + H * s;
    }
    // The minimum is already applied by max, so Limit only has to cap at the maximum.
    return Limit(Trunc(std::max(h, double(minimumHeight))), INT32_MIN, maximumHeight);
}

// The same calculation with the axes exchanged: 200 x 100 with 50 pixels of height available asks
// for 100 plus the frame.
int TPDAUIEngineElementImageBox::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    const int b = BorderWidth();
    const int frame = padding.leftPixels + 2 * b + padding.rightPixels;
    if (!HasImage(imageBitmap)) return std::min(std::max(minimumWidth, frame), maximumWidth);
    if (avoidAutoCalculateMinimumSize) return minimumWidth;
    double W = ImageWidth(imageBitmap), H = ImageHeight(imageBitmap);
    double s = SizeFactor(imageScale);
    if (imageBitmap->es_Vect()) {
        W = H = availableHeight;
        s = 1.0;
    }
    const int available = availableHeight - 2 * b - padding.topPixels - padding.bottomPixels;
    double w;
    if (maintainAspect && maximizeImageSize && available < H && W > 0 && H > 0) {
        w = frame + Trunc(W / H * available) * s;
    } else {
        w = frame + W * s;
    }
    return Limit(Trunc(std::max(w, double(minimumWidth))), INT32_MIN, maximumWidth);
}

// One state picks both background and border. Disabled comes first; then, for focusable elements
// only, pressed, focus and hover in that order. An element that cannot take focus keeps the normal
// look even while pressed.
void TPDAUIEngineElementImageBox::PaintStateFrame(IDC& dc, const TRectIG& r, bool alwaysPressed) {
    int state = kStateNormal;
    if (!enabled) {
        state = kStateDisabled;
    } else if (isFocusable) {
        if (pressed) {
            // A press whose pointer has moved off the element shows as hover, unless the caller
            // asks to keep the pressed look.
            state = !alwaysPressed && IsPressedOutsideShown() ? kStateHover : kStatePressed;
        } else if (IsFocused()) {
            state = kStateFocus;
        } else if (IsHovered()) {
            state = kStateHover;
        }
    }
    TRectIG inner = r;
    // The background fills only the area inside the border, while the border gets the full
    // rectangle.
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, r);
}

// Finds where the image lands inside the content rectangle c. A maximized or vector image is
// fitted to c; any other is sized by its scale, cut to c, then placed by align and pack.
TRectIG TPDAUIEngineElementImageBox::ImageBox(const TRectIG& c) const {
    if (!HasImage(imageBitmap)) return TRectIG(0, 0, 0, 0);
    const double W = ImageWidth(imageBitmap), H = ImageHeight(imageBitmap);
    // Guards the division for images of height 0 or 1, which are treated as square.
    const double r = H > 1 ? W / H : 1.0;
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    TRectIG box;
    // Full height is tried first, then full width. In content of 200 x 100 an image of ratio 4
    // would be 400 wide, so it becomes 200 x 50. Neither imageScale nor maintainAspect counts
    // here.
    if (maximizeImageSize || imageBitmap->es_Vect()) {
        box = TRectIG(c.left, c.top, c.left + Trunc(ch * r), c.bottom);
        if (box.right - box.left > cw) {
            box.right = c.right;
            box.bottom = c.top + (r > 0 ? Trunc(cw / r) : ch);
        }
        // Shares out the free room: with 50 pixels left over in height, kAlignCenter moves the box
        // down 25. Start and stretch leave it at the top left.
        int dx = 0, dy = 0;
        if (align == kAlignEnd) dx = c.right - box.right;
        if (align == kAlignCenter) dx = (c.right - box.right) / 2;
        if (pack == kAlignEnd) dy = c.bottom - box.bottom;
        if (pack == kAlignCenter) dy = (c.bottom - box.bottom) / 2;
        return TRectIG(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy);
    }
    const double s = SizeFactor(imageScale);
    const int sw = Trunc(W * s), sh = Trunc(H * s);
    box = TRectIG(c.left, c.top, c.left + sw, c.top + sh);
    // Height is cut before width. A scaled size of 300 x 150 in content of 200 x 100 is cut to 100
    // high, and with maintainAspect the width follows to 200, so the next test has nothing to do.
    // Without maintainAspect each side is cut alone and the image is distorted.
    if (box.bottom - box.top > ch) {
        box.bottom = c.bottom;
        if (maintainAspect) box.right = c.left + Trunc(ch * r);
    }
    if (box.right - box.left > cw) {
        box.right = c.right;
        if (maintainAspect && r > 0) box.bottom = box.top + Trunc((box.right - box.left) / r);
    }
    // Taken after both cuts, so the horizontal placement uses the width that will be drawn.
    const int bw = box.right - box.left;
    switch (align) {
    case kAlignCenter:
        box.left = c.left + (cw - bw) / 2;
        box.right = box.left + bw;
        break;
    case kAlignEnd:
        box.left = c.right - bw;
        box.right = c.right;
        break;
    case kAlignStretch:
        // Stretch does not widen the box: it centres it when the aspect is kept and otherwise
        // leaves it at the left edge.
        if (maintainAspect) {
            box.left = c.left + (cw - bw) / 2;
            box.right = box.left + bw;
        }
        break;
    default:
        break;
    }
    // Vertical placement works from sh, the scaled height; kAlignStretch goes to the default and
    // keeps the box as sized above.
    switch (pack) {
    case kAlignStart:
        box.bottom = box.top + sh;
        break;
    case kAlignCenter:
        box.top = c.top + ch / 2 - sh / 2;
        box.bottom = box.top + sh;
        break;
    case kAlignEnd:
        box.top = c.bottom - sh;
        box.bottom = c.bottom;
        break;
    default:
        break;
    }
    return box;
}

// Frame first, image over it. Without a usable image the frame is all that is drawn.
void TPDAUIEngineElementImageBox::Paint(IDC& dc, int x, int y) {
    const TRectIG r(x + left, y + top, x + left + width, y + top + height);
    PaintStateFrame(dc, r, false);
    if (!HasImage(imageBitmap)) return;
    // The image colour has its own order: disabled, pressed, hover, then focus. Hover beats focus
    // here, the reverse of PaintStateFrame, and isFocusable is not asked.
    TColorIG colour = foreground[kStateNormal];
    if (!IsEnabledShown()) {
        colour = foreground[kStateDisabled];
    } else if (IsPressedShown()) {
        colour = foreground[IsPressedOutsideShown() ? kStateHover : kStatePressed];
    } else if (IsHoveredShown()) {
        colour = foreground[kStateHover];
    } else if (IsFocused()) {
        colour = foreground[kStateFocus];
    }
    // The colour has to be on the bitmap before the draw, as StretchDIBits is given none.
    imageBitmap->SetForegroundColor(colour);
    const TRectIG box = ImageBox(ContentRect(x, y));
    // Happens when borders and paddings leave no room, or when the scaled size truncates to 0.
    if (IsEmpty(box)) return;
    const TRectIG src(0, 0, ImageWidth(imageBitmap), ImageHeight(imageBitmap));
    dc.StretchDIBits(box, src, *imageBitmap, IDC::kRopCopia);
}

// Takes the image box's own names and passes the others to the base class. A null name or value
// changes nothing, and the names handled here request no repaint.
void TPDAUIEngineElementImageBox::SetAttribute(const char* name, const char* value) {
    if (!name || !value) return;
    if (IsImageBox(name, "maintainAspect")) {
        maintainAspect = FlagImageBox(value);
    } else if (IsImageBox(name, "imageScale")) {
        imageScale = Decimal(value);
    } else if (IsImageBox(name, "maximizeImageSize")) {
        maximizeImageSize = FlagImageBox(value);
    } else if (IsImageBox(name, "avoidAutoCalculateMinimumSize")) {
        avoidAutoCalculateMinimumSize = FlagImageBox(value);
    } else {
        TPDAUIEngineElement::SetAttribute(name, value);
    }
}

// Answers in the form SetAttribute reads, so a value can be taken from one element and set on
// another.
DString TPDAUIEngineElementImageBox::GetAttribute(const char* name) {
    if (!name) return DString();
    if (IsImageBox(name, "maintainAspect")) return FlagText(maintainAspect);
    if (IsImageBox(name, "imageScale")) return DecimalText(imageScale);
    if (IsImageBox(name, "maximizeImageSize")) return FlagText(maximizeImageSize);
    if (IsImageBox(name, "avoidAutoCalculateMinimumSize")) return FlagText(avoidAutoCalculateMinimumSize);
    return TPDAUIEngineElement::GetAttribute(name);
}

int TPDAUIEngineElementImageBox::OnMouseDown(int x, int y, int button, int d, int e) {
    const int answer = TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
    // Set after the base handler has run, so that handler still sees the old value.
    // PaintStateFrame reads it until OnMouseUp clears it.
    pressed = 1;
    return answer;
}

void TPDAUIEngineElementImageBox::OnMouseUp(int x, int y, int button, bool& handled) {
    // Cleared before either path, so the element does not stay pressed whether or not it has a
    // command.
    pressed = 0;
    if (enabled && !onCommand.IsEmpty()) {
        // With a command the base handler is skipped, so a parent that shares state has to be told
        // here, before the command runs.
        if (parent && parent->propagateState) parent->OnMouseUp(x, y, button, handled);
        const DString commandName(onCommand); // a handler may change the element's command
        RaiseCommand(commandName.c_str(), 0, 0, false, 0);
        RequestRepaint();
        return;
    }
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
}

void TPDAUIEngineElementImageBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    // Another kind of element yields only its base attributes; the image fields then keep their
    // present values. The press state is not copied here.
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementImageBox*>(&other)) {
        maintainAspect = o->maintainAspect;
        imageScale = o->imageScale;
        maximizeImageSize = o->maximizeImageSize;
        avoidAutoCalculateMinimumSize = o->avoidAutoCalculateMinimumSize;
    }
}

// ---- Image list

TPDAUIEngineElementImageList::TPDAUIEngineElementImageList() {
    typeName = "imagelist";
    pack = kAlignCenter;
    align = kAlignCenter;
    timerInterval = 50;
}

TPDAUIEngineElementImageList::~TPDAUIEngineElementImageList() = default;

void TPDAUIEngineElementImageList::SetSelectedIndex(int index) {
    if (index == selectedIndex) return;
    // Negative numbers become 0. There is no upper check, because the strip's length depends on
    // the bitmap; FrameSource gives nothing for an index past its end.
    selectedIndex = std::max(index, 0);
    RequestRepaint();
}

// The strip holds square frames side by side, each as wide as the image is high. In a strip of 160
// x 32, index 2 covers columns 64 to 96, and index 5 would end at 192, so it is empty.
TRectIG TPDAUIEngineElementImageList::FrameSource() const {
    const int H = ImageHeight(imageBitmap);
    const int W = ImageWidth(imageBitmap);
    if (H <= 0 || selectedIndex < 0) return TRectIG(0, 0, 0, 0);
    // The whole frame lies in the strip, or none is drawn.
    const int64_t right = (int64_t(selectedIndex) + 1) * H;
    if (right > W) return TRectIG(0, 0, 0, 0);
    return TRectIG(int(right - H), 0, int(right), H);
}

// Measures one frame, not the strip: 32 pixels high at scale 1.5 with a frame of 4 gives 52. The
// maximum wins over the minimum.
int TPDAUIEngineElementImageList::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    const int frame = padding.topPixels + 2 * BorderWidth() + padding.bottomPixels;
    if (!HasImage(imageBitmap)) return std::min(std::max(minimumHeight, frame), maximumHeight);
    const double n = imageBitmap->es_Vect() ? availableWidth : ImageHeight(imageBitmap);
    return std::min(std::max(Trunc(frame + n * SizeFactor(listScale)), minimumHeight), maximumHeight);
}

int TPDAUIEngineElementImageList::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    const int frame = padding.leftPixels + 2 * BorderWidth() + padding.rightPixels;
    if (!HasImage(imageBitmap)) return std::min(std::max(minimumWidth, frame), maximumWidth);
    // The image height again, since a frame is square; the bitmap's width would give the length of
    // the whole strip.
    const double n = imageBitmap->es_Vect() ? availableHeight : ImageHeight(imageBitmap);
    return std::min(std::max(Trunc(n * SizeFactor(listScale) + frame), minimumWidth), maximumWidth);
}

// Draws the normal state only, whatever the press, focus or hover.
void TPDAUIEngineElementImageList::Paint(IDC& dc, int x, int y) {
    const TRectIG r(x + left, y + top, x + left + width, y + top + height);
    TRectIG inner = r;
    TPDAUIEngineBorder::DeflateRect(inner, border[kStateNormal]);
    background[kStateNormal].Paint(dc, inner, -1);
    border[kStateNormal].Paint(dc, r);
    if (!HasImage(imageBitmap)) return;
    const TRectIG src = FrameSource();
    if (IsEmpty(src)) return;
    // The size comes from the scale alone and is not cut to the content, so a large frame can
    // reach beyond it.
    const int side = Trunc(ImageHeight(imageBitmap) * double(SizeFactor(listScale)));
    const TRectIG c = ContentRect(x, y);
    // Centred on both axes regardless of align and pack: content 100 wide and a side of 48 start
    // at 50 - 24 = 26.
    const int l = c.left + (c.right - c.left) / 2 - side / 2;
    const int t = c.top + (c.bottom - c.top) / 2 - side / 2;
    const TRectIG box(l, t, l + side, t + side);
    if (IsEmpty(box)) return;
    dc.StretchDIBits(box, src, *imageBitmap, IDC::kRopCopia);
}

void TPDAUIEngineElementImageList::SetAttribute(const char* name, const char* value) {
    if (!name || !value) return;
    if (IsImageBox(name, "selectedIndex")) {
        // Stored as given, unlike SetSelectedIndex; a negative index stays and makes FrameSource
        // return an empty rectangle.
        selectedIndex = Integer(value);
    } else if (IsImageBox(name, "imageScale")) {
        // The same attribute name sets a different field here: the list measures and paints with
        // listScale, and the base class's imageScale stays as it was.
        listScale = Decimal(value);
    } else {
        TPDAUIEngineElementImageBox::SetAttribute(name, value);
    }
}

DString TPDAUIEngineElementImageList::GetAttribute(const char* name) {
    if (!name) return DString();
    if (IsImageBox(name, "selectedIndex")) return IntegerText(selectedIndex);
    // Must be answered before the base class, which would report its own imageScale for this name.
    if (IsImageBox(name, "imageScale")) return DecimalText(listScale);
    return TPDAUIEngineElementImageBox::GetAttribute(name);
}

void TPDAUIEngineElementImageList::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementImageBox::CopyFrom(other);
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementImageList*>(&other)) {
        selectedIndex = o->selectedIndex;
        listScale = o->listScale;
    }
}

// ---- Animated image

TPDAUIEngineElementImageAnimatedBox::TPDAUIEngineElementImageAnimatedBox() {
    typeName = "imageanimatedbox";
    pack = kAlignCenter;
    align = kAlignCenter;
    timerInterval = 50;
}

TPDAUIEngineElementImageAnimatedBox::~TPDAUIEngineElementImageAnimatedBox() = default;

bool TPDAUIEngineElementImageAnimatedBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                               TFicheroZVK* stream) {
    const bool loaded = TPDAUIEngineElementImageBox::Load(newEngine, newPage, newParent, node, stream);
    // Set after the base load, so it replaces both the constructor's interval and one the load may
    // have set.
    timerInterval = kFrameIntervalMs;
    return loaded;
}

void TPDAUIEngineElementImageAnimatedBox::OnTimer(uint32_t, uint32_t) {
    // With 4 frames the order is 0, 1, 2, 3, 0. A frame count of 1 or less holds at frame 0.
    currentFrame = currentFrame >= frames - 1 ? 0 : currentFrame + 1;
    RequestRepaint();
}

// Cuts the current cell out of the strip. Its sides are the image height, lowered to the element's
// maximum sizes once these are brought back from screen to bitmap pixels.
TRectIG TPDAUIEngineElementImageAnimatedBox::FrameSource() const {
    const int H = ImageHeight(imageBitmap);
    const double skinScale = SkinScale() > 0.0f ? SkinScale() : 1.0f;
    // With an image 32 high, a maximum of 48 and a skin scale of 2, the cell is 24 high.
    const int A = Trunc(std::min(maximumHeight / skinScale, double(H)));
    const int D = Trunc(std::min(maximumWidth / skinScale, double(H)));
    if (A <= 0 || D <= 0 || currentFrame < 0) return TRectIG(0, 0, 0, 0);
    // Cells start one column in: with D = 32, frame 0 begins at column 1 and frame 2 at 65. The
    // product is 64-bit because the frame number can be large.
    const int64_t left64 = int64_t(D) * currentFrame + 1;
    if (left64 >= ImageWidth(imageBitmap)) return TRectIG(0, 0, 0, 0);
    // The cells are offset by one column: the last frame's right edge would lie one column past the strip.
    return CutToBitmap(TRectIG(int(left64), 0, int(std::min<int64_t>(left64 + D, INT32_MAX)), A), *imageBitmap);
}

// The width on offer is ignored; the image height times animationScale decides, plus the frame.
int TPDAUIEngineElementImageAnimatedBox::GetPreferredHeight(int) {
    RecomputeMarginsPaddings();
    const int b = BorderWidth();
    const int frame = b + padding.topPixels + b + padding.bottomPixels;
    if (!HasImage(imageBitmap)) return std::min(std::max(minimumHeight, frame), maximumHeight);
    const double h = frame + ImageHeight(imageBitmap) * double(SizeFactor(animationScale));
    return std::min(std::max(minimumHeight, Trunc(h)), maximumHeight);
}

int TPDAUIEngineElementImageAnimatedBox::GetPreferredWidth(int) {
    RecomputeMarginsPaddings();
    const int b = BorderWidth();
    const int frame = b + padding.leftPixels + b + padding.rightPixels;
    if (!HasImage(imageBitmap)) return std::min(std::max(minimumWidth, frame), maximumWidth);
    // Uses the image height for the width too, because the bitmap's width spans all the frames.
    const double w = frame + ImageHeight(imageBitmap) * double(SizeFactor(animationScale));
    return std::min(std::max(minimumWidth, Trunc(w)), maximumWidth);
}

void TPDAUIEngineElementImageAnimatedBox::Paint(IDC& dc, int x, int y) {
    const TRectIG r(x + left, y + top, x + left + width, y + top + height);
    // Keeps the pressed look while the pointer is outside, where the plain image box would show
    // hover.
    PaintStateFrame(dc, r, true);
    if (!HasImage(imageBitmap)) return;
    const TRectIG src = FrameSource();
    if (!IsEmpty(src)) {
        const double skinScale = SkinScale();
        // The same cell height as in FrameSource; the two formulas must stay alike, or the drawn
        // proportions change.
        const int A =
            Trunc(std::min(maximumHeight / (skinScale > 0 ? skinScale : 1.0), double(ImageHeight(imageBitmap))));
        TRectIG dst = ContentRect(x, y);
        // Centres the cell horizontally at skin scale: content 0..100 with A = 24 and scale 2
        // gives 26..74. The right edge uses the new left one, so the order matters. The vertical
        // edges stay those of the content, and another pack value fills the content whole.
        if (pack == kAlignCenter) {
            dst.left = Trunc((dst.left + dst.right) / 2.0 - (A / 2) * skinScale);
            dst.right = Trunc(A * skinScale + dst.left);
        }
        // Moves the target one pixel left and up without changing its size.
        dst = TRectIG(dst.left - 1, dst.top - 1, dst.right - 1, dst.bottom - 1);
        if (!IsEmpty(dst)) dc.StretchDIBits(dst, src, *imageBitmap, IDC::kRopCopia);
    }
    // The first paint with a usable image starts the animation, so an element that is not painted
    // runs no timer. An interval of 0 keeps the image still.
    if (timerInterval != 0 && !timerRunning) StartTimer();
}

void TPDAUIEngineElementImageAnimatedBox::SetAttribute(const char* name, const char* value) {
    if (!name || !value) return;
    if (IsImageBox(name, "repeat")) {
        repeat = FlagImageBox(value);
    } else if (IsImageBox(name, "frames")) {
        frames = Integer(value);
    } else if (IsImageBox(name, "imageScale")) {
        // Goes to animationScale, which the preferred sizes use; the base class's imageScale is
        // not touched.
        animationScale = Decimal(value);
    } else {
        TPDAUIEngineElementImageBox::SetAttribute(name, value);
    }
}

DString TPDAUIEngineElementImageAnimatedBox::GetAttribute(const char* name) {
    if (!name) return DString();
    if (IsImageBox(name, "repeat")) return FlagText(repeat);
    if (IsImageBox(name, "frames")) return IntegerText(frames);
    if (IsImageBox(name, "imageScale")) return DecimalText(animationScale);
    return TPDAUIEngineElementImageBox::GetAttribute(name);
}

void TPDAUIEngineElementImageAnimatedBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementImageBox::CopyFrom(other);
    // The current frame is not copied here, so the target goes on from its own.
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementImageAnimatedBox*>(&other)) {
        repeat = o->repeat;
        frames = o->frames;
        animationScale = o->animationScale;
    }
}

// ---- Compiled records. Image box: maintainAspect u8 | imageScale f32 | maximizeImageSize,
// avoidAutoCalculateMinimumSize u8. Image list: the image box's, then selectedIndex i32 | its imageScale f32.
// Animated image: the image box's, then repeat u8 | frames i32 | its imageScale f32.

bool TPDAUIEngineElementImageBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    file << maintainAspect << imageScale << maximizeImageSize << avoidAutoCalculateMinimumSize;
    return true;
}

bool TPDAUIEngineElementImageBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    widgets::ReadRecordFlag(file, maintainAspect);
    widgets::ReadRecordScale(file, imageScale);
    widgets::ReadRecordFlag(file, maximizeImageSize);
    widgets::ReadRecordFlag(file, avoidAutoCalculateMinimumSize);
    // The reads are not tested one by one; a failure is asked for once at the end, when some
    // fields may already have changed.
    return !RecordReadFailed(file);
}

bool TPDAUIEngineElementImageList::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementImageBox::SaveRecord(file)) return false;
    // Follows the complete image box record, which includes that class's own imageScale, so a
    // list's record holds two scales.
    file << static_cast<int>(selectedIndex) << listScale;
    return true;
}

bool TPDAUIEngineElementImageList::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementImageBox::LoadRecord(file)) return false;
    // The index is not compared with the bitmap here; FrameSource does that at each paint.
    widgets::ReadRecordInt(file, selectedIndex);
    widgets::ReadRecordScale(file, listScale);
    return !RecordReadFailed(file);
}

bool TPDAUIEngineElementImageAnimatedBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementImageBox::SaveRecord(file)) return false;
    // The current frame is left out, so a record does not carry the animation's position.
    file << repeat << static_cast<int>(frames) << animationScale;
    return true;
}

bool TPDAUIEngineElementImageAnimatedBox::LoadRecord(TFicheroZVK& file) {
    // A failed base record ends the load before the fields of this class are touched.
    if (!TPDAUIEngineElementImageBox::LoadRecord(file)) return false;
    widgets::ReadRecordFlag(file, repeat);
    widgets::ReadRecordInt(file, frames);
    widgets::ReadRecordScale(file, animationScale);
    return !RecordReadFailed(file);
}
