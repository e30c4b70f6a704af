// Feeds the XML reader a document held in a text (TParserXML::Lee_String), and the same text to the
// entity decoder and the HTML-to-text cleaner. Checks that a tree read whose names can be written is
// written and read back, and that from then on writing and reading give the same text (the writer's
// form is stable).
#include <cstring>
#include <string>

#include "base/xml.h"
#include "fuzz_support.h"

namespace {

// Names the writer can put down as they are: the lenient reader also takes names with quotes, blanks
// or markup characters in them, which no writer could give back.
bool NombresEscribibles(const TItemXML& nodo) {
    const char* n = nodo.nom.c_str();
    if (!*n) return false;
    for (; *n; ++n)
        if (static_cast<unsigned char>(*n) <= ' ' || std::strchr("<>/=\"'&?!", *n)) return false;
    for (int i = 0; i < nodo.Numero_Items(); ++i)
        if (nodo.Existe_Item(i) && !NombresEscribibles(nodo.Item(i))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);

    DString entidades(texto.c_str());
    Decodifica_Entidades_XML(entidades);
    DString html(texto.c_str());
    Html_A_Texto(html);

    TParserXML parser;
    TItemXML raiz;
    DString error;
    if (!parser.Lee_String(texto.c_str(), raiz, &error) || !NombresEscribibles(raiz)) return 0;

    DString escrito;
    parser.Guarda_String(escrito, raiz);
    TItemXML otra;
    FUZZ_CHECK(parser.Lee_String(escrito.c_str(), otra, &error), error.c_str());
    DString reescrito;
    parser.Guarda_String(reescrito, otra);
    TItemXML tercera;
    FUZZ_CHECK(parser.Lee_String(reescrito.c_str(), tercera, &error), error.c_str());
    DString final;
    parser.Guarda_String(final, tercera);
    FUZZ_CHECK(final == reescrito, reescrito.c_str());
    return 0;
}
