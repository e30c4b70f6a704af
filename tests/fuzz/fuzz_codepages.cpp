// Feeds the reader of code page table files ("codepage*.dat") into a service of its own, then converts
// every byte value and a text through the table read, both ways, and folds and changes case. Checks that
// the service answers the code page it read and that conversions stay within their buffers.
#include <string>

#include "base/codepages.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fichero = fuzz::WriteFile("codepage9999.dat", {reinterpret_cast<const char*>(data), size});
    TGestorCodepages gestor;
    if (!gestor.Carga_Codepage(fichero.c_str())) return 0;
    FUZZ_CHECK(gestor.NumTablas() == 1, "one table read, another count");
    const TCodePageOrvan* tabla = gestor.Tabla(0);
    FUZZ_CHECK(tabla && tabla->bloques >= 1 && tabla->bloques <= TCodePageOrvan::kMaxBlocks, "a table of no size");
    const int32_t cp = tabla->codepage;
    FUZZ_CHECK(gestor.Busca_Codepage(cp) == 0, "the table read is not found by its code page");

    char bytes[256];
    for (int i = 0; i < 255; ++i)
        bytes[i] = static_cast<char>(i + 1);
    bytes[255] = 0;
    char16_t unidades[600];
    const int n = gestor.A_UTF16(cp, bytes, 255, unidades, 600);
    FUZZ_CHECK(n >= 0 && n <= 600, "more units than room");
    char vuelta[1200];
    const int m = gestor.De_UTF16(cp, unidades, n, vuelta, 1200);
    FUZZ_CHECK(m >= 0 && m <= 1200, "more bytes than room");
    for (int i = 0; i < 256; ++i) {
        gestor.Simplifica_Caracter(static_cast<uint8_t>(i), cp, i % 2);
        gestor.Mayuscula_Caracter(static_cast<uint8_t>(i), cp, i % 2);
        gestor.Minuscula_Caracter(static_cast<uint8_t>(i), cp, i % 2);
    }
    std::string s(bytes, 255);
    gestor.Mayusculas(s, cp, true);
    gestor.Minusculas(s, cp, true);
    gestor.SimplificaAcentos(s, cp, true);
    gestor.Expande(s, cp);
    return 0;
}
