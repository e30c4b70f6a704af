// The map tool bar page (see page_map_toolbar.h).
#include "app/navpages/page_map_toolbar.h"

#include "app/application/sarvik_app.h"
#include "app/elements/menu.h"
#include "app/uiengine/core/engine.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"

namespace {

// The page's own message chain: a chosen entry raises the first name, the reply to its command
// carries the second, and handling that reply raises the third.
constexpr const char* kItemClicked = "menuItemClicked";
constexpr const char* kItemClickedEnd = "menuItemClickedEnd";
constexpr const char* kRefresh = "refreshMenuItems";

// Searches the descendants by address and never reads through the wanted pointer, so a pointer to
// an element already deleted can be asked about. A null on either side gives false.
bool HoldsElement(TPDAUIEngineElement* root, const TPDAUIEngineElement* wanted) {
    if (!root || !wanted) return false;
    VectorP<TPDAUIEngineElement> all(64, 64, false);
    root->CollectDescendants(all, false);
    return all.Busca(wanted) >= 0;
}

} // namespace

TPageMapToolbar::TPageMapToolbar(TSarvikApp& app, const TVectorComandas* list)
    : TPDAUIEngineElementPage("pageMapToolbar"), app(app), list(list) {}

TPageMapToolbar::~TPageMapToolbar() = default;

// Given a node or a stream, the base class loads the page; otherwise the page loads its own
// layout, finds its elements and fills the menu. The list is read only here, and a null list
// leaves the menu unfilled.
bool TPageMapToolbar::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, "pageMapToolbar");
    lblTitle = FindElementById("lblTitle", true);
    btnCancel = FindElementById("btnCancel", true);
    mnuMenu = dynamic_cast<TPDAUIEngineElementMenu*>(FindElementById("mnuMenu", true));
    if (mnuMenu && list) app.FillCommandMenu(mnuMenu, nullptr, *list, 0, kItemClicked, 0, 0, 0, true, false);
    return loaded;
}

TPDAUIEngineElementMenuItem* TPageMapToolbar::CarriedItem(const TPDAUIEngineCommand& command) {
    // Membership is tested before the cast below, because dynamic_cast reads the object and the
    // target may have been removed from the menu meanwhile.
    if (!command.target || !HoldsElement(mnuMenu, command.target)) return nullptr;
    auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.target);
    return item && item->GetCommandItem() ? item : nullptr;
}

void TPageMapToolbar::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        if (mnuMenu) SetFocus(mnuMenu, false);
        return;
    }
    if (n == kItemClicked) {
        auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
        const TItemComanda* comanda = item ? item->GetCommandItem() : nullptr;
        if (!comanda) return;
        // The reply is addressed to this page and carries the item, so the answer comes back
        // through OnCommand under the second name.
        TPDAUIEngineCommand reply(this, kItemClickedEnd, item);
        app.ExecuteCommandById(comanda->command, &reply, -1.0, comanda->param.c_str(), item->value1, item->value2,
                               nullptr, item->value3);
        return;
    }
    if (n == kItemClickedEnd) {
        // Evaluated before the refresh is raised, since refreshing may change the menu's items and
        // CarriedItem looks the target up among them.
        const bool succeeded = CarriedItem(command) && command.result;
        RaiseCommand(kRefresh, 0, 0, false, 0);
        if (succeeded) {
            RequestRelayout();
            RequestRepaint();
        }
        // The page closes after the answer whether the command succeeded or not; success only adds
        // the layout and repaint.
        Close(1);
        return;
    }
    if (n == kRefresh) {
        bool changed = false;
        app.RefreshCommandMenu(mnuMenu, changed);
        if (changed) {
            RequestRelayout();
            RequestRepaint();
        }
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        Close(1);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    // Any other name is taken as an answer to one of this menu's commands if it carries a live
    // item; without one the command is marked as not handled.
    TPDAUIEngineElementMenuItem* item = CarriedItem(command);
    if (!item) {
        command.handled = 0;
        return;
    }
    if (command.result) {
        if (engine && engine->shutingDown) {
            Close(1);
        } else if (item->GetCommandItem()->command == COMANDA_SALIR) {
            // For the exit command, the engine quits and the page closes only if real-time work
            // agrees to stop; otherwise the page stays open.
            if (app.StopRealTime()) {
                app.engineInterface.RegistraGPS2("----> SHUTDOWN TPageContextMenu::OnLoad", true);
                if (engine) engine->Quit();
                Close(1);
            }
        } else {
            Close(1);
        }
    }
    if (engine && engine->pages.Count() > 1) {
        // The page under the top one also gets the answer: with three pages open that is index 1.
        // The comparison with this page prevents endless recursion should this page itself be at
        // that index.
        TPDAUIEngineElementPage* below = engine->pages[engine->pages.Count() - 2];
        if (below && below != this) below->OnCommand(command);
    }
    // Set after the page below has run, so its own verdict does not replace this one.
    command.handled = 1;
}
