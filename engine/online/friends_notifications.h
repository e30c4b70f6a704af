// The friends list as the viewer's friend notifications (command 3221 and the push text of the start-up's
// automatic opening) reach it: the viewer declares the interface (TVisor_Orvandal_Comun::TAmigosNotificacion),
// the friends service answers it. Made and registered with the service by the online start-up stage
// (engine_stages_online.cpp), dropped before the service goes; the tests make their own.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

class TServicioAmigos;

// Answers over the service's friends list; user-interface thread, but for EsperaAmigo, which the
// notification's slow process runs and which reads only the list's atomic connected flag and its lookup.
class TNotificacionesAmigos : public TVisor_Orvandal_Comun::TAmigosNotificacion {
public:
    // The wait for the list: at most kPasosLista steps of kPasoMs until the list is connected, then
    // kEsperaFinalMs more when the friend is still missing.
    static constexpr int kPasosLista = 400;
    static constexpr uint64_t kPasoMs = 100;
    static constexpr uint64_t kEsperaFinalMs = 1000;

    explicit TNotificacionesAmigos(TServicioAmigos& servicio) : servicio_(servicio) {}

    TElementoGPS* BuscaAmigo(int32_t id) override;
    // The friend's position is shown on the map (a recent one).
    bool TienePosicion(TElementoGPS* amigo) override;
    // The friend's chat has been opened (it exists).
    bool ChatAbierto(TElementoGPS* amigo) override;
    // The next cycle of the friends' server exchanges at once and fetches the messages.
    void Despierta() override;
    // False only when the wait was cancelled; true after the wait even when the friend is still missing.
    bool EsperaAmigo(int32_t id, TMonitorProc* monitor) override;
    void AbreChat(TElementoGPS* amigo) override;

private:
    // Waits ms in steps of kPasoMs through the service's wait; false as soon as a stop is asked.
    bool Espera(uint64_t ms, TMonitorProc* monitor);

    TServicioAmigos& servicio_;
};
