// The skin compiler: turns a skin folder into the compiled pack the program loads fastest, the operation
// behind the command-line switch "/compileskins" (the application calls it; tests call it directly).
//
// For skin NAME of the engine's skins folder it writes SKINS/NAME.qskin, every member at the pack's top
// level (a compiled skin looks its files up there):
//   page descriptions (XML whose root is "page")          loaded and saved as NAME.qpage, the landscape
//                                                         variant "XLandscape.xml" as "XLandscape.qpage"
//   user-control descriptions (root "usercontrol")        likewise, as the control's own compiled file
//   BMP bitmaps                                           converted to QBMP ("a.bmp" becomes "a.qbmp")
//   SVG images                                            rendered at their own size to QBMP
//   everything else (skin.xml, style sheets, fonts, texts, PNG, compiled pages without a description)
//                                                         as it is
// Pages and user controls load at skin scale 1.0 with the engine's compilingSkins set (colours unthemed,
// box scales and forced orientations ignored, compiled pages not consulted) and are saved before they are
// laid out. The pack is written through a temporary file, so a failed or cancelled compile leaves the old
// pack as it was. The engine's skin, scale, orientation and flag are restored afterwards. UI thread.
#pragma once

#include "base/dstring.h"

class TMonitorProc;
class TPDAUIEngine;

// Compiles the skin folder SKINS/skinName into SKINS/skinName.qskin; false with the reason in error.
// The monitor, when given, counts the skin's files and cancels between them.
bool CompileSkin(TPDAUIEngine& engine, const char* skinName, DString& error, TMonitorProc* monitor = nullptr);

// Compiles every skin folder of the skins folder that holds "skin.xml"; a skin that fails does not stop the
// others. False when any failed, with each failure on a line of error.
bool CompileSkins(TPDAUIEngine& engine, DString& error, TMonitorProc* monitor = nullptr);
