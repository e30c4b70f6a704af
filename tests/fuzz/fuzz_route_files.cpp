// Feeds the route file reader a file, whole or extent only (the first byte chooses). A route read whole is
// written as RTE and read back with as many points and as many shape points.
#include "fuzz_support.h"
#include "model/elements/polyline.h"
#include "tracks/route.h"

namespace {

int PuntosForma(const TRuta& r) {
    int n = 0;
    for (int i = 0; i < r.Count(); ++i)
        if (const TPolilineaCoords* f = r.Forma_Tramo(i)) n += int(f->puntos.size());
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input entrada(data, size);
    const bool solo_extension = (entrada.Byte() & 1) != 0;
    const std::string ruta = fuzz::WriteFile("in.rte", entrada.Rest());
    TRuta r;
    DString error;
    if (!r.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, solo_extension, "") || solo_extension) return 0;
    const std::string copia = fuzz::Path("out.rte");
    FUZZ_CHECK(r.GravateComo(TStringNomFitx(copia.c_str()), error, nullptr, ""), error.c_str());
    TRuta vuelta;
    FUZZ_CHECK(vuelta.LeeEx(TStringNomFitx(copia.c_str()), error, nullptr, false, ""), error.c_str());
    FUZZ_CHECK(vuelta.Count() == r.Count(), "route points lost in an RTE round trip");
    FUZZ_CHECK(PuntosForma(vuelta) == PuntosForma(r), "shape points lost in an RTE round trip");
    return 0;
}
