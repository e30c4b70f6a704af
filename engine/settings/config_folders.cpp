// The data folders of the settings table: resolving the folder settings of section "Directorios" and
// creating the folders.
#include "settings/config.h"

// The folder steps are not built yet: the folder settings keep what they hold.
void TConfig::Crea_Carpetas(bool) {}
