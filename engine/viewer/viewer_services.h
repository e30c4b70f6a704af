// What the map viewer asks of the layers above it: the application's pages (property and list pages)
// and the friends service. The application and engine/online implement these and hand them to the
// viewer (TVisor_Orvandal_Comun::SetFrontEnd, SetServicioAmigos) when they start.
#pragma once

#include "base/dstring.h"

class TElementoGPS;

// The application's pages, driven from the user-interface thread.
class TFrontEndVisor {
public:
    // How a page answered when it was opened.
    static constexpr int kPendiente = 0; // the page is open; its answer comes through the viewer later
    static constexpr int kAceptada = 1;  // answered at once: accepted
    static constexpr int kCancelada = 2; // answered at once: cancelled, or no page could be opened

    virtual ~TFrontEndVisor() = default;
    // Opens the property page of the element under the title. A page left open reports its end through
    // TVisor_Orvandal_Comun::Respuesta_Propiedades.
    virtual int ShowProperties(TElementoGPS* elemento, const char* titulo) = 0;
    // Opens a list page on the element's children (the list mode and flags are the application's).
    virtual void MuestraLista(TElementoGPS* lista, int modo, int flags, const char* titulo) = 0;
};

// The friends service as the viewer's commands use it; user-interface thread.
class TServicioAmigosVisor {
public:
    virtual ~TServicioAmigosVisor() = default;
    // Sends a message of the friends service to the friend (to the service when the friend is null), with
    // its kind, an attached file (may be null), the message it sends again (may be null) and the
    // parameter text (may be null). The new message element, or null with the error text.
    virtual TElementoGPS* EnviaMensaje(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                                       TElementoGPS* existente, const char* parametros, DString& error) = 0;
    // The friend's expense list, fetched, with its unread expense messages marked read; null with the
    // error text.
    virtual TElementoGPS* ListaGastos(TElementoGPS* amigo, DString& error) = 0;
};
