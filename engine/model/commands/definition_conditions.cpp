// The selection conditions of definition elements (definition_conditions.h).
#include "model/commands/definition_conditions.h"

#include "base/xml.h"
#include "settings/config.h"

namespace {

// Bits of "platform" and "prodvers": this platform, this product, and the excluded product.
constexpr int kBitPlataforma = 2;
constexpr int kBitProducto = 4;
constexpr int kBitProductoExcluido = 8;

// Whether one of the comma-separated words of a text is in the list.
bool AlgunaPalabra(const CDString& texto, const VectorS<DString>& lista, bool& hay) {
    VectorS<DString> palabras;
    DString(texto).Separa_En_Palabras_SinEspacios(",", palabras);
    hay = palabras.Count() > 0;
    for (int i = 0; i < palabras.Count(); ++i)
        for (int j = 0; j < lista.Count(); ++j)
            if (palabras[i]->Strcmp(lista[j]->c_str()) == 0) return true;
    return false;
}

} // namespace

bool Modo_Prototipo() {
    return int(Config().Modo_Proto) == TConfig::kCodigoModoProto;
}

bool Verifica_Condiciones_XML(const TItemXML& item, const VectorS<DString>* palabras) {
    if (item.Atributo("proto").atoi() != 0 && !Modo_Prototipo()) return false;
    if (palabras != nullptr) {
        bool hay = false;
        if (AlgunaPalabra(item.Atributo("remove"), *palabras, hay)) return false;
        if (!AlgunaPalabra(item.Atributo("add"), *palabras, hay) && hay) return false;
    }
    const int plataforma = item.Atributo("platform").atoi();
    if (plataforma != 0 && (plataforma & kBitPlataforma) == 0) return false;
    const int producto = item.Atributo("prodvers").atoi();
    if (producto != 0 && ((producto & kBitProductoExcluido) != 0 || (producto & kBitProducto) == 0)) return false;
    return true;
}
