// The free functions of the data folders: creating a folder whose parent may be missing and adding the
// storage cards to the map folders. The folder settings themselves and the path macros are members of the
// settings table (config.h, config_folders.cpp).
#pragma once

class TStringNomFitx;
class TFolderListConfig;

// Non-zero when the folder exists afterwards: it is created, and when that fails its parent is created
// first (one missing level only). A folder that is not absolute, names a ".." part or is longer than a
// path may be is never created (a log line says so).
int CreateFolderWithParent(TStringNomFitx& carpeta);

// Appends every storage card (its mount point) to the map folders of the list, skipping the cards that an
// entry already names and the built-in flash store "iPAQ File Store"; true when any was appended. The list
// is not stored: the caller stores it.
bool AddStorageCardMapFolders(TFolderListConfig& mapas);
// The same on the map folders of the engine's settings table.
bool AddStorageCardMapFolders();
