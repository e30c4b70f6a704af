// The auto-fit label (see auto_fit_label.h): fitting, painting, attributes and input.
#include "app/elements/auto_fit_label.h"

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/idc.h"

using namespace widgets;

// Draws one text at the largest font size that fits its rectangle and raises a command when
// released. Paint does the fitting: PrepareFlags chooses the layout, then the font is fitted only
// if the label differs from lastFittedText, which acts as the cache key for font.size. SetBounds
// empties that key to force a new fit, and RecomputeMarginsPaddings preserves the size while the
// key is set. The constructor centres the text both ways until attributes say otherwise.
TPDAUIEngineElementAutoFitLabel::TPDAUIEngineElementAutoFitLabel() {
    typeName = "autofitlabel";
    align = kAlignCenter;
    pack = kAlignCenter;
}

void TPDAUIEngineElementAutoFitLabel::SetBounds(int x, int y, int w, int h) {
    TPDAUIEngineElement::SetBounds(x, y, w, h);
    // An empty key differs from any text that gets drawn, so the next paint fits again even if the
    // label is the same.
    lastFittedText.Vacia();
}

void TPDAUIEngineElementAutoFitLabel::RecomputeMarginsPaddings() {
    // Read before the base call, which may set the font size anew; without restoring it, Paint
    // would see an unchanged label and keep the wrong size.
    const int32_t fitted = font.size;
    TPDAUIEngineElement::RecomputeMarginsPaddings();
    if (!lastFittedText.IsEmpty()) font.size = fitted;
}

int TPDAUIEngineElementAutoFitLabel::PrepareFlags(int& lines) {
    const int horizontal = align == kAlignCenter ? kTextCentre : align == kAlignEnd ? kTextRight : 0;
    // Only the presence of a carriage return counts, so "a\rb\rc" also gives 2. A label with just
    // a line feed gives 1.
    lines = label.strchr('\r') >= 0 ? 2 : 1;
    // -1 means no limit. With maxLines 1, a label holding a break drops to one line and takes the
    // single-line branch below.
    if (maxLines != -1 && maxLines < lines) lines = maxLines;
    int flags = 0;
    // This edits the label itself, so it must run before Paint compares the label with
    // lastFittedText. The -1 line count also keeps Paint from shifting the text block down.
    if (autoCalculateMaxLines) {
        label.Sustituye('\r', ' ');
        label.Sustituye('\n', ' ');
        flags = horizontal | kTextWordBreak | kTextVCentre;
        lines = -1;
    } else if (lines == 1) {
        flags = horizontal | kTextSingleLine;
        if (pack == kAlignCenter) {
            flags |= kTextVCentre;
        } else if (pack == kAlignEnd) {
            flags |= kTextBottom;
        }
    } else {
        // Text of several lines is centred whatever align says. No vertical flag is set, because
        // Paint centres the block itself when pack asks for it.
        flags = kTextCentre | kTextWordBreak;
    }
    if (onlyCaps) flags |= kTextLastLinePixelSize;
    return flags;
}

void TPDAUIEngineElementAutoFitLabel::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (w < 1 || h < 1) return;
    const TRectIG R(x + left, y + top, x + left + w, y + top + h);
    const int b = border[kStateNormal].width;
    // The fitting and drawing area is the label's rectangle less border and padding on each side.
    TRectIG C(R.left + b + padding.leftPixels, R.top + b + padding.topPixels, R.right - b - padding.rightPixels,
              R.bottom - b - padding.bottomPixels);
    background[kStateNormal].Paint(dc, R, -1);
    border[kStateNormal].Paint(dc, R);

    int lines = 1;
    const int flags = PrepareFlags(lines);
    if (label.IsEmpty() || label == kNoValueText || !engine) return;
    // Fitting is skipped while the text stays the same. The "--" text returns earlier without
    // touching the key, so a value that comes back unchanged reuses its size.
    if (label != lastFittedText) {
        int size = engine->FitFontSize(font, label, C, flags, maxLines);
        // With the default limits, a fit of 7 becomes 10 and a fit of 1200 becomes 999. The
        // maximum is applied last, so it wins if the two limits cross.
        if (size < minimumFontSize) size = minimumFontSize;
        if (size > maximumFontSize) size = maximumFontSize;
        font.size = size;
        font.CreateFont();
        lastFittedText = label;
    }
    if (lines > 1 && pack == kAlignCenter) {
        const int linesHeight = engine->GetLinesHeight(font, label, lines, C.Width());
        if (linesHeight < C.Height()) C.top += C.Height() / 2 - linesHeight / 2;
    }
    engine->AdjustFont(font);

    TColorIG colour = foreground[kStateNormal];
    // The first matching state decides: disabled, pressed, hovered, then focused. A press whose
    // pointer has moved outside shows the hover colour.
    if (!IsEnabledShown()) {
        colour = foreground[kStateDisabled];
    } else if (IsPressedShown()) {
        colour = IsPressedOutsideShown() ? foreground[kStateHover] : foreground[kStatePressed];
    } else if (IsHoveredShown()) {
        colour = foreground[kStateHover];
    } else if (IsFocused()) {
        colour = foreground[kStateFocus];
    }
    // The clip is the whole label, not the inner area, so text at the minimum size may run into
    // the padding but not beyond the label.
    dc.PushClipRect(R);
    engine->DrawText(dc, font, colour, nullptr, label, C, flags, lines);
    dc.PopClipRect();
}

void TPDAUIEngineElementAutoFitLabel::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    if (Is(n, "minimumFontSize")) {
        // Limits are held in scaled pixels: 15 at scale 1.5 gives 22.5, stored as 22.
        minimumFontSize = static_cast<int32_t>(static_cast<float>(Int(value)) * SkinScale());
    } else if (Is(n, "maximumFontSize")) {
        maximumFontSize = static_cast<int32_t>(static_cast<float>(Int(value)) * SkinScale());
    } else if (Is(n, "maxLines")) {
        maxLines = LineLimit(value);
    } else if (Is(n, "autoCalculateMaxLines")) {
        autoCalculateMaxLines = Flag(value);
    } else {
        TPDAUIEngineElement::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementAutoFitLabel::GetAttribute(const char* n) {
    if (!n) return DString();
    const float scale = SkinScale();
    if (Is(n, "minimumFontSize") || Is(n, "maximumFontSize")) {
        const int32_t stored = Is(n, "minimumFontSize") ? minimumFontSize : maximumFontSize;
        DString text;
        // Undoes the skin scale, so 18 held at scale 1.5 reads back as 12. A scale of zero or less
        // returns the stored number, avoiding the division.
        text << (scale > 0.0f ? static_cast<float>(stored) / scale : static_cast<float>(stored));
        return text;
    }
    if (Is(n, "maxLines")) return Decimal(maxLines);
    if (Is(n, "autoCalculateMaxLines")) return TrueOrFalse(autoCalculateMaxLines);
    return TPDAUIEngineElement::GetAttribute(n);
}

int TPDAUIEngineElementAutoFitLabel::OnMouseDown(int x, int y, int button, int d, int e) {
    const int answer = TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
    // Set after the base handler and whatever it answered, so the pressed colour shows until
    // OnMouseUp clears it.
    pressed = 1;
    return answer;
}

void TPDAUIEngineElementAutoFitLabel::OnMouseUp(int x, int y, int button, bool& handled) {
    pressed = 0;
    if (enabled && !onCommand.IsEmpty()) {
        // The command is raised from a local copy, so its name stays valid if the handler changes
        // onCommand. No member is used after the call.
        const DString commandName(onCommand);
        RaiseCommand(commandName.c_str(), 0, 0, false, 0);
        return;
    }
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
}

void TPDAUIEngineElementAutoFitLabel::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementAutoFitLabel*>(&other);
    // Another kind of element supplies only the base part. lastFittedText is not taken over here,
    // so a new copy fits its font on its first paint.
    if (!o) return;
    minimumFontSize = o->minimumFontSize;
    maximumFontSize = o->maximumFontSize;
    maxLines = o->maxLines;
    autoCalculateMaxLines = o->autoCalculateMaxLines;
}

// ---- Compiled record: minimumFontSize, maximumFontSize (pixels as held), maxLines i32 |
// autoCalculateMaxLines u8.

bool TPDAUIEngineElementAutoFitLabel::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // LoadRecord reads these fields in the same order, after the base record; a change on one side
    // needs the same change on the other.
    file << static_cast<int>(minimumFontSize) << static_cast<int>(maximumFontSize) << static_cast<int>(maxLines);
    file << autoCalculateMaxLines;
    return true;
}

bool TPDAUIEngineElementAutoFitLabel::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    widgets::ReadRecordInt(file, minimumFontSize);
    widgets::ReadRecordInt(file, maximumFontSize);
    widgets::ReadRecordInt(file, maxLines);
    widgets::ReadRecordFlag(file, autoCalculateMaxLines);
    // Failure is checked once after the last field, so on false some members may already have
    // changed.
    return !RecordReadFailed(file);
}
