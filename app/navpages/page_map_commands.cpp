// The moving-map page's command table: every named command that reaches the page becomes a numbered command
// of the application, a call on the viewer or the engine interface, or a page (see page_map.h). The names
// are tested in four groups (the map view, the page's own strips and bars, window messages, pages and
// menus), then three rows that test a prefix.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/map_gadgets.h"
#include "app/navpages/page_map.h"
#include "app/navpages/page_map_toolbar.h"
#include "app/uiengine/core/engine.h"
#include "base/program_log.h"
#include "facade/command_lists.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "settings/recent_lists.h"

namespace {

// OpenRecentFile skips exactly this many characters and reads the rest as the entry number, so the
// names tested in OnCommand and the parsing both depend on this one text.
constexpr const char* kPrefijoReciente = "openRecentFile";
constexpr const char* kLogSalida = "----> SHUTDOWN TPageMap::OnCommand menuItemClickedEnd";

// Compares only as many characters as the prefix has, so a name equal to the prefix also matches,
// while a shorter name fails at its end mark.
bool Empieza(const DString& n, const char* prefijo) {
    return std::strncmp(n.c_str(), prefijo, std::strlen(prefijo)) == 0;
}

} // namespace

// Turns the digits after the prefix into an offset from COMANDA_FICHERO_RECIENTE:
// "openRecentFile7" runs that number plus 7. The name must already begin with the prefix, as
// OnCommand has tested, because the tail is found by skipping its length without another check.
void TPageMap::OpenRecentFile(const DString& name) {
    // Only a number that names an entry of the recent list runs: a page file's name cannot reach another
    // command through it.
    const char* cola = name.c_str() + std::strlen(kPrefijoReciente);
    // An empty tail is refused because atoi would read it as 0 and open the first entry. At most
    // two digits pass, which keeps the number within 0 to 99 before it is compared with the list
    // size.
    if (*cola == '\0' || std::strlen(cola) > 2) return;
    for (const char* p = cola; *p; ++p)
        if (*p < '0' || *p > '9') return;
    const int n = std::atoi(cola);
    if (n < 0 || n >= TConfigRecent::kEntradas) return;
    TConfigRecent& recientes = Config().RecentFiles.Recent;
    // The list is read before ItemVisible is asked, so the test applies to the entries just read.
    // An entry that is not visible runs nothing.
    recientes.ReadRecents();
    if (!recientes.ItemVisible(n)) return;
    if (Run(COMANDA_FICHERO_RECIENTE + n)) {
        RefreshPage();
        RequestRepaint();
    }
}

// The same command has two effects. While COMANDA_CURSOR_TECLAS is checked and there is a viewer,
// it acts as a click at the last map pointer position; otherwise it runs that command on the
// viewer and repaints.
void TPageMap::ChangeMovingMapArrows() {
    if (TPDAUIEngineElementPage* top = GetPage()) top->CloseAllPopups();
    if (app.CommandChecked(COMANDA_CURSOR_TECLAS) && visor) {
        // The pointer is kept relative to the screen and the viewer's mouse methods get positions
        // relative to the viewer: a pointer at 300 with the viewer's left edge at 40 gives x =
        // 260.
        const int x = app.lastMapPointer.x - visor->screenRect.left;
        const int y = app.lastMapPointer.y - visor->screenRect.top;
        bool handled = false;
        visor->OnMouseDown(x, y, 0, 0, 0);
        visor->OnMouseUp(x, y, 0, handled);
    } else {
        app.RunOnViewer(COMANDA_CURSOR_TECLAS, nullptr);
        RequestRepaint();
    }
}

// Picks the menu page by searching the skin's name, and the order of the tests decides: a name
// containing both "talvex" and "android" gets the first, and NewStyleSkin counts only when neither
// is found. Without an engine the name is empty, so the choice falls to NewStyleSkin.
void TPageMap::ShowMainMenu() {
    const std::string skin(engine ? engine->skin.name.c_str() : "");
    TPDAUIEngineElementPage* menu = nullptr;
    if (skin.find("talvex") != std::string::npos)
        menu = CreaPagina(app, "TPageMenuTalvex", {int64_t(-1)});
    else if (skin.find("android") != std::string::npos)
        menu = CreaPagina(app, "TPageMenuRaw", {int64_t(0)});
    else if (NewStyleSkin())
        menu = CreaPagina(app, "TPageMenu3", {int64_t(-1)});
    else
        menu = CreaPagina(app, "TPageMenu", {int64_t(-1)});
    TPDAUIEngineCommand reply(nullptr, "refresh");
    app.MuestraPagina(menu, &reply, nullptr, false, false);
}

// The setting chooses what a tap on the manoeuvre box does: 0 opens the main menu, 1 the data
// page, 2 the tool bar page. Another value does nothing.
void TPageMap::NextManuobreAction() {
    switch (int(Config().UIPageMapNextManuobreAction)) {
    case 0:
        Raise("showMenu");
        break;
    case 1:
        Run(COMANDA_PAGINA_DATOS);
        break;
    case 2:
        if (engine) engine->ShowPage(new TPageMapToolbar(app, ComandasToolBar()), nullptr, false);
        break;
    default:
        break;
    }
}

void TPageMap::TrackPause() {
    Run(COMANDA_TRACKLOG_PAUSAR);
    if (btnTrackPause) {
        // The button is brought up to date after the command has run, so it shows the resulting
        // state. Its check mark comes from the command, its picture from the setting: nonzero
        // GravarTrack_MovingMap gives the pause picture, 0 the play picture.
        SetChecked(btnTrackPause, app.CommandChecked(COMANDA_TRACKLOG_PAUSAR, "0"));
        btnTrackPause->image =
            int(Config().GravarTrack_MovingMap) != 0 ? "pageStatusTrackPause" : "pageStatusTrackPlay";
    }
    PostCommand("showStatusPage", 0, 0, nullptr);
}

// The engine's own mute state decides the direction, not the button's check mark, which merely
// follows it. If sound is muted, it is turned on, the button is unchecked and {G157} is shown.
void TPageMap::MuteOnOff() {
    if (!engine) return;
    if (engine->GetSoundMute()) {
        engine->SetSoundMute(false);
        SetChecked(btnMute, false);
        Message("{G157}");
    } else {
        engine->SetSoundMute(true);
        SetChecked(btnMute, true);
        Message("{G156}");
    }
    // The refresh comes first because it decides which elements show; the layout and the repaint
    // then work from that result.
    RefreshPage();
    RequestRelayout();
    RequestRepaint();
}

// The sender may be the data item itself or a box around it. A sender that is neither, or a box
// with no data item inside, opens no menu.
void TPageMap::DataFieldContextMenu(TPDAUIEngineCommand& command) {
    if (!bool(Config().UIElementCanShowContextMenu)) return;
    auto* g = dynamic_cast<TGadgetPolivalentDataItem*>(command.sender);
    if (!g) {
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(command.sender);
        if (!box) return;
        VectorP<TPDAUIEngineElement> todos(16, 16, false);
        box->CollectDescendants(todos, false);
        // The search stops at the first data item, so a box that holds several opens the menu for
        // the one collected first.
        for (int i = 0; i < todos.Count() && !g; ++i)
            g = dynamic_cast<TGadgetPolivalentDataItem*>(todos[i]);
        if (!g) return;
    }
    TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
    // The second value is the number of the field the menu is for; the menu of the map itself
    // passes -1 in this place.
    app.MuestraPagina(CreaPagina(app, "TPageContextMenu", {int64_t(1), int64_t(g->field), int64_t(0)}), &reply, nullptr,
                      false, false);
}

// Receives the end of a command started by "menuItemClicked". It needs the menu item, its command
// and a nonzero result; without them the page is left as it was, with no refresh.
void TPageMap::MenuItemClickedEnd(TPDAUIEngineCommand& command) {
    auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.target);
    const TItemComanda* comanda = item ? item->GetCommandItem() : nullptr;
    if (!comanda || !command.result) return;
    // During shutdown the page closes before anything else is tried, so no refresh or reload runs
    // on it.
    if (engine && engine->shutingDown) {
        Close(1);
        return;
    }
    if (comanda->command == COMANDA_SALIR) {
        // Leaving depends on StopRealTime: if it answers false, the program goes on and this page
        // stays open. The log line is written before Quit and Close.
        if (app.StopRealTime()) {
            RegistraComun(kLogSalida, true);
            if (engine) engine->Quit();
            Close(1);
        }
        return;
    }
    RefreshPage();
    if (IsOutOfDate()) Reload();
    RequestRepaint();
}

// The usual ending of a row whose command ran. It requests no layout itself, so rows that
// rearrange the page, such as "showFullScreenSoft", call RequestRelayout on their own.
void TPageMap::RefreshAndRepaint() {
    RefreshPage();
    RequestRepaint();
}

// The answer says whether the name is known, not whether its command ran. A zoom that is refused
// still answers true, which stops OnCommand from trying the other groups.
bool TPageMap::ViewCommand(const DString& n, TPDAUIEngineCommand& command) {
    if (n == "repaint") {
        // The flag is cleared before the repaint is requested, so that paint is not done in the
        // quick way.
        app.quickMapPaint = false;
        RequestRepaint();
    } else if (n == "zoomIn" || n == "zoomOut") {
        if (app.OnZoomButton(command)) RefreshAndRepaint();
    } else if (n == "change3Dmode") {
        if (Run(COMANDA_VISTA_3D)) {
            // The refresh must precede the message, because the message is chosen by which view
            // button it left visible. If none of the three shows, no message appears.
            RefreshPage();
            if (IsVisible(btn3D) || IsVisible(btn3DPlus))
                Message("{R156}");
            else if (IsVisible(btn2D))
                Message("{G134}");
        }
        RequestRepaint();
    } else if (n == "changeNightDay") {
        // Night mode loads the page again, where the neighbouring rows only refresh it.
        if (Run(COMANDA_MODO_NOCTURNO)) Reload();
    } else if (n == "changePanningRotating") {
        // Switches between the two tools by raising the other one's command: with the pan tool
        // checked it raises "changeRotating", which brings that row's message and refresh with it.
        Raise(app.CommandChecked(COMANDA_HERRAMIENTA_PAN) ? "changeRotating" : "changePanning");
    } else if (n == "changePanning") {
        if (Run(COMANDA_HERRAMIENTA_PAN)) {
            Message("{H170}");
            RefreshAndRepaint();
        }
    } else if (n == "changeRotating") {
        if (Run(COMANDA_HERRAMIENTA_GIRO)) {
            Message("{H169}");
            RefreshAndRepaint();
        }
    } else if (n == "changeAutoCenter") {
        if (Run(COMANDA_RECENTRAR_GPS)) RefreshAndRepaint();
    } else if (n == "changeMovingMapArrows") {
        ChangeMovingMapArrows();
    } else if (n == "goHome") {
        if (Run(COMANDA_IR_A_CASA)) {
            Message("{R109}");
            RefreshAndRepaint();
        }
    } else if (n == "showZoomTo") {
        TPDAUIEngineCommand reply(this, "menuItemClickedEnd");
        Run(COMANDA_MENU_ACERCAR, &reply);
    } else if (n == "stopNavigation") {
        if (Run(COMANDA_PARAR_NAVEGACION)) {
            Message("{R38}");
            RefreshAndRepaint();
        }
    } else if (n == "cancel") {
        // The key cursor takes precedence: while it is checked, cancelling acts on the cursor and
        // does not centre the map.
        if (app.CommandChecked(COMANDA_CURSOR_TECLAS))
            app.RunOnViewer(COMANDA_CURSOR_TECLAS, nullptr);
        else
            Raise("changeAutoCenter");
    } else if (n == "switchMapView") {
        SwitchMapView(command.argument == "forceToolMode");
    } else if (n == "centerOrShowDataPage") {
        // The centre button's visibility, as the last refresh left it, decides the action. A
        // missing button counts as hidden, so the data page opens.
        if (IsVisible(btnAutoCenter))
            Raise("changeAutoCenter");
        else
            Run(COMANDA_PAGINA_DATOS);
    } else {
        return false;
    }
    return true;
}

bool TPageMap::PanelCommand(const DString& n, TPDAUIEngineCommand& command) {
    if (n == "load") {
        RefreshPage();
        // A map page whose owner has a parent sits inside another page, and there the new-style
        // skins do not open the main menu on load.
        const bool incrustada = ownerPage && ownerPage->parent != nullptr;
        if (NewStyleSkin() && !incrustada) Raise("showMenu");
    } else if (n == "showPageRadars") {
        TPDAUIEngineElementPage* arriba = GetPage();
        // The command is handed to the top page. The comparison with this page prevents it from
        // calling its own OnCommand without end.
        if (arriba && arriba != this) arriba->OnCommand(command);
    } else if (n == "showFullScreenSoft") {
        fullScreenMode = fullScreenMode ? 0 : 1;
        Config().UIPageMapFullScreen = fullScreenMode != 0;
        RefreshPage();
        RequestRelayout();
        RequestRepaint();
    } else if (n == "hideMainFotoView") {
        ShowMessageBanner("", "", 0, false);
    } else if (n == "changeView" || n == "chageViewButtons") {
        TPDAUIEngineElementSliderBox* s = n == "changeView" ? sliderBox : sliderBoxButtons;
        // The next card is shown before SaveDataBarView runs, so the view saved is the new one.
        if (s) s->ShowNext();
        RefreshPage();
        SaveDataBarView();
        RequestRelayout();
        RequestRepaint();
    } else if (n == "refresh") {
        if (engine && engine->shutingDown) {
            Close(1);
        } else {
            Raise("loadToolbarButtons");
            RefreshAndRepaint();
        }
    } else if (n == "muteOnOff") {
        MuteOnOff();
    } else if (n == "loadToolbarButtons") {
        LoadToolbarButtons();
    } else if (n == "loadPolivalentDataFields") {
        LoadDataFieldStrip(false);
    } else if (n == "loadPolivalentDataFieldsSuperior") {
        LoadDataFieldStrip(true);
    } else if (n == "orvanEngine_loadGraphData") {
        // The profile chart control brings its track up to date itself once it is there.
    } else if (n == "orvanEngine_datosModificados") {
        // Changed data rebuilds both strips and the tool bar before the saved data bar view is
        // restored and the refresh sets what shows, so these last steps work on the new elements.
        Raise("loadPolivalentDataFields");
        Raise("loadPolivalentDataFieldsSuperior");
        Raise("loadToolbarButtons");
        RestoreDataBarView();
        RefreshAndRepaint();
    } else if (n == "trackStop") {
        if (Run(COMANDA_PARAR_REPRODUCCION)) RefreshAndRepaint();
    } else if (n == "trackActivate") {
        if (Run(COMANDA_REGISTRO_TRACK)) RefreshAndRepaint();
    } else if (n == "trackPause") {
        TrackPause();
    } else {
        return false;
    }
    return true;
}

bool TPageMap::WindowMessage(const DString& n, TPDAUIEngineCommand& command) {
    // These names are accepted and do nothing; without this row they would reach the end of
    // OnCommand and be marked as not handled.
    if (n == "WM_ACTU_FRAME_GRAFICAS" || n == "WM_ACTU_PINTA_POLIVALENTE") {
    } else if (n == "WM_CANCEL_MOVINGMAP_DEMO") {
        if (app.FleetControlActive()) {
            app.CancelMovingMap();
            RefreshPage();
        }
    } else if (n == "WM_ORVANDAL_API") {
        // The values go in reverse order, y first and then x, as in the "WM_CLOSE_FORCE" and
        // "WM_SD_CHANGED" rows.
        app.RunOrvandalApi(command.y, command.x);
    } else if (n == "WM_ZVK_RELOADMENU") {
        app.ReloadCommandLists();
    } else if (n == "WM_CLOSE") {
        Run(COMANDA_SALIR);
    } else if (n == "WM_CLOSE_FORCE") {
        // Unlike "WM_CLOSE", which runs the ordinary exit command, this runs COMANDA_SALIR_YA with
        // the message's two values, after logging the request.
        RegistraComun("End requested: ending in order", true);
        Run(COMANDA_SALIR_YA, nullptr, 0.0, nullptr, command.y, command.x);
    } else if (n == "WM_SD_CHANGED") {
        Run(COMANDA_ALMACENAMIENTO_CAMBIADO, nullptr, 0.0, nullptr, command.y, command.x);
    } else {
        return false;
    }
    return true;
}

bool TPageMap::PageCommand(const DString& n, TPDAUIEngineCommand& command) {
    if (n == "showPolivalentDatePage") {
        Run(COMANDA_PAGINA_DATOS);
    } else if (n == "showPolivalentDatePageFirst") {
        // The two last values choose the page to start on: 1 and 0 ask for the first, 0 and 1 for
        // the last. The plain "showPolivalentDatePage" leaves both at 0.
        Run(COMANDA_PAGINA_DATOS, nullptr, -1.0, nullptr, 1, 0);
    } else if (n == "showPolivalentDatePageLast") {
        Run(COMANDA_PAGINA_DATOS, nullptr, -1.0, nullptr, 0, 1);
    } else if (n == "viewTMCEvents" || n == "viewRDSTuner") {
    } else if (n == "nextManuobreAction") {
        NextManuobreAction();
    } else if (n == "clickedAboveAction") {
        if (engine) engine->PlaySound("soundButton", 0, 0);
        NextManuobreAction();
    } else if (n == "showMenu") {
        ShowMainMenu();
    } else if (n == "showToolsMenu") {
        TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
        app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {int64_t(0)}), &reply, nullptr, false, false);
    } else if (n == "showToolsMenuEnd") {
    } else if (n == "showPageVolume") {
        TPDAUIEngineCommand reply(nullptr, "refresh");
        Run(COMANDA_OPCIONES_AUDIO, &reply);
    } else if (n == "showSatellitesPage") {
        TPDAUIEngineCommand reply(this, "showSatellitesPageEnd");
        Run(COMANDA_PAGINA_SATELITES, &reply);
    } else if (n == "showSatellitesPageEnd" || n == "showStatusPageEnd" || n == "showEventsTMCEnd") {
        // Raising "refresh" rather than calling RefreshPage also loads the tool bar buttons again,
        // and closes the page if the engine is shutting down.
        Raise("refresh");
    } else if (n == "showStatusPage") {
        if (!bool(Config().UIPageMapDisableShowPageStatus)) {
            TPDAUIEngineCommand reply(this, "showStatusPageEnd");
            Run(COMANDA_MENU_TRACKLOG, &reply);
        }
    } else if (n == "showControlPage") {
        // The reply is a copy of this page's own close command, so the page's own command is not
        // handed out for change.
        TPDAUIEngineCommand reply = closeCommand;
        Run(COMANDA_PAGINA_CONTROL, &reply);
    } else if (n == "showEventsTMCPage") {
        TPDAUIEngineCommand reply(this, "showEventsTMCEnd");
        Run(COMANDA_EVENTOS_TMC, &reply);
    } else if (n == "showGadgetVisor2DContextMenu" || n == "showContextMenu") {
        if (bool(Config().UIPageMapCanShowContextMenu)) {
            // The object under the last pointer position gets the focus before the menu page is
            // made.
            app.FocusObjectAt(app.lastMapPointer.x, app.lastMapPointer.y);
            TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
            app.MuestraPagina(CreaPagina(app, "TPageContextMenu", {int64_t(1), int64_t(-1), int64_t(0)}), &reply,
                              nullptr, false, false);
        }
    } else if (n == "showGadgetVisor2DContextMenuEnd" || n == "showGadgetPolivalentDataFieldContextMenuEnd") {
        app.PauseMapCentering(false);
    } else if (n == "showGadgetPolivalentDataFieldContextMenu") {
        DataFieldContextMenu(command);
    } else if (n == "menuItemClicked") {
        auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
        const TItemComanda* comanda = item ? item->GetCommandItem() : nullptr;
        if (comanda) {
            // The item travels in the reply because MenuItemClickedEnd takes the command from it
            // again to tell the exit command from the others.
            TPDAUIEngineCommand reply(this, "menuItemClickedEnd", item);
            app.ExecuteCommandById(comanda->command, &reply, -1.0, comanda->param.c_str(), item->value1, item->value2,
                                   nullptr, item->value3);
        }
    } else if (n == "menuItemClickedEnd") {
        MenuItemClickedEnd(command);
    } else {
        return false;
    }
    return true;
}

// The groups are tried in order and the first that knows the name ends the search, so a name
// present in two would reach only the earlier one. Names beginning with "bluetooth" are accepted
// without action; another unknown name has handled set to 0.
void TPageMap::OnCommand(TPDAUIEngineCommand& command) {
    const DString n = command.name;
    if (ViewCommand(n, command) || PanelCommand(n, command) || WindowMessage(n, command) || PageCommand(n, command))
        return;
    // The rows that test a prefix, after every whole name.
    if (Empieza(n, "showFileOpen"))
        Run(COMANDA_ABRIR_FICHERO);
    else if (Empieza(n, kPrefijoReciente))
        OpenRecentFile(n);
    else if (!Empieza(n, "bluetooth"))
        command.handled = 0;
}
