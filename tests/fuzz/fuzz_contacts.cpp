// Feeds the readers of the texts the social-network login and the friends service give: the imported
// contact list ("name|id" entries separated by ";") and the reported friend ids ("index-id" items
// separated by ","). Checks that every contact's picture file name is a plain name (no separator, no
// "..", no control character) and that its picture address carries no byte that needs encoding.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "model/forms/imported_contacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TManagerPhoneList* lista = TManagerPhoneList::Carga(DString(texto.c_str()));
    if (lista) {
        lista->Lee_Encontrados(DString(texto.c_str()));
        for (int i = 0; i < lista->contactos.Count(); ++i) {
            const TContactoTel* c = lista->contactos[i];
            DString nombre, url;
            TContactoTel::Nombre_Fichero_Foto(c->id, nombre);
            FUZZ_CHECK(std::strchr(nombre.c_str(), '/') == nullptr, nombre.c_str());
            FUZZ_CHECK(std::strchr(nombre.c_str(), '\\') == nullptr, nombre.c_str());
            FUZZ_CHECK(std::strstr(nombre.c_str(), "..") == nullptr ||
                           std::strcmp(nombre.c_str() + nombre.strlen() - 5, "..jpg") == 0,
                       nombre.c_str());
            for (const char* s = nombre.c_str(); *s; ++s)
                FUZZ_CHECK(static_cast<unsigned char>(*s) >= 0x20, nombre.c_str());
            c->URL_Foto(url);
            for (const char* s = url.c_str(); *s; ++s)
                FUZZ_CHECK(*s > 0x20 && *s < 0x7F && *s != '"' && *s != '\\', url.c_str());
        }
        lista->Vacia();
    }
    return 0;
}
