// Feeds MLR binary packets through a serial link over the replaying line (link_stand_in.h), as a receiver
// in its binary transfer mode sends them: packets are read one after another until the first error, with
// garbage before a marker skipped where the selector byte asks for it, and their records decoded as a
// transfer does. A packet read is a start, data or end packet of type T, W or R whose records all have
// their type's size and that took at least its header from the line; a failure is a protocol error with
// a text; the line is never waited on without end.
#include <cmath>
#include <cstdint>

#include "fuzz_support.h"
#include "gps/protocols/mlr_protocol.h"
#include "gps/protocols/protocol.h"
#include "link_stand_in.h"
#include "tracks/track_point.h"
#include "waypoints/waypoint.h"

namespace {

constexpr int kVelocidadBinaria = 38400;
constexpr size_t kCabeceraMLR = 6;

void Decodifica(const TPaqueteMLR& p) {
    for (const auto& d : p.datos) {
        if (p.tipo == 'T') {
            FUZZ_CHECK(d->bytes.size() == size_t(kTamanyoPuntoMLR), "a track record of another size");
            TPuntVol punto;
            Decodifica_Punto_MLR(d->bytes.data(), punto);
            FUZZ_CHECK(std::isfinite(punto.tiempo), "time not finite");
            FUZZ_CHECK(std::fabs(punto.punto.altitude) <= 1677721.6f, "altitude beyond the field");
        } else {
            FUZZ_CHECK(d->bytes.size() == size_t(kTamanyoBalizaMLR), "a waypoint record of another size");
            TBaliza b;
            Decodifica_Baliza_MLR(d->bytes.data(), b);
            FUZZ_CHECK(b.GetSubString(TBaliza::kNombre).strlen() <= 6, "a name longer than its field");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input input(data, size);
    const uint8_t selector = input.Byte();
    fuzz::LineaFalsa linea(input.Rest());
    TRscombase enlace;
    FUZZ_CHECK(enlace.Abre(0, kVelocidadBinaria, false), "the line did not open");
    size_t antes = 0;
    for (int n = 0;; ++n) {
        TPaqueteMLR p;
        const bool resincroniza = (selector & 1) != 0 && (n == 0 || (selector & 2) != 0);
        try {
            Lee_Paquete_MLR(&enlace, p, resincroniza, nullptr);
        } catch (const TErrorPr& e) {
            FUZZ_CHECK(!e.mensaje.IsEmpty() || !e.detalle.IsEmpty(), "a packet error without a text");
            break;
        }
        FUZZ_CHECK(p.tipo == 'T' || p.tipo == 'W' || p.tipo == 'R', "a packet of no type");
        FUZZ_CHECK(p.tipoMsg >= TPaqueteMLR::kInicio && p.tipoMsg <= TPaqueteMLR::kFin, "a packet of no kind");
        FUZZ_CHECK(p.tipoMsg == TPaqueteMLR::kDatos || p.datos.empty(), "records outside a data packet");
        FUZZ_CHECK(linea.Consumidos() >= antes + kCabeceraMLR, "a packet that took less than its header");
        antes = linea.Consumidos();
        Decodifica(p);
    }
    return 0;
}
