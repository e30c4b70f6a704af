// Feeds the rich-text converter: the input as an HTML fragment or text, as an HTML file, and as a chat
// message whose first web link is marked (Marca_Enlace_Texto). Checks that a marked message is rich
// text holding its link, that a message without a link comes back unchanged unless it began with the
// marker, and that a peer's text never carries codes of its own: after the marker, every backslash of
// the result starts one of the link's codes or an escaped backslash.
#include <cstring>
#include <string>

#include "base/rich_text.h"
#include "fuzz_support.h"

namespace {

// The codes that marking a link adds; every other backslash of a peer's text must be escaped ("\\;").
const char* const kCodigosEnlace[] = {"\\u;", "\\color:#0000FF;", "\\-u;", "\\color:reset;"};

bool SoloCodigosPropios(const std::string& r) {
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != '\\') continue;
        if (r.compare(i, 3, "\\\\;") == 0) {
            i += 2;
            continue;
        }
        bool propio = false;
        for (const char* c : kCodigosEnlace)
            if (r.compare(i, std::strlen(c), c) == 0) {
                i += std::strlen(c) - 1;
                propio = true;
                break;
            }
        if (!propio) return false;
    }
    return true;
}

} // namespace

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
        FUZZ_CHECK(SoloCodigosPropios(r.substr(marca.size())), r);
        // Without a link only a text that began with the marker comes back as rich text.
        if (enlace.strlen() == 0)
            FUZZ_CHECK(texto.rfind(marca, 0) == 0, r);
        else
            FUZZ_CHECK(texto.find(enlace.c_str()) != std::string::npos, enlace.c_str());
    } else {
        FUZZ_CHECK(salida == d, std::string("changed without a link: ") + salida.c_str());
    }
    return 0;
}
