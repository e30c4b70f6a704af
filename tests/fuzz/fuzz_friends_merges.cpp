// Feeds answer documents of the friends service to the friends merge, the messages merge and the reading of
// activity entries, twice each so that the second pass meets what the first one made. Whatever the bytes, the
// list keeps one friend per id, one message per server id, its messages in server-time order, and no report
// slot points at anything the list does not hold.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "base/progress_monitor.h"
#include "base/xml.h"
#include "fuzz_support.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_list.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    TItemXML rx("rx");
    TParserXML lector;
    DString error;
    if (!lector.Lee_String(texto.c_str(), rx, &error)) return 0;

    // Read marks are acknowledged to the service: a closed port and a stopped monitor make that fail at once.
    static const bool listo = [] {
        Config().GPRS_Friends_Sending_Host__ = "http://127.0.0.1:9";
        return true;
    }();
    (void)listo;
    TMonitorProc parado;
    parado.Cancelar();
    TZPosClient client;
    TFriends lista(nullptr);
    for (int pasada = 0; pasada < 2; ++pasada) {
        TItemXML copia;
        rx.Copia(copia);
        client.ParseCommonAnswer(copia);
        client.ParseFriends(lista, pasada == 1);
        if (TItemXML* mensajes = copia.Busca_Item("Messages")) client.ParseMessages(lista, *mensajes, &parado);
    }

    std::set<int32_t> mids;
    for (int i = 0; i < lista.friends.Count(); ++i) {
        FUZZ_CHECK(lista.friends.Existe(i), "an empty slot among the friends");
        FUZZ_CHECK(mids.insert(lista.friends[i]->mid).second, "two friends with one id");
        const TPuntoCoord& p = lista.friends[i]->pos;
        if (p.Rellenado())
            FUZZ_CHECK(std::fabs(p.Longitud()) <= 181 && std::fabs(p.Latitud()) <= 91, "a position off the world");
    }
    std::set<int32_t> ids;
    double antes = -1e300;
    bool slotNuevo = client.newMessage.load() == nullptr, slotLeido = client.readMessage.load() == nullptr;
    for (int i = 0; i < lista.messages.Count(); ++i) {
        TFrMessage* m = lista.messages[i];
        FUZZ_CHECK(m->idmsg > 0 && ids.insert(m->idmsg).second, "a message without id or twice");
        FUZZ_CHECK(m->tServ.Segs1970() >= antes || m->tServ.Segs1970() == 0 || antes == 0, "messages out of order");
        antes = m->tServ.Segs1970();
        slotNuevo = slotNuevo || client.newMessage.load() == m;
        slotLeido = slotLeido || client.readMessage.load() == m;
        m->Param("val");
        m->PreparaTexto();
    }
    FUZZ_CHECK(slotNuevo && slotLeido, "a report slot points outside the list");
    TFriend* movido = client.movedFriend.load();
    FUZZ_CHECK(!movido || lista.Busca_Elemento_GPS(movido), "the moved slot points outside the list");

    TFriendsActivity actividad(&lista);
    if (TItemXML* news = rx.Busca_Item("News"))
        for (int i = 0; i < news->Numero_Items(); ++i) {
            TItemActv entrada(&actividad);
            entrada.LeeXML(news->Item(i));
        }
    return 0;
}
