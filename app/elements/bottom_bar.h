// TUserControlBottomBar (type "usercontrol/usercontrolBottomBar"): the row of command buttons at the bottom
// of nearly every page. Pages bind it by the id "usercontrolBottomBar" and add their buttons in code with
// AddTool; the data tree shows the tools of the selected data object after them (ShowElementTools), each
// raising "menuItemClicked", whose command item the page finds with CommandItemOf(sender). One button may
// carry a badge with a count (unread chat messages). The fragment "usercontrolBottomBar.xml" holds the
// button row "boxContainer" and a hidden template "boxToolTemplate" ("boxImage" with "imgTool", "boxLabel"
// with "lblTool"). Owned by its page's element tree; UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "app/elements/user_controls.h"
#include "model/interfaces/system_numbers.h"

class TElementoGPS;
class TItemComanda;
class TVectorComandas;
class TPDAUIEngineElementBox;

class TUserControlBottomBar : public TUserControlOrvan {
public:
    // The tool flags asked of the engine.
    static constexpr uint32_t kFlagsHerramientas = 0x80000000u;
    static constexpr uint32_t kColorBadge = 0x0000FF; // light red, Windows byte order

    explicit TUserControlBottomBar(TUserControlHost& app);
    ~TUserControlBottomBar() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The box's paint, then the badge's count over its button when it is 1 or more.
    void Paint(IDC& dc, int x, int y) override;
    // The layout, with every button's frame shown exactly when its button is.
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void SetBounds(int x, int y, int w, int h) override;

    // Appends a button raising command: the skin image alone when the skin has it, else the label translated.
    // Scroll commands raise on the press; outside popup pages they sit in a frame that takes no focus, shown
    // and hidden with the button. A tool without label, command and image is a spacer: it keeps its cell
    // and draws nothing. Null when the fragment has no template.
    TPDAUIEngineElement* AddTool(const char* label, const char* command, const char* image);
    // As AddTool; the button shows the viewer's count for that command and object.
    TPDAUIEngineElement* AddBadgeTool(const char* label, const char* command, const char* image, int commandId,
                                      TElementoGPS* object);
    // Replaces the tools shown after the page's own buttons with the object's (or, without any, the map
    // context menu's commands for it) and selects the object in the viewer; false when no tool was added.
    bool ShowElementTools(TElementoGPS* object, uint32_t flags);
    // The command item of a tool button (the sender of its "menuItemClicked"), or null.
    const TItemComanda* GetCommandItem(const TPDAUIEngineElement* button) const;
    // The command item of a sender inside any bottom bar, or null.
    static const TItemComanda* CommandItemOf(const TPDAUIEngineElement* sender);

    TPDAUIEngineElementBox* boxContainer = nullptr;
    TPDAUIEngineElement* boxToolTemplate = nullptr;
    // The tools shown, owned; emptied by every ShowElementTools.
    std::unique_ptr<TVectorComandas> commands;
    // Buttons the page added before the first tools were shown; -1 until then.
    int32_t fixedButtons = -1;
    TPDAUIEngineElement* badgeButton = nullptr;
    int32_t badgeCommand = 0;
    TElementoGPS* badgeObject = nullptr;

private:
    // Gives every frame its button's visibility.
    void SyncFrames();
    // The frames of the scroll buttons, children of boxContainer.
    std::set<const TPDAUIEngineElement*> frames;
    // The button each tool's command item belongs to (items owned by commands).
    std::map<const TPDAUIEngineElement*, const TItemComanda*> toolItems;
};
