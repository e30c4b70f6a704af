// What the map viewer asks of the layers above it: the application's pages (property and list pages),
// the friends service and the state of the road route calculation. The application and engine/online implement these and hand them to the
// viewer (TVisor_Orvandal_Comun::SetFrontEnd, SetServicioAmigos) when they start.
#pragma once

#include "base/dstring.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TStringNomFitx;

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

    // ---- The friends commands (engine/online: TServicioAmigos); each answers as if nothing were there
    // until a service fills it ----
    // A friends command of the general or element tables (3201-3237, 3301-3303, 2626); false when the number
    // is none of them.
    virtual bool Ejecuta_Comanda_Amigos(TCommandOrvandaladv& /*comanda*/) { return false; }
    // The friends on/off switch: stops a running service, else starts it (the account dialog first when the
    // account is not confirmed; "nolist" starts it without showing the list). False while a dialog is open.
    virtual bool ShowDataTree(int /*tipo*/, const char* /*texto*/) { return false; }
    // One step of the friends polling, on every timer beat of the engine.
    virtual void Friends_TimerStep() {}
    // Opens the chat of the element's friend (part 1: its expense list); false when there is none.
    virtual bool Click_Command_Friends_Chat(TElementoGPS* /*elemento*/, int /*parte*/) { return false; }
    // The number on a chat (3211) or expense (3226) button: the unread messages of the element's chat.
    virtual int GetBadgeNumber(TElementoGPS* /*elemento*/, int /*comanda*/) { return 0; }
    // An answer of awaited kind 57-67 or 73 that came without a continuation (accepted, the text, the chosen
    // index, the element chosen in a list); false when the kind is not the friends'.
    virtual bool Respuesta_Amigos(int /*tipo*/, bool /*aceptada*/, const char* /*texto*/, int /*eleccion*/,
                                  TElementoGPS* /*elegido*/) {
        return false;
    }
    // The friends' photo view (modes 1-3); false when it cannot be shown.
    virtual bool Muestra_Fotos_Amigos(int /*modo*/) { return false; }
    // The friends list is connected.
    virtual bool AmigosListos() const { return false; }
    // Shares the file with the friends; false with the error text (left empty when no service runs).
    virtual bool CompartirFichero(const TStringNomFitx& /*fichero*/, DString& /*error*/) { return false; }
    // Uploads the element to the web provider the share text names (the viewer's web account client made on
    // first use and kept); whether the upload was posted, the user having been told of any failure. False
    // without the service.
    virtual bool PublicaElemento(TElementoGPS* /*elemento*/, const char* /*texto*/) { return false; }
};

// The friends service of the running program, for the code that reaches the viewer only in its device form
// (the engine's timer beat, the answers of the application's pages). Whoever hands the viewer its service
// (TVisor_Orvandal_Comun::SetServicioAmigos) registers it here too, and registers null before it goes; null
// until then: the friends commands and the friends' data tree then tell the user kSinServicioAmigos, the
// timer beat and the pages' answers do nothing.
TServicioAmigosVisor* ServicioAmigosRegistrado();
void SetServicioAmigosRegistrado(TServicioAmigosVisor* servicio);
constexpr const char* kSinServicioAmigos = "The friends service is not running";

// The road route calculation of the live position runs above the viewer (the routing update of engine/gps
// owns the routing thread). The query answers true with the calculation's percentage while one is asked for
// or running, false otherwise; user-interface thread. Until one is set (null unregisters) no calculation
// counts as running.
using TConsultaCalculoRuta = bool (*)(float& porcentaje);
void SetConsultaCalculoRuta(TConsultaCalculoRuta consulta);
TConsultaCalculoRuta ConsultaCalculoRuta();

// The voice pack check that engine/routing registers at its start (RegistraHooksRouting): it brings the
// current voice folder in step with the language and voice and answers whether it installed a pack. The
// device viewer runs it at its second start-up stage and after a language change; null until registered.
using TComprobacionVoz = bool (*)();
void SetComprobacionVoz(TComprobacionVoz comprobacion);
TComprobacionVoz ComprobacionVoz();
