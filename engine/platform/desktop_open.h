// Opening a file or a web address with the program the desktop associates with it (xdg-open): the viewer's
// open path hands it the files of other programs (videos, sounds, documents) after the user confirmed.
#pragma once

namespace orvan_platform {

// An http or https address (letter case ignored) without control bytes.
bool EsDireccionWeb(const char* texto);
// Starts the desktop's opener (kAbridorEscritorio, browser_launch.h) with the path as its one argument, no
// shell involved, and returns without waiting. Only web addresses and existing regular files are handed
// over (a file by its absolute path, so that no name reads as an option); false for anything else or when
// the opener cannot be started.
bool AbreConEscritorio(const char* fichero);
// The same for an existing folder (by its absolute path): the desktop's file manager shows it.
bool AbreCarpetaConEscritorio(const char* carpeta);

} // namespace orvan_platform
