// The friends activity feed and its entries (friends_activity.h).
#include "online/friends_activity.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/program_log.h"
#include "base/xml.h"
#include "online/friends_list.h"

TItemActv::TItemActv(TElementoGPS* padre) : TElementoGPS(OBJ_ITEM_ACTV, padre) {}

bool TItemActv::LeeXML(const TItemXML& nodo) {
    DString nombre(nodo.Atributo("text").c_str());
    nombre << "   " << nodo.Atributo("val").c_str();
    mid = std::atoi(nodo.Atributo("mid").c_str());
    SetNombre(TStringNomFitx(nombre.c_str()));
    return nombre.strlen() > 1;
}

TDibIG* TItemActv::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = -1;
    fichero = "";
    TElementoGPS* feed = TElementoGPS::GetPadre();
    auto* lista = feed ? dynamic_cast<TFriends*>(feed->TElementoGPS::GetPadre()) : nullptr;
    if (!lista || mid <= 0) return nullptr;
    TFriend* amigo = lista->FindFriend(mid);
    return amigo ? amigo->GetIcon(indice, fichero) : nullptr;
}

TFriendsActivity::TFriendsActivity(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {}

int TFriendsActivity::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    if (!loaded) {
        auto* lista = dynamic_cast<TFriends*>(TElementoGPS::GetPadre());
        if (!lista) return 0;
        if (pausaMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pausaMs));
        DString error;
        if (!lista->Protocolo()) error = TFriends::kErrorSinProtocolo;
        if (!lista->Protocolo() || !lista->Protocolo()->ActuActivity(this, error)) {
            Warning_Orvandal(kAvisoFallo, error.c_str(), 1);
            return 0;
        }
        loaded = true;
    }
    for (int i = items.Count() - 1; i >= 0; --i)
        if (items.Existe(i)) hijos.Inserta(items[i]);
    return hijos.Count();
}
