// The online services' registration: the HTTP client as the buffered files' "http://" downloader and
// the language texts' transfer formats, the download thread as the images by address's downloader, the
// share commands of the track menus, the desktop's mail program as the data set's mail sender and the
// friends service client as the friends position source's. Called once at library load by the engine's
// wiring list (startup/engine_hooks.h), which calls TerminaHooksOnline when the library unloads.
#pragma once

// Registers the online services with base, graphics and the tracks; calling it again changes nothing.
void RegistraHooksOnline();
// Takes the images' downloader back and ends the download thread (DeleteGlobals).
void TerminaHooksOnline();
