// Feeds the XML reader a document held in a text (TParserXML::Lee_String), and the same text to the
// entity decoder and the HTML-to-text cleaner. Checks that a tree read whose names can be written is
// written and read back with the same nodes (texts may lose blanks: the reader tidies attribute values,
// and the writer puts leaf elements down as attributes).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// The names of the tree, each node with its children in name order (the writer puts leaf elements down
// as attributes, before the other children).
std::string Forma(const TItemXML& nodo) {
    std::vector<std::string> hijos;
    for (int i = 0; i < nodo.Numero_Items(); ++i)
        if (nodo.Existe_Item(i)) hijos.push_back(Forma(nodo.Item(i)));
    std::sort(hijos.begin(), hijos.end());
    std::string f = std::string(nodo.nom.c_str()) + "(";
    for (const std::string& h : hijos)
        f += h + " ";
    return f + ")";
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
    FUZZ_CHECK(Forma(otra) == Forma(raiz), Forma(raiz) + " read back as " + Forma(otra));
    return 0;
}
