// TManagerCita: the form through which the user composes a message of the friends service that is more
// than chat: an appointment (where, when, with whom, what) or a shared expense (amount, receipt photo,
// who paid, how it is split, what). The viewer's friends commands prepare it and open the property page
// on it; on acceptance the viewer has it compose the message texts and sends them. Nothing of it is
// stored; each opening command prepares it afresh.
#pragma once

#include <memory>

#include "base/dstring.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "graphics/image_format.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_values.h"
#include "model/dataset/geocode_place.h"

class TAccesoAmigos;
class TMensajeAmigoBase;

// The one form (a singleton: created on first use, deleted with the other singletons at engine
// shutdown). Its parent is the friends list, which it never owns. User-interface thread only.
class TManagerCita : public TElementoGPS_Singleton {
public:
    // Type code of the form.
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(69);
    // Kinds of message (ETypeMsgFr) the form composes.
    static constexpr int kCita = 3;
    static constexpr int kGasto = 5;
    // Split modes.
    static constexpr int kRepartoEquitativo = 0;
    static constexpr int kRepartoNoEquitativo = 1;
    static constexpr int kPrestamo = 2;
    // A photo larger than this on a side is halved until it fits.
    static constexpr int kLadoMaximoFoto = 1000;

    ~TManagerCita() override;

    static TManagerCita* getI();
    // Resets the form for a message to the friend (may be null), prefilled from a received expense
    // message when one is given (may be null). The place is kept from the last use.
    void Prepara(TElementoGPS* amigos, TElementoGPS* amigo, TMensajeAmigoBase* mensaje);
    // Composes the message: true with the body and parameter texts, false with the error text.
    bool Genera_Mensaje(DString& cuerpo, DString& parametros, DString& error) const;
    // The first recipient that is not the user's own entry; null when none.
    TElementoGPS* Get_Destinatario() const;
    // The file of the current photo when it holds image data and has a name; null otherwise.
    const char* Get_Fichero_Foto() const;
    // The field of recipient i, registered when needed.
    static TEnumCampo Campo_Quien(int i);
    // The photo field ("CFriendsGasto::Foto"), where the image picker stores the picked file.
    static TEnumCampo Campo_Foto();

    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool PropiedadDeleteable(TEnumCampo campo) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int GetComandaCampo(TEnumCampo campo, DString& texto) override;

    // The form's state, set by the viewer and read by the pages and the tests.
    VectorP<TElementoGPS> destinatarios{5, 5, false}; // not owned; 0 is normally the user's own entry
    int tipo = kCita;
    TAccesoAmigos* amigos = nullptr; // the friends list; not owned
    TGeoCodeBase lugar;
    TTempsUTC tiempo;
    DString comentario;
    float importe = 0.0f;
    int id_respondido = 0; // the expense message being modified, 0 none
    int pagador = 0;       // index into destinatarios
    int reparto = kRepartoEquitativo;
    TDibIGformat foto_propia;
    TDibIG* foto = nullptr; // the photo shown and sent: foto_propia, a message's picture, or none

private:
    TManagerCita();
    // Which Who field the identifier is: its index, or -1.
    static int Indice_Quien(TEnumCampo campo, int limite);
    bool EsGasto() const { return tipo == kGasto; }

    static TManagerCita* athis_;
};
