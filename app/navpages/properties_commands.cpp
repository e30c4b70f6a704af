// The property grid's rows and buttons of the object's commands: the tools row of the third-layout skins, the
// thin separator and the command column of the classic skins, and running a command (see properties_control.h).
#include <cstdio>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/navpages/properties_control.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "model/commands/commands.h"
#include "model/elements/element.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Flags of the tools of the object's type (the tools row's and the map's context menus ask with MENU_MINIMO).
constexpr uint32_t kFlagsHerramientasTipo = 0x80000000u;
// The separator row of classic skins: 3 pixels of dark grey.
constexpr int kAltoSeparador = 3;
constexpr uint32_t kColorSeparador = 0x424242;
// "boxButtons3": its first two and last three children are the layout's own.
constexpr int kFijosDelante = 2;
// ColumnaComandas removes children at index 2 until five are left, so command buttons only ever
// stand between the first two children and the last three.
constexpr int kFijos = 5;

// A null box gives null, so the result of a failed cast can be passed in without a check of its
// own.
TPDAUIEngineElement* En(TPDAUIEngineElementBox* box, const char* id, bool report) {
    return box ? box->FindElementById(id, report) : nullptr;
}

} // namespace

// The tag is a position in commandItems counted from 1, so 0 means an element without a command.
// With three items the tags 1 to 3 find one and 4 gives null. The item stays owned by
// commandItems.
const TItemComanda* TUserControlProperties::ComandaDe(const TPDAUIEngineElement* element) const {
    if (!element || element->tagValue <= 0 || size_t(element->tagValue) > commandItems.size()) return nullptr;
    return commandItems[size_t(element->tagValue) - 1].get();
}

// Gives the cloned row one of two looks. Classic skins get the thin line and return early. The
// third layout gets one tool per visible command, each with its own copy of the item in
// commandItems and that copy's position as its tag, which is how ComandaDe finds the command
// again.
void TUserControlProperties::FilaHerramientas(TPDAUIEngineElementBox* row, TPDAUIEngineElement* boxFieldValue,
                                              TPDAUIEngineElement* boxTitleDesc, TPDAUIEngineElement* btnButton,
                                              TPDAUIEngineElement* boxFieldBody) {
    auto* valueBox = dynamic_cast<TPDAUIEngineElementBox*>(boxFieldValue);
    for (const char* id : {"lblFieldTitle", "lblFieldUnits", "btnFieldRemove"})
        if (TPDAUIEngineElement* e = En(row, id, false)) e->visible = 0;
    if (!TercerDiseno()) {
        // A thin dark separator; the commands go to the command column. The row gives up the look of a
        // field (frame, background, height), or it reads as an empty field above the first one.
        for (int s = 0; s < kStateCount; ++s) {
            row->border[s].style = kBorderNone;
            row->border[s].width = 0;
            row->background[s].kind = kBackgroundNone;
        }
        row->minimumHeight = row->minimumHeightWritten = 0;
        row->isFocusable = 0;
        for (const char* id : {"boxTitleDesc", "btnButton", "btnButtonNoEdit"})
            if (TPDAUIEngineElement* e = En(row, id, false)) e->visible = 0;
        auto* line = new TPDAUIEngineElementBox();
        line->minimumHeight = line->minimumHeightWritten = kAltoSeparador;
        // Eight characters hold "#", six hexadecimal digits and the closing zero, here "#424242".
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", unsigned(kColorSeparador));
        line->SetAttribute("background", colour);
        if (valueBox) valueBox->AddChild(line);
        return;
    }
    // The commands list is shared with ColumnaComandas, so what the last fill left must go first.
    // Without a current object the list stays empty and no tool is added.
    commands.Vacia();
    if (current) {
        Selecciona(current);
        MenuContexto(commands, MENU_MINIMO, current);
    }
    if (boxTitleDesc) boxTitleDesc->visible = 0;
    row->visible = commands.Count() > 0 ? 1 : 0;
    for (int i = 0; i < commands.Count(); ++i) {
        const TItemComanda& item = commands[i];
        if (item.command == COMANDA_SEPARADOR) continue;
        int kind = 0, checked = 0;
        bool visible = true, enabled = true;
        EstadoComanda(item.command, item.param.c_str(), nullptr, kind, checked, visible, enabled);
        // A command whose state says hidden gets no tool at all here, whereas ColumnaComandas
        // still inserts its button and only hides it.
        if (!visible || !boxToolTemplate) continue;
        auto* tool = dynamic_cast<TPDAUIEngineElementBox*>(boxToolTemplate->Clone());
        if (!tool) continue;
        // Done inside the loop, so the value box takes on the look of the tools only when at least
        // one tool is made. Later passes write the same values again.
        if (boxFieldValue && boxButtonsToolsTemplate) {
            const TPDAUIEngineElement& look = *boxButtonsToolsTemplate;
            for (int s = 0; s < kStateCount; ++s) {
                boxFieldValue->border[s] = look.border[s];
                boxFieldValue->foreground[s] = look.foreground[s];
            }
            boxFieldValue->background[kStateNormal] = look.background[kStateNormal];
            boxFieldValue->background[kStateHover] = look.background[kStateHover];
            boxFieldValue->height = look.height;
            boxFieldValue->width = look.width;
            boxFieldValue->flex = look.flex;
            if (auto* lookBox = dynamic_cast<const TPDAUIEngineElementBox*>(&look); lookBox && valueBox)
                valueBox->layout = lookBox->layout;
        }
        // The item is copied because the commands list is emptied and refilled by the next fill.
        // The copy must go in before the tag is taken: the first item makes the size 1, and 1 is
        // its tag.
        commandItems.push_back(std::make_unique<TItemComanda>(item));
        tool->visible = 1;
        tool->enabled = 1;
        tool->isFocusable = 1;
        tool->onCommand = "menuItemClicked";
        tool->onCommandSound = "soundButton";
        tool->tagValue = int(commandItems.size());
        tool->id = "";
        // Built from the command's own id and not from its position, so BuildRows, which gives the
        // focus back by name, can find the same tool after a rebuild.
        tool->name = ("tool:" + std::string(item.GetId2().c_str())).c_str();
        if (valueBox) valueBox->AddChild(tool);
        TPDAUIEngineElement* image = En(tool, "imgTool", true);
        TPDAUIEngineElement* label = En(tool, "lblTool", true);
        if (image) {
            // The picture follows from the command number: command 12 would use
            // "tools/commonCommand12".
            const std::string name = "tools/commonCommand" + std::to_string(item.command);
            TPDAUIEngineResourceCache* cache = image->ResourceContext();
            image->image = name.c_str();
            image->imageBitmap = cache ? cache->GetBitmap(name.c_str()) : nullptr;
        }
        if (label) label->visible = 0;
        if (btnButton) btnButton->visible = 0;
        if (boxFieldBody) boxFieldBody->flex = 1;
    }
    // Replaces the earlier answer, which only counted commands: separators and hidden commands are
    // counted there but leave no tool, and a row without tools must not show.
    row->visible = valueBox && valueBox->GetChildCount() > 0 ? 1 : 0;
}

// Empties the variable part of the command column and, on classic skins with a current object,
// fills it again with one button per command. The layout and repaint at the end also run when
// nothing was added, since buttons may have gone.
void TUserControlProperties::ColumnaComandas() {
    TPDAUIEngineElementPage* p = GetPage();
    DString mouseTarget, hovered;
    // Kept as texts and not as pointers, so they outlive the buttons removed below. They are put
    // back only after the new buttons are in place.
    if (p) p->SaveElementState(mouseTarget, hovered);
    if (boxButtons3)
        while (boxButtons3->GetChildCount() > kFijos)
            boxButtons3->RemoveChild(boxButtons3->ChildAt(kFijosDelante));
    if (current && !TercerDiseno() && boxButtons3 && btnItemButtonTemplate) {
        Selecciona(current);
        commands.Vacia();
        // The tools of the object's type come first. When there are none, the list is emptied
        // again, so nothing of the failed attempt stays, and the map's context menu fills it.
        if (!Herramientas(&commands, current, kFlagsHerramientasTipo) || commands.Count() == 0) {
            commands.Vacia();
            MenuContextoMapa(commands, MENU_MINIMO, current);
        }
        int position = kFijosDelante;
        for (int i = 0; i < commands.Count(); ++i) {
            const TItemComanda& item = commands[i];
            if (item.command == COMANDA_SEPARADOR) continue;
            TPDAUIEngineElement* button = btnItemButtonTemplate->Clone();
            if (!button) continue;
            commandItems.push_back(std::make_unique<TItemComanda>(item));
            button->enabled = 1;
            button->label = item.Nombre();
            button->visible = 1;
            button->onCommand = "menuItemClicked";
            button->imageBitmap = nullptr;
            const std::string image = "commonCommand" + std::to_string(item.command);
            button->SetAttribute("image", image.c_str());
            button->SetAttribute("imagePressed", (image + "Pressed").c_str());
            button->tagValue = int(commandItems.size());
            button->id = "";
            DString name("button:");
            name << item.GetId2();
            button->name = name;
            int kind = 0, checked = 0;
            bool visible = true, enabled = true;
            // The state has the last word over the visible and enabled values set above, and a
            // command that is ticked shows as a pressed button.
            EstadoComanda(item.command, item.param.c_str(), nullptr, kind, checked, visible, enabled);
            button->pressed = checked > 0 ? 1 : 0;
            button->visible = visible ? 1 : 0;
            button->enabled = enabled ? 1 : 0;
            // The position moves on only after an insertion, so skipped separators leave no gap:
            // the first button lands at index 2, the next at 3, in the order of the list.
            boxButtons3->InsertChild(button, position++);
        }
    }
    if (p) p->RestoreElementState(mouseTarget, hovered);
    UpdateLayout();
    RequestRepaint();
}

// Runs the command behind the clicked tool or button on the current object. A sender whose tag
// finds no item is ignored.
void TUserControlProperties::EjecutaComanda(const TPDAUIEngineElement* sender) {
    const TItemComanda* item = ComandaDe(sender);
    if (!item) return;
    // The reply names the command by its number: the grid's rows may be rebuilt before it arrives.
    TPDAUIEngineCommand reply(nullptr, "menuItemClickedEnd");
    reply.argument << int(item->command);
    TCommandOrvandaladv request(item->command, item->param.c_str(), current);
    app.ExecuteCommand(request, &reply, 0, 0, nullptr, 0);
}

// A zero result changes nothing on screen. After playing a track the pages are closed and no
// refresh follows. Other commands may have changed the object, so the grid sends itself the
// data-changed notice first and asks for the command buttons after it.
void TUserControlProperties::ComandoTerminado(TPDAUIEngineCommand& command) {
    if (!command.result) return;
    if (command.argument.atoi() == COMANDA_REPRODUCIR_TRACK) {
        if (engine) engine->ClosePagesAbove(0, nullptr);
        return;
    }
    TPDAUIEngineCommand notice(nullptr, "orvanEngine_datosModificados");
    OnCommand(notice);
    // Fetched after the notice has been handled. A page that is closing by then gets no new
    // buttons.
    TPDAUIEngineElementPage* p = GetPage();
    if (p && !p->closing) {
        TPDAUIEngineCommand buttons(nullptr, "showContextMenuAsButtons");
        OnCommand(buttons);
    }
}
