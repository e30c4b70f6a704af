// The menu and the menu item (see menu.h): defaults, attributes, compiled records, showing a menu, opening
// submenus, and the item's pointer, keys and timer. Measuring and painting are in menu_item_paint.cpp.
#include "app/elements/menu.h"

#include <algorithm>
#include <cmath>

#include "app/elements/toolbar.h"
#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/ui_xml.h"
#include "graphics/dib.h"
#include "model/commands/commands.h"

using namespace widgets;

namespace {

constexpr int kKeyTab = 9;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// A menu's paddingBottom, at skin scale 1.
constexpr int kMenuPaddingBottom = 2;
// The width a submenu is measured at before its own width is known.
constexpr int kSubMenuMeasureWidth = 1024;
// A tool bar item tapped this far down (pixels in the item) opens its submenu above it.
constexpr int kOpenAboveFromY = 50;
// No submenu starts higher than this on the screen (room for the title bar).
constexpr int kSubMenuTopLimit = 30;
// A submenu ends this far above the page's bottom (room for the bottom bar).
constexpr int kSubMenuBottomRoom = 22;
// The light grey of a disabled item's text.
const TColorIG kDisabledGrey(153, 153, 153);

// Keeps the unscaled value in written and the scaled one in pixels, dropping the fraction: at a
// skin scale of 1.5 a value of 1 gives 1 pixel and a value of 2 gives 3.
void SetWrittenSide(int32_t& pixels, int32_t& written, int32_t& unit, int value) {
    written = value;
    unit = kSizePixels;
    pixels = static_cast<int32_t>(static_cast<float>(value) * SkinScale());
}

// Bools of the node readers: "True" or "true" true, any other non-empty text false, missing the default.
void ReadNodeFlag(const TPDAUIEngineXml& node, const char* name, uint8_t& value) {
    // The current value is passed as the default, so an attribute missing from the node leaves the
    // field's meaning as it was.
    value = node.GetAttributeBool(name, value != 0) ? 1 : 0;
}

bool IsSeparatorEntry(const TPDAUIEngineElement* e) {
    return e->typeName == "separator";
}

} // namespace

// ==== Menu

TPDAUIEngineElementMenu::TPDAUIEngineElementMenu() {
    typeName = "menu";
    layout = kLayoutVertical;
    // The padding is cleared first, since clearing it after the next line would lose the bottom
    // side.
    padding.Clear();
    SetWrittenSide(padding.bottomPixels, padding.bottomWritten, padding.bottomUnit, kMenuPaddingBottom);
    margin.Clear();
    border[kStateNormal].style = kBorderSolid;
    border[kStateNormal].width = 0;
    border[kStatePressed].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundColour;
    background[kStateNormal].colour = TColoresIG::F_White();
}

TPDAUIEngineElementMenu::~TPDAUIEngineElementMenu() = default;

// A null name is ignored and a null value is treated as empty text. An unknown mode text leaves
// the mode as it was; names the menu does not know go on to the box.
void TPDAUIEngineElementMenu::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    if (Is(n, "onHideCommand")) {
        onHideCommand = value;
    } else if (Is(n, "showImages")) {
        showImages = Flag(value);
    } else if (Is(n, "mode")) {
        if (Is(value, "Default")) mode = kMenuModeDefault;
        if (Is(value, "Window")) mode = kMenuModeWindow;
    } else {
        TPDAUIEngineElementBox::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementMenu::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "onHideCommand")) return onHideCommand;
    if (Is(n, "showImages")) return TrueOrFalse(showImages);
    if (Is(n, "mode")) return DString(mode == kMenuModeDefault ? "Default" : mode == kMenuModeWindow ? "Window" : "");
    return TPDAUIEngineElementBox::GetAttribute(n);
}

void TPDAUIEngineElementMenu::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // The menu claims the navigation keys without acting on them, which keeps them from the box.
    // Moving the focus between entries is done by the items, in MoveFocusToSibling.
    if (key == kKeyTab || key == kKeyLeft || key == kKeyUp || key == kKeyRight || key == kKeyDown) {
        handled = true;
        return;
    }
    TPDAUIEngineElementBox::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementMenu::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (key == kKeyEnter || key == kKeySpace) {
        handled = true;
        return;
    }
    // Escape closes the menu on release, and only while it is open as a popup; otherwise the key
    // goes on to the box. An item with the focus does the same for its parent menu.
    if (key == kKeyEscape && IsShownAsPopup()) {
        handled = true;
        if (TPDAUIEngineElementPage* p = GetPage()) p->ClosePopup(this);
        return;
    }
    TPDAUIEngineElementBox::OnKeyUp(key, handled, suppressed);
}

void TPDAUIEngineElementMenu::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementBox::CopyFrom(other);
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementMenu*>(&other)) onHideCommand = o->onHideCommand;
}

// The order here is the record's format: the box's part, the hide command, the image flag and the
// mode as an int. LoadRecord must read in the same order, or each later field is taken from the
// wrong bytes.
bool TPDAUIEngineElementMenu::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    file << onHideCommand << showImages << static_cast<int>(mode);
    return true;
}

bool TPDAUIEngineElementMenu::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    if (!ReadRecordText(file, onHideCommand)) return false;
    ReadRecordFlag(file, showImages);
    ReadRecordInt(file, mode);
    // The flag and the number are read without a check of their own; a failure in either is caught
    // here.
    return !RecordReadFailed(file);
}

// A menu in window mode is handed to the engine with the position as given. In default mode it is
// measured, fitted to the screen and opened as a popup of the page. A null hideCommand clears the
// one left from an earlier showing.
void TPDAUIEngineElementMenu::ShowAt(int x, int y, const char* hideCommand) {
    if (mode == kMenuModeWindow) {
        onHideCommand = hideCommand ? hideCommand : "";
        if (engine) engine->ShowMenuWindow(this, x, y);
        return;
    }
    if (mode != kMenuModeDefault) return;
    TPDAUIEngineElementPage* p = GetPage();
    if (!engine || !p) return;
    // The width is measured first because the height depends on it.
    int W = GetPreferredWidth(-1);
    int H = GetPreferredHeight(W);
    const TPDAUIEngineSkinSettings& skin = engine->skin;
    // Moves a menu that would cross the right or bottom edge back inside: with a skin 800 wide and
    // a menu 200 wide, x = 700 becomes 600.
    if (x + W > skin.width) x = skin.width - W;
    if (y + H > skin.height) y = skin.height - H;
    // This must follow the shift above, which gives a negative position for a menu larger than the
    // screen. Such a menu starts at 0 and its size is then cut to the page.
    x = std::max(x, 0);
    y = std::max(y, 0);
    W = std::min(W, p->width);
    H = std::min(H, p->height);
    SetBounds(x, y, W, H);
    onHideCommand = hideCommand ? hideCommand : "";
    p->OpenPopup(this);
    RequestRepaint();
}

// ==== Menu item

TPDAUIEngineElementMenuItem::TPDAUIEngineElementMenuItem() {
    typeName = "menuitem";
    pack = kAlignCenter;
    align = kAlignAuto;
    padding.Clear();
    SetWrittenSide(padding.leftPixels, padding.leftWritten, padding.leftUnit, 1);
    SetWrittenSide(padding.topPixels, padding.topWritten, padding.topUnit, 1);
    SetWrittenSide(padding.rightPixels, padding.rightWritten, padding.rightUnit, 1);
    SetWrittenSide(padding.bottomPixels, padding.bottomWritten, padding.bottomUnit, 1);
    // Paces the repeated commands of an item held down (see OnTimer).
    timerInterval = 50;
    isFocusable = 1;
    border[kStateNormal].style = kBorderNone;
    border[kStatePressed].style = kBorderNone;
    border[kStatePressed].width = 0;
    background[kStateNormal].kind = kBackgroundColour;
    background[kStateNormal].colour = TColoresIG::F_White();
    foreground[kStateDisabled] = kDisabledGrey;
    // Without a current skin the sound keeps its default.
    if (const TPDAUIEngineSkinSettings* skin = TPDAUIEngineSkinSettings::Current()) onCommandSound = skin->soundClick;
}

// RaiseOwnCommand holds a second reference to this flag, so it can still read false there after
// the item is gone.
TPDAUIEngineElementMenuItem::~TPDAUIEngineElementMenuItem() {
    *alive = false;
}

// Null stands for "no image": an empty name, no resource cache, or whatever the cache returns as
// null.
TDibIG* TPDAUIEngineElementMenuItem::LookUp(const DString& bitmapName) const {
    if (bitmapName.IsEmpty()) return nullptr;
    TPDAUIEngineResourceCache* resources = ResourceContext();
    return resources ? resources->GetBitmap(bitmapName.c_str()) : nullptr;
}

bool TPDAUIEngineElementMenuItem::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                       TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                       TFicheroZVK* stream) {
    const bool ok = TPDAUIEngineElementBox::Load(newEngine, newPage, newParent, node, stream);
    // The node's attributes are read here only when there is no stream. The bitmaps below are
    // looked up in both cases, because the names may have come from either source.
    if (node && !stream) {
        // checked is not a byte like the other flags, so it goes through one for ReadNodeFlag; any
        // value other than 0 ends up as 1.
        uint8_t flag = checked != 0 ? 1 : 0;
        ReadNodeFlag(*node, "checked", flag);
        checked = flag;
        ReadNodeFlag(*node, "showcheck", showcheck);
        ReadNodeFlag(*node, "showImage", showImage);
        ReadNodeFlag(*node, "showLabel", showLabel);
        ReadNodeFlag(*node, "raiseMultipleCommandsWhenPressed", raiseMultipleCommandsWhenPressed);
        imagePressed = node->GetAttribute("imagePressed", imagePressed.c_str());
        imageDisabled = node->GetAttribute("imageDisabled", imageDisabled.c_str());
        imageScale = node->GetAttributeFloat("imageScale", imageScale);
        if (!std::isfinite(imageScale)) imageScale = 0.0f;
    }
    pressedBitmap = LookUp(imagePressed);
    disabledBitmap = LookUp(imageDisabled);
    checkImage = engine ? LookUp(engine->skin.commonCheck) : nullptr;
    // The actual parent decides, replacing whatever the flag held before. OpenSubMenu and
    // OnMouseUp behave differently for a tool bar's item.
    inToolBar = dynamic_cast<TPDAUIEngineElementToolBar*>(parent) != nullptr ? 1 : 0;
    return ok;
}

TPDAUIEngineElement* TPDAUIEngineElementMenuItem::HitTest(int x, int y) {
    // Calls the root element's version directly, so the box's own hit test plays no part for an
    // item.
    return TPDAUIEngineElement::HitTest(x, y);
}

void TPDAUIEngineElementMenuItem::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    using I = TPDAUIEngineElementMenuItem;
    struct BoolField {
        const char* name;
        uint8_t I::*field;
    };
    // These flags differ only in name and field, so a pointer to member serves them all; another
    // plain byte flag needs just a row here. Attributes that need a look-up or a conversion are
    // handled below.
    static constexpr BoolField kFlags[] = {
        {"showcheck", &I::showcheck},
        {"showImage", &I::showImage},
        {"showLabel", &I::showLabel},
        {"raiseMultipleCommandsWhenPressed", &I::raiseMultipleCommandsWhenPressed},
    };
    for (const BoolField& f : kFlags) {
        if (Is(n, f.name)) {
            this->*f.field = Flag(value);
            return;
        }
    }
    if (Is(n, "checked")) {
        checked = Flag(value);
    } else if (Is(n, "imagePressed")) {
        imagePressed = value;
        // The bitmap is a cached result of the name, so the two have to change together.
        pressedBitmap = LookUp(imagePressed);
    } else if (Is(n, "imageDisabled")) {
        imageDisabled = value;
        disabledBitmap = LookUp(imageDisabled);
    } else if (Is(n, "imageScale")) {
        imageScale = ImageScale(value);
    } else {
        TPDAUIEngineElementBox::SetAttribute(n, value);
    }
}

DString TPDAUIEngineElementMenuItem::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "checked")) return TrueOrFalse(checked != 0);
    if (Is(n, "showcheck")) return TrueOrFalse(showcheck);
    if (Is(n, "showImage")) return TrueOrFalse(showImage);
    if (Is(n, "showLabel")) return TrueOrFalse(showLabel);
    if (Is(n, "raiseMultipleCommandsWhenPressed")) return TrueOrFalse(raiseMultipleCommandsWhenPressed);
    // The image names read back as empty text, and the box is not asked for them.
    if (Is(n, "imagePressed") || Is(n, "imageDisabled")) return DString();
    if (Is(n, "imageScale")) {
        DString text;
        text << imageScale;
        return text;
    }
    return TPDAUIEngineElementBox::GetAttribute(n);
}

void TPDAUIEngineElementMenuItem::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementBox::CopyFrom(other);
    const auto* o = dynamic_cast<const TPDAUIEngineElementMenuItem*>(&other);
    if (!o) return;
    inToolBar = o->inToolBar;
    pressed = o->pressed;
    checked = o->checked;
    showcheck = o->showcheck;
    showImage = o->showImage;
    imagePressed = o->imagePressed;
    pressedBitmap = o->pressedBitmap;
    raiseMultipleCommandsWhenPressed = o->raiseMultipleCommandsWhenPressed;
    imageScale = o->imageScale;
}

bool TPDAUIEngineElementMenuItem::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    // checked is widened to an int because LoadRecord reads it with ReadRecordInt, while the
    // fields around it are read as flags. Changing a type or the order on one side alone breaks
    // the record.
    file << inToolBar << static_cast<int>(checked) << showcheck << showImage << showLabel;
    file << CompiledImageName(imagePressed) << CompiledImageName(imageDisabled);
    file << raiseMultipleCommandsWhenPressed << imageScale;
    return true;
}

bool TPDAUIEngineElementMenuItem::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    ReadRecordFlag(file, inToolBar);
    ReadRecordInt(file, checked);
    ReadRecordFlag(file, showcheck);
    ReadRecordFlag(file, showImage);
    ReadRecordFlag(file, showLabel);
    // Both names are read in the order SaveRecord wrote them, pressed before disabled. A failure
    // stops the load before the fields after them.
    if (!ReadRecordTexts(file, {&imagePressed, &imageDisabled})) return false;
    ReadRecordFlag(file, raiseMultipleCommandsWhenPressed);
    ReadRecordScale(file, imageScale);
    return !RecordReadFailed(file);
}

// The item keeps its own copy, so the caller's object need not outlive the call. Null removes the
// copy. A field added to TItemComanda has to be added below too, as the fields are copied one by
// one.
void TPDAUIEngineElementMenuItem::SetCommandItem(const TItemComanda* item) {
    if (!item) {
        commandItem.reset();
        return;
    }
    // The fields without the submenu: the item's own submenu is built as elements.
    auto copy = std::make_unique<TItemComanda>(item->command);
    copy->shortcut = item->shortcut;
    copy->name = item->name;
    copy->param = item->param;
    copy->marcado = item->marcado;
    copy->valor = item->valor;
    copy->icon = item->icon;
    copy->view = item->view;
    copy->inverse = item->inverse;
    copy->habilitado = item->habilitado;
    copy->toolbutton = item->toolbutton;
    copy->toolgroup = item->toolgroup;
    // The earlier copy is released only here, after the fields have been read, so the argument may
    // even point to it.
    commandItem = std::move(copy);
}

float TPDAUIEngineElementMenuItem::ImageScaleInUse() const {
    return EffectiveImageScale(imageScale);
}

// Only the first child can be the submenu; a menu placed further down the list is not found.
TPDAUIEngineElementMenu* TPDAUIEngineElementMenuItem::SubMenu() const {
    return children.Count() > 0 ? dynamic_cast<TPDAUIEngineElementMenu*>(children[0]) : nullptr;
}

bool TPDAUIEngineElementMenuItem::IsSubMenuOpen() {
    TPDAUIEngineElementMenu* sub = SubMenu();
    return sub && sub->IsShownAsPopup();
}

// Gives null for an item in a tool bar or in a menu that is not open as a popup; the Escape
// handling then leaves the key to the box.
TPDAUIEngineElementMenu* TPDAUIEngineElementMenuItem::PopupParent() {
    auto* menu = dynamic_cast<TPDAUIEngineElementMenu*>(parent);
    return menu && menu->IsShownAsPopup() ? menu : nullptr;
}

// Returns false when the command deleted the item. The caller must then return without touching a
// member, as OnMouseUp does. The local reference keeps the flag itself readable after the
// deletion.
bool TPDAUIEngineElementMenuItem::RaiseOwnCommand(bool sound) {
    const std::shared_ptr<bool> stillAlive = alive;
    const DString commandName(onCommand); // the handler may change or delete the item
    RaiseCommand(commandName.c_str(), 0, 0, sound, 0);
    return *stillAlive;
}

// ---- Submenus

void TPDAUIEngineElementMenuItem::OpenSubMenu(int, int y) {
    // An item without a submenu acts as a plain command. Nothing may follow the command here,
    // since it can delete the item.
    TPDAUIEngineElementMenu* sub = SubMenu();
    if (!sub) {
        CloseAllPopups();
        RaiseOwnCommand(false);
        return;
    }
    TPDAUIEngineElementPage* p = GetPage();
    // A submenu without entries has no first entry to take its size from: it is not opened.
    if (!p || sub->GetChildCount() == 0) return;

    const TRectIG I = GetScreenRect();
    const TRectIG P = p->GetScreenRect();
    // The submenu is measured in the plain vertical layout and switched to the scrolling one
    // afterwards. The cache is cleared first because sizes from an earlier opening may belong to
    // the other layout, and the margins are refreshed because the rectangle below uses them.
    sub->layout = kLayoutVertical;
    sub->ClearSizeCache();
    sub->RecomputeMarginsPaddings();
    const int H = sub->GetPreferredHeight(kSubMenuMeasureWidth);
    TRectIG R(I.left - 2, I.top + sub->margin.topPixels + 2, I.left - 2, I.top + H + 2);
    // The width is asked for at the height just found, so the right edge is a placeholder until
    // this line.
    R.right = R.left + sub->GetPreferredWidth(R.Height());
    sub->layout = kLayoutVerticalScroll;
    const int w = R.Width();
    const int h = R.Height();

    if (inToolBar) {
        // Above the item, the submenu overlaps its top row by one pixel. Otherwise it hangs below:
        // for an item at top 0 with height 40 and no top margin, the submenu's top is 2 + 37 = 39,
        // again one pixel of overlap, and its left edge lines up with the item's.
        if (y >= kOpenAboveFromY) {
            R.bottom = I.top + 1;
            R.top = R.bottom - h;
        } else {
            R.left += 2;
            R.right += 2;
            R.top += height - 3;
            R.bottom += height - 3;
        }
    } else {
        // An item of a menu opens its submenu to the right, overlapping by two pixels. With
        // I.right = 200 and w = 120 it spans 198 to 316, two pixels narrower than measured.
        R.left = I.right - 2;
        R.right = I.right + w - 4;
    }

    // Shifts the whole rectangle and keeps its size, ending one pixel inside the page: with
    // P.bottom = 600, a span of 500 to 650 moves up by 51 to 449 to 599. The right edge is treated
    // the same way.
    if (R.bottom > P.bottom) {
        const int dy = R.bottom - (P.bottom - 1);
        R.top -= dy;
        R.bottom -= dy;
    }
    if (R.right > P.right) {
        const int dx = R.right - (P.right - 1);
        R.left -= dx;
        R.right -= dx;
    }
    if (R.left < 0) R.left = 0;
    if (R.top < kSubMenuTopLimit) {
        R.bottom -= R.top;
        R.top = kSubMenuTopLimit;
    }
    R.right = std::min(R.right, P.right);
    R.bottom = std::min(R.bottom, P.bottom);
    R.bottom = std::min(R.bottom, P.bottom - kSubMenuBottomRoom);

    sub->SetBounds(R.left, R.top, std::max(R.Width(), 0), std::max(R.Height(), 0));
    // The final size comes from the entries and replaces the one given to SetBounds: the heights
    // of the visible entries added up, and the width of the first entry. The check for an empty
    // submenu at the top is what makes ChildAt(0) valid.
    int entriesHeight = 0;
    for (int i = 0; i < sub->GetChildCount(); ++i)
        if (sub->ChildAt(i)->visible) entriesHeight += sub->ChildAt(i)->height;
    sub->width = sub->ChildAt(0)->width;
    sub->height = entriesHeight;

    // The chain of menus to show: the submenu and the open menus above it, up to a tool bar's item.
    VectorP<TPDAUIEngineElement> chain(4, 4, false);
    // Walks up the parents, so the innermost menu goes in first. This has to happen before
    // CloseAllPopups, because afterwards IsShownAsPopup could no longer tell which parent menus
    // were open.
    for (TPDAUIEngineElement* e = sub; e; e = e->parent) {
        if (auto* menu = dynamic_cast<TPDAUIEngineElementMenu*>(e)) {
            if (menu == sub || menu->IsShownAsPopup()) chain.Inserta(menu);
        }
        auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(e);
        if (item && item->inToolBar) break;
    }

    // One enabled entry that is not a separator is enough. Without one the submenu itself becomes
    // focusable, provided it is the item's only child; a focused menu handles Escape in its own
    // OnKeyUp.
    bool selectable = false;
    for (int i = 0; i < sub->GetChildCount() && !selectable; ++i) {
        const TPDAUIEngineElement* entry = sub->ChildAt(i);
        selectable = !IsSeparatorEntry(entry) && entry->enabled;
    }
    sub->isFocusable = children.Count() == 1 && !selectable ? 1 : 0;

    // Everything is closed and the chain is opened again from its far end, so outer menus open
    // before inner ones and the new submenu comes last.
    CloseAllPopups();
    for (int i = chain.Count() - 1; i >= 0; --i)
        p->OpenPopup(chain[i]);
}

// ---- Pointer, keys and timer

void TPDAUIEngineElementMenuItem::OnMouseEnter(int, int, int) {
    RequestRepaint();
}

void TPDAUIEngineElementMenuItem::OnMouseLeave(int, int, int) {
    // Leaving the item does not clear pressed or stop the timer; OnMouseUp decides by the release
    // position whether an ordinary item acts.
    RequestRepaint();
}

int TPDAUIEngineElementMenuItem::OnMouseDown(int, int, int button, int, int) {
    if (button != 0 || !enabled) return 0;
    pressed = 1;
    if (raiseMultipleCommandsWhenPressed) {
        // The element timer repeats the command while the item is held; a short tap raises it on release.
        raisedByTimer = 0;
        // Until OnMouseUp stops it, each tick can raise the command; raisedByTimer, reset just
        // before, records whether one did.
        StartTimer();
    } else if (engine) {
        // An ordinary item sounds on the press, which is why OnMouseUp raises its command without
        // sound. A repeating item is silent here and sounds on a short tap.
        engine->PlaySound(onCommandSound.c_str(), 0, 0);
    }
    RequestRepaint();
    return 0;
}

void TPDAUIEngineElementMenuItem::OnMouseUp(int x, int y, int button, bool&) {
    if (button != 0) return;
    // An item disabled while held still has to drop its pressed state and stop the timer, but
    // raises nothing.
    if (!enabled) {
        pressed = 0;
        StopTimer();
        RequestRepaint();
        return;
    }
    pressed = 0;
    if (raiseMultipleCommandsWhenPressed) {
        StopTimer();
        // If the timer has already raised the command, the release adds no further one. The result
        // is taken before the flag is reset for the next press.
        const bool raise = !raisedByTimer;
        raisedByTimer = 0;
        if (raise && !RaiseOwnCommand(true)) return;
        RequestRepaint();
        return;
    }
    // A release outside the item cancels the tap. The right and bottom limits are exclusive: at
    // width 100, x = 99 counts and x = 100 does not.
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
        RequestRepaint();
        return;
    }
    // When the press itself closed popups, a tool bar's item does not open its submenu again and
    // goes on to its own command. Items inside a menu ignore this and open theirs.
    const bool pressClosedPopups = engine && engine->popupsClosedByPress;
    if (children.Count() > 0 && !(inToolBar && pressClosedPopups) && SubMenu()) {
        OpenSubMenu(x, y);
        RequestRepaint();
        return;
    }
    // The popups close before the command runs, since the item may no longer exist afterwards.
    CloseAllPopups();
    if (!RaiseOwnCommand(false)) return;
    if (engine) RequestRepaint();
}

void TPDAUIEngineElementMenuItem::OnTimer(uint32_t, uint32_t) {
    if (!raiseMultipleCommandsWhenPressed || !pressed || !enabled) return;
    // Set before the command, because the handler may delete the item; nothing after the call
    // touches a member, so its result can be ignored.
    raisedByTimer = 1;
    RaiseOwnCommand(false);
}

void TPDAUIEngineElementMenuItem::MoveFocusToSibling(bool forward) {
    TPDAUIEngineElement* e = this;
    for (;;) {
        // Siblings that are hidden, disabled or not focusable are passed over. There is no
        // wrap-around: at either end of the list the focus stays where it is.
        e = forward ? e->GetNextSibling() : e->GetPreviousSibling();
        if (!e) return;
        if (e->isFocusable && e->visible && e->enabled) break;
    }
    if (TPDAUIEngineElementPage* p = GetPage()) p->SetFocus(e, false);
}

void TPDAUIEngineElementMenuItem::OnKeyDown(int key, bool& handled, bool& suppressed) {
    switch (key) {
    case kKeyTab:
    case kKeyLeft:
    case kKeyRight:
        handled = true;
        return;
    case kKeyEnter:
    case kKeySpace: {
        handled = true;
        bool unused = false;
        // The key acts as a tap at the item's corner, which passes the position check for any item
        // with a size. As y is 0, a tool bar's submenu opens below its item. A repeating item
        // raises its command once.
        OnMouseUp(0, 0, 0, unused); // may delete the item
        return;
    }
    case kKeyEscape:
        // The press is only claimed here; the popup is closed by the release, in OnKeyUp.
        if (PopupParent()) {
            handled = true;
            return;
        }
        break;
    case kKeyUp:
    case kKeyDown:
        // Claimed even when there is no further sibling, so the box does not get the key at the
        // ends of the menu.
        handled = true;
        MoveFocusToSibling(key == kKeyDown);
        return;
    default:
        break;
    }
    TPDAUIEngineElementBox::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementMenuItem::OnKeyUp(int key, bool& handled, bool& suppressed) {
    // The command already ran when the key went down, so the release is just claimed.
    if (key == kKeyEnter || key == kKeySpace) {
        handled = true;
        return;
    }
    if (key == kKeyEscape) {
        if (TPDAUIEngineElementMenu* menu = PopupParent()) {
            handled = true;
            if (TPDAUIEngineElementPage* p = GetPage()) p->ClosePopup(menu);
            return;
        }
    }
    TPDAUIEngineElementBox::OnKeyUp(key, handled, suppressed);
}
