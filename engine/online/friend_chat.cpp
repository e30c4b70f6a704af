// Chats, messages, the loading placeholder, expenses and the expense list's versions (friend_chat.h).
#include "online/friend_chat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/image_url.h"
#include "graphics/symbol_cache.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "online/friend.h"
#include "online/friends_list.h"

namespace {

// The parameters of xtra: items "name:value" separated by "|", CR or LF.
constexpr const char* kSeparadoresXtra = "|\r\n";
constexpr char kAsignacionXtra = ':';

// The first link of a text: its start and length; false when none.
bool BuscaEnlace(const char* texto, size_t& inicio, size_t& largo) {
    const char* mejor = nullptr;
    for (const char* marca : {"http://", "https://", "www."}) {
        const char* p = std::strstr(texto, marca);
        if (p && (!mejor || p < mejor)) mejor = p;
    }
    if (!mejor) return false;
    inicio = size_t(mejor - texto);
    // The link runs up to the next blank, tab, CR or LF, or to the end of the text; punctuation
    // stuck to it counts as part of it.
    largo = std::strcspn(mejor, " \r\n\t");
    return true;
}

// The rich-text code of a backslash.
constexpr const char* kBarraLiteral = "\\\\;";

// A peer's text put into rich text as typed: a backslash, which would open a code, is written as the code
// for a backslash.
void AnyadeLiteral(DString& out, const std::string& texto) {
    // Works character by character: C:\x goes out as C:\\;x, and text without a backslash passes
    // unchanged.
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        if (c == '\\')
            r += kBarraLiteral;
        else
            r += c;
    }
    out << r.c_str();
}

} // namespace

// ---- TFrMessage ----

TFrMessage::TFrMessage(TFriends* friends, int32_t tipo, TTipoObjetoGPS tipoObjeto)
    : TElementoGPS(tipoObjeto, friends), type(tipo), friends(friends) {
    // GetMsgAt tests these rectangles on each hit, so they need a defined state before the first
    // layout; left carries the "no rectangle" mark.
    for (TRectIG& r : linkRects) {
        r.left = kSinRect;
        r.top = r.right = r.bottom = 0;
    }
}

TFrMessage::~TFrMessage() {
    // The loading placeholder is built without a list and skips this step.
    if (friends) friends->OlvidaEnRanuras(this, nullptr);
}

// The caller receives a bare pointer. An expense must be built as TGasto, since AddMessage and
// RemoveMessage tell expenses apart by dynamic_cast and not by type.
TFrMessage* TFrMessage::Crea(TFriends* friends, int32_t tipo) {
    if (tipo == kTipoGasto) return new TGasto(friends);
    return new TFrMessage(friends, tipo);
}

void TFrMessage::Nom__Elemento(DString& texto) const {
    texto = "";
    if (IsGasto()) {
        DString nombre;
        if (SenderName(nombre)) texto << nombre.c_str();
        // Added even when no sender name was found, so the text of an expense is set off by three
        // blanks either way.
        texto << "   ";
    }
    texto << text.c_str();
}

bool TFrMessage::Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) {
    texto = text.c_str();
    return true;
}

// For expenses LinkVersions sets answerTo: if 12 replaced 11 and 11 replaced 10, asking 12 inserts
// 11 and then 10. The walk also ends at a version already in hijos.
int TFrMessage::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    // The chain of earlier versions; a chain that loops back stops at its start.
    for (TFrMessage* m = answerTo; m && m != this && hijos.Busca(m) < 0; m = m->answerTo)
        hijos.Inserta(m);
    (void)params;
    // Counts whatever the caller had already put into the vector too.
    return hijos.Count();
}

TDibIG* TFrMessage::GetIcon(int& indice, TStringNomFitx& fichero) {
    // No icon number and no file name: the picture travels in the returned pointer alone.
    indice = -1;
    fichero = "";
    return GetIconoAutor();
}

TDibIG* TFrMessage::GetIconoAutor() {
    // An expense shows whoever paid, who may differ from whoever sent the message. Without an
    // author, or when the author has no picture to give, the list's status icon stands in; without
    // a list the result is null.
    TFriend* autor = IsGasto() ? Payer() : (friends ? friends->FindFriend(from) : nullptr);
    if (autor)
        if (TDibIG* dib = autor->GetIcon(false)) return dib;
    return friends ? friends->GetStatusIcon() : nullptr;
}

bool TFrMessage::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (int(campo) == 2700) {
        valor.SetString(text.c_str());
        Prepara_String_Campo(campo, valor, params);
        return true;
    }
    if (int(campo) == 3213) {
        // An ordinary message answers 0 here, because SignedAmount gives 0 for anything but an
        // expense.
        valor.SetDouble(SignedAmount());
        Prepara_String_Campo(campo, valor, params);
        return true;
    }
    return false;
}

bool TFrMessage::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    if (!TieneFlagMenu(flags, MENU_REDUCIDO)) {
        comandas << COMANDA_COPIAR_TEXTO;
        if (!fileUrl.IsEmpty()) comandas << COMANDA_DESCARGAR_ADJUNTO;
        if (status == kEstadoFallo) comandas << COMANDA_REENVIAR_MENSAJE;
    }
    // Stands outside the test for the reduced menu, so the expense commands appear there too,
    // provided bit 0 of the server flags is set.
    if (IsGasto() && friends && (friends->ServerFlags() & 1)) {
        comandas.Anyade_Comanda(COMANDA_NUEVO_GASTO, false, "Anyadir Gasto");
        comandas.Anyade_Comanda(3230, false, "Cancelar_Gasto");
        comandas.Anyade_Comanda(3231, false, "Modificar_Gasto");
    }
    return true;
}

TElementoGPS* TFrMessage::AmigoMensaje() const {
    return Partner();
}

TDibIG* TFrMessage::ImagenMensaje() {
    return AttachmentPicture();
}

TFriend* TFrMessage::Partner() const {
    if (!friends) return nullptr;
    // In a group the other side is the group itself, whoever wrote the message.
    if (inGroup && chat) return chat->GetParentFriend();
    // Picks the end that is not the user. With own id 7, a message from 7 to 12 and one from 12 to
    // 7 both give friend 12. Comparing from with the own id covers own messages whose mine flag is
    // not set.
    return friends->FindFriend(mine || from == friends->OwnId() ? to : from);
}

// Tries the friend handed in, then the friends list, then the members of the group, which covers
// writers the user does not follow. On false the caller has no name to show.
bool TFrMessage::SenderName(DString& nombre, TFriend* amigo) const {
    if (!amigo && friends) amigo = friends->FindFriend(from);
    if (amigo) {
        nombre = amigo->GetDisplayName();
        return true;
    }
    if (inGroup && chat)
        if (auto* grupo = dynamic_cast<TFriendGroup*>(chat->GetParentFriend()))
            return grupo->GetMemberName(from, nombre);
    return false;
}

void TFrMessage::DateText(DString& texto) const {
    texto = "";
    const TTempsLocal local(tCreat);
    // Today's messages show the time alone, older ones the date as well.
    if (local.Es_Hoy())
        local.A_str_Hora(texto, true, true, false);
    else
        local.A_str_aaaa_mm_dd_Hora(texto, false);
}

bool TFrMessage::AttachmentOrLink(DString& texto, bool& esFichero) const {
    // An attached file takes precedence over a link. The link is filled in by PreparaTexto, so
    // before that call a message with a link in its text can still answer false.
    esFichero = !fileUrl.IsEmpty();
    texto = esFichero ? fileUrl.c_str() : link.c_str();
    return !texto.IsEmpty();
}

DString TFrMessage::Param(const char* nombre) const {
    // One pass over the text with the rules of a parameter list: items shorter than 3 characters, without
    // the colon or starting with it are skipped; the name is trimmed of blanks and tabs, the value is not.
    // A peer's text may hold any number of items: nothing is stored.
    const char* p = xtra.c_str();
    if (!p || !nombre) return DString();
    const size_t largoNombre = std::strlen(nombre);
    while (*p) {
        const size_t largo = std::strcspn(p, kSeparadoresXtra);
        const char* dos = static_cast<const char*>(std::memchr(p, kAsignacionXtra, largo));
        if (largo >= 3 && dos && dos != p) {
            const char* a = p;
            const char* b = dos;
            while (a < b && (*a == ' ' || *a == '\t'))
                ++a;
            while (b > a && (b[-1] == ' ' || b[-1] == '\t'))
                --b;
            // Lengths are compared first, so asking for "pag" does not match an item named "pago".
            // The first matching item wins.
            if (b > a && size_t(b - a) == largoNombre && std::strncmp(a, nombre, largoNombre) == 0) {
                DString valor;
                // The length is what remains of the item after the colon: in "rept:2" the item has
                // 6 characters and the colon is at 4, leaving 6 - 4 - 1 = 1. Later colons stay in
                // the value.
                valor.strncpy(dos + 1, int(p + largo - dos - 1));
                return valor;
            }
        }
        p += largo;
        // Steps over one separator; a CR LF pair therefore yields an empty item, which the length
        // test above drops.
        if (*p) ++p;
    }
    return DString();
}

void TFrMessage::PreparaTexto() {
    // Kind 0 means not examined yet, 1 plain, 2 rich text. Text that got its link markup below has
    // no leading backslash either, so a further call builds link and textShown again with the same
    // result.
    if (textKind == 2 && text.c_str()[0] != '\\') textKind = 0;
    if (textKind != 0) return;
    if (std::strncmp(text.c_str(), kMarcaRica, std::strlen(kMarcaRica)) == 0) {
        textKind = 2;
        return;
    }
    size_t inicio = 0, largo = 0;
    if (!BuscaEnlace(text.c_str(), inicio, largo)) {
        textKind = 1;
        return;
    }
    const std::string t(text.c_str());
    link = t.substr(inicio, largo).c_str();
    // Assigned, not appended, so a repeated call does not pile up pieces. The text before, inside
    // and after the link is escaped piece by piece, which leaves the link codes between them
    // intact; link itself keeps the unescaped address.
    textShown = kMarcaRica;
    AnyadeLiteral(textShown, t.substr(0, inicio));
    textShown << kAbreEnlace;
    AnyadeLiteral(textShown, t.substr(inicio, largo));
    textShown << kCierraEnlace;
    AnyadeLiteral(textShown, t.substr(inicio + largo));
    textKind = 2;
}

float TFrMessage::SignedAmount() const {
    if (!IsGasto()) return 0.0f;
    bool valido = false;
    const float val = ValorImporte(valido);
    const DString pag = Param("pag");
    const int32_t propio = friends ? friends->OwnId() : 0;
    // The "pag" parameter decides who paid; without it the sender did. With own id 7 and an amount
    // of 30, "pag:7" gives 30 and "pag:12" gives -30. The propio > 0 test keeps an unknown own id
    // of 0 from matching a sender of 0.
    const bool pagueYo = pag.IsEmpty() ? (mine || (propio > 0 && from == propio)) : std::atoi(pag.c_str()) == propio;
    return pagueYo ? val : -val;
}

float TFrMessage::Share() const {
    const float s = SignedAmount();
    // With "rept" 2 the whole amount counts; any other value, or none, halves it: -30 becomes -15.
    // The sign of SignedAmount is kept.
    return std::atoi(Param("rept").c_str()) == 2 ? s : s / 2.0f;
}

TFriend* TFrMessage::Payer() const {
    if (!friends) return nullptr;
    TFriend* remitente = friends->FindFriend(from);
    const int32_t pag = std::atoi(Param("pag").c_str());
    // A missing or non-numeric "pag" reads as 0 and means the sender paid.
    if (!IsGasto() || pag <= 0 || pag == from) return remitente;
    if (TFriend* p = Partner(); p && p->mid == pag) return p;
    if (TFriend* d = friends->FindFriend(to); d && d->mid == pag) return d;
    // A payer who is neither the partner nor the recipient falls back to the sender, which can
    // itself be null.
    return remitente;
}

TDibIGurl* TFrMessage::AttachmentPicture() {
    // The picture is made once and kept, so repeated calls do not start another download.
    if (attachImage || fileUrl.strlen() <= 1) return attachImage.get();
    if (!TStringNomFitx(fileUrl.c_str()).es_extension("jpg")) return nullptr;
    attachImage = std::make_unique<TDibIGurl>();
    // Set before the load starts, so there is something to show from the outset.
    if (TDibIG* cargando = CacheBMP::FindByName("loadingImg")) attachImage->SetLoadingImg(cargando);
    attachImage->StartLoad(fileUrl.c_str());
    return attachImage.get();
}

// Belongs to the chat, which deletes it, and not to the friends list; hence the null list and the
// parent set by hand.
TFrMessageLoading::TFrMessageLoading(TFriendChat* c) : TFrMessage(nullptr, 0) {
    text = "{H784}";
    chat = c;
    SetPadre(c);
}

TGasto::TGasto(TFriends* friends) : TFrMessage(friends, kTipoGasto) {}

// ---- Expenses ----

TLiqGastos::TLiqGastos(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {}

TListaGastos::TListaGastos(TFriendChat* chat) : TElementoGPS(OBJ_LISTA_GASTOS, chat), totalLine(this), chat(chat) {
    SetNombre(TStringNomFitx("TListaGastos"));
    totalLine.SetNombre(TStringNomFitx("TOTAL"));
}

TListaGastos::~TListaGastos() = default;

bool TListaGastos::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    // Compared as a whole value, so the commands are missing as soon as another flag is combined
    // with the reduced one.
    if (flags == MENU_REDUCIDO) {
        comandas << COMANDA_AMIGO_CHAT;
        comandas.Anyade_Comanda(COMANDA_NUEVO_GASTO, false, "Anyadir Gasto");
    }
    return true;
}

int TListaGastos::IndexOfExpense(int32_t id) const {
    for (int i = 0; i < gastos.Count(); ++i)
        if (gastos.Existe(i) && gastos[i]->idmsg == id) return i;
    return -1;
}

// Expense 15 with "idmsgR:10" takes 10 out of the count and points its answerTo at it; a positive
// "idmsgN" takes the expense itself out. If 10 is not loaded, nothing is linked. The flag counts
// is cleared here but not set again.
void TListaGastos::LinkVersions() {
    for (int i = 0; i < gastos.Count(); ++i) {
        if (!gastos.Existe(i)) continue;
        TGasto* g = gastos[i];
        if (std::atoi(g->Param("idmsgN").c_str()) > 0) g->counts = false;
        const int32_t r = std::atoi(g->Param("idmsgR").c_str());
        if (r <= 0) continue;
        const int j = IndexOfExpense(r);
        // An expense naming itself as replaced must not drop out of the count or become its own
        // earlier version.
        if (j < 0 || j == i) continue;
        gastos[j]->counts = false;
        g->answerTo = gastos[j];
    }
}

// ---- TFriendChat ----

TFriendChat::TFriendChat(TFriend* amigo) : TElementoGPS(OBJ_FRIEND_CHAT, amigo), expenses(this) {}

TFriendChat::~TFriendChat() {
    {
        TThreadBlockElem bloque(this, true, "TFriendChat::~TFriendChat");
        // A placeholder whose loading never ended still stands among the messages: out before it goes.
        if (loadingItem) messages.Elimina_Ptr(loadingItem);
        delete loadingItem;
        delete loadingItemDone;
        loadingItem = loadingItemDone = nullptr;
    }
    // The list owns the messages: they only forget the chat.
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i) && messages[i]->chat == this) messages[i]->chat = nullptr;
    // Expenses sit in a vector of their own and need their own pass. The comparison with this
    // spares a message that has since been given to another chat.
    for (int i = 0; i < expenses.gastos.Count(); ++i)
        if (expenses.gastos.Existe(i) && expenses.gastos[i]->chat == this) expenses.gastos[i]->chat = nullptr;
}

TFriend* TFriendChat::GetParentFriend() const {
    return dynamic_cast<TFriend*>(TElementoGPS::GetPadre());
}

void TFriendChat::SetEditTextNotSent(const char* texto) {
    // Kept in the friend, so the draft outlives the chat object; null clears it.
    if (TFriend* f = GetParentFriend()) f->unsentText = texto ? texto : "";
}

DString TFriendChat::GetEditTextNotSent() const {
    TFriend* f = GetParentFriend();
    return f ? DString(f->unsentText.c_str()) : DString();
}

int TFriendChat::getNumMessages(int tipo) const {
    return tipo == 1 ? expenses.gastos.Count() : messages.Count();
}

TFrMessage* TFriendChat::getMessage(int tipo, int indice) const {
    // The same choice as in getNumMessages: 1 means expenses, any other value messages. The index
    // is passed on unchecked, so callers keep it below that count.
    if (tipo == 1) return expenses.gastos[indice];
    return messages[indice];
}

void TFriendChat::GetMsgAt(int x, int y, int& indice, int& parte) const {
    indice = -1;
    parte = -1;
    for (int i = 0; i < messages.Count(); ++i) {
        if (!messages.Existe(i)) continue;
        const TFrMessage* m = messages[i];
        // Both edges count and the loop runs on, so with messages at 0-20 and 20-40 a click at y =
        // 20 gives the second. Link rectangles exclude their right and bottom edges.
        if (m->yTop > y || y > m->yBottom) continue;
        indice = i;
        parte = 1;
        for (const TRectIG& r : m->linkRects)
            if (r.left > 0 && x >= r.left && x < r.right && y >= r.top && y < r.bottom) parte = 2;
    }
}

void TFriendChat::Reset_y_Items() {
    // Marks messages as not laid out; yTop keeps its old value and the expenses are not touched.
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i)) messages[i]->yBottom = TFrMessage::kSinMaquetar;
}

void TFriendChat::AddMessage(TFrMessage* mensaje) {
    if (!mensaje) return;
    mensaje->chat = this;
    if (auto* gasto = dynamic_cast<TGasto*>(mensaje))
        expenses.gastos.Inserta(gasto);
    else
        messages.Inserta(mensaje);
}

// Takes the message out without deleting it. Call it while the object is still alive, since the
// cast and the chat pointer read it.
void TFriendChat::RemoveMessage(TFrMessage* mensaje) {
    messages.Elimina_Ptr(mensaje);
    if (auto* gasto = dynamic_cast<TGasto*>(mensaje)) expenses.gastos.Elimina_Ptr(gasto);
    if (mensaje && mensaje->chat == this) mensaje->chat = nullptr;
}

void TFriendChat::Vacia() {
    messages.Vacia(false);
    expenses.gastos.Vacia(false);
    // A load still under way keeps its placeholder at the top of the emptied chat.
    if (loadingItem) messages.Inserta(loadingItem, 0);
}

void TFriendChat::StartLoading() {
    // On a restart the old placeholder leaves the vector before it is deleted; otherwise messages
    // would hold a dangling pointer.
    if (loadingItem) messages.Elimina_Ptr(loadingItem);
    delete loadingItem;
    delete loadingItemDone;
    loadingItemDone = nullptr;
    loadingItem = new TFrMessageLoading(this);
    messages.Inserta(loadingItem, 0);
}

void TFriendChat::EndLoading() {
    if (!loadingItem) return;
    messages.Elimina_Ptr(loadingItem);
    delete loadingItemDone;
    // The finished placeholder is kept until the next StartLoading or EndLoading, or the chat's
    // end, so a pointer to it held elsewhere stays valid for a while and Busca_Elemento_GPS still
    // recognises it.
    loadingItemDone = loadingItem;
    loadingItem = nullptr;
    // Taken after the placeholder is out: 5 entries with it leave 4 and give index 3; an empty
    // chat gives -1.
    newMessageIndex = messages.Count() - 1;
    expenses.selectLast = true;
}

int TFriendChat::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i)) hijos.Inserta(messages[i]);
    return hijos.Count();
}

bool TFriendChat::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    // Needed because loadingItem is usually null and would match a null argument. The argument is
    // compared by address and not read.
    if (!elemento) return false;
    if (elemento == this || elemento == &expenses || elemento == &expenses.totalLine) return true;
    if (elemento == loadingItem || elemento == loadingItemDone) return true;
    for (int i = 0; i < messages.Count(); ++i)
        if (messages.Existe(i) && messages[i] == elemento) return true;
    for (int i = 0; i < expenses.gastos.Count(); ++i)
        if (expenses.gastos.Existe(i) && expenses.gastos[i] == elemento) return true;
    for (int i = 0; i < expenses.lines.Count(); ++i)
        if (expenses.lines.Existe(i) && expenses.lines[i] == elemento) return true;
    return false;
}

bool TFriendChat::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS /*flags*/, int /*n*/) {
    comandas << COMANDA_AMIGO_MENSAJE;
    return true;
}
