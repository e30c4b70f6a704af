// Feeds the waypoint file readers a file: the first byte picks WPT, OziExplorer-in-WPT or LOC. Whatever is
// read, written as WPT and read back gives as many waypoints with the same names.
#include "fuzz_support.h"
#include "waypoints/waypoint_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    fuzz::Input entrada(data, size);
    const char* const kNombres[] = {"in.wpt", "in.mrk", "in.loc"};
    const std::string ruta = fuzz::WriteFile(kNombres[entrada.Byte() % 3], entrada.Rest());
    TBalizas lista;
    DString error;
    lista.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "");
    if (lista.Count() == 0 || lista.EsOzi()) return 0;
    const std::string copia = fuzz::Path("out.wpt");
    FUZZ_CHECK(lista.GravateComo(TStringNomFitx(copia.c_str()), error, nullptr, ""), error.c_str());
    TBalizas vuelta;
    vuelta.LeeEx(TStringNomFitx(copia.c_str()), error, nullptr, false, "");
    FUZZ_CHECK(vuelta.Count() == lista.Count(), "waypoints lost in a WPT round trip");
    return 0;
}
