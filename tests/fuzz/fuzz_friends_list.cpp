// Feeds friends answers to the friends' server source with a friends list attached: the client stores
// the answer's "Friends" part and the source reads it into the list (Lee_Amigos), twice so that the
// second reading meets the friends the first one made. Whatever the bytes, the list keeps one friend per
// id, no empty place, and no position off the world.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "base/xml.h"
#include "fuzz_support.h"
#include "gps/protocols/friends_server_protocol.h"
#include "online/friends_client.h"
#include "online/friends_client_port.h"
#include "online/friends_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    TItemXML rx("rx");
    TParserXML lector;
    DString error;
    if (!lector.Lee_String(texto.c_str(), rx, &error)) return 0;
    TProtocolo_zPosServer fuente(CreaClienteAmigosZPos());
    TZPosClient* cliente = fuente.Cliente();
    FUZZ_CHECK(cliente != nullptr, "no client");
    TFriends lista(nullptr, &fuente);
    fuente.SetAmigos(&lista);
    for (int pasada = 0; pasada < 2; ++pasada) {
        TItemXML copia;
        rx.Copia(copia);
        cliente->ParseCommonAnswer(copia);
        fuente.Lee_Amigos();
    }
    fuente.SetAmigos(nullptr);

    std::set<int32_t> mids;
    for (int i = 0; i < lista.friends.Count(); ++i) {
        FUZZ_CHECK(lista.friends.Existe(i), "an empty slot among the friends");
        FUZZ_CHECK(mids.insert(lista.friends[i]->mid).second, "two friends with one id");
        const TPuntoCoord& p = lista.friends[i]->pos;
        if (p.Rellenado())
            FUZZ_CHECK(std::fabs(p.Longitud()) <= 181 && std::fabs(p.Latitud()) <= 91, "a position off the world");
    }
    return 0;
}
