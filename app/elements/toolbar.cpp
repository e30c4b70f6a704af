// The tool bar (see toolbar.h): the more button and its overflow menu, the overflow layout, painting and
// hit tests with pack End, attributes and the compiled record.
#include "app/elements/toolbar.h"

#include <algorithm>
#include <cmath>

#include "app/elements/separator.h"
#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"

using namespace widgets;

namespace {

// An entry moved into the overflow menu gets this paddingRight (at skin scale 1) and maximum width.
constexpr int kOverflowPaddingRight = 10;
constexpr int kOverflowMaximumWidth = 9999;

// A pixel size written back as the value at skin scale 1 that gives it.
void SetPixels(int32_t& pixels, int32_t& written, int32_t& unit, int value) {
    // The pixel value is exact and the written one is rounded to the nearest: 15 pixels at scale
    // 1.5 are written as 10. A scale of zero or less would break the division, so the value is
    // then written unchanged.
    const float scale = SkinScale();
    pixels = value;
    written = scale > 0.0f ? static_cast<int32_t>(std::lround(value / scale)) : value;
    unit = kSizePixels;
}

// The reverse of SetPixels: the value is given at skin scale 1 and the pixels follow from it,
// truncated. At scale 1.25 a value of 10 gives 12 pixels.
void SetWritten(int32_t& pixels, int32_t& written, int32_t& unit, int value) {
    written = value;
    unit = kSizePixels;
    pixels = static_cast<int32_t>(static_cast<float>(value) * SkinScale());
}

bool Movable(const TPDAUIEngineElement* e) {
    return dynamic_cast<const TPDAUIEngineElementMenuItem*>(e) || dynamic_cast<const TPDAUIEngineElementSeparator*>(e);
}

// A decimal integer attribute times the skin scale, truncated.
int32_t ScaledInt(const char* value) {
    // For example, "7" at scale 1.25 is 8.75 and gives 8.
    return static_cast<int32_t>(static_cast<float>(Int(value)) * SkinScale());
}

} // namespace

TPDAUIEngineElementToolBar::TPDAUIEngineElementToolBar() {
    typeName = "toolbar";
    layout = kLayoutHorizontal;
    border[kStateNormal].width = 0;
    border[kStateNormal].style = kBorderNone;
}

TPDAUIEngineElementToolBar::~TPDAUIEngineElementToolBar() = default;

bool TPDAUIEngineElementToolBar::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                      TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                      TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElementMenu::Load(newEngine, newPage, newParent, node, stream);
    // LoadRecord reads the submenu background without a resource context, so the bitmap is looked
    // up here by the image's name. A bar built from attributes gets its context in SetAttribute
    // instead.
    if (stream && page && !backgroundSubMenu.image.IsEmpty()) {
        if (TPDAUIEngineResourceCache* resources = ResourceContext())
            backgroundSubMenu.bitmap = resources->GetBitmap(backgroundSubMenu.image.c_str());
    }
    // A bar read back from a compiled page holds its more button as an ordinary first child.
    if (!moreButton && children.Count() > 0) {
        auto* first = dynamic_cast<TPDAUIEngineElementMenuItem*>(children[0]);
        // Label and submenu must both match. If the button were not found again, SetBounds would
        // see a null moreButton and put a second one in front.
        if (first && first->label == TPDAUIEngineElementMenuItem::kOverflowLabel && first->SubMenu())
            moreButton = first;
    }
    return ok;
}

// A null name is ignored and a null value counts as empty. The submenu sizes are stored already
// scaled, in pixels, which CreateMoreButton relies on. Other names go straight to the box class,
// whereas loading, copying and records go through the menu class.
void TPDAUIEngineElementToolBar::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    if (Is(n, "backgroundSubMenu")) {
        backgroundSubMenu.Parse(value, ResourceContext());
    } else if (Is(n, "paddingSubMenu")) {
        paddingSubMenu = ScaledInt(value);
    } else if (Is(n, "marginTopSubMenu")) {
        marginTopSubMenu = ScaledInt(value);
    } else if (Is(n, "marginLeftSubMenu")) {
        marginLeftSubMenu = ScaledInt(value);
    } else {
        TPDAUIEngineElementBox::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementToolBar::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "href")) return DString();
    return TPDAUIEngineElementBox::GetAttribute(n);
}

// When the source is not a tool bar, only the part handled by the menu class is copied and the
// submenu settings stay as they are.
void TPDAUIEngineElementToolBar::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementMenu::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementToolBar*>(&other);
    if (!o) return;
    backgroundSubMenu = o->backgroundSubMenu;
    backgroundSubMenu.bitmap = o->backgroundSubMenu.bitmap;
    paddingSubMenu = o->paddingSubMenu;
    marginTopSubMenu = o->marginTopSubMenu;
    marginLeftSubMenu = o->marginLeftSubMenu;
}

// The order is part of the format: the menu's record, the background, then padding, top margin and
// left margin. LoadRecord reads in this same order, so a change here needs the same change there.
bool TPDAUIEngineElementToolBar::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementMenu::SaveRecord(file)) return false;
    backgroundSubMenu.Save(file);
    file << static_cast<int>(paddingSubMenu) << static_cast<int>(marginTopSubMenu)
         << static_cast<int>(marginLeftSubMenu);
    return true;
}

bool TPDAUIEngineElementToolBar::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementMenu::LoadRecord(file)) return false;
    if (!backgroundSubMenu.Load(file)) return false;
    ReadRecordInt(file, paddingSubMenu);
    ReadRecordInt(file, marginTopSubMenu);
    ReadRecordInt(file, marginLeftSubMenu);
    // The three integers are not checked one by one; this single test covers them all.
    return !RecordReadFailed(file);
}

void TPDAUIEngineElementToolBar::ClearItems() {
    RemoveAllChildren();
    // The button was one of the children just removed, so the pointer must not outlive them. The
    // next SetBounds that finds children makes a new one.
    moreButton = nullptr;
}

bool TPDAUIEngineElementToolBar::IsOverflowOpen() {
    TPDAUIEngineElementMenu* overflow = OverflowMenu();
    return overflow && overflow->IsShownAsPopup();
}

// Needs at least one child, since the button takes its sizes and look from the first entry;
// SetBounds checks this. Afterwards the button is at index 0, the real entries start at index 1,
// and the overflow menu hangs below the button.
void TPDAUIEngineElementToolBar::CreateMoreButton() {
    // Fetched before the insertion below, after which index 0 is the button itself.
    TPDAUIEngineElement* first = children[0];
    auto* more = new TPDAUIEngineElementMenuItem;
    more->tagValue = 0;
    more->label = TPDAUIEngineElementMenuItem::kOverflowLabel;
    more->onCommand = TPDAUIEngineElementMenuItem::kOverflowLabel;
    more->checked = 0;
    more->showcheck = 0;
    more->image = kMoreImage;
    more->minimumWidth = first->minimumWidth;
    more->minimumHeight = first->minimumHeight;
    more->maximumWidth = first->maximumWidth;
    more->maximumHeight = first->maximumHeight;
    more->minimumHeightWritten = first->minimumHeightWritten;
    more->minimumHeightUnit = first->minimumHeightUnit;
    more->maximumWidthWritten = first->maximumWidthWritten;
    more->maximumWidthUnit = first->maximumWidthUnit;
    more->maximumHeightWritten = first->maximumHeightWritten;
    more->maximumHeightUnit = first->maximumHeightUnit;
    // The first entry's current width as the button's least width, in the unit of that width.
    if (first->widthUnit == kSizePixels) {
        // A first entry 48 pixels wide at scale 1.5 gives a minimum of 48 pixels, written as 32.
        SetPixels(more->minimumWidth, more->minimumWidthWritten, more->minimumWidthUnit, first->width);
    } else {
        // For other units only the written value and its unit are taken over; the pixel minimum
        // stays the one copied from the first entry above.
        more->minimumWidthWritten = first->widthWritten;
        more->minimumWidthUnit = first->widthUnit;
    }
    more->background[kStateNormal] = first->background[kStateNormal];
    more->background[kStateNormal].bitmap = first->background[kStateNormal].bitmap;
    more->background[kStatePressed] = first->background[kStatePressed];
    more->background[kStatePressed].bitmap = first->background[kStatePressed].bitmap;
    more->border[kStateNormal] = first->border[kStateNormal];
    more->border[kStatePressed] = first->border[kStatePressed];
    children.Inserta(more, 0);
    more->Load(engine, page, this);
    moreButton = more;

    auto* overflow = new TPDAUIEngineElementMenu;
    overflow->visible = 0;
    for (int s = 0; s < kStateCount; ++s)
        overflow->foreground[s] = foreground[s];
    for (int s : {kStateNormal, kStatePressed, kStateFocus, kStateHover})
        overflow->border[s] = border[s];
    // The bar's own normal border starts with style none, so the copied one is made solid here.
    // Its width is still the bar's.
    overflow->border[kStateNormal].style = kBorderSolid;
    overflow->background[kStateNormal] = backgroundSubMenu;
    overflow->background[kStateNormal].bitmap = backgroundSubMenu.bitmap;
    for (int s : {kStatePressed, kStateDisabled, kStateFocus, kStateHover}) {
        overflow->background[s] = background[s];
        overflow->background[s].bitmap = background[s].bitmap;
    }
    TPDAUIEnginePadding& p = overflow->padding;
    // paddingSubMenu is already in scaled pixels, hence SetPixels: SetWritten would apply the
    // scale a second time. An attribute of 8 at scale 1.5 is held as 12 and written back as 8. The
    // same holds for the two margins.
    SetPixels(p.leftPixels, p.leftWritten, p.leftUnit, paddingSubMenu);
    SetPixels(p.topPixels, p.topWritten, p.topUnit, paddingSubMenu);
    SetPixels(p.rightPixels, p.rightWritten, p.rightUnit, paddingSubMenu);
    SetPixels(p.bottomPixels, p.bottomWritten, p.bottomUnit, paddingSubMenu);
    SetPixels(p.innerPixels, p.innerWritten, p.innerUnit, paddingSubMenu);
    SetPixels(overflow->margin.topPixels, overflow->margin.topWritten, overflow->margin.topUnit, marginTopSubMenu);
    SetPixels(overflow->margin.leftPixels, overflow->margin.leftWritten, overflow->margin.leftUnit, marginLeftSubMenu);
    overflow->layout = kLayoutVerticalScroll;
    more->AddChild(overflow);
}

// Each call works out the split between bar and overflow menu afresh: all entries return to the
// bar, then leading ones move out one at a time until the rest fits. A bar that has grown wider
// thus gets its entries back.
void TPDAUIEngineElementToolBar::SetBounds(int x, int y, int w, int h) {
    // While skins are compiled the call ends before a button is created or an entry moved.
    if (engine && engine->compilingSkins) return;
    RecomputeMarginsPaddings();
    // Must be read before CloseAllPopups, which would make the answer false and keep the menu from
    // reopening at the end.
    const bool wasOpen = IsOverflowOpen();
    CloseAllPopups();
    if (!moreButton) {
        if (children.Count() == 0) return;
        CreateMoreButton();
    }
    TPDAUIEngineElementMenu* overflow = OverflowMenu();
    // Hidden until an entry really moves, so a bar that fits shows no button.
    moreButton->visible = 0;

    // Everything comes back from the overflow menu, each entry in front of the one before.
    while (overflow && overflow->GetChildCount() > 0) {
        // The overflow menu holds the moved entries in reverse. If A and then B moved out, it
        // holds B, A; taking B first and then A, each to index 1, restores A, B behind the button.
        TPDAUIEngineElement* e = overflow->ChildAt(0);
        overflow->children.Elimina_Ptr(e);
        children.Inserta(e, 1);
        // Undoes the wide maximum the entry was given for the menu, using its minimum width where
        // it has one.
        if (e->minimumWidth != 0) {
            e->maximumWidth = e->minimumWidth;
            e->maximumWidthWritten = e->minimumWidthWritten;
            e->maximumWidthUnit = e->minimumWidthUnit;
        }
        e->parent = this;
        SetWritten(e->padding.rightPixels, e->padding.rightWritten, e->padding.rightUnit, 0);
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(e)) {
            item->showLabel = 0;
            item->inToolBar = 1;
        }
        // Sizes cached in the menu included the label and the extra padding, so they must be
        // measured again.
        e->ClearSizeCache();
    }

    // Leading entries move into the overflow menu while some entry lies left of the bar. Only items and
    // separators move: anything else at the front ends the moves, as does a bar down to one entry.
    bool overflowing = false;
    for (;;) {
        // Every pass lays out the whole bar again, because each move changes the positions. Each
        // further pass has one child fewer, so the loop ends.
        TPDAUIEngineElementBox::SetBounds(x, y, w, h);
        overflowing = false;
        for (int i = 0; i < children.Count() && !overflowing; ++i)
            overflowing = children[i]->visible && children[i]->left < 0;
        // Two children are the button and one entry, and that last entry stays even if it does not
        // fit.
        if (!overflowing || children.Count() <= 2 || !overflow) break;
        TPDAUIEngineElement* e = children[1];
        if (!Movable(e)) break;
        // Shown before the next layout, so that the space the button itself takes is counted.
        moreButton->visible = 1;
        children.Elimina_Ptr(e);
        e->align = kAlignAuto;
        SetWritten(e->padding.rightPixels, e->padding.rightWritten, e->padding.rightUnit, kOverflowPaddingRight);
        SetWritten(e->maximumWidth, e->maximumWidthWritten, e->maximumWidthUnit, kOverflowMaximumWidth);
        e->parent = overflow;
        // Inserted at the front, which gives the reversed order that the loop above undoes.
        overflow->children.Inserta(e, 0);
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(e)) item->showLabel = 1;
        e->ClearSizeCache();
    }
    if (!overflowing) TPDAUIEngineElementBox::SetBounds(x, y, w, h);

    // Covers the button and the entries that never moved, which the loops above did not touch.
    for (int i = 0; i < children.Count(); ++i) {
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(children[i])) {
            item->showLabel = 0;
            item->inToolBar = 1;
        }
    }
    for (int i = 0; overflow && i < overflow->GetChildCount(); ++i) {
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(overflow->ChildAt(i))) item->inToolBar = 0;
    }
    // An empty overflow menu is not opened again (it has no entry to take its size from).
    if ((wasOpen || reopenOverflow) && overflow && overflow->GetChildCount() > 0) moreButton->OpenSubMenu(0, 0);
}

// The width the bar would need with nothing overflowing, so the button is left out and the
// overflow entries are added. Two entries of 40 with margins of 2 on each side, one overflow entry
// of 60 and paddings of 4 give 88 + 60 + 8 = 156 without a border, before LimitWidth.
int TPDAUIEngineElementToolBar::GetPreferredWidth(int) {
    RecomputeMarginsPaddings();
    int sum = 0;
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible || c == moreButton) continue;
        c->RecomputeMarginsPaddings();
        sum += c->margin.leftPixels + c->GetWidth() + c->margin.rightPixels;
    }
    if (TPDAUIEngineElementMenu* overflow = OverflowMenu()) {
        for (int i = 0; i < overflow->GetChildCount(); ++i)
            if (overflow->ChildAt(i)->visible) sum += overflow->ChildAt(i)->GetWidth();
    }
    sum += padding.leftPixels + 2 * border[kStateNormal].width + padding.rightPixels;
    return LimitWidth(*this, sum);
}

// Finds the smallest left position among the visible children, relative to the bar: 120 and 80
// give 80. With none visible it returns false and leaves m untouched, so callers must test the
// result first.
bool TPDAUIEngineElementToolBar::FirstEntryLeft(int& m) const {
    bool any = false;
    for (int i = 0; i < children.Count(); ++i) {
        if (!children[i]->visible) continue;
        m = any ? std::min(m, children[i]->left) : children[i]->left;
        any = true;
    }
    return any;
}

void TPDAUIEngineElementToolBar::Paint(IDC& dc, int x, int y) {
    int m = 0;
    if (layout != kLayoutHorizontal || pack != kAlignEnd || !FirstEntryLeft(m)) {
        TPDAUIEngineElementBox::Paint(dc, x, y);
        return;
    }
    TPDAUIEngineBackground& back = background[kStateNormal];
    const int saved = back.offsetX;
    // With entries packed at the end, the background starts at the first entry less the left
    // padding: 80 with a padding of 4 gives an offset of 76.
    back.offsetX = m - padding.leftPixels;
    TPDAUIEngineElementBox::Paint(dc, x, y);
    // The offset belongs to the bar's own background, so it is put back once this paint is done.
    back.offsetX = saved;
}

TPDAUIEngineElement* TPDAUIEngineElementToolBar::HitTest(int x, int y) {
    int m = 0;
    // The free space before the first entry does not count as part of the bar. With the bar at 10
    // and the first entry at 80, x = 85 is 75 inside the bar and hits nothing, while x = 95 goes
    // on to the box's test.
    if (layout == kLayoutHorizontal && pack == kAlignEnd && FirstEntryLeft(m) && x - left < m) return nullptr;
    return TPDAUIEngineElementBox::HitTest(x, y);
}
