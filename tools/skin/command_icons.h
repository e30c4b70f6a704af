// The default skin's command icons: for every command that a shipped command list (main menu, tool bar,
// tools), a tool bar editor or the map's context menu offers, the Adwaita symbolic icon that stands for it. The
// skin generator (make_skin.cpp) renders each at the skin's sizes; the test of the shipped skin fails for a
// command of those lists that has no row here, and the context menu's end-to-end test for a row without its
// icon. Icons come from adwaita-icon-theme (scalable/*/NAME-symbolic.svg), whose copyright file is copied beside
// the skin.
#pragma once

namespace skin_icons {

struct TIconoComanda {
    int comanda;       // the command number
    const char* icono; // the Adwaita symbolic icon's name, without "-symbolic.svg"
};

// Sorted by command number; one row per command.
inline constexpr TIconoComanda kIconosComandas[] = {
    {12, "open-menu"},                    // the main menu
    {101, "zoom-in"},                     // zoom in
    {102, "zoom-out"},                    // zoom out
    {104, "edit-select-all"},             // zoom to a window drawn on the map
    {105, "preferences-system-privacy"},  // pan (a hand)
    {106, "zoom-fit-best"},               // fit all
    {120, "zoom-original"},               // zoom 100 %
    {126, "view-list"},                   // the data tree
    {136, "edit-undo"},                   // back to the previous view
    {141, "display-brightness"},          // the screen switched on
    {147, "applications-graphics"},       // skins
    {154, "view-pin"},                    // centre on the element
    {155, "find-location"},               // follow the GPS again
    {192, "object-rotate-right"},         // rotate the view
    {193, "view-paged"},                  // data pages
    {201, "location-services-active"},    // connect the GPS
    {202, "media-record"},                // track log
    {203, "list-add"},                    // start a new track
    {205, "mark-location"},               // mark a waypoint at the position
    {207, "mark-location"},               // new waypoint
    {214, "media-playback-stop"},         // close the last track segment
    {221, "object-flip-horizontal"},      // interval distance
    {224, "go-next"},                     // next route point
    {225, "go-previous"},                 // previous route point
    {229, "mark-location"},               // new waypoint
    {233, "utilities-terminal"},          // log NMEA sentences
    {269, "daytime-sunrise"},             // the 3D view: the terrain to the horizon
    {272, "edit-find"},                   // find an address
    {288, "go-jump"},                     // navigate to the pressed point
    {289, "find-location"},               // navigate to the current position
    {292, "media-playback-pause"},        // pause or resume recording
    {330, "emblem-synchronizing"},        // automatic map choice
    {331, "view-list-bullet"},            // all maps here
    {333, "go-bottom"},                   // send the map to the back
    {351, "emblem-synchronizing"},        // the automatic map at the tapped point
    {403, "window-close"},                // close the waypoint list
    {406, "document-save"},               // save the waypoints
    {408, "go-home"},                     // new waypoint from an address
    {450, "mark-location"},               // a new waypoint at the tapped point
    {451, "document-properties"},         // properties
    {452, "edit-delete"},                 // delete the waypoint
    {453, "go-jump"},                     // navigate to the element
    {461, "document-edit"},               // edit the points
    {501, "emblem-system"},               // options
    {502, "document-save"},               // save
    {506, "application-exit"},            // exit
    {508, "view-grid"},                   // tool bar buttons
    {509, "document-open-recent"},        // recent files
    {546, "input-keyboard"},              // key assignment
    {549, "system-lock-screen"},          // key lock with the screen off
    {550, "applets-screenshooter"},       // screenshot
    {551, "changes-prevent"},             // key lock
    {554, "document-open"},               // open a file
    {577, "help-about"},                  // UI engine status
    {600, "media-record"},                // track log
    {805, "object-select"},               // the point editing finished
    {868, "document-new"},                // a new route from the point
    {1101, "starred"},                    // a new favourite
    {2214, "list-add"},                   // a new track at the point, named
    {2420, "emoji-travel"},               // route algorithm (a car)
    {2434, "preferences-desktop-locale"}, // language, skin, icons, light and sound
    {2435, "display-brightness"},         // display
    {2439, "system-shutdown"},            // switch off
    {2445, "preferences-system"},         // tools
    {2447, "view-more"},                  // centre, or the data page
    {2451, "avatar-default"},             // profiles
    {2480, "go-jump"},                    // navigate to
    {2512, "find-location"},              // centre on the GPS
    {3060, "edit-clear-all"},             // clear the recent files
    {3063, "view-more"},                  // the map menu's "More" submenu
    {3068, "view-dual"},                  // switch the map view
};

// The main menu's submenus are not commands: their entries in the command list name their image ("icon"),
// drawn from these icons.
struct TIconoSubmenu {
    const char* imagen; // the skin bitmap the entry names
    const char* icono;  // the Adwaita symbolic icon
};

inline constexpr TIconoSubmenu kIconosSubmenus[] = {
    {"pageMenuIconFile", "folder"},
    {"pageMenuIconView", "view-reveal"},
    {"pageMenuIconTools", "preferences-system"},
};

// The icon of a command, null when the table has none.
inline const char* IconoDeComanda(int comanda) {
    for (const TIconoComanda& c : kIconosComandas)
        if (c.comanda == comanda) return c.icono;
    return nullptr;
}

} // namespace skin_icons
