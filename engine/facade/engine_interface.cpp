// The engine interface's start-up stages (see engine_interface.h).
#include "facade/engine_interface.h"

#include "base/dstring.h"
#include "base/program_language.h"
#include "base/system_helpers.h"
#include "maps/map_plugins.h"
#include "model/dataset/shell_services.h"

void TOrvandalEngineInterface::InitPlugIns() {
    DString error;
    TListaMapasPlugIn::Inst().Init(error);
    if (error.IsEmpty()) return;
    MessageBoxStr(nullptr, error.c_str(), IdiomaGPS().gps[kTextoTituloMensajes].c_str(), MENSAJE_ERROR);
}
