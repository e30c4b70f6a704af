// The bottom command bar (see bottom_bar.h): its buttons, the data object's tools and the badge.
#include "app/elements/bottom_bar.h"

#include <cstring>
#include <string>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "graphics/app_icon.h"
#include "graphics/idc.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Builds a bar of buttons by cloning a template box, and refills its variable part with the tools
// of a selected object. ShowElementTools removes the earlier tools, collects commands and adds a
// button for each through AddTool; CommandItemOf later leads from a clicked element back to its
// command. The map of buttons points into the commands list, so the two must be cleared together.
// Scroll buttons may sit inside a frame box, whose visibility SyncFrames copies from the button
// before each measuring or placing.
constexpr char kScrollPrefix[] = "scroll";
constexpr char kPopupClass[] = "popup";
constexpr char kToolCommand[] = "menuItemClicked";
constexpr char kToolImagePrefix[] = "tools/commonCommand";
// A button's image box grows to the whole button.
constexpr int32_t kAltoImagenMaximo = 9999;

bool EmptyText(const char* t) {
    return !t || !*t;
}

} // namespace

TUserControlBottomBar::TUserControlBottomBar(TUserControlHost& app)
    : TUserControlOrvan(app, "usercontrolBottomBar"), commands(std::make_unique<TVectorComandas>()) {}

TUserControlBottomBar::~TUserControlBottomBar() = default;

bool TUserControlBottomBar::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                 const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Binding comes only after the base load succeeds. A missing container or template leaves a
    // null pointer, and AddTool then returns null.
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    boxContainer = dynamic_cast<TPDAUIEngineElementBox*>(Bind("boxContainer"));
    boxToolTemplate = Bind("boxToolTemplate");
    return true;
}

TPDAUIEngineElement* TUserControlBottomBar::AddTool(const char* label, const char* command, const char* image) {
    if (!boxContainer || !boxToolTemplate) return nullptr;
    TPDAUIEngineElement* tool = boxToolTemplate->Clone();
    if (!tool) return nullptr;
    // A second clone is made up front as a possible frame for a scroll button; it is deleted below
    // when not needed.
    TPDAUIEngineElement* frame = boxToolTemplate->Clone();
    auto* t = dynamic_cast<TPDAUIEngineElementBox*>(tool);
    auto* w = dynamic_cast<TPDAUIEngineElementBox*>(frame);
    // Both clones must be boxes. If either is not, both are deleted, which is harmless for a null
    // frame.
    if (!t || !w) {
        delete tool;
        delete frame;
        return nullptr;
    }
    TPDAUIEngineElement* imgTool = t->FindElementById("imgTool", false);
    TPDAUIEngineElement* lblTool = t->FindElementById("lblTool", false);
    TPDAUIEngineElement* boxImage = t->FindElementById("boxImage", false);
    TPDAUIEngineElement* boxLabel = t->FindElementById("boxLabel", false);
    const char* cmd = EmptyText(command) ? "" : command;
    TDibIG* bitmap = nullptr;
    if (!EmptyText(image)) {
        // The control's own resource context comes first and the engine's shared cache is the
        // fallback.
        TPDAUIEngineResourceCache* cache = ResourceContext();
        if (!cache && engine) cache = &engine->resources;
        if (cache) bitmap = cache->GetBitmap(image);
    }
    // The choice depends on the bitmap found, not on the name given, so an image that cannot be
    // found falls back to the text.
    if (bitmap) {
        Show(boxLabel, false);
        if (imgTool) {
            imgTool->image = image;
            imgTool->imageBitmap = bitmap;
            imgTool->visible = 1;
        }
        if (boxImage) {
            boxImage->maximumHeight = kAltoImagenMaximo;
            boxImage->flex = 1;
        }
        if (boxLabel) boxLabel->flex = 0;
    } else {
        Show(boxLabel, true);
        Show(imgTool, false);
        if (lblTool) {
            const DString text(EmptyText(label) ? "" : label);
            lblTool->label = engine ? engine->TranslateText(text) : text;
        }
    }
    // With no label, command or image the button is a blank gap, so its background and border are
    // cleared in every state.
    if (EmptyText(label) && EmptyText(command) && EmptyText(image)) {
        for (int s = 0; s < kStateCount; ++s) {
            t->background[s] = TPDAUIEngineBackground();
            t->border[s] = TPDAUIEngineBorder();
        }
    }
    t->onCommand = cmd;
    w->onCommand = cmd;
    t->enabled = 1;
    t->visible = 1;
    w->enabled = 0;
    // Compares the first 6 characters, without the terminator, so "scrollUp" matches as well as
    // "scroll".
    const bool scroll = std::strncmp(cmd, kScrollPrefix, sizeof kScrollPrefix - 1) == 0;
    TPDAUIEngineElementPage* p = GetPage();
    const bool popup = p && p->className == kPopupClass;
    // On a popup page even a scroll button goes straight into the container; it still acts on
    // mouse down.
    if (!scroll || popup) {
        if (scroll) t->commandOnMouseDown = 1;
        delete frame;
        boxContainer->AddChild(t);
    } else {
        t->commandOnMouseDown = 1;
        t->isFocusable = 0;
        w->isFocusable = 0;
        // The frame is a clone with the template's own content. Emptying it makes the button child
        // 0, which SyncFrames relies on.
        w->RemoveAllChildren();
        w->visible = 1;
        w->propagateState = 0;
        w->AddChild(t);
        boxContainer->AddChild(w);
        // This set only identifies frames and owns nothing, so an entry must leave it when its box
        // is removed.
        frames.insert(w);
    }
    boxContainer->visible = 1;
    return t;
}

TPDAUIEngineElement* TUserControlBottomBar::AddBadgeTool(const char* label, const char* command, const char* image,
                                                         int commandId, TElementoGPS* object) {
    TPDAUIEngineElement* tool = AddTool(label, command, image);
    if (tool) {
        // There is one badge per bar: a later badge tool takes it over from the earlier one.
        badgeButton = tool;
        badgeCommand = commandId;
        badgeObject = object;
    }
    return tool;
}

bool TUserControlBottomBar::ShowElementTools(TElementoGPS* object, uint32_t flags) {
    // The map goes first because its values point at items of the list emptied next.
    toolItems.clear();
    commands->Vacia();
    if (!boxContainer) return false;
    // A negative count means that no call has got this far yet, so the buttons present now are
    // taken as the fixed ones. With 3 fixed and 8 present on a later call, the last 5 are removed.
    if (fixedButtons < 0) {
        fixedButtons = boxContainer->GetChildCount();
    } else {
        while (boxContainer->GetChildCount() > fixedButtons) {
            TPDAUIEngineElement* last = boxContainer->ChildAt(boxContainer->GetChildCount() - 1);
            // The badge's button may sit inside its frame.
            if (badgeButton && (badgeButton == last || badgeButton->parent == last)) {
                // The badge is dropped before its button goes, otherwise Paint would follow a
                // pointer to a removed element.
                badgeButton = nullptr;
                badgeObject = nullptr;
                badgeCommand = 0;
            }
            // Erased before RemoveChild, while the pointer still names an existing box.
            frames.erase(last);
            boxContainer->RemoveChild(last);
        }
    }
    // A null object just takes the tools off the bar and leaves the selection as it was.
    if (!object) return false;
    app.SelectObject(object);
    // The object's own tools are preferred. The context menu, which alone uses the caller's flags,
    // fills in when there are none.
    if (!app.GetElementTools(*commands, object, kFlagsHerramientas) || commands->Vacio()) {
        commands->Vacia();
        app.GetMapContextMenu(*commands, flags, object);
    }
    bool added = false;
    for (int i = 0; i < commands->Count(); ++i) {
        const TItemComanda& item = (*commands)[i];
        if (item.command == COMANDA_SEPARADOR) continue;
        DString image(kToolImagePrefix);
        // The image is named by the command's number: command 12 gives "tools/commonCommand12".
        image << int(item.command);
        TPDAUIEngineElement* tool = AddTool(nullptr, kToolCommand, image.c_str());
        if (!tool) continue;
        added = true;
        // Every tool raises the same command, so this entry is what tells them apart. It stays
        // valid only while the list is unchanged.
        toolItems[tool] = &item;
        if (item.command == COMANDA_AMIGO_CHAT) {
            badgeButton = tool;
            badgeCommand = COMANDA_AMIGO_CHAT;
            badgeObject = object;
        }
    }
    return added;
}

const TItemComanda* TUserControlBottomBar::GetCommandItem(const TPDAUIEngineElement* button) const {
    auto it = toolItems.find(button);
    return it == toolItems.end() ? nullptr : it->second;
}

// First climbs to the nearest enclosing bar, then walks up again from the sender to find the
// element registered as a tool. An element outside any bar, or on a button without an item, gives
// null.
const TItemComanda* TUserControlBottomBar::CommandItemOf(const TPDAUIEngineElement* sender) {
    // The sender is the tool's button or an element inside it.
    for (const TPDAUIEngineElement* e = sender; e; e = e->parent) {
        auto* bar = dynamic_cast<const TUserControlBottomBar*>(e);
        if (!bar) continue;
        for (const TPDAUIEngineElement* b = sender; b && b != bar; b = b->parent)
            if (const TItemComanda* item = bar->GetCommandItem(b)) return item;
        return nullptr;
    }
    return nullptr;
}

void TUserControlBottomBar::Paint(IDC& dc, int x, int y) {
    TUserControlOrvan::Paint(dc, x, y);
    if (!badgeButton) return;
    // The count is asked for at each paint, so a new number appears with the next repaint; below 1
    // nothing is drawn.
    const int count = app.BadgeNumber(badgeObject, badgeCommand);
    if (count < 1) return;
    // The button's bounds in the frame of this paint.
    int bx = x + left, by = y + top;
    // Positions are relative to the parent, so the offsets are added up to this control, with any
    // frame in between included.
    for (const TPDAUIEngineElement* e = badgeButton; e && e != this; e = e->parent) {
        bx += e->left;
        by += e->top;
    }
    const TRectIG b(bx, by, bx + badgeButton->width, by + badgeButton->height);
    const int cx = (b.left + b.right) / 2;
    const int cy = (b.top + b.bottom) / 2;
    // A square in the button's lower right, half its height: for a button at 100..160 by 20..60
    // the centre is 130, 40 and the badge covers 130..150 by 40..60.
    const TRectIG badge(cx, cy, cx + (b.bottom - b.top) / 2, b.bottom);
    DString text;
    text << count;
    dc.UseFontCallbacks(true);
    TAppIcon::GetThis().Pinta_IconoBadgeNumber(dc, badge, text.c_str(), TColorIG(kColorBadge), false);
}

void TUserControlBottomBar::SyncFrames() {
    if (!boxContainer) return;
    for (int i = 0; i < boxContainer->GetChildCount(); ++i) {
        auto* c = dynamic_cast<TPDAUIEngineElementBox*>(boxContainer->ChildAt(i));
        // Code that hides a tool acts on the button alone; without this copy its frame would stay
        // visible in the layout.
        if (c && frames.count(c) && c->GetChildCount() > 0) c->visible = c->ChildAt(0)->visible;
    }
}

// Frames are matched before measuring, so the base does not measure with outdated visibility.
int TUserControlBottomBar::GetPreferredHeight(int availableWidth) {
    SyncFrames();
    return TUserControlOrvan::GetPreferredHeight(availableWidth);
}

int TUserControlBottomBar::GetPreferredWidth(int availableHeight) {
    SyncFrames();
    return TUserControlOrvan::GetPreferredWidth(availableHeight);
}

// Repeated here because a button may have been shown or hidden since the bar was measured.
void TUserControlBottomBar::SetBounds(int x, int y, int w, int h) {
    SyncFrames();
    TUserControlOrvan::SetBounds(x, y, w, h);
}
