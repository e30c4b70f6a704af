// The friends service's operations built on the client's session layer (friends_client.h): position
// report, friend list changes, own data and picture, shared files, groups, invitations, messages and the
// activity feed.
//
// Requests, each under the "tx" root ("session": TransRecSession; "direct": TransRecX with "sid" first):
//   MyPosition      MyPosition pos="%08f,%08f,%01f" time=ISO (only with a fix); FriendsUpdate   session
//   FriendsCommit   NewFriend tel v | RemoveFriend tel | Friend mid tel alias favorite ...     session
//   CommitMyData    name descr facebook icon intTel currency maskNotify                        session
//   SharedFiles     Add name Size crc type (the file uploaded) | Delete url | GetList mid      direct/session
//   GetFriendsOf    mid param                                                                   direct
//   Groups          CreateGroup name, Friend mid per member                                    direct
//   CreateInvitation tel lang                                                                   session
//   Messages        SendMessage idmsg0 to type t_creat msg xtra [File local name Size crc]      direct
//                   GetMessages status status2 mid nmax | SetMessageStatus idmsgs status        session
//                   DeleteMessages mid | DeleteMessage idmsg                                    direct
//   Activity        Get (empty attribute)                                                       direct
// A shared file's "name" is its full local path: the service keys shared files by it.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "facade/program_log_gps.h"
#include "graphics/image_format.h"
#include "model/elements/element_block.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_list.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/track_point.h"

namespace {

constexpr const char* kErrorSinMyData = "Error: no MyData tag after changing my Icon";
constexpr const char* kErrorSharedFiles = "Error rx,  <SharedFiles> not found.";
constexpr const char* kErrorSinLista = "Error in <SharedFiles>, no items";
constexpr const char* kErrorFriendsOf = "Error in response to GetFriendsOf";
constexpr const char* kErrorInvitacion = "no RxInvitation";
constexpr const char* kErrorIdmsg0 = "Server responds with a wrong idmsg0 ";
constexpr const char* kErrorSinRx = "Server did not respond with 'SendMessageRx'";
constexpr const char* kErrorLeerFichero = "Error reading file ";
// The status from which messages are asked for, and the second status of a request for every friend.
constexpr int kEstadoDesde = 70;
constexpr int kEstado2Todos = 100;

// The "sid" child that direct requests carry first.
void PonSid(TItemXML& tx, int32_t sid) {
    tx.Anyade_Item_Int("sid", sid, true, 0);
}

// The answer's "error" into the error text; true when it is empty.
bool SinError(const TItemXML& rx, DString& error) {
    // The caller's text is replaced in either case, so an answer with an empty "error" also wipes
    // any text left there by an earlier step.
    error = rx.Atributo("error").c_str();
    return error.IsEmpty();
}

// zlib's CRC-32 of the whole file; false when it cannot be read.
bool Crc32Fichero(const TStringNomFitx& fichero, uint32_t& crc, int64_t& tamanyo) {
    // A file that cannot be opened leaves crc and tamanyo as they were; after a read error they
    // hold values for the part already read, so they count only when the result is true.
    FILE* f = orvan_platform::OpenStream(fichero.c_str(), "rb");
    if (!f) return false;
    // This call gives zlib's starting value. Each block's result is fed into the next call, so the
    // final CRC is that of the whole file and does not depend on the 64 KB block size.
    uLong c = crc32(0L, Z_NULL, 0);
    std::vector<unsigned char> buffer(64 * 1024);
    tamanyo = 0;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        c = crc32(c, buffer.data(), uInt(n));
        tamanyo += int64_t(n);
    }
    // fread gives 0 both at the end of the file and on an error, and only ferror tells them apart.
    // It has to be asked before the stream is closed.
    const bool ok = !std::ferror(f);
    orvan_platform::CloseStream(f);
    crc = uint32_t(c);
    return ok;
}

// "Size" and "crc" of a file into an element; false with the error when it cannot be read.
bool PonTamanyoYCrc(TItemXML& elemento, const TStringNomFitx& fichero, DString& error) {
    uint32_t crc = 0;
    int64_t tamanyo = 0;
    if (!Crc32Fichero(fichero, crc, tamanyo)) {
        error = kErrorLeerFichero;
        error << fichero.c_str();
        return false;
    }
    // Both numbers are at most 32 bits wide here: ten decimal digits or eight hexadecimal ones
    // plus the terminator, which fit in 16 characters.
    char texto[16];
    std::snprintf(texto, sizeof texto, "%u", unsigned(uint32_t(tamanyo)));
    elemento.Anyade_Item("Size", texto, true, -1, true);
    // The CRC goes out in upper-case hexadecimal without leading zeros: 0x0000ab12 is sent as
    // "AB12".
    std::snprintf(texto, sizeof texto, "%X", unsigned(crc));
    elemento.Anyade_Item("crc", texto, true, -1, true);
    return true;
}

// Removes the files it names when it goes out of scope.
class TBorraAlSalir {
public:
    ~TBorraAlSalir() {
        for (const TStringNomFitx& f : ficheros)
            TFitxUtils::Delete_File(f);
    }
    std::vector<TStringNomFitx> ficheros;
};

} // namespace

// Without a point the exchange still takes place and carries just the friends update, so a caller
// with no fix can use it to stay up to date. The answer is parsed only after its "error" has
// proved empty.
bool TZPosClient::MyPosition(const TPuntVol* punto, DString& error, TMonitorProc* monitor, bool conContador) {
    TItemXML tx("tx");
    if (punto) {
        TItemXML* mp = tx.Nuevo_Item("MyPosition");
        char texto[96];
        // Longitude comes before latitude. The widths are only minimums and the precision is the
        // default six decimals, so longitude 2.5, latitude 41.25 and altitude 12 give
        // "2.500000,41.250000,12.000000".
        std::snprintf(texto, sizeof texto, "%08f,%08f,%01f", punto->punto.Longitud(), punto->punto.Latitud(),
                      double(punto->punto.altitude));
        mp->Anyade_Item("pos", texto);
        mp->Anyade_Item_Temps64("time", TTemps64_UTC(punto->tiempo));
    }
    AddFriendsUpdate(tx, conContador);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor)) return false;
    if (!SinError(rx, error)) return false;
    ParseCommonAnswer(rx);
    return true;
}

// Adds one friend or a batch, and the answer is read in two ways. For a single entry the outcome
// is on the root and decides the return value; for a batch each entry gets its own mid, nerror and
// error, and the call returns true once the exchange has worked, so the caller must look at the
// entries and at the error text.
bool TZPosClient::CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    TItemXML* commit = tx.Nuevo_Item("FriendsCommit");
    // Count() includes empty slots, so a list of two with one empty slot still goes out as version
    // 2 and is read as a batch below.
    const int v = nuevos.Count() < 2 ? 1 : 2;
    for (int i = 0; i < nuevos.Count(); ++i) {
        if (!nuevos.Existe(i)) continue;
        TItemXML* nf = commit->Nuevo_Item("NewFriend");
        nf->Anyade_Item("tel", nuevos[i]->tel.c_str(), true, -1, true);
        nf->Anyade_Item_Int("v", v);
    }
    AddFriendsUpdate(tx, false);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor)) return false;
    if (nuevos.Count() == 1 && nuevos.Existe(0)) {
        TNewFriend& nf = *nuevos[0];
        // atoi turns an empty attribute into 0, so a missing "nerror" counts as no error; the text
        // is tested as well because either of the two can report a failure.
        nf.nerror = std::atoi(rx.Atributo("nerror").c_str());
        nf.error = rx.Atributo("error").c_str();
        if (nf.nerror != 0 || !nf.error.IsEmpty()) {
            const CDString corregido = rx.Atributo("telModif");
            // The corrected number is handed back in tel even though the call returns false, so
            // the caller finds it in the entry after the failure.
            if (corregido.strlen() > 0) nf.tel = corregido.c_str();
            error = nf.error;
            // A failure always leaves some text for the caller: code 5 without a message becomes
            // "nerror=5".
            if (error.IsEmpty()) error << "nerror=" << nf.nerror;
            return false;
        }
        if (TItemXML* r = rx.Busca_Item("NewFriend")) nf.mid = std::atoi(r->Atributo("mid").c_str());
    } else {
        error = rx.Atributo("error").c_str();
        for (int k = 0; k < rx.Numero_Items(); ++k) {
            const TItemXML& r = rx.Item(k);
            if (r.nom.Strcmp("NewFriend") != 0) continue;
            const CDString tel = r.Atributo("tel");
            for (int i = 0; i < nuevos.Count(); ++i) {
                // Answers are matched to entries by telephone number, not by position, so the
                // server may answer in another order. The comparison is made before tel takes the
                // corrected number, and an entry without an answer keeps its fields as they were.
                if (!nuevos.Existe(i) || nuevos[i]->tel.Strcmp(tel.c_str()) != 0) continue;
                TNewFriend& nf = *nuevos[i];
                const CDString corregido = r.Atributo("telModif");
                if (corregido.strlen() > 0) nf.tel = corregido.c_str();
                nf.mid = std::atoi(r.Atributo("mid").c_str());
                nf.nerror = std::atoi(r.Atributo("nerror").c_str());
                nf.error = r.Atributo("strErr").c_str();
                break;
            }
        }
    }
    ParseCommonAnswer(rx);
    return true;
}

bool TZPosClient::RemoveFriend(const DString& identificador, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    tx.Nuevo_Item("FriendsCommit")
        ->Nuevo_Item("RemoveFriend")
        ->Anyade_Item("tel", identificador.c_str(), true, -1, true);
    AddFriendsUpdate(tx, false);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor) || !SinError(rx, error)) return false;
    ParseCommonAnswer(rx);
    return true;
}

// Sends the entries marked as modified, all in one FriendsCommit. This function does not itself
// clear the marks, and with nothing modified it returns true without contacting the server or
// touching error.
bool TZPosClient::CommitFriendsChanges(TFriends& lista, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    TItemXML* commit = tx.Nuevo_Item("FriendsCommit");
    int n = 0;
    {
        // The lock covers only the copying of the fields into the request. It is released before
        // the exchange, so other users of the list do not wait for the network.
        TCriticalSectionZVKEntra l(&lista.Lock());
        for (int i = 0; i < lista.friends.Count(); ++i) {
            if (!lista.friends.Existe(i) || !lista.friends[i]->Modificado()) continue;
            const TFriend& f = *lista.friends[i];
            TItemXML* e = commit->Nuevo_Item("Friend");
            e->Anyade_Item_Int("mid", f.mid);
            e->Anyade_Item("tel", f.tel.c_str(), true, -1, true);
            e->Anyade_Item("alias", f.alias.c_str(), true, -1, true);
            e->Anyade_Item_Int("favorite", f.favorite ? 1 : 0);
            if (!f.IsGroup()) {
                e->Anyade_Item_Int("modeM", f.modeM);
                // An end time below 1.0 stands for no end and is left out of the request.
                if (f.modeMTimeEnd >= 1.0) e->Anyade_Item_Temps64("modeM_timeEnd", TTemps64_UTC(f.modeMTimeEnd));
            }
            e->Anyade_Item_Int("maskNotify", f.maskNotify);
            // The name and the members exist only in TFriendGroup, so they are reached through the
            // cast. Members with mid 0 are left out, as there is no id to send for them.
            if (const auto* g = dynamic_cast<const TFriendGroup*>(&f)) {
                e->Anyade_Item("name", g->Nombre().c_str(), true, -1, true);
                TItemXML* miembros = e->Nuevo_Item("Members");
                miembros->atributo = false;
                for (const TFriendGroup::TMember& m : g->members)
                    if (m.mid != 0) miembros->Nuevo_Item("Memb")->Anyade_Item_Int("mid", m.mid);
            }
            ++n;
        }
    }
    if (n == 0) return true;
    AddFriendsUpdate(tx, false);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor) || !SinError(rx, error)) return false;
    ParseCommonAnswer(rx);
    return true;
}

bool TZPosClient::CommitMyData(DString& error, TMonitorProc* monitor) {
    // A copy is taken once, so the fields sent all come from the same state of the data. The
    // notification mask is not part of it and is read from the client itself.
    const TZPosMyData d = MyData();
    TItemXML tx("tx");
    TItemXML* e = tx.Nuevo_Item("CommitMyData");
    e->Anyade_Item("name", d.name.c_str(), true, -1, true);
    e->Anyade_Item("descr", d.descr.c_str(), true, -1, true);
    e->Anyade_Item("facebook", d.facebook.c_str(), true, -1, true);
    e->Anyade_Item("icon", d.icon.c_str(), true, -1, true);
    e->Anyade_Item("intTel", d.intTel.c_str(), true, -1, true);
    e->Anyade_Item("currency", d.currency.c_str(), true, -1, true);
    e->Anyade_Item_Int("maskNotify", maskNotify);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor)) return false;
    return SinError(rx, error);
}

// The size and the CRC are worked out before the exchange, so an unreadable file fails without
// anything being sent. The path is passed to TransRecX as well, which uploads the contents along
// with the request.
bool TZPosClient::ShareFile(const TStringNomFitx& fichero, int tipo, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    TItemXML* add = tx.Nuevo_Item("SharedFiles")->Nuevo_Item("Add");
    add->Anyade_Item("name", fichero.c_str(), true, -1, true);
    if (!PonTamanyoYCrc(*add, fichero, error)) return false;
    add->Anyade_Item_Int("type", tipo);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, monitor, &fichero) || !SinError(rx, error)) return false;
    // Type 2 is the user's own picture, as sent by CommitMyIcon. Its answer must bring the user's
    // data, which is parsed here; a false result from this block therefore comes after the server
    // has answered the upload without an error.
    if (tipo == 2) {
        TItemXML* datos = rx.Busca_Item("MyData");
        if (!datos) {
            error = kErrorSinMyData;
            return false;
        }
        if (!ParseMyData(*datos, &error)) return false;
    }
    return true;
}

bool TZPosClient::CommitMyIcon(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    // A file within the limit is sent untouched, under its own path. Only a larger one goes
    // through the reduced temporary copy.
    if (TFitxUtils::Tamanyo_Fichero(fichero) <= kMaxBytesIcono) return ShareFile(fichero, 2, error, monitor);
    // The reduced copy gets a name of its own, so that a source in the temporary folder is never overwritten
    // nor deleted; it keeps the source's extension, which chooses the format it is saved in.
    TBorraAlSalir borra;
    TStringNomFitx reservado;
    if (!reservado.SetTempFile()) {
        error = "Error creating a temporary file";
        Warning_Orvandal(kAvisoIcono, error.c_str(), 1);
        return false;
    }
    // Each name is registered as soon as it is known, so every later return removes both files.
    // The return expression is evaluated before the destructors run, so the copy still exists
    // while ShareFile reads and uploads it.
    borra.ficheros.push_back(reservado);
    DString nombre(reservado.c_str());
    nombre << "." << fichero.extension();
    const TStringNomFitx copia(nombre.c_str());
    borra.ficheros.push_back(copia);
    TDibIGformat imagen;
    if (!imagen.Lee(fichero, error, monitor, "/notiles")) {
        Warning_Orvandal(kAvisoIcono, error.c_str(), 1);
        return false;
    }
    // The reduction limits the side of the image, not its bytes; the size of the saved copy is not
    // compared with kMaxBytesIcono again.
    imagen.ReduceImageSizeMax(kMaxLadoIcono, true);
    if (!imagen.Guarda(copia, error, monitor)) {
        Warning_Orvandal(kAvisoIcono, error.c_str(), 1);
        return false;
    }
    return ShareFile(copia, 2, error, monitor);
}

bool TZPosClient::ShareFileDelete(const DString& url, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    tx.Nuevo_Item("SharedFiles")->Nuevo_Item("Delete")->Anyade_Item("url", url.c_str(), true, -1, true);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, monitor, nullptr)) return false;
    return SinError(rx, error);
}

// A missing SharedFiles and a missing List are separate errors, so the text tells which level of
// the answer was absent. On any failure nodo is left alone.
bool TZPosClient::GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    tx.Nuevo_Item("SharedFiles")->Nuevo_Item("GetList")->Anyade_Item_Int("mid", mid);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor) || !SinError(rx, error)) return false;
    TItemXML* sf = rx.Busca_Item("SharedFiles");
    if (!sf) {
        error = kErrorSharedFiles;
        return false;
    }
    TItemXML* lista = sf->Busca_Item("List");
    if (!lista) {
        error = kErrorSinLista;
        return false;
    }
    // The list is exchanged with nodo instead of copied, because rx is destroyed on return;
    // whatever nodo held before goes away with rx.
    lista->Intercambia(nodo);
    return true;
}

// No monitor is passed on, so the caller has no way to cancel this exchange. The result reaches
// nodo by exchange, as in GetSharedFilesList.
bool TZPosClient::GetFriendsOf(int32_t mid, TItemXML& nodo, int param, DString& error) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    TItemXML* e = tx.Nuevo_Item("GetFriendsOf");
    e->Anyade_Item_Int("mid", mid);
    e->Anyade_Item_Int("param", param);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, nullptr, nullptr) || !SinError(rx, error)) return false;
    TItemXML* amigos = rx.Busca_Item("Friends");
    if (!amigos) {
        error = kErrorFriendsOf;
        return false;
    }
    amigos->Intercambia(nodo);
    return true;
}

// Only success or failure is taken from the answer: no id is read back, so grupo is unchanged here
// and its mid has to come from elsewhere.
bool TZPosClient::CreateNewGroup(TFriendGroup& grupo, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    TItemXML* g = tx.Nuevo_Item("Groups")->Nuevo_Item("CreateGroup");
    g->Anyade_Item("name", grupo.Nombre().c_str(), true, -1, true);
    for (const TFriendGroup::TMember& m : grupo.members)
        if (m.mid != 0) g->Nuevo_Item("Friend")->Anyade_Item_Int("mid", m.mid);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, monitor, nullptr)) return false;
    return SinError(rx, error);
}

bool TZPosClient::CreateInvitation(const DString& identificador, DString& mensaje, DString& titulo, int& tipo,
                                   DString& error, TMonitorProc* monitor, DString* info) {
    TItemXML tx("tx");
    TItemXML* e = tx.Nuevo_Item("CreateInvitation");
    e->Anyade_Item("tel", identificador.c_str(), true, -1, true);
    e->Anyade_Item_Int("lang", int(Config().num_idioma));
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor)) return false;
    const bool ok = SinError(rx, error);
    TItemXML* inv = rx.Busca_Item("CreateInvitation");
    // The extra information is copied before the error is acted on, so a refused invitation can
    // still explain itself through info. The message, title and type are written only on success.
    if (inv && info) *info = inv->Atributo("strInfo").c_str();
    if (!ok) return false;
    if (!inv) {
        error = kErrorInvitacion;
        return false;
    }
    mensaje = inv->Atributo("msg").c_str();
    titulo = inv->Atributo("title").c_str();
    tipo = std::atoi(inv->Atributo("type").c_str());
    return true;
}

// Failures from reading the attached file, from the exchange and from checking the answer all meet
// at the end, where the message is marked as failed and keeps the error text. On success the
// status is not changed here.
bool TZPosClient::SendMessage(TFrMessage& m, DString& error, TFriends* /*lista*/, TMonitorProc* monitor) {
    m.idmsg = 0;
    TItemXML tx("tx");
    PonSid(tx, sid);
    TItemXML* e = tx.Nuevo_Item("Messages")->Nuevo_Item("SendMessage");
    e->Anyade_Item_Int("idmsg0", m.localId);
    e->Anyade_Item_Int("to", m.to);
    e->Anyade_Item_Int("type", m.type);
    e->Anyade_Item_Temps("t_creat", m.tCreat);
    e->Anyade_Item("msg", m.text.c_str());
    e->Anyade_Item("xtra", m.xtra.c_str());
    const bool conFichero = m.fileLocal.strlen() > 0;
    bool ok = true;
    if (conFichero) {
        TItemXML* f = e->Nuevo_Item("File");
        // "local" is the full path, while "name" is only the file name with its extension.
        f->Anyade_Item("local", m.fileLocal.c_str(), true, -1, true);
        f->Anyade_Item("name", m.fileLocal.nom_fitx_ext(), true, -1, true);
        ok = PonTamanyoYCrc(*f, m.fileLocal, error);
    } else {
        // The friends update is asked for only when no file is attached.
        AddFriendsUpdate(tx, false);
    }
    TItemXML rx("rx");
    // If the attached file could not be read, ok is already false: nothing is sent and the reading
    // error is kept.
    if (ok) ok = TransRecX(tx, rx, error, monitor, conFichero ? &m.fileLocal : nullptr) && SinError(rx, error);
    if (ok) {
        ParseCommonAnswer(rx);
        TItemXML* mensajes = rx.Busca_Item("Messages");
        TItemXML* r = mensajes ? mensajes->Busca_Item("SendMessageRx") : nullptr;
        if (!r) {
            error = kErrorSinRx;
            ok = false;
        } else {
            m.idmsg = std::atoi(r->Atributo("idmsg").c_str());
            const CDString recibido = r->Atributo("idmsg0");
            // The server must echo the local id, which ties its idmsg to this message. With
            // localId 17 and an echo of "16" the error ends in "16!=17" and the message counts as
            // failed.
            if (std::atoi(recibido.c_str()) != m.localId) {
                error = kErrorIdmsg0;
                error << recibido.c_str() << "!=" << m.localId;
                ok = false;
            }
        }
    }
    if (!ok) {
        m.status = TFrMessage::kEstadoFallo;
        m.sendError = error;
    }
    return ok;
}

bool TZPosClient::GetMessages(TFriends& lista, int32_t mid, int nmax, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    TItemXML* e = tx.Nuevo_Item("Messages")->Nuevo_Item("GetMessages");
    e->Anyade_Item_Int("status", kEstadoDesde);
    // A mid of 0 asks for the messages of every friend and sends 100 as the second status; a
    // particular friend sends 0.
    e->Anyade_Item_Int("status2", mid == 0 ? kEstado2Todos : 0);
    e->Anyade_Item_Int("mid", mid);
    e->Anyade_Item_Int("nmax", nmax);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor) || !SinError(rx, error)) return false;
    ParseCommonAnswer(rx);
    // An answer without "Messages" is not an error: the chats are still refreshed and the
    // listeners notified.
    if (TItemXML* mensajes = rx.Busca_Item("Messages")) ParseMessages(lista, *mensajes, monitor);
    lista.RefreshChats(mid);
    // The messages are parsed and the chats refreshed first, so that whoever receives the
    // notification finds the new state. The increased version travels as the modification flag,
    // which makes each notification differ from the previous one.
    const int32_t version = ++lista.versionMensajes;
    lista.lastMsgCounter = int32_t(msgCounter);
    lista.Post_DatosModificados(&lista, static_cast<EFlgaDatosModificados>(version));
    return true;
}

bool TZPosClient::SetMessageStatus(const DString& ids, int status, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    TItemXML* e = tx.Nuevo_Item("Messages")->Nuevo_Item("SetMessageStatus");
    e->Anyade_Item("idmsgs", ids.c_str(), true, -1, true);
    e->Anyade_Item_Int("status", status);
    TItemXML rx("rx");
    if (!TransRecSession(tx, rx, error, monitor)) return false;
    return SinError(rx, error);
}

bool TZPosClient::SetMessagesStatus(const int32_t* ids, int n, int status, DString& error, TMonitorProc* monitor) {
    DString texto;
    for (int i = 0; i < n; ++i)
        texto << ids[i] << ",";
    return SetMessageStatus(texto, status, error, monitor);
}

// Raises the status of the messages already seen on screen, first on the server and then locally.
// No chat, or nothing to raise, counts as success without an exchange.
bool TZPosClient::SetMessagesStatusB(TFriend& amigo, int status, DString& error, TMonitorProc* monitor) {
    TFriendChat* chat = amigo.Chat();
    if (!chat) return true;
    // The block is held to the end of the function, exchange included, because elegidos keeps bare
    // pointers to messages that belong to the chat.
    TThreadBlockElem bloque(chat, false, "TZPosClient::SetMessagesStatusB");
    std::vector<TFrMessage*> elegidos;
    auto examina = [&](TFrMessage* m) {
        // Only a lower status is raised: for a target of 80 a message at 70 is chosen, and one at
        // 80 or above is skipped, so a status never goes backwards here.
        if (!m || !m->seenOnScreen || m->status >= status) return;
        // Requiring mid above 0 keeps a friend without an id from matching messages whose sender
        // is also 0. For a group the addressee is compared instead, whoever the sender is.
        const bool delAmigo = amigo.mid > 0 && m->from == amigo.mid;
        const bool alGrupo = amigo.IsGroup() && amigo.mid > 0 && m->to == amigo.mid;
        if (!delAmigo && !alGrupo) return;
        m->statusPending = status;
        elegidos.push_back(m);
    };
    for (int i = 0; i < chat->messages.Count(); ++i)
        if (chat->messages.Existe(i)) examina(chat->messages[i]);
    // Expenses are messages kept in a list of their own, so they go through the same test and
    // share the same request.
    for (int i = 0; i < chat->expenses.gastos.Count(); ++i)
        if (chat->expenses.gastos.Existe(i)) examina(chat->expenses.gastos[i]);
    if (elegidos.empty()) return true;
    std::vector<int32_t> ids;
    for (TFrMessage* m : elegidos)
        ids.push_back(m->idmsg);
    const bool ok = SetMessagesStatus(ids.data(), int(ids.size()), status, error, monitor);
    // The chat is compared again after the exchange; if the friend now has another one, the
    // collected messages are left alone. The local status changes only once the server has
    // accepted it.
    if (ok && amigo.Chat() == chat)
        for (TFrMessage* m : elegidos) {
            m->status = status;
            m->statusPending = 0;
        }
    return ok;
}

// Only the server is asked to delete; the local chat is not touched here, and the same holds for
// DeleteMessage.
bool TZPosClient::DeleteMessages(int32_t mid, DString& error) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    tx.Nuevo_Item("Messages")->Nuevo_Item("DeleteMessages")->Anyade_Item_Int("mid", mid);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, nullptr, nullptr)) return false;
    return SinError(rx, error);
}

bool TZPosClient::DeleteMessage(int32_t idmsg, DString& error) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    tx.Nuevo_Item("Messages")->Nuevo_Item("DeleteMessage")->Anyade_Item_Int("idmsg", idmsg);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, nullptr, nullptr)) return false;
    return SinError(rx, error);
}

// Entries are added to those already in actividad, as nothing is cleared here; a caller that wants
// a fresh feed has to pass an empty one.
bool TZPosClient::ActuActivity(TFriendsActivity& actividad, DString& error, TMonitorProc* monitor) {
    TItemXML tx("tx");
    PonSid(tx, sid);
    tx.Nuevo_Item("Activity")->Anyade_Item("Get", "", true, -1, true);
    TItemXML rx("rx");
    if (!TransRecX(tx, rx, error, monitor, nullptr) || !SinError(rx, error)) return false;
    // An answer without "News" holds no activity: the feed stays empty and loaded.
    TItemXML* news = rx.Busca_Item("News");
    if (!news) return true;
    for (int i = 0; i < news->Numero_Items(); ++i) {
        const TItemXML& ac = news->Item(i);
        if (ac.nom.Strcmp("ac") != 0) continue;
        auto* item = new TItemActv(&actividad);
        // An entry that cannot be read is deleted and skipped without failing the call; the others
        // are handed to the list in the order of the answer.
        if (item->LeeXML(ac))
            actividad.items.Inserta(item);
        else
            delete item;
    }
    return true;
}
