// What the map viewer asks of the layers above it: the application's pages (property and list pages),
// the friends service, the state of the road route calculation, the voice pack check, and the hooks of its
// commands (TServiciosVisor). The application, engine/gps, engine/routing and engine/online implement these and
// hand them to the viewer (TVisor_Orvandal_Comun::SetFrontEnd, SetServicioAmigos, the Set functions here)
// when they start; viewer.h includes this file.
#pragma once

#include <cstdint>
#include <string>

#include "base/dstring.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TMonitorProc;
class TPuntoCoord;
class TRuta;
class TStringNomFitx;
class TVisor_Orvandal_Comun;

// The hooks of the common viewer's commands: one for the process, each filled by the folder above that does
// the work (engine/gps: gps_hooks.cpp; engine/online: online_hooks.cpp, engine_stages_online.cpp) and emptied
// again with null; what answers until then is said at each. TVisor_Orvandal_Comun derives from this class, so
// they are reached as TVisor_Orvandal_Comun::SetPasosPosicionViva and so on. Set on the user-interface thread
// (or at library load); the functions are defined beside the viewer's code that calls them.
class TServiciosVisor {
public:
    // ---- The live position path (viewer_live.cpp) ----
    // The fix processing steps that belong to the automatic maps, the proximity alerts and the routing.
    // Their subsystem registers them (SetPasosPosicionViva); until then each step does nothing.
    class TPasosPosicionViva {
    public:
        virtual ~TPasosPosicionViva() = default;
        // Automatic maps at the follow position (first processing of a fix only).
        virtual void Automapas_Posicion(const TPuntoCoord& posicion, bool sin_verificar_visible) = 0;
        // The proximity update: several waypoints (multiple) or the single-waypoint alert.
        virtual void Proximidad(const TPuntoCoord& fix, TElementoGPS* movil, bool multiple) = 0;
        // The routing update of the mobile, the last step of every processed fix.
        virtual void Actu_Thread_Routing(TElementoGPS* movil) = 0;
        // The road route of the mobile's navigated route (a start point at the position and the
        // destination as its last point) is searched off the user-interface thread from the position and
        // handed over at a later fix. False when no road routing is registered (the default).
        virtual bool Calcula_Ruta_Movil(TElementoGPS* /*movil*/, TElementoGPS* /*ruta*/) { return false; }
        // The night view was switched: the turn symbols of the calculated road routes follow it. Nothing
        // by default.
        virtual void Simbolos_Dia_Noche() {}
        // Everything was closed: a road route calculation in flight is cancelled. Nothing by default.
        virtual void Para_Calculos_Ruta() {}
        // A navigation stopped: the road route calculation in flight (not the detailing) is cancelled.
        // Nothing by default.
        virtual void Cancela_Calculo_Ruta() {}
        // The detailed-route thread (made on first need) lays the route's legs on the roads one by one; false
        // when the route has no on-road legs left to detail or the thread is busy. False by default.
        virtual bool Inicia_Detallado(TRuta& /*ruta*/) { return false; }
        // The detailed-route thread's work is cancelled and waited for; nothing without the thread.
        virtual void Para_Detallado() {}
        // An element is going away: the routing threads stop working on it. Nothing by default.
        virtual void Olvida_Elemento(const TElementoGPS* /*elemento*/) {}
    };
    // Not owned; null unregisters.
    static void SetPasosPosicionViva(TPasosPosicionViva* pasos);
    // The registered steps; null when none.
    static TPasosPosicionViva* PasosPosicionViva();

    // ---- The weather answer (sharing_downloads.cpp) ----
    // Reads a weather answer (TVisor_Orvandal_Comun::Lee_Respuesta_Tiempo).
    using TLectorTiempo = bool (*)(const std::string& respuesta);
    // Filled by engine/online (online_hooks.cpp); until then an answer is never read.
    static void SetLectorTiempo(TLectorTiempo lector);
    static TLectorTiempo LectorTiempo();

    // ---- Online requests (online_requests.cpp) ----
    // Whether the data set's remote-data element is still downloading (filled by engine/online; until then
    // nothing counts as downloading).
    using TConsultaDescarga = bool (*)(TElementoGPS* remoto);
    static void SetConsultaDescargaRemota(TConsultaDescarga consulta);
    static TConsultaDescarga ConsultaDescargaRemota();
    // The web account's login with the options (filled by engine/online; until then the login fails with
    // TVisor_Orvandal_Comun::kErrorSinCuentaWeb).
    using TLoginCuenta = bool (*)(TVisor_Orvandal_Comun& visor, const char* opciones, DString& error);
    static void SetLoginCuentaWeb(TLoginCuenta login);
    static TLoginCuenta LoginCuentaWeb();

    // ---- Broadcast channels (broadcast_channels.cpp) ----
    // Hands the channel text ("X611=" and the id, empty to clear) to the broadcast protocol (filled by
    // engine/online; until then the channel is only logged as not set).
    using TFijaCanal = void (*)(const char* canal);
    static void SetFijaCanalBroadcast(TFijaCanal fija);
    static TFijaCanal FijaCanalBroadcast();

    // ---- Friend notifications (friend_notifications.cpp) ----
    // The friends list as the notification needs it (engine/online fills it; until then a notification
    // tells the user kSinAmigosNotificacion).
    class TAmigosNotificacion {
    public:
        virtual ~TAmigosNotificacion() = default;
        // The friend's element, null when not in the list.
        virtual TElementoGPS* BuscaAmigo(int32_t id) = 0;
        virtual bool TienePosicion(TElementoGPS* amigo) = 0;
        virtual bool ChatAbierto(TElementoGPS* amigo) = 0;
        // Wakes the friends connection.
        virtual void Despierta() = 0;
        // Waits, bounded and cancellable, until the list holds the friend; false when it does not.
        virtual bool EsperaAmigo(int32_t id, TMonitorProc* monitor) = 0;
        // Opens the chat with the friend.
        virtual void AbreChat(TElementoGPS* amigo) = 0;
    };
    // Not owned; null unregisters.
    static void SetAmigosNotificacion(TAmigosNotificacion* amigos);
    static constexpr const char* kSinAmigosNotificacion =
        "A friend's notification cannot be shown: the friends service is not running";
};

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
