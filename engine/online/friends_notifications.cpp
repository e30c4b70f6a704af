// The friends list's answers to the viewer's friend notifications (see friends_notifications.h).
#include "online/friends_notifications.h"

#include "base/progress_monitor.h"
#include "gps/protocols/friends_server_protocol.h"
#include "online/friend.h"
#include "online/friends_commands.h"
#include "online/friends_list.h"

TElementoGPS* TNotificacionesAmigos::BuscaAmigo(int32_t id) {
    TFriends* lista = servicio_.Lista();
    return lista ? lista->FindFriend(id) : nullptr;
}

bool TNotificacionesAmigos::TienePosicion(TElementoGPS* amigo) {
    // A cast of a null pointer gives null, so a null element, like one that is not a TFriend,
    // answers false and the caller needs no check of its own.
    auto* f = dynamic_cast<TFriend*>(amigo);
    return f && f->PosicionAmigo() != nullptr;
}

bool TNotificacionesAmigos::ChatAbierto(TElementoGPS* amigo) {
    auto* f = dynamic_cast<TFriend*>(amigo);
    return f && f->Chat() != nullptr;
}

void TNotificacionesAmigos::Despierta() {
    if (TProtocolo_zPosServer* p = servicio_.Protocolo()) p->Refresca();
}

bool TNotificacionesAmigos::Espera(uint64_t ms, TMonitorProc* monitor) {
    // The wait is rounded up to whole steps: 1000 ms is ten waits of 100, 250 ms would be three. A
    // stop is looked for before each step and once more after the last.
    for (uint64_t esperado = 0; esperado < ms; esperado += kPasoMs) {
        if (TMonitorProc::HayStop(monitor)) return false;
        servicio_.EsperaMs(kPasoMs);
    }
    return !TMonitorProc::HayStop(monitor);
}

bool TNotificacionesAmigos::EsperaAmigo(int32_t id, TMonitorProc* monitor) {
    // A list that is ready at once costs no wait; otherwise the loop asks for at most 400 waits of
    // 100 ms, 40 seconds.
    for (int i = 0; i < kPasosLista && !servicio_.AmigosListos(); ++i)
        if (!Espera(kPasoMs, monitor)) return false;
    if (!BuscaAmigo(id) && !Espera(kEsperaFinalMs, monitor)) return false;
    return true;
}

void TNotificacionesAmigos::AbreChat(TElementoGPS* amigo) {
    servicio_.Click_Command_Friends_Chat(amigo, 0);
}
