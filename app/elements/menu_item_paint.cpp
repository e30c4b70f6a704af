// The menu item's measuring and painting (see menu.h). The item's rectangle E is its bounds offset by the
// origin given to Paint; its content rectangle C is E less the normal border width and the paddings; s is
// the image scale in use (imageScale above 0.1, else the skin scale).
#include <algorithm>

#include "app/elements/menu.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Labels are measured up to this width.
constexpr int kLabelMeasureWidth = 10000;
// A paint origin right of this draws the overflow arrow pointing left (the bar sits at the right).
constexpr int kArrowLeftFromX = 200;
// A paint origin above this draws the overflow arrow pointing down (the bar sits at the top).
constexpr int kArrowDownAboveY = 50;

int BorderWidthOf(const TPDAUIEngineElement& e) {
    return e.border[kStateNormal].width;
}

void FillTriangle(IDC& dc, TColorIG colour, const TPointIG& a, const TPointIG& b, const TPointIG& c) {
    const TPointIG points[3] = {a, b, c};
    dc.SetPen(colour, 1);
    dc.SetBrush(colour);
    dc.Polygon(points, 3);
}

} // namespace

int TPDAUIEngineElementMenuItem::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int textHeight = 0;
    if (engine) textHeight = engine->MeasureText(font, label, kLabelMeasureWidth, 0).cy;
    int imageHeight = 0;
    if (imageBitmap) {
        imageHeight = imageBitmap->es_Vect()
                          ? availableWidth
                          : static_cast<int>(static_cast<float>(imageBitmap->AHeight()) * ImageScaleInUse());
    }
    const int content = std::max(textHeight, imageHeight);
    return LimitHeight(*this, padding.topPixels + 2 * BorderWidthOf(*this) + padding.bottomPixels + content);
}

int TPDAUIEngineElementMenuItem::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    const int frame = padding.leftPixels + 2 * BorderWidthOf(*this) + padding.rightPixels;
    const float s = ImageScaleInUse();
    int result = 0;
    if (label == kOverflowLabel) {
        const int arrow = engine ? engine->MeasureText(font, DString("A"), -1, 0).cx : 0;
        result = frame + arrow + static_cast<int>(4 * SkinScale());
    } else if (!label.IsEmpty() && showLabel) {
        int sum = engine ? engine->MeasureText(font, label, kLabelMeasureWidth, 0).cx : 0;
        if (showImage && imageBitmap)
            sum += static_cast<int>(static_cast<float>(imageBitmap->Width()) * s) + padding.innerPixels;
        if (children.Count() > 0) sum += static_cast<int>(8 * SkinScale());
        result = frame + sum + (inToolBar ? 0 : 8);
    } else {
        int imageWidth = 0;
        if (imageBitmap)
            imageWidth = imageBitmap->es_Vect() ? availableHeight
                                                : static_cast<int>(static_cast<float>(imageBitmap->Width()) * s);
        result = std::max(imageWidth, 0) + frame;
    }
    return LimitWidth(*this, result);
}

namespace {

using TMenuItem = TPDAUIEngineElementMenuItem;

// The state shown: in a tool bar an open submenu, a press or a check shows pressed and there is no focus
// state; in a menu the focus comes before the hover.
int MenuItemState(TMenuItem& item, bool subOpen) {
    if (!item.enabled) return kStateDisabled;
    if (item.inToolBar) {
        if (subOpen || item.pressed || item.checked) return kStatePressed;
        return item.IsHovered() ? kStateHover : kStateNormal;
    }
    if (item.pressed || subOpen || item.checked) return kStatePressed;
    if (item.IsFocused()) return kStateFocus;
    if (item.IsHovered()) return kStateHover;
    return kStateNormal;
}

// The overflow button's arrow in the content C, pointing to where the bar's hidden items are: left for a
// bar at the right (origin x), down for one at the top (origin y), else up.
void PaintOverflowArrow(IDC& dc, const TRectIG& C, float s, int x, int y, TColorIG colour) {
    const TRectIG T(C.left + static_cast<int>(s), C.top + static_cast<int>(2 * s),
                    C.left + static_cast<int>(s) + static_cast<int>(8 * s),
                    C.top + static_cast<int>(2 * s) + static_cast<int>(4 * s));
    const int midY = (T.top + T.bottom) / 2;
    const int midX = (T.left + T.right) / 2;
    if (x > kArrowLeftFromX) {
        FillTriangle(dc, colour, TPointIG(T.right, T.top - 2), TPointIG(T.right, T.bottom + 2), TPointIG(T.left, midY));
    } else if (y < kArrowDownAboveY) {
        FillTriangle(dc, colour, TPointIG(T.left, T.top), TPointIG(T.right, T.top), TPointIG(midX, T.bottom));
    } else {
        FillTriangle(dc, colour, TPointIG(T.left, T.bottom), TPointIG(T.right, T.bottom), TPointIG(midX, T.top));
    }
}

// The label in the content C aligned by a, beside the image of imageWidth when there is one.
void PaintMenuItemLabel(const TMenuItem& item, IDC& dc, const TRectIG& C, int a, bool hasImage, int imageWidth,
                        TColorIG colour) {
    int flags = kTextSingleLine | kTextEllipsis;
    if (a == kAlignCenter) flags |= kTextCentre;
    if (a == kAlignEnd) flags |= kTextRight;
    if (item.pack == kAlignCenter) flags |= kTextVCentre;
    if (item.pack == kAlignEnd) flags |= kTextBottom;
    TRectIG r = C;
    if (hasImage && a == kAlignStart) r.left += imageWidth + item.padding.innerPixels;
    if (hasImage && a == kAlignEnd) r.right -= imageWidth + item.padding.innerPixels;
    item.engine->DrawText(dc, item.font, colour, nullptr, CasedText(item.label, item.font), r, flags, -1);
}

// The check mark: in the square at the item's start (after the label when it ends with it) for an item
// that shows images but has none, at the content's right for one that shows no image.
void PaintMenuItemCheck(const TMenuItem& item, IDC& dc, const TRectIG& E, const TRectIG& C, float s, bool endWithLabel,
                        TColorIG colour) {
    TDibIG& check = *item.checkImage;
    TRectIG K(E.left, E.top, E.left + E.Height(), E.bottom);
    if (endWithLabel) {
        K.left += C.Width() + static_cast<int>(4 * s);
        K.right += C.Width() + static_cast<int>(4 * s);
    }
    TAdvStetchDIBitsData options;
    options.alpha = 255;
    if (item.showImage && !item.imageBitmap) {
        check.SetForegroundColor(colour);
        dc.StretchDIBits_Adv(K, check.Rect(), check, &options);
    } else if (!item.showImage) {
        const TRectIG at(C.right - check.Width(), E.top, C.right, E.bottom);
        check.SetForegroundColor(colour);
        dc.StretchDIBits_Adv(at, check.Rect(), check, &options);
    }
}

// The image of the state in the item E (w x h, border bw, content C): the disabled image, else the normal
// one faded; the pressed image while pressed, checked or (in a tool bar) open. Centred without a label;
// beside it at the item's start, or after the label when it ends with it.
void PaintMenuItemImage(const TMenuItem& item, IDC& dc, const TRectIG& E, const TRectIG& C, int w, int h, int bw,
                        float s, bool subOpen, bool endWithLabel, TColorIG colour) {
    TDibIG* chosen = item.imageBitmap;
    bool faded = false;
    if (!item.enabled) {
        if (item.disabledBitmap && Drawable(*item.disabledBitmap)) {
            chosen = item.disabledBitmap;
        } else {
            faded = true;
        }
    } else if (item.pressedBitmap && Drawable(*item.pressedBitmap) &&
               ((item.inToolBar && subOpen) || item.checked || item.pressed)) {
        chosen = item.pressedBitmap;
    }
    int iw = 0;
    int ih = 0;
    float scale = s;
    if (chosen->es_Vect()) {
        iw = w;
        ih = h;
        scale = 1.0f;
    } else {
        iw = chosen->Width();
        ih = chosen->AHeight();
        if (iw == ih && iw > C.Width()) iw = ih = std::max(C.Width(), 0);
    }
    const int pw = static_cast<int>(static_cast<float>(iw) * scale);
    const int ph = static_cast<int>(static_cast<float>(ih) * scale);
    TRectIG place(E.left + bw, E.top + bw, E.left + bw + pw, E.top + bw + ph);
    if (!item.showLabel) {
        const int dx = (E.Width() - pw) / 2 - bw;
        const int dy = (E.Height() - ph) / 2 - bw - 1;
        place = TRectIG(place.left + dx, place.top + dy, place.right + dx, place.bottom + dy);
    } else {
        const int dy = (E.Height() - ph) / 2 - bw;
        place.top += dy;
        place.bottom += dy;
        if (endWithLabel) {
            place.left += C.Width() + static_cast<int>(4 * s);
            place.right += C.Width() + static_cast<int>(4 * s);
        }
    }
    if (pw <= 0 || ph <= 0) return;
    TAdvStetchDIBitsData options;
    if (faded) {
        options.flags = TAdvStetchDIBitsData::kAlpha;
        options.alpha = 128;
    } else {
        options.alpha = 255;
        chosen->SetForegroundColor(colour);
    }
    dc.StretchDIBits_Adv(place, chosen->Rect(), *chosen, &options);
}

} // namespace

void TPDAUIEngineElementMenuItem::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (w < 1 || h < 1) return;
    const TRectIG E(x + left, y + top, x + left + w, y + top + h);
    const int bw = BorderWidthOf(*this);
    TRectIG C(E.left + bw + padding.leftPixels, E.top + bw + padding.topPixels, E.right - bw - padding.rightPixels,
              E.bottom - bw - padding.bottomPixels);
    const float s = ImageScaleInUse();
    const bool subOpen = IsSubMenuOpen();

    // The state's background, then its border.
    const int state = MenuItemState(*this, subOpen);
    const TColorIG colour = foreground[state];
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, E);

    dc.PushClipRect(E);
    const bool rtl = SkinRightToLeft();
    const int a = align == kAlignAuto ? (rtl ? kAlignEnd : kAlignStart) : align;
    const bool hasImage = showImage && imageBitmap && Drawable(*imageBitmap);
    const int imageWidth = hasImage ? static_cast<int>(static_cast<float>(imageBitmap->Width()) * s) : 0;

    if (label == kOverflowLabel && !imageBitmap)
        PaintOverflowArrow(dc, C, s, x, y, colour);
    else if (showLabel && !label.IsEmpty() && label != kOverflowLabel && engine)
        PaintMenuItemLabel(*this, dc, C, a, hasImage, imageWidth, colour);

    // The submenu arrow of an item in a menu.
    if (!inToolBar && children.Count() > 0) {
        const int right = E.right - static_cast<int>(4 * s);
        const int half = static_cast<int>(4 * s);
        const int midY = (C.top + C.bottom) / 2;
        FillTriangle(dc, colour, TPointIG(right - static_cast<int>(4 * s), midY - half),
                     TPointIG(right - static_cast<int>(4 * s), midY + half), TPointIG(right, midY));
    }

    const bool endWithLabel = a == kAlignEnd && !label.IsEmpty();
    if (showcheck && checked && checkImage && Drawable(*checkImage))
        PaintMenuItemCheck(*this, dc, E, C, s, endWithLabel, colour);
    if (hasImage) PaintMenuItemImage(*this, dc, E, C, w, h, bw, s, subOpen, endWithLabel, colour);
    dc.PopClipRect();
}
