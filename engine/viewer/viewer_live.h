// TPosicionVivaVisor: the viewer's live position, the part of TVisor_Orvandal_Comun that takes the real-time
// messages of the GPS readers, processes the current mobile's latest fix (the steps of the layers above run
// through the live position hooks, viewer_services.h), paces the repaint that follows a fix by the cost of
// painting and warns of a receiver standing still on battery power.
//
// Files: viewer_live.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the device viewer's
// real-time message and timed step, the replay, the tests); the viewer's MsgTiempoReal stays virtual and
// forwards here. What the live position asks of the viewer (the data set, the window's visibility, the paint
// bookkeeping, repaints, check marks, the graph callback, the GPS warning box) it asks through the viewer, so
// the device viewer's overrides stand. No state of its own: the re-entry guard of the real-time message and
// the live position hooks are the process's. User-interface thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TElementoGPS;
class TVisor_Orvandal_Comun;

class TPosicionVivaVisor {
public:
    explicit TPosicionVivaVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TPosicionVivaVisor(const TPosicionVivaVisor&) = delete;
    TPosicionVivaVisor& operator=(const TPosicionVivaVisor&) = delete;

    // The real-time message of the GPS readers (kind 1 status with a TMensajeEstadoGPS taken over, 4 new
    // fix, 5 state changed; parameter the port slot). Always 0; never throws.
    int MsgTiempoReal(int tipo, intptr_t parametro);
    // Processes the latest fix of the mobile when it is the current one.
    int NuevoPuntoGPS(TElementoGPS* movil, bool usa_fix, bool sin_verificar_visible);
    // The GPS stop check after a fix of the mobile at the index (the own mobile, 0, alone): with
    // "DisconectGPSwhenStop" on battery power, a stop longer than 180 s raises the GPS warning.
    void Desconecta_GPS_Parado(int indice);
    // The process-wide re-entry count of MsgTiempoReal.
    static int ReentradasTiempoReal();
    // The status text of a reader's message: "GPS #n " before the text for slots 1 to 9, "GPS #n " alone
    // for slots from 10; empty for an empty text.
    static DString TextoEstadoGPS(int puerto, const char* texto);

private:
    TVisor_Orvandal_Comun& visor_;
};
