// TAppIcon, the application-icon service. On this platform the shell offers no task-bar icon: the one
// working operation draws a round badge with a number or a short text (unread counts and the like) onto a
// drawing context; the others are accepted and do nothing. One process-wide instance, used from the
// painting thread.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;

class TAppIcon {
public:
    static TAppIcon& GetThis();

    // A filled circle of colour behind text in white, sized to the smaller side of rect.
    void Pinta_IconoBadgeNumber(IDC& dc, const TRectIG& rect, const char* text, TColorIG colour, bool smooth);
    void DrawCircle(IDC& dc, const TPointIG& centre, int radius, TColorIG colour, bool smooth);

    void SetBadgeNumber(int) {}
    void SetBadgeString(const char*) {}
    void SetProgress(int, int) {}
    void SetThumbnailButton(int, const char*, bool) {}
    void SetThumbnailButtons(int) {}
    void SetThumbnailClip(const TRectIG&) {}
    void AddToRecent(const char*) {}
    static void DeleteGlobals() {}
};
