// Feeds the property definitions reader (TCamposXML) a "properties.qxml" file, then asks every question
// the element types ask of it. Checks that nothing is answered when the file gave no definition and that
// a map's "Properties" section read from the same bytes never fails silently.
#include <string>

#include "base/buffered_file.h"
#include "fuzz_support.h"
#include "model/fields/field_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string carpeta = fuzz::FreshFolder("props");
    fuzz::WriteFile("props/properties.qxml", bytes);
    {
        TCamposXML defs;
        defs.carpeta = carpeta.c_str();
        for (int tipo : {0, 1, 2, 8, 36}) {
            TCampos campos, ordenables;
            const bool hay = defs.Obten_Campos(campos, tipo, 0, "groundspeak:cache;");
            FUZZ_CHECK(hay || campos.Count() == 0, "no definition matched but fields were given");
            defs.Obten_Campos_Ordenables(ordenables, tipo, 0, "");
            defs.Campo_Principal(tipo, -1, nullptr);
            defs.Campo_Icono(tipo, 3, "x");
            for (int i = 0; i < campos.Count(); ++i) {
                TCampos sub;
                defs.Obten_Campos_Tipo(campos.Dato(i).campo, sub, tipo, 0, "groundspeak:cache;");
                defs.Campo_Editable(campos.Dato(i).campo);
            }
        }
        if (defs.Numero_Definiciones() == 0) {
            TCampos campos;
            FUZZ_CHECK(!defs.Obten_Campos(campos, 2, 0, ""), "a query matched with no definition");
        }

        TCamposXML mapa;
        TFicheroZVK f;
        if (f.Abre(fuzz::Path("props/properties.qxml").c_str(), TFicheroZVK::kLee | TFicheroZVK::kTexto)) {
            DString error;
            if (!mapa.Lee_Properties(f, error)) FUZZ_CHECK(!error.IsEmpty(), "a failed map section gave no error");
        }
    }
    // Every reading registers its own "Auto::" fields: start each input from an empty registry.
    Borra_Campos_Registrados();
    return 0;
}
