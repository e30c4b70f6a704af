// The two merges of the friends service's answers into the friend model (friends_client.h): the stored
// friends answer into the friends list, and a "Messages" element into the list's messages.
//
// Friends answer ("Friends", stored by ParseCommonAnswer):
//   Friends posCounter
//     Friend mid type(1 group) tel name modeH modeM modeM_timeEnd(ISO) facebook descr alias icon
//            favorite nmsg nmsgC nmsgG nFiles saldo currency maskNotify regSt dist
//            time timeC timeM (ISO) pos("lon,lat[,alt]") tracklog
//       Members / Memb mid name                  (groups)
// Messages answer:
//   Messages msgCounter
//     Message idmsg t_serv t_creat (ISO) status type from to text xtra
//       File name url size
// Numbers that do not read as numbers count as absent; a "pos" outside the world or not finite is ignored.
// Friends are found by a map of mid built once per merge, messages by a map of idmsg.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file_name.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "model/elements/element_block.h"
#include "model/fields/sound_queue.h"
#include "online/friend_chat.h"
#include "online/friends_client.h"
#include "online/friends_list.h"

namespace {

constexpr const char* kSonidoVuelta = "soundNewFriendOn.wav";
constexpr const char* kCarpetaSonidos = "symbols/sounds";
// Seconds: a friend comes back when its stored time is older than the first and the new one newer than the
// second; differences below the third are no change.
constexpr double kAusente = 1800.0;
constexpr double kReciente = 300.0;
constexpr double kMinCambio = 0.1;

double Ahora() {
    TTemps64_UTC t;
    t.Set_Ahora();
    return t.segs;
}

// A decimal 32-bit integer; false for anything else (absent included).
bool Entero(const TItemXML& e, const char* nombre, int32_t& valor) {
    const CDString t = e.Atributo(nombre);
    const char* p = t.c_str();
    if (!p || !*p) return false;
    errno = 0;
    char* fin = nullptr;
    const long long v = std::strtoll(p, &fin, 10);
    if (errno != 0 || fin == p || *fin || v < INT32_MIN || v > INT32_MAX) return false;
    valor = int32_t(v);
    return true;
}

// An ISO 8601 time as seconds since 1970; false when absent or unreadable.
bool Tiempo(const TItemXML& e, const char* nombre, double& segs) {
    const CDString t = e.Atributo(nombre);
    if (t.strlen() == 0) return false;
    TTempsUTC u;
    if (!u.Lee_ISO8601(t.c_str()) || !u.Es_Valido()) return false;
    segs = u.Segs1970();
    return segs >= 1.0;
}

// Replaces a text when the answer has the value and it differs.
void ActualizaTexto(const TItemXML& e, const char* nombre, DString& campo, bool& cambio) {
    const CDString t = e.Atributo(nombre);
    if (t.strlen() == 0 && campo.IsEmpty()) return;
    if (campo.Strcmp(t.c_str()) == 0) return;
    campo = t.c_str();
    cambio = true;
}

void ActualizaEntero(const TItemXML& e, const char* nombre, int32_t& campo, bool& cambio) {
    int32_t v = 0;
    if (!Entero(e, nombre, v) || v == campo) return;
    campo = v;
    cambio = true;
}

// UpdateTime: a present time that differs by more than kMinCambio s is stored; volvio tells whether the
// friend has just come back.
void ActualizaTiempo(double& guardado, const TItemXML& e, const char* nombre, bool& cambio, bool& volvio,
                     double ahora) {
    double nuevo = 0.0;
    if (!Tiempo(e, nombre, nuevo)) return;
    if (std::fabs(nuevo - guardado) <= kMinCambio) return;
    if (ahora - guardado > kAusente && ahora - nuevo < kReciente) volvio = true;
    guardado = nuevo;
    cambio = true;
}

} // namespace

bool TZPosClient::ParsePos(const char* texto, TPuntoCoord& punto) {
    if (!texto) return false;
    double v[3] = {0.0, 0.0, 0.0};
    int n = 0;
    const char* p = texto;
    while (n < 3 && *p) {
        char* fin = nullptr;
        v[n] = std::strtod(p, &fin);
        if (fin == p) return false;
        ++n;
        p = fin;
        while (*p == ' ')
            ++p;
        if (*p == ',')
            ++p;
        else
            break;
    }
    if (n < 2) return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    if (v[0] < -180.0 || v[0] > 180.0 || v[1] < -90.0 || v[1] > 90.0) return false;
    TPuntoCoord nuevo;
    nuevo.De_Doubles(v[0], v[1]);
    nuevo.altitude = n >= 3 ? float(v[2]) : punto.altitude;
    nuevo.Cambia_Sistema(0, -1);
    if (nuevo.lon == punto.lon && nuevo.lat == punto.lat) return false;
    punto = nuevo;
    return true;
}

void TZPosClient::ParseFriends(TFriends& lista, bool conContador) {
    TCriticalSectionZVKEntra lc(&cerrojo);
    if (!friendsAnswer) return;
    TCriticalSectionZVKEntra ll(&lista.Lock());
    const TItemXML& respuesta = *friendsAnswer;
    const double ahora = Ahora();

    std::unordered_map<int32_t, TFriend*> porMid;
    for (int i = 0; i < lista.friends.Count(); ++i) {
        if (!lista.friends.Existe(i)) continue;
        TFriend* f = lista.friends[i];
        f->inAnswer = false;
        f->missing = false;
        porMid.emplace(f->mid, f);
    }
    if (conContador) {
        int32_t contador = 0;
        if (Entero(respuesta, "posCounter", contador)) posCounter = contador;
    }
    const int32_t propio = myData.mid;
    bool cambiado = false, movido = false;

    for (int k = 0; k < respuesta.Numero_Items(); ++k) {
        const TItemXML& e = respuesta.Item(k);
        if (e.nom.Strcmp("Friend") != 0) continue;
        int32_t mid = 0, tipo = 0;
        if (!Entero(e, "mid", mid)) continue;
        Entero(e, "type", tipo);
        TFriend* f = nullptr;
        if (auto it = porMid.find(mid); it != porMid.end())
            f = it->second;
        else if (mid != 0 && mid == propio)
            f = &lista.Myself();
        bool creado = false;
        if (!f) {
            f = tipo == 1 ? new TFriendGroup(&lista) : new TFriend(&lista);
            f->mid = mid;
            lista.friends.Inserta(f);
            porMid.emplace(mid, f);
            creado = cambiado = true;
        }
        if (f->inAnswer) continue; // a repeated mid: the first item holds
        f->inAnswer = true;

        ActualizaTexto(e, "tel", f->tel, cambiado);
        {
            DString nombre(f->Nombre().c_str());
            bool n = false;
            ActualizaTexto(e, "name", nombre, n);
            if (n) {
                f->SetNombre(TStringNomFitx(nombre.c_str()));
                cambiado = true;
            }
        }
        ActualizaEntero(e, "modeH", f->modeH, cambiado);
        ActualizaEntero(e, "modeM", f->modeM, cambiado);
        {
            bool nada = false;
            ActualizaTiempo(f->modeMTimeEnd, e, "modeM_timeEnd", cambiado, nada, ahora);
        }
        ActualizaTexto(e, "facebook", f->facebook, cambiado);
        ActualizaTexto(e, "descr", f->descr, cambiado);
        ActualizaTexto(e, "alias", f->alias, cambiado);
        bool cambioIcono = false;
        ActualizaTexto(e, "icon", f->icon, cambioIcono);
        int32_t v = 0;
        if (Entero(e, "favorite", v) && (v != 0) != f->favorite) {
            f->favorite = v != 0;
            cambiado = true;
        }
        if (Entero(e, "nmsg", v) && v != 0) cambiado = true;
        ActualizaEntero(e, "nmsgC", f->nmsgC, cambiado);
        ActualizaEntero(e, "nmsgG", f->nmsgG, cambiado);
        ActualizaEntero(e, "nFiles", f->nFiles, cambiado);
        {
            const CDString s = e.Atributo("saldo");
            char* fin = nullptr;
            const double d = std::strtod(s.c_str(), &fin);
            if (s.strlen() > 0 && fin && !*fin && std::isfinite(d) && float(d) != f->saldo) {
                f->saldo = float(d);
                cambiado = true;
            }
        }
        ActualizaTexto(e, "currency", f->currency, cambiado);
        ActualizaEntero(e, "maskNotify", f->maskNotify, cambiado);
        ActualizaEntero(e, "regSt", f->regSt, cambiado);
        ActualizaEntero(e, "dist", f->dist, cambiado);

        bool volvio = false, volvioCM = false;
        ActualizaTiempo(f->time, e, "time", movido, volvio, ahora);
        ActualizaTiempo(f->timeC, e, "timeC", movido, volvioCM, ahora);
        ActualizaTiempo(f->timeM, e, "timeM", movido, volvioCM, ahora);

        if (ParsePos(e.Atributo("pos").c_str(), f->pos)) movido = true;

        if (conContador) {
            const CDString log = e.Atributo("tracklog");
            if (log.strlen() > 0 && f->AppendTrackLog(log.c_str())) movido = true;
        }
        if (creado)
            if (auto* g = dynamic_cast<TFriendGroup*>(f)) {
                g->members.clear();
                if (TItemXML* miembros = const_cast<TItemXML&>(e).Busca_Item("Members"))
                    for (int j = 0; j < miembros->Numero_Items(); ++j) {
                        const TItemXML& m = miembros->Item(j);
                        if (m.nom.Strcmp("Memb") != 0) continue;
                        TFriendGroup::TMember miembro;
                        if (!Entero(m, "mid", miembro.mid)) continue;
                        miembro.name = m.Atributo("name").c_str();
                        g->members.push_back(miembro);
                    }
            }
        if (volvio || volvioCM) movedFriend = f;
        if (cambioIcono) {
            f->DropPicture();
            cambiado = true;
        }
        if (volvio && f->playSoundOnReturn) {
            TStringNomFitx sonido;
            sonido.Set_Path_ExeD(kCarpetaSonidos);
            DString ruta(sonido.c_str());
            ruta << "/" << kSonidoVuelta;
            Pitidos().Ejecuta_WAV(TStringNomFitx(ruta.c_str()), false, kWavNormal, 0);
        }
    }

    for (int i = 0; i < lista.friends.Count(); ++i)
        if (lista.friends.Existe(i) && !lista.friends[i]->inAnswer) {
            lista.friends[i]->missing = true;
            cambiado = true;
        }
    if (cambiado) ++lista.contadorCambios;
    if (movido) ++lista.contadorMovidos;
    lista.ownId = myData.mid;
    lista.ownFiles = myData.nFiles;
    lista.serverFlags = myData.flags;
    lista.Myself().mid = myData.mid;
    lista.connected = true;
}

void TZPosClient::ParseMessages(TFriends& lista, TItemXML& mensajes, TMonitorProc* monitor) {
    DString acuse;
    const int32_t propio = MyData().mid; // the client's lock is never taken inside the list's
    {
        TCriticalSectionZVKEntra ll(&lista.Lock());
        std::unordered_map<int32_t, TFrMessage*> porId;
        for (int i = 0; i < lista.messages.Count(); ++i) {
            if (!lista.messages.Existe(i)) continue;
            TFrMessage* m = lista.messages[i];
            m->inAnswer = false;
            if (m->idmsg > 0) porId.emplace(m->idmsg, m);
        }
        for (int k = 0; k < mensajes.Numero_Items(); ++k) {
            const TItemXML& e = mensajes.Item(k);
            if (e.nom.Strcmp("Message") != 0) continue;
            int32_t idmsg = 0, status = 0, tipo = 0, de = 0, para = 0;
            if (!Entero(e, "idmsg", idmsg) || idmsg <= 0 || !Entero(e, "status", status)) continue;
            Entero(e, "type", tipo);
            Entero(e, "from", de);
            Entero(e, "to", para);
            double tServ = 0.0, tCreat = 0.0;
            Tiempo(e, "t_serv", tServ);
            if (!Tiempo(e, "t_creat", tCreat)) tCreat = tServ;

            TFrMessage* m = nullptr;
            if (auto it = porId.find(idmsg); it != porId.end()) {
                m = it->second;
                if (m->inAnswer) continue; // a repeated idmsg: the first item holds
            } else {
                m = TFrMessage::Crea(&lista, tipo);
                m->idmsg = idmsg;
                m->status = status;
                // Before the first message the server stamped later; the list is kept in that order.
                int posicion = -1;
                for (int i = lista.messages.Count() - 1; i >= 0; --i) {
                    if (!lista.messages.Existe(i)) continue;
                    if (lista.messages[i]->tServ.Segs1970() > tServ)
                        posicion = i;
                    else
                        break;
                }
                lista.messages.Inserta(m, posicion);
                porId.emplace(idmsg, m);
                if (status >= TFrMessage::kEstadoNuevoMin && status <= TFrMessage::kEstadoNuevoMax && de != propio)
                    newMessage = m;
            }
            m->inAnswer = true;
            m->tServ.SetSegs1970(tServ);
            m->tCreat.SetSegs1970(tCreat);
            m->from = de;
            m->to = para;
            if (m->status <= TFrMessage::kEstadoLeido && status == TFrMessage::kEstadoLeido) {
                readMessage = m;
                acuse << idmsg << ",";
            }
            m->status = status;
            m->type = tipo;
            m->text = e.Atributo("text").c_str();
            m->xtra = e.Atributo("xtra").c_str();
            m->textKind = 0;
            for (int j = 0; j < e.Numero_Items(); ++j) {
                const TItemXML& f = e.Item(j);
                if (f.nom.Strcmp("File") != 0 || f.Numero_Items() == 0) continue;
                m->fileName = f.Atributo("name").c_str();
                m->fileUrl = f.Atributo("url").c_str();
                int32_t tam = 0;
                m->fileSize = Entero(f, "size", tam) ? tam : 0;
                break;
            }
        }
    }
    if (!acuse.IsEmpty()) {
        DString error;
        SetMessageStatus(acuse, TFrMessage::kEstadoConfirmado, error, monitor);
    }
}
