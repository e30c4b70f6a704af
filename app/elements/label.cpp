// The label and the anchor (see label.h): attributes, measuring, font shrinking, painting and input.
#include "app/elements/label.h"

#include <utility>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// Text measured for the height of an empty label.
constexpr char kEmptyLabelSample[] = "A";
// Width a label without word break is measured at.
constexpr int kUnbrokenMeasureWidth = 1024;

// The anchor's colour, normal and hovered.
const TColorIG kAnchorBlue(0, 0, 255);

} // namespace

// An alignment or pack that matches no case adds no flag. Centre in both directions gives 0x1 |
// 0x24 = 0x25; with wordBreak that becomes 0x15, which keeps the vertical centre bit but not the
// single line bit.
int LabelTextFlags(int alignment, int pack, bool wordBreak, bool wordEllipsis, bool onlyCaps) {
    int flags = 0;
    if (alignment == kAlignCenter) {
        flags = kTextCentre;
    } else if (alignment == kAlignEnd) {
        flags = kTextRight;
    } else if (alignment == kAlignStretch) {
        flags = kTextJustify;
    }
    if (pack == kAlignStart) {
        flags |= kTextSingleLine;
    } else if (pack == kAlignCenter) {
        flags |= kTextSingleLine | kTextVCentre;
    } else if (pack == kAlignEnd) {
        flags |= kTextSingleLine | kTextBottom;
    }
    // Has to follow the pack cases, because each of them sets the single line flag that wrapping
    // must clear.
    if (wordBreak) flags = (flags | kTextWordBreak) & ~kTextSingleLine;
    if (wordEllipsis) flags |= kTextEllipsis;
    if (onlyCaps) flags |= kTextLastLinePixelSize;
    return flags;
}

TPDAUIEngineElementLabel::TPDAUIEngineElementLabel() {
    typeName = "label";
    pack = kAlignCenter;
    align = kAlignAuto;
    // The gap between image and text: one pixel at skin scale 1, as a written value so that it holds
    // through every layout (a page or style may give another).
    padding.innerWritten = 1;
    padding.innerUnit = kSizePixels;
    // The cast drops the fraction, so a skin scale of 1.5 gives a gap of 1 pixel and a scale below
    // 1 gives none.
    padding.innerPixels = static_cast<int32_t>(SkinScale());
}

// The base load comes first so that align and the pixel paddings are tested and exchanged as it
// leaves them. Only Auto is exchanged; a label with an explicit Start or End keeps its paddings on
// a right-to-left skin. While skins compile nothing is exchanged, and a null engine counts as not
// compiling.
bool TPDAUIEngineElementLabel::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                    TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    paddingsExchanged = 0;
    if (SkinRightToLeft() && align == kAlignAuto && !(engine && engine->compilingSkins)) {
        paddingsExchanged = 1;
        std::swap(padding.leftPixels, padding.rightPixels);
    }
    return ok;
}

// Relies on the base call writing both pixel paddings afresh. Swapping values that were already
// exchanged would put them back the wrong way round, so the swap belongs here, after every
// recompute.
void TPDAUIEngineElementLabel::RecomputeMarginsPaddings() {
    TPDAUIEngineElement::RecomputeMarginsPaddings();
    if (paddingsExchanged) std::swap(padding.leftPixels, padding.rightPixels);
}

// With border 1 and paddings of 4 left, 6 right, 2 top and 2 bottom, an outer rectangle (0, 0,
// 100, 30) gives (5, 3, 93, 27). Nothing is clamped, so a label smaller than its borders and
// paddings gets a negative width or height.
TRectIG TPDAUIEngineElementLabel::ContentRect(const TRectIG& outer) const {
    const int b = BorderWidth();
    return TRectIG(outer.left + b + padding.leftPixels, outer.top + b + padding.topPixels,
                   outer.right - b - padding.rightPixels, outer.bottom - b - padding.bottomPixels);
}

int TPDAUIEngineElementLabel::ResolvedAlignment() const {
    const bool rtl = SkinRightToLeft();
    if (align == kAlignAuto) return rtl ? kAlignEnd : kAlignStart;
    if (align == kAlignAutoInvert) return rtl ? kAlignStart : kAlignEnd;
    return align;
}

DString TPDAUIEngineElementLabel::CasedLabel() const {
    return CasedText(label, font);
}

// ---- Measuring

int TPDAUIEngineElementLabel::GetPreferredHeight(int availableWidth) {
    // Done before the cache is asked, so the pixel paddings are current even when the answer comes
    // from the cache.
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    // Without an engine there is nothing to measure with; -1 is returned and not remembered.
    if (!engine) return -1;
    const DString text = label.IsEmpty() ? DString(kEmptyLabelSample) : label;
    const int flags = LabelTextFlags(align, pack, wordBreak, wordEllipsis, onlyCaps);
    const int b = BorderWidth();
    const int contentWidth = availableWidth - 2 * b - padding.leftPixels - padding.rightPixels;
    // SetBounds only searches downwards from this size, so a shrink left from an earlier layout is
    // cleared here, or the text could not grow back in a larger place. A cached answer returns
    // before this line and keeps the fitted size.
    fittedFontSize = 0;
    int h = engine->MeasureText(font, text, wordBreak ? contentWidth : kUnbrokenMeasureWidth, flags).cy;
    // Without a line limit the text is neither shrunk nor cut here; any shrinking is then left to
    // SetBounds.
    if (maxLines != -1) {
        const int linesHeight = engine->GetLinesHeight(font, text, maxLines, contentWidth);
        if (resizeFontToEnsureAllTextFits && wordBreak && h > linesHeight) {
            // Shrink until the whole text wraps into maxLines lines (or size 1), as SetBounds will.
            TPDAUIEngineFontDescriptor copy = font;
            int measured = h;
            int lines = linesHeight;
            // Both heights are measured again at each step, since the height of maxLines lines
            // shrinks along with the font. If size 20 needs 72 against 48, and size 17 is the
            // first to need no more than its lines allow, the loop stops at 17.
            while (copy.size > 1 && measured > lines) {
                --copy.size;
                measured = engine->MeasureText(copy, text, contentWidth, kTextWordBreak).cy;
                lines = engine->GetLinesHeight(copy, text, maxLines, contentWidth);
            }
            // Zero stands for the font's own size. That happens here only when the font is already
            // at size 1 or less and the loop never ran.
            fittedFontSize = copy.size == font.size ? 0 : copy.size;
            // At size 1 the text may still need more than maxLines lines, so the smaller height is
            // taken.
            h = measured < lines ? measured : lines;
        } else if (h > linesHeight) {
            h = linesHeight;
        }
    }
    // The limits apply to the whole label, so paddings and both borders are added before they are
    // checked.
    const int result = LimitHeight(*this, h + padding.topPixels + padding.bottomPixels + 2 * b);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

int TPDAUIEngineElementLabel::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    if (!engine) return -1;
    // The text is measured with the font's case applied, as Paint draws it, because upper case can
    // be wider.
    int w = engine->MeasureText(font, CasedLabel(), -1, wordBreak ? kTextWordBreak : 0).cx;
    // With font size 16 and a gap of 1, an image adds 17 pixels.
    if (imageBitmap) w += font.size + padding.innerPixels;
    w += padding.leftPixels + padding.rightPixels + 2 * BorderWidth();
    const int result = LimitWidth(*this, w);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

void TPDAUIEngineElementLabel::SetBounds(int x, int y, int w, int h) {
    // Must come first: the content rectangle below is made from the width and height this call
    // sets.
    TPDAUIEngineElement::SetBounds(x, y, w, h);
    if (!resizeFontToEnsureAllTextFits || !engine) return;
    const TRectIG content = ContentRect(TRectIG(0, 0, width, height));
    const int flags = wordBreak ? kTextWordBreak : 0;
    TPDAUIEngineFontDescriptor copy = font;
    // Starts from the size GetPreferredHeight found for maxLines, so the search can shrink the
    // text further but never undo that limit.
    if (fittedFontSize != 0) copy.size = fittedFontSize;
    // Each call leaves copy.size at the size it tried last, so the result is taken from reached
    // and not from copy.
    auto fits = [&](int size) {
        copy.size = size;
        const TSizeIG s = engine->MeasureText(copy, label, content.Width(), flags);
        return s.cx <= content.Width() && s.cy <= content.Height();
    };
    // The largest size from the start size down that fits, else 1; searched by halving, since the
    // measured size grows with the font size.
    int reached = copy.size;
    if (reached > 1 && !fits(reached)) {
        int low = 1, high = reached - 1; // the answer lies in [low, high]; 1 when nothing fits
        while (low < high) {
            // Rounds up so that the range always shrinks: with low 4 and high 5, rounding down
            // would try 4 again and again. From a start size of 20 where 13 is the largest that
            // fits, the sizes tried are 10, 15, 12, 13 and 14, ending at 13.
            const int mid = low + (high - low + 1) / 2;
            if (fits(mid)) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        reached = low;
    }
    fittedFontSize = reached == font.size ? 0 : reached;
}

// ---- Painting

void TPDAUIEngineElementLabel::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (w < 1 || h < 1) return;
    const TRectIG outer(x + left, y + top, x + left + w, y + top + h);
    TColorIG colour = foreground[kStateNormal];
    // The colour goes in by address, so whatever this call leaves there is what the text is drawn
    // in.
    PaintBackground(dc, outer, &colour, false);
    const TRectIG content = ContentRect(outer);
    TRectIG textRect = content;
    int alignment = ResolvedAlignment();
    // Paired with PopClipRect at the end; a return added between the two would leave the clip on
    // the device context.
    dc.PushClipRect(outer);
    if (imageBitmap && showImage && Drawable(*imageBitmap)) {
        TDibIG& bmp = *imageBitmap;
        const TRectIG source(0, 0, bmp.Width(), bmp.AHeight());
        TRectIG place = content;
        // By default the image gets a square as high as the content. In a content 200 wide and 20
        // high with a gap of 1, a Start label has its image at 0 to 20 and its text from 21.
        int side = content.Height();
        int start = kAlignStart, end = kAlignEnd;
        // Swapping the two names sends the alignment to the opposite branch below. In the same 200
        // wide content, a bitmap 32 wide at scale 1 on a Start label lands at 168 to 200, and the
        // text ends at 167.
        if (imageReverse) {
            side = static_cast<int>(static_cast<float>(bmp.Width()) * SkinScale());
            std::swap(start, end);
        }
        // Center and Stretch match neither branch: the image then fills the whole content and the
        // text is drawn over it.
        if (alignment == start) {
            place = TRectIG(content.left, content.top, content.left + side, content.bottom);
            textRect.left = place.right + padding.innerPixels;
        } else if (alignment == end) {
            place = TRectIG(content.right - side, content.top, content.right, content.bottom);
            textRect.right = place.left - padding.innerPixels;
        }
        // The one pixel inset comes after textRect is set, so it does not move the text. A place
        // less than 3 pixels wide or high is left with nothing to draw.
        place = TRectIG(place.left + 1, place.top + 1, place.right - 1, place.bottom - 1);
        if (place.Width() > 0 && place.Height() > 0) dc.StretchDIBits(place, source, bmp, IDC::kRopCopia);
    }
    const DString text = CasedLabel();
    if (!text.IsEmpty() && engine) {
        // Turned only after the image is placed, so wordReverse moves the text and leaves the
        // image where it was. Center and Stretch stay as they are.
        if (wordReverse) {
            if (alignment == kAlignStart) {
                alignment = kAlignEnd;
            } else if (alignment == kAlignEnd) {
                alignment = kAlignStart;
            }
        }
        const int flags = LabelTextFlags(alignment, pack, wordBreak, wordEllipsis, onlyCaps);
        TPDAUIEngineFontDescriptor drawn = font;
        int lines = maxLines;
        // A fitted size was already chosen to hold the text, so the line limit is lifted for this
        // drawing.
        if (fittedFontSize != 0) {
            drawn.size = fittedFontSize;
            lines = -1;
        }
        engine->DrawText(dc, drawn, colour, nullptr, text, textRect, flags, lines);
    }
    dc.PopClipRect();
}

// ---- Attributes

void TPDAUIEngineElementLabel::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    struct BoolField {
        const char* name;
        uint8_t TPDAUIEngineElementLabel::*field;
    };
    using L = TPDAUIEngineElementLabel;
    // A new on/off attribute needs a row here and also its place in GetAttribute, CopyFrom,
    // SaveRecord and LoadRecord, which each name the fields themselves.
    static constexpr BoolField kFlags[] = {
        {"wordBreak", &L::wordBreak},
        {"wordEllipsis", &L::wordEllipsis},
        {"wordReverse", &L::wordReverse},
        {"onlyCaps", &L::onlyCaps},
        {"showImage", &L::showImage},
        {"imageReverse", &L::imageReverse},
        {"resizeFontToEnsureAllTextFits", &L::resizeFontToEnsureAllTextFits},
    };
    for (const BoolField& f : kFlags) {
        if (Is(n, f.name)) {
            this->*f.field = Flag(value);
            return;
        }
    }
    if (Is(n, "for")) {
        // The value goes through a number and back, so forId holds its decimal form, the text
        // OnMouseUp looks the element up by, and not the spelling given.
        forId = Decimal(Int(value));
    } else if (Is(n, "maxLines")) {
        maxLines = LineLimit(value);
    } else {
        TPDAUIEngineElement::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementLabel::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "wordBreak")) return TrueOrFalse(wordBreak);
    if (Is(n, "wordEllipsis")) return TrueOrFalse(wordEllipsis);
    if (Is(n, "wordReverse")) return TrueOrFalse(wordReverse);
    if (Is(n, "onlyCaps")) return TrueOrFalse(onlyCaps);
    if (Is(n, "showImage")) return TrueOrFalse(showImage);
    if (Is(n, "imageReverse")) return TrueOrFalse(imageReverse);
    if (Is(n, "resizeFontToEnsureAllTextFits")) return TrueOrFalse(resizeFontToEnsureAllTextFits);
    if (Is(n, "for")) return forId;
    if (Is(n, "maxLines")) return Decimal(maxLines);
    return TPDAUIEngineElement::GetAttribute(n);
}

void TPDAUIEngineElementLabel::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementLabel*>(&other);
    // An element of another type gives only its base part; the label's own fields then keep their
    // values.
    if (!o) return;
    wordBreak = o->wordBreak;
    wordEllipsis = o->wordEllipsis;
    wordReverse = o->wordReverse;
    onlyCaps = o->onlyCaps;
    forId = o->forId;
    maxLines = o->maxLines;
    showImage = o->showImage;
    imageReverse = o->imageReverse;
    resizeFontToEnsureAllTextFits = o->resizeFontToEnsureAllTextFits;
    // The copied pixel paddings are those of the other label, exchanged or not.
    paddingsExchanged = o->paddingsExchanged;
}

// ---- Input

int TPDAUIEngineElementLabel::OnMouseDown(int x, int y, int button, int d, int e) {
    const int answer = TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
    pressed = 1;
    return answer;
}

void TPDAUIEngineElementLabel::OnMouseUp(int x, int y, int button, bool& handled) {
    // Cleared, with a repaint requested, before any of the returns below, so every way out ends
    // the press.
    pressed = 0;
    RequestRepaint();
    const DString commandName(onCommand); // a handler may change the element's command
    if (enabled && !forId.IsEmpty()) {
        // The position is relative to the label and the far edge still counts: at width 80 a
        // release at x = 80 acts and one at 81 does nothing.
        if (x < 0 || y < 0 || x > width || y > height) return;
        TPDAUIEngineElementPage* p = GetPage();
        // Without a page the target is null too, so p is valid wherever target is.
        TPDAUIEngineElement* target = p ? p->FindElementById(forId.c_str(), false) : nullptr;
        if (target) {
            p->SetFocus(target, false);
        } else if (!commandName.IsEmpty()) {
            RaiseCommand(commandName.c_str(), 0, 0, false, 0);
        }
        // A label with "for" ends here even if nothing was focused or raised; the base release is
        // not run for it.
        return;
    }
    if (enabled && !commandName.IsEmpty()) {
        RaiseCommand(commandName.c_str(), 0, 0, false, 0);
        return;
    }
    // Reached when the label is disabled, or has neither "for" nor a command.
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
}

void TPDAUIEngineElementLabel::OnKeyUp(int key, bool& handled, bool& suppressed) {
    // Enter looks only at onCommand; "for" plays no part. When the label is disabled or has no
    // command, the key goes to the base.
    if (key == kKeyEnter && enabled && !onCommand.IsEmpty()) {
        const DString commandName(onCommand);
        RaiseCommand(commandName.c_str(), 0, 0, false, 0);
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
}

// ---- Anchor

TPDAUIEngineElementAnchor::TPDAUIEngineElementAnchor() {
    typeName = "anchor";
    isFocusable = 1;
    foreground[kStateNormal] = kAnchorBlue;
    // The hover colour equals the normal one, so the underline added by Paint is what shows the
    // hover.
    foreground[kStateHover] = kAnchorBlue;
}

void TPDAUIEngineElementAnchor::Paint(IDC& dc, int x, int y) {
    if (!IsHovered()) {
        TPDAUIEngineElementLabel::Paint(dc, x, y);
        return;
    }
    // The label's Paint draws with a copy of this font, so the underline is set on the member for
    // the length of the call and then restored. Left on, it would stay after the pointer has gone.
    const bool saved = font.underline;
    font.underline = true;
    TPDAUIEngineElementLabel::Paint(dc, x, y);
    font.underline = saved;
}

void TPDAUIEngineElementAnchor::SetAttribute(const char* n, const char* value) {
    // A null name falls through to the label, which ignores it.
    if (n && Is(n, "href")) {
        href = value ? value : "";
        return;
    }
    TPDAUIEngineElementLabel::SetAttribute(n, value);
}

DString TPDAUIEngineElementAnchor::GetAttribute(const char* n) {
    if (n && Is(n, "href")) return href;
    return TPDAUIEngineElementLabel::GetAttribute(n);
}

void TPDAUIEngineElementAnchor::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementLabel::CopyFrom(other);
    // Copying from a plain label leaves href as it was.
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementAnchor*>(&other)) href = o->href;
}

// ---- Compiled record: wordBreak, wordEllipsis, wordReverse, onlyCaps u8 | for text | maxLines i32 |
// showImage, imageReverse, resizeFontToEnsureAllTextFits u8; an anchor adds href (text). The fitted font
// size is found again by layout.

bool TPDAUIEngineElementLabel::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // LoadRecord reads by position, so the order and width of these fields must match it exactly;
    // a change here needs the same change there.
    file << wordBreak << wordEllipsis << wordReverse << onlyCaps << forId << static_cast<int>(maxLines);
    file << showImage << imageReverse << resizeFontToEnsureAllTextFits;
    return true;
}

bool TPDAUIEngineElementLabel::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    // The order in this list is the order in the file, not the order of the members.
    for (uint8_t* flag : {&wordBreak, &wordEllipsis, &wordReverse, &onlyCaps})
        widgets::ReadRecordFlag(file, *flag);
    if (!ReadRecordText(file, forId)) return false;
    widgets::ReadRecordInt(file, maxLines);
    for (uint8_t* flag : {&showImage, &imageReverse, &resizeFontToEnsureAllTextFits})
        widgets::ReadRecordFlag(file, *flag);
    // The flags and the line limit are read without a check of their own, so a failed read among
    // them is caught here. On failure the fields may already be partly overwritten.
    return !RecordReadFailed(file);
}

bool TPDAUIEngineElementAnchor::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementLabel::SaveRecord(file)) return false;
    file << href;
    return true;
}

bool TPDAUIEngineElementAnchor::LoadRecord(TFicheroZVK& file) {
    // The href follows the label's part, so it is read only once that part has loaded in full.
    return TPDAUIEngineElementLabel::LoadRecord(file) && ReadRecordText(file, href);
}
