// The kind of data object a file will become, decided from its extension alone before it is opened: an
// element type code (TTipoObjetoGPS) or -1 for no data file. Extensions are compared in upper case after
// trimming blanks and tabs. Still to come: format plug-ins widening the track, waypoint, map and
// elevation-model answers.
#pragma once

#include "base/file_name.h"

// kind_known other than -1 is returned unread. hint 0 prefers tracks, 4 waypoint lists. A name that
// matches no extension is a photo folder when it is an existing folder, unless no_folder_test.
int FileKindByExtension(const TStringNomFitx& fichero, int kind_known, int hint, bool no_folder_test);
// ext: the upper-case, trimmed extension.
bool EsFicheroTrack(const TStringNomFitx& fichero, const char* ext);
bool EsFicheroWaypoints(const TStringNomFitx& fichero, const char* ext);
bool EsFicheroMapa(const TStringNomFitx& fichero, const char* ext);
