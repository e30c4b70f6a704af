// The combo box (see combo_box.h): its list, attributes, measuring, painting, input and compiled record.
//
// Compiled record, after the element record (values little-endian):
//   value text | list's selectedIndex i32 | list's showImage u8 | beforeShowListCommand text |
//   list's minimumItemWidth i32 | list's font size i32 | mode i32 | hideImageInSelectedItem u8
#include "app/elements/combo_box.h"

#include <algorithm>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/text/font_manager.h"
#include "base/buffered_file.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

constexpr int kKeyEscape = 27;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
// The list's command for a choice, handled by the combo box.
constexpr char kChoiceCommand[] = "selectedIndexChanged";
constexpr char kDragDropCommand[] = "dragDrop";
constexpr char kListIdSuffix[] = "__listbox";
// Height the list is first placed with, before it measures itself.
constexpr int kFirstListHeight = 100;
// A list that must move up to fit shows at least this many rows.
constexpr int kLeastRows = 4;
// Texts measured for the height and the width of an unwrapped value.
constexpr char kHeightSample[] = "A";
// Wide enough for the one-letter sample, so the measured height is that of a single line.
constexpr int kSampleWidth = 1024;
// Space between the arrow and the right edge, times the skin scale.
constexpr float kArrowGap = 4.0f;
const TColorIG kRed(255, 0, 0);

} // namespace

TPDAUIEngineElementComboBox::TPDAUIEngineElementComboBox() : list(std::make_unique<TPDAUIEngineElementListBox>()) {
    typeName = "combobox";
    pack = kAlignCenter;
    align = kAlignAuto;
    isFocusable = 1;
    border[kStateNormal].style = kBorderSolid;
    border[kStateNormal].width = 1;
    border[kStateNormal].colour = kRed;
    // The padding is 2 at skin scale 1, cut to whole pixels: 3 at scale 1.5. The inner gap starts
    // at 0.
    const int p = int(SkinScale() * 2.0f);
    padding.leftPixels = padding.topPixels = padding.rightPixels = padding.bottomPixels = p;
    padding.innerPixels = 0;
    // ShowList gives the list the focus, so it starts with the same look focused as normal. Load
    // later replaces both borders and the normal background with the combo box's.
    list->background[kStateFocus] = list->background[kStateNormal];
    list->border[kStateFocus] = list->border[kStateNormal];
    list->onCommand = kChoiceCommand;
}

TPDAUIEngineElementComboBox::~TPDAUIEngineElementComboBox() = default;

bool TPDAUIEngineElementComboBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                       TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                       TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    // The list has no node or stream of its own: its settings reach it through the combo box's
    // attributes or record, which the load above has read. Passing this as parent ties it to the
    // combo box.
    list->Load(newEngine, newPage, this, nullptr, nullptr);
    list->GetFont();
    // The list gets an id of its own, made from the combo box's: "country" gives
    // "country__listbox". It must follow the element's load, which can set the id.
    list->id = id + kListIdSuffix;
    list->border[kStateNormal] = border[kStateNormal];
    list->border[kStateFocus] = border[kStateFocus];
    list->background[kStateNormal] = background[kStateNormal];
    TPDAUIEngineResourceCache* resources = ResourceContext();
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    // Without a cache both arrow pointers stay as they were, and Paint then leaves the arrow out
    // when they are null.
    if (resources) {
        arrowBitmap = resources->GetBitmap(s ? s->commonComboBoxDown.c_str() : "commonComboBoxDown");
        pressedArrowBitmap =
            resources->GetBitmap(s ? s->commonComboBoxDownPressed.c_str() : "commonComboBoxDownPressed");
    }
    return ok;
}

// The list is held in a member of this class, so the search has to be passed on to it here for
// elements inside the list to be found.
TPDAUIEngineElement* TPDAUIEngineElementComboBox::FindByNumber(int32_t number) {
    if (number == uniqueNumber) return this;
    return list->FindByNumber(number);
}

void TPDAUIEngineElementComboBox::Detach() {
    // The list goes first, while the combo box it has as parent is still attached.
    list->Detach();
    TPDAUIEngineElement::Detach();
}

void TPDAUIEngineElementComboBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementComboBox*>(&other);
    if (!o) return;
    // Copies into this combo box's own list object; the two combo boxes never share one.
    list->CopyFrom(*o->list);
    hideImageInSelectedItem = o->hideImageInSelectedItem;
    mode = o->mode;
    wrapValue = o->wrapValue;
    multipleChoice = o->multipleChoice;
    choiceText = o->choiceText;
}

// ---- Selection and the list

void TPDAUIEngineElementComboBox::SetSelectedIndex(int index) {
    // With three items the accepted range is -1 to 2, and -1 clears both choice and text. Other
    // values change nothing. Index and value are set together here, and no command is raised.
    if (index < -1 || index >= list->items.Count()) return;
    list->selectedIndex = index;
    value = index >= 0 ? list->items[index]->label : DString();
    RequestRepaint();
}

bool TPDAUIEngineElementComboBox::ListShown() {
    // Speaks only of the popup. A list opened in a window is noted in listWindowOpen instead.
    return list->page && list->IsShownAsPopup();
}

void TPDAUIEngineElementComboBox::ShowList() {
    // The command runs before the list is measured, so items its handler changes are counted in
    // the height. A false result keeps the list closed, and a list already showing does not raise
    // it again.
    if (!beforeShowListCommand.IsEmpty()) {
        if (ListShown()) return;
        const DString commandName(beforeShowListCommand);
        if (!RaiseCommand(commandName.c_str(), 0, 0, false, 0)) return;
    }
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    if (mode == kModeWindow) {
        if (p) p->inputPageOpen = 1;
        // The engine gets this element's address as a plain number, which keeps nothing alive.
        if (engine) engine->ShowComboList(reinterpret_cast<intptr_t>(this), 0);
        listWindowOpen = 1;
        return;
    }
    const TRectIG r = GetPaintRect();
    const int w = r.right - r.left;
    list->SetBounds(r.left, r.bottom + 1, w, kFirstListHeight);
    // Heights are kept in 64 bits because the screen height can be INT32_MAX, when neither engine
    // nor settings give one, and the sums with r.bottom must not overflow.
    int64_t h = list->GetPreferredHeight(w);
    int64_t listTop = r.bottom + 1;
    list->SetBounds(r.left, int(listTop), w, int(h));
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    const int64_t screenHeight = engine ? engine->skin.height : settings ? settings->height : INT32_MAX;
    if (r.bottom + h > screenHeight) {
        // Rows below 1 pixel count as 1, so the list always shrinks.
        const int64_t step = std::max<int64_t>(1, int64_t(list->itemHeight) + list->padding.innerPixels);
        const int64_t excess = r.bottom + h - screenHeight;
        // Takes off whole rows, rounding the excess up. With r.bottom 400, h 300, screen height
        // 600 and rows of 40, the excess of 100 costs three rows and leaves 180, still below the
        // combo box.
        h -= (excess + step - 1) / step * step;
        const int64_t rows = std::min(list->items.Count(), kLeastRows);
        // Too few rows would be left below, so the list moves up and may cover the combo box. With
        // r.bottom 500 in the same example only 100 remains, less than four rows (160); with
        // paddings of 2 and a border of 1, h becomes 166 and the top 435.
        if (h < rows * step) {
            h = rows * step + list->padding.topPixels + list->padding.bottomPixels +
                2 * int64_t(list->border[kStateNormal].width);
            listTop = screenHeight - h + 1;
        }
        list->SetBounds(r.left, int(listTop), w, int(std::clamp<int64_t>(h, 0, INT32_MAX)));
    }
    // Needs the final bounds, since the height decides which rows can be seen.
    list->EnsureItemVisible(list->selectedIndex);
    if (p) {
        // The page receives a bare pointer; the combo box stays the owner of the list. The focus
        // moves once the popup is open, so that keys go to the list.
        p->OpenPopup(list.get());
        p->SetFocus(list.get(), false);
    }
}

void TPDAUIEngineElementComboBox::HideList() {
    // In window mode only the note of the open window is cleared here. Otherwise the popups are
    // closed and the focus that ShowList gave to the list returns to the combo box.
    if (mode == kModeWindow) {
        listWindowOpen = 0;
        return;
    }
    CloseAllPopups();
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    if (p) p->SetFocus(this, false);
}

void TPDAUIEngineElementComboBox::OnCommand(TPDAUIEngineCommand& command) {
    // Any other command arriving here is marked handled and has no further effect on the combo
    // box.
    if (command.name != kChoiceCommand) {
        command.handled = 1;
        return;
    }
    const int index = list->selectedIndex;
    // The index is tested because SetAttribute and LoadRecord store it without looking at the
    // items. Outside the range the value becomes empty.
    value = index >= 0 && index < list->items.Count() ? list->items[index]->label : DString();
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    if (p) p->SetFocus(this, false);
    CloseAllPopups();
    // The name is copied because a handler may change onCommand while it runs. By now the value is
    // set and the popups are closed, so the handler finds the choice complete, and its outcome
    // goes back in the result.
    const DString commandName(onCommand);
    command.result = uint8_t(RaiseCommand(commandName.c_str(), 0, 0, false, 0));
    RequestRepaint();
}

// ---- Attributes

void TPDAUIEngineElementComboBox::SetAttribute(const char* n, const char* v) {
    if (!n) return;
    if (!v) v = "";
    if (Is(n, "value")) {
        // Sets the text alone, as "selectedindex" below sets the index alone. Only
        // SetSelectedIndex and a choice in the list bring the two into step.
        value = v;
    } else if (Is(n, "selectedindex")) {
        list->selectedIndex = Int(v);
    } else if (Is(n, "showImage")) {
        list->showImage = Flag(v);
    } else if (Is(n, "hideImageInSelectedItem")) {
        hideImageInSelectedItem = Flag(v);
    } else if (Is(n, "beforeShowListCommand")) {
        beforeShowListCommand = v;
    } else if (Is(n, "minimumItemWidth")) {
        list->minimumItemWidth = Int(v);
    } else if (Is(n, "fontListBoxSize")) {
        // The list takes the combo box's font as it stands at this moment and changes the size, so
        // the order of the attributes matters: a font attribute handled later does not pass
        // through here. Clearing stockFont keeps the copy from holding on to the original's.
        list->font = font;
        list->font.stockFont = nullptr;
        list->font.size = Int(v);
    } else if (Is(n, "mode")) {
        // An unknown word leaves the mode as it was.
        if (Is(v, "Default")) mode = kModeDefault;
        if (Is(v, "Window")) mode = kModeWindow;
    } else if (Is(n, "multipleChoice")) {
        multipleChoice = Flag(v);
    } else if (Is(n, "choiceText")) {
        choiceText = v;
    } else {
        TPDAUIEngineElement::SetAttribute(n, v);
    }
}

DString TPDAUIEngineElementComboBox::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "value")) return value;
    if (Is(n, "selectedindex")) return Decimal(list->selectedIndex);
    if (Is(n, "showImage")) return TrueOrFalse(list->showImage);
    if (Is(n, "hideImageInSelectedItem")) return TrueOrFalse(hideImageInSelectedItem);
    if (Is(n, "beforeShowListCommand")) return beforeShowListCommand;
    if (Is(n, "minimumItemWidth")) return Decimal(list->minimumItemWidth);
    if (Is(n, "fontListBoxSize")) return Decimal(list->font.size);
    if (Is(n, "mode")) return DString(mode == kModeWindow ? "Window" : "Default");
    if (Is(n, "multipleChoice")) return TrueOrFalse(multipleChoice);
    if (Is(n, "choiceText")) return choiceText;
    return TPDAUIEngineElement::GetAttribute(n);
}

// ---- Measuring and painting

int TPDAUIEngineElementComboBox::EffectiveAlign() const {
    // Resolves only Auto, so that Paint can compare with explicit alignments; all other values
    // pass unchanged.
    if (align == kAlignAuto) return SkinRightToLeft() ? kAlignEnd : kAlignStart;
    return align;
}

void TPDAUIEngineElementComboBox::SetBounds(int x, int y, int w, int h) {
    // Padding and border can change after Load, so they are handed to the list with each
    // placement, before ShowList measures it.
    list->padding = padding;
    list->border[kStateNormal] = border[kStateNormal];
    TPDAUIEngineElement::SetBounds(x, y, w, h);
}

int TPDAUIEngineElementComboBox::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    const int b = border[kStateNormal].width;
    int textHeight = font.size;
    if (engine) {
        if (wrapValue) {
            // The width for a wrapped value loses the border, the paddings and the arrow. With 200
            // available, border 1, paddings 2, inner gap 0 and an arrow 16 wide at scale 1.5, 197
            // shrinks to 173 and the text gets 170.
            int available = availableWidth - b - padding.rightPixels;
            if (arrowBitmap) available -= int(float(arrowBitmap->Width()) * SkinScale()) + padding.innerPixels;
            textHeight = engine->MeasureText(font, value, available - b - padding.leftPixels, kTextWordBreak).cy;
        } else {
            // An unwrapped value is measured by a sample letter, so the height does not change
            // with the text and an empty combo box is as high as a filled one.
            textHeight = engine->MeasureText(font, DString(kHeightSample), kSampleWidth, 0).cy;
        }
    }
    const int result = LimitHeight(*this, textHeight + padding.topPixels + padding.bottomPixels + 2 * b);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

int TPDAUIEngineElementComboBox::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    const int textWidth = engine ? engine->MeasureText(font, value, -1, 0).cx : 0;
    const int result =
        LimitWidth(*this, textWidth + padding.leftPixels + padding.rightPixels + 2 * border[kStateNormal].width);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

void TPDAUIEngineElementComboBox::Paint(IDC& dc, int x, int y) {
    const TRectIG R(x + left, y + top, x + left + width, y + top + height);
    if (R.Width() < 1 || R.Height() < 1) return;
    const int b = border[kStateNormal].width;
    TRectIG C(R.left + b + padding.leftPixels, R.top + b + padding.topPixels, R.right - b - padding.rightPixels,
              R.bottom - b - padding.bottomPixels);
    TColorIG colour;
    PaintBackground(dc, R, &colour, false);
    const int a = EffectiveAlign();
    if (a == kAlignEnd) {
        // Swaps the left and right insets for the mirrored layout. With left 10 and right 4 the
        // shift is -6, so the content starts 4 inside the border on the left and ends 10 inside it
        // on the right.
        const int shift = padding.rightPixels - padding.leftPixels;
        C.left += shift;
        C.right += shift;
    }
    const float scale = SkinScale();
    if (list->showImage && !hideImageInSelectedItem) {
        const TPDAUIEngineElementListBox::TListBoxItem* item = list->SelectedItem();
        // The chosen item's image comes first; without one the combo box's own image stands in.
        TDibIG* image = item && item->image ? item->image : imageBitmap;
        if (image && Drawable(*image)) {
            const int iw = int(float(image->Width()) * scale);
            const int ih = int(float(image->AHeight()) * scale);
            // The space above the image is also used beside it: content 30 high and an image of 20
            // give 5 on both counts. It is negative when the image is taller than the content.
            const int e = (C.Height() - ih) / 2;
            TRectIG box;
            if (a == kAlignEnd || a == kAlignStretch || a == kAlignAutoInvert) {
                box = TRectIG(C.right - e - iw, C.top + e, C.right - e, C.top + e + ih);
                C.right = box.left - padding.innerPixels;
            } else {
                box = TRectIG(C.left + e, C.top + e, C.left + e + iw, C.top + e + ih);
                C.left = box.right + padding.innerPixels;
            }
            // Pulls an image that is too tall back into the content by the same amount on all four
            // sides. Content 20 high and an image of 30 by 30 give e = -5, and the box shrinks to
            // 20 by 20 at the content's corner.
            if (e < 0) box = TRectIG(box.left - e, box.top - e, box.right + e, box.bottom + e);
            if (box.Width() > 0 && box.Height() > 0)
                dc.StretchDIBits(box, TRectIG(0, 0, image->Width(), image->AHeight()), *image, IDC::kRopCopia);
        }
    }
    int flags = a == kAlignCenter ? kTextCentre : a == kAlignEnd ? kTextRight : 0;
    flags |= wrapValue ? (kTextWordBreak | kTextVCentre) : (kTextEllipsis | kTextVCentre | kTextSingleLine);
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    TDibIG* arrow = s && s->svgImages ? nullptr : arrowBitmap;
    if (arrow) {
        // Uses the normal arrow's width even while the pressed one is shown, so the text does not
        // shift when the list opens.
        const int room = int(float(arrow->Width()) * scale) + padding.innerPixels;
        if (a == kAlignStart || a == kAlignCenter) C.right -= room;
        if (a == kAlignEnd) C.left += room;
    }
    if (engine) engine->DrawText(dc, font, colour, nullptr, CasedText(value, font), C, flags, -1);
    // A disabled combo box shows no arrow, though the text above has kept room for it.
    if (!enabled) return;
    TDibIG* shown = (ListShown() || pressed) ? pressedArrowBitmap : arrowBitmap;
    if (s && s->svgImages) shown = nullptr;
    if (!shown || !Drawable(*shown)) return;
    const int aw = shown->Width();
    const int ah = shown->AHeight();
    // On the right the arrow stands clear of the edge by its padding and the scaled gap: R.right
    // 300, width 16, padding 2 and scale 1.5 give 300 - 16 - 2 - 6 = 276.
    const int ax = (a == kAlignEnd || a == kAlignStretch || a == kAlignAutoInvert)
                       ? R.left + padding.leftPixels
                       : R.right - aw - padding.rightPixels - int(scale * kArrowGap);
    const int ay = R.top + (R.Height() - ah) / 2;
    dc.StretchDIBits(TRectIG(ax, ay, ax + aw, ay + ah), TRectIG(0, 0, aw, ah), *shown, IDC::kRopCopia);
}

// ---- Input

int TPDAUIEngineElementComboBox::OnMouseDown(int, int, int button, int, int) {
    if (!enabled || button != 0) return 0;
    pressed = 1;
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    if (p) p->SetFocus(this, false);
    RequestRepaint();
    // The popup opens on the press, the window only on the release. This comes after the focus
    // call because ShowList moves the focus on to the list.
    if (mode == kModeDefault) ShowList();
    return 0;
}

void TPDAUIEngineElementComboBox::OnMouseUp(int x, int y, int button, bool&) {
    if (!enabled || button != 0) return;
    pressed = 0;
    const DString commandName(onCommand);
    // Raised for a release of button 0 wherever it falls, apart from the one OnCommand raises for
    // a choice. Only opening the window below asks for the release to be inside, edges included.
    RaiseCommand(commandName.c_str(), 0, 0, true, 0);
    RequestRepaint();
    if (x >= 0 && x <= width && y >= 0 && y <= height && mode == kModeWindow) ShowList();
}

int TPDAUIEngineElementComboBox::OnMouseWheel(int x, int y, int amount) {
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    // While a popup is open the wheel scrolls the list, even with the pointer over the combo box.
    if (p && p->popups.Count() > 0 && mode == kModeDefault) return list->OnMouseWheel(x, y, amount);
    return TPDAUIEngineElement::OnMouseWheel(x, y, amount);
}

void TPDAUIEngineElementComboBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (!enabled) {
        TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
        return;
    }
    // Escape counts only while the popup shows; otherwise it goes on to the element's own
    // handling. As with Enter and Space, the press only marks the state and OnKeyUp acts.
    if (key == kKeyEnter || key == kKeySpace || (key == kKeyEscape && ListShown())) {
        pressed = 1;
        handled = true;
        suppressed = false;
    } else if (key == kKeyEnd || key == kKeyHome) {
        if (key == kKeyEnd) {
            // On an empty list this passes -1, which clears the value; Home does nothing there.
            SetSelectedIndex(list->items.Count() - 1);
        } else if (list->items.Count() > 0) {
            SetSelectedIndex(0);
        }
        handled = true;
        suppressed = true;
    } else {
        TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
        return;
    }
    RequestRepaint();
}

void TPDAUIEngineElementComboBox::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (enabled && (key == kKeyEnter || key == kKeySpace)) {
        pressed = 0;
        handled = true;
        RequestRepaint();
        // Called last, since it may run a command's handler and moves the focus to the list.
        ShowList();
        return;
    }
    if (enabled && key == kKeyEscape && ListShown()) {
        pressed = 0;
        handled = true;
        RequestRepaint();
        HideList();
        return;
    }
    TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
}

int TPDAUIEngineElementComboBox::OnInputEvent(intptr_t a, intptr_t b, intptr_t c, intptr_t, intptr_t) {
    // A nonzero c is answered with 1 and changes nothing.
    if (c) return 1;
    DString text(b ? reinterpret_cast<const char*>(b) : "");
    const auto* offered = reinterpret_cast<const VectorP<DString>*>(a);
    // The text passed in b wins. The offered list is used only when b is empty and the list holds
    // exactly one entry; with two entries and no text the value becomes empty.
    if (text.IsEmpty() && offered && offered->Count() == 1 && offered->Existe(0)) text = *offered->Elemento(0);
    // Only the text is replaced, and the list's selected index stays. The value is set before
    // dragDrop is raised, so its handler can read it.
    value = text;
    RaiseCommand(kDragDropCommand, 0, 0, false, 0);
    RequestRepaint();
    return 1;
}

// ---- Compiled record

bool TPDAUIEngineElementComboBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    file << value << static_cast<int>(list->selectedIndex) << list->showImage << beforeShowListCommand;
    file << static_cast<int>(list->minimumItemWidth) << static_cast<int>(list->font.size) << static_cast<int>(mode);
    file << hideImageInSelectedItem;
    return true;
}

bool TPDAUIEngineElementComboBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    // The element's record has been read by now, which the list's font below depends on. A text
    // that cannot be read ends the loading at once; failed numbers show up in the final check.
    if (!ReadRecordText(file, value)) return false;
    ReadRecordInt(file, list->selectedIndex);
    ReadRecordFlag(file, list->showImage);
    if (!ReadRecordText(file, beforeShowListCommand)) return false;
    ReadRecordInt(file, list->minimumItemWidth);
    // Only the size is stored for the list's font. The rest comes from the combo box's font, as
    // with the fontListBoxSize attribute.
    int32_t size = 0;
    ReadRecordInt(file, size);
    list->font = font;
    list->font.stockFont = nullptr;
    list->font.size = size;
    ReadRecordInt(file, mode);
    // Any stored number other than the window mode's becomes the default mode, so the code can
    // rely on mode being one of the two.
    if (mode != kModeWindow) mode = kModeDefault;
    ReadRecordFlag(file, hideImageInSelectedItem);
    return !RecordReadFailed(file);
}
