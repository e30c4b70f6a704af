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

    // 1. The state shown.
    int state = kStateNormal;
    if (!enabled) {
        state = kStateDisabled;
    } else if (inToolBar) {
        if (subOpen || pressed || checked)
            state = kStatePressed;
        else if (IsHovered())
            state = kStateHover;
    } else if (pressed || subOpen || checked) {
        state = kStatePressed;
    } else if (IsFocused()) {
        state = kStateFocus;
    } else if (IsHovered()) {
        state = kStateHover;
    }
    const TColorIG colour = foreground[state];

    // 2. Background, then border.
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, E);

    dc.PushClipRect(E);
    const bool rtl = SkinRightToLeft();
    const int a = align == kAlignAuto ? (rtl ? kAlignEnd : kAlignStart) : align;
    const bool hasImage = showImage && imageBitmap && Drawable(*imageBitmap);
    const int imageWidth = hasImage ? static_cast<int>(static_cast<float>(imageBitmap->Width()) * s) : 0;

    // 3. The overflow button's arrow.
    if (label == kOverflowLabel && !imageBitmap) {
        const TRectIG T(C.left + static_cast<int>(s), C.top + static_cast<int>(2 * s),
                        C.left + static_cast<int>(s) + static_cast<int>(8 * s),
                        C.top + static_cast<int>(2 * s) + static_cast<int>(4 * s));
        const int midY = (T.top + T.bottom) / 2;
        const int midX = (T.left + T.right) / 2;
        if (x > kArrowLeftFromX) {
            FillTriangle(dc, colour, TPointIG(T.right, T.top - 2), TPointIG(T.right, T.bottom + 2),
                         TPointIG(T.left, midY));
        } else if (y < kArrowDownAboveY) {
            FillTriangle(dc, colour, TPointIG(T.left, T.top), TPointIG(T.right, T.top), TPointIG(midX, T.bottom));
        } else {
            FillTriangle(dc, colour, TPointIG(T.left, T.bottom), TPointIG(T.right, T.bottom), TPointIG(midX, T.top));
        }
    } else if (showLabel && !label.IsEmpty() && label != kOverflowLabel && engine) {
        // 4. The label.
        int flags = kTextSingleLine | kTextEllipsis;
        if (a == kAlignCenter) flags |= kTextCentre;
        if (a == kAlignEnd) flags |= kTextRight;
        if (pack == kAlignCenter) flags |= kTextVCentre;
        if (pack == kAlignEnd) flags |= kTextBottom;
        TRectIG r = C;
        if (hasImage && a == kAlignStart) r.left += imageWidth + padding.innerPixels;
        if (hasImage && a == kAlignEnd) r.right -= imageWidth + padding.innerPixels;
        engine->DrawText(dc, font, colour, nullptr, CasedText(label, font), r, flags, -1);
    }

    // 5. The submenu arrow of an item in a menu.
    if (!inToolBar && children.Count() > 0) {
        const int right = E.right - static_cast<int>(4 * s);
        const int half = static_cast<int>(4 * s);
        const int midY = (C.top + C.bottom) / 2;
        FillTriangle(dc, colour, TPointIG(right - static_cast<int>(4 * s), midY - half),
                     TPointIG(right - static_cast<int>(4 * s), midY + half), TPointIG(right, midY));
    }

    const bool endWithLabel = a == kAlignEnd && !label.IsEmpty();
    // 6. The check mark.
    if (showcheck && checked && checkImage && Drawable(*checkImage)) {
        TRectIG K(E.left, E.top, E.left + E.Height(), E.bottom);
        if (endWithLabel) {
            K.left += C.Width() + static_cast<int>(4 * s);
            K.right += C.Width() + static_cast<int>(4 * s);
        }
        TAdvStetchDIBitsData options;
        options.alpha = 255;
        if (showImage && !imageBitmap) {
            checkImage->SetForegroundColor(colour);
            dc.StretchDIBits_Adv(K, checkImage->Rect(), *checkImage, &options);
        } else if (!showImage) {
            const TRectIG at(C.right - checkImage->Width(), E.top, C.right, E.bottom);
            checkImage->SetForegroundColor(colour);
            dc.StretchDIBits_Adv(at, checkImage->Rect(), *checkImage, &options);
        }
    }

    // 7. The image of the state.
    if (hasImage) {
        TDibIG* chosen = imageBitmap;
        bool faded = false;
        if (!enabled) {
            if (disabledBitmap && Drawable(*disabledBitmap)) {
                chosen = disabledBitmap;
            } else {
                faded = true;
            }
        } else if (pressedBitmap && Drawable(*pressedBitmap) && ((inToolBar && subOpen) || checked || pressed)) {
            chosen = pressedBitmap;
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
        if (!showLabel) {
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
        if (pw > 0 && ph > 0) {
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
    }
    dc.PopClipRect();
}
