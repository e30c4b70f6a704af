// Feeds the classification of an attached file: the input's first byte picks the extension the file is
// saved under (a picture kind, a bitmap, a sound, a document), the rest is the file. Checks that the
// kind given is one the classification can give for that extension.
#include "fuzz_support.h"
#include "model/elements/attachments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNombres[] = {"a.jpg", "a.png", "a.bmp", "a.qbmp", "a.gif", "a.tif", "a.wav", "a.pdf"};
    if (size == 0) return 0;
    const char* nombre = kNombres[data[0] % (sizeof(kNombres) / sizeof(kNombres[0]))];
    std::string path = fuzz::WriteFile(nombre, {reinterpret_cast<const char*>(data + 1), size - 1});
    TContenedor c(nullptr);
    TFitxCont* a = c.Anyade_Fichero(path.c_str(), nullptr, 0);
    a->Calcula_Tipo();
    const int t = a->tipo;
    FUZZ_CHECK(t == ADJ_ICONO || t == ADJ_IMAGEN_PEQUENYA || t == ADJ_IMAGEN || t == a->Tipo_Por_Extension() ||
                   (t == ADJ_IMAGEN_ILEGIBLE && a->Tipo_Por_Extension() == ADJ_IMAGEN),
               "a kind the classification cannot give");
    c.GetImagen();
    c.Unico_Adjunto();
    return 0;
}
