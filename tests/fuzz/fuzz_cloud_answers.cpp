// Feeds cloud-storage answers to the token-answer reader and to the metadata filling: whatever the bytes,
// a refused token answer leaves the outputs untouched, an accepted one gives two bounded plain values, and
// every metadata record read from a JSON object is whole (its folder entries exist, recursively).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/cloud_storage.h"
#include "online/json_item.h"

namespace {

int Cuenta(const TDropBoxFileInfo& info, int profundidad) {
    FUZZ_CHECK(profundidad <= TJsonItem::kMaxProfundidad, "too deep");
    int n = 1;
    if (!info.contents) return n;
    FUZZ_CHECK(info.contents->Count() > 0, "an empty contents vector");
    for (int i = 0; i < info.contents->Count(); ++i)
        n += Cuenta(*(*info.contents)[i], profundidad + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DString texto;
    char* p = texto.pchar(static_cast<int>(size));
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<char>(data[i]);

    DString token("old"), secreto("olds");
    if (Lee_Respuesta_Token(texto, token, secreto)) {
        for (const DString* t : {&token, &secreto}) {
            FUZZ_CHECK(!t->IsEmpty() && t->strlen() <= TDropBoxClient::kMaxToken, t->c_str());
            for (const char* c = t->c_str(); *c; ++c)
                FUZZ_CHECK(static_cast<unsigned char>(*c) > ' ', "a blank or control byte in a token");
        }
    } else {
        FUZZ_CHECK(std::string(token.c_str()) == "old" && std::string(secreto.c_str()) == "olds", "outputs changed");
    }

    TJsonItem arbol;
    if (arbol.Parse(texto) && arbol.Tipo() == TJsonItem::kObject) {
        TDropBoxFileInfo info;
        info.Lee(arbol);
        Cuenta(info, 0);
    }
    return 0;
}
