// The friends list: its children, fields, menus, sorting, messages, chats and the requests it makes through
// the protocol object (friends_list.h).
#include "online/friends_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/program_log.h"
#include "graphics/app_icon.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/forms/symbol_lists.h"
#include "model/interfaces/system_numbers.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/mail_sending.h"
#include "settings/config.h"

using namespace campos_amigos;

namespace {

// The list built last. Current() reads it without a lock, and the atomic lets the destructor clear
// it only if it still names the list being destroyed.
std::atomic<TFriends*> g_actual{nullptr};
// Set by the first connected call of ObtenHijos_Adv, so the connection is logged once per program
// run however often the children are asked for.
std::atomic<bool> g_registroHecho{false};

constexpr const char* kStatusStrip = "FriendsStatus.png";
// The sending interval is kept between these seconds.
constexpr int kIntervaloMin = 2;
constexpr int kIntervaloMax = 60;
// A friend without a position sorts at this distance.
constexpr float kSinPosicionM = 40000000.0f;

double AhoraSegs() {
    TTemps64_UTC t;
    t.Set_Ahora();
    return t.segs;
}

} // namespace

TFriends::TFriends(TElementoGPS* padre, TPeticionesAmigos* protocolo)
    : TElementoGPS(OBJ_FRIENDS, padre), myself(this), servicio(this), protocolo(protocolo) {
    SetNombre(TStringNomFitx("{R89}"));
    // A second list takes this place from the first; the first then leaves it alone when it is
    // destroyed.
    g_actual = this;
}

TFriends::~TFriends() {
    TFriends* yo = this;
    // The exchange succeeds only while this list is the current one. A plain store of null would
    // also wipe out a newer list that had already replaced it.
    g_actual.compare_exchange_strong(yo, nullptr);
    // Every report slot points into this list.
    if (TZPosClient* c = Cliente()) {
        c->newMessage = nullptr;
        c->readMessage = nullptr;
        c->movedFriend = nullptr;
    }
    // From here on Cliente() gives null, so nothing reached through this list during the rest of
    // the teardown gets to the client.
    protocolo = nullptr;
    // Chats link messages: they go first, then the messages.
    friends.Vacia(true);
    groups.Vacia(true);
    myself.Vacia();
    servicio.Vacia();
    loading.reset();
    activity.reset();
    messages.Vacia(true);
    // Both are members, destroyed only after this body has ended, so their link to the parent list
    // is cut here.
    myself.SetPadre(nullptr);
    servicio.SetPadre(nullptr);
}

TFriends* TFriends::Current() {
    return g_actual.load();
}

// Null without a protocol object, so a non-null result also proves that protocolo is set. Methods
// below rely on that and use protocolo after testing only the client.
TZPosClient* TFriends::Cliente() const {
    return protocolo ? protocolo->Cliente() : nullptr;
}

// The client's id wins as soon as it is not 0; until then the remembered ownId is given, which may
// itself be 0 for unknown. Reading the client's data can take its lock, so callers that need
// cerrojo ask for the id first.
int32_t TFriends::OwnId() const {
    if (TZPosClient* c = Cliente()) {
        const int32_t id = c->MyData().mid;
        if (id != 0) return id;
    }
    return ownId.load();
}

// Takes a dying message or friend out of the report slots, so that the timer step doesn't pick up
// a dead pointer. Each slot is cleared only if it holds that very object; a report about another
// one stays. Either argument may be null.
void TFriends::OlvidaEnRanuras(const TFrMessage* mensaje, const TFriend* amigo) {
    TZPosClient* c = Cliente();
    if (!c) return;
    if (mensaje) {
        TFrMessage* esperado = const_cast<TFrMessage*>(mensaje);
        c->newMessage.compare_exchange_strong(esperado, nullptr);
        // A failed exchange overwrites esperado with the slot's actual content, so it is loaded
        // again before the second slot is tried.
        esperado = const_cast<TFrMessage*>(mensaje);
        c->readMessage.compare_exchange_strong(esperado, nullptr);
    }
    if (amigo) {
        TFriend* esperado = const_cast<TFriend*>(amigo);
        c->movedFriend.compare_exchange_strong(esperado, nullptr);
    }
}

// ---- Children, icon, menus ----

int TFriends::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    // Filled in before the connection test, so the caller gets the sort field even when the list
    // shows no friends.
    if (params) params->campo_orden = Config().Amigos_Ordenar.Campo;
    // Without a connection the only possible child is the loading row, and with no row the list is
    // left as it came.
    if (!connected) {
        if (loading) hijos.Inserta(loading.get());
        return hijos.Count();
    }
    // exchange gives back the previous value, so only the first caller sees false and writes the
    // log entry, even if two threads arrive together.
    if (!g_registroHecho.exchange(true)) RegistraComun("TFriends::ObtenHijos_Adv is_connect", true);
    const int tipo = params ? params->tipo : -1;
    TCriticalSectionZVKEntra l(&cerrojo);
    // Type -1 means no filter: the own entry comes first and then every friend. With a given type
    // only the matching friends are added and the own entry is left out.
    if (tipo == -1) hijos.Inserta(&myself);
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i) && (tipo == -1 || int(friends[i]->Tipo_Obj()) == tipo)) hijos.Inserta(friends[i]);
    return hijos.Count();
}

TDibIG* TFriends::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = 62;
    fichero = "";
    return nullptr;
}

int TFriends::GetComandaCampo(TEnumCampo campo, DString& texto) {
    return myself.GetComandaCampo(campo, texto);
}

bool TFriends::Get_Lista_Campo(IDCcoord* /*dc*/, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (campo != CAMPO_FOTO_PROPIA) return false;
    // The pack's icons, the first choice named as the friends' option page names it.
    TListasSimbolos::FillWaypointIconList(lista, false);
    // Either way index 0 ends up as the {L26} choice: an existing first entry is renamed,
    // otherwise an entry with value 0 is put in front.
    if (lista.Count() > 0 && lista.Existe(0))
        lista[0]->texto = "{L26}";
    else
        lista.Inserta(new TValCampo(0, "{L26}", nullptr), 0);
    return true;
}

TElementoGPS* TFriends::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    return campo == CAMPO_AMIGOS_ACTIVIDAD ? GetActivity() : nullptr;
}

bool TFriends::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (!elemento) return false;
    if (elemento == this || myself.Busca_Elemento_GPS(elemento)) return true;
    if (loading && elemento == loading.get()) return true;
    // The lock covers the friends, groups, activity and messages below, where the argument is
    // matched by address.
    TCriticalSectionZVKEntra l(&cerrojo);
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i) && friends[i]->Busca_Elemento_GPS(elemento)) return true;
    for (int i = 0; i < groups.Count(); ++i)
        if (groups.Existe(i) && groups[i] == elemento) return true;
    if (activity && (elemento == activity.get() || activity->items.Busca(static_cast<const TItemActv*>(elemento)) >= 0))
        return true;
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i) && messages[i] == elemento) return true;
    return false;
}

bool TFriends::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (!connected) return false;
    const int f = int(flags);
    // The minimal menu adds no command here yet still answers true, unlike the disconnected list,
    // which answers false.
    if (f == MENU_MINIMO) return true;
    if (f == MENU_REDUCIDO) {
        comandas << COMANDA_AMIGO_NUEVO << COMANDA_AMIGOS_DESCONECTAR;
        return true;
    }
    comandas << COMANDA_PROPIEDADES << COMANDA_AMIGO_NUEVO;
    TFriend::AddSortSubmenu(comandas);
    comandas << COMANDA_AMIGOS_BAJA << COMANDA_AMIGOS_DESCONECTAR << COMANDA_MENSAJE_SERVICIO;
    // Bit 0 of serverFlags gates the activity command here and the currency field in
    // Obten_Campos_Props, so both appear or vanish together.
    if (serverFlags & 1) comandas << COMANDA_ACTIVIDAD_AMIGOS;
    return true;
}

bool TFriends::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const {
    // Only an options text that contains "+sortby" is served here, with the sort commands as a
    // submenu named by menu; any other goes to the base class.
    if (opciones && std::strstr(opciones, "+sortby")) {
        auto* lista = new TVectorComandas();
        TFriend::AddSortSubmenu(*lista);
        comandas.Anyade_Popup(menu, lista);
        return true;
    }
    return TElementoGPS::SetMenuRaro(comandas, menu, opciones, flag);
}

// Sorts a temporary vector of the same pointers and then refills friends in the new order. The
// friends themselves are neither copied nor recreated, so pointers to them held elsewhere stay
// good.
void TFriends::SortBy(TEnumCampo campo, int sentido, const TPuntoCoord* punto) {
    TThreadBlockElem bloque(this, true, "TFriends::SortBy");
    TCriticalSectionZVKEntra l(&cerrojo);
    TVectorElementosGPS v(friends.Count() + 1, 10, false);
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i)) v.Inserta(friends[i]);
    TElementoGPS::Ordena_Por_Campo(v, campo, sentido, punto);
    // The false empties the container without deleting the friends, which v still points to and
    // which go back in just below.
    friends.Vacia(false);
    for (int i = 0; i < v.Count(); ++i)
        friends.Inserta(static_cast<TFriend*>(v[i]));
}

void TFriends::SortByConfig() {
    const int campo = Config().Amigos_Ordenar.Campo;
    // -1 stands for no configured order, and the friends keep the order they have.
    if (campo == -1) return;
    TPuntoCoord punto;
    Config().Amigos_Ordenar.Coords.AsTPuntoCoord(punto);
    TPuntoCoord centro;
    // With KindPos 0 the proximity centre replaces the configured coordinates, but only when there
    // is one; otherwise the configured point still serves as the origin for sorting by distance.
    if (Config().Amigos_Ordenar.KindPos == 0 && GetCoordProximityCenter(centro)) punto = centro;
    SortBy(TEnumCampo(campo), Config().Amigos_Ordenar.Sentido, &punto);
}

// Friends go before messages because their chats link the messages held here. Groups and activity
// are not touched; only the destructor removes those.
void TFriends::Vacia() {
    TCriticalSectionZVKEntra l(&cerrojo);
    friends.Vacia(true);
    myself.Vacia();
    servicio.Vacia();
    messages.Vacia(true);
    lastMsgCounter = 0;
    loading.reset();
}

// ---- Fields ----

bool TFriends::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    TZPosClient* c = Cliente();
    // One copy of the client's data serves the whole call. Without a client it is a default
    // object, so the own-data fields still answer true with its default values.
    const TZPosMyData datos = c ? c->MyData() : TZPosMyData();
    auto texto = [&](const char* t) {
        valor.SetString(t);
        return true;
    };
    auto numero = [&](double n) {
        valor.SetDouble(n);
        Prepara_String_Campo(campo, valor, params);
        return true;
    };
    switch (int(campo)) {
    case CAMPO_AMIGO_NOMBRE:
        return texto(datos.name.c_str());
    case CAMPO_AMIGO_CONTACTO:
        return texto(DString(Config().GPRS_Sending_Email).c_str());
    case CAMPO_AMIGO_DESCRIPCION:
        return texto(datos.descr.c_str());
    case CAMPO_AMIGO_ID:
        valor.SetInteger(datos.mid);
        valor.texto = "";
        valor.texto << datos.mid;
        return true;
    case CAMPO_FOTO_PROPIA: {
        int indice = -1;
        TStringNomFitx f;
        valor.bitmap = myself.GetIcon(indice, f);
        valor.SetString(datos.icon.c_str());
        return true;
    }
    case CAMPO_AMIGO_MONEDA:
        return texto(datos.currency.c_str());
    case CAMPO_AMIGOS_ESTADO:
        return texto(protocolo ? protocolo->StatusText().c_str() : "");
    case CAMPO_AMIGOS_SERVIDOR:
        return texto(DString(Config().GPRS_Friends_Sending_Host__).c_str());
    case CAMPO_AMIGOS_INTERVALO:
        return numero(int(Config().GPRS_Sending_Timing));
    case CAMPO_AMIGOS_CONFIGURADO:
        return numero(bool(Config().GPRS_Sending_Config_Ok) ? 1 : 0);
    case CAMPO_AMIGOS_TOTAL_MENSAJES:
        return numero(messages.Count());
    case CAMPO_AMIGOS_TOKEN_PUSH:
        return texto(DString(Config().GPRS_iOS_pushToken).c_str());
    case CAMPO_AMIGOS_TAMANYO_ICONO:
        valor.SetInteger(iconSize);
        valor.texto = "";
        valor.texto << iconSize;
        return true;
    case CAMPO_AMIGOS_TEL_INTERNACIONAL:
        return texto(datos.intTel.c_str());
    default:
        break;
    }
    // A result of 0 from BitAviso means the field is no notice. A notice reads as 1 only when its
    // own bit and kAvisosActivos are both present in the mask; with the general switch off it
    // reads 0 although its own bit stays stored.
    if (const int32_t bit = BitAviso(campo)) {
        const int32_t mask = c ? int32_t(c->maskNotify) : 0;
        valor.SetInteger((mask & bit) && (mask & TFriend::kAvisosActivos) ? 1 : 0);
        return true;
    }
    return false;
}

void TFriends::Obten_Campos_Props(TCampos& campos) {
    for (TEnumCampo c : {CAMPO_AMIGO_CONTACTO, CAMPO_AMIGO_NOMBRE, CAMPO_AMIGO_DESCRIPCION, CAMPO_FOTO_PROPIA,
                         CAMPO_AMIGOS_INTERVALO, CAMPO_AMIGOS_AL_ARRANCAR, CAMPO_AMIGOS_FACEBOOK, CAMPO_AVISOS})
        campos.Anyade(c);
    if (serverFlags & 1) campos.Anyade(CAMPO_AMIGO_MONEDA);
}

int TFriends::Campo_Global_Editable(TEnumCampo campo) const {
    switch (int(campo)) {
    case CAMPO_AMIGOS_INTERVALO:
    case CAMPO_FOTO_PROPIA:
    case CAMPO_AMIGO_NOMBRE:
    case CAMPO_AMIGO_DESCRIPCION:
    case CAMPO_AMIGOS_TEL_INTERNACIONAL:
    case CAMPO_AMIGOS_AL_ARRANCAR:
    case CAMPO_AMIGOS_TAMANYO_ICONO:
    case CAMPO_AMIGO_MONEDA:
    case CAMPO_AVISOS:
    case CAMPO_AVISOS_2:
        return 1;
    default:
        break;
    }
    // The single notices can be edited only while kAvisosActivos is set in the mask, and not at
    // all without a client. CAMPO_AVISOS itself stays editable above.
    if (campo >= CAMPO_AVISO_CONECTA && campo <= CAMPO_AVISO_ESTADO) {
        TZPosClient* c = Cliente();
        return c && (c->maskNotify & TFriend::kAvisosActivos) != 0;
    }
    if (Magnitud_Campo(campo) == static_cast<TEnumTipoMagnitudes>(26) && GetCommandCampoReg(campo) == 3209) return 1;
    return 0;
}

bool TFriends::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    TZPosClient* c = Cliente();
    auto sinCliente = [&]() {
        error = kErrorSinProtocolo;
        return false;
    };
    switch (int(campo)) {
    case CAMPO_AMIGOS_INTERVALO:
        // Out-of-range input is pulled to the nearest limit and not refused: 1 becomes 2, 90
        // becomes 60, and 15 stays 15.
        Config().GPRS_Sending_Timing = std::clamp(valor.AsInteger(), kIntervaloMin, kIntervaloMax);
        return true;
    case CAMPO_AMIGOS_TAMANYO_ICONO:
        iconSize = valor.AsInteger();
        return false;
    case CAMPO_AMIGOS_AL_ARRANCAR:
        Config().GPRS_ActivateFriends_at_Start = valor.AsDouble() != 0.0;
        return true;
    case CAMPO_AMIGO_NOMBRE:
    case CAMPO_AMIGO_DESCRIPCION:
    case CAMPO_AMIGOS_TEL_INTERNACIONAL:
    case CAMPO_AMIGOS_FACEBOOK:
    case CAMPO_AMIGO_MONEDA: {
        if (!c) return sinCliente();
        TZPosMyData datos = c->MyData();
        // CommitMyData takes no data as argument, so the new value has to be in the client before
        // the call. The earlier copy is kept to put everything back when the commit fails, and the
        // local data then doesn't show a value that was not accepted.
        const TZPosMyData antes = datos;
        DString* destino = campo == CAMPO_AMIGO_NOMBRE               ? &datos.name
                           : campo == CAMPO_AMIGO_DESCRIPCION        ? &datos.descr
                           : campo == CAMPO_AMIGOS_TEL_INTERNACIONAL ? &datos.intTel
                           : campo == CAMPO_AMIGOS_FACEBOOK          ? &datos.facebook
                                                                     : &datos.currency;
        *destino = valor.texto.c_str();
        c->SetMyData(datos);
        if (protocolo->CommitMyData(error)) return true;
        c->SetMyData(antes);
        return false;
    }
    case CAMPO_FOTO_PROPIA: {
        if (!c) return sinCliente();
        const TStringNomFitx fichero(valor.texto.c_str());
        bool ok;
        // A non-empty text that is no http address is taken as a local picture file and goes
        // through CommitMyIcon. An empty text or an address is just stored as the icon and
        // committed like the other own data.
        if (!valor.texto.IsEmpty() && !fichero.Es_URL_http()) {
            ok = protocolo->CommitMyIcon(fichero, error);
        } else {
            TZPosMyData datos = c->MyData();
            const TZPosMyData antes = datos;
            datos.icon = valor.texto.c_str();
            c->SetMyData(datos);
            ok = protocolo->CommitMyData(error);
            if (!ok) c->SetMyData(antes);
        }
        // The icon is read back from the client and not from valor, because after a picture file
        // was committed valor holds a local path. The old picture is dropped so that it is not
        // shown for the new icon.
        if (ok) {
            myself.DropPicture();
            myself.icon = c->MyData().icon.c_str();
        }
        return ok;
    }
    default:
        break;
    }
    if (const int32_t bit = BitAviso(campo)) {
        if (!c) return sinCliente();
        const int32_t antes = c->maskNotify;
        // With a mask of 5, switching off bit 4 gives 5 & ~4 = 1, which is committed; switching on
        // bit 4 gives 5 again, and the call ends well without a request.
        const int32_t nuevo = valor.AsDouble() != 0.0 ? (antes | bit) : (antes & ~bit);
        if (nuevo == antes) return true;
        c->maskNotify = nuevo;
        if (protocolo->CommitMyData(error)) return true;
        c->maskNotify = antes;
        return false;
    }
    return false;
}

// ---- Friends access ----

TElementoGPS* TFriends::AmigoPropio() const {
    // Null while the own id is unknown, so callers don't get an own entry without identity.
    return OwnId() != 0 ? const_cast<TFriendMyself*>(&myself) : nullptr;
}

TElementoGPS* TFriends::Amigo(int indice) const {
    return friends.Existe(indice) ? friends[indice] : nullptr;
}

// -1 means the element is neither the own entry nor in friends; groups are not searched. The own
// entry gives 0 while its id is unknown.
int TFriends::IdAmigo(const TElementoGPS* amigo) const {
    if (amigo == &myself) return OwnId();
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i) && friends[i] == amigo) return friends[i]->mid;
    return -1;
}

TFriend* TFriends::FindFriend(int32_t id) {
    TThreadBlockElem bloque(this, false, "TFriends::FindFriend");
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i) && friends[i]->mid == id) return friends[i];
    // The own id is tried after the friends and returns the own entry, updating its mid on the
    // way. The test for 0 keeps an unknown own id from matching.
    if (id != 0 && id == OwnId()) {
        myself.mid = id;
        return &myself;
    }
    return nullptr;
}

// Messages made by FindOrCreateMessage carry idmsg 0 at first, so 0 doesn't single out one
// message; those are told apart by localId. No lock is taken here.
TFrMessage* TFriends::FindMessage(int32_t idmsg) {
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i) && messages[i]->idmsg == idmsg) return messages[i];
    return nullptr;
}

TFrMessage* TFriends::FindOrCreateMessage(int32_t localId, const char* texto, int32_t tipo, int32_t para) {
    const int32_t propio = OwnId(); // the client's lock is never taken inside the list's
    // Held over both the search and the insertion, so two threads asking for the same localId
    // can't each create a message. When one exists it is returned as it is, and texto, tipo and
    // para are ignored.
    TCriticalSectionZVKEntra l(&cerrojo);
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i) && messages[i]->localId == localId) return messages[i];
    TFrMessage* m = TFrMessage::Crea(this, tipo);
    m->localId = localId;
    m->idmsg = 0;
    m->status = TFrMessage::kEstadoCreado;
    m->text = texto ? texto : "";
    m->from = propio;
    m->to = para;
    m->mine = true;
    messages.Inserta(m);
    return m;
}

// Gives an index into messages, valid only until that list changes, or -1 for a null name or no
// match. The names must agree byte for byte, including case.
int TFriends::FindMessageByFile(const char* fichero) const {
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i) && fichero && std::strcmp(messages[i]->fileLocal.c_str(), fichero) == 0) return i;
    return -1;
}

TFrMessage* TFriends::SendMessage(int32_t para, const char* texto, int32_t tipo, const TStringNomFitx* fichero,
                                  DString& error, TFrMessage* existente, const char* parametros) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return nullptr;
    }
    // With an existing message its own text, kind and recipient are kept, and para, texto and tipo
    // are not used: only the status, the parameters and, if given, the file change. A new message
    // takes its local number from the protocol.
    TFrMessage* m = existente;
    if (!m) {
        m = FindOrCreateMessage(protocolo->NuevoNumeroMensaje(), texto, tipo, para);
        m->tCreat.Set_Ahora();
        m->tServ = m->tCreat;
    }
    m->status = 50;
    m->xtra = parametros ? parametros : "";
    if (fichero) m->fileLocal = *fichero;
    // An upload is asked for when the message has a local file, including one kept from an earlier
    // attempt, and also for anything addressed to the service, with or without a file.
    const bool subir = m->fileLocal.strlen() > 0 || m->to == kIdServicio;
    // Null reports a failed request, but this method doesn't take the message out of messages
    // again.
    return protocolo->SendMessage(m, subir, error) ? m : nullptr;
}

// Detaches a message from every chat that shows it.
static void DesligaDeChats(TFriends& lista, TFrMessage* m, TFriend& propio) {
    // Chat() may be null because a chat is made on demand by GetChat(); such a friend has nothing
    // to detach, and no chat is created here.
    auto desliga = [m](TFriend* f) {
        if (f && f->Chat()) f->Chat()->RemoveMessage(m);
    };
    for (int i = 0; i < lista.friends.Count(); ++i)
        if (lista.friends.Existe(i)) desliga(lista.friends[i]);
    for (int i = 0; i < lista.groups.Count(); ++i)
        if (lista.groups.Existe(i)) desliga(lista.groups[i]);
    desliga(&propio);
    desliga(lista.GetServiceFriend());
}

bool TFriends::DeleteMessages(TFriend* amigo, DString& error) {
    if (!amigo) return false;
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    // The server side goes first: if it refuses, the local messages stay as they were. The list's
    // lock is taken only afterwards, so it is not held during the request.
    if (!protocolo->DeleteMessages(amigo->mid, error)) return false;
    TCriticalSectionZVKEntra l(&cerrojo);
    if (amigo->Chat()) amigo->Chat()->Vacia();
    // Runs backwards because Elimina shortens the list; going forwards would skip the message that
    // moves into the freed place.
    for (int i = messages.Count() - 1; i >= 0; --i) {
        if (!messages.Existe(i) || !messages[i]->BelongsTo(amigo->mid)) continue;
        // The friend's own chat is already empty, but the same message may be linked in another
        // chat, such as a group's. It must leave them all before it is removed, or they would keep
        // a dead pointer.
        DesligaDeChats(*this, messages[i], myself);
        messages.Elimina(i);
    }
    return true;
}

bool TFriends::DeleteMessage(TFrMessage* mensaje, DString& error) {
    if (!mensaje) return false;
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    if (!protocolo->DeleteMessage(mensaje->idmsg, error)) return false;
    TCriticalSectionZVKEntra l(&cerrojo);
    // Chats only link messages, so every link goes before the list gives the message up.
    DesligaDeChats(*this, mensaje, myself);
    messages.Remove(mensaje);
    return true;
}

bool TFriends::CreateNewFriends(VectorP<TNewFriend>& nuevos, DString& error) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    if (!protocolo->CreateNewFriend(nuevos, error)) return false;
    // The refresh has to come before the lookup, since FindFriend finds a new friend only once the
    // list holds it. Entries with mid 0 are skipped and keep their amigo as it was.
    protocolo->RefreshFriends();
    for (int i = 0; i < nuevos.Count(); ++i)
        if (nuevos.Existe(i) && nuevos[i]->mid != 0) nuevos[i]->amigo = FindFriend(nuevos[i]->mid);
    SortByConfig();
    return true;
}

bool TFriends::RemoveFriend(TFriend* amigo, DString& error) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    if (!protocolo->RemoveFriend(amigo, error)) return false;
    protocolo->RefreshFriends();
    SortByConfig();
    // Deletes every friend marked missing, so the caller must not use amigo after a successful
    // return.
    PurgeRemovedFriends();
    return true;
}

void TFriends::PurgeRemovedFriends() {
    TCriticalSectionZVKEntra l(&cerrojo);
    for (int i = friends.Count() - 1; i >= 0; --i) {
        if (!friends.Existe(i) || !friends[i]->missing) continue;
        TFriend* f = friends[i];
        friends.Extrae(i);
        // Done before the friend is deleted, since the movedFriend slot may still name it.
        OlvidaEnRanuras(nullptr, f);
        // Its chat links messages the list keeps deleting: it lets them go now.
        if (f->Chat()) {
            f->Chat()->messages.Vacia(false);
            f->Chat()->expenses.gastos.Vacia(false);
        }
        // When GarbageDelete accepts the friend, its deletion is no longer this method's business;
        // only when it declines is the friend deleted here.
        if (!GarbageDelete(f)) delete f;
    }
}

void TFriends::LinkChatMessages(TFriend* amigo) {
    if (!amigo || !amigo->Chat()) return;
    TFriendChat* chat = amigo->Chat();
    const int32_t propio = OwnId(); // the client's lock is never taken inside the list's
    TCriticalSectionZVKEntra l(&cerrojo);
    // The chat is rebuilt from nothing on each call, so calling it again doesn't double the
    // messages. It does nothing for a friend without a chat.
    chat->Vacia();
    const bool grupo = amigo->IsGroup();
    for (int i = 0; i < messages.Count(); ++i) {
        if (!messages.Existe(i)) continue;
        TFrMessage* m = messages[i];
        const bool mio = m->from == propio;
        // With own id 7 and friend 12, messages 7 to 12 and 12 to 7 belong, while 12 to 9 does
        // not. For a group 30 anything sent to 30 belongs, whoever sent it.
        const bool pertenece = (mio && m->to == amigo->mid) || (m->from == amigo->mid && m->to == propio) ||
                               (grupo && m->to == amigo->mid);
        if (!pertenece) continue;
        m->inGroup = grupo;
        chat->AddMessage(m);
        if (mio) m->mine = true;
    }
    // Runs once after the loop, when the chat has received all its messages, so versions of an
    // expense can be linked whatever their order in the list.
    chat->expenses.LinkVersions();
}

void TFriends::RefreshChats(int32_t id) {
    // A positive id refreshes that one friend and makes the chat if needed. Any other value
    // refreshes only the friends whose chat already exists. EndLoading comes last, when the
    // messages are linked.
    if (id > 0) {
        if (TFriend* f = FindFriend(id)) {
            if (!f->Chat()) f->GetChat();
            LinkChatMessages(f);
            if (f->Chat()) f->Chat()->EndLoading();
        }
        return;
    }
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i) && friends[i]->Chat()) {
            LinkChatMessages(friends[i]);
            friends[i]->Chat()->EndLoading();
        }
}

int TFriends::CountUnreadMessages() {
    const int32_t propio = OwnId(); // the client's lock is never taken inside the list's
    TCriticalSectionZVKEntra l(&cerrojo);
    int n = 0;
    for (int i = 0; i < messages.Count(); ++i) {
        if (!messages.Existe(i)) continue;
        const TFrMessage* m = messages[i];
        // A message whose pending status is already read no longer counts, even if status has not
        // caught up. Only messages addressed to the own id count, so one sent to a group's id is
        // left out.
        if (m->status < TFrMessage::kEstadoLeido && m->statusPending < TFrMessage::kEstadoLeido && m->from != propio &&
            m->to == propio)
            ++n;
    }
    return n;
}

int TFriends::CountRecentFriends() {
    const double ahora = AhoraSegs();
    int n = 0;
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i) && ahora - friends[i]->time < 300.0) ++n;
    return n;
}

void TFriends::UpdateBadge() {
    TAppIcon::GetThis().SetBadgeNumber(CountUnreadMessages());
}

void TFriends::MarkAllRead() {
    for (int i = 0; i < friends.Count(); ++i)
        if (friends.Existe(i)) friends[i]->RequestUnread(3);
}

bool TFriends::Unregister(int tipo, DString& error) {
    // With tipo 0 or below no request is made and only the local account settings and the badge
    // are cleared. With a positive tipo the server must agree first; on failure the settings stay.
    if (tipo > 0) {
        if (!protocolo) {
            error = kErrorSinProtocolo;
            return false;
        }
        if (!protocolo->Unregister(tipo, error)) return false;
    }
    Config().GPRS_Sending_Email = "";
    Config().GPRS_Sending_Config_Ok = false;
    TAppIcon::GetThis().SetBadgeNumber(0);
    return true;
}

void TFriends::Disconnect() {
    // Cleared first, so that ObtenHijos_Adv stops offering friends before Vacia deletes them.
    connected = false;
    Vacia();
    if (protocolo) protocolo->Desconecta();
    loading.reset();
}

bool TFriends::ShareFile(const TStringNomFitx& fichero, DString& error) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    if (!protocolo->ShareFile(fichero, error)) return false;
    // Counted only after the protocol accepted the file; the notice then tells the views that the
    // own entry changed.
    ++myself.nFiles;
    Post_DatosModificados(&myself, static_cast<EFlgaDatosModificados>(0));
    return true;
}

bool TFriends::DeleteSharedFile(const DString& url, DString& error) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    if (!protocolo->ShareFileDelete(url, error)) return false;
    myself.RemoveSharedFile(url.c_str());
    Post_DatosModificados(&myself, static_cast<EFlgaDatosModificados>(0));
    return true;
}

bool TFriends::SetPhone(const DString& telefono, DString& error) {
    TZPosClient* c = Cliente();
    if (!c) {
        error = kErrorSinProtocolo;
        return false;
    }
    TZPosMyData datos = c->MyData();
    const TZPosMyData antes = datos;
    datos.intTel = telefono.c_str();
    // Same scheme as the own-data fields: set, commit, and put the earlier data back if the commit
    // fails.
    c->SetMyData(datos);
    if (protocolo->CommitMyData(error)) return true;
    c->SetMyData(antes);
    return false;
}

bool TFriends::CreateInvitation(const DString& identidades, DString& error, DString& mensaje) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    int tipo = 0;
    DString texto1, texto2;
    if (!protocolo->CreateInvitation(identidades, tipo, texto1, texto2, mensaje, error)) return false;
    if (tipo == 2)
        return EnviaMail_MAPI(nullptr, nullptr, identidades.c_str(), texto2.c_str(), texto1.c_str(), nullptr, error,
                              true);
    // Here a true return comes with text in error: it is the invitation text for the user, not a
    // failure. Callers must judge by the return value and not by whether error is empty.
    error = "{H841}\r\n\r\n";
    error << texto1.c_str();
    return true;
}

void TFriends::OnLoginError(const DString& error, int codigo, DString& reintento) {
    if (loading) {
        loading->SetNombre(TStringNomFitx(error.c_str()));
        loading->failed = true;
        Post_DatosModificados(loading.get(), static_cast<EFlgaDatosModificados>(0));
    }
    // Only these codes mark the account as not configured, saved at once, and ask for a retry:
    // code 5 gives "FriendsRetry 5". For other codes reintento is left as the caller passed it.
    if (codigo == 3 || codigo == 5 || codigo == 6) {
        Config().GPRS_Sending_Config_Ok = false;
        Config().Flush();
        reintento = "FriendsRetry ";
        reintento << codigo;
    }
}

void TFriends::ResetLoading() {
    // An existing row is reused and only reset, so pointers already handed out by ObtenHijos_Adv
    // stay valid.
    if (!loading) loading = std::make_unique<TFriendLoading>(this);
    loading->SetNombre(TStringNomFitx("{H784}"));
    loading->monitor = nullptr;
    loading->failed = false;
}

void TFriends::SetLoadingMonitor(TMonitorProc* monitor) {
    // Ignored without a loading row. ResetLoading clears the monitor, so it has to be called
    // before this and not after.
    if (loading) loading->monitor = monitor;
}

TFriendsActivity* TFriends::GetActivity() {
    // Made on first request and then kept, through Vacia and Disconnect too, until the list is
    // destroyed.
    if (!activity) activity = std::make_unique<TFriendsActivity>(this);
    return activity.get();
}

TFriend* TFriends::GetServiceFriend() {
    // Set on every call, so the returned entry carries the service's id whatever happened to it
    // before. It is a member of the list and must not be deleted by the caller.
    servicio.mid = kIdServicio;
    return &servicio;
}

bool TFriends::CommitFriendsChanges(DString& error) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    return protocolo->CommitFriendsChanges(error);
}

bool TFriends::GetMessages(int32_t id, int nmax, DString& error) {
    if (!protocolo) {
        error = kErrorSinProtocolo;
        return false;
    }
    return protocolo->GetMessages(id, nmax, error);
}

TDibIG* TFriends::GetStatusStrip() {
    // A failed load is remembered too, so a missing picture is not looked for again on each
    // request.
    if (statusStrip || statusStripFailed) return statusStrip;
    statusStrip = CacheBMP::GetInternalDib(kStatusStrip);
    if (!statusStrip) statusStripFailed = true;
    // Its cells are laid over pictures: the picture is stored without alpha, its bottom-right colour being
    // the clear one (which the cache finds by itself only for pictures as narrow as an icon).
    if (statusStrip && !statusStrip->Tiene_Alphas()) statusStrip->Crea_Alphas_RightBottom(statusStrip->Width());
    return statusStrip;
}

TDibIG* TFriends::GetStatusIcon() {
    if (statusIcon) return statusIcon.get();
    TDibIG* tira = GetStatusStrip();
    if (!tira) return nullptr;
    // The height of a DIB can be negative, depending on its row order, hence the absolute value.
    // The cells are square: a strip 16 high gives the first 16 by 16 cell.
    const int lado = std::abs(tira->Height());
    auto icono = std::make_unique<TDibIG>();
    // A cut of a copy keeps the cell's transparency, which a copy of its colours would lose.
    if (lado <= 0 || !icono->Asigna(*tira) || !icono->CropToRect(TRectIG(0, 0, lado, lado))) return nullptr;
    icono->nombre = "dibStatus0";
    // Stored only once the cut has succeeded; after a failure statusIcon stays empty and the next
    // call tries again.
    statusIcon = std::move(icono);
    return statusIcon.get();
}
