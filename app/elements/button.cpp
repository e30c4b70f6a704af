// The button (see button.h): attributes, measuring, painting and input.
#include "app/elements/button.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/background.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// A word's position is the value kept in imageAlign. SetAttribute stores the index, GetAttribute
// turns it back into the word and the compiled record holds it as one byte, so the order must stay
// that of the kImage constants.
constexpr const char* kImageAlignWords[] = {"Start", "Center", "End", "Stretch", "Auto", "AutoInvert"};
constexpr int kImageAlignCount = int(sizeof kImageAlignWords / sizeof *kImageAlignWords);

// Attribute names containing this set the description font (the rest of the name is the font attribute).
constexpr char kDescriptionFontPrefix[] = "fontDescription";
// A button with no label and no image shows this, then its image name past this many characters (the
// folder part skins put before their common images).
constexpr char kMissingImageMark[] = " - ";
constexpr int kMissingImageNameSkip = 11;
// Vector images of check marks fill this share of their square.
constexpr char kCheckImageName[] = "commonCheck";
constexpr double kCheckImageShare = 0.6;
// The description never reaches the right fifth of the button.
constexpr double kDescriptionRightShare = 0.2;
// The description's colour unless the label takes a state colour.
const TColorIG kDescriptionGrey(155, 156, 158);

// Default paddings, written at skin scale 1: top and bottom, left and right.
constexpr int kDefaultPaddingVertical = 4;
constexpr int kDefaultPaddingHorizontal = 2;

// Sets the three fields of one padding side together, so the written number, its unit and the
// pixel size agree. The pixels are cut to a whole number: at a skin scale of 1.5 a written 4 gives
// 6 pixels, at 1.3 it gives 5.
void SetWrittenPadding(int32_t& pixels, int32_t& written, int32_t& unit, int value) {
    written = value;
    unit = kSizePixels;
    pixels = static_cast<int32_t>(static_cast<float>(value) * SkinScale());
}

// Takes a point relative to the element's own top left corner. The right and bottom edges still
// count as inside: with a width of 100, x = 100 is inside and x = 101 is outside.
bool Outside(const TPDAUIEngineElement& e, int x, int y) {
    return x < 0 || y < 0 || x > e.width || y > e.height;
}

} // namespace

TPDAUIEngineElementButton::TPDAUIEngineElementButton() {
    typeName = "button";
    isFocusable = 1;
    font.bold = true;
    // Copied after bold is set, so the description starts bold too. From here on the two fonts are
    // separate.
    descriptionFont = font;
    pack = kAlignCenter;
    align = kAlignCenter;
    timerInterval = 50;
    // With no current skin settings the sound stays as the base class left it.
    if (const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current()) onCommandSound = s->soundButton;
    SetWrittenPadding(padding.topPixels, padding.topWritten, padding.topUnit, kDefaultPaddingVertical);
    SetWrittenPadding(padding.bottomPixels, padding.bottomWritten, padding.bottomUnit, kDefaultPaddingVertical);
    SetWrittenPadding(padding.leftPixels, padding.leftWritten, padding.leftUnit, kDefaultPaddingHorizontal);
    SetWrittenPadding(padding.rightPixels, padding.rightWritten, padding.rightUnit, kDefaultPaddingHorizontal);
    border[kStateNormal].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundNone;
}

// The base class loads first because the image names must be in place before their bitmaps can be
// looked up; LoadRecord in particular fills in names only. A bitmap that is not found does not
// change the result.
bool TPDAUIEngineElementButton::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                     TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    if (!imagePressed.IsEmpty()) pressedBitmap = LookUp(imagePressed);
    if (!imageFocus.IsEmpty()) focusBitmap = LookUp(imageFocus);
    if (!imageDisabled.IsEmpty()) disabledBitmap = LookUp(imageDisabled);
    return ok;
}

// Gives null when there is no resource context. The button keeps the result as a plain pointer
// that it does not own, and CopyFrom hands the same pointer to copies.
TDibIG* TPDAUIEngineElementButton::LookUp(const DString& bitmapName) const {
    TPDAUIEngineResourceCache* resources = ResourceContext();
    return resources ? resources->GetBitmap(bitmapName.c_str()) : nullptr;
}

// Compares pointers, not names, so the first match wins when one bitmap serves several states. A
// greyed copy matches none of them and goes by the name of the normal image.
const DString& TPDAUIEngineElementButton::NameOf(const TDibIG* bitmap) const {
    if (bitmap && bitmap == pressedBitmap) return imagePressed;
    if (bitmap && bitmap == focusBitmap) return imageFocus;
    if (bitmap && bitmap == disabledBitmap) return imageDisabled;
    return image;
}

// The description font is unknown to the base class, so its size is converted here. It starts from
// the written number and unit each time, so repeated calls do not add up.
void TPDAUIEngineElementButton::RecomputeMarginsPaddings() {
    TPDAUIEngineElement::RecomputeMarginsPaddings();
    descriptionFont.size = ConvertSize(descriptionFont.sizeNumber, descriptionFont.sizeUnit);
}

// ---- Measuring

int TPDAUIEngineElementButton::GetPreferredHeight(int availableWidth) {
    // The first source that applies decides the height: a stretched background bitmap, then the
    // image, then the text with its borders and paddings. The result depends on availableWidth
    // because text may wrap and a vector image takes its height from it.
    int cached = 0;
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    const TPDAUIEngineBackground& back = background[kStateNormal];
    int h = 0;
    if (back.kind == kBackgroundStretched && back.bitmap) {
        // The background bitmap alone sets the height here; label, description, borders and
        // paddings are not counted.
        h = static_cast<int>(static_cast<float>(back.bitmap->AHeight()) * SkinScale());
    } else {
        // Label and description are measured separately, each wrapped to availableWidth, and the
        // description counts only when its flag is set. With a label of 20, borders of 1 and
        // paddings of 4 the result is 20 + 1 + 1 + 4 + 4 = 30. Without an engine the text counts
        // as 0.
        const auto textHeight = [&] {
            int t = 0;
            if (engine) {
                t = engine->MeasureText(font, label, availableWidth, 0).cy;
                if (description) t += engine->MeasureText(descriptionFont, descriptionLabel, availableWidth, 0).cy;
            }
            const TPDAUIEngineBorder& b = border[kStateNormal];
            return t + b.TopWidth() + b.BottomWidth() + padding.topPixels + padding.bottomPixels;
        };
        if (imageBitmap) {
            // A vector image is given a square, so its height is the width on offer; other images
            // use their own height times the image scale.
            h = imageBitmap->es_Vect()
                    ? availableWidth
                    : static_cast<int>(static_cast<float>(imageBitmap->AHeight()) * EffectiveImageScale(imageScale));
            // A row that shows its text beside a small picture (a colour swatch, a ticked box) is as tall as
            // its text and description: measured by the picture alone their lines were cut at the bottom.
            if (mix && !label.IsEmpty()) h = std::max(h, textHeight());
        } else {
            h = textHeight();
        }
    }
    const int result = LimitHeight(*this, h);
    // The size is remembered after limiting, because a cached value is returned above without
    // passing through LimitHeight again.
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

// The larger of two widths wins: that of the picture alone, and that of the text with borders and
// paddings. The paddings are recomputed before the cache is asked, so they are brought up to date
// even when the answer is a remembered one.
int TPDAUIEngineElementButton::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    const TPDAUIEngineBackground& back = background[kStateNormal];
    int e = 0;
    if (back.kind == kBackgroundStretched && back.bitmap) {
        e = static_cast<int>(static_cast<float>(back.bitmap->Width()) * SkinScale());
    } else if (imageBitmap) {
        e = static_cast<int>(static_cast<float>(imageBitmap->Width()) * EffectiveImageScale(imageScale));
    }
    int f = 0;
    // The same condition decides in PaintButtonTexts whether the label is drawn, so a label hidden
    // by its image takes no room. The width of -1 asks for the text without a wrapping limit.
    if (!imageBitmap || mix) {
        if (engine) f = engine->MeasureText(font, label, -1, 0).cx;
        if (imageBitmap) f += imageBitmap->Width();
    }
    const TPDAUIEngineBorder& b = border[kStateNormal];
    // For example, an image 40 wide at scale 1 with mix, a label of 100, paddings of 2 and no
    // border gives max(40, 2 + 2 + 140) = 144.
    const int w = std::max(e, b.LeftWidth() + b.RightWidth() + padding.leftPixels + padding.rightPixels + f);
    const int result = LimitWidth(*this, w);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

// ---- Painting

namespace {

using TButton = TPDAUIEngineElementButton;

// Paints the background and border of the state shown over R; a press inside a focused button lays the
// focus background under the pressed one.
void PaintButtonState(TButton& b, IDC& dc, const TRectIG& R, bool P, bool O, bool F, bool H) {
    // P means pressed or held, O that the pointer was dragged outside during the press, F focused
    // and H hovered; Paint works them out once and passes them on.
    const bool hoverFirst = b.hoverHasPreferenceOverFocused != 0;
    int state = kStateNormal;
    if (!b.enabled) {
        state = kStateDisabled;
    } else if (P && !O) {
        if (F) b.background[kStateFocus].Paint(dc, R, -1);
        state = kStatePressed;
    } else if (P) {
        // Dragging out of the button drops the pressed look. H is not asked here: the flag alone
        // picks between the hover and the normal state.
        state = hoverFirst ? kStateHover : kStateNormal;
    } else if (hoverFirst) {
        // When the button is both hovered and focused, hoverHasPreferenceOverFocused decides which
        // look wins; with only one of them on, that one shows either way.
        state = H ? kStateHover : F ? kStateFocus : kStateNormal;
    } else {
        state = F ? kStateFocus : H ? kStateHover : kStateNormal;
    }
    // The background fills only the area inside the border, while the border is drawn afterwards
    // on the full rectangle.
    TRectIG inner = R;
    TPDAUIEngineBorder::DeflateRect(inner, b.border[state]);
    b.background[state].Paint(dc, inner, -1);
    b.border[state].Paint(dc, R);
}

// The label's colour: it follows the pressed flag only (not held). stateColour tells whether it is a
// state's own colour, which the description then takes too.
TColorIG ButtonLabelColour(const TButton& b, bool O, bool F, bool H, bool& stateColour) {
    stateColour = false;
    // stateColour stays false for a disabled button, so its description keeps the grey colour
    // while the label takes the disabled one.
    if (!b.enabled) return b.foreground[kStateDisabled];
    if (b.pressed) {
        // A press dragged outside returns to the normal colour and reports no state colour, so the
        // description goes back to grey with it.
        stateColour = !O;
        return O ? b.foreground[kStateNormal] : b.foreground[kStatePressed];
    }
    const bool hoverFirst = b.hoverHasPreferenceOverFocused != 0;
    // The two states are ranked once and then tested in that order. With focus and hover both on
    // and the flag off, the focus colour is returned.
    const int first = hoverFirst ? kStateHover : kStateFocus;
    const int second = hoverFirst ? kStateFocus : kStateHover;
    const bool firstOn = hoverFirst ? H : F;
    const bool secondOn = hoverFirst ? F : H;
    if (firstOn) {
        stateColour = true;
        return b.foreground[first];
    }
    if (secondOn) {
        stateColour = true;
        return b.foreground[second];
    }
    return b.foreground[kStateNormal];
}

// The image of the state; a disabled button without its own image greys a copy into grey for this paint.
TDibIG* ButtonImage(const TButton& b, bool P, bool O, bool F, std::unique_ptr<TDibIG>& grey) {
    if (!b.enabled) {
        // An image made for the disabled state is used as it is; greying is only the fallback. The
        // grey copy belongs to the caller's pointer, which must live until the image has been
        // drawn.
        if (b.disabledBitmap) return b.disabledBitmap;
        if (!b.imageBitmap) return nullptr;
        grey = std::make_unique<TDibIG>();
        // A vector image cannot be greyed: it takes the disabled text colour instead.
        TDibIG* chosen = b.imageBitmap->ConvertDIB_Grises(*grey) ? grey.get() : b.imageBitmap;
        // An 8-bit image is drawn through its palette, so the grey copy needs a palette of greys.
        if (chosen == grey.get() && grey->Bits_Per_Pixel() == 8) grey->Crea_Paleta_Grises();
        return chosen;
    }
    // The focus image shows only while the button is not pressed. During a press the pressed image
    // is used, and the normal one stands in where it is absent.
    if (!P) return F && b.focusBitmap ? b.focusBitmap : b.imageBitmap;
    // After dragging outside the normal image comes back; the pressed one remains only when there
    // is no normal image.
    if (O && b.imageBitmap) return b.imageBitmap;
    return b.pressedBitmap ? b.pressedBitmap : b.imageBitmap;
}

// Draws the image bmp (named name) in the button R of content C, aligned by a; beside a text (mix) the
// content left for the text shrinks by the image.
void PaintButtonImage(TButton& b, IDC& dc, TDibIG& bmp, const DString& name, const TRectIG& R, TRectIG& C, int a,
                      TColorIG colour) {
    // The place is sized from the rotated rectangle, while the draw call gets the unrotated source
    // along with the kOrientacion flag. The two must not be swapped, or an image turned by a
    // quarter would get the wrong proportions.
    const TRectIG source = bmp.Rect();
    const TRectIG rotated = bmp.RectRot();
    int placeWidth = rotated.Width();
    int placeHeight = rotated.Height();
    double s = 1.0;
    TAdvStetchDIBitsData options;
    options.alpha = 255;
    if (bmp.es_Vect()) {
        // A vector image is fitted to a square on the button's shorter side, and imageScale plays
        // no part. In a button of 200 by 40 the side is 40, or 24 for a check mark.
        int side = std::min(b.GetWidth(), b.GetHeight());
        if (std::strstr(name.c_str(), kCheckImageName)) side = static_cast<int>(side * kCheckImageShare);
        placeWidth = placeHeight = side;
        options.flags = 0;
    } else {
        options.flags = TAdvStetchDIBitsData::kOrientacion;
        // An image without width or height would divide by zero below; its scale stays 1 and the
        // size test further down ends the drawing.
        if (placeWidth > 0 && placeHeight > 0) {
            // The scale starts from imageScale and is only ever reduced to fit the content, the
            // same for both directions so the proportions hold. An image of 100 by 50 at scale 1
            // in a content of 50 by 40 gets min(1, 0.5, 0.8) = 0.5 and is drawn 50 by 25.
            s = EffectiveImageScale(b.imageScale);
            s = std::min(s, double(C.Width()) / placeWidth);
            s = std::min(s, double(C.Height()) / placeHeight);
        }
    }
    const int pw = static_cast<int>(placeWidth * s);
    const int ph = static_cast<int>(placeHeight * s);
    if (pw <= 0 || ph <= 0) return;
    // k is the distance from the button's left edge to the middle of the image. It is used only
    // when imageAlign is neither End nor Center.
    int k = 0;
    if (!b.mix) {
        k = R.Width() / 2;
    } else if (a == kAlignEnd) {
        // In a button wider than tall the image is centred in a square at the right end. For 200
        // by 40 and an image 30 wide, k is 200 - 20 = 180 and the image starts at 165. In other
        // buttons it touches the right edge.
        k = R.Width() > R.Height() ? R.Width() - R.Height() / 2 : R.Width() - pw / 2;
    } else {
        k = pw / 2;
    }
    const int placeTop = R.top + (R.Height() - ph) / 2;
    int placeLeft = 0;
    if (b.imageAlign == TButton::kImageEnd) {
        // End and Center are placed within the content, so the paddings count; the last case is
        // placed from the edge of the whole button.
        placeLeft = C.right - pw;
    } else if (b.imageAlign == TButton::kImageCenter) {
        placeLeft = C.left + (C.Width() - pw) / 2;
    } else {
        placeLeft = R.left + k - pw / 2;
    }
    const TRectIG place(placeLeft + b.imageOffsetX, placeTop + b.imageOffsetY, placeLeft + b.imageOffsetX + pw,
                        placeTop + b.imageOffsetY + ph);
    // The text gets what is left beside the image, measured from the place after its offsets, so
    // moving the image moves the text limit too. With imageAlign End and a text not aligned to the
    // end, the content is left as it is.
    if (b.mix) {
        if (a == kAlignEnd) {
            C.right = place.left;
        } else if (b.imageAlign != TButton::kImageEnd) {
            C.left = place.right + b.padding.leftPixels;
        }
    }
    // The colour is set before every draw because the bitmap object is shared between a button and
    // its copies, and another one may have left its own colour there.
    bmp.SetForegroundColor(colour);
    dc.StretchDIBits_Adv(place, source, bmp, &options);
}

// The label (or, with neither label nor image, the missing image's name) and the description line in the
// content C of the button R, aligned by a.
void PaintButtonTexts(const TButton& b, IDC& dc, const TRectIG& R, const TRectIG& C, int a, TColorIG mainColour,
                      TColorIG descriptionColour) {
    TPDAUIEngine* engine = b.engine;
    // align gives the horizontal flags and pack the vertical ones. Centre and bottom placing come
    // with single-line text, which is why the wordBreak step below has to follow: it takes the
    // single-line flag away again.
    int flags = a == kAlignCenter ? kTextCentre : a == kAlignEnd ? kTextRight : 0;
    if (b.pack == kAlignCenter) {
        flags |= kTextSingleLine | kTextVCentre;
    } else if (b.pack == kAlignEnd) {
        flags |= kTextSingleLine | kTextBottom;
    }
    if (b.wordEllipsis) flags |= kTextEllipsis;
    if (b.wordBreak) flags = (flags & ~(kTextWordBreak | kTextSingleLine)) | kTextWordBreak;
    const DString text = CasedText(b.label, b.font);
    if (!text.IsEmpty() && (b.mix || !b.imageBitmap)) {
        TRectIG r = C;
        engine->DrawText(dc, b.font, mainColour, nullptr, text, r, flags, -1);
    }
    // This also applies when no image was named at all; the mark then stands alone. The default
    // font is used for it, not the button's.
    if (b.label.IsEmpty() && !b.imageBitmap) {
        // A missing bitmap shows as its name; a name no longer than the skipped part shows nothing more.
        DString mark(kMissingImageMark);
        if (b.image.strlen() > kMissingImageNameSkip) mark << b.image.SubString(kMissingImageNameSkip).c_str();
        const TPDAUIEngineFontDescriptor plain;
        TRectIG r = C;
        engine->DrawText(dc, plain, mainColour, nullptr, mark, r, flags | kTextWordBreak, -1);
    }
    const DString descriptionText = CasedText(b.descriptionLabel, b.font);
    if (!descriptionText.IsEmpty()) {
        // The label's measured height is where the description line starts: with the content top
        // at 4 and a label of 20, it begins at 24.
        const int d = engine->MeasureText(b.font, b.descriptionLabel, b.width, 0).cy;
        const TPDAUIEngineBorder& bs = b.border[kStateNormal];
        // The right limit counts from the button's edge, not from the content that the image may
        // have shrunk. With a right edge at 200, a width of 200, no border and a right padding of
        // 2 it is 200 - 40 - 2 = 158.
        TRectIG D(
            C.left, C.top + d,
            static_cast<int>(R.right - kDescriptionRightShare * b.width - bs.RightWidth() - b.padding.rightPixels),
            C.bottom);
        engine->DrawText(dc, b.descriptionFont, descriptionColour, nullptr, descriptionText, D, flags, -1);
    }
}

} // namespace

// Paints from back to front: the state's background and border, the image, then the texts. The
// image must come before the texts because PaintButtonImage shrinks C to the room left for them. x
// and y are the origin to which the button's left and top are added.
void TPDAUIEngineElementButton::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (w < 1 || h < 1) return;
    const TRectIG R(x + left, y + top, x + left + w, y + top + h);
    // The content is measured with the normal state's border whatever state is shown, so image and
    // text do not jump when the state changes.
    const TPDAUIEngineBorder& bs = border[kStateNormal];
    TRectIG C(R.left + bs.LeftWidth() + padding.leftPixels, R.top + bs.TopWidth() + padding.topPixels,
              R.right - bs.RightWidth() - padding.rightPixels, R.bottom - bs.BottomWidth() - padding.bottomPixels);

    const bool P = pressed || held;
    const bool O = pressedOutside != 0;
    const bool F = IsFocused();
    const bool H = IsHovered();
    PaintButtonState(*this, dc, R, P, O, F, H);
    bool stateColour = false;
    const TColorIG mainColour = ButtonLabelColour(*this, O, F, H, stateColour);
    const TColorIG descriptionColour = stateColour ? mainColour : kDescriptionGrey;

    // Image offsets and long texts can reach past the button, so drawing is clipped to it. Each
    // push needs the pop at the end, so no return may be added between them.
    dc.PushClipRect(R);
    std::unique_ptr<TDibIG> grey;
    TDibIG* chosen = ButtonImage(*this, P, O, F, grey);
    const bool rtl = SkinRightToLeft();
    int a = align;
    if (a == kAlignAuto) a = rtl ? kAlignEnd : kAlignStart;
    // An empty content rectangle would give a zero or negative scale, so the image is skipped
    // then.
    if (chosen && Drawable(*chosen) && C.Width() > 0 && C.Height() > 0)
        PaintButtonImage(*this, dc, *chosen, NameOf(chosen), R, C, a, mainColour);
    if (engine) PaintButtonTexts(*this, dc, R, C, a, mainColour, descriptionColour);
    dc.PopClipRect();
}

// ---- Attributes

void TPDAUIEngineElementButton::SetAttribute(const char* n, const char* value) {
    // A null name is ignored and a null value counts as empty text. Names are tried in order: the
    // image and flag tables, the description font, the button's own attributes, and last the base
    // class.
    if (!n) return;
    if (!value) value = "";
    using B = TPDAUIEngineElementButton;
    // Each entry ties an attribute to both its name field and its bitmap field, so the two are
    // kept in step through LookUp.
    static constexpr NamedImage<B> kImages[] = {
        {"imagePressed", &B::imagePressed, &B::pressedBitmap},
        {"imageFocus", &B::imageFocus, &B::focusBitmap},
        {"imageDisabled", &B::imageDisabled, &B::disabledBitmap},
    };
    static constexpr FlagField<B> kFlags[] = {
        {"autoPress", &B::autoPress},       {"raiseMultipleCommandsWhenPressed", &B::raiseMultipleCommandsWhenPressed},
        {"wordEllipsis", &B::wordEllipsis}, {"mix", &B::mix},
        {"description", &B::description},   {"wordBreak", &B::wordBreak},
    };
    if (SetTableAttribute(*this, n, value, kImages, kFlags, [this](const DString& s) { return LookUp(s); })) return;
    if (const char* at = std::strstr(n, kDescriptionFontPrefix)) {
        // The part after the prefix goes to the font as its own attribute name; the -1 leaves out
        // the terminating zero that sizeof counts.
        descriptionFont.SetAttribute(at + sizeof kDescriptionFontPrefix - 1, value);
    } else if (Is(n, "onMultipleCommandEnd")) {
        onMultipleCommandEnd = value;
    } else if (Is(n, "descriptionLabel")) {
        descriptionLabel = value;
    } else if (Is(n, "imageScale")) {
        imageScale = ImageScale(value);
    } else if (Is(n, "imageAlign")) {
        // An unknown word matches nothing and leaves imageAlign as it was.
        for (int i = 0; i < kImageAlignCount; ++i)
            if (Is(value, kImageAlignWords[i])) imageAlign = i;
    } else if (Is(n, "imageOffsetX")) {
        imageOffsetX = Int(value);
    } else if (Is(n, "imageOffsetY")) {
        imageOffsetY = Int(value);
    } else if (Is(n, "for")) {
        // The value passes through a number, so the id is kept as that number's decimal text and
        // is searched for in that form.
        forId = Decimal(Int(value));
    } else {
        TPDAUIEngineElement::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementButton::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "imagePressed")) return imagePressed;
    if (Is(n, "imageFocus")) return imageFocus;
    if (Is(n, "imageDisabled")) return imageDisabled;
    if (Is(n, "autoPress")) return TrueOrFalse(autoPress);
    if (Is(n, "raiseMultipleCommandsWhenPressed")) return TrueOrFalse(raiseMultipleCommandsWhenPressed);
    if (Is(n, "wordEllipsis")) return TrueOrFalse(wordEllipsis);
    if (Is(n, "mix")) return TrueOrFalse(mix);
    if (Is(n, "description")) return TrueOrFalse(description);
    if (Is(n, "wordBreak")) return TrueOrFalse(wordBreak);
    if (Is(n, "onMultipleCommandEnd")) return onMultipleCommandEnd;
    if (Is(n, "descriptionLabel")) return descriptionLabel;
    if (Is(n, "imageScale")) {
        DString text;
        text << imageScale;
        return text;
    }
    // A value outside the word table gives an empty text instead of reading past its end.
    if (Is(n, "imageAlign"))
        return imageAlign >= 0 && imageAlign < kImageAlignCount ? DString(kImageAlignWords[imageAlign]) : DString();
    if (Is(n, "imageOffsetX")) return Decimal(imageOffsetX);
    if (Is(n, "imageOffsetY")) return Decimal(imageOffsetY);
    if (Is(n, "for")) return forId;
    // Description font attributes can be set but not read back; they give an empty text here and
    // do not reach the base class.
    if (std::strstr(n, kDescriptionFontPrefix)) return DString();
    return TPDAUIEngineElement::GetAttribute(n);
}

// A source of another element type gives only its base part. From another button the bitmap
// pointers are copied along with their names, so no new lookup is needed, and pressed and held
// come along too.
void TPDAUIEngineElementButton::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementButton*>(&other);
    if (!o) return;
    imagePressed = o->imagePressed;
    pressedBitmap = o->pressedBitmap;
    imageFocus = o->imageFocus;
    focusBitmap = o->focusBitmap;
    imageDisabled = o->imageDisabled;
    disabledBitmap = o->disabledBitmap;
    onMultipleCommandEnd = o->onMultipleCommandEnd;
    autoPress = o->autoPress;
    raiseMultipleCommandsWhenPressed = o->raiseMultipleCommandsWhenPressed;
    held = o->held;
    imageScale = o->imageScale;
    wordEllipsis = o->wordEllipsis;
    mix = o->mix;
    imageAlign = o->imageAlign;
    imageOffsetX = o->imageOffsetX;
    imageOffsetY = o->imageOffsetY;
    description = o->description;
    descriptionLabel = o->descriptionLabel;
    wordBreak = o->wordBreak;
    forId = o->forId;
    descriptionFont = o->descriptionFont;
    pressed = o->pressed;
}

// ---- Input

int TPDAUIEngineElementButton::OnMouseDown(int, int, int button, int, int) {
    // The press works in three ways: autoPress flips the pressed flag,
    // raiseMultipleCommandsWhenPressed raises the command at once, and a plain button is only
    // marked as pressed and acts on release. A disabled button is marked as well, until OnMouseUp
    // clears it.
    pressedOutside = 0;
    if (button != 0) return 0;
    if (enabled && autoPress) {
        // OnMouseUp leaves this flag alone while the button is enabled, so it latches: the first
        // click leaves pressed at 1, the second at 0.
        pressed = pressed ? 0 : 1;
    } else {
        if (enabled && raiseMultipleCommandsWhenPressed) {
            const DString commandName(onCommand);
            // The last argument tells the calls apart: 1 at the press, 2 at the release of such a
            // button and 0 for an ordinary click.
            RaiseCommand(commandName.c_str(), 0, 0, true, 1);
        }
        pressed = 1;
    }
    RequestRepaint();
    return 0;
}

int TPDAUIEngineElementButton::OnMouseMove(int x, int y, int button, int d, int e) {
    // Only a press in progress is followed; coming back inside clears the flag, so the pressed
    // look returns.
    if (pressed) {
        pressedOutside = Outside(*this, x, y) ? 1 : 0;
        RequestRepaint();
    }
    return TPDAUIEngineElement::OnMouseMove(x, y, button, d, e);
}

void TPDAUIEngineElementButton::OnMouseUp(int x, int y, int button, bool&) {
    if (button != 0) return;
    const DString commandName(onCommand); // a handler may change the element's command
    if (!enabled) {
        pressed = 0;
        StopTimer();
        RequestRepaint();
        return;
    }
    if (autoPress) {
        // pressed was already flipped by OnMouseDown and keeps its value, so a handler can read
        // the new state. The command is raised wherever the pointer is released.
        RaiseCommand(commandName.c_str(), 0, 0, true, 0);
        return;
    }
    if (raiseMultipleCommandsWhenPressed) {
        // The closing call goes out even when the pointer has left the button, so an action begun
        // at the press gets its end. pressed is cleared first, so the handler finds the button
        // released.
        pressed = 0;
        RaiseCommand(commandName.c_str(), 0, 0, false, 2);
        RequestRepaint();
        return;
    }
    // A button with a target acts as a plain one once the pointer has moved: it raises its own
    // command, and only if released inside. The flag and the repaint are settled before the
    // command, and nothing of the element is touched after it.
    if (forId.IsEmpty() || (engine && engine->pointerMoved)) {
        pressed = 0;
        RequestRepaint();
        if (Outside(*this, x, y)) return;
        RaiseCommand(commandName.c_str(), 0, 0, true, 0);
        return;
    }
    pressed = 0;
    if (!OperateTarget()) RequestRepaint();
}

// Acts on the element named by forId and returns false when there is no page, no such element or
// one of another type; dynamic_cast passes a null through. A check box is toggled and raises for
// itself, so the button's own command is not raised.
bool TPDAUIEngineElementButton::OperateTarget() {
    TPDAUIEngineElementPage* p = GetPage();
    TPDAUIEngineElement* target = p ? p->FindElementById(forId.c_str(), false) : nullptr;
    if (auto* checkBox = dynamic_cast<TPDAUIEngineElementCheckBox*>(target)) {
        checkBox->ToggleAndRaise();
        return true;
    }
    if (auto* comboBox = dynamic_cast<TPDAUIEngineElementComboBox*>(target)) {
        const DString commandName(onCommand);
        // For a combo box the button's own command is raised first and the list opens afterwards,
        // so handlers run before the list is shown.
        RaiseCommand(commandName.c_str(), 0, 0, true, 0);
        RequestRepaint();
        comboBox->ShowList();
        return true;
    }
    return false;
}

// pressed is left as it is, since the release still has to come; only the timer of a button that
// raises repeatedly is stopped.
void TPDAUIEngineElementButton::OnMouseLeave(int, int, int) {
    if (IsHovered()) RequestRepaint();
    if (raiseMultipleCommandsWhenPressed) StopTimer();
}

void TPDAUIEngineElementButton::OnContextMenu(int, int, bool& handled) {
    if (raiseMultipleCommandsWhenPressed) return; // the release ends the held action
    handled = true;
    // With autoPress the flag is flipped again, which takes back the flip of an OnMouseDown just
    // before; other buttons are simply released. Either way no command is raised.
    pressed = autoPress ? (pressed ? 0 : 1) : 0;
    pressedOutside = 0;
    RequestRepaint();
}

// Enter and Space only show the press; the command waits for OnKeyUp. A repeated key-down just
// sets the same flag again, so holding the key raises nothing.
void TPDAUIEngineElementButton::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (key == kKeyEnter || key == kKeySpace) {
        pressed = 1;
        RequestRepaint();
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
}

// The character of a key already handled as a press is swallowed here, so the base class does not
// act on it a second time.
void TPDAUIEngineElementButton::OnKeyChar(int key, bool& handled, bool& suppressed) {
    if (key == kKeyEnter || key == kKeySpace) {
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyChar(key, handled, suppressed);
}

void TPDAUIEngineElementButton::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (key != kKeyEnter && key != kKeySpace) {
        TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
        return;
    }
    handled = true;
    // Released before the enabled test, so a button disabled while the key was down does not stay
    // pressed.
    pressed = 0;
    RequestRepaint();
    if (!enabled) return; // a disabled button acts on no key
    if (forId.IsEmpty()) {
        const DString commandName(onCommand);
        RaiseCommand(commandName.c_str(), 0, 0, true, 0);
    } else {
        // The result is not used: when the target is missing or of another type, the key does
        // nothing more.
        OperateTarget();
    }
}

// Stands for a press of the main button at the corner (0, 0). Followed by Deactivate it makes a
// full click.
void TPDAUIEngineElementButton::Activate() {
    OnMouseDown(0, 0, 0, 0, 0);
}

// The point (0, 0) counts as inside, so a plain button raises its command here.
void TPDAUIEngineElementButton::Deactivate() {
    bool handled = false;
    OnMouseUp(0, 0, 0, handled);
}

// ---- Compiled record: imagePressed, imageFocus, imageDisabled text | autoPress,
// raiseMultipleCommandsWhenPressed u8 | onMultipleCommandEnd text | imageScale f32 | imageAlign u8 |
// wordEllipsis, mix u8 | imageOffsetX, imageOffsetY i32 | description u8 | descriptionLabel text |
// wordBreak u8 | for text | description font record. Image names are stored with ".bmp" as ".qbmp"; Load
// looks the bitmaps up afterwards.

bool TPDAUIEngineElementButton::SaveRecord(TFicheroZVK& file) {
    // The base record comes first, and LoadRecord must read the fields in exactly this order and
    // with these widths; a field added here has to be added there at the same place.
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    // The bitmaps carry the names a compiled skin gives them, as the element's own image does.
    file << CompiledImageName(imagePressed) << CompiledImageName(imageFocus) << CompiledImageName(imageDisabled);
    file << autoPress << raiseMultipleCommandsWhenPressed;
    file << onMultipleCommandEnd << imageScale << static_cast<unsigned char>(imageAlign) << wordEllipsis << mix;
    file << static_cast<int>(imageOffsetX) << static_cast<int>(imageOffsetY) << description << descriptionLabel;
    file << wordBreak << forId;
    descriptionFont.Save(file);
    return true;
}

// Texts are checked as they are read and end the load at once on failure, leaving the fields read
// so far changed. Flags and numbers are not checked one by one.
bool TPDAUIEngineElementButton::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    if (!widgets::ReadRecordTexts(file, {&imagePressed, &imageFocus, &imageDisabled})) return false;
    widgets::ReadRecordFlag(file, autoPress);
    widgets::ReadRecordFlag(file, raiseMultipleCommandsWhenPressed);
    if (!ReadRecordText(file, onMultipleCommandEnd)) return false;
    widgets::ReadRecordScale(file, imageScale);
    unsigned char storedAlign = 0;
    file >> storedAlign;
    // A stored value past the last alignment becomes kImageAuto, so imageAlign stays within the
    // word table.
    imageAlign = storedAlign <= kImageAutoInvert ? int32_t(storedAlign) : int32_t(kImageAuto);
    widgets::ReadRecordFlag(file, wordEllipsis);
    widgets::ReadRecordFlag(file, mix);
    widgets::ReadRecordInt(file, imageOffsetX);
    widgets::ReadRecordInt(file, imageOffsetY);
    widgets::ReadRecordFlag(file, description);
    if (!ReadRecordText(file, descriptionLabel)) return false;
    widgets::ReadRecordFlag(file, wordBreak);
    // RecordReadFailed is asked once at the end and covers the unchecked reads above, so a record
    // cut short in the middle of them is still refused.
    if (!ReadRecordText(file, forId) || !descriptionFont.Load(file) || RecordReadFailed(file)) return false;
    // The pixel size a description gives the same font before layout, as for the element's own font.
    descriptionFont.size = descriptionFont.sizeUnit == kSizePixels
                               ? static_cast<int32_t>(descriptionFont.sizeNumber * widgets::SkinScale())
                               : descriptionFont.sizeNumber;
    return true;
}
