// The social-network link of the friends service: the client interface TFacebookClient, whose login,
// wall posts and invitations are not implemented in this program (each answers a fixed text) and which
// composes the public picture address of a profile, and TFacebookElem, the element the viewer keeps to
// show the client's state as a property page and to carry a wait window. The viewer's friends commands
// call them.
#pragma once

#include <memory>

#include "base/dstring.h"
#include "base/progress_monitor.h"
#include "model/elements/element.h"

class TDibIG;
class TFuncEvent;
class TProcesosLentos;

// The social-network client. No data of its own; a working client may override the operations.
class TFacebookClient {
public:
    virtual ~TFacebookClient() = default;

    // No user is connected: false, user id untouched.
    virtual bool IsConnected(DString& usuario);
    virtual bool Login(int tipo, DString& error);
    // False, error left empty, the continuation never fired.
    virtual bool GetFriends(DString& error, TFuncEvent* continuacion);
    virtual bool SendToMyWall(TDibIG* imagen, const DString& texto, DString& error);
    virtual bool SendToMyWall(DString& error);
    // identidades: comma-separated.
    virtual bool Invitaciones(const DString& identidades, const DString& mensaje, DString& error);
    // The public picture address of a profile: the picture host (setting "GPRS"/"Social_Picture_Host"), "/",
    // the id and "/picture". An id "fb/<id>/..." gives the address of <id>. False for an empty id, the
    // address untouched.
    static bool GetPictureUrl(const DString& id, DString& direccion);
    // Whether the login is offered (setting "General"/"FacebookConnect").
    static bool ConnectEnabled();
};

// The viewer's social-network element (made on first use, lives as long as the viewer). Its fields show
// the client's state; only the login field can be edited. User-interface thread.
class TFacebookElem : public TElementoGPS, public TFacebookClient {
public:
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(255);

    explicit TFacebookElem(TElementoGPS* viewer);
    ~TFacebookElem() override;

    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;

    // Opens the wait window with the message; EndWait closes it.
    void StartWait(const char* mensaje);
    void EndWait();

    TDibIG* icon = nullptr;                  // not owned: the friends status icon
    DString profileId;                       // the user's own social-network id as the friends service knows it
    DString pageText;                        // shown as the information field
    std::unique_ptr<TFacebookClient> client; // a working client; none in this program

private:
    std::unique_ptr<TProcesosLentos> espera;
    TMonitorProc monitorEspera;
};
