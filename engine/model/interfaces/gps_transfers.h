// What the data set's GPS transfers, position-source switch and mail command (gps_transfers.cpp) call in
// the subsystems above this one: the GPS transfer jobs of the GPS input subsystem (TTrabajosGPS, made by
// the maker engine/gps registers at load time) and the mail sender the program registers. Both are
// reached from the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"

class TDatos_Orvandal;
class TElementoGPS;
class TVectorElementosGPS;

// What a receiver tells about itself when it is identified: five texts.
struct TDatosReceptor {
    static constexpr int kTextos = 5;
    static constexpr int kNombre = 0;      // the receiver's name and version
    static constexpr int kNumeroSerie = 1; // its serial number
    static constexpr int kDetalle = 2;     // two further lines the receiver gives
    static constexpr int kDetalle2 = 3;
    static constexpr int kProtocolo = 4; // the protocol that talked to it
    DString textos[kTextos];
    int32_t modelo = 0; // the receiver's model number, 0 unknown
    int32_t puerto = 0; // the port it was reached on (the slot's configured port)
};

// The GPS transfer jobs: each entry runs one transfer with the receiver of a device slot as a slow
// process with its progress window and answers 1 on success, 0 on failure. The data set reads its lists
// only while it calls an entry. engine/gps fills it (TDatosCommLentos); none registered: each transfer
// tells the user kErrorSinTrabajosGPS and sends nothing.
class TTrabajosGPS {
public:
    virtual ~TTrabajosGPS() = default;
    // Sends the points of a waypoint list (operation 1).
    virtual int EnviaWaypoints(TElementoGPS* lista, int slot) = 0;
    // Sends the tracks in one job (operation 3).
    virtual int EnviaTracks(const TVectorElementosGPS& tracks) = 0;
    // Sends a route (operation 6); con_puntos also sends its points as waypoints.
    virtual int EnviaRutas(TElementoGPS* ruta, bool con_puntos) = 0;
    // Identifies the connected receiver (operation 4); the record keeps what it said.
    virtual int Identifica(TDatosReceptor& datos) = 0;
    // The link check of a slot (operation 14); answers 1 at once when the configured protocol does not
    // ask for one.
    virtual int CompruebaGPS(int slot) = 0;
    // The configured protocol of the main receiver transfers routes with their points.
    virtual bool RutaConPuntos() const = 0;
    // Reads the waypoints of the receiver of slot 0 into one new waypoint list appended to listas
    // (operation 5), and its routes, each a new route appended to rutas (operation 7). The vectors own
    // what was appended (the caller hands them on or deletes them). Jobs that cannot read answer 0 having
    // appended nothing, as these do.
    virtual int RecibeWaypoints(TVectorElementosGPS& /*listas*/) { return 0; }
    virtual int RecibeRutas(TVectorElementosGPS& /*rutas*/) { return 0; }
    // Reads the receiver's track log, each track appended to tracks (operation 2), the same way.
    virtual int RecibeTracks(TVectorElementosGPS& /*tracks*/) { return 0; }
    // Sets the computer's clock from the fix of the receiver of slot 0 (operation 9). Jobs that cannot
    // answer 0.
    virtual int PonHoraGPS() { return 0; }
    // Searches the ports for the receiver of a slot; the message tells what the search found. Jobs that
    // cannot search answer 0 with the message kErrorSinBusquedaGPS.
    virtual int DetectaPuerto(int /*slot*/, DString& mensaje) {
        mensaje = kErrorSinBusquedaGPS;
        return 0;
    }
    static constexpr const char* kErrorSinBusquedaGPS = "No GPS receiver can be searched for";
};

// Makes the transfer jobs of a data set (registered by the GPS input subsystem; a later registration
// replaces an earlier one; null forgets it).
using TCreadorTrabajosGPS = std::unique_ptr<TTrabajosGPS> (*)(TDatos_Orvandal* datos);
void RegistraCreadorTrabajosGPS(TCreadorTrabajosGPS creador);
TCreadorTrabajosGPS CreadorTrabajosGPS();
constexpr const char* kErrorSinTrabajosGPS =
    "Nothing can be sent to or read from a GPS receiver: no GPS input is loaded";

// The mail sender: three recipient texts (to, copy, blind copy), subject, body, attachment file (may be
// empty), error text out, flags -> sent. The program registers the desktop's mail composer; tests
// register a recording one. Without one a mail fails with kErrorSinMail.
using TFuncEnviaMail = bool (*)(void* contexto, const char* para, const char* copia, const char* oculta,
                                const char* asunto, const char* cuerpo, const char* adjunto, DString& error, int flags);
void SetEnviaMail(TFuncEnviaMail funcion, void* contexto);
constexpr const char* kErrorSinMail = "No mail program is available";
// Sends through the registered sender; false with its error text (or kErrorSinMail).
bool Envia_Mail(const char* para, const char* copia, const char* oculta, const char* asunto, const char* cuerpo,
                const char* adjunto, DString& error, int flags);
