// The check box (see check_box.h): attributes, measuring, painting and input.
#include "app/elements/check_box.h"

#include <algorithm>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/background.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Text measured for the height of a check box without text.
constexpr char kEmptySample[] = "a";
// Boxes above the check box whose kinetic scrolling stops the pressed preview.
constexpr int kScrollAncestorLevels = 4;
// Default spacing between box and text and default paddings, written at skin scale 1.
constexpr int kDefaultPaddingInner = 4;
constexpr int kDefaultPadding = 2;

// Stores a size as a page would give it in pixels: the written number and its unit are kept, and
// the pixel value is that number times the skin scale, cut to a whole number. At scale 1.5 a
// written 4 gives 6 pixels; at 1.25 a written 2 gives 2.
void SetWritten(int32_t& pixels, int32_t& written, int32_t& unit, int value) {
    written = value;
    unit = kSizePixels;
    pixels = static_cast<int32_t>(static_cast<float>(value) * SkinScale());
}

} // namespace

TPDAUIEngineElementCheckBox::TPDAUIEngineElementCheckBox() {
    typeName = "checkbox";
    // Without skin settings the fixed names below are used and no click sound is set.
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    image = s ? s->commonCheckBox : DString("commonCheckBox");
    imageCheck = s ? s->commonCheck : DString("commonCheck");
    // Both names are built from the box image's name, so "commonCheckBox" gives
    // "commonCheckBoxFocus" and "commonCheckBoxHover". That happens only here: this class does not
    // rename them when image is set later.
    imageFocus = image + "Focus";
    imageHover = image + "Hover";
    align = kAlignAuto;
    pack = kAlignCenter;
    SetWritten(padding.innerPixels, padding.innerWritten, padding.innerUnit, kDefaultPaddingInner);
    SetWritten(padding.topPixels, padding.topWritten, padding.topUnit, kDefaultPadding);
    SetWritten(padding.bottomPixels, padding.bottomWritten, padding.bottomUnit, kDefaultPadding);
    SetWritten(padding.leftPixels, padding.leftWritten, padding.leftUnit, kDefaultPadding);
    SetWritten(padding.rightPixels, padding.rightWritten, padding.rightUnit, kDefaultPadding);
    if (s) onCommandSound = s->soundClick;
    isFocusable = 1;
}

// Gives null when there is no resource cache. Callers store that as it is, so each use of a bitmap
// has to test the pointer, as Paint does.
TDibIG* TPDAUIEngineElementCheckBox::LookUp(const DString& bitmapName) const {
    TPDAUIEngineResourceCache* resources = ResourceContext();
    return resources ? resources->GetBitmap(bitmapName.c_str()) : nullptr;
}

bool TPDAUIEngineElementCheckBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                       TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                       TFicheroZVK* stream) {
    // The element's load comes first because reading the node or the stream can replace the three
    // names looked up below. The lookups run even when it fails, and its result is what the caller
    // gets.
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    if (!imageCheck.IsEmpty()) checkBitmap = LookUp(imageCheck);
    if (!imageFocus.IsEmpty()) focusBitmap = LookUp(imageFocus);
    if (!imageHover.IsEmpty()) hoverBitmap = LookUp(imageHover);
    return ok;
}

// Auto follows the reading direction of the skin. An explicit alignment does not: Start and Center
// keep the box on the left even in a right-to-left skin.
bool TPDAUIEngineElementCheckBox::BoxAtEnd() const {
    if (align == kAlignAuto) return SkinRightToLeft();
    return align == kAlignEnd || align == kAlignStretch || align == kAlignAutoInvert;
}

// ---- Measuring

int TPDAUIEngineElementCheckBox::ComputeBoxSize() const {
    int size = 0;
    // A bitmap for which es_Vect() is true gives no size here and falls through to the font, like
    // a missing one. A bitmap 20 high at scale 1.5 gives 30; without one, a font size of 14 and a
    // minimum height of 24 give 24.
    if (imageBitmap && !imageBitmap->es_Vect())
        size = static_cast<int>(static_cast<float>(imageBitmap->AHeight()) * EffectiveImageScale(imageScale));
    if (size == 0) size = std::max(font.size, minimumHeight);
    return size;
}

int TPDAUIEngineElementCheckBox::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int cached = 0;
    // A cached height returns before boxSize is computed, so Paint and InHitRegion then work with
    // the boxSize of the last full measurement, whether of height or of width.
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    // Without an engine nothing can be measured; the -1 is not remembered, so a later call with an
    // engine measures properly.
    if (!engine) return -1;
    boxSize = ComputeBoxSize();
    const int b = border[kStateNormal].width;
    const int contentWidth = availableWidth - 2 * b - padding.leftPixels - padding.rightPixels;
    int textHeight = 0;
    if (!label.IsEmpty()) {
        // The text wraps in what the box and the gap leave. With 200 available, border 1, side
        // paddings 2, a box of 20 and a gap of 4, the content is 194 wide and the text gets 170.
        textHeight =
            engine
                ->MeasureText(font, label, contentWidth - boxSize - padding.innerPixels, wordBreak ? kTextWordBreak : 0)
                .cy;
    } else {
        textHeight = engine->MeasureText(font, DString(kEmptySample), availableWidth, 0).cy;
    }
    // A maxLines of -1 means no limit, and the font size is then the least height. With a limit
    // the text is only capped: 60 measured against 40 for the allowed lines gives 40, while 20
    // stays 20.
    if (maxLines == -1) {
        textHeight = std::max(textHeight, font.size);
    } else {
        const int linesHeight = engine->GetLinesHeight(font, label, maxLines, contentWidth);
        if (textHeight >= linesHeight) textHeight = linesHeight;
    }
    // Paddings and both borders are added before the limits apply, so the limits hold for the
    // whole element and not for its text. The limited value is the one remembered.
    const int result = LimitHeight(*this, textHeight + padding.topPixels + padding.bottomPixels + 2 * b);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

int TPDAUIEngineElementCheckBox::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    if (!engine) return -1;
    boxSize = ComputeBoxSize();
    // The width is measured with -1, no given width, and the rest is added around it. Text 100,
    // box 20, gap 4, paddings 2 and 2 and border 1 on both sides make 130.
    const int textWidth = engine->MeasureText(font, label, -1, wordBreak ? kTextWordBreak : 0).cx;
    const int w = textWidth + boxSize + padding.innerPixels + padding.leftPixels + padding.rightPixels +
                  2 * border[kStateNormal].width;
    const int result = LimitWidth(*this, w);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

// ---- Painting

bool TPDAUIEngineElementCheckBox::ShownChecked() const {
    if (!pressed) return checked != 0;
    const TPDAUIEngineElement* e = parent;
    // Looks at no more than four ancestors and stops at the first that is not a box, so a kinetic
    // scrolling box beyond either limit does not hold back the preview.
    for (int level = 0; level < kScrollAncestorLevels && e; ++level, e = e->parent) {
        const auto* box = dynamic_cast<const TPDAUIEngineElementBox*>(e);
        if (!box) break;
        if (box->layout == kLayoutVerticalScroll && box->scrollBar &&
            (box->scrollBar->effectiveMode == kScrollModeIScroll ||
             box->scrollBar->effectiveMode == kScrollModeIScroll3))
            return checked != 0;
    }
    return checked == 0;
}

void TPDAUIEngineElementCheckBox::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (w < 1 || h < 1) return;
    const TRectIG R(x + left, y + top, x + left + w, y + top + h);
    const int b = border[kStateNormal].width;
    const TRectIG C(R.left + b + padding.leftPixels, R.top + b + padding.topPixels, R.right - b - padding.rightPixels,
                    R.bottom - b - padding.bottomPixels);
    const bool focused = IsFocused();
    const bool hovered = IsHovered();
    // Pressed has no look of its own here: a press shows only through the check mark, which
    // ShownChecked turns over. Disabled wins over focused, and focused over hovered.
    int state = kStateNormal;
    if (!enabled) {
        state = kStateDisabled;
    } else if (focused) {
        state = kStateFocus;
    } else if (hovered) {
        state = kStateHover;
    }
    background[state].Paint(dc, R, -1);
    border[state].Paint(dc, R);
    // Clips to the whole element, so a box or text larger than its content area cannot paint over
    // neighbours. The matching PopClipRect is the last call, so a return added in between would
    // leave the clip in place.
    dc.PushClipRect(R);

    const float scale = SkinScale();
    const bool atEnd = BoxAtEnd();
    TRectIG B, T;
    if (!atEnd) {
        // The box on the left is moved right by the skin scale, and the text is not. At scale 2
        // with C.left 10, a box of 20 and a gap of 4, the box spans 12 to 32 and the text begins
        // at 34.
        B = TRectIG(static_cast<int>(C.left + scale), C.top, static_cast<int>(C.left + boxSize + scale),
                    C.top + boxSize);
        T = TRectIG(C.left + boxSize + padding.innerPixels, C.top, C.right, C.bottom);
    } else {
        B = TRectIG(C.right - boxSize, C.top, C.right, C.top + boxSize);
        T = TRectIG(C.left, C.top, C.right - boxSize - padding.innerPixels, C.bottom);
    }
    // Moves the box down inside the content by pack. With content 40 high and a box of 20, centre
    // moves it by 10 and end by 20; other values leave it at the top. Both halves are cut
    // separately, so a height of 25 gives 12 - 10 = 2.
    int down = 0;
    if (pack == kAlignCenter) {
        down = C.Height() / 2 - boxSize / 2;
    } else if (pack == kAlignEnd) {
        down = C.Height() - boxSize;
    }
    B.top += down;
    B.bottom += down;

    int flags = 0;
    if (pack == kAlignStart) {
        // Word breaking wins over the single-line flag. With the box at the end and no word
        // breaking, neither flag is set.
        flags = wordBreak ? kTextWordBreak : (atEnd ? 0 : kTextSingleLine);
    } else if (pack == kAlignCenter) {
        flags = kTextVCentre | (wordBreak ? kTextWordBreak : (atEnd ? 0 : kTextSingleLine));
    } else if (pack == kAlignEnd) {
        flags = kTextBottom | (wordBreak ? kTextWordBreak : (atEnd ? 0 : kTextSingleLine));
    }
    if (atEnd) flags |= kTextRight;
    if (wordEllipsis) flags |= kTextEllipsis;

    TColorIG colour = foreground[state == kStateDisabled ? kStateDisabled : state];
    // The pen takes the label's colour and serves the fallback frame and cross below, so they
    // match the text. It stays selected until RestorePen.
    dc.SetPen(colour, static_cast<int>(scale));

    if (imageBitmap && Drawable(*imageBitmap)) {
        TDibIG* drawn = imageBitmap;
        TColorIG tone = foreground[kStateNormal];
        if (!enabled) {
            // A disabled box keeps the normal bitmap and changes only its tone.
            tone = foreground[kStateDisabled];
        } else if (focused && focusBitmap) {
            drawn = focusBitmap;
            tone = foreground[kStateFocus];
        } else if (hovered && hoverBitmap) {
            drawn = hoverBitmap;
            // A skin with a focus bitmap but no hover bitmap shows the focus one, in the focus
            // colour, while hovered.
            tone = foreground[kStateHover];
        } else if (hovered && focusBitmap) {
            drawn = focusBitmap;
            tone = foreground[kStateFocus];
        }
        // The bitmap belongs to the cache, not to this element, so its tone is set before each
        // drawing; another user may have left a different one.
        drawn->SetForegroundColor(tone);
        if (B.Width() > 0 && B.Height() > 0)
            dc.StretchDIBits(B, TRectIG(0, 0, drawn->Width(), drawn->AHeight()), *drawn, IDC::kRopCopia);
    } else {
        dc.Rectangle_Arrodonit_Vacio(B, static_cast<int>(scale * 2));
    }
    // Taking off x + left and y + top turns painted positions into the element's own: a B.left of
    // 112 with x 100 and left 8 is stored as 4. It is taken after the pack shift, so it matches
    // what was drawn.
    boxHit = TRectIG(B.left - x - left, B.top - y - top, B.right - x - left, B.bottom - y - top);

    // The mark covers the same square as the box and must come after it, or the box would hide it.
    if (ShownChecked()) {
        if (checkBitmap && Drawable(*checkBitmap)) {
            if (B.Width() > 0 && B.Height() > 0)
                dc.StretchDIBits(B, TRectIG(0, 0, checkBitmap->Width(), checkBitmap->AHeight()), *checkBitmap,
                                 IDC::kRopCopia);
        } else {
            dc.Line(B.left, B.top, B.right, B.bottom);
            dc.Line(B.right, B.top, B.left, B.bottom);
        }
    }
    dc.RestorePen();
    if (engine && !label.IsEmpty()) engine->DrawText(dc, font, colour, nullptr, label, T, flags, maxLines);
    dc.PopClipRect();
}

// ---- Attributes

void TPDAUIEngineElementCheckBox::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    using K = TPDAUIEngineElementCheckBox;
    static constexpr NamedImage<K> kImages[] = {
        {"imageCheck", &K::imageCheck, &K::checkBitmap},
        {"imageFocus", &K::imageFocus, &K::focusBitmap},
        {"imageHover", &K::imageHover, &K::hoverBitmap},
    };
    static constexpr FlagField<K> kFlags[] = {
        {"checked", &K::checked},
        {"wordBreak", &K::wordBreak},
        {"wordEllipsis", &K::wordEllipsis},
        {"onlyUncheckOnImageClick", &K::onlyUncheckOnImageClick},
    };
    // The two tables cover the images and the flags; what they do not take goes on to the scale,
    // the line limit and then the element's own attributes. A new entry also needs its line in
    // GetAttribute, CopyFrom and both record methods.
    if (SetTableAttribute(*this, n, value, kImages, kFlags, [this](const DString& s) { return LookUp(s); })) return;
    if (Is(n, "imageScale")) {
        imageScale = ImageScale(value);
    } else if (Is(n, "maxLines")) {
        maxLines = LineLimit(value);
    } else {
        TPDAUIEngineElement::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementCheckBox::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "imageCheck")) return imageCheck;
    if (Is(n, "imageFocus")) return imageFocus;
    if (Is(n, "imageHover")) return imageHover;
    if (Is(n, "checked")) return TrueOrFalse(checked);
    if (Is(n, "wordBreak")) return TrueOrFalse(wordBreak);
    if (Is(n, "wordEllipsis")) return TrueOrFalse(wordEllipsis);
    if (Is(n, "onlyUncheckOnImageClick")) return TrueOrFalse(onlyUncheckOnImageClick);
    if (Is(n, "imageScale")) {
        DString text;
        text << imageScale;
        return text;
    }
    if (Is(n, "maxLines")) return Decimal(maxLines);
    return TPDAUIEngineElement::GetAttribute(n);
}

void TPDAUIEngineElementCheckBox::CopyFrom(const TPDAUIEngineElement& other) {
    // The common part is copied whatever the other element is; the rest only from another check
    // box. Bitmap pointers are shared, not duplicated. The values boxSize and boxHit stay this
    // element's own.
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementCheckBox*>(&other);
    if (!o) return;
    checked = o->checked;
    imageCheck = o->imageCheck;
    checkBitmap = o->checkBitmap;
    imageFocus = o->imageFocus;
    focusBitmap = o->focusBitmap;
    imageHover = o->imageHover;
    hoverBitmap = o->hoverBitmap;
    wordBreak = o->wordBreak;
    wordEllipsis = o->wordEllipsis;
    onlyUncheckOnImageClick = o->onlyUncheckOnImageClick;
    imageScale = o->imageScale;
    maxLines = o->maxLines;
}

// ---- Input

void TPDAUIEngineElementCheckBox::ToggleAndRaise() {
    // The state changes before the command is raised, so a handler that asks for "checked" gets
    // the new state.
    checked = checked ? 0 : 1;
    RequestRepaint();
    const DString commandName(onCommand); // a handler may change the element's command
    RaiseCommand(commandName.c_str(), 0, 0, true, 0);
}

bool TPDAUIEngineElementCheckBox::InHitRegion(int x, int y) const {
    // The edges count as inside: with width 200, an x of 200 is still a hit.
    if (x < 0 || y < 0 || x > width || y > height) return false;
    if (!((onlyUncheckOnImageClick && checked) || label.IsEmpty())) return true;
    // When only the box side counts, the strip runs from the edge through padding, box and gap,
    // over the full height. A box of 20, gap 4 and paddings 2 give x up to 26 on the left or, at
    // width 200, x from 174 on the right.
    const int side = boxSize + padding.innerPixels;
    if (!BoxAtEnd()) return x <= side + padding.leftPixels;
    return x >= width - side - padding.rightPixels;
}

int TPDAUIEngineElementCheckBox::OnMouseDown(int, int, int button, int, int) {
    if (enabled && button == 0) {
        pressed = 1;
        RequestRepaint();
    }
    return 0;
}

void TPDAUIEngineElementCheckBox::OnMouseUp(int x, int y, int button, bool& handled) {
    if (!enabled || button != 0) {
        TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
        return;
    }
    // Must be cleared before toggling: while pressed, ShownChecked gives the opposite state, so
    // the new one would be painted turned over.
    pressed = 0;
    if (InHitRegion(x, y)) {
        ToggleAndRaise();
    } else {
        RequestRepaint();
    }
}

void TPDAUIEngineElementCheckBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (enabled && (key == kKeyEnter || key == kKeySpace)) {
        // Only marks the press. The toggle waits for the key's release, so a key that repeats
        // while held does not flip the state again and again.
        pressed = 1;
        RequestRepaint();
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementCheckBox::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (enabled && (key == kKeyEnter || key == kKeySpace)) {
        pressed = 0;
        ToggleAndRaise();
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
}

// ---- Compiled record: imageCheck, imageFocus, imageHover text | checked, wordBreak, wordEllipsis,
// onlyUncheckOnImageClick u8 | imageScale f32 | maxLines i32. Image names are stored with ".bmp" as
// ".qbmp"; Load looks the bitmaps up afterwards.

bool TPDAUIEngineElementCheckBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // The bitmaps carry the names a compiled skin gives them, as the element's own image does.
    file << CompiledImageName(imageCheck) << CompiledImageName(imageFocus) << CompiledImageName(imageHover);
    // The order and the types written here are the format: LoadRecord has to read the same fields
    // in the same sequence.
    file << checked << wordBreak << wordEllipsis;
    file << onlyUncheckOnImageClick << imageScale << static_cast<int>(maxLines);
    return true;
}

bool TPDAUIEngineElementCheckBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    // A failed text ends the reading at once. The flags, the scale and the line limit are read
    // without a check of their own, and RecordReadFailed at the end reports a failure among them.
    if (!widgets::ReadRecordTexts(file, {&imageCheck, &imageFocus, &imageHover})) return false;
    for (uint8_t* flag : {&checked, &wordBreak, &wordEllipsis, &onlyUncheckOnImageClick})
        widgets::ReadRecordFlag(file, *flag);
    widgets::ReadRecordScale(file, imageScale);
    widgets::ReadRecordInt(file, maxLines);
    return !RecordReadFailed(file);
}
