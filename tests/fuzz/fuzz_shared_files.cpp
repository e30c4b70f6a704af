// Feeds a friends service answer to the listing of a friend's shared files: the XML reading, the answer's
// "SharedFiles"/"List" part taken as the client takes it, and the list read into a files node twice (the
// second reading meets the nodes of the first). Whatever the bytes, the node has one file child per
// "File" item, each child once, and is marked as a remote list (never relisted from the disk).
#include <cstring>
#include <set>
#include <string>

#include "base/xml.h"
#include "fuzz_support.h"
#include "model/dataset/folder_managers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    TItemXML rx("rx");
    TParserXML lector;
    DString error;
    if (!lector.Lee_String(texto.c_str(), rx, &error)) return 0;
    TItemXML* sf = rx.Busca_Item("SharedFiles");
    TItemXML* lista = sf ? sf->Busca_Item("List") : nullptr;
    if (!lista) return 0;
    int ficheros = 0;
    for (int i = 0; i < lista->Numero_Items(); ++i)
        if (std::strcmp(lista->Item(i).nom.c_str(), "File") == 0) ++ficheros;

    TManagerFilesMain nodo(nullptr, -1);
    for (int pasada = 0; pasada < 2; ++pasada) {
        nodo.Lee_Lista_Remota(*lista);
        FUZZ_CHECK(nodo.NumHijos() == ficheros, "a child per File item");
        std::set<const TManagerFiles*> vistos;
        for (int i = 0; i < nodo.NumHijos(); ++i) {
            const TManagerFiles* h = nodo.Hijo(i);
            FUZZ_CHECK(h && vistos.insert(h).second, "a child missing or listed twice");
            FUZZ_CHECK(h->tipo_nodo == TManagerFiles::kFichero, "a shared file that is not a file node");
        }
    }
    FUZZ_CHECK(nodo.listado_remoto, "a remote list not marked as such");
    return 0;
}
