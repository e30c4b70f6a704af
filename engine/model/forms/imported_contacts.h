// TManagerPhoneList and TContactoTel: the people the user can invite as friends of the friends service,
// imported from the user's account on the social network. The viewer fills the list from the friend
// list the social-network login returns, shows it as a check list with the contacts' pictures and turns
// the ticked contacts into new-friend entries (TInvitacionAmigo); the friends-service client sends the list in
// its "ExternalFriends" request and stores the friend ids the service reports. Only the downloaded
// pictures reach the disk, in the temporary folder.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/image_url.h"
#include "model/elements/element_lifetime.h"

class TItemXML;

// One invitation the viewer sends to the friends service.
struct TInvitacionAmigo {
    DString id;     // the contact's social-network id
    DString nombre; // its name
    int32_t entero1 = 0;
    int32_t entero2 = 0;
    int32_t estado = 10; // a new invitation
    DString mensaje;
    int32_t entero3 = 0;
};

// One imported contact, a child of the list (which owns it). Its visible flag is its tick in the check
// list, cleared at creation. User-interface thread; its picture downloads on the download thread.
class TContactoTel : public TElementoGPS {
public:
    explicit TContactoTel(TElementoGPS* lista);

    // Reads one entry "name|id": the name before the first "|", the id after it. An entry shorter than
    // three characters, without "|" or beginning with it gives an empty name and id.
    using TElementoGPS::Lee;
    void Lee(const DString& entrada);
    // The address of the picture on the social network's picture host: "/" id "/picture", where an id
    // "fb/<n>/..." gives <n>. Empty without an id.
    static void Direccion_Foto(const DString& id, DString& direccion);
    // The name the downloaded picture is stored under in the temporary folder: the id without a leading
    // "+" and with ".jpg" appended, each separator, control character or other unsafe byte replaced by
    // "_" and ".." broken, so that no id can name a file outside that folder.
    static void Nombre_Fichero_Foto(const DString& id, DString& nombre);
    // The whole address fetched: the picture host (setting "GPRS"/"Social_Picture_Host") followed by the
    // picture address, the id part percent-encoded. Empty without a picture address.
    void URL_Foto(DString& url) const;

    bool Retorna_Descripcion_Listas(DString& /*texto*/, bool /*bandera*/) override { return false; }
    // The downloaded picture once it has arrived (its download started on the first call), else the
    // list's default icon.
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool IsFile() const override { return true; }

    DString id;                      // the contact's social-network id
    DString direccion_foto;          // the picture's path on the picture host
    std::unique_ptr<TDibIGurl> foto; // created on first use
    int32_t id_amigo = -1;           // the friends-service id, once the service reports one

private:
    // The picture's download finished: the list repaints the contact.
    static void Fin_Descarga(TFuncEventArgs* args);
};

// The list of imported contacts (a singleton: created on first use, deleted with the other singletons
// at engine shutdown). User-interface thread only.
class TManagerPhoneList : public TElementoGPS_Singleton {
public:
    ~TManagerPhoneList() override;

    // Replaces the contacts by those of the text ("name|id" entries separated by ";", a ";" inside
    // double quotes not splitting), sorted by name; a text without entries keeps the contacts. The list
    // when it holds a contact, else null.
    static TManagerPhoneList* Carga(const DString& texto);
    // The list when it holds a contact, else null.
    static TManagerPhoneList* getI();
    // Appends an entry per ticked contact, in list order; true when the vector is not empty afterwards.
    bool Anyade_Marcados(VectorS<TInvitacionAmigo>& nuevos) const;
    // Writes the contacts into the "ExternalFriends" request node: item "type" "facebook", then per
    // contact a child "exFriend" with the items "name" and "facebook" (the id). Nothing without contacts.
    void GravaXML(TItemXML& nodo) const;
    // Stores the friend ids the service reported: "index-id" items separated by ","; an index without a
    // contact or an id of 0 or less is ignored.
    void Lee_Encontrados(const DString& texto);

    // Deletes every contact.
    void Vacia() override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return contactos.Count(); }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;

    TDibIG* icono_defecto = nullptr; // the friends list's default picture, set by the viewer; not owned
    VectorP<TContactoTel> contactos{100, 100, true};

private:
    TManagerPhoneList() = default;
    static TManagerPhoneList* athis_;
};
