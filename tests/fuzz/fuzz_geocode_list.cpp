// Feeds the ".gwpt" geocode list reader: the input is the file. What was read is saved and read again
// and must come back the same, as far as the line keeps it (the full street of a street with a short form
// is not stored).
#include <string>

#include "fuzz_support.h"
#include "vectormaps/geocode_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string carpeta = fuzz::FreshFolder("geocodes");
    (void)carpeta;
    const std::string ruta =
        fuzz::WriteFile("geocodes/lista.gwpt", std::string(reinterpret_cast<const char*>(data), size));
    TListaGeoCodes l;
    DString error;
    if (!l.Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) return 0;
    const std::string copia = ruta + ".copia.gwpt";
    FUZZ_CHECK(l.GravateComo(TStringNomFitx(copia.c_str()), error, nullptr, nullptr), error.c_str());
    TListaGeoCodes otra;
    FUZZ_CHECK(otra.Lee(TStringNomFitx(copia.c_str()), error, nullptr), error.c_str());
    FUZZ_CHECK(otra.lista.Count() == l.lista.Count(), "a geocode was lost in the round trip");
    for (int i = 0; i < l.lista.Count() && i < otra.lista.Count(); ++i) {
        const TGeoCode& a = *l.lista[i];
        const TGeoCode& b = *otra.lista[i];
        // A street with a short form is stored as its prefix, short form and suffix only: the full street
        // comes back built from them.
        FUZZ_CHECK(a.nombre == b.nombre && a.ciudad == b.ciudad && a.numero == b.numero && a.etiqueta == b.etiqueta &&
                       a.prefijo == b.prefijo && a.calle_corta == b.calle_corta && a.sufijo == b.sufijo &&
                       (!a.calle_corta.IsEmpty() || a.calle == b.calle),
                   "a geocode changed in the round trip");
    }
    return 0;
}
