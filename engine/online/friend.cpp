// A friend and the user's own entry: fields, names, description line, menus, edits and the chat on
// demand (friend.h).
#include "online/friend.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "online/file_download.h"
#include "online/friend_chat.h"
#include "online/friends_client.h"
#include "online/friends_list.h"

using namespace campos_amigos;

namespace {

// Seconds since 1970 of now, UTC.
double Ahora() {
    TTemps64_UTC t;
    t.Set_Ahora();
    return t.segs;
}

// The short text of a span of seconds.
DString Corto(double segundos) {
    TDifTemps d;
    d.segs = segundos;
    DString texto;
    d.A_str_Corto(texto, 1);
    return texto;
}

// Colours of the balance: light green and light red.
constexpr TColorIG kVerdeClaro(128, 255, 128);
constexpr TColorIG kRojoClaro(255, 128, 128);

// The choices of modeM and modeH: value and language text; the first is offered only while the mode is -1.
struct TOpcionModo {
    int valor;
    const char* texto;
};
// Both tables must keep exactly four entries: ListaModo and TextoModo take a reference to an array
// of that size, so a fifth choice means changing their signatures too.
constexpr TOpcionModo kOpcionesModeM[] = {{-1, "{H809}"}, {0, "{H810}"}, {1, "{H811}"}, {2, "{H812}"}};
constexpr TOpcionModo kOpcionesModeH[] = {{-1, "{H814}"}, {0, "{H815}"}, {1, "{H816}"}, {2, "{H817}"}};

// With actual at 1 the list gets the choices 0, 1 and 2; with actual at -1 it gets those and -1
// before them. A user can therefore leave the -1 state but not pick it again.
void ListaModo(const TOpcionModo (&opciones)[4], int actual, VectorP<TValCampo>& lista) {
    for (const TOpcionModo& o : opciones) {
        if (o.valor == -1 && actual != -1) continue;
        lista.Inserta(new TValCampo(o.valor, o.texto, nullptr));
    }
}

// The text of the choice within 0.001 of the value, else the integer.
DString TextoModo(const TOpcionModo (&opciones)[4], int valor) {
    // Both sides are whole numbers, so the tolerance amounts to equality: 2 looked up in
    // kOpcionesModeM gives "{H812}", while 7 matches nothing and comes out as "7".
    for (const TOpcionModo& o : opciones)
        if (std::fabs(o.valor - valor) < 0.001) return DString(o.texto);
    DString texto;
    texto << valor;
    return texto;
}

} // namespace

// Doubles as the test for "is this a notification field": ValorPropio and Modifica_Campo_Global2
// treat 0 as no. The two master fields share kAvisosActivos, so reading or writing either acts on
// the same part of maskNotify.
int32_t campos_amigos::BitAviso(TEnumCampo campo) {
    switch (int(campo)) {
    case CAMPO_AVISO_CONECTA:
        return 0x1;
    case CAMPO_AVISO_MOVIMIENTO:
        return 0x2;
    case CAMPO_AVISO_MENSAJES:
        return 0x4;
    case CAMPO_AVISO_CERCA:
        return 0x8;
    case CAMPO_AVISO_ESTADO:
        return 0x10;
    case CAMPO_AVISOS:
    case CAMPO_AVISOS_2:
        return TFriend::kAvisosActivos;
    default:
        return 0;
    }
}

// The name set here is not empty, so until another is set the entry shows "aFriend" and the
// fallback to tel in Nom__Elemento does not apply.
TFriend::TFriend(TElementoGPS* padre, TTipoObjetoGPS tipo) : TElementoGPS(tipo, padre) {
    SetNombre(TStringNomFitx("aFriend"));
}

TFriend::~TFriend() {
    // A queued picture download reports to the friend: it is dropped (and a running completion waited
    // for) before the friend's block is taken, which that completion takes too.
    if (pictureState == kFotoPedida)
        if (TThreadFileDownload* hilo = TThreadFileDownload::GetInst()) hilo->Cancel(this);
    {
        // Cancel(this) has to come before this block. It waits for a running completion to return,
        // and that completion needs the block: waiting with the block held would leave both stuck.
        TThreadBlockElem bloque(this, true, "TFriend::~TFriend");
        Suelta();
        // The mobile clears its back link itself; take it out first so that it finds nothing to clear.
        TMovilAmigo* movil = mobile;
        mobile = nullptr;
        delete movil;
    }
    if (TFriends* lista = GetFriends()) lista->OlvidaEnRanuras(nullptr, this);
}

// Pointers are set to null after the delete because this runs from Vacia and again from the
// destructor. GetChat and ObtenHijos_Adv make the chat and the file manager anew when they find
// null.
void TFriend::Suelta() {
    DropPicture();
    listIcon.reset();
    listIconKey = "";
    delete chat;
    chat = nullptr;
    delete sharedFiles;
    sharedFiles = nullptr;
}

// Gives null when the parent is missing or is not a TFriends, so callers must test the result
// before use.
TFriends* TFriend::GetFriends() const {
    return dynamic_cast<TFriends*>(TElementoGPS::GetPadre());
}

// The index is ignored, as a friend has one point. The pointer leads into the friend itself: it
// follows later changes of pos and must not outlive the friend.
const TPuntoCoord* TFriend::CoordPtr(int64_t /*indice*/) {
    return &pos;
}

// On false the outputs are left as the caller had them. On true only the centre and the position
// preference are written; scale and angle stay untouched.
bool TFriend::GetCoordsView(int /*a*/, TPuntoCoord& centro, float& /*escala*/, bool& /*b*/, float& /*angulo*/,
                            EPreferedPosView& posicion, int /*c*/, float& /*d*/) {
    if (!IsPositionVisible()) return false;
    centro = pos;
    posicion = static_cast<EPreferedPosView>(2);
    return true;
}

// Two conditions must hold: modeH of at least 2 and a position younger than kHorasPosicionVisible.
// The age is taken from time alone, not from LatestTime, so a recent connection does not make an
// old position visible.
bool TFriend::IsPositionVisible() const {
    if (modeH < 2) return false;
    TDifTemps d;
    d.segs = Ahora() - time;
    return d.A_Horas() < kHorasPosicionVisible;
}

// With time 100, timeC 300 and timeM 200 the result is 300: whichever sign of life came last
// counts for IsConnected, Relevance and the delay shown in lists.
double TFriend::LatestTime() const {
    return std::max(time, std::max(timeC, timeM));
}

bool TFriend::IsConnected() const {
    return Ahora() - LatestTime() < kSegundosConectado;
}

// The value grows with the seconds since the last sign of life, so smaller means more relevant.
// Seen 50 s ago gives 1050; with nmsgC at 2 it becomes 750, and -1250 if also a favourite. The
// favourite's 2000 is a head start, not a guarantee: a favourite silent for 5000 s gets 4000,
// behind another friend seen just now at 1000.
float TFriend::Relevance() const {
    float r = float(Ahora() - LatestTime());
    // A time ahead of the local clock would give a negative span; cutting it to 0 keeps an
    // ordinary friend at 1000 or more, which the caps of 999 below rely on.
    if (r < 0.0f) r = 0.0f;
    r += 1000.0f;
    // The cap puts such an entry ahead of the ordinary ones however long it has been silent: after
    // 5000 s, 6000 - 600 is cut to 999. This step and the next add up, so 1050 with both
    // conditions goes to 450 and then 150.
    if (modeM == -1) r = std::min(r - 600.0f, 999.0f);
    if (nmsgG != 0 || nmsgC != 0) r = std::min(r - 300.0f, 999.0f);
    if (favorite) r -= 2000.0f;
    return r;
}

// Starts from the stored dist and replaces it with a measured one only when both points are filled
// in and the measure is not negative. A negative result stands for an unknown distance, and
// callers test for it with a small margin.
float TFriend::Distance() {
    float d = float(dist);
    TPuntoCoord centro;
    if (pos.Rellenado() && GetCoordProximityCenter(centro) && centro.Rellenado()) {
        const double m = centro.Distancia(pos, 1);
        if (m >= 0.0) d = float(m);
    }
    return d;
}

// The alias wins over the name, and the name over tel. An alias of a single character is ignored:
// "A" leaves the name in place, "Al" replaces it.
void TFriend::Nom__Elemento(DString& texto) const {
    texto = Nombre().c_str();
    if (texto.IsEmpty()) texto << tel.c_str();
    if (alias.strlen() > 1) texto = alias.c_str();
}

DString TFriend::GetDisplayName() const {
    DString texto;
    Nom__Elemento(texto);
    return texto;
}

void TFriend::Vacia() {
    Suelta();
    icon = "";
    pictureState = 0;
}

bool TFriend::Get_Lista_Campo(IDCcoord* /*dc*/, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (campo == CAMPO_AMIGO_COMPARTE_POSICION) {
        ListaModo(kOpcionesModeM, modeM, lista);
        return true;
    }
    if (campo == CAMPO_AMIGO_COMPARTE_TRACK) {
        ListaModo(kOpcionesModeH, modeH, lista);
        return true;
    }
    return false;
}

// TFriendMyself overrides this method to ask the list instead, whereas ValorPropio reads the
// fields of the entry itself. Code that needs the entry's own values calls ValorPropio.
bool TFriend::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    return ValorPropio(campo, valor, params);
}

// False means either that the field is not handled here or that there is nothing worth showing:
// unknown distance, settled balance, or a delay of 100 days or more. The clock is read once, so
// the spans computed here share the same now.
bool TFriend::ValorPropio(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    auto texto = [&](const char* t) {
        valor.SetString(t);
        Prepara_String_Campo(campo, valor, params);
        return true;
    };
    const double ahora = Ahora();
    switch (int(campo)) {
    case CAMPO_EDAD_FIX:
    case CAMPO_AMIGO_SIN_POSICION:
    case CAMPO_AMIGO_SIN_CONEXION: {
        const double s = ahora - (campo == CAMPO_AMIGO_SIN_CONEXION ? timeC : time);
        valor.SetDouble(s);
        valor.texto = Corto(s);
        return true;
    }
    case CAMPO_DISTANCIA: {
        const float d = Distance();
        valor.SetDouble(d);
        // The number has already been stored at this point, so a caller that ignores the false
        // result still finds the negative distance in valor, with an empty text.
        if (d < -0.5f) {
            valor.texto = "";
            return false;
        }
        Prepara_String_Campo(campo, valor, params);
        return true;
    }
    case CAMPO_NOMBRE:
        return texto(GetDisplayName().c_str());
    case CAMPO_AMIGO_RELEVANCIA:
        valor.SetDouble(Relevance());
        return true;
    case CAMPO_AMIGO_NOMBRE:
        return texto(Nombre().c_str());
    case CAMPO_AMIGO_CONTACTO:
        return texto(tel.c_str());
    case CAMPO_AMIGO_DESCRIPCION:
        return texto(descr.c_str());
    case CAMPO_AMIGO_FACEBOOK:
        return texto(facebook.c_str());
    case CAMPO_AMIGO_COMPARTE_POSICION:
    case CAMPO_AMIGO_COMPARTE_TRACK: {
        const int v = campo == CAMPO_AMIGO_COMPARTE_POSICION ? modeM : modeH;
        valor.SetInteger(v);
        valor.texto = TextoModo(campo == CAMPO_AMIGO_COMPARTE_POSICION ? kOpcionesModeM : kOpcionesModeH, v);
        Prepara_String_Campo(campo, valor, params);
        return true;
    }
    case CAMPO_AMIGO_FIN_POSICION: {
        valor.SetString("");
        // An end time below 1 means that none is set: the field still counts as handled and comes
        // out blank.
        if (modeMTimeEnd >= 1.0) {
            TTempsUTC t;
            t.SetSegs1970(modeMTimeEnd);
            DString s;
            t.A_str_dd_mm_aaaa_Hora(s);
            valor.texto = s;
        }
        return true;
    }
    case CAMPO_AMIGO_ID:
        valor.SetInteger(mid);
        // The << operator appends, so the text is emptied first; otherwise the number would follow
        // whatever valor already held.
        valor.texto = "";
        valor.texto << mid;
        return true;
    case CAMPO_FOTO_PROPIA: {
        // GetIcon needs somewhere to put an index and a file name; both are dropped here, and only
        // the bitmap it returns is passed on.
        int indice = -1;
        TStringNomFitx f;
        valor.bitmap = GetIcon(indice, f);
        valor.SetString(icon.c_str());
        return true;
    }
    case CAMPO_AMIGO_MONEDA:
        valor.SetString(currency.c_str());
        return true;
    case CAMPO_AMIGO_SALDO:
        // Rounding leftovers count as settled: 0.0005 gives no value at all, while -12.5 is shown
        // in light red and 12.5 in light green.
        if (std::fabs(saldo) < 0.001f) return false;
        valor.SetDouble(saldo);
        valor.texto = "";
        valor.texto << double(saldo);
        valor.color = saldo > 0 ? kVerdeClaro : kRojoClaro;
        return true;
    case CAMPO_AMIGO_FAVORITO:
        valor.SetInteger(favorite ? 1 : 0);
        Prepara_String_Campo(campo, valor, params);
        return true;
    case CAMPO_AMIGO_RETRASO: {
        double s = ahora - LatestTime();
        if (s < 1.0) s = 1.0;
        // 8640000 s is 100 days of 86400 s. From there on the delay is not reported;
        // Retorna_Descripcion_Listas applies the same limit and the same minimum of 1 s.
        if (s >= 8640000.0) return false;
        valor.SetDouble(s);
        valor.texto = Corto(s);
        return true;
    }
    default:
        break;
    }
    // A single notification reads as on only while the master is on too. Its own bit stays in
    // maskNotify when the master goes off, so the earlier choices reappear once the master is set
    // again.
    if (const int32_t bit = BitAviso(campo)) {
        valor.SetInteger((maskNotify & bit) && (maskNotify & kAvisosActivos) ? 1 : 0);
        return true;
    }
    return false;
}

// Reading these fields is not passive: both paths go through GetChat, which may create the chat
// and ask for its first messages. The result can be null if that request fails.
TElementoGPS* TFriend::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    if (campo == CAMPO_AMIGO_GASTOS) return GetGastos();
    if (campo == CAMPO_AMIGO_CHAT) return GetChat();
    return nullptr;
}

// Builds the line as distance, time since the last sign of life, then descr, leaving out the parts
// that are unknown or too old. A friend silent for 100 days with no known distance shows descr
// alone.
bool TFriend::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    texto = "";
    if (Distance() > -0.1f) {
        TValCampo v;
        if (ValorPropio(CAMPO_DISTANCIA, v, TParamsRetValCampo())) texto << v.texto.c_str() << "   ";
    }
    double s = Ahora() - LatestTime();
    if (s < 1.0) s = 1.0;
    if (s < 8640000.0) {
        if (!texto.IsEmpty()) texto << " ";
        texto << Corto(s).c_str() << "   ";
    }
    texto << descr.c_str();
    return true;
}

int TFriend::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    if (mobile)
        if (TElementoGPS* track = mobile->TrackMovil()) hijos.Inserta(track);
    // The file manager is made the first time files are to be listed. If nFiles later falls to 0
    // it is kept but no longer listed, so its pointer remains valid for whoever holds it.
    if (nFiles > 0) {
        if (!sharedFiles) sharedFiles = new TManagerFilesFriend(this);
        hijos.Inserta(sharedFiles);
    }
    return hijos.Count();
}

// Answers from nFiles without creating the file manager, so asking whether an entry can be
// expanded starts no request for the list of files.
int TFriend::TieneHijos() const {
    if (mobile && mobile->TrackMovil()) return 1;
    return nFiles != 0;
}

void TFriend::Obten_Campos_Props(TCampos& campos) {
    for (TEnumCampo c : {CAMPO_NOMBRE, CAMPO_AMIGO_DESCRIPCION, CAMPO_FOTO_PROPIA, CAMPO_AMIGO_CONTACTO,
                         CAMPO_AMIGO_COMPARTE_POSICION, CAMPO_AMIGO_COMPARTE_TRACK, CAMPO_AMIGO_FACEBOOK,
                         CAMPO_AMIGO_SIN_POSICION, CAMPO_AMIGO_SIN_CONEXION, CAMPO_AMIGO_ID, CAMPO_AMIGO_FAVORITO})
        campos.Anyade(c);
    TFriends* lista = GetFriends();
    // Bit 1 of the server flags switches the expenses feature: currency and balance here, and the
    // expense commands in SetMenuPopup.
    if (lista && (lista->ServerFlags() & 1)) {
        campos.Anyade(CAMPO_AMIGO_MONEDA);
        campos.Anyade(CAMPO_AMIGO_SALDO);
    }
    AddNotificationMaster(campos);
}

void TFriend::AddNotificationMaster(TCampos& campos) const {
    campos.Anyade(CAMPO_AVISOS);
}

int TFriend::Campo_Global_Editable(TEnumCampo campo) const {
    switch (int(campo)) {
    case CAMPO_AMIGO_COMPARTE_POSICION:
    case CAMPO_AMIGO_FIN_POSICION:
    case CAMPO_AMIGO_FAVORITO:
    case CAMPO_AVISOS:
    case CAMPO_AVISOS_2:
        return 1;
    case CAMPO_FOTO_PROPIA:
        return picture != nullptr;
    case CAMPO_NOMBRE:
        return regSt == 5;
    default:
        break;
    }
    // Relies on the ids of the single notifications lying between these two; a new one outside
    // that range would not be editable. They can be changed only while the master is on.
    if (campo >= CAMPO_AVISO_CONECTA && campo <= CAMPO_AVISO_ESTADO) return (maskNotify & kAvisosActivos) != 0;
    return 0;
}

// Marks the element as modified and then hands the change to the list. Without a list there is
// nobody to send it to, and the change counts as done locally.
bool TFriend::Commit(DString& error) {
    TeModifique(static_cast<TeModifiqueParam>(0));
    TFriends* lista = GetFriends();
    return lista ? lista->CommitFriendsChanges(error) : true;
}

// Commit takes no value, so the field must hold the new one before the call. For the sharing mode
// and the notifications the old value is kept aside and put back if the commit fails; setting the
// value they already have succeeds without a commit.
bool TFriend::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (campo == CAMPO_AMIGO_COMPARTE_POSICION) {
        const int32_t nuevo = valor.AsInteger();
        if (nuevo == modeM) return true;
        const int32_t antes = modeM;
        modeM = nuevo;
        if (!Commit(error)) {
            modeM = antes;
            return false;
        }
        return true;
    }
    if (const int32_t bit = BitAviso(campo)) {
        const int32_t antes = maskNotify;
        // With a mask of 0x5, switching bit 0x2 on gives 0x7 and switching bit 0x4 off gives 0x1;
        // the other bits are carried over.
        const int32_t nuevo = valor.AsDouble() > 0 ? (antes | bit) : (antes & ~bit);
        if (nuevo == antes) return true;
        maskNotify = nuevo;
        if (!Commit(error)) {
            maskNotify = antes;
            return false;
        }
        return true;
    }
    if (campo == CAMPO_NOMBRE) {
        if (regSt != 5) return false;
        alias = valor.texto.c_str();
        return Commit(error);
    }
    if (campo == CAMPO_AMIGO_FAVORITO) {
        favorite = valor.AsDouble() != 0.0;
        return Commit(error);
    }
    return false;
}

int TFriend::GetComandaCampo(TEnumCampo campo, DString& texto) {
    if (campo == CAMPO_FOTO_PROPIA) return kind == kPropio ? COMANDA_FOTO_GENERAL : COMANDA_VER_FOTO_AMIGO;
    if (campo == CAMPO_AMIGOS_FACEBOOK && kind == kPropio) return COMANDA_PAGINA_FACEBOOK;
    return TElementoGPS::GetComandaCampo(campo, texto);
}

// Looks only in the file manager and the chat that already exist. Going through GetChat here would
// turn a mere search into a request to the server.
bool TFriend::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (!elemento) return false;
    if (elemento == this) return true;
    if (sharedFiles && (elemento == sharedFiles || sharedFiles->Busca_Elemento_GPS(elemento))) return true;
    return chat && chat->Busca_Elemento_GPS(elemento);
}

void TFriend::AddSortSubmenu(TVectorComandas& comandas) {
    comandas.Anyade_Submenu_Sort("Sort", {CAMPO_DISTANCIA, CAMPO_EDAD_FIX, CAMPO_NOMBRE, CAMPO_AMIGO_RELEVANCIA});
}

// The flags are compared as whole values, not tested bit by bit, so a combination of them falls
// into the last branch and gets the full menu. The commands that need a position appear only while
// IsPositionVisible holds.
bool TFriend::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    const int f = int(flags);
    TFriends* lista = GetFriends();
    const bool gastos = lista && (lista->ServerFlags() & 1);
    const bool visible = IsPositionVisible();
    if (f == MENU_SOLO_PROPIEDADES) {
        // Picks one command by what is waiting: nmsgC above 0 or a group opens the chat, otherwise
        // nmsgG above 0 opens the expenses, otherwise the properties. With nmsgC 0 and nmsgG 2 a
        // single friend gets COMANDA_LISTA_GASTOS.
        if (nmsgC > 0 || IsGroup())
            comandas << COMANDA_AMIGO_CHAT;
        else if (nmsgG < 1)
            comandas << COMANDA_PROPIEDADES;
        else
            comandas << COMANDA_LISTA_GASTOS;
    } else if (f == MENU_MINIMO) {
        if (visible) comandas << COMANDA_CENTRAR;
        comandas << COMANDA_AMIGO_CHAT;
        if (gastos) comandas << COMANDA_NUEVO_GASTO << COMANDA_LISTA_GASTOS;
    } else if (f == MENU_REDUCIDO) {
        comandas.Anyade_Comanda(COMANDA_LISTA_AMIGOS, false, "0");
        comandas << COMANDA_AMIGO_NUEVO << COMANDA_PROPIEDADES << COMANDA_AMIGO_CHAT;
        if (visible) comandas << COMANDA_MOSTRAR_ELEMENTO;
    } else {
        comandas << COMANDA_PROPIEDADES;
        if (gastos) comandas << COMANDA_NUEVO_GASTO << COMANDA_LISTA_GASTOS;
        comandas << COMANDA_AMIGO_CHAT << COMANDA_AMIGO_QUITAR;
        if (visible) comandas << COMANDA_MOSTRAR_ELEMENTO << COMANDA_SEGUIR_ELEMENTO << COMANDA_NAVEGAR_A_AMIGO;
        AddSortSubmenu(comandas);
    }
    return true;
}

TFriendChat* TFriend::GetChat() {
    TFriends* lista = GetFriends();
    if (!chat) chat = new TFriendChat(this);
    // The first messages are asked for once: msgsRequested is raised before the request, so a call
    // arriving meanwhile does not send another. Without a list nothing is requested and the new
    // chat is returned as it is.
    if (msgsRequested == 0 && lista) {
        // The placeholder shows until the answer is handed over (the list ends the loading then).
        msgsRequested = kPrimerosMensajes;
        chat->StartLoading();
        DString error;
        if (!lista->GetMessages(mid, kPrimerosMensajes, error)) return nullptr;
    }
    // Linking waits until loading has ended, and is then repeated on each call.
    if (lista && !chat->IsLoadingMessages()) lista->LinkChatMessages(this);
    return chat;
}

// The list of expenses is a member of the chat, so the pointer dies with it when Suelta runs; ask
// again rather than keep it.
TListaGastos* TFriend::GetGastos() {
    TFriendChat* c = GetChat();
    return c ? &c->expenses : nullptr;
}

// Tells the server that messages were read, and only if there is something to report: bit 1 of
// modo looks at nmsgC, bit 2 at nmsgG. With nmsgC 0 and nmsgG 4, modo 3 sends and modo 1 does
// nothing.
void TFriend::RequestUnread(int modo) {
    if (!chat) return;
    if (!(((modo & 1) && nmsgC > 0) || ((modo & 2) && nmsgG > 0))) return;
    TFriends* lista = GetFriends();
    if (lista && lista->Protocolo()) lista->Protocolo()->SetMessagesStatusB(this, TFrMessage::kEstadoLeido, modo);
}

bool TFriend::AppendTrackLog(const char* texto) {
    return mobile ? mobile->AppendTrackLog(texto) : false;
}

// A picture that is not owned is only forgotten, since another holder frees it. The version goes
// up even when there was no picture.
void TFriend::DropPicture() {
    if (pictureOwned) delete picture;
    picture = nullptr;
    pictureOwned = false;
    pictureState = kFotoNada;
    pictureLoaded.reset();
    ++pictureVersion;
}

// The count and the manager's entry go down together: TManagerFilesFriend::ObtenHijos_Adv compares
// the two and would fetch the whole list again if they differed.
void TFriend::RemoveSharedFile(const char* nombre) {
    if (nFiles > 0) --nFiles;
    if (sharedFiles && nombre) sharedFiles->Borra_Fichero(TStringNomFitx(nombre));
}

// ---- Shared files ----

TManagerFilesFriend::TManagerFilesFriend(TFriend* amigo)
    : TManagerFilesMain(amigo, -1), amigo(amigo), propios(amigo && amigo->kind == TFriend::kPropio) {
    opciones_carga = "/OpenView";
    const char* nombre = Texto_Idioma_Seccion("404", 950);
    SetNombre(TStringNomFitx(nombre ? nombre : "Files"));
}

int TManagerFilesFriend::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    TFriends* lista = amigo ? amigo->GetFriends() : nullptr;
    // The remote list is fetched when the number of children differs from nFiles: with 0 children
    // and nFiles at 3 it asks, and once 3 are in place it does not. The kPidiendo state stops a
    // nested call from asking again, and after a failure ultimoOk blocks further requests, so the
    // warning is not repeated at each listing.
    if (lista && NumHijos() != amigo->nFiles && estado != kPidiendo && ultimoOk) {
        estado = kPidiendo;
        DString error;
        TItemXML nodo;
        // Without a protocol the && leaves ultimoOk false and nothing is called; the next line
        // then supplies the error text for the warning.
        ultimoOk = lista->Protocolo() && lista->Protocolo()->GetSharedFilesList(amigo->mid, nodo, error);
        if (!lista->Protocolo()) error = TFriends::kErrorSinProtocolo;
        if (ultimoOk)
            Lee_Lista_Remota(nodo);
        else
            Warning_Orvandal(kAvisoLista, error.c_str(), 1);
        estado = kHecho;
    }
    return ultimoOk ? TManagerFilesMain::ObtenHijos_Adv(hijos, params) : 0;
}

// ---- The own entry ----

TFriendMyself::TFriendMyself(TElementoGPS* padre) : TFriend(padre, OBJ_FRIEND_MYSELF) {
    // Read later by GetComandaCampo and by the constructor of TManagerFilesFriend. That manager is
    // made on demand, after this has been set.
    kind = kPropio;
}

bool TFriendMyself::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (campo == CAMPO_AMIGO_MONEDA) {
        // The three choices carry the same number, 1.0, so only their text tells them apart.
        for (const char* m : {"EUR", "USD", "CHF"})
            lista.Inserta(new TValCampo(1.0, m, nullptr));
        return true;
    }
    if (TFriends* l = GetFriends()) return l->Get_Lista_Campo(dc, campo, lista);
    return false;
}

// Uses the name kept by the list if it is not empty; otherwise the text "{H785} " followed by the
// contact, when the list has one.
void TFriendMyself::Nom__Elemento(DString& texto) const {
    TFriends* lista = GetFriends();
    TValCampo v;
    if (lista && lista->Retorna_Val_Campo_Global2(CAMPO_AMIGO_NOMBRE, v, TParamsRetValCampo()) && !v.texto.IsEmpty()) {
        texto = v.texto.c_str();
        return;
    }
    texto = "{H785} ";
    if (lista && lista->Retorna_Val_Campo_Global2(CAMPO_AMIGO_CONTACTO, v, TParamsRetValCampo()))
        texto << v.texto.c_str();
}

// The user's own data lives in the list, so this entry passes reads, edits and property fields on
// to it. Without a list the answers are false or 0 and the arguments stay untouched.
bool TFriendMyself::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    TFriends* lista = GetFriends();
    return lista ? lista->Retorna_Val_Campo_Global2(campo, valor, params) : false;
}

bool TFriendMyself::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    TFriends* lista = GetFriends();
    TValCampo v;
    texto = "";
    if (lista && lista->Retorna_Val_Campo_Global2(CAMPO_AMIGO_DESCRIPCION, v, TParamsRetValCampo()))
        texto = v.texto.c_str();
    return true;
}

void TFriendMyself::Obten_Campos_Props(TCampos& campos) {
    if (TFriends* lista = GetFriends()) lista->Obten_Campos_Props(campos);
}

int TFriendMyself::Campo_Global_Editable(TEnumCampo campo) const {
    TFriends* lista = GetFriends();
    return lista ? lista->Campo_Global_Editable(campo) : 0;
}

bool TFriendMyself::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    TFriends* lista = GetFriends();
    return lista ? lista->Modifica_Campo_Global2(campo, valor, error) : false;
}

bool TFriendMyself::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    const int f = int(flags);
    TFriends* lista = GetFriends();
    const bool gastos = lista && (lista->ServerFlags() & 1);
    if (f == MENU_SOLO_PROPIEDADES) {
        comandas << COMANDA_PROPIEDADES;
    } else if (f == MENU_PROPIEDADES_CENTRAR || f == MENU_MINIMO) {
        // False with nothing added means that there is no menu for these flags: unlike a friend,
        // the own entry offers neither centring nor a chat.
        return false;
    } else if (f == MENU_REDUCIDO) {
        comandas.Anyade_Comanda(COMANDA_LISTA_AMIGOS, false, "0");
        comandas << COMANDA_AMIGO_NUEVO << COMANDA_PROPIEDADES;
    } else {
        comandas << COMANDA_PROPIEDADES << COMANDA_AMIGOS_BAJA << COMANDA_AMIGOS_DESCONECTAR
                 << COMANDA_MENSAJE_SERVICIO;
        if (gastos) comandas << COMANDA_ACTIVIDAD_AMIGOS;
    }
    return true;
}
