// Feeds answers of the live tracking service to its readers: the login answer, the records of a state or
// positions answer, the fixed-column position record and property items. Whatever the bytes, a refused
// login leaves no session, an answer adds only records of the protocol with positions in range, and the
// poll interval never goes below the configured one.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/tracking_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TProtocolo_QWL p;
    DString error;
    if (!p.Lee_Login(texto, "http://fuzz/login.php", error)) {
        FUZZ_CHECK(p.LoginId().IsEmpty(), "a refused login kept a session");
        FUZZ_CHECK(!error.IsEmpty(), "a refused login without a text");
    }

    const uint32_t minimo = p.Intervalo();
    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(new TDatosGPSActual());
    const std::vector<std::string> piezas = TProtocolo_QWL::Separa(texto, "&\r\n");
    p.Lee_Respuesta(piezas, lista, error);
    FUZZ_CHECK(p.Intervalo() >= minimo, "the poll interval went below its minimum");
    for (int i = 0; i < lista.Count(); ++i) {
        const TDatosGPSActual& r = *lista[i];
        if (!r.posicion.Rellenado()) continue;
        FUZZ_CHECK(std::fabs(r.posicion.Latitud()) <= 90.0 && std::fabs(r.posicion.Longitud()) <= 180.0,
                   "a position out of range");
    }

    TDatosGPSActual d;
    if (TProtocolo_QWL::Lee_Posicion(texto, d)) {
        FUZZ_CHECK(size >= 41, "a short position piece was read");
        FUZZ_CHECK(d.fixValido && d.hora.Es_Valido(), "a read position without a valid fix");
    }
    int campo = 0;
    DString valor;
    TProtocolo_QWL::Lee_Item_Propiedad(texto.c_str(), campo, valor, true);
    TProtocolo_QWL::Lee_Item_Propiedad(texto.c_str(), campo, valor, false);
    const std::string oculto = TProtocolo_QWL::Oculta_Secretos(texto);
    FUZZ_CHECK(TProtocolo_QWL::Oculta_Secretos(oculto) == oculto, "hiding the secrets twice changed the text");
    return 0;
}
