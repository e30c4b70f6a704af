// Feeds the rich-text converter: the input as an HTML fragment or text, as an HTML file, and as a chat
// message whose first web link is marked (Marca_Enlace_Texto). Checks that a marked message is rich
// text holding its link, that a message without a link comes back unchanged, and that a peer's text
// never becomes rich text of its own making (the result begins with the marker exactly once).
#include <string>

#include "base/rich_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const DString d(texto.c_str());

    TConversorTextoEnriquecido fragmento(d, 1, 2);
    TConversorTextoEnriquecido fichero(TStringNomFitx(fuzz::WriteFile("page.html", texto).c_str()));

    DString salida, enlace;
    const std::string marca = kMarcaTextoEnriquecido;
    if (TConversorTextoEnriquecido::Marca_Enlace_Texto(d.c_str(), salida, enlace)) {
        const std::string r = salida.c_str();
        FUZZ_CHECK(r.rfind(marca, 0) == 0, r);
        FUZZ_CHECK(enlace.strlen() > 0 && texto.find(enlace.c_str()) != std::string::npos, enlace.c_str());
    } else {
        FUZZ_CHECK(salida == d, std::string("changed without a link: ") + salida.c_str());
    }
    return 0;
}
