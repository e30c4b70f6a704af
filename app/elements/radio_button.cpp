// The radio button (see radio_button.h): attributes, records, measuring, painting and checking.
#include "app/elements/radio_button.h"

#include <algorithm>
#include <cstdlib>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Space between the mark and the label at skin scale 1.
constexpr int kDefaultPaddingInner = 4;
// The filled dot of a drawn checked mark is this much smaller in radius than the circle.
constexpr int kDotInset = 3;

// A null pointer gives false, since dynamic_cast passes null through, and a class derived from the
// radio button counts as one. Check relies on this test before its static_cast of a sibling.
bool IsRadio(const TPDAUIEngineElement* e) {
    return dynamic_cast<const TPDAUIEngineElementRadioButton*>(e) != nullptr;
}

} // namespace

// Sets the look a button has before any attribute is read. The inner padding is stored twice, as
// written and in device pixels, so both must change together: at skin scale 1.5 the written 4
// becomes 6 pixels. kAlignAuto leaves the side of the mark to Paint, which asks the skin's reading
// direction.
TPDAUIEngineElementRadioButton::TPDAUIEngineElementRadioButton() {
    typeName = "radiobutton";
    align = kAlignAuto;
    pack = kAlignCenter;
    padding.innerWritten = kDefaultPaddingInner;
    padding.innerPixels = static_cast<int>(kDefaultPaddingInner * SkinScale());
    // Without current skin settings the sound stays as the base constructor left it.
    if (const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current()) onCommandSound = s->soundClick;
    isFocusable = 1;
}

// The bitmaps are looked up even when the element's own load fails; the return value reports only
// that load. A missing bitmap is not an error, because Paint then draws a circle instead.
bool TPDAUIEngineElementRadioButton::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                          TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                          TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    // Stands in when no skin settings are current, so the three names below come from a
    // default-constructed settings object rather than a null pointer.
    const TPDAUIEngineSkinSettings defaults;
    if (!s) s = &defaults;
    TPDAUIEngineResourceCache* resources = ResourceContext();
    // Without a resource cache every lookup gives null. The pointers are borrowed, so nothing here
    // may delete them.
    const auto get = [resources](const DString& n) { return resources ? resources->GetBitmap(n.c_str()) : nullptr; };
    radioImage = get(s->commonRadioButton);
    radioCheckedImage = get(s->commonRadioButtonChecked);
    radioFocusImage = get(s->commonRadioButtonFocus);
    return ok;
}

// Stores the value and does no more: setting "checked" changes this button alone and raises no
// command. Unchecking the siblings happens only in Check. A null name or value is ignored, and
// names not handled here go to the base element.
void TPDAUIEngineElementRadioButton::SetAttribute(const char* name, const char* v) {
    if (!name || !v) return;
    if (Is(name, "checked")) {
        checked = Flag(v);
    } else if (Is(name, "wordBreak")) {
        wordBreak = Flag(v);
    } else if (Is(name, "imageScale")) {
        imageScale = ImageScale(v);
    } else if (Is(name, "maxLines")) {
        maxLines = LineLimit(v);
    } else {
        TPDAUIEngineElement::SetAttribute(name, v);
    }
}

DString TPDAUIEngineElementRadioButton::GetAttribute(const char* name) {
    if (!name) return DString();
    if (Is(name, "checked")) return TrueOrFalse(checked);
    if (Is(name, "wordBreak")) return TrueOrFalse(wordBreak);
    if (Is(name, "maxLines")) return Decimal(maxLines);
    if (Is(name, "imageScale")) {
        DString text;
        text << static_cast<double>(imageScale);
        return text;
    }
    return TPDAUIEngineElement::GetAttribute(name);
}

// When other is not a radio button only the base element's part is copied. The mark bitmaps are
// not copied here, since Load is what fetches them.
void TPDAUIEngineElementRadioButton::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementRadioButton*>(&other);
    if (!o) return;
    checked = o->checked;
    imageScale = o->imageScale;
    wordBreak = o->wordBreak;
    maxLines = o->maxLines;
}

// Record: checked (byte), imageScale (float), wordBreak (byte), maxLines (int32).
bool TPDAUIEngineElementRadioButton::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // LoadRecord reads these fields back by position, so their order and widths must change in
    // both methods together.
    file << checked << imageScale << wordBreak << static_cast<int>(maxLines);
    return true;
}

bool TPDAUIEngineElementRadioButton::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    ReadRecordFlag(file, checked);
    ReadRecordScale(file, imageScale);
    ReadRecordFlag(file, wordBreak);
    ReadRecordInt(file, maxLines);
    // Values below -1 from a record are folded into -1, the default; a stored -7 becomes -1, while
    // 0 and above stay.
    if (maxLines < -1) maxLines = -1;
    // Failure is tested once, after all the reads, so the fields may already have been overwritten
    // when this returns false.
    return !RecordReadFailed(file);
}

// The unchecked image sets the size even while the button is checked, so the layout does not move
// when the state changes. The height is taken without its sign, scaled and cut to whole pixels: 15
// high at scale 1.5 gives 22. The fallback is returned unscaled.
int TPDAUIEngineElementRadioButton::MarkSize(int fallback) const {
    if (!radioImage || !Drawable(*radioImage)) return fallback;
    return static_cast<int>(static_cast<float>(std::abs(radioImage->AHeight())) * EffectiveImageScale(imageScale));
}

// Answers from the size cache when it holds this width. Without an engine nothing can be measured,
// and the -1 is returned without being cached, so a later call measures afresh.
int TPDAUIEngineElementRadioButton::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    if (!engine) return -1;
    const int b = border[kStateNormal].width;
    const int D = MarkSize(kDefaultMarkSize);
    // The width left for the label. With 200 available, side paddings of 5, a border of 1, inner
    // padding 4 and a mark of 16 it is 200 - 5 - 2 - 4 - 5 - 16 = 168.
    const int limit = availableWidth - padding.rightPixels - 2 * b - padding.innerPixels - padding.leftPixels - D;
    const int text = engine->MeasureText(font, label, limit, wordBreak ? kTextWordBreak : 0).cy;
    // The tallest of mark, wrapped label and font size wins, so an empty label still leaves a full
    // row.
    const int content = std::max({D, text, static_cast<int>(font.size)});
    const int result = LimitHeight(*this, padding.topPixels + 2 * b + padding.bottomPixels + content);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

int TPDAUIEngineElementRadioButton::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    if (!engine) return -1;
    const int b = border[kStateNormal].width;
    // Measured with no wrapping flag, so wordBreak has no effect on the preferred width.
    const int text = engine->MeasureText(font, label, -1, 0).cx;
    const int result =
        LimitWidth(*this, padding.leftPixels + 2 * b + padding.rightPixels + text + static_cast<int>(font.size));
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

void TPDAUIEngineElementRadioButton::Paint(IDC& dc, int x, int y) {
    const TRectIG E(x + left, y + top, x + left + width, y + top + height);
    // The layout uses the normal state's border width in every state, so mark and label stay put
    // when a focus or hover border is thicker.
    const int b = border[kStateNormal].width;
    const TRectIG C(E.left + b + padding.leftPixels, E.top + b + padding.topPixels, E.right - b - padding.rightPixels,
                    E.bottom - b - padding.bottomPixels);
    const bool focused = IsFocused();
    const bool hovered = IsHovered();
    // Disabled outranks focus, and focus outranks hover; exactly one state supplies background,
    // border and text colour.
    int state = kStateNormal;
    if (!enabled)
        state = kStateDisabled;
    else if (focused)
        state = kStateFocus;
    else if (hovered)
        state = kStateHover;
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, E);
    const TColorIG colour = foreground[state];

    const int ch = C.bottom - C.top;
    // Without a radio image the mark is as tall as the content area: a height of 20 gives a circle
    // of radius 10.
    const int D = MarkSize(ch);
    const bool atEnd = align == kAlignEnd || (align == kAlignAuto && SkinRightToLeft());
    const bool centred = pack == kAlignCenter;
    TPointIG centre;
    TRectIG text;
    int flags = 0;
    if (atEnd) {
        centre = TPointIG(E.right - D / 2, C.top + ch / 2);
        text = TRectIG(E.left, E.top, E.right - padding.innerPixels - D, E.bottom);
        flags = kTextRight | (centred ? kTextVCentre | kTextSingleLine : 0);
    } else {
        // The mark touches the content's left edge and the label follows it. With the content at
        // 10, a mark of 16 and inner padding 4, the centre is at 18 and the text starts at 30.
        centre = TPointIG(C.left + D / 2, C.top + ch / 2);
        text = TRectIG(C.left + padding.innerPixels + D, C.top, C.right, C.bottom);
        flags = centred ? kTextVCentre | kTextSingleLine : 0;
    }
    if (pack == kAlignEnd) {
        flags |= kTextBottom;
        centre.y += (E.bottom - E.top) - D;
    }
    if (wordBreak) {
        // Wrapping and a single line exclude each other, so the flag that centring may have set
        // above is taken out again.
        flags = (flags & ~kTextSingleLine) | kTextWordBreak;
        if (align == kAlignCenter) flags |= kTextCentre;
    }
    flags |= kTextEllipsis;

    const float s = EffectiveImageScale(imageScale);
    const auto drawCentred = [&](TDibIG& image) {
        const int w = static_cast<int>(static_cast<float>(std::abs(image.Width())) * s);
        const int h = static_cast<int>(static_cast<float>(std::abs(image.AHeight())) * s);
        // The far edges are the near edges plus the full size, so halving an odd size loses no
        // pixel: a width of 15 runs from centre - 7 to centre + 8.
        const TRectIG to(centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h);
        dc.StretchDIBits(to, TRectIG(0, 0, std::abs(image.Width()), std::abs(image.AHeight())), image, IDC::kRopCopia);
    };
    // Drawn first, so the mark itself lies on top of the focus image.
    if ((focused || hovered) && radioFocusImage && Drawable(*radioFocusImage)) drawCentred(*radioFocusImage);
    if (!checked && radioImage && Drawable(*radioImage)) {
        drawCentred(*radioImage);
    } else if (checked && radioCheckedImage && Drawable(*radioCheckedImage)) {
        drawCentred(*radioCheckedImage);
    } else {
        // Reached when the bitmap for the current state is missing or not drawable, even if the
        // other state has one.
        dc.SetPen(colour, 1);
        dc.Circle(centre, static_cast<float>(D / 2));
        if (checked) {
            dc.SetBrush(TColoresIG::F_Black());
            dc.SetPen(TColoresIG::F_Black(), 1);
            // With a mark of 16 the circle has radius 8 and the dot radius 5. The dot is black
            // whatever the state's text colour is.
            dc.CircleSolid(centre, static_cast<float>(D / 2 - kDotInset));
        }
    }
    if (engine && !label.IsEmpty()) engine->DrawText(dc, font, colour, nullptr, label, text, flags, maxLines);
}

// Only direct children of the same parent box form the group; radio buttons in nested boxes are
// not touched. When the parent is not a box, just this button is set.
void TPDAUIEngineElementRadioButton::Check() {
    if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(parent)) {
        for (int i = 0; i < box->children.Count(); ++i) {
            TPDAUIEngineElement* child = box->children[i];
            // The loop also visits this button, so one comparison both checks it and unchecks the
            // others.
            if (IsRadio(child)) static_cast<TPDAUIEngineElementRadioButton*>(child)->checked = child == this;
        }
    } else {
        checked = 1;
    }
    RequestRepaint();
    // Raised last, so a handler sees the whole group already settled.
    if (!onCommand.IsEmpty()) RaiseCommand(onCommand.c_str(), 0, 0, true, 0);
}

// Unlike the keyboard path, a release does not test checked, so releasing on a checked button
// raises onCommand again. A disabled button leaves the event to the base element.
void TPDAUIEngineElementRadioButton::OnMouseUp(int x, int y, int button, bool& handled) {
    if (!enabled) {
        TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
        return;
    }
    pressed = 0;
    Check();
    handled = true;
}

void TPDAUIEngineElementRadioButton::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // On a button that is already checked, these keys fall through to the base element and raise
    // no command here.
    if (enabled && !checked && (key == kKeyEnter || key == kKeySpace)) {
        Check();
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
}
