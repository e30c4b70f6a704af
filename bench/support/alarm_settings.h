// The settings of the proximity and speed-camera benchmarks: waypoint and camera alarms on, with no sound
// file, no saving of the near waypoints and no question about attachments, so a fix runs the checks alone.
#pragma once

#include "settings/config.h"

namespace bench_alarms {

inline void Alarmas_Sin_Sonido() {
    TConfig& c = Config();
    c.Waypoint_Alarm = true;
    c.PlayRADAR_alert = true;
    c.SaveNearWaypoints = false;
    c.AskForPlayAttached = false;
    c.Nombre_Fitx_Alarma_Radar = "";
    c.Nombre_Fitx_Alarma2 = "";
}

} // namespace bench_alarms
