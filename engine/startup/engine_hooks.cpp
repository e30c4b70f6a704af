// The engine's wiring list and the engine library's one static initializer (see engine_hooks.h).
#include "startup/engine_hooks.h"

#include "base/base_hooks.h"
#include "charts/charts_hooks.h"
#include "facade/engine_interface.h"
#include "facade/facade_hooks.h"
#include "gps/gps_hooks.h"
#include "gps/live/alarm_list.h"
#include "graphics/graphics_hooks.h"
#include "maps/maps_hooks.h"
#include "model/model_hooks.h"
#include "online/online_hooks.h"
#include "routing/routing_hooks.h"
#include "routing/network_hooks.h"
#include "settings/settings_hooks.h"
#include "tracks/tracks_hooks.h"
#include "vectormaps/vectormaps_hooks.h"
#include "waypoints/waypoints_hooks.h"

namespace {

// The fleet's field alarms: the engine interface's list, made and loaded at its first use.
TListaAlarmas* AlarmasInterfazMotor() {
    TOrvandalEngineInterface* motor = TOrvandalEngineInterface::Instancia();
    return motor != nullptr ? &motor->Alarmas() : nullptr;
}

} // namespace

void RegistraHooksMotor() {
    RegistraHooksBase();
    RegistraHooksGraphics();
    RegistraHooksSettings();
    RegistraHooksModel();
    RegistraHooksWaypoints();
    RegistraHooksTracks();
    RegistraHooksMaps();
    RegistraHooksVectormaps();
    RegistraHooksFacade();
    RegistraHooksRouting();
    RegistraHooksGps();
    SetListaAlarmasFlota(&AlarmasInterfazMotor);
    RegistraHooksOnline();
    RegistraHooksCharts();
    // The road networks' answers to the vector maps' address and road searches.
    RegistraHooksRedesBusqueda();
}

void TerminaHooksMotor() {
    TerminaHooksRedesBusqueda();
    TerminaHooksOnline();
    TerminaHooksRouting();
    TerminaHooksVectormaps();
    TerminaHooksMaps();
    TerminaHooksFacade();
}

namespace {

// Runs the list while the engine library loads, so that every hook is filled before the program (or a
// test) makes its first call, and the end work when the library unloads.
struct TCargaMotor {
    TCargaMotor() { RegistraHooksMotor(); }
    ~TCargaMotor() { TerminaHooksMotor(); }
} g_carga_motor;

} // namespace
