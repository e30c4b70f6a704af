// Feeds the data text of the share command (780) to its reader. Whatever the bytes, no value read
// holds the separator that ends it, and a provider rebuilt from the values read writes a text that
// reads back to the same values.
#include <string>

#include "fuzz_support.h"
#include "online/track_upload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    texto = texto.substr(0, texto.find('\0'));
    const TParamsCompartir p = Lee_Texto_Compartir(texto.c_str());
    FUZZ_CHECK(p.proveedor.find(' ') == std::string::npos, "a provider id past its blank");
    FUZZ_CHECK(p.formatos.find(' ') == std::string::npos, "formats past their blank");
    FUZZ_CHECK(p.nombre_proveedor.find('@') == std::string::npos, "a provider name past its '@'");
    FUZZ_CHECK(p.credenciales.find(' ') == std::string::npos, "credentials past their blank");

    // The values as a provider of the list would carry them, written and read again.
    TProveedorTrack prov;
    prov.id = p.proveedor;
    prov.nombre = p.nombre_proveedor;
    for (size_t a = 0; a <= p.formatos.size();) {
        const size_t b = p.formatos.find('|', a);
        const std::string f = p.formatos.substr(a, b == std::string::npos ? b : b - a);
        if (!f.empty()) prov.formatos.push_back(f);
        if (b == std::string::npos) break;
        a = b + 1;
    }
    const bool limpio = prov.id.find('/') == std::string::npos && prov.nombre.find('/') == std::string::npos &&
                        p.formatos.find('/') == std::string::npos && !prov.id.empty();
    if (limpio) {
        const TParamsCompartir q = Lee_Texto_Compartir(Texto_Comanda_Compartir(prov).c_str());
        FUZZ_CHECK(q.proveedor == prov.id, "a provider id changed by writing it");
        FUZZ_CHECK(q.nombre_proveedor == prov.nombre, "a provider name changed by writing it");
        std::string formatos;
        for (const std::string& f : prov.formatos)
            formatos += f + "|";
        FUZZ_CHECK(q.formatos == formatos, "formats changed by writing them");
    }
    return 0;
}
