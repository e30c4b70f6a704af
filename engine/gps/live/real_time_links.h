// What the fleet of mobiles (fleet.h) reaches above and beside it without including it: the real-time reader
// of a port, the own-position sender of the friends' server, and the makers of friend and replay mobiles.
// Each is registered by its own subsystem at start; until then none exists and the fleet does without.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "gps/gps_state.h"

class TControlFlota;
class TDatosMovilMovingMap;
class TDatos_Orvandal;
class TEventoGPSb;
class TPuntVol;

// The real-time reader thread of one port (0 to 2): it polls its protocol and hands every record to the
// fleet (SetDatosGPS, RecibePosicion) on its own thread. Owned by the fleet; started, stopped and deleted on
// the UI thread. The reader subsystem registers the maker (RegistraCreadorLectorTiempoReal).
class TLectorTiempoReal {
public:
    virtual ~TLectorTiempoReal() = default;
    // Starts the thread, which posts its real-time messages to the sink.
    virtual void Inicia(TEventoGPSb* sink) = 0;
    // Asks the thread to end; returns at once.
    virtual void Para() = 0;
    // Waits up to ms for the thread to end; true when it has ended.
    virtual bool Espera(uint32_t ms) = 0;
    // A copy of the reader's GPS state record, taken under the reader's own lock.
    virtual TDatosGPSActual Datos() const = 0;
};
using TCreadorLectorTiempoReal = std::unique_ptr<TLectorTiempoReal> (*)(int puerto, TControlFlota* flota);
// Null restores "no reader": sources then start nothing.
void RegistraCreadorLectorTiempoReal(TCreadorLectorTiempoReal creador);
TCreadorLectorTiempoReal CreadorLectorTiempoReal();

// The friends' position server's sending of the own position. The friends' server source registers it;
// until then the own position goes nowhere and the sending state reads "off".
class TEmisorPosicionPropia {
public:
    virtual ~TEmisorPosicionPropia() = default;
    // The latest own position (called on the reader thread of port 0).
    virtual void PosicionPropia(const TPuntVol& punto) = 0;
    // The sender's state code, with its status text.
    virtual int Estado(DString& texto) const = 0;
};
// The registered sender is not owned; null unregisters it.
void RegistraEmisorPosicionPropia(TEmisorPosicionPropia* emisor);
TEmisorPosicionPropia* EmisorPosicionPropia();

// Makers of the two mobile subclasses (friend mobiles bound to a friend element, replay mobiles). Until the
// friend and replay subsystem registers them, the fleet makes plain mobiles.
using TCreadorMovilAmigo = TDatosMovilMovingMap* (*)(TDatos_Orvandal* datos, TControlFlota* flota, TElementoGPS* amigo);
using TCreadorMovilReplay = TDatosMovilMovingMap* (*)(TDatos_Orvandal* datos, TControlFlota* flota,
                                                      TElementoGPS* elemento, float factor);
void RegistraCreadoresMoviles(TCreadorMovilAmigo amigo, TCreadorMovilReplay replay);
TCreadorMovilAmigo CreadorMovilAmigo();
TCreadorMovilReplay CreadorMovilReplay();
