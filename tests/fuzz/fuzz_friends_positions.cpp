// Feeds friends answers to the friends' server source: the XML reading, the client's storing of the
// "Friends" part and the source's reading of each friend into a GPS state record. Whatever the bytes, every
// record made carries a position in range, the source's protocol name and a property list that is empty
// or the name item.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/xml.h"
#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/friends_server_protocol.h"
#include "online/friends_client.h"
#include "online/friends_client_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    TItemXML rx("rx");
    TParserXML lector;
    DString error;
    if (!lector.Lee_String(texto.c_str(), rx, &error)) return 0;
    TProtocolo_zPosServer fuente(CreaClienteAmigosZPos());
    TZPosClient* cliente = fuente.Cliente();
    FUZZ_CHECK(cliente != nullptr, "no client");
    cliente->ParseCommonAnswer(rx);
    VectorP<TDatosGPSActual> lista(5, 5, true);
    fuente.Lee_Registros_Amigos(lista);
    for (int i = 0; i < lista.Count(); ++i) {
        const TDatosGPSActual& r = *lista[i];
        FUZZ_CHECK(r.posicion.Rellenado(), "a friend's record without a position");
        FUZZ_CHECK(std::fabs(r.posicion.Latitud()) <= 90.0 && std::fabs(r.posicion.Longitud()) <= 360.0,
                   "a position out of range");
        FUZZ_CHECK(r.protocolo == TProtocolo_zPosServer::kNombreCorto, "a record of another protocol");
        FUZZ_CHECK(r.propiedades.IsEmpty() || r.propiedades.StartsWith(TProtocolo_zPosServer::kPrefijoNombre),
                   "a property list that is not the name");
    }
    return 0;
}
