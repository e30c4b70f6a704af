// Feeds the protocol auto-detection ("Auto-Detect") through a serial link over the replaying line
// (link_stand_in.h): the input is what a receiver sends while each candidate protocol, from the one the
// selector byte names first, tries to identify it at its own rate, for the real-time reader (NMEA, SiRF,
// Garmin) or, as the selector chooses, for a transfer (Garmin, MLR, Magellan); after a detection for the
// real-time reader the protocol found reads the current data from what is left. A detection names one of
// the candidates; a failure is a protocol error; the line is never waited on without end.
#include <cstdint>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/auto_detect_protocol.h"
#include "gps/protocols/protocol.h"
#include "link_stand_in.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"

namespace {

constexpr int kOperacionTransferencia = 4; // the transfer jobs' identification (TThreadComm::kIdentifica)
constexpr int kVelocidadInicial = 4800;
// The current data read after a detection while it comes, a bounded number of times.
constexpr int kLecturasActual = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input input(data, size);
    const uint8_t selector = input.Byte();
    const bool tiempo_real = (selector & 1) == 0;
    const int operacion = tiempo_real ? TProtocolo::kOperacionTiempoReal : kOperacionTransferencia;
    fuzz::LineaFalsa linea(input.Rest());
    Config().Last_Autodetect_Protocol = (selector >> 1) & 3;
    TPuertoCom enlace;
    FUZZ_CHECK(enlace.Abre(0, kVelocidadInicial, false), "the line did not open");
    TProtocoloGlobal auto_detect;
    TDatosReceptor receptor;
    TErrorPr error;
    bool ok = false;
    try {
        ok = auto_detect.ConectaP(nullptr, &enlace, &receptor, operacion, false, error);
    } catch (const TErrorPr& e) {
        error = e;
    }
    if (!ok) return 0;
    FUZZ_CHECK(enlace.protocoloDetectado >= 0 && enlace.protocoloDetectado < auto_detect.Candidatos().Count(),
               "a detection that names no candidate");
    FUZZ_CHECK(!auto_detect.GetNombreDatosGPS().IsEmpty(), "a detected protocol without a name");
    if (!tiempo_real) return 0;
    TListaDatosGPS lista;
    for (int i = 0; i < kLecturasActual; ++i) {
        TErrorPr e;
        try {
            if (auto_detect.Pregunta_Datos_Actual(lista, &enlace, 0, e, nullptr) == 0) break;
        } catch (const TErrorPr&) {
            break;
        } catch (const TXErrorRScom&) { // a line that failed, as the real-time reader takes it
            break;
        }
    }
    return 0;
}
