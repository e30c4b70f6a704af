// Feeds received bytes through the terminal protocols' readers as a receiver would send them: the line
// reader and the sentence reader cut them from the link's receive buffer, and each sentence goes through
// the decoding of the NMEA protocol and of its Kenwood variant. Checks that every sentence handed on
// starts with "$" and ends with its LF, that the receive buffer only shrinks, and that nothing crashes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/terminal_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TProtocoloNMEA nmea;
    TProtocolo_Kenwood_Nmea kenwood;
    // A link without a port: every read answers nothing at once, so the readers work on the buffer.
    TRscombase enlace;
    enlace.bufferRx.memcat(0, bytes.data(), int(bytes.size()));
    TDatosGPSActual d;
    int no_posicion = 0;
    DString tipo;
    for (int i = 0; i < 10000; ++i) {
        const int antes = enlace.bufferRx.strlen();
        DString frase;
        int32_t tiempo = 0;
        TErrorPr error;
        if (nmea.Lee_Sentencia(&enlace, frase, false, tiempo, error) < 1) break;
        const int n = frase.strlen();
        FUZZ_CHECK(n >= 2 && frase.c_str()[0] == '$' && frase.c_str()[n - 1] == '\n', frase.c_str());
        FUZZ_CHECK(enlace.bufferRx.strlen() < antes, "the buffer did not shrink");
        nmea.Trata_Sentencia_NMEA(frase.c_str(), d, no_posicion, tipo, nullptr, error);
        kenwood.Trata_Sentencia_NMEA(frase.c_str(), d, no_posicion, tipo, nullptr, error);
    }
    TRscombase lineas;
    lineas.bufferRx.memcat(0, bytes.data(), int(bytes.size()));
    for (int i = 0; i < 10000 && !lineas.bufferRx.IsEmpty(); ++i) {
        const int antes = lineas.bufferRx.strlen();
        DString linea;
        int longitud = 0;
        TErrorPr error;
        if (!nmea.Lee_Linea_NMEA(&lineas, linea, error, true, false, 1)) break;
        (void)longitud;
        FUZZ_CHECK(lineas.bufferRx.strlen() < antes || antes == 0, "the line reader did not consume");
    }
    return 0;
}
