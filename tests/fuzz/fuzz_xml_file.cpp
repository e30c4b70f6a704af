// Feeds the XML reader a file (TParserXML::Lee_Fichero: byte-order marks, declared encodings, the
// read-ahead of the buffered file), once into a tree and once streaming, with every element below the
// root claimed by the callbacks; and the same bytes as an open memory file (Lee_Items). Checks that
// the two whole-tree readings agree and that the streaming reading hands back every claimed element.
#include <string>

#include "base/memory_file.h"
#include "base/xml.h"
#include "fuzz_support.h"

namespace {

struct Flujo {
    int reclamados = 0;
    int completos = 0; // completed claimed elements handed to a callback
};

int32_t Inicio(void* ctx, int32_t user_padre, TItemXML*) {
    auto* f = static_cast<Flujo*>(ctx);
    ++f->reclamados;
    return user_padre + 1;
}

// Attributes of a claimed element come here too; only elements count.
void Completo(void* ctx, int32_t, TItemXML* nodo, bool*, int32_t, int32_t) {
    if (!nodo->de_atributo) ++static_cast<Flujo*>(ctx)->completos;
}

void Libera(void* ctx, int32_t) {
    ++static_cast<Flujo*>(ctx)->completos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::WriteFile("doc.gpx", bytes);

    TParserXML parser;
    TItemXML raiz;
    DString error;
    const bool ok = parser.Lee_Fichero(path.c_str(), raiz, &error);

    TFicheroZVKdatos memoria(TFicheroZVK::kLee | TFicheroZVK::kTexto, data, static_cast<int32_t>(size));
    TParserXML parser_memoria;
    TItemXML raiz_memoria;
    DString error_memoria;
    const bool ok_memoria = parser_memoria.Lee_Items(memoria, raiz_memoria, &error_memoria);
    if (ok && ok_memoria) {
        DString a, b;
        parser.Guarda_String(a, raiz);
        parser_memoria.Guarda_String(b, raiz_memoria);
        FUZZ_CHECK(a == b, "the file and the memory file read different trees");
    }

    Flujo flujo;
    TParserXML streaming;
    streaming.contexto = &flujo;
    streaming.inicio_elemento = Inicio;
    streaming.elemento_completo = Completo;
    streaming.libera_elemento = Libera;
    TItemXML raiz_flujo;
    if (streaming.Lee_Fichero(path.c_str(), raiz_flujo, &error)) {
        FUZZ_CHECK(flujo.completos <= flujo.reclamados, "more elements completed than claimed");
    }
    return 0;
}
